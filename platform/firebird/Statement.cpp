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
constexpr double TimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

struct TVar {
  std::vector<char> Buffer;
  short Null = -1;
  TColumnDescription Description;
};

std::string Bounded(const char *text, short length) {
  size_t size = length < 0 ? 0 : size_t(length);
  size_t end = 0;
  while (end < size && text[end])
    ++end;
  return std::string(text, end);
}

// What the server said of the variable, taken before the buffers are
// bound (binding makes every variable nullable).
TColumnDescription Describe(const XSQLVAR &var) {
  TColumnDescription description;
  description.Name = Bounded(var.sqlname, var.sqlname_length);
  description.Alias = Bounded(var.aliasname, var.aliasname_length);
  description.Relation = Bounded(var.relname, var.relname_length);
  description.Owner = Bounded(var.ownname, var.ownname_length);
  description.SQLType = var.sqltype;
  description.Length = var.sqllen;
  description.Scale = var.sqlscale;
  int type = var.sqltype & ~1;
  if (type == SQL_TEXT || type == SQL_VARYING) {
    description.CharacterSet = var.sqlsubtype & 0xFF;
  } else if (type == SQL_BLOB) {
    description.SubType = var.sqlsubtype;
    description.CharacterSet = var.sqlsubtype == 1 ? (var.sqlscale & 0xFF) : 0;
    description.Scale = 0;
  } else {
    description.SubType = var.sqlsubtype;
  }
  return description;
}

std::vector<char> NewSQLDA(int count) {
  std::vector<char> memory(XSQLDA_LENGTH(count < 1 ? 1 : count), 0);
  auto *sqlda = reinterpret_cast<XSQLDA *>(memory.data());
  sqlda->version = SQLDA_VERSION1;
  sqlda->sqln = short(count < 1 ? 1 : count);
  return memory;
}

XSQLDA *AsSQLDA(std::vector<char> &memory) { return reinterpret_cast<XSQLDA *>(memory.data()); }

// The number a text column holds: the whole text, blanks around it aside
// (CHAR columns come padded), in the invariant form.
template <class TNumber> bool ParseWholeNumber(const std::string &text, TNumber &value) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos)
    return false;
  const char *begin = text.data() + first;
  const char *end = text.data() + last + 1;
  if (*begin == '+')
    ++begin;
  auto [stop, error] = std::from_chars(begin, end, value);
  return error == std::errc() && stop == end;
}

int64_t Power10(int n) {
  int64_t value = 1;
  while (n-- > 0)
    value *= 10;
  return value;
}

std::string ScaledText(int64_t value, int scale) {
  if (scale >= 0)
    return std::to_string(value * Power10(scale));
  int64_t divisor = Power10(-scale);
  std::string sign = value < 0 ? "-" : "";
  uint64_t magnitude = value < 0 ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
  std::string fraction = std::to_string(magnitude % uint64_t(divisor));
  fraction.insert(0, size_t(-scale) - fraction.size(), '0');
  return sign + std::to_string(magnitude / uint64_t(divisor)) + "." + fraction;
}

rtl::TDateTime FromTimestamp(const ISC_TIMESTAMP &stamp) {
  return double(stamp.timestamp_date - DayZeroOffset) + double(stamp.timestamp_time) / TimeUnitsPerDay;
}

ISC_TIMESTAMP ToTimestamp(rtl::TDateTime value) {
  double days = std::floor(value);
  double units = std::round((value - days) * TimeUnitsPerDay);
  if (units >= TimeUnitsPerDay) {
    days += 1;
    units = 0;
  }
  ISC_TIMESTAMP stamp;
  stamp.timestamp_date = ISC_DATE(int(days) + DayZeroOffset);
  stamp.timestamp_time = ISC_TIME(units);
  return stamp;
}

} // namespace

struct TStatement::TData {
  isc_stmt_handle Handle = 0;
  std::vector<char> In;
  std::vector<char> Out;
  std::vector<TVar> InVars;
  std::vector<TVar> OutVars;
  int Type = 0;
  bool CursorOpen = false;
};

