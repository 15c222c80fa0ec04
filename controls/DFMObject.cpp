// Form-description nodes: attributes and the setup line.
#include "controls/DFMObject.h"

#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

namespace {

// 'It''s' -> It's; a text without enclosing quotes is unchanged.
std::string Unquoted(const std::string &text) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
    return text;
  std::string result;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    result += text[i];
    // The i + 2 bound keeps the closing quote from being taken as the second half of a pair. In
    // 'It''s' the quote at index 3 is copied and the one at index 4 skipped.
    if (text[i] == '\'' && i + 2 < text.size() && text[i + 1] == '\'')
      ++i;
  }
  return result;
}

} // namespace

void TDFMObject::SetAttribute(std::string_view name, std::string text) {
  for (TDFMAttribute &attribute : FAttributes)
    if (rtl::SameText(attribute.Name, name)) {
      // Replacing keeps the attribute's position and the spelling it was first given, and drops
      // any lines it held as a strings attribute.
      attribute = TDFMAttribute{attribute.Name, std::move(text), {}, false};
      return;
    }
  FAttributes.push_back(TDFMAttribute{std::string(name), std::move(text), {}, false});
}

void TDFMObject::SetStringsAttribute(std::string_view name, std::vector<std::string> lines) {
  for (TDFMAttribute &attribute : FAttributes)
    if (rtl::SameText(attribute.Name, name)) {
      attribute = TDFMAttribute{attribute.Name, {}, std::move(lines), true};
      return;
    }
  FAttributes.push_back(TDFMAttribute{std::string(name), {}, std::move(lines), true});
}

// The pointer refers into the attribute vector, so adding another attribute may invalidate it.
const TDFMAttribute *TDFMObject::FindAttribute(std::string_view name) const {
  for (const TDFMAttribute &attribute : FAttributes)
    if (rtl::SameText(attribute.Name, name))
      return &attribute;
  return nullptr;
}

// A strings attribute gives an empty text as well, since its content is in Lines.
std::string TDFMObject::GetAttributeText(std::string_view name) const {
  const TDFMAttribute *attribute = FindAttribute(name);
  return attribute ? attribute->Text : std::string();
}

std::string TDFMObject::GetAttributeValue(std::string_view name) const {
  return Unquoted(GetAttributeText(name));
}

std::string TDFMObject::GetStringsAttributeText(std::string_view name) const {
  const TDFMAttribute *attribute = FindAttribute(name);
  if (!attribute)
    return {};
  std::string text;
  for (size_t i = 0; i < attribute->Lines.size(); ++i) {
    // The separator goes in by index, not by content, so empty lines survive: a, empty, b becomes
    // a``b.
    if (i > 0)
      text += '`';
    const std::string &line = attribute->Lines[i];
    const bool quoted = line.size() >= 2 && line.front() == '\'' && line.back() == '\'';
    for (char c : quoted ? std::string_view(line).substr(1, line.size() - 2) : std::string_view(line)) {
      text += c;
      if (c == '\'')
        text += '\'';
    }
  }
  return text;
}

void TDFMObject::WriteSetupCode(std::vector<std::string> &, std::string_view) const {}

// The values are inserted as they are, so the caller must pass them ready for the generated code.
// A node Button1 of class Button with values a and b gives "Button1"."SetupButtonAttrs"(a,b);
// after the indentation. No values leave empty parentheses.
std::string TDFMObject::SetupLine(std::string_view indentation, const std::vector<std::string> &values,
                                  std::string_view method) const {
  std::string line(indentation);
  line += foundation::QuoteName(FName, '"', '"');
  line += '.';
  line += foundation::QuoteName(method.empty() ? "Setup" + FClassName + "Attrs" : std::string(method), '"', '"');
  line += '(';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      line += ',';
    line += values[i];
  }
  return line + ");";
}

} // namespace bravel::controls
