// The sections and keys of the Firebird table extension block.
#include "database/FBTableExtensionBlock.h"

#include <cctype>

namespace bravel::database {

namespace {

// Readers and writers meet only through these strings, which are also the names in blocks already
// stored. Changing the spelling of one would hide its existing entries.
constexpr char GeneralSection[] = "$TEB_GENERAL";
constexpr char DescriptionSection[] = "$TEB_DESCIPTION";
constexpr char DisplayFormatSection[] = "$TEB_DISPLAYFORMAT";
constexpr char DefaultSection[] = "$TEB_DEFAULTVAL";
constexpr char PositionSection[] = "$TEB_POSITION";
constexpr char RelationshipKindSection[] = "$TEB_FIELDRELATIONSHIPKIND";
constexpr char RelatedTableSection[] = "$TEB_RELATEDTABLE";
constexpr char RelatedKeySection[] = "$TEB_RELATEDKEYFIELD";
constexpr char RelatedLabelSection[] = "$TEB_RELATEDLABELFIELD";
constexpr char SubTypeSection[] = "$TEB_SUBTYPE";
constexpr char URLRootSection[] = "$TEB_URLROOT";
constexpr char BrowserCacheSection[] = "$TEB_BROWSERCACHE";
constexpr char PublicProxySection[] = "$TEB_PUBLICPROXY";
constexpr char ServerCacheSection[] = "$TEB_SERVERCACHE";
constexpr char CacheFrequencySection[] = "$TEB_CACHEFREQUENCY";
constexpr char GeneratorSection[] = "$TEB_GEN";
constexpr char IndexNamesSection[] = "$TEB_INDEXNAMES";
constexpr char ForeignKeyNamesSection[] = "$TEB_FOREIGNKEYNAMES";
// Stands for the table's name inside a stored generator name; FBWriteGenerator puts it there.
constexpr char TableNameMark[] = "<TABLENAME>";

// An empty value removes the key, which reads back the same because the text readers default to
// "".
void WriteText(TFBTableExtensionBlock &block, const char *section, const std::string &key, const std::string &value) {
  if (value.empty())
    block.DeleteKey(section, key);
  else
    block.WriteString(section, key, value);
}

// Matches the mark anywhere in the name, not just at its start, and only in upper case.
bool IsSystemName(const std::string &field) { return field.find("BRN$") != std::string::npos; }

// Accepts an optional sign followed by digits only, so "+5" passes while "-" and "12a" fail;
// std::stoi alone would read the latter as 12. A number too large for int also gives false. On
// failure value keeps what it held.
bool ParseInt(const std::string &text, int &value) {
  if (text.empty())
    return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size())
    return false;
  for (size_t j = i; j < text.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(text[j])))
      return false;
  try {
    value = std::stoi(text);
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

} // namespace

bool FBReadSynchronisable(TFBTableExtensionBlock &block) { return block.ReadBool(GeneralSection, "Synchronisable", false); }

// False is the reader's default, so it is stored by removing the key.
void FBWriteSynchronisable(TFBTableExtensionBlock &block, bool value) {
  if (value)
    block.WriteBool(GeneralSection, "Synchronisable", true);
  else
    block.DeleteKey(GeneralSection, "Synchronisable");
}

std::string FBReadDescription(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(DescriptionSection, field, "");
}

void FBWriteDescription(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  // For a system field the call has no effect: nothing is written and an existing entry stays.
  if (!IsSystemName(field))
    WriteText(block, DescriptionSection, field, value);
}

std::string FBReadDisplayFormat(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(DisplayFormatSection, field, "");
}

void FBWriteDisplayFormat(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  WriteText(block, DisplayFormatSection, field, value);
}

std::string FBReadDefaultValue(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(DefaultSection, field, "");
}

void FBWriteDefaultValue(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  WriteText(block, DefaultSection, field, value);
}

// -1 means that no position is stored, since 0 is a position of its own.
int FBReadPosition(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadInteger(PositionSection, field, -1);
}

void FBWritePosition(TFBTableExtensionBlock &block, const std::string &field, int value) {
  if (IsSystemName(field))
    return;
  // Any negative value clears the entry, after which FBReadPosition gives -1 again.
  if (value < 0)
    block.DeleteKey(PositionSection, field);
  else
    block.WriteInteger(PositionSection, field, value);
}

int FBReadRelationshipKind(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadInteger(RelationshipKindSection, field, 0);
}

// Writes 0 as well, unlike FBWriteSubType, which removes the key for its default.
void FBWriteRelationshipKind(TFBTableExtensionBlock &block, const std::string &field, int value) {
  block.WriteInteger(RelationshipKindSection, field, value);
}

std::string FBReadRelatedTable(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(RelatedTableSection, field, "");
}

void FBWriteRelatedTable(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  WriteText(block, RelatedTableSection, field, value);
}

std::string FBReadRelatedKeyField(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(RelatedKeySection, field, "");
}

void FBWriteRelatedKeyField(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  WriteText(block, RelatedKeySection, field, value);
}

std::string FBReadRelatedLabelField(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(RelatedLabelSection, field, "");
}

void FBWriteRelatedLabelField(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  WriteText(block, RelatedLabelSection, field, value);
}

int FBReadSubType(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadInteger(SubTypeSection, field, 0);
}

void FBWriteSubType(TFBTableExtensionBlock &block, const std::string &field, int value) {
  // 0 is what the reader returns for a missing key, so it need not be stored.
  if (value == 0)
    block.DeleteKey(SubTypeSection, field);
  else
    block.WriteInteger(SubTypeSection, field, value);
}

std::string FBReadURLRoot(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadString(URLRootSection, field, "");
}

void FBWriteURLRoot(TFBTableExtensionBlock &block, const std::string &field, const std::string &value) {
  WriteText(block, URLRootSection, field, value);
}

int FBReadBrowserCache(TFBTableExtensionBlock &block, const std::string &field) {
  int value = block.ReadInteger(BrowserCacheSection, field, 1);
  // Only 0, 1 and 2 come back; any other stored number, such as 7, reads as the default 1.
  return value == 0 || value == 2 ? value : 1;
}

void FBWriteBrowserCache(TFBTableExtensionBlock &block, const std::string &field, int value) {
  // Mirrors the reader: 1 and values out of range remove the key, and both then read as 1.
  if (value == 0 || value == 2)
    block.WriteInteger(BrowserCacheSection, field, value);
  else
    block.DeleteKey(BrowserCacheSection, field);
}

bool FBReadPublicProxy(TFBTableExtensionBlock &block, const std::string &field) {
  // Only a stored 1 counts as true; any other number is false. The flag is kept as an integer
  // here, while the server cache flag goes through ReadBool and WriteBool.
  return block.ReadInteger(PublicProxySection, field, 0) == 1;
}

void FBWritePublicProxy(TFBTableExtensionBlock &block, const std::string &field, bool value) {
  if (value)
    block.WriteInteger(PublicProxySection, field, 1);
  else
    block.DeleteKey(PublicProxySection, field);
}

bool FBReadServerCache(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadBool(ServerCacheSection, field, false);
}

void FBWriteServerCache(TFBTableExtensionBlock &block, const std::string &field, bool value) {
  if (value)
    block.WriteBool(ServerCacheSection, field, true);
  else
    block.DeleteKey(ServerCacheSection, field);
}

int FBReadCacheFrequency(TFBTableExtensionBlock &block, const std::string &field) {
  return block.ReadInteger(CacheFrequencySection, field, 0);
}

void FBWriteCacheFrequency(TFBTableExtensionBlock &block, const std::string &field, int value) {
  if (value == 0)
    block.DeleteKey(CacheFrequencySection, field);
  else
    block.WriteInteger(CacheFrequencySection, field, value);
}

// name, start and increment are both input and output: whatever the entry lacks keeps the caller's
// value. For the table ORDERS the entry "<TABLENAME>_G1:10:5" gives the name "ORDERS_G1", start 10
// and increment 5.
void FBReadGenerator(TFBTableExtensionBlock &block, const std::string &field, std::string &name,
                     const std::string &tableName, int &start, int &increment) {
  std::string value = block.ReadString(GeneratorSection, field, "");
  if (!value.empty()) {
    size_t colon = value.find(':');
    // An entry without a colon is a bare name and is returned as it stands, without the renaming
    // step at the end.
    if (colon == std::string::npos) {
      name = value;
      return;
    }
    name = value.substr(0, colon);
    std::string rest = value.substr(colon + 1);
    size_t second = rest.find(':');
    // The numbers count only as a pair: "A_G1:10" sets the name and leaves start and increment
    // alone.
    if (second != std::string::npos) {
      int newStart = start;
      // A start that doesn't parse leaves the increment untouched too, while a bad increment still
      // keeps the new start.
      if (ParseInt(rest.substr(0, second), newStart)) {
        start = newStart;
        int newIncrement = increment;
        if (ParseInt(rest.substr(second + 1), newIncrement))
          increment = newIncrement;
      }
    }
  }
  // A generator named after the table follows the table's renames.
  size_t mark = name.rfind("_G");
  // The last "_G" must be followed by digits up to the end of the name; otherwise the name stays
  // as read. This check also applies to the caller's own name when nothing is stored.
  if (mark == std::string::npos || mark + 2 == name.size())
    return;
  for (size_t i = mark + 2; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])))
      return;
  // Everything before the last "_G" gives way to the current table name, the stored mark included.
  // "OLD_G12" read for the table NEW becomes "NEW_G12".
  name = tableName + name.substr(mark);
}

