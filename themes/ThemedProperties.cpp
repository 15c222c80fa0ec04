// Themed property lists.
#include "themes/ThemedProperties.h"

#include "themes/ControlStyles.h"
#include "themes/Messages.h"
#include "themes/ThemeReferences.h"
#include "themes/TextCompare.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "platform/component/BinaryStream.h"
#include "platform/component/Messages.h"
#include "platform/component/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::themes {

namespace {

// Gives the error texts a class name even when the object has no class information; the fixed name
// then stands in for it.
std::string ClassNameOf(const component::TPersistent &object) {
  const component::TClassInfo *cls = object.ClassInfo();
  return cls ? cls->Name() : "TPersistent";
}

// Splits "a.b" with both sides non-empty.
bool SplitPartPath(std::string_view path, std::string_view &part, std::string_view &rest) {
  // The cut is at the first dot, so "Font.Color" gives "Font" and "Color", while "A.B.C" gives "A"
  // and "B.C" and leaves the rest for the part to split again. ".Color" and "Font." are refused
  // and count as plain names. Both results are views into path and live no longer than its text.
  const size_t dot = path.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= path.size())
    return false;
  part = path.substr(0, dot);
  rest = path.substr(dot + 1);
  return true;
}

// The kind byte has to be read first, because it decides which length format follows. A kind that
// isn't a string raises a read error instead of being converted.
std::string ReadTextValue(component::TBinaryReader &reader) {
  switch (component::TValueKind(reader.ReadKindByte())) {
  case component::TValueKind::vaString:
    return reader.ReadShortString();
  case component::TValueKind::vaLString:
  case component::TValueKind::vaUTF8String:
    return reader.ReadLongString();
  case component::TValueKind::vaWString:
    return reader.ReadWideString();
  default:
    throw rtl::EReadError(component::msg::InvalidPropertyValue);
  }
}

std::vector<std::string> ReadStringList(component::TBinaryReader &reader) {
  if (reader.ReadKindByte() != uint8_t(component::TValueKind::vaList))
    throw rtl::EReadError(component::msg::InvalidPropertyValue);
  std::vector<std::string> items;
  while (!reader.EndOfList())
    items.push_back(ReadTextValue(reader));
  // The loop stops at the end mark, and this call takes the mark off the stream so that the reader
  // stands behind the list for whatever follows.
  reader.ReadListEnd();
  return items;
}

// The counterpart of ReadStringList: an empty vector still writes the list kind and the end mark,
// so it reads back as an empty list.
void WriteStringList(component::TBinaryWriter &writer, const std::vector<std::string> &items) {
  writer.WriteKind(component::TValueKind::vaList);
  for (const std::string &item : items)
    writer.WriteString(item);
  writer.WriteListEnd();
}

// The stored form of an old border style value.
std::string ConvertBorderStyle(const std::string &value) {
  const std::string upper = rtl::UpperCase(value);
  // The 7 is the length of "#THEME#". Comparing in upper case makes the match ignore case:
  // "#THEME#bbs3D" becomes "BBS3D" and returns "bsOutset", just as a bare "bbs3d" does.
  const std::string bare = upper.rfind("#THEME#", 0) == 0 ? upper.substr(7) : upper;
  if (bare == "BBS3D")
    return "bsOutset";
  if (bare == "BBSFLAT")
    return "bsSingle";
  if (bare == "BBSNONE")
    return "bsNone";
  // Other values come back exactly as they were given, with their own case and any "#THEME#" head,
  // so current values pass through untouched.
  return value;
}

} // namespace

// A null parent marks a top-level list; a list with a parent is a part of it, such as its font.
// State, style path, update and applying checks climb through this pointer, so the parent must
// outlive its parts.
TThemedProperties::TThemedProperties(component::TPersistent *owner, TThemedProperties *parent)
    : FOwner(owner), FParent(parent) {}

TThemedProperties::~TThemedProperties() = default;

// A linear search in which the first match wins. The stream readers append lines without looking
// for an existing name, so with duplicates the earlier line is the one that is read and changed.
int TThemedProperties::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < FLines.size(); ++i)
    if (SameName(FLines[i].Name, name))
      return int(i);
  return -1;
}

