// The SQL reader.
#include "dbdesign/SQLReader.h"

#include <filesystem>

#include "compiler/frontend/Token.h"
#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/query/QueryServices.h"
#include "dbdesign/Messages.h"
#include "foundation/BRClasses.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using compiler::frontend::KindBit;
using compiler::frontend::TToken;
using compiler::frontend::TTokenKind;
using namespace query;

// ---------------------------------------------------------------------------
// TSQLSyntax

TSQLSyntax::TSQLSyntax(std::string reservedWordsFile) : TBravelSyntax(std::move(reservedWordsFile)) {
  // These values hold while there is no database driver. SetDatabase replaces the quote marks and
  // name brackets but leaves the comment marks as set here.
  FLanguage = compiler::frontend::TLanguage::Pascal;
  FStringQuote = '\'';
  FSecondStringQuote = '"';
  FThirdStringQuote = 0;
  FEscapeOpen = "[";
  FEscapeClose = "]";
  FLineComment = "--";
  FDocCommentMarker.clear();
  FSecondCommentMarker.clear();
  FHasStatementSeparators = 0;
}

void TSQLSyntax::SetDatabase(TDatabase *database) {
  FDatabase = database;
  // Without a driver the constructor's marks stay in force, so text can be parsed with no database
  // at all.
  if (!database || !database->Driver())
    return;
  database::TSQLSyntax quotes;
  database->GetSQLSyntax(quotes);
  FStringQuote = quotes.StringQuote1;
  FSecondStringQuote = quotes.StringQuote2;
  FThirdStringQuote = quotes.StringQuote3;
  FEscapeOpen = quotes.IdentifierOpen;
  FEscapeClose = quotes.IdentifierClose;
  FEscapeOpen2 = quotes.AltIdentifierOpen;
  FEscapeClose2 = quotes.AltIdentifierClose;
}

void TSQLSyntax::FillSymbols(foundation::TBRStringList &list) const {
  // ReadOperator compares whole tokens, so two-character operators such as <=, <> and || have to
  // be symbols of their own.
  for (const char *symbol : {" ", "'", "(", ")", "*", "+", "&", ",", "-", ".", "/", ";", "<", "=", ">", "[", "]",
                             "<=", ">=", "||", "<>", "!=", ":", "?"})
    list.Add(symbol);
}

// IsReservedAt accepts only tokens marked as reserved, so clauses such as GROUP BY and ORDER BY
// and the NOT LIKE operators depend on the word list.
void TSQLSyntax::FillReservedWords(foundation::TBRStringList &list) const {
  const std::string fileName = ReservedFile();
  std::error_code error;
  // The error code form does not throw: a file that is absent or cannot be examined adds no words.
  if (!std::filesystem::is_regular_file(fileName, error))
    return;
  rtl::TStringList lines;
  lines.LoadFromFile(fileName);
  int first = 0;
  while (first < lines.Count() && !rtl::SameText(rtl::Trim(lines.Get(first)), "[FirebirdReserved]"))
    ++first;
  // Without the section, the words before the first section.
  first = first < lines.Count() ? first + 1 : 0;
  for (int i = first; i < lines.Count(); ++i) {
    const std::string line = rtl::Trim(lines.Get(i));
    if (!line.empty() && line[0] == '[')
      break;
    if (!line.empty())
      list.Add(rtl::LowerCase(line));
  }
}

// ---------------------------------------------------------------------------
// TSQLParser

namespace {

TSQLSyntax *MadeSyntax(std::unique_ptr<TSQLSyntax> &holder, TDatabase *database) {
  holder = std::make_unique<TSQLSyntax>();
  holder->SetDatabase(database);
  return holder.get();
}

} // namespace

// The comma expression first puts a syntax set up for the database into FOwnedSyntax and then
// hands the raw pointer to the base, so the quoting rules are in place before any text is read.
TSQLParser::TSQLParser(const std::string &text, TDatabase *database)
    : TSimpleParser((MadeSyntax(FOwnedSyntax, database), FOwnedSyntax.get())) {
  // Turns each parser error into a TSQLError, with 1 added to the line and the column passed as it
  // is. An error at the end of the text is reported as incomplete SQL, whatever the parser's own
  // message says. It is set before SetSource, so errors raised while the text is loaded also pass
  // through it.
  OnError = [this](std::unique_ptr<compiler::frontend::TParserError> error) {
    const TToken *token = CurrentToken();
    if (error->IsEndOfFile() || (token && token->Kind == TTokenKind::EndOfFile))
      throw TSQLError(GetEndOfFileMessage(), error->Position().Line + 1, error->Position().StartColumn);
    throw TSQLError(error->Message(), error->Position().Line + 1, error->Position().StartColumn);
  };
  // The text goes through a scratch stream as one block of lines.
  foundation::TBRMemoryStream *stream = foundation::StreamCache().AcquireStream();
  // The stream goes back to the cache on both paths; without the catch an error from SetSource
  // would keep it out.
  try {
    stream->Write(text.data(), int32_t(text.size()));
    stream->SetPosition(0);
    SetSource("SQL", *stream);
  } catch (...) {
    foundation::StreamCache().ReleaseStream(stream);
    throw;
  }
  foundation::StreamCache().ReleaseStream(stream);
}

