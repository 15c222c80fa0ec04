/*
 * Runs controls whose behaviour is written in script and gives those scripts checked access to the
 * controls of a design. A TBRCustomControl joins the manager's list of live instances, gets a
 * scripter and runs routines named after its class through RunScript, which binds the global Self
 * to a script object for the control. Reads, writes and calls made by the script arrive at
 * TControlScriptObject, which confirms that the control still exists, finds the name among fixed
 * members, parts and published properties, and converts the value. Fonts, icons, lists and effects
 * are handed out as further objects that repeat that check through a callback. Changes made to the
 * control travel the other way, to the script's HandlePropertyChange.
 */
#include "controls/CustomControl.h"

#include "controls/ControlImageEffect.h"
#include "controls/CustomControls.h"
#include "controls/DropDown.h"
#include "controls/DynamicClasses.h"
#include "controls/ListControls.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLists.h"
#include "themes/effects/Renderers.h"
#include "themes/raster/Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;
using component::TPropertyInfo;
using component::TPropertyKind;
using component::TValue;
using script::TScriptObject;
using script::TScriptValue;

namespace {

// Goes by the control's current class, so a control without class information, or whose class has
// no registration, gives nullptr. Callers have to test for that.
const TCustomControlInfo *RegistrationOf(const TBRCustomControl &control) {
  const TClassInfo *cls = control.ClassInfo();
  return cls ? CustomControlsManager().FindByClass(*cls) : nullptr;
}

// Messages scripts see.
constexpr const char *ControlFreed = "The control was freed";
constexpr const char *ReadOnlyProperty = "Property %s is read-only";
constexpr const char *UnknownMember = "Unknown member %s";

// A function-local static is built on first use, so the hooks can be set from another static
// initializer. There is one set for the whole process, and a hook may be empty, which is why
// callers test it before the call.
TControlDesignHooks &DesignHooks() {
  static TControlDesignHooks hooks;
  return hooks;
}

// The text must hold a "%s": without one, find returns npos and replace throws std::out_of_range.
// Only the first placeholder is filled, so "Unknown member %s" with "Foo" gives "Unknown member
// Foo", and a "%s" inside the name stays as it is.
std::string WithName(const char *text, const std::string &name) {
  std::string result(text);
  return result.replace(result.find("%s"), 2, name);
}

// Flags and numbers share the int64_t alternative, so the property's kind has to tell them apart.
// Other ordinals, enumerations and sets included, become doubles, which are exact up to 2^53. An
// object value has no form here and comes out as an empty script value.
TScriptValue ToScript(const TPropertyInfo &property, const TValue &value) {
  if (const auto *number = std::get_if<int64_t>(&value)) {
    if (property.Kind == TPropertyKind::pkBoolean)
      return *number != 0;
    return double(*number);
  }
  if (const auto *real = std::get_if<long double>(&value))
    return double(*real);
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  return {};
}

// The target property's kind decides the conversion, not the type the script happened to pass.
// Input that does not fit is no error: "12" written to an integer gives 12, while "abc" gives 0.
// PropertyValue is the strict counterpart that raises instead.
TValue FromScript(const TPropertyInfo &property, const TScriptValue &value) {
  const auto number = [&value]() -> double {
    if (const auto *d = std::get_if<double>(&value))
      return *d;
    if (const auto *b = std::get_if<bool>(&value))
      return *b ? 1 : 0;
    if (const auto *s = std::get_if<std::string>(&value)) {
      int64_t parsed = 0;
      return rtl::TryStrToInt64(*s, parsed) ? double(parsed) : 0;
    }
    return 0;
  };
  switch (property.Kind) {
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
  case TPropertyKind::pkMethod:
    if (const auto *s = std::get_if<std::string>(&value))
      return *s;
    if (const auto *d = std::get_if<double>(&value))
      return rtl::FloatToStr(*d);
    return std::string();
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
  case TPropertyKind::pkCurrency:
    return static_cast<long double>(number());
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64:
  case TPropertyKind::pkBoolean:
  case TPropertyKind::pkEnum:
  case TPropertyKind::pkSet:
    // llround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return int64_t(std::llround(number()));
  case TPropertyKind::pkClass:
  case TPropertyKind::pkComponent:
    break;
  }
  return TValue();
}

// True for a property that can be written from a plain number, flag or text. Object properties are
// excluded because assigning one means copying its contents, which AssignObject does.
bool IsScalar(const TPropertyInfo &property) {
  return property.Kind != TPropertyKind::pkClass && property.Kind != TPropertyKind::pkComponent &&
         property.Set != nullptr;
}

constexpr const char *InvalidValue = "Invalid property value";

// The font or the list of texts a property of the control holds (a font
// or list property its script declares); nullptr for another value.
template <class T> T *ObjectOf(const TBRControl &control, const std::string &property) {
  // Asks the property for its present value and lets dynamic_cast decide whether the object is a
  // T. A caller can therefore try the same name first as a font and then as a list, and take
  // nullptr as "not this kind". The pointer is borrowed and may be stale after the next change, so
  // the script objects look it up again rather than keep it.
  const TClassInfo *cls = control.ClassInfo();
  const TPropertyInfo *info = cls ? cls->FindProperty(property) : nullptr;
  if (!info || info->Kind != TPropertyKind::pkClass || !info->Get)
    return nullptr;
  const TValue value = info->Get(control);
  auto *const *object = std::get_if<component::TPersistent *>(&value);
  return object ? dynamic_cast<T *>(*object) : nullptr;
}

// A published value as GetPropertyValue gives it: enumerations by their
// value names, sets as "[a,b]", flags True or False.
std::string PropertyText(const TPropertyInfo &property, const TValue &value) {
  // Texts and reals are recognised by the alternative the value holds. Only ordinals need the
  // property's kind to choose between a flag, a name, a set and plain digits.
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  if (const auto *real = std::get_if<long double>(&value))
    return rtl::FloatToStr(double(*real));
  const auto *ordinal = std::get_if<int64_t>(&value);
  if (!ordinal)
    return {};
  if (property.Kind == TPropertyKind::pkBoolean)
    return *ordinal ? "True" : "False";
  // An ordinal without a name falls through to the digits at the end: with three value names, 2
  // gives the third name and 5 gives "5".
  if (property.Kind == TPropertyKind::pkEnum && property.Enum && *ordinal >= 0 &&
      size_t(*ordinal) < property.Enum->Values.size())
    return property.Enum->Values[size_t(*ordinal)];
  if (property.Kind == TPropertyKind::pkSet && property.Enum) {
    std::string names;
    // Bit n stands for the n-th value name, so 5 (binary 101) over the names a, b, c gives
    // "[a,c]". The limit of 64 keeps the shift inside int64_t, as a wider shift is undefined.
    for (size_t bit = 0; bit < property.Enum->Values.size() && bit < 64; ++bit)
      if (*ordinal & (int64_t(1) << bit))
        names += (names.empty() ? "" : ",") + property.Enum->Values[bit];
    return "[" + names + "]";
  }
  return std::to_string(*ordinal);
}

// The value SetPropertyValue writes from a text; "Invalid property value"
// for a text that is no value of the property's type.
TValue PropertyValue(const TPropertyInfo &property, const std::string &text) {
  // Declared to return a TValue although it throws, so that it can stand as one branch of the
  // conditional expressions below.
  const auto invalid = [&property, &text]() -> TValue {
    throw rtl::Exception("Invalid property value " + text + " for " + property.Name);
  };
  switch (property.Kind) {
  case TPropertyKind::pkBoolean:
    if (rtl::SameText(text, "True") || rtl::SameText(text, "False"))
      return int64_t(rtl::SameText(text, "True"));
    return invalid();
  case TPropertyKind::pkEnum: {
    // A negative ordinal means the name is unknown. A property without enumeration information
    // takes the same path, so no number is accepted in place of a name.
    const int ordinal = property.Enum ? property.Enum->ValueOf(rtl::Trim(text)) : -1;
    return ordinal >= 0 ? TValue(int64_t(ordinal)) : invalid();
  }
  case TPropertyKind::pkSet: {
    // The brackets are optional: "[a,c]" and "a,c" read alike.
    std::string rest = rtl::Trim(text);
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']')
      rest = rest.substr(1, rest.size() - 2);
    int64_t bits = 0;
    // After the last name comma equals the size, so start becomes size + 1 and the loop ends. An
    // empty text makes one pass with an empty name, giving the empty set. Without enumeration
    // information the loop is skipped and the result is 0.
    for (size_t start = 0; property.Enum && start <= rest.size();) {
      const size_t comma = std::min(rest.find(',', start), rest.size());
      const std::string name = rtl::Trim(rest.substr(start, comma - start));
      // -2 marks an empty item, which is skipped, so "[]" and "a,,c" are accepted. -1 is an
      // unknown name and rejects the whole text, as does an ordinal of 64 or more, which has no
      // bit. With the names a, b, c, "[a, c]" sets bits 0 and 2 and gives 5.
      const int ordinal = name.empty() ? -2 : property.Enum->ValueOf(name);
      if (ordinal == -1 || ordinal >= 64)
        return invalid();
      if (ordinal >= 0)
        bits |= int64_t(1) << ordinal;
      start = comma + 1;
    }
    return bits;
  }
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64: {
    int64_t number = 0;
    return rtl::TryStrToInt64(rtl::Trim(text), number) ? TValue(number) : invalid();
  }
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
  case TPropertyKind::pkCurrency: {
    double number = 0;
    return rtl::TryStrToFloat(rtl::Trim(text), number) ? TValue(static_cast<long double>(number)) : invalid();
  }
  // Text kinds take the text unchanged. Object kinds do not get this far from SetPropertyValue,
  // which lets only scalar properties through.
  default:
    return text;
  }
}

