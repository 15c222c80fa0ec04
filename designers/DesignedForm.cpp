// The designed item and its facts.
#include "designers/DesignedForm.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlStyle.h"
#include "controls/ControlImageEffect.h"
#include "controls/CustomControls.h"
#include "controls/ListControls.h"
#include "controls/WebControl.h"
#include "controls/Widget.h"
#include "designers/Messages.h"
#include "designers/WebForm.h"
#include "designers/WebMethod.h"
#include "designers/WebPage.h"
#include "foundation/BRUtils.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "foundation/XMLIniFile.h"
#include "project/DependencyManager.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/ProjectServices.h"
#include "project/WidgetUpdater.h"
#include "themes/ThemeReferences.h"
#include "themes/ThemedProperties.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::designers {

namespace {

// The "FastLookup" keys are shared by writer and readers: SaveToRecord stores each fact under its
// key and the getters read the same key while the design is closed. Changing the text of one makes
// facts in records already saved read as empty or 0.
constexpr char FastLookup[] = "FastLookup";
constexpr char StylesUsedKey[] = "StylesUsed";
constexpr char WidgetsUsedKey[] = "WidgetsUsed";
constexpr char CustomControlsUsedKey[] = "CustomControlsUsed";
constexpr char LanguageDataKey[] = "LanguageData";
constexpr char ContentWidthKey[] = "ContentWidth";
constexpr char ContentHeightKey[] = "ContentHeight";


// Empty parts are kept and at least one part comes back: "a,,b" gives "a", "", "b", a trailing
// separator adds an empty last part, and an empty text gives one empty string. Callers that want
// no entries for an empty text must test for it first, as GetUsedWidgetNames does.
std::vector<std::string> SplitAt(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t next = text.find(separator, start);
    // The last part is taken with npos as its length, which substr reads as "to the end"; it is
    // also safe when start equals the text's size, where substr yields an empty string.
    parts.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
    if (next == std::string::npos)
      return parts;
    start = next + 1;
  }
}

} // namespace

// Parse undoes this as long as neither name holds a dot: control "Clock1" of class "TClock" at
// revision 12 becomes "Clock1.TClock.12".
std::string TUsedWidgetInfoRec::Text() const {
  return ControlName + "." + WidgetClass + "." + std::to_string(Revision);
}

// The entry is written only once the count of parts is right, so after a false answer it still
// holds what the caller put there.
bool TUsedWidgetInfoRec::Parse(const std::string &text, TUsedWidgetInfoRec &entry) {
  const std::vector<std::string> parts = SplitAt(text, '.');
  if (parts.size() != 3)
    return false;
  entry.ControlName = parts[0];
  entry.WidgetClass = parts[1];
  char *end = nullptr;
  const long revision = std::strtol(parts[2].c_str(), &end, 10);
  // strtol stops at the first character it can't use, so end must sit on the terminator for the
  // whole part to count as a number: "12" reads as 12, "12x" as 0. An empty part also leaves end
  // on the terminator, hence the separate test for it.
  entry.Revision = !parts[2].empty() && end && *end == '\0' ? int32_t(revision) : 0;
  return true;
}

// Both outputs stay untouched on a false answer. "Gauge1.TGauge" splits into "Gauge1" and
// "TGauge"; a text with no dot, or with two, is refused.
bool ParseTwoPartName(const std::string &text, std::string &first, std::string &second) {
  const std::vector<std::string> parts = SplitAt(text, '.');
  if (parts.size() != 2)
    return false;
  first = parts[0];
  second = parts[1];
  return true;
}

namespace {

// "Name.Class.Revision" per widget control of the surface, in component
// order.
std::string WidgetsUsedIn(controls::TBRWinContainer &root) {
  // Entries are joined with "," and no quoting, because GetUsedWidgetNames splits the stored text
  // at each comma and Parse then splits each entry at its dots.
  std::string text;
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *widget = dynamic_cast<controls::TWidgetControl *>(root.Components(i))) {
      TUsedWidgetInfoRec entry;
      entry.ControlName = widget->Name();
      entry.WidgetClass = widget->WidgetClassName();
      entry.Revision = widget->Revision();
      text += (text.empty() ? "" : ",") + entry.Text();
    }
  return text;
}

