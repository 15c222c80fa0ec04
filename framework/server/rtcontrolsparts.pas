{ The controls made of parts that the designer places as one: the file
  uploader's edit and buttons, the container set with its ribbon and pages,
  the controls written as scripts and the boxes of adapted controls.
  Registered with the control factory
  when the unit starts; the uploader itself and the popup window's parts
  are in rtcontrolsstd.

  A container set writes its ribbon where the design left it, moved so that
  the active page fills the set; the set clips the other pages. }
unit rtcontrolsparts;

{$mode objfpc}{$H+}{$M+}

interface

uses
  Classes, SysUtils, rtcontrols, rtcontrolsstd;

type
  TPageOrientation = (poHorizontal, poVertical);

  FileEdit = class(TextEdit);
  FileSelectButton = class(Button);
  FileSubmitButton = class(Button);

  ContainerSet = class(Container)
  private
    FActivePageIndex: Integer;
    FAnimateScroll: Boolean;
    FInfiniteLoop: Boolean;
    FPageOrientation: TPageOrientation;
  public
    constructor Create; override;
    procedure CopyFrom(Template: TWebControl); override;
  published
    property ActivePageIndex: Integer read FActivePageIndex write FActivePageIndex;
    property AnimateScroll: Boolean read FAnimateScroll write FAnimateScroll;
    property InfiniteLoop: Boolean read FInfiniteLoop write FInfiniteLoop;
    property PageOrientation: TPageOrientation read FPageOrientation write FPageOrientation;
  end;

  ContainerSetRibbon = class(Container);
  ContainerSetPage = class(Container);

  { A control written as a script: its script runs in the designer only,
    so here it is a container of the parts the script made. The reader
    makes one for a stored control marked IsCustomControl whose class is
    not registered. }
  CustomControl = class(Container);

  { A control of a control adapter: the box of its place on the page. The
    adapter's own browser class, which the form makes under the control's
    name, draws into it. }
  AdaptedControl = class(TWebControl);

implementation

constructor ContainerSet.Create;
begin
  inherited Create;
  FAnimateScroll := True;
  FInfiniteLoop := True;
end;

procedure ContainerSet.CopyFrom(Template: TWebControl);
begin
  inherited CopyFrom(Template);
  if Template is ContainerSet then
  begin
    FActivePageIndex := ContainerSet(Template).FActivePageIndex;
    FAnimateScroll := ContainerSet(Template).FAnimateScroll;
    FInfiniteLoop := ContainerSet(Template).FInfiniteLoop;
    FPageOrientation := ContainerSet(Template).FPageOrientation;
  end;
end;

initialization
  ControlFactory.RegisterClass(FileEdit, 0);
  ControlFactory.RegisterClass(FileSelectButton, 0);
  ControlFactory.RegisterClass(FileSubmitButton, 0);
  ControlFactory.RegisterClass(ContainerSet, 0);
  ControlFactory.RegisterClass(ContainerSetRibbon, 0);
  ControlFactory.RegisterClass(ContainerSetPage, 0);
  ControlFactory.RegisterClass(CustomControl, 0);
  ControlFactory.RegisterClass(AdaptedControl, 0);
end.
