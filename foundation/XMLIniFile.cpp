// The in-memory ini file, the XML settings file and the pairs list.
#include "foundation/XMLIniFile.h"

#include "foundation/BRUtils.h"
#include "foundation/Messages.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cassert>
#include <filesystem>

namespace bravel::foundation {

namespace {

// Keeps settings as sections of keys and values, either as ini lines in memory or as an XML
// document tied to a file, and adds an ordered list of pairs with its own text forms. The typed
// reads and writes turn values into text and go through ReadString and WriteString. XML settings
// load on construction, change in memory and are written by UpdateFile, which the destructor calls
// unless they are read-only. A failed load is remembered in FLoadError, and UpdateFile then
// refuses to write. Section lookups share an index over the root's children, so code that adds or
// removes sections must update or invalidate it.
constexpr char SectionElementName[] = "brn:section";
// On a child of the root this attribute holds the section name; on an element inside a section it
// holds the key.
constexpr char NameAttribute[] = "brn:name";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool BeginsWithDigit(const std::string &key) { return !key.empty() && IsDigit(key[0]); }

// A key that may be an attribute name: letters A to Z and a to z, digits and
// "_", not beginning with a digit.
bool IsAttributeKey(const std::string &key) {
  if (key.empty() || IsDigit(key[0]))
    return false;
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_'))
      return false;
  return true;
}

// One quote of either kind is enough to count here, while CheckStorableName refuses a name only if
// it holds both. A value has a second place to go, the text of an element.
bool HasQuote(const std::string &value) { return value.find_first_of("\"'") != std::string::npos; }

// Names are written as attribute values, unescaped, between double quotes or
// apostrophes: a name that holds both would make the file unreadable.
void CheckStorableName(const std::string &name) {
  // A name with one kind of quote passes, since the other kind can enclose it: a"b fits between
  // apostrophes.
  if (name.find('"') != std::string::npos && name.find('\'') != std::string::npos)
    throw ESettingsFileError(rtl::Format(msg::SettingsNameNotStorable, name));
}

// Calls visit(key, value) for each value of a section element: the
// attribute-form values, then the element-form ones.
template <class TVisit> void VisitValues(const TXMLElement &section, TVisit visit) {
  // Keys are passed on as stored, so a key written as "1" is visited as "_1".
  for (int i = 0; i < section.AttributeCount(); ++i) {
    const TXMLAttribute *attribute = section.GetAttributeByIndex(i);
    if (attribute->Name() != NameAttribute)
      visit(attribute->Name(), attribute->Value());
  }
  for (int i = 0; i < section.ChildCount(); ++i) {
    const TXMLElement *child = section.GetChild(i);
    if (child->Kind() == TXMLNodeKind::nkElement && child->FindAttribute(NameAttribute))
      visit(child->GetAttribute(NameAttribute), child->GetText());
  }
}

// Key and value of an ini line, split at its first "=".
void SplitLine(const std::string &line, std::string &key, std::string &value) {
  // "a=b=c" gives key "a" and value "b=c". Without "=", find returns npos, so substr takes the
  // whole line as the key and the value is empty.
  const size_t at = line.find('=');
  key = line.substr(0, at);
  value = at == std::string::npos ? std::string() : line.substr(at + 1);
}

} // namespace

// Two upper-case digits for each byte, high half first: the bytes 10 and 255 become "0AFF". The
// loop variable is unsigned so that bytes above 127 do not index the digits with a negative
// number.
std::string BytesToHexText(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    text += Digits[c >> 4];
    text += Digits[c & 15];
  }
  return text;
}

// Inverse of BytesToHexText. An odd last digit is ignored. On a character that is no hex digit it
// returns false, and bytes then holds what was decoded before that pair.
bool HexTextToBytes(std::string_view text, std::string &bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = rtl::HexDigitValue(text[i]);
    const int low = rtl::HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes += char(high * 16 + low);
  }
  return true;
}

// ---------------------------------------------------------------------------
// TBRMemIniStream

TBRMemIniStream::TBRMemIniStream(std::string fileName) : FFileName(std::move(fileName)) {}

TBRMemIniStream::~TBRMemIniStream() = default;

// Names match without regard to letter case. If the lines held the same section twice, the first
// one is found and the later one stays out of reach of reads and writes by name.
TBRMemIniStream::TSection *TBRMemIniStream::FindSection(const std::string &section) {
  for (TSection &s : FSections)
    if (rtl::SameText(s.Name, section))
      return &s;
  return nullptr;
}

const TBRMemIniStream::TSection *TBRMemIniStream::FindSection(const std::string &section) const {
  // The cast is harmless because the other overload only searches; it changes nothing.
  return const_cast<TBRMemIniStream *>(this)->FindSection(section);
}