// A published text property of the component; empty without one.
std::string TextProperty(const component::TComponent &component, const char *name) {
  // The lookup goes through the class's published properties by name, so callers can ask any
  // control for "Hint", "Caption" or "DataField" without knowing its type. A missing property and
  // one that isn't text give the same empty answer as an empty text.
  const component::TClassInfo *cls = component.ClassInfo();
  const component::TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
  if (!property || !property->Get || (property->Kind != component::TPropertyKind::pkString &&
                                      property->Kind != component::TPropertyKind::pkWideString))
    return {};
  const component::TValue value = property->Get(component);
  const std::string *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

// The translatable texts of the design's controls, in component order:
// "Item.Control.Property=Text". Data-bound controls, controls another
// document owns and the parts composites make have none; a control whose
// effect draws its text keeps only its items.
std::vector<std::string> LanguageDataIn(const std::string &itemName, controls::TBRWinContainer &root) {
  std::vector<std::string> entries;
  for (int i = 0; i < root.ComponentCount(); ++i) {
    // Components that aren't controls fail the cast and have no texts. A control counts as
    // data-bound when its "DataField" property holds any text at all.
    auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i));
    // A part its composite made (a list's row template) shows its owner's
    // texts.
    if (!control || control->IsCreatedPart() || !TextProperty(*control, "DataField").empty())
      continue;
    if (auto *web = dynamic_cast<controls::TWebControl *>(control); web && web->Locked())
      continue;
    // An empty original owner means the control is the design's own; only an owner naming a
    // different document than the root's excludes it.
    if (!control->OriginalOwnerID().empty() && control->OriginalOwnerID() != root.DocumentID())
      continue;
    // One filter serves hints, captions and items. A text equal to the control's name is left out
    // as well, so a "Button1" still captioned "Button1" produces no entry.
    const auto add = [&](const std::string &property, const std::string &text) {
      if (text.size() >= 2 && text != control->Name())
        entries.push_back(itemName + "." + control->Name() + "." + property + "=" + text);
    };
    const controls::TBRControlImageEffect *effect = control->ImageEffect();
    if (!effect || !effect->UseEffectText()) {
      add("Hint", TextProperty(*control, "Hint"));
      add("Caption", TextProperty(*control, "Caption"));
    }
    // Reached also for controls whose effect draws the text, since only the hint and caption are
    // skipped above. The property must be an object property whose value is a wide string list;
    // anything else adds nothing.
    const component::TClassInfo *cls = control->ClassInfo();
    const component::TPropertyInfo *items = cls ? cls->FindProperty("Items") : nullptr;
    if (!items || items->Kind != component::TPropertyKind::pkClass || !items->Get)
      continue;
    const component::TValue value = items->Get(*control);
    const auto *object = std::get_if<component::TPersistent *>(&value);
    // The number in "Item0", "Item1" is the line's position in the list, not a count of the
    // entries added. Lines "Red", "", "Blue" give Item0=Red and Item2=Blue, so a skipped line
    // doesn't shift the ones after it.
    if (const auto *lines = object ? dynamic_cast<const controls::TWideStringList *>(*object) : nullptr)
      for (size_t line = 0; line < lines->Lines().size(); ++line)
        add("Item" + std::to_string(line), lines->Lines()[line]);
  }
  return entries;
}

// Translatable texts can hold commas and quotes of their own, so they go through the string list's
// comma text instead of the plain "," join of the other facts. GetLanguageData takes the stored
// value apart with SetCommaText, and the two must stay a pair.
std::string CommaTextOf(const std::vector<std::string> &entries) {
  rtl::TStringList list;
  for (const std::string &entry : entries)
    list.Add(entry);
  return list.CommaText();
}

