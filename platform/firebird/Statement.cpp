// Prepared statements over the client's DSQL calls: parameter and column
// buffers, cursors and blobs.
#include "platform/firebird/Statement.h"

#include <ibase.h>

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/firebird/ClientApi.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Messages.h"
#include "platform/firebird/Monitor.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace bravel::firebird {

namespace {

// Days between the client's day zero (1858-11-17) and TDateTime's (1899-12-30).
constexpr int DayZeroOffset = 15018;
// TDateTime counts in days and the client in fractions of a second: 06:00 is 0.25 in the one and
// 216,000,000 in the other.
constexpr double TimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// The character set of bytes that are not text.
constexpr int OctetsCharacterSet = 1;

// What the server said of a column or parameter.
TColumnDescription Describe(Firebird::IMessageMetadata *metadata, TStatus &status, unsigned index) {
  TColumnDescription description;
  description.Name = metadata->getField(status(), index);
  description.Alias = metadata->getAlias(status(), index);
  description.Relation = metadata->getRelation(status(), index);
  description.Owner = metadata->getOwner(status(), index);
  // The lowest bit of a type code is its nullable flag. It is cleared here and set again from
  // isNullable, so a nullable VARCHAR ends up as 448 | 1 = 449.
  int type = int(metadata->getType(status(), index)) & ~1;
  description.SQLType = type | (metadata->isNullable(status(), index) ? 1 : 0);
  description.Length = int(metadata->getLength(status(), index));
  description.Scale = metadata->getScale(status(), index);
  if (type == SQL_TEXT || type == SQL_VARYING) {
    // The low byte is the character set id; the bits above it hold the collation.
    description.CharacterSet = int(metadata->getCharSet(status(), index) & 0xFF);
  } else if (type == SQL_BLOB) {
    description.SubType = metadata->getSubType(status(), index);
    description.CharacterSet = description.SubType == 1 ? int(metadata->getCharSet(status(), index) & 0xFF) : 0;
    description.Scale = 0;
  } else {
    description.SubType = metadata->getSubType(status(), index);
  }
  status.Check();
  return description;
}

// The number a text column holds: the whole text, blanks around it aside
// (CHAR columns come padded), in the invariant form.
template <class TNumber> bool ParseWholeNumber(const std::string &text, TNumber &value) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos)
    return false;
  const char *begin = text.data() + first;
  const char *end = text.data() + last + 1;
  // from_chars takes a leading minus but no plus, so the plus is stepped over.
  if (*begin == '+')
    ++begin;
  auto [stop, error] = std::from_chars(begin, end, value);
  // Stopping short of the end is a refusal: "12abc" is no number, and "12.5" is one for a double
  // but not for an int64_t. A value outside TNumber's range is refused by the error code.
  return error == std::errc() && stop == end;
}

// Zero or a negative n gives 1. The largest power an int64_t holds is n = 18.
int64_t Power10(int n) {
  int64_t value = 1;
  while (n-- > 0)
    value *= 10;
  return value;
}

// The decimal text of a scaled whole number, into the caller's buffer.
std::string_view ScaledText(int64_t value, int scale, std::string &into) {
  char digits[48];
  char *end = digits + sizeof digits;
  if (scale >= 0) {
    end = std::to_chars(digits, end, value * Power10(scale)).ptr;
  } else {
    const uint64_t divisor = uint64_t(Power10(-scale));
    // Negating the lowest int64_t directly would overflow. Adding 1 first gives
    // -(-9223372036854775808 + 1) = 9223372036854775807, and the 1 comes back in unsigned
    // arithmetic.
    const uint64_t magnitude = value < 0 ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    char *at = digits;
    if (value < 0)
      *at++ = '-';
    // The sign is written apart because a whole part of zero has none: -5 at scale -2 gives '-',
    // then 5 / 100 = 0, then the point, then "05".
    at = std::to_chars(at, end, magnitude / divisor).ptr;
    *at++ = '.';
    // The fraction with its leading zeros: every one of the scale's places.
    uint64_t fraction = magnitude % divisor;
    // Filled from the last place backwards, so a short fraction gets its zeros in front: 5 in two
    // places becomes "05".
    for (int place = -scale - 1; place >= 0; --place) {
      at[place] = char('0' + fraction % 10);
      fraction /= 10;
    }
    // The scale is negative here, so subtracting it steps over the places just written.
    end = at - scale;
  }
  into.assign(digits, size_t(end - digits));
  return into;
}

