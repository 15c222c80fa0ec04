// The sub-form control and its node.
#include "controls/SubForm.h"

#include "controls/FormSection.h"
#include "controls/Handles.h"
#include "controls/LengthUnits.h"
#include "controls/Button.h"
#include "controls/Messages.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/Hooks.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

using namespace component;

namespace {

const TDFMObjectClass SubFormObject = DFMObjectClass<TSubFormObject>("TSubFormObject");

TSubFormServices &Services() {
  static TSubFormServices services;
  return services;
}

} // namespace

void SetSubFormServices(TSubFormServices services) { Services() = std::move(services); }

const TSubFormServices &SubFormServices() { return Services(); }

std::string &PendingSubFormName() {
  static std::string name;
  return name;
}

TWebSubForm::TWebSubForm(TComponent *owner) : TWebSubDocument(owner) {
  SetAcceptsControls(false);
  // The sections belong to the control: they go with it, whatever order
  // the document frees its components in.
  FRootSection = new TFormSection(this);
  FRootSection->FRoot = true;
  FRootSection->FSubForm = this;
  FRootSection->SetParentControl(this);
  SetWidth(PixelsToUnits(400));
  SetHeight(PixelsToUnits(80));
  FRootSection->SetBounds(0, 0, TBRControl::Width(), TBRControl::Height());
  FInspectSection = std::make_unique<TSubformInspectSection>(*this);
  // The form the ribbon's gallery chose for the next sub-form.
  std::string &pending = PendingSubFormName();
  if (!pending.empty() && pending != "<New>") {
    const std::string name = pending;
    std::vector<std::string> records;
    if (Services().SubFormRecords && Services().SubFormRecords(name, records)) {
      pending.clear();
      // The control shows the whole form: it takes the form's content size.
      int32_t width = 0, height = 0;
      if (Services().FormContentSize && Services().FormContentSize(name, width, height) && width > 0) {
        SetWidth(width);
        SetHeight(height);
        FRootSection->SetBounds(0, 0, TBRControl::Width(), TBRControl::Height());
      }
      SetForm(name);
    }
  }
}

void TWebSubForm::AfterDesignerCreation() {
  std::string &pending = PendingSubFormName();
  if (pending != "<New>")
    return;
  pending.clear();
  if (!Services().NewFormWizard)
    return;
  const std::string name = Services().NewFormWizard(TBRControl::Width(), TBRControl::Height());
  if (!name.empty())
    SetForm(name);
}

TWebSubForm::~TWebSubForm() {
  FSelectedSection = nullptr;
  delete FRootSection;
  FRootSection = nullptr;
}

void TWebSubForm::SelectSection(TFormSection *section) {
  if (section == FSelectedSection)
    return;
  if (TFormSection *old = FSelectedSection) {
    old->SetHandles(0, PositionBit(HandleSmartTag), old->HandleStyle());
    FSelectedSection = nullptr;
    old->UpdateTooltip();
    old->Invalidate();
  }
  FSelectedSection = section;
  if (section) {
    section->SetHandles(1, PositionBit(HandleSmartTag), section->HandleStyle());
    section->UpdateTooltip();
    section->Invalidate();
    if (TComponent *owner = Owner())
      for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto *other = dynamic_cast<TWebSubForm *>(owner->Components(i)); other && other != this)
          other->ClearSelectedSection();
  }
}

void TWebSubForm::ClearSelectedSection() {
  TFormSection *old = FSelectedSection;
  if (!old)
    return;
  FSelectedSection = nullptr;
  old->UpdateTooltip();
  old->Invalidate();
}

void TWebSubForm::RefreshEmbeddingDesigners() {
  const TSubFormServices &services = Services();
  if (!Owner() || Loading() || !services.OpenFormDocuments || !services.DocumentName)
    return;
  const std::string document = services.DocumentName(*Owner());
  if (document.empty())
    return;
  for (const auto &[name, root] : services.OpenFormDocuments())
    if (root)
      for (int i = 0; i < root->ComponentCount(); ++i)
        if (auto *other = dynamic_cast<TWebSubForm *>(root->Components(i)); other && other->RootSection())
          other->RootSection()->SyncWithSubForm(document, *this);
}