// "Name.Class" per custom control of the surface that is not a widget.
std::string CustomControlsUsedIn(controls::TBRWinContainer &root) {
  // Widgets are excluded because WidgetsUsedIn lists them with their revision. What remains counts
  // as a custom control only if the manager has its class registered at the time of the call.
  std::string text;
  for (int i = 0; i < root.ComponentCount(); ++i) {
    component::TComponent *component = root.Components(i);
    const component::TClassInfo *cls = component->ClassInfo();
    if (!cls || dynamic_cast<controls::TWidgetControl *>(component) ||
        !controls::CustomControlsManager().FindByClass(*cls))
      continue;
    text += (text.empty() ? "" : ",") + component->Name() + "." + cls->Name();
  }
  return text;
}

} // namespace

// Names keep the order and spelling of their first use: controls styled "Blue", "Red" and "blue"
// give "Blue,Red". Controls without themed properties or without a style name add nothing.
std::string StylesUsedIn(controls::TBRWinContainer &root) {
  std::vector<std::string> names;
  for (int i = 0; i < root.ComponentCount(); ++i) {
    auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i));
    const controls::TWebControlThemedProperties *themed = control ? control->FindThemedProperties() : nullptr;
    if (!themed)
      continue;
    const std::string name = themed->GetStyleName();
    if (name.empty())
      continue;
    bool known = false;
    for (const std::string &seen : names)
      known = known || foundation::IsSameText(seen, name);
    if (!known)
      names.push_back(name);
  }
  std::string text;
  for (const std::string &name : names)
    text += (text.empty() ? "" : ",") + name;
  return text;
}

TBRDesignedForm::TBRDesignedForm(project::TBRProject *project, std::string name, uint8_t kind)
    : TBRProjectItem(project, std::move(name)) {
  Kind = kind;
}

// The editor has to be dropped here and not left to the base class: once the base destructor runs,
// FSurface and this class's SetSurface no longer exist for the designer frame to call.
TBRDesignedForm::~TBRDesignedForm() { DropEditor(); }

// Form is the fallback, so a kind that isn't a page, report or widget is also answered as "Form".
std::string TBRDesignedForm::DocumentKindName() const {
  switch (Kind) {
  case project::ikPage:
    return "Page";
  case project::ikReport:
    return "Report";
  case project::ikWidget:
    return "Widget";
  default:
    return "Form";
  }
}

// The owner isn't used; the new editor is handed over to Editor, which then owns it. With no views
// service registered, Editor is left as it was.
void TBRDesignedForm::CreateEditor(component::TComponent *owner) {
  (void)owner;
  if (TDesignedItemViews *views = foundation::FindService<TDesignedItemViews>())
    Editor = views->MakeEditor(*this);
}

void TBRDesignedForm::DrawThumbnail(windowing::TCanvas &canvas, int x, int y) {
  if (TDesignedItemViews *views = foundation::FindService<TDesignedItemViews>())
    views->DrawThumbnail(*this, canvas, x, y);
}

// The facts are taken from the live design and written to the header so that the getters can
// answer after the editor has closed. Without a surface or design root the method stops after the
// base class's save and the facts already stored stay valid for the unchanged design.
void TBRDesignedForm::SaveToRecord() {
  TBRProjectItem::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header || !FSurface || !FSurface->DesignRoot())
    return;
  header->WriteString(FastLookup, StylesUsedKey, StylesUsedIn(*FSurface->DesignRoot()));
  header->WriteString(FastLookup, WidgetsUsedKey, WidgetsUsedIn(*FSurface->DesignRoot()));
  header->WriteString(FastLookup, CustomControlsUsedKey, CustomControlsUsedIn(*FSurface->DesignRoot()));
  header->WriteString(FastLookup, LanguageDataKey, CommaTextOf(LanguageDataIn(GetName(), *FSurface->DesignRoot())));
  header->WriteInteger(FastLookup, ContentWidthKey, FSurface->ContentWidth());
  header->WriteInteger(FastLookup, ContentHeightKey, FSurface->ContentHeight());
}

