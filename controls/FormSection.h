// The form sections of a sub-form: the preview tree of the forms a sub-form
// shows (one section for every sub-form control of the shown form, nested),
// the page's choices for them and the page-state text they make.
#pragma once

#include "controls/Container.h"
#include "controls/WebControl.h"

#include <string>
#include <vector>

namespace bravel::controls {

class TWebSubForm;

// One sub-form control of a form as the form's stored records list it:
// the control's name, the form it shows, its bounds in pixels, its growth
// and its parameter text.
struct TSubFormInfoRec {
  std::string Name, Form;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  TCanGrow CanGrow = TCanGrow::Yes;
  bool CanShrink = true;
  std::string Params;
};
// A record line: name, form, left, top, width, height, growth and
// shrinking (1 or 0; only Yes grows) and the parameter text, comma
// separated; the parameters are the whole remainder (commas and all) and
// a number that does not read is 0. False (the record untouched) for a
// line without a name. Lines of the older form (a string list's comma
// text with "Yes"/"No"/"Scroll" and "True"/"False", or fewer fields) are
// read as before; such a line is refused when its bounds are not integers.
bool ParseSubFormInfo(const std::string &line, TSubFormInfoRec &record);
std::string FormatSubFormInfo(const TSubFormInfoRec &record);

class TFormSection;

// The section's caption, at (4, 4) of its section: the form's name, or
// "<empty>". Shown only while its section is selected or hot.
class TFormSectionTooltip : public TBRTooltip {
public:
  explicit TFormSectionTooltip(component::TComponent *owner);
  TFormSection *Section() const;
};

// The preview of one embedded form. Sections live in their parent section
// (the root in its sub-form) and are never stored: they are rebuilt from
// the records of the forms. Main thread.
class TFormSection : public TBRContainer {
public:
  explicit TFormSection(component::TComponent *owner);
  ~TFormSection() override;

  const std::string &FormName() const { return FFormName; }
  // Frees every child but the tooltip, stores the name and rebuilds.
  void SetFormName(const std::string &value);
  // The parameters as comma text of "name=value" lines.
  const std::string &FormParams() const { return FParamText; }
  // Parses the text, writes it into the container form's sub-form control
  // (not on a page; on a page the section becomes the page's choice) and
  // tells the page.
  void SetFormParams(const std::string &text);
  void SetFormParam(const std::string &name, const std::string &value);
  std::string FormParam(const std::string &name) const;
  // The inspector's Form: on a page the choice is the page's; elsewhere
  // the container form's sub-form control gets the form.
  void SetSectionForm(const std::string &value);

  const std::string &ContainerFormName() const { return FContainerFormName; }
  const std::string &ControlName() const { return FControlName; }
  TCanGrow SectionCanGrow() const { return FCanGrow; }
  bool SectionCanShrink() const { return FCanShrink; }
  bool IsRoot() const { return FRoot; }
  bool Reverted() const { return FReverted; }
  bool Fixed() const { return FFixed; }
  void SetFixed(bool value) { FFixed = value; }
  // Set when the form shown forms a cycle with the forms above it: the
  // section stays empty and its caption says so.
  bool Cyclic() const { return FCyclic; }
  TWebSubForm *SubForm() const { return FSubForm; }
  TFormSectionTooltip *Tooltip() const { return FTooltip; }
  std::vector<TFormSection *> Sections() const;

  bool IsOnPage() const;
  bool IsLocked() const;
  // Not locked and under the mouse (itself or its caption), or a section
  // below it is.
  bool IsHot() const;
  bool IsSelected() const;
  // Whether FormName names a form or report of the project.
  bool ShowsDocument() const;

  // Rebuilds the children from the shown form's records and the page's
  // choices.
  void Rebuild();
  // The sections of the subtree standing for control `subForm` of form
  // `containerForm` take its form and its bounds.
  void SyncWithSubForm(const std::string &containerForm, const TWebSubForm &subForm);
  // Replaces an old form name by a new one in the subtree.
  void RenameForm(const std::string &oldName, const std::string &newName);
  // The nested part of a page's state text: one "(form!container%3Acontrol!params)"
  // entry per section that is not reverted, joined by "I", depth first.
  std::string GetPageStateText() const;

  // Only a section on a page shows handles, and only the smart tag.
  void SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) override;
  // The smart tag: 10 x 10 pixels, 9 left of the right edge and 1 above
  // the top; no other handle has a place.
  TRect HandleRectAround(const TRect &bounds, uint8_t position) const override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool HighlightOnHover() const override { return true; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }
  // The highlight: 2 selected, 1 hot, 0 on a page and not locked, -1 none.
  int HighlightKind() const;
  // Dimmed (alpha 70) when hot or selected on a page and not fixed.
  bool IsDimmed() const;
  // Left button presses: a double click opens the form (through the
  // services), a single click selects the section. Ignored for a locked
  // section that is not on a page.
  void DesignMouseDown(bool doubleClick);
  // The inspector's caption: "<Root section>", or container "." control.
  std::string InspectorPanelCaption() const;

private:
  friend class TWebSubForm;
  void RebuildWithStates(std::vector<std::string> &visited);
  void UpdateTooltip();
  void SetEmbeddedProperty(const std::string &name, const std::string &value);
  void ParamsChanged();
  void NotifyPageChanged();
  void AppendPageState(std::string &text) const;

  std::string FFormName, FContainerFormName, FControlName;
  std::string FParamText;
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = true;
  bool FRoot = false, FReverted = false, FFixed = false, FCyclic = false;
  TWebSubForm *FSubForm = nullptr;
  TFormSectionTooltip *FTooltip = nullptr;
};

// What the object inspector edits for the selected section of a sub-form:
// its form and its parameters. Made with the sub-form; main thread.
class TSubformInspectSection : public component::TComponent {
public:
  explicit TSubformInspectSection(TWebSubForm &subForm);
  // The sub-form whose section it edits: what the edits change.
  TWebSubForm &SubForm() const { return FSubForm; }
  // The sub-form's selected section; nullptr when none.
  TFormSection *Section() const;
  std::string Form() const;
  void SetForm(const std::string &value);
  std::string Parameters() const;
  void SetParameters(const std::string &value);
  // The section's container form name.
  std::string GetCurrentFormName() const;
  std::string GetInspectorPanelCaption() const;

private:
  TWebSubForm &FSubForm;
};

// Registers TSubformInspectSection (Form, Parameters; Name and Tag hidden).
// Part of start-up; repeating it does nothing.
void RegisterFormSectionClasses();

} // namespace bravel::controls
