{ The browser's document object model: nodes, elements, the document and
  the window.

  Declarations only: the JavaScript run-time library's file systemdom.js
  implements them under these names. }
unit SystemDOM; ['External=systemdom'];

interface

type
  TJSNode = class(TJObject)
  public
    nodeName: String;
    textContent: String;
    parentNode: TJSNode;
    function appendChild(Child: TJSNode): TJSNode;
    function removeChild(Child: TJSNode): TJSNode;
  end; ['External=systemdom'];

  TJSElement = class(TJSNode)
  public
    id: String;
    className: String;
    innerHTML: String;
    function getAttribute(const Name: String): String;
    procedure setAttribute(const Name, Value: String);
  end; ['External=systemdom'];

  TJSDocument = class(TJSNode)
  public
    title: String;
    { The page's body element. }
    body: TJSElement;
    function getElementById(const Id: String): TJSElement;
    function createElement(const TagName: String): TJSElement;
  end; ['External=systemdom'];

  TJSWindow = class(TJObject)
  public
    procedure alert(const Text: String);
    function setTimeout(Handler: TJObject; Delay: Integer): Integer;
  end; ['External=systemdom'];

var
  document: TJSDocument; ['External=systemdom'];
  window: TJSWindow; ['External=systemdom'];

implementation

end.
