/*
 * Presents delimited text files as database tables and writes them back. Connecting reads the
 * options and the whole file, converts its text to UTF-8 and keeps it as raw records, quotes
 * included. Loading a table's fields splits the first record into column names and guesses types
 * from the leading records; a data set then turns the records into checked rows, and saving
 * rebuilds the whole file in its own character set. The header names are filled while the fields
 * load, so that step comes before rows are read. When the address names a folder, its .csv files
 * are the tables, and calls are passed to a nested database kept per file.
 */
#include "database/drivers/CSVDataSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

constexpr char OpenFilter[] = "Text files (*.txt;*.csv;*.tab)|*.txt;*.csv;*.tab|All Files|*.*";
// A UTF-16 or UTF-32 mark turns into these same three bytes once its text is converted to UTF-8,
// so one constant serves both checks in LoadFile.
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
// Type inference looks at no more records than this (plus the first).
constexpr int InferenceRecords = 1024;

// The end of the quoted run starting at text[start] (a double quote): the
// index after its closing quote, or the text's size when it never closes.
size_t SkipQuoted(std::string_view text, size_t start) {
  // Starts past the opening quote, which would otherwise be taken for the closing one.
  size_t i = start + 1;
  while (i < text.size()) {
    if (text[i] == '"') {
      // A doubled quote stands for one quote inside the run and does not end it. In "a""b",c the
      // pair at 2 and 3 is passed over, the quote at 5 closes the run and the result is 6.
      if (i + 1 < text.size() && text[i + 1] == '"') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // An unclosed quote takes in all that follows, line breaks included, so the rest of the text
  // becomes part of one piece.
  return text.size();
}

bool IsNumber(std::string_view text) {
  int64_t i = 0;
  double d = 0;
  return rtl::TryStrToInt64(text, i) || rtl::TryStrToFloat(text, d);
}

// Numbers pass as booleans too, so type inference has to ask IsNumber first or a numeric column
// would come out as yes/no.
bool IsBoolean(std::string_view text) {
  return foundation::IsSameText(text, "True") || foundation::IsSameText(text, "False") || IsNumber(text);
}

// Reads at most maxDigits digits and moves pos past them; false means there was no digit at pos.
// Further digits are left for the caller, whose separator check then fails. The callers ask for
// four digits at most, so the sum cannot overflow.
bool ReadInt(std::string_view text, size_t &pos, int maxDigits, int &value) {
  size_t start = pos;
  value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < size_t(maxDigits))
    value = value * 10 + (text[pos++] - '0');
  return pos > start;
}

// The pieces of text between its separators, where separatorAt gives the
// length of the one at a place (0 for none); separators inside double
// quotes are passed over and an empty last piece is none.
template <class F> std::vector<std::string> SplitOutsideQuotes(std::string_view text, F separatorAt) {
  // The pieces are copies that keep their quotes. For a comma, a,,b gives three pieces, the middle
  // one empty, while a,b, gives two and empty text gives none.
  std::vector<std::string> pieces;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    // A quote opens a run anywhere in a piece, not just at its start: a"b,c"d stays one piece.
    if (text[i] == '"') {
      i = SkipQuoted(text, i);
      continue;
    }
    if (const size_t length = separatorAt(text, i)) {
      pieces.emplace_back(text.substr(start, i - start));
      // Moves both the scan and the start of the next piece past the separator, so the two bytes
      // of CR LF are dropped together.
      start = i += length;
      continue;
    }
    ++i;
  }
  // A line break at the end of a file therefore adds no empty record, but a row whose last column
  // is blank comes out one field short. Readers of fields must check the count.
  if (start < text.size())
    pieces.emplace_back(text.substr(start));
  return pieces;
}

} // namespace

// The records keep their quotes because SplitCSVFields needs them to tell quoted delimiters from
// real ones. A blank line between two others becomes an empty record.
std::vector<std::string> SplitCSVRecords(std::string_view text) {
  // A NUL ends a record as a line break does; CR LF is one break.
  return SplitOutsideQuotes(text, [](std::string_view text, size_t i) -> size_t {
    const char c = text[i];
    if (c == '\0' || c == '\n')
      return 1;
    if (c == '\r')
      return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return 0;
  });
}

