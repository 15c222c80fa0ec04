// The Firebird dependency tree.
#include "database/FBDependency.h"

#include "database/DBFireBird_IBO.h"
#include "database/SQLScript.h"
#include "foundation/BRUtils.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace bravel::database {

// Finds the objects that depend on a given one and writes the statements that drop and re-create
// dependent views. CollectDependents reads the catalog on the driver's transaction and adds a
// child node per hit; children found through the view relations also get ViewDetails, without
// which ScriptRemove and ScriptRestore write nothing. RenameTableInViewSource works on text alone:
// it cuts the source into tokens, picks those that name the table and splices in the new name by
// position.
int FirebirdDependentType(int kind) {
  // Kind 11 is the one whose catalog number differs. Kinds 0 to 10 pass unchanged, and a value
  // outside them, such as 12 or -1, becomes 0.
  if (kind == 11)
    return 15;
  return kind >= 0 && kind <= 10 ? kind : 0;
}

// A view that others depend on is looked up under 0, the number tables have, although as a
// dependent it keeps 1.
int FirebirdDependedOnType(int kind) { return kind == 1 ? 0 : FirebirdDependentType(kind); }

// Reverses FirebirdDependentType: 15 gives 11 again, 1 to 10 stay, and other numbers give 0.
uint8_t KindOfFirebirdType(int type) {
  if (type >= 1 && type <= 10)
    return uint8_t(type);
  return type == 15 ? 11 : 0;
}

