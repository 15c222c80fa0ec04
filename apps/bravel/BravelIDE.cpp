// The automation interface for loaded libraries (api/BravelIDE.h): the
// program's export IDEAPI_GetBravelIDE and its objects over the open
// project, and the start-up option that loads a library into the program.
#include "apps/bravel/api/BravelIDE.h"
#include "apps/bravel/AutomationLibrary.h"

#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/ContainerSet.h"
#include "controls/ControlFont.h"
#include "controls/CustomControl.h"
#include "controls/Menus.h"
#include "controls/Control.h"
#include "controls/ListControls.h"
#include "controls/Panel.h"
#include "controls/WebControl.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "designers/SurfaceEdges.h"
#include "designers/WebDocument.h"
#include "designers/WebForm.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/DesignerFrame.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/List.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windowing/Canvas.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "shell/MainForm.h"
#include "shell/RobotEvents.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <dlfcn.h>
#include <string>
#include <utility>
#include <vector>

namespace bravel::app {

namespace {

// The interface identifiers are compared byte for byte by Same, so one wrong digit makes a query
// answer BRAVEL_E_NOINTERFACE and gives no other sign. They are named constants because several
// tables pass the address of one as a template argument, as in QueryOnly<IBRFont, &IID_IBRFont>,
// which a literal could not provide.
constexpr BRGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr BRGUID IID_IBRIDE = {0x3DBB9E2B, 0xC750, 0x41FC, {0xBF, 0x92, 0x3C, 0xF4, 0x04, 0xFC, 0x4B, 0xDB}};
constexpr BRGUID IID_IBRProject = {0x0E98A289, 0x25CB, 0x4CB6, {0x8E, 0x7B, 0xC1, 0x53, 0x7A, 0x3B, 0x98, 0xA3}};
constexpr BRGUID IID_IBRProjectItem = {0x1DC48231, 0x69D9, 0x4D7C, {0x9B, 0x1F, 0x30, 0xC2, 0x38, 0xA6, 0xCD, 0x39}};
constexpr BRGUID IID_IBRProjectFolders = {0x43794BFE, 0xBD85, 0x4E66, {0x96, 0x2F, 0x00, 0x94, 0x7D, 0xDF, 0x6E, 0xAB}};
constexpr BRGUID IID_IBRPackageSettings =
    {0x854A5C03, 0x92FF, 0x483C, {0xA0, 0x6A, 0x53, 0xAA, 0x2E, 0xEE, 0x71, 0xEA}};
constexpr BRGUID IID_IBRForm = {0xBA4D9B23, 0x82FB, 0x48D4, {0xB4, 0x67, 0xCD, 0xEA, 0x88, 0x60, 0x1A, 0x73}};
constexpr BRGUID IID_IBRControl = {0xD88E4965, 0xF590, 0x4EE1, {0x9C, 0x64, 0x16, 0x73, 0x08, 0xAA, 0xC2, 0xD7}};
constexpr BRGUID IID_IBRControlDesigner =
    {0x84B29D57, 0xFB9E, 0x4C0F, {0x96, 0x3E, 0x8B, 0x66, 0x31, 0x45, 0x69, 0xC2}};
constexpr BRGUID IID_IBRContainer = {0x6A2B2EE0, 0xE026, 0x46A3, {0x8B, 0xBD, 0x84, 0x49, 0xA9, 0xCE, 0xCE, 0x3C}};
constexpr BRGUID IID_IBRCompositeControl =
    {0x2B7D1400, 0x2BD1, 0x4868, {0x9F, 0x21, 0x03, 0x55, 0x38, 0xD9, 0x19, 0x98}};
constexpr BRGUID IID_IBRCtlButton = {0x08290D2F, 0xA67B, 0x4689, {0xB5, 0x47, 0xDF, 0xDB, 0x05, 0x53, 0x59, 0xC4}};
constexpr BRGUID IID_IBRControlIcon = {0xCD5E5D33, 0x914B, 0x4199, {0x92, 0x1B, 0xE7, 0x70, 0xC4, 0x1E, 0x30, 0x16}};
constexpr BRGUID IID_IBRColorScheme = {0x1FB92262, 0x24D0, 0x4EE0, {0x80, 0xE9, 0x60, 0x17, 0x06, 0x3C, 0xFF, 0x89}};
constexpr BRGUID IID_IBRImageEffects =
    {0x4604C0C4, 0xA2D6, 0x4406, {0xA3, 0xB6, 0x14, 0x19, 0x4C, 0x10, 0x12, 0x57}};
constexpr BRGUID IID_IBRImageEffect_Gradient =
    {0x40E3A1BC, 0x073D, 0x47A1, {0xBF, 0x57, 0xBB, 0x3E, 0x49, 0x30, 0xBD, 0x23}};
constexpr BRGUID IID_IBRFont = {0x6717E09A, 0x5E1F, 0x4116, {0x8F, 0xB1, 0x53, 0xA1, 0x82, 0x0F, 0xC7, 0x78}};
constexpr BRGUID IID_IBRMargins = {0xBB65E9BC, 0x839F, 0x4BA5, {0xB8, 0xDD, 0xAB, 0x36, 0x53, 0xBB, 0x8F, 0x44}};
constexpr BRGUID IID_IBRWidgetControl = {0xB3A1A477, 0x9D55, 0x458A, {0xB2, 0xE6, 0x1D, 0x8E, 0xE8, 0x92, 0x6C, 0x40}};
constexpr BRGUID IID_IBRList = {0xEE27364E, 0xAAFE, 0x4A91, {0xA8, 0xC1, 0xBC, 0x86, 0x3C, 0xED, 0xB6, 0x24}};
constexpr BRGUID IID_ITList = {0x251A0765, 0x4E18, 0x4C7A, {0xB1, 0xD5, 0x6B, 0x28, 0xEB, 0x7C, 0xC7, 0xDD}};
constexpr BRGUID IID_ITStringList = {0xED70BD86, 0x4461, 0x4D5C, {0xB4, 0x6F, 0x2C, 0xCE, 0x80, 0x9B, 0xE9, 0x7F}};
constexpr BRGUID IID_IBRStrings = {0x6EB01410, 0x5560, 0x423D, {0xAE, 0x3F, 0x2E, 0x67, 0x4D, 0xED, 0x37, 0x19}};
constexpr BRGUID IID_IBRDatabaseItem = {0x4FEE0561, 0xD4C3, 0x4230, {0xA8, 0xC3, 0xBF, 0x29, 0x15, 0x8F, 0x02, 0xF1}};
constexpr BRGUID IID_IBRCtlContainer = {0xB4635A89, 0x1AA0, 0x4AC1, {0x9B, 0x51, 0x88, 0xD2, 0x3F, 0x0E, 0x01, 0x59}};
// The item kinds' marker interfaces, by item kind.
struct TKindInterface {
  // Compared with the kind stored in the object, not with the live item's kind, so a marker query
  // is answered without looking the item up.
  project::TItemKind Kind;
  // A marker adds no object of its own: QueryItem returns the same item pointer for it, so the
  // caller goes on using the item table under the marker's name.
  BRGUID Iid;
};
// Tables and queries carry the same marker identifier, so a caller that holds it cannot tell the
// two apart and has to read the item's kind. A kind without a row here answers no marker at all.
// Both QueryItem and the database item's query walk this array, so a new row takes effect in both.
constexpr TKindInterface KindInterfaces[] = {
    {project::ikTable, {0x5D541BF6, 0xE2BB, 0x4AFA, {0xB9, 0xBD, 0x62, 0x2A, 0xD5, 0x2A, 0xBA, 0x41}}},
    {project::ikQuery, {0x5D541BF6, 0xE2BB, 0x4AFA, {0xB9, 0xBD, 0x62, 0x2A, 0xD5, 0x2A, 0xBA, 0x41}}},
    {project::ikReport, {0x9242C154, 0x965E, 0x41B2, {0xB6, 0xA4, 0x95, 0xAA, 0x90, 0xBB, 0x82, 0x65}}},
    {project::ikForm, {0x90461DA2, 0x00E2, 0x4F21, {0xA7, 0xD9, 0x4B, 0x1D, 0x1A, 0x38, 0xC3, 0xEC}}},
    {project::ikPage, {0xF9B5C18E, 0xFBD0, 0x43FF, {0xAF, 0x2A, 0x57, 0xB9, 0xCD, 0x45, 0xA5, 0x01}}},
    {project::ikModule, {0x692955C4, 0x46AF, 0x439D, {0xA8, 0xE8, 0x24, 0x82, 0xF6, 0xBF, 0x3B, 0x74}}},
    {project::ikWebMethod, {0xB99EBF0D, 0xC545, 0x48F0, {0xB8, 0x6F, 0xFA, 0xD0, 0x76, 0x2E, 0x6C, 0xDA}}},
    {project::ikWidget, {0xE80E4A1C, 0xD362, 0x42F4, {0x85, 0x74, 0x23, 0x65, 0xF3, 0x89, 0x12, 0x2E}}},
};

// A null identifier matches nothing, so the query functions need no check of their own for it. The
// comparison is of raw bytes, which relies on BRGUID having no padding between its fields.
bool Same(const BRGUID *a, const BRGUID &b) { return a && std::memcmp(a, &b, sizeof(BRGUID)) == 0; }

// Asked again on every call instead of being kept in the objects. An automation object can outlive
// the project it came from, and after a change of project it works on whichever one is open now.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

// Makes the text a caller receives: UTF-16 units with a closing zero, in a block from malloc, so
// it has to be given back with the matching free and not with delete. The length counts units, not
// characters: "abc" takes 4 units with the zero, while a character outside the basic plane takes
// two by itself.
BRChar *NewText(const std::string &text) {
  const QString wide = QString::fromStdString(text);
  auto *result = static_cast<BRChar *>(std::malloc((size_t(wide.size()) + 1) * sizeof(BRChar)));
  // Out of memory answers a null text, which callers also see when an object's control or item is
  // gone.
  if (!result)
    return nullptr;
  // Copies raw 16-bit units, so BRChar has to be exactly as wide as Qt's UTF-16 unit.
  std::memcpy(result, wide.utf16(), size_t(wide.size()) * sizeof(BRChar));
  result[wide.size()] = 0;
  return result;
}

// The inverse of NewText. A null pointer reads as the empty text, so the write slots cannot tell
// "no text" from "empty text"; both store an empty string.
std::string FromText(const BRChar *text) {
  if (!text)
    return {};
  // Counts up to the closing zero, so the caller's text must have one; nothing else bounds the
  // loop.
  size_t length = 0;
  while (text[length])
    ++length;
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qsizetype(length)).toStdString();
}

// Every object: its table first, then its count and what it names.
template <class I> struct TObject {
  // Must stay the first member: callers hold a pointer to Base, and AddRef, ReleaseAs and RefOf
  // cast that pointer straight back to the whole object.
  I Base;
  // Starts at 1, which is the reference the creating function hands to its caller. For that reason
  // the New functions return the object without calling AddRef, and adding such a call would leak
  // the object.
  std::atomic<uint32_t> Refs{1};
};
// Works for an object of any derived type, since Refs lies in the common TObject<I> part. It
// returns the new count.
template <class I> uint32_t AddRef(I *self) { return ++reinterpret_cast<TObject<I> *>(self)->Refs; }
// The release of an object whose type is Object (its table first): freed
// with its last reference.
template <class Object, class I> uint32_t ReleaseAs(I *self) {
  // Object must be the type that was created. The structs have no virtual destructor, so deleting
  // through the plain TObject part would skip the strings and lists a derived object holds.
  auto *object = reinterpret_cast<Object *>(self);
  // The decrement and the read are one atomic step, so two releases at the same time cannot both
  // see zero. The result is kept in refs because the object may be gone by the return statement.
  const uint32_t refs = --object->Refs;
  if (refs == 0)
    delete object;
  return refs;
}

// Open designs. A design object names its item and the names of the
// design parents down to its control, and finds them again on every call:
// a closed design, a freed or renamed control answer nothing.

struct TDesignRef {
  // The project item's name, looked up again through FindItem on each use, so renaming the item
  // cuts the object off as well.
  std::string Item;
  // Outermost name first. A control Button1 inside Panel1 on the item Form1 is held as Item
  // "Form1" and Path {"Panel1", "Button1"}.
  std::vector<std::string> Path; // empty: the design's root
};
template <class I> struct TDesignObject : TObject<I> {
  // Sits directly after the common part, where RefOf expects it for the interfaces that use RefOf
  // and ReleaseDesign.
  TDesignRef Ref;
};
template <class I> uint32_t ReleaseDesign(I *self) { return ReleaseAs<TDesignObject<I>>(self); }
// The result points into the object, so it is valid just as long as the object is. Code that calls
// out to foreign code in between has to take a copy, as the container's child listing does.
template <class I> const TDesignRef &RefOf(I *self) { return reinterpret_cast<TDesignObject<I> *>(self)->Ref; }

// Goes from project to item to editor to frame, and answers null as soon as one step has nothing:
// no project, no such item, no editor open, or an editor that is no form designer. The other
// lookups of open designs build on this, so closing the editor silences all objects made from it.
designers::gui::TDesignedFormDesignerFrame *FrameOf(const std::string &itemName) {
  project::TBRProject *project = OpenProject();
  project::TBRProjectItem *item = project ? project->FindItem(itemName) : nullptr;
  auto *editor = item ? dynamic_cast<designers::gui::TBRDesignedFormEditor *>(item->Editor.get()) : nullptr;
  return editor ? &editor->DesignerFrame() : nullptr;
}
controls::TBRWinContainer *RootOf(const std::string &itemName) {
  designers::gui::TDesignedFormDesignerFrame *frame = FrameOf(itemName);
  return frame ? frame->DesignRoot() : nullptr;
}
// Follows the names down from the design root, one level for each name. An empty path ends the
// loop at once and answers null, because the root itself is no control; callers that also accept
// the root use ListOf.
controls::TBRControl *ControlOf(const TDesignRef &ref) {
  const controls::TControlList *list = RootOf(ref.Item);
  controls::TBRControl *control = nullptr;
  for (const std::string &name : ref.Path) {
    // List is null when the design is closed, or when the control found for the previous name can
    // hold no children although more names follow.
    if (!list)
      return nullptr;
    control = nullptr;
    // The loop does not stop at the first match, so if two siblings had the same name the later
    // one would be taken.
    for (controls::TBRControl *child : list->Children())
      if (rtl::SameText(child->Name(), name))
        control = child;
    if (!control)
      return nullptr;
    // Null for a control that holds no children. That does no harm on the last name, since list is
    // looked at again just when another name follows.
    list = dynamic_cast<const controls::TControlList *>(control);
  }
  return control;
}
// The children's list of a container object: the root's, or a container's.
controls::TControlList *ListOf(const TDesignRef &ref) {
  // Root objects have an empty path, which ControlOf answers with null, so they have to be told
  // apart before it is called.
  if (ref.Path.empty())
    return RootOf(ref.Item);
  return dynamic_cast<controls::TControlList *>(ControlOf(ref));
}
// Builds the reference ControlOf can follow back. It climbs the design parents and puts each name
// at the front, so the outermost container ends up first. The climb stops at the first parent that
// is no control, which leaves the design root out of the path.
TDesignRef RefTo(const std::string &item, const controls::TBRControl &control) {
  TDesignRef ref{item, {}};
  // IsControl is tested before the step that casts to TBRControl, so the static_cast never meets
  // the design root.
  for (const component::TComponent *at = &control; at && at->IsControl();
       at = static_cast<const controls::TBRControl *>(at)->DesignParent())
    ref.Path.insert(ref.Path.begin(), at->Name());
  return ref;
}
// Common factory for the objects that hold nothing but a design reference. The table is kept by
// address, so it must be one of the static tables that live as long as the program.
template <class I, class V> I *NewDesignObject(const V &table, TDesignRef ref) {
  auto *object = new TDesignObject<I>;
  object->Base.Vtbl = &table;
  object->Ref = std::move(ref);
  return &object->Base;
}
// Clears the caller's pointer as well, so that a caller who ignores the return code finds null and
// not an old value.
int32_t NoInterface(void **result) {
  if (result)
    *result = nullptr;
  return BRAVEL_E_NOINTERFACE;
}
// The query of an object that answers IUnknown and one interface.
template <class I, const BRGUID *Iid> int32_t QueryOnly(I *self, const BRGUID *iid, void **result) {
  // IUnknown is accepted next to the object's own interface, as the COM rules ask. Both get the
  // same pointer.
  if (!Same(iid, IID_IUnknown) && !Same(iid, *Iid))
    return NoInterface(result);
  // A pointer handed out through a query carries a reference of its own, which the caller releases
  // separately from the one it already had.
  AddRef(self);
  *result = self;
  return 0;
}

// Published properties by name, as texts: enumerations and sets by their
// value names.
const component::TPropertyInfo *Published(const controls::TBRControl &control, const std::string &name) {
  // Null has two causes, a class that is not registered and a class without that property, and
  // callers treat them alike.
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(control);
  return cls ? cls->FindProperty(name) : nullptr;
}
// The text form of a property value, which TextValue reads back. The alternative held in the value
// decides first: texts pass unchanged, floating numbers go through FloatToStr, and just ordinals
// are shaped by the property's kind.
std::string ValueText(const component::TPropertyInfo &property, const component::TValue &value) {
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  if (const auto *number = std::get_if<long double>(&value))
    return rtl::FloatToStr(double(*number));
  const auto *ordinal = std::get_if<int64_t>(&value);
  if (!ordinal)
    return {};
  switch (property.Kind) {
  case component::TPropertyKind::pkBoolean:
    return *ordinal ? "True" : "False";
  case component::TPropertyKind::pkEnum:
    // An ordinal outside the enumeration's names leaves the switch and is written as a plain
    // number, so a value without a name still shows.
    if (property.Enum && *ordinal >= 0 && size_t(*ordinal) < property.Enum->Values.size())
      return property.Enum->Values[size_t(*ordinal)];
    break;
  case component::TPropertyKind::pkSet: {
    std::string names;
    // Bit n stands for the n-th value name: with the names A, B, C the value 5 has bits 0 and 2
    // set and gives "[A,C]", and 0 gives "[]". The limit of 64 keeps the shift within the width of
    // the integer.
    for (size_t bit = 0; property.Enum && bit < property.Enum->Values.size() && bit < 64; ++bit)
      if (*ordinal & (int64_t(1) << bit))
        names += (names.empty() ? "" : ",") + property.Enum->Values[bit];
    return "[" + names + "]";
  }
  default:
    break;
  }
  return std::to_string(*ordinal);
}
// The property's value read from a text; false when the text is no value
// of its type.
bool TextValue(const component::TPropertyInfo &property, const std::string &text, component::TValue &value) {
  // There is no default branch, so a kind that no case handles drops to the final return and is
  // refused. The value is assigned just before a true return, which lets callers write it on
  // success and ignore it otherwise.
  switch (property.Kind) {
  case component::TPropertyKind::pkString:
  case component::TPropertyKind::pkWideString:
  // A method property travels as a text here, like a string.
  case component::TPropertyKind::pkMethod:
    value = text;
    return true;
  case component::TPropertyKind::pkBoolean:
    // Nothing but the two words ValueText writes is taken; "1" or "yes" is refused and leaves the
    // property as it was.
    if (!rtl::SameText(text, "True") && !rtl::SameText(text, "False"))
      return false;
    value = int64_t(rtl::SameText(text, "True"));
    return true;
  case component::TPropertyKind::pkEnum: {
    const int ordinal = property.Enum ? property.Enum->ValueOf(text) : -1;
    if (ordinal < 0)
      return false;
    value = int64_t(ordinal);
    return true;
  }
  case component::TPropertyKind::pkSet: {
    int64_t bits = 0;
    std::string rest = rtl::Trim(text);
    // The brackets are optional: "[A,C]" and "A,C" read the same.
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']')
      rest = rest.substr(1, rest.size() - 2);
    size_t start = 0;
    while (property.Enum && start <= rest.size()) {
      // For the last name find answers npos, which min turns into the end of the text. With "A,C"
      // the pieces are 0 to 1 and 2 to 3, then start becomes 4, which is past the size of 3, and
      // the loop ends.
      const size_t comma = std::min(rest.find(',', start), rest.size());
      const std::string name = rtl::Trim(rest.substr(start, comma - start));
      // Empty pieces are skipped, so "[]" gives the empty set and a trailing comma does no harm.
      if (!name.empty()) {
        const int ordinal = property.Enum->ValueOf(name);
        // One unknown name refuses the whole text, so a set is never written half. With the names
        // A, B, C the text "A,C" sets bits 0 and 2 and gives 5.
        if (ordinal < 0 || ordinal >= 64)
          return false;
        bits |= int64_t(1) << ordinal;
      }
      start = comma + 1;
    }
    value = bits;
    return true;
  }
  case component::TPropertyKind::pkFloat:
  case component::TPropertyKind::pkSingle:
  case component::TPropertyKind::pkDateTime:
  case component::TPropertyKind::pkCurrency: {
    double number = 0;
    if (!rtl::TryStrToFloat(text, number))
      return false;
    // Widened to long double because that is the floating type the property value holds; ValueText
    // looks for the same type.
    value = (long double)number;
    return true;
  }
  case component::TPropertyKind::pkInteger:
  case component::TPropertyKind::pkInt64: {
    int64_t number = 0;
    if (!rtl::TryStrToInt64(text, number))
      return false;
    value = number;
    return true;
  }
  case component::TPropertyKind::pkClass:
  case component::TPropertyKind::pkComponent:
    break;
  }
  return false;
}
// Reads a Boolean, enumeration or integer property as a number. The answer 0 also covers a
// property that is not published, cannot be read or holds something other than an ordinal, so a
// caller cannot tell these from a real 0.
int32_t PublishedOrdinal(const controls::TBRControl &control, const char *name) {
  const component::TPropertyInfo *property = Published(control, name);
  if (!property || !property->Get)
    return 0;
  const component::TValue value = property->Get(control);
  const auto *ordinal = std::get_if<int64_t>(&value);
  return ordinal ? int32_t(*ordinal) : 0;
}
// Writes without any check of the range. It serves slots with a fixed property name that pass a 0
// or 1 or a plain number; SetPublishedValue is the checked counterpart for the typed controls.
void SetPublishedOrdinal(controls::TBRControl &control, const char *name, int64_t value) {
  if (const component::TPropertyInfo *property = Published(control, name); property && property->Set)
    property->Set(control, value);
}