std::vector<std::string> SplitCSVFields(std::string_view record, char delimiter) {
  return SplitOutsideQuotes(record, [delimiter](std::string_view text, size_t i) -> size_t {
    return text[i] == delimiter ? 1 : 0;
  });
}

std::string UnquoteCSVValue(std::string_view field) { return UnquoteFileValue(field); }

std::string QuoteCSVValue(std::string_view value, char delimiter) {
  // A value holding a double quote is quoted too: left bare it would start a
  // quoted run when the file is read back.
  // A NUL ends a record like a line break, so it is quoted as one.
  const char special[] = {delimiter, '\r', '\n', '"', '\0'};
  // The explicit size keeps the final NUL in the set; taken as a C string, the set would stop
  // before it.
  if (value.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos)
    return std::string(value);
  // Quotes inside are doubled, the form SkipQuoted expects: a"b is written as "a""b".
  return rtl::AnsiQuotedStr(value, '"');
}

// Accepts a year-first date with dashes or a day-first date with slashes or dots, with an optional
// time after a space or a T. On failure value is left untouched.
bool TryParseCSVDateTime(std::string_view input, double &value) {
  std::string text = rtl::TrimSpaces(input);
  size_t pos = 0;
  int a = 0, b = 0, c = 0, year = 0, month = 0, day = 0;
  if (!ReadInt(text, pos, 4, a) || pos >= text.size())
    return false;
  char separator = text[pos];
  if (separator != '-' && separator != '/' && separator != '.')
    return false;
  // The text is trimmed and read from 0, so pos is the number of digits in the first part; it
  // decides between the two date orders.
  size_t firstLength = pos;
  ++pos;
  if (!ReadInt(text, pos, 2, b) || pos >= text.size() || text[pos] != separator)
    return false;
  ++pos;
  if (!ReadInt(text, pos, 4, c))
    return false;
  // 2024-03-05 is 5 March, and so are 5/3/2024 and 5.3.2024. Mixed forms such as 05-03-2024 or
  // 2024/03/05 are refused rather than guessed. A two-digit year is passed on as it stands, with
  // no century added.
  if (firstLength == 4 && separator == '-') {
    year = a, month = b, day = c;
  } else if (firstLength <= 2 && separator != '-') {
    day = a, month = b, year = c;
  } else {
    return false;
  }
  rtl::TDateTime date = 0;
  if (!rtl::TryEncodeDate(year, month, day, date))
    return false;
  int hour = 0, minute = 0, second = 0;
  // Without a time the zeros stay and the value is midnight.
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T')
      return false;
    ++pos;
    if (!ReadInt(text, pos, 2, hour) || pos >= text.size() || text[pos] != ':')
      return false;
    ++pos;
    if (!ReadInt(text, pos, 2, minute))
      return false;
    // Seconds may be left out, but whatever follows the minutes must be a colon and seconds up to
    // the end. Fractions and zone suffixes are refused, so such a column is inferred as text.
    if (pos < text.size()) {
      if (text[pos] != ':')
        return false;
      ++pos;
      if (!ReadInt(text, pos, 2, second) || pos != text.size())
        return false;
    }
  }
  rtl::TDateTime time = 0;
  if (!rtl::TryEncodeTime(hour, minute, second, 0, time))
    return false;
  value = date + time;
  return true;
}