// Texts, objects and empty values count as 0. A numeric text given to SetPropertyValue still works
// for a member, because FromText has made it a number before it arrives here.
int Ordinal(const TScriptValue &value) {
  if (const auto *number = std::get_if<double>(&value))
    return int(std::llround(*number));
  if (const auto *flag = std::get_if<bool>(&value))
    return *flag ? 1 : 0;
  return 0;
}
// A number is rounded before the test, so 0.4 is false and 0.5 is true. A text is false, whatever
// it says.
bool Flag(const TScriptValue &value) {
  if (const auto *flag = std::get_if<bool>(&value))
    return *flag;
  return Ordinal(value) != 0;
}
// A flag gives an empty text here, so code that wants "True" or "False" has to deal with flags
// first, as GetPropertyValue does.
std::string TextOf(const TScriptValue &value) {
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  if (const auto *number = std::get_if<double>(&value))
    return rtl::FloatToStr(*number);
  return {};
}

// Pixels of a length in thousandths of a millimetre, at 96 per inch.
int Pixels(int units) { return int(std::lround(double(units) * 96.0 / 25400.0)); }

// The members every control has beyond its published properties, as the
// automation interface names them; a member without a write is read-only.
struct TControlMember {
  const char *Name;
  // A plain function pointer, so the lambdas in the table must not capture anything. They receive
  // the control as an argument, and it has already been checked as live by then.
  TScriptValue (*Get)(TBRControl &);
  void (*Set)(TBRControl &, const TScriptValue &);
};
// Getter and setter are separate arguments because the script's name can differ from both, as with
// SharedStyle, which reads GroupStyle and writes through SetSharedStyle. Written values pass
// through TextOf, so a number is stored as its text.
#define BRAVEL_TEXT_MEMBER(Name, Getter, Setter)                                                                       \
  {Name, [](TBRControl &c) -> TScriptValue { return c.Getter(); },                                                    \
   [](TBRControl &c, const TScriptValue &v) { c.Setter(TextOf(v)); }}
// One word serves as script name, getter and, with Set in front, setter. A flag whose accessors do
// not follow that pattern has to be spelled out, as UseShadowImageOnDrag is.
#define BRAVEL_FLAG_MEMBER(Name)                                                                                       \
  {#Name, [](TBRControl &c) -> TScriptValue { return c.Name(); },                                                     \
   [](TBRControl &c, const TScriptValue &v) { c.Set##Name(Flag(v)); }}
// GetProperty and SetProperty search this table before the published properties, so an entry hides
// a published property of the same name. GetPropertyValue and SetPropertyValue ask the published
// property first. BorderStyle read directly is thus a number, while GetPropertyValue gives the
// value's name if the class publishes it as an enumeration.
const TControlMember ControlMembers[] = {
    BRAVEL_TEXT_MEMBER("Hint", Hint, SetHint),
    BRAVEL_TEXT_MEMBER("Tag", Tag, SetTag),
    BRAVEL_TEXT_MEMBER("Hyperlink", HyperLink, SetHyperLink),
    BRAVEL_TEXT_MEMBER("HyperlinkTarget", HyperlinkTarget, SetHyperlinkTarget),
    BRAVEL_TEXT_MEMBER("HyperlinkTitle", HyperlinkTitle, SetHyperlinkTitle),
    BRAVEL_TEXT_MEMBER("SharedStyle", GroupStyle, SetSharedStyle),
    BRAVEL_TEXT_MEMBER("AllowedImageEffects", AllowedTransforms, SetAllowedTransforms),
    {"Color", [](TBRControl &c) -> TScriptValue { return double(c.Color()); },
     [](TBRControl &c, const TScriptValue &v) { c.SetColor(Ordinal(v)); }},
    {"BorderColor", [](TBRControl &c) -> TScriptValue { return double(c.BorderColor()); },
     [](TBRControl &c, const TScriptValue &v) { c.SetBorderColor(Ordinal(v)); }},
    // Pixels whatever the stored width: a width below one pixel's length
    // is no pixel count.
    {"BorderWidth", [](TBRControl &c) -> TScriptValue { return double(Pixels(c.BorderWidth())); },
     [](TBRControl &c, const TScriptValue &v) { c.SetBorderWidth(Ordinal(v)); }},
    {"BorderStyle", [](TBRControl &c) -> TScriptValue { return double(int(c.BorderStyle())); },
     [](TBRControl &c, const TScriptValue &v) {
       // A number outside the enumeration is ignored without an error and the old style stays, so
       // the cast never produces a value that has no enumerator. The placements, the layout and
       // the icon alignments are guarded the same way.
       if (Ordinal(v) >= 0 && Ordinal(v) <= int(THTMLBorderStyle::bsDashed))
         c.SetBorderStyle(THTMLBorderStyle(Ordinal(v)));
     }},
    {"BorderSides", [](TBRControl &c) -> TScriptValue { return double(c.BorderSides()); },
     [](TBRControl &c, const TScriptValue &v) { c.SetBorderSides(THTMLBorderSides(Ordinal(v) & AllBorderSides)); }},
    {"Opacity", [](TBRControl &c) -> TScriptValue { return double(c.Opacity() & 127); },
     [](TBRControl &c, const TScriptValue &v) { c.SetOpacity(Ordinal(v)); }},
    {"Cursor", [](TBRControl &c) -> TScriptValue { return double(c.Cursor()); },
     [](TBRControl &c, const TScriptValue &v) { c.SetCursor(Ordinal(v)); }},
    {"HorizontalPlacement", [](TBRControl &c) -> TScriptValue { return double(int(c.HorizontalPlacement())); },
     [](TBRControl &c, const TScriptValue &v) {
       if (Ordinal(v) >= 0 && Ordinal(v) <= int(THorizontalPlacement::hpRelative))
         c.SetHorizontalPlacement(THorizontalPlacement(Ordinal(v)));
     }},
    {"VerticalPlacement", [](TBRControl &c) -> TScriptValue { return double(int(c.VerticalPlacement())); },
     [](TBRControl &c, const TScriptValue &v) {
       if (Ordinal(v) >= 0 && Ordinal(v) <= int(TVerticalPlacement::vpRelative))
         c.SetVerticalPlacement(TVerticalPlacement(Ordinal(v)));
     }},
    BRAVEL_FLAG_MEMBER(CanBeSelectedAtDesignTime),
    BRAVEL_FLAG_MEMBER(DesignTimeOnly),
    BRAVEL_FLAG_MEMBER(IsDesignVisible),
    BRAVEL_FLAG_MEMBER(IsPopupPart),
    BRAVEL_FLAG_MEMBER(PartCanBeDeleted),
    BRAVEL_FLAG_MEMBER(PartCanBeMovedByUser),
    BRAVEL_FLAG_MEMBER(PartHasEvents),
    {"UseShadowImageOnDrag", [](TBRControl &c) -> TScriptValue { return c.ShadowCopyRequired(); },
     [](TBRControl &c, const TScriptValue &v) { c.SetShadowCopyRequired(Flag(v)); }},
    {"Loading", [](TBRControl &c) -> TScriptValue { return c.Loading(); }, nullptr},
    {"ZoomFactor", [](TBRControl &c) -> TScriptValue { return c.GetDesignZoom(); }, nullptr},
    // A container's layout and whether it takes dropped controls.
    {"Layout",
     [](TBRControl &c) -> TScriptValue {
       // A control that is no container reads as 0, and a write to it is dropped without an error.
       auto *container = dynamic_cast<TBRContainer *>(&c);
       return double(container ? int(container->Layout()) : 0);
     },
     [](TBRControl &c, const TScriptValue &v) {
       auto *container = dynamic_cast<TBRContainer *>(&c);
       if (container && Ordinal(v) >= 0 && Ordinal(v) <= int(TLayout::lVertFlow))
         container->SetLayout(TLayout(Ordinal(v)));
     }},
    {"CanAcceptControls", [](TBRControl &c) -> TScriptValue { return c.AcceptsChildren(); },
     [](TBRControl &c, const TScriptValue &v) {
       // Reading asks the control itself through AcceptsChildren, but only a container can store
       // the setting, so other controls drop the write.
       if (auto *container = dynamic_cast<TBRContainer *>(&c))
         container->SetAcceptsControls(Flag(v));
     }},
};
#undef BRAVEL_TEXT_MEMBER
#undef BRAVEL_FLAG_MEMBER

// Compares names in any case. nullptr is an ordinary answer and sends the caller on to the other
// places a name can come from.
const TControlMember *FindMember(const std::string &name) {
  for (const TControlMember &member : ControlMembers)
    if (rtl::SameText(name, member.Name))
      return &member;
  return nullptr;
}

// Accessors the automation interface spells otherwise than Get or Set and
// the property's name.
std::string AccessorProperty(const std::string &rest) {
  // Receives the name after its three-letter prefix: GetAllowedEffects arrives as AllowedEffects
  // and ends at the member AllowedImageEffects. Both MemberKind and CallMethod must go through
  // here, or a name would be announced as a method and then not be found.
  if (rtl::SameText(rest, "AllowedEffects"))
    return "AllowedImageEffects";
  return rest;
}

// A control's font (its own, or one of its font properties) or padding
// for scripts: a few named values of the control, found through its
// script object, so a freed control is an error here too.
class TFontScriptObject final : public TScriptObject {
public:
  // live has to return a control or raise, as its result is dereferenced without a test; callers
  // pass Live(true). An empty property means the control's own font, and with padding set the four
  // names are the sides instead.
  TFontScriptObject(std::function<TBRControl *()> live, bool padding, std::string property = {})
      : FLive(std::move(live)), FPadding(padding), FProperty(std::move(property)) {}
  // The font now behind the object (nullptr for padding).
  TBRFont *Font() const {
    // AssignObject relies on this nullptr to refuse a padding object handed over where a font is
    // expected.
    if (FPadding)
      return nullptr;
    TBRControl &control = *FLive();
    if (FProperty.empty())
      return control.GetFont();
    // Looked up at each use, so the object follows the property if it comes to hold another font,
    // and raises if the property no longer holds one.
    TBRFont *font = ObjectOf<TBRFont>(control, FProperty);
    if (!font)
      throw rtl::Exception(WithName(UnknownMember, FProperty));
    return font;
  }
  // Works on the name alone, so it answers for a freed control too; the error comes when the value
  // is read or written.
  TMemberKind MemberKind(const std::string &name) const override {
    return Index(name) >= 0 ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    TBRControl &control = *FLive();
    const int index = Index(name);
    if (FPadding)
      return double(control.Padding()->GetMargin(index));
    TBRFont &font = *Font();
    switch (index) {
    case 0:
      return double(font.Color());
    case 1:
      return font.Name();
    case 2:
      return double(font.Size());
    default:
      return double(font.Style());
    }
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    // Asking for the control first makes a write through a stale object raise before anything is
    // changed.
    TBRControl &control = *FLive();
    const int index = Index(name);
    const auto *number = std::get_if<double>(&value);
    // A value that is no number counts as 0 for a colour, size, style or margin.
    const int ordinal = number ? int(std::llround(*number)) : 0;
    if (FPadding) {
      control.Padding()->SetMargin(index, ordinal);
    } else if (index == 1) {
      const auto *text = std::get_if<std::string>(&value);
      Font()->SetName(text ? *text : std::string());
    } else if (index == 0) {
      Font()->SetColor(ordinal);
    } else if (index == 2) {
      SetSizeStored(*Font(), ordinal);
    } else if (index == 3) {
      // Keeps the four style bits, bold to strike-out, and drops the rest: 17 is 16 + 1 and
      // becomes 1, bold.
      Font()->SetStyle(TFontStyles(ordinal & 15));
    }
    control.Invalidate();
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }

private:
  // The position in these lists is the contract: it picks the case in GetProperty and SetProperty,
  // and for padding it is the side number given to GetMargin and SetMargin. Reordering a list
  // without those places would swap values.
  int Index(const std::string &name) const {
    static const char *const font[] = {"Color", "Name", "Size", "Style"};
    static const char *const sides[] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i)
      if (rtl::SameText(name, FPadding ? sides[i] : font[i]))
        return i;
    return -1;
  }
  std::function<TBRControl *()> FLive;
  bool FPadding;
  std::string FProperty;
};

// A list property of a control as the platform's list of texts, for the
// scripts' strings object: every use finds the list again (a freed
// control is an error), and every change replaces its lines at once.
class TPropertyLines final : public rtl::TStrings {
public:
  // The callback must return a list or raise, as its result is used without a test. No list
  // pointer is kept between calls.
  explicit TPropertyLines(std::function<TWideStringList *()> list) : FList(std::move(list)) {}
  int Count() const override { return int(FList()->Lines().size()); }
  std::string Get(int index) const override { return FList()->Lines()[Checked(index, Count())]; }
  // Works on a copy and hands it over in one SetLines, so the list sees a finished result and not
  // a half-made edit. A bad index raises before SetLines, which leaves the list as it was. Insert
  // and Delete follow the same pattern.
  void Put(int index, const std::string &s) override {
    std::vector<std::string> lines = FList()->Lines();
    lines[Checked(index, int(lines.size()))] = s;
    FList()->SetLines(std::move(lines));
  }
  void Insert(int index, const std::string &s) override {
    std::vector<std::string> lines = FList()->Lines();
    // The count is raised by one because inserting behind the last line is allowed: with three
    // lines the indexes 0 to 3 are valid and 4 raises.
    lines.insert(lines.begin() + Checked(index, int(lines.size()) + 1), s);
    FList()->SetLines(std::move(lines));
  }
  void Delete(int index) override {
    std::vector<std::string> lines = FList()->Lines();
    lines.erase(lines.begin() + Checked(index, int(lines.size())));
    FList()->SetLines(std::move(lines));
  }
  void Clear() override { FList()->SetLines({}); }

private:
  // Index errors read as the platform's lists word them.
  static size_t Checked(int index, int count) {
    if (index < 0 || index >= count)
      throw rtl::Exception(rtl::Format(rtl::msg::ListIndexError, index));
    return size_t(index);
  }
  std::function<TWideStringList *()> FList;
};

// The lines of a strings object a script hands over (its own list, or
// another control's): read through its members.
std::vector<std::string> LinesOf(TScriptObject &strings) {
  // Uses only the property Count and the decimal names "0", "1" and so on, so a strings object of
  // another kind serves as well. The result is a full copy, made before the caller stores
  // anything.
  const TScriptValue count = strings.GetProperty("Count");
  const auto *number = std::get_if<double>(&count);
  if (!number)
    throw rtl::Exception(InvalidValue);
  std::vector<std::string> lines;
  for (int i = 0; i < int(*number); ++i) {
    const TScriptValue line = strings.GetProperty(std::to_string(i));
    // An item that is no text becomes an empty line instead of being left out, so the following
    // lines keep their positions.
    const auto *text = std::get_if<std::string>(&line);
    lines.push_back(text ? *text : std::string());
  }
  return lines;
}

// A control's image effects for scripts, and one transformation of its
// effect read as a gradient; both find the control again at every use.
class TGradientScriptObject final : public TScriptObject {
public:
  // Keeps the transformation's name and not a pointer to it, so a transformation removed in the
  // meantime cannot leave a dangling reference.
  TGradientScriptObject(std::function<TBRControl *()> live, std::string name)
      : FLive(std::move(live)), FName(std::move(name)) {}
  TMemberKind MemberKind(const std::string &name) const override {
    return Index(name) >= 0 ? TMemberKind::mkProperty : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    // The transformation may have gone since: its values read 0 then.
    const TEffectGradient gradient = EffectGradient(*FLive(), FName).value_or(TEffectGradient{});
    switch (Index(name)) {
    case 0:
      return double(gradient.StartColor);
    case 1:
      return double(gradient.EndColor);
    default:
      return double(gradient.Mode);
    }
  }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception(WithName(ReadOnlyProperty, name));
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }

private:
  // The positions match the cases in GetProperty, where Mode is the default branch.
  static int Index(const std::string &name) {
    static const char *const names[] = {"StartColor", "EndColor", "Mode"};
    for (int i = 0; i < 3; ++i)
      if (rtl::SameText(name, names[i]))
        return i;
    return -1;
  }
  std::function<TBRControl *()> FLive;
  std::string FName;
};