// A control's published position or size (design units for web
// controls), else the control's own.
int32_t Geometry(const controls::TBRControl &control, const char *name) {
  // The published value comes first because for web controls it is in design units, which the
  // control's own Left or Width need not be.
  if (const component::TPropertyInfo *property = Published(control, name); property && property->Get)
    return PublishedOrdinal(control, name);
  // Tells the four names apart by their first letter, so name must be Left, Top, Width or Height;
  // any other name would answer the height.
  switch (name[0]) {
  case 'L':
    return control.Left();
  case 'T':
    return control.Top();
  case 'W':
    return control.Width();
  default:
    return control.Height();
  }
}
// Unlike the read, the write has no second way: a control that does not publish the property keeps
// its position and size.
void SetGeometry(controls::TBRControl &control, const char *name, int32_t value) {
  if (const component::TPropertyInfo *property = Published(control, name); property && property->Set)
    property->Set(control, int64_t(value));
}

// µm of one pixel at 96 per inch.
int32_t Pixels(int32_t units) { return int32_t(std::lround(double(units) * 96.0 / 25400.0)); }

// The form designer of the design that holds the reference.
designers::gui::TBRWebDocumentDesigner *DesignerOf(const TDesignRef &ref) {
  designers::gui::TDesignedFormDesignerFrame *frame = FrameOf(ref.Item);
  return frame ? &frame->Designer() : nullptr;
}

// Declared ahead because the tables below create each other's objects: a control answers its
// parent and its form, and a form's container answers controls again.
IBRControl *NewControl(const std::string &item, controls::TBRControl *control);
IBRForm *NewForm(const std::string &item);
IBRStrings *NewItemStrings(const TDesignRef &ref);

// Controls.

// A method that answers from the live control, 0 (or nothing) without one.
#define BRAVEL_ON_CONTROL(Result, Default, body)                                                                       \
  [](IBRControl *self) -> Result {                                                                                     \
    controls::TBRControl *c = ControlOf(RefOf(self));                                                                  \
    if (!c)                                                                                                            \
      return Default;                                                                                                  \
    body                                                                                                               \
  }
// The body sees the live control as c, the object as self and the argument as value. The lambda
// captures nothing, which is what lets it convert to the plain function pointer a table slot
// needs. A comma in the body outside parentheses would split the macro's argument.
#define BRAVEL_SET_CONTROL(Type, body)                                                                                 \
  [](IBRControl *self, Type value) {                                                                                   \
    controls::TBRControl *c = ControlOf(RefOf(self));                                                                  \
    if (!c)                                                                                                            \
      return;                                                                                                          \
    body                                                                                                               \
  }
// Hands out a fresh copy of the text at each read; without a live control the answer is null and
// not an empty text.
#define BRAVEL_TEXT_OF(getter) BRAVEL_ON_CONTROL(BRChar *, nullptr, return NewText(getter);)
#define BRAVEL_SET_TEXT(setter) BRAVEL_SET_CONTROL(const BRChar *, setter(FromText(value));)
#define BRAVEL_INT_OF(getter) BRAVEL_ON_CONTROL(int32_t, 0, return int32_t(getter);)
#define BRAVEL_FLAG_OF(Name) BRAVEL_ON_CONTROL(int32_t, 0, return c->Name() ? 1 : 0;)
// Glues the name into the setter's: BRAVEL_SET_FLAG(DesignTimeOnly) calls c->SetDesignTimeOnly.
// The control class therefore has to offer a getter and a setter whose names differ by just that
// prefix.
#define BRAVEL_SET_FLAG(Name) BRAVEL_SET_CONTROL(int32_t, c->Set##Name(value != 0);)

// QueryControl stands in ControlTable and itself creates objects whose tables come later, so it
// and those factories are declared before either.
int32_t QueryControl(IBRControl *self, const BRGUID *iid, void **result);
IBRContainer *NewContainer(TDesignRef ref);
IBRCompositeControl *NewComposite(TDesignRef ref);
IBRCtlContainer *NewPanel(TDesignRef ref);
IBRCtlButton *NewButton(TDesignRef ref);

// Moves the control to one end of its design parent's children.
void MoveToEnd(IBRControl *self, bool front) {
  // Looks up the control and then its parent's list, and changes the order there. The last child
  // is the front: among four children, front moves the control to index 3 and back moves it to
  // index 0.
  controls::TBRControl *c = ControlOf(RefOf(self));
  if (!c)
    return;
  if (auto *list = dynamic_cast<controls::TControlList *>(c->DesignParent())) {
    const int index = list->IndexOfChild(c);
    if (index >= 0)
      list->MoveChild(index, front ? list->GetChildCount() - 1 : 0);
  }
  c->Invalidate();
}

// A control's font and padding.
controls::TBRFont *FontOf(IBRFont *self) {
  // Runs the whole lookup again at each use, so a slot that tests FontOf and then calls it does
  // the walk twice. Nothing is kept between the two, which is what allows the control to disappear
  // between calls.
  controls::TBRControl *c = ControlOf(RefOf(self));
  return c ? c->GetFont() : nullptr;
}
// The entries are matched to the slots of IBRFontVtbl by position alone. Two neighbours of the
// same signature could be swapped without an error, so new entries must follow the order of the
// interface declaration.
const IBRFontVtbl FontTable = {
    QueryOnly<IBRFont, &IID_IBRFont>,
    AddRef<IBRFont>,
    ReleaseDesign<IBRFont>,
    [](IBRFont *self) -> int32_t { return FontOf(self) ? FontOf(self)->Color() : 0; },
    [](IBRFont *self, int32_t value) {
      if (FontOf(self))
        FontOf(self)->SetColor(value);
    },
    [](IBRFont *self) -> BRChar * { return FontOf(self) ? NewText(FontOf(self)->Name()) : nullptr; },
    [](IBRFont *self, const BRChar *value) {
      if (FontOf(self))
        FontOf(self)->SetName(FromText(value));
    },
    [](IBRFont *self) -> int32_t { return FontOf(self) ? FontOf(self)->Size() : 0; },
    [](IBRFont *self, int32_t value) {
      if (FontOf(self))
        controls::SetSizeStored(*FontOf(self), value);
    },
    [](IBRFont *self) -> int32_t { return FontOf(self) ? int32_t(FontOf(self)->Style()) : 0; },
    [](IBRFont *self, int32_t value) {
      // Keeps the four lowest bits and drops the rest, so a value of 19 stores 3.
      if (FontOf(self))
        FontOf(self)->SetStyle(controls::TFontStyles(value & 15));
    }};

// A button's icon (a drop-down's are those of its button parts).
struct TIconObject : TObject<IBRControlIcon> {
  // Names the button that owns the icon; the icon itself is fetched from it at each call.
  TDesignRef Ref;
};
// A control that has been replaced under the same name by something other than a button makes the
// cast fail, and the object then answers as if the control were gone.
controls::TControlIcon *IconOf(IBRControlIcon *self) {
  auto *button = dynamic_cast<controls::TWebButton *>(ControlOf(reinterpret_cast<TIconObject *>(self)->Ref));
  return button ? button->Icon() : nullptr;
}
// Turns a getter of the icon into a table slot. Without an icon it answers the result type's zero
// value.
template <class R, R (controls::TControlIcon::*Get)() const> R IconValue(IBRControlIcon *self) {
  controls::TControlIcon *icon = IconOf(self);
  return icon ? (icon->*Get)() : R();
}
const IBRControlIconVtbl IconTable = {
    QueryOnly<IBRControlIcon, &IID_IBRControlIcon>,
    AddRef<IBRControlIcon>,
    ReleaseAs<TIconObject, IBRControlIcon>,
    [](IBRControlIcon *self) -> int32_t {
      return IconOf(self) ? int32_t(IconOf(self)->VertAlign()) : 0;
    },
    [](IBRControlIcon *self, int32_t value) {
      // The value comes from the caller as a plain integer, so it is held within the enumeration's
      // range before the cast. The upper bound is the enumerator named here: one added to the type
      // after it would be refused until this line is changed.
      if (IconOf(self) && value >= 0 && value <= int32_t(controls::TVerticalAlignment::taVerticalCenter))
        IconOf(self)->SetVertAlign(controls::TVerticalAlignment(value));
    },
    [](IBRControlIcon *self) -> int32_t {
      return IconOf(self) ? int32_t(IconOf(self)->HorzAlign()) : 0;
    },
    [](IBRControlIcon *self, int32_t value) {
      if (IconOf(self) && value >= 0 && value <= int32_t(controls::TAlignment::taCenter))
        IconOf(self)->SetHorzAlign(controls::TAlignment(value));
    },
    IconValue<int, &controls::TControlIcon::HorzMargin>,
    [](IBRControlIcon *self, int32_t value) {
      if (IconOf(self))
        IconOf(self)->SetHorzMargin(value);
    },
    IconValue<int, &controls::TControlIcon::VertMargin>,
    [](IBRControlIcon *self, int32_t value) {
      if (IconOf(self))
        IconOf(self)->SetVertMargin(value);
    },
    [](IBRControlIcon *self) -> BRChar * { return IconOf(self) ? NewText(IconOf(self)->GetPicture()) : nullptr; },
    [](IBRControlIcon *self, const BRChar *value) {
      if (IconOf(self))
        IconOf(self)->SetPicture(FromText(value));
    }};
// Nil for a control without an icon.
IBRControlIcon *NewIcon(const TDesignRef &ref) {
  // The cast also fails on null, so a control that is gone and a control that is no button both
  // answer a null object.
  if (!dynamic_cast<controls::TWebButton *>(ControlOf(ref)))
    return nullptr;
  auto *object = new TIconObject;
  object->Base.Vtbl = &IconTable;
  object->Ref = ref;
  return &object->Base;
}

// One transformation of a control's effect, found again by its name at
// every call.
struct TGradientObject : TObject<IBRImageEffect_Gradient> {
  TDesignRef Ref;
  // Kept by name because the effect may be changed or reset while the caller still holds the
  // object.
  std::string Name;
};
// When the control or the named transformation is no longer there, the answer is a default
// TEffectGradient, so the getters return that type's default colours and mode and not an error.
controls::TEffectGradient GradientOf(IBRImageEffect_Gradient *self) {
  auto *object = reinterpret_cast<TGradientObject *>(self);
  const controls::TBRControl *c = ControlOf(object->Ref);
  return c ? controls::EffectGradient(*c, object->Name).value_or(controls::TEffectGradient{})
           : controls::TEffectGradient{};
}
const IBRImageEffect_GradientVtbl GradientTable = {
    QueryOnly<IBRImageEffect_Gradient, &IID_IBRImageEffect_Gradient>,
    AddRef<IBRImageEffect_Gradient>,
    ReleaseAs<TGradientObject, IBRImageEffect_Gradient>,
    [](IBRImageEffect_Gradient *self) -> int32_t { return int32_t(GradientOf(self).StartColor); },
    [](IBRImageEffect_Gradient *self) -> int32_t { return int32_t(GradientOf(self).EndColor); },
    [](IBRImageEffect_Gradient *self) -> int32_t { return int32_t(GradientOf(self).Mode); }};

const IBRImageEffectsVtbl EffectsTable = {
    QueryOnly<IBRImageEffects, &IID_IBRImageEffects>,
    AddRef<IBRImageEffects>,
    ReleaseDesign<IBRImageEffects>,
    [](IBRImageEffects *self) {
      controls::TBRControl *c = ControlOf(RefOf(self));
      // Without an effect nothing is reset and nothing repainted.
      if (!c || !c->HasImageEffect())
        return;
      c->ResetEffect();
      c->Invalidate();
    },
    [](IBRImageEffects *self, const BRChar *effectName) -> void * {
      const controls::TBRControl *c = ControlOf(RefOf(self));
      const std::string name = FromText(effectName);
      // The object is created just when the effect has a gradient of that name now, so null tells
      // the caller there is none. Later reads go through GradientOf, which looks it up afresh.
      if (!c || !controls::EffectGradient(*c, name))
        return nullptr;
      auto *object = new TGradientObject;
      object->Base.Vtbl = &GradientTable;
      object->Ref = RefOf(self);
      object->Name = name;
      return &object->Base;
    }};

controls::TBRMargins *PaddingOf(IBRMargins *self) {
  controls::TBRControl *c = ControlOf(RefOf(self));
  return c ? c->Padding() : nullptr;
}
// Side is the index handed to GetMargin. The table below lists a getter and a setter for each of
// the indexes 0 to 3 in turn, so the pairs must keep that order.
template <int Side> int32_t GetSide(IBRMargins *self) { return PaddingOf(self) ? PaddingOf(self)->GetMargin(Side) : 0; }
template <int Side> void SetSide(IBRMargins *self, int32_t value) {
  if (PaddingOf(self))
    PaddingOf(self)->SetMargin(Side, value);
}
const IBRMarginsVtbl MarginsTable = {
    QueryOnly<IBRMargins, &IID_IBRMargins>,
    AddRef<IBRMargins>, ReleaseDesign<IBRMargins>, GetSide<0>, SetSide<0>, GetSide<1>, SetSide<1>, GetSide<2>,
    SetSide<2>, GetSide<3>, SetSide<3>};

struct TControlDesignerObject : TObject<IBRControlDesigner> {
  // Carries the same reference as the control object it was made from, so selecting works for as
  // long as that path still leads to a control.
  TDesignRef Ref;
};

const IBRControlDesignerVtbl ControlDesignerTable = {
    QueryOnly<IBRControlDesigner, &IID_IBRControlDesigner>,
    AddRef<IBRControlDesigner>, ReleaseDesign<IBRControlDesigner>,
    [](IBRControlDesigner *self) {
      const TDesignRef &ref = RefOf(self);
      designers::gui::TBRWebDocumentDesigner *designer = DesignerOf(ref);
      // Needs both the control and the designer: the selection belongs to the designer, and the
      // control is what it is given.
      if (controls::TBRControl *c = ControlOf(ref); c && designer)
        designer->SelectOnly(c);
    }};