// Gives the one form in which date columns keep their values. Its fixed widths, year first, let
// plain text comparison sort by time. Milliseconds are dropped, and a value at midnight loses its
// time part: 5/3/2024 0:00 becomes 2024-03-05.
std::string CSVDateTimeText(double value) {
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  char text[32];
  if (hour == 0 && minute == 0 && second == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

// ---- data set

TCsvDataset::TCsvDataset(TCSVDBImplementation &driver, bool loadRecords, const std::string &sortField,
                         const std::string &tableName)
    : FDriver(driver), FLoadRecords(loadRecords), FTableName(tableName) {
  // A lone # means no sort field, the same as an empty name.
  if (!sortField.empty() && sortField != "#")
    FSortField = sortField;
  // Column 0 belongs to the record id and is not written to the file. File column j therefore sits
  // at j + 1, and the loops over file columns start at 1.
  FColumns.push_back({"RecId", csvText, 0, false, {}});
}

foundation::TBRObject *TCsvDataset::FindField(const std::string &name) {
  // Fields are reached by index; the answer only tells whether one exists.
  return FieldIndex(name) >= 0 ? this : nullptr;
}

// The rows are rebuilt from the records the driver holds in memory, so changes made to the rows
// since the last opening are lost. Sorting comes before First so that the cursor starts on the
// first row in sorted order.
void TCsvDataset::Open() {
  FRows.clear();
  FActive = true;
  if (FLoadRecords)
    LoadRecords();
  SortRows();
  First();
}

// Drops the rows without writing them; changes to be kept need SaveToFile first.
void TCsvDataset::Close() {
  FRows.clear();
  FActive = false;
}

// Checks the text against the column's type, then stores it as text. A value that does not fit
// throws before the cell is changed, and at() throws for a column index out of range.
void TCsvDataset::SetAsString(int field, const std::string &text) {
  const TColumn &column = FColumns.at(size_t(field));
  TValue &value = Value(field);
  // Empty text means null for numbers, booleans and dates, where it would fail the check; text and
  // memo columns keep it as an empty string.
  if (text.empty() && column.Code != csvText && column.Code != csvMemo) {
    value.reset();
    return;
  }
  switch (column.Code) {
  case csvNumber:
    if (!IsNumber(rtl::TrimSpaces(text)))
      throw rtl::EConvertError("'" + text + "' is not a valid number");
    // The number keeps its own spelling apart from outer spaces, so 007 is written back as 007.
    value = rtl::TrimSpaces(text);
    return;
  case csvYesNo:
    if (!IsBoolean(rtl::TrimSpaces(text)))
      throw rtl::EConvertError("'" + text + "' is not a valid boolean value");
    value = rtl::TrimSpaces(text);
    return;
  case csvDateTime: {
    double date = 0;
    if (!TryParseCSVDateTime(text, date))
      throw rtl::EConvertError("'" + text + "' is not a valid date and time");
    value = CSVDateTimeText(date);
    return;
  }
  default:
    value = text;
  }
}

void TCsvDataset::LoadRecords() {
  // No records means the driver is not connected; the data set is then simply empty.
  const std::vector<std::string> *records = FDriver.Records();
  if (!records)
    return;
  for (size_t r = FDriver.HasHeader() ? 1 : 0; r < records->size(); ++r) {
    std::vector<std::string> values = SplitCSVFields((*records)[r], FDriver.Delimiter());
    Append();
    // Values beyond the known columns are ignored, and missing ones leave the cells as Append made
    // them. With a FieldCount of 4 and five values, last is min(4, 2) = 2, so three values are
    // read. An empty record gives -1 and a row with nothing filled in.
    int last = std::min(int(values.size()) - 1, FieldCount() - 2);
    for (int j = 0; j <= last; ++j) {
      // A column named BRN_GUID supplies the record id in slot 0. With a header line the name is
      // known only after LoadTableFields has run.
      int target = FDriver.GetColumnName(j) == "BRN_GUID" ? 0 : j + 1;
      std::string value = UnquoteCSVValue(values[size_t(j)]);
      try {
        if (target == 0)
          FRows.back()[0] = value;
        else
          SetAsString(target, value);
      } catch (const rtl::Exception &error) {
        // Rows count from 1 after the header line, columns from 1.
        throw rtl::EConvertError(rtl::Format("Row %d, column %d (%s): %s", int(r + 1), j + 1,
                                             FColumns[size_t(target)].Name, error.Message()));
      }
    }
  }
}

void TCsvDataset::SortRows() {
  if (FSortField.empty())
    return;
  // An unknown sort field leaves the rows in file order instead of failing.
  int field = FieldIndex(FSortField);
  if (field < 0)
    return;
  // Numbers are compared by value, so 9 comes before 10, which text order would reverse; text that
  // is no number counts as 0. Other types compare as text, which suits dates in their stored form.
  const bool numbers = FColumns[size_t(field)].Code == csvNumber;
  SortRowsBy(field, [numbers](const std::string &x, const std::string &y) {
    return numbers ? rtl::StrToFloatDef(x, 0) < rtl::StrToFloatDef(y, 0) : x < y;
  });
}

void TCsvDataset::SaveToFile() {
  if (FDriver.Address().DBName.empty())
    return;
  char delimiter = FDriver.Delimiter();
  std::string text;
  auto addLine = [&](const std::vector<std::string> &values) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (i)
        text += delimiter;
      text += QuoteCSVValue(values[i], delimiter);
    }
    // Lines are ended with CR LF, the last one too, whatever line breaks the file had when it was
    // read.
    text += "\r\n";
  };
  std::vector<std::string> values;
  if (FDriver.HasHeader()) {
    for (size_t i = 1; i < FColumns.size(); ++i)
      values.push_back(FColumns[i].Name);
    addLine(values);
  }
  for (const auto &row : FRows) {
    values.clear();
    // Null and empty text are written alike, so the file cannot tell them apart.
    for (size_t i = 1; i < row.size(); ++i)
      values.push_back(row[i] ? *row[i] : std::string());
    addLine(values);
  }
  // FileBytes runs before the write starts, so when it throws over a character the set lacks, the
  // file on disk stays as it was.
  rtl::WriteFileBytes(FDriver.GetDatabaseFileName(), FDriver.FileBytes(text));
}

