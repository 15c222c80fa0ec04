// Extension blocks of tables and queries.
#include "database/ExtensionBlock.h"

#include "foundation/BRUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {
// Keeps the properties, SQL texts and names of a table or query as keys in fixed sections of the
// inherited settings document. SQL is stored one line per key, numbered from 0, beside a count
// that tells the getter how far to read. The name setters delete a key instead of storing a value
// equal to the getter's fallback, so reading gives the same answer with less stored.
constexpr char PropertiesSection[] = "$QEB_PROPERTIES";
constexpr char FullSQLSection[] = "$QEB_FULLSQL";
constexpr char SystemSQLSection[] = "$QEB_SYSTEMSQL";
constexpr char ParamNamesSection[] = "$QEB_PARAMNAMES";
constexpr char GeneralSection[] = "$TEB_GENERAL";
constexpr char LongNamesSection[] = "$TEB_LONGNAMES";
constexpr char LocalNamesSection[] = "$TEB_LOCALNAMES";
constexpr char OriginalNamesSection[] = "$TEB_ORIGINALNAMES";
} // namespace

bool TExtensionBlock::GetIsParametric() { return ReadBool(PropertiesSection, "IsParametric", false); }

void TExtensionBlock::SetIsParametric(bool value) { WriteBool(PropertiesSection, "IsParametric", value); }

// Reads two layouts. NewCount marks quoted lines, and without it Count marks plain ones. The
// fallback of -1 tells a missing NewCount from a stored 0, which stands for a statement without
// lines.
std::string TExtensionBlock::GetFullSQL() {
  rtl::TStringList lines;
  int count = ReadInteger(FullSQLSection, "NewCount", -1);
  bool quoted = count != -1;
  if (!quoted)
    count = ReadInteger(FullSQLSection, "Count", 0);
  for (int i = 0; i < count; ++i) {
    std::string line = ReadString(FullSQLSection, rtl::IntToStr(i), "");
    lines.Add(quoted ? foundation::StripQuotes(line) : line);
  }
  std::string text;
  for (int i = 0; i < lines.Count(); ++i)
    text += (i ? "\r\n" : "") + lines[i];
  return text;
}

void TExtensionBlock::SetFullSQL(const std::string &sql) {
  // Clears the numbered lines of a longer earlier statement, and a Count key left by the plain
  // layout.
  EraseSection(FullSQLSection);
  rtl::TStringList lines;
  lines.SetText(sql);
  WriteInteger(FullSQLSection, "NewCount", lines.Count());
  for (int i = 0; i < lines.Count(); ++i)
    WriteString(FullSQLSection, rtl::IntToStr(i), "\"" + lines[i] + "\"");
}

std::string TExtensionBlock::GetSystemSQL() {
  const int count = ReadInteger(SystemSQLSection, "Count", 0);
  std::string text;
  for (int i = 0; i < count; ++i)
    text += (i ? "\r\n" : "") + ReadString(SystemSQLSection, rtl::IntToStr(i), "");
  return text;
}

// Lines are stored unquoted under Count, and GetSystemSQL strips nothing, so the two must change
// together.
void TExtensionBlock::SetSystemSQL(const std::string &sql) {
  EraseSection(SystemSQLSection);
  rtl::TStringList lines;
  lines.SetText(sql);
  WriteInteger(SystemSQLSection, "Count", lines.Count());
  for (int i = 0; i < lines.Count(); ++i)
    WriteString(SystemSQLSection, rtl::IntToStr(i), lines[i]);
}

void TExtensionBlock::SetParameterName(const std::string &key, const std::string &name) {
  if (!name.empty() && name != key)
    WriteString(ParamNamesSection, key, name);
  else
    DeleteKey(ParamNamesSection, key);
}

// "#" stands for no stored name, which is why the setter deletes the key for it.
std::string TExtensionBlock::GetOriginalName() { return ReadString(GeneralSection, "OriginalName", "#"); }

void TExtensionBlock::SetOriginalName(const std::string &name) {
  if (name == "#")
    DeleteKey(GeneralSection, "OriginalName");
  else
    WriteString(GeneralSection, "OriginalName", name);
}

// The long names section, once present, answers for the whole block: a name missing there comes
// back as dbName without a look into the local names.
std::string TExtensionBlock::GetLocalName(const std::string &dbName) {
  const char *section = SectionExists(LongNamesSection) ? LongNamesSection : LocalNamesSection;
  return ReadString(section, dbName, dbName);
}

void TExtensionBlock::SetLocalName(const std::string &dbName, const std::string &name) {
  if (!name.empty() && name != dbName)
    WriteString(LocalNamesSection, dbName, name);
  else
    DeleteKey(LocalNamesSection, dbName);
}

std::string TExtensionBlock::GetFieldOriginalName(const std::string &name) {
  return ReadString(OriginalNamesSection, name, "#");
}

void TExtensionBlock::SetFieldOriginalName(const std::string &name, const std::string &originalName) {
  if (originalName == "#")
    DeleteKey(OriginalNamesSection, name);
  else
    WriteString(OriginalNamesSection, name, originalName);
}

} // namespace bravel::database