// The default stands in for a missing section or key only. A key that is present with nothing
// after "=" gives an empty string.
std::string TBRMemIniStream::ReadString(const std::string &section, const std::string &key,
                                        const std::string &defaultValue) {
  const TSection *s = FindSection(section);
  if (!s)
    return defaultValue;
  std::string name, value;
  for (const std::string &line : s->Lines) {
    SplitLine(line, name, value);
    if (rtl::SameText(name, key))
      return value;
  }
  return defaultValue;
}

void TBRMemIniStream::WriteString(const std::string &section, const std::string &key, const std::string &value) {
  // An empty section or key is passed over without an error.
  if (section.empty() || key.empty())
    return;
  TSection *s = FindSection(section);
  if (!s) {
    // The pointer is taken after push_back, since growing the list may move the sections already
    // in it.
    FSections.push_back({section, {}});
    s = &FSections.back();
  }
  std::string name, old;
  for (std::string &line : s->Lines) {
    SplitLine(line, name, old);
    if (rtl::SameText(name, key)) {
      // The key keeps the spelling it was first stored with: writing "SIZE" over the line "Size=1"
      // leaves "Size=" and the new value.
      line = name + "=" + value;
      return;
    }
  }
  s->Lines.push_back(key + "=" + value);
}

int32_t TBRMemIniStream::ReadInteger(const std::string &section, const std::string &key, int32_t defaultValue) {
  // An empty text is not a number, so a missing key, an empty value and unreadable text all end in
  // the default.
  return rtl::StrToIntDef(ReadString(section, key, {}), defaultValue);
}

void TBRMemIniStream::WriteInteger(const std::string &section, const std::string &key, int32_t value) {
  WriteString(section, key, rtl::IntToStr(value));
}