bool TBRDesignedForm::FlushEditor() {
  // Settings are pruned only while a surface is attached. A null config here stands for "nothing
  // to prune", and the base class's flush still runs.
  foundation::TXMLIniFile *config = FSurface && Data ? Data->GetConfig() : nullptr;
  if (config) {
    constexpr std::string_view Prefix = "Widget_";
    const std::vector<std::string> used = GetUsedWidgetNames();
    foundation::TXMLElement &root = config->Document();
    // Counting down keeps the remaining indexes right: removing child 5 moves only children
    // already visited. Counting up would skip the child that slides into the freed place.
    for (int i = root.ChildCount() - 1; i >= 0; --i) {
      foundation::TXMLElement *child = root.GetChild(i);
      const std::string &name = child->Name();
      if (child->Kind() != foundation::TXMLNodeKind::nkElement || name.size() < Prefix.size() ||
          !foundation::IsSameText(std::string_view(name).substr(0, Prefix.size()), Prefix))
        continue;
      // The rest of the element's name after the prefix is the widget class: "Widget_TClock" stays
      // while some entry of the used names equals "TClock", ignoring case, and goes otherwise.
      const std::string_view widget = std::string_view(name).substr(Prefix.size());
      const auto placed = [&](const std::string &usedName) { return foundation::IsSameText(usedName, widget); };
      if (std::none_of(used.begin(), used.end(), placed))
        root.RemoveChild(child);
    }
  }
  return TBRProjectItem::FlushEditor();
}

// A record without a header and a header without the key both read as empty, so callers can't tell
// a missing fact from an empty one.
std::string TBRDesignedForm::StoredFact(const char *key) {
  foundation::TXMLIniFile *header = Data->GetHeader();
  return header ? header->ReadString(FastLookup, key, "") : std::string();
}

// The live design wins over the stored fact, which is only as fresh as the last SaveToRecord;
// edits made since then would be missing from it. The other getters follow the same order.
std::string TBRDesignedForm::GetStylesUsed() {
  if (FSurface && FSurface->DesignRoot())
    return StylesUsedIn(*FSurface->DesignRoot());
  return StoredFact(StylesUsedKey);
}

std::string TBRDesignedForm::GetWidgetsUsed() {
  if (FSurface && FSurface->DesignRoot())
    return WidgetsUsedIn(*FSurface->DesignRoot());
  return StoredFact(WidgetsUsedKey);
}

// The caller's list is emptied first, so nothing it held survives in either branch. Live entries
// are added one by one and need no quoting, while the stored fact has to be parsed.
void TBRDesignedForm::GetLanguageData(rtl::TStrings &list) {
  list.Clear();
  if (FSurface && FSurface->DesignRoot()) {
    for (const std::string &entry : LanguageDataIn(GetName(), *FSurface->DesignRoot()))
      list.Add(entry);
    return;
  }
  list.SetCommaText(StoredFact(LanguageDataKey));
}

std::string TBRDesignedForm::GetCustomControlsUsed() {
  if (FSurface && FSurface->DesignRoot())
    return CustomControlsUsedIn(*FSurface->DesignRoot());
  return StoredFact(CustomControlsUsedKey);
}