// Offers the methods Clear and GetEffect and no properties. GetEffect returns an empty value when
// the control has no transformation of that name, which a script can test for.
class TEffectsScriptObject final : public TScriptObject {
public:
  explicit TEffectsScriptObject(std::function<TBRControl *()> live) : FLive(std::move(live)) {}
  TMemberKind MemberKind(const std::string &name) const override {
    return rtl::SameText(name, "Clear") || rtl::SameText(name, "GetEffect") ? TMemberKind::mkMethod
                                                                             : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override { throw rtl::Exception(WithName(UnknownMember, name)); }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    TBRControl &control = *FLive();
    if (rtl::SameText(name, "Clear")) {
      // Clearing a control that has no effect does nothing, so it causes no repaint.
      if (control.HasImageEffect()) {
        control.ResetEffect();
        control.Invalidate();
      }
      return {};
    }
    if (!rtl::SameText(name, "GetEffect"))
      throw rtl::Exception(WithName(UnknownMember, name));
    const auto *text = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments[0]);
    const std::string effect = text ? *text : std::string();
    // Existence is tested only at this moment. The gradient object handed out reads the effect
    // again by name, so it can outlive the transformation it was made for.
    if (!EffectGradient(control, effect))
      return {};
    return std::shared_ptr<TScriptObject>(std::make_shared<TGradientScriptObject>(FLive, effect));
  }

private:
  std::function<TBRControl *()> FLive;
};

