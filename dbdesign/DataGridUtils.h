// What the data view's grid is filled with besides its own rows: the
// user's record filter, the detail levels that show the rows of related
// tables under the current row, and the filter manager that narrows a
// shared detail data set to one master row while that row's details are
// read.
// Threads: main.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::dbdesign {

using TRecordValues = std::vector<std::optional<std::string>>;
// A record filter: true keeps the record.
using TRecordFilter = std::function<bool(const TRecordValues &)>;

// ---------------------------------------------------------------------------
// The user's filter: conditions on fields, all of which a record meets.

enum class TFilterOperator {
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  Like,
  NotLike,
  Blank,
  NotBlank,
};

struct TFilterCondition {
  int Field = 0;
  TFilterOperator Operator = TFilterOperator::Equal;
  std::string Value;
  bool operator==(const TFilterCondition &) const = default;
};

// The operators as the filter dialog lists them ("=", "<>", ... "like",
// "not like", "is blank", "is not blank"), in the enumeration's order.
const std::vector<std::string> &FilterOperatorNames();
// Values compare as numbers when both read as numbers, else as texts; a
// null meets only "is blank" ("" too) and "<>"; "like" takes "%" for any
// run of characters and "_" for one, ignoring case.
bool ConditionAccepts(const TFilterCondition &condition, const TRecordValues &values);
bool FilterAccepts(const std::vector<TFilterCondition> &conditions, const TRecordValues &values);
// "NAME = 'value' AND ..." for the filter's caption; empty for no filter.
std::string FilterText(const std::vector<TFilterCondition> &conditions, const std::vector<std::string> &fields);

// The filter in a section of the settings: fields by name, so that a
// condition on a field the data set no longer has is dropped when read.
void WriteGridFilter(foundation::TXMLIniFile &settings, const std::string &section,
                     const std::vector<TFilterCondition> &conditions, const std::vector<std::string> &fields);
std::vector<TFilterCondition> ReadGridFilter(foundation::TXMLIniFile &settings, const std::string &section,
                                             const std::vector<std::string> &fields);
// Erases every section whose name begins with prefix (ignoring case).
void DeleteSectionsWithPrefix(foundation::TXMLIniFile &settings, const std::string &prefix);

// ---------------------------------------------------------------------------
// Rows read whole that a record filter narrows, as a detail level's data
// set: the filter manager sets and restores Filtered and OnFilterRecord.

class TFilterableRows {
public:
  std::vector<std::string> Fields;
  std::vector<TRecordValues> Rows;
  bool Filtered = false;
  TRecordFilter OnFilterRecord;

  // The field's index (names compared ignoring case), -1 when none.
  int FieldIndex(const std::string &name) const;
  // The indexes of the rows the filter keeps (every row unfiltered).
  std::vector<int> VisibleRows() const;
};

// The filter of one data set on its key fields, set while it lives; the
// data set's own Filtered flag and record filter come back as it goes.
class TFilteredDataSetObject {
public:
  // keyFields: names separated by ";"; a name the data set lacks fails
  // (std::invalid_argument) with the data set untouched.
  TFilteredDataSetObject(TFilterableRows &dataSet, const std::string &keyFields, TRecordValues keyValues);
  ~TFilteredDataSetObject();
  TFilteredDataSetObject(const TFilteredDataSetObject &) = delete;
  TFilteredDataSetObject &operator=(const TFilteredDataSetObject &) = delete;

  TFilterableRows &DataSet() const { return FDataSet; }
  const std::string &KeyFields() const { return FKeyFields; }
  const TRecordValues &KeyValues() const { return FKeyValues; }
  void SetKeyValues(TRecordValues values) { FKeyValues = std::move(values); }

private:
  bool Accepts(const TRecordValues &record) const;

  TFilterableRows &FDataSet;
  std::string FKeyFields;
  std::vector<int> FFields;
  TRecordValues FKeyValues;
  bool FSavedFiltered;
  TRecordFilter FSavedFilter;
};

class TFilterManager {
public:
  // A filter object for the data set and key fields: its values replaced
  // when one is there, else a new one.
  void Add(TFilterableRows &dataSet, const std::string &keyFields, TRecordValues keyValues);
  // Frees the matching object, which restores the data set.
  void Remove(TFilterableRows &dataSet, const std::string &keyFields);
  // The data set by identity, the names ignoring case; -1 when none.
  int Find(const TFilterableRows &dataSet, const std::string &keyFields) const;
  int Count() const { return int(FObjects.size()); }
  const TFilteredDataSetObject &Object(int index) const { return *FObjects[size_t(index)]; }

  // A master row's details are about to be read: the detail data set shows
  // only the rows of its key values.
  void DetailFirst(TFilterableRows &dataSet, const std::string &keyFields, TRecordValues keyValues);
  // They were read: the data set is as before.
  void DetailLoaded(TFilterableRows &dataSet, const std::string &keyFields) { Remove(dataSet, keyFields); }

private:
  std::vector<std::unique_ptr<TFilteredDataSetObject>> FObjects;
};

// The process's filter manager, made on first use.
TFilterManager &FilterManager();

// ---------------------------------------------------------------------------
// Detail levels through the project's relationships.

// One field link of a relationship: the related (detail) table's field
// that refers to the primary table's field. OneToMany is false for a
// relation whose related side is unique too.
struct TRelationLink {
  std::string PrimaryTable, PrimaryField;
  std::string RelatedTable, RelatedField;
  bool OneToMany = true;
};

// Where detail levels are looked up: the links a table takes part in, and
// whether a table is a table item of the project.
struct TRelationSource {
  std::function<std::vector<TRelationLink>(const std::string &table)> Links;
  std::function<bool(const std::string &table)> IsTableItem;
};

// A level below a table's rows: the detail table, its key field and the
// master's field whose value it matches, and the levels below it.
struct TDetailLevel {
  std::string Table;
  std::string DetailKey, MasterKey;
  std::vector<TDetailLevel> Children;
};

// A link as the project lists a table's relations:
// "Related.Field=Primary.Field"; nothing for any other text.
std::optional<TRelationLink> ParseRelationLink(const std::string &text);

// The detail levels below table. On the primary side the table is a
// relation's primary table and the detail its related table; on the other
// side the roles swap. Only one-to-many relations to table items with both
// fields named count; a table met again on the way (a cycle) adds nothing.
// True when any level was added.
bool BuildDetailLevels(const std::string &table, const TRelationSource &source, bool primarySide,
                       std::vector<TDetailLevel> &levels);

// ---------------------------------------------------------------------------
// The navigator's button pictures.

// The buttons in order: "FirstRecord", "PriorRecord", ... "SearchDataset";
// each has the pictures "DG_" + name + ".bmp" and "DGD_" + name + ".bmp"
// (disabled) in the buttons folder.
const std::vector<std::string> &NavigatorButtonNames();
// Whether a pixel of a navigator picture shows the button's face: pure
// magenta, or a colour near it in hue and saturation.
bool IsNavigatorMaskColour(int red, int green, int blue);

} // namespace bravel::dbdesign