TStatement::TStatement(TTransaction &transaction, const std::string &sql)
    : FTransaction(transaction), FSQL(sql), FData(std::make_unique<TData>()) {
  FTransaction.Start();
  ISC_STATUS_ARRAY status;
  MonitorTrace(mgStatement, sgAllocate, msg::TraceAllocate);
  isc_dsql_allocate_statement(status, FTransaction.Connection().HandlePtr(), &FData->Handle);
  CheckStatus(status);
  FData->Out = NewSQLDA(1);
  MonitorTrace(mgStatement, sgPrepare, rtl::Format(msg::TracePrepare, sql));
  isc_dsql_prepare(status, FTransaction.HandlePtr(), &FData->Handle, 0, sql.c_str(), 3, AsSQLDA(FData->Out));
  if (status[0] == 1 && status[1]) {
    ISC_STATUS_ARRAY ignored;
    isc_dsql_free_statement(ignored, &FData->Handle, DSQL_drop);
    CheckStatus(status);
  }
  int columns = AsSQLDA(FData->Out)->sqld;
  if (columns > AsSQLDA(FData->Out)->sqln) {
    FData->Out = NewSQLDA(columns);
    isc_dsql_describe(status, &FData->Handle, 3, AsSQLDA(FData->Out));
    CheckStatus(status);
  }
  FData->OutVars.resize(size_t(columns));
  for (int i = 0; i < columns; ++i) {
    XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[i];
    FData->OutVars[size_t(i)].Description = Describe(var);
    int type = var.sqltype & ~1;
    size_t size = size_t(var.sqllen) + (type == SQL_VARYING ? 2 : 0);
    FData->OutVars[size_t(i)].Buffer.assign(size < 8 ? 8 : size, 0);
    var.sqltype = short(type | 1);
    var.sqldata = FData->OutVars[size_t(i)].Buffer.data();
    var.sqlind = &FData->OutVars[size_t(i)].Null;
  }

  FData->In = NewSQLDA(1);
  MonitorTrace(mgStatement, sgDescribe, msg::TraceDescribe);
  isc_dsql_describe_bind(status, &FData->Handle, 1, AsSQLDA(FData->In));
  CheckStatus(status);
  int parameters = AsSQLDA(FData->In)->sqld;
  if (parameters > AsSQLDA(FData->In)->sqln) {
    FData->In = NewSQLDA(parameters);
    isc_dsql_describe_bind(status, &FData->Handle, 1, AsSQLDA(FData->In));
    CheckStatus(status);
  }
  FData->InVars.resize(size_t(parameters));
  for (int i = 0; i < parameters; ++i)
    PrepareParameter(i);

  char request[] = {isc_info_sql_stmt_type};
  char answer[16] = {};
  isc_dsql_sql_info(status, &FData->Handle, sizeof request, request, sizeof answer, answer);
  CheckStatus(status);
  if (answer[0] == isc_info_sql_stmt_type) {
    short length = short(isc_vax_integer(answer + 1, 2));
    FData->Type = int(isc_vax_integer(answer + 3, length));
  }
}

TStatement::~TStatement() {
  if (FData->Handle) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &FData->Handle, DSQL_drop);
  }
}

void TStatement::PrepareParameter(int index) {
  XSQLVAR &var = AsSQLDA(FData->In)->sqlvar[index];
  TVar &value = FData->InVars[size_t(index)];
  value.Description = Describe(var);
  int type = var.sqltype & ~1;
  size_t size = size_t(var.sqllen) + (type == SQL_VARYING ? 2 : 0);
  value.Buffer.assign(size < 8 ? 8 : size, 0);
  value.Null = -1;
  var.sqltype = short(type | 1);
  var.sqldata = value.Buffer.data();
  var.sqlind = &value.Null;
}

bool TStatement::IsSelect() const {
  return FData->Type == isc_info_sql_stmt_select || FData->Type == isc_info_sql_stmt_select_for_upd;
}