// A button's icon (a drop-down's: its button part's, its arrow the split
// button's) for scripts; found again at every use.
class TIconScriptObject final : public TScriptObject {
public:
  // The arrow flag matters for a drop-down only, where it chooses the split button over the button
  // part. For a plain button Icon ignores it.
  TIconScriptObject(std::function<TBRControl *()> live, bool arrow) : FLive(std::move(live)), FArrow(arrow) {}
  TMemberKind MemberKind(const std::string &name) const override {
    if (Index(name) >= 0)
      return TMemberKind::mkProperty;
    // Accepts accessors such as GetPicture, where the rest after three letters, "Picture", is one
    // of the five names. This is the place that decides which names count: CallMethod only
    // separates Get from everything else.
    if (name.size() > 3 && (rtl::SameText(name.substr(0, 3), "Get") || rtl::SameText(name.substr(0, 3), "Set")) &&
        Index(name.substr(3)) >= 0)
      return TMemberKind::mkMethod;
    return TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    // A control without an icon, such as a drop-down without the wanted part, reads as an empty
    // value. SetProperty ignores the write in the same case.
    TControlIcon *icon = Icon();
    if (!icon)
      return {};
    switch (Index(name)) {
    case 0:
      return double(int(icon->VertAlign()));
    case 1:
      return double(int(icon->HorzAlign()));
    case 2:
      return double(icon->HorzMargin());
    case 3:
      return double(icon->VertMargin());
    default:
      return icon->GetPicture();
    }
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    TControlIcon *icon = Icon();
    if (!icon)
      return;
    const int ordinal = Ordinal(value);
    switch (Index(name)) {
    case 0:
      if (ordinal >= 0 && ordinal <= int(TVerticalAlignment::taVerticalCenter))
        icon->SetVertAlign(TVerticalAlignment(ordinal));
      break;
    case 1:
      if (ordinal >= 0 && ordinal <= int(TAlignment::taCenter))
        icon->SetHorzAlign(TAlignment(ordinal));
      break;
    case 2:
      icon->SetHorzMargin(ordinal);
      break;
    case 3:
      icon->SetVertMargin(ordinal);
      break;
    default:
      icon->SetPicture(TextOf(value));
    }
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    if (rtl::SameText(name.substr(0, 3), "Get"))
      return GetProperty(name.substr(3));
    SetProperty(name.substr(3), arguments.empty() ? TScriptValue() : arguments[0]);
    return {};
  }

private:
  // The positions match the cases in GetProperty and SetProperty, where Picture is the default
  // branch, so a sixth name would need a case of its own in both.
  static int Index(const std::string &name) {
    static const char *const names[] = {"VertAlign", "HorzAlign", "HorzMargin", "VertMargin", "Picture"};
    for (int i = 0; i < 5; ++i)
      if (rtl::SameText(name, names[i]))
        return i;
    return -1;
  }
  // For a drop-down the control is replaced by its inner button before the cast to TWebButton. A
  // missing part needs no test of its own, because dynamic_cast of a null pointer gives nullptr.
  TControlIcon *Icon() const {
    TBRControl *control = FLive();
    if (auto *drop = dynamic_cast<TWebDropDown *>(control))
      control = FArrow ? drop->SplitButton() : drop->ButtonPart();
    auto *button = dynamic_cast<TWebButton *>(control);
    return button ? button->Icon() : nullptr;
  }
  std::function<TBRControl *()> FLive;
  bool FArrow;
};

// A list box's or combo box's items for scripts: a string list of the
// script's kind over a copy of the items, written back when an operation
// changed them.
class TItemsScriptObject final : public TScriptObject {
public:
  explicit TItemsScriptObject(std::function<TBRControl *()> live) : FLive(std::move(live)) {}
  // Asks a new, empty list, so the members are exactly those of the script's own string list, and
  // the control is not needed for the answer.
  TMemberKind MemberKind(const std::string &name) const override { return List()->MemberKind(name); }
  TScriptValue GetProperty(const std::string &name) override {
    return Around([&](TScriptObject &list) { return list.GetProperty(name); });
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    Around([&](TScriptObject &list) {
      list.SetProperty(name, value);
      return TScriptValue();
    });
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    return Around([&](TScriptObject &list) { return list.CallMethod(name, arguments); });
  }

private:
  // Builds the list through the script class's own Create, just as a script would. std::get throws
  // if the result is not an object.
  static std::shared_ptr<TScriptObject> List() {
    const TScriptValue made = script::MakeStringListClass()->CallMethod("Create", {});
    return std::get<std::shared_ptr<TScriptObject>>(made);
  }
  // Copies the items into a script list, runs the operation there and copies the result back. The
  // control must be a list box or a combo box, which HasPart has established before this object is
  // made; one that is no list box is taken for a combo box. An operation that raises leaves the
  // control's items untouched, since they are written last.
  template <class F> TScriptValue Around(F &&operation) {
    TBRControl &control = *FLive();
    auto *listBox = dynamic_cast<TWebListBox *>(&control);
    auto *comboBox = dynamic_cast<TWebComboBox *>(&control);
    const std::vector<std::string> items = listBox ? listBox->Items() : comboBox->Items();
    std::shared_ptr<TScriptObject> list = List();
    for (const std::string &item : items)
      list->CallMethod("Add", {item});
    const TScriptValue result = operation(*list);
    // The list is read back after the operation, because CallMethod does not know which methods
    // change it. With items a and b, an Add of c gives a, b, c, which differs and is stored with a
    // repaint. A read gives an equal list and changes nothing.
    std::vector<std::string> changed;
    const int count = int(std::get<double>(list->GetProperty("Count")));
    for (int i = 0; i < count; ++i)
      changed.push_back(std::get<std::string>(list->CallMethod("Get", {double(i)})));
    if (changed != items) {
      listBox ? listBox->SetItems(std::move(changed)) : comboBox->SetItems(std::move(changed));
      control.Invalidate();
    }
    return result;
  }
  std::function<TBRControl *()> FLive;
};

// A control's designer for scripts: it holds the control's object (so
// the control is checked at every use) and selects the control alone in
// its design's designer.
class TDesignerScriptObject final : public TScriptObject {
public:
  explicit TDesignerScriptObject(std::function<TBRControl *()> live) : FLive(std::move(live)) {}
  TMemberKind MemberKind(const std::string &name) const override {
    return rtl::SameText(name, "SelectComponent") ? TMemberKind::mkMethod : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override { throw rtl::Exception(WithName(UnknownMember, name)); }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception(WithName(UnknownMember, name));
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    if (!rtl::SameText(name, "SelectComponent"))
      throw rtl::Exception(WithName(UnknownMember, name));
    // Checked before the hook is looked at, so a freed control raises even when no designer has
    // set a Select hook.
    TBRControl &control = *FLive();
    if (DesignHooks().Select)
      DesignHooks().Select(control);
    return {};
  }

private:
  std::function<TBRControl *()> FLive;
};

// A control of a custom control (itself or one of its parts) for scripts.
// It holds the custom control and the control, and checks on every use
// that the custom control lives and the control is still it or one of
// its design children.
class TControlScriptObject final : public TScriptObject {
public:
  // Both pointers are borrowed, and the object may outlive either control. Code here has to go
  // through Live before it dereferences them.
  TControlScriptObject(TBRCustomControl &owner, TBRControl &control) : FOwner(&owner), FControl(&control) {}

  TMemberKind MemberKind(const std::string &name) const override {
    // These names are tested before the Get and Set accessors, so GetClient or GetChild is not
    // taken for the accessor of a property. The list and the branches of CallMethod have to be
    // kept in step: a name missing here is not announced to the script, and one missing there
    // raises "Unknown member".
    static const char *const methods[] = {
        "Invalidate",   "SetBounds",  "GetPropertyValue", "SetPropertyValue", "CreatePart",      "GetPartByID",
        "GetName",      "Free",       "BringToFront",     "SendToBack",       "Show",            "Child",
        "GetChild",     "CreateControl", "GetChildList",  "SetDisableMoving", "SetDisableSizing", "UniqueName",
        "GetClient",    "Owner",      "GetDesigner",      "Modified"};
    for (const char *method : methods)
      if (rtl::SameText(name, method))
        return TMemberKind::mkMethod;
    if (IsPropertyName(name))
      return TMemberKind::mkProperty;
    // GetX and SetX of a property X are methods too.
    if (name.size() > 3 && (rtl::SameText(name.substr(0, 3), "Get") || rtl::SameText(name.substr(0, 3), "Set")) &&
        IsPropertyName(AccessorProperty(name.substr(3))))
      return TMemberKind::mkMethod;
    return TMemberKind::mkNone;
  }

  TScriptValue GetProperty(const std::string &name) override {
    // Raises for a freed control before the name is looked at. The search then runs from the fixed
    // names over ControlMembers and the parts to the published properties, and the first match
    // wins. A name found nowhere raises in Property.
    TBRControl &control = *Live(true);
    if (rtl::SameText(name, "ChildCount")) {
      // A control that cannot hold children reports 0 instead of raising.
      const TControlList *list = dynamic_cast<const TControlList *>(&control);
      return double(list ? list->GetChildCount() : 0);
    }
    if (rtl::SameText(name, "Name"))
      return control.Name();
    if (rtl::SameText(name, "ParentControl")) {
      // A parent that is no TBRControl gives an empty value, so a script climbing the parents has
      // an end to test for.
      auto *parent = dynamic_cast<TBRControl *>(control.DesignParent());
      return parent ? TScriptValue(MakeControlScriptObject(*FOwner, *parent)) : TScriptValue();
    }
    if (rtl::SameText(name, "Font") || rtl::SameText(name, "Padding")) {
      // The object asks this one for the control at every use.
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      // holder keeps the script object alive for as long as the callback exists, and self is the
      // same object under its concrete type, which is needed to reach Live. The cast holds because
      // MakeControlScriptObject creates nothing else. The same pair appears wherever a callback is
      // built in this class.
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      return std::shared_ptr<TScriptObject>(std::make_shared<TFontScriptObject>(
          [holder, self] { return self->Live(true); }, rtl::SameText(name, "Padding")));
    }
    if (rtl::SameText(name, "Designer"))
      return CallMethod("GetDesigner", {});
    if (rtl::SameText(name, "ImageEffects")) {
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      return std::shared_ptr<TScriptObject>(
          std::make_shared<TEffectsScriptObject>([holder, self] { return self->Live(true); }));
    }
    if (const TControlMember *member = FindMember(name))
      return member->Get(control);
    if (TScriptValue part; ControlPart(control, name, part))
      return part;
    const TClassInfo *cls = control.ClassInfo();
    const TPropertyInfo *published = cls ? cls->FindProperty(name) : nullptr;
    // A control without a visible or enabled state of its own is both,
    // one that cannot be locked is not.
    if ((!published || !published->Get) && IsStateName(name))
      return !rtl::SameText(name, "Locked");
    const TPropertyInfo &property = Property(control, name);
    // A font or list property: an object over the control's own, which
    // finds it again at every use.
    if (ObjectOf<TBRFont>(control, property.Name) || ObjectOf<TWideStringList>(control, property.Name)) {
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      // The callbacks get a copy of the name and keep no pointer to the font or list, so each use
      // starts again from the live control.
      const std::string propertyName = property.Name;
      if (ObjectOf<TBRFont>(control, propertyName))
        return std::shared_ptr<TScriptObject>(std::make_shared<TFontScriptObject>(
            [holder, self] { return self->Live(true); }, false, propertyName));
      // The list can disappear while a script still holds the strings object, for instance when
      // the property no longer holds one. That is reported as an unknown member.
      auto lines = std::make_shared<TPropertyLines>([holder, self, propertyName] {
        TWideStringList *list = ObjectOf<TWideStringList>(*self->Live(true), propertyName);
        if (!list)
          throw rtl::Exception(WithName(UnknownMember, propertyName));
        return list;
      });
      // The callback owns the adapter through its shared pointer, so the reference it returns
      // stays valid for as long as the strings object lives.
      return script::MakeStringsObject([lines]() -> rtl::TStrings & { return *lines; });
    }
    return ToScript(property, property.Get(control));
  }

