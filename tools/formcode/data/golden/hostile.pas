unit hostile;

{$mode delphi}

interface

uses SysUtils, formstub;

type
  Hostile = class(TWebForm)
  public
    Button1: Button;
    Sub1: SubForm;
    procedure HostileHover(Sender: TObject);
    procedure CreateFormControls;
    procedure SetupControlEvents;
    function EvaluateSubformParameters(aSubform: TWebControl): String;
  end;

implementation

procedure Hostile.HostileHover(Sender: TObject); begin end;

procedure Hostile.CreateFormControls;
Var
    Edit1: TextEdit;
Begin
    Button1:=Button.Create('Button1',Self);
    Button1.SetAttrs('It''s'#0' a '#9'tab',0,0,100,30,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'Sans'');Halt;(',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');
    Button1.Attrs.Tag := 't'');Halt;(';
    Button1.SetupButtonAttrs(FALSE,FALSE,0);
    Edit1:=TextEdit.Create('Edit1',Self);
    Edit1.SetAttrs('',0,0,100,0,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'F'''');Halt;(','Str'');Halt;(''',hpNone,vpNone,100,'c'');Halt;(');
    Edit1.SetupTextEditAttrs(false,-1,false,true,'','','',ccNoChange,' ','_');
    Sub1:=SubForm.Create('Sub1',Self);
    Sub1.SetAttrs('',0,0,100,0,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');
    Sub1.SetupSubFormAttrs('',Yes,True,20);
End;

procedure Hostile.SetupControlEvents;
Begin
    Button1.Attrs.AddDOMEventHandler('mouseover',HostileHover);
End;

function Hostile.EvaluateSubformParameters(aSubform: TWebControl): String;
Begin
    If aSubform = Nil Then
    Begin
        Result := '';
        Exit;
    End;
    
    If aSubform.Name.Equals('Sub1') Then
    Result := 'a=''''' + Button1.Caption + ''''',b=1);Halt;('
    Else
        Result := '';
End;

end.