// The time of day is added to the day number, also before TDateTime's day zero: day -1 at 06:00 is
// -0.75, which ToTimestamp's floor splits into the same pair again.
rtl::TDateTime FromTimestamp(const ISC_TIMESTAMP &stamp) {
  return double(stamp.timestamp_date - DayZeroOffset) + double(stamp.timestamp_time) / TimeUnitsPerDay;
}

ISC_TIMESTAMP ToTimestamp(rtl::TDateTime value) {
  // floor rather than a cast, so that the time of day left over is not negative for dates before
  // day zero.
  double days = std::floor(value);
  double units = std::round((value - days) * TimeUnitsPerDay);
  // A time within half a unit of midnight rounds up to a full day, which is no time of day. It
  // becomes 0 on the day after.
  if (units >= TimeUnitsPerDay) {
    days += 1;
    units = 0;
  }
  ISC_TIMESTAMP stamp;
  stamp.timestamp_date = ISC_DATE(int(days) + DayZeroOffset);
  stamp.timestamp_time = ISC_TIME(units);
  return stamp;
}

// The closing step that SetBlob and AsBlob both give to EndObject.
void CloseBlob(Firebird::IBlob *blob, Firebird::CheckStatusWrapper *status) { blob->close(status); }

} // namespace

// A result column: where the row message holds it.
struct TField {
  TColumnDescription Description;
  // Description.SQLType without its nullable bit, for the readers to switch on.
  int Type = 0;
  int Length = 0;
  int Scale = 0;
  // Byte positions in TData::Row, of the value and of its two-byte null flag.
  unsigned Offset = 0;
  unsigned NullOffset = 0;
};

// A parameter: the value set and the type it is sent as.
struct TParameter {
  TColumnDescription Description;
  // Begins as the server's type and follows the value last set, while Description stays as the
  // server gave it.
  int Type = 0;
  int Length = 0;
  int Scale = 0;
  // The bytes as they go into the message; for a blob parameter this is the blob's id, not its
  // contents.
  std::vector<char> Value;
  bool Null = true;
};

// The client's objects and the two message buffers of a statement. Fields says where each column
// lies in Row, which cursors and procedures fill. Parameters holds the values that PrepareInput
// copies into InputRow, laid out as Input says.
struct TStatement::TData {
  TStatus Status;
  Firebird::IStatement *Statement = nullptr;
  Firebird::IMessageMetadata *Output = nullptr;
  Firebird::IResultSet *Cursor = nullptr;
  std::vector<TField> Fields;
  std::vector<unsigned char> Row;
  std::vector<TParameter> Parameters;
  // The message the parameters go in, made again when a value changes its type.
  Firebird::IMessageMetadata *Input = nullptr;
  // Empty means that the layout no longer fits the parameters' types and PrepareInput has to build
  // it.
  std::vector<unsigned char> InputRow;
  int Type = 0;

  // Errors are dropped here: the statement is gone for us either way.
  ~TData() {
    // The cursor was opened from the statement, so it is closed first.
    EndObject(Cursor, [](Firebird::IResultSet *cursor, auto *status) { cursor->close(status); }, true);
    EndObject(Statement, [](Firebird::IStatement *statement, auto *status) { statement->free(status); }, true);
    for (Firebird::IMessageMetadata *metadata : {Output, Input})
      if (metadata)
        metadata->release();
  }
  // Does not check the index; the public readers do that before they get here.
  const unsigned char *Data(int index) const { return Row.data() + Fields[size_t(index)].Offset; }
  bool Null(const TField &field) const {
    int16_t null;
    // Copied out because the row is plain bytes, with no int16_t object at that place. Anything
    // but 0 counts as null.
    std::memcpy(&null, Row.data() + field.NullOffset, sizeof null);
    return null != 0;
  }
};