// ---- driver

TCSVDBImplementation::TCSVDBImplementation(TDatabase &database) : TDBImplementation(database) {}

std::string TCSVDBImplementation::GetDatabaseFileName() const {
  const TDBAddress &address = Address();
  std::string location = address.DBLocation;
  if (!location.empty() && location.back() != '/' && location.back() != '\\')
    location += '/';
  return location + address.DBName;
}

// Cuts at the last dot only: sales.2024.csv becomes sales.2024.
std::string TCSVDBImplementation::GetTableName() const {
  std::string name = Address().DBName;
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string TCSVDBImplementation::GetOpenFilter() { return OpenFilter; }

// This is the set of the rows in memory, not of the file; ImportTableData compares it when copying
// text.
std::string TCSVDBImplementation::GetCharacterSet() { return "UTF8"; }

// The setting auto is still unresolved when no file was there to read, and a new file is then
// written as UTF-8.
bool TCSVDBImplementation::IsUTF8File() const {
  return foundation::IsSameText(FEncoding, "auto") || foundation::CharsetCodePage(FEncoding) == foundation::CodePageUTF8;
}

std::string TCSVDBImplementation::FileBytes(const std::string &text) const {
  if (IsUTF8File())
    return FBom ? Utf8Bom + text : text;
  // A file read with a byte-order mark (UTF-16, UTF-32) gets it back.
  std::string wide = FBom ? Utf8Bom + text : text;
  // A character the file's set lacks would be lost: nothing is written.
  if (!foundation::IsCharsetRoundTrip(wide, FEncoding))
    throw rtl::EConvertError(rtl::Format("The text holds characters that the character set %s of the file cannot hold",
                                         FEncoding));
  // The mark was added as UTF-8 and is converted with the text, so it comes out in the file's own
  // encoding.
  return foundation::WideToCharset(wide, FEncoding);
}

void TCSVDBImplementation::ReadOptions() {
  FDelimiter = ',';
  FEncoding = "Auto";
  FHeader = true;
  // The splitter respects quotes, so a semicolon can be a value: Delimiter=";";Encoding=UTF-8
  // gives two pairs.
  for (const std::string &pair : SplitCSVFields(Address().GenericConnectionString, ';')) {
    size_t equal = pair.find('=');
    if (equal == std::string::npos)
      continue;
    std::string key = rtl::TrimSpaces(pair.substr(0, equal));
    // Trimmed first so that the quotes stand at the ends, then again for spaces inside them. A
    // quoted space thus ends up empty and means a comma; a space delimiter has to be given by the
    // word Space.
    std::string value = rtl::TrimSpaces(UnquoteCSVValue(rtl::TrimSpaces(pair.substr(equal + 1))));
    if (foundation::IsSameText(key, "Delimiter")) {
      if (foundation::IsSameText(value, "Comma") || value.empty())
        FDelimiter = ',';
      else if (foundation::IsSameText(value, "SemiColon"))
        FDelimiter = ';';
      else if (foundation::IsSameText(value, "Tab"))
        FDelimiter = '\t';
      else if (foundation::IsSameText(value, "Space"))
        FDelimiter = ' ';
      else
        FDelimiter = value[0];
    } else if (foundation::IsSameText(key, "Encoding")) {
      FEncoding = value.empty() ? std::string("Auto") : value;
    } else if (foundation::IsSameText(key, "FirstRowAsColumnHeader")) {
      // Anything other than False, an empty value included, keeps the header line.
      FHeader = !foundation::IsSameText(value, "False");
    }
  }
}

void TCSVDBImplementation::LoadFile(std::vector<std::string> &records) {
  std::string text = rtl::ReadFileBytes(GetDatabaseFileName());
  FBom = text.rfind(Utf8Bom, 0) == 0;
  // A UTF-8 mark settles an automatic encoding at once and is removed so that it does not become
  // part of the first column's name. FBom remembers it for saving.
  if (FBom) {
    text.erase(0, 3);
    if (foundation::IsSameText(FEncoding, "auto"))
      FEncoding = "UTF-8";
  }
  if (foundation::IsSameText(FEncoding, "auto")) {
    // The detected set replaces the automatic setting, since FileBytes needs the real name to
    // convert the text back.
    FEncoding = foundation::DetectCharset(text);
    // Plain ASCII is UTF-8 as well, which can take any character later.
    if (FEncoding == "US-ASCII")
      FEncoding = "UTF-8";
  }
  // The rows hold UTF-8, whatever the file's set; saving converts back.
  std::string wide;
  if (IsUTF8File()) {
    // Bytes that are no UTF-8 would be read in another set and written back
    // changed: the file is refused instead.
    if (foundation::CharsetToWide(text, "UTF-8") != text)
      throw rtl::EConvertError(rtl::Format("The file %s is not valid %s text", GetDatabaseFileName(), FEncoding));
    wide = std::move(text);
  } else {
    wide = foundation::CharsetToWide(text, FEncoding);
    // A UTF-16 or UTF-32 file's byte-order mark is no part of its first
    // column's name; saving puts it back.
    if (wide.rfind(Utf8Bom, 0) == 0) {
      FBom = true;
      wide.erase(0, 3);
    }
  }
  records = SplitCSVRecords(wide);
}

bool TCSVDBImplementation::IsFolder() const {
  // With an error code a missing path simply answers false instead of throwing.
  std::error_code error;
  return std::filesystem::is_directory(GetDatabaseFileName(), error);
}

namespace {

constexpr const char *FolderFileExtension = ".csv";

bool IsTableFile(const std::filesystem::directory_entry &entry) {
  std::error_code error;
  return entry.is_regular_file(error) && foundation::IsSameText(entry.path().extension().string(), FolderFileExtension);
}

} // namespace

std::string TCSVDBImplementation::FileTableName(TDBTableDefinition &definition) {
  std::string name = definition.GetDBName();
  if (definition.OriginalName == "#" || name.empty())
    name = OutsideTableName(definition.Name);
  return name;
}

// Finds the driver for one file of the folder, opening it on first use. FTableSources owns the
// nested database, so the returned pointer is good only until DoDisconnect.
TDBImplementation *TCSVDBImplementation::TableSource(TDBTableDefinition &definition) {
  const std::string name = FileTableName(definition);
  // Lower case makes Sales and SALES share one entry, in line with the file search that also
  // ignores case.
  const std::string key = rtl::LowerCase(name);
  auto found = FTableSources.find(key);
  if (found != FTableSources.end())
    return found->second->GetImplementation();
  std::error_code error;
  std::string file;
  for (const auto &entry : std::filesystem::directory_iterator(GetDatabaseFileName(), error))
    if (IsTableFile(entry) && foundation::IsSameText(entry.path().stem().string(), name))
      file = entry.path().filename().string();
  // Nothing is cached for a missing file, so one added later is found on the next call.
  if (file.empty())
    return nullptr;
  // The copied address brings the folder's options along, so delimiter, encoding and header
  // setting hold for its files as well.
  std::unique_ptr<TDBAddress> address(Address().Clone());
  address->DBLocation = GetDatabaseFileName();
  address->DBName = file;
  auto source = std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, Database().External(), "",
                                            true);
  // Connecting comes before the entry is stored: if the file is refused, no half-open source stays
  // in the cache.
  source->Connect(false);
  TDBImplementation *driver = source->GetImplementation();
  FTableSources.emplace(key, std::move(source));
  return driver;
}

