// The designer verbs of the web controls.
#include "shell/inspector/DesignerVerbs.h"

#include <fstream>
#include <memory>
#include <utility>

#include "controls/Band.h"
#include "controls/Button.h"
#include "controls/ControlImageEffect.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/DropDown.h"
#include "controls/FormSection.h"
#include "controls/SimpleControls.h"
#include "controls/Splitter.h"
#include "controls/TabControl.h"
#include "controls/Startup.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/inspector/Messages.h"
#include "shell/inspector/PropertyEditors.h"

namespace bravel::shell::inspector {

using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;
using controls::TBRControl;

namespace {

// Looks a property up by name and accepts it only if its kind matches. Null covers a control
// without class info, an unknown name and another kind alike, so callers need one test before they
// offer a verb.
const TPropertyInfo *Published(const TBRControl &control, const char *name, TPropertyKind kind) {
  const component::TClassInfo *cls = control.ClassInfo();
  const TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
  return property && property->Kind == kind ? property : nullptr;
}

// Booleans and enumerations are read here as int64_t. A property without a getter, or a value of
// another type, counts as 0, which Toggle shows as not ticked and Choices as its first entry.
int64_t Ordinal(const TBRControl &control, const TPropertyInfo &property) {
  if (!property.Get)
    return 0;
  const TValue value = property.Get(control);
  const auto *number = std::get_if<int64_t>(&value);
  return number ? *number : 0;
}

// Writes a property of the control as one design change.
void Write(TBRControl &control, const TPropertyInfo &property, const TValue &value) {
  if (!property.Set)
    return;
  // The bracket lives until the function returns, so the setter below runs inside it.
  controls::TInspectorEdit bracket({&control}, 0, property.Name);
  property.Set(control, value);
}

// Walks from the control's own class up through its parents and compares registered names exactly,
// case included. A class therefore also gets the verbs of its ancestors.
bool InheritsFrom(const TBRControl &control, const std::string &className) {
  for (const component::TClassInfo *cls = control.ClassInfo(); cls; cls = cls->Parent())
    if (cls->Name() == className)
      return true;
  return false;
}

// A toggle of a boolean property, ticked while it is true.
TVerbItem Toggle(TBRControl &control, const char *caption, const char *property) {
  TVerbItem item{caption, {}, vsShown | vsEnabled, nullptr};
  const TPropertyInfo *info = Published(control, property, TPropertyKind::pkBoolean);
  // Without the boolean property the entry stays in the menu but is disabled and has no Run.
  if (!info) {
    item.State = vsShown;
    return item;
  }
  if (Ordinal(control, *info))
    item.State |= vsTicked;
  // The value is read again when the entry runs, so it flips what the property holds then, not
  // what was ticked when the menu was built. The entry refers to the control, which must outlive
  // it.
  item.Run = [&control, info] { Write(control, *info, TValue(int64_t(Ordinal(control, *info) ? 0 : 1))); };
  return item;
}

// A text property through the string list editor's one-text form.
TVerbItem EditText(TBRControl &control, const char *caption, const char *property, const char *title) {
  TVerbItem item{caption, {}, vsShown | vsEnabled, nullptr};
  const component::TClassInfo *cls = control.ClassInfo();
  // The kind is not tested here, only that the property can be read and written. Otherwise the
  // entry is shown disabled.
  const TPropertyInfo *info = cls ? cls->FindProperty(property) : nullptr;
  if (!info || !info->Get || !info->Set) {
    item.State = vsShown;
    return item;
  }
  // The title is copied into the lambda because the entry runs after this function has returned.
  item.Run = [&control, info, title = std::string(title)] {
    if (!InspectorServices().EditText)
      return;
    const TValue value = info->Get(control);
    const auto *text = std::get_if<std::string>(&value);
    // A value that is not a std::string opens as an empty text. The editor works on this copy, and
    // the property is written only when the editor returns true.
    std::string edited = text ? *text : std::string();
    if (InspectorServices().EditText(edited, title, ComponentCharset(&control)))
      Write(control, *info, TValue(edited));
  };
  return item;
}

// The choices of an enumeration property, the current one ticked.
void Choices(std::vector<TVerbItem> &items, TBRControl &control, const char *property,
             const std::vector<const char *> &captions, const std::string &group) {
  const component::TClassInfo *cls = control.ClassInfo();
  const TPropertyInfo *info = cls ? cls->FindProperty(property) : nullptr;
  if (!info || (info->Kind != TPropertyKind::pkEnum && info->Kind != TPropertyKind::pkInteger))
    return;
  // Only the low seven bits take part in the comparison: a stored 0x82 gives 2 and ticks the third
  // caption. A result beyond the captions ticks none.
  const int64_t current = Ordinal(control, *info) & 0x7F;
  for (size_t i = 0; i < captions.size(); ++i) {
    TVerbItem item{captions[i], group, uint8_t(vsShown | vsEnabled | (current == int64_t(i) ? vsTicked : 0)), nullptr};
    // The caption's index is the value written, so the captions must stand in the order of the
    // property's values, starting at 0.
    item.Run = [&control, info, i] { Write(control, *info, TValue(int64_t(i))); };
    items.push_back(std::move(item));
  }
}

// An operation of the control's own that changes the design, as one
// change of the control.
void Change(TBRControl &control, const std::function<void()> &operation) {
  // The bracket carries no property name, since an operation may change several properties, as the
  // "Clear" verb of a form section does.
  controls::TInspectorEdit bracket({&control}, 0, "");
  operation();
}

// A container's split into two panes; off once it is split.
void SplitVerbs(std::vector<TVerbItem> &items, TBRControl &control) {
  auto *container = dynamic_cast<controls::TBRContainer *>(&control);
  if (!container || !container->CanBeSplit())
    return;
  // Once a direction is set, both entries remain visible but lose vsEnabled and their Run.
  const bool unsplit = container->SplitDirection() == controls::TSplitDirection::sdNone;
  for (const auto &[caption, direction] :
       {std::pair{"Split Vertically", controls::TSplitDirection::sdVertical},
        std::pair{"Split Horizontally", controls::TSplitDirection::sdHorizontal}}) {
    TVerbItem item{caption, {}, uint8_t(vsShown | (unsplit ? vsEnabled : 0)), nullptr};
    if (unsplit)
      item.Run = [container, direction] { Change(*container, [container, direction] { controls::Split(*container, direction); }); };
    items.push_back(std::move(item));
  }
}

// The fields of the control's data source under "DataField", the bound one
// ticked; none without a data source.
void DataFieldVerbs(std::vector<TVerbItem> &items, TBRControl &control) {
  // The property may be published as a narrow or a wide string, so both kinds are tried before
  // giving up.
  const TPropertyInfo *info = Published(control, "DataField", TPropertyKind::pkString);
  if (!info)
    info = Published(control, "DataField", TPropertyKind::pkWideString);
  if (!info)
    return;
  // The property's own editor supplies the field names. It is needed only while the list is built,
  // as each entry keeps its own copy of its field name.
  std::unique_ptr<TPropertyEditor> editor = CreatePropertyEditor(*info, control.ClassInfo());
  if (!editor)
    return;
  TInspectorRow row;
  row.Property = info;
  row.Objects = {&control};
  row.Path = "DataField";
  const TValue value = info->Get ? info->Get(control) : TValue(std::string());
  const auto *bound = std::get_if<std::string>(&value);
  for (const std::string &field : editor->Values(row)) {
    // The match ignores case, so a stored "custname" ticks the field "CustName". Choosing the
    // entry writes the spelling of the list.
    const bool ticked = bound && rtl::SameText(*bound, field);
    TVerbItem item{field, "DataField", uint8_t(vsShown | vsEnabled | (ticked ? vsTicked : 0)), nullptr};
    item.Run = [&control, info, field] { Write(control, *info, TValue(field)); };
    items.push_back(std::move(item));
  }
}

// The control's link, its title and target through the hyperlink dialog,
// written as one change.
TVerbItem HyperlinkVerb(TBRControl &control) {
  TVerbItem item{"HyperLink...", {}, vsShown | vsEnabled, nullptr};
  const TPropertyInfo *link = Published(control, "HyperLink", TPropertyKind::pkString);
  const TPropertyInfo *title = Published(control, "HyperlinkTitle", TPropertyKind::pkString);
  const TPropertyInfo *target = Published(control, "HyperlinkTarget", TPropertyKind::pkString);
  if (!link || !title || !target) {
    // A state of 0 lacks vsShown, so VerbsOfControl removes the entry. Toggle, by contrast, keeps
    // an entry without its property visible and disabled.
    item.State = 0;
    return item;
  }
  item.Run = [&control, link, title, target] {
    if (!InspectorServices().EditHyperlink)
      return;
    const auto text = [&control](const TPropertyInfo *property) {
      const TValue value = property->Get ? property->Get(control) : TValue(std::string());
      const auto *string = std::get_if<std::string>(&value);
      return string ? *string : std::string();
    };
    // The dialog edits these three copies, so a cancelled dialog leaves the control as it was.
    std::string linkText = text(link), titleText = text(title), targetText = text(target);
    if (!InspectorServices().EditHyperlink(linkText, titleText, targetText))
      return;
    // One bracket spans the three setters. Calling Write for each would open a bracket per
    // property and split the edit into three changes.
    controls::TInspectorEdit bracket({&control}, 0, "HyperLink");
    for (const auto &[property, value] : {std::pair{link, &linkText}, {title, &titleText}, {target, &targetText}})
      if (property->Set)
        property->Set(control, TValue(*value));
  };
  return item;
}

// Null when there is no project manager or it has no project; callers must test for it.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

// Runs the edit action (the ellipsis) of a property's editor on the control.
TVerbItem EditAction(TBRControl &control, const char *caption, const char *property) {
  TVerbItem item{caption, {}, vsShown | vsEnabled, nullptr};
  // The lambda keeps the bare property pointer, so the name must outlive the entry, as the string
  // literals passed by VerbsOfControl do. The property is looked up only when the entry runs; a
  // class without it makes the entry do nothing.
  item.Run = [&control, property] {
    const component::TClassInfo *cls = control.ClassInfo();
    const TPropertyInfo *info = cls ? cls->FindProperty(property) : nullptr;
    if (!info)
      return;
    TInspectorRow row;
    row.Property = info;
    row.Objects = {&control};
    row.Path = property;
    if (std::unique_ptr<TPropertyEditor> editor = CreatePropertyEditor(*info, control.ClassInfo()))
      editor->Edit(row);
  };
  return item;
}

// A picture of the project chosen through the project image chooser for a
// control's picture, stored as one change of the control.
TVerbItem PictureChoice(TBRControl &control, const char *caption, std::function<std::string()> get,
                        std::function<void(const std::string &)> set) {
  TVerbItem item{caption, {}, vsShown | vsEnabled, nullptr};
  item.Run = [&control, get = std::move(get), set = std::move(set)] {
    // The current picture is read when the entry runs and handed to the chooser, which puts the
    // new choice in the same string. The tests stop at the first that fails, so the chooser opens
    // only with a project, and a false result leaves the picture alone.
    std::string name = get();
    if (!OpenProject() || !InspectorServices().ChooseProjectImage || !InspectorServices().ChooseProjectImage(name))
      return;
    // The bracket opens after the chooser has returned, so cancelling makes no design change.
    controls::TInspectorEdit bracket({&control}, 0, "");
    set(name);
  };
  return item;
}

// The icon picture of a button (a drop-down's is its button part's).
controls::TWebIcon *ButtonIcon(TBRControl &control) {
  // Starts from the control itself and switches to the button part for a drop-down. The cast below
  // turns a null part or another class into null, which ends as a null icon.
  TBRControl *button = &control;
  if (auto *drop = dynamic_cast<controls::TCustomDropDown *>(&control))
    button = drop->ButtonPart();
  auto *web = dynamic_cast<controls::TWebButton *>(button);
  return web ? web->Icon() : nullptr;
}

// The entry holds the icon's pointer, so the icon must outlive it. A control without an icon gives
// an entry with state 0, which VerbsOfControl drops.
TVerbItem IconChoice(TBRControl &control) {
  controls::TWebIcon *icon = ButtonIcon(control);
  if (!icon)
    return {"Select Icon...", {}, 0, nullptr};
  return PictureChoice(
      control, "Select Icon...", [icon] { return icon->GetPicture(); },
      [icon](const std::string &name) { icon->SetPicture(name); });
}

// The image's rendered image effect saved as a PNG file; offered while the
// effect has something to show.
TVerbItem SavePngVerb(TBRControl &control) {
  themes::effects::TImageEffect *effect = control.HasImageEffect() ? control.ImageEffect() : nullptr;
  if (!effect || effect->IsEmpty())
    return {"Save As Png...", {}, 0, nullptr};
  TVerbItem item{"Save As Png...", {}, vsShown | vsEnabled, nullptr};
  item.Run = [&control] {
    project::TBRProject *project = OpenProject();
    // The effect is fetched again when the entry runs, because it may have been replaced since the
    // menu was built.
    themes::effects::TImageEffect *effect = control.HasImageEffect() ? control.ImageEffect() : nullptr;
    if (!project || !effect || !InspectorServices().PromptSaveAs)
      return;
    std::string name;
    if (!InspectorServices().PromptSaveAs(name, "Png Files(*.png)|*.png|All Files|*.*",
                                          project->GetResourceFolder(true), ".png"))
      return;
    const std::string &png = effect->ExportPng();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // Closing flushes the buffered bytes, so the test below catches a write that fails only at the
    // end, such as on a full disk, as well as a file that could not be opened.
    out.close();
    if (!out)
      throw rtl::Exception(CannotWriteFileMessage(name));
  };
  return item;
}

// A form section's form: opened when it exists, else made (named as the
// section names it, or a free form name) and shown by the section; or the
// section emptied.
void FormSectionVerbs(std::vector<TVerbItem> &items, controls::TFormSection &section) {
  project::TBRProject *project = OpenProject();
  if (!project)
    return;
  // A section may name a form the project does not hold. That counts as no form: a section naming
  // "Detail" without such an item is offered "Create New Form", with "Detail" as the wanted name.
  project::TBRProjectItem *form = section.FormName().empty() ? nullptr : project->FindItem(section.FormName());
  if (form) {
    TVerbItem edit{"Edit", {}, vsShown | vsEnabled, nullptr};
    // The entry keeps the form's name rather than the item's pointer and looks it up again, so an
    // item removed in the meantime is simply not opened.
    edit.Run = [project, name = form->GetName()] {
      if (project::TBRProjectItem *item = project->FindItem(name))
        item->Open(false, 0);
    };
    items.push_back(std::move(edit));
    TVerbItem clear{"Clear", {}, vsShown | vsEnabled, nullptr};
    clear.Run = [&section] {
      // Parameters and name are emptied within one change, so the section is not left with
      // parameters for a form it no longer names.
      Change(section, [&section] {
        section.SetFormParams("");
        section.SetFormName("");
      });
    };
    items.push_back(std::move(clear));
    return;
  }
  TVerbItem create{"Create New Form", {}, vsShown | vsEnabled, nullptr};
  create.Run = [project, &section] {
    std::string name;
    // The wanted name is the section's own, or "Form" when it has none; the name to use comes back
    // in the third argument.
    project->MakeUniqueItemName(project::ikForm, section.FormName().empty() ? "Form" : section.FormName(), name, 0);
    // The project item is made before the section is touched. If that is refused, the section
    // keeps its old state and no design change is opened.
    if (!project::ProjectManager()->NewProjectItem(*project, project::ikForm, 0, name, false, false, false, false,
                                                   project->GetCodeLanguage()))
      return;
    Change(section, [&section, &name] { section.SetSectionForm(name); });
    if (project::TBRProjectItem *item = project->FindItem(name))
      item->Open(false, 0);
  };
  items.push_back(std::move(create));
}

} // namespace

// Builds a fresh list on each call by running through independent tests, so one control can
// collect verbs from several of them, and the order of the tests is the order of the menu.
// Captions, ticks and enabled states are those of the moment of the call. The entries refer to the
// control, so the list must not be kept beyond its life.
std::vector<TVerbItem> VerbsOfControl(TBRControl &control, bool inReport) {
  std::vector<TVerbItem> items;
  const auto is = [&control](const char *name) { return InheritsFrom(control, name); };
  const bool dropDown = is("TWebDropDown");
  // "Layout": the container's layout kinds, in a sub-menu for a drop-down;
  // never in a report.
  if (!inReport && (is("Container") || dropDown || is("TWebTabSheet") || is("TWebRepeater") || is("TWebBand") ||
                    is("TWebMenuBar")))
    Choices(items, control, "Layout", {"Absolute", "Flow", "Horizontal Flow", "Vertical Flow"},
            dropDown ? "Layout" : "");
  if (is("TWebButton"))
    Choices(items, control, "Alignment", {"Align Left", "Align Right", "Align Center"}, "");
  if (is("TWebLabel")) {
    items.push_back(Toggle(control, "Auto Size", "AutoSize"));
    items.push_back(Toggle(control, "Word Wrap", "WordWrap"));
    if (!inReport)
      items.push_back(HyperlinkVerb(control));
    items.push_back(EditText(control, "Edit Caption...", "Caption", "Edit Caption"));
  }
  if (is("TWebEdit")) {
    items.push_back(Toggle(control, "Multi Line", "MultiLine"));
    items.push_back(EditText(control, "Edit Text...", "Text", "Edit Text"));
    TVerbItem mask{"Select Mask...", {}, vsShown | vsEnabled, nullptr};
    mask.Run = [&control] {
      // The service is tested when the entry runs; without it the entry is still offered but does
      // nothing.
      if (InspectorServices().EditMask)
        InspectorServices().EditMask(control);
    };
    items.push_back(std::move(mask));
  }
  if (is("TWebCheckBox") || is("TWebRadioButton"))
    items.push_back(Toggle(control, "Checked", "Checked"));
  if (is("TWebComboBox") || is("TWebListBox")) {
    items.push_back(Toggle(control, "Sorted", "Sorted"));
    TVerbItem edit{"Edit Items...", {}, vsShown | vsEnabled, nullptr};
    edit.Run = [&control] {
      // "Items" is an object property, so it goes through its property editor with a row built for
      // this one control instead of through a text verb.
      const TPropertyInfo *info = Published(control, "Items", TPropertyKind::pkClass);
      if (!info || !InspectorServices().EditStrings)
        return;
      TInspectorRow row;
      row.Property = info;
      row.Objects = {&control};
      row.Path = "Items";
      if (std::unique_ptr<TPropertyEditor> editor = CreatePropertyEditor(*info, control.ClassInfo()))
        editor->Edit(row);
    };
    items.push_back(std::move(edit));
  }
  // A floating drop-down opens and closes its popup in the designer.
  if (auto *drop = dynamic_cast<controls::TCustomDropDown *>(&control); drop && dropDown && drop->Floating()) {
    // The state read here fixes both the caption and the action. An entry that says "Close" always
    // closes, even if the popup has changed in the meantime.
    const bool open = drop->IsPopupOpen();
    TVerbItem item{open ? "Close" : "Open", {}, vsShown | vsEnabled, nullptr};
    item.Run = [drop, open] {
      Change(*drop, [drop, open] {
        drop->SetDropped(!open);
        drop->Invalidate();
      });
    };
    items.push_back(std::move(item));
  }
  if (dropDown || is("TWebButton")) {
    items.push_back(IconChoice(control));
    items.push_back(EditText(control, "Edit Caption...", "Caption", "Edit Caption"));
  }
  if (auto *image = dynamic_cast<controls::TWebImage *>(&control)) {
    items.push_back(Toggle(control, "Stretch", "Stretch"));
    // The getter and setter are handed over separately because PictureChoice also serves button
    // icons, which keep their picture in another object.
    items.push_back(PictureChoice(
        control, "Select Picture...", [image] { return image->Picture(); },
        [image](const std::string &name) { image->SetPicture(name); }));
    items.push_back(SavePngVerb(control));
  }
  if (is("TWebRepeater"))
    items.push_back(EditAction(control, "Data Source...", "DataSource"));
  if (is("TWebSubReport"))
    items.push_back(EditAction(control, "Report...", "Report"));
  if (is("TFlash")) {
    items.push_back(Toggle(control, "Play on Load", "PlayOnLoad"));
    items.push_back(Toggle(control, "Full Menu", "FullMenu"));
  }
  if (is("TWebTimer")) {
    items.push_back(Toggle(control, "Enabled", "Enabled"));
    TVerbItem handle{"Handle On Timer", {}, vsShown | vsEnabled, nullptr};
    handle.Run = [&control] {
      const TPropertyInfo *info = Published(control, "OnTimer", TPropertyKind::pkMethod);
      std::string handler;
      // The service puts the handler's name in the string, and only a true result is written to
      // "OnTimer". A missing property or service, or a refusal, leaves the event as it was.
      if (info && InspectorServices().CreateEventHandler &&
          InspectorServices().CreateEventHandler(control, "OnTimer", handler))
        Write(control, *info, TValue(handler));
    };
    items.push_back(std::move(handle));
  }
  // A form's header or footer band edits its navigation bar (a report's
  // bands have none).
  if (auto *band = dynamic_cast<controls::TWebBand *>(&control);
      band && !inReport && (band->BandTypeValue() == controls::btDocumentHeader || band->BandTypeValue() == controls::btDocumentFooter)) {
    TVerbItem navigator{"Navigator...", {}, vsShown | vsEnabled, nullptr};
    navigator.Run = [&control] {
      const TPropertyInfo *info = Published(control, "NavigationBar", TPropertyKind::pkString);
      if (!info)
        return;
      TInspectorRow row;
      row.Property = info;
      row.Objects = {&control};
      row.Path = "NavigationBar";
      if (std::unique_ptr<TPropertyEditor> editor = CreatePropertyEditor(*info, control.ClassInfo()))
        editor->Edit(row);
    };
    items.push_back(std::move(navigator));
  }
  // Asked for every control; one without a "DataField" property adds nothing.
  DataFieldVerbs(items, control);
  // A container set's page verbs are its designer's (the design's menu).
  if (is("Container") || is("TWebBand"))
    SplitVerbs(items, control);
  if (auto *tabs = dynamic_cast<controls::TWebPageControl *>(&control)) {
    using TOperation = void (*)(controls::TWebPageControl &);
    // These lambdas capture nothing and so convert to plain function pointers. Each entry copies
    // its pointer, which stays valid after this local array is gone.
    const std::pair<const char *, TOperation> verbs[] = {
        {"New Page", [](controls::TWebPageControl &t) { t.AddNewSheet(); }},
        {"Next Page", [](controls::TWebPageControl &t) { t.NextTab(); }},
        {"Previous Page", [](controls::TWebPageControl &t) { t.PreviousTab(); }},
    };
    for (const auto &[caption, operation] : verbs) {
      TVerbItem item{caption, {}, vsShown | vsEnabled, nullptr};
      item.Run = [tabs, operation] { Change(*tabs, [tabs, operation] { operation(*tabs); }); };
      items.push_back(std::move(item));
    }
  }
  if (auto *section = dynamic_cast<controls::TFormSection *>(&control))
    FormSectionVerbs(items, *section);
  // Takes out the entries without vsShown, such as those returned with state 0 for a missing link,
  // icon or image effect. Disabled entries carry vsShown and stay.
  std::erase_if(items, [](const TVerbItem &item) { return !(item.State & vsShown); });
  return items;
}

} // namespace bravel::shell::inspector
