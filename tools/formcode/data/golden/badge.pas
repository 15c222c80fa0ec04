unit badge;

{$mode delphi}

interface

uses SysUtils, formstub;

type
  Badge = class(TWebWidget)
  public
    WidgetDesigner1: TWidgetDesigner;
    Title1: TextLabel;
    Close1: Button;
    procedure CloseClick(Sender: TObject);
    procedure CloseHover(Sender: TObject);
    procedure TitleClick(Sender: TObject);
    procedure CreateFormControls;
    procedure SetupControlEvents;
    function EvaluateSubformParameters(aSubform: TWebControl): String;
  end;

implementation

procedure Badge.CloseClick(Sender: TObject); begin end;
procedure Badge.CloseHover(Sender: TObject); begin end;
procedure Badge.TitleClick(Sender: TObject); begin end;

procedure Badge.CreateFormControls;
Begin
    WidgetDesigner1:=TWidgetDesigner.Create('WidgetDesigner1',Self);
    WidgetDesigner1.SetAttrs('',0,0,400,100,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');
    Title1:=TextLabel.Create('Title1',WidgetDesigner1);
    Title1.SetAttrs('Badge',10,10,200,20,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'Title');
    Title1.SetupTextLabelAttrs(No,False);
    Close1:=Button.Create('Close1',WidgetDesigner1);
    Close1.SetAttrs('',227,10,100,30,FALSE,bsNone,[Left,Top,Right,Bottom],0,1,taLeftJustify,'','default',16777215,'MS Sans Serif',8,0,[],alNone,FALSE,-1,'','',hpNone,vpNone,100,'');
    Close1.SetupButtonAttrs(FALSE,FALSE,0);
End;

procedure Badge.SetupControlEvents;
Begin
    Title1.Attrs.AddDOMEventHandler('click',TitleClick,Self);
    Close1.Attrs.AddDOMEventHandler('click',CloseClick,Self);
    Close1.Attrs.AddDOMEventHandler('mouseover',CloseHover,Self);
End;

function Badge.EvaluateSubformParameters(aSubform: TWebControl): String;
Begin
    If aSubform = Nil Then
    Begin
        Result := '';
        Exit;
    End;
    
        Result := '';
End;

end.
