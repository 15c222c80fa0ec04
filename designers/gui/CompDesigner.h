// TBRCompDesigner: the form designer adapted to the environment's designs
// (loading and saving through the control registry, the rights of
// document parts, right-button panning, zoom area, the format painter, the
// missing-method question) and the process-wide insertion mode.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/DropDown.h"
#include "designers/gui/FormDesigner.h"

namespace bravel::rtl {
class TStream;
}
namespace bravel::component {
class TClassInfo;
}

namespace bravel::controls {
class TBRCustomControl;
class TWebContainerSet;
} // namespace bravel::controls

namespace bravel::controls::gui {
class TBravelRichEdit;
}

class QMenu;

namespace bravel::designers::gui {

// A step of right-button panning along one axis: how far the surface at
// pos with size moves inside a client extent for a wish of delta, keeping
// its near edge at most 25 pixels in and its far edge at least 25 pixels
// from the client's end (0 when it already is not).
int PanStep(int pos, int size, int client, int delta);

class TDesignedFormDocument;

// A guide measurement shown while a control is resized: a width line
// (Vertical false) or a height line, in the frame view's pixels.
struct TSizingDimension {
  QRect Rect;
  std::string Text;
  bool Vertical = false;
};

// The answers of the missing-method question.
enum TMissingMethodAnswer : int { mmYes, mmNo, mmCancel, mmAll };

// The binary stream of a design with every class name the control
// registry knows by an older name ("TWebLabel") under its current one.
void ResolveStoredClassNames(rtl::TStream &binary, rtl::TStream &output);

class TBRCompDesigner;
// An entry the environment adds to the context menu of the one selected
// control (the web controls' verbs): Group names the sub-menu it goes in
// (empty: the menu itself), "-" is a separator.
struct TVerbEntry {
  std::string Caption, Group;
  bool Enabled = true, Checked = false;
  std::function<void()> Run;
};
// The environment's verbs of a control (the object inspector's), which the
// program's start-up registers (foundation/ServiceRegistry.h); without it
// the menu gets none. Main thread.
class TVerbProvider {
public:
  virtual ~TVerbProvider() = default;
  virtual std::vector<TVerbEntry> Verbs(TBRCompDesigner &designer, controls::TBRControl &control) = 0;
};

// Owned by the host (a designer frame); main thread only.
class TBRCompDesigner : public TDCFormDesigner {
public:
  TBRCompDesigner(controls::TBRWinContainer &root, QWidget &form);

  // Reads the binary, text or XML form of a design into the root; an
  // empty stream does nothing. A failure other than an abort is shown as
  // an information and what was read stays.
  void LoadFromStream(rtl::TStream &stream, controls::TBRWinContainer &root, std::string &rootName);
  // Writes the root's binary stream (raw), else its designed-form XML under
  // rootName (asXML) or its text form.
  void SaveToStream(rtl::TStream &stream, const std::string &rootName, bool asXML, bool raw);

  // The limit item of a component by its kind (navigation panels and
  // their contents, caption and band panels, bands, panel resizers), and
  // the browser events hidden from report controls.
  void SetupSizeLimits(component::TComponent *component);
  // Every control of the design, through SetupSizeLimits.
  void SetupAllSizeLimits();
  bool IsPropertyVisible(const component::TComponent *component, const std::string &propName) const override;

  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  // The host's menu with the commands of the one selected control first.
  void ShowContextMenu(int x, int y) override;
  // The environment's verbs of the control, as its context menu lists them
  // (none without a verb provider).
  std::vector<TVerbEntry> EnvironmentVerbs(controls::TBRControl &control);
  // The commands the one selected control offers on the context menu: the
  // actions of a script control's class first; "Add Sheet" in a tab control; the page commands of a container set (also on
  // its ribbon and pages); the menu family's "New ..." entries; a
  // drop-down's own, else "Open" and "Close" of a control with a popup
  // part, and "Edit Parts" of every composite control.
  std::vector<controls::TDesignerVerb> SelectionVerbs();
  // The tab under a window point of a tab control (at or around the
  // control the mouse is over) becomes the shown sheet; false when there
  // is no tab there or it is shown already.
  bool SwitchTabAt(int x, int y);
  // Runs an action a script control's class registered on that control:
  // what its script changes of the control and its parts is one undo step
  // and marks the design modified; false when the action did not run.
  bool RunScriptAction(controls::TBRCustomControl &control, int index);

