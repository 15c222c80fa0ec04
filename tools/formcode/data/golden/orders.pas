unit orders;

{$mode delphi}

interface

uses SysUtils, formstub;

type
  Orders = class(TWebForm)
  public
    Button1: Button;
    Label1: TextLabel;
    Panel1: Container;
    Sub1: SubForm;
    procedure Button1Click(Sender: TObject);
    procedure Button1Resize(Sender: TObject);
    procedure OrdersReady(Sender: TObject);
    procedure CreateFormControls;
    procedure SetupControlEvents;
    function EvaluateSubformParameters(aSubform: TWebControl): String;
  end;

implementation

procedure Orders.Button1Click(Sender: TObject); begin end;
procedure Orders.Button1Resize(Sender: TObject); begin end;
procedure Orders.OrdersReady(Sender: TObject); begin end;

procedure Orders.CreateFormControls;
Var
    Edit1: TextEdit;
Begin
    Button1:=Button.Create('Button1',Self);
    Button1.SetAttrs('First line\r\nSecond line',0,10,1,30,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[fsBold,fsItalic],alNone,FALSE,1,'','',hpNone,vpNone,100,'');
    Button1.SetupButtonAttrs(FALSE,FALSE,0);
    Label1:=TextLabel.Create('Label1',Self);
    Label1.SetupTextLabelAttrs(No,False);
    Panel1:=Container.Create('Panel1',Self);
    Panel1.SetAttrs('',10,100,400,200,FALSE,bsSingle,[Left,Top,Right,Bottom],0,2,taLeftJustify,'','pointer',12632256,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');
    Panel1.SetupContainerAttrs(Yes,True,True,lAbsolute);
    Edit1:=TextEdit.Create('Edit1',Panel1);
    Edit1.SetAttrs('',10,10,200,30,TRUE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'CUSTNAME','String',hpNone,vpNone,100,'Edit1');
    Edit1.SetupTextEditAttrs(false,-1,false,true,'','','',ccNoChange,' ','_');
    Sub1:=SubForm.Create('Sub1',Panel1);
    Sub1.SetAttrs('',10,50,200,100,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');
    Sub1.SetupSubFormAttrs('',Yes,True,20);
End;

procedure Orders.SetupControlEvents;
Begin
    OnReady:=OrdersReady;
    Button1.Attrs.AddDOMEventHandler('click',Button1Click);
    Button1.OnResize:=Button1Resize;
End;

function Orders.EvaluateSubformParameters(aSubform: TWebControl): String;
Begin
    If aSubform = Nil Then
    Begin
        Result := '';
        Exit;
    End;
    
    If aSubform.Name.Equals('Sub1') Then
    Result := 'customer=' + Label1.Caption + ';mode=view'
    Else
        Result := '';
End;

end.
