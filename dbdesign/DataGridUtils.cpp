/*
 * Filters grid rows held as optional strings, links detail rows to their master by key, and
 * derives the tree of detail tables from relations. Conditions and key filters share one
 * comparison, which treats two values as numbers when both read as such. A key filter installs
 * itself on the rows when constructed and puts the earlier filter back when destroyed; the manager
 * owns these objects and keeps one for each pair of data set and key fields. Filters are stored in
 * settings by field name, so they can be read against a changed field list. Small helpers for the
 * navigator's buttons and mask colour complete it.
 */
#include "dbdesign/DataGridUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "foundation/BRUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

namespace {

// Succeeds only if the whole text is a number: "12a" and "12 " fail. Leading spaces and a plus
// sign are skipped by hand because from_chars accepts neither. It also ignores the locale, so the
// decimal sign is a point.
bool ReadNumber(const std::string &text, double &value) {
  const char *begin = text.data(), *end = text.data() + text.size();
  while (begin < end && *begin == ' ')
    ++begin;
  if (begin < end && *begin == '+')
    ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  return begin < end && error == std::errc() && stop == end;
}

// -1, 0 or 1: as numbers when both read as numbers.
int Compare(const std::string &a, const std::string &b) {
  double x = 0, y = 0;
  // As numbers "10" is above "9" and "1.0" equals "1". If either side is not a number both are
  // compared as text, case included, so "10" comes before "9a".
  if (ReadNumber(a, x) && ReadNumber(b, y))
    return x < y ? -1 : x > y ? 1 : 0;
  return a < b ? -1 : a > b ? 1 : 0;
}

// The cast is needed because tolower is undefined for negative values, which a plain char above
// 127 can have.
char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// "%" any run, "_" one character; ignoring case.
bool Like(const std::string &text, const std::string &pattern) {
  // Remembers the last "%" in star and the end of the run it covers in mark. On a mismatch the run
  // grows by one character and matching resumes after the "%". For "abcbd" and "%bd", the "b" at 1
  // matches but "c" is not "d", so the run grows until "bd" is found at 3.
  size_t t = 0, p = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '_' || (pattern[p] != '%' && Lower(pattern[p]) == Lower(text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '%') {
      // The run starts empty, and an earlier "%" is forgotten, since lengthening the latest one is
      // enough to find any match.
      star = p++;
      mark = t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  // With the text used up, remaining "%" signs can stand for empty runs, but any other character
  // left in the pattern means no match.
  while (p < pattern.size() && pattern[p] == '%')
    ++p;
  return p == pattern.size();
}

std::vector<std::string> SplitNames(const std::string &names) {
  std::vector<std::string> list;
  size_t start = 0;
  while (start <= names.size()) {
    // When no ";" is left, the end of the text closes the last name, and start then moves past the
    // size and ends the loop. Empty names, as in "A;;B", are dropped.
    const size_t stop = std::min(names.find(';', start), names.size());
    const std::string name = rtl::Trim(names.substr(start, stop - start));
    if (!name.empty())
      list.push_back(name);
    start = stop + 1;
  }
  return list;
}

} // namespace

// The order must follow the values of TFilterOperator, because FilterText uses the operator as an
// index into this list.
const std::vector<std::string> &FilterOperatorNames() {
  static const std::vector<std::string> names{"=", "<>", "<", "<=", ">", ">=", "like", "not like", "is blank",
                                              "is not blank"};
  return names;
}

// A condition on a field the record does not have rejects the record, whatever the operator.
bool ConditionAccepts(const TFilterCondition &condition, const TRecordValues &values) {
  if (condition.Field < 0 || size_t(condition.Field) >= values.size())
    return false;
  const std::optional<std::string> &value = values[size_t(condition.Field)];
  // Null and the empty string both count as blank, but only null fails the comparisons further
  // down.
  const bool blank = !value || value->empty();
  switch (condition.Operator) {
  case TFilterOperator::Blank:
    return blank;
  case TFilterOperator::NotBlank:
    return !blank;
  // Handled before the null check because a null value does differ from any given value and must
  // be accepted here.
  case TFilterOperator::NotEqual:
    return !value || Compare(*value, condition.Value) != 0;
  default:
    break;
  }
  // Null satisfies none of the remaining operators, "not like" included.
  if (!value)
    return false;
  switch (condition.Operator) {
  case TFilterOperator::Equal:
    return Compare(*value, condition.Value) == 0;
  case TFilterOperator::Less:
    return Compare(*value, condition.Value) < 0;
  case TFilterOperator::LessOrEqual:
    return Compare(*value, condition.Value) <= 0;
  case TFilterOperator::Greater:
    return Compare(*value, condition.Value) > 0;
  case TFilterOperator::GreaterOrEqual:
    return Compare(*value, condition.Value) >= 0;
  case TFilterOperator::Like:
    return Like(*value, condition.Value);
  case TFilterOperator::NotLike:
    return !Like(*value, condition.Value);
  default:
    return false;
  }
}

// All conditions must hold, so an empty list accepts every record.
bool FilterAccepts(const std::vector<TFilterCondition> &conditions, const TRecordValues &values) {
  return std::all_of(conditions.begin(), conditions.end(),
                     [&values](const TFilterCondition &condition) { return ConditionAccepts(condition, values); });
}

// Joins the conditions as in "Name = 'x' AND City is blank". A field index outside the list shows
// as "?", so the text still has one part for each condition.
std::string FilterText(const std::vector<TFilterCondition> &conditions, const std::vector<std::string> &fields) {
  std::string text;
  for (const TFilterCondition &condition : conditions) {
    const std::string field =
        condition.Field >= 0 && size_t(condition.Field) < fields.size() ? fields[size_t(condition.Field)] : "?";
    std::string part = field + " " + FilterOperatorNames()[size_t(condition.Operator)];
    if (condition.Operator != TFilterOperator::Blank && condition.Operator != TFilterOperator::NotBlank)
      part += " '" + condition.Value + "'";
    text += (text.empty() ? "" : " AND ") + part;
  }
  return text;
}

void WriteGridFilter(foundation::TXMLIniFile &settings, const std::string &section,
                     const std::vector<TFilterCondition> &conditions, const std::vector<std::string> &fields) {
  // The old section goes first, as a shorter filter would otherwise leave higher numbered entries
  // of a longer one behind. An empty filter leaves no section at all.
  settings.EraseSection(section);
  if (conditions.empty())
    return;
  int count = 0;
  for (const TFilterCondition &condition : conditions) {
    if (condition.Field < 0 || size_t(condition.Field) >= fields.size())
      continue;
    // The number advances only for conditions that are written, so skipped ones leave no gap and
    // Count matches the entries the reader will look for.
    const std::string n = std::to_string(count++);
    settings.WriteString(section, "Field" + n, fields[size_t(condition.Field)]);
    settings.WriteInteger(section, "Operator" + n, int(condition.Operator));
    settings.WriteString(section, "Value" + n, condition.Value);
  }
  settings.WriteInteger(section, "Count", count);
}

// Looks each field up by its stored name, ignoring case, so a filter survives a change in column
// order. Conditions whose field is gone or whose operator is out of range are dropped, and the
// others are kept in order.
std::vector<TFilterCondition> ReadGridFilter(foundation::TXMLIniFile &settings, const std::string &section,
                                             const std::vector<std::string> &fields) {
  std::vector<TFilterCondition> conditions;
  const int count = settings.ReadInteger(section, "Count", 0);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const std::string name = settings.ReadString(section, "Field" + n, "");
    // The default of -1 makes an entry without an operator fail the range check below.
    const int op = settings.ReadInteger(section, "Operator" + n, -1);
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&name](const std::string &f) { return rtl::SameText(f, name); });
    if (field == fields.end() || op < 0 || op > int(TFilterOperator::NotBlank))
      continue;
    conditions.push_back({int(field - fields.begin()), TFilterOperator(op), settings.ReadString(section, "Value" + n, "")});
  }
  return conditions;
}

