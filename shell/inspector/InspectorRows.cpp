// The object inspector's rows without a window.
#include "shell/inspector/InspectorRows.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "controls/Startup.h"
#include "platform/component/Component.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "shell/inspector/Messages.h"

namespace bravel::shell::inspector {

using component::TClassInfo;
using component::TPersistent;
using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;

// Resolves a property for one object of a mixed selection, because a row's property comes from the
// first object's class and its accessors may not suit another class. The lookup is by name and the
// kind must agree. Otherwise the passed property is returned, which is how the synthetic "Name"
// property, found in no class, still works.
const TPropertyInfo &OwnProperty(const TPersistent &object, const TPropertyInfo &property) {
  const TClassInfo *cls = object.ClassInfo();
  const TPropertyInfo *own = cls ? cls->FindProperty(property.Name) : nullptr;
  return own && own->Kind == property.Kind ? *own : property;
}

namespace {

// Case is ignored, and an empty part matches every text, so an empty name filter hides nothing in
// Prune.
bool ContainsText(std::string_view text, std::string_view part) {
  return part.empty() || rtl::LowerCase(text).find(rtl::LowerCase(part)) != std::string::npos;
}

// The size test must come first: without it the subtraction would wrap round for a tail longer
// than the text.
bool EndsWithText(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && rtl::SameText(text.substr(text.size() - tail.size()), tail);
}

// An empty ClassName or Name places no condition on that part; Kind must always agree.
struct TEditorBinding {
  TPropertyKind Kind;
  std::string ClassName, Name;
  TEditorFactory Factory;
};

// The function-local static is built on first use, so a registration made while other static
// objects are being initialized still finds a live list.
std::vector<TEditorBinding> &Bindings() {
  static std::vector<TEditorBinding> bindings;
  return bindings;
}

// A star counts only as the first character: "*Color" matches both "BorderColor" and "Color",
// while a star further on is compared literally.
bool NameMatches(const std::string &pattern, const std::string &name) {
  if (pattern.empty())
    return true;
  if (pattern.front() == '*')
    return EndsWithText(name, std::string_view(pattern).substr(1));
  return rtl::SameText(pattern, name);
}

// Walks from the object's class up through its ancestors, so a binding for a base class also
// serves derived classes. Unlike property names, class names are compared with case.
bool ClassMatches(const std::string &className, const TClassInfo *objectClass) {
  if (className.empty())
    return true;
  for (const TClassInfo *cls = objectClass; cls; cls = cls->Parent())
    if (cls->Name() == className)
      return true;
  return false;
}

// The value of a set row: bit n for member n.
int64_t OrdinalOf(const TValue &value) {
  // A value of another type counts as 0, that is, as a set with no members.
  if (const auto *number = std::get_if<int64_t>(&value))
    return *number;
  return 0;
}

// The sub-object a class property holds in an object.
TPersistent *SubObject(TPersistent &object, const TPropertyInfo &property) {
  // Null comes back when there is no getter, when the value is not an object pointer, or when the
  // pointer itself is null. AddRows treats these alike and then does not expand the row.
  if (!property.Get)
    return nullptr;
  const TValue value = property.Get(object);
  const auto *pointer = std::get_if<TPersistent *>(&value);
  return pointer ? *pointer : nullptr;
}

// The kind's own editor: integers, floats, texts, booleans, enumerations,
// sets, sub-objects, component references and events.
class TDefaultEditor : public TPropertyEditor {};

} // namespace

// ---- TPropertyEditor ----

uint16_t TPropertyEditor::Attributes(const TInspectorRow &row) const {
  // Starts from flags common to all rows and adds those of the property's kind. AddRows acts on
  // the result: it decides whether a row survives a multiple selection and whether sub-rows are
  // made.
  uint16_t attributes = paMultiSelect | paRevertable;
  if (!row.Property)
    return attributes;
  // A set member is edited as a True/False choice, so it must leave before the switch, where pkSet
  // would mark it read-only.
  if (row.SetMember >= 0)
    return attributes | paValueList | paSortList;
  switch (row.Property->Kind) {
  case TPropertyKind::pkBoolean:
  case TPropertyKind::pkEnum:
    attributes |= paValueList | paSortList;
    break;
  case TPropertyKind::pkSet:
    // Only the bracketed text of the whole set is read-only; changes go through the member rows,
    // which TInspectorRows::SetValueText lets past the read-only test.
    attributes |= paSubProperties | paReadOnly;
    break;
  case TPropertyKind::pkClass:
    attributes |= paSubProperties | paReadOnly;
    break;
  case TPropertyKind::pkComponent:
    attributes |= paValueList | paSortList;
    break;
  case TPropertyKind::pkMethod:
    attributes |= paValueList | paSortList | paDialog;
    break;
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64:
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkCurrency:
  case TPropertyKind::pkDateTime:
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
    break;
  }
  // A property without a setter stays visible but takes no text. Class rows already received the
  // flag in the switch.
  if (!row.Property->Set && row.Property->Kind != TPropertyKind::pkClass)
    attributes |= paReadOnly;
  return attributes;
}

// Gives the text shared by all selected objects, and an empty one where they differ, except that
// set and class rows wrap or replace the empty text.
std::string TPropertyEditor::ValueText(const TInspectorRow &row) const {
  if (!row.Property || row.Objects.empty())
    return {};
  if (row.SetMember >= 0) {
    std::string text;
    for (size_t i = 0; i < row.Objects.size(); ++i) {
      const TPropertyInfo &own = OwnProperty(*row.Objects[i], *row.Property);
      // Shifts the member's bit down to bit 0. With bits 5 (binary 101), member 2 gives 1 and
      // shows True, while member 1 gives 0 and shows False.
      const bool on = own.Get && (OrdinalOf(own.Get(*row.Objects[i])) >> row.SetMember) & 1;
      const std::string one = on ? "True" : "False";
      if (i == 0)
        text = one;
      else if (text != one)
        return {};
    }
    return text;
  }
  if (row.Property->Kind == TPropertyKind::pkSet) {
    const std::string text = CommonValueText(row.Objects, *row.Property);
    // The brackets are added even round an empty text, so an empty set and a selection with
    // differing sets both show "[]".
    return "[" + text + "]";
  }
  if (row.Property->Kind == TPropertyKind::pkClass) {
    const std::string text = CommonValueText(row.Objects, *row.Property);
    // Without a common text the class name in parentheses stands in, taken from the property's
    // declared class and not from the object it holds.
    if (!text.empty())
      return text;
    return "(" + (row.Property->Class ? row.Property->Class->Name() : std::string("TPersistent")) + ")";
  }
  if (row.Property->Kind == TPropertyKind::pkComponent || row.Property->Kind == TPropertyKind::pkMethod) {
    std::string text;
    for (size_t i = 0; i < row.Objects.size(); ++i) {
      std::string one;
      // The getter may deliver either a name or an object pointer. A pointer is shown by its
      // component name; null or an object that is not a component leaves the text empty.
      if (const TPropertyInfo &own = OwnProperty(*row.Objects[i], *row.Property); own.Get) {
        const TValue value = own.Get(*row.Objects[i]);
        if (const auto *name = std::get_if<std::string>(&value))
          one = *name;
        else if (const auto *object = std::get_if<TPersistent *>(&value))
          if (auto *component = dynamic_cast<component::TComponent *>(*object))
            one = component->Name();
      }
      if (i == 0)
        text = one;
      else if (text != one)
        return {};
    }
    return text;
  }
  return CommonValueText(row.Objects, *row.Property);
}

// Supplies the choices for a drop-down. An empty list means there is nothing to offer, which is
// also what an event gets here despite its paValueList flag; a registered editor can override
// this.
std::vector<std::string> TPropertyEditor::Values(const TInspectorRow &row) const {
  if (!row.Property)
    return {};
  if (row.SetMember >= 0 || row.Property->Kind == TPropertyKind::pkBoolean)
    return {"False", "True"};
  if (row.Property->Kind == TPropertyKind::pkEnum && row.Property->Enum)
    return row.Property->Enum->Values;
  if (row.Property->Kind == TPropertyKind::pkComponent && !row.Objects.empty()) {
    // The components of the same owner of the property's class.
    std::vector<std::string> names;
    // Only the first selected object's owner is searched, the same scope in which SetValueText
    // later looks the chosen name up.
    auto *component = dynamic_cast<component::TComponent *>(row.Objects.front());
    component::TComponent *owner = component ? component->Owner() : nullptr;
    for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
      component::TComponent *other = owner->Components(i);
      const TClassInfo *cls = other ? other->ClassInfo() : nullptr;
      // Unnamed components are left out because the choice is stored and looked up by name. A
      // property that declares no class accepts every named component.
      if (other && !other->Name().empty() && (!row.Property->Class || (cls && cls->InheritsFrom(*row.Property->Class))))
        names.push_back(other->Name());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  return {};
}

// Turns the text into a typed value first and writes last, so a text that fails to convert throws
// before any object has been touched.
void TPropertyEditor::SetValueText(TInspectorRow &row, const std::string &text) {
  if (!row.Property || !row.Property->Set)
    return;
  const TPropertyInfo &property = *row.Property;
  if (row.SetMember >= 0) {
    // The text is checked before the edit bracket opens, so an invalid one starts no edit.
    bool on = false;
    if (rtl::SameText(text, "True"))
      on = true;
    else if (!rtl::SameText(text, "False"))
      throw rtl::EConvertError(InvalidValueMessage(text));
    // Each object keeps its other members.
    controls::TInspectorEdit bracket(row.Objects, 0, row.Path);
    for (TPersistent *object : row.Objects) {
      const TPropertyInfo &own = OwnProperty(*object, property);
      // Bits are read afresh for each object, since the selected sets may differ. From bits 5,
      // turning member 1 on gives 5 | 2 = 7, and turning member 0 off gives 4.
      int64_t bits = own.Get ? OrdinalOf(own.Get(*object)) : 0;
      bits = on ? (bits | (int64_t(1) << row.SetMember)) : (bits & ~(int64_t(1) << row.SetMember));
      if (own.Set)
        own.Set(*object, TValue(bits));
    }
    return;
  }
  TValue value;
  switch (property.Kind) {
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64:
    value = TValue(rtl::StrToInt64(text));
    break;
  case TPropertyKind::pkCurrency:
    // Currency is held as an integer count of ten-thousandths. The cast truncates, so a half is
    // added first to round: "12.34567" gives 123456.7, then 123457.2, and is stored as 123457.
    value = TValue(int64_t(rtl::StrToFloat(text) * 10000.0 + (text.find('-') != std::string::npos ? -0.5 : 0.5)));
    break;
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
    value = TValue(static_cast<long double>(rtl::StrToFloat(text)));
    break;
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
  case TPropertyKind::pkMethod:
    value = TValue(text);
    break;
  case TPropertyKind::pkBoolean:
    if (rtl::SameText(text, "True"))
      value = TValue(int64_t(1));
    else if (rtl::SameText(text, "False"))
      value = TValue(int64_t(0));
    else
      throw rtl::EConvertError(InvalidValueMessage(text));
    break;
  case TPropertyKind::pkEnum: {
    const int ordinal = property.Enum ? property.Enum->ValueOf(text) : -1;
    // A missing enumeration and an unknown name both arrive here as a negative ordinal and are
    // refused.
    if (ordinal < 0)
      throw rtl::EConvertError(InvalidValueMessage(text));
    value = TValue(int64_t(ordinal));
    break;
  }
  case TPropertyKind::pkSet: {
    // "[a,b]" by member names.
    std::string inner = text;
    // Either bracket may be missing, so "a,b" reads the same as "[a,b]".
    if (!inner.empty() && inner.front() == '[')
      inner.erase(0, 1);
    if (!inner.empty() && inner.back() == ']')
      inner.pop_back();
    int64_t bits = 0;
    size_t start = 0;
    // The bound includes the size itself, so a trailing comma leads to one more, empty name, which
    // is skipped. With a as member 0 and c as member 2, "[a, c]" sets bits 1 and 4, giving 5; "[]"
    // gives 0 and clears the set.
    while (property.Enum && start <= inner.size()) {
      const size_t comma = inner.find(',', start);
      std::string name = rtl::Trim(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!name.empty()) {
        const int member = property.Enum->ValueOf(name);
        if (member < 0)
          throw rtl::EConvertError(InvalidValueMessage(text));
        bits |= int64_t(1) << member;
      }
      if (comma == std::string::npos)
        break;
      start = comma + 1;
    }
    value = TValue(bits);
    break;
  }
  case TPropertyKind::pkComponent: {
    TPersistent *target = nullptr;
    // An empty text clears the reference by writing a null pointer. Any other text must name a
    // component of the first object's owner, or the edit is refused.
    if (!text.empty()) {
      auto *component = dynamic_cast<component::TComponent *>(row.Objects.front());
      target = component && component->Owner() ? component->Owner()->FindComponent(text) : nullptr;
      if (!target)
        throw rtl::EConvertError(InvalidValueMessage(text));
    }
    value = TValue(target);
    break;
  }
  case TPropertyKind::pkClass:
    // A sub-object is never replaced by text; its own properties are edited through the sub-rows.
    return;
  }
  WritePropertyValue(row.Objects, property, row.Path, value);
}

// The base editor has no dialog and reports that nothing changed, so EditRow raises no OnWritten
// for it.
bool TPropertyEditor::Edit(TInspectorRow &) { return false; }

// ---- editor bindings ----

void RegisterPropertyEditor(TPropertyKind kind, const std::string &className, const std::string &name,
                            TEditorFactory factory) {
  // Bindings are only added, never replaced. The order of registration matters, because the later
  // of two equally good matches wins in CreatePropertyEditor.
  Bindings().push_back({kind, className, name, std::move(factory)});
}

void ClearPropertyEditors() { Bindings().clear(); }

// Picks the most specific binding and always returns an editor: if nothing matches, or the factory
// is empty or yields null, the default one is used.
std::unique_ptr<TPropertyEditor> CreatePropertyEditor(const TPropertyInfo &property, const TClassInfo *objectClass) {
  const TEditorBinding *best = nullptr;
  int bestScore = -1;
  for (const TEditorBinding &binding : Bindings()) {
    if (binding.Kind != property.Kind || !NameMatches(binding.Name, property.Name) ||
        !ClassMatches(binding.ClassName, objectClass))
      continue;
    // An exact name scores 4, a star pattern 2, and a class adds 1. So an exact name without a
    // class (4) beats a star pattern with one (3), and the name always outweighs the class.
    const int score = (binding.Name.empty() ? 0 : binding.Name.front() == '*' ? 2 : 4) + (binding.ClassName.empty() ? 0 : 1);
    // Using >= and not > lets a later registration override an earlier one of the same score.
    if (score >= bestScore) {
      best = &binding;
      bestScore = score;
    }
  }
  if (best && best->Factory)
    if (std::unique_ptr<TPropertyEditor> editor = best->Factory())
      return editor;
  return std::make_unique<TDefaultEditor>();
}

// ---- categories ----

std::vector<TCategory> ParseCategoryTable(std::string_view text) {
  // Reads the text line by line: "[Name]" opens a category, a blank line closes it, and entries
  // outside a category are dropped. Entry lines have the form Property=ShownName,FLAGS, with the
  // last two parts optional.
  std::vector<TCategory> table;
  TCategory *open = nullptr;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    line = rtl::Trim(line);
    if (line.empty())
      open = nullptr;
    else if (line.front() == '[' && line.back() == ']') {
      // Growing the vector can move its elements, so the pointer to the open category has to be
      // taken again after each push_back.
      table.push_back({line.substr(1, line.size() - 2), {}});
      open = &table.back();
    } else if (open) {
      TCategoryEntry entry;
      std::string flags;
      // Flags are cut off before the equals sign is looked for, so they cannot end up in the shown
      // name. "OnDblClick=OnDoubleClick" gives the property OnDblClick shown as OnDoubleClick.
      if (const size_t comma = line.find(','); comma != std::string::npos) {
        flags = line.substr(comma + 1);
        line.erase(comma);
      }
      if (const size_t equals = line.find('='); equals != std::string::npos) {
        entry.ShownName = rtl::Trim(line.substr(equals + 1));
        line.erase(equals);
      }
      entry.Property = rtl::Trim(line);
      entry.NeverShow = ContainsText(flags, "NEVERSHOW") && !flags.empty();
      open->Entries.push_back(std::move(entry));
    }
    if (end == std::string_view::npos)
      break;
    // Steps over the newline. If the text ends with one, start equals the size and a last empty
    // line is read before the loop ends.
    start = end + 1;
  }
  return table;
}

namespace {

// A blank line must separate the two categories only for readability of the table; each heading
// opens its own category anyway. OnDblClick is the one entry shown under another name.
constexpr char BrowserEventsWithServer[] =
    "[Browser Events]\nOnFocus\nOnChange\nOnBlur\nOnMouseOut\nOnMouseOver\nOnClick\nOnDblClick=OnDoubleClick\n"
    "OnMouseDown\nOnMouseUp\nOnMouseMove\nOnKeyDown\nOnKeyUp\nOnBeforePushedOrPulled\nOnAfterPushedOrPulled\n"
    "OnAfterGrowOrShrink\nOnBeforeGrowOrShrink\nOnUploadComplete\nOnHyperlinkClick\nOnUpdate\nOnBeginLoad\n"
    "OnEndLoad\nOnReady\nOnBeforeShow\nOnAfterShow\nOnCreate\nOnDestroy\nOnResize\nOnScroll\nOnAfterDataChange\n"
    "OnBeforeDataChange\nOnAfterDBNavigate\nOnBeforeDBNavigate\nOnBeforeDataModeChange\nOnAfterDataModeChange\n"
    "OnAfterRefresh\nOnAfterSubmit\nOnBeforeRefresh\nOnBeforeSubmit\nOnReadHistory\nOnWriteHistory\nOnContextMenu\n"
    "OnTimer\nOnOpenForm\nOnShow\nOnFileQueued\nOnFileUploadComplete\nOnBeforeDrop\nOnAfterDrop\nOnRefresh\n"
    "OnCloseUp\nOnClose\nOnFormReady\nOnActivePageChanged\nConfigurationEvent\nFormName\nTarget\nParameters\n"
    "ActionName\n\n"
    "[Server Events]\nOnBeforePrint\nOnAfterPrint\nOnPrintStyle\nOnPaint\nOnStart\nOnShutDown\nOnPrintHTML\n"
    "OnPrintHTMLHeader\nOnPrintHTMLBodyStart\nOnPrintHTMLBodyEnd\nOnPrintLoadingMessage\nOnBeforeExecute\n"
    "OnAfterExecute\nOnBeforeUploadFinalize\nOnProcessFileUpload\n";

// Server events are listed with NEVERSHOW and not simply left out, because Rebuild would put an
// event the table does not name under "Other".
constexpr char BrowserEventsOnly[] =
    "[Browser Events]\nOnFocus\nOnChange\nOnBlur\nOnMouseOut\nOnMouseOver\nOnClick\nOnDblClick\nOnMouseDown\n"
    "OnMouseUp\nOnMouseMove\nOnKeyDown\nOnKeyUp\nOnBeforePushedOrPulled\nOnAfterPushedOrPulled\nOnHyperlinkClick\n"
    "OnAfterGrowOrShrink\nOnBeforeGrowOrShrink\nOnUploadComplete\nOnUpdate\nOnBeginLoad\nOnEndLoad\nOnReady\n"
    "OnBeforeShow\nOnAfterShow\nOnCreate\nOnDestroy\nOnResize\nOnScroll\nOnAfterDataChange\nOnBeforeDataChange\n"
    "OnAfterDBNavigate\nOnBeforeDBNavigate\nOnBeforeDataModeChange\nOnAfterDataModeChange\nOnAfterRefresh\n"
    "OnAfterSubmit\nOnBeforeRefresh\nOnBeforeSubmit\nOnReadHistory\nOnWriteHistory\nOnContextMenu\nOnBeforeDrop\n"
    "OnAfterDrop\nOnRefresh\nOnCloseUp\nOnTimer\nOnFormOpen\nOnFormReady\nOnActivePageChanged\nConfigurationEvent\n"
    "FormName\nTarget\nParameters\nActionName\n\n"
    "[Server Events]\nOnBeforePrint,NEVERSHOW\nOnAfterPrint,NEVERSHOW\nOnPrintStyle,NEVERSHOW\nOnPaint,NEVERSHOW\n"
    "OnStart,NEVERSHOW\nOnShutDown,NEVERSHOW\nOnPrintHTML,NEVERSHOW\nOnPrintHTMLHeader,NEVERSHOW\n"
    "OnPrintHTMLBodyStart,NEVERSHOW\nOnPrintHTMLBodyEnd,NEVERSHOW\nOnBeforeUploadFinalize,NEVERSHOW\n"
    "OnPrintLoadingMessage,NEVERSHOW\nOnBeforeExecute,NEVERSHOW\nOnAfterExecute,NEVERSHOW\n"
    "OnProcessFileUpload,NEVERSHOW\n";

} // namespace

// Both tables are parsed once, on the first call, and live until the program ends, so a caller may
// keep a pointer to the result.
const std::vector<TCategory> &EventCategories(bool serverSide) {
  static const std::vector<TCategory> withServer = ParseCategoryTable(BrowserEventsWithServer);
  static const std::vector<TCategory> browserOnly = ParseCategoryTable(BrowserEventsOnly);
  return serverSide ? withServer : browserOnly;
}

// Joins the names with bare commas, the form in which Rebuild searches ShownNames; a space after a
// comma would make that search miss. Entries marked NeverShow are included.
std::string CategoryPropertyNames(const std::vector<TCategory> &table) {
  std::string names;
  for (const TCategory &category : table)
    for (const TCategoryEntry &entry : category.Entries) {
      if (!names.empty())
        names += ',';
      names += entry.Property;
    }
  return names;
}

// ---- values ----

std::string CommonValueText(const std::vector<TPersistent *> &objects, const TPropertyInfo &property) {
  std::string text;
  for (size_t i = 0; i < objects.size(); ++i) {
    std::string one;
    component::GetPropertyAsText(*objects[i], OwnProperty(*objects[i], property), false, one,
                                 rtl::TFormatSettings::Invariant());
    if (i == 0)
      text = std::move(one);
    else if (text != one)
      return {};
  }
  return text;
}

// One edit bracket spans the writes to all objects and closes when the function is left, also by
// an exception. Objects whose own property has no setter are passed over. The value must already
// have the type that the property's kind expects.
void WritePropertyValue(const std::vector<TPersistent *> &objects, const TPropertyInfo &property,
                        const std::string &path, const TValue &value) {
  if (!property.Set)
    return;
  controls::TInspectorEdit bracket(objects, 0, path);
  for (TPersistent *object : objects)
    if (const TPropertyInfo &own = OwnProperty(*object, property); own.Set)
      own.Set(*object, value);
}

namespace {

// A component's name is streamed apart from its published properties; the
// inspector shows and edits it as one.
const TPropertyInfo &ComponentNameProperty() {
  // Static because rows keep a pointer to their property for as long as they live.
  static const TPropertyInfo property = [] {
    TPropertyInfo info;
    info.Name = "Name";
    info.Kind = TPropertyKind::pkString;
    info.Get = [](const TPersistent &object) {
      const auto *component = dynamic_cast<const component::TComponent *>(&object);
      return TValue(component ? component->Name() : std::string());
    };
    info.Set = [](TPersistent &object, const TValue &value) {
      // The value must hold a string; std::get throws for any other type.
      if (auto *component = dynamic_cast<component::TComponent *>(&object))
        component->SetName(std::get<std::string>(value));
    };
    return info;
  }();
  return property;
}

} // namespace

// The result points into the first object's class information, so reading or writing the other
// objects has to go through OwnProperty.
std::vector<const TPropertyInfo *> CommonProperties(const std::vector<TPersistent *> &objects, bool eventsOnly) {
  std::vector<const TPropertyInfo *> result;
  if (objects.empty())
    return result;
  const TClassInfo *first = objects.front()->ClassInfo();
  if (!first)
    return result;
  // The extra "Name" row appears only for a single component whose class publishes no property of
  // that name, so it never shows twice and never offers one name to several components.
  if (!eventsOnly && objects.size() == 1 && dynamic_cast<component::TComponent *>(objects.front()) &&
      !first->FindProperty("Name"))
    result.push_back(&ComponentNameProperty());
  for (const TPropertyInfo *property : first->Properties()) {
    // Keeps events when eventsOnly is set and everything else when it is not, so no property
    // appears in both views.
    if ((property->Kind == TPropertyKind::pkMethod) != eventsOnly)
      continue;
    // The first object supplied the list, so the check starts at the second. With one object the
    // range is empty and every property passes.
    const bool everywhere = std::all_of(objects.begin() + 1, objects.end(), [&](TPersistent *object) {
      const TClassInfo *cls = object->ClassInfo();
      const TPropertyInfo *other = cls ? cls->FindProperty(property->Name) : nullptr;
      return other && other->Kind == property->Kind;
    });
    // When a name occurs twice, ignoring case, the first occurrence is kept.
    if (everywhere && std::none_of(result.begin(), result.end(), [&](const TPropertyInfo *p) {
          return rtl::SameText(p->Name, property->Name);
        }))
      result.push_back(property);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const TPropertyInfo *a, const TPropertyInfo *b) { return rtl::LowerCase(a->Name) < rtl::LowerCase(b->Name); });
  return result;
}

