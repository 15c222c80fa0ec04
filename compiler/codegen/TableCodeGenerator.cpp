// The inline code of tables and queries: the record class, the page type,
// the provider's construction and the web methods that read and update
// pages of records; on the browser side of a project without a server side,
// the data-object types.
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/CatalogGenerator.h"

#include "compiler/model/ClassEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cstdlib>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Kinds an expression or a lookup column counts as.
int KindOf(const TInlineColumn &column) { return column.Expression || column.Lookup ? 1 : column.Kind; }

// Expressions and lookups are tested first, so their stored kind has no say: a lookup over a kind
// 2 column is a String, not an Integer. Load and Bind also paste the result behind ".As", so a
// name returned here has to work as an accessor suffix too.
std::string TypeName(const TInlineColumn &column) {
  if (column.Expression || column.Lookup)
    return "String";
  switch (column.Kind) {
  case 0: return "Boolean";
  case 2:
  case 16: return "Integer";
  case 3: return "SmallInt";
  case 5: return "Single";
  case 6:
  case 7: return "Double";
  case 8: return "Currency";
  case 9: return "TDate";
  case 10:
  case 12: return "TDateTime";
  case 11:
  case 13: return "TTime";
  case 19:
  case 20: return "TPicture";
  default: return "String"; // 4 (Comp) and the text kinds included
  }
}

// A record field: the name between double quotes, in US-ASCII.
std::string FieldName(const TInlineColumn &column) {
  // A character outside ASCII becomes one "?", however many bytes it has in UTF-8: in "Año" the
  // lead byte writes "?" and the continuation byte is skipped, giving "A?o".
  std::string name;
  for (char c : column.Name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xC0)
      continue; // continuation bytes of a character already written as "?"
    // Control characters and the double quote become "?" as well, so the name cannot end its own
    // quotes or break the generated line.
    name += byte < 32 || byte >= 0x80 || c == '"' ? '?' : c;
  }
  return "\"" + name + "\"";
}

// Such a default is recognised by its first nine characters, in either case. The column then gets
// neither a default attribute in the record class nor an assignment in AfterConstruction.
bool IsTriggerDefault(const TInlineColumn &column) {
  return column.HasDefault && rtl::SameText(column.Default.substr(0, 9), "$TRIGGER:");
}

// The whole text has to be one int64: "12" and "-3" pass, while "12a", " 12", "+5", the empty text
// and a number out of range fail. The parsed value is dropped, since callers write the original
// text into the generated code.
bool ReadsAsInteger(const std::string &text) {
  int64_t value;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The character check comes before strtod because strtod also takes leading spaces, hexadecimal,
// "inf" and "nan". The end check then rejects what has the right characters in the wrong form:
// "1.2.3" stops at the second point, and "+" converts nothing.
bool ReadsAsFloat(const std::string &text) {
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
    return false;
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

} // namespace

// Without a unit the answer is false, so the table rules apply.
bool TTableQueryCodeGenerator::IsQuery() const { return Unit() && Unit()->GetItemKind() == uint8_t(TUnitItemKind::Query); }

// Finds a stored column by its source name, ignoring case, and gives null if there is none. The
// pointer leads into the column list, so it holds only while that list is unchanged.
const TInlineColumn *TTableQueryCodeGenerator::SystemColumn(std::string_view name) const {
  for (const TInlineColumn &column : Data().Columns)
    if (!column.Expression && rtl::SameText(column.SourceColumn, name))
      return &column;
  return nullptr;
}

// Returns positions in Data().Columns, in ascending order. Bind compares them with its own column
// index and Initialize uses them to reach SQLName, so they must keep referring to the unfiltered
// list.
std::vector<size_t> TTableQueryCodeGenerator::KeyFields() const {
  std::vector<size_t> keys;
  const std::vector<TInlineColumn> &columns = Data().Columns;
  if (IsQuery()) {
    // The columns form the outer loop, so the keys come out in column order: key names B, A over
    // columns A, B give 0, 1. A key name that matches no column adds nothing.
    for (size_t i = 0; i < columns.size(); ++i)
      for (const std::string &key : Data().KeyFields)
        if (rtl::SameText(columns[i].Name, key))
          keys.push_back(i);
    return keys;
  }
  // With system columns kept, BRN$GUID alone is the key and any primary key is ignored. Only if
  // that column is absent does the search go on to the primary key columns below.
  if (Data().KeepsSystemColumns)
    for (size_t i = 0; i < columns.size(); ++i)
      if (!columns[i].Expression && rtl::SameText(columns[i].SourceColumn, "BRN$GUID"))
        return {i};
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].PrimaryKey && !columns[i].Expression)
      keys.push_back(i);
  return keys;
}