void TCSVDBImplementation::DoConnect() {
  // The record list doubles as the sign of being connected, so a second call does not read the
  // file again.
  if (FRecords)
    return;
  ReadOptions();
  if (IsFolder()) {
    // The folder's files are read when their tables are.
    FRecords = std::make_unique<std::vector<std::string>>();
    FHeaderNames = std::make_unique<std::vector<std::string>>();
    return;
  }
  auto records = std::make_unique<std::vector<std::string>>();
  std::error_code error;
  // A missing file is no error: the connection then holds no records, and a later save can create
  // the file.
  if (std::filesystem::is_regular_file(GetDatabaseFileName(), error))
    LoadFile(*records);
  // Only a file that was read makes the connection: a refused one leaves
  // nothing that a later save could write over it.
  FRecords = std::move(records);
  FHeaderNames = std::make_unique<std::vector<std::string>>();
}

void TCSVDBImplementation::DoDisconnect() {
  // Destroys the nested databases, and with them the drivers TableSource handed out. Clearing the
  // records lets the next DoConnect read the file afresh.
  FTableSources.clear();
  FRecords.reset();
  FHeaderNames.reset();
}

// Without a header line the names are made up from the position, F1 for index 0. With one, an
// index out of range or names not yet loaded give an empty string.
std::string TCSVDBImplementation::GetColumnName(int index) const {
  if (!FHeader)
    return "F" + std::to_string(index + 1);
  if (!FHeaderNames || index < 0 || index >= int(FHeaderNames->size()))
    return {};
  return (*FHeaderNames)[size_t(index)];
}