void TBRDesignedForm::SaveSourceToStream(foundation::TBRMemoryStream *stream, int streamIndex) {
  // Only the design stream of an open item is handled here. Other streams, a null stream and a
  // closed item go to the base class.
  if (!stream || streamIndex != DesignStream || !Editor) {
    TBRProjectItem::SaveSourceToStream(stream, streamIndex);
    return;
  }
  // Cleared before the empty-stream test, so a record with no stored design leaves the caller with
  // an empty stream and not with its earlier contents.
  stream->Clear();
  // The result tells whether this call took the check-out. Only then may it check in again, on the
  // normal path and on failure alike; otherwise it would end a check-out that a caller still
  // relies on.
  const bool ownCheckOut = Data->CheckOut(false, true);
  try {
    if (!Data->IsStreamEmpty(DesignStream))
      Data->CopyStream(*stream, DesignStream);
  } catch (...) {
    if (ownCheckOut)
      Data->CheckIn(false);
    throw;
  }
  if (ownCheckOut)
    Data->CheckIn(false);
}

// The follow-up work for widgets starts only after the base save has succeeded, so the documents
// using a widget never follow a design that wasn't stored.
bool TBRDesignedForm::Save() {
  if (!TBRProjectItem::Save())
    return false;
  if (Kind != project::ikWidget)
    return true;
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  // The registration is found by the item's name, which for a widget is its class name. It is
  // reloaded before UpdateWidgetUsers so that the users are updated against the new registration;
  // an unregistered widget skips the reload but its users are still updated.
  if (const controls::TCustomControlInfo *info = manager.FindByClassName(GetName()))
    manager.ReloadWidget(info->ScriptFile);
  project::UpdateWidgetUsers(this);
  return true;
}

// Unlike the other facts this needs no design root, because the surface itself answers the size.
// Both outputs are set on every path.
void TBRDesignedForm::GetContentSize(int32_t &width, int32_t &height) {
  if (FSurface) {
    width = FSurface->ContentWidth();
    height = FSurface->ContentHeight();
    return;
  }
  foundation::TXMLIniFile *header = Data->GetHeader();
  width = header ? header->ReadInteger(FastLookup, ContentWidthKey, 0) : 0;
  height = header ? header->ReadInteger(FastLookup, ContentHeightKey, 0) : 0;
}

// The result holds each class once, in order of first use: "A1.TClock.3,B1.TMap.1,A2.TClock.3"
// gives "TClock", "TMap". This comparison is case-sensitive.
std::vector<std::string> TBRDesignedForm::GetUsedWidgetNames() {
  std::vector<std::string> names;
  const std::string used = GetWidgetsUsed();
  // Splitting an empty text would give one empty entry, and with it an empty class name in the
  // result.
  if (used.empty())
    return names;
  for (const std::string &text : SplitAt(used, ',')) {
    TUsedWidgetInfoRec entry;
    if (!TUsedWidgetInfoRec::Parse(text, entry))
      entry.WidgetClass.clear();
    bool known = false;
    for (const std::string &name : names)
      known = known || name == entry.WidgetClass;
    if (!known)
      names.push_back(entry.WidgetClass);
  }
  return names;
}

bool TBRDesignedForm::TransformStoredDesign(const TDesignTransform &transform) {
  // Remembers whether the check-out belongs to this call, which decides both who checks in and how
  // a failure is reported.
  const bool ownCheckOut = Data->CheckOut(true, true);
  bool failed = false;
  try {
    foundation::TBRMemoryStream *stream = Data->GetEditStream(DesignStream);
    // Thrown inside the try so that an unwritable record takes the same route as a failed parse or
    // transform: shown to the user or passed on, depending on who holds the check-out.
    if (!stream || !Data->Writable)
      throw rtl::Exception(msg::DesignNotWritable + GetName() + msg::DesignNotWritableEnd);
    if (stream->Size() > 0) {
      // The edit stream's position is wherever its last use left it, and reading has to start at
      // the beginning.
      stream->Seek(0, rtl::TSeekOrigin::soBeginning);
      foundation::TBRXMLDocument document("brn:object", false);
      foundation::TXMLTextStreamReader reader(*stream);
      document.LoadFrom(reader);
      transform(document);
      // The result is written to a stream of its own first. The stored design is cleared only
      // after the XML was read, transformed and written in full, so an exception in any of those
      // steps leaves its bytes as they were.
      foundation::TBRMemoryStream written;
      foundation::WriteXMLDocument(written, document);
      stream->Clear();
      stream->WriteBuffer(written.Bytes().data(), int32_t(written.Bytes().size()));
    }
  } catch (const std::exception &error) {
    failed = true;
    if (!ownCheckOut)
      throw;
    // The check-in comes before the message, so the record is no longer held while the user reads
    // it.
    Data->CheckIn(true);
    project::ProjectServices().ShowError(project::ErrorText(error));
    return false;
  }
  if (ownCheckOut) {
    // The check-in can fail too, after the transform has succeeded. This is reported the same way
    // and answered with false, since the new design can't be counted as stored.
    try {
      Data->CheckIn(failed);
    } catch (const std::exception &error) {
      project::ProjectServices().ShowError(project::ErrorText(error));
      return false;
    }
  }
  return true;
}