void DeleteSectionsWithPrefix(foundation::TXMLIniFile &settings, const std::string &prefix) {
  rtl::TStringList sections;
  // The names are collected before anything is erased, so the loop does not walk a list that
  // changes under it.
  settings.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i)
    if (foundation::StartsWithText(sections[i], prefix))
      settings.EraseSection(sections[i]);
}

// ---------------------------------------------------------------------------

int TFilterableRows::FieldIndex(const std::string &name) const {
  for (size_t i = 0; i < Fields.size(); ++i)
    if (rtl::SameText(Fields[i], name))
      return int(i);
  return -1;
}

// Returns indexes into Rows, not copies. The handler is asked only when Filtered is set and a
// handler exists; otherwise all rows are visible.
std::vector<int> TFilterableRows::VisibleRows() const {
  std::vector<int> rows;
  for (size_t i = 0; i < Rows.size(); ++i)
    if (!Filtered || !OnFilterRecord || OnFilterRecord(Rows[i]))
      rows.push_back(int(i));
  return rows;
}

// Saves the data set's filter state before replacing it. All names are checked before the new
// handler is installed, so an unknown or empty key list throws with the data set unchanged.
TFilteredDataSetObject::TFilteredDataSetObject(TFilterableRows &dataSet, const std::string &keyFields,
                                               TRecordValues keyValues)
    : FDataSet(dataSet), FKeyFields(keyFields), FKeyValues(std::move(keyValues)), FSavedFiltered(dataSet.Filtered),
      FSavedFilter(dataSet.OnFilterRecord) {
  for (const std::string &name : SplitNames(keyFields)) {
    const int index = dataSet.FieldIndex(name);
    if (index < 0)
      throw std::invalid_argument("Field '" + name + "' not found");
    FFields.push_back(index);
  }
  if (FFields.empty())
    throw std::invalid_argument("No key fields");
  // The handler holds this object's address, so the object must stay where it is while installed;
  // the manager keeps each one behind its own pointer. It replaces the earlier handler and does
  // not call it.
  FDataSet.OnFilterRecord = [this](const TRecordValues &record) { return Accepts(record); };
  FDataSet.Filtered = true;
}