namespace {

// Null reads as empty. Trimming removes the blanks that pad fixed-size catalog names, which would
// otherwise end up in comparisons and quoted identifiers.
std::string Text(firebird::TStatement &statement, int column) {
  return statement.IsNull(column) ? std::string() : rtl::Trim(statement.AsString(column));
}

// One significant piece of a view's source: a word (its upper-case
// spelling), a quoted name (its content), a string literal or one symbol.
struct TSourceToken {
  enum TTokenKind : uint8_t { tkWord, tkQuoted, tkString, tkSymbol } Kind;
  // Offsets into the source, End being one past the last character. For quoted tokens they include
  // the quotes, while Name holds the content without them.
  size_t Start, End;
  std::string Name;
};

// Digits count as well, so a number such as 10 also becomes a word token; the rename therefore
// checks the first character itself.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Skips blanks and comments; a comment or quote left open runs to the end.
std::vector<TSourceToken> SourceTokens(const std::string &text) {
  std::vector<TSourceToken> tokens;
  size_t i = 0, n = text.size();
  while (i < n) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      // Without a further line break find returns npos, which min turns into n so that the loop
      // ends.
      i = std::min(text.find('\n', i), n);
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t close = text.find("*/", i + 2);
      i = close == std::string::npos ? n : close + 2;
    } else if (c == '\'' || c == '"') {
      std::string content;
      size_t at = i + 1;
      while (at < n) {
        // A doubled quote stands for one inside the content: "A""B" gives the name A"B.
        if (text[at] == c && at + 1 < n && text[at + 1] == c) {
          content += c;
          at += 2;
        } else if (text[at] == c) {
          break;
        } else {
          content += text[at++];
        }
      }
      // Steps past the closing quote. When the quote was left open, at is already n, and min keeps
      // End inside the text.
      size_t end = std::min(at + 1, n);
      tokens.push_back({c == '"' ? TSourceToken::tkQuoted : TSourceToken::tkString, i, end, std::move(content)});
      i = end;
    } else if (IsWordChar(c)) {
      size_t end = i;
      while (end < n && IsWordChar(text[end]))
        ++end;
      tokens.push_back({TSourceToken::tkWord, i, end, rtl::UpperCase(text.substr(i, end - i))});
      i = end;
    } else {
      tokens.push_back({TSourceToken::tkSymbol, i, i + 1, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

bool IsWord(const TSourceToken &token, const char *word) {
  return token.Kind == TSourceToken::tkWord && token.Name == word;
}

bool IsSymbol(const TSourceToken &token, char symbol) {
  return token.Kind == TSourceToken::tkSymbol && token.Name[0] == symbol;
}

// The words that end a FROM list at their level of parentheses.
bool EndsFromList(const TSourceToken &token) {
  for (const char *word : {"SELECT", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "PLAN", "ROWS", "WINDOW"})
    if (IsWord(token, word))
      return true;
  return false;
}

} // namespace

std::string RenameTableInViewSource(const std::string &source, const std::string &oldName,
                                    const std::string &quotedNewName) {
  const std::vector<TSourceToken> tokens = SourceTokens(source);
  // Per level of parentheses: whether a FROM list is being read there.
  std::vector<bool> inFrom{false};
  // Token indexes in rising order, which the copying at the end relies on to run once from left to
  // right.
  std::vector<size_t> renamed;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TSourceToken &token = tokens[k];
    // A new level starts outside a FROM list, so commas in a function call or a sub-select's
    // column list do not count. In "FROM A, (SELECT X, Y FROM B), T" the closing parenthesis
    // brings back the outer level, and the comma before T counts again.
    if (IsSymbol(token, '(')) {
      inFrom.push_back(false);
      continue;
    }
    if (IsSymbol(token, ')')) {
      // The lowest level stays even when there are too many closing parentheses, because back()
      // needs an element.
      if (inFrom.size() > 1)
        inFrom.pop_back();
      continue;
    }
    if (IsWord(token, "FROM") || IsWord(token, "JOIN")) {
      inFrom.back() = true;
      continue;
    }
    if (EndsFromList(token)) {
      inFrom.back() = false;
      continue;
    }
    // An unquoted name stands for its upper-case spelling.
    const bool named = (token.Kind == TSourceToken::tkWord && token.Name == oldName &&
                        !std::isdigit(static_cast<unsigned char>(source[token.Start]))) ||
                       (token.Kind == TSourceToken::tkQuoted && token.Name == oldName);
    if (!named)
      continue;
    // With T as the old name, T.ID changes. In A.T the T follows a dot, so it is a column and
    // stays.
    const bool qualifier = k + 1 < tokens.size() && IsSymbol(tokens[k + 1], '.') &&
                           !(k > 0 && IsSymbol(tokens[k - 1], '.'));
    // In "SELECT A, T FROM B, T" the first T follows a comma outside a FROM list and stays; the
    // last follows one inside it and changes.
    const bool tablePlace =
        k > 0 && (IsWord(tokens[k - 1], "FROM") || IsWord(tokens[k - 1], "JOIN") ||
                  (IsSymbol(tokens[k - 1], ',') && inFrom.back()));
    if (qualifier || tablePlace)
      renamed.push_back(k);
  }
  std::string result;
  size_t copied = 0;
  // Everything between the renamed tokens is copied from the source, so spacing, comments and
  // letter case survive; without a match the result equals the source.
  for (size_t k : renamed) {
    result.append(source, copied, tokens[k].Start - copied);
    result += quotedNewName;
    copied = tokens[k].End;
  }
  result.append(source, copied, std::string::npos);
  return result;
}

// Adds nothing without the Firebird driver and its transaction. A view can enter the list twice,
// once from each catalog table, and only the entry with ViewDetails is expanded further. A view
// that is the root has no parent and is expanded even without them.
void TIBODependency::CollectDependents(std::vector<TDBDependency *> &list) {
  auto *driver = dynamic_cast<TDBFireBird_IBO *>(Driver);
  if (!driver || !driver->Transaction())
    return;
  // A view listed only through RDB$DEPENDENCIES is the same view its
  // RDB$VIEW_RELATIONS node stands for; that node carries its dependents.
  if (Kind == 1 && !ViewDetails && Parent)
    return;
  firebird::TTransaction &transaction = *driver->Transaction();
  {
    firebird::TStatement statement(transaction, "SELECT * FROM RDB$DEPENDENCIES d WHERE d.RDB$DEPENDED_ON_NAME  = '" +
                                                    foundation::DoubleQuotes(ObjectName) + "' AND " +
                                                    "d.RDB$DEPENDED_ON_TYPE  = " +
                                                    std::to_string(FirebirdDependedOnType(Kind)) + " ;");
    statement.Execute();
    int dependent = statement.ColumnIndex("RDB$DEPENDENT_NAME"), field = statement.ColumnIndex("RDB$FIELD_NAME"),
        type = statement.ColumnIndex("RDB$DEPENDENT_TYPE");
    while (statement.Fetch()) {
      auto *child = new TIBODependency(Driver, this, Text(statement, dependent),
                                       KindOfFirebirdType(int(statement.AsInt64(type))));
      // The column the dependency is on; empty when the catalog names none.
      child->Detail = Text(statement, field);
      list.push_back(child);
    }
  }
  if (Kind != 0 && Kind != 1)
    return;
  // The same nodes as in the list, kept apart to recognise repeats and to fetch their details once
  // the cursor over the relations is done.
  std::vector<TIBODependency *> views;
  {
    firebird::TStatement statement(transaction, "SELECT * FROM RDB$VIEW_RELATIONS WHERE RDB$RELATION_NAME='" +
                                                    foundation::DoubleQuotes(ObjectName) + "'");
    statement.Execute();
    int view = statement.ColumnIndex("RDB$VIEW_NAME"), context = statement.ColumnIndex("RDB$VIEW_CONTEXT"),
        contextName = statement.ColumnIndex("RDB$CONTEXT_NAME");
    while (statement.Fetch()) {
      // A view reading the table more than once has a row per reading; it
      // is one view to drop and make again.
      const std::string name = Text(statement, view);
      if (std::any_of(views.begin(), views.end(), [&](TIBODependency *seen) { return seen->ObjectName == name; }))
        continue;
      auto *child = new TIBODependency(Driver, this, name, 1);
      child->ViewDetails = std::make_unique<TQueryDependencyDetails>();
      child->ViewDetails->ViewContext = statement.IsNull(context) ? 1 : int32_t(statement.AsInt64(context));
      child->ViewDetails->ContextName = Text(statement, contextName);
      list.push_back(child);
      views.push_back(child);
    }
  }
  // Source and column names must be read now, because dropping the view removes them from the
  // catalog.
  for (TIBODependency *view : views) {
    firebird::TStatement source(transaction, "SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?");
    source.SetString(0, view->ObjectName);
    source.Execute();
    if (source.Fetch())
      view->ViewDetails->Source = Text(source, 0);
    source.CloseCursor();
    // CREATE VIEW pairs its column list with the select list by position, so the order of the
    // names matters.
    firebird::TStatement columns(transaction, "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                              "RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION");
    columns.SetString(0, view->ObjectName);
    columns.Execute();
    while (columns.Fetch())
      view->ViewDetails->Columns +=
          (view->ViewDetails->Columns.empty() ? "" : ", ") + driver->QuoteIdentifier(Text(columns, 0));
  }
}

// Views known only through RDB$DEPENDENCIES write nothing here, so a view listed twice is dropped
// once.
void TIBODependency::ScriptRemove(TSQLScript &script) {
  if (Kind != 1 || !ViewDetails || !Driver)
    return;
  script.Add("DROP VIEW " + Driver->QuoteIdentifier(ObjectName) + "; //D");
}

void TIBODependency::ScriptRestore(TSQLScript &script) {
  if (Kind != 1 || !ViewDetails || !Driver || ViewDetails->Source.empty())
    return;
  const std::string &source = ViewDetails->Source;
  // Uses the names and source saved by CollectDependents. The explicit column list keeps the
  // view's own names even where the select list has expressions or other names.
  script.Add("CREATE OR ALTER VIEW " + Driver->QuoteIdentifier(ObjectName) + " (" + ViewDetails->Columns + ") AS " +
             source + "; //D");
}

std::unique_ptr<TDBDependency> TDBFireBird_IBO::CreateDependency(TDBDependency *parent, std::string objectName,
                                                                 uint8_t kind) {
  return std::make_unique<TIBODependency>(this, parent, std::move(objectName), kind);
}

} // namespace bravel::database