// The slots are matched to IBRControlVtbl by position. Nearly all of them come from the macros
// above, which look the control up anew on each call and answer 0, null or nothing without it. The
// geometry, Enabled, Visible and Locked go through published properties; the rest call the
// control's own methods.
const IBRControlVtbl ControlTable = {
    QueryControl,
    AddRef<IBRControl>,
    ReleaseDesign<IBRControl>,
    // Free: through the designer, as its Delete does.
    [](IBRControl *self) {
      const TDesignRef &ref = RefOf(self);
      controls::TBRControl *c = ControlOf(ref);
      designers::gui::TBRWebDocumentDesigner *designer = DesignerOf(ref);
      // Deleting the control does not free this automation object. It stays valid with a path that
      // leads nowhere, answers as for a closed design and still has to be released by its holder.
      if (c && designer)
        designer->DeleteComponents({c}, false);
    },
    // The published geometry: design units for web controls.
    BRAVEL_INT_OF(Geometry(*c, "Left")),
    BRAVEL_INT_OF(Geometry(*c, "Top")),
    BRAVEL_INT_OF(Geometry(*c, "Height")),
    BRAVEL_INT_OF(Geometry(*c, "Width")),
    BRAVEL_TEXT_OF(c->Tag()),
    BRAVEL_SET_CONTROL(int32_t, SetGeometry(*c, "Left", value);),
    BRAVEL_SET_CONTROL(int32_t, SetGeometry(*c, "Top", value);),
    BRAVEL_SET_CONTROL(int32_t, SetGeometry(*c, "Height", value);),
    BRAVEL_SET_CONTROL(int32_t, SetGeometry(*c, "Width", value);),
    BRAVEL_SET_TEXT(c->SetTag),
    BRAVEL_ON_CONTROL(IBRFont *, nullptr, return NewDesignObject<IBRFont>(FontTable, RefOf(self));),
    BRAVEL_ON_CONTROL(IBRMargins *, nullptr, return NewDesignObject<IBRMargins>(MarginsTable, RefOf(self));),
    BRAVEL_ON_CONTROL(IBRImageEffects *, nullptr,
                      return NewDesignObject<IBRImageEffects>(EffectsTable, RefOf(self));),
    BRAVEL_TEXT_OF(c->GetCaption()),
    BRAVEL_SET_TEXT(c->SetCaption),
    BRAVEL_TEXT_OF(c->Hint()),
    BRAVEL_SET_TEXT(c->SetHint),
    BRAVEL_INT_OF(c->Color()),
    BRAVEL_SET_CONTROL(int32_t, c->SetColor(value);),
    // Pixels whatever the stored width: a width below one pixel's length
    // is no pixel count.
    BRAVEL_INT_OF(Pixels(c->BorderWidth())),
    BRAVEL_SET_CONTROL(int32_t, c->SetBorderWidth(value);),
    BRAVEL_INT_OF(c->BorderStyle()),
    BRAVEL_SET_CONTROL(int32_t, if (value >= 0 && value <= int32_t(controls::THTMLBorderStyle::bsDashed))
                                    c->SetBorderStyle(controls::THTMLBorderStyle(value));),
    BRAVEL_INT_OF(c->BorderSides()),
    BRAVEL_SET_CONTROL(int32_t, c->SetBorderSides(controls::THTMLBorderSides(value & controls::AllBorderSides));),
    BRAVEL_INT_OF(c->BorderColor()),
    BRAVEL_SET_CONTROL(int32_t, c->SetBorderColor(value);),
    BRAVEL_TEXT_OF(c->HyperLink()),
    BRAVEL_SET_TEXT(c->SetHyperLink),
    BRAVEL_TEXT_OF(c->HyperlinkTarget()),
    BRAVEL_SET_TEXT(c->SetHyperlinkTarget),
    BRAVEL_TEXT_OF(c->HyperlinkTitle()),
    BRAVEL_SET_TEXT(c->SetHyperlinkTitle),
    BRAVEL_INT_OF(c->Opacity() & 127),
    BRAVEL_SET_CONTROL(int32_t, c->SetOpacity(value);),
    BRAVEL_INT_OF(c->Cursor()),
    BRAVEL_SET_CONTROL(int32_t, c->SetCursor(value);),
    BRAVEL_INT_OF(PublishedOrdinal(*c, "Enabled")),
    BRAVEL_SET_CONTROL(int32_t, SetPublishedOrdinal(*c, "Enabled", value != 0);),
    BRAVEL_INT_OF(PublishedOrdinal(*c, "Visible")),
    BRAVEL_SET_CONTROL(int32_t, SetPublishedOrdinal(*c, "Visible", value != 0);),
    BRAVEL_TEXT_OF(c->GroupStyle()),
    BRAVEL_SET_TEXT(c->SetSharedStyle),
    BRAVEL_INT_OF(c->HorizontalPlacement()),
    BRAVEL_SET_CONTROL(int32_t, if (value >= 0 && value <= int32_t(controls::THorizontalPlacement::hpRelative))
                                    c->SetHorizontalPlacement(controls::THorizontalPlacement(value));),
    BRAVEL_INT_OF(c->VerticalPlacement()),
    BRAVEL_SET_CONTROL(int32_t, if (value >= 0 && value <= int32_t(controls::TVerticalPlacement::vpRelative))
                                    c->SetVerticalPlacement(controls::TVerticalPlacement(value));),
    BRAVEL_FLAG_OF(CanBeSelectedAtDesignTime),
    BRAVEL_SET_FLAG(CanBeSelectedAtDesignTime),
    BRAVEL_FLAG_OF(DesignTimeOnly),
    BRAVEL_SET_FLAG(DesignTimeOnly),
    BRAVEL_FLAG_OF(IsDesignVisible),
    BRAVEL_SET_FLAG(IsDesignVisible),
    BRAVEL_FLAG_OF(ShadowCopyRequired),
    BRAVEL_SET_FLAG(ShadowCopyRequired),
    BRAVEL_TEXT_OF(c->AllowedTransforms()),
    BRAVEL_SET_TEXT(c->SetAllowedTransforms),
    BRAVEL_INT_OF(PublishedOrdinal(*c, "Locked")),
    BRAVEL_SET_CONTROL(int32_t, SetPublishedOrdinal(*c, "Locked", value != 0);),
    BRAVEL_FLAG_OF(PartCanBeDeleted),
    BRAVEL_SET_FLAG(PartCanBeDeleted),
    BRAVEL_FLAG_OF(PartCanBeMovedByUser),
    BRAVEL_SET_FLAG(PartCanBeMovedByUser),
    BRAVEL_FLAG_OF(PartHasEvents),
    BRAVEL_SET_FLAG(PartHasEvents),
    BRAVEL_ON_CONTROL(IBRControl *, nullptr, {
      auto *parent = c->DesignParent() && c->DesignParent()->IsControl()
                         ? static_cast<controls::TBRControl *>(c->DesignParent())
                         : nullptr;
      return parent ? NewControl(RefOf(self).Item, parent) : nullptr;
    }),
    BRAVEL_ON_CONTROL(IBRForm *, nullptr, return NewForm(RefOf(self).Item);),
    BRAVEL_ON_CONTROL(double, 1.0, {
      designers::gui::TDesignedFormDesignerFrame *frame = FrameOf(RefOf(self).Item);
      return frame ? frame->Surface().ZoomFactor() : 1.0;
    }),
    BRAVEL_INT_OF(c->Loading() ? 1 : 0),
    BRAVEL_FLAG_OF(IsPopupPart),
    BRAVEL_SET_FLAG(IsPopupPart),
    BRAVEL_ON_CONTROL(IBRControlDesigner *, nullptr, {
      auto *object = new TControlDesignerObject;
      object->Base.Vtbl = &ControlDesignerTable;
      object->Ref = RefOf(self);
      return &object->Base;
    }),
    [](IBRControl *self) { MoveToEnd(self, true); },
    BRAVEL_ON_CONTROL(void, , c->Invalidate();),
    [](IBRControl *self, int32_t left, int32_t top, int32_t width, int32_t height) {
      // One lookup serves all four writes. They are separate property writes in the order left,
      // top, width, height, and any of the four that the control does not publish is skipped.
      if (controls::TBRControl *c = ControlOf(RefOf(self))) {
        SetGeometry(*c, "Left", left);
        SetGeometry(*c, "Top", top);
        SetGeometry(*c, "Width", width);
        SetGeometry(*c, "Height", height);
      }
    },
    [](IBRControl *self) { MoveToEnd(self, false); },
    BRAVEL_ON_CONTROL(void, , {
      SetPublishedOrdinal(*c, "Visible", 1);
      c->Invalidate();
    }),
    // In design units: the bordered sides move inwards by the border.
    [](IBRControl *self, int32_t *left, int32_t *top, int32_t *width, int32_t *height) {
      // Starts at zero, so a control that is gone yields an empty rectangle at the origin and the
      // caller's variables are still written.
      int32_t l = 0, t = 0, w = 0, h = 0;
      if (controls::TBRControl *c = ControlOf(RefOf(self))) {
        w = Geometry(*c, "Width");
        h = Geometry(*c, "Height");
        // Without a border style the stored border width is ignored and the whole control is its
        // client area.
        if (c->BorderStyle() != controls::THTMLBorderStyle::bsNone) {
          const int32_t border = c->BorderWidth();
          const controls::THTMLBorderSides sides = c->BorderSides();
          // A left or top border moves the origin and also takes from the size; a right or bottom
          // one takes from the size alone. For a control 200 wide and 100 high with a border of 5
          // on all sides the result is left 5, top 5, width 190, height 90; with the left side
          // alone it is 5, 0, 195, 100.
          if (sides & controls::bsLeft)
            l += border, w -= border;
          if (sides & controls::bsTop)
            t += border, h -= border;
          if (sides & controls::bsRight)
            w -= border;
          if (sides & controls::bsBottom)
            h -= border;
        }
      }
      // Each pointer is tested by itself, so a caller may pass null for the values it does not
      // want.
      if (left)
        *left = l;
      if (top)
        *top = t;
      if (width)
        *width = w;
      if (height)
        *height = h;
    },
    [](IBRControl *self) {
      designers::gui::TBRWebDocumentDesigner *designer = DesignerOf(RefOf(self));
      // A control that has been deleted must not mark the design as modified, hence the lookup
      // although the control itself is not used.
      if (designer && ControlOf(RefOf(self)))
        designer->Modified();
    },
    // The name is every stored control's first property, though no class
    // publishes it.
    [](IBRControl *self, const BRChar *name) -> BRChar * {
      controls::TBRControl *c = ControlOf(RefOf(self));
      if (c && rtl::SameText(FromText(name), "Name"))
        return NewText(c->Name());
      const component::TPropertyInfo *property = c ? Published(*c, FromText(name)) : nullptr;
      // An unknown or unreadable property answers null, which sets it apart from a property whose
      // value is an empty text.
      if (!property || !property->Get)
        return nullptr;
      return NewText(ValueText(*property, property->Get(*c)));
    },
    [](IBRControl *self, const BRChar *name, const BRChar *text) {
      controls::TBRControl *c = ControlOf(RefOf(self));
      if (c && rtl::SameText(FromText(name), "Name")) {
        try {
          // After a successful rename this object still holds the old name in its path, so its
          // later calls find nothing. The caller has to fetch the control again under its new
          // name.
          c->SetName(FromText(text));
        } catch (const std::exception &) {
          // A name the design's rules refuse stays unchanged.
        }
        return;
      }
      const component::TPropertyInfo *property = c ? Published(*c, FromText(name)) : nullptr;
      component::TValue value;
      // The text is converted completely before anything is written, so a text that is no value of
      // the type leaves the property and the picture untouched.
      if (property && property->Set && TextValue(*property, FromText(text), value)) {
        property->Set(*c, value);
        c->Invalidate();
      }
    }};

// Accepts a null control and answers null, which lets callers pass the result of a lookup or a
// creation straight in.
IBRControl *NewControl(const std::string &item, controls::TBRControl *control) {
  return control ? NewDesignObject<IBRControl>(ControlTable, RefTo(item, *control)) : nullptr;
}

// The other control kinds' interfaces: each slot reads or writes one
// published property of the control.
enum TSlotKind : uint8_t { skGetOrdinal, skSetOrdinal, skGetText, skSetText, skItems, skButtonPart, skPopupPart,
                           skButtonIcon, skArrowIcon, skNoObject, skNoNamedText, skNoNamedWrite, skNoAction };
struct TSlotSpec {
  // For the object, icon and skNo kinds the name is just a label, since their code does not read
  // it.
  const char *Property;
  TSlotKind Kind;
};
// Answers a text just for properties that hold one; a number or enumeration gives the empty text
// and is not converted as ValueText would do.
std::string PublishedText(const controls::TBRControl &control, const char *name) {
  const component::TPropertyInfo *property = Published(control, name);
  if (!property || !property->Get)
    return {};
  const component::TValue value = property->Get(control);
  const auto *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}
// An ordinal write within the property's values: a Boolean 0 or 1, an
// enumeration one of its ordinals.
void SetPublishedValue(controls::TBRControl &control, const char *name, int32_t value) {
  // The checked way to write a number that comes from the caller. The kind of the property decides
  // what is accepted, and a refused value leaves the control as it was.
  const component::TPropertyInfo *property = Published(control, name);
  if (!property || !property->Set)
    return;
  // Any number other than 0 counts as true, so 7 is stored as 1.
  if (property->Kind == component::TPropertyKind::pkBoolean)
    value = value != 0;
  // An enumeration with three names takes 0 to 2. One without a table of names takes nothing,
  // since there would be no way to tell which ordinals exist.
  if (property->Kind == component::TPropertyKind::pkEnum &&
      (!property->Enum || value < 0 || size_t(value) >= property->Enum->Values.size()))
    return;
  // A text property expects a string in its value, so an integer must not reach its setter.
  if (property->Kind == component::TPropertyKind::pkString || property->Kind == component::TPropertyKind::pkWideString)
    return;
  property->Set(control, int64_t(value));
  control.Invalidate();
}
// The counterpart for texts: it writes to string properties alone, because the setter of any other
// kind would be given a value of the wrong type.
void SetPublishedText(controls::TBRControl &control, const char *name, const std::string &text) {
  const component::TPropertyInfo *property = Published(control, name);
  if (!property || !property->Set ||
      (property->Kind != component::TPropertyKind::pkString &&
       property->Kind != component::TPropertyKind::pkWideString))
    return;
  property->Set(control, text);
  control.Invalidate();
}
template <const TSlotSpec *Slots, size_t I> void *SlotFunction() {
  constexpr TSlotKind kind = Slots[I].Kind;
  if constexpr (kind == skGetOrdinal)
    return reinterpret_cast<void *>(+[](IBRControl *self) -> int32_t {
      controls::TBRControl *c = ControlOf(RefOf(self));
      return c ? PublishedOrdinal(*c, Slots[I].Property) : 0;
    });
  else if constexpr (kind == skSetOrdinal)
    return reinterpret_cast<void *>(+[](IBRControl *self, int32_t value) {
      if (controls::TBRControl *c = ControlOf(RefOf(self)))
        SetPublishedValue(*c, Slots[I].Property, value);
    });
  else if constexpr (kind == skGetText)
    return reinterpret_cast<void *>(+[](IBRControl *self) -> BRChar * {
      controls::TBRControl *c = ControlOf(RefOf(self));
      return c ? NewText(PublishedText(*c, Slots[I].Property)) : nullptr;
    });
  else if constexpr (kind == skSetText)
    return reinterpret_cast<void *>(+[](IBRControl *self, const BRChar *value) {
      if (controls::TBRControl *c = ControlOf(RefOf(self)))
        SetPublishedText(*c, Slots[I].Property, FromText(value));
    });
  else if constexpr (kind == skItems)
    return reinterpret_cast<void *>(+[](IBRControl *self) -> IBRStrings * {
      // The items object is bound to the control's path and not to its current list, so it follows
      // later changes made in the designer.
      return ControlOf(RefOf(self)) ? NewItemStrings(RefOf(self)) : nullptr;
    });
  else if constexpr (kind == skButtonPart || kind == skPopupPart)
    return reinterpret_cast<void *>(+[](IBRControl *self) -> IBRControl * {
      // The cast fails both for a control that is gone and for one that is no drop-down. A part
      // that does not exist comes back from NewControl as null.
      auto *drop = dynamic_cast<controls::TCustomDropDown *>(ControlOf(RefOf(self)));
      if (!drop)
        return nullptr;
      return NewControl(RefOf(self).Item, kind == skButtonPart ? drop->ButtonPart() : drop->PopupPart());
    });
  else if constexpr (kind == skButtonIcon || kind == skArrowIcon)
    // A drop-down's icon is its button part's, its arrow the split button's.
    return reinterpret_cast<void *>(+[](IBRControl *self) -> IBRControlIcon * {
      auto *drop = dynamic_cast<controls::TWebDropDown *>(ControlOf(RefOf(self)));
      // The part may be null, which the next line turns into a null icon. The icon object receives
      // the part's own path, not the drop-down's, because NewIcon expects a button at the end of
      // it.
      controls::TBRControl *part = !drop ? nullptr : kind == skButtonIcon ? drop->ButtonPart() : drop->SplitButton();
      return part ? NewIcon(RefTo(RefOf(self).Item, *part)) : nullptr;
    });
  else if constexpr (kind == skNoObject)
    return reinterpret_cast<void *>(+[](IBRControl *) -> void * { return nullptr; });
  else if constexpr (kind == skNoNamedText)
    return reinterpret_cast<void *>(+[](IBRControl *, const BRChar *) -> BRChar * { return nullptr; });
  else if constexpr (kind == skNoNamedWrite)
    return reinterpret_cast<void *>(+[](IBRControl *, const BRChar *, const BRChar *) {});
  else
    return reinterpret_cast<void *>(+[](IBRControl *) {});
}
// The typed object answers its own interface and IBRControl.
template <const BRGUID *Iid> int32_t QueryTyped(IBRControl *self, const BRGUID *iid, void **result) {
  // Answered without looking at the design, so a caller can still query and release an object
  // whose control has been deleted.
  if (Same(iid, IID_IUnknown) || Same(iid, *Iid)) {
    AddRef(self);
    *result = self;
    return 0;
  }
  // Creates a second object for the same control with its own count. The typed table has different
  // slots after the first three, so the same pointer cannot serve as an IBRControl.
  if (Same(iid, IID_IBRControl) && ControlOf(RefOf(self))) {
    *result = NewDesignObject<IBRControl>(ControlTable, RefOf(self));
    return 0;
  }
  return NoInterface(result);
}
template <const TSlotSpec *Slots, const BRGUID *Iid, size_t... I> const void *MakeTable(std::index_sequence<I...>) {
  // One static table for each combination of slots and identifier, alive until the program ends,
  // which the objects rely on as they keep just its address. The three base functions come first
  // and then one function for each entry of Slots in array order.
  static void *const table[] = {reinterpret_cast<void *>(QueryTyped<Iid>),
                                reinterpret_cast<void *>(AddRef<IBRControl>),
                                reinterpret_cast<void *>(ReleaseDesign<IBRControl>), SlotFunction<Slots, I>()...};
  return table;
}
// Takes the array by reference so that its length is known here, and produces the indexes 0 to
// length - 1 that MakeTable expands.
template <const auto &Slots, const BRGUID *Iid> const void *TableOf() {
  return MakeTable<Slots, Iid>(std::make_index_sequence<std::size(Slots)>());
}
struct TControlInterface {
  // Compared with the class name in WrapperKinds, so the two spellings must agree for the
  // interface to be found.
  const char *ClassName;
  const BRGUID *Iid;
  // Untyped because each row's table belongs to a different interface.
  const void *Table;
};