int TStatement::ParamCount() const { return int(FData->InVars.size()); }
int TStatement::ColumnCount() const { return int(FData->OutVars.size()); }

const TColumnDescription &TStatement::ParamDescription(int index) const {
  CheckIndex(index, true);
  return FData->InVars[size_t(index)].Description;
}

const TColumnDescription &TStatement::ColumnDescription(int index) const {
  CheckIndex(index, false);
  return FData->OutVars[size_t(index)].Description;
}

void TStatement::CheckIndex(int index, bool parameter) const {
  size_t count = parameter ? FData->InVars.size() : FData->OutVars.size();
  if (index < 0 || size_t(index) >= count)
    throw rtl::Exception(rtl::Format(parameter ? msg::ParameterIndexOutOfRange : msg::ColumnIndexOutOfRange, index));
}

void TStatement::SetNull(int index) {
  CheckIndex(index, true);
  FData->InVars[size_t(index)].Null = -1;
}

void TStatement::SetString(int index, const std::string &value) {
  CheckIndex(index, true);
  XSQLVAR &var = AsSQLDA(FData->In)->sqlvar[index];
  if ((var.sqltype & ~1) == SQL_BLOB) {
    SetBlob(index, value);
    return;
  }
  if (value.size() > 32765)
    throw rtl::Exception(msg::TextParameterTooLong);
  TVar &slot = FData->InVars[size_t(index)];
  slot.Buffer.assign(value.begin(), value.end());
  slot.Buffer.push_back(0);
  var.sqltype = SQL_TEXT | 1;
  var.sqllen = short(value.size());
  var.sqlscale = 0;
  var.sqldata = slot.Buffer.data();
  slot.Null = 0;
}

void TStatement::SetValue(int index, short type, const void *bytes, short length) {
  CheckIndex(index, true);
  XSQLVAR &var = AsSQLDA(FData->In)->sqlvar[index];
  TVar &slot = FData->InVars[size_t(index)];
  slot.Buffer.assign(static_cast<const char *>(bytes), static_cast<const char *>(bytes) + length);
  var.sqltype = short(type | 1);
  var.sqllen = length;
  if (type != SQL_BLOB)
    var.sqlscale = 0;
  var.sqldata = slot.Buffer.data();
  slot.Null = 0;
}

void TStatement::SetInt64(int index, int64_t value) { SetValue(index, SQL_INT64, &value, 8); }

void TStatement::SetDouble(int index, double value) { SetValue(index, SQL_DOUBLE, &value, 8); }

void TStatement::SetDateTime(int index, rtl::TDateTime value) {
  ISC_TIMESTAMP stamp = ToTimestamp(value);
  SetValue(index, SQL_TIMESTAMP, &stamp, short(sizeof stamp));
}

void TStatement::SetBlob(int index, const std::string &bytes) {
  CheckIndex(index, true);
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  MonitorTrace(mgBlob, 0, rtl::Format(msg::TraceCreateBlob, bytes.size()));
  isc_create_blob2(status, FTransaction.Connection().HandlePtr(), FTransaction.HandlePtr(), &blob, &id, 0, nullptr);
  CheckStatus(status);
  size_t offset = 0;
  while (offset < bytes.size()) {
    size_t length = std::min<size_t>(bytes.size() - offset, 32000);
    isc_put_segment(status, &blob, (unsigned short)length, bytes.data() + offset);
    if (status[0] == 1 && status[1]) {
      ISC_STATUS_ARRAY ignored;
      isc_cancel_blob(ignored, &blob);
      CheckStatus(status);
    }
    offset += length;
  }
  isc_close_blob(status, &blob);
  CheckStatus(status);
  SetValue(index, SQL_BLOB, &id, short(sizeof id));
}

void TStatement::CloseCursor() {
  if (!FData->CursorOpen)
    return;
  FData->CursorOpen = false;
  ISC_STATUS_ARRAY status;
  isc_dsql_free_statement(status, &FData->Handle, DSQL_close);
  CheckStatus(status);
}