// Gives the stored text without resolving it, so a theme reference comes back as a reference. A
// missing name and an empty value both give an empty string; use IndexOfName to tell them apart.
std::string TThemedProperties::RawValue(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : FLines[size_t(index)].Value;
}

// Changes the value in place, which keeps the line's position and the spelling of its name, or
// appends a new line. It sends no change notice; that is left to SetValue or to the caller's
// BeginUpdate and EndUpdate.
void TThemedProperties::PutLine(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (index >= 0)
    FLines[size_t(index)].Value = std::string(value);
  else
    FLines.push_back({std::string(name), std::string(value)});
}

std::string TThemedProperties::GetValue(std::string_view name) const { return GetResolvedValue(name, GetState()); }

void TThemedProperties::SetValue(std::string_view name, std::string_view value) {
  // A value that names a theme section is stored as a reference, so later reads go through the
  // theme manager. A dotted name isn't split here but becomes a line of its own; SetPathValue is
  // the way to reach a part.
  PutLine(name, IsThemeSectionValue(value) ? MakeThemeReference(value) : std::string(value));
  if (FUpdateCount == 0)
    Changed(std::string(name));
}

// The index isn't checked: it must lie between 0 and Count() - 1.
std::string TThemedProperties::GetName(int index) const { return FLines[size_t(index)].Name; }
int TThemedProperties::Count() const { return int(FLines.size()); }
TThemedProperties *TThemedProperties::GetPart(int) const { return nullptr; }
int TThemedProperties::PartCount() const { return 0; }

bool TThemedProperties::ApplyStyleToParts(const std::string &styleName, const std::string &state) {
  bool result = false;
  for (int i = 0; i < PartCount(); ++i)
    if (TThemedProperties *part = GetPart(i))
      result = part->ApplyStyle(styleName, state);
  return result;
}

void TThemedProperties::Changed(const std::string &) {}

bool TThemedProperties::DoApplyStyle(const std::string &styleName, const std::string &state) {
  if (state.empty())
    ApplyStyleToParts(styleName, state);
  return false;
}

// A part's own FStateName is ignored: the state of the topmost list counts for the whole tree.
std::string TThemedProperties::GetState() const { return FParent ? FParent->GetState() : FStateName; }

// Looks the name up in this list or, for a path such as "Font.Color", in the part "Font" under the
// name "Color". The result is empty when the name or the part is missing, so callers needn't clear
// value first.
void TThemedProperties::GetValueRef(std::string_view name, const std::string &state, std::string &value,
                                    bool followStates, const TThemedProperties *askingList) const {
  value.clear();
  std::string_view partName, rest;
  if (SplitPartPath(name, partName, rest)) {
    if (const TThemedProperties *part = FindPart(partName))
      part->GetValueRef(rest, state, value, followStates, askingList);
    return;
  }
  const int index = IndexOfName(name);
  if (index < 0)
    return;
  // The list passed on is the one the caller named, else the list that holds the line. For a part
  // path without an asking list that is the part, not the list the call started on.
  ThemeManager().ResolveValue(FLines[size_t(index)].Value, true, value, followStates,
                              askingList ? askingList : this, state, nullptr);
}

std::string TThemedProperties::GetResolvedValue(std::string_view name, const std::string &state) const {
  std::string_view partName, rest;
  if (SplitPartPath(name, partName, rest)) {
    const TThemedProperties *part = FindPart(partName);
    return part ? part->GetResolvedValue(rest, state) : std::string();
  }
  const int index = IndexOfName(name);
  if (index < 0)
    return {};
  const std::string &raw = FLines[size_t(index)].Value;
  // Plain values return at once, without a call to the theme manager; only references have to be
  // resolved.
  if (!IsThemeReference(raw))
    return raw;
  std::string value;
  ThemeManager().ResolveValue(raw, false, value, true, this, state, nullptr);
  return value;
}

// A plain list has no state items of its own, so the question climbs to the parent and ends in
// null at the top. TStyleThemedProperties answers it from its item's collection.
TStyleItem *TThemedProperties::FindStateItem(const std::string &state) const {
  return FParent ? FParent->FindStateItem(state) : nullptr;
}