// The order of these rows is the order of the slots in IBRCtlCheckboxVtbl after the three base
// functions; the same holds for the arrays that follow. A property that can be read and written
// takes two neighbouring rows, the getter first.
constexpr TSlotSpec CtlCheckboxSlots[] = {
    {"Checked", skGetOrdinal}, {"Checked", skSetOrdinal}, {"TabOrder", skGetOrdinal}, {"TabOrder", skSetOrdinal},
    {"DataField", skGetText}, {"DataField", skSetText}, {"CanGrow", skGetOrdinal}, {"CanGrow", skSetOrdinal},
    {"CanShrink", skGetOrdinal}, {"CanShrink", skSetOrdinal}};
// Items has a getter alone: the caller receives the list object and makes its changes through
// that.
constexpr TSlotSpec CtlComboboxSlots[] = {
    {"AutoFilter", skGetOrdinal}, {"AutoFilter", skSetOrdinal}, {"AutoComplete", skGetOrdinal},
    {"AutoComplete", skSetOrdinal}, {"AutoCompleteDelay", skGetOrdinal}, {"AutoCompleteDelay", skSetOrdinal},
    {"AutoDropDown", skGetOrdinal}, {"AutoDropDown", skSetOrdinal}, {"Style", skGetOrdinal}, {"Style", skSetOrdinal},
    {"Items", skItems}, {"Sorted", skGetOrdinal}, {"Sorted", skSetOrdinal}, {"ItemIndex", skGetOrdinal},
    {"ItemIndex", skSetOrdinal}, {"DataField", skGetText}, {"DataField", skSetText}, {"LookupDataSource", skGetText},
    {"LookupDataSource", skSetText}, {"LookupDataField", skGetText}, {"LookupDataField", skSetText},
    {"LookupTextField", skGetText}, {"LookupTextField", skSetText}, {"LookupMaxRecords", skGetOrdinal},
    {"LookupMaxRecords", skSetOrdinal}};
constexpr TSlotSpec CtlDateTimeEditSlots[] = {
    {"Mode", skGetOrdinal}, {"Mode", skSetOrdinal}, {"Format", skGetOrdinal}, {"Format", skSetOrdinal},
    {"DataField", skGetText}, {"DataField", skSetText}, {"ReadOnly", skGetOrdinal}, {"ReadOnly", skSetOrdinal}};
constexpr TSlotSpec CtlEditSlots[] = {
    {"Text", skGetText}, {"Text", skSetText}, {"IsPassword", skGetOrdinal}, {"IsPassword", skSetOrdinal},
    {"ReadOnly", skGetOrdinal}, {"ReadOnly", skSetOrdinal}, {"MaxLength", skGetOrdinal}, {"MaxLength", skSetOrdinal},
    {"TabOrder", skGetOrdinal}, {"TabOrder", skSetOrdinal}, {"DataField", skGetText}, {"DataField", skSetText},
    {"MultiLine", skGetOrdinal}, {"MultiLine", skSetOrdinal}, {"WordWrap", skGetOrdinal}, {"WordWrap", skSetOrdinal},
    {"SelectOnFocus", skGetOrdinal}, {"SelectOnFocus", skSetOrdinal}, {"Format", skGetText}, {"Format", skSetText}};
// FlashVar is addressed by a name that the caller passes, so its two slots take an extra text
// argument; here they answer null and change nothing. FlashVars, the whole text, is an ordinary
// published property.
constexpr TSlotSpec CtlFlashSlots[] = {
    {"Source", skGetText}, {"Source", skSetText}, {"FlashVar", skNoNamedText}, {"FlashVar", skNoNamedWrite},
    {"ClassID", skGetText}, {"ClassID", skSetText}, {"CodeBase", skGetText}, {"CodeBase", skSetText},
    {"PlugInPage", skGetText}, {"PlugInPage", skSetText}, {"DataField", skGetText}, {"DataField", skSetText},
    {"LiveConnect", skGetOrdinal}, {"LiveConnect", skSetOrdinal}, {"PlayOnLoad", skGetOrdinal},
    {"PlayOnLoad", skSetOrdinal}, {"Loop", skGetOrdinal}, {"Loop", skSetOrdinal}, {"FullMenu", skGetOrdinal},
    {"FullMenu", skSetOrdinal}, {"Quality", skGetOrdinal}, {"Quality", skSetOrdinal}, {"Scale", skGetOrdinal},
    {"Scale", skSetOrdinal}, {"Mode", skGetOrdinal}, {"Mode", skSetOrdinal}, {"FlashVars", skGetText},
    {"FlashVars", skSetText}, {"", skNoAction}};
constexpr TSlotSpec CtlImageSlots[] = {
    {"Bundled", skGetOrdinal}, {"Bundled", skSetOrdinal}, {"Stretch", skGetOrdinal}, {"Stretch", skSetOrdinal},
    {"StretchMode", skGetOrdinal}, {"StretchMode", skSetOrdinal}, {"Picture", skGetText}, {"Picture", skSetText},
    {"DataField", skGetText}, {"DataField", skSetText}, {"TabOrder", skGetOrdinal}, {"TabOrder", skSetOrdinal}};
constexpr TSlotSpec CtlLabelSlots[] = {
    {"CanGrow", skGetOrdinal}, {"CanGrow", skSetOrdinal}, {"CanShrink", skGetOrdinal}, {"CanShrink", skSetOrdinal},
    {"DataField", skGetText}, {"DataField", skSetText}, {"WordWrap", skGetOrdinal}, {"WordWrap", skSetOrdinal},
    {"Alignment", skGetOrdinal}, {"Alignment", skSetOrdinal}, {"Transparent", skGetOrdinal},
    {"Transparent", skSetOrdinal}, {"TabOrder", skGetOrdinal}, {"TabOrder", skSetOrdinal}};
constexpr TSlotSpec CtlListBoxSlots[] = {
    {"Items", skItems}, {"MultiSelect", skGetOrdinal}, {"MultiSelect", skSetOrdinal}, {"TabOrder", skGetOrdinal},
    {"TabOrder", skSetOrdinal}, {"DataField", skGetText}, {"DataField", skSetText}, {"Sorted", skGetOrdinal},
    {"Sorted", skSetOrdinal}};
constexpr TSlotSpec CtlProgressBarSlots[] = {
    {"MinPosition", skGetOrdinal}, {"MinPosition", skSetOrdinal}, {"MaxPosition", skGetOrdinal},
    {"MaxPosition", skSetOrdinal}, {"Position", skGetOrdinal}, {"Position", skSetOrdinal}};
constexpr TSlotSpec CtlRadioButtonSlots[] = {
    {"TabOrder", skGetOrdinal}, {"TabOrder", skSetOrdinal}, {"Checked", skGetOrdinal}, {"Checked", skSetOrdinal},
    {"CanGrow", skGetOrdinal}, {"CanGrow", skSetOrdinal}, {"CanShrink", skGetOrdinal}, {"CanShrink", skSetOrdinal}};
// ParamValue keeps its two slots in the table so that the layout matches the interface, but a read
// answers null and a write has no effect. Parameters as a whole can be read and written as one
// text.
constexpr TSlotSpec CtlSubFormSlots[] = {
    {"Form", skGetText}, {"Form", skSetText}, {"FormBufferLimit", skGetOrdinal}, {"FormBufferLimit", skSetOrdinal},
    {"Parameters", skGetText}, {"Parameters", skSetText}, {"CanGrow", skGetOrdinal}, {"CanGrow", skSetOrdinal},
    {"CanShrink", skGetOrdinal}, {"CanShrink", skSetOrdinal}, {"ParamValue", skNoNamedText},
    {"ParamValue", skNoNamedWrite}};
constexpr TSlotSpec CtlSubReportSlots[] = {
    {"CanGrow", skGetOrdinal}, {"CanGrow", skSetOrdinal}, {"CanShrink", skGetOrdinal}, {"CanShrink", skSetOrdinal},
    {"Report", skGetText}, {"Report", skSetText}};
constexpr TSlotSpec CtlTimerSlots[] = {
    {"Enabled", skGetOrdinal}, {"Enabled", skSetOrdinal}, {"Interval", skGetOrdinal}, {"Interval", skSetOrdinal}};
// Button, Container, Icon and ArrowIcon answer objects for the parts of the drop-down, found
// through the live control on each call; the other rows are plain published properties.
constexpr TSlotSpec DropDownSlots[] = {
    {"Button", skButtonPart}, {"Container", skPopupPart}, {"Down", skGetOrdinal}, {"Down", skSetOrdinal},
    {"Floating", skGetOrdinal}, {"Floating", skSetOrdinal}, {"PopupPosition", skGetOrdinal},
    {"PopupPosition", skSetOrdinal}, {"PopupAlignment", skGetOrdinal}, {"PopupAlignment", skSetOrdinal},
    {"ButtonStyle", skGetOrdinal}, {"ButtonStyle", skSetOrdinal}, {"DropOnMouseOver", skGetOrdinal},
    {"DropOnMouseOver", skSetOrdinal}, {"CanGrow", skGetOrdinal}, {"CanGrow", skSetOrdinal},
    {"CanShrink", skGetOrdinal}, {"CanShrink", skSetOrdinal}, {"Icon", skButtonIcon}, {"ArrowIcon", skArrowIcon}};

#define BRAVEL_IID(Name, ...) constexpr BRGUID IID_##Name = __VA_ARGS__;
constexpr BRGUID IID_IBRCtlCheckbox = {0x967AE4C8, 0xD47C, 0x49C7, {0x88, 0xCC, 0x50, 0x82, 0x85, 0xAD, 0xBA, 0x76}};
constexpr BRGUID IID_IBRCtlCombobox = {0x3A797D27, 0x9B65, 0x4CBF, {0x9B, 0x08, 0x7C, 0xB1, 0x6C, 0x9F, 0x97, 0x74}};
constexpr BRGUID IID_IBRCtlDateTimeEdit =
    {0x8586EB60, 0x4964, 0x4E4F, {0x94, 0x14, 0xB5, 0x76, 0x82, 0x7B, 0xEE, 0x87}};
constexpr BRGUID IID_IBRCtlEdit = {0xF28FB7A7, 0x27D9, 0x4297, {0xB4, 0x38, 0xE7, 0x6F, 0x27, 0x7F, 0x48, 0xAF}};
constexpr BRGUID IID_IBRCtlFlash = {0x2C04F207, 0x5846, 0x4CE2, {0xA6, 0xF4, 0x50, 0x1E, 0x83, 0x70, 0xC3, 0x86}};
constexpr BRGUID IID_IBRCtlImage = {0x0FC881F6, 0x2184, 0x4257, {0x8C, 0xFE, 0x41, 0xC5, 0xA3, 0x19, 0xCA, 0x79}};
constexpr BRGUID IID_IBRCtlLabel = {0xB75167AB, 0x019E, 0x4D87, {0xB1, 0x60, 0x0A, 0xB0, 0xC0, 0x18, 0x89, 0x85}};
constexpr BRGUID IID_IBRCtlListBox = {0x9849C434, 0xEC58, 0x477A, {0x8B, 0x24, 0xC3, 0x0E, 0xAC, 0xAA, 0xE8, 0x0A}};
constexpr BRGUID IID_IBRCtlProgressBar = {0x8D75728A, 0x0BC1, 0x4D75, {0x9E, 0x8A, 0x3C, 0xEB, 0x66, 0xC0, 0x31, 0xF2}};
constexpr BRGUID IID_IBRCtlRadioButton = {0xB48ED328, 0x17FC, 0x459C, {0xAB, 0x9C, 0x77, 0xF1, 0xA9, 0x6D, 0xB8, 0xCF}};
constexpr BRGUID IID_IBRCtlSubForm = {0x70766999, 0xA24E, 0x4238, {0xA0, 0x17, 0xB4, 0x19, 0xC4, 0xE3, 0x46, 0xC6}};
constexpr BRGUID IID_IBRCtlSubReport = {0xD33D718F, 0xE61E, 0x4250, {0xB4, 0xA8, 0x35, 0xD5, 0xC1, 0x26, 0xA4, 0x1C}};
constexpr BRGUID IID_IBRCtlTimer = {0xF1C46190, 0xC9E2, 0x4501, {0x83, 0x70, 0x1C, 0x09, 0x87, 0x07, 0x9C, 0xFF}};
constexpr BRGUID IID_IBRDropDown = {0x7E75B4CB, 0x008A, 0x4823, {0x98, 0xC7, 0x95, 0x15, 0x89, 0x32, 0x0A, 0x67}};
#undef BRAVEL_IID

