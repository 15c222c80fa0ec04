// The form description: reading the design XML, the answers of the nodes
// and the control-creation code.
#include "designers/FormDescription.h"

#include "designers/Messages.h"

#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/ColorTexts.h"
#include "controls/CustomControls.h"
#include "controls/NavigationBar.h"
#include "controls/SubForm.h"
#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "editor/CodeDesigner.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLDocument.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace bravel::designers {

using component::TValueKind;
using foundation::TXMLElement;

// Class table

std::shared_ptr<const TFormClasses> TFormClasses::Take(const std::vector<std::string> &widgetClasses) {
  // Copies what the form code needs from the registry into a table of its own. Either base class
  // may be unregistered: without TBRContainer no entry is a container, and without TWidgetControl
  // no entry is a widget and the loop over widgetClasses skips every name.
  auto classes = std::make_shared<TFormClasses>();
  const component::TClassRegistry &registry = component::TClassRegistry::Instance();
  const component::TClassInfo *container = registry.FindClass("TBRContainer");
  const component::TClassInfo *widget = registry.FindClass("TWidgetControl");
  std::vector<const controls::TWebControlInfo *> list;
  controls::WebControlFactory().GetControls(list);
  for (const controls::TWebControlInfo *info : list) {
    const component::TClassInfo &cls = *info->ControlClass;
    TEntry entry{cls.Name(), info->EmitterClass, container && cls.InheritsFrom(*container),
                 widget && cls.InheritsFrom(*widget)};
    // The first registration of a name wins, as in the registry's lookup.
    classes->FByName.emplace(rtl::LowerCase(entry.ClassName), classes->FEntries.size());
    // The index stored in FByName is the size before this push, so the two steps must keep their
    // order. A second entry of the same name is still appended, but no lookup by name reaches it.
    classes->FEntries.push_back(std::move(entry));
  }
  // Widget classes are kept apart from the entries, because a name given here need not come from
  // the control factory. Names that are unknown or not derived from TWidgetControl are left out
  // silently.
  for (const std::string &name : widgetClasses) {
    const component::TClassInfo *cls = registry.FindClass(name);
    if (!cls || !widget || !cls->InheritsFrom(*widget))
      continue;
    std::vector<std::string> events;
    editor::GetRegisteredCodeDesignerNames(name, events);
    classes->FWidgets[rtl::LowerCase(name)] = std::move(events);
  }
  return classes;
}

// Looks the name up in its current form and in lower case. The result points into FEntries, so it
// is good only while this table lives.
const TFormClasses::TEntry *TFormClasses::Find(std::string_view name) const {
  const std::string current = rtl::LowerCase(controls::CurrentControlName(name));
  if (auto found = FByName.find(current); found != FByName.end())
    return &FEntries[found->second];
  // A second try without the "tweb" prefix: a name that arrives here as "twebedit" is also looked
  // up as "edit". The length test keeps a bare "tweb" from becoming an empty key.
  if (current.size() > 4 && current.starts_with("tweb"))
    if (auto found = FByName.find(current.substr(4)); found != FByName.end())
      return &FEntries[found->second];
  return nullptr;
}

// The listed widget classes are asked first, since they may have no entry; the entry's flag covers
// widgets that came from the control factory.
bool TFormClasses::IsWidgetClass(std::string_view name) const {
  if (FWidgets.contains(rtl::LowerCase(name)))
    return true;
  const TEntry *entry = Find(name);
  return entry && entry->IsWidget;
}

// Null means the class is not among the listed widgets, while an empty list means a listed widget
// with no registered events. A widget known only by its entry's flag gives null too.
const std::vector<std::string> *TFormClasses::WidgetEvents(std::string_view name) const {
  auto found = FWidgets.find(rtl::LowerCase(name));
  return found == FWidgets.end() ? nullptr : &found->second;
}

// Texts

