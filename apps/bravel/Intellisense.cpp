// The program's wiring of completion, hints and spelling in the code views.
#include "apps/bravel/Intellisense.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <climits>
#include <string>

#include "foundation/ServiceRegistry.h"
#include "compiler/model/Diagnostics.h"
#include "editor/gui/CodeMemo.h"
#include "editor/gui/assist/AssistMemo.h"
#include "editor/gui/assist/SpellingDialog.h"
#include "editor/intellisense/DeclarationLinks.h"
#include "editor/intellisense/IntellisenseHistory.h"
#include "editor/intellisense/IntellisenseRepository.h"
#include "editor/spelling/SpellChecker.h"
#include "foundation/XMLIniFile.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectTheme.h"
#include "project/Vapp.h"
#include "shell/MainForm.h"
#include "shell/ModuleDesignerFrame.h"

namespace bravel::app {

namespace {

namespace is = editor::intellisense;
namespace sp = editor::spelling;
using editor::gui::TBRCodeMemo;

// The configuration file's section of the completion history.
constexpr const char *HistorySection = "Intellisense";
// The code editor's live-spelling switch in the configuration file.
constexpr const char *EditorSection = "CodeEditor";
constexpr const char *LiveSpellKey = "LiveSpell";

bool GLiveSpelling = true;

TInputHold *GHold = nullptr;
// A request is being answered: events run while it waits, and none of them
// may start another one (the repository answers one request at a time).
bool GRequestBusy = false;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
    return true;
  default:
    return false;
  }
}

bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The byte column and line of a Scintilla position.
void ByteColumnOf(QsciScintilla &memo, long position, int &column, int &line) {
  line = int(memo.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
  column = int(position - memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line)));
}

// One code view's completion popup, its editor as the repository and the
// spelling commands see it, and the lines waiting for live spelling. A
// child of the editor: it goes with it.
class TMemoAssist : public QObject {
public:
  TMemoAssist(shell::TModuleDesignerFrame &frame, TBRCodeMemo &memo)
      : QObject(&memo), Memo(memo), Item(&frame.Item()), Editor(memo), Spelling(memo, sp::SpellChecker()) {
    setObjectName("IntellisenseAssist");
    connect(&memo, qOverload<const char *, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this, [this](const char *selection, int) {
      editor::gui::ShowItemHint(Memo, std::string());
      if (selection && !Popup.Context.empty())
        is::IntellisenseHistory().RecordChoice(Popup.Context, selection);
    });
    // The selected item's description beside the list; it goes with the list.
    connect(&memo, &QsciScintillaBase::SCN_AUTOCSELECTIONCHANGE, this,
            [this](const char *selection, int, int) { ItemHint(selection ? selection : ""); });
    connect(&memo, &QsciScintillaBase::SCN_AUTOCCANCELLED, this,
            [this] { editor::gui::ShowItemHint(Memo, std::string()); });
    connect(&memo, &QsciScintillaBase::SCN_AUTOCCOMPLETED, this,
            [this](const char *, int, int, int) { editor::gui::ShowItemHint(Memo, std::string()); });
    connect(&memo, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int, int linesAdded, int, int, int, int, int) {
              if (!(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
                return;
              const int line = int(Memo.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(position)));
              MarkDirty(line, line + std::max(linesAdded, 0));
            });
    MarkDirty(0, INT_MAX);
  }

  // Lines to spell-check once the edit (and the styling it causes) is
  // done: the check runs from the event loop, never inside Scintilla's
  // change notice.
  void MarkDirty(int first, int last) {
    const bool queued = DirtyFirst <= DirtyLast;
    DirtyFirst = queued ? std::min(DirtyFirst, first) : first;
    DirtyLast = queued ? std::max(DirtyLast, last) : last;
    if (!queued)
      QTimer::singleShot(0, this, [this] { CheckDirtyLines(); });
  }

  void CheckDirtyLines() {
    const int first = DirtyFirst, last = DirtyLast;
    DirtyFirst = 0;
    DirtyLast = -1;
    sp::TSpellChecker &checker = sp::SpellChecker();
    if (first <= last && checker.Enabled() && GLiveSpelling)
      editor::gui::CheckSpelling(Memo, checker, first, last);
  }