  void SetProperty(const std::string &name, const TScriptValue &value) override {
    TBRControl &control = *Live(true);
    // Parts are refused as a whole: a script changes Icon or Items through the object it reads,
    // not by replacing it.
    if (IsReadOnly(name) || HasPart(control, name))
      throw rtl::Exception(WithName(ReadOnlyProperty, name));
    if (const TControlMember *member = FindMember(name)) {
      if (!member->Set)
        throw rtl::Exception(WithName(ReadOnlyProperty, member->Name));
      member->Set(control, value);
      control.Invalidate();
      return;
    }
    const TClassInfo *cls = control.ClassInfo();
    const TPropertyInfo *published = cls ? cls->FindProperty(name) : nullptr;
    // Visible, Enabled and Locked can be read on any control, but without a published property
    // behind them there is nowhere to store a value, so the write is refused.
    if ((!published || !published->Get) && IsStateName(name))
      throw rtl::Exception(WithName(ReadOnlyProperty, name));
    const TPropertyInfo &property = Property(control, name);
    // Has to come before the scalar test, which would refuse a font or list property as read-only.
    if (AssignObject(control, property, value))
      return;
    if (!IsScalar(property))
      throw rtl::Exception(WithName(ReadOnlyProperty, property.Name));
    property.Set(control, FromScript(property, value));
    control.Invalidate();
  }

  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    TBRControl &control = *Live(true);
    // A missing argument, or one of another type, counts as an empty text here and as 0 in number
    // below, so calls with too few arguments do not raise for that reason alone.
    const auto text = [&arguments](size_t index) {
      const auto *s = index < arguments.size() ? std::get_if<std::string>(&arguments[index]) : nullptr;
      return s ? *s : std::string();
    };
    const auto number = [&arguments](size_t index) {
      const auto *d = index < arguments.size() ? std::get_if<double>(&arguments[index]) : nullptr;
      return d ? int(std::llround(*d)) : 0;
    };
    if (rtl::SameText(name, "Invalidate")) {
      control.Invalidate();
    } else if (rtl::SameText(name, "SetBounds")) {
      control.SetBounds(number(0), number(1), number(2), number(3));
    } else if (rtl::SameText(name, "GetName")) {
      return control.Name();
    } else if (rtl::SameText(name, "GetPropertyValue")) {
      // Published values as texts, enumerations and sets by name.
      const TClassInfo *cls = control.ClassInfo();
      const TPropertyInfo *property = cls ? cls->FindProperty(text(0)) : nullptr;
      if (property && property->Get)
        return PropertyText(*property, property->Get(control));
      // Reached by names the class does not publish, such as the fixed members and states. A
      // result that is an object has no text and comes back empty.
      const TScriptValue value = GetProperty(text(0));
      if (const auto *flag = std::get_if<bool>(&value))
        return std::string(*flag ? "True" : "False");
      return TextOf(value);
    } else if (rtl::SameText(name, "SetPropertyValue")) {
      const TClassInfo *cls = control.ClassInfo();
      const TPropertyInfo *property = cls ? cls->FindProperty(text(0)) : nullptr;
      // A published scalar is converted strictly by its own type, so a bad text raises. Other
      // names go through the normal write after FromText has guessed a type, and read-only names
      // raise there.
      if (property && IsScalar(*property) && !IsReadOnly(text(0))) {
        property->Set(control, PropertyValue(*property, text(1)));
        control.Invalidate();
      } else {
        SetProperty(text(0), FromText(text(1)));
      }
    } else if (rtl::SameText(name, "Child") || rtl::SameText(name, "GetChild")) {
      auto *list = dynamic_cast<TControlList *>(&control);
      const int index = number(0);
      // A control that holds no children raises the same index error for any index, so no separate
      // message is needed.
      if (!list || index < 0 || index >= list->GetChildCount())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
      return MakeControlScriptObject(*FOwner, *list->Children()[size_t(index)]);
    } else if (rtl::SameText(name, "CreateControl")) {
      auto *container = dynamic_cast<TBRContainer *>(&control);
      // To a script the method simply does not exist on a control that is no container.
      if (!container)
        throw rtl::Exception(WithName(UnknownMember, name));
      // Raises "Class %s not found" for a class nobody registered.
      TBRControl *made = container->CreateChildByClassName(text(0));
      return MakeControlScriptObject(*FOwner, *made);
    } else if (rtl::SameText(name, "GetChildList")) {
      // Fills the list the script passes in instead of returning a new one, and clears it first so
      // that no earlier entries remain. Without a list the call does nothing.
      const auto *list = arguments.empty() ? nullptr : std::get_if<std::shared_ptr<TScriptObject>>(&arguments[0]);
      if (!list || !*list)
        return {};
      (*list)->CallMethod("Clear", {});
      if (const auto *children = dynamic_cast<const TControlList *>(&control))
        for (TBRControl *child : children->Children())
          (*list)->CallMethod("Add", {TScriptValue(MakeControlScriptObject(*FOwner, *child))});
    } else if (rtl::SameText(name, "SetDisableMoving") || rtl::SameText(name, "SetDisableSizing")) {
      // Only custom controls have these two flags. On another control the call is accepted and has
      // no effect, and a missing argument counts as false.
      const bool value = !arguments.empty() && Flag(arguments[0]);
      if (auto *custom = dynamic_cast<TBRCustomControl *>(&control))
        rtl::SameText(name, "SetDisableMoving") ? custom->SetDisableMoving(value) : custom->SetDisableSizing(value);
    } else if (rtl::SameText(name, "GetClient")) {
      // The client rectangle: the bordered sides move inwards by the
      // border's width in pixels.
      const auto size = [&control](const char *property, int own) {
        // A published Width or Height is preferred to the control's own number, which is used when
        // the property is missing, unreadable or no integer.
        const TClassInfo *cls = control.ClassInfo();
        const TPropertyInfo *published = cls ? cls->FindProperty(property) : nullptr;
        const TValue value = published && published->Get ? published->Get(control) : TValue();
        const auto *number = std::get_if<int64_t>(&value);
        return number ? int(*number) : own;
      };
      int left = 0, top = 0, width = size("Width", control.Width()), height = size("Height", control.Height());
      if (control.BorderStyle() != THTMLBorderStyle::bsNone) {
        // The stored width is a length, not pixels: 1000 units are 3.78 pixels and round to 4. On
        // a control of 100 by 50 with all four sides bordered this gives left 4, top 4, width 92
        // and height 42. A side without a border keeps its edge in place.
        const int border = Pixels(control.BorderWidth());
        const THTMLBorderSides sides = control.BorderSides();
        if (sides & bsLeft)
          left += border, width -= border;
        if (sides & bsTop)
          top += border, height -= border;
        if (sides & bsRight)
          width -= border;
        if (sides & bsBottom)
          height -= border;
      }
      // The last two values are a width and a height, not a right and a bottom edge.
      return script::MakeOutArguments({double(left), double(top), double(width), double(height)});
    } else if (rtl::SameText(name, "UniqueName")) {
      return UniqueName(control, text(0));
    } else if (rtl::SameText(name, "CreatePart")) {
      // Raises "Class %s not found" for a class nobody registered.
      TBRControl *part = FOwner->FindOrCreatePart(text(0), text(1));
      // The part is asked of the custom control itself, so CreatePart called on the object of one
      // of its parts does not nest the new part in that one.
      return MakeControlScriptObject(*FOwner, *part);
    } else if (rtl::SameText(name, "GetPartByID")) {
      // Searches the custom control's direct children only, comparing in any case. If two share an
      // ID, the first one is returned.
      for (TBRControl *child : FOwner->Children())
        if (rtl::SameText(child->ControlID(), text(0)))
          return MakeControlScriptObject(*FOwner, *child);
      return {};
    } else if (rtl::SameText(name, "BringToFront") || rtl::SameText(name, "SendToBack")) {
      // Within the design parent's children; the paint order is theirs.
      if (auto *list = dynamic_cast<TControlList *>(control.DesignParent())) {
        // The last child counts as the front: of four children BringToFront moves one to index 3,
        // and SendToBack to index 0. A negative index means the parent does not list the control,
        // and then nothing is moved.
        const int index = list->IndexOfChild(&control);
        if (index >= 0)
          list->MoveChild(index, rtl::SameText(name, "BringToFront") ? list->GetChildCount() - 1 : 0);
      }
      control.Invalidate();
    } else if (rtl::SameText(name, "Show")) {
      control.ShowInDesigner();
    } else if (rtl::SameText(name, "Owner")) {
      // The form object of the open design holding the control.
      const std::shared_ptr<TScriptObject> form = DesignHooks().Form ? DesignHooks().Form(control) : nullptr;
      // Empty when no Form hook is set or the hook finds no form.
      return form ? TScriptValue(form) : TScriptValue();
    } else if (rtl::SameText(name, "GetDesigner")) {
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      return std::shared_ptr<TScriptObject>(
          std::make_shared<TDesignerScriptObject>([holder, self] { return self->Live(true); }));
    } else if (rtl::SameText(name, "Modified")) {
      if (DesignHooks().Modified)
        DesignHooks().Modified(control);
    } else if (rtl::SameText(name, "Free")) {
      // Only the control's own parts: the custom control itself, and the
      // controls around it, go with its document, not by its script.
      if (FOwner->IndexOfChild(&control) >= 0) {
        // Cleared before the delete, so code that uses this object during or after the destructor
        // finds a freed control. The local reference is dead from the next line on, and nothing
        // after this branch may touch it. Other script objects for the same control notice through
        // the search in Live.
        FControl = nullptr;
        delete &control;
      }
    } else if (name.size() > 3 && rtl::SameText(name.substr(0, 3), "Get") &&
               IsPropertyName(AccessorProperty(name.substr(3)))) {
      // Makes GetOpacity the same as reading Opacity. It stands after the named methods, so those
      // keep their own meaning.
      return GetProperty(AccessorProperty(name.substr(3)));
    } else if (name.size() > 3 && rtl::SameText(name.substr(0, 3), "Set") &&
               IsPropertyName(AccessorProperty(name.substr(3)))) {
      SetProperty(AccessorProperty(name.substr(3)), arguments.empty() ? TScriptValue() : arguments[0]);
    } else {
      throw rtl::Exception(WithName(UnknownMember, name));
    }
    return {};
  }