TStyleItem *TThemedProperties::GetStyleItemOf(std::string_view, TDesignTheme *, const std::string &) const {
  return nullptr;
}

// True as well while an ancestor applies a style, so a part can tell that its change comes from a
// style applied to the whole list.
bool TThemedProperties::IsApplyingStyle() const {
  return FApplyingCount > 0 || (FParent && FParent->IsApplyingStyle());
}

bool TThemedProperties::AcceptValue(const std::string &, const std::string &) const { return true; }

bool TThemedProperties::ApplyStyle(const std::string &styleName, const std::string &state) {
  return DoApplyStyle(styleName, state);
}

bool TThemedProperties::HasThemeStyle(const std::string &) const { return false; }
bool TThemedProperties::CanSetValue(const std::string &) const { return true; }
bool TThemedProperties::HasContent() const { return true; }
std::string TThemedProperties::GetStyleName() const { return GetValue("Style"); }

// Both names are class and style, such as "Button.Big". Only lines of this list are changed,
// without a change notice; a list with parts has to pass the call on, as TStyleThemedProperties
// does.
void TThemedProperties::RenameStyleReferences(const std::string &oldName, const std::string &newName) {
  const std::string oldHead = std::string(StylesReferencePrefix) + oldName;
  const std::string newHead = std::string(StylesReferencePrefix) + newName;
  for (TThemedLine &line : FLines) {
    const std::string &v = line.Value;
    // The old name must end where a segment ends, so that renaming "Big"
    // leaves references to "Bigger" alone.
    if (v.size() < oldHead.size() || !rtl::SameText(std::string_view(v).substr(0, oldHead.size()), oldHead))
      continue;
    if (v.size() > oldHead.size() && v[oldHead.size()] != '.')
      continue;
    // What follows the old name is kept as it is: renaming "Button.Big" to "Button.Huge" turns a
    // reference ending in "Button.Big.Color" into one ending in "Button.Huge.Color".
    line.Value = newHead + v.substr(oldHead.size());
  }
}

TThemedProperties *TThemedProperties::FindPart(std::string_view name) const {
  for (int i = 0; i < PartCount(); ++i)
    if (TThemedProperties *part = GetPart(i); part && rtl::SameText(part->GetNamePath(), name))
      return part;
  return nullptr;
}

bool TThemedProperties::HasEffects(const std::string &) const { return false; }

// Copies the raw lines of the list and its parts, so references stay references and go on
// following the theme. A source that isn't a themed list raises a conversion error that names both
// classes.
void TThemedProperties::Assign(const component::TPersistent &source) {
  if (const auto *themed = dynamic_cast<const TThemedProperties *>(&source)) {
    AssignValues(*themed, themed->GetState(), false, false);
    return;
  }
  throw rtl::EConvertError(rtl::Format(msg::CannotAssign, ClassNameOf(source), ClassNameOf(*this)));
}

void TThemedProperties::AssignTo(component::TPersistent &destination) const {
  throw rtl::EConvertError(rtl::Format(msg::CannotAssign, ClassNameOf(*this), ClassNameOf(destination)));
}

// Needs a matching BeginUpdate, though the count doesn't drop below zero. The notice carries an
// empty name, meaning that several values may have changed, and is held back while this list or an
// ancestor is still in an update.
void TThemedProperties::EndUpdate() {
  if (FUpdateCount > 0)
    --FUpdateCount;
  if (!IsUpdating())
    Changed({});
}

bool TThemedProperties::IsUpdating() const { return FUpdateCount > 0 || (FParent && FParent->IsUpdating()); }

std::string TThemedProperties::ReadThemedValue(std::string_view name) const {
  std::string value;
  GetValueRef(name, GetState(), value, true, nullptr);
  return value;
}

// The applying count must come back down on both ways out. If it stayed up after an exception,
// IsApplyingStyle would answer true for this list and its parts from then on. Being a count, it
// also allows nested calls.
bool TThemedProperties::ApplyStyleGuarded(const std::string &styleName, const std::string &state) {
  ++FApplyingCount;
  try {
    const bool result = ApplyStyle(styleName, state);
    --FApplyingCount;
    return result;
  } catch (...) {
    --FApplyingCount;
    throw;
  }
}