std::string TSQLParser::GetEndOfFileMessage() const { return msg::IncompleteSQL; }

// ---------------------------------------------------------------------------
// The loader

namespace {

// The stored queries being expanded on this thread, innermost last.
thread_local std::vector<std::string> *QueryChain = nullptr;

constexpr compiler::frontend::TTokenKindSet IdentifierKind = KindBit(TTokenKind::Identifier);
constexpr compiler::frontend::TTokenKindSet NumberPartKinds =
    KindBit(TTokenKind::Identifier) | KindBit(TTokenKind::Number);

// A recursive descent reader over one text. The Read methods look ahead with IsNext or PeekKind,
// consume with Take, Expect or ExpectKind and return nodes that the caller owns; errors leave as
// exceptions. ReadExpression calls itself through the precedence levels 0 to 4, with ReadPrimary
// below them, and ReadStatement comes in again for sub-selects. In column mode, which SetColumn
// switches on before reading, comparisons get the grid column as their left side.
class TSQLSelectLoader : public foundation::TBRObject {
public:
  TSQLSelectLoader(TDatabase *database, const std::string &text) : FParser(text, database), FDatabase(database) {
    // The first loader on the thread makes the chain and later deletes it. A loader made while
    // that one lives, as ColumnExpression does, finds the chain and leaves it alone, so names
    // noted further out stay visible further in.
    if (!QueryChain) {
      QueryChain = new std::vector<std::string>();
      FOwnsChain = true;
    }
  }
  ~TSQLSelectLoader() override {
    if (FOwnsChain) {
      delete QueryChain;
      QueryChain = nullptr;
    }
  }

  const std::vector<TSQLWarning> &Warnings() const { return FWarnings; }

  void SetColumn(const std::string &column) {
    FColumnText = column;
    FColumnMode = true;
  }

  std::unique_ptr<TSQLAbstractSelect> ReadStatement(TSQLObject *owner);
  std::unique_ptr<TSQLExpression> ReadExpression(int level, TSQLObject *owner);

  // The check after a lone expression: the end, ASC or DESC.
  void CheckExpressionEnd() {
    std::string text;
    const TTokenKind kind = FParser.PeekTokenKind(1, text);
    if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None || IsNext("asc") || IsNext("desc"))
      return;
    // In "a b" the b is left over: two operands with no operator between them.
    throw LocatedError(msg::OperandWithoutOperator);
  }

private:
  // Token tests and reads.
  bool IsNext(const char *text) { return FParser.IsNextToken(text, false); }
  // A context variable of the database (USER, CURRENT_DATE ...), unquoted
  // and neither called nor qualified: written as it stands, never a column
  // or a parameter.
  bool IsContextVariableNext() {
    static const char *const Variables[] = {"USER",         "CURRENT_USER",        "CURRENT_ROLE",
                                            "CURRENT_DATE", "CURRENT_TIME",        "CURRENT_TIMESTAMP",
                                            "LOCALTIME",    "LOCALTIMESTAMP",      "CURRENT_CONNECTION",
                                            "CURRENT_TRANSACTION"};
    std::string text, after;
    bool escaped = false;
    const TTokenKind kind = FParser.PeekToken(1, text, escaped);
    if (escaped || (kind != TTokenKind::Identifier && kind != TTokenKind::ReservedWord))
      return false;
    bool known = false;
    for (const char *variable : Variables)
      known = known || rtl::SameText(text, variable);
    if (!known)
      return false;
    FParser.PeekTokenKind(2, after);
    return after != "(" && after != ".";
  }
  // Looks at an offset without consuming, so two-word forms such as GROUP BY are known before
  // either word is taken.
  bool IsReservedAt(int offset, const char *word) {
    std::string text;
    return FParser.PeekTokenKind(offset, text) == TTokenKind::ReservedWord && rtl::SameText(text, word);
  }
  TTokenKind PeekKind(std::string &text) { return FParser.PeekTokenKind(1, text); }
  // The returned token also works as a true value in the loops on IsNext(",") && Take(), which
  // consume the comma and go on.
  TToken *Take() {
    FParser.NextToken();
    return FParser.CurrentToken();
  }
  void Expect(const std::string &text) {
    std::string out;
    FParser.ExpectText(out, {text}, 0);
  }
  std::string ExpectKind(compiler::frontend::TTokenKindSet kinds) {
    std::string out;
    FParser.ExpectKind(out, kinds);
    return out;
  }
  // The position is that of the last token taken, not of the one ahead. Code that wants to point
  // at the next token calls Take first.
  TSQLError LocatedError(const char *message) {
    const TToken *token = FParser.CurrentToken();
    return token ? TSQLError(message, token->Position.Line + 1, token->Position.StartColumn)
                 : TSQLError(message, 1, 0);
  }
  TSQLSourceToken CurrentSourceToken() {
    const TToken *token = FParser.CurrentToken();
    return token ? TSQLSourceToken{token->Text, token->Position.Line + 1, token->Position.StartColumn}
                 : TSQLSourceToken{};
  }
  template <class T> std::unique_ptr<T> Made(TSQLObject *owner) {
    auto object = std::make_unique<T>();
    object->Owner = owner;
    object->Database = FDatabase;
    return object;
  }