void RenameStyleReferences(foundation::TXMLDocument &document, const std::string &oldName,
                           const std::string &newName) {
  // Both references are built once in the theme's own form, such as "#Theme#Styles.Old", and
  // compared as plain text below.
  const std::string oldReference = themes::MakeThemeReference("Styles." + oldName);
  const std::string newReference = themes::MakeThemeReference("Styles." + newName);
  // A std::function is used because the lambda calls itself for nested objects, which it can only
  // do through a named variable it captures.
  std::function<void(foundation::TXMLElement &)> walk = [&](foundation::TXMLElement &object) {
    for (int i = 0; i < object.ChildCount(); ++i) {
      foundation::TXMLElement &styles = *object.GetChild(i);
      // The name and the type must both match, so a lone property that happens to be called
      // "ControlStyles" isn't taken for the collection.
      if (styles.Name() != "ControlStyles" || !foundation::IsSameText(styles.GetAttribute("brn:type"), "collection"))
        continue;
      for (int j = 0; j < styles.ChildCount(); ++j) {
        foundation::TXMLElement &item = *styles.GetChild(j);
        // The style an item applies: its "SProps" text starts with the
        // style's name, "|" before the names of the values it takes.
        if (foundation::TXMLAttribute *applied = item.FindAttribute("SProps")) {
          // Quotes are stripped only as a matching pair around the text. For a rename of "Old" to
          // "New", 'Old|Color' becomes Old|Color, the part before the bar matches, and 'New|Color'
          // is stored; without a bar the whole text is the name.
          std::string value = applied->Value();
          if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
          // When there is no bar, find gives npos and substr(0, npos) below takes the whole value.
          const size_t bar = value.find('|');
          if (foundation::IsSameText(value.substr(0, bar), oldName))
            item.SetAttribute("SProps", "'" + newName + (bar == std::string::npos ? "" : value.substr(bar)) + "'");
        }
        // Property elements, or the stored name/value lists.
        for (const char *part :
             {"Properties", "Font.Properties", "Icon.Properties", "NSProps", "Font.NSProps", "Icon.NSProps"}) {
          // A part the item lacks gives a null pointer, which ends the loop below before its first
          // step.
          foundation::TXMLElement *properties = item.FindChild(part);
          for (int k = 0; properties && k < properties->ChildCount(); ++k) {
            foundation::TXMLElement &property = *properties->GetChild(k);
            // With "Old" the reference is 17 characters long. "#Theme#Styles.Old.Color" has "." at
            // index 17 and is rewritten with ".Color" kept, while "#Theme#Styles.Older" has "e"
            // there and stays. Values that don't match keep their stored quoting.
            std::string value = property.GetText();
            if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
              value = value.substr(1, value.size() - 2);
            // The whole style name: renaming "Old" leaves "Older" alone.
            if (value.size() >= oldReference.size() &&
                foundation::IsSameText(value.substr(0, oldReference.size()), oldReference) &&
                (value.size() == oldReference.size() || value[oldReference.size()] == '.'))
              property.SetText("'" + newReference + value.substr(oldReference.size()) + "'");
          }
        }
      }
    }
    // Only children with a "brn:class" attribute are objects of the design. Descending into them
    // reaches the style collections of controls nested at any depth.
    for (int i = 0; i < object.ChildCount(); ++i)
      if (object.GetChild(i)->FindAttribute("brn:class"))
        walk(*object.GetChild(i));
  };
  walk(document);
}

