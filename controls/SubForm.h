// The sub-form control: another form of the project shown inside a page,
// form or report, the check that refuses a form containing itself, and its
// form-description node.
#pragma once

#include "controls/Panel.h"
#include "controls/WebControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::controls {

class TFormSection;
class TSubformInspectSection;

// What a sub-form asks of the open project. The program installs the
// project's answers; without them no document has a name and no form
// embeds another. Main thread.
struct TSubFormServices {
  // The name of the designed document that owns the control; empty when
  // the owner is no document.
  std::function<std::string(const component::TComponent &owner)> DocumentName;
  // Whether the form named `form` uses `document` as a sub-form, directly
  // or through its own sub-forms.
  std::function<bool(const std::string &form, const std::string &document)> FormUsesSubForm;
  // Whether `form` names a form or report of the project; its sub-form
  // records, one line each (ParseSubFormInfo, FormSection.h).
  std::function<bool(const std::string &form, std::vector<std::string> &records)> SubFormRecords;
  // Whether the owner is a page document.
  std::function<bool(const component::TComponent &owner)> IsPage;
  // The page's choice for the sub-form control `control` of the form
  // `containerForm`: the form shown there and its parameter text.
  std::function<bool(const component::TComponent &page, const std::string &containerForm, const std::string &control,
                     std::string &form, std::string &params)>
      PageChoice;
  // Sets a string property of the sub-form control `control` of the form
  // `containerForm` (opening the form in the background and saving it when
  // it is closed).
  std::function<void(const std::string &containerForm, const std::string &control, const std::string &property,
                     const std::string &value)>
      SetEmbeddedProperty;
  // The page's choices changed: its state text is made again.
  std::function<void(const component::TComponent &page)> PageChanged;
  // Opens the form's editor in the front (saving it when asked).
  std::function<void(const std::string &form, bool save)> EditForm;
  // Makes a new form of the size given (pixels) for an empty section of a
  // page; its name, empty when none was made.
  std::function<std::string(int width, int height)> CreateFormForSection;
  // The designed documents of the form items open in editors: each
  // document's name and its design's root.
  std::function<std::vector<std::pair<std::string, component::TComponent *>>()> OpenFormDocuments;
  // The content size of a form or report document in the internal length
  // unit (0 and 0 when it was never saved open); false for no such
  // document.
  std::function<bool(const std::string &form, int32_t &width, int32_t &height)> FormContentSize;
  // Runs the new-form wizard for a dropped sub-form of that size (pixels);
  // the new form's name, empty when the wizard was cancelled.
  std::function<std::string(int width, int height)> NewFormWizard;
  // The parameters a form's callers give (a web method's or a query's, not
  // the document's own paging and filter ones), in the form's order; false
  // for no such form.
  std::function<bool(const std::string &form, std::vector<std::string> &names)> FormParameters;
};
void SetSubFormServices(TSubFormServices services);
const TSubFormServices &SubFormServices();

// The form chosen for the next sub-form the designer creates; "<New>" asks
// for a new form. Main thread.
std::string &PendingSubFormName();

// Shows another form of the project. Main thread.
class TWebSubForm : public TWebSubDocument {
public:
  explicit TWebSubForm(component::TComponent *owner);
  ~TWebSubForm() override;
  const std::string &Form() const { return FForm; }
  // Refuses a form that would contain the control's own document: reports
  // "Form "<document>" recursively uses itself" and keeps the old value.
  void SetForm(const std::string &value);
  // Stores the name without the check (a stored design, a page's master).
  void AssignForm(const std::string &value);
  int FormBufferLimit() const { return FFormBufferLimit; }
  void SetFormBufferLimit(int value) { FFormBufferLimit = value; }
  const std::string &Parameters() const { return FParameters; }
  void SetParameters(const std::string &value) { FParameters = value; }
  const std::string &OnFormReady() const { return FOnFormReady; }
  void SetOnFormReady(const std::string &value) { FOnFormReady = value; }

  // The preview of the shown form: the root of the form sections, always
  // covering the control.
  TFormSection *RootSection() const { return FRootSection; }
  TFormSection *SelectedSection() const { return FSelectedSection; }
  // The inspector's object for the selected section.
  TSubformInspectSection *InspectSection() const { return FInspectSection.get(); }
  // Moves the smart tag to the section; other sub-forms of the document
  // lose their selection.
  void SelectSection(TFormSection *section);
  void ClearSelectedSection();
  // The designer dropped the control: a pending "<New>" runs the new-form
  // wizard and the control shows the form it makes.
  void AfterDesignerCreation();
  // Every sub-form of the open form documents shows this control's
  // document: its sections for this control take its form and bounds.
  void RefreshEmbeddingDesigners();
  // A moved or resized control tells the other designers.
  void NotifyParentContainer() override;
  // Sections are rebuilt, never stored.
  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  // The root section covers the control.
  void BoundsChanged(bool moved, bool resized) override;

  std::string GetDocumentName() const override { return FForm; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }
  // A stored form name is taken without the check: opening a stored
  // design never refuses it.
  void Loaded() override;

private:
  TFormSection *FRootSection = nullptr;
  TFormSection *FSelectedSection = nullptr;
  std::unique_ptr<TSubformInspectSection> FInspectSection;
  std::string FForm, FPendingForm, FParameters, FOnFormReady;
  int FFormBufferLimit = 20;
};
class SubForm : public TWebSubForm {
public:
  using TWebSubForm::TWebSubForm;
};

// SetupSubFormAttrs('Form',CanGrow,CanShrink,FormBufferLimit).
class TSubFormObject : public TPanelObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers TWebSubForm and SubForm. Part of start-up; repeating it does
// nothing.
void RegisterSubFormClasses();

} // namespace bravel::controls
