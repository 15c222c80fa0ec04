// The style debug text: writing a style as sections and reading it back.
#include "themes/gui/StyleDebug.h"

#include "themes/GraphicTransforms.h"
#include "themes/ThemedProperties.h"

#include "foundation/BRUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <set>

namespace bravel::themes::gui {

namespace {

constexpr std::string_view TransformationPrefix = "TRANSFORMATION.";
constexpr std::string_view RemovedTransformsSection = "RemovedTransforms";

// Only the ASCII letters a to z change, whatever the locale; other bytes, such as those of a UTF-8
// character, pass through as they are. Taking each char as unsigned keeps bytes above 127 from
// turning negative in the comparison.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
  return upper;
}

// The size check comes first, so a text shorter than the prefix fails without a comparison.
// "transformation.Blur" matches the prefix "TRANSFORMATION.".
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && UpperCase(text.substr(0, prefix.size())) == UpperCase(prefix);
}

std::vector<std::string> LinesOf(const TThemedProperties &properties) {
  std::vector<std::string> lines;
  for (const TThemedLine &line : properties.Lines())
    lines.push_back(line.Text());
  return lines;
}

// The lines are padded among themselves, so each section has its own name column and a long name
// in one does not widen the others.
void AddSection(std::vector<std::string> &text, const std::string &name, const std::vector<std::string> &lines) {
  text.emplace_back();
  text.push_back("[" + name + "]");
  const std::vector<std::string> formatted = FormatPairs(lines);
  text.insert(text.end(), formatted.begin(), formatted.end());
}

// The text between "[" and "]"; empty unless the line is longer than one
// character and ends with "]".
std::string SectionName(const std::string &line) {
  if (line.size() <= 1 || line.back() != ']')
    return {};
  return line.substr(1, line.size() - 2);
}

// "name = value" read as "name=value"; lines without "=" stay.
std::vector<std::string> TrimmedPairs(const std::vector<std::string> &lines) {
  std::vector<std::string> trimmed;
  for (const std::string &line : lines) {
    // Only the first "=" divides the line, so a value may hold more of them: "Text = a = b"
    // becomes "Text=a = b".
    const size_t eq = line.find('=');
    trimmed.push_back(eq == std::string::npos
                          ? line
                          : rtl::Trim(std::string_view(line).substr(0, eq)) + "=" +
                                rtl::Trim(std::string_view(line).substr(eq + 1)));
  }
  return trimmed;
}

// Sorts the finished blocks of a style text into the objects they belong to. ParseStyleText calls
// Flush once for each block and afterwards uses Met to find the transformations the text did not
// mention.
struct TStyleTextReader {
  TThemedProperties &Properties;
  rtl::TStringList *Removed;
  TGraphicTransformations &Transformations;
  std::set<std::string> Met; // upper-case names of the transformations read

  // The targets are tried in a fixed order: own values before the first header, then a part, a
  // transformation, the removed list. A part found under the section's name therefore wins over
  // the later meanings, and a section that fits none is dropped.
  void Flush(bool inSection, const std::string &section, const std::vector<std::string> &collected) {
    const std::vector<std::string> lines = TrimmedPairs(collected);
    if (!inSection) {
      Properties.AssignLines(lines);
      return;
    }
    if (TThemedProperties *part = Properties.FindPart(section)) {
      part->AssignLines(lines);
      return;
    }
    if (StartsWithText(section, TransformationPrefix)) {
      const std::string name = section.substr(TransformationPrefix.size());
      // Stored in upper case because ParseStyleText looks names up the same way;
      // "[Transformation.blur]" thus keeps a transformation called "Blur".
      Met.insert(UpperCase(name));
      TGraphicTransformation *transformation = Transformations.FindTransformation(name, true);
      TTransformationParameters &parameters = *transformation->Parameters();
      // The old parameters go first, so one that was deleted from the text does not survive. Lines
      // without "=" add no parameter.
      parameters.Clear();
      for (const std::string &line : lines)
        if (const size_t eq = line.find('='); eq != std::string::npos)
          parameters.AddParam(line.substr(0, eq), TParamValue::OfText(line.substr(eq + 1)));
      return;
    }
    if (foundation::IsSameText(section, RemovedTransformsSection) && Removed) {
      Removed->Clear();
      for (const std::string &line : lines)
        Removed->Add(line);
    }
  }
};

} // namespace