  void ReadFieldList(TSQLOrdinarySelect &select);
  void ReadSourceList(TSQLOrdinarySelect &select);
  void ReadAlias(TSQLAbstractTable &source);
  std::unique_ptr<TSQLAbstractTable> ReadSource(TSQLObject *owner);
  std::unique_ptr<TSQLAbstractTable> ReadJoinChain(TSQLObject *owner);
  std::unique_ptr<TSQLAbstractTable> ReadJoinOperand(TSQLObject *owner);
  std::unique_ptr<TSQLAbstractTable> ReadTableReference(TSQLObject *owner);
  std::unique_ptr<TSQLAbstractTable> ReadQueryReference(TSQLObject *owner, const std::string &sql, int queryKind);
  std::unique_ptr<TSQLReference> ReadLinkOperand(TSQLObject *owner);
  std::unique_ptr<TSQLExpression> ReadPrimary(TSQLObject *owner);
  std::unique_ptr<TSQLReference> ReadNumber(TSQLObject *owner);
  std::unique_ptr<TSQLReference> ReadName(TSQLObject *owner);
  int ReadOperator(int level);
  bool StartsWithComparison();
  std::unique_ptr<TSQLExpression> ColumnExpression(TSQLObject *owner);
  // The table name just read, when it is unquoted and the database would
  // read it in another case than the model writes it.
  void NoteUnquotedName(const std::string &name);

  TSQLParser FParser;
  std::vector<TSQLWarning> FWarnings;
  std::vector<std::string> FNotedNames;
  TDatabase *FDatabase;
  bool FOwnsChain = false;
  bool FColumnMode = false;
  std::string FColumnText;
  // Column mode is off inside parentheses, argument lists and sub-selects.
  int FColumnOff = 0;
  int FDepth = 0;
  // Reading from level 0 adds 5 to the depth for each nesting: 199 parentheses inside one another
  // reach 5 * 200 = 1000 and pass, the 200th throws.
  static constexpr int MaxDepth = 1000;
};

// Counting back in the destructor keeps the depth right when an exception leaves a Read method.
struct TDepth {
  explicit TDepth(int &counter) : Counter(counter) { ++Counter; }
  ~TDepth() { --Counter; }
  int &Counter;
};

// A counter and not a flag, because calls and parentheses nest: leaving the inner one must not
// switch column mode on again inside the outer one.
struct TColumnOff {
  explicit TColumnOff(int &counter) : Counter(counter) { ++Counter; }
  ~TColumnOff() { --Counter; }
  int &Counter;
};