bool TBRMemIniStream::ReadBool(const std::string &section, const std::string &key, bool defaultValue) {
  // Any number other than 0 counts as true. A word such as "true" is not a number and gives the
  // default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TBRMemIniStream::WriteBool(const std::string &section, const std::string &key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// Writes the decoded bytes at the stream's current position, then moves back there so that the
// caller can read them at once. Returns the number of bytes; with none, the stream is left
// untouched.
int TBRMemIniStream::ReadBinaryStream(const std::string &section, const std::string &key, rtl::TStream &value) {
  std::string bytes;
  HexTextToBytes(ReadString(section, key, {}), bytes);
  if (bytes.empty())
    return 0;
  const int64_t start = value.Position();
  value.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  value.SetPosition(start);
  return int(bytes.size());
}

rtl::TDateTime TBRMemIniStream::ReadDate(const std::string &section, const std::string &key,
                                         rtl::TDateTime defaultValue) {
  // Starts out as the default, which is what the caller gets if the parser assigns nothing.
  rtl::TDateTime value = defaultValue;
  ParseDateTimeStamp(ReadString(section, key, {}), value);
  return value;
}

rtl::TDateTime TBRMemIniStream::ReadDateTime(const std::string &section, const std::string &key,
                                             rtl::TDateTime defaultValue) {
  // ReadDate does not cut off a time of day, so it serves for both.
  return ReadDate(section, key, defaultValue);
}

double TBRMemIniStream::ReadFloat(const std::string &section, const std::string &key, double defaultValue) {
  // The invariant settings match those of WriteFloat, so that a number written on one machine
  // reads the same under another regional setting.
  return rtl::StrToFloatDef(ReadString(section, key, {}), defaultValue, rtl::TFormatSettings::Invariant());
}

rtl::TDateTime TBRMemIniStream::ReadTime(const std::string &section, const std::string &key,
                                         rtl::TDateTime defaultValue) {
  const std::string text = ReadString(section, key, {});
  // Checked first because the text put in front below would make an empty value look like a date.
  if (text.empty())
    return defaultValue;
  // A time alone is a date-time on day 0.
  rtl::TDateTime value = defaultValue;
  ParseDateTimeStamp("30/12/1899 " + text, value);
  return value;
}

// Takes the stream from its current position to its end, not from its start, and leaves it at the
// end. The chunks are joined first, since the hex text has to be stored as one value.
void TBRMemIniStream::WriteBinaryStream(const std::string &section, const std::string &key, rtl::TStream &value) {
  std::string bytes;
  char buffer[4096];
  for (int32_t got; (got = value.Read(buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, size_t(got));
  WriteString(section, key, BytesToHexText(bytes));
}

void TBRMemIniStream::WriteDate(const std::string &section, const std::string &key, rtl::TDateTime value) {
  const rtl::TFormatSettings &settings = rtl::TFormatSettings::Invariant();
  // The short date format has no time part, so the time of day in value is not stored.
  WriteString(section, key, rtl::FormatDateTime(settings.ShortDateFormat, value, settings));
}

void TBRMemIniStream::WriteDateTime(const std::string &section, const std::string &key, rtl::TDateTime value) {
  WriteString(section, key, rtl::DateTimeToStr(value, rtl::TFormatSettings::Invariant()));
}

void TBRMemIniStream::WriteFloat(const std::string &section, const std::string &key, double value) {
  WriteString(section, key, rtl::FloatToStr(value, rtl::TFormatSettings::Invariant()));
}

void TBRMemIniStream::WriteTime(const std::string &section, const std::string &key, rtl::TDateTime value) {
  const rtl::TFormatSettings &settings = rtl::TFormatSettings::Invariant();
  // Stores the time alone; ReadTime puts the day back in front before parsing.
  WriteString(section, key, rtl::FormatDateTime(settings.LongTimeFormat, value, settings));
}

void TBRMemIniStream::ReadSection(const std::string &section, rtl::TStrings &keys) {
  keys.Clear();
  const TSection *s = FindSection(section);
  if (!s)
    return;
  std::string name, value;
  for (const std::string &line : s->Lines) {
    SplitLine(line, name, value);
    keys.Add(name);
  }
}

void TBRMemIniStream::ReadSections(rtl::TStrings &sections) {
  sections.Clear();
  for (const TSection &s : FSections)
    sections.Add(s.Name);
}

// Lists the sections whose path begins with section and a backslash, with that prefix cut off.
// Given "A\B" and "A\B\C", section "A" yields "B", and with recurse also "B\C". An empty section
// gives an empty prefix, so the search starts at the top level.
void TBRMemIniStream::ReadSubSections(const std::string &section, rtl::TStrings &sections, bool recurse) {
  rtl::TStringList all;
  ReadSections(all);
  sections.Clear();
  const std::string prefix = section.empty() ? std::string() : section + "\\";
  for (int i = 0; i < all.Count(); ++i) {
    const std::string name = all[i];
    // A name no longer than the prefix has nothing left after it, and the length test comes first
    // so that such names are not compared.
    if (name.size() <= prefix.size() || !rtl::SameText(std::string_view(name).substr(0, prefix.size()), prefix))
      continue;
    const std::string rest = name.substr(prefix.size());
    if (!recurse && rest.find('\\') != std::string::npos)
      continue;
    sections.Add(rest);
  }
}

void TBRMemIniStream::ReadSectionValues(const std::string &section, rtl::TStrings &values) {
  values.Clear();
  if (const TSection *s = FindSection(section))
    for (const std::string &line : s->Lines)
      values.Add(line);
}

void TBRMemIniStream::EraseSection(const std::string &section) {
  for (auto it = FSections.begin(); it != FSections.end(); ++it)
    if (rtl::SameText(it->Name, section)) {
      FSections.erase(it);
      // Return at once: the iterator is no longer valid after erase.
      return;
    }
}

void TBRMemIniStream::DeleteKey(const std::string &section, const std::string &key) {
  TSection *s = FindSection(section);
  if (!s)
    return;
  std::string name, value;
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
    SplitLine(*it, name, value);
    if (rtl::SameText(name, key)) {
      s->Lines.erase(it);
      return;
    }
  }
}

// There is nothing to bring up to date here: changes stay in FSections until they are fetched as
// lines or saved to a stream.
void TBRMemIniStream::UpdateFile() {}

bool TBRMemIniStream::ValueExists(const std::string &section, const std::string &key) {
  rtl::TStringList keys;
  ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i)
    if (rtl::SameText(keys[i], key))
      return true;
  return false;
}

bool TBRMemIniStream::SectionExists(const std::string &section) { return FindSection(section) != nullptr; }

// Lines are trimmed; empty lines and ";" comments are passed over, as are
// lines before the first section.
void TBRMemIniStream::SetLines(const rtl::TStrings &lines) {
  FSections.clear();
  TSection *current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = rtl::Trim(lines[i]);
    if (line.empty() || line[0] == ';')
      continue;
    // A lone "[" fails the test on the last character, so a line that gets through has at least
    // two and the length below cannot go under zero.
    if (line.front() == '[' && line.back() == ']') {
      // A repeated header opens a second section of that name; its lines are not merged into the
      // first.
      FSections.push_back({rtl::Trim(std::string_view(line).substr(1, line.size() - 2)), {}});
      current = &FSections.back();
    } else if (current) {
      current->Lines.push_back(line);
    }
  }
}

void TBRMemIniStream::GetLines(rtl::TStrings &lines) const {
  lines.Clear();
  for (const TSection &s : FSections) {
    lines.Add("[" + s.Name + "]");
    for (const std::string &line : s.Lines)
      lines.Add(line);
    // The blank line is for the reader; SetLines passes over it, so it does not pile up over
    // repeated saves and loads.
    lines.Add("");
  }
}

void TBRMemIniStream::LoadFromStream(rtl::TStream &stream) {
  stream.SetPosition(0);
  rtl::TStringList lines;
  lines.LoadFromStream(stream);
  SetLines(lines);
}

