// The form sections of a sub-form.
#include "controls/FormSection.h"

#include "controls/Handles.h"
#include "controls/Messages.h"
#include "controls/SubForm.h"
#include "foundation/BRUtils.h"
#include "controls/Startup.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>

namespace bravel::controls {

using namespace component;

namespace {

// Accepts a number only when it fills the whole trimmed text: " 12 " gives 12, while "12px" stops
// at the p and is refused. Even then value may already hold 12, so a caller that goes on after
// false has to set the value itself.
bool ParseInt(const std::string &text, int &value) {
  const std::string trimmed = rtl::Trim(text);
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return !trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size();
}

// The parameter text as the pair list writes it.
std::string NormalParams(const std::string &text) {
  foundation::TPairsList pairs;
  pairs.SetCommaText(text);
  return pairs.GetCommaText();
}

} // namespace

namespace {

// Records written before the current form: a string list's comma text
// (fields with commas or spaces quoted), growth as "Yes", "No" or
// "Scroll", shrinking as "True" or "False"; the last three may be missing.
bool ParseOlderSubFormInfo(const std::string &line, TSubFormInfoRec &record) {
  rtl::TStringList fields;
  fields.SetCommaText(line);
  // Name, form and the four bounds are the least a record needs; the name may not be empty because
  // sections are matched to records by it.
  if (fields.Count() < 6 || fields[0].empty())
    return false;
  // Filled apart from the caller's record, so that a refusal halfway through the bounds leaves
  // that one untouched.
  TSubFormInfoRec parsed;
  parsed.Name = fields[0];
  parsed.Form = fields[1];
  if (!ParseInt(fields[2], parsed.Left) || !ParseInt(fields[3], parsed.Top) || !ParseInt(fields[4], parsed.Width) ||
      !ParseInt(fields[5], parsed.Height))
    return false;
  if (fields.Count() > 6) {
    // Every other word, "Yes" included, keeps the default of TSubFormInfoRec, which is Yes.
    if (rtl::SameText(fields[6], "No"))
      parsed.CanGrow = TCanGrow::No;
    else if (rtl::SameText(fields[6], "Scroll"))
      parsed.CanGrow = TCanGrow::Scroll;
  }
  if (fields.Count() > 7)
    parsed.CanShrink = !rtl::SameText(fields[7], "False");
  if (fields.Count() > 8)
    parsed.Params = fields[8];
  record = std::move(parsed);
  return true;
}

// The text before each of the first eight commas, then the remainder.
std::vector<std::string> SplitRecord(const std::string &line) {
  std::vector<std::string> fields;
  size_t from = 0;
  // Stopping at eight commas keeps those of the parameters: "Sub1,Form2,0,0,100,50,1,1,a=1,b=2"
  // gives nine fields, the last being "a=1,b=2". An empty line still gives one empty field, so
  // fields[0] exists for callers.
  while (fields.size() < 8) {
    const size_t comma = line.find(',', from);
    if (comma == std::string::npos)
      break;
    fields.push_back(line.substr(from, comma - from));
    from = comma + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

bool IsOlderRecord(const std::vector<std::string> &fields) {
  // The current writer always writes all nine fields, and quotes none of
  // the first eight.
  if (fields.size() < 9)
    return true;
  // The ninth field is left out of this test, since parameter text may itself begin with a quote.
  for (size_t i = 0; i < 8; ++i)
    if (!fields[i].empty() && fields[i].front() == '"')
      return true;
  for (const char *word : {"Yes", "No", "Scroll"})
    if (rtl::SameText(fields[6], word))
      return true;
  return false;
}

} // namespace

// Picks the reader by the shape of the line. "Sub1,Form2,10,20,300,x,1,0,a=1,b=2" is a current
// record: the bounds become 10, 20, 300 and 0, it grows, does not shrink, and its parameters are
// "a=1,b=2".
bool ParseSubFormInfo(const std::string &line, TSubFormInfoRec &record) {
  const std::vector<std::string> fields = SplitRecord(line);
  if (IsOlderRecord(fields))
    return ParseOlderSubFormInfo(line, record);
  if (fields[0].empty())
    return false;
  TSubFormInfoRec parsed;
  parsed.Name = fields[0];
  parsed.Form = fields[1];
  int *numbers[] = {&parsed.Left, &parsed.Top, &parsed.Width, &parsed.Height};
  // The reset to 0 is needed because ParseInt may have stored the leading digits of a text it
  // refused.
  for (size_t i = 0; i < 4; ++i)
    if (!ParseInt(fields[2 + i], *numbers[i]))
      *numbers[i] = 0;
  parsed.CanGrow = fields[6] == "1" ? TCanGrow::Yes : TCanGrow::No;
  parsed.CanShrink = fields[7] == "1";
  parsed.Params = fields[8];
  record = std::move(parsed);
  return true;
}

// Writes all nine fields, which is what IsOlderRecord relies on to tell the forms apart. Name and
// form go out unquoted, so neither may hold a comma. Scroll is written as 0 and therefore reads
// back as No.
std::string FormatSubFormInfo(const TSubFormInfoRec &record) {
  return record.Name + "," + record.Form + "," + std::to_string(record.Left) + "," + std::to_string(record.Top) + "," +
         std::to_string(record.Width) + "," + std::to_string(record.Height) + "," +
         (record.CanGrow == TCanGrow::Yes ? "1" : "0") + "," + (record.CanShrink ? "1" : "0") + "," + record.Params;
}

// --- the caption

TFormSectionTooltip::TFormSectionTooltip(TComponent *owner) : TBRTooltip(owner) {}

TFormSection *TFormSectionTooltip::Section() const { return dynamic_cast<TFormSection *>(DesignParent()); }

// --- the section

TFormSection::TFormSection(TComponent *owner) : TBRContainer(owner) {
  // The caption gets the section's owner as its own owner; its place inside the section comes from
  // SetParentControl.
  FTooltip = new TFormSectionTooltip(owner);
  FTooltip->SetParentControl(this);
  FTooltip->SetBounds(4, 4, FTooltip->Width(), FTooltip->Height());
  UpdateTooltip();
}

// The sub-form keeps a pointer to its selected section, which must not outlive the section.
TFormSection::~TFormSection() {
  if (FSubForm && FSubForm->SelectedSection() == this)
    FSubForm->ClearSelectedSection();
}

// Direct children only, in child order. The result is a separate list, so callers can delete
// sections while they walk it.
std::vector<TFormSection *> TFormSection::Sections() const {
  std::vector<TFormSection *> sections;
  for (TBRControl *child : Children())
    if (auto *section = dynamic_cast<TFormSection *>(child))
      sections.push_back(section);
  return sections;
}

std::string TFormSection::FormParam(const std::string &name) const {
  foundation::TPairsList pairs;
  pairs.SetCommaText(FParamText);
  return pairs.GetValue(name);
}

// False as well when the sub-form, its owner or the service is absent. A true result therefore
// guarantees that FSubForm and its owner can be dereferenced, as NotifyPageChanged does.
bool TFormSection::IsOnPage() const {
  const TSubFormServices &services = SubFormServices();
  return FSubForm && FSubForm->Owner() && services.IsPage && services.IsPage(*FSubForm->Owner());
}

// Being the root or reverted locks a section only on a page; being fixed, or a sub-form with a
// ControlID, locks it anywhere.
bool TFormSection::IsLocked() const {
  return FFixed || (FSubForm && !FSubForm->ControlID().empty()) || (IsOnPage() && (FRoot || FReverted));
}

// A section is hot through any hot section below it, so the whole chain above the mouse lights up.
// A locked section answers false before asking its children, which ends the chain there.
bool TFormSection::IsHot() const {
  if (IsLocked())
    return false;
  if (MouseOver() || (FTooltip && FTooltip->MouseOver()))
    return true;
  for (const TFormSection *section : Sections())
    if (section->IsHot())
      return true;
  return false;
}

bool TFormSection::IsSelected() const { return FSubForm && FSubForm->SelectedSection() == this; }

// The records are fetched only for the service's answer and then dropped, so each call costs a
// full look-up.
bool TFormSection::ShowsDocument() const {
  const TSubFormServices &services = SubFormServices();
  std::vector<std::string> records;
  return !FFormName.empty() && services.SubFormRecords && services.SubFormRecords(FFormName, records);
}

// Leaves FReverted and the parameters alone; a caller making a page's choice sets FReverted
// itself. The old sections have to go before Rebuild, which would otherwise reuse one whose
// control name also occurs in the new form.
void TFormSection::SetFormName(const std::string &value) {
  // Children go last first; the caption stays.
  const std::vector<TBRControl *> children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (*it != FTooltip)
      delete *it;
  FFormName = value;
  Rebuild();
}

void TFormSection::Rebuild() {
  std::vector<std::string> visited;
  // The forms above this section: a form met again below would show
  // itself without end.
  for (const TComponent *parent = DesignParent(); parent;) {
    const auto *section = dynamic_cast<const TFormSection *>(parent);
    if (!section)
      break;
    visited.push_back(section->FFormName);
    parent = section->DesignParent();
  }
  RebuildWithStates(visited);
}

// The list visited works as a stack of the forms above this section. The own form is pushed before
// the children are built and popped afterwards, so two siblings may show the same form, while F1
// inside F2 inside F1 is cyclic. The early return comes before the push and keeps the stack
// balanced.
void TFormSection::RebuildWithStates(std::vector<std::string> &visited) {
  const TSubFormServices &services = SubFormServices();
  std::vector<std::string> lines;
  FCyclic = false;
  const bool isDocument =
      !FFormName.empty() && services.SubFormRecords && services.SubFormRecords(FFormName, lines);
  for (const std::string &form : visited)
    if (isDocument && rtl::SameText(form, FFormName))
      FCyclic = true;
  if (FCyclic || !isDocument) {
    // Nothing is shown: a cycle or no document leaves no children.
    for (TFormSection *section : Sections())
      delete section;
    UpdateTooltip();
    Invalidate();
    return;
  }
  std::vector<TSubFormInfoRec> records;
  // Lines that do not parse are skipped without a trace; the others keep their order.
  for (const std::string &line : lines) {
    TSubFormInfoRec record;
    if (ParseSubFormInfo(line, record))
      records.push_back(std::move(record));
  }
  const TComponent *document = FSubForm ? FSubForm->Owner() : nullptr;
  const bool onPage = IsOnPage();
  visited.push_back(FFormName);
  // Existing sections keep their place when a record still names their
  // control; the first record of a name is the one matched.
  std::vector<TFormSection *> existing = Sections();
  // Each match removes its record and clears its slot in existing. What remains afterwards is
  // exactly the work left: slots still set are sections to delete, records still present are
  // sections to create.
  for (auto it = existing.rbegin(); it != existing.rend(); ++it) {
    TFormSection *section = *it;
    const auto record = std::find_if(records.begin(), records.end(), [section](const TSubFormInfoRec &r) {
      return r.Name == section->FControlName;
    });
    if (record == records.end())
      continue;
    section->SetBounds(record->Left, record->Top, record->Width, record->Height);
    std::string form = record->Form, params = record->Params;
    bool reverted = true;
    // The service gets copies of the form and parameters to overwrite, so the record still holds
    // the design's values if there is no choice.
    if (onPage && document && services.PageChoice &&
        services.PageChoice(*document, section->FContainerFormName, record->Name, form, params))
      reverted = false;
    else
      form = record->Form, params = record->Params; // a failed look-up may have touched them
    // Matching goes by control name alone and does not renew FContainerFormName, so sections of
    // the old form must not survive into the rebuild for the new one.
    if (form != section->FFormName) {
      // Another form: the old form's sections go.
      for (TFormSection *nested : section->Sections())
        delete nested;
      section->FFormName = form;
      section->FReverted = reverted;
    }
    section->FParamText = NormalParams(params);
    // Done even when the form is unchanged, since records further down may differ.
    section->RebuildWithStates(visited);
    records.erase(record);
    *it = nullptr;
  }
  for (TFormSection *section : existing)
    if (section)
      delete section;
  for (const TSubFormInfoRec &record : records) {
    auto *section = new TFormSection(Owner());
    // Set before the nested rebuild, which reaches the page and its choices through FSubForm.
    section->FSubForm = FSubForm;
    section->FContainerFormName = FFormName;
    section->FControlName = record.Name;
    section->FCanGrow = record.CanGrow;
    section->FCanShrink = record.CanShrink;
    // On a page a new section takes the page's choice too: a section made
    // when its parent changed form would otherwise lose the choice the
    // page holds for it the next time the page's text is made.
    std::string form = record.Form, params = record.Params;
    // Without a choice the section follows the design and counts as reverted on a page; off a page
    // the flag stays false.
    if (onPage && document && services.PageChoice &&
        services.PageChoice(*document, FFormName, record.Name, form, params))
      section->FReverted = false;
    else
      form = record.Form, params = record.Params, section->FReverted = onPage;
    section->FParamText = NormalParams(params);
    section->FFormName = form;
    section->SetParentControl(this);
    section->SetBounds(record.Left, record.Top, record.Width, record.Height);
    section->RebuildWithStates(visited);
  }
  visited.pop_back();
  UpdateTooltip();
  Invalidate();
}

void TFormSection::UpdateTooltip() {
  if (!FTooltip)
    return;
  // The cycle is tested first, because a cyclic section has a form name too and would otherwise
  // show it as if nothing were wrong.
  const std::string caption = FCyclic          ? rtl::Format(msg::FormUsesItself, FFormName.c_str())
                              : FFormName.empty() ? std::string("<empty>")
                                                  : FFormName;
  if (FTooltip->Caption() != caption)
    FTooltip->SetCaption(caption);
  FTooltip->SetOpacity(IsSelected() ? 99 : 70);
  FTooltip->SetIsDesignVisible(IsSelected() || IsHot());
  FTooltip->ChangeZOrder(3);
}

void TFormSection::MouseEnter() {
  TBRContainer::MouseEnter();
  // The sections above may have become hot with this one, so their captions are brought up to date
  // as well.
  for (TComponent *c = this; auto *section = dynamic_cast<TFormSection *>(c); c = section->DesignParent())
    section->UpdateTooltip();
  Invalidate();
}

void TFormSection::MouseLeave() {
  TBRContainer::MouseLeave();
  // As on entering, the parents' hot state depends on this section.
  for (TComponent *c = this; auto *section = dynamic_cast<TFormSection *>(c); c = section->DesignParent())
    section->UpdateTooltip();
  Invalidate();
}

// Matches by container form and control name, so a form shown in several places is updated in each
// of them. The form is compared first to spare a rebuild when only the bounds moved.
void TFormSection::SyncWithSubForm(const std::string &containerForm, const TWebSubForm &subForm) {
  if (FContainerFormName == containerForm && FControlName == subForm.Name()) {
    if (subForm.Form() != FFormName)
      SetFormName(subForm.Form());
    SetBounds(subForm.TBRControl::Left(), subForm.TBRControl::Top(), subForm.TBRControl::Width(),
              subForm.TBRControl::Height());
  }
  // Asked for after SetFormName, which may have replaced the children.
  for (TFormSection *section : Sections())
    section->SyncWithSubForm(containerForm, subForm);
}

// Changes names without rebuilding. The container name matters as much as the form shown: together
// with the control name it is the key for page choices, embedded properties and SyncWithSubForm.
void TFormSection::RenameForm(const std::string &oldName, const std::string &newName) {
  if (FFormName == oldName)
    FFormName = newName;
  if (FContainerFormName == oldName)
    FContainerFormName = newName;
  UpdateTooltip();
  for (TFormSection *section : Sections())
    section->RenameForm(oldName, newName);
}

// A reverted section is left out with everything below it. A section showing F2 for control Sub1
// of F1, holding F3 for control S, gives "(F2!F1%3ASub1!)I(F3!F2%3AS!)" when neither has
// parameters.
void TFormSection::AppendPageState(std::string &text) const {
  for (const TFormSection *section : Sections()) {
    if (section->FReverted)
      continue;
    if (!text.empty())
      text += "I";
    text += "(" + section->FFormName + "!" + section->FContainerFormName + "%3A" + section->FControlName + "!" +
            foundation::URLEncode(section->FParamText) + ")";
    if (section->ShowsDocument()) {
      // Collected apart, so that the joining "I" is written only when something nested follows.
      std::string nested;
      section->AppendPageState(nested);
      if (!nested.empty())
        text += "I" + nested;
    }
  }
}

// Begins with the children; this section's own form and parameters are not part of the text.
std::string TFormSection::GetPageStateText() const {
  std::string text;
  AppendPageState(text);
  return text;
}

// Off a page FFormName is not touched here; the value only goes to the container form's control.
// On a page the notice comes last, so that state text made in answer to it already includes this
// section.
void TFormSection::SetSectionForm(const std::string &value) {
  if (value == FFormName)
    return;
  if (IsOnPage()) {
    SetFormName(value);
    // A page's choice: the section now shows what the page decides.
    FReverted = false;
    NotifyPageChanged();
    return;
  }
  SetEmbeddedProperty("Form", value);
}

void TFormSection::SetFormParams(const std::string &text) {
  FParamText = NormalParams(text);
  ParamsChanged();
}

void TFormSection::SetFormParam(const std::string &name, const std::string &value) {
  foundation::TPairsList pairs;
  pairs.SetCommaText(FParamText);
  pairs.SetValue(name, value);
  FParamText = pairs.GetCommaText();
  ParamsChanged();
}

void TFormSection::ParamsChanged() {
  // Of this call and NotifyPageChanged only one takes effect: this one works off a page, the other
  // on a page.
  SetEmbeddedProperty("Parameters", FParamText);
  // On a page the parameters given are the page's choice, as a form chosen
  // is: a section still showing its design's form would leave them out of
  // the page's states and lose them at the next rebuild.
  if (IsOnPage())
    FReverted = false;
  NotifyPageChanged();
}

// A section without a container form, such as one never built from a record, has no control to
// write to.
void TFormSection::SetEmbeddedProperty(const std::string &name, const std::string &value) {
  const TSubFormServices &services = SubFormServices();
  if (IsOnPage() || FContainerFormName.empty() || !services.SetEmbeddedProperty)
    return;
  services.SetEmbeddedProperty(FContainerFormName, FControlName, name, value);
}

void TFormSection::NotifyPageChanged() {
  const TSubFormServices &services = SubFormServices();
  if (IsOnPage() && services.PageChanged)
    services.PageChanged(*FSubForm->Owner());
}

// Kind 0 passes unchanged, so handles can be cleared anywhere; a refused request clears them too.
void TFormSection::SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) {
  if (kind != 0 && !(IsOnPage() && positions == PositionBit(HandleSmartTag)))
    return TBRContainer::SetHandles(0, 0, style);
  TBRContainer::SetHandles(kind, positions, style);
}

TRect TFormSection::HandleRectAround(const TRect &bounds, uint8_t position) const {
  if (position != HandleSmartTag)
    return {};
  // Bounds with right 200 and top 50 give left 191, top 49, right 201 and bottom 59, so the tag
  // sticks out one pixel at the right and the top.
  return controls::BoundsRect(bounds.Right - 9, bounds.Top - 1, 10, 10);
}

// Selection is tested first because a locked section on a page can be selected, though it is never
// hot.
int TFormSection::HighlightKind() const {
  if (IsSelected())
    return 2;
  if (IsHot())
    return 1;
  if (IsOnPage() && !IsLocked())
    return 0;
  return -1;
}

bool TFormSection::IsDimmed() const { return (IsHot() || IsSelected()) && IsOnPage() && !FFixed; }

// On a page even a locked section takes clicks. With no document to open, a double click on a
// fixed section passes to its parent section, and on any other it offers to create a form.
void TFormSection::DesignMouseDown(bool doubleClick) {
  if (IsLocked() && !IsOnPage())
    return;
  if (!doubleClick) {
    if (FSubForm)
      FSubForm->SelectSection(this);
    return;
  }
  const TSubFormServices &services = SubFormServices();
  if (ShowsDocument()) {
    if (services.EditForm)
      services.EditForm(FFormName, !IsOnPage());
    return;
  }
  if (!IsOnPage())
    return;
  if (FFixed) {
    if (auto *parent = dynamic_cast<TFormSection *>(DesignParent()))
      parent->DesignMouseDown(true);
    return;
  }
  if (services.CreateFormForSection) {
    // An empty name means that no form was made, and the section keeps what it had.
    const std::string name = services.CreateFormForSection(Width(), Height());
    if (!name.empty())
      SetSectionForm(name);
  }
}

std::string TFormSection::InspectorPanelCaption() const {
  if (FRoot)
    return "<Root section>";
  return FContainerFormName.empty() ? FControlName : FContainerFormName + "." + FControlName;
}

// --- the inspector's object

TSubformInspectSection::TSubformInspectSection(TWebSubForm &subForm) : TComponent(nullptr), FSubForm(subForm) {}

// Looked up on every call, so the inspector follows the selection without holding a pointer to a
// section that may be freed. With nothing selected the getters give empty texts and the setters do
// nothing.
TFormSection *TSubformInspectSection::Section() const { return FSubForm.SelectedSection(); }

std::string TSubformInspectSection::Form() const { return Section() ? Section()->FormName() : std::string(); }

void TSubformInspectSection::SetForm(const std::string &value) {
  if (TFormSection *section = Section())
    section->SetSectionForm(value);
}

std::string TSubformInspectSection::Parameters() const {
  return Section() ? Section()->FormParams() : std::string();
}

void TSubformInspectSection::SetParameters(const std::string &value) {
  if (TFormSection *section = Section())
    section->SetFormParams(value);
}

std::string TSubformInspectSection::GetCurrentFormName() const {
  return Section() ? Section()->ContainerFormName() : std::string();
}

std::string TSubformInspectSection::GetInspectorPanelCaption() const {
  return Section() ? Section()->InspectorPanelCaption() : std::string();
}

void RegisterFormSectionClasses() {
  TClassRegistry &registry = TClassRegistry::Instance();
  // The registry entry itself serves as the mark that this has already run.
  if (registry.FindClass("TSubformInspectSection"))
    return;
  TClassInfo &inspect =
      registry.Register<TSubformInspectSection>("TSubformInspectSection", registry.FindClass("TComponent"), nullptr);
  AddProperty(inspect, "Form", TPropertyKind::pkString, &TSubformInspectSection::Form,
              &TSubformInspectSection::SetForm);
  AddProperty(inspect, "Parameters", TPropertyKind::pkString, &TSubformInspectSection::Parameters,
              &TSubformInspectSection::SetParameters);
  HideProperties("TSubformInspectSection", {"Name", "Tag"});
}

} // namespace bravel::controls