namespace {

constexpr int PixelsPerInch = 96;
// Stored lengths are micrometres: PixelLength turns 25400 of them into 96 pixels.
constexpr double MicrometresPerInch = 25400.0;

// The events bound through the control's DOM handler list.
constexpr std::array<const char *, 12> DomEvents = {"OnFocus",     "OnBlur",     "OnClick",     "OnDblClick",
                                                    "OnMouseOver", "OnMouseOut", "OnMouseDown", "OnMouseUp",
                                                    "OnMouseMove", "OnKeyDown",  "OnKeyUp",     "OnChange"};

// Every event a node answers when its design names none.
constexpr std::array<const char *, 43> DefaultEvents = {
    "OnFocus",          "OnBlur",           "OnClick",          "OnDblClick",
    "OnMouseOver",      "OnMouseOut",       "OnMouseDown",      "OnMouseUp",
    "OnMouseMove",      "OnKeyUp",          "OnKeyDown",        "OnChange",
    "OnContextMenu",    "OnResize",         "OnScroll",         "OnCreate",
    "OnDestroy",        "OnUpdate",         "OnReady",          "OnBeforeShow",
    "OnAfterShow",      "OnWriteHistory",   "OnReadHistory",    "OnBeforeSubmit",
    "OnAfterSubmit",    "OnBeforeRefresh",  "OnClose",          "OnAfterRefresh",
    "OnBeforeDataChange", "OnAfterDataChange", "OnBeforeDBNavigate", "OnAfterDBNavigate",
    "OnBeforeDataModeChange", "OnAfterDataModeChange", "OnBeforePushedOrPulled", "OnAfterPushedOrPulled",
    "OnBeforeGrowOrShrink", "OnAfterGrowOrShrink", "OnHyperlinkClick", "OnShow",
    "OnOpenForm",       "OnFileQueued",     "OnFileUploadComplete"};

// Cursor identifiers and their CSS names; anything else is "default".
constexpr std::pair<const char *, const char *> CursorNames[] = {
    {"crSizeAll", "all-scroll"}, {"crSize", "all-scroll"},    {"crHandPoint", "pointer"},   {"crHelp", "help"},
    {"crAppStart", "progress"},  {"crNo", "not-allowed"},     {"crSQLWait", "wait"},        {"crHourGlass", "wait"},
    {"crMultiDrag", "move"},     {"crDrag", "move"},          {"crVSplit", "row-resize"},   {"crHSplit", "col-resize"},
    {"crNoDrop", "no-drop"},     {"crUpArrow", "n-resize"},   {"crSizeWE", "w-resize"},     {"crSizeNWSE", "nw-resize"},
    {"crSizeNS", "s-resize"},    {"crSizeNESW", "sw-resize"}, {"crIBeam", "text"},          {"crCross", "crosshair"},
    {"crNone", "auto"}};

// The length test keeps a single quote character from counting as both the opening and the closing
// quote.
bool IsQuotedLiteral(std::string_view text) {
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

// 'It''s' -> It's.
std::string StoredString(std::string_view text) {
  // Text that is not a quoted literal is passed through unchanged, so callers need not test it
  // first.
  if (!IsQuotedLiteral(text))
    return std::string(text);
  std::string value;
  // Runs between the outer quotes. Of a doubled quote the first is kept and the second skipped;
  // looking one character ahead stays inside the text because the closing quote always follows.
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    value += text[i];
    if (text[i] == '\'' && text[i + 1] == '\'')
      ++i;
  }
  return value;
}

// The reverse of StoredString: It's becomes 'It''s'. Control characters stay as they are here;
// PascalLiteral is what turns them into codes for generated text.
std::string StoredLiteral(std::string_view text) {
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  return literal + "'";
}

// Doubles quotes without enclosing the text, so that a value put between quotes later, as
// WriteSetAttrs does, cannot end that literal early.
std::string DoubledQuotes(std::string_view text) {
  std::string result;
  for (char c : text) {
    result += c;
    if (c == '\'')
      result += '\'';
  }
  return result;
}

// One pair of enclosing single or double quotes removed.
std::string Unquote(std::string text) {
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"'))
    return text.substr(1, text.size() - 2);
  return text;
}

// Takes a number with blanks around it, always with a point as the decimal sign, whatever the
// locale. The whole text must be used up: "12x" fails although 12 was read from it, so value
// counts only when the result is true.
bool ParseNumber(std::string_view text, double &value) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  if (text.empty())
    return false;
  // std::from_chars takes a leading minus but no plus.
  if (text.front() == '+')
    text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // std::from_chars also reads "inf" and "nan"; neither may reach the length and font
  // calculations, so only finite values pass.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

// Stricter than ParseNumber: blanks, a plus sign, a fraction or a value beyond long long all fail.
// GetTabOrder therefore trims its text before calling it.
bool ParseWhole(std::string_view text, long long &value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Gives the shortest text that reads back as the same double, with a point in any locale. The
// buffer is longer than any such text, so the error code needs no test.
std::string NumberText(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

int ClampedInt(double value) {
  const double rounded = std::nearbyint(value);
  if (rounded >= double(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (rounded <= double(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return int(rounded);
}

// A decimal or "$" hexadecimal number, or an identifier: what a colour or
// an enumeration may be in generated code.
bool IsNumberOrIdentifier(std::string_view text) {
  if (IsIdentifier(text))
    return true;
  long long whole;
  if (ParseWhole(text, whole))
    return true;
  // A lone "$" needs the length test: the search for a wrong digit would find none in it and let
  // it pass.
  if (text.size() > 1 && text.front() == '$')
    return text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
  return false;
}

// "[a,b]" of identifiers.
bool IsSetText(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    return false;
  std::string_view inner = text.substr(1, text.size() - 2);
  // "[]" and "[ ]" are empty sets. They are accepted here because the loop below would refuse the
  // empty member.
  if (rtl::Trim(inner).empty())
    return true;
  // Checks one member per round; without a comma the rest of the text is the last one. "[Left,]"
  // fails, as the member after its comma is empty.
  while (true) {
    const size_t comma = inner.find(',');
    if (!IsIdentifier(rtl::Trim(inner.substr(0, comma))))
      return false;
    if (comma == std::string_view::npos)
      return true;
    inner.remove_prefix(comma + 1);
  }
}

// Names written as identifiers may hold the characters the name quoting
// encloses in double quotes; nothing that would end the quoting.
bool IsUsableName(std::string_view name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
    return false;
  for (char c : name) {
    // Bytes from 0x80 up are accepted one by one, so letters in UTF-8 pass without being decoded.
    // Quotes and control characters are in neither group and are refused.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       static_cast<unsigned char>(c) >= 0x80;
    if (!plain && std::string_view(" $-.~").find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

// Each part between dots must be an identifier: "Data.Key" passes, while "Data..Key", a dot at
// either end and an empty text fail on the empty part.
bool IsNamePath(std::string_view text) {
  while (true) {
    const size_t dot = text.find('.');
    if (!IsIdentifier(text.substr(0, dot)))
      return false;
    if (dot == std::string_view::npos)
      return true;
    text.remove_prefix(dot + 1);
  }
}

std::string Q(std::string_view name) { return foundation::QuoteName(name, '"', '"'); }

} // namespace

std::string PascalLiteral(std::string_view text) {
  // Always opens and closes with a quote, so that dropping the outer pair
  // and enclosing the rest again keeps the same text.
  std::string literal = "'";
  // Tells whether a quoted run is open at this point. Control characters are written as codes
  // outside the quotes: a, CR, LF, b becomes 'a'#13#10'b', where CR closes the run, LF finds it
  // closed and b opens a new one.
  bool open = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32) {
      if (open)
        literal += '\'';
      literal += '#' + std::to_string(int(c));
      open = false;
      continue;
    }
    if (!open)
      literal += '\'';
    open = true;
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  // After a control character no run is open, so an empty one is added to make the literal end in
  // a quote: a followed by LF gives 'a'#10''.
  if (!open)
    literal += "''";
  else
    literal += '\'';
  return literal;
}

// Plain ASCII identifiers only. This is the test a stored value must pass before it is written
// into generated code without quotes; names with letters beyond ASCII fail here, though
// IsUsableName takes them.
bool IsIdentifier(std::string_view text) {
  if (text.empty() || (text.front() >= '0' && text.front() <= '9'))
    return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// Nodes

TFormNode::TFormNode(TFormNodeKind kind, std::unique_ptr<controls::TDFMObject> object)
    : FKind(kind), FObject(std::move(object)) {}

TFormNode::~TFormNode() = default;

// Takes over the child and links both trees, that of the nodes and that of their objects. The
// links upwards are plain pointers, so a parent has to outlive its children, which owning them
// ensures.
void TFormNode::AddChild(std::unique_ptr<TFormNode> child) {
  child->FParent = this;
  child->FObject->SetParent(FObject.get());
  FChildren.push_back(std::move(child));
}

void TFormNode::ClearNode() {
  // The children go first, because their objects point to this node's object, which the next step
  // replaces.
  FChildren.clear();
  FObject = std::make_unique<controls::TDFMObject>();
}

// Gives the value as generated code writes it: a stored string becomes a Pascal literal with its
// quotes, other text has its quotes doubled. A missing attribute and a list of strings both give
// an empty text.
std::string TFormNode::GetAttributeValue(std::string_view name) const {
  const controls::TDFMAttribute *attribute = FindAttribute(name);
  if (!attribute || attribute->IsStrings)
    return {};
  if (IsQuotedLiteral(attribute->Text))
    return PascalLiteral(StoredString(attribute->Text));
  return DoubledQuotes(attribute->Text);
}

// The fallback stands for a missing or empty attribute. A stored empty string does not take it,
// since GetAttributeValue returns that as two quotes.
std::string TFormNode::GetAttributeValueDef(std::string_view name, std::string_view fallback) const {
  std::string value = GetAttributeValue(name);
  return value.empty() ? std::string(fallback) : value;
}

// For a string the result is a Pascal literal without its outer quotes: inner quotes stay doubled
// and control codes stay in place, so it must be put between single quotes again before it is used
// as code.
std::string TFormNode::GetUnquotedValue(std::string_view name) const { return Unquote(GetAttributeValue(name)); }

std::string TFormNode::GetStringsText(std::string_view name) const {
  const controls::TDFMAttribute *attribute = FindAttribute(name);
  if (!attribute || !attribute->IsStrings)
    return {};
  std::string text;
  // Joins the lines with a backquote, each one escaped like a literal but without its outer
  // quotes. The lines 'a' and 'b' give a`b, which can be enclosed in quotes as one literal.
  for (size_t i = 0; i < attribute->Lines.size(); ++i) {
    if (i > 0)
      text += '`';
    text += Unquote(PascalLiteral(StoredString(attribute->Lines[i])));
  }
  return text;
}

// Told by the C++ class of the object that was made at loading, not by the stored class name; a
// plain node's object is of neither class.
bool TFormNode::IsSubForm() const { return dynamic_cast<const controls::TSubFormObject *>(FObject.get()); }
bool TFormNode::IsBand() const { return dynamic_cast<const controls::TWebBandObject *>(FObject.get()); }

bool TFormNode::HasNavigationBar() const {
  if (!IsBand())
    return false;
  const controls::TDFMAttribute *settings = FindAttribute("NavigationBar");
  return settings && !settings->IsStrings && controls::TNavigationBarBuilder(StoredString(settings->Text)).Visible();
}

// Climbs through the parents, so a node has to be in a tree before this or anything that relies on
// it is called, such as IsWidgetClass or the writers. A detached node has no parent to ask.
const TFormObject &TFormNode::GetFormObject() const { return FParent->GetFormObject(); }

bool TFormNode::IsWidgetClass() const { return GetFormObject().Classes().IsWidgetClass(ClassName()); }

// An empty text means no owner: WriteEventBindings then leaves out the last argument of the
// handler call.
std::string TFormNode::GetEventOwnerText() const {
  const TFormObject &root = GetFormObject();
  return root.IsWidgetClass() ? "Self" : std::string();
}

bool TFormNode::IsRuntime() const {
  if (!FObject->WrittenAsControl())
    return false;
  return !rtl::SameText(FObject->GetAttributeText("DesigntimeOnly"), "True");
}

// A runtime control is either a field of the form or a local variable of the creation code. Bands
// are never fields.
bool TFormNode::IsFormField() const {
  if (IsBand() || !FObject->GetsField())
    return false;
  return !IsLocalVariable();
}

// A control with a control id lives in a local variable of the creation
// procedure, unless a widget's own design root comes before any composite
// control on the way up.
bool TFormNode::IsLocalVariable() const {
  if (FKind == TFormNodeKind::nkPartContainer)
    return true;
  if (GetControlID().empty())
    return false;
  // The nearest deciding ancestor settles it. The walk also ends at the first parent that is no
  // container, and then the control is a local variable.
  for (const TFormNode *up = FParent; up && up->IsContainer(); up = up->FParent) {
    if (up->FKind == TFormNodeKind::nkComposite)
      return true;
    if (dynamic_cast<const controls::TWidgetDesignerObject *>(up->FObject.get()))
      return false;
  }
  return true;
}

// Turns a stored length into whole pixels, after taking off the adjustment in micrometres. Left =
// 25400 with an adjustment of 1 gives 25399 * 96 / 25400 = 95.996, so 96. A missing attribute
// counts as 0, but one that is no number throws, naming the attribute and the control.
int TFormNode::PixelLength(std::string_view attribute, int adjustment) const {
  const controls::TDFMAttribute *stored = FindAttribute(attribute);
  if (!stored)
    return 0;
  double micrometres;
  if (stored->IsStrings || !ParseNumber(stored->Text, micrometres))
    throw rtl::EConvertError(rtl::Format(msg::InvalidLength, stored->Text, std::string(attribute), Name()));
  return ClampedInt((micrometres - adjustment) * PixelsPerInch / MicrometresPerInch);
}

std::string TFormNode::GetCaptionText() const {
  const controls::TDFMAttribute *caption = FindAttribute("Caption");
  if (!caption || caption->IsStrings)
    return "''";
  // Text that is not a quoted literal is taken as it stands, without the handling of line breaks
  // below.
  if (!IsQuotedLiteral(caption->Text))
    return PascalLiteral(caption->Text);
  std::string text;
  // Line breaks become the two visible characters \r and \n before the literal is made, so
  // PascalLiteral does not write them as #13 and #10: A, CR, LF, B gives 'A\r\nB'.
  for (char c : StoredString(caption->Text)) {
    if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return PascalLiteral(text);
}

// Left and Top take off one micrometre before they are converted, Width and Height do not.
std::string TFormNode::GetLeftText() const { return std::to_string(PixelLength("Left", 1)); }
std::string TFormNode::GetTopText() const { return std::to_string(PixelLength("Top", 1)); }
std::string TFormNode::GetWidthText() const { return std::to_string(PixelLength("Width")); }
std::string TFormNode::GetHeightText() const { return std::to_string(PixelLength("Height")); }

namespace {

// Subtracts the border on the two covered sides of one direction.
std::string InnerLength(const TFormNode &node, std::string length, bool inner, const char *first,
                        const char *second) {
  // Without a border, or when the outer size is wanted, the length goes back as it came.
  if (!inner || rtl::SameText(node.GetBorderStyleText(), "bsNone"))
    return length;
  try {
    long long border = 0;
    // A border of 0 pixels takes nothing off, so the sides need not be read.
    if (!ParseWhole(node.GetBorderWidthText(), border) || border == 0)
      return length;
    long long value = std::stoll(length);
    std::string sides = node.GetBorderSidesText();
    sides = sides.size() >= 2 ? sides.substr(1, sides.size() - 2) : std::string();
    // Each named side of this direction takes off one border width. With width 100, border 2 and
    // sides [Left,Top], "Left" matches and "Right" is not listed, so 98 remains. The last side has
    // no comma; the search then stops at the end of the text, and start moves past it to end the
    // loop.
    for (size_t start = 0; start <= sides.size();) {
      const size_t comma = std::min(sides.find(',', start), sides.size());
      const std::string side = rtl::Trim(std::string_view(sides).substr(start, comma - start));
      if (rtl::SameText(side, first) || rtl::SameText(side, second))
        value -= border;
      start = comma + 1;
    }
    return std::to_string(value);
  } catch (const std::exception &) {
    // std::stoll throws on text that holds no number; the length is then returned without any
    // border taken off.
    return length;
  }
}

} // namespace

std::string TFormNode::GetInnerWidthText(bool inner) const {
  return InnerLength(*this, GetWidthText(), inner, "Left", "Right");
}

std::string TFormNode::GetInnerHeightText(bool inner) const {
  return InnerLength(*this, GetHeightText(), inner, "Top", "Bottom");
}

// Only the stored text "False" disables a control; without the attribute it is enabled.
bool TFormNode::IsDisabled() const { return FObject->GetAttributeText("Enabled") == "False"; }

namespace {

// An enumeration value as generated code takes it: the stored identifier,
// else the default.
std::string Enumeration(const TFormNode &node, std::string_view name, std::string_view fallback) {
  // A stored string comes back with its quotes and so is no identifier; it gives the default, just
  // as a missing attribute does.
  const std::string value = node.GetAttributeValue(name);
  return IsIdentifier(value) ? value : std::string(fallback);
}

// The two defaults serve different cases: missing replaces an absent value and is converted like a
// stored one, while fallback is returned as it is when the converted text is neither a number nor
// an identifier.
std::string Colour(const TFormNode &node, std::string_view name, std::string_view missing,
                   std::string_view fallback) {
  std::string value = node.GetAttributeValue(name);
  if (value.empty())
    value = missing;
  // Tested before the conversion, so that no colour, whether stored or put in for a missing value,
  // always gives the same number.
  if (rtl::SameText(value, "clNone"))
    return "16777215";
  value = controls::ColorNameToRGBText(value);
  return IsNumberOrIdentifier(value) ? value : std::string(fallback);
}

} // namespace

std::string TFormNode::GetBorderStyleText() const { return Enumeration(*this, "BorderStyle", "bsNone"); }

std::string TFormNode::GetBorderSidesText() const {
  const std::string value = GetAttributeValue("BorderSides");
  // All four sides are the default for a missing or malformed value; a stored "[]" is a proper set
  // and stays empty.
  return IsSetText(value) ? value : "[Left,Top,Right,Bottom]";
}

std::string TFormNode::GetBorderColorText() const {
  // The fallback is converted in the same way as the value for a missing colour, so a missing and
  // an unusable border colour give the same text.
  return Colour(*this, "BorderColor", "$FFFFFFFF", controls::ColorNameToRGBText("$FFFFFFFF"));
}

std::string TFormNode::GetBorderWidthText() const {
  // A missing width means one pixel, while a stored 0 stays 0 and makes InnerLength take nothing
  // off.
  return FindAttribute("BorderWidth") ? std::to_string(PixelLength("BorderWidth")) : "1";
}

std::string TFormNode::GetAlignmentText() const { return Enumeration(*this, "Alignment", "taLeftJustify"); }

std::string TFormNode::GetVisibilityText() const {
  return FObject->GetAttributeText("Visible") == "False" ? "Hidden" : "";
}

bool TFormNode::IsCtl3D() const { return !rtl::SameText(FObject->GetAttributeText("Ctl3D"), "False"); }

std::string TFormNode::GetAlignText() const { return Enumeration(*this, "Align", "alNone"); }

bool TFormNode::IsTransparent() const { return rtl::SameText(FObject->GetAttributeText("transparent"), "True"); }

// Gives -1 for a control left out of the tab order and also when TabOrder is missing or no whole
// number. The range is checked before the value is narrowed to int.
int TFormNode::GetTabOrder() const {
  if (rtl::SameText(FObject->GetAttributeText("TabStop"), "false"))
    return -1;
  long long order;
  if (!ParseWhole(rtl::Trim(FObject->GetAttributeText("TabOrder")), order) || order < INT32_MIN ||
      order > INT32_MAX)
    return -1;
  return int(order);
}

std::string TFormNode::GetColorText(std::string_view attribute) const {
  return Colour(*this, attribute, "clNone", "16777215");
}

std::string TFormNode::GetFontNameText(std::string_view attribute) const {
  // Returned without quotes, since WriteSetAttrs puts the name between its own.
  const std::string value = GetUnquotedValue(attribute);
  return value.empty() ? "MS Sans Serif" : value;
}

std::string TFormNode::GetSetText(std::string_view attribute) const {
  const std::string value = GetAttributeValue(attribute);
  return IsSetText(value) ? value : "[]";
}

std::string TFormNode::GetFontColorText(std::string_view attribute) const { return Colour(*this, attribute, "0", "0"); }

std::string TFormNode::GetNumberText(std::string_view attribute) const {
  // "-1" marks a missing number here; GetFontSizeText relies on that text to choose its default
  // size.
  return GetAttributeValueDef(attribute, "-1");
}

std::string TFormNode::GetFontSizeText(std::string_view attribute) const {
  const std::string height = GetNumberText(attribute);
  if (height == "-1")
    return "8";
  double value;
  if (!ParseNumber(height, value))
    throw rtl::EConvertError(rtl::Format(msg::InvalidNumber, height, std::string(attribute), Name()));
  // A negative font height in pixels becomes a size in points: -16 gives 16 * 72 / 96 = 12, and
  // -11 gives 8.25, rounded to 8.
  return std::to_string(ClampedInt(-value * 72 / PixelsPerInch));
}

std::string TFormNode::GetOpacityText() const {
  const std::string value = GetAttributeValueDef("Opacity", "100");
  long long opacity;
  // The parsed number only tests the text: "99.5" is no whole number and gives "100", while an
  // accepted value is written as it was stored.
  return ParseWhole(value, opacity) ? value : "100";
}

std::string TFormNode::GetHorizontalPlacementText() const {
  return Enumeration(*this, "HorizontalPlacement", "hpNone");
}

std::string TFormNode::GetVerticalPlacementText() const { return Enumeration(*this, "VerticalPlacement", "vpNone"); }

std::string TFormNode::GetCursorText() const {
  const std::string cursor = FObject->GetAttributeText("Cursor");
  for (const auto &[name, text] : CursorNames)
    if (rtl::SameText(cursor, name))
      return text;
  return "default";
}

// WriteCreation asks this before it writes SetAttrs, so a control stored without a width keeps the
// values its constructor gave it.
bool TFormNode::HasWidth() const {
  const controls::TDFMAttribute *width = FindAttribute("width");
  return width && !width->IsStrings && !width->Text.empty();
}

bool TFormNode::IsServerEvent(std::string_view eventName) const {
  auto matches = [&](std::string_view entry) {
    if (entry.size() < 2)
      return false;
    // The entry loses its first two characters, the "On", and is compared with the end of the
    // event name without regard to case. An entry "OnExecute" would thus match "OnBeforeExecute"
    // as well.
    const std::string_view tail = entry.substr(2);
    return eventName.size() >= tail.size() && rtl::SameText(eventName.substr(eventName.size() - tail.size()), tail);
  };
  // For a widget class only its own registered events count, and the general list is not asked. A
  // widget without a registered list has no server events.
  if (IsWidgetClass()) {
    if (const std::vector<std::string> *events = GetFormObject().Classes().WidgetEvents(ClassName()))
      for (const std::string &entry : *events)
        if (matches(entry))
          return true;
    return false;
  }
  for (const char *entry : editor::ServerSideEventNames)
    if (matches(entry))
      return true;
  return false;
}

// Gives the event names to look for, not the ones that have a handler; WriteEventBindings checks
// that. Without AssignedEvents the default list is returned whole, with no server events taken
// out, while an empty list gives no events.
std::vector<std::string> TFormNode::GetBrowserEvents() const {
  std::vector<std::string> events;
  const controls::TDFMAttribute *assigned = FindAttribute("AssignedEvents");
  if (!assigned) {
    events.assign(DefaultEvents.begin(), DefaultEvents.end());
    return events;
  }
  const std::string list = StoredString(assigned->Text);
  // Splits at the commas and drops empty entries, so a doubled or trailing comma does no harm.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (std::string entry = rtl::Trim(std::string_view(list).substr(start, comma - start)); !entry.empty())
      events.push_back(std::move(entry));
    start = comma + 1;
  }
  // Goes backwards because erasing moves the later entries down; those still to be checked keep
  // their index.
  for (size_t i = events.size(); i-- > 0;)
    if (IsServerEvent(events[i]))
      events.erase(events.begin() + ptrdiff_t(i));
  return events;
}

// Writers

void TFormNode::WriteChildren(TFormCode &code, std::string_view indent,
                              void (TFormNode::*write)(TFormCode &, std::string_view) const) const {
  // The framework makes the controls inside a plain node too.
  if (!IsContainer() && !(FKind == TFormNodeKind::nkPlain && write == &TFormNode::WriteCreation &&
                          GetFormObject().ForFramework()))
    return;
  // Each child decides for itself whether it writes a line and then passes the same writer on, so
  // the code follows the order of the tree.
  for (const auto &child : FChildren)
    (child.get()->*write)(code, indent);
}

// Writes a node's Create and setup lines before going on to its children, because a child's Create
// names its parent, whose variable must be set by then.
void TFormNode::WriteCreation(TFormCode &code, std::string_view indent) const {
  const bool framework = GetFormObject().ForFramework();
  // The framework has a class for every registered control: a plain node
  // is made too, with nothing to set up.
  const bool writes = !Name().empty() && !ClassName().empty() &&
                      (FKind != TFormNodeKind::nkPlain || framework) && FKind != TFormNodeKind::nkForm &&
                      IsRuntime() && !(framework && FObject->IsCompositePart());
  if (writes) {
    if (!IsUsableName(Name())) {
      // Its children name it as their parent: none of them can be made.
      code.Messages.push_back(rtl::Format(msg::ControlNameRefused, Name()));
      return;
    }
    // Controls directly on the form are given Self as parent; deeper ones name the variable of the
    // control around them.
    const std::string parent = FParent->FKind == TFormNodeKind::nkForm ? "Self" : Q(FParent->Name());
    // The framework's class of a control made by a script is the one
    // script controls share, unless its package declares the class.
    const bool ownClass = framework && dynamic_cast<const controls::TCustomControlObject *>(FObject.get()) &&
                          GetFormObject().IsOwnScriptClass(ClassName());
    const std::string className = framework && !ownClass ? FObject->CodeClassName() : ClassName();
    // The class is named as a type, while the control's name appears twice: as the variable
    // assigned to and as a literal argument. A control Edit1 on the form gets
    // Create('Edit1',Self).
    code.Lines.push_back(std::string(indent) + Q(Name()) + ":=" + Q(className) + ".Create(" +
                         PascalLiteral(Name()) + "," + parent + ");");
    // Written after Create, as it calls a method of the new control. The framework's code does
    // without this call.
    if (HasWidth() && !framework)
      WriteSetAttrs(code, indent);
    // A part's own values come with its composite's setup.
    if (!FObject->IsCompositePart())
      FObject->WriteSetupCode(code.Lines, indent);
  }
  WriteChildren(code, indent, &TFormNode::WriteCreation);
}

void TFormNode::WriteSetAttrs(TFormCode &code, std::string_view indent) const {
  // With no data field both its name and its type are written as empty literals. Otherwise the
  // type is looked up by the name of the control, not by that of the field.
  const std::string dataField = GetUnquotedValue("DataField");
  // SetAttrs takes these by position, so their order has to match its parameters. Names, styles
  // and numbers go in bare because their getters let only usable text through, while plain texts
  // are put between quotes here.
  const std::string arguments[] = {
      GetCaptionText(),
      GetLeftText(),
      GetTopText(),
      GetWidthText(),
      GetHeightText(),
      IsDisabled() ? "TRUE" : "FALSE",
      GetBorderStyleText(),
      GetBorderSidesText(),
      GetBorderColorText(),
      GetBorderWidthText(),
      GetAlignmentText(),
      "'" + GetVisibilityText() + "'",
      "'" + GetCursorText() + "'",
      GetColorText("Color"),
      "'" + GetFontNameText("Font.Name") + "'",
      GetFontSizeText("Font.Height"),
      GetFontColorText("Font.Color"),
      GetSetText("Font.Style"),
      GetAlignText(),
      IsTransparent() ? "TRUE" : "FALSE",
      std::to_string(GetTabOrder()),
      "'" + dataField + "'",
      dataField.empty() ? "''" : GetFormObject().GetDataFieldType(Name()),
      GetHorizontalPlacementText(),
      GetVerticalPlacementText(),
      GetOpacityText(),
      "'" + GetControlID() + "'",
  };
  // Catches an argument added or lost, but not two that have changed places.
  static_assert(std::size(arguments) == 27);
  std::string line = std::string(indent) + Q(Name()) + ".SetAttrs(";
  for (size_t i = 0; i < std::size(arguments); ++i)
    line += (i > 0 ? "," : "") + arguments[i];
  code.Lines.push_back(line + ");");
  // The tag is no argument of SetAttrs and gets a line of its own, written only when it is not
  // empty.
  if (const std::string tag = GetUnquotedValue("Tag"); !tag.empty())
    code.Lines.push_back(std::string(indent) + Q(Name()) + ".Attrs.Tag := '" + tag + "';");
}

void TFormNode::WriteDeclaration(TFormCode &code, std::string_view indent) const {
  // Declares the controls that IsLocalVariable keeps out of the form's fields. The name passes the
  // same test as in WriteCreation, so a control refused there gets no declaration either.
  if (FKind != TFormNodeKind::nkForm && IsLocalVariable() && IsUsableName(Name()))
    code.Lines.push_back(std::string(indent) + Q(Name()) + ": " + Q(ClassName()) + ";");
  WriteChildren(code, indent, &TFormNode::WriteDeclaration);
}

void TFormNode::WriteEventBindings(TFormCode &code, std::string_view indent) const {
  const bool root = FKind == TFormNodeKind::nkForm;
  // The form binds its own events without a name in front. Other controls are bound here only when
  // they are not local variables and have a usable name; their children are visited in either
  // case.
  if (FKind != TFormNodeKind::nkPlain && (root || (!IsLocalVariable() && IsUsableName(Name())))) {
    const std::string owner = GetEventOwnerText();
    for (const std::string &event : GetBrowserEvents()) {
      // The list holds possible events; only one with a stored handler name gives a line.
      const controls::TDFMAttribute *attribute = FindAttribute(event);
      if (!attribute || attribute->IsStrings || attribute->Text.empty())
        continue;
      // The event is written into the code as a property name, so anything but an identifier is
      // reported and skipped while the remaining events go on.
      if (!IsIdentifier(event)) {
        code.Messages.push_back(rtl::Format(msg::EventRefused, event, Name()));
        continue;
      }
      // A handler is stored as a bare identifier. A quoted string fails the test below, and its
      // quotes are removed only for the message.
      const std::string handler = attribute->Text;
      if (!IsIdentifier(handler)) {
        code.Messages.push_back(rtl::Format(msg::HandlerRefused, StoredString(handler), Name(), event));
        continue;
      }
      // A method names its method pointer without "@", as Delphi's dialect
      // takes it.
      std::string line(indent);
      if (!root)
        line += Q(Name()) + ".";
      bool dom = false;
      for (const char *name : DomEvents)
        dom = dom || rtl::SameText(event, name);
      // For a control Edit1 with handler DoIt, OnClick gives
      // Attrs.AddDOMEventHandler('click',DoIt) and OnReady gives OnReady:=DoIt, each with the
      // control's name in front. Cutting two characters is fine here, because the event equals one
      // of DomEvents but for case.
      if (dom) {
        line += "Attrs.AddDOMEventHandler('" + rtl::LowerCase(event.substr(2)) + "'," + Q(handler);
        if (!owner.empty())
          line += "," + owner;
        line += ")";
      } else {
        line += event + ":=" + Q(handler);
      }
      code.Lines.push_back(line + ";");
    }
  }
  WriteChildren(code, indent, &TFormNode::WriteEventBindings);
}

// Writes the node and all below it as an indented dump. Unlike the code writers it visits the
// children of every kind of node.
void TFormNode::WriteText(std::vector<std::string> &lines, std::string_view indent) const {
  const std::string in(indent);
  // A name with a blank is shown from the first blank on and one without from its start, at most
  // 60 characters before trimming: "Panel Main" shows as "Main".
  const size_t space = Name().find(' ');
  const std::string shown = rtl::Trim(std::string_view(Name()).substr(space == std::string::npos ? 0 : space, 60));
  lines.push_back(in + "Object " + shown + " : " + ClassName());
  const std::string inner = in + "   ";
  for (const controls::TDFMAttribute &attribute : FObject->Attributes()) {
    if (!attribute.IsStrings) {
      // Strings as Pascal texts, so that no control character reaches the dump.
      const bool literal = IsQuotedLiteral(attribute.Text);
      lines.push_back(inner + attribute.Name + " = " +
                      (literal ? PascalLiteral(StoredString(attribute.Text)) : attribute.Text));
      continue;
    }
    lines.push_back(inner + attribute.Name + " = (");
    // The closing bracket goes on the last line of the list; an empty list has none, so it is
    // added to the opening line below.
    for (size_t i = 0; i < attribute.Lines.size(); ++i)
      lines.push_back(inner + "   " + attribute.Lines[i] + (i + 1 == attribute.Lines.size() ? ")" : ""));
    if (attribute.Lines.empty())
      lines.back() += ")";
  }
  for (const auto &child : FChildren)
    child->WriteText(lines, inner);
  lines.push_back(in + "End");
}

// Loading

namespace {

// Names with a colon, such as "brn:name", describe the element itself and do not become attributes
// of the control.
bool IsBookkeeping(std::string_view name) { return name.find(':') != std::string_view::npos; }

// An element with "brn:class" is a child control, one without it a property of the control around
// it. Load divides the children by this test alone.
bool IsControlElement(const TXMLElement &element) {
  return element.Kind() == foundation::TXMLNodeKind::nkElement && element.FindAttribute("brn:class");
}

// The attribute text of a value of the kind; false when the kind makes no
// attribute.
bool ValueText(std::string_view value, TValueKind kind, std::string &text) {
  switch (kind) {
  case TValueKind::vaString:
  case TValueKind::vaLString:
  case TValueKind::vaWString:
    // Strings are stored with their quotes, which is how the getters later tell the text '12' from
    // the number 12.
    text = StoredLiteral(value);
    return true;
  case TValueKind::vaCurrency: {
    double number;
    if (!ParseNumber(value, number))
      throw rtl::EConvertError(rtl::Format(msg::InvalidCurrency, std::string(value)));
    // The design holds currency values as whole numbers, ten thousand to the unit: 12500 becomes
    // "1.25".
    text = NumberText(number / 10000);
    return true;
  }
  // These kinds have no text form here. AddPropertyElement handles lists, binaries, sets and
  // collections itself before it asks; as an XML attribute such a value is left out.
  case TValueKind::vaList:
  case TValueKind::vaBinary:
  case TValueKind::vaSet:
  case TValueKind::vaCollection:
  case TValueKind::vaUTF8String:
    return false;
  case TValueKind::vaNull:
  case TValueKind::vaInt8:
  case TValueKind::vaInt16:
  case TValueKind::vaInt32:
  case TValueKind::vaExtended:
  case TValueKind::vaIdent:
  case TValueKind::vaFalse:
  case TValueKind::vaTrue:
  case TValueKind::vaNil:
  case TValueKind::vaSingle:
  case TValueKind::vaDate:
  case TValueKind::vaInt64:
    text = std::string(value);
    return true;
  }
  return false; // a kind the stream format does not know
}

} // namespace

// Fills nodes from the elements of the design XML.
class TFormLoader {
public:
  // Keeps only a reference, so the class table has to outlive the loader.
  explicit TFormLoader(const TFormClasses &classes) : FClasses(classes) {}

  // Fills the node in a fixed order: name, property elements, XML attributes, then child controls.
  // The first two value steps must not change places, as the first stored value of a name is kept.
  // The children come before the check for parts, which needs to see them.
  void Load(TFormNode &node, const TXMLElement &element) {
    node.Object().SetName(element.GetAttribute("brn:name"));
    for (int i = 0; i < element.ChildCount(); ++i)
      if (const TXMLElement &child = *element.GetChild(i);
          child.Kind() == foundation::TXMLNodeKind::nkElement && !IsControlElement(child))
        AddPropertyElement(node, child);
    for (int i = 0; i < element.AttributeCount(); ++i) {
      const foundation::TXMLAttribute &attribute = *element.GetAttributeByIndex(i);
      if (IsBookkeeping(attribute.Name()))
        continue;
      std::string value;
      const TValueKind kind = foundation::AttributeValueKind(attribute, value);
      std::string text;
      if (ValueText(value, kind, text))
        Add(node, attribute.Name(), std::move(text));
    }
    for (int i = 0; i < element.ChildCount(); ++i)
      if (const TXMLElement &child = *element.GetChild(i); IsControlElement(child))
        AddChildControl(node, child);
    // A control whose children include parts is built of parts.
    if (node.FKind == TFormNodeKind::nkControl || node.FKind == TFormNodeKind::nkContainer)
      for (const auto &child : node.Children())
        if (child->Object().IsCompositePart())
          node.FKind = TFormNodeKind::nkComposite;
  }

private:
  // The first stored value of a name counts: property elements come before
  // the element's XML attributes.
  static void Add(TFormNode &node, std::string_view name, std::string text) {
    if (!node.FindAttribute(name))
      node.Object().SetAttribute(name, std::move(text));
  }

  // Handles the kinds whose value lies in child elements, or that need no quoting, and leaves the
  // rest to ValueText.
  void AddPropertyElement(TFormNode &node, const TXMLElement &element) {
    std::string value;
    const TValueKind kind = foundation::ElementValueKind(element, value);
    const std::string &name = element.Name();
    switch (kind) {
    case TValueKind::vaList: {
      // Group styles and the default style's properties belong to the style
      // collection, which is read with the styles; the entries stay.
      std::vector<std::string> lines;
      // Only elements count as entries; text and comments between them are skipped. String entries
      // are quoted like other stored strings, the rest keep their text.
      for (int i = 0; i < element.ChildCount(); ++i) {
        const TXMLElement &item = *element.GetChild(i);
        if (item.Kind() != foundation::TXMLNodeKind::nkElement)
          continue;
        std::string entry;
        const TValueKind entryKind = foundation::ElementValueKind(item, entry);
        const bool isString = entryKind == TValueKind::vaString || entryKind == TValueKind::vaLString ||
                              entryKind == TValueKind::vaWString;
        lines.push_back(isString ? StoredLiteral(entry) : entry);
      }
      // Repeats the rule of Add, which takes a single text and so cannot be used for a list.
      if (!node.FindAttribute(name))
        node.Object().SetStringsAttribute(name, std::move(lines));
      return;
    }
    case TValueKind::vaBinary:
      Add(node, name, value);
      return;
    // The member names are the names of the child elements: akLeft and akTop give
    // "[akLeft,akTop]". No members give "[]", which IsSetText accepts as an empty set.
    case TValueKind::vaSet: {
      std::string members;
      for (int i = 0; i < element.ChildCount(); ++i)
        if (const TXMLElement &member = *element.GetChild(i); member.Kind() == foundation::TXMLNodeKind::nkElement)
          members += (members.empty() ? "" : ",") + member.Name();
      Add(node, name, "[" + members + "]");
      return;
    }
    case TValueKind::vaCollection:
      // The control's style items and other collections are no values the
      // writers read; the name is kept so that it is found.
      if (!rtl::SameText(name, "ControlStyles"))
        Add(node, name, {});
      return;
    case TValueKind::vaNull:
    case TValueKind::vaInt8:
    case TValueKind::vaInt16:
    case TValueKind::vaInt32:
    case TValueKind::vaExtended:
    case TValueKind::vaString:
    case TValueKind::vaIdent:
    case TValueKind::vaFalse:
    case TValueKind::vaTrue:
    case TValueKind::vaLString:
    case TValueKind::vaNil:
    case TValueKind::vaSingle:
    case TValueKind::vaCurrency:
    case TValueKind::vaDate:
    case TValueKind::vaWString:
    case TValueKind::vaInt64:
    case TValueKind::vaUTF8String:
      break;
    }
    // The same conversion as for XML attributes, so a value gives the same text whichever way the
    // design stores it.
    std::string text;
    if (ValueText(value, kind, text))
      Add(node, name, std::move(text));
  }

  void AddChildControl(TFormNode &parent, const TXMLElement &element) {
    // Designer-internal controls (navigation panels) and all below them.
    const std::string name = element.GetAttribute("brn:name");
    if (name.size() >= 2 && name[0] == '_' && name[1] == '_')
      return;
    // A class that is not in the table is left out together with everything inside it, without an
    // error.
    const TFormClasses::TEntry *entry = FClasses.Find(element.GetAttribute("brn:class"));
    if (!entry)
      return;
    // An entry without an emitter gets the base object, which makes its node plain below.
    std::unique_ptr<controls::TDFMObject> object =
        entry->Emitter ? entry->Emitter->Create() : std::make_unique<controls::TDFMObject>();
    object->SetClassName(entry->ClassName);
    TFormNodeKind kind = TFormNodeKind::nkControl;
    // Compares the exact class, since every emitter's object also counts as a TDFMObject in a
    // cast. This test comes before the one for containers, so a container class that has only the
    // base object stays plain.
    if (const controls::TDFMObject &made = *object; typeid(made) == typeid(controls::TDFMObject))
      kind = TFormNodeKind::nkPlain;
    else if (entry->IsContainer)
      kind = object->IsCompositePart() ? TFormNodeKind::nkPartContainer : TFormNodeKind::nkContainer;
    auto node = std::make_unique<TFormNode>(kind, std::move(object));
    TFormNode &added = *node;
    // The node joins the tree before its own content is loaded, so each object is linked to its
    // parent by the time its children are added. The reference stays good because the move passes
    // on the pointer, not the node.
    parent.AddChild(std::move(node));
    Load(added, element);
  }

  const TFormClasses &FClasses;
};

// The root

TFormObject::TFormObject(std::shared_ptr<const TFormClasses> classes, std::vector<std::string> fieldInfos)
    : TFormNode(TFormNodeKind::nkForm, std::make_unique<controls::TDFMObject>()), FClasses(std::move(classes)),
      FFieldInfos(std::move(fieldInfos)) {}

// Empties the tree and resets the encoding, while the class table and the field infos stay for the
// next design.
void TFormObject::Clear() {
  ClearNode();
  FEncoding = "utf-8";
}

// Adds to what is already there: children are appended and values already set are kept, so a form
// that held another design has to be cleared first.
void TFormObject::LoadFromString(std::string_view xml) {
  foundation::TXMLDocument document("brn:object");
  // Parsed before the form is touched, so XML that cannot be read leaves the form as it was.
  document.LoadFromXML(xml);
  // The root's class name comes from "brn:name", and Load then takes the same attribute as the
  // node's name.
  Object().SetClassName(document.GetAttribute("brn:name"));
  FEncoding = rtl::LowerCase(document.Encoding());
  TFormLoader(*FClasses).Load(*this, document);
}

bool TFormObject::IsOwnScriptClass(std::string_view className) const {
  return std::any_of(FOwnScriptClasses.begin(), FOwnScriptClasses.end(),
                     [&](const std::string &entry) { return rtl::SameText(entry, className); });
}

std::string TFormObject::GetWidthText() const {
  // For the form a missing size gives an empty text, so a caller can tell it from a stored 0; the
  // version for controls gives "0" in both cases.
  return FindAttribute("Width") ? TFormNode::GetWidthText() : std::string();
}

std::string TFormObject::GetHeightText() const {
  return FindAttribute("Height") ? TFormNode::GetHeightText() : std::string();
}

std::string TFormObject::GetFormLeftText() const {
  // Converted without the one micrometre that controls take off, and empty when the design stores
  // no position.
  return FindAttribute("Left") ? std::to_string(PixelLength("Left")) : std::string();
}

std::string TFormObject::GetFormTopText() const {
  return FindAttribute("Top") ? std::to_string(PixelLength("Top")) : std::string();
}

// The content width comes before the full width, and 400 pixels stand in when neither is stored.
// The frame is added on both sides in every case.
std::string TFormObject::GetWindowWidthText() const {
  int width = 400;
  if (FindAttribute("ContentWidth"))
    width = PixelLength("ContentWidth");
  else if (FindAttribute("Width"))
    width = PixelLength("Width");
  return std::to_string(width + 2 * WindowFrameWidth);
}

std::string TFormObject::GetWindowHeightText(bool withCaptionSpace) const {
  int height = 200;
  if (FindAttribute("ContentHeight"))
    height = PixelLength("ContentHeight");
  else if (FindAttribute("Height"))
    height = PixelLength("Height");
  // The frame counts twice, for top and bottom, but the caption once; the extra caption space is
  // added only on request.
  return std::to_string(height + 2 * WindowFrameWidth + WindowCaptionHeight +
                        (withCaptionSpace ? WindowCaptionSpace : 0));
}

std::string TFormObject::GetBrowserHistoryText() const {
  const std::string text = Object().GetAttributeText("BrowserHistory");
  // History is on unless the design says False; a missing or different value gives "True".
  return rtl::SameText(text, "False") ? text : "True";
}

// Takes the first line whose first field is the control's name. "Edit1|a|b|Integer" gives
// 'Integer'; with only three fields or an empty fourth the type is 'String'. Lines with fewer than
// three fields are passed over, and without a match the result is an empty literal.
std::string TFormObject::GetDataFieldType(std::string_view controlName) const {
  for (const std::string &line : FFieldInfos) {
    std::vector<std::string> fields;
    for (size_t start = 0; start <= line.size();) {
      const size_t bar = std::min(line.find('|', start), line.size());
      fields.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
    if (fields.size() < 3 || !rtl::SameText(fields[0], controlName))
      continue;
    return PascalLiteral(fields.size() > 3 && !fields[3].empty() ? fields[3] : "String");
  }
  return "''";
}

// Tree queries

const TFormNode *FindNodeByName(const TFormNode &root, std::string_view name) {
  if (rtl::SameText(root.Name(), name))
    return &root;
  for (const auto &child : root.Children())
    if (const TFormNode *found = FindNodeByName(*child, name))
      return found;
  return nullptr;
}

// Stops at the first local variable that exists at run time; controls kept for design time do not
// count.
bool HasLocalVariables(const TFormNode &root) {
  if (root.Kind() != TFormNodeKind::nkForm && root.IsLocalVariable() && root.IsRuntime())
    return true;
  for (const auto &child : root.Children())
    if (HasLocalVariables(*child))
      return true;
  return false;
}

namespace {

// The parameter text as an expression: the literal runs quoted, each
// "![name]!" joined in as the named value.
std::string ParameterExpression(const TFormNode &subForm, std::string_view text, TFormCode &code) {
  // The text "id=![Data.Key]!&x" becomes 'id=' + Data.Key + '&x'. A literal stands before and
  // after each value, even an empty one, so the expression always starts and ends with a string.
  std::string expression;
  std::string literal;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = text.find("![", position);
    const size_t close = open == std::string_view::npos ? open : text.find("]!", open + 2);
    // An opening mark without its closing one is no placeholder; the rest of the text, mark
    // included, is literal.
    if (close == std::string_view::npos) {
      literal += text.substr(position);
      break;
    }
    literal += text.substr(position, open - position);
    const std::string name = rtl::Trim(text.substr(open + 2, close - open - 2));
    // The name goes into the code without quotes, so only identifiers joined by dots are accepted.
    // Anything else is reported and kept as literal text without its marks.
    if (IsNamePath(name)) {
      expression += PascalLiteral(literal) + " + " + name + " + ";
      literal.clear();
    } else {
      code.Messages.push_back(rtl::Format(msg::ParameterRefused, name, subForm.Name()));
      literal += name;
    }
    position = close + 2;
  }
  return expression + PascalLiteral(literal);
}

void WriteSubformBranches(const TFormNode &node, TFormCode &code, std::string_view indent) {
  // Other nodes are only passed through. The walk ends at a subform, so one nested inside it gets
  // no branch of its own.
  if (!node.IsSubForm()) {
    for (const auto &child : node.Children())
      WriteSubformBranches(*child, code, indent);
    return;
  }
  const controls::TDFMAttribute *parameters = node.FindAttribute("Parameters");
  if (!parameters || parameters->IsStrings)
    return;
  const std::string text = StoredString(parameters->Text);
  code.Lines.push_back(std::string(indent) + "If aSubform.Name.Equals(" + PascalLiteral(node.Name()) + ") Then");
  code.Lines.push_back(std::string(indent) + "Result := " + ParameterExpression(node, text, code));
  // The branch ends in an open Else that the next branch, or the last line of
  // WriteSubformParameterFunction, completes. For that reason a subform without parameters must
  // write nothing at all.
  code.Lines.push_back(std::string(indent) + "Else");
}

} // namespace

void WriteSubformParameterFunction(const TFormObject &root, TFormCode &code, std::string_view indent, int) {
  const std::string in(indent);
  // The test for Nil comes first because the branches read aSubform.Name.
  code.Lines.push_back(in + "If aSubform = Nil Then");
  code.Lines.push_back(in + "Begin");
  code.Lines.push_back(in + "    Result := '';");
  code.Lines.push_back(in + "    Exit;");
  code.Lines.push_back(in + "End;");
  code.Lines.push_back(in);
  WriteSubformBranches(root, code, indent);
  // Completes the last open Else, so it has to follow the branches directly. When there are none
  // it stands alone and the function returns an empty text.
  code.Lines.push_back(in + "    Result := '';");
}

} // namespace bravel::designers