  bool Request(int kind) {
    if (GRequestBusy)
      return false;
    const bool list = kind == editor::gui::ckMemberList || kind == editor::gui::ckIdentifierList;
    // An open list filters itself as the user types on.
    if (list && Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
      return true;
    Popup.Item = Item;
    Popup.Answered = false;
    // A list replaces the word typed before the caret: it is asked for
    // where that word begins.
    const is::TTextPosition caret = Editor.Caret();
    const std::string line = Editor.LineText(caret.Line);
    int start = std::min(caret.Column, int(line.size()));
    while (list && start > 0 && IsWordByte(line[size_t(start - 1)]))
      --start;
    const std::string typed = line.substr(size_t(start), size_t(std::max(caret.Column - start, 0)));
    Popup.StartPos = {list ? start : caret.Column, caret.Line};
    Popup.EndPos = {-1, -1};
    const int language = Item ? Item->GetCodeLanguage() : is::LanguagePascal;
    // The hold and the busy mark end on every path.
    struct TRequestScope {
      TRequestScope() {
        GRequestBusy = true;
        if (GHold)
          GHold->Begin();
      }
      ~TRequestScope() {
        if (GHold)
          GHold->End();
        GRequestBusy = false;
      }
    };
    bool shown = false;
    const QPointer<TMemoAssist> self(this);
    {
      TRequestScope scope;
      shown = is::IntellisenseRepository().Request(language, Popup, Memo.IsServerView(), is::TIntellisenseKind(kind),
                                                   &Editor, "utf-8");
    }
    if (!self || !shown || Popup.Items.empty())
      return false;
    if (list) {
      ListKind = kind;
      editor::gui::ShowCompletionList(Memo, Popup, int(typed.size()),
                                      is::PreselectedItem(Popup, typed, is::IntellisenseHistory()));
      Memo.setProperty("bravel.hint", QString());
      ItemHint(SelectedItem());
    } else {
      editor::gui::ShowHint(Memo, Popup);
      std::string text;
      for (const std::string &item : Popup.Items) {
        int boldStart = -1, boldEnd = -1;
        text += (text.empty() ? "" : "\n") + editor::gui::RichHintToPlainText(item, boldStart, boldEnd);
      }
      // What the hint window shows, for those who look at the editor.
      Memo.setProperty("bravel.hint", QString::fromStdString(text));
    }
    return true;
  }

  // The list's selected item, empty when no list is shown.
  std::string SelectedItem() {
    if (!Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE))
      return {};
    const long length = Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void *>(nullptr));
    std::string text(size_t(std::max(length, 0L)) + 1, '\0');
    Memo.SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void *>(text.data()));
    text.resize(size_t(std::max(length, 0L)));
    return text;
  }

  // The description of the list's item beside the list, asked of the
  // repository the first time the item is selected.
  void ItemHint(const std::string &selection) {
    if (GRequestBusy || (ListKind != editor::gui::ckMemberList && ListKind != editor::gui::ckIdentifierList))
      return;
    const auto found = std::find(Popup.Items.begin(), Popup.Items.end(), selection);
    const size_t index = size_t(found - Popup.Items.begin());
    if (found == Popup.Items.end() || index >= Popup.Hints.size()) {
      editor::gui::ShowItemHint(Memo, std::string());
      return;
    }
    if (Popup.Hints[index].empty()) {
      const uint8_t reason = Popup.Reason;
      Popup.HintIndex = int32_t(index);
      const is::TIntellisenseKind kind = ListKind == editor::gui::ckMemberList ? is::TIntellisenseKind::MemberItemHint
                                                                              : is::TIntellisenseKind::IdentifierItemHint;
      GRequestBusy = true;
      is::IntellisenseRepository().Request(Item ? Item->GetCodeLanguage() : is::LanguagePascal, Popup,
                                           Memo.IsServerView(), kind, &Editor, "utf-8");
      GRequestBusy = false;
      // The list stays the one the request showed.
      Popup.Reason = reason;
    }
    editor::gui::ShowItemHint(Memo, Popup.Hints[index]);
  }

  // The spelling entries for the word at the point, above the menu's own.
  void ExtendMenu(QMenu &menu, const QPoint &at) {
    sp::TSpellChecker &checker = sp::SpellChecker();
    if (!checker.Enabled() || !GLiveSpelling)
      return;
    long position = Memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, long(at.x()), long(at.y()));
    if (position < 0)
      position = Memo.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    int column = 0, line = 0;
    ByteColumnOf(Memo, position, column, line);
    auto spelling = std::make_shared<sp::TSpellingMenu>();
    if (!spelling->Show(checker, Spelling, column, line))
      return;
    QAction *first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    // The auto-corrections are one sub-menu of the suggestions.
    QMenu *corrections = nullptr;
    for (const sp::TSpellingMenuItem &item : spelling->Items) {
      const bool correction = item.Tag == sp::TSpellingOption::AutoCorrect;
      if (correction && !corrections) {
        corrections = new QMenu("AutoCorrect", &menu);
        corrections->setObjectName("SpellingAutoCorrect");
        menu.insertMenu(first, corrections);
      }
      if (item.BeginsGroup && !correction && first != menu.actions().value(0))
        menu.insertSeparator(first);
      QAction *entry = new QAction(QString::fromStdString(item.Caption), correction ? corrections : &menu);
      entry->setObjectName(QString("Spelling%1").arg(int(item.Tag)));
      if (item.Highlighted) {
        QFont font = entry->font();
        font.setBold(true);
        entry->setFont(font);
      }
      if (correction)
        corrections->addAction(entry);
      else
        menu.insertAction(first, entry);
      connect(entry, &QAction::triggered, this, [this, spelling, item, line] {
        sp::TSpellChecker &checker = sp::SpellChecker();
        const int32_t action = spelling->Command(checker, item);
        if (action == int32_t(sp::TSpellingOption::Dialog)) {
          // The whole text from the selected word on.
          int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
          Memo.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
          if (lineFrom < 0)
            Memo.getCursorPosition(&lineFrom, &indexFrom);
          const long start = Memo.positionFromLineIndex(lineFrom, indexFrom);
          int column = 0, at = 0;
          ByteColumnOf(Memo, start, column, at);
          editor::gui::TSpellingDialog dialog(checker, Spelling, column, at, Memo.window());
          dialog.Run();
          return;
        }
        sp::RunSpellAction(Spelling, action, spelling->Word, line);
      });
    }
    if (first)
      menu.insertSeparator(first);
  }

  TBRCodeMemo &Memo;
  project::TBRProjectItem *Item;
  is::TIntellisensePopup Popup;
  // The kind of the list last shown.
  int ListKind = 0;
  editor::gui::TMemoIntellisenseEditor Editor;
  editor::gui::TMemoSpellingEditor Spelling;
  int DirtyFirst = 0, DirtyLast = -1;
};