void TThemedProperties::SetValuesFromPairs(const std::vector<std::string> &pairs) {
  FLines.clear();
  // Names and values alternate. A last name without a value is dropped, so five strings give two
  // lines. The lines replace the old ones without a change notice.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    FLines.push_back({pairs[i], pairs[i + 1]});
}

void TThemedProperties::AssignLines(const std::vector<std::string> &lines) {
  FLines.clear();
  for (const std::string &line : lines) {
    // The cut is at the first "=", so "Hint=a=b" gives the name "Hint" and the value "a=b". A line
    // without "=" becomes a name with an empty value.
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
      FLines.push_back({line, {}});
    else
      FLines.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
}

// Sets "Font.Color" as "Color" in the part "Font". If the list has no such part the value is
// dropped silently, as reading such a path gives an empty text.
void TThemedProperties::SetPathValue(TThemedProperties &list, std::string_view path, std::string_view value) {
  std::string_view partName, rest;
  if (SplitPartPath(path, partName, rest)) {
    if (TThemedProperties *part = list.FindPart(partName))
      part->SetValue(rest, value);
    return;
  }
  list.SetValue(path, value);
}

// The reference of the theme style this list is linked to, without the value name. After the
// styles prefix, a raw "Style" of "Button.Big.Style" gives "Button.Big", and the font part of that
// list "Button.Big.Font". Empty when the top list's "Style" isn't such a reference, and then empty
// for its parts too.
std::string TThemedProperties::GetStylePath() const {
  if (FParent) {
    const std::string parentPath = FParent->GetStylePath();
    return parentPath.empty() ? std::string() : parentPath + "." + GetNamePath();
  }
  const std::string style = RawValue("Style");
  static constexpr std::string_view tail = ".Style";
  // The length test comes first so that the prefix and the tail can't overlap and both substr
  // calls stay within the text.
  if (style.size() < StylesReferencePrefix.size() + tail.size() ||
      !rtl::SameText(std::string_view(style).substr(0, StylesReferencePrefix.size()), StylesReferencePrefix) ||
      !rtl::SameText(std::string_view(style).substr(style.size() - tail.size()), tail))
    return {};
  return style.substr(0, style.size() - tail.size());
}

namespace {

// Works in two passes: lines the destination already has are overwritten, then missing ones are
// added. onlyAdd skips the first pass and onlyEqual the second, so both together change nothing.
// With a prefix the destination receives references to the source's values instead of the values.
// Parts aren't visited; CopyValuesTo calls this once for each.
void CopyListValues(const TThemedProperties &source, TThemedProperties &destination, const std::string &prefix,
                    bool onlyEqual, bool onlyAdd, bool top,
                    const std::function<void(TThemedProperties &, const std::string &, const std::string &)> &put) {
  if (!onlyAdd) {
    // Runs over a copy, because put writes into the very lines being walked.
    for (const TThemedLine &line : std::vector<TThemedLine>(destination.Lines())) {
      const int index = source.IndexOfName(line.Name);
      if (index < 0)
        continue;
      const TThemedLine &from = source.Lines()[size_t(index)];
      // onlyEqual turns matching values into links and leaves differing ones alone: with
      // "Color=red" on both sides the destination's red becomes a reference, while a "Color=blue"
      // there stays. The top list's "Style" is left out, so this mode doesn't change which style
      // the destination names.
      if (onlyEqual && (from.Text() != line.Text() || (top && rtl::SameText(line.Name, "Style"))))
        continue;
      if (!destination.AcceptValue(line.Name, from.Value))
        continue;
      put(destination, line.Name, prefix.empty() ? from.Value : MakeThemeReference(prefix + "." + line.Name));
    }
  }
  if (onlyEqual)
    return;
  for (const TThemedLine &from : source.Lines())
    if (!destination.HasValue(from.Name))
      put(destination, from.Name, prefix.empty() ? from.Value : MakeThemeReference(prefix + "." + from.Name));
}

} // namespace

// The top lists are copied first, then the parts, paired by index, so both sides must keep their
// parts in the same order. Surplus parts on either side are left alone. Values go in through
// PutLine, and each list sends one notice for the whole copy unless an outer update holds it back.
void TThemedProperties::CopyValuesTo(TThemedProperties &destination, const std::string &prefix, bool onlyEqual,
                                     bool onlyAdd) const {
  const auto put = [](TThemedProperties &list, const std::string &name, const std::string &value) {
    list.PutLine(name, value);
  };
  destination.BeginUpdate();
  CopyListValues(*this, destination, prefix, onlyEqual, onlyAdd, true, put);
  destination.EndUpdate();
  const int parts = std::min(PartCount(), destination.PartCount());
  for (int i = 0; i < parts; ++i) {
    TThemedProperties *from = GetPart(i);
    TThemedProperties *to = destination.GetPart(i);
    if (!from || !to)
      continue;
    // A part's references need its name in the path: prefix "Styles.Button.Big" becomes
    // "Styles.Button.Big.Font" for the font. An empty prefix must stay empty, because it is what
    // selects copying plain values.
    const std::string partPrefix = prefix.empty() ? std::string() : prefix + "." + to->GetNamePath();
    to->BeginUpdate();
    CopyListValues(*from, *to, partPrefix, onlyEqual, onlyAdd, false, put);
    to->EndUpdate();
  }
}

// Without resolve the lines are copied raw. With it, references are replaced by their values for
// the given state, except that references to other states survive when followStates is false.
// Parts are paired by index as in CopyValuesTo.
void TThemedProperties::AssignValues(const TThemedProperties &source, const std::string &state, bool resolve,
                                     bool followStates) {
  const auto copyOne = [&](const TThemedProperties &from, TThemedProperties &to) {
    // The new lines are collected apart and moved in at the end, because source and destination
    // may be the same list, as in FlattenStyleReferences. Writing directly would destroy lines
    // that are still to be read.
    std::vector<TThemedLine> lines;
    lines.reserve(from.FLines.size());
    for (const TThemedLine &line : from.FLines) {
      if (!resolve || (!followStates && IsStatesReference(line.Value))) {
        lines.push_back(line);
        continue;
      }
      std::string value;
      ThemeManager().ResolveValue(line.Value, true, value, followStates, &from, state, nullptr);
      lines.push_back({line.Name, value});
    }
    to.FLines = std::move(lines);
    if (!resolve)
      return;
    for (int i = 0; i < from.Count(); ++i) {
      const std::string name = from.GetName(i);
      if (to.HasValue(name))
        continue;
      const std::string value = from.GetValue(name);
      // A name that the copied lines lack is added only when it has a value, so resolving doesn't
      // leave empty lines behind.
      if (!value.empty())
        to.FLines.push_back({name, value});
    }
  };
  BeginUpdate();
  copyOne(source, *this);
  EndUpdate();
  const int parts = std::min(PartCount(), source.PartCount());
  for (int i = 0; i < parts; ++i)
    if (TThemedProperties *to = GetPart(i); to && source.GetPart(i)) {
      to->BeginUpdate();
      copyOne(*source.GetPart(i), *to);
      to->EndUpdate();
    }
}

// Assigns the list to itself with resolving on: links to theme styles become fixed values that no
// longer follow the theme, while links to the control's other states remain.
void TThemedProperties::FlattenStyleReferences() { AssignValues(*this, GetState(), true, false); }

// The reverse choice to FlattenStyleReferences: references to states are replaced by their values,
// and all other lines, theme style references included, are copied as they are.
void TThemedProperties::ResolveStatesFrom(const TThemedProperties &source, const std::string &state) {
  const auto copyOne = [&](const TThemedProperties &from, TThemedProperties &to) {
    std::vector<TThemedLine> lines;
    for (const TThemedLine &line : from.FLines) {
      if (!IsStatesReference(line.Value)) {
        lines.push_back(line);
        continue;
      }
      std::string value;
      ThemeManager().ResolveValue(line.Value, true, value, true, &to, state, nullptr);
      lines.push_back({line.Name, value});
    }
    to.FLines = std::move(lines);
  };
  BeginUpdate();
  copyOne(source, *this);
  EndUpdate();
  const int parts = std::min(PartCount(), source.PartCount());
  for (int i = 0; i < parts; ++i)
    if (TThemedProperties *to = GetPart(i); to && source.GetPart(i)) {
      to->BeginUpdate();
      copyOne(*source.GetPart(i), *to);
      to->EndUpdate();
    }
}

void TThemedProperties::AssignOrResolveStates(const TThemedProperties &source) {
  // A list without a state that takes over from a state's list can't keep links between states, so
  // they are resolved for the source's state. In the other cases a plain copy keeps them.
  if (GetState().empty() && !source.GetState().empty())
    ResolveStatesFrom(source, source.GetState());
  else
    Assign(source);
}

// Splits the lines for storing. Values that merely repeat the linked style are kept as names, the
// rest as name and value pairs. With the style "Button.Big", a "Color" linked to it and a "Width"
// of 5, styleText is "Button.Big|Color" and pairs holds "Width", "5". ReadStyleReferences and
// ReadValuePairs put the list together again.
void TThemedProperties::GetStreamSplit(std::vector<std::string> &pairs, std::string &styleText) const {
  pairs.clear();
  styleText.clear();
  const std::string base = GetStylePath();
  rtl::TStringList names;
  for (const TThemedLine &line : FLines) {
    // The line must refer to the value of the same name in the style. A "Color" that points to the
    // style's "BorderColor" can't be rebuilt from its name and goes into the pairs. Comparing the
    // lengths first avoids building the text for lines that can't match.
    if (!base.empty() && line.Value.size() == base.size() + 1 + line.Name.size() &&
        line.Value == base + "." + line.Name) {
      names.Add(line.Name);
      continue;
    }
    pairs.push_back(line.Name);
    pairs.push_back(line.Value);
  }
  if (names.Count() == 0)
    return;
  // A part stores just the names, since reading takes the style from its parent.
  if (FParent) {
    styleText = names.CommaText();
    return;
  }
  // "Style" is left out because reading derives it from the text before the bar. Going backwards
  // keeps the indexes still to be visited valid after a deletion.
  for (int i = names.Count() - 1; i >= 0; --i)
    if (names[i] == "Style")
      names.Delete(i);
  styleText = base.substr(StylesReferencePrefix.size());
  if (names.Count() > 0)
    styleText += "|" + names.CommaText();
}

// Rebuilds the references from the text of GetStreamSplit and appends them without clearing the
// list. A part takes its base from the parent's "Style", so the parent has to be read before its
// parts.
void TThemedProperties::ReadStyleReferences(const std::string &text) {
  std::string base, nameText;
  if (FParent) {
    nameText = text;
    base = GetStylePath();
  } else {
    const size_t bar = text.find('|');
    const std::string style = text.substr(0, bar);
    nameText = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    base = std::string(StylesReferencePrefix) + style;
    // The "Style" line is restored even when no names follow: "Button.Big" without a bar gives
    // this one line.
    FLines.push_back({"Style", base + ".Style"});
  }
  rtl::TStringList names;
  names.SetCommaText(nameText);
  for (int i = 0; i < names.Count(); ++i)
    FLines.push_back({names[i], base + "." + names[i]});
}

// Appends, so that the pairs join the references read before them. Border styles in the old form
// are converted on the way in; other values are taken as stored.
void TThemedProperties::ReadValuePairs(const std::vector<std::string> &pairs) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const std::string &name = pairs[i];
    FLines.push_back({name, rtl::SameText(name, "BorderStyle") ? ConvertBorderStyle(pairs[i + 1]) : pairs[i + 1]});
  }
}