private:
  // A font or list property takes a copy of the font or the lines given
  // (a font object, a strings object), then the control's script hears of
  // the change; false for a property of another kind.
  static bool AssignObject(TBRControl &control, const TPropertyInfo &property, const TScriptValue &value) {
    // Returns false when the property holds neither a font nor a list at present, which lets
    // SetProperty go on and treat the value as a scalar.
    TBRFont *font = ObjectOf<TBRFont>(control, property.Name);
    TWideStringList *list = font ? nullptr : ObjectOf<TWideStringList>(control, property.Name);
    if (!font && !list)
      return false;
    const auto *given = std::get_if<std::shared_ptr<TScriptObject>>(&value);
    if (!given || !*given)
      throw rtl::Exception(InvalidValue);
    if (font) {
      // Accepts only the font objects made here. Asking the source for its font also checks the
      // control it came from, so a font of a freed control raises.
      const auto *source = dynamic_cast<const TFontScriptObject *>(given->get());
      TBRFont *from = source ? source->Font() : nullptr;
      if (!from)
        throw rtl::Exception(InvalidValue);
      // Assigning a font to itself skips the copy, but the repaint and the message to the script
      // still follow.
      if (from != font)
        font->Assign(*from);
    } else {
      // LinesOf has copied all lines before SetLines starts, so a list may be assigned to itself.
      list->SetLines(LinesOf(**given));
    }
    control.Invalidate();
    // While this control's own script is running, the property's OnChange stays silent because
    // FNesting is above 0, so the script learns of its write through this call.
    if (auto *custom = dynamic_cast<TBRCustomControl *>(&control))
      custom->PropertyChanged(property.Name);
    return true;
  }
  bool IsPropertyName(const std::string &name) const {
    if (IsReadOnly(name) || FindMember(name) || IsStateName(name))
      return true;
    // Must not raise, as this only answers whether the name exists. For a freed control the fixed
    // names still count as properties, and using one then raises "The control was freed".
    const TBRControl *control = Live(false);
    if (control && HasPart(*control, name))
      return true;
    const TClassInfo *cls = control ? control->ClassInfo() : nullptr;
    const TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
    return property && property->Get;
  }
  // The objects of the standard controls: a button's or drop-down's icons,
  // a list's items, a drop-down's button and container parts; false for
  // another control.
  static bool HasPart(const TBRControl &control, const std::string &name) {
    // Reading, writing and IsPropertyName all ask here, so they agree on which names are parts.
    // ControlPart builds the objects for the same names, and a name added here needs a branch
    // there.
    const bool drop = dynamic_cast<const TWebDropDown *>(&control) != nullptr;
    if (rtl::SameText(name, "Icon"))
      return drop || dynamic_cast<const TWebButton *>(&control);
    if (rtl::SameText(name, "ArrowIcon") || rtl::SameText(name, "Button") || rtl::SameText(name, "Container"))
      return drop;
    return rtl::SameText(name, "Items") &&
           (dynamic_cast<const TWebListBox *>(&control) || dynamic_cast<const TWebComboBox *>(&control));
  }
  bool ControlPart(TBRControl &control, const std::string &name, TScriptValue &part) {
    if (!HasPart(control, name))
      return false;
    // Builds the callback only in the branches that need one. The reference to the control is used
    // just while this method runs; what is returned holds the script object by value.
    const auto live = [this, &control] {
      std::shared_ptr<TScriptObject> holder = MakeControlScriptObject(*FOwner, control);
      auto *self = static_cast<TControlScriptObject *>(holder.get());
      return std::function<TBRControl *()>([holder, self] { return self->Live(true); });
    };
    const bool drop = dynamic_cast<TWebDropDown *>(&control) != nullptr;
    if ((rtl::SameText(name, "Icon") && (drop || dynamic_cast<TWebButton *>(&control))) ||
        (rtl::SameText(name, "ArrowIcon") && drop))
      part = std::shared_ptr<TScriptObject>(std::make_shared<TIconScriptObject>(live(), rtl::SameText(name, "ArrowIcon")));
    else if (rtl::SameText(name, "Items") &&
             (dynamic_cast<TWebListBox *>(&control) || dynamic_cast<TWebComboBox *>(&control)))
      part = std::shared_ptr<TScriptObject>(std::make_shared<TItemsScriptObject>(live()));
    else if ((rtl::SameText(name, "Button") || rtl::SameText(name, "Container")) && drop) {
      auto &dropDown = static_cast<TCustomDropDown &>(static_cast<TWebDropDown &>(control));
      TBRControl *inner = rtl::SameText(name, "Button") ? dropDown.ButtonPart() : dropDown.PopupPart();
      // A drop-down that lacks the part gives an empty value, which still counts as found, so the
      // search does not go on to a published property.
      part = inner ? TScriptValue(MakeControlScriptObject(*FOwner, *inner)) : TScriptValue();
    } else
      return false;
    return true;
  }
  static bool IsStateName(const std::string &name) {
    return rtl::SameText(name, "Visible") || rtl::SameText(name, "Enabled") || rtl::SameText(name, "Locked");
  }
  // A text as SetPropertyValue hands it to a member: numbers and flags as
  // themselves.
  static TScriptValue FromText(const std::string &text) {
    // Numbers are tried first: " 12 " becomes 12 and "true" becomes a flag. A fraction such as
    // "1.5" is no whole number and stays a text.
    int64_t number = 0;
    if (rtl::TryStrToInt64(rtl::Trim(text), number))
      return double(number);
    if (rtl::SameText(text, "True") || rtl::SameText(text, "False"))
      return rtl::SameText(text, "True");
    return text;
  }
  // The first of BaseName1, BaseName2, ... no component of the design
  // holding the control has.
  static std::string UniqueName(const TBRControl &control, const std::string &baseName) {
    // Climbs to the outermost control. The loop ends at a control without a parent, or when the
    // parent is no TBRControl, in which case top is that parent.
    const component::TComponent *top = &control;
    while (const auto *at = dynamic_cast<const TBRControl *>(top)) {
      if (!at->DesignParent())
        break;
      top = at->DesignParent();
    }
    std::vector<std::string> names;
    // A std::function, because a lambda has no name by which to call itself. It descends into
    // every child that can hold controls, so names inside containers count as taken.
    const std::function<void(const TControlList &)> collect = [&](const TControlList &list) {
      for (const TBRControl *child : list.Children()) {
        names.push_back(child->Name());
        if (const auto *inner = dynamic_cast<const TControlList *>(child))
          collect(*inner);
      }
    };
    if (const auto *list = dynamic_cast<const TControlList *>(top))
      collect(*list);
    // The walk lists children only, so the top's own name has to be added separately.
    names.push_back(top->Name());
    // Ends because the list of taken names is finite. Gaps are filled: with Button1 and button3
    // taken, the base name "Button" gives Button2.
    for (int i = 1;; ++i) {
      const std::string candidate = baseName + std::to_string(i);
      if (std::none_of(names.begin(), names.end(),
                       [&candidate](const std::string &n) { return rtl::SameText(n, candidate); }))
        return candidate;
    }
  }
  // Font is on this list, so a script cannot replace the control's own font but changes its Color
  // or Size through the object. A font property the script declares under another name does accept
  // an assignment.
  static bool IsReadOnly(const std::string &name) {
    for (const char *readOnly : {"ChildCount", "Name", "ParentControl", "Font", "Padding", "ImageEffects", "Designer"})
      if (rtl::SameText(name, readOnly))
        return true;
    return false;
  }
  // Whether the control lies in the design that holds the custom control
  // (found by walking the live design, never by reading the control).
  static bool InDesign(const TControlList &list, const TBRControl *control) {
    for (const TBRControl *child : list.Children())
      if (child == control)
        return true;
    // Runs after all siblings have been compared, so a control near the top is found without
    // searching the subtrees beside it.
    for (const TBRControl *child : list.Children())
      if (const auto *inner = dynamic_cast<const TControlList *>(child); inner && InDesign(*inner, control))
        return true;
    return false;
  }

