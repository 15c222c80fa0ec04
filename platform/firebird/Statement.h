// A prepared statement with parameters, its result rows and blob columns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace bravel::firebird {

class TConnection;
class TTransaction;

// A result column or input parameter of a prepared statement, as the
// server described it. SQLType is the client's type code with its nullable
// bit (449 a nullable VARCHAR); CharacterSet is the character set id of a
// text column (1 for OCTETS) and of a text blob, else 0; SubType is a
// blob's sub type, or of an exact number 1 NUMERIC and 2 DECIMAL.
struct TColumnDescription {
  std::string Name;
  std::string Alias;
  std::string Relation;
  std::string Owner;
  int SQLType = 0;
  int SubType = 0;
  int CharacterSet = 0;
  int Length = 0;
  int Scale = 0;
};

// A statement prepared on a transaction's connection. Parameters are set
// by position (0 first) and keep their values between executions; columns
// are read by position or by name after Fetch. One thread at a time.
class TStatement {
public:
  TStatement(TTransaction &transaction, const std::string &sql);
  ~TStatement();
  TStatement(const TStatement &) = delete;
  TStatement &operator=(const TStatement &) = delete;

  const std::string &SQL() const { return FSQL; }
  bool IsSelect() const;
  // A statement that changes the database's metadata (CREATE, ALTER, DROP ...).
  bool IsDDL() const;

  int ParamCount() const;
  const TColumnDescription &ParamDescription(int index) const;
  void SetNull(int index);
  void SetString(int index, const std::string &value);
  void SetInt64(int index, int64_t value);
  void SetDouble(int index, double value);
  void SetDateTime(int index, rtl::TDateTime value);
  // Stores the bytes in a new blob of the parameter's column.
  void SetBlob(int index, const std::string &bytes);

  // Runs the statement (starting the transaction when needed). A select
  // opens its cursor; other statements commit under auto-commit.
  void Execute();
  // Next row of the cursor; false at its end (the cursor is then closed).
  bool Fetch();
  void CloseCursor();

  int ColumnCount() const;
  std::string ColumnName(int index) const;
  const TColumnDescription &ColumnDescription(int index) const;
  // -1 when there is no such column.
  int ColumnIndex(const std::string &name) const;
  bool IsNull(int index) const;
  // Text of any scalar column; the bytes of a blob column.
  std::string AsString(int index) const;
  // The same text without a copy where the row holds it as text: the view
  // points into the row (until the next fetch) or into scratch.
  std::string_view TextOf(int index, std::string &scratch) const;
  int64_t AsInt64(int index) const;
  double AsDouble(int index) const;
  rtl::TDateTime AsDateTime(int index) const;
  std::string AsBlob(int index) const;
  // The bytes of a text column as the server sent them: a fixed-size one
  // with its padding, every byte kept.
  std::string AsRaw(int index) const;

private:
  struct TData;
  void CheckIndex(int index, bool parameter) const;
  void PrepareInput();
  int64_t AsInt64Raw(int index) const;
  void SetValue(int index, short type, const void *bytes, short length);

  TTransaction &FTransaction;
  std::string FSQL;
  std::unique_ptr<TData> FData;
};

// The text of a VARYING column as the client library hands it over: a
// two-byte length, then the bytes, in a buffer of the declared length. A
// length beyond the declared one is a damaged reply and raises
// msg::VaryingTooLong with the column's name rather than reading past the
// buffer.
std::string_view VaryingText(const char *data, int declaredLength, std::string_view column);

} // namespace bravel::firebird