// For a property that holds the complete list: the old lines go first, unlike in ReadValuePairs,
// which adds to what is there.
void TThemedProperties::ReadValueList(const std::vector<std::string> &pairs) {
  FLines.clear();
  ReadValuePairs(pairs);
}

void TThemedProperties::WriteValueList(std::vector<std::string> &pairs) const {
  pairs.clear();
  for (const TThemedLine &line : FLines) {
    pairs.push_back(line.Name);
    pairs.push_back(line.Value);
  }
}

// Stores the list as two properties, each written only when it has content. The split is made here
// and captured by value, so the writers don't see later changes; the readers work on this list,
// which must still exist when they run.
void TThemedProperties::DefineListProperties(component::TFiler &filer, const std::string &prefix) {
  std::vector<std::string> pairs;
  std::string styleText;
  GetStreamSplit(pairs, styleText);
  filer.DefineProperty(
      prefix + "SProps", [this](component::TBinaryReader &reader) { ReadStyleReferences(ReadTextValue(reader)); },
      [styleText](component::TBinaryWriter &writer) { writer.WriteString(styleText); }, !styleText.empty());
  filer.DefineProperty(
      prefix + "NSProps", [this](component::TBinaryReader &reader) { ReadValuePairs(ReadStringList(reader)); },
      [pairs](component::TBinaryWriter &writer) { WriteStringList(writer, pairs); }, !pairs.empty());
  // This form is read but not written: it replaces the whole list, and the next save stores the
  // values in the two properties above.
  filer.DefineProperty(
      prefix + "Properties", [this](component::TBinaryReader &reader) { ReadValueList(ReadStringList(reader)); },
      nullptr, false);
}

