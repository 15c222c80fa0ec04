{$MA STATIC, DYNAMIC}
{$UK Interface  ImplementingUnit }
{%Unknown on}
{$HINTS OFF}
{$R *.res}
unit unit_directives;

interface

{$I missing.inc}
const
  AfterInclude = 1;

implementation

end.