// Puts back the handler and flag found at construction. The data set is held by reference and must
// still exist at this point.
TFilteredDataSetObject::~TFilteredDataSetObject() {
  FDataSet.OnFilterRecord = FSavedFilter;
  FDataSet.Filtered = FSavedFiltered;
}

// Every key field must match its value. With a different number of values than fields no row is
// accepted, and a field beyond the end of the record counts as null.
bool TFilteredDataSetObject::Accepts(const TRecordValues &record) const {
  if (FKeyValues.size() != FFields.size())
    return false;
  for (size_t i = 0; i < FFields.size(); ++i) {
    const std::optional<std::string> &value =
        size_t(FFields[i]) < record.size() ? record[size_t(FFields[i])] : std::optional<std::string>();
    // A null key matches no master row.
    if (!value || !FKeyValues[i] || Compare(*value, *FKeyValues[i]) != 0)
      return false;
  }
  return true;
}

// For a pair already present only the key values change. A second object would save the first
// one's handler as the state to restore.
void TFilterManager::Add(TFilterableRows &dataSet, const std::string &keyFields, TRecordValues keyValues) {
  if (const int index = Find(dataSet, keyFields); index >= 0) {
    FObjects[size_t(index)]->SetKeyValues(std::move(keyValues));
    return;
  }
  FObjects.push_back(std::make_unique<TFilteredDataSetObject>(dataSet, keyFields, std::move(keyValues)));
}

// Erasing destroys the object, and its destructor restores the earlier filter. An unknown pair is
// ignored.
void TFilterManager::Remove(TFilterableRows &dataSet, const std::string &keyFields) {
  if (const int index = Find(dataSet, keyFields); index >= 0)
    FObjects.erase(FObjects.begin() + index);
}

// Data sets are told apart by address and key fields by their text without case, so "A;B" and
// "B;A" are different entries.
int TFilterManager::Find(const TFilterableRows &dataSet, const std::string &keyFields) const {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (&FObjects[i]->DataSet() == &dataSet && rtl::SameText(FObjects[i]->KeyFields(), keyFields))
      return int(i);
  return -1;
}

void TFilterManager::DetailFirst(TFilterableRows &dataSet, const std::string &keyFields, TRecordValues keyValues) {
  Add(dataSet, keyFields, std::move(keyValues));
}

TFilterManager &FilterManager() {
  static TFilterManager manager;
  return manager;
}

// ---------------------------------------------------------------------------

