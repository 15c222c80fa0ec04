{ The application's start in the browser: the form (or page address) it
  opens with, the factory of its forms, and the start itself, which the
  browser programme's main body calls.

  Declarations only: the JavaScript run-time library's file systemcatalog.js
  implements them under these names. }
unit SystemCatalog; ['External=systemcatalog'];

interface

uses
  SystemForm;

type
  { Makes the form of a module by its name with its initial parameters;
    nil for a name that names no form. }
  TCreateModuleFormFunction = function(ModuleName: String; InitialParameters: String): TWebForm; ['External=systemcatalog'];

var
  { The form or page address the application opens with. }
  gvMainFormID: String; ['External=systemcatalog'];
  { Set by the application's catalog unit. }
  CreateModuleFormFunction: TCreateModuleFormFunction; ['External=systemcatalog'];

{ Starts the application, once a page: opens the main form through the form
  factory when both are known. }
procedure _InitVapp; ['External=systemcatalog'];

implementation

end.