// Works in two passes, since the width must be known before the first name is padded. "Color=Red"
// and "Font.Size=9" give a width of 9, so "Color" gets four spaces before its " = ". A line
// without "=" does not widen the column and is not cut when it is longer.
std::vector<std::string> FormatPairs(const std::vector<std::string> &lines) {
  size_t width = 0;
  for (const std::string &line : lines)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      width = std::max(width, eq);
  std::vector<std::string> formatted;
  for (const std::string &line : lines) {
    const size_t eq = line.find('=');
    // Without an "=", eq is npos and substr takes the whole line as the name.
    std::string name = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    if (name.size() < width)
      name.append(width - name.size(), ' ');
    formatted.push_back(name + " = " + value);
  }
  return formatted;
}

// The order matters to ParseStyleText: the style's own values have no header, so they must come
// before the first section. The sections after them are recognised by name.
std::vector<std::string> WriteStyleText(const TThemedProperties &properties,
                                        const TGraphicTransformations *transformations,
                                        const rtl::TStringList *removed) {
  std::vector<std::string> text = FormatPairs(LinesOf(properties));
  for (int i = 0; i < properties.PartCount(); ++i)
    if (const TThemedProperties *part = properties.GetPart(i); part && !part->Lines().empty())
      AddSection(text, part->GetNamePath(), LinesOf(*part));
  if (transformations)
    for (int i = 0; i < transformations->Count(); ++i) {
      const TGraphicTransformation &transformation = *transformations->Item(i);
      std::vector<std::string> parameters;
      const TTransformationParameters &list = *transformation.Parameters();
      for (int p = 0; p < list.Count(); ++p)
        parameters.push_back(list.Param(p)->ParamName() + "=" + list.Param(p)->ParamValue().AsText());
      // Written even when there are no parameters, unlike an empty part. ParseStyleText deletes a
      // transformation that has no section, so leaving the header out would lose it on reading
      // back.
      AddSection(text, "Transformation." + transformation.Transform(), parameters);
    }
  if (removed && removed->Count() > 0) {
    std::vector<std::string> names;
    for (int i = 0; i < removed->Count(); ++i)
      names.push_back(removed->Get(i));
    AddSection(text, std::string(RemovedTransformsSection), names);
  }
  return text;
}

void ParseStyleText(const std::vector<std::string> &lines, TThemedProperties &properties, rtl::TStringList *removed,
                    TGraphicTransformations &transformations) {
  // Only a list without any line stops here. A single blank line goes on: the own values are
  // assigned an empty list and every transformation is deleted.
  if (lines.empty())
    return;
  TStyleTextReader reader{properties, removed, transformations, {}};
  bool inSection = false;
  std::string section;
  std::vector<std::string> collected;
  for (const std::string &raw : lines) {
    const std::string line = rtl::Trim(raw);
    if (line.empty())
      continue;
    // A header ends the block before it, so that block is flushed under the old section name
    // before the name is replaced. The lines ahead of the first header are flushed too, even when
    // there are none.
    if (line.front() == '[') {
      reader.Flush(inSection, section, collected);
      collected.clear();
      inSection = true;
      section = SectionName(line);
      continue;
    }
    collected.push_back(line);
  }
  // No header follows the last block, so it is flushed here; this must happen before the loop
  // below, which relies on Met being complete.
  reader.Flush(inSection, section, collected);
  // Runs backwards because a deletion moves the later items down one index, and a forward loop
  // would skip the next one.
  for (int i = transformations.Count() - 1; i >= 0; --i)
    if (!reader.Met.count(UpperCase(transformations.Item(i)->Transform())))
      transformations.Delete(i);
  // One notice after all changes, sent even when the text matched what was there.
  transformations.NotifyChanged();
}

std::string StyleKey(const std::string &controlClass, const std::string &style, const std::string &state) {
  return controlClass + "." + style + (state.empty() ? std::string() : "." + state);
}

// Both "." and "," separate pieces. "Button.Primary.Hover" gives all three, "Button.Primary" an
// empty state, and pieces after the third are dropped. Empty pieces count, so "Button." passes
// with an empty style. The outputs are written only after the count check.
bool SplitStyleKey(const std::string &key, std::string &controlClass, std::string &style, std::string &state) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t dot = key.find_first_of(".,", start);
    pieces.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos)
      break;
    start = dot + 1;
  }
  if (pieces.size() < 2)
    return false;
  controlClass = pieces[0];
  style = pieces[1];
  state = pieces.size() > 2 ? pieces[2] : std::string();
  return true;
}

} // namespace bravel::themes::gui