// ---- rows ----

int TInspectorRow::IndexInParent() const {
  // The root and a row not found under its parent both give 0. The search is linear, so the cost
  // grows with the number of siblings.
  if (!Parent)
    return 0;
  for (size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i].get() == this)
      return int(i);
  return 0;
}

TInspectorRows::TInspectorRows() = default;
TInspectorRows::~TInspectorRows() = default;

// Compares the object pointers in order, not their state. If the same objects have changed in a
// way that affects their rows, force is needed to rebuild. Returns whether the rows were rebuilt,
// after which earlier row pointers are invalid.
bool TInspectorRows::SetSelection(std::vector<TPersistent *> objects, bool force) {
  if (!force && objects == FSelection)
    return false;
  FSelection = std::move(objects);
  Rebuild();
  return true;
}

void TInspectorRows::SetNameFilter(const std::string &text) {
  if (text == FNameFilter)
    return;
  FNameFilter = text;
  Rebuild();
}

// Makes one row per member, sharing the set's property and objects; SetMember is the bit number.
// The default editor is used whatever bindings are registered.
void TInspectorRows::AddSetMembers(TInspectorRow &row) {
  if (!row.Property->Enum)
    return;
  for (size_t i = 0; i < row.Property->Enum->Values.size(); ++i) {
    auto member = std::make_unique<TInspectorRow>();
    member->Name = row.Property->Enum->Values[i];
    // The member's path extends the set's, so FindRow can reach each member on its own.
    member->Path = row.Path + "." + member->Name;
    member->Property = row.Property;
    member->SetMember = int(i);
    member->Objects = row.Objects;
    member->Parent = &row;
    member->Editor = std::make_unique<TDefaultEditor>();
    row.Children.push_back(std::move(member));
  }
}