// Reads a select or a union, for the whole text as well as for a sub-select and a select in FROM.
// The order of the clauses is fixed: fields, FROM, WHERE, GROUP BY with HAVING, then ORDER BY for
// the whole result.
std::unique_ptr<TSQLAbstractSelect> TSQLSelectLoader::ReadStatement(TSQLObject *owner) {
  TColumnOff off(FColumnOff);
  bool opened = false;
  if (IsNext("(")) {
    Take();
    opened = true;
  }
  // A heading such as "parameters p integer, q char(10);" is checked for its form and passed over;
  // nothing of it is kept.
  if (IsNext("parameters")) {
    Take();
    do {
      ExpectKind(IdentifierKind);
      ExpectKind(IdentifierKind);
      if (IsNext("(")) {
        Take();
        ExpectKind(KindBit(TTokenKind::Number));
        Expect(")");
      }
    } while (IsNext(",") && Take());
    if (IsNext(";"))
      Take();
  }
  // The selects before each "union" wait here. If none was put aside, the single select is
  // returned as it is, without a union node around it.
  std::vector<std::unique_ptr<TSQLOrdinarySelect>> aside;
  std::unique_ptr<TSQLOrdinarySelect> select;
  do {
    if (IsNext("union")) {
      aside.push_back(std::move(select));
      Take();
    }
    select = Made<TSQLOrdinarySelect>(owner);
    Expect("select");
    select->SetToken(CurrentSourceToken());
    if (IsNext("distinct") || IsNext("distinctrow")) {
      Take();
      select->Distinct = 1;
    } else if (IsNext("all")) {
      Take();
    }
    ReadFieldList(*select);
    Expect("From");
    ReadSourceList(*select);
    if (IsNext("where")) {
      Take();
      select->Where = ReadExpression(0, select.get());
    }
    if (IsReservedAt(1, "group") && IsReservedAt(2, "by")) {
      Take();
      Take();
      do {
        select->GroupBy.push_back(ReadExpression(0, select.get()));
      } while (IsNext(",") && Take());
      // HAVING is looked for only behind GROUP BY.
      if (IsNext("having")) {
        Take();
        select->Having = ReadExpression(0, select.get());
      }
    }
  } while (IsNext("union"));

  std::unique_ptr<TSQLAbstractSelect> result;
  if (!aside.empty()) {
    auto unionSelect = Made<TSQLUnionSelect>(owner);
    aside.push_back(std::move(select));
    for (auto &member : aside) {
      // The members were made before the union existed and still name the outer owner.
      member->Owner = unionSelect.get();
      unionSelect->Members.push_back(std::move(member));
    }
    result = std::move(unionSelect);
  } else {
    result = std::move(select);
  }
  // Read after the union is put together, so the sort belongs to the joined result and not to its
  // last member.
  if (IsReservedAt(1, "order") && IsReservedAt(2, "by")) {
    Take();
    Take();
    do {
      auto term = Made<TSQLOrderByExpression>(result.get());
      term->SetExpression(ReadExpression(0, term.get()));
      if (IsNext("desc")) {
        Take();
        term->Direction = 1;
      } else if (IsNext("asc")) {
        Take();
      }
      result->OrderBy.push_back(std::move(term));
    } while (IsNext(",") && Take());
  }
  if (IsNext(";"))
    Take();
  // A ")" that this call did not open belongs to the caller, which expects it itself, so a
  // sub-select returns here. On the other ways through, the text has to end.
  if (IsNext(")")) {
    if (!opened)
      return result;
    Take();
  }
  const TToken *next = Take();
  if (next && next->Kind != TTokenKind::EndOfFile)
    throw rtl::Exception(msg::UnknownToken + next->Text);
  return result;
}

void TSQLSelectLoader::ReadFieldList(TSQLOrdinarySelect &select) {
  do {
    auto expression = ReadExpression(0, nullptr);
    std::string alias;
    if (IsNext("as")) {
      Take();
      alias = ExpectKind(IdentifierKind);
    }
    select.AddField(std::move(expression), alias);
  } while (IsNext(",") && Take());
  // An alias without "as" stops here.
  if (!IsNext("from"))
    Expect(",");
}

// After "as" a name must follow. Without it only an identifier is taken, so a reserved word such
// as "where" ends the source without an alias.
void TSQLSelectLoader::ReadAlias(TSQLAbstractTable &source) {
  if (IsNext("as")) {
    Take();
    source.Alias = ExpectKind(IdentifierKind);
    return;
  }
  std::string text;
  if (PeekKind(text) == TTokenKind::Identifier) {
    Take();
    source.Alias = text;
  }
}

// For "from (select ...) x", ReadJoinOperand takes the parenthesis and calls this method again for
// the select; x is read as the alias only after the ")", by the outer call.
std::unique_ptr<TSQLAbstractTable> TSQLSelectLoader::ReadSource(TSQLObject *owner) {
  std::unique_ptr<TSQLAbstractTable> source =
      IsNext("select") ? std::unique_ptr<TSQLAbstractTable>(ReadStatement(owner)) : ReadJoinChain(owner);
  ReadAlias(*source);
  return source;
}

void TSQLSelectLoader::ReadSourceList(TSQLOrdinarySelect &select) {
  do {
    select.AddSource(ReadSource(&select));
  } while (IsNext(",") && Take());
}