TMemoAssist *AssistOf(TBRCodeMemo &memo) { return memo.findChild<TMemoAssist *>("IntellisenseAssist"); }

// Back and Forward visit a location through the code views' navigator.
void VisitLocation(const project::TCodeLocation &place, int, uint8_t) {
  compiler::model::TCodeLocation location;
  location.Source.Name = place.Source;
  location.Source.Kind = place.ServerSide ? compiler::model::TargetServer : compiler::model::TargetBrowser;
  location.Line = uint16_t(place.Line);
  location.Column = uint16_t(place.Column);
  location.EndLine = location.Line;
  location.EndColumn = location.Column;
  compiler::model::GoToCodeLocation(location, 0, 0);
}

// The open project's navigation history. The project editor starts it
// empty and without a way to visit its places: before its first jump it is
// made again with the code views' (every jump is recorded here, so an empty
// history is one nothing was recorded in).
project::TCodeNavigationHistory *OpenHistory() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TProjectEditor *editor = manager && manager->Project ? manager->Project->GetEditor() : nullptr;
  if (!editor)
    return nullptr;
  project::TCodeNavigationHistory &history = editor->History();
  if (!history.Current() && history.BackList().empty() && history.ForwardList().empty())
    history = project::TCodeNavigationHistory(VisitLocation);
  return &history;
}

// Where the caret of a code view stands, as the history keeps places.
project::TCodeLocation CaretLocation(project::TBRProjectItem *item, TBRCodeMemo &memo) {
  project::TCodeLocation place;
  place.Source = item ? item->GetName() : std::string();
  place.ServerSide = memo.IsServerView();
  memo.getCursorPosition(&place.Line, &place.Column);
  return place;
}

void RecordJump(const project::TCodeLocation &from, const project::TCodeLocation &to) {
  if (project::TCodeNavigationHistory *history = OpenHistory(); history && !from.Source.empty())
    history->RecordJump(from, to, 1);
}

// Find Declaration, Ctrl+click and the routine jumps: the code model's
// declaration first (in any unit of the project), the view's own outline
// otherwise; every jump goes into the navigation history.
void FollowDeclarations(TMemoAssist &assist, TBRCodeMemo &memo) {
  TBRCodeMemo::TDeclarationHandler outline = memo.DeclarationHandler();
  memo.SetDeclarationHandler([&assist, outline](TBRCodeMemo &view, editor::gui::TTextPos pos, bool jump) {
    is::TDeclarationPlace origin, target;
    if (is::FindDeclarationLink(assist.Item, view.IsServerView(), &assist.Editor, {pos.Column, pos.Line}, origin,
                                target)) {
      if (!jump)
        return true;
      const project::TCodeLocation from{origin.Unit, origin.ServerSide, origin.Line, origin.Column};
      compiler::model::TCodeLocation location;
      location.Source.Name = target.Unit;
      location.Source.Kind = target.ServerSide ? compiler::model::TargetServer : compiler::model::TargetBrowser;
      location.Line = uint16_t(target.Line);
      location.Column = uint16_t(target.Column);
      location.EndLine = uint16_t(target.EndLine);
      location.EndColumn = uint16_t(target.EndColumn);
      if (!location.ResolveItem())
        return outline && outline(view, pos, jump);
      compiler::model::GoToCodeLocation(location, 0, 0);
      RecordJump(from, {target.Unit, target.ServerSide, target.Line, target.Column});
      return true;
    }
    if (!outline || !jump)
      return outline && outline(view, pos, jump);
    project::TCodeLocation from = CaretLocation(assist.Item, view);
    from.Line = pos.Line;
    from.Column = pos.Column;
    if (!outline(view, pos, true))
      return false;
    RecordJump(from, CaretLocation(assist.Item, view));
    return true;
  });
  TBRCodeMemo::TRoutineJumpHandler routine = memo.RoutineJumpHandler();
  if (!routine)
    return;
  memo.SetRoutineJumpHandler([&assist, routine](TBRCodeMemo &view, editor::gui::TTextPos caret, bool toBody) {
    const project::TCodeLocation from = CaretLocation(assist.Item, view);
    if (!routine(view, caret, toBody))
      return false;
    RecordJump(from, CaretLocation(assist.Item, view));
    return true;
  });
}

