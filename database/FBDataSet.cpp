// Firebird data sets and the driver's OpenDataSet.
#include "database/FBDataSet.h"

#include <cctype>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/FBDataAccess.h"
#include "database/ExtensionBlock.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "foundation/BRUtils.h"
#include "foundation/WebParameterList.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

// Turns named parameters into positional ones, runs the SQL on the data set's own transaction and
// lets the caller step through the rows. OpenDataSet chooses the SQL by kind, fills the public
// fields and then calls Open, which takes the rewritten text and the name list from
// PositionalParameters and binds one value per name. Rows can be read between Open and Close, and
// Next must succeed before column values are asked for.
std::string PositionalParameters(const std::string &sql, std::vector<std::string> &names) {
  names.clear();
  std::string out;
  for (size_t i = 0; i < sql.size();) {
    char c = sql[i];
    // Quoted runs are copied whole, so the colon in 'a:b' is no parameter. A doubled quote needs
    // no case of its own: 'it''s' is read as two neighbouring runs, both copied unchanged. An
    // unclosed quote takes the rest of the text.
    if (c == '\'' || c == '"') {
      size_t close = sql.find(c, i + 1);
      size_t end = close == std::string::npos ? sql.size() : close + 1;
      out.append(sql, i, end - i);
      i = end;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == '"') {
      // A quoted parameter name, as the query model writes it: two double
      // quotes inside stand for one.
      std::string name;
      // Starts after the colon and the opening quote; :"a""b" gives the name a"b and a single "?".
      size_t end = i + 2;
      while (end < sql.size()) {
        if (sql[end] == '"') {
          if (end + 1 < sql.size() && sql[end + 1] == '"') {
            name += '"';
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        name += sql[end++];
      }
      names.push_back(name);
      out += '?';
      i = end;
    } else if (c == ':' && i + 1 < sql.size() &&
               (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
      // A name must begin with a letter or underscore, so the colon in 12:30 is copied as it is.
      size_t end = i + 1;
      while (end < sql.size() &&
             (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_' || sql[end] == '$'))
        ++end;
      // A name used twice is listed twice, which keeps its index equal to the number of its "?".
      names.push_back(sql.substr(i + 1, end - i - 1));
      out += '?';
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The statement waits for Open, because it needs the SQL text that is set in between.
TFBDataSet::TFBDataSet(firebird::TConnection &connection)
    : FTransaction(std::make_unique<firebird::TTransaction>(connection, true)) {}

// The statement was made on the transaction and so must go before it.
TFBDataSet::~TFBDataSet() {
  FStatement.reset();
  FTransaction.reset();
}

void TFBDataSet::Open(const std::vector<std::pair<std::string, std::string>> &values) {
  std::string text = PositionalParameters(SQL, FParameterNames);
  FStatement = std::make_unique<firebird::TStatement>(*FTransaction, text);
  for (size_t i = 0; i < FParameterNames.size(); ++i) {
    bool set = false;
    // Names match without regard to case and the first match wins: with id=1 and ID=2, the
    // parameter :Id gets 1.
    for (auto &[name, value] : values)
      if (!set && foundation::IsSameText(name, FParameterNames[i])) {
        FStatement->SetString(int(i), value);
        set = true;
      }
    if (!set)
      FStatement->SetNull(int(i));
  }
  FStatement->Execute();
}

void TFBDataSet::Close() {
  // The cursor is closed and the statement freed before the commit ends the transaction they work
  // on.
  if (FStatement)
    FStatement->CloseCursor();
  FStatement.reset();
  if (FTransaction && FTransaction->IsActive())
    FTransaction->Commit();
}

bool TFBDataSet::Next() { return FStatement && FStatement->Fetch(); }
int TFBDataSet::FieldCount() const { return FStatement ? FStatement->ColumnCount() : 0; }
// Needs an open statement, as do IsNull and AsString; Next, FieldCount and FieldIndex also answer
// without one.
std::string TFBDataSet::FieldName(int index) const { return FStatement->ColumnName(index); }
int TFBDataSet::FieldIndex(const std::string &name) const { return FStatement ? FStatement->ColumnIndex(name) : -1; }
bool TFBDataSet::IsNull(int index) const { return FStatement->IsNull(index); }
// A GUID column reads as its braced text.
std::string TFBDataSet::AsString(int index) const { return ColumnAsString(*FStatement, index); }

std::unique_ptr<TDataSet> TDBFireBird_IBO::OpenDataSet(const std::string &sql, const std::string &objectName, int kind,
                                                       int option, const std::string &orderBy, bool prepareFields,
                                                       foundation::TWebParameterList *parameters) {
  (void)option;
  // Null tells the caller there is no open connection; a stored query without any SQL ends the
  // same way below.
  if (!Connection() || !Connection()->IsOpen())
    return nullptr;
  auto dataSet = std::make_unique<TFBDataSet>(*Connection());
  std::vector<std::pair<std::string, std::string>> values;
  if (parameters)
    for (int i = 0; i < parameters->Count(); ++i)
      values.emplace_back(parameters->Items(i)->Name(), parameters->Items(i)->DisplayValue());
  switch (kind) {
  case 0: {
    auto table = std::make_unique<TDBTableDefinition>(&Database(), objectName);
    // An outside table under a name of the project's own is read by its
    // source's name.
    const std::string tableName = Database().External() ? OutsideTableName(objectName) : table->GetDBName();
    dataSet->SQL = "SELECT * FROM " + QuoteIdentifier(tableName);
    if (prepareFields) {
      LoadTableDefinition(*table, false, true);
      if (orderBy.empty() && table->FindFieldByDBName("BRN$CTS"))
        dataSet->SQL += " ORDER BY " + QuoteIdentifier("BRN$CTS");
      if (table->FindFieldByDBName("BRN$GUID"))
        dataSet->KeyLinks = "BRN$GUID";
      for (TDBFieldDefinition *field : table->Fields) {
        const TDBFieldOptions &o = *field->Options;
        // Trigger defaults are not listed. An auto number of sub-type 1 without a listed default
        // gets a zero line instead, and that line also carries the table name.
        if (!o.DefaultValue.empty() && !o.IsTriggerDefault())
          dataSet->DefaultValues.push_back(QuoteIdentifier(field->Name) + "=" + o.DefaultValue);
        else if (field->DataType->Code == fbtAutoNumber && o.SubType == 1)
          dataSet->DefaultValues.push_back(QuoteIdentifier(objectName) + "." + QuoteIdentifier(field->Name) + "=0");
        if (!o.Format.empty())
          dataSet->DisplayFormats.push_back(QuoteIdentifier(field->Name) + "=" + o.Format);
      }
      // Handed over last, since the loop above still reads the fields through table, which is null
      // after the move.
      dataSet->Definition = std::move(table);
    }
    break;
  }
  case 1:
    if (!sql.empty()) {
      dataSet->SQL = sql;
    } else {
      TDBQueryDefinition query(&Database(), objectName);
      std::string text = LoadQueryExtension(query);
      TQueryExtensionBlock block;
      block.SetBlockText(text);
      // The database runs the statement with the stored queries it uses
      // written out; a block from before that was kept runs its full SQL.
      dataSet->SQL = block.GetSystemSQL();
      if (rtl::Trim(dataSet->SQL).empty())
        dataSet->SQL = block.GetFullSQL();
      if (dataSet->SQL.empty())
        return nullptr;
      // A stored query not marked parametric drops the caller's values, so Open would set any
      // ":name" in it to null. SQL passed in directly keeps them.
      if (!block.GetIsParametric())
        values.clear();
    }
    break;
  default:
    dataSet->SQL = sql.empty() ? "SELECT * FROM " + QuoteIdentifier(objectName) : sql;
    break;
  }
  // A failure frees the data set with its transaction and passes on.
  dataSet->Open(values);
  return dataSet;
}

} // namespace bravel::database