// Reads a switch from the attributes of the unit's provider class. The fallback serves when the
// class or the attribute is missing; a present attribute is true unless it says "false" in any
// case, so even an empty value counts as true. The unit must exist.
bool TTableQueryCodeGenerator::ProviderAttribute(std::string_view name, bool fallback) const {
  const TClassDeclaration *provider = FindClass(Unit()->GetName() + "Provider");
  std::string value;
  if (!provider || !provider->GetAttribute(name, value))
    return fallback;
  return !rtl::SameText(value, "false");
}

// A browser-side project always uses the one fixed unit. On the server side only a query with an
// SQL model writes a list, made of the tables it reads from.
void TTableQueryCodeGenerator::WriteUsesSource() {
  if (!Programme())
    return;
  if (!Programme()->IsServerSide()) {
    WriteUses({"SystemWebmethod"});
    return;
  }
  if (!IsQuery() || !Data().HasSQLModel)
    return;
  std::vector<std::string> names;
  const std::string own = Unit()->GetName();
  for (const std::string &table : Data().SourceTables) {
    // The unit must not use itself, and a source table may be named with or without quotes, so
    // both forms of the own name are compared.
    if (rtl::SameText(table, own) || rtl::SameText(table, Quoted(own)))
      continue;
    // The list holds quoted names, so the comparison is made on the quoted form. Tables that
    // differ only in case, such as Orders and ORDERS, are listed once, in the first spelling.
    bool seen = false;
    for (const std::string &name : names)
      seen = seen || rtl::SameText(name, Quoted(table));
    if (!seen)
      names.push_back(Quoted(table));
  }
  WriteUses(names);
}