void TStatement::Execute() {
  CloseCursor();
  FTransaction.Start();
  MonitorTrace(mgStatement, sgExecute, rtl::Format(msg::TraceExecute, FSQL));
  ISC_STATUS_ARRAY status;
  XSQLDA *in = FData->InVars.empty() ? nullptr : AsSQLDA(FData->In);
  if (FData->Type == isc_info_sql_stmt_exec_procedure && !FData->OutVars.empty()) {
    isc_dsql_execute2(status, FTransaction.HandlePtr(), &FData->Handle, 3, in, AsSQLDA(FData->Out));
    CheckStatus(status);
  } else {
    isc_dsql_execute(status, FTransaction.HandlePtr(), &FData->Handle, 3, in);
    CheckStatus(status);
  }
  if (IsSelect())
    FData->CursorOpen = true;
  else if (FTransaction.AutoCommit())
    FTransaction.CommitRetaining();
}

bool TStatement::Fetch() {
  if (!FData->CursorOpen)
    return false;
  ISC_STATUS_ARRAY status;
  ISC_STATUS code = isc_dsql_fetch(status, &FData->Handle, 3, AsSQLDA(FData->Out));
  if (code == 100) {
    CloseCursor();
    return false;
  }
  CheckStatus(status);
  MonitorTrace(mgRow, 0, msg::TraceFetch);
  return true;
}

std::string TStatement::ColumnName(int index) const {
  CheckIndex(index, false);
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  return std::string(var.aliasname, size_t(var.aliasname_length));
}

int TStatement::ColumnIndex(const std::string &name) const {
  for (int i = 0; i < ColumnCount(); ++i)
    if (ColumnName(i) == name)
      return i;
  for (int i = 0; i < ColumnCount(); ++i)
    if (strcasecmp(ColumnName(i).c_str(), name.c_str()) == 0)
      return i;
  return -1;
}

std::string VaryingText(const char *data, int declaredLength, const std::string &column) {
  uint16_t length;
  std::memcpy(&length, data, 2);
  if (length > declaredLength)
    throw rtl::Exception(rtl::Format(msg::VaryingTooLong, column.c_str(), int(length), declaredLength));
  return std::string(data + 2, length);
}

bool TStatement::IsNull(int index) const {
  CheckIndex(index, false);
  return FData->OutVars[size_t(index)].Null < 0;
}

std::string TStatement::AsRaw(int index) const {
  if (IsNull(index))
    return {};
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  switch (var.sqltype & ~1) {
  case SQL_TEXT:
    return std::string(var.sqldata, size_t(var.sqllen));
  case SQL_VARYING:
    return VaryingText(var.sqldata, var.sqllen, ColumnName(index));
  default:
    return AsString(index);
  }
}

std::string TStatement::AsString(int index) const {
  if (IsNull(index))
    return {};
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  const char *data = var.sqldata;
  switch (var.sqltype & ~1) {
  case SQL_TEXT: {
    // Fixed-size text comes padded with blanks.
    std::string text(data, size_t(var.sqllen));
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
  }
  case SQL_VARYING:
    return VaryingText(data, var.sqllen, ColumnName(index));
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64:
    return ScaledText(AsInt64Raw(index), var.sqlscale);
  case SQL_FLOAT:
  case SQL_DOUBLE: {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", AsDouble(index));
    return buffer;
  }
  case SQL_BOOLEAN:
    return *data ? "true" : "false";
  case SQL_TIMESTAMP:
  case SQL_TYPE_DATE:
  case SQL_TYPE_TIME: {
    int year, month, day, hour, minute, second, msec;
    rtl::DecodeDateTime(AsDateTime(index), year, month, day, hour, minute, second, msec);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  msec);
    return buffer;
  }
  case SQL_BLOB:
    return AsBlob(index);
  }
  throw rtl::Exception(rtl::Format(msg::UnsupportedColumnType, ColumnName(index)));
}

