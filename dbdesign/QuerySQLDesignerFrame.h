// The "QuerySQL" frame of a query's editor: the statement as text. A visual
// query shows what its designer makes, read-only; an SQL query is written
// here, read by the SQL reader (or, unchecked, described by the database)
// and stored as the query's definition.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/WebParameterList.h"
#include "project/ItemEditor.h"

namespace bravel::database::query {
class TSQLQuery;
}

namespace bravel::dbdesign {

class TBRQuery;

// What the start-up gives the query views: the boxes they ask and the new
// query they open. Main thread.
struct TQueryViewServices {
  // The syntax error box (Cancel and Ignore): true for Ignore.
  std::function<bool(const std::string &)> IgnoreSyntaxError;
  // The new SQL query the read-only text offers: made, opened on its SQL
  // view and given the text; false when it could not be.
  std::function<bool(TBRQuery &from, const std::string &text)> OpenNewSQLQuery;
  // The parameters dialog on a query's parameter list, type names in the
  // item's code language: true (the list replaced) when confirmed.
  std::function<bool(foundation::TWebParameterList &, int language)> EditParameters;
  // Yes, No or Cancel (6, 7, 2).
  std::function<int(const std::string &)> ConfirmYesNoCancel;
  std::function<void(const std::string &)> ShowWaitMessage;
  std::function<void()> HideWaitMessage;
};
TQueryViewServices &QueryViewServices();
void SetQueryViewServices(TQueryViewServices services);

// Owned by the query's editor; main thread.
class TQuerySQLDesignerFrame : public project::TItemEditorFrame {
public:
  explicit TQuerySQLDesignerFrame(TBRQuery &query);
  ~TQuerySQLDesignerFrame() override {
    if (OnFreed)
      OnFreed();
  }

  // Kind 0 saves nothing here. Otherwise the text is checked (unless
  // checking is off), stored as the definition and the kind set to 1, or 2
  // when unchecked; false, with the reason shown, when it is refused.
  bool SaveToRecord() override;
  void LoadFromRecord() override;
  std::string Text() const override { return FText; }
  // Entered: a visual query's text is what its designer makes now.
  void BeforeShow(TItemEditorFrame *previousFrame, bool &refuse) override;

  // 0 visual, 1 SQL read here, 2 SQL the database alone reads.
  int QueryKind() const;
  bool IsReadOnly() const { return QueryKind() == 0; }
  bool SyntaxChecked() const { return FSyntaxChecked; }
  // Marks the frame modified when it changes.
  void SetSyntaxChecked(bool value);

  // The designer's statement into the text; false without a "Query" frame
  // or (unless forced) when that frame is unchanged. Raises what the
  // designer raises.
  bool RefreshFromDesigner(bool force);
  // A visual query always passes; otherwise the reader's refusal asks
  // Cancel (false) or Ignore (checking off, true).
  bool CheckSyntax();
  // Reads the text into the model: by the reader and validated with
  // checking on (raises the reason), described by the database without.
  void ReadSQLIntoModel(database::query::TSQLQuery &model);

  // The parameters the text names, each once, in order of appearance:
  // read as the text is stored (raises what the reader raises).
  std::vector<std::string> ParameterNames();
  // The query's parameters in the dialog, once the text passes the syntax
  // check: on OK the frame keeps the edited ones and is modified.
  bool EditParameters();
  // The values, types and descriptions given to the parameters, as last
  // edited (read from the item when the frame loads).
  foundation::TWebParameterList Parameters;

  // The text typed in the window (SQL queries only): marks the frame
  // modified when it differs.
  void SetText(const std::string &text);
  // Typing into a visual query's text: offers a new SQL query with it.
  // True when one was opened.
  bool OfferSQLQuery();

  // Whether the text was read (or typed): the window reads it when it is
  // made.
  bool Loaded() const { return FLoaded; }
  TBRQuery &Query() { return FQuery; }
  // The window shows the text again.
  std::function<void()> OnChanged;
  // Told as the frame goes (the editor's window may outlive it).
  std::function<void()> OnFreed;

private:
  void Changed() {
    if (OnChanged)
      OnChanged();
  }

  TBRQuery &FQuery;
  std::string FText;
  bool FSyntaxChecked = true;
  bool FLoaded = false;
};

} // namespace bravel::dbdesign
