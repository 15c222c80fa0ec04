{ Persistent objects, components, lists and string lists.

  Declarations only: the JavaScript run-time library's file systemclasses.js
  implements them under these names. }
unit SystemClasses; ['External=systemclasses'];

interface

{$I SystemClasses.inc}

  { The bases of the provider classes that table and query items declare.
    The browser reads and stores a table's records through the item's web
    methods; its provider class only carries the item's attributes. }
  TableProvider = class(TObject)
  end; ['External=systemclasses'];
  QueryProvider = class(TObject)
  end; ['External=systemclasses'];

implementation

end.