int64_t TStatement::AsInt64Raw(int index) const {
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  switch (var.sqltype & ~1) {
  case SQL_SHORT: {
    int16_t v;
    std::memcpy(&v, var.sqldata, 2);
    return v;
  }
  case SQL_LONG: {
    int32_t v;
    std::memcpy(&v, var.sqldata, 4);
    return v;
  }
  case SQL_INT64: {
    int64_t v;
    std::memcpy(&v, var.sqldata, 8);
    return v;
  }
  }
  return 0;
}

int64_t TStatement::AsInt64(int index) const {
  if (IsNull(index))
    return 0;
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  switch (var.sqltype & ~1) {
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64: {
    int64_t raw = AsInt64Raw(index);
    return var.sqlscale >= 0 ? raw * Power10(var.sqlscale) : raw / Power10(-var.sqlscale);
  }
  case SQL_FLOAT:
  case SQL_DOUBLE:
    return int64_t(std::llround(AsDouble(index)));
  case SQL_BOOLEAN:
    return *var.sqldata ? 1 : 0;
  case SQL_TEXT:
  case SQL_VARYING:
  {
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
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  switch (var.sqltype & ~1) {
  case SQL_FLOAT: {
    float v;
    std::memcpy(&v, var.sqldata, 4);
    return v;
  }
  case SQL_DOUBLE: {
    double v;
    std::memcpy(&v, var.sqldata, 8);
    return v;
  }
  case SQL_SHORT:
  case SQL_LONG:
  case SQL_INT64:
    return double(AsInt64Raw(index)) / std::pow(10.0, -var.sqlscale);
  case SQL_TEXT:
  case SQL_VARYING:
  {
    double value = 0;
    if (ParseWholeNumber(AsString(index), value))
      return value;
    break;
  }
  }
  throw rtl::Exception(rtl::Format(msg::ColumnNotANumber, ColumnName(index)));
}

rtl::TDateTime TStatement::AsDateTime(int index) const {
  if (IsNull(index))
    return 0;
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  switch (var.sqltype & ~1) {
  case SQL_TIMESTAMP: {
    ISC_TIMESTAMP stamp;
    std::memcpy(&stamp, var.sqldata, sizeof stamp);
    return FromTimestamp(stamp);
  }
  case SQL_TYPE_DATE: {
    ISC_DATE date;
    std::memcpy(&date, var.sqldata, sizeof date);
    return double(date - DayZeroOffset);
  }
  case SQL_TYPE_TIME: {
    ISC_TIME time;
    std::memcpy(&time, var.sqldata, sizeof time);
    return double(time) / TimeUnitsPerDay;
  }
  }
  throw rtl::Exception(rtl::Format(msg::ColumnNotADateTime, ColumnName(index)));
}

std::string TStatement::AsBlob(int index) const {
  if (IsNull(index))
    return {};
  const XSQLVAR &var = AsSQLDA(FData->Out)->sqlvar[index];
  if ((var.sqltype & ~1) != SQL_BLOB)
    return AsString(index);
  ISC_QUAD id;
  std::memcpy(&id, var.sqldata, sizeof id);
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  isc_open_blob2(status, FTransaction.Connection().HandlePtr(), FTransaction.HandlePtr(), &blob, &id, 0, nullptr);
  CheckStatus(status);
  std::string bytes;
  char buffer[32768];
  for (;;) {
    unsigned short length = 0;
    ISC_STATUS code = isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
    if (code == 0 || code == isc_segment) {
      bytes.append(buffer, length);
      continue;
    }
    if (code == isc_segstr_eof)
      break;
    ISC_STATUS_ARRAY ignored;
    isc_close_blob(ignored, &blob);
    CheckStatus(status);
  }
  isc_close_blob(status, &blob);
  CheckStatus(status);
  MonitorTrace(mgBlob, 0, rtl::Format(msg::TraceReadBlob, bytes.size()));
  return bytes;
}

} // namespace bravel::firebird