namespace {

// The values a list holds itself, not through its style, by their paths
// ("Color", "Font.Name"): literals and the theme colours, fonts and
// effects chosen for it (the style's name and the values that refer to a
// style are the style's).
void CollectOwnValues(const themes::TThemedProperties &list, const std::string &prefix,
                      std::vector<std::pair<std::string, std::string>> &values) {
  // "Style" is skipped at the top level only, where the prefix is empty; a value called "Style"
  // inside a part is collected like the others.
  for (const themes::TThemedLine &line : list.Lines())
    if (!themes::IsStylesReference(line.Value) && !themes::IsStatesReference(line.Value) &&
        !(prefix.empty() && foundation::IsSameText(line.Name, "Style")))
      values.emplace_back(prefix + line.Name, line.Value);
  // Each level adds its name and a dot, so the line "Name" in the part "Font" is collected as
  // "Font.Name". ApplyTheme hands these paths to SetPathValue, which needs them in full from the
  // top list.
  for (int i = 0; i < list.PartCount(); ++i)
    if (const themes::TThemedProperties *part = list.GetPart(i))
      CollectOwnValues(*part, prefix + part->GetNamePath() + ".", values);
}

} // namespace

int TBRDesignedForm::ApplyTheme() {
  if (!FSurface || !FSurface->DesignRoot())
    return 0;
  controls::TBRWinContainer &root = *FSurface->DesignRoot();
  int styled = 0;
  for (int i = 0; i < root.ComponentCount(); ++i) {
    auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i));
    if (!control)
      continue;
    controls::TWebControlThemedProperties &themed = control->ThemedProperties();
    // Taken as a copy because it may be replaced by "Default" and is needed while the themed
    // properties are being changed.
    std::string style = themed.GetStyleName();
    if (!control->HasNamedStyle(style))
      style = "Default";
    std::vector<std::pair<std::string, std::string>> own;
    // The own values must be collected before ApplyStyle and set again after it. In the other
    // order they would be read from the freshly styled control, and what its user had set would be
    // lost.
    CollectOwnValues(themed, {}, own);
    control->ApplyStyle(style, {}, false);
    for (const auto &[path, value] : own)
      themes::TThemedProperties::SetPathValue(themed, path, value);
    control->Invalidate();
    ++styled;
  }
  return styled;
}

// A style name is held in three places: the live controls, the stored design and the "StylesUsed"
// fact. They are handled in that order, the last two each under a check-out of its own.
bool TBRDesignedForm::RenameStyle(const std::string &oldName, const std::string &newName) {
  if (FSurface && FSurface->DesignRoot()) {
    controls::TBRWinContainer &root = *FSurface->DesignRoot();
    for (int i = 0; i < root.ComponentCount(); ++i) {
      auto *control = dynamic_cast<controls::TBRControl *>(root.Components(i));
      const controls::TWebControlThemedProperties *themed = control ? control->FindThemedProperties() : nullptr;
      if (themed && themed->GetStyleName() == oldName)
        control->ThemedProperties().RenameStyleReferences(oldName, newName);
    }
  }
  const bool rewritten = TransformStoredDesign(
      [&](foundation::TXMLDocument &document) { RenameStyleReferences(document, oldName, newName); });
  if (!Data->CheckOut(true, true))
    return false;
  try {
    foundation::TXMLIniFile *header = Data->GetHeader();
    // The fact is edited as text and not recomputed, because a closed item has no controls to ask.
    // Renaming "Old" to "New" turns "Blue,Old,Red" into "Blue,New,Red".
    std::vector<std::string> styles = SplitAt(header ? header->ReadString(FastLookup, StylesUsedKey, "") : "", ',');
    for (std::string &style : styles)
      if (foundation::IsSameText(style, oldName)) {
        style = newName;
        std::string text;
        for (const std::string &name : styles)
          text += (text.empty() ? "" : ",") + name;
        header->WriteString(FastLookup, StylesUsedKey, text);
        // StylesUsedIn lists each style once, so one replacement is enough, and the header is
        // written only when the name was found.
        break;
      }
  } catch (...) {
    Data->CheckIn(true);
    throw;
  }
  Data->CheckIn(false);
  return rewritten;
}