// Joins group to the left: a join b on ... join c on ... gives a join whose left source is the
// join of a and b, because each new join takes everything read so far as its left side.
std::unique_ptr<TSQLAbstractTable> TSQLSelectLoader::ReadJoinChain(TSQLObject *owner) {
  std::unique_ptr<TSQLAbstractTable> left = ReadJoinOperand(owner);
  while (true) {
    uint8_t kind;
    if (IsNext("inner") || IsNext("join"))
      kind = jkInner;
    else if (IsNext("left"))
      kind = jkLeft;
    else if (IsNext("right"))
      kind = jkRight;
    else
      break;
    // "left", "right" and "inner" are taken first; a plain "join" has no word before it and counts
    // as inner.
    if (!IsNext("join"))
      Take();
    Expect("join");
    auto join = Made<TSQLJoin>(owner);
    join->SetToken(CurrentSourceToken());
    std::unique_ptr<TSQLAbstractTable> right = ReadJoinOperand(join.get());
    Expect("on");
    // ON is read as equalities joined by AND, each a link with the same join kind: on a.x = b.x
    // and (a.y = b.y) gives two links.
    do {
      const bool parenthesised = IsNext("(");
      if (parenthesised)
        Take();
      auto link = Made<TSQLJoinLink>(join.get());
      link->JoinKind = kind;
      link->Left = ReadLinkOperand(link.get());
      Expect("=");
      link->Right = ReadLinkOperand(link.get());
      if (parenthesised)
        Expect(")");
      join->Links.push_back(std::move(link));
    } while (IsNext("and") && Take());
    // The left side was read before this join existed and names the outer owner.
    left->Owner = join.get();
    right->Owner = join.get();
    join->LeftSource = std::move(left);
    join->RightSource = std::move(right);
    left = std::move(join);
  }
  return left;
}

std::unique_ptr<TSQLAbstractTable> TSQLSelectLoader::ReadJoinOperand(TSQLObject *owner) {
  if (IsNext("(")) {
    Take();
    // Parentheses around sources do not pass through ReadExpression, so they are counted here
    // against the same limit.
    TDepth depth(FDepth);
    if (FDepth > MaxDepth)
      throw LocatedError(msg::NestedTooDeeply);
    std::unique_ptr<TSQLAbstractTable> source = ReadSource(owner);
    Expect(")");
    return source;
  }
  std::string name;
  // The name is only looked at, since the method chosen below consumes it. A query of the project
  // goes before a table of the same name.
  FParser.PeekTokenKind(1, name);
  std::string sql;
  int queryKind = 0;
  if (!name.empty() && QueryServices().FindProjectQuery(name, sql, queryKind))
    return ReadQueryReference(owner, sql, queryKind);
  return ReadTableReference(owner);
}

// The position comes from the current token, so the call must come before the alias is read. A
// name equal to its upper-case form, such as ORDERS, is passed over; Orders gives a warning that
// shows both forms.
void TSQLSelectLoader::NoteUnquotedName(const std::string &name) {
  const TToken *token = FParser.CurrentToken();
  if (!token || token->IsEscaped() || name == "*")
    return;
  const std::string upper = rtl::UpperCase(name);
  if (upper == name)
    return;
  // Once per name.
  for (const std::string &noted : FNotedNames)
    if (noted == name)
      return;
  FNotedNames.push_back(name);
  FWarnings.push_back({rtl::Format(msg::UnquotedNameKeepsCase, name, upper), token->Position.Line + 1,
                       token->Position.StartColumn});
}

std::unique_ptr<TSQLAbstractTable> TSQLSelectLoader::ReadTableReference(TSQLObject *owner) {
  const std::string name = ExpectKind(IdentifierKind);
  auto table = std::make_unique<TSQLTable>(FDatabase, name, owner);
  table->SetToken(CurrentSourceToken());
  table->LoadFields(false);
  // The database holds no table of the name as written (no table lacks
  // columns), which it may well hold as it reads the name unquoted.
  if (FDatabase && table->Definition() && table->Definition()->Fields.empty())
    NoteUnquotedName(name);
  ReadAlias(*table);
  return table;
}

std::unique_ptr<TSQLAbstractTable> TSQLSelectLoader::ReadQueryReference(TSQLObject *owner, const std::string &sql,
                                                                        int queryKind) {
  const std::string name = ExpectKind(IdentifierKind);
  // The chain holds the queries whose SQL is being read at the moment. If A reads from B and B
  // from A, it holds A and B when A comes up again, and the error stops an endless expansion.
  // Using one query twice side by side is no cycle, as its name leaves the chain after each load.
  for (const std::string &loading : *QueryChain)
    if (rtl::SameText(loading, name))
      throw rtl::Exception(msg::CircularQuery + name + "'");
  auto query = std::make_unique<TSQLQuery>(FDatabase, name, owner);
  query->SetToken(CurrentSourceToken());
  QueryChain->push_back(name);
  try {
    query->Load(sql, queryKind == 2);
  } catch (...) {
    // The name must go on failure too, because the chain can belong to an outer loader that lives
    // on.
    QueryChain->pop_back();
    throw;
  }
  QueryChain->pop_back();
  ReadAlias(*query);
  return query;
}