// The wrapped class, the interface and its table, by the kinds' classes.
const std::vector<TControlInterface> &ControlInterfaces() {
  // Built at the first query and kept from then on. A row ties a class to the interface that its
  // control objects answer in addition to IBRControl. To add a control kind, it needs a slot
  // array, an identifier, a row here and an entry in WrapperKinds.
  static const std::vector<TControlInterface> interfaces = {
      {"TWebCheckBox", &IID_IBRCtlCheckbox, TableOf<CtlCheckboxSlots, &IID_IBRCtlCheckbox>()},
      {"TWebComboBox", &IID_IBRCtlCombobox, TableOf<CtlComboboxSlots, &IID_IBRCtlCombobox>()},
      {"TWebDateTimeEdit", &IID_IBRCtlDateTimeEdit, TableOf<CtlDateTimeEditSlots, &IID_IBRCtlDateTimeEdit>()},
      {"TWebEdit", &IID_IBRCtlEdit, TableOf<CtlEditSlots, &IID_IBRCtlEdit>()},
      {"TFlash", &IID_IBRCtlFlash, TableOf<CtlFlashSlots, &IID_IBRCtlFlash>()},
      {"TWebImage", &IID_IBRCtlImage, TableOf<CtlImageSlots, &IID_IBRCtlImage>()},
      {"TWebLabel", &IID_IBRCtlLabel, TableOf<CtlLabelSlots, &IID_IBRCtlLabel>()},
      {"TWebListBox", &IID_IBRCtlListBox, TableOf<CtlListBoxSlots, &IID_IBRCtlListBox>()},
      {"TWebProgressBar", &IID_IBRCtlProgressBar, TableOf<CtlProgressBarSlots, &IID_IBRCtlProgressBar>()},
      {"TWebRadioButton", &IID_IBRCtlRadioButton, TableOf<CtlRadioButtonSlots, &IID_IBRCtlRadioButton>()},
      {"TWebSubForm", &IID_IBRCtlSubForm, TableOf<CtlSubFormSlots, &IID_IBRCtlSubForm>()},
      {"TWebSubReport", &IID_IBRCtlSubReport, TableOf<CtlSubReportSlots, &IID_IBRCtlSubReport>()},
      {"TWebTimer", &IID_IBRCtlTimer, TableOf<CtlTimerSlots, &IID_IBRCtlTimer>()},
      {"TWebDropDown", &IID_IBRDropDown, TableOf<DropDownSlots, &IID_IBRDropDown>()},
  };
  return interfaces;
}
// Compares the number of slots, not their order or signatures. The check box has 10 rows, so its
// table must be 13 pointers long: three base functions and the ten. Two rows swapped by mistake
// would still compile.
static_assert(sizeof(IBRCtlCheckboxVtbl) == (3 + std::size(CtlCheckboxSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlComboboxVtbl) == (3 + std::size(CtlComboboxSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlDateTimeEditVtbl) == (3 + std::size(CtlDateTimeEditSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlEditVtbl) == (3 + std::size(CtlEditSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlFlashVtbl) == (3 + std::size(CtlFlashSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlImageVtbl) == (3 + std::size(CtlImageSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlLabelVtbl) == (3 + std::size(CtlLabelSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlListBoxVtbl) == (3 + std::size(CtlListBoxSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlProgressBarVtbl) == (3 + std::size(CtlProgressBarSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlRadioButtonVtbl) == (3 + std::size(CtlRadioButtonSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlSubFormVtbl) == (3 + std::size(CtlSubFormSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlSubReportVtbl) == (3 + std::size(CtlSubReportSlots)) * sizeof(void *));
static_assert(sizeof(IBRCtlTimerVtbl) == (3 + std::size(CtlTimerSlots)) * sizeof(void *));
static_assert(sizeof(IBRDropDownVtbl) == (3 + std::size(DropDownSlots)) * sizeof(void *));

IBRWidgetControl *NewWidget(TDesignRef ref);

// The interfaces a control's object answers: those of the first kind met
// walking from the control's class to its ancestors.
enum TWrapperFlag : uint8_t { wfContainer = 1, wfComposite = 2, wfWidget = 4, wfButton = 8, wfPanel = 16 };
struct TWrapperKind {
  const char *ClassName;
  // Zero means that no interface of the flagged ones applies; a typed interface from
  // ControlInterfaces may still match by the class name.
  uint8_t Flags;
};
// The order of the rows carries no meaning, because KindOf walks the class chain in its outer loop
// and finds the closest listed ancestor wherever its row stands.
constexpr TWrapperKind WrapperKinds[] = {
    {"TBRControl", 0},
    {"TBRContainer", wfContainer},
    {"TCompositeControl", wfContainer | wfComposite},
    {"TBRCustomControl", wfContainer | wfComposite | wfWidget},
    {"TWebButton", wfButton},
    {"TWebDateTimeEdit", 0},
    {"TWebEdit", 0},
    {"TFlash", 0},
    {"TWebImage", 0},
    {"TWebCheckBox", 0},
    {"TWebComboBox", 0},
    {"TWebLabel", 0},
    {"TWebListBox", 0},
    {"TWebPanel", wfContainer | wfPanel},
    {"TWebProgressBar", 0},
    {"TWebRadioButton", 0},
    {"TWebSubForm", 0},
    {"TWebSubReport", 0},
    {"TWebTimer", 0},
    {"TWebDropDown", 0},
};
const TWrapperKind *KindOf(const controls::TBRControl &control) {
  // Starts with the control's own class, so a derived class that has no row gets the interfaces of
  // its nearest listed ancestor. A class derived from TWebButton, for example, is treated as a
  // button before TBRControl is reached. Null means that no ancestor is listed.
  for (const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(control); cls;
       cls = cls->Parent())
    for (const TWrapperKind &kind : WrapperKinds)
      if (cls->Name() == kind.ClassName)
        return &kind;
  return nullptr;
}

int32_t QueryControl(IBRControl *self, const BRGUID *iid, void **result) {
  const TDesignRef &ref = RefOf(self);
  // The object's own interface is answered even when its control no longer exists; the other
  // interfaces below need the live control to learn its kind.
  if (Same(iid, IID_IUnknown) || Same(iid, IID_IBRControl)) {
    AddRef(self);
    *result = self;
    return 0;
  }
  *result = nullptr;
  controls::TBRControl *c = ControlOf(ref);
  const TWrapperKind *kind = c ? KindOf(*c) : nullptr;
  if (!kind)
    return NoInterface(result);
  const uint8_t flags = kind->Flags;
  // A flag and the identifier must both match before an object is made, so a request for an
  // interface this control does not have creates nothing. The new object has its own count,
  // already at 1 for the caller.
  if ((flags & wfContainer) && Same(iid, IID_IBRContainer))
    *result = NewContainer(ref);
  else if ((flags & wfComposite) && Same(iid, IID_IBRCompositeControl))
    *result = NewComposite(ref);
  else if ((flags & wfWidget) && Same(iid, IID_IBRWidgetControl))
    *result = NewWidget(ref);
  else if ((flags & wfPanel) && Same(iid, IID_IBRCtlContainer))
    *result = NewPanel(ref);
  else if ((flags & wfButton) && Same(iid, IID_IBRCtlButton))
    *result = NewButton(ref);
  else
    for (const TControlInterface &typed : ControlInterfaces())
      if (std::string_view(typed.ClassName) == kind->ClassName && Same(iid, *typed.Iid)) {
        // The typed objects reuse the layout of a control object and differ just in their table,
        // which is why the cast of the table is enough and ReleaseDesign<IBRControl> can free
        // them. Kind is the listed ancestor, so derived classes receive the typed interface as
        // well.
        auto *object = new TDesignObject<IBRControl>;
        object->Base.Vtbl = static_cast<const IBRControlVtbl *>(typed.Table);
        object->Ref = ref;
        *result = &object->Base;
        return 0;
      }
  // The pointer was cleared before the search, so null here means that no branch matched.
  return *result ? 0 : NoInterface(result);
}

// Containers: a container control's children, or the design root's.

template <class I> int32_t QueryOnly(I *self, const BRGUID *iid, const BRGUID &own, void **result) {
  // This overload serves the container, composite, panel, button and widget objects. Unlike the
  // one above it can also lead back to the control object.
  if (Same(iid, IID_IUnknown) || Same(iid, own)) {
    AddRef(self);
    *result = self;
    return 0;
  }
  // The control object of the same control.
  const TDesignRef &ref = RefOf(self);
  // An empty path names the design root, which is no control and so has no IBRControl to give.
  if (Same(iid, IID_IBRControl) && !ref.Path.empty() && ControlOf(ref)) {
    *result = NewDesignObject<IBRControl>(ControlTable, ref);
    return 0;
  }
  return NoInterface(result);
}

// The same table serves a container control and the design root. Slots that use ListOf work for
// both, while those that need a control treat the empty path as a case of its own or answer 0 for
// it.
const IBRContainerVtbl ContainerTable = {
    [](IBRContainer *self, const BRGUID *iid, void **result) {
      return QueryOnly(self, iid, IID_IBRContainer, result);
    },
    AddRef<IBRContainer>,
    ReleaseDesign<IBRContainer>,
    [](IBRContainer *self) -> int32_t {
      controls::TControlList *list = ListOf(RefOf(self));
      return list ? list->GetChildCount() : 0;
    },
    [](IBRContainer *self, int32_t index) -> IBRControl * {
      controls::TControlList *list = ListOf(RefOf(self));
      // The range is checked against the count at this moment, so an index from an earlier count
      // answers null if children have been removed since.
      if (!list || index < 0 || index >= list->GetChildCount())
        return nullptr;
      return NewControl(RefOf(self).Item, list->GetChild(index));
    },
    [](IBRContainer *self) -> int32_t {
      controls::TBRControl *c = ControlOf(RefOf(self));
      // For the design root ControlOf answers null, so the layout reads 0 there and the write
      // below changes nothing.
      return c && c->AsContainer() ? int32_t(c->AsContainer()->Layout()) : 0;
    },
    [](IBRContainer *self, int32_t value) {
      controls::TBRControl *c = ControlOf(RefOf(self));
      if (c && c->AsContainer() && value >= 0 && value <= int32_t(controls::TLayout::lVertFlow))
        c->AsContainer()->SetLayout(controls::TLayout(value));
    },
    [](IBRContainer *self) -> int32_t {
      const TDesignRef &ref = RefOf(self);
      // The root accepts children whenever its design is open; for a control the question goes to
      // the control.
      if (ref.Path.empty())
        return RootOf(ref.Item) ? 1 : 0;
      controls::TBRControl *c = ControlOf(ref);
      return c && c->AcceptsChildren() ? 1 : 0;
    },
    [](IBRContainer *self, int32_t value) {
      controls::TBRControl *c = ControlOf(RefOf(self));
      if (c && c->AsContainer())
        c->AsContainer()->SetAcceptsControls(value != 0);
    },
    // A control of the class registered under the name, placed in the
    // container as the designer places one (named by its naming rule).
    [](IBRContainer *self, const BRChar *className) -> IBRControl * {
      // Collects all that a creation needs and then tests it in one place: an open design with its
      // designer, a target that can hold children, and a registered class.
      const TDesignRef &ref = RefOf(self);
      controls::TControlList *list = ListOf(ref);
      designers::gui::TBRWebDocumentDesigner *designer = DesignerOf(ref);
      const component::TClassRegistry &registry = component::TClassRegistry::Instance();
      const component::TClassInfo *cls = registry.FindClass(FromText(className));
      const component::TClassInfo *base = registry.FindClass("TBRControl");
      component::TComponent *container = ref.Path.empty() ? static_cast<component::TComponent *>(RootOf(ref.Item))
                                                          : static_cast<component::TComponent *>(ControlOf(ref));
      // The registry may know classes that are no controls, so the class has to descend from
      // TBRControl before the designer is asked to place one.
      if (!list || !designer || !container || !cls || !base || !cls->InheritsFrom(*base))
        return nullptr;
      // An exception must not pass through the table into the library's code, so a failed creation
      // answers null.
      try {
        controls::TBRControl *made = designer->CreateControlIn(container, *cls, {}, false, {});
        if (!made)
          return nullptr;
        // As the designer's insertion: a set comes with its ribbon and
        // first page, a menu bar with its first menu.
        if (auto *set = dynamic_cast<controls::TWebContainerSet *>(made))
          set->InitializeInserted();
        if (auto *bar = dynamic_cast<controls::TWebMenuBar *>(made))
          bar->InitializeInserted();
        // Comes after the set or menu bar has received its first parts, so the designer is told
        // once the control is complete.
        designer->Modified();
        return NewControl(ref.Item, made);
      } catch (const std::exception &) {
        return nullptr;
      }
    },
    // Through the list's own table: a list of the library's own will do.
    // The children are found again for each one, the list being free to
    // do anything in between.
    [](IBRContainer *self, IBRList *list) {
      // A copy and not a reference: the calls into the caller's list may release this container
      // object, and the path is needed until the loop ends.
      const TDesignRef ref = RefOf(self);
      if (!list || !ListOf(ref))
        return;
      // Emptied even when the container has no children, so the list never keeps entries from an
      // earlier call.
      list->Vtbl->Clear(list);
      for (int i = 0;; ++i) {
        controls::TControlList *children = ListOf(ref);
        if (!children || i >= children->GetChildCount())
          return;
        // NewControl answers an object with one reference that belongs to this value. A list that
        // wants to keep it takes its own, as CopyValue does in the list of this program, and
        // BRValueClear then gives up ours; without that call each child would leak an object.
        BRValue value{};
        value.Kind = BRAVEL_VALUE_INTERFACE;
        value.Value.Interface = reinterpret_cast<IBRUnknown *>(NewControl(ref.Item, children->GetChild(i)));
        list->Vtbl->Add(list, &value);
        BRValueClear(&value);
      }
    }};

IBRContainer *NewContainer(TDesignRef ref) { return NewDesignObject<IBRContainer>(ContainerTable, std::move(ref)); }

const IBRCompositeControlVtbl CompositeTable = {
    [](IBRCompositeControl *self, const BRGUID *iid, void **result) {
      return QueryOnly(self, iid, IID_IBRCompositeControl, result);
    },
    AddRef<IBRCompositeControl>,
    ReleaseDesign<IBRCompositeControl>,
    [](IBRCompositeControl *self, const BRChar *className, const BRChar *id) -> IBRControl * {
      // A control that is not composite, or no longer there, answers null before anything is
      // created.
      auto *c = dynamic_cast<controls::TCompositeControl *>(ControlOf(RefOf(self)));
      if (!c)
        return nullptr;
      // Creating a part may raise an exception, for instance because of the caller's class name or
      // id, and it must stay on this side of the table.
      try {
        return NewControl(RefOf(self).Item, c->FindOrCreatePart(FromText(className), FromText(id)));
      } catch (const std::exception &) {
        return nullptr;
      }
    },
    [](IBRCompositeControl *self, const BRChar *id) -> IBRControl * {
      auto *c = dynamic_cast<controls::TCompositeControl *>(ControlOf(RefOf(self)));
      // Looks a part up without ever creating one; a part that is not found passes through
      // NewControl as null.
      return c ? NewControl(RefOf(self).Item, c->FindChildByControlID(FromText(id))) : nullptr;
    }};

IBRCompositeControl *NewComposite(TDesignRef ref) {
  return NewDesignObject<IBRCompositeControl>(CompositeTable, std::move(ref));
}

// The cast repeats the check of the kind on each call, since the path may by now lead to a control
// of another class.
controls::TWebPanel *PanelOf(IBRCtlContainer *self) {
  return dynamic_cast<controls::TWebPanel *>(ControlOf(RefOf(self)));
}
const IBRCtlContainerVtbl PanelTable = {
    [](IBRCtlContainer *self, const BRGUID *iid, void **result) {
      return QueryOnly(self, iid, IID_IBRCtlContainer, result);
    },
    AddRef<IBRCtlContainer>,
    ReleaseDesign<IBRCtlContainer>,
    [](IBRCtlContainer *self) -> int32_t { return PanelOf(self) ? int32_t(PanelOf(self)->CanGrow()) : 0; },
    [](IBRCtlContainer *self, int32_t value) {
      // Takes the ordinals from 0 up to Scroll; any other number is dropped without notice.
      if (PanelOf(self) && value >= 0 && value <= int32_t(controls::TCanGrow::Scroll))
        PanelOf(self)->SetCanGrow(controls::TCanGrow(value));
    },
    [](IBRCtlContainer *self) -> int32_t { return PanelOf(self) && PanelOf(self)->CanShrink() ? 1 : 0; },
    [](IBRCtlContainer *self, int32_t value) {
      if (PanelOf(self))
        PanelOf(self)->SetCanShrink(value != 0);
    },
    [](IBRCtlContainer *self) -> int32_t { return PanelOf(self) && PanelOf(self)->ShrinkOnHide() ? 1 : 0; },
    [](IBRCtlContainer *self, int32_t value) {
      if (PanelOf(self))
        PanelOf(self)->SetShrinkOnHide(value != 0);
    }};

IBRCtlContainer *NewPanel(TDesignRef ref) { return NewDesignObject<IBRCtlContainer>(PanelTable, std::move(ref)); }

// Null when the control is gone or is no button, and each slot below then answers 0 or does
// nothing.
controls::TWebButton *ButtonOf(IBRCtlButton *self) {
  return dynamic_cast<controls::TWebButton *>(ControlOf(RefOf(self)));
}
const IBRCtlButtonVtbl ButtonTable = {
    [](IBRCtlButton *self, const BRGUID *iid, void **result) { return QueryOnly(self, iid, IID_IBRCtlButton, result); },
    AddRef<IBRCtlButton>,
    ReleaseDesign<IBRCtlButton>,
    [](IBRCtlButton *self) -> int32_t { return ButtonOf(self) && ButtonOf(self)->Down() ? 1 : 0; },
    [](IBRCtlButton *self, int32_t value) {
      if (ButtonOf(self))
        ButtonOf(self)->SetDown(value != 0);
    },
    [](IBRCtlButton *self) -> int32_t { return ButtonOf(self) ? ButtonOf(self)->GroupIndex() : 0; },
    [](IBRCtlButton *self, int32_t value) {
      if (ButtonOf(self))
        ButtonOf(self)->SetGroupIndex(value);
    },
    [](IBRCtlButton *self) -> int32_t { return ButtonOf(self) ? PublishedOrdinal(*ButtonOf(self), "TabOrder") : 0; },
    [](IBRCtlButton *self, int32_t value) {
      // TabOrder goes through the published property by name, while the other button values use
      // the button's own methods.
      if (ButtonOf(self))
        SetPublishedOrdinal(*ButtonOf(self), "TabOrder", value);
    },
    [](IBRCtlButton *self) -> int32_t { return ButtonOf(self) && ButtonOf(self)->Default() ? 1 : 0; },
    [](IBRCtlButton *self, int32_t value) {
      if (ButtonOf(self))
        ButtonOf(self)->SetDefault(value != 0);
    },
    [](IBRCtlButton *self) -> IBRControlIcon * {
      // NewIcon looks at the control itself, so no check is needed before the call.
      return NewIcon(RefOf(self));
    }};

IBRCtlButton *NewButton(TDesignRef ref) { return NewDesignObject<IBRCtlButton>(ButtonTable, std::move(ref)); }

// The widget slots below can just be written: the interface offers no way to read the two flags
// back through this table.
controls::TBRCustomControl *WidgetOf(IBRWidgetControl *self) {
  return dynamic_cast<controls::TBRCustomControl *>(ControlOf(RefOf(self)));
}
const IBRWidgetControlVtbl WidgetTable = {
    [](IBRWidgetControl *self, const BRGUID *iid, void **result) {
      return QueryOnly(self, iid, IID_IBRWidgetControl, result);
    },
    AddRef<IBRWidgetControl>,
    ReleaseDesign<IBRWidgetControl>,
    [](IBRWidgetControl *self, int32_t value) {
      if (WidgetOf(self))
        WidgetOf(self)->SetDisableMoving(value != 0);
    },
    [](IBRWidgetControl *self, int32_t value) {
      if (WidgetOf(self))
        WidgetOf(self)->SetDisableSizing(value != 0);
    }};

IBRWidgetControl *NewWidget(TDesignRef ref) {
  return NewDesignObject<IBRWidgetControl>(WidgetTable, std::move(ref));
}

// String lists: a list of the object's own, or a combo or list box's live
// items found again through the design on every call.

void ReportFailure(const std::string &message) {
  // Before the main window exists, or after it has gone, the message is dropped.
  if (shell::TMainForm *form = shell::TMainForm::Instance())
    form->WriteOutput(message);
}

// The items of a combo or list box as a list of texts: every read takes
// the control's items, every change writes them back at once.
class TControlItems final : public rtl::TStrings {
public:
  // Holds the path and never the control, so the list can outlive the control it belongs to.
  explicit TControlItems(TDesignRef ref) : FRef(std::move(ref)) {}
  // StringsOf asks this before each operation, so that a list whose control has been deleted gives
  // the caller's fallback and not an index error.
  bool Alive() const { return Lines() != nullptr; }
  int Count() const override {
    const std::vector<std::string> *lines = Lines();
    return lines ? int(lines->size()) : 0;
  }
  std::string Get(int index) const override {
    // Also protects the next line: with the control gone Count is 0, so any index is refused
    // before the null result of Lines could be used.
    CheckIndex(index, Count());
    return (*Lines())[size_t(index)];
  }
  void Put(int index, const std::string &s) override {
    CheckIndex(index, Count());
    // The control gives its items out as constant, so a change works on a copy of all lines and
    // hands the whole list back through SetItems. One changed line therefore costs a copy of the
    // list.
    std::vector<std::string> lines = *Lines();
    lines[size_t(index)] = s;
    Store(std::move(lines));
  }
  void Insert(int index, const std::string &s) override {
    // One more than the count is allowed, so that an index equal to it appends: with 3 items the
    // valid positions are 0 to 3.
    CheckIndex(index, Count() + 1);
    std::vector<std::string> lines = *Lines();
    lines.insert(lines.begin() + index, s);
    Store(std::move(lines));
  }
  void Delete(int index) override {
    CheckIndex(index, Count());
    std::vector<std::string> lines = *Lines();
    lines.erase(lines.begin() + index);
    Store(std::move(lines));
  }
  void Clear() override {
    // Without the control there is nothing to empty and the call passes quietly.
    if (Alive())
      Store({});
  }

private:
  static void CheckIndex(int index, int count) {
    // This type is derived from what the table functions catch, so the caller sees a line in the
    // output panel and the slot's fallback.
    if (index < 0 || index >= count)
      throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  // The one place that knows which control classes have items; Store has to name the same ones.
  // The pointer leads into the live control and is good just until the items or the control
  // change, so it is not kept.
  const std::vector<std::string> *Lines() const {
    controls::TBRControl *c = ControlOf(FRef);
    if (auto *combo = dynamic_cast<controls::TWebComboBox *>(c))
      return &combo->Items();
    if (auto *list = dynamic_cast<controls::TWebListBox *>(c))
      return &list->Items();
    return nullptr;
  }
  // Looks the control up once more for the write and repaints it, so a change shows without any
  // end-of-update call.
  void Store(std::vector<std::string> lines) {
    controls::TBRControl *c = ControlOf(FRef);
    if (auto *combo = dynamic_cast<controls::TWebComboBox *>(c))
      combo->SetItems(std::move(lines));
    else if (auto *list = dynamic_cast<controls::TWebListBox *>(c))
      list->SetItems(std::move(lines));
    if (c)
      c->Invalidate();
  }
  TDesignRef FRef;
};

struct TStringsObject : TObject<IBRStrings> {
  // Owns the list in both cases, whether it is a TStringList of the object's own or a
  // TControlItems that reaches into a control.
  std::unique_ptr<rtl::TStrings> List;
  // The control's items when the list is theirs.
  TControlItems *Items = nullptr;
};
// The list to work on; nullptr once the control of the items is gone.
rtl::TStrings *StringsOf(IBRStrings *self) {
  // Items is null for a list of the object's own, which therefore always works. For a control's
  // items the same object is asked first whether its control can still be found.
  auto *object = reinterpret_cast<TStringsObject *>(self);
  return object->Items && !object->Items->Alive() ? nullptr : object->List.get();
}
// The list's answer, fallback without a list; a failure is reported and
// crosses no table's boundary.
template <class R, class F> R OnStrings(IBRStrings *self, R fallback, F answer) {
  // All list operations of the table pass through here, which gives them one rule: no list answers
  // the fallback silently, while an exception answers the fallback and writes a line to the output
  // panel.
  rtl::TStrings *list = StringsOf(self);
  if (!list)
    return fallback;
  try {
    return answer(*list);
  } catch (const std::exception &error) {
    ReportFailure(error.what());
    return fallback;
  }
}
// Lets an action without a result use OnStrings, which needs one; the 0 is thrown away.
template <class F> void ActOnStrings(IBRStrings *self, F act) {
  OnStrings(self, 0, [&](rtl::TStrings &list) {
    act(list);
    return 0;
  });
}
template <class F> BRChar *TextOfStrings(IBRStrings *self, F text) {
  // The null fallback needs the cast so that its type is deduced as the text pointer and not as
  // nullptr_t.
  return OnStrings(self, static_cast<BRChar *>(nullptr), [&](rtl::TStrings &list) { return NewText(text(list)); });
}

// The entries follow the order of IBRStringsVtbl. Apart from the empty ones each works through
// OnStrings, ActOnStrings or TextOfStrings, so the same slot serves a list of its own and a
// control's items without knowing which it has.
const IBRStringsVtbl StringsTable = {
    QueryOnly<IBRStrings, &IID_IBRStrings>,
    AddRef<IBRStrings>,
    ReleaseAs<TStringsObject, IBRStrings>,
    // Free: the last Release frees the object.
    [](IBRStrings *) {},
    [](IBRStrings *self) -> int32_t {
      return OnStrings(self, 0, [](rtl::TStrings &list) {
        // Just TStringList has a capacity. A control's items answer their count, the number of
        // lines they hold at the moment.
        auto *own = dynamic_cast<rtl::TStringList *>(&list);
        return own ? own->Capacity() : list.Count();
      });
    },
    [](IBRStrings *self, int32_t capacity) {
      ActOnStrings(self, [=](rtl::TStrings &list) {
        // A capacity below the count would have no room for the existing lines, so such a value is
        // ignored. For a control's items the call has no effect.
        if (auto *own = dynamic_cast<rtl::TStringList *>(&list); own && capacity >= own->Count())
          own->SetCapacity(capacity);
      });
    },
    [](IBRStrings *self) { return TextOfStrings(self, [](rtl::TStrings &list) { return list.CommaText(); }); },
    [](IBRStrings *self, const BRChar *value) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.SetCommaText(FromText(value)); });
    },
    [](IBRStrings *self) -> int32_t { return OnStrings(self, 0, [](rtl::TStrings &list) { return list.Count(); }); },
    [](IBRStrings *self) -> BRChar {
      // The detour through uint8_t keeps a character above 127 from being extended with its sign:
      // 0xE9 stays 0x00E9 and does not become 0xFFE9 where char is signed.
      return OnStrings(self, BRChar(0), [](rtl::TStrings &list) { return BRChar(uint8_t(list.Delimiter)); });
    },
    [](IBRStrings *self, BRChar value) {
      ActOnStrings(self, [=](rtl::TStrings &list) {
        // The list keeps its delimiter in one byte, so characters outside 1 to 127 are ignored and
        // not cut down to some other character.
        if (value > 0 && value < 128)
          list.Delimiter = char(value);
      });
    },
    [](IBRStrings *self) { return TextOfStrings(self, [](rtl::TStrings &list) { return list.DelimitedText(); }); },
    [](IBRStrings *self, const BRChar *value) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.SetDelimitedText(FromText(value)); });
    },
    [](IBRStrings *self, int32_t index) {
      return TextOfStrings(self, [=](rtl::TStrings &list) {
        // Called for its range check alone and its text is thrown away. A control's items raise
        // the index error there, which ends the operation before Names is asked. The slots below
        // do the same before they use an index.
        list.Get(index);
        return list.Names(index);
      });
    },
    [](IBRStrings *self, int32_t index) -> void * {
      return OnStrings(self, static_cast<void *>(nullptr), [=](rtl::TStrings &list) {
        list.Get(index);
        return list.GetObject(index);
      });
    },
    [](IBRStrings *self, int32_t index, void *object) {
      ActOnStrings(self, [=](rtl::TStrings &list) {
        list.Get(index);
        list.PutObject(index, object);
      });
    },
    [](IBRStrings *self, const BRChar *name) {
      return TextOfStrings(self, [&](rtl::TStrings &list) { return list.Values(FromText(name)); });
    },
    [](IBRStrings *self, const BRChar *name, const BRChar *value) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.SetValue(FromText(name), FromText(value)); });
    },
    [](IBRStrings *self, int32_t index) {
      return TextOfStrings(self, [=](rtl::TStrings &list) {
        list.Get(index);
        return list.ValueFromIndex(index);
      });
    },
    [](IBRStrings *self, int32_t index, const BRChar *value) {
      ActOnStrings(self, [&](rtl::TStrings &list) {
        // Checked first so that a bad index cannot change anything.
        list.Get(index);
        list.SetValueFromIndex(index, FromText(value));
      });
    },
    [](IBRStrings *self, int32_t index) {
      return TextOfStrings(self, [=](rtl::TStrings &list) { return list.Get(index); });
    },
    [](IBRStrings *self, int32_t index, const BRChar *s) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.Put(index, FromText(s)); });
    },
    [](IBRStrings *self) { return TextOfStrings(self, [](rtl::TStrings &list) { return list.Text(); }); },
    [](IBRStrings *self, const BRChar *value) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.SetText(FromText(value)); });
    },
    [](IBRStrings *self, const BRChar *s) -> int32_t {
      // The fallback is -1 because 0 is a valid position for the new line.
      return OnStrings(self, -1, [&](rtl::TStrings &list) { return list.Add(FromText(s)); });
    },
    [](IBRStrings *self, const BRChar *s, void *object) -> int32_t {
      // The object pointer is stored as it comes; it is the caller's own value and gets no
      // reference here.
      return OnStrings(self, -1, [&](rtl::TStrings &list) { return list.AddObject(FromText(s), object); });
    },
    // BeginUpdate and EndUpdate: every change shows at once.
    [](IBRStrings *) {},
    [](IBRStrings *self) { ActOnStrings(self, [](rtl::TStrings &list) { list.Clear(); }); },
    [](IBRStrings *self, int32_t index) { ActOnStrings(self, [=](rtl::TStrings &list) { list.Delete(index); }); },
    [](IBRStrings *) {},
    [](IBRStrings *self, int32_t index1, int32_t index2) {
      ActOnStrings(self, [=](rtl::TStrings &list) {
        // Both checked before anything changes.
        list.Get(index1);
        // Reading both positions first means that a bad second index is found while the list is
        // still in its old order.
        list.Get(index2);
        list.Exchange(index1, index2);
      });
    },
    [](IBRStrings *self, const BRChar *s) -> int32_t {
      return OnStrings(self, -1, [&](rtl::TStrings &list) { return list.IndexOf(FromText(s)); });
    },
    [](IBRStrings *self, const BRChar *name) -> int32_t {
      return OnStrings(self, -1, [&](rtl::TStrings &list) { return list.IndexOfName(FromText(name)); });
    },
    [](IBRStrings *self, void *object) -> int32_t {
      return OnStrings(self, -1, [=](rtl::TStrings &list) { return list.IndexOfObject(object); });
    },
    [](IBRStrings *self, int32_t index, const BRChar *s) {
      // The position may equal the count, which appends, as the check in the control's items
      // shows.
      ActOnStrings(self, [&](rtl::TStrings &list) { list.Insert(index, FromText(s)); });
    },
    [](IBRStrings *self, int32_t index, const BRChar *s, void *object) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.InsertObject(index, FromText(s), object); });
    },
    [](IBRStrings *self, const BRChar *fileName) {
      // A file that cannot be read raises an exception, which OnStrings turns into a line of the
      // output panel; the caller receives no error code.
      ActOnStrings(self, [&](rtl::TStrings &list) { list.LoadFromFile(FromText(fileName)); });
    },
    [](IBRStrings *self, int32_t curIndex, int32_t newIndex) {
      ActOnStrings(self, [=](rtl::TStrings &list) {
        // Both positions are checked before the move, so a bad target does not leave the line
        // already taken out.
        list.Get(curIndex);
        list.Get(newIndex);
        list.Move(curIndex, newIndex);
      });
    },
    [](IBRStrings *self, const BRChar *fileName) {
      ActOnStrings(self, [&](rtl::TStrings &list) { list.SaveToFile(FromText(fileName)); });
    }};