// Stores all lines as pairs in a single property, without shortening style references to names, so
// they are written in full. An empty list writes nothing, and reading replaces the existing lines.
void TThemedProperties::DefineValueListProperty(component::TFiler &filer, const std::string &name) {
  std::vector<std::string> pairs;
  WriteValueList(pairs);
  filer.DefineProperty(
      name, [this](component::TBinaryReader &reader) { ReadValueList(ReadStringList(reader)); },
      [pairs](component::TBinaryWriter &writer) { WriteStringList(writer, pairs); }, !pairs.empty());
}

// ---- Style lists ----

TStyleThemedProperties::TStyleThemedProperties(component::TPersistent *owner, TThemedProperties *parent)
    : TThemedProperties(owner, parent), FFont(new TFontThemedProperties(owner, this)),
      FIcon(new TIconThemedProperties(owner, this)) {}

// The list owns its two parts; they are plain pointers and have to be deleted here.
TStyleThemedProperties::~TStyleThemedProperties() {
  delete FFont;
  delete FIcon;
}

// Replaces the parts the constructor made, so part pointers taken earlier are no longer valid.
// Each pointer is cleared right after its delete; if a create call throws, the destructor then
// doesn't delete the old part a second time.
void TStyleThemedProperties::CreateParts() {
  delete FFont;
  FFont = nullptr;
  delete FIcon;
  FIcon = nullptr;
  FFont = CreateFontPart();
  FIcon = CreateIconPart();
}