// Prepares the text and takes over the server's description of columns and parameters. The
// transaction is started first because prepare runs inside it. If a step throws, FData is already
// constructed, so its destructor ends the statement and the output metadata stored so far.
TStatement::TStatement(TTransaction &transaction, const std::string &sql)
    : FTransaction(transaction), FSQL(sql), FData(std::make_unique<TData>()) {
  FTransaction.Start();
  TStatus &status = FData->Status;
  MonitorTrace(mgStatement, sgAllocate, msg::TraceAllocate);
  MonitorTrace(mgStatement, sgPrepare, rtl::Format(msg::TracePrepare, sql));
  // A length of 0 lets the client find the end of the text by its terminating zero; the 3 is the
  // SQL dialect.
  FData->Statement = FTransaction.Connection().Attachment()->prepare(
      status(), FTransaction.Interface(), 0, sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  status.Check();
  FData->Type = int(FData->Statement->getType(status()));
  FData->Output = FData->Statement->getOutputMetadata(status());
  status.Check();
  unsigned columns = FData->Output->getCount(status());
  FData->Fields.resize(columns);
  for (unsigned i = 0; i < columns; ++i) {
    TField &field = FData->Fields[i];
    field.Description = Describe(FData->Output, status, i);
    field.Type = field.Description.SQLType & ~1;
    field.Length = int(FData->Output->getLength(status(), i));
    field.Scale = FData->Output->getScale(status(), i);
    field.Offset = FData->Output->getOffset(status(), i);
    field.NullOffset = FData->Output->getNullOffset(status(), i);
  }
  // One row in the server's own layout. Execute passes the same Output metadata to the server, so
  // the offsets stored above stay right for each row.
  FData->Row.assign(FData->Output->getMessageLength(status()), 0);
  status.Check();
  // No row read yet: every column is null.
  for (const TField &field : FData->Fields) {
    // With the flag set, IsNull is true and the readers give their empty values instead of taking
    // the zeroed buffer for data.
    const int16_t null = -1;
    std::memcpy(FData->Row.data() + field.NullOffset, &null, sizeof null);
  }

  MonitorTrace(mgStatement, sgDescribe, msg::TraceDescribe);
  Firebird::IMessageMetadata *input = FData->Statement->getInputMetadata(status());
  status.Check();
  unsigned parameters = input->getCount(status());
  FData->Parameters.resize(parameters);
  for (unsigned i = 0; i < parameters; ++i) {
    TParameter &parameter = FData->Parameters[i];
    parameter.Description = Describe(input, status, i);
    // A parameter that is never given a value goes in as a null of this type.
    parameter.Type = parameter.Description.SQLType & ~1;
    parameter.Length = int(input->getLength(status(), i));
    parameter.Scale = input->getScale(status(), i);
  }
  FData->Input = input;
  status.Check();
  // Left empty so that the first Execute builds the message, even if no value changed its type.
  FData->InputRow.clear();
}

TStatement::~TStatement() = default;

// SELECT ... FOR UPDATE has a type code of its own and needs a cursor just the same.
bool TStatement::IsSelect() const {
  return FData->Type == isc_info_sql_stmt_select || FData->Type == isc_info_sql_stmt_select_for_upd;
}

bool TStatement::IsDDL() const { return FData->Type == isc_info_sql_stmt_ddl; }

int TStatement::ParamCount() const { return int(FData->Parameters.size()); }
int TStatement::ColumnCount() const { return int(FData->Fields.size()); }

const TColumnDescription &TStatement::ParamDescription(int index) const {
  CheckIndex(index, true);
  return FData->Parameters[size_t(index)].Description;
}

const TColumnDescription &TStatement::ColumnDescription(int index) const {
  CheckIndex(index, false);
  return FData->Fields[size_t(index)].Description;
}

// Both lists count from 0: with two parameters 0 and 1 pass, while 2 and -1 throw with the index
// in the text.
void TStatement::CheckIndex(int index, bool parameter) const {
  size_t count = parameter ? FData->Parameters.size() : FData->Fields.size();
  if (index < 0 || size_t(index) >= count)
    throw rtl::Exception(rtl::Format(parameter ? msg::ParameterIndexOutOfRange : msg::ColumnIndexOutOfRange, index));
}

// Only the flag changes. Type and length stay as they were, so the message layout still fits, and
// PrepareInput skips the old bytes.
void TStatement::SetNull(int index) {
  CheckIndex(index, true);
  FData->Parameters[size_t(index)].Null = true;
}

void TStatement::SetString(int index, const std::string &value) {
  CheckIndex(index, true);
  // Asked of the server's description, not of Type, which follows the last value set.
  if ((FData->Parameters[size_t(index)].Description.SQLType & ~1) == SQL_BLOB) {
    SetBlob(index, value);
    return;
  }
  // The length goes on as a short, whose highest value is 32767, so a longer text has to be
  // stopped before the cast.
  if (value.size() > 32765)
    throw rtl::Exception(msg::TextParameterTooLong);
  // Sent as fixed text of exactly this length, which the server converts to the column's type:
  // "12.5" can go into a NUMERIC column.
  SetValue(index, SQL_TEXT, value.data(), short(value.size()));
}

// The setters for values all end here. The last type and length are compared before they are
// overwritten: "ab" followed by "abcde" clears InputRow because 2 became 5, while another text of
// five bytes keeps the layout.
void TStatement::SetValue(int index, short type, const void *bytes, short length) {
  CheckIndex(index, true);
  TParameter &parameter = FData->Parameters[size_t(index)];
  // A value sent as another type than the last one needs a new message.
  if (parameter.Type != type || parameter.Length != length || (type != SQL_BLOB && parameter.Scale != 0))
    FData->InputRow.clear();
  // Copied, so callers may pass the address of a local.
  parameter.Value.assign(static_cast<const char *>(bytes), static_cast<const char *>(bytes) + length);
  parameter.Type = type;
  parameter.Length = length;
  // Values go in unscaled, and the server fits them to the column. With the scale of a
  // NUMERIC(10,2) left at -2, the integer 3 would mean 0.03.
  if (type != SQL_BLOB)
    parameter.Scale = 0;
  parameter.Null = false;
}

// Sent as 64 bits even for a smaller integer column; the server converts it.
void TStatement::SetInt64(int index, int64_t value) { SetValue(index, SQL_INT64, &value, 8); }

void TStatement::SetDouble(int index, double value) { SetValue(index, SQL_DOUBLE, &value, 8); }

void TStatement::SetDateTime(int index, rtl::TDateTime value) {
  ISC_TIMESTAMP stamp = ToTimestamp(value);
  SetValue(index, SQL_TIMESTAMP, &stamp, short(sizeof stamp));
}

void TStatement::SetBlob(int index, const std::string &bytes) {
  // Checked before anything is sent, so a wrong index leaves no blob behind.
  CheckIndex(index, true);
  TStatus &status = FData->Status;
  // Filled in by createBlob; this id is what the row will refer to.
  ISC_QUAD id{};
  MonitorTrace(mgBlob, 0, rtl::Format(msg::TraceCreateBlob, bytes.size()));
  Firebird::IBlob *blob =
      FTransaction.Connection().Attachment()->createBlob(status(), FTransaction.Interface(), &id, 0, nullptr);
  status.Check();
  size_t offset = 0;
  while (offset < bytes.size()) {
    // A blob is written in segments, whose length the client limits. 70000 bytes go as 32000,
    // 32000 and 6000; an empty value writes no segment and gives an empty blob.
    size_t length = std::min<size_t>(bytes.size() - offset, 32000);
    blob->putSegment(status(), unsigned(length), bytes.data() + offset);
    if (status.Failed()) {
      // The half-written blob is cancelled, not closed. The write error is still in status, and
      // the Check below throws it.
      EndObject(blob, [](Firebird::IBlob *written, auto *ignored) { written->cancel(ignored); }, true);
      status.Check();
    }
    offset += length;
  }
  // The blob is finished before its id becomes the parameter's value.
  EndObject(blob, CloseBlob);
  SetValue(index, SQL_BLOB, &id, short(sizeof id));
}

// Also called with no cursor open, as by the first Execute. Fetch relies on Cursor being null
// afterwards.
void TStatement::CloseCursor() {
  EndObject(FData->Cursor, [](Firebird::IResultSet *cursor, auto *status) { cursor->close(status); });
}

// The message of the parameters' values, laid out for the types they are
// sent as (made again only when one of those changed).
void TStatement::PrepareInput() {
  TStatus &status = FData->Status;
  // Set empty by the constructor, and by SetValue when a type or length changed.
  if (FData->InputRow.empty()) {
    // The builder starts from the present message, so just type, length and scale need setting.
    Firebird::IMetadataBuilder *builder = FData->Input->getBuilder(status());
    status.Check();
    for (size_t i = 0; i < FData->Parameters.size(); ++i) {
      const TParameter &parameter = FData->Parameters[i];
      // The added nullable bit lets a parameter switch between null and a value without a new
      // layout.
      builder->setType(status(), unsigned(i), unsigned(parameter.Type | 1));
      builder->setLength(status(), unsigned(i), unsigned(parameter.Length));
      if (parameter.Type != SQL_BLOB)
        builder->setScale(status(), unsigned(i), parameter.Scale);
    }
    Firebird::IMessageMetadata *input = builder->getMetadata(status());
    // Released ahead of the check, which may throw.
    builder->release();
    status.Check();
    // The old message is given up only after the new one was built without error. Until then
    // InputRow stays empty, so a later run tries again.
    FData->Input->release();
    FData->Input = input;
    FData->InputRow.assign(input->getMessageLength(status()), 0);
    status.Check();
  }
  // Runs for each execution, because a value can change while the layout stays.
  for (size_t i = 0; i < FData->Parameters.size(); ++i) {
    const TParameter &parameter = FData->Parameters[i];
    const int16_t null = parameter.Null ? -1 : 0;
    std::memcpy(FData->InputRow.data() + FData->Input->getNullOffset(status(), unsigned(i)), &null, sizeof null);
    // An empty text has nothing to copy, and an empty vector may have no address to give to
    // memcpy.
    if (!parameter.Null && !parameter.Value.empty())
      std::memcpy(FData->InputRow.data() + FData->Input->getOffset(status(), unsigned(i)), parameter.Value.data(),
                  parameter.Value.size());
  }
  status.Check();
}

void TStatement::Execute() {
  // Ends the cursor of the run before, so a select may be run again before its last row was
  // fetched.
  CloseCursor();
  // The transaction may have ended since the statement was prepared.
  FTransaction.Start();
  MonitorTrace(mgStatement, sgExecute, rtl::Format(msg::TraceExecute, FSQL));
  TStatus &status = FData->Status;
  Firebird::IMessageMetadata *input = nullptr;
  void *values = nullptr;
  if (!FData->Parameters.empty()) {
    PrepareInput();
    input = FData->Input;
    values = FData->InputRow.data();
  }
  // A procedure with output columns returns its one row straight into Row. The column readers work
  // right after Execute, and Fetch, having no cursor, returns false.
  if (FData->Type == isc_info_sql_stmt_exec_procedure && !FData->Fields.empty()) {
    FData->Statement->execute(status(), FTransaction.Interface(), input, values, FData->Output, FData->Row.data());
    status.Check();
  } else if (IsSelect()) {
    FData->Cursor = FData->Statement->openCursor(status(), FTransaction.Interface(), input, values, FData->Output, 0);
    status.Check();
    // Leaves before the auto-commit below: the rows are still to be fetched through the cursor.
    return;
  } else {
    FData->Statement->execute(status(), FTransaction.Interface(), input, values, nullptr, nullptr);
    status.Check();
  }
  // Retaining keeps the transaction's context alive, so statements prepared on it can be run
  // again.
  if (FTransaction.AutoCommit())
    FTransaction.CommitRetaining();
}

bool TStatement::Fetch() {
  // True of a statement not yet executed, of one that is no select, and of a cursor already read
  // to its end.
  if (!FData->Cursor)
    return false;
  TStatus &status = FData->Status;
  int code = FData->Cursor->fetchNext(status(), FData->Row.data());
  // The end of the rows is no error, so it is handled before Check, which throws for a fetch that
  // failed. With the cursor closed, further calls return false as well.
  if (code == Firebird::IStatus::RESULT_NO_DATA) {
    CloseCursor();
    return false;
  }
  status.Check();
  MonitorTrace(mgRow, 0, msg::TraceFetch);
  return true;
}

// The alias is the name given with AS, or the column's own name where there is none.
std::string TStatement::ColumnName(int index) const {
  CheckIndex(index, false);
  return FData->Fields[size_t(index)].Description.Alias;
}

// An exact match anywhere wins over one that differs in case: with columns "a" and "A", asking for
// "A" gives 1, not 0. Among equal names the first is found.
int TStatement::ColumnIndex(const std::string &name) const {
  for (int i = 0; i < ColumnCount(); ++i)
    if (FData->Fields[size_t(i)].Description.Alias == name)
      return i;
  for (int i = 0; i < ColumnCount(); ++i)
    if (strcasecmp(FData->Fields[size_t(i)].Description.Alias.c_str(), name.c_str()) == 0)
      return i;
  return -1;
}

std::string_view VaryingText(const char *data, int declaredLength, std::string_view column) {
  // Unsigned, so that 0xFFFF is 65535 and fails the test below; as a signed -1 it would pass.
  uint16_t length;
  std::memcpy(&length, data, 2);
  if (length > declaredLength)
    throw rtl::Exception(rtl::Format(msg::VaryingTooLong, std::string(column).c_str(), int(length), declaredLength));
  return {data + 2, length};
}

// Also the index check of AsRaw, AsInt64, AsDouble, AsDateTime and AsBlob, which call it before
// they touch the field.
bool TStatement::IsNull(int index) const {
  CheckIndex(index, false);
  return FData->Null(FData->Fields[size_t(index)]);
}

std::string TStatement::AsRaw(int index) const {
  if (IsNull(index))
    return {};
  const TField &field = FData->Fields[size_t(index)];
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  switch (field.Type) {
  case SQL_TEXT:
    // Unlike TextOf, this keeps the padding: "ab" in a CHAR(4) of single-byte characters is "ab"
    // and two blanks.
    return std::string(data, size_t(field.Length));
  case SQL_VARYING:
    return std::string(VaryingText(data, field.Length, field.Description.Alias));
  default:
    return AsString(index);
  }
}

std::string TStatement::AsString(int index) const {
  std::string scratch;
  std::string_view text = TextOf(index, scratch);
  // Text built in scratch is handed out without another copy. Otherwise the view points into the
  // row, or is the empty one of a null, and is copied.
  if (text.data() == scratch.data())
    return scratch;
  return std::string(text);
}

std::string_view TStatement::TextOf(int index, std::string &scratch) const {
  CheckIndex(index, false);
  const TField &field = FData->Fields[size_t(index)];
  // A null and an empty text look alike here; IsNull tells them apart.
  if (FData->Null(field))
    return {};
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  switch (field.Type) {
  case SQL_TEXT: {
    // Fixed-size text comes padded with blanks; octets (a GUID's sixteen
    // bytes) are data to the last byte, a blank among them too.
    std::string_view text(data, size_t(field.Length));
    if (field.Description.CharacterSet == OctetsCharacterSet)
      return text;
    size_t end = text.find_last_not_of(' ');
    // find_last_not_of gives the last character's position, 1 for "ab" and blanks, so the length
    // is one more. A text of blanks alone has no such position and becomes empty.
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
  }
  case SQL_VARYING:
    return VaryingText(data, field.Length, field.Description.Alias);
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64:
    return ScaledText(AsInt64Raw(index), field.Scale, scratch);
  case SQL_FLOAT:
  case SQL_DOUBLE: {
    char buffer[64];
    // Fifteen digits hide the binary rounding: 0.1 prints as 0.1, where seventeen would give
    // 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.15g", AsDouble(index));
    return scratch = buffer;
  }
  case SQL_BOOLEAN:
    return scratch = *data ? "true" : "false";
  case SQL_TIMESTAMP:
  case SQL_TYPE_DATE:
  case SQL_TYPE_TIME: {
    int year, month, day, hour, minute, second, msec;
    rtl::DecodeDateTime(AsDateTime(index), year, month, day, hour, minute, second, msec);
    char buffer[64];
    // The three types share one form: a plain date ends in 00:00:00.000, and a plain time starts
    // with day zero, 1899-12-30.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  msec);
    return scratch = buffer;
  }
  case SQL_BLOB:
    // AsBlob hands other types back to AsString, which comes here; the two don't call each other
    // endlessly because the type is known to be a blob.
    return scratch = AsBlob(index);
  }
  throw rtl::Exception(rtl::Format(msg::UnsupportedColumnType, ColumnName(index)));
}

// The stored integer without its scale: -12.34 in a NUMERIC(10,2) is -1234. The callers have
// already checked the index, the null flag and that the type is one of these three.
int64_t TStatement::AsInt64Raw(int index) const {
  const TField &field = FData->Fields[size_t(index)];
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  switch (field.Type) {
  case SQL_SHORT: {
    int16_t v;
    std::memcpy(&v, data, 2);
    return v;
  }
  case SQL_LONG: {
    int32_t v;
    std::memcpy(&v, data, 4);
    return v;
  }
  case SQL_INT64: {
    int64_t v;
    std::memcpy(&v, data, 8);
    return v;
  }
  }
  return 0;
}

int64_t TStatement::AsInt64(int index) const {
  if (IsNull(index))
    return 0;
  const TField &field = FData->Fields[size_t(index)];
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  switch (field.Type) {
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64: {
    int64_t raw = AsInt64Raw(index);
    // Division drops the fraction towards zero: 12.99 is stored as 1299 and gives 1299 / 100 = 12,
    // and -12.99 gives -12. Floating columns are rounded instead.
    return field.Scale >= 0 ? raw * Power10(field.Scale) : raw / Power10(-field.Scale);
  }
  case SQL_FLOAT:
  case SQL_DOUBLE:
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int64_t(std::llround(AsDouble(index)));
  case SQL_BOOLEAN:
    return *data ? 1 : 0;
  case SQL_TEXT:
  case SQL_VARYING:
  {
    // The blanks around a number don't matter, so ' 12 ' gives 12; text that is no whole number
    // leaves the switch for the throw below.
    int64_t value = 0;
    if (ParseWholeNumber(AsString(index), value))
      return value;
    break;
  }
  }
  throw rtl::Exception(rtl::Format(msg::ColumnNotANumber, ColumnName(index)));
}

double TStatement::AsDouble(int index) const {
  if (IsNull(index))
    return 0;
  const TField &field = FData->Fields[size_t(index)];
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  switch (field.Type) {
  case SQL_FLOAT: {
    float v;
    std::memcpy(&v, data, 4);
    return v;
  }
  case SQL_DOUBLE: {
    double v;
    std::memcpy(&v, data, 8);
    return v;
  }
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64:
    // Dividing by 100 is more exact than multiplying by 0.01, which has no exact binary form: 1250
    // at scale -2 is 1250 / 100 = 12.5.
    return double(AsInt64Raw(index)) / std::pow(10.0, -field.Scale);
  case SQL_TEXT:
  case SQL_VARYING:
  {
    double value = 0;
    // The double form of the parser also takes a fraction or an exponent, which AsInt64 refuses.
    if (ParseWholeNumber(AsString(index), value))
      return value;
    break;
  }
  }
  throw rtl::Exception(rtl::Format(msg::ColumnNotANumber, ColumnName(index)));
}

rtl::TDateTime TStatement::AsDateTime(int index) const {
  // 0 is also the value of day zero at midnight, so a caller who must know the difference asks
  // IsNull.
  if (IsNull(index))
    return 0;
  const TField &field = FData->Fields[size_t(index)];
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  switch (field.Type) {
  case SQL_TIMESTAMP: {
    ISC_TIMESTAMP stamp;
    std::memcpy(&stamp, data, sizeof stamp);
    return FromTimestamp(stamp);
  }
  case SQL_TYPE_DATE: {
    ISC_DATE date;
    std::memcpy(&date, data, sizeof date);
    // A date has no time part, so the result is a whole number: midnight of that day.
    return double(date - DayZeroOffset);
  }
  case SQL_TYPE_TIME: {
    ISC_TIME time;
    std::memcpy(&time, data, sizeof time);
    // Just the fraction of a day, from 0 up to but not including 1.
    return double(time) / TimeUnitsPerDay;
  }
  }
  throw rtl::Exception(rtl::Format(msg::ColumnNotADateTime, ColumnName(index)));
}

std::string TStatement::AsBlob(int index) const {
  if (IsNull(index))
    return {};
  const TField &field = FData->Fields[size_t(index)];
  const char *data = reinterpret_cast<const char *>(FData->Data(index));
  if (field.Type != SQL_BLOB)
    return AsString(index);
  // The row holds only the blob's id. The contents are read from the server on each call, within
  // the transaction.
  ISC_QUAD id;
  std::memcpy(&id, data, sizeof id);
  TStatus &status = FData->Status;
  Firebird::IBlob *blob =
      FTransaction.Connection().Attachment()->openBlob(status(), FTransaction.Interface(), &id, 0, nullptr);
  status.Check();
  std::string bytes;
  char buffer[32768];
  for (;;) {
    unsigned length = 0;
    int code = blob->getSegment(status(), sizeof buffer, buffer, &length);
    // RESULT_SEGMENT means the segment is longer than the buffer and the next call brings more of
    // it. Segment borders don't matter here, so both codes just append.
    if (code == Firebird::IStatus::RESULT_OK || code == Firebird::IStatus::RESULT_SEGMENT) {
      bytes.append(buffer, length);
      continue;
    }
    if (code == Firebird::IStatus::RESULT_NO_DATA)
      break;
    // Errors of closing are dropped here, so that Check reports the failed read.
    EndObject(blob, CloseBlob, true);
    status.Check();
  }
  EndObject(blob, CloseBlob);
  MonitorTrace(mgBlob, 0, rtl::Format(msg::TraceReadBlob, bytes.size()));
  return bytes;
}

} // namespace bravel::firebird