void TBRMemIniStream::SaveToStream(rtl::TStream &stream) {
  rtl::TStringList lines;
  GetLines(lines);
  // Emptied first, so that shorter text does not leave the tail of the old contents behind it.
  stream.SetSize(0);
  stream.SetPosition(0);
  lines.SaveToStream(stream);
}

void TBRMemIniStream::SetText(const std::string &text) {
  rtl::TStringList lines;
  lines.SetText(text);
  SetLines(lines);
}

std::string TBRMemIniStream::GetText() {
  rtl::TStringList lines;
  GetLines(lines);
  return lines.Text();
}

void TBRMemIniStream::SetStrings(const rtl::TStrings &strings) { SetLines(strings); }

void TBRMemIniStream::GetStrings(rtl::TStrings &strings) { GetLines(strings); }

// Adds to the target or overwrites there, without clearing it.
void TBRMemIniStream::CopyTo(TBRMemIniStream &target) const {
  std::string key, value;
  for (const TSection &s : FSections)
    for (const std::string &line : s.Lines) {
      SplitLine(line, key, value);
      // "_1" goes over as "1", while "_x" stays. The XML settings put the underscore back
      // themselves. Handed over as "_1", the key could be stored as an attribute, and a later read
      // of "1", which looks only for an element named "_1", would miss it.
      if (key.size() >= 2 && key[0] == '_' && IsDigit(key[1]))
        key.erase(0, 1);
      target.WriteString(s.Name, key, value);
    }
}

// ---------------------------------------------------------------------------
// TXMLIniFile

TXMLIniFile::TXMLIniFile(const std::string &fileName, const std::string &rootName, bool readOnly,
                         bool caseSensitive)
    : TBRMemIniStream(fileName), FDocument(std::make_unique<TBRXMLDocument>(rootName, true)),
      FReadOnly(readOnly), FCaseSensitive(caseSensitive) {
  // A file that cannot be read does not make construction fail; the reason is left in FLoadError
  // and the settings are empty.
  LoadFromFile(fileName);
}

// Writes the settings back unless they are read-only. Exceptions are caught here because one that
// leaves a destructor ends the program. Messages that IsWriteErrorMessage recognises are dropped,
// and FQuiet silences the rest, among them the refusal to write after a failed load.
TXMLIniFile::~TXMLIniFile() {
  if (FReadOnly)
    return;
  try {
    UpdateFile();
  } catch (const rtl::Exception &e) {
    if (!FQuiet && !IsWriteErrorMessage(e.Message()))
      ReportError(e.Message());
  } catch (const std::exception &e) {
    if (!FQuiet)
      ReportError(e.what());
  }
}

std::unique_ptr<TXMLIniFile> OpenXMLIniFile(const std::string &fileName, const std::string &rootName,
                                            bool readOnly, bool caseSensitive, bool quiet) {
  auto file = std::make_unique<TXMLIniFile>(fileName, rootName, readOnly, caseSensitive);
  // Set after loading, which is early enough: load errors are stored and not reported.
  file->SetQuiet(quiet);
  return file;
}

bool TXMLIniFile::SameName(const std::string &a, const std::string &b) const {
  return FCaseSensitive ? a == b : rtl::SameText(a, b);
}

// The index key for a section name. It has to agree with SameName: two names that compare equal
// must give one key, or IndexedSection would miss a section that is there.
std::string TXMLIniFile::SectionKey(std::string_view name) const {
  std::string key(name);
  if (!FCaseSensitive)
    for (char &c : key)
      c = rtl::UpCase(c);
  return key;
}

// Maps each section name to its element and position among the root's children. emplace keeps the
// first entry for a name, so of two sections with the same name the earlier one is found, as a
// scan from the start would do.
void TXMLIniFile::RebuildSectionIndex() const {
  FSectionIndex.clear();
  FIndexHasDuplicates = false;
  const int count = FDocument->ChildCount();
  for (int i = 0; i < count; ++i) {
    TXMLElement *child = FDocument->GetChild(i);
    if (child->Kind() != TXMLNodeKind::nkElement)
      continue;
    const TXMLAttribute *attribute = child->FindAttribute(NameAttribute);
    if (!attribute)
      continue;
    if (!FSectionIndex.emplace(SectionKey(attribute->Value()), TIndexedSection{child, i}).second)
      FIndexHasDuplicates = true;
  }
  // Counts every child, not just the sections, because it is compared with ChildCount to notice
  // that the document has changed.
  FIndexedCount = count;
}