TFontThemedProperties *TStyleThemedProperties::CreateFontPart() { return new TFontThemedProperties(GetOwner(), this); }
TIconThemedProperties *TStyleThemedProperties::CreateIconPart() { return new TIconThemedProperties(GetOwner(), this); }

// Copies between lists pair their parts by this index, so font 0 and icon 1 must stay as they are
// in all lists that are copied to each other.
TThemedProperties *TStyleThemedProperties::GetPart(int index) const {
  if (index == 0)
    return FFont;
  if (index == 1)
    return FIcon;
  return nullptr;
}

void TStyleThemedProperties::AssignTo(component::TPersistent &destination) const {
  auto *list = dynamic_cast<TThemedProperties *>(&destination);
  if (!list) {
    TThemedProperties::AssignTo(destination);
    return;
  }
  CopyAsReferencesTo(*list, {}, false);
}

// Fills the destination with references to this style instead of its values, so that it follows
// later changes of the style. Without a prefix the path comes from the owning style item, for
// example the styles section followed by ".Button.Big"; with neither prefix nor style item the
// base AssignTo raises its error.
void TStyleThemedProperties::CopyAsReferencesTo(TThemedProperties &destination, const std::string &prefix,
                                                bool onlyEqual) const {
  const auto *styleItem = dynamic_cast<const TControlStyleItem *>(GetOwner());
  if (prefix.empty() && !styleItem) {
    TThemedProperties::AssignTo(destination);
    return;
  }
  std::string usedPrefix;
  // While the destination is being assigned it gets plain values, even when a prefix was given,
  // because an empty prefix makes CopyValuesTo copy values.
  if (destination.Assigning())
    usedPrefix.clear();
  else if (!prefix.empty())
    usedPrefix = prefix;
  else
    usedPrefix = std::string(StylesSection) + "." + styleItem->ControlClass() + "." + styleItem->ControlStyle();
  CopyValuesTo(destination, usedPrefix, onlyEqual, false);
}