// A side of a join link is a number, a string or a name with an optional argument list, not a free
// expression.
std::unique_ptr<TSQLReference> TSQLSelectLoader::ReadLinkOperand(TSQLObject *owner) {
  std::string text;
  const TTokenKind kind = PeekKind(text);
  if (kind == TTokenKind::Number)
    return ReadNumber(owner);
  if (kind == TTokenKind::String) {
    Take();
    auto reference = owner->NewReference(text, {}, rkString);
    reference->SetToken(CurrentSourceToken());
    return reference;
  }
  return ReadName(owner);
}

// ---------------------------------------------------------------------------
// Expressions

int TSQLSelectLoader::ReadOperator(int level) {
  struct TWord {
    const char *Text;
    uint8_t Kind;
  };
  // Consumes the first word that matches and gives its kind; on -1 nothing has been taken.
  auto takeAny = [this](std::initializer_list<TWord> words) {
    for (const TWord &word : words)
      if (IsNext(word.Text)) {
        Take();
        return int(word.Kind);
      }
    return -1;
  };
  // The levels run from loose to tight: or, and, comparison, sum, product. In a + b * 2 the
  // product is read at level 4 and becomes one operand of the sum at level 3. The result -1 ends
  // the caller's loop.
  switch (level) {
  case 0:
    return takeAny({{"or", opOr}});
  case 1:
    return takeAny({{"and", opAnd}});
  case 2: {
    const int simple = takeAny({{"=", opEqual},
                                {">", opGreater},
                                {"<", opLess},
                                {"<=", opLessEqual},
                                {">=", opGreaterEqual},
                                {"<>", opNotEqual},
                                {"!=", opNotEqual},
                                {"between", opBetween},
                                {"is", opIs},
                                {"like", opLike},
                                {"containing", opContaining}});
    if (simple >= 0)
      return simple;
    if (IsReservedAt(1, "starting") && IsReservedAt(2, "with")) {
      Take();
      Take();
      return opStartingWith;
    }
    // Behind an operand, "not" can only begin NOT LIKE, NOT CONTAINING or NOT STARTING WITH. Once
    // it is taken there is no way back, so any other word is an error. A "not" before an operand
    // is read in ReadPrimary.
    if (!IsReservedAt(1, "not"))
      return -1;
    Take();
    if (IsReservedAt(1, "like")) {
      Take();
      return opNotLike;
    }
    if (IsReservedAt(1, "containing")) {
      Take();
      return opNotContaining;
    }
    if (IsReservedAt(1, "starting")) {
      Take();
      Expect("with");
      return opNotStartingWith;
    }
    throw LocatedError(msg::LikeExpected);
  }
  case 3:
    // Both + and & become opPlus, while || keeps a kind of its own.
    return takeAny({{"+", opPlus}, {"-", opMinus}, {"&", opPlus}, {"||", opConcat}});
  case 4:
    return takeAny({{"*", opMultiply}, {"/", opDivide}});
  default:
    return -1;
  }
}

// Must name the same operators as level 2 of ReadOperator. One left out here would not get the
// column put before it when a criterion begins with it.
bool TSQLSelectLoader::StartsWithComparison() {
  for (const char *text : {"=", ">", "<", "<=", ">=", "<>", "!=", "between", "is", "like", "containing"})
    if (IsNext(text))
      return true;
  if (IsReservedAt(1, "starting"))
    return true;
  return IsReservedAt(1, "not") &&
         (IsReservedAt(2, "like") || IsReservedAt(2, "containing") || IsReservedAt(2, "starting"));
}

// The column text is parsed anew on each call, so each comparison owns its own tree. The new
// loader is not in column mode and so does not put the column into itself.
std::unique_ptr<TSQLExpression> TSQLSelectLoader::ColumnExpression(TSQLObject *owner) {
  TSQLSelectLoader column(FDatabase, FColumnText);
  return column.ReadExpression(3, owner);
}