// Finds a section without scanning the root. A different child count means a rebuild; otherwise
// the entry is checked against the document before it is trusted. A failed check rebuilds the
// index and tries once more.
TXMLElement *TXMLIniFile::IndexedSection(const std::string &section) const {
  if (FIndexedCount != FDocument->ChildCount())
    RebuildSectionIndex();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto found = FSectionIndex.find(SectionKey(section));
    if (found == FSectionIndex.end())
      return nullptr;
    TIndexedSection &entry = found->second;
    const int count = FDocument->ChildCount();
    // With A, B and C at 0, 1 and 2, erasing A leaves B listed at 1, where C now is; the search
    // below corrects it to 0. Just the address is compared until the element is found among the
    // children, since one that was removed must not be read.
    if (entry.Position >= count || FDocument->GetChild(entry.Position) != entry.Element) {
      // Sections before it were erased: find it again by address.
      entry.Position = -1;
      for (int i = 0; i < count; ++i)
        if (FDocument->GetChild(i) == entry.Element) {
          entry.Position = i;
          break;
        }
    }
    if (entry.Position >= 0) {
      const TXMLAttribute *attribute = entry.Element->FindAttribute(NameAttribute);
      if (attribute && SameName(attribute->Value(), section))
        return entry.Element;
    }
    RebuildSectionIndex();
  }
  return nullptr;
}

// Extends the index by a section just appended, which spares a rebuild for each new section. Call
// it after the name attribute is set, as the key is taken from there.
void TXMLIniFile::SectionAdded(TXMLElement *section) const {
  const int position = FDocument->ChildCount() - 1;
  // The index must cover exactly the children before this one, and this one must be last; if not,
  // it is dropped.
  if (FIndexedCount != position || FDocument->GetChild(position) != section) {
    InvalidateSectionIndex();
    return;
  }
  if (!FSectionIndex.emplace(SectionKey(section->GetAttribute(NameAttribute)), TIndexedSection{section, position})
           .second)
    FIndexHasDuplicates = true;
  ++FIndexedCount;
}

// Call it after the element has left the document: the count is expected to be one above
// ChildCount. With duplicate names the index is dropped instead, since a later section of the same
// name may now be the one to find.
void TXMLIniFile::SectionRemoved(const std::string &section) {
  if (FIndexHasDuplicates || FIndexedCount != FDocument->ChildCount() + 1) {
    InvalidateSectionIndex();
    return;
  }
  FSectionIndex.erase(SectionKey(section));
  --FIndexedCount;
}

// Finds or creates the element that carries a name, at both levels: a section under the root,
// where the index is used, or a key inside a section, where the children are scanned. Returns null
// only if nothing matches and create is false.
TXMLElement *TXMLIniFile::FindKeyElement(TXMLElement *parent, const std::string &name, bool create) const {
  if (parent == FDocument.get()) {
    if (TXMLElement *section = IndexedSection(name); section || !create)
      return section;
    TXMLElement *section = parent->AddChild(SectionElementName);
    section->SetAttribute(NameAttribute, name);
    SectionAdded(section);
    return section;
  }
  for (int i = 0; i < parent->ChildCount(); ++i) {
    TXMLElement *child = parent->GetChild(i);
    if (child->Kind() != TXMLNodeKind::nkElement)
      continue;
    const TXMLAttribute *attribute = child->FindAttribute(NameAttribute);
    if (attribute && SameName(attribute->Value(), name))
      return child;
  }
  if (!create)
    return nullptr;
  TXMLElement *child = parent->AddChild(SectionElementName);
  child->SetAttribute(NameAttribute, name);
  return child;
}

TXMLElement *TXMLIniFile::FindSectionElement(const std::string &section) const {
  return FindKeyElement(FDocument.get(), section, false);
}

// The "brn:name" attribute is the section's own, never a value.
int TXMLIniFile::FindKeyAttribute(TXMLElement *section, const std::string &key) const {
  // Compares one by one instead of asking for the attribute by name, so that FCaseSensitive is
  // respected.
  for (int i = 0; i < section->AttributeCount(); ++i) {
    const TXMLAttribute *attribute = section->GetAttributeByIndex(i);
    if (attribute->Name() != NameAttribute && SameName(attribute->Name(), key))
      return i;
  }
  return -1;
}

std::string TXMLIniFile::ReadString(const std::string &section, const std::string &key,
                                    const std::string &defaultValue) {
  TXMLElement *sectionElement = FindSectionElement(section);
  if (!sectionElement || key.empty())
    return defaultValue;
  TXMLElement *keyElement;
  // An XML attribute name cannot begin with a digit, so such keys exist only as elements, under a
  // leading underscore: "1" is looked up as "_1".
  if (BeginsWithDigit(key)) {
    keyElement = FindKeyElement(sectionElement, "_" + key, false);
  } else {
    const int attribute = FindKeyAttribute(sectionElement, key);
    // The attribute form wins over an element with the same key, which is why WriteString must not
    // leave an old attribute behind.
    if (attribute >= 0)
      return sectionElement->GetAttributeByIndex(attribute)->Value();
    keyElement = FindKeyElement(sectionElement, key, false);
  }
  return keyElement ? keyElement->GetText() : defaultValue;
}