// Writes the record class, then the page type, then the web methods, in that order because each
// names the one before it. The bodies come from WriteServerImplementation, which is reached under
// the same conditions: a programme, a server side and an SQL model.
void TTableQueryCodeGenerator::WriteDeclarationsSource() {
  if (!Programme() || !Programme()->IsServerSide() || !Data().HasSQLModel)
    return;
  const std::string t = Unit()->GetName();
  const std::string record = Quoted(t + "Record");
  WriteLn("Type");
  WriteLn(record + "= Class(TDBRecord)");
  WriteLn("  Published");
  for (const TInlineColumn &column : Data().Columns) {
    const int kind = KindOf(column);
    std::string attribute;
    bool hasAttribute = false;
    // Expressions have no stored default, and trigger defaults are left out, so neither gets the
    // attribute.
    if (!column.Expression && column.HasDefault && !IsTriggerDefault(column)) {
      hasAttribute = true;
      // The generating function has to fit the kind to become {autogen}, the same mark
      // AfterConstruction assigns to kinds 15 and 26. GenerateGUID() on a kind 26 column does not
      // fit and is written as plain text by the last test.
      if ((kind == 15 && rtl::SameText(column.Default, "GenerateGUID()")) ||
          (kind == 26 && rtl::SameText(column.Default, "GenerateGUIDEx()")))
        attribute = "DBFieldDefaultValue={autogen}";
      else if (kind == 0 && (column.Default == "0" || column.Default == "1"))
        attribute = std::string("DBFieldDefaultValue=") + (column.Default == "1" ? "true" : "false");
      else if (column.Default.find('\'') == std::string::npos)
        attribute = "DBFieldDefaultValue=" + column.Default;
      else {
        // A default that contains an apostrophe is not carried over: the attribute keeps an empty
        // value and a warning names the field.
        attribute = "DBFieldDefaultValue=";
        ReportWarning(MakeDiagnostic<TGeneratorError>("Warning: field \"" + column.Name +
                                                          "\" default value was ignored.",
                                                      TargetServer, t, TSourcePosition()));
      }
    }
    // Kind 3 is declared as Integer here, while TypeName still answers SmallInt for it, which
    // gives Load and Bind the accessor .AsSmallInt.
    WriteLn("    " + FieldName(column) + " : " + (kind == 3 ? std::string("Integer") : TypeName(column)) +
            "; ['DBField=true'" + (hasAttribute ? ", " + PascalLiteral(attribute) : std::string()) + "];");
  }
  // WriteServerImplementation writes the bodies of these overrides, so a changed signature has to
  // be changed there as well.
  WriteLn("    Procedure AfterConstruction; Override;");
  WriteLn("  Public");
  WriteLn("    Function BravelGUID : String; override;");
  WriteLn("    Function BravelLMTS : TDateTime; override;");
  WriteLn("    Procedure Load(DBProvider : TDBProvider; Recordset : TAnyDBRecordset); override;");
  WriteLn("    Procedure Bind(DBProvider : TDBProvider; Recordset : TAnyDBRecordset; Operation : TDBOperation); "
          "override;");
  WriteLn("End;");
  WriteLn("");
  const std::string page = Quoted(t + "Page");
  WriteLn(page + " = List of " + record + ";");
  const std::string providerName = t + "Provider";
  // The provider's methods are added to its class by name instead of being written as text. Their
  // parameters have to agree with the Create and Initialize bodies in WriteServerImplementation.
  TFunctionHeader *create = AddMethod(providerName, "Create", 0, {}, 0);
  AddParameter(create, "SoapServer", 0, "Pointer");
  AddParameter(create, "DataPage", 0, "Pointer");
  AddMethod(providerName, "Initialize", 2, {}, fdOverride);
  WriteLn("");
  // The web methods work through the provider, so without its class none are declared.
  // WriteServerImplementation stops at the same test, which keeps declarations and bodies paired.
  if (!FindClass(providerName))
    return;
  // One attribute of the provider decides whether both web methods are published; when it is
  // absent they are.
  const std::string closing = ProviderAttribute("WSPublished", true) ? "End; ['WSPublished=true'];"
                                                                     : "End; ['WSPublished=false'];";
  // A missing WSRead counts as true. The implementation repeats this test, and the one for
  // WSWrite, and must agree with it: a method declared here needs its Execute body there.
  if (ProviderAttribute("WSRead", true)) {
    WriteLn(Quoted("Get" + t) + " = Class(WebMethod)");
    // The page travels out of the reading method and into the updating one. The field names
    // matter, because the generated Execute bodies refer to DataPage, SQLFilter, Parameters,
    // StartingOffset, PageSize, RecordCount and ForceSubmit.
    WriteLn("    DataPage       : " + page + "; ['WSPublished=true','WSFieldKind=Out'];");
    WriteLn("    SQLFilter      : String;  ['WSPublished=true','WSFieldKind=in'];");
    WriteLn("    Parameters     : String;  ['WSPublished=true','WSFieldKind=in'];");
    WriteLn("    StartingOffset : Integer; ['WSPublished=true','WSFieldKind=in'];");
    WriteLn("    PageSize       : Integer; ['WSPublished=true','WSFieldKind=in'];");
    WriteLn("    RecordCount    : Integer; ['WSPublished=true','WSFieldKind=out'];");
    WriteLn("    Procedure Execute; Override;");
    WriteLn(closing);
  }
  if (ProviderAttribute("WSWrite", true)) {
    WriteLn(Quoted("Update" + t) + " = Class(WebMethod)");
    WriteLn("    DataPage   : " + page + "; ['WSPublished=true','WSFieldKind=In'];");
    WriteLn("    ForceSubmit: Boolean; ['WSPublished=true'];");
    WriteLn("    Procedure Execute; Override;");
    WriteLn(closing);
  }
}