std::unique_ptr<TSQLExpression> TSQLSelectLoader::ReadExpression(int level, TSQLObject *owner) {
  // Every parenthesis, argument list and sub-select goes five levels down:
  // a bound keeps hostile nesting from exhausting the stack.
  TDepth depth(FDepth);
  if (FDepth > MaxDepth)
    throw LocatedError(msg::NestedTooDeeply);
  auto expression = Made<TSQLExpression>(owner);
  // With column a, the criteria "> 5 or 3" read as a > 5 or a = 3: the first comparison brings its
  // operator and gets a before it, the lone 3 gets both a and "=" further down.
  const bool columnLevel = FColumnMode && FColumnOff == 0 && level == 2;
  while (true) {
    if (columnLevel && StartsWithComparison())
      expression->AddOperand(ColumnExpression(expression.get()));
    else if (level < 4)
      expression->AddOperand(ReadExpression(level + 1, expression.get()));
    else
      expression->AddOperand(ReadPrimary(expression.get()));
    const int op = ReadOperator(level);
    if (op < 0)
      break;
    expression->AddOperator(uint8_t(op));
    // The AND of BETWEEN is taken here, with both bounds read at level 3, so that level 1 does not
    // see it as a conjunction. The result has three operands and the operators opBetween and
    // opAnd.
    if (level == 2 && op == opBetween) {
      expression->AddOperand(ReadExpression(3, expression.get()));
      if (!IsNext("and")) {
        // Moves on to the word found in place of AND, so that the error points at it.
        Take();
        throw LocatedError(msg::AndExpected);
      }
      Take();
      expression->AddOperator(opAnd);
      expression->AddOperand(ReadExpression(3, expression.get()));
      break;
    }
  }
  if (columnLevel && expression->Operands.size() == 1) {
    auto column = ColumnExpression(expression.get());
    column->Owner = expression.get();
    // The value just read is the right side, so column and operator go in at the front. They are
    // inserted directly and not through AddOperand and AddOperator, so the links are set by hand.
    expression->Operands.insert(expression->Operands.begin(), std::move(column));
    auto equal = std::make_unique<TSQLOperator>(opEqual);
    equal->Owner = expression.get();
    equal->Database = FDatabase;
    expression->Operators.insert(expression->Operators.begin(), std::move(equal));
  }
  // A single operand stands for the expression around it.
  if (expression->Operands.size() == 1 && expression->Operands[0]->ObjectKind() == TSQLObjectKind::Expression) {
    // This folds the levels away: a lone 5 read from level 0 goes through five wrappers and comes
    // back as the one expression ReadPrimary made, now owned by the caller's object.
    std::unique_ptr<TSQLExpression> operand(static_cast<TSQLExpression *>(expression->Operands[0].release()));
    operand->Owner = owner;
    return operand;
  }
  return expression;
}

namespace {

// Equal signs cancel out and a single sign stays: for -(-a) the result is sgNone, for -(a) it is
// sgMinus.
uint8_t CombinedSign(uint8_t outer, uint8_t inner) {
  if (outer == sgMinus && inner != sgNot)
    return inner == sgMinus ? sgNone : sgMinus;
  if (outer == sgNot && inner != sgMinus)
    return inner == sgNot ? sgNone : sgNot;
  return inner;
}

} // namespace

std::unique_ptr<TSQLExpression> TSQLSelectLoader::ReadPrimary(TSQLObject *owner) {
  uint8_t sign = sgNone;
  if (IsNext("+")) {
    Take();
  } else if (IsNext("-")) {
    Take();
    sign = sgMinus;
  } else if (IsNext("not") || IsNext("!")) {
    Take();
    sign = sgNot;
  }
  if (IsNext("(")) {
    Take();
    std::unique_ptr<TSQLExpression> inner;
    {
      // Inside parentheses no column is supplied. With column a, the criterion "(5)" is first read
      // as a plain value, and the comparison level around it then makes a = (5).
      TColumnOff off(FColumnOff);
      inner = ReadExpression(0, owner);
    }
    Expect(")");
    inner->Parenthesised = true;
    // The inner expression is used again and not wrapped, so the sign before the parenthesis has
    // to be merged with its own.
    inner->Sign = CombinedSign(sign, inner->Sign);
    return inner;
  }
  auto expression = Made<TSQLExpression>(owner);
  expression->Sign = sign;
  std::string text;
  // Read before any Take, since the branches for null, strings and context variables build their
  // reference from this text.
  const TTokenKind kind = PeekKind(text);
  if (IsNext("null") || IsNext("no")) {
    Take();
    auto reference = expression->NewReference(text, {}, rkIdentifier);
    reference->SetToken(CurrentSourceToken());
    expression->AddOperand(std::move(reference));
  } else if (kind == TTokenKind::Number) {
    expression->AddOperand(ReadNumber(expression.get()));
  } else if (kind == TTokenKind::String) {
    Take();
    auto reference = expression->NewReference(text, {}, rkString);
    reference->SetToken(CurrentSourceToken());
    expression->AddOperand(std::move(reference));
  } else if (IsNext("select")) {
    auto subSelect = Made<TSQLSubSelect>(expression.get());
    subSelect->SetSelect(ReadStatement(subSelect.get()));
    expression->AddOperand(std::move(subSelect));
  } else if (IsNext(":")) {
    Take();
    std::string name = ExpectKind(IdentifierKind);
    // The colon is not kept in the name; the kind rkParameter alone marks the parameter.
    auto reference = expression->NewReference(name, {}, rkParameter);
    reference->SetToken(CurrentSourceToken());
    expression->AddOperand(std::move(reference));
  } else if (IsNext("?")) {
    Take();
    throw LocatedError(msg::UnnamedParameter);
  } else if (IsContextVariableNext()) {
    Take();
    auto reference = expression->NewReference(rtl::UpperCase(text), {}, rkLiteral);
    reference->SetToken(CurrentSourceToken());
    expression->AddOperand(std::move(reference));
  } else if (!IsNext(")")) {
    // Before a ")" nothing is read: the expression stays without operands and the ")" is left for
    // the caller, as in f().
    expression->AddOperand(ReadName(expression.get()));
  }
  return expression;
}