// Builds the rows for the properties the objects share and descends into sub-objects. Each row is
// a separate heap object, so the Parent pointers of its children stay valid when its unique_ptr is
// moved.
void TInspectorRows::AddRows(TInspectorRow &parent, const std::vector<TPersistent *> &objects,
                             const std::string &prefix, int depth) {
  if (objects.empty())
    return;
  const bool eventsOnly = EventsOnly && depth == 0;
  std::vector<const TPropertyInfo *> properties = CommonProperties(objects, eventsOnly);
  if (depth > 0 && EventsOnly)
    return;
  for (const TPropertyInfo *property : properties) {
    // Several objects show only what every one of them shows.
    if (Filter && !std::all_of(objects.begin(), objects.end(),
                               [&](TPersistent *object) { return Filter(*object, *property); }))
      continue;
    auto row = std::make_unique<TInspectorRow>();
    row->Name = property->Name;
    row->Path = prefix.empty() ? property->Name : prefix + "." + property->Name;
    row->Property = property;
    row->Objects = objects;
    row->Parent = &parent;
    // The first object's class alone decides which binding is used, even in a mixed selection. The
    // row's other fields are filled in first because Attributes reads them.
    row->Editor = CreatePropertyEditor(*property, objects.front()->ClassInfo());
    row->Attributes = row->Editor->Attributes(*row);
    // An editor that cannot handle several objects removes its row from a multiple selection
    // altogether.
    if (objects.size() > 1 && !(row->Attributes & paMultiSelect))
      continue;
    if (property->Kind == TPropertyKind::pkSet)
      AddSetMembers(*row);
    else if (property->Kind != TPropertyKind::pkClass && (row->Attributes & paSubProperties))
      row->Editor->AddSubRows(*row);
    else if (property->Kind == TPropertyKind::pkClass && (row->Attributes & paSubProperties) && depth < 3) {
      std::vector<TPersistent *> subObjects;
      for (TPersistent *object : objects)
        if (TPersistent *sub = SubObject(*object, OwnProperty(*object, *property)))
          subObjects.push_back(sub);
      // Expands only if every object has a sub-object; otherwise a sub-row would stand for just
      // part of the selection.
      if (subObjects.size() == objects.size())
        AddRows(*row, subObjects, row->Path, depth + 1);
    }
    parent.Children.push_back(std::move(row));
  }
}