// The server side gets the method bodies, and nothing at all when there is no SQL model. The
// browser side gets a fixed block of types that does not depend on the columns.
void TTableQueryCodeGenerator::WriteImplementationSource() {
  if (!Programme())
    return;
  if (Programme()->IsServerSide()) {
    if (Data().HasSQLModel)
      WriteServerImplementation();
    return;
  }
  for (const char *line :
       {"Type", "  Integer=Primitive", "  String=Primitive", "  Single=Primitive", "  Double=Primitive",
        "  Boolean=Primitive", "  TDate=Primitive", "  TTime=Primitive", "  TDateTime=Primitive",
        "    TDBObjectStatus=(dbsModified,dbsDeleted,dbsNew,dbsUnChanged);",
        "    TDBObjectUpdateStatus=(dusUnchanged,dusModifiedByOthers,dusDeletedByOthers);", "    TDBObject=Class",
        "        Status      : TDBObjectStatus;", "        UpdateStatus: TDBObjectUpdateStatus;",
        "    End; ['Serializable=True'];"})
    WriteLn(line);
}

// Writes the record's methods first, then the provider's, then the web methods that create the
// provider. WriteImplementationSource has already checked the programme, the server side and the
// SQL model; none of these is tested again here.
void TTableQueryCodeGenerator::WriteServerImplementation() {
  const std::string t = Unit()->GetName();
  const std::string record = Quoted(t + "Record");
  const std::string provider = Quoted(t + "Provider");
  const std::vector<TInlineColumn> &columns = Data().Columns;
  // The keys are taken once, so the parameters in Bind, the SQLWhere list and the SQLOrderBy list
  // name the same columns in the same order.
  const std::vector<size_t> keys = KeyFields();
  const bool system = Data().KeepsSystemColumns;
  // This is source text for the generated code, evaluated when that code runs. Load passes it as
  // the target character set and Bind as the source.
  const char *const Recode =
      "BrowserCharSetToDatabaseCharSet(Catalog.VappBrowserCharSet)";

  WriteLn("");
  WriteLn("Procedure " + record + ".AfterConstruction;");
  WriteLn("Begin");
  WriteLn("    Inherited AfterConstruction;");
  for (const TInlineColumn &column : columns) {
    const std::string f = "    " + FieldName(column);
    // Expressions are declared as String, so they start as empty text whatever their stored kind.
    if (column.Expression) {
      WriteLn(f + " := '';");
      continue;
    }
    // No starting value is written, which leaves the field as the inherited AfterConstruction left
    // it.
    if (IsTriggerDefault(column))
      continue;
    const std::string &value = column.Default;
    // A numeric default is written bare into the source, so it is checked first: on a kind 2
    // column "12" gives := 12, while "abc" or a missing default gives := 0.
    switch (KindOf(column)) {
    case 0: WriteLn(f + (value == "1" ? " := True;" : " := False;")); break;
    case 2:
    case 3: WriteLn(f + " := " + (ReadsAsInteger(value) ? value : "0") + ";"); break;
    // Kind 4 is declared as String, so the checked number goes between quotes.
    case 4: WriteLn(f + " := '" + (ReadsAsInteger(value) ? value : "0") + "';"); break;
    case 5:
    case 6:
    case 7:
    case 8: WriteLn(f + " := " + (ReadsAsFloat(value) ? value : "0.0") + ";"); break;
    case 9:
    case 12:
    // Date and time fields start at the current moment, local or UTC by kind; the text of the
    // column's default is not used.
    case 13: WriteLn(f + " := Now;"); break;
    case 10:
    case 11: WriteLn(f + " := UTCNow;"); break;
    case 15:
    // The mark is assigned even if the column has no default. Bind leaves both kinds out of the
    // values it sends.
    case 26: WriteLn(f + " := '{autogen}';"); break;
    case 16: WriteLn(f + " := -1;"); break;
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: WriteLn(f + " := '';"); break;
    case 25: break;
    default:
      // Kinds above 26 get no assignment. What is left for the line below is kinds 1, 14 and 17,
      // with lookups counted as kind 1.
      if (KindOf(column) > 26)
        break;
      WriteLn(f + " := " + (column.HasDefault ? PascalLiteral(value) : std::string("''")) + ";");
      break;
    }
  }
  WriteLn("End;");

  // Both stay null for a query or when system columns are not kept. The two functions are still
  // written, returning an empty text and NilDateTime, because the record class declares them in
  // every case.
  const TInlineColumn *guid = !IsQuery() && system ? SystemColumn("BRN$GUID") : nullptr;
  const TInlineColumn *stamp = !IsQuery() && system ? SystemColumn("BRN$LMTS") : nullptr;
  WriteLn("");
  WriteLn("Function " + record + ".BravelGUID : String;");
  WriteLn("Begin");
  WriteLn(guid ? "Result := " + FieldName(*guid) + ";" : std::string("Result := '';"));
  WriteLn("End;");
  WriteLn("");
  WriteLn("Function " + record + ".BravelLMTS : TDateTime;");
  WriteLn("Begin");
  WriteLn(stamp ? "Result := " + FieldName(*stamp) + ";" : std::string("Result := NilDateTime;"));
  WriteLn("End;");

  WriteLn("");
  WriteLn("Procedure " + record + ".Load(DBProvider : TDBProvider; Recordset : TAnyDBRecordset);");
  WriteLn("Begin");
  // Fields are read by position, with the column's index in Columns. The select statement
  // therefore has to return the columns in this order, expressions included; a column added or
  // left out on one side shifts those after it.
  for (size_t i = 0; i < columns.size(); ++i) {
    const TInlineColumn &column = columns[i];
    const std::string f = FieldName(column);
    const std::string at = "Recordset.Fields[" + std::to_string(i) + "]";
    const int kind = KindOf(column);
    if (column.Expression) {
      WriteLn("    " + f + " := ChangeEncoding(" + at +
              ".AsString, DBProvider.DBServiceConnection.ServiceConnector.DBCharset, " + Recode + ");");
    } else if (kind == 1 || kind == 17) {
      // Text is recoded from the database's character set to the browser's. Lookups come this way
      // too, because KindOf counts them as kind 1.
      WriteLn("    " + f + " := ChangeEncoding(" + at + ".As" + TypeName(column) +
              ",DBProvider.DBServiceConnection.ServiceConnector.DBCharset," + Recode + ");");
    } else if (kind == 5) {
      // Kind 5 is declared as Single but read through AsFloat, so the suffix from TypeName is not
      // used.
      WriteLn("    " + f + " := " + at + ".AsFloat;");
    } else if (kind >= 9 && kind <= 13) {
      // A null date is turned into NilDateTime, and Bind turns that value back into null. Both
      // sides must keep the same mark, or an empty date would be stored as a real one.
      WriteLn("    If " + at + ".IsNull Then");
      WriteLn("        " + f + " := NilDateTime");
      WriteLn("    Else");
      WriteLn("        " + f + " := " + at + (kind == 9 ? ".AsDate;" : ".AsDateTime;"));
    } else if (kind == 14) {
      WriteLn("    " + f + " := " + at + ".AsString;");
    } else if (kind >= 18 && kind <= 24) {
      // This is the one branch that finds the field by its source name and not by its position.
      // The record holds the returned text, and Bind does not send these kinds back.
      WriteLn("    " + f + " := GetBlobFieldAsBravelURL(Recordset," + PascalLiteral(column.SourceColumn) + ",False);");
    } else if (kind == 26 || kind == 27) {
      // A GUID column holds the GUID's 16 bytes: the page carries its text.
      WriteLn("    " + f + " := GUIDColumnText(" + at + ");");
    } else {
      WriteLn("    " + f + " := " + at + ".As" + TypeName(column) + ";");
    }
  }
  WriteLn("End;");

  WriteLn("");
  WriteLn("Procedure " + record +
          ".Bind(DBProvider : TDBProvider; Recordset : TAnyDBRecordset; Operation : TDBOperation); override;");
  WriteLn("Begin");
  // Update and delete find the row through parameters named after the key's SQLName with "_K"
  // added: SQLName ID gives ID_K. The new values use the separate names P0, P1 and so on, so the
  // old key and a new value never share a parameter.
  WriteLn("    If Operation In [soUpdate, soDelete] Then");
  WriteLn("    Begin");
  for (size_t key : keys) {
    const TInlineColumn &column = columns[key];
    const int kind = KindOf(column);
    std::string setter;
    // An empty setter means that the general assignment below is not used: kinds 26 and 27 have
    // their own form, and a key of kinds 18 to 24 is not bound at all.
    switch (kind) {
    case 2:
    case 3:
    case 16: setter = ".AsInteger := "; break;
    case 4:
    case 14:
    case 15: setter = ".AsString := "; break;
    case 26:
    case 27: break;
    case 5:
    case 6:
    case 7: setter = ".AsFloat := "; break;
    case 9: setter = ".ASDate := "; break;
    case 10:
    case 12: setter = ".AsDateTime := "; break;
    case 11:
    case 13: setter = ".AsTime := "; break;
    default: setter = kind >= 18 && kind <= 24 ? std::string() : ".As" + TypeName(column) + " := "; break;
    }
    // The record carries the GUID as text while the column holds bytes, so the value is converted
    // back, the reverse of GUIDColumnText in Load.
    if (kind == 26 || kind == 27)
      WriteLn("        Recordset.ParamByName(" + PascalLiteral(column.SQLName + "_K") + ").AsString := GUIDTextToBytes(" +
              FieldName(column) + ");");
    else if (!setter.empty())
      WriteLn("        Recordset.ParamByName(" + PascalLiteral(column.SQLName + "_K") + ")" + setter +
              FieldName(column) + ";");
  }
  WriteLn("    End;");
  // A delete needs nothing but the keys. The exit has to stand after the key block and before the
  // values.
  WriteLn("    If Operation = soDelete Then Exit;");
  WriteLn("");
  // The parameter number is the index in the full column list, so skipped columns leave gaps: with
  // an expression at index 1, the parameters are P0 and P2. The SQL text has to number them in the
  // same way.
  for (size_t i = 0; i < columns.size(); ++i) {
    const TInlineColumn &column = columns[i];
    // Expressions have no column to store into, and BRN$ columns are not written from the record
    // while system columns are kept.
    if (column.Expression || (system && rtl::SameText(column.Name.substr(0, 4), "BRN$")))
      continue;
    bool isKey = false;
    for (size_t key : keys)
      isKey = isKey || key == i;
    // Without system columns a key is set on insert only, so an update leaves it as it was. With
    // system columns the guard is dropped and a primary key column is sent on update as well.
    const std::string prefix = isKey && !system ? "If Operation = soInsert Then " : "";
    const std::string parameter = "Recordset.ParamByName('P" + std::to_string(i) + "')";
    const std::string f = FieldName(column);
    const int kind = KindOf(column);
    if (column.Lookup) {
      // Lookups must be handled before the kind tests, since KindOf would send them to the text
      // branch and the whole display text would be stored in place of the key.
      WriteLn("    " + prefix + parameter + ".AsString := ExtractKeyFromRelationshipFieldValue(" + f + ");");
    } else if (kind == 1 || kind == 17) {
      // The character sets stand in the opposite order to Load: from the browser's to the
      // database's.
      WriteLn("    " + prefix + parameter + ".As" + TypeName(column) + " := ChangeEncoding(" + f + "," + Recode +
              ",DBProvider.DBServiceConnection.ServiceConnector.DBCharset);");
    } else if (kind == 5) {
      WriteLn("    " + prefix + parameter + ".AsFloat    := " + f + ";");
    } else if (kind >= 9 && kind <= 13) {
      WriteLn("    If " + f + " = NilDateTime Then");
      WriteLn("    Begin");
      // The insert guard sits inside a Begin and End block on purpose. Placed directly after the
      // outer Then, its If would capture the Else that belongs to the NilDateTime test.
      WriteLn("        " + prefix + parameter + ".IsNull := True;");
      WriteLn("    End");
      WriteLn("    Else");
      WriteLn("    Begin");
      WriteLn("        " + prefix + parameter + (kind == 9 ? ".AsDate := " : ".AsDateTime := ") + f + ";");
      WriteLn("    End;");
    } else if (kind == 14) {
      WriteLn("    " + prefix + parameter + ".AsString   := " + f + ";");
    } else if (kind == 15 || kind == 16 || kind == 26 || (kind >= 18 && kind <= 24)) {
      // These kinds get no value parameter, so the generated Bind does not touch a P number for
      // them. Kind 27 is not among them and is sent as bytes by the next branch.
      continue;
    } else if (kind == 27) {
      WriteLn("    " + prefix + parameter + ".AsString := GUIDTextToBytes(" + f + ");");
    } else {
      WriteLn("    " + prefix + parameter + ".As" + TypeName(column) + " := " + f + ";");
    }
  }
  WriteLn("End;");

  WriteLn("");
  WriteLn("Constructor " + provider + ".Create(SoapServer : Pointer; DataPage : Pointer);");
  WriteLn("Begin");
  // The inherited constructor receives the record class, the unit's name and the page; Initialize
  // follows it and fills the provider's SQL lists and event handlers.
  WriteLn("    Inherited Create(SoapServer," + record + "," + PascalLiteral(t) + ",DataPage);");
  WriteLn("    Initialize;");
  WriteLn("End;");

  WriteLn("");
  WriteLn("Procedure " + provider + ".Initialize;");
  WriteLn("Begin");
  WriteLn("    Inherited Initialize;");
  // One condition per key column, matching the "_K" parameters that Bind fills from the same key
  // list.
  for (size_t key : keys)
    WriteLn("    SQLWhere.Add(" + PascalLiteral(columns[key].SQLName) + ");");
  if (!Data().Design.empty()) {
    std::unique_ptr<TDesignNode> design;
    try {
      // The design is still null after a failed read, which the loop covers by taking every
      // handler as empty.
      design = ReadDesign(Data().Design, t);
    } catch (const std::exception &failure) {
      ReportGeneratorError("The design of " + t + " cannot be read: " + failure.what());
    }
    for (const char *event : {"OnBeforeGetData", "OnAfterGetData", "OnBeforeUpdateData", "OnAfterUpdateData",
                              "OnUpdateError", "OnLoadData", "OnSaveData"}) {
      const std::string handler = design ? design->GetAttributeText(event) : std::string();
      if (handler.empty())
        continue;
      // The handler's text goes into the generated source as it stands, so only a plain identifier
      // is accepted; anything else is reported and not written.
      if (IsPlainIdentifier(handler))
        WriteLn(std::string(event) + " := " + handler + ";");
      else
        ReportGeneratorError("The handler \"" + handler + "\" of " + t + "." + event + " is not a method name");
    }
  }
  // The reading web method takes pages by offset and size, which needs a row order. Tables get
  // BRN$CTS when system columns are kept and that column exists, otherwise their keys; for a query
  // no order is added.
  if (!IsQuery()) {
    if (system && SystemColumn("BRN$CTS"))
      WriteLn("    SQLOrderBy.Add('BRN$CTS');");
    else
      for (size_t key : keys)
        WriteLn("    SQLOrderBy.Add(" + PascalLiteral(columns[key].SQLName) + ");");
  }
  WriteLn("End;");

  // Matches the test in WriteDeclarationsSource: no provider class, no web methods to implement.
  if (!FindClass(t + "Provider"))
    return;
  WriteLn("");
  // Both web methods have the same body apart from the call: create the provider on the page, run
  // the call, free it. The name is joined to the unit's name exactly as in the declarations, so
  // Get and a unit Orders give GetOrders.
  const auto webMethod = [&](const std::string &name, const char *call) {
    WriteLn("Procedure " + Quoted(name + t) + ".Execute;");
    WriteLn("Var");
    WriteLn("    Provider : " + provider + ";");
    WriteLn("Begin");
    WriteLn("    Provider := " + provider + ".Create(HTTPServer,DataPage);");
    // Only the reading method declares SQLFilter and Parameters, so in the updating one these
    // lines would name fields that do not exist. They must precede the Load call, which works with
    // what they set.
    if (name == "Get") {
      // The filter and parameters reach the provider as values; its filter
      // check binds them, never pasting them into SQL.
      WriteLn("    Provider.SQLFilter  := SQLFilter;");
      WriteLn("    Provider.Parameters := Parameters;");
    }
    WriteLn(std::string("    Provider.") + call + ";");
    WriteLn("    Provider.Free;");
    WriteLn("End;");
    WriteLn("");
  };
  if (ProviderAttribute("WSRead", true))
    webMethod("Get", "Load(StartingOffset,PageSize,RecordCount)");
  if (ProviderAttribute("WSWrite", true))
    webMethod("Update", "Update(ForceSubmit)");
}

} // namespace bravel::compiler::codegen