// Stores a value as an attribute of the section if attribute values are on, the key is a plain
// name and the value has no quotes; otherwise as the text of a child element. Size with value 10
// can be an attribute, but a value with a quote in it or the key "1" becomes an element.
void TXMLIniFile::WriteString(const std::string &section, const std::string &key, const std::string &value) {
  if (section.empty() || key.empty())
    return;
  // Both names are checked before anything is created, so a refused write leaves no empty section
  // behind.
  CheckStorableName(section);
  CheckStorableName(key);
  TXMLElement *sectionElement = FindKeyElement(FDocument.get(), section, true);
  const std::string name = BeginsWithDigit(key) ? "_" + key : key;
  if (FAttributeValues && IsAttributeKey(key) && !HasQuote(value)) {
    // The value may have been stored as an element before. Left there, the key would be listed
    // twice by ReadSection.
    if (TXMLElement *keyElement = FindKeyElement(sectionElement, name, false))
      sectionElement->RemoveChild(keyElement);
    // An attribute that matches in other letter case takes the value, so
    // that a read finds the value just written.
    const int attribute = FindKeyAttribute(sectionElement, name);
    if (attribute >= 0)
      sectionElement->GetAttributeByIndex(attribute)->SetValue(value);
    else
      sectionElement->SetAttribute(name, value);
    return;
  }
  // The reverse change of form: an attribute left in place would hide the new element from
  // ReadString.
  const int attribute = FindKeyAttribute(sectionElement, name);
  if (attribute >= 0)
    sectionElement->RemoveAttribute(sectionElement->GetAttributeByIndex(attribute));
  FindKeyElement(sectionElement, name, true)->SetText(value);
}

void TXMLIniFile::ReadSection(const std::string &section, rtl::TStrings &keys) {
  keys.Clear();
  if (const TXMLElement *sectionElement = FindSectionElement(section))
    VisitValues(*sectionElement, [&](const std::string &key, const std::string &) { keys.Add(key); });
}

void TXMLIniFile::ReadSections(rtl::TStrings &sections) {
  sections.Clear();
  for (int i = 0; i < FDocument->ChildCount(); ++i) {
    const TXMLElement *child = FDocument->GetChild(i);
    if (child->Kind() == TXMLNodeKind::nkElement && child->FindAttribute(NameAttribute))
      sections.Add(child->GetAttribute(NameAttribute));
  }
}

void TXMLIniFile::ReadSectionValues(const std::string &section, rtl::TStrings &values) {
  values.Clear();
  if (const TXMLElement *sectionElement = FindSectionElement(section))
    VisitValues(*sectionElement,
                [&](const std::string &key, const std::string &value) { values.Add(key + "=" + value); });
}

void TXMLIniFile::EraseSection(const std::string &section) {
  if (TXMLElement *sectionElement = FindSectionElement(section)) {
    FDocument->RemoveChild(sectionElement);
    // Comes after RemoveChild, because it compares the index with the new child count.
    SectionRemoved(section);
  }
}

void TXMLIniFile::DeleteKey(const std::string &section, const std::string &key) {
  TXMLElement *sectionElement = FindSectionElement(section);
  if (!sectionElement || key.empty())
    return;
  const std::string name = BeginsWithDigit(key) ? "_" + key : key;
  if (TXMLElement *keyElement = FindKeyElement(sectionElement, name, false)) {
    sectionElement->RemoveChild(keyElement);
    // WriteString keeps a key in one form at a time, so the attributes need no look once an
    // element was removed.
    return;
  }
  const int attribute = FindKeyAttribute(sectionElement, key);
  if (attribute >= 0)
    sectionElement->RemoveAttribute(sectionElement->GetAttributeByIndex(attribute));
}

void TXMLIniFile::UpdateFile() {
  // Settings without a file name live in memory only.
  if (FileName().empty())
    return;
  // After a failed load the settings are empty or lack what the file holds; saving them would
  // destroy contents that could still be recovered. The error is cleared by a later successful
  // load or by taking over other contents.
  if (!FLoadError.empty())
    throw ESettingsFileError(rtl::Format(msg::SettingsFileKept, FileName(), FLoadError));
  SaveToFile(FileName());
}

bool TXMLIniFile::SectionExists(const std::string &section) { return FindSectionElement(section) != nullptr; }