std::unique_ptr<TSQLReference> TSQLSelectLoader::ReadNumber(TSQLObject *owner) {
  std::string text = ExpectKind(NumberPartKinds);
  // Kept from the first part, so the reference is located at the start of the number even when
  // more tokens follow.
  TSQLSourceToken token = CurrentSourceToken();
  if (IsNext(".")) {
    Take();
    text += "." + ExpectKind(NumberPartKinds);
  }
  // A text ending in e still waits for its exponent: "2e" followed by "-" and "3" gives 2e-3.
  // After a leading $ the number is hexadecimal and a last e is a digit.
  if (!text.empty() && text[0] != '$' && (text.back() == 'e' || text.back() == 'E')) {
    if (IsNext("+") || IsNext("-"))
      text += Take()->Text;
    text += ExpectKind(KindBit(TTokenKind::Number));
  }
  auto reference = owner->NewReference(text, {}, rkLiteral);
  reference->SetToken(token);
  return reference;
}

std::unique_ptr<TSQLReference> TSQLSelectLoader::ReadName(TSQLObject *owner) {
  auto part = [this] {
    if (IsNext("*")) {
      Take();
      return std::string("*");
    }
    return ExpectKind(IdentifierKind);
  };
  std::string first = part();
  TSQLSourceToken token = CurrentSourceToken();
  std::string name = first;
  std::string qualifier;
  // A dot splits off one qualifier: T.Name gives T and Name, and T.* gives T and *. Parts joined
  // by "!" stay together in the name, so A!B!C has no qualifier.
  if (first != "*" && IsNext(".")) {
    Take();
    qualifier = first;
    name = part();
  } else if (first != "*" && IsNext("!")) {
    while (IsNext("!")) {
      Take();
      name += "!" + ExpectKind(IdentifierKind);
    }
  }
  auto reference = owner->NewReference(name, qualifier, rkIdentifier);
  reference->SetToken(token);
  if (IsNext("(")) {
    Take();
    // Arguments are values of their own: with column a, the criterion Round(5) becomes a =
    // Round(5) and not Round(a = 5).
    TColumnOff off(FColumnOff);
    do {
      reference->AddArgument(ReadExpression(0, reference.get()));
    } while (IsNext(",") && Take());
    Expect(")");
  }
  return reference;
}

bool IsEmptyText(const std::string &text) { return rtl::Trim(text).empty(); }

} // namespace

// ---------------------------------------------------------------------------
// Entry functions

std::unique_ptr<TSQLAbstractSelect> ParseSQLSelect(TDatabase *database, TSQLObject *owner, const std::string &text) {
  std::vector<TSQLWarning> warnings;
  return ParseSQLSelect(database, owner, text, warnings);
}

std::unique_ptr<TSQLAbstractSelect> ParseSQLSelect(TDatabase *database, TSQLObject *owner, const std::string &text,
                                                   std::vector<TSQLWarning> &warnings) {
  warnings.clear();
  if (IsEmptyText(text))
    return nullptr;
  TSQLSelectLoader loader(database, text);
  auto select = loader.ReadStatement(owner);
  select->Owner = owner;
  // Reached only when the read succeeded; after an exception the caller's list stays empty from
  // the clear above.
  warnings = loader.Warnings();
  return select;
}

std::unique_ptr<TSQLExpression> ParseSQLExpression(TDatabase *database, TSQLObject *owner, const std::string &text,
                                                   int level) {
  // Blank text gives null and no error, so callers must test the result.
  if (IsEmptyText(text))
    return nullptr;
  TSQLSelectLoader loader(database, text);
  // The level sets the loosest operator accepted: 0 takes a whole condition, 2 a comparison, 3 a
  // value. Anything left over is then an error, except an ASC or DESC, which stays unread.
  auto expression = loader.ReadExpression(level, owner);
  loader.CheckExpressionEnd();
  return expression;
}

std::unique_ptr<TSQLExpression> ParseSQLCriteria(TDatabase *database, TSQLObject *owner, const std::string &criteria,
                                                 const std::string &column) {
  if (IsEmptyText(criteria))
    return nullptr;
  TSQLSelectLoader loader(database, criteria);
  // Must come before ReadExpression. For the column T.Price, "Between 1 AND 5" then reads as
  // T.Price between 1 and 5.
  loader.SetColumn(column);
  return loader.ReadExpression(0, owner);
}

} // namespace bravel::dbdesign