public:
  // The control while it is still in the design, else nullptr, or "The
  // control was freed" when required.
  TBRControl *Live(bool required) const {
    TBRControl *control = nullptr;
    // The order matters: the manager is asked about the owner's address before anything
    // dereferences FOwner. The destructor takes the instance off that list, so an owner already
    // gone ends the check here.
    if (FControl && CustomControlsManager().IsLiveInstance(FOwner)) {
      component::TComponent *top = FOwner;
      while (auto *at = dynamic_cast<TBRControl *>(top)) {
        if (!at->DesignParent())
          break;
        top = at->DesignParent();
      }
      const auto *design = dynamic_cast<const TControlList *>(top);
      // Accepts the custom control itself, a direct child, or a control anywhere in the design,
      // such as a sibling reached through ParentControl. The cheap tests come first, and the whole
      // design is walked only if they fail.
      if (FControl == FOwner || FOwner->IndexOfChild(FControl) >= 0 || (design && InDesign(*design, FControl)))
        control = FControl;
    }
    if (!control && required)
      throw rtl::Exception(ControlFreed);
    return control;
  }

private:
  // For callers that have already ruled out the other sources of a name: a property that is
  // missing or cannot be read raises "Unknown member". The record returned belongs to the class
  // information.
  static const TPropertyInfo &Property(const TBRControl &control, const std::string &name) {
    const TClassInfo *cls = control.ClassInfo();
    const TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
    if (!property || !property->Get)
      throw rtl::Exception(WithName(UnknownMember, name));
    return *property;
  }
  // May point to a destroyed control; Live confirms the address before it is used.
  TBRCustomControl *FOwner;
  // Null once Free has destroyed the control through this object, which makes later uses raise.
  TBRControl *FControl;
};

} // namespace

// The single place that creates these objects. Code above casts the result back to
// TControlScriptObject, so it has to keep returning exactly that type.
std::shared_ptr<TScriptObject> MakeControlScriptObject(TBRCustomControl &owner, TBRControl &control) {
  return std::make_shared<TControlScriptObject>(owner, control);
}

// Replaces the whole set, so a hook left empty in the new one is gone even if it was set before.
void SetControlDesignHooks(TControlDesignHooks hooks) { DesignHooks() = std::move(hooks); }
const TControlDesignHooks &ControlDesignHooks() { return DesignHooks(); }

// nullopt stands for both a control without an effect and an effect without that transformation.
// The transformation is not checked to be a gradient; its parameters are simply read as one.
std::optional<TEffectGradient> EffectGradient(const TBRControl &control, const std::string &transformName) {
  const TBRControlImageEffect *effect = control.ImageEffect();
  themes::TGraphicTransformation *found = effect ? effect->FindTransform(transformName) : nullptr;
  if (!found)
    return std::nullopt;
  const themes::effects::TGradientParams params = themes::effects::ReadGradientParams(*found);
  // The renderer's colours hold red, green and blue from the high byte
  // down; platform colours the other way round, without opacity.
  return TEffectGradient{themes::raster::ColorOf(params.Start), themes::raster::ColorOf(params.End), params.Kind};
}

// The order is needed. The runtime class comes first because the object properties and RunScript
// look it up. The fonts and lists exist before the script can use them. The instance is listed
// with the manager before Initialize runs, since Live would otherwise treat Self as freed.
TBRCustomControl::TBRCustomControl(TComponent *owner, const TClassInfo *scriptClass) : TCompositeControl(owner) {
  FIsCustomControl = true;
  if (scriptClass) {
    SetRuntimeClass(scriptClass);
    // Counts the controls that use a class built at run time; the destructor takes the count back.
    if (TDynamicClassInfo *built = FindDynamicClassInfo(*scriptClass))
      ++built->LiveInstances;
  }
  CreateObjectProperties();
  CustomControlsManager().AddInstance(this);
  FScripter = CustomControlsManager().GetScripterFor(*this);
  RunScript("Initialize");
}

void TBRCustomControl::CreateObjectProperties() {
  // Creates the objects behind the font and list properties a script declares. A class that was
  // not built at run time declares none, so nothing is done.
  const TClassInfo *cls = RuntimeClass();
  const TDynamicClassInfo *built = cls ? FindDynamicClassInfo(*cls) : nullptr;
  if (!built)
    return;
  for (const TDynamicProperty &declared : built->Properties) {
    if (declared.TypeCode != sptFont && declared.TypeCode != sptStrings)
      continue;
    // A name the base publishes (Font) keeps the base's object.
    const TPropertyInfo *property = cls->FindProperty(declared.Name);
    // Skips a name that already yields an object, so the base's own object is not replaced. The
    // check also makes a second run harmless, as the properties are filled by then.
    if (!property || property->Kind != TPropertyKind::pkClass || ObjectOf<component::TPersistent>(*this, declared.Name))
      continue;
    const std::string name = property->Name;
    // Changes made by the script itself were told by its write already.
    const auto changed = [this, name] {
      if (FNesting == 0)
        PropertyChanged(name);
    };
    std::unique_ptr<component::TPersistent> made;
    if (declared.TypeCode == sptFont) {
      // A font of its own values, not the control's themed font.
      auto font = std::make_unique<TBRFont>(nullptr);
      font->OnChange = changed;
      made = std::move(font);
    } else {
      auto list = std::make_unique<TWideStringList>("Strings");
      list->OnChange = changed;
      made = std::move(list);
    }
    // The stored value is a bare pointer, and FOwnedObjects is what owns the object and keeps it
    // alive with the control. Moving the unique_ptr does not move the object, so the stored
    // pointer stays valid.
    SetStoredValue(name, made.get());
    FOwnedObjects.push_back(std::move(made));
  }
}

TBRCustomControl::~TBRCustomControl() {
  // Taken off the list first, so script objects see the control as freed from here on. With
  // FScripter cleared, RunScript returns at once if it is still called.
  CustomControlsManager().RemoveInstance(this);
  FScripter = nullptr;
  if (const TClassInfo *cls = RuntimeClass())
    if (TDynamicClassInfo *built = FindDynamicClassInfo(*cls))
      --built->LiveInstances;
}

// Reads a text such as "a:1,b:2" and keeps the names a and b; the numbers are not used. Outside
// loading the call is ignored, so setting the property by hand has no effect.
void TBRCustomControl::SetCustomPropsInfo(const std::string &value) {
  if (!Loading())
    return;
  FStoredPropNames.clear();
  for (size_t from = 0; from < value.size();) {
    const size_t comma = std::min(value.find(',', from), value.size());
    const std::string entry = value.substr(from, comma - from);
    const size_t colon = entry.find(':');
    // Empty entries and entries that start with a colon are dropped. An entry without a colon is
    // taken whole as a name, because substr up to npos runs to the end.
    if (colon != 0 && !entry.empty())
      FStoredPropNames.push_back(entry.substr(0, colon));
    from = comma + 1;
  }
}

// Gives values a reader that skips them when they were stored for a property the script has since
// dropped, so an older design can still be read. The names come from CustomPropsInfo, which
// therefore has to be read before the values it speaks of.
void TBRCustomControl::DefineProperties(component::TFiler &filer) {
  TCompositeControl::DefineProperties(filer);
  const TClassInfo *cls = ClassInfo();
  for (const std::string &name : FStoredPropNames) {
    if (!cls || !cls->FindProperty(name))
      filer.DefineProperty(name, SkipScriptPropertyValue, nullptr, false);
    // The values of a font or list property the class no longer has (or
    // has with another type) are asked for under their whole names.
    for (const char *part : {"Strings", "Color", "Height", "Name", "Size", "Style", "Properties"})
      filer.DefineProperty(name + "." + part, SkipScriptPropertyValue, nullptr, false);
  }
}

std::string TBRCustomControl::ModuleName() const {
  const TCustomControlInfo *info = RegistrationOf(*this);
  if (!info)
    return {};
  // Cuts at the first dot, not the last: "clock.v2.pas" gives "clock".
  std::string name = std::filesystem::path(info->ScriptFile).filename().string();
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Lists what the class declares now, not the names read from the stored design. The form has to
// stay the one SetCustomPropsInfo takes apart: name, colon, number, with commas between.
std::string TBRCustomControl::GetCustomPropsInfo() const {
  const TCustomControlInfo *info = RegistrationOf(*this);
  std::string text;
  if (info)
    for (const auto &[name, code] : info->Properties)
      text += (text.empty() ? "" : ",") + name + ":" + std::to_string(code);
  return text;
}

bool TBRCustomControl::LoadDefaults() {
  const TCustomControlInfo *info = RegistrationOf(*this);
  // False means there are no defaults to load and is no error. The file is expected beside the
  // script, named after the class: TClock gives TClock.default.
  if (!info || !info->ControlClass)
    return false;
  const std::string fileName =
      (std::filesystem::path(info->ScriptFile).parent_path() / (info->ControlClass->Name() + ".default")).string();
  // With an error_code the test returns false for a path that cannot be read, where the other
  // overload would throw.
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error))
    return false;
  LoadPropertiesFromFile(fileName);
  // Set only after the load has finished, so a file that raises while it is read does not count as
  // loaded defaults.
  FHasDefaults = true;
  return true;
}