// The spell checker's notices go to the Output panel.
class TOutputSpellingNotices final : public sp::TSpellingNotices {
public:
  void ShowNotice(const std::string &text) override {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(text);
  }
};

TOutputSpellingNotices GSpellingNotices;

} // namespace

TInputHold::TInputHold() = default;

TInputHold::~TInputHold() {
  if (FHolding)
    QCoreApplication::instance()->removeEventFilter(this);
}

void TInputHold::Begin() {
  if (FHolding)
    return;
  FHolding = true;
  FKeySeen = false;
  QCoreApplication::instance()->installEventFilter(this);
}

void TInputHold::End() {
  if (!FHolding)
    return;
  QCoreApplication::instance()->removeEventFilter(this);
  FHolding = false;
  FKeySeen = false;
  auto held = std::move(FHeld);
  FHeld.clear();
  for (auto &[receiver, event] : held)
    if (receiver)
      QCoreApplication::postEvent(receiver, event.release());
}

bool TInputHold::KeyWaiting() {
  if (!FHolding)
    return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return FKeySeen;
}

bool TInputHold::eventFilter(QObject *watched, QEvent *event) {
  if (!FHolding || !IsUserInput(event->type()))
    return false;
  if (event->type() == QEvent::KeyPress)
    FKeySeen = true;
  FHeld.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
  return true;
}

bool LiveSpelling() { return GLiveSpelling; }

void SetLiveSpelling(bool on) {
  if (GLiveSpelling == on)
    return;
  GLiveSpelling = on;
  // Open code views lose their marks, or are checked again.
  for (QWidget *widget : QApplication::allWidgets())
    if (auto *memo = dynamic_cast<TBRCodeMemo *>(widget))
      if (TMemoAssist *assist = AssistOf(*memo)) {
        if (on)
          assist->MarkDirty(0, INT_MAX);
        else
          editor::gui::ClearSpelling(*memo);
      }
}

void SetUpCodeMemo(shell::TModuleDesignerFrame &frame, TBRCodeMemo &memo) {
  if (AssistOf(memo))
    return;
  auto *assist = new TMemoAssist(frame, memo);
  memo.SetRequestHandler([assist](TBRCodeMemo &, int kind) { return assist->Request(kind); });
  FollowDeclarations(*assist, memo);
}

void ExtendCodeMenu(shell::TModuleDesignerFrame &, TBRCodeMemo &memo, QMenu &menu, const QPoint &at) {
  if (TMemoAssist *assist = AssistOf(memo))
    assist->ExtendMenu(menu, at);
}

static void InstallIntellisense() {
  if (!GHold)
    GHold = new TInputHold();
  foundation::RegisterService<sp::TSpellingNotices>(&GSpellingNotices);
}

void IntellisenseSettings(foundation::TXMLIniFile &file, bool write) {
  if (write) {
    is::IntellisenseHistory().SaveToConfig(file, HistorySection);
    file.WriteBool(EditorSection, LiveSpellKey, GLiveSpelling);
  } else {
    is::IntellisenseHistory().LoadFromConfig(file, HistorySection);
    SetLiveSpelling(file.ReadBool(EditorSection, LiveSpellKey, true));
  }
}

static void UninstallIntellisense() {
  foundation::UnregisterService<sp::TSpellingNotices>(&GSpellingNotices);
  sp::FreeSpellChecker();
  delete GHold;
  GHold = nullptr;
}

TStartupStep IntellisenseStep() { return {"Intellisense", InstallIntellisense, UninstallIntellisense, {}}; }

bool IntellisenseKeyWaiting() { return GHold && GHold->KeyWaiting(); }

} // namespace bravel::app