void TWebSubForm::NotifyParentContainer() {
  TWebSubDocument::NotifyParentContainer();
  if (!Owner() || !Owner()->Loading())
    RefreshEmbeddingDesigners();
}

void TWebSubForm::GetChildren(const std::function<void(TComponent &)> &proc) const {
  TBRControl::GetChildren(proc);
}

void TWebSubForm::BoundsChanged(bool moved, bool resized) {
  TWebSubDocument::BoundsChanged(moved, resized);
  if (FRootSection)
    FRootSection->SetBounds(0, 0, TBRControl::Width(), TBRControl::Height());
}

void TWebSubForm::SetForm(const std::string &value) {
  if (Loading()) {
    FPendingForm = value;
    return;
  }
  const TSubFormServices &services = Services();
  const std::string document = Owner() && services.DocumentName ? services.DocumentName(*Owner()) : std::string();
  const bool usesItself =
      !document.empty() && (document == value || (services.FormUsesSubForm && services.FormUsesSubForm(value, document)));
  if (usesItself) {
    foundation::hooks::ReportError(rtl::Format(msg::FormUsesItself, document.c_str()));
    return;
  }
  AssignForm(value);
}

void TWebSubForm::AssignForm(const std::string &value) {
  FForm = value;
  if (FRootSection)
    FRootSection->SetFormName(value);
  Invalidate();
  if (!Owner() || !Owner()->Loading())
    RefreshEmbeddingDesigners();
}

void TWebSubForm::Loaded() {
  TWebSubDocument::Loaded();
  if (FRootSection)
    FRootSection->SetBounds(0, 0, TBRControl::Width(), TBRControl::Height());
  if (!FPendingForm.empty())
    AssignForm(FPendingForm);
  FPendingForm.clear();
}

void TSubFormObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  std::string form;
  for (char c : GetAttributeValue("Form")) {
    form += c;
    if (c == '\'')
      form += '\'';
  }
  const std::string canGrow = GetAttributeText("CanGrow");
  lines.push_back(SetupLine(indentation, {"'" + form + "'", canGrow.empty() ? "Yes" : canGrow,
                                          rtl::SameText(GetAttributeText("CanShrink"), "False") ? "False" : "True",
                                          AttributeOr(*this, "FormBufferLimit", "20")}));
}

void RegisterSubFormClasses() {
  RegisterPanelClasses();
  RegisterFormSectionClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *published = registry.FindClass("SubForm")) {
    if (!WebControlFactory().FindByClass(*published))
      WebControlFactory().RegisterControl(*published, &SubFormObject, true, false, dkForms);
    return;
  }
  TClassInfo &sub = registry.Register<TWebSubForm>("TWebSubForm", registry.FindClass("TWebSubDocument"), nullptr);
  AddProperty(sub, "Form", TPropertyKind::pkString, &TWebSubForm::Form, &TWebSubForm::SetForm);
  AddProperty(sub, "FormBufferLimit", TPropertyKind::pkInteger, &TWebSubForm::FormBufferLimit,
              &TWebSubForm::SetFormBufferLimit);
  AddProperty(sub, "Parameters", TPropertyKind::pkString, &TWebSubForm::Parameters, &TWebSubForm::SetParameters);
  AddProperty(sub, "OnFormReady", TPropertyKind::pkMethod, &TWebSubForm::OnFormReady, &TWebSubForm::SetOnFormReady);
  PublishEvents<TWebSubForm>(sub, PushEvents);
  PublishEvents<TWebSubForm>(sub, GrowEvents);
  PublishEvents<TWebSubForm>(sub, PrintEvents);
  TClassInfo &published = registry.Register<SubForm>("SubForm", &sub, ControlFactory<SubForm>());
  HideProperties("TWebSubForm", {"BorderColor", "BorderWidth", "BorderStyle", "BorderSides", "Color", "Layout"});
  WebControlFactory().RegisterControl(published, &SubFormObject, true, false, dkForms);
}

} // namespace bravel::controls