std::optional<TRelationLink> ParseRelationLink(const std::string &text) {
  // The related side stands left of the "=" and the primary side right:
  // "Orders.CustNo=Customers.ID" links Orders to Customers.
  const size_t equal = text.find('=');
  if (equal == std::string::npos)
    return std::nullopt;
  const std::string related = text.substr(0, equal), primary = text.substr(equal + 1);
  // Splitting at the last dot lets a table name contain dots itself: "dbo.Orders.CustNo" gives the
  // table "dbo.Orders".
  const size_t relatedDot = related.rfind('.'), primaryDot = primary.rfind('.');
  if (relatedDot == std::string::npos || primaryDot == std::string::npos)
    return std::nullopt;
  TRelationLink link;
  link.RelatedTable = related.substr(0, relatedDot);
  link.RelatedField = related.substr(relatedDot + 1);
  link.PrimaryTable = primary.substr(0, primaryDot);
  link.PrimaryField = primary.substr(primaryDot + 1);
  return link;
}

namespace {

// The visited list serves the whole tree, not just one branch, so each table is expanded once and
// cycles end. With A linked to B and B back to A, A appears again below B but without children.
bool BuildLevels(const std::string &table, const TRelationSource &source, bool primarySide,
                 std::vector<std::string> &visited, std::vector<TDetailLevel> &levels) {
  if (std::any_of(visited.begin(), visited.end(), [&table](const std::string &seen) { return rtl::SameText(seen, table); }))
    return false;
  visited.push_back(table);
  if (!source.Links)
    return false;
  bool added = false;
  for (const TRelationLink &link : source.Links(table)) {
    if (!link.OneToMany)
      continue;
    const bool fits = primarySide ? rtl::SameText(link.PrimaryTable, table) : rtl::SameText(link.RelatedTable, table);
    if (!fits)
      continue;
    // With Orders.CustNo=Customers.ID and primarySide set, Customers gets the level Orders with
    // detail key CustNo and master key ID. Without it Orders gets the level Customers, and the
    // keys change places.
    TDetailLevel level;
    level.Table = primarySide ? link.RelatedTable : link.PrimaryTable;
    level.DetailKey = primarySide ? link.RelatedField : link.PrimaryField;
    level.MasterKey = primarySide ? link.PrimaryField : link.RelatedField;
    if (level.DetailKey.empty() || level.MasterKey.empty() || (source.IsTableItem && !source.IsTableItem(level.Table)))
      continue;
    // The result is not needed, as a level without children still counts. The children must be
    // filled before the level is moved into the list.
    BuildLevels(level.Table, source, primarySide, visited, level.Children);
    levels.push_back(std::move(level));
    added = true;
  }
  return added;
}

} // namespace

// Starts with a fresh visited list and appends to levels without clearing it. False means that
// nothing was added.
bool BuildDetailLevels(const std::string &table, const TRelationSource &source, bool primarySide,
                       std::vector<TDetailLevel> &levels) {
  std::vector<std::string> visited;
  return BuildLevels(table, source, primarySide, visited, levels);
}

const std::vector<std::string> &NavigatorButtonNames() {
  static const std::vector<std::string> names{
      "FirstRecord", "PriorRecord",   "NextRecord",      "LastRecord",   "Insert",
      "Delete",      "Edit",          "PostChanges",     "CancelChanges", "RefreshContents",
      "Bookmark",    "BackBookmark",  "FilterDataset",   "ViewCurrentRecord", "LocateRecord",
      "SearchDataset"};
  return names;
}

bool IsNavigatorMaskColour(int red, int green, int blue) {
  const int high = std::max({red, green, blue}), low = std::min({red, green, blue});
  // Black and greys have no hue, and leaving here also keeps the divisions below from dividing by
  // zero.
  if (high == 0 || high == low)
    return false;
  // Saturation at least 0.8, and a hue within 20 degrees of magenta's 300.
  if ((high - low) * 10 < high * 8)
    return false;
  // The strongest channel picks the sector of the colour circle and the difference of the other
  // two the place in it. For 255, 0, 255 red is taken first, giving 60 * (-255 / 255) = -60.
  double hue = 0;
  const double range = high - low;
  if (high == red)
    hue = 60 * ((green - blue) / range);
  else if (high == green)
    hue = 60 * ((blue - red) / range + 2);
  else
    hue = 60 * ((red - green) / range + 4);
  // Brings negative hues into the range from 0 to 360: magenta's -60 becomes 300 and is accepted,
  // while 255, 0, 128 comes to about 330 and is not.
  if (hue < 0)
    hue += 360;
  return hue >= 280 && hue <= 320;
}

} // namespace bravel::dbdesign