bool TStyleThemedProperties::DoApplyStyle(const std::string &styleName, const std::string &state) {
  // While the component loads, its values come from the stream and copying the style would
  // overwrite them. True reports the style as handled, so the fallback below isn't tried either.
  if (auto *component = dynamic_cast<component::TComponent *>(GetOwner()); component && component->Loading())
    return true;
  if (TDesignTheme *theme = ThemeManager().GetCurrentTheme())
    if (TControlStyleItem *item = theme->Styles().FindThemeStyleForClass(GetControlClassName(), styleName, state)) {
      item->Properties().CopyAsReferencesTo(*this, {}, false);
      return true;
    }
  // Without a current theme or a matching style the base class passes the name on to the parts,
  // for the empty state only, and reports false.
  return TThemedProperties::DoApplyStyle(styleName, state);
}

// The normal state is stored under an empty name, so its display name is translated before the
// search. An item outside a collection asks the parent list; one in a collection of another kind
// has no states to offer and gives null.
TStyleItem *TStyleThemedProperties::FindStateItem(const std::string &state) const {
  const auto *item = dynamic_cast<const TStyleItem *>(GetOwner());
  if (!item || !item->Collection())
    return TThemedProperties::FindStateItem(state);
  const auto *styles = dynamic_cast<const TControlStyles *>(item->Collection());
  if (!styles)
    return nullptr;
  return styles->FindByState(rtl::SameText(state, NormalStateName) ? std::string() : state);
}

TStyleItem *TStyleThemedProperties::GetStyleItemOf(std::string_view name, TDesignTheme *theme,
                                                   const std::string &state) const {
  std::string raw;
  // States aren't followed here, so that a link to another state is still visible in raw and can
  // be answered with that state's own item rather than with a theme style.
  GetValueRef(name, GetState(), raw, false, nullptr);
  if (IsStatesReference(raw)) {
    std::string section, key, stateName;
    SplitReference(raw, section, key);
    SplitFirstSegment(key, stateName);
    return FindStateItem(stateName);
  }
  // A local copy that can be changed, because FindStyleByReference takes the reference by
  // non-const reference. A null theme means the current one, and without that there is no item.
  std::string reference = GetValue(name);
  if (reference.empty())
    return nullptr;
  TDesignTheme *used = theme ? theme : ThemeManager().GetCurrentTheme();
  return used ? used->Styles().FindStyleByReference(reference, state, false) : nullptr;
}

// Asks for the empty state, so a style that exists for other states alone isn't looked for here.
bool TStyleThemedProperties::HasThemeStyle(const std::string &styleName) const {
  TDesignTheme *theme = ThemeManager().GetCurrentTheme();
  return theme && theme->Styles().FindThemeStyleForClass(GetControlClassName(), styleName, {});
}

// Takes class and style out of the raw reference: a key of "Button.Big.Style" gives "Button.Big",
// without resolving anything. When "Style" isn't a style reference, its resolved value is the
// name.
std::string TStyleThemedProperties::GetStyleName() const {
  const std::string raw = RawValue("Style");
  if (!IsStylesReference(raw))
    return TThemedProperties::GetStyleName();
  std::string section, key, className, style;
  SplitReference(raw, section, key);
  SplitFirstSegment(key, className);
  SplitFirstSegment(key, style);
  return className + "." + style;
}

// The parts hold references of their own to the same style, such as "Button.Big.Font.Color", and
// would still point to the old name if they were left out.
void TStyleThemedProperties::RenameStyleReferences(const std::string &oldName, const std::string &newName) {
  TThemedProperties::RenameStyleReferences(oldName, newName);
  FFont->RenameStyleReferences(oldName, newName);
  FIcon->RenameStyleReferences(oldName, newName);
}

// Transformations may come from the linked style or from a separate "Effect" reference; one of
// them is enough, and a name that leads to no item is passed over.
bool TStyleThemedProperties::HasEffects(const std::string &state) const {
  for (const char *name : {"Style", "Effect"})
    if (TStyleItem *item = GetStyleItemOf(name, nullptr, state); item && item->HasTransformations())
      return true;
  return false;
}

} // namespace bravel::themes