// Works from the leaves up, so a row that does not match stays if a descendant does. A matching
// row stays even when all its children are removed.
void TInspectorRows::Prune(TInspectorRow &row) {
  for (auto &child : row.Children)
    Prune(*child);
  std::erase_if(row.Children, [this](const std::unique_ptr<TInspectorRow> &child) {
    return child->Children.empty() && !ContainsText(child->Name, FNameFilter) && !child->IsCategory;
  });
  // Categories are exempt from the name test and go only when empty, which is known once their
  // children have been pruned.
  std::erase_if(row.Children,
                [](const std::unique_ptr<TInspectorRow> &child) { return child->IsCategory && child->Children.empty(); });
}

// Frees every row and builds new ones, so all row pointers held outside become invalid. The
// generation count lets SetValueText and EditRow notice this.
void TInspectorRows::Rebuild() {
  ++FGeneration;
  FRoot.Children.clear();
  if (FSelection.empty())
    return;
  // A temporary root on the stack. Its rows point to it as their parent, so each branch below must
  // set Parent again when it moves them to FRoot.
  TInspectorRow flat;
  AddRows(flat, FSelection, {}, 0);
  if (FDocument && FSelection.size() == 1) {
    TInspectorRow document;
    AddRows(document, {FDocument}, {}, 0);
    for (auto &row : document.Children)
      if (std::none_of(flat.Children.begin(), flat.Children.end(),
                       [&row](const std::unique_ptr<TInspectorRow> &own) { return rtl::SameText(own->Name, row->Name); }))
        flat.Children.push_back(std::move(row));
    // The document's rows were appended at the end; sorting again merges them with the object's
    // own by name.
    std::stable_sort(flat.Children.begin(), flat.Children.end(),
                     [](const std::unique_ptr<TInspectorRow> &a, const std::unique_ptr<TInspectorRow> &b) {
                       return rtl::LowerCase(a->Name) < rtl::LowerCase(b->Name);
                     });
  }
  if (!ShownNames.empty()) {
    // Commas at both ends make only whole names match: ",onclose," is not found in ",oncloseup,",
    // though "onclose" alone would be. Only top-level rows are tested.
    const std::string shown = "," + rtl::LowerCase(ShownNames) + ",";
    std::erase_if(flat.Children, [&](const std::unique_ptr<TInspectorRow> &row) {
      return shown.find("," + rtl::LowerCase(row->Name) + ",") == std::string::npos;
    });
  }
  if (Categories) {
    // Events the table names go under their category (under the name it
    // shows them by, or not at all); the others follow under "Other".
    for (const TCategory &category : *Categories) {
      auto node = std::make_unique<TInspectorRow>();
      node->Name = category.Name;
      node->IsCategory = true;
      node->Parent = &FRoot;
      // Follows the table's order, not the alphabet. Each entry takes at most one row, leaving a
      // null pointer in the flat list, which is why row is tested before its name is read.
      for (const TCategoryEntry &entry : category.Entries)
        for (auto &row : flat.Children)
          if (row && rtl::SameText(row->Name, entry.Property)) {
            // The shown name replaces Name but not Path, so the name filter sees OnDoubleClick
            // while FindRow still needs OnDblClick. A NeverShow row is destroyed here, which keeps
            // it out of "Other".
            if (!entry.NeverShow) {
              if (!entry.ShownName.empty())
                row->Name = entry.ShownName;
              row->Parent = node.get();
              node->Children.push_back(std::move(row));
            } else
              row.reset();
            break;
          }
      FRoot.Children.push_back(std::move(node));
    }
    // Removes the null slots left by moved and hidden rows, so the loop below may dereference
    // every entry.
    std::erase_if(flat.Children, [](const std::unique_ptr<TInspectorRow> &row) { return !row; });
    if (!flat.Children.empty()) {
      auto other = std::make_unique<TInspectorRow>();
      other->Name = "Other";
      other->IsCategory = true;
      other->Parent = &FRoot;
      for (auto &row : flat.Children) {
        row->Parent = other.get();
        other->Children.push_back(std::move(row));
      }
      FRoot.Children.push_back(std::move(other));
    }
  } else
    for (auto &row : flat.Children) {
      row->Parent = &FRoot;
      FRoot.Children.push_back(std::move(row));
    }
  // Pruning comes after the grouping so that the filter tests shown names and emptied categories
  // disappear; texts are then read only for the rows that remain.
  Prune(FRoot);
  RefreshTexts();
}