// Three base functions and 36 of the list. As with the typed controls this guards the number of
// slots and not their order.
static_assert(sizeof(IBRStringsVtbl) == (3 + 36) * sizeof(void *));

// A new object over a list of its own.
IBRStrings *NewOwnStrings(std::unique_ptr<rtl::TStringList> list) {
  // Items stays null, which marks the list as the object's own and spares it the search for a
  // control.
  auto *object = new TStringsObject;
  object->Base.Vtbl = &StringsTable;
  object->List = std::move(list);
  return &object->Base;
}
IBRStrings *NewItemStrings(const TDesignRef &ref) {
  auto *object = new TStringsObject;
  object->Base.Vtbl = &StringsTable;
  auto items = std::make_unique<TControlItems>(ref);
  // The plain pointer is taken before the ownership moves into List. Moving a unique_ptr leaves
  // the object where it is, so the pointer stays valid for as long as List holds it.
  object->Items = items.get();
  object->List = std::move(items);
  return &object->Base;
}

// Lists of values: each entry a value of the list's own, or none for an
// entry the count's growth made and nothing wrote since.

BRValue CopyValue(const BRValue *value) {
  // Makes a value independent of the caller's: a text gets its own block, an interface an extra
  // reference, and numbers are copied as they are. A null pointer gives an empty value. The result
  // belongs to the receiver, who ends it with BRValueClear.
  BRValue copy{};
  if (!value)
    return copy;
  // First copies all the bits and then replaces what cannot be shared. Without the branches below
  // the list and the caller would both free the same text or give up the same reference.
  copy = *value;
  if (value->Kind == BRAVEL_VALUE_TEXT)
    copy.Value.Text = NewText(FromText(value->Value.Text));
  else if (value->Kind == BRAVEL_VALUE_INTERFACE && value->Value.Interface)
    value->Value.Interface->Vtbl->AddRef(value->Value.Interface);
  return copy;
}
void CheckKind(const BRValue *value) {
  // Relies on the kinds being numbered without gaps from EMPTY to INTERFACE. A null value passes,
  // since CopyValue turns it into an empty one.
  if (value && (value->Kind < BRAVEL_VALUE_EMPTY || value->Kind > BRAVEL_VALUE_INTERFACE))
    throw rtl::Exception(rtl::Format("Invalid value kind (%d)", value->Kind));
}
bool IsNumber(const BRValue &value) { return value.Kind == BRAVEL_VALUE_INTEGER || value.Kind == BRAVEL_VALUE_FLOAT; }
double NumberOf(const BRValue &value) {
  // Must be called for numbers alone, as any kind but integer is read as the floating member;
  // SameValue asks IsNumber first.
  return value.Kind == BRAVEL_VALUE_INTEGER ? double(value.Value.Integer) : value.Value.Float;
}
bool SameValue(const BRValue &a, const BRValue &b) {
  // Integers and floating numbers compare by value, so 2 equals 2.0. Two integers are compared as
  // integers, because as doubles large neighbours such as 9007199254740992 and 9007199254740993
  // would become equal.
  if (IsNumber(a) && IsNumber(b))
    return (a.Kind == b.Kind && a.Kind == BRAVEL_VALUE_INTEGER) ? a.Value.Integer == b.Value.Integer
                                                               : NumberOf(a) == NumberOf(b);
  if (a.Kind != b.Kind)
    return false;
  switch (a.Kind) {
  case BRAVEL_VALUE_BOOLEAN:
    // Any value other than 0 is true, so a Boolean stored as 1 equals one stored as 2.
    return (a.Value.Boolean != 0) == (b.Value.Boolean != 0);
  case BRAVEL_VALUE_TEXT:
    // Texts are compared by their contents, as each entry has its own block and the addresses
    // always differ. Interfaces below are compared by address.
    return FromText(a.Value.Text) == FromText(b.Value.Text);
  case BRAVEL_VALUE_INTERFACE:
    return a.Value.Interface == b.Value.Interface;
  default:
    // Two values of the same kind without contents to compare, such as two empty ones, are equal.
    return true;
  }
}

// A list entry's own value; one that cannot be placed is freed with its
// text and its reference.
struct TValueFree {
  void operator()(BRValue *value) const {
    // The value's contents go first: delete alone frees the struct and would leave its text or its
    // interface reference behind.
    BRValueClear(value);
    delete value;
  }
};
using TOwnedValue = std::unique_ptr<BRValue, TValueFree>;
TOwnedValue OwnedCopy(const BRValue *value) {
  // Checked before the copy, so that a value with an unknown kind is refused while there is
  // nothing yet to free.
  CheckKind(value);
  return TOwnedValue(new BRValue(CopyValue(value)));
}

class TValueList final : public rtl::TList {
public:
  // Must be done here and not left to the base class: by the time the base destructor runs, Notify
  // no longer reaches this class and the entries' texts and references would leak.
  ~TValueList() override { Clear(); }
  // May answer null: growing the count makes places that nothing has been written to, and readers
  // treat such a place as an empty value.
  BRValue *At(int index) const { return static_cast<BRValue *>(Get(index)); }
  // Each takes the copy; freed when it cannot be placed.
  void PutCopy(int index, const BRValue *value) {
    TOwnedValue copy = OwnedCopy(value);
    // The copy stays owned by the unique_ptr until the list has taken it. If Put raises an
    // exception the copy is freed on the way out, and release afterwards keeps it from being freed
    // twice.
    Put(index, copy.get());
    copy.release();
  }
  int AddCopy(const BRValue *value) {
    TOwnedValue copy = OwnedCopy(value);
    const int index = Add(copy.get());
    copy.release();
    return index;
  }
  void InsertCopy(int index, const BRValue *value) {
    TOwnedValue copy = OwnedCopy(value);
    Insert(index, copy.get());
    copy.release();
  }
  int Find(const BRValue *item) const {
    // Stands in for both an unwritten entry and a null argument, so searching for an empty value
    // finds the first unwritten place. The answer is the first match or -1.
    const BRValue empty{};
    for (int i = 0; i < Count(); ++i)
      if (SameValue(At(i) ? *At(i) : empty, item ? *item : empty))
        return i;
    return -1;
  }

protected:
  void Notify(void *item, rtl::TListNotification action) override {
    // The entry is freed just when the list reports it as deleted. With any other action the
    // pointer may still be in use, so its value must stay.
    if (action != rtl::TListNotification::lnDeleted)
      return;
    auto *value = static_cast<BRValue *>(item);
    BRValueClear(value);
    delete value;
  }
};

struct TListObject : TObject<IBRList> {
  // Held by value, so freeing the object with its last Release destroys the list and with it the
  // entries.
  TValueList List;
};
TValueList &ValuesOf(IBRList *self) { return reinterpret_cast<TListObject *>(self)->List; }
// The list's answer, fallback when it fails: the failure is reported and
// crosses no table's boundary.
template <class R, class F> R OnValues(IBRList *self, R fallback, F answer) {
  // The counterpart of OnStrings for lists of values. The list is part of the object, so there is
  // no case without one and just exceptions lead to the fallback.
  try {
    return answer(ValuesOf(self));
  } catch (const std::exception &error) {
    ReportFailure(error.what());
    return fallback;
  }
}
// Supplies the result OnValues expects for an action that has none.
template <class F> void ActOnValues(IBRList *self, F act) {
  OnValues(self, 0, [&](TValueList &list) {
    act(list);
    return 0;
  });
}
BRValue ValueAt(IBRList *self, int index) {
  // The caller receives a copy with its own text or reference and has to clear it; the entry in
  // the list is not affected. A failure answers an empty value.
  return OnValues(self, BRValue{}, [=](TValueList &list) { return CopyValue(list.At(index)); });
}

// Values go in and come out as copies, so neither side ever holds the other's text. Slots that may
// raise an exception are wrapped in OnValues or ActOnValues; counting and searching go to the list
// directly.
const IBRListVtbl ListTable = {
    QueryOnly<IBRList, &IID_IBRList>,
    AddRef<IBRList>,
    ReleaseAs<TListObject, IBRList>,
    [](IBRList *) {},
    [](IBRList *self) -> int32_t { return ValuesOf(self).Count(); },
    [](IBRList *self, int32_t count) { ActOnValues(self, [=](TValueList &list) { list.SetCount(count); }); },
    [](IBRList *self, int32_t index) { return ValueAt(self, index); },
    [](IBRList *self, int32_t index, const BRValue *value) {
      // PutCopy makes the copy, so the caller keeps its own value and still has to clear it.
      ActOnValues(self, [=](TValueList &list) { list.PutCopy(index, value); });
    },
    [](IBRList *self, const BRValue *item) -> int32_t {
      return OnValues(self, -1, [=](TValueList &list) { return list.AddCopy(item); });
    },
    [](IBRList *self) { ActOnValues(self, [](TValueList &list) { list.Clear(); }); },
    [](IBRList *self, int32_t index) { ActOnValues(self, [=](TValueList &list) { list.Delete(index); }); },
    [](IBRList *self, int32_t index1, int32_t index2) {
      ActOnValues(self, [=](TValueList &list) { list.Exchange(index1, index2); });
    },
    [](IBRList *self) { return ValueAt(self, 0); },
    [](IBRList *self, const BRValue *item) -> int32_t { return ValuesOf(self).Find(item); },
    [](IBRList *self, int32_t index, const BRValue *item) {
      ActOnValues(self, [=](TValueList &list) { list.InsertCopy(index, item); });
    },
    [](IBRList *self) { return ValueAt(self, ValuesOf(self).Count() - 1); },
    [](IBRList *self, int32_t curIndex, int32_t newIndex) {
      ActOnValues(self, [=](TValueList &list) { list.Move(curIndex, newIndex); });
    },
    [](IBRList *self, const BRValue *item) -> int32_t {
      TValueList &list = ValuesOf(self);
      // Removes the first equal entry and answers where it stood, or -1 when there is none. With
      // the entries 2, "a", 2.0 a request to remove 2.0 deletes index 0, as the two numbers are
      // equal.
      const int index = list.Find(item);
      if (index >= 0)
        list.Delete(index);
      return index;
    },
    [](IBRList *self) { ValuesOf(self).Pack(); }};
// Three base functions and 16 of the list; a slot added to the interface without one here stops
// the build.
static_assert(sizeof(IBRListVtbl) == (3 + 16) * sizeof(void *));

// The same function serves each call of the class object, so lists are independent of one another
// and of the class object that made them.
IBRList *NewList() {
  auto *object = new TListObject;
  object->Base.Vtbl = &ListTable;
  return &object->Base;
}

// The class objects of lists.
template <class I> uint32_t ReleaseClass(I *self) { return ReleaseAs<TObject<I>>(self); }
// The class object does nothing but create lists. A list it has made keeps its own count, so the
// class object may be released before the list.
const ITListVtbl ListClassTable = {QueryOnly<ITList, &IID_ITList>, AddRef<ITList>, ReleaseClass<ITList>,
                                   [](ITList *) { return NewList(); }};