void FBWriteGenerator(TFBTableExtensionBlock &block, const std::string &field, const std::string &name,
                      const std::string &tableName, int start, int increment) {
  std::string stored = name;
  // An empty table name would be found at position 0 and put the mark in front of every generator
  // name.
  if (!tableName.empty()) {
    // Only the first occurrence is replaced. "ORDERS_G1" of the table ORDERS is stored as
    // "<TABLENAME>_G1".
    size_t at = stored.find(tableName);
    if (at != std::string::npos)
      stored.replace(at, tableName.size(), TableNameMark);
  }
  // Without a name the whole entry goes, start and increment with it.
  if (stored.empty()) {
    block.DeleteKey(GeneratorSection, field);
    return;
  }
  // The order name, start, increment, parted by colons, is the one FBReadGenerator takes apart.
  block.WriteString(GeneratorSection, field, stored + ":" + std::to_string(start) + ":" + std::to_string(increment));
}

// An index with no entry of its own goes by its database name, so the result is empty only if the
// stored name or dbName is.
std::string FBReadIndexName(TFBTableExtensionBlock &block, const std::string &dbName) {
  return block.ReadString(IndexNamesSection, dbName, dbName);
}

// Falls back to the database name in the same way, from a section of its own, so an index and a
// foreign key of the same name don't collide.
std::string FBReadForeignKeyName(TFBTableExtensionBlock &block, const std::string &dbName) {
  return block.ReadString(ForeignKeyNamesSection, dbName, dbName);
}

} // namespace bravel::database
