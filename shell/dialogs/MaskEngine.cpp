// Input masks of edit controls.
#include "shell/dialogs/MaskEngine.h"

#include <cctype>

#include "platform/rtl/SysUtils.h"

namespace bravel::shell::dialogs {

namespace {

// Reads an input mask into a list of positions and moves text between its raw and shown forms. The
// constructor parses once; Format, Raw, Stored and IsComplete then work from that result, one byte
// per position, and do not change the mask. Format places only what Accepts lets through, and Raw
// takes the places' characters back out. The sample functions turn name, sample and mask into one
// line and back.
bool IsPlace(char c) {
  switch (c) {
  case '0':
  case '9':
  case '#':
  case 'L':
  case 'l':
  case 'A':
  case 'a':
  case 'C':
  case 'c':
    return true;
  default:
    return false;
  }
}

} // namespace

TEditMask::TEditMask(std::string_view text) {
  // The mask ends at the first ";" that is not escaped; the save flag and
  // the blank follow.
  std::string_view mask = text;
  size_t cut = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == ';') {
      cut = i;
      break;
    }
  }
  if (cut != std::string_view::npos) {
    mask = text.substr(0, cut);
    std::string_view rest = text.substr(cut + 1);
    const size_t second = rest.find(';');
    const std::string_view save = rest.substr(0, second);
    // An empty save part keeps the default: "99;;*" sets the blank to * and still saves literals.
    if (!save.empty())
      FSaveLiterals = save.front() != '0';
    if (second != std::string_view::npos && second + 1 < rest.size())
      FBlank = rest[second + 1];
  }
  TMaskCase current = TMaskCase::mcNone;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    // "<>" is tested before a single "<", which would otherwise match first. The case is stamped
    // on each position as it is read, so ">L<>L" raises only the first letter. An unescaped "_"
    // becomes a space literal.
    if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      current = TMaskCase::mcNone;
      ++i;
    } else if (c == '<')
      current = TMaskCase::mcLower;
    else if (c == '>')
      current = TMaskCase::mcUpper;
    else if (c == '!')
      continue;
    else if (c == '\\' && i + 1 < mask.size())
      FPositions.push_back({mask[++i], 0, current});
    else if (IsPlace(c))
      FPositions.push_back({0, c, current});
    else
      FPositions.push_back({c == '_' ? ' ' : c, 0, current});
  }
}

bool TEditMask::Accepts(const TMaskPosition &position, char &ch) {
  // The character functions take values of unsigned char, so a negative char must be converted
  // first.
  const auto u = static_cast<unsigned char>(ch);
  bool ok = false;
  switch (position.Kind) {
  case '0':
  case '9':
    ok = std::isdigit(u);
    break;
  case '#':
    ok = std::isdigit(u) || ch == '+' || ch == '-';
    break;
  case 'L':
  case 'l':
    ok = std::isalpha(u) || u >= 0x80;
    break;
  case 'A':
  case 'a':
    ok = std::isalnum(u) || u >= 0x80;
    break;
  case 'C':
  case 'c':
    ok = u >= 0x20;
    break;
  default:
    return false;
  }
  if (ok && position.Case == TMaskCase::mcUpper)
    ch = char(std::toupper(u));
  else if (ok && position.Case == TMaskCase::mcLower)
    ch = char(std::tolower(u));
  return ok;
}

std::string TEditMask::Format(std::string_view raw) const {
  std::string shown;
  size_t next = 0;
  for (const TMaskPosition &position : FPositions) {
    if (position.IsLiteral()) {
      shown += position.Literal;
      continue;
    }
    char placed = FBlank;
    while (next < raw.size()) {
      char ch = raw[next++];
      // A space or blank in the raw text uses up the place and leaves it empty: " 345" in "90:00"
      // gives "_3:45". A refused character is dropped and the same place tries the next one.
      if (ch == ' ' || ch == FBlank)
        break;
      if (Accepts(position, ch)) {
        placed = ch;
        break;
      }
    }
    shown += placed;
  }
  return shown;
}

std::string TEditMask::Raw(std::string_view shown) const {
  std::string raw;
  for (size_t i = 0; i < FPositions.size() && i < shown.size(); ++i)
    if (!FPositions[i].IsLiteral())
      raw += shown[i] == FBlank ? ' ' : shown[i];
  // Inner blanks stay as spaces to hold the later characters in place, so "_3:45" gives " 345";
  // only trailing ones go, and "13:__" gives "13".
  while (!raw.empty() && raw.back() == ' ')
    raw.pop_back();
  return raw;
}

std::string TEditMask::Stored(std::string_view shown) const {
  return FSaveLiterals ? std::string(shown) : Raw(shown);
}

bool TEditMask::IsComplete(std::string_view shown) const {
  if (shown.size() < FPositions.size())
    return false;
  for (size_t i = 0; i < FPositions.size(); ++i) {
    const TMaskPosition &position = FPositions[i];
    if (position.IsLiteral())
      continue;
    // A copy, since Accepts may change the case. In "90:00", "_3:45" is complete because 9 is
    // optional, and "1_:45" is not.
    char ch = shown[i];
    const bool blank = ch == FBlank || ch == ' ';
    if (blank ? position.Required() : !Accepts(position, ch))
      return false;
  }
  return true;
}

std::string TestMaskOf(std::string_view mask, TMaskCase textCase) {
  std::string result = textCase == TMaskCase::mcLower ? "<" : textCase == TMaskCase::mcUpper ? ">" : "";
  // A mask with its own tail keeps it, as parsing takes the first one: "99;0;*" becomes
  // "99;0;*;1;_" and still reads as 0 and *.
  for (const char c : mask)
    result += c == '?' ? 'l' : c == '&' ? 'c' : c;
  return result + ";1;_";
}

const std::vector<TMaskSample> &BuiltInMaskSamples() {
  static const std::vector<TMaskSample> samples = {
      {"Phone", "4155551212", "(999)999-9999"},
      {"Extension", "15450", "99999"},
      {"Social Security", "555555555", "999-99-9999"},
      {"Short Zip Code", "90504", "99999"},
      {"Long Zip Code", "905040000", "99999-9999"},
      {"Date", "062794", "99/99/00"},
      {"Long Time", "090515PM", "90:00:00LL"},
      {"Short Time", "1345", "90:00"},
  };
  return samples;
}

std::string MaskSampleLine(const TMaskSample &sample) {
  const auto escape = [](const std::string &field) {
    std::string result;
    for (const char c : field) {
      result += c;
      if (c == '|')
        result += '|';
    }
    return result;
  };
  // The spaces also keep an empty field from joining two separators into "||", which the parser
  // would read as one character; it trims them again.
  return escape(sample.Name) + " | " + escape(sample.Sample) + " | " + escape(sample.Mask);
}

TMaskSample ParseMaskSampleLine(std::string_view line) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '|' && i + 1 < line.size() && line[i + 1] == '|') {
      parts.back() += '|';
      ++i;
    } else if (line[i] == '|')
      parts.emplace_back();
    else
      parts.back() += line[i];
  }
  TMaskSample sample;
  sample.Name = rtl::Trim(parts[0]);
  if (parts.size() > 1)
    sample.Sample = rtl::Trim(parts[1]);
  if (parts.size() > 2)
    sample.Mask = rtl::Trim(parts[2]);
  return sample;
}

} // namespace bravel::shell::dialogs