// Makes lists of the object's own. A control's items come from the Items slot of that control and
// never from here.
const ITStringListVtbl StringListClassTable = {
    QueryOnly<ITStringList, &IID_ITStringList>, AddRef<ITStringList>, ReleaseClass<ITStringList>,
    [](ITStringList *) { return NewOwnStrings(std::make_unique<rtl::TStringList>()); }};

// Forms: the open design of an item. A form's or report's document answers
// its data source, filter and parameters and its column values; the record
// and layout values and the view mode are a form's alone. What a document
// lacks (a page has none of them, a report no record or layout values)
// answers 0 or NULL, and its writes change nothing.

designers::gui::TDesignedFormDesignerFrame *FormFrame(IBRForm *self) { return FrameOf(RefOf(self).Item); }
// Null both for a closed design and for one whose frame has no web document, and the value and
// text slots then answer 0 or null.
designers::TWebDocument *FormDocument(IBRForm *self) {
  designers::gui::TDesignedFormDesignerFrame *frame = FormFrame(self);
  return frame ? frame->WebDocument() : nullptr;
}

// The document's integer values in the table's order (ColumnCount ...
// ContentLayout): Boolean values 0 or 1, enumerations their ordinals.
// Set answers false when the document has no such value (it is no D) or
// the value is none of its type. The column size, whether the column
// follows the detail band and the view mode are written through the
// document's writers that act on the design (a column size of its own
// leaves the detail band's, the view mode lays the bands out); the
// others are stored.
struct TDocumentValue {
  // Answers 0 as well when the document is not of the type that has the value, so a report's
  // ViewMode reads as 0.
  int32_t (*Get)(designers::TWebDocument &);
  // The result tells whether the setter was called, not whether anything changed; SetFormValue
  // finds that out by reading the value again.
  bool (*Set)(designers::TWebDocument &, int32_t);
};
// Builds a row for a value of the document type D from its getter and setter. Both lambdas test
// the document's type, so rows for TWebForm and for TWebDocument can stand in one array. The
// number is passed to the setter without a range check of its own.
template <class D, auto Get, auto Set> constexpr TDocumentValue Number() {
  return {[](designers::TWebDocument &document) -> int32_t {
            D *of = dynamic_cast<D *>(&document);
            return of ? int32_t((of->*Get)()) : 0;
          },
          [](designers::TWebDocument &document, int32_t value) {
            D *of = dynamic_cast<D *>(&document);
            if (!of)
              return false;
            (of->*Set)(value);
            return true;
          }};
}
// An enumeration's values run from 0 up to Last, its last one (a value
// appended to the type moves Last below).
template <class D, auto Last, auto Get, auto Set> constexpr TDocumentValue Ordinal() {
  return {[](designers::TWebDocument &document) -> int32_t {
            D *of = dynamic_cast<D *>(&document);
            return of ? int32_t((of->*Get)()) : 0;
          },
          [](designers::TWebDocument &document, int32_t value) {
            D *of = dynamic_cast<D *>(&document);
            // Refuses numbers outside the enumeration before the cast, so the document never holds
            // an ordinal without a name. The write then counts as not done and the design is not
            // marked as modified.
            if (!of || value < 0 || value > int32_t(Last))
              return false;
            (of->*Set)(decltype(Last)(value));
            return true;
          }};
}
using designers::TWebDocument;
using designers::TWebForm;
// The position in this array is the N of FormValue and SetFormValue and also the index in the
// interface's arrays: 0 is ColumnCount, 5 ColumnLayout, 10 ViewMode and 11 ContentLayout. Moving a
// row would silently redirect the caller's index to another value.
constexpr TDocumentValue DocumentValues[] = {
    Number<TWebDocument, &TWebDocument::ColumnCount, &TWebDocument::SetColumnCount>(),
    Number<TWebDocument, &TWebDocument::RowSpacing, &TWebDocument::SetRowSpacing>(),
    Number<TWebDocument, &TWebDocument::ColumnSpacing, &TWebDocument::SetColumnSpacing>(),
    Number<TWebDocument, &TWebDocument::ColumnWidth, &TWebDocument::SetColumnWidth>(),
    Number<TWebDocument, &TWebDocument::ColumnHeight, &TWebDocument::SetColumnHeight>(),
    Ordinal<TWebDocument, designers::TDocumentColumnLayout::clAcrossThenDown, &TWebDocument::ColumnLayout,
            &TWebDocument::SetColumnLayout>(),
    Number<TWebDocument, &TWebDocument::ColumnSameAsDetail, &TWebDocument::SetColumnSameAsDetail>(),
    Ordinal<TWebDocument, designers::TDocumentGroupKeepTogether::rktPerPage, &TWebDocument::GroupKeepTogether,
            &TWebDocument::SetGroupKeepTogether>(),
    Number<TWebForm, &TWebForm::MaxRecordsPerGroup, &TWebForm::SetMaxRecordsPerGroup>(),
    Number<TWebForm, &TWebForm::MaxRecordsPerPage, &TWebForm::SetMaxRecordsPerPage>(),
    Ordinal<TWebForm, designers::TPageViewMode::vmContinuousEditable, &TWebForm::ViewMode, &TWebForm::SetViewMode>(),
    Ordinal<TWebForm, designers::TContentLayout::clFlow, &TWebForm::ContentLayout, &TWebForm::SetContentLayout>(),
};
// Catches a row added on one side alone; a changed order is not noticed here.
static_assert(std::size(DocumentValues) == std::size(IBRFormVtbl{}.GetColumnValue));

// The document's texts: data source, SQL filter and parameters (a form's
// and a report's parameters are the item's: the document reads them
// empty and lets writes go).
struct TDocumentText {
  // The getters go through small functions and not member pointers, so that each row has the same
  // signature whatever the document's method returns.
  std::string (*Get)(const TWebDocument &);
  void (*Set)(TWebDocument &, const std::string &);
};
// Index 0 is the data source, 1 the SQL filter and 2 the parameters; FormText and SetFormText use
// these numbers.
const TDocumentText DocumentTexts[] = {
    {[](const TWebDocument &d) { return d.DataSource(); },
     [](TWebDocument &d, const std::string &v) { d.SetDataSource(v); }},
    {[](const TWebDocument &d) { return d.SQLFilter(); },
     [](TWebDocument &d, const std::string &v) { d.SetSQLFilter(v); }},
    {[](const TWebDocument &d) { return d.Parameters(); },
     [](TWebDocument &d, const std::string &v) { d.SetParameters(v); }},
};

// A write that changed the document tells its designer, as the object
// inspector's do: the design is modified.
void DocumentChanged(IBRForm *self) {
  // The document itself does not tell the designer here, so each write slot calls this after a
  // real change. If the design has been closed in between there is nobody to tell.
  if (designers::gui::TDesignedFormDesignerFrame *frame = FormFrame(self))
    frame->Designer().Modified();
}

// N is fixed at compile time because a table slot has no argument for it: twelve instances give
// twelve functions, one for each index.
template <int N> int32_t FormValue(IBRForm *self) {
  TWebDocument *document = FormDocument(self);
  return document ? DocumentValues[N].Get(*document) : 0;
}
template <int N> void SetFormValue(IBRForm *self, int32_t value) {
  TWebDocument *document = FormDocument(self);
  if (!document)
    return;
  // The value is read before and after the write, and the design is marked just when the two
  // differ. Writing a column count of 2 over 2 therefore leaves the design unmodified, and so does
  // a write that the document does not take.
  const int32_t before = DocumentValues[N].Get(*document);
  if (DocumentValues[N].Set(*document, value) && DocumentValues[N].Get(*document) != before)
    DocumentChanged(self);
}
template <int N> BRChar *FormText(IBRForm *self) {
  TWebDocument *document = FormDocument(self);
  return document ? NewText(DocumentTexts[N].Get(*document)) : nullptr;
}
template <int N> void SetFormText(IBRForm *self, const BRChar *value) {
  TWebDocument *document = FormDocument(self);
  if (!document)
    return;
  // Copied before the write for the comparison afterwards. This also covers a document that lets
  // the write go, as its text reads the same both times.
  const std::string before = DocumentTexts[N].Get(*document);
  DocumentTexts[N].Set(*document, FromText(value));
  if (DocumentTexts[N].Get(*document) != before)
    DocumentChanged(self);
}
// The surface has no position of its own (the frame places it): Left and
// Top answer 0 and their writes change nothing.
template <int N> int32_t NoFormValue(IBRForm *) { return 0; }
template <int N> void NoFormWrite(IBRForm *, int32_t) {}
// The content size as the surface's size grip changes it: a banded
// document's last band takes a new height, another surface its new size.
// Values below 1 are no size and change nothing.
template <bool Width> void SetFormSize(IBRForm *self, int32_t value) {
  designers::gui::TDesignedFormDesignerFrame *frame = FormFrame(self);
  if (!frame || value < 1)
    return;
  // One side takes the new value and the other keeps its present one. With a content of 800 by
  // 600, setting the height to 700 asks for 800 by 700.
  const int32_t width = Width ? value : frame->ContentWidth();
  const int32_t height = Width ? frame->ContentHeight() : value;
  // The same size again is no change and must not mark the design as modified.
  if (width == frame->ContentWidth() && height == frame->ContentHeight())
    return;
  // A banded document gets its height from its bands, so the change goes through the bottom edge
  // of the band layout; a surface without bands takes the size directly.
  if (frame->Bands())
    frame->ResizeBandsTo(designers::seBottom, width, height);
  else
    frame->Surface().SetContentSize(width, height);
  DocumentChanged(self);
}

// The entries follow IBRFormVtbl, including its two arrays, where the position of an instance is
// the index a caller uses. Frame, document and surface are found again in each slot, so a form
// object whose design has been closed answers zeros and nulls, with 1.0 for the zoom.
const IBRFormVtbl FormTable = {
    [](IBRForm *self, const BRGUID *iid, void **result) -> int32_t {
      if (Same(iid, IID_IUnknown) || Same(iid, IID_IBRForm)) {
        AddRef(self);
        *result = self;
        return 0;
      }
      // The container it answers has an empty path and so stands for the design root. This is the
      // way from a form to its controls.
      if (Same(iid, IID_IBRContainer) && FormFrame(self)) {
        *result = NewContainer(TDesignRef{RefOf(self).Item, {}});
        return 0;
      }
      return NoInterface(result);
    },
    AddRef<IBRForm>,
    ReleaseDesign<IBRForm>,
    NoFormValue<0>,
    NoFormValue<1>,
    [](IBRForm *self) -> int32_t { return FormFrame(self) ? FormFrame(self)->ContentWidth() : 0; },
    [](IBRForm *self) -> int32_t { return FormFrame(self) ? FormFrame(self)->ContentHeight() : 0; },
    [](IBRForm *self) -> double { return FormFrame(self) ? FormFrame(self)->Surface().ZoomFactor() : 1.0; },
    FormText<0>,
    FormText<1>,
    FormText<2>,
    {FormValue<0>, FormValue<1>, FormValue<2>, FormValue<3>, FormValue<4>, FormValue<5>, FormValue<6>, FormValue<7>,
     FormValue<8>, FormValue<9>, FormValue<10>, FormValue<11>},
    NoFormWrite<0>,
    NoFormWrite<1>,
    SetFormSize<true>,
    SetFormSize<false>,
    [](IBRForm *self, double zoom) {
      if (FormFrame(self))
        FormFrame(self)->Surface().SetZoomFactor(zoom);
    },
    SetFormText<0>,
    SetFormText<1>,
    SetFormText<2>,
    {SetFormValue<0>, SetFormValue<1>, SetFormValue<2>, SetFormValue<3>, SetFormValue<4>, SetFormValue<5>,
     SetFormValue<6>, SetFormValue<7>, SetFormValue<8>, SetFormValue<9>, SetFormValue<10>, SetFormValue<11>}};

IBRForm *NewForm(const std::string &item) {
  // A form object exists just for an item whose designer is open at this moment; otherwise the
  // answer is null, which QueryItem turns into "no interface".
  return FrameOf(item) ? NewDesignObject<IBRForm>(FormTable, TDesignRef{item, {}}) : nullptr;
}

// Items.

struct TItemObject : TObject<IBRProjectItem> {
  // Recorded when the object was made and used for the marker queries; the item found later is not
  // compared with it here.
  project::TItemKind Kind;
  // The key for finding the item again. After a rename the object finds nothing under the old
  // name.
  std::string Name;
};
// Names the full type, as the object owns a string that a plain TObject release would not free.
constexpr auto ReleaseItem = ReleaseAs<TItemObject, IBRProjectItem>;
project::TBRProjectItem *ItemOf(IBRProjectItem *self) {
  auto *object = reinterpret_cast<TItemObject *>(self);
  project::TBRProject *project = OpenProject();
  if (!project)
    return nullptr;
  // The project is an item too, but it is recognised by its kind and not searched for by name.
  if (object->Kind == project::ikProject)
    return project;
  return project->FindItem(object->Name);
}
// A table's or query's fields in the project's database as name=value
// pairs: each field under its name, its server-code type under
// "_BravelType_" and its name, and the field that identifies a record
// under "_UIDFieldName_" (a BRN$GUID field, else a table's first
// primary-key field). Empty when the database cannot describe the item.
std::unique_ptr<rtl::TStringList> PortAndFieldNames(project::TBRProject &project, project::TBRProjectItem &item) {
  // Created first, so that each way out, including the one without a database, answers a list and
  // never null.
  auto names = std::make_unique<rtl::TStringList>();
  database::TDatabase *database = project.AppDatabase();
  if (!database)
    return names;
  // A field Price gives two lines, Price=Price and _BravelType_Price with the type name the
  // database reports for it.
  const auto add = [&](database::TDBFieldDefinition &field) {
    names->SetValue(field.Name, field.Name);
    names->SetValue("_BravelType_" + field.Name, database->GetPascalTypeName(&field));
    // Recorded while the fields are read, so that the search for a primary key below can see that
    // an identifying field has been found already.
    if (rtl::SameText(field.Name, "BRN$GUID"))
      names->SetValue("_UIDFieldName_", field.Name);
  };
  try {
    if (item.Kind == project::ikTable) {
      database::TDBTableDefinition table(database, item.GetName());
      database->LoadTableDefinition(table, false, false);
      for (database::TDBFieldDefinition *field : table.Fields)
        if (field)
          add(*field);
      const database::TDBIndexDefinition *key = table.GetPrimaryKeyIndex();
      // The key is used just when no BRN$GUID field was found. Of a key with several fields the
      // first alone is recorded.
      if (names->Values("_UIDFieldName_").empty() && key && !key->Fields.empty() && key->Fields.front())
        names->SetValue("_UIDFieldName_", key->Fields.front()->Name);
    } else if (item.Kind == project::ikQuery) {
      // Queries have no primary key to fall back on, so without a BRN$GUID field the list carries
      // no _UIDFieldName_ line.
      database::TDBQueryDefinition query(database, item.GetName());
      database->LoadQueryDefinition(query, true);
      for (database::TDBFieldDefinition *field : query.Fields)
        if (field)
          add(*field);
    }
  } catch (const std::exception &error) {
    ReportFailure(error.what());
    // A failure halfway would leave part of the fields in the list, and the caller could not tell
    // that from a complete description. It receives an empty list and the reason goes to the
    // output panel.
    names->Clear();
  }
  return names;
}

struct TDatabaseItemObject : TObject<IBRDatabaseItem> {
  // Kept so that the object can tell whether the name still belongs to an item of the same kind.
  project::TItemKind Kind;
  std::string Name;
};
// Declared ahead because the database item answers an item object, whose table in turn creates
// database items.
IBRProjectItem *NewItem(project::TItemKind kind, std::string name);
const IBRDatabaseItemVtbl DatabaseItemTable = {
    [](IBRDatabaseItem *self, const BRGUID *iid, void **result) -> int32_t {
      auto *object = reinterpret_cast<TDatabaseItemObject *>(self);
      if (Same(iid, IID_IUnknown) || Same(iid, IID_IBRDatabaseItem)) {
        AddRef(self);
        *result = self;
        return 0;
      }
      // The item object answers for the item and its kind's marker.
      bool item = Same(iid, IID_IBRProjectItem);
      for (const TKindInterface &kind : KindInterfaces)
        item = item || (kind.Kind == object->Kind && Same(iid, kind.Iid));
      if (!item)
        return NoInterface(result);
      *result = NewItem(object->Kind, object->Name);
      return 0;
    },
    AddRef<IBRDatabaseItem>,
    ReleaseAs<TDatabaseItemObject, IBRDatabaseItem>,
    [](IBRDatabaseItem *self) -> IBRStrings * {
      auto *object = reinterpret_cast<TDatabaseItemObject *>(self);
      project::TBRProject *project = OpenProject();
      project::TBRProjectItem *item = project ? project->FindItem(object->Name) : nullptr;
      // The item may have been deleted and its name given to another kind since; describing that
      // one would mislead the caller, so the answer is null.
      if (!item || item->Kind != object->Kind)
        return nullptr;
      return NewOwnStrings(PortAndFieldNames(*project, *item));
    }};