void TCSVDBImplementation::GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
  (void)userTables, (void)systemTables;
  list.Clear();
  if (!IsFolder()) {
    list.Add(GetTableName());
    return;
  }
  std::vector<std::string> names;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(GetDatabaseFileName(), error))
    if (IsTableFile(entry))
      names.push_back(entry.path().stem().string());
  // Directory order is unspecified, so the names are sorted to give a steady list.
  std::sort(names.begin(), names.end());
  for (const std::string &name : names)
    list.Add(name);
}

void TCSVDBImplementation::LoadTableFields(TDBTableDefinition &definition, bool fieldOption,
                                           TTableExtensionBlock &block) {
  if (IsFolder()) {
    if (TDBImplementation *source = TableSource(definition))
      source->LoadTableFields(definition, fieldOption, block);
    return;
  }
  if (!FRecords || FRecords->empty() || !TableExists(definition))
    return;
  *FHeaderNames = SplitCSVFields((*FRecords)[0], FDelimiter);
  TDBDataTypeManager &manager = GetDataTypeManager();
  std::vector<TDBFieldDefinition *> fields;
  // Header names are unquoted like values: a quoted header keeps no quotes
  // in the field's name, so the file writes back as it was read.
  for (std::string &name : *FHeaderNames)
    name = UnquoteCSVValue(name);
  // The first record fixes the number of columns, even when it is data and GetColumnName supplies
  // F1, F2 and so on. Longer records later add none.
  for (size_t i = 0; i < FHeaderNames->size(); ++i) {
    std::string column = GetColumnName(int(i));
    TDBFieldDefinition *field = manager.CreateField(&definition);
    field->Name = block.GetLocalName(column);
    field->Caption = field->Name;
    field->OriginalName = column;
    field->DataType->Domain.clear();
    field->Options->Nullable = true;
    field->Options->Size = 0;
    field->Options->PrimaryKey = false;
    field->Options->Position = int(i) + 1;
    // Code 0 marks a column whose type is still undecided; the first value that is not empty
    // settles it.
    SetFileFieldType(*field, "UNKNOWN", 0);
    fields.push_back(field);
  }
  // The check for an empty record list above keeps size() - 1 from wrapping around.
  size_t last = std::min(FRecords->size() - 1, size_t(InferenceRecords));
  for (size_t r = FHeader ? 1 : 0; r <= last; ++r) {
    std::vector<std::string> values = SplitCSVFields((*FRecords)[r], FDelimiter);
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k >= values.size() || values[k].empty())
        continue;
      const std::string &raw = values[k];
      std::string value = UnquoteCSVValue(raw);
      TDBFieldDefinition &field = *fields[k];
      double date = 0;
      // A column moves from undecided to one type and from there at most to text, never back. With
      // 1 then True it becomes a number, then text; 5/3/2024 followed by soon goes from date to
      // text.
      switch (field.DataType->Code) {
      case 0:
        if (IsNumber(value))
          SetFileFieldType(field, "NUMBER", csvNumber);
        else if (IsBoolean(value))
          SetFileFieldType(field, "YESNO", csvYesNo);
        else if (TryParseCSVDateTime(value, date))
          SetFileFieldType(field, "DATETIME", csvDateTime);
        else
          SetFileFieldType(field, "TEXT", csvText);
        break;
      case csvNumber:
        if (!IsNumber(value))
          SetFileFieldType(field, "TEXT", csvText);
        break;
      case csvYesNo:
        // Numbers pass IsBoolean, so they are excluded here: True followed by 1 gives text, the
        // same result as the reverse order.
        if (!IsBoolean(value) || IsNumber(value))
          SetFileFieldType(field, "TEXT", csvText);
        break;
      case csvDateTime:
        if (!TryParseCSVDateTime(value, date))
          SetFileFieldType(field, "TEXT", csvText);
        break;
      default:
        break;
      }
      // Placed after the switch so that the value which turned the column into text is measured
      // too. The size is in bytes of the raw field, quotes included.
      if (field.DataType->Code == csvText)
        field.Options->Size = std::max(field.Options->Size, int(raw.size()));
    }
  }
  for (TDBFieldDefinition *field : fields) {
    // A column with no value in the inspected records becomes text of size 64, as nothing speaks
    // for another type.
    if (field->DataType->Code == 0) {
      SetFileFieldType(*field, "TEXT", csvText);
      field->Options->Size = 64;
    }
    if (field->DataType->Code == csvText) {
      // Small sizes are raised to 8, and 256 or more makes a memo: a longest value of 3 gives size
      // 8, one of 300 a memo column.
      field->Options->Size = std::max(field->Options->Size, 8);
      if (field->Options->Size >= 256)
        SetFileFieldType(*field, "MEMO", csvMemo);
    }
  }
}