// Only the outermost begin acts; nested ones just raise the count. When an editor is already open
// nothing is opened and FOpenedForUpdate stays false, which tells EndItemUpdate to leave that
// editor open.
void TBRDesignedForm::BeginItemUpdate(bool quiet) {
  if (++FUpdateCount != 1 || Editor)
    return;
  // An update opening: the editor made as for the user (hidden), with its
  // tab unless quiet.
  Open(true, quiet ? project::ooFullEditor : project::ooShowTab);
  // Opening may leave no editor behind. The flag then stays false, so the last end won't try to
  // save or close one.
  FOpenedForUpdate = Editor != nullptr;
}

// An end without a matching begin is ignored, so the count can't fall below 0. Of nested calls
// only the one that brings it to 0 goes on.
void TBRDesignedForm::EndItemUpdate() {
  if (FUpdateCount == 0 || --FUpdateCount != 0)
    return;
  if (FOpenedForUpdate) {
    // Reset before saving and closing, so the flag is already clear for an update begun later. The
    // editor is tested again because it may have been closed while the update ran.
    FOpenedForUpdate = false;
    if (Editor) {
      Save();
      Close(false);
    }
    return;
  }
  // The user's own editor is neither saved nor closed: the changes stay in it as unsaved work for
  // the user to keep or drop.
  if (FSurface)
    FSurface->MarkDesignModified();
}

int TBRDesignedForm::RemoveControlsOfClass(const std::string &className) {
  // The bracket is tied to the scope, so the update ends on every way out, an exception included.
  // The surface is looked at only after the begin, which may just have created it, and the number
  // deleted is fixed before the destructor saves and closes the editor.
  struct TUpdate {
    TBRDesignedForm &Item;
    explicit TUpdate(TBRDesignedForm &item) : Item(item) { Item.BeginItemUpdate(false); }
    ~TUpdate() { Item.EndItemUpdate(); }
  } update(*this);
  return FSurface ? FSurface->DeleteControlsOfClass(className) : 0;
}

// Only the removal of a widget is acted on here. A rename with a new name, or a dependency of
// another kind, leaves the design as it is.
void TBRDesignedForm::CarryRename(int dependencyKind, const std::string &oldName, const std::string &newName) {
  if (dependencyKind == project::dkWidget && newName.empty())
    RemoveControlsOfClass(oldName);
}



std::unique_ptr<project::TBRProjectItem> MakeDesignedItem(project::TBRProject *project, const std::string &name,
                                                          uint8_t kind) {
  // Tested before IsDesignedKind, so a web method gets its item whatever that function answers for
  // its kind.
  if (kind == project::ikWebMethod)
    return std::make_unique<TBRWebMethod>(project, name);
  if (!project::IsDesignedKind(kind))
    return nullptr;
  if (kind == project::ikPage)
    return std::make_unique<TBRWebPage>(project, name);
  if (kind == project::ikForm)
    return std::make_unique<TBRWebForm>(project, name);
  if (kind == project::ikReport)
    return std::make_unique<TBRWebDocument>(project, name, kind);
  // Designed kinds without a class of their own, widgets among them, share the general item, which
  // keeps the kind it is given.
  return std::make_unique<TBRDesignedForm>(project, name, kind);
}

} // namespace bravel::designers