// Replaces the contents with those of the stream, which may be XML or plain ini text. Returns
// false on failure, with the reason in error and the settings empty. No exception derived from the
// two caught types gets out.
bool TXMLIniFile::LoadDocument(rtl::TStream &stream, std::string &error) {
  // A read that fails part-way may have renamed the root and changed the
  // encoding already; the empty settings it leaves keep the ones they had.
  const std::string rootName = FDocument->Name();
  const std::string encoding = FDocument->Encoding();
  // This also drops the section index, so the children read in below are indexed at the first
  // lookup.
  Clear();
  try {
    stream.SetPosition(0);
    if (IsXMLStream(stream)) {
      TXMLTextStreamReader reader(stream);
      FDocument->LoadFrom(reader);
    } else {
      // Taken over into a new document, which declares its namespaces.
      FDocument->AddNamespaces();
      TBRMemIniStream plain;
      plain.LoadFromStream(stream);
      plain.CopyTo(*this);
    }
    error.clear();
    return true;
  } catch (const rtl::Exception &e) {
    error = e.Message();
  } catch (const std::exception &e) {
    error = e.what();
  }
  // Discards whatever was read before the failure, so that half a file is never taken for the
  // whole.
  Clear();
  FDocument->SetName(rootName);
  FDocument->SetEncoding(encoding);
  return false;
}

// Does not throw on unreadable contents: the reason stays in FLoadError, and UpdateFile refuses to
// write until it is cleared.
void TXMLIniFile::LoadFromStream(rtl::TStream &stream) { LoadDocument(stream, FLoadError); }

void TXMLIniFile::SaveToStream(rtl::TStream &stream) {
  stream.SetSize(0);
  stream.SetPosition(0);
  TXMLStreamWriter writer(stream);
  FDocument->SaveTo(writer);
  // Text still held by the writer must reach the stream before the caller reads it.
  writer.Flush();
}

// Goes through a stream so that the lines get the same detection of XML or ini text as a file
// does.
void TXMLIniFile::SetStrings(const rtl::TStrings &strings) {
  rtl::TMemoryStream stream;
  for (int i = 0; i < strings.Count(); ++i) {
    stream.WriteText(strings[i]);
    stream.WriteText("\r\n");
  }
  stream.SetPosition(0);
  LoadFromStream(stream);
}

void TXMLIniFile::SetText(const std::string &text) {
  rtl::TStringList lines;
  lines.SetText(text);
  SetStrings(lines);
}

void TXMLIniFile::GetStrings(rtl::TStrings &strings) {
  rtl::TMemoryStream stream;
  SaveToStream(stream);
  stream.SetPosition(0);
  strings.LoadFromStream(stream);
}

std::string TXMLIniFile::GetText() {
  rtl::TStringList lines;
  GetStrings(lines);
  return lines.Text();
}

void TXMLIniFile::LoadFromFile(const std::string &fileName) {
  if (fileName.empty())
    return;
  // A file whose presence cannot be told is kept like one that cannot be
  // read.
  std::error_code error;
  const bool exists = std::filesystem::exists(fileName, error);
  if (error) {
    Clear();
    FLoadError = error.message();
    return;
  }
  // A missing file is not an error: FLoadError is not set, so a later UpdateFile can create the
  // file.
  if (!exists)
    return;
  try {
    // Others may read the file meanwhile but not write to it, so it cannot change half-way through
    // the read.
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadDocument(file, FLoadError);
  } catch (const rtl::Exception &e) {
    // Reached when the file exists but cannot be opened; LoadDocument deals with errors in the
    // contents itself.
    Clear();
    FLoadError = e.Message();
  }
}

void TXMLIniFile::SaveToFile(const std::string &fileName) {
  // The whole text is built in memory first, so an error while writing out the document leaves the
  // old file as it was.
  rtl::TMemoryStream stream;
  SaveToStream(stream);
  rtl::WriteFileBytes(fileName, stream.Bytes());
}

void TXMLIniFile::Clear() {
  FDocument->Clear();
  // The index holds pointers to elements that are now gone.
  InvalidateSectionIndex();
}

// Moves the settings of source into this object by exchanging the documents, then empties source,
// which by then holds the old contents of this one. The two must differ: with itself the exchange
// does nothing and the last step would wipe the settings.
void TXMLIniFile::TakeSettingsFrom(TXMLIniFile &source) {
  assert(&source != this && "settings taken from another file");
  FDocument.swap(source.FDocument);
  InvalidateSectionIndex();
  // The contents no longer come from the failed load, so UpdateFile may write them.
  FLoadError.clear();
  source.Clear();
}

void TXMLIniFile::TakeRootFrom(TXMLElement &element, const std::string &encoding) {
  FDocument->TakeContentFrom(element);
  // The sections were replaced without SectionAdded or SectionRemoved, so a matching child count
  // would prove nothing.
  InvalidateSectionIndex();
  FDocument->SetEncoding(encoding);
  FLoadError.clear();
}