std::unique_ptr<TCsvDataset> TCSVDBImplementation::CreateDataSet(TDBTableDefinition &definition, bool loadRecords,
                                                                 const std::string &sortField) {
  auto dataSet = std::make_unique<TCsvDataset>(*this, loadRecords, sortField, definition.Name);
  dataSet->AddColumns(
      definition, [](const std::string &name) { return name; }, [](int code) { return code == csvText; });
  dataSet->Open();
  return dataSet;
}

std::unique_ptr<TDataSet> TCSVDBImplementation::OpenDataSet(const std::string &sql, const std::string &objectName,
                                                            int kind, int option, const std::string &orderBy,
                                                            bool prepareFields,
                                                            foundation::TWebParameterList *parameters) {
  // No data set is made when only the fields are to be prepared; callers must expect null here and
  // for an unknown table.
  if (prepareFields)
    return nullptr;
  TDBTableDefinition definition(&Database(), objectName);
  if (IsFolder()) {
    // The file's own driver repeats this call with an address that is no folder, so it goes on to
    // the code below.
    TDBImplementation *source = TableExists(definition) ? TableSource(definition) : nullptr;
    return source ? source->OpenDataSet(sql, objectName, kind, option, orderBy, prepareFields, parameters)
                  : nullptr;
  }
  (void)sql, (void)kind, (void)option, (void)parameters;
  if (!TableExists(definition))
    return nullptr;
  // Loads columns and types from the file first, as the data set is built from them. The query
  // text is not used: the whole table is returned, sorted by orderBy.
  LoadTableDefinition(definition, true, true);
  return CreateDataSet(definition, true, orderBy);
}