int32_t QueryItem(IBRProjectItem *self, const BRGUID *iid, void **result) {
  auto *object = reinterpret_cast<TItemObject *>(self);
  // Collects the interfaces this very object answers. The two that need an object of another type
  // are handled afterwards, each guarded by known.
  bool known = Same(iid, IID_IUnknown) || Same(iid, IID_IBRProjectItem);
  for (const TKindInterface &kind : KindInterfaces)
    known = known || (kind.Kind == object->Kind && Same(iid, kind.Iid));
  // Offered just for tables and queries that still exist in the open project.
  if (!known && Same(iid, IID_IBRDatabaseItem) && (object->Kind == project::ikTable || object->Kind == project::ikQuery) &&
      ItemOf(self)) {
    auto *database = new TDatabaseItemObject;
    database->Base.Vtbl = &DatabaseItemTable;
    database->Kind = object->Kind;
    database->Name = object->Name;
    *result = &database->Base;
    return 0;
  }
  // Works just while the item's designer is open: NewForm answers null otherwise, and the query
  // then fails like one for an unknown interface.
  if (!known && Same(iid, IID_IBRForm) && ItemOf(self)) {
    *result = NewForm(object->Name);
    return *result ? 0 : NoInterface(result);
  }
  if (!known) {
    if (result)
      *result = nullptr;
    return BRAVEL_E_NOINTERFACE;
  }
  AddRef(self);
  *result = self;
  return 0;
}
// Checks that the item still exists and then answers the recorded kind; 10 is the answer without
// an item.
int32_t ItemKind(IBRProjectItem *self) { return ItemOf(self) ? reinterpret_cast<TItemObject *>(self)->Kind : 10; }
// Null when the item is gone.
BRChar *ItemPackage(IBRProjectItem *self) {
  project::TBRProjectItem *item = ItemOf(self);
  return item ? NewText(item->PackageID) : nullptr;
}
// Answers the name as the item itself spells it, which may differ from the one this object was
// asked for.
BRChar *ItemName(IBRProjectItem *self) {
  project::TBRProjectItem *item = ItemOf(self);
  return item ? NewText(item->GetName()) : nullptr;
}
// The item's answer, 0 without the item; nothing crosses the table's
// boundary as an exception.
template <class F> int32_t OnItem(IBRProjectItem *self, F answer) {
  // Shared by the plain answers and the actions below. An item that is gone and an operation that
  // failed both answer 0, but the second also leaves a line in the output panel.
  project::TBRProjectItem *item = ItemOf(self);
  if (!item)
    return 0;
  try {
    return answer(*item);
  } catch (const std::exception &error) {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(error.what());
    return 0;
  }
}
// The function is a template argument, so each instance is a plain function with the signature of
// a slot and the helpers below need to know nothing about the table.
template <int32_t (*Answer)(project::TBRProjectItem &)> int32_t ItemAnswer(IBRProjectItem *self) {
  return OnItem(self, Answer);
}
template <void (*Act)(project::TBRProjectItem &)> void ItemAction(IBRProjectItem *self) {
  // An action has no result of its own; the 0 satisfies OnItem and is dropped. Failures show in
  // the output panel alone.
  OnItem(self, [](project::TBRProjectItem &item) {
    Act(item);
    return 0;
  });
}
int32_t EditorMode(project::TBRProjectItem &item) { return item.EditorView; }
int32_t EditorOpen(project::TBRProjectItem &item) { return item.HasEditor(); }
// The Boolean result becomes 0 or 1; a save that ends in an exception reads as 0 as well.
int32_t Saved(project::TBRProjectItem &item) { return item.Save(); }
int32_t Loose(project::TBRProjectItem &item) { return item.IsLooseFile(); }
int32_t BrowserCode(project::TBRProjectItem &item) { return item.HasBrowserCode(); }
int32_t ServerCode(project::TBRProjectItem &item) { return item.HasServerCode(); }
int32_t Language(project::TBRProjectItem &item) { return item.GetCodeLanguage(); }
// Opened without tab options; closed asked to discard a new item unsaved.
void OpenEditor(project::TBRProjectItem &item) { item.Open(false, 0); }
void CloseEditor(project::TBRProjectItem &item) { item.Close(true); }
void Reload(project::TBRProjectItem &item) { item.Reload(); }
// The order is that of IBRProjectItemVtbl. The many instances of ItemAnswer share one signature,
// so a swapped pair would compile and answer the wrong question.
const IBRProjectItemVtbl ItemTable = {QueryItem,
                                      AddRef<IBRProjectItem>,
                                      ReleaseItem,
                                      ItemKind,
                                      ItemAnswer<EditorMode>,
                                      ItemPackage,
                                      ItemAction<OpenEditor>,
                                      ItemAction<CloseEditor>,
                                      ItemAnswer<EditorOpen>,
                                      ItemAnswer<Saved>,
                                      ItemAction<Reload>,
                                      ItemAnswer<Loose>,
                                      ItemAnswer<BrowserCode>,
                                      ItemAnswer<ServerCode>,
                                      ItemName,
                                      ItemAnswer<Language>};

// Records the item without checking that it exists, so the callers look it up first. The kind
// ikProject stands for the project itself.
IBRProjectItem *NewItem(project::TItemKind kind, std::string name) {
  auto *object = new TItemObject;
  object->Base.Vtbl = &ItemTable;
  object->Kind = kind;
  object->Name = std::move(name);
  return &object->Base;
}

// Folders.

struct TFoldersObject : TObject<IBRProjectFolders> {};
// The object holds no project. Its folders are those of whichever project is open at the time of
// the call.
int32_t QueryFolders(IBRProjectFolders *self, const BRGUID *iid, void **result) {
  if (!Same(iid, IID_IUnknown) && !Same(iid, IID_IBRProjectFolders)) {
    *result = nullptr;
    return BRAVEL_E_NOINTERFACE;
  }
  AddRef(self);
  *result = self;
  return 0;
}
constexpr auto ReleaseFolders = ReleaseAs<TFoldersObject, IBRProjectFolders>;
// A folder of the open project, by what the project names.
template <std::string (*Folder)(const project::TBRProject &)> BRChar *ProjectFolder(IBRProjectFolders *) {
  // Without an open project the answer is null, the same as for a folder that is not offered.
  project::TBRProject *project = OpenProject();
  return project ? NewText(Folder(*project)) : nullptr;
}
std::string Root(const project::TBRProject &p) { return p.Files().ProjectFolder(); }
std::string Build(const project::TBRProject &p) { return p.Files().BuildFolder(true); }
std::string Deployment(const project::TBRProject &p) { return p.Files().DeploymentFolder(true); }
std::string Cache(const project::TBRProject &p) { return p.Files().CacheFolder(true); }
std::string Public(const project::TBRProject &p) { return p.GetPublicFolder(true); }
std::string Languages(const project::TBRProject &p) { return p.Files().LanguagesFolder(true); }
std::string Packages(const project::TBRProject &p) { return p.Files().PackagesFolder(true); }
std::string Resources(const project::TBRProject &p) { return p.GetResourceFolder(true); }
std::string Theme(const project::TBRProject &p) { return p.GetThemeFolder(true); }
// Fills the places of folders that are not offered, so that the others keep their index in the
// array.
BRChar *NoFolder(IBRProjectFolders *) { return nullptr; }
// The folder's number in the interface is its position in the inner array: Root is 0, Languages 6,
// Packages 9, Resources 10 and Theme 12. Of the 15 places nine answer a path.
const IBRProjectFoldersVtbl FoldersTable = {QueryFolders,
                                            AddRef<IBRProjectFolders>,
                                            ReleaseFolders,
                                            {ProjectFolder<Root>, ProjectFolder<Build>, ProjectFolder<Deployment>,
                                             ProjectFolder<Cache>, ProjectFolder<Public>, NoFolder,
                                             ProjectFolder<Languages>, NoFolder, NoFolder, ProjectFolder<Packages>,
                                             ProjectFolder<Resources>, NoFolder, ProjectFolder<Theme>, NoFolder,
                                             NoFolder}};

// The project: it answers IBRProjectItem as well, through an item object
// of its own.

struct TProjectObject : TObject<IBRProject> {};
// The project object carries no name or pointer, so after another project has been opened an old
// object speaks for the new one.
int32_t QueryProject(IBRProject *self, const BRGUID *iid, void **result) {
  if (Same(iid, IID_IUnknown) || Same(iid, IID_IBRProject)) {
    AddRef(self);
    *result = self;
    return 0;
  }
  // The item interface has a different table and so needs an object of its own, marked with the
  // kind ikProject, by which ItemOf recognises the project.
  if (Same(iid, IID_IBRProjectItem) && OpenProject()) {
    *result = NewItem(project::ikProject, OpenProject()->GetName());
    return 0;
  }
  *result = nullptr;
  return BRAVEL_E_NOINTERFACE;
}
constexpr auto ReleaseProject = ReleaseAs<TProjectObject, IBRProject>;
// One instance for each kind. The list is chosen by ItemListIndex, so the kind's own number is not
// used as an index directly.
template <project::TItemKind K> int32_t Count(IBRProject *) {
  project::TBRProject *project = OpenProject();
  return project ? project->ItemList(project::ItemListIndex(K)).Count() : 0;
}
template <project::TItemKind K> IBRProjectItem *Item(IBRProject *, int32_t index) {
  project::TBRProject *project = OpenProject();
  // Checked against the list as it is now. A caller that counts first and then asks by index can
  // receive null if an item is removed in between.
  if (!project || index < 0 || index >= project->ItemList(project::ItemListIndex(K)).Count())
    return nullptr;
  // The object keeps the name and not the index, so it stays with its item when others are added
  // or removed.
  return NewItem(K, project->ItemList(project::ItemListIndex(K)).GetItem(index)->GetName());
}
IBRProjectItem *FindItem(IBRProject *, const BRChar *name, int32_t withProject) {
  project::TBRProject *project = OpenProject();
  project::TBRProjectItem *item = project ? project->FindItem(FromText(name), withProject != 0) : nullptr;
  // Items of the generic kind, and kinds from ikNone upwards, are treated as not found.
  if (!item || item->Kind >= project::ikNone || item->Kind == project::ikGeneric)
    return nullptr;
  return NewItem(project::TItemKind(item->Kind), item->GetName());
}
// Created even without an open project; its folders then answer null until there is one.
IBRProjectFolders *Folders(IBRProject *) {
  auto *object = new TFoldersObject;
  object->Base.Vtbl = &FoldersTable;
  return &object->Base;
}
// The counting functions come first and then the item functions, both in the same order of kinds:
// table, query, report, form, page, module, web method, widget.
const IBRProjectVtbl ProjectTable = {
    QueryProject,           AddRef<IBRProject>,      ReleaseProject,          Count<project::ikTable>,
    Count<project::ikQuery>, Count<project::ikReport>, Count<project::ikForm>, Count<project::ikPage>,
    Count<project::ikModule>, Count<project::ikWebMethod>, Count<project::ikWidget>, Item<project::ikTable>,
    Item<project::ikQuery>,  Item<project::ikReport>,  Item<project::ikForm>,  Item<project::ikPage>,
    Item<project::ikModule>, Item<project::ikWebMethod>, Item<project::ikWidget>, FindItem,
    Folders};

// A package's settings in the project's own record.

struct TSettingsObject : TObject<IBRPackageSettings> {
  // Serves as the section name in the record's header, so each package reads and writes under its
  // own identifier.
  std::string PackageID;
  // Counts the open begin calls of this object. The record is checked out when it leaves 0 and
  // checked in when it returns to 0.
  int32_t Nesting = 0;
};
TSettingsObject &SettingsOf(IBRPackageSettings *self) { return *reinterpret_cast<TSettingsObject *>(self); }
// The project's record, nullptr without a project.
project::TBRProjectItemData *ProjectRecord() {
  // Fetched on each call, as the project may be closed between the begin and the end of an update.
  project::TBRProject *project = OpenProject();
  return project && project->Data ? project->Data.get() : nullptr;
}
void EndSettingsWrite(TSettingsObject &settings) {
  project::TBRProjectItemData *record = ProjectRecord();
  // An end without a matching begin is ignored. Without a project the count is left as it is,
  // because there is no record to check in.
  if (!record || settings.Nesting == 0)
    return;
  // Inner pairs just count: begin, begin, end, end runs through 1, 2, 1, 0, and the record is
  // checked in at the last step.
  if (--settings.Nesting > 0)
    return;
  try {
    // The count is already 0 here, so if the check-in fails the object is ready for a new begin;
    // the failure is reported and not repeated.
    record->CheckIn(false);
    shell::InvalidateSystemCatalog(*OpenProject());
  } catch (const std::exception &error) {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(error.what());
  }
}
const IBRPackageSettingsVtbl SettingsTable = {
    QueryOnly<IBRPackageSettings, &IID_IBRPackageSettings>,
    AddRef<IBRPackageSettings>,
    [](IBRPackageSettings *self) -> uint32_t {
      TSettingsObject &settings = SettingsOf(self);
      // A release of its own replaces ReleaseAs, because an update that is still open has to be
      // ended before the object goes.
      const uint32_t refs = --settings.Refs;
      if (refs == 0) {
        // Ends the begins that the caller left open, so that the record does not stay checked out.
        // The test for a record is needed as well: without one EndSettingsWrite returns before it
        // counts down, and the loop would never end.
        while (settings.Nesting > 0 && ProjectRecord())
          EndSettingsWrite(settings);
        delete &settings;
      }
      return refs;
    },
    [](IBRPackageSettings *self) {
      TSettingsObject &settings = SettingsOf(self);
      project::TBRProjectItemData *record = ProjectRecord();
      if (!record)
        return;
      // Just the outermost begin checks the record out. If that is refused the count stays 0, and
      // the end call that follows then does nothing.
      if (settings.Nesting == 0 && !record->CheckOut(true, true))
        return;
      ++settings.Nesting;
    },
    [](IBRPackageSettings *self) { EndSettingsWrite(SettingsOf(self)); },
    [](IBRPackageSettings *self, const BRChar *name, const BRChar *value) {
      project::TBRProjectItemData *record = ProjectRecord();
      // A null value is stored as an empty text, since FromText turns it into one.
      if (foundation::TXMLIniFile *header = record ? record->GetHeader() : nullptr)
        header->WriteString(SettingsOf(self).PackageID, FromText(name), FromText(value));
    },
    [](IBRPackageSettings *self, const BRChar *name) -> BRChar * {
      project::TBRProjectItemData *record = ProjectRecord();
      foundation::TXMLIniFile *header = record ? record->GetHeader() : nullptr;
      // Answers an empty text and not null when there is no project or no such setting, so a
      // caller cannot tell these two cases apart.
      return NewText(header ? header->ReadString(SettingsOf(self).PackageID, FromText(name), "") : std::string());
    }};

// The root.

struct TIDEObject : TObject<IBRIDE> {};
// The root answers itself alone. The project, settings and colour scheme come from its own slots
// and not from a query.
int32_t QueryIDE(IBRIDE *self, const BRGUID *iid, void **result) {
  if (!Same(iid, IID_IUnknown) && !Same(iid, IID_IBRIDE)) {
    *result = nullptr;
    return BRAVEL_E_NOINTERFACE;
  }
  AddRef(self);
  *result = self;
  return 0;
}
constexpr auto ReleaseIDE = ReleaseAs<TIDEObject, IBRIDE>;
// Window handles are the platform's: none here.
uint32_t NoHandle(IBRIDE *) { return 0; }
// The current colour scheme at each call.
struct TSchemeObject : TObject<IBRColorScheme> {};
// The scheme is fetched within each slot, so an object taken before the user changes the scheme
// gives the new colours afterwards.
const IBRColorSchemeVtbl SchemeTable = {
    QueryOnly<IBRColorScheme, &IID_IBRColorScheme>,
    AddRef<IBRColorScheme>,
    ReleaseAs<TSchemeObject, IBRColorScheme>,
    [](IBRColorScheme *, int32_t part, int32_t state) -> int32_t {
      const foundation::gui::TColorScheme *scheme = foundation::gui::ColorSchemeManager().CurrentScheme();
      return scheme ? int32_t(scheme->GetPartColor(part, state)) : 0;
    },
    [](IBRColorScheme *, BRDeviceContext *dc, const BRRect *rect, int32_t state) {
      const foundation::gui::TColorScheme *scheme = foundation::gui::ColorSchemeManager().CurrentScheme();
      // The picture must have pixels and a row length that is a whole number of 4-byte pixels and
      // covers the width: a width of 10 needs a stride of at least 40. A negative stride fails the
      // last test. Without these checks the image would reach beyond the caller's memory.
      if (!scheme || !dc || !rect || !dc->Pixels || dc->Width <= 0 || dc->Height <= 0 || dc->Stride % 4 != 0 ||
          dc->Stride / 4 < dc->Width)
        return;
      // A canvas over the caller's pixels for this call only: the painter
      // clips to the picture and is gone before the call returns.
      QImage picture(reinterpret_cast<uchar *>(dc->Pixels), dc->Width, dc->Height, dc->Stride, QImage::Format_ARGB32);
      {
        // The inner block ends the canvas before the picture it paints on is destroyed, an order
        // Qt asks for between a painter and its device.
        windowing::TCanvas canvas(&picture);
        scheme->DrawButtonHighlight(canvas, {rect->Left, rect->Top, rect->Right, rect->Bottom}, state);
      }
    }};
IBRColorScheme *CurrentScheme(IBRIDE *) {
  auto *object = new TSchemeObject;
  object->Base.Vtbl = &SchemeTable;
  return &object->Base;
}
// The identifier is copied, so the caller may free its text after the call. Nothing is read or
// checked out until a slot is used.
IBRPackageSettings *PackageSettings(IBRIDE *, const BRChar *packageID) {
  auto *object = new TSettingsObject;
  object->Base.Vtbl = &SettingsTable;
  object->PackageID = FromText(packageID);
  return &object->Base;
}
IBRProject *CurrentProject(IBRIDE *) {
  // Null tells the caller that no project is open. An object already handed out does not change;
  // its slots do their own check.
  if (!OpenProject())
    return nullptr;
  auto *object = new TProjectObject;
  object->Base.Vtbl = &ProjectTable;
  return &object->Base;
}
// The three handle slots come before the scheme, the settings and the project, in the order of
// IBRIDEVtbl.
const IBRIDEVtbl IDETable = {QueryIDE, AddRef<IBRIDE>, ReleaseIDE, NoHandle, NoHandle, NoHandle,
                             CurrentScheme, PackageSettings, CurrentProject};

} // namespace

void LoadAutomationLibrary(const std::string &fileName) {
  // Looks for the main window at the time of each message; without one the message is dropped.
  const auto report = [](const std::string &line) {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(line);
  };
  // RTLD_NOW resolves all symbols at this point, so a library that needs something the program
  // lacks fails here with a message and not later in the middle of a call. RTLD_LOCAL keeps its
  // names from being used to resolve those of other libraries.
  void *library = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // Read at once and just one time: dlerror clears its message when called, and a second call
    // would answer null. The test for null is needed because a std::string cannot be built from
    // one.
    const char *why = dlerror();
    report("Cannot load the library " + fileName + ": " + (why ? why : ""));
    return;
  }
  using TStart = void (*)();
  auto start = reinterpret_cast<TStart>(dlsym(library, "BravelAutomationStart"));
  if (!start) {
    report("The library " + fileName + " has no entry point BravelAutomationStart");
    // Unloading is possible here because the entry point has not been called, so the library has
    // had no chance to take objects through it.
    dlclose(library);
    return;
  }
  // The library stays loaded: the objects it keeps may call back.
  start();
}

} // namespace bravel::app

// Defined outside the namespace and with C linkage, so that a library finds it under its plain
// name. Each call makes a new root object with one reference, which the caller releases; the
// objects have no state, so two of them behave alike.
extern "C" IBRIDE *IDEAPI_GetBravelIDE(void) {
  auto *object = new bravel::app::TIDEObject;
  object->Base.Vtbl = &bravel::app::IDETable;
  return &object->Base;
}

// Answers the class object whose create slot makes lists of values. The caller owns one reference
// to it and releases it apart from the lists.
extern "C" ITList *IDEAPI_TList(void) {
  auto *object = new bravel::app::TObject<ITList>;
  object->Base.Vtbl = &bravel::app::ListClassTable;
  return &object->Base;
}

// The same for lists of texts: the class object creates lists that belong to no control.
extern "C" ITStringList *IDEAPI_TStringList(void) {
  auto *object = new bravel::app::TObject<ITStringList>;
  object->Base.Vtbl = &bravel::app::StringListClassTable;
  return &object->Base;
}
