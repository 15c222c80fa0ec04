/*
 * Holds a query's statement as text and moves it between the designer, the user and the stored
 * definition. The query kind steers nearly every method: for kind 0 the text is taken from the
 * "Query" frame and not saved here, while for other kinds it is loaded, edited, checked and
 * stored. The syntax flag decides how the text is read and which kind a save writes. Errors from
 * reading become a question or a message box, except in the methods that pass them to their
 * caller.
 */
#include "dbdesign/QuerySQLDesignerFrame.h"

#include <exception>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/query/SQLObjects.h"
#include "dbdesign/Messages.h"
#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/TableDesignFrame.h"
#include "platform/rtl/Exception.h"
#include "foundation/XMLIniFile.h"
#include "project/ProjectItemData.h"

namespace bravel::dbdesign {

namespace {

// The set is created on first use, so it can be installed at any point of the start-up. Its
// callbacks may be empty, which is why callers test each one first.
TQueryViewServices &Services() {
  static TQueryViewServices services;
  return services;
}

void ShowErrorText(const std::string &text) {
  if (TableDesignServices().ShowError)
    TableDesignServices().ShowError(text);
}

} // namespace

TQueryViewServices &QueryViewServices() { return Services(); }
void SetQueryViewServices(TQueryViewServices services) { Services() = std::move(services); }

TQuerySQLDesignerFrame::TQuerySQLDesignerFrame(TBRQuery &query)
    : TItemEditorFrame("QuerySQL", 0, "SQL"), FQuery(query) {}

// A query without data counts as visual, and so as read-only.
int TQuerySQLDesignerFrame::QueryKind() const { return FQuery.Data ? FQuery.Data->GetQueryKind() : 0; }

void TQuerySQLDesignerFrame::LoadFromRecord() {
  // The flag is set directly, because SetSyntaxChecked would mark the frame modified and change
  // the parameters' kinds during a load.
  FSyntaxChecked = QueryKind() != 2;
  FText.clear();
  Parameters.Clear();
  if (foundation::TXMLIniFile *header = FQuery.Data ? FQuery.Data->GetHeader() : nullptr)
    Parameters.LoadFromIni(*header, "");
  if (database::TDatabase *database = FQuery.GetDatabase()) {
    database::TDBQueryDefinition definition(database, FQuery.GetName());
    database->LoadQueryDefinition(definition, false);
    FText = definition.SQL;
  }
  FLoaded = true;
  Modified = false;
  Changed();
}

void TQuerySQLDesignerFrame::BeforeShow(TItemEditorFrame *previousFrame, bool &refuse) {
  (void)previousFrame;
  if (QueryKind() != 0)
    return;
  (void)refuse;
  try {
    // Forced, because the text must be produced even when the designer has no unsaved changes.
    RefreshFromDesigner(true);
  } catch (const std::exception &error) {
    // The designer's grid makes no statement (yet): the view shows none,
    // and says why when the grid holds columns that do not read.
    FText.clear();
    Changed();
    auto *designer = Editor ? dynamic_cast<TQueryDesignFrame *>(Editor->FindFrame("Query")) : nullptr;
    // An empty grid is a normal state for a new query, so its error is not shown.
    if (designer && designer->Grid().GetMaxColumnUsed() >= 0)
      ShowErrorText(error.what());
  }
}

bool TQuerySQLDesignerFrame::RefreshFromDesigner(bool force) {
  auto *designer = Editor ? dynamic_cast<TQueryDesignFrame *>(Editor->FindFrame("Query")) : nullptr;
  if (!designer)
    return true;
  if (!force && !designer->Modified)
    return false;
  // The statement is built before any state changes, so if the designer raises, the frame keeps
  // its old text and flags.
  FText = designer->DesignedSQL();
  FLoaded = true;
  Modified = false;
  Changed();
  return true;
}

void TQuerySQLDesignerFrame::ReadSQLIntoModel(database::query::TSQLQuery &model) {
  if (!FSyntaxChecked) {
    // The database supplies the fields; the reader is not asked.
    model.Load(FText, true);
    return;
  }
  model.Load(FText, false);
  std::string message;
  if (!model.Validate(message))
    throw rtl::Exception(message);
}

// The text is read into a model that is then dropped; only success or failure matters. Choosing
// Ignore has a lasting effect: checking goes off, the frame becomes modified and the next save
// writes kind 2. Without a box to ask, an error counts as a refusal.
bool TQuerySQLDesignerFrame::CheckSyntax() {
  if (QueryKind() == 0)
    return true;
  database::query::TSQLQuery model(FQuery.GetDatabase(), FQuery.GetName(), nullptr);
  try {
    ReadSQLIntoModel(model);
    return true;
  } catch (const std::exception &error) {
    const auto &ask = QueryViewServices().IgnoreSyntaxError;
    if (!ask || !ask(msg::SyntaxErrorHead + std::string(error.what()) + msg::SyntaxErrorTail))
      return false;
    SetSyntaxChecked(false);
    return true;
  }
}

// An unchanged value must leave early, or it would mark the frame modified and reset the
// parameters' kinds again.
void TQuerySQLDesignerFrame::SetSyntaxChecked(bool value) {
  if (value == FSyntaxChecked)
    return;
  FSyntaxChecked = value;
  SetModified(true);
  // Unchecked, the text's parameters are the user's to describe.
  if (!value)
    for (int i = 0; i < Parameters.Count(); ++i)
      Parameters[i]->SetParamKind(foundation::wpkMethod);
}

std::vector<std::string> TQuerySQLDesignerFrame::ParameterNames() {
  database::query::TSQLQuery model(FQuery.GetDatabase(), FQuery.GetName(), nullptr);
  ReadSQLIntoModel(model);
  if (!FSyntaxChecked)
    return model.DescribedParameterNames();
  std::vector<std::string> names;
  for (const auto *parameter : model.Parameters)
    names.push_back(parameter->Name);
  return names;
}

bool TQuerySQLDesignerFrame::EditParameters() {
  if (!CheckSyntax())
    return false;
  // The dialog works on a local list, so cancelling leaves the frame's parameters as they were.
  foundation::TWebParameterList list;
  try {
    FQuery.GetParameters(list);
  } catch (const std::exception &error) {
    ShowErrorText(error.what());
    return false;
  }
  const auto &edit = QueryViewServices().EditParameters;
  if (!edit || !edit(list, FQuery.GetCodeLanguage()))
    return false;
  Parameters.Clear();
  // Only parameters of kinds 0, 1 and 2 are kept; those of other kinds in the edited list are
  // dropped.
  Parameters.AddParametersOfKind(list, foundation::WebParameterKindBit(0) | foundation::WebParameterKindBit(1) |
                                           foundation::WebParameterKindBit(2));
  SetModified(true);
  return true;
}

bool TQuerySQLDesignerFrame::SaveToRecord() {
  // A frame that never read its text must not save, since it would replace the stored statement
  // with an empty one. It still answers true, so the save as a whole is not held up.
  if (QueryKind() == 0 || !FLoaded)
    return true;
  database::TDatabase *database = FQuery.GetDatabase();
  if (!database)
    return false;
  // This comes before the kind is chosen, because Ignore may switch checking off and so turn kind
  // 1 into 2.
  if (!CheckSyntax())
    return false;
  try {
    // The kind first: the definition's model reads an unchecked query
    // through the database.
    FQuery.Data->SetQueryKind(FSyntaxChecked ? 1 : 2);
    database::TDBQueryDefinition definition(database, FQuery.GetName());
    definition.SQL = FText;
    definition.Parse();
    if (!database->UpdateQuery(definition))
      return false;
  } catch (const std::exception &error) {
    ShowErrorText(error.what());
    return false;
  }
  return true;
}

void TQuerySQLDesignerFrame::SetText(const std::string &text) {
  if (IsReadOnly() || text == FText)
    return;
  FText = text;
  // Typed text counts as loaded, so SaveToRecord will store it even if the record was never read.
  FLoaded = true;
  SetModified(true);
}

// The frame's own text is passed on and left unchanged here; declining, or a missing callback,
// answers false.
bool TQuerySQLDesignerFrame::OfferSQLQuery() {
  const auto &confirm = TableDesignServices().ConfirmYesNo;
  if (!confirm || !confirm(msg::OfferSQLQuery))
    return false;
  const auto &open = QueryViewServices().OpenNewSQLQuery;
  return open && open(FQuery, FText);
}

} // namespace bravel::dbdesign