void TCSVDBImplementation::ImportTableData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                           TDBTableDefinition &targetDefinition, bool clearTarget) {
  TDatabase source(std::unique_ptr<TDBAddress>(sourceAddress.Clone()), false, "", "", false, false, false, "");
  std::unique_ptr<TDataSet> sourceSet = source.OpenDataSet("", sourceTable, 0, 0, "", false, nullptr);
  auto *rows = dynamic_cast<TCsvDataset *>(sourceSet.get());
  // The cast is null both when no data set was opened and when it is of another kind; in either
  // case the import ends with the target untouched.
  if (!rows) {
    if (sourceSet)
      source.CloseDataSet(sourceSet);
    return;
  }
  try {
    // Keeping the target loads its present rows and adds the new ones after them; clearing it
    // starts from none, so the save replaces the content.
    std::unique_ptr<TCsvDataset> target = CreateDataSet(targetDefinition, !clearTarget, "");
    std::string sourceCharset = source.GetImplementation()->GetCharacterSet();
    std::string targetCharset = GetCharacterSet();
    for (rows->First(); !rows->Eof(); rows->Next()) {
      target->Append();
      for (const auto &field : targetDefinition.Fields) {
        // Columns are paired by name, not by position: the field's original name in the source and
        // its local name in the target. A field missing on either side is skipped.
        int from = rows->FieldIndex(field->GetOriginalName());
        int to = target->FieldIndex(field->Name);
        if (from < 0 || to < 0)
          continue;
        if (rows->IsNull(from)) {
          target->SetNull(to);
          continue;
        }
        std::string value = rows->AsString(from);
        int code = target->Column(to).Code;
        if ((code == csvText || code == csvMemo) && !foundation::IsSameText(sourceCharset, targetCharset))
          value = foundation::ConvertCharset(value, sourceCharset, targetCharset);
        target->SetAsString(to, value);
      }
    }
    // Written once, after the last row, so an error while copying leaves the target file as it
    // was.
    target->SaveToFile();
  } catch (...) {
    // The set is closed while its database still exists, since source is destroyed when the
    // exception leaves this method.
    source.CloseDataSet(sourceSet);
    throw;
  }
  source.CloseDataSet(sourceSet);
}

std::unique_ptr<TDBDataTypeManager> TCSVDBImplementation::CreateDataTypeManager() {
  return std::make_unique<TCSVDataTypeManager>(this);
}

void RegisterCSVDataSourceDriver() {
  RegisterDriver(CSVDataSourceDriverID,
                 [](TDatabase &database) { return std::make_unique<TCSVDBImplementation>(database); });
}

} // namespace bravel::database