  // --- in-place caption editing (F2 on the one selected control that
  // supports it): a rich edit over the control; leaving it hands the text
  // and its format to the control, Escape drops them.
  bool BeginInplaceEdit();
  void EndInplaceEdit(bool apply);
  controls::gui::TBravelRichEdit *InplaceEditor() const { return FInplaceEditor; }
  void ZoomToRectangle(const QRect &rect) override;
  void SelectByRectangle() override;
  void AdjustSelectTarget(component::TComponent *&component) override;
  // The read-outs of a resize: a width for handles 1, 3, 4, 5, 6 and 8, a
  // height for 1, 2, 3, 6, 7 and 8, in design pixels at the zoom.
  void ClearSizingDimensions() override;
  void AddSizingDimensions(int handle, const QRect &rect) override;
  void AddMeasurement(const QRect &windowRect, const std::string &text, bool vertical);
  int MeasurementCount() const { return int(FMeasurements.size()); }
  const TSizingDimension &GetMeasurement(int index) const { return FMeasurements.at(size_t(index)); }
  // Repaints the read-outs (the frame view draws them).
  std::function<void(TBRCompDesigner &)> OnShowMeasurements;

  // --- ribbon commands
  // Whether any selected control is locked ("Locked" true).
  bool AnyLocked() const;
  // Unlocks every selected control when one is locked, else locks them all.
  void ToggleLock();
  // The children of the bands around the selection (or of every band of
  // the form when none is selected) instead of the bands.
  void SelectAllInBands();
  // The text is a design (the designer's clipboard document or component
  // text) that converts object by object; never raises.
  static bool ClipboardHasDesign(const std::string &text);
  bool Panning() const { return FPanning; }
  // The design is a report's: its controls' browser events are hidden.
  bool IsReport = false;

  // --- missing handlers: the names the design's events refer to; a name
  // the code lacks is offered for removal. False when cancelled.
  std::vector<std::string> MethodNames;
  std::function<bool(const std::string &)> IsMethodMissing;
  std::function<int(const std::string &)> AskMissingMethod;
  bool ValidateMethodReferences();

  // --- format painter
  void CopyFormat();
  void PasteFormat();
  // The ribbon's format painter is pressed.
  bool FormatPainterOn = false;
  bool IsFormatPainterOn() const { return FormatPainterOn; }
  // A click with the painter pressed pastes the format and lets go of it.
  void ApplyFormatPainter();

  std::function<void(TBRCompDesigner &, component::TComponent *&)> OnAdjustSelectTarget;

  // --- the insertion mode (process-wide)
  static void BeginZoomArea();
  static void EndZoomArea();
  // A second click on a pressed insert button (checked) cancels insertion.
  // An unregistered class is not taken up (the insertion stays as it was).
  static void BeginInsert(bool checked, const std::string &className, const std::string &styleName);
  // The class the next click inserts: an empty name, one in braces or a
  // registered control class is taken (true); any other name is ignored.
  static bool SetInsertClassName(const std::string &className);
  static void CancelInsert();
  static void BeginAdapterInsert(const std::string &adapterName, const std::string &controlName);
  // A registered control in the flow container around control; nullptr
  // when the name is unknown or there is no flow container.
  controls::TBRControl *InsertFlowControl(controls::TBRControl *control, const std::string &registeredName,
                                          const std::string &styleName);
  controls::TBRControl *CreateControlIn(component::TComponent *container, const component::TClassInfo &cls,
                                        const std::string &styleName, bool select, const std::string &caption);
  static controls::TBRContainer *FindFlowContainer(controls::TBRControl *control);

protected:
  // The surface the designer pans and zooms: the form when it is a design
  // surface.
  TDesignedFormDocument *Surface() const;

private:
  std::vector<controls::TDesignerVerb> ContainerSetVerbs(controls::TWebContainerSet &set);
  // One entry per action of a script control's class; none for others.
  std::vector<controls::TDesignerVerb> ScriptActionVerbs(controls::TBRControl &control);
  // "New Menu" ... of the menu family's controls; none for others.
  std::vector<controls::TDesignerVerb> MenuVerbs(controls::TBRControl &control);
  std::vector<TSizingDimension> FMeasurements;
  // The verb entries put on the host's menu for the last selection.
  std::vector<QAction *> FVerbActions;
  controls::gui::TBravelRichEdit *FInplaceEditor = nullptr;
  controls::TBRControl *FInplaceControl = nullptr;
  int FPanLastX = 0, FPanLastY = 0;
  int FRightPressX = -1, FRightPressY = -1;
  bool FPanning = false;
};

// The insert menus of the form designer's ribbon, filled each time they
// open: the open project's widgets (an entry starts inserting that widget's
// control) and the installed control adapters (an adapter with fewer than
// two controls lists them straight in, one with more gets a sub-menu named
// after it; an entry starts inserting an adapted control). A menu with
// nothing to offer holds one disabled entry saying so.
void FillWidgetInsertMenu(QMenu &menu);
void FillAdapterInsertMenu(QMenu &menu);

// The designer of pages, forms, reports and widgets: the host's menu, a
// click with the format painter pastes the format.
class TBRWebDocumentDesigner : public TBRCompDesigner {
public:
  TBRWebDocumentDesigner(controls::TBRWinContainer &root, QWidget &form);
  void DropSelection(bool &moved) override;
};

} // namespace bravel::designers::gui
