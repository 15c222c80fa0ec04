{ Free Pascal's Classes under its own name, for sources that name it in
  their uses: the names of the framework's SystemClasses unit. }
unit Classes; ['External=Classes'];

interface

uses SystemClasses;

type
  TNotifyEvent = SystemClasses.TNotifyEvent; ['External=Classes'];
  TDuplicates = SystemClasses.TDuplicates; ['External=Classes'];
  EListError = SystemClasses.EListError; ['External=Classes'];
  EStringListError = SystemClasses.EStringListError; ['External=Classes'];
  TPersistent = SystemClasses.TPersistent; ['External=Classes'];
  TComponent = SystemClasses.TComponent; ['External=Classes'];
  TList = SystemClasses.TList; ['External=Classes'];
  TStrings = SystemClasses.TStrings; ['External=Classes'];
  TStringList = SystemClasses.TStringList; ['External=Classes'];

implementation

end.