// Searches depth first, ignoring case, and returns null if nothing matches. Categories cannot be
// found themselves, but their children are searched. The pointer is good until the next rebuild.
TInspectorRow *TInspectorRows::FindRow(std::string_view path) {
  std::function<TInspectorRow *(TInspectorRow &)> find = [&](TInspectorRow &row) -> TInspectorRow * {
    for (auto &child : row.Children) {
      if (!child->IsCategory && rtl::SameText(child->Path, path))
        return child.get();
      if (TInspectorRow *found = find(*child))
        return found;
    }
    return nullptr;
  };
  return find(FRoot);
}

// Reads every row again and returns those whose text differs from the stored one, so a caller can
// repaint just these. The pointers hold until the next rebuild.
std::vector<TInspectorRow *> TInspectorRows::RefreshTexts() {
  std::vector<TInspectorRow *> changed;
  std::function<void(TInspectorRow &)> walk = [&](TInspectorRow &row) {
    for (auto &child : row.Children) {
      if (child->Editor) {
        std::string text;
        try {
          text = child->Editor->ValueText(*child);
        } catch (const std::exception &) {
          // A getter that throws leaves its own row blank and does not stop the others from being
          // refreshed.
          text.clear();
        }
        if (text != child->Text) {
          child->Text = std::move(text);
          changed.push_back(child.get());
        }
      }
      walk(*child);
    }
  };
  walk(FRoot);
  return changed;
}

// An exception from the editor passes to the caller, and then neither the refresh nor OnWritten
// takes place.
void TInspectorRows::SetValueText(TInspectorRow &row, const std::string &text) {
  if (!row.Editor || (row.Attributes & paReadOnly && row.SetMember < 0))
    return;
  // Taken before the write, because afterwards row may refer to freed memory and must not be read
  // to find out.
  const unsigned generation = FGeneration;
  row.Editor->SetValueText(row, text);
  // All rows are refreshed, since a setter may change other properties too.
  RefreshTexts();
  // A write that showed another view may have built the rows again: the
  // row is gone then.
  if (OnWritten && generation == FGeneration)
    OnWritten(row);
}

bool TInspectorRows::EditRow(TInspectorRow &row) {
  if (!row.Editor)
    return false;
  const unsigned generation = FGeneration;
  const bool changed = row.Editor->Edit(row);
  // Texts are read again even if the dialog reports no change; OnWritten depends on that report
  // and on the rows not having been rebuilt meanwhile.
  RefreshTexts();
  if (changed && OnWritten && generation == FGeneration)
    OnWritten(row);
  return changed;
}

} // namespace bravel::shell::inspector