// Between two XML settings the section is copied as XML text, which keeps its attributes and
// elements in the form they have; any other pair goes through CopyIniSection. A source section
// that does not exist removes the target section.
void TXMLIniFile::CopySection(TSettingsFile &source, TSettingsFile &target, const std::string &sourceSection,
                              const std::string &targetSection) {
  auto *xmlSource = dynamic_cast<TXMLIniFile *>(&source);
  auto *xmlTarget = dynamic_cast<TXMLIniFile *>(&target);
  if (!xmlSource || !xmlTarget) {
    CopyIniSection(source, target, sourceSection, targetSection);
    return;
  }
  TXMLElement *from = xmlSource->FindSectionElement(sourceSection);
  if (!from) {
    if (TXMLElement *to = xmlTarget->FindSectionElement(targetSection)) {
      xmlTarget->FDocument->RemoveChild(to);
      xmlTarget->InvalidateSectionIndex();
    }
    return;
  }
  CheckStorableName(targetSection);
  // Taken before the target is created or changed, so source and target may be in the same
  // document, or even be the same section.
  const std::string text = from->AsXML();
  TXMLElement *to = xmlTarget->FindKeyElement(xmlTarget->FDocument.get(), targetSection, true);
  to->LoadFromXML(text);
  // The text carries the name of the source section, so the target's own name is set again
  // afterwards; without it the index and the element would disagree.
  to->SetAttribute(NameAttribute, targetSection);
}

// ---------------------------------------------------------------------------
// TPairsList

namespace {

// These enclose a value that begins with "=" when it is saved as a line; the "=" itself is left
// out.
constexpr std::string_view EqualsOpen = "![";
constexpr std::string_view EqualsClose = "]!";

} // namespace

int TPairsList::IndexOfName(const std::string &name) const { return FNames.IndexOf(name); }

// Leaves value unchanged if the name is not there, which lets a caller tell a missing name from an
// empty value. GetValue gives an empty string for both.
bool TPairsList::FindValue(const std::string &name, std::string &value) const {
  const int index = IndexOfName(name);
  if (index < 0)
    return false;
  value = FValues[index];
  return true;
}

std::string TPairsList::GetValue(const std::string &name) const {
  std::string value;
  FindValue(name, value);
  return value;
}

// Changes the first pair of that name in place, so the order of the list is kept; a new name goes
// to the end.
void TPairsList::SetValue(const std::string &name, const std::string &value) {
  const int index = IndexOfName(name);
  if (index < 0)
    Add(name, value);
  else
    FValues.Put(index, value);
}

// Does not look for the name, so it can create a duplicate that lookups by name do not reach. The
// two lists are joined by index alone and must grow and shrink together.
void TPairsList::Add(const std::string &name, const std::string &value) {
  FNames.Add(name);
  FValues.Add(value);
}

void TPairsList::Delete(const std::string &name) {
  const int index = IndexOfName(name);
  if (index < 0)
    return;
  FNames.Delete(index);
  FValues.Delete(index);
}

void TPairsList::Clear() {
  FNames.Clear();
  FValues.Clear();
}

// Adds to the pairs already there and takes values as they stand; only LoadFromLines turns the
// enclosed form back.
void TPairsList::AddLines(const rtl::TStrings &lines) {
  std::string name, value;
  for (int i = 0; i < lines.Count(); ++i) {
    SplitLine(lines[i], name, value);
    SetValue(name, value);
  }
}

void TPairsList::LoadFromLines(const rtl::TStrings &lines) {
  Clear();
  std::string name, value;
  for (int i = 0; i < lines.Count(); ++i) {
    SplitLine(lines[i], name, value);
    if (value.size() >= 4 && value.starts_with(EqualsOpen) && value.ends_with(EqualsClose))
      value = "=" + value.substr(2, value.size() - 4);
    SetValue(name, value);
  }
}

// The value "=5" of the name a is saved as "a=![5]!", and LoadFromLines restores it.
void TPairsList::SaveToLines(rtl::TStrings &lines) const {
  lines.Clear();
  for (int i = 0; i < Count(); ++i) {
    const std::string value = FValues[i];
    if (!value.empty() && value[0] == '=')
      lines.Add(FNames[i] + "=" + std::string(EqualsOpen) + value.substr(1) + std::string(EqualsClose));
    else
      lines.Add(FNames[i] + "=" + value);
  }
}

std::string TPairsList::GetCommaText() const {
  rtl::TStringList lines;
  SaveToLines(lines);
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0)
      text += ',';
    // Each line is quoted, whether it needs it or not, so commas and spaces inside a value do not
    // split it.
    text += rtl::AnsiQuotedStr(lines[i], '"');
  }
  return text;
}

void TPairsList::SetCommaText(const std::string &text) {
  rtl::TStringList items;
  items.SetCommaText(text);
  for (int i = 0; i < items.Count(); ++i) {
    std::string item = items[i];
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
      item = item.substr(1, item.size() - 2);
    items.Put(i, rtl::StringReplace(item, "\"\"", "\"", rtl::rfReplaceAll));
  }
  // Replaces the current pairs. Names that occur twice end with the last value, and enclosed
  // values are turned back there.
  LoadFromLines(items);
}

} // namespace bravel::foundation
