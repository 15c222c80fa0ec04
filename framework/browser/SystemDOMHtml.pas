{ HTML elements of the browser's document object model.

  Declarations only: the JavaScript run-time library's file systemdomhtml.js
  implements them under these names. }
unit SystemDOMHtml; ['External=systemdomhtml'];

interface

uses
  SystemDOM;

type
  TJSHTMLElement = class(TJSElement)
  public
    title: String;
    hidden: Boolean;
    procedure focus;
    procedure blur;
    procedure click;
  end; ['External=systemdomhtml'];

  TJSHTMLInputElement = class(TJSHTMLElement)
  public
    value: String;
    checked: Boolean;
    disabled: Boolean;
  end; ['External=systemdomhtml'];

implementation

end.