// The file is in text form while the reader takes binary, so it is converted in memory first. The
// rewind is needed because writing leaves the position at the end. The values are read into this
// control and create no new one.
void TBRCustomControl::LoadPropertiesFromFile(const std::string &fileName) {
  rtl::TFileStream file(fileName, rtl::fmOpenRead);
  rtl::TMemoryStream binary;
  foundation::ObjectTextToBinaryEx(file, binary);
  binary.SetPosition(0);
  component::ReadComponent(binary, *this);
}

// Runs the routine named after the class, such as TClock.Loaded. A routine the script does not
// have is normal and gives false, as does a control without a scripter or run-time class;
// otherwise the result is what Run returned.
bool TBRCustomControl::RunScript(const std::string &routine, const std::vector<TScriptValue> &arguments) {
  const TClassInfo *cls = RuntimeClass();
  if (!FScripter || !cls)
    return false;
  // Self is bound at every entry; only the outermost brings the program
  // up to date.
  FScripter->SetGlobalObject("Self", ScriptObject());
  // The count is tested before it is raised, so only the outermost entry reloads. A write inside a
  // routine can bring about a nested HandlePropertyChange, and the program must not be reloaded
  // while it is running.
  if (FNesting++ == 0) {
    FScripter->Reload();
    AfterScriptEntry();
  }
  bool done = false;
  if (FScripter->HasRoutine(cls->Name() + "." + routine))
    done = FScripter->Run(cls->Name() + "." + routine, arguments);
  --FNesting;
  // The nested call has just removed the binding the outer routine still needs, so Self is set
  // again while an outer entry remains.
  FScripter->RemoveGlobalObject("Self");
  if (FNesting > 0)
    FScripter->SetGlobalObject("Self", ScriptObject());
  return done;
}

// Makes a new object at each call. The control keeps none of them, so objects held by a script do
// not keep the control alive.
std::shared_ptr<TScriptObject> TBRCustomControl::ScriptObject() { return MakeControlScriptObject(*this, *this); }

// Runs the script whether or not the control is loading. Callers that should stay silent while
// stored values are read go through PropertyChanged.
void TBRCustomControl::NotifyPropertyChange(const std::string &name) {
  RunScript("HandlePropertyChange", {TScriptValue(name)});
}

// Stays quiet during loading, when values arrive one by one; the script can look at the finished
// control in its Loaded routine.
void TBRCustomControl::PropertyChanged(const std::string &name) {
  if (!Loading())
    NotifyPropertyChange(name);
}

void TBRCustomControl::Loaded() {
  // The stored names serve only to skip old values while reading, so they are dropped once that is
  // over.
  FStoredPropNames.clear();
  TCompositeControl::Loaded();
  RunScript("Loaded");
}

void TBRCustomControl::ColorChanged() {
  Invalidate();
  NotifyPropertyChange("Color");
}

void TBRCustomControl::PaddingChanged() {
  TCompositeControl::PaddingChanged();
  NotifyPropertyChange("Padding");
}

// The script is told "Caption", which is the name its handler has to compare with.
void TBRCustomControl::TextChanged() {
  TCompositeControl::TextChanged();
  NotifyPropertyChange("Caption");
}

void TBRCustomControl::FontChanged() {
  TCompositeControl::FontChanged();
  NotifyPropertyChange("Font");
}

void TBRCustomControl::EffectsChanged() {
  TCompositeControl::EffectsChanged();
  NotifyPropertyChange("Effects");
}

// The script can only narrow the permission: where the base refuses, clearing FDisableMoving does
// not allow the move. Resizing works alike.
bool TBRCustomControl::CanMoveAtDesignTime() const {
  return TCompositeControl::CanMoveAtDesignTime() && !FDisableMoving;
}

bool TBRCustomControl::CanResizeAtDesignTime() const {
  return TCompositeControl::CanResizeAtDesignTime() && !FDisableSizing;
}

// Climbs through custom controls nested directly in one another and returns the outermost. Any
// other control in between ends the climb, as the cast of its pointer gives nullptr.
TBRControl *TBRCustomControl::GetOwnerControl() {
  if (auto *outer = dynamic_cast<TBRCustomControl *>(DesignParent()))
    return outer->GetOwnerControl();
  return this;
}

void TBRCustomControl::AfterPlacement() {
  TCompositeControl::AfterPlacement();
  RunScript("UpdateAfterPlacement");
}

// The part is handed over as a script object, and the script can use it as long as the part is
// still found in the design while this routine runs.
void TBRCustomControl::PartDeleting(TBRControl &part) {
  TCompositeControl::PartDeleting(part);
  RunScript("PartDeleting", {TScriptValue(MakeControlScriptObject(*this, part))});
}

// What the base offers is enough by itself, even in a preview. The actions registered for the
// script count only outside a preview.
bool TBRCustomControl::OffersActions() const {
  if (TCompositeControl::OffersActions())
    return true;
  if (IsPreview())
    return false;
  const TCustomControlInfo *info = RegistrationOf(*this);
  return info && !info->ActionCaptions.empty();
}

void TBRCustomControl::ShowInDesigner() {
  TCompositeControl::ShowInDesigner();
  // A Show that shows the control again does not run itself again.
  if (FShowing)
    return;
  // Guards the script's routine alone: a nested call still does the base's work above and then
  // returns.
  FShowing = true;
  try {
    RunScript("Show");
  } catch (...) {
    // Without this reset, one Show that raised would keep the routine from ever running again for
    // this control.
    FShowing = false;
    throw;
  }
  FShowing = false;
}

// Skipped during loading, while the parts and their values are still being read.
void TBRCustomControl::ArrangeParts() {
  if (!Loading())
    RunScript("ArrangeParts");
}

void RegisterCustomControlClass() {
  TClassRegistry &registry = TClassRegistry::Instance();
  // Makes a repeated call harmless. The base class and the placement enumerations are looked up by
  // name below, so they have to be registered before this runs.
  if (registry.FindClass("TBRCustomControl"))
    return;
  TClassInfo &cls = registry.Register<TBRCustomControl>(
      "TBRCustomControl", registry.FindClass("TCompositeControl"), [](TComponent *owner) -> component::TPersistent * {
        // Created without a script class, since this is the plain base. The owner is the root of
        // the design, and PlaceNewControl then deals with the owner that was asked for.
        auto *control = new TBRCustomControl(DesignRootOf(owner), nullptr);
        PlaceNewControl(*control, owner);
        return control;
      });
  TPropertyInfo module;
  module.Name = "ModuleName";
  module.Kind = TPropertyKind::pkString;
  module.Get = [](const component::TPersistent &o) {
    return TValue(static_cast<const TBRCustomControl &>(o).ModuleName());
  };
  // The empty setter lets a value found in a design be read without effect, and Stored keeps the
  // property from being written at all.
  module.Set = [](component::TPersistent &, const TValue &) {};
  module.Stored = [](const component::TPersistent &) { return false; };
  cls.AddProperty(std::move(module));
  AddProperty(cls, "IsCustomControl", TPropertyKind::pkBoolean, &TBRCustomControl::IsCustomControl,
              &TBRCustomControl::SetIsCustomControl);
  // Written from the registration just before the control is; reading it
  // back changes nothing.
  AddProperty(cls, "CustomPropsInfo", TPropertyKind::pkString, &TBRCustomControl::GetCustomPropsInfo,
              &TBRCustomControl::SetCustomPropsInfo);
  AddProperty(cls, "DisableMoving", TPropertyKind::pkBoolean, &TBRCustomControl::DisableMoving,
              &TBRCustomControl::SetDisableMoving)
      .HasDefault = true;
  AddProperty(cls, "DisableSizing", TPropertyKind::pkBoolean, &TBRCustomControl::DisableSizing,
              &TBRCustomControl::SetDisableSizing)
      .HasDefault = true;
  AddProperty(cls, "HTMLHeader", TPropertyKind::pkString, &TBRCustomControl::HTMLHeader,
              &TBRCustomControl::SetHTMLHeader);
  // The enumeration records supply the value names; without them PropertyText would give a
  // placement as a bare number and PropertyValue would refuse every text.
  const component::TEnumInfo *horizontal = registry.FindEnum("THorizontalPlacement");
  const component::TEnumInfo *vertical = registry.FindEnum("TVerticalPlacement");
  AddProperty(cls, "HorizontalPlacement", TPropertyKind::pkEnum, &TBRControl::HorizontalPlacement,
              &TBRControl::SetHorizontalPlacement, horizontal)
      .HasDefault = true;
  AddProperty(cls, "VerticalPlacement", TPropertyKind::pkEnum, &TBRControl::VerticalPlacement,
              &TBRControl::SetVerticalPlacement, vertical)
      .HasDefault = true;
  TPropertyInfo &visible =
      AddProperty(cls, "Visible", TPropertyKind::pkBoolean, &TBRCustomControl::Visible, &TBRCustomControl::SetVisible);
  // The default is stated as 1 because a control is visible unless told otherwise.
  visible.HasDefault = true;
  visible.Default = 1;
  HideProperties("TBRCustomControl", {"HTMLHeader", "IsCustomControl", "DisableMoving", "DisableSizing"});
}

} // namespace bravel::controls
