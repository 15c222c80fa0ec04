// The code views of an item editor.
#include "shell/ModuleDesignerFrame.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>

#include "compiler/model/Diagnostics.h"
#include "database/StorageRecord.h"
#include "designers/SmartTagManager.h"
#include "designers/SmartTags.h"
#include "designers/WebMethod.h"
#include "designers/gui/WebActionWizard.h"
#include "foundation/WebParameterList.h"
#include "editor/CodeDesigner.h"
#include "editor/CodeSnippets.h"
#include "editor/gui/CodeDesignerMemoSource.h"
#include "editor/HighlightParser.h"
#include "editor/gui/CodeMemo.h"
#include "editor/gui/Memo.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/Vapp.h"
#include "shell/DebugCommands.h"
#include "shell/DocumentTabs.h"
#include "shell/ItemEditorForm.h"
#include "shell/Messages.h"
#include "shell/Actions.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "shell/StatusbarManager.h"
#include "themes/gui/ColorDialogs.h"
#include "foundation/ServiceRegistry.h"

#include <Qsci/qsciscintillabase.h>

namespace bravel::shell {

namespace {

using editor::THighlightLanguage;

// The debug domain of own browser-side source.
constexpr uint8_t BrowserDomain = 2;

// The size is tested first because substr would throw on a start position that wrapped below zero
// for a name shorter than the extension.
bool EndsWithText(const std::string &name, const char *extension) {
  const std::string tail(extension);
  return name.size() >= tail.size() && foundation::IsSameText(name.substr(name.size() - tail.size()), tail);
}

// A loose file's own language by its extension; Pascal otherwise.
THighlightLanguage LanguageOfFile(const std::string &fileName) {
  if (EndsWithText(fileName, ".js"))
    return THighlightLanguage::JavaScript;
  if (EndsWithText(fileName, ".xml"))
    return THighlightLanguage::Xml;
  // Both spellings are needed: the last four characters of "a.html" are "html", which does not
  // equal ".htm".
  if (EndsWithText(fileName, ".html") || EndsWithText(fileName, ".htm"))
    return THighlightLanguage::Html;
  if (EndsWithText(fileName, ".css"))
    return THighlightLanguage::Css;
  return THighlightLanguage::Pascal;
}

// Numbers 1 to 3 are the dialects and win over the file name. Everything else, 0 included, is
// decided by the extension: language 0 with "site.css" gives Css, with an unknown extension
// Pascal.
THighlightLanguage LanguageOfCode(int language, const std::string &fileName) {
  switch (language) {
  case 1:
    return THighlightLanguage::Basic;
  case 2:
    return THighlightLanguage::CSharp;
  case 3:
    return THighlightLanguage::Java;
  default:
    return LanguageOfFile(fileName);
  }
}

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t c = uint8_t(bytes[i]);
    // The number of continuation bytes the lead byte promises. 0x80 to 0xBF cannot lead, 0xC0 and
    // 0xC1 could only start overlong forms, and from 0xF5 on the value would pass U+10FFFF, so all
    // of these are refused.
    int follow = 0;
    if (c < 0x80)
      follow = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      follow = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      follow = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      follow = 3;
    else
      return false;
    // A sequence cut off by the end of the text is refused before its bytes are read: with E2 82
    // alone, i is 0 and follow is 2, and 0 + 2 >= 2.
    if (i + size_t(follow) >= bytes.size())
      return false;
    // Continuation bytes have the bit pattern 10xxxxxx, hence the mask 0xC0 and the value 0x80.
    for (int k = 1; k <= follow; ++k)
      if ((uint8_t(bytes[i + size_t(k)]) & 0xC0) != 0x80)
        return false;
    i += size_t(follow) + 1;
  }
  return true;
}

// Indexed by the item's language number, with 0 for Pascal; the order must match the cases of
// LanguageOfCode. ChooseParser checks the range before it indexes.
const char *const SnippetLanguages[] = {"Pascal", "Basic", "CSharp", "Java"};
constexpr const char EditorOptions[] = "Editor Options";
// The server view keeps its folding under "Collapsed Lines"; the browser
// and design views under their own keys, so that views never overwrite
// each other's.
std::string CollapsedLinesKey(const std::string &frameName) {
  // The key is built from the frame's name, "BrowserCode Collapsed Lines" for instance, and is
  // used for both loading and saving. Renaming a frame would therefore orphan the folding already
  // kept in the items.
  return frameName == "Code" ? std::string("Collapsed Lines") : frameName + " Collapsed Lines";
}

// Reads the comma list SaveToRecord writes. "12,x,3" gives 3 and 12: the part that is no number,
// or is too large for an int, throws in stoi and is skipped alone, so the rest survives. An empty
// text gives an empty list.
std::vector<int> ParseLineList(const std::string &text) {
  std::vector<int> lines;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    try {
      lines.push_back(std::stoi(part));
    } catch (const std::exception &) {
      // A damaged entry folds nothing.
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Calls back when the watched widget is shown.
class TShowWatcher : public QObject {
public:
  // The parent owns the watcher, so the callback lives exactly as long as the widget whose showing
  // it reports.
  TShowWatcher(QObject *parent, std::function<void()> shown) : QObject(parent), FShown(std::move(shown)) {}
  // Answers false so that the event still reaches the widget itself.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Show)
      FShown();
    return false;
  }

private:
  std::function<void()> FShown;
};

// Per "Code" view: the designer of its editor.
std::map<const TModuleDesignerFrame *, std::unique_ptr<editor::TAbstractCodeDesignerInterface>> &CodeDesigners() {
  // Keyed by the address of the "Code" frame, so an entry has to go before its frame does: the
  // frame's destructor erases it, and ResetCodeDesigner drops it earlier when the language
  // changes. The map owns the designers; callers hold plain pointers.
  static std::map<const TModuleDesignerFrame *, std::unique_ptr<editor::TAbstractCodeDesignerInterface>> designers;
  return designers;
}

bool &ShowMethodContentOnlyFlag() {
  static bool value = false;
  return value;
}

// Answers null when no such service is registered; the callers here test for that and do without
// it.
TCodeViewServices *CodeViewServices() { return foundation::FindService<TCodeViewServices>(); }

// The text as a stream stores it: without its final line break.
std::string WithoutFinalBreak(std::string text) {
  // Removes at most two characters, enough for one CR LF: "end.\r\n\r\n" keeps its first break and
  // becomes "end.\r\n".
  for (int i = 0; i < 2 && !text.empty() && (text.back() == '\n' || text.back() == '\r'); ++i)
    text.pop_back();
  return text;
}

} // namespace

// The source, the snippets and the parser exist from here on, so text can be loaded, changed and
// saved before CreateView has made an editor. The breakpoint registration made here is undone in
// the destructor.
TModuleDesignerFrame::TModuleDesignerFrame(project::TBRProjectItem &item, std::string name, std::string caption,
                                           int codeKind, uint8_t debugDomain, int tabId)
    : TItemEditorFrame(std::move(name), tabId, std::move(caption)), FItem(item), FCodeKind(codeKind),
      FDebugDomain(debugDomain) {
  // The source gets functions, not values, for the debug domain and the item's name, so a renamed
  // item is seen without telling the source.
  FSource = std::make_unique<editor::gui::TBRCodeMemoSource>(
      nullptr, [this] { return FDebugDomain; }, [this] { return FItem.GetName(); });
  FSnippets = std::make_unique<editor::TCodeSnippetStorageItem>();
  FOutlineTimer = std::make_unique<QTimer>();
  FOutlineTimer->setSingleShot(true);
  // Together with the single shot this waits for a pause in typing: each edit restarts the 300
  // milliseconds, and the outline is rebuilt once after the last one.
  FOutlineTimer->setInterval(300);
  QObject::connect(FOutlineTimer.get(), &QTimer::timeout, [this] { RefreshOutline(); });
  FSource->AddChangeHandler([this](editor::gui::TBRMemoSource &, int type) {
    using Sci = QsciScintillaBase;
    // Text set by LoadFromRecord is no edit of the user, and the control also reports changes that
    // leave the text alone, such as styles and markers. Without this test, opening an item would
    // mark it modified.
    if (FLoading || !(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
      return;
    SetModified(true);
    ScheduleOutline();
  });
  RegisterBreakpointSource(*FSource);
  // Runs last because it fills FSnippets and hands the parser to FSource, which both have to
  // exist.
  ChooseParser();
}

TModuleDesignerFrame::~TModuleDesignerFrame() {
  // The designer goes first: it holds the address of this frame's lines and callbacks that capture
  // the frame.
  CodeDesigners().erase(this);
  UnregisterBreakpointSource(*FSource);
  // The control outlives the frame inside the editor's window until that
  // goes: it shows nothing once its source has gone.
  if (FMemo)
    FMemo->DetachSource();
}

// Run at construction and again after a language conversion. The snippets are emptied first,
// otherwise those of the old dialect would stay beside the new ones.
void TModuleDesignerFrame::ChooseParser() {
  std::shared_ptr<editor::THighlightParser> parser;
  FSnippets->Snippets()->Clear();
  // Design code uses the Delphi parser whatever language the item has, and gets no snippets.
  if (FCodeKind == ckDesign) {
    parser = editor::CreateHighlightParser(THighlightLanguage::Delphi);
  } else {
    const int language = FItem.GetCodeLanguage();
    const THighlightLanguage highlight = LanguageOfCode(language, FItem.Data->GetFileName());
    parser = editor::CreateHighlightParser(highlight);
    // Parsers of other languages, such as CSS or XML, are not of this class: the cast gives null
    // and the step is skipped.
    if (auto *dialect = dynamic_cast<editor::TBravelLanguageVisualParser *>(parser.get()))
      dialect->SetServerView(IsServerView());
    // The dialects have snippets; a loose file of another language none.
    if (language >= 1 && language <= 3)
      editor::CodeSnippets().LoadCodeSnippets(*FSnippets->Snippets(), SnippetLanguages[language]);
    else if (highlight == THighlightLanguage::Pascal)
      editor::CodeSnippets().LoadCodeSnippets(*FSnippets->Snippets(), SnippetLanguages[0]);
  }
  // The parser is shared: the source highlights with it, and RefreshOutline uses the same one to
  // build the outline.
  FParser = parser;
  FSource->SetCodeParser(FParser);
}

// Replaces the text with the stored stream, in this order: kept folding, bytes, charset check,
// text, breakpoint marks, outline. It works with or without a view; an existing view gets its
// read-only state and notice updated at the end.
void TModuleDesignerFrame::LoadFromRecord() {
  FLoading = true;
  // The scope exit clears the flag even when loading throws; left set, it would make the change
  // handler ignore the user's edits from then on.
  rtl::TScopeExit loading([this] { FLoading = false; });
  // CheckIn follows only when this call answered true, and on the throwing path too, so a
  // check-out held by somebody else is left as it was.
  const bool ownCheckOut = FItem.Data->CheckOut(false, true);
  try {
    std::string text;
    FNotice.clear();
    // Folding left over from an earlier load that no view has used yet must not be mixed with what
    // is read now.
    FPendingCollapsed.reset();
    if (!FItem.IsUnsaved())
      if (foundation::TXMLIniFile *config = FItem.Data->GetConfig())
        if (const std::string kept = config->ReadString(EditorOptions, CollapsedLinesKey(Name), ""); !kept.empty())
          FPendingCollapsed = ParseLineList(kept);
    // An empty stream of a saved item stays empty text: the user may have cleared it. Only an
    // unsaved item whose view is available gets the template.
    if (FItem.Data->IsStreamEmpty(FCodeKind)) {
      // A new item starts with the template code of its kind.
      if (FItem.IsUnsaved() && IsAvailable()) {
        rtl::TStringList lines;
        FItem.WriteSourceTemplate(lines, FCodeKind);
        text = WithoutFinalBreak(lines.Text());
      }
    } else {
      foundation::TBRMemoryStream bytes;
      FItem.Data->CopyStream(bytes, FCodeKind);
      const std::string charset = FItem.Data->GetCharset();
      // Bytes that claim UTF-8 but are not would change when saved.
      if (foundation::CharsetCodePage(charset) == 65001 && !IsValidUtf8(bytes.Bytes()))
        FNotice = messages::NotUtf8Notice;
      // The bytes are decoded even when the check above failed, so that the user can still read
      // them under the notice.
      text = foundation::CharsetToWide(bytes.Bytes(), charset);
    }
    // The text comes before the marks, because breakpoints are set on lines that have to exist.
    FSource->SetText(text);
    ApplyBreakpointMarks(*FSource);
  } catch (...) {
    if (ownCheckOut)
      FItem.Data->CheckIn(false);
    throw;
  }
  if (ownCheckOut)
    FItem.Data->CheckIn(false);
  if (FMemo) {
    FMemo->setReadOnly(IsReadOnly());
    FNoticeLabel->setText(QString::fromStdString(FNotice));
    FNoticeLabel->setVisible(IsReadOnly());
  }
  // Called directly, without the timer's delay. It also folds the lines read into
  // FPendingCollapsed, if a view is there to fold them.
  RefreshOutline();
}

// Writes the text back in the item's charset, followed by the folding. Answers false, with nothing
// changed, when there is no edit stream or the data is not writable.
bool TModuleDesignerFrame::SaveToRecord() {
  // A text read-only for its bytes keeps them as they are stored.
  if (IsReadOnly()) {
    // Counts as saved, so that one read-only view does not make saving the whole item fail.
    FSource->SetSavePoint();
    return true;
  }
  foundation::TBRMemoryStream *stream = FItem.Data->GetEditStream(FCodeKind);
  if (!stream || !FItem.Data->Writable)
    return false;
  const std::string charset = FItem.GetCharset();
  // Converted before the stream is cleared: if the conversion throws, the stored bytes are still
  // there.
  const std::string bytes = foundation::WideToCharset(WithoutFinalBreak(FSource->Text()), charset);
  // The charset is recorded with the data because LoadFromRecord decodes the bytes by it.
  FItem.Data->SetCharset(charset);
  stream->Clear();
  if (!bytes.empty())
    stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // Only a view that was shown knows its folding.
  if (foundation::TXMLIniFile *config = FMemo ? FItem.Data->GetConfig() : nullptr) {
    std::string kept;
    // Lines are joined with commas, 3 and 12 as "3,12", the form ParseLineList reads. Without a
    // view this block is skipped and the stored list stays as it is.
    for (int line : CollapsedLines())
      kept += (kept.empty() ? "" : ",") + std::to_string(line);
    // With nothing folded the key is removed; leaving it would bring the old folding back at the
    // next load.
    if (kept.empty())
      config->DeleteKey(EditorOptions, CollapsedLinesKey(Name));
    else
      config->WriteString(EditorOptions, CollapsedLinesKey(Name), kept);
  }
  // Set after the stream is written, so a throw further up leaves the text marked as changed.
  FSource->SetSavePoint();
  return true;
}

editor::gui::TBRMemo *TModuleDesignerFrame::GetMemo() const { return FMemo; }

editor::gui::TBRCodeMemo *TModuleDesignerFrame::GetCodeMemo() const { return FMemo; }

std::string TModuleDesignerFrame::Text() const { return FSource->Text(); }

// A module is judged by its own code alone and needs no project. The kinds after it need a project
// that has the side in question as well as code of their own.
bool TModuleDesignerFrame::IsAvailable() {
  // Relies on the order of the kind numbers: everything up to ikQuery has no code view. A new kind
  // with code must get a higher number.
  if (FItem.Kind <= project::ikQuery)
    return false;
  if (FCodeKind == ckDesign)
    return FItem.Kind == project::ikWidget;
  const bool server = FCodeKind == ckServer;
  if (FItem.Kind == project::ikModule)
    return server ? FItem.HasServerCode() : FItem.HasBrowserCode();
  project::TBRProject *project = FItem.Project;
  if (!project)
    return false;
  return server ? project->HasServerSide() && FItem.HasServerCode()
                : project->HasBrowserSide() && FItem.HasBrowserCode();
}

// The event goes out for each call with true, thus for each edit, not just for the first one.
// Clearing the flag sends nothing and keeps the last time.
void TModuleDesignerFrame::SetModified(bool value) {
  if (value)
    ModifiedTime = rtl::Now();
  Modified = value;
  if (value)
    TRobotEvent::Send(std::make_unique<TModifiedEvent>(rk::ItemModified, FItem.Project, this));
}

// Makes the panel once; later calls answer the same panel and ignore the parent given. The editor
// is wired to the frame through handlers, and FMemo, FNoticeLabel and FView are set together near
// the end, so other methods can take a null FMemo to mean that there is no view.
QWidget *TModuleDesignerFrame::CreateView(QWidget *parent) {
  if (FView)
    return FView;
  auto *panel = new QWidget(parent);
  panel->setObjectName(QString::fromStdString(Name));
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  panel->setPalette(palette);
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(24, 16, 24, 0);
  auto *notice = new QLabel(panel);
  notice->setObjectName(QString::fromStdString(Name + "Notice"));
  notice->setWordWrap(true);
  notice->setText(QString::fromStdString(FNotice));
  notice->setVisible(IsReadOnly());
  layout->addWidget(notice);
  auto *memo = new editor::gui::TBRCodeMemo(panel, IsServerView());
  memo->setObjectName(QString::fromStdString(Name + "Memo"));
  memo->SetSource(FSource.get());
  memo->setReadOnly(IsReadOnly());
  memo->SetDesignCode(FCodeKind == ckDesign);
  // Answers the first and last line of the declaration around a line, or -1 and -1 where the
  // outline has none.
  memo->SetScopeHandler([this](int line) {
    const editor::gui::TDeclarationInfo *entry = FOutline.EntryAt(line);
    return entry ? std::pair<int, int>(entry->FirstLine, entry->LastLine) : std::pair<int, int>(-1, -1);
  });
  memo->OnCaretMoved = [this] { CaretMoved(); };
  // Snippets without a shortcut are skipped, or an empty word would match them. The first match
  // wins.
  memo->SetSnippetLookup([this](const std::string &shortcut, std::string &code) {
    const component::TCollection &snippets = *FSnippets->Snippets();
    for (int i = 0; i < snippets.Count(); ++i)
      if (auto *snippet = dynamic_cast<editor::TCodeSnippet *>(snippets.Items(i)))
        if (!snippet->Shortcut().empty() && rtl::SameText(snippet->Shortcut(), shortcut)) {
          code = snippet->Code();
          return true;
        }
    return false;
  });
  memo->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(memo, &QWidget::customContextMenuRequested, memo, [this](const QPoint &at) {
    if (!FMemo)
      return;
    // A fresh menu is built for each request, so its entries show the current action states;
    // WA_DeleteOnClose frees it. The service adds its entries before the menu pops up.
    QMenu *menu = CreateContextMenu(FMemo);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (TCodeViewServices *services = CodeViewServices())
      services->ExtendMenu(*this, *FMemo, *menu, at);
    menu->popup(FMemo->mapToGlobal(at));
  });
  memo->SetRoutineJumpHandler([this](editor::gui::TBRCodeMemo &, editor::gui::TTextPos caret, bool toBody) {
    return JumpBetweenRoutineParts(caret.Line, toBody);
  });
  memo->SetDeclarationHandler([this](editor::gui::TBRCodeMemo &, editor::gui::TTextPos pos, bool jump) {
    return GoToDeclaration(pos.Line, pos.Column, jump);
  });
  memo->SetSmartTagHandler([this](editor::gui::TBRCodeMemo &, const editor::gui::TSmartTag &tag,
                                  const std::string &entry) { RunSmartTag(tag, entry); });
  FSource->SetMainView(memo);
  FollowGutterBreakpoints(*memo);
  layout->addWidget(memo);
  // Focus given to the panel goes on to the editor, so callers need not know what is inside.
  panel->setFocusProxy(memo);
  // Set before RefreshOutline below: with FMemo still null, ApplyFoldingRegions would leave the
  // kept folding waiting and the view would open unfolded.
  FMemo = memo;
  FNoticeLabel = notice;
  FView = panel;
  // The shown code view carries the class and method drop-downs and fills
  // them with its own entries.
  panel->installEventFilter(new TShowWatcher(panel, [this] {
    if (!FView)
      return;
    // There is one navigation bar for all code views. Inserting it here takes it away from the
    // view that had it before, and index 0 puts it above the notice.
    if (QWidget *bar = CodeEditorRibbon().NavigationBar()) {
      static_cast<QVBoxLayout *>(FView->layout())->insertWidget(0, bar);
      bar->show();
    }
    FillDropDowns();
  }));
  RefreshOutline();
  if (TCodeViewServices *services = CodeViewServices())
    services->SetUpMemo(*this, *memo);
  // Makes up for a GotoLine that came before there was an editor. It runs after the outline, so
  // that folding cannot move the line out of sight afterwards.
  if (FPendingLine >= 0) {
    GotoLine(FPendingLine);
    FPendingLine = -1;
  }
  return panel;
}

// Finds what the identifier at a position refers to and, with jump, goes there. With jump false it
// only answers whether there is a target, and nothing moves. Lookup uses the outline of this one
// view, so names declared elsewhere are not found.
bool TModuleDesignerFrame::GoToDeclaration(int line, int column, bool jump) {
  int start = 0, end = 0;
  if (editor::THighlightClass(FSource->GetTokenAt(line, column, start, end)) != editor::THighlightClass::Identifier)
    return false;
  const std::string text = FSource->LineText(line);
  const std::string name = text.substr(size_t(start), size_t(end - start));
  // "Class.Name" names a method of that class; a plain name a class, a
  // global routine or a method of the class the position lies in.
  const editor::gui::TDeclarationInfo *target = nullptr;
  std::string owner;
  // Walks back from the dot over letters, digits and underscores. In "TMain.Run" with the position
  // on "Run", start is 6, the dot is at 5, from ends at 0 and the owner is "TMain".
  if (start > 1 && text[size_t(start) - 1] == '.') {
    int from = start - 1;
    while (from > 0 && (std::isalnum(uint8_t(text[size_t(from) - 1])) || text[size_t(from) - 1] == '_'))
      --from;
    owner = text.substr(size_t(from), size_t(start - 1 - from));
  }
  // Accepts null, so the results of FindClass and of the cast can be passed without a test.
  auto methodOf = [&](const editor::gui::TClassDeclarationInfo *cls) -> const editor::gui::TDeclarationInfo * {
    if (cls)
      for (const auto &method : cls->Methods)
        if (rtl::SameText(method->Name, name))
          return method.get();
    return nullptr;
  };
  if (!owner.empty())
    target = methodOf(FOutline.FindClass(owner));
  if (!target)
    target = FOutline.FindClass(name);
  // The position may lie in a class declaration or in a method's body: the first gives the class
  // itself, the second its Owner. Outside any entry the lookup ends in null and the global
  // routines are tried.
  if (!target) {
    const editor::gui::TDeclarationInfo *here = FOutline.EntryAt(line);
    const auto *cls = dynamic_cast<const editor::gui::TClassDeclarationInfo *>(here);
    target = methodOf(cls ? cls : here ? here->Owner : nullptr);
  }
  if (!target)
    for (const auto &routine : FOutline.Globals)
      if (rtl::SameText(routine->Name, name))
        target = routine.get();
  // A name that is its own declaration goes nowhere.
  if (!target || target->FirstLine == line)
    return false;
  if (!jump)
    return true;
  const std::string targetLine = FSource->LineText(target->FirstLine);
  size_t at = 0;
  // The caret should stand on the name, not on the keyword: in "procedure Go;" the name "Go" is
  // found at column 10. If the name is not on the line, column 0 is used.
  for (size_t i = 0; i + name.size() <= targetLine.size(); ++i)
    if (rtl::SameText(targetLine.substr(i, name.size()), name)) {
      at = i;
      break;
    }
  compiler::model::TCodeLocation location;
  location.Source.Name = FItem.GetName();
  location.Source.Kind = IsServerView() ? compiler::model::TargetServer : compiler::model::TargetBrowser;
  location.Line = uint16_t(target->FirstLine);
  location.Column = uint16_t(at);
  location.EndLine = location.Line;
  location.EndColumn = uint16_t(at + name.size());
  // With a navigator installed the jump goes through it by item name and side; otherwise the caret
  // is set directly in this view's source.
  if (compiler::model::CodeLocationNavigator())
    compiler::model::GoToCodeLocation(location, 0, 0);
  else
    editor::gui::GotoSourcePosition(*FSource, target->FirstLine, int(at), false, true);
  return true;
}

namespace {
// The name of the routine a line declares ("procedure Go;", "Sub Go()",
// "void Go()"), empty when it declares none.
std::string RoutineNameOfLine(const std::string &line) {
  // Splits the line into words and remembers the previous one. "procedure Go;" ends at the ";"
  // with "procedure" before "Go"; "void Go()" has no such keyword and ends at the "(" with "Go". A
  // call such as "Go(1)" also answers "Go", so callers compare the result with a name from the
  // outline.
  std::string word, previous;
  // Runs one step past the end with a blank in place of a character, so that a word ending the
  // line is handled too.
  for (size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (std::isalnum(uint8_t(c)) || c == '_') {
      word += c;
      continue;
    }
    if (!word.empty()) {
      for (const char *keyword : {"procedure", "function", "constructor", "destructor", "sub"})
        if (rtl::SameText(previous, keyword))
          return word;
      previous = word;
      word.clear();
    }
    if (c == '(')
      return previous;
  }
  return {};
}
} // namespace

// Moves between a method's header in its class and its body, in the direction toBody gives.
// Answers false when the line is not in a fitting place, no partner is found or there is no view.
bool TModuleDesignerFrame::JumpBetweenRoutineParts(int line, bool toBody) {
  const editor::gui::TDeclarationInfo *here = FOutline.EntryAt(line);
  int target = -1;
  if (toBody) {
    // A header inside a class declaration: the method's body.
    const auto *cls = dynamic_cast<const editor::gui::TClassDeclarationInfo *>(here);
    const std::string name = RoutineNameOfLine(FSource->LineText(line));
    if (!cls || name.empty())
      return false;
    for (const auto &method : cls->Methods)
      if (rtl::SameText(method->Name, name))
        target = method->FirstLine;
  } else {
    // Inside a method: its header in the class; inside a global routine: an
    // earlier header of the same name.
    if (!here || dynamic_cast<const editor::gui::TClassDeclarationInfo *>(here))
      return false;
    // A method's header is looked for within its class declaration, a global routine's in all
    // lines above it. The loop ends at the first match, so the topmost header is taken.
    const int first = here->Owner ? here->Owner->FirstLine : 0;
    const int last = here->Owner ? here->Owner->LastLine : here->FirstLine - 1;
    for (int at = first; at <= last && target < 0; ++at)
      if (rtl::SameText(RoutineNameOfLine(FSource->LineText(at)), here->Name))
        target = at;
  }
  if (target < 0 || !FMemo)
    return false;
  const std::string text = FSource->LineText(target);
  // The caret goes to the first character that is no blank or tab, past the indent.
  int column = 0;
  while (column < int(text.size()) && (text[size_t(column)] == ' ' || text[size_t(column)] == '\t'))
    ++column;
  editor::gui::GotoSourcePosition(*FSource, target, column, false, true);
  return true;
}

QMenu *TModuleDesignerFrame::CreateContextMenu(QWidget *parent) {
  using TEntry = std::pair<const char *, const char *>;
  // Groups of (action, caption); an empty group is a separator.
  static const std::vector<std::vector<TEntry>> groups = {
      {{"ACT_ViewReport", "Generate Report"}},
      {{"ACT_ViewDesignFrame", "Design View"}, {"ACT_ViewDataFrame", "Data View"}, {"ACT_ViewSQLFrame", "SQL View"}},
      {{"ACT_OpenFileAtCursor", "Open File At Cursor"}, {"ACT_FindDeclaration", "Find Declaration"}},
      {{"Debug", ""}},
      {{"ACT_Undo", "Undo"}, {"ACT_Redo", "Redo"}},
      {{"ACT_Cut", "Cut"}, {"ACT_Copy", "Copy"}, {"ACT_Paste", "Paste"}, {"ACT_Delete", "Delete"}},
      {{"ACT_SelectALL", "Select All"}},
  };
  static const std::vector<std::vector<TEntry>> debugGroups = {
      {{"ACT_SwitchToIntermediateSource", "Intermediate Source"}, {"ACT_SwitchToJavaScriptSource", "JavaScript"}},
      {{"ACT_BreakpointAt", "Add Breakpoint"}, {"ACT_ToggleBreakpoint", "Toggle Breakpoint"}, {"ACT_AddWatch", "Add Watch"}},
      {{"ACT_StepOver", "Step Over"}, {"ACT_TraceInto", "Step Into"}, {"ACT_UntilReturn", "Step Out"}},
      {{"ACT_ProgramReset", "Stop"}, {"ACT_PauseProgram", "Pause"}, {"ACT_Continue", "Continue"}},
      {{"ACT_Evaluate", "Evaluate Modify"}, {"ACT_Threads", "Threads"}},
      {{"ACT_DebuggerOptions", "Debugger Options"}},
  };
  // A lambda cannot name itself, so it receives itself as the last argument; that lets the "Debug"
  // entry fill its submenu from debugGroups with the same code.
  auto addGroups = [](QMenu &menu, const std::vector<std::vector<TEntry>> &rows, auto &self) -> void {
    for (size_t g = 0; g < rows.size(); ++g) {
      if (g > 0)
        menu.addSeparator();
      for (const auto &[name, caption] : rows[g]) {
        if (std::string(name) == "Debug") {
          QMenu *debug = menu.addMenu("Debug");
          debug->setObjectName("Debug");
          self(*debug, debugGroups, self);
          continue;
        }
        QAction *entry = menu.addAction(caption);
        entry->setObjectName(name);
        // The action's state is updated first, because Enabled may be out of date until then. A
        // name without a registered action still gets its entry, greyed out.
        TAction *action = RibbonActions().FindAction(name);
        if (action)
          RibbonActions().HandleActionUpdate(*action);
        entry->setEnabled(action && action->Enabled);
        const std::string actionName = name;
        // Only the name is captured and looked up again on the click, so no pointer to an action
        // has to stay valid while the menu is open.
        QObject::connect(entry, &QAction::triggered, entry, [actionName] {
          if (TAction *target = RibbonActions().FindAction(actionName))
            RibbonActions().HandleActionExecute(*target);
        });
      }
    }
  };
  auto *menu = new QMenu(parent);
  menu->setObjectName("CodeViewMenu");
  addGroups(*menu, groups, addGroups);
  return menu;
}

void TModuleDesignerFrame::ScheduleOutline() {
  if (FOutlineTimer)
    FOutlineTimer->start();
}

// Rebuilds the outline at once from a copy of all lines. Stopping the timer drops a rebuild that
// was waiting, as this one covers it.
void TModuleDesignerFrame::RefreshOutline() {
  if (FOutlineTimer)
    FOutlineTimer->stop();
  if (!FParser)
    return;
  std::vector<std::string> lines;
  const int count = FSource->LineCount();
  lines.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    lines.push_back(FSource->LineText(i));
  editor::gui::TCodeOutline outline = editor::gui::BuildCodeOutline(lines, *FParser);
  UpdateFromParse(&outline);
}

// Takes over the contents of the outline passed in, which is left emptied for the caller. The old
// entries are destroyed here, while the drop-downs may still hold pointers to them; the visible
// view therefore refills its lists in the same call, and a hidden one when it is next shown.
void TModuleDesignerFrame::UpdateFromParse(editor::gui::TCodeOutline *outline) {
  if (!outline)
    return;
  FOutline = std::move(*outline);
  ApplyFoldingRegions(FOutline.Regions);
  if (VisibleCodeFrame(FItem) == this)
    FillDropDowns();
}

// Without a view this answers the lines still waiting to be folded. With one, a line counts when
// it is a fold header and is not expanded.
std::vector<int> TModuleDesignerFrame::CollapsedLines() const {
  if (!FMemo)
    return FPendingCollapsed.value_or(std::vector<int>());
  using Sci = QsciScintillaBase;
  std::vector<int> lines;
  const int count = FSource->LineCount();
  for (int line = 0; line < count; ++line) {
    const long level = long(FMemo->SendScintilla(Sci::SCI_GETFOLDLEVEL, line));
    if ((level & Sci::SC_FOLDLEVELHEADERFLAG) && !FMemo->SendScintilla(Sci::SCI_GETFOLDEXPANDED, line))
      lines.push_back(line);
  }
  return lines;
}

bool TModuleDesignerFrame::SetLineCollapsed(int line, bool collapsed) {
  // Lines outside the text and lines that head no fold answer false, so stale numbers from a kept
  // list do no harm.
  if (!FMemo || line < 0 || line >= FSource->LineCount())
    return false;
  using Sci = QsciScintillaBase;
  const long level = long(FMemo->SendScintilla(Sci::SCI_GETFOLDLEVEL, line));
  if (!(level & Sci::SC_FOLDLEVELHEADERFLAG))
    return false;
  FMemo->SendScintilla(Sci::SCI_FOLDLINE, line, collapsed ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
  return true;
}

void TModuleDesignerFrame::ApplyFoldingRegions(const std::vector<std::pair<int, int>> &regions) {
  if (!FMemo) {
    // Without a view the regions wait; the kept lines wait with them.
    FSource->SetFoldRegions(regions);
    return;
  }
  // The folded lines are read while the old regions still stand, then folded again under the new
  // ones. Lines kept from the stored item are added once and then forgotten, so a fold the user
  // opens later stays open.
  std::vector<int> kept = CollapsedLines();
  if (FPendingCollapsed) {
    kept.insert(kept.end(), FPendingCollapsed->begin(), FPendingCollapsed->end());
    FPendingCollapsed.reset();
  }
  FSource->SetFoldRegions(regions);
  for (int line : kept)
    SetLineCollapsed(line, true);
  // Folding may have hidden the line with the caret; it is made visible again so that typing does
  // not go on out of sight.
  int caretLine = 0, caretColumn = 0;
  FMemo->getCursorPosition(&caretLine, &caretColumn);
  FMemo->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE, caretLine);
}

void TModuleDesignerFrame::ShowLineRange(int first, int last) {
  if (!FMemo)
    return;
  using Sci = QsciScintillaBase;
  const int count = FSource->LineCount();
  // All lines are shown first, since a range hidden by an earlier call would otherwise stay
  // hidden.
  FMemo->SendScintilla(Sci::SCI_SHOWLINES, 0, std::max(count - 1, 0));
  if (first < 0)
    return;
  // The editor keeps its first line shown.
  if (first > 1)
    FMemo->SendScintilla(Sci::SCI_HIDELINES, 1, first - 1);
  if (last + 1 < count)
    FMemo->SendScintilla(Sci::SCI_HIDELINES, last + 1, count - 1);
}

void TModuleDesignerFrame::FillDropDowns() {
  TCodeEditorRibbonForm &form = CodeEditorRibbon();
  std::vector<editor::gui::TDeclarationInfo *> classes;
  // A null entry stands for the row "Global", the way back to the whole text once a single method
  // is shown alone.
  if (ShowMethodContentOnly())
    classes.push_back(nullptr);
  for (const auto &entry : FOutline.Classes)
    classes.push_back(entry.get());
  form.Fill(true, classes);
  // The method list is left empty on purpose: SyncDropDownsToCaret sees the count of 0 and fills
  // it for the class at the caret.
  form.Fill(false, {});
  SyncDropDownsToCaret();
}

namespace {
// The method list of a class entry, or the global routines.
std::vector<editor::gui::TDeclarationInfo *> MethodEntries(const editor::gui::TCodeOutline &outline,
                                                          const editor::gui::TDeclarationInfo *owner) {
  // An owner that is null or no class leads to the global routines.
  std::vector<editor::gui::TDeclarationInfo *> entries;
  if (ShowMethodContentOnly())
    entries.push_back(nullptr);
  if (auto *cls = dynamic_cast<const editor::gui::TClassDeclarationInfo *>(owner)) {
    for (const auto &method : cls->Methods)
      entries.push_back(method.get());
  } else {
    for (const auto &routine : outline.Globals)
      entries.push_back(routine.get());
  }
  return entries;
}
} // namespace

// Follows the caret: in a class declaration the class is selected without a method, in a method
// both it and its owner, and outside any entry neither.
void TModuleDesignerFrame::SyncDropDownsToCaret() {
  if (!FMemo)
    return;
  TCodeEditorRibbonForm &form = CodeEditorRibbon();
  int line = 0, column = 0;
  FMemo->getCursorPosition(&line, &column);
  editor::gui::TDeclarationInfo *entry = FOutline.EntryAt(line);
  editor::gui::TDeclarationInfo *cls = nullptr, *method = nullptr;
  if (dynamic_cast<editor::gui::TClassDeclarationInfo *>(entry))
    cls = entry;
  else if (entry) {
    cls = entry->Owner;
    method = entry;
  }
  // The method list is rebuilt only when the class changed or the list is empty. This runs on
  // caret moves, so the common case stays cheap.
  if (form.Selected(true) != cls || form.MethodCombobox()->count() == 0) {
    form.Select(true, cls);
    form.Fill(false, MethodEntries(FOutline, cls));
  }
  form.Select(false, method);
}

// Choosing a class just fills the method list and leaves the caret alone; choosing a method moves
// it. The "Global" row of the class list shows all lines and goes to the top.
void TModuleDesignerFrame::DropDownChosen(bool classList, int index) {
  if (!FMemo)
    return;
  TCodeEditorRibbonForm &form = CodeEditorRibbon();
  editor::gui::TDeclarationInfo *entry = form.Entry(classList, index);
  if (classList) {
    if (entry) {
      form.Fill(false, MethodEntries(FOutline, entry));
      return;
    }
    ShowLineRange(-1, -1);
    FMemo->setCursorPosition(0, 0);
    return;
  }
  FSource->BeginUpdate();
  if (!entry) {
    ShowLineRange(-1, -1);
    // No method chosen: outside the methods-only mode the caret goes to the class selected in the
    // other list, if there is one.
    if (!ShowMethodContentOnly())
      entry = form.Selected(true);
  }
  if (entry) {
    FMemo->setCursorPosition(entry->FirstLine, 0);
    // A class entry is not shown alone, only a routine is.
    if (ShowMethodContentOnly() && !dynamic_cast<editor::gui::TClassDeclarationInfo *>(entry))
      ShowLineRange(entry->FirstLine, entry->LastLine);
  }
  FSource->EndUpdate();
  int line = 0, column = 0;
  FMemo->getCursorPosition(&line, &column);
  const int first = int(FMemo->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
  const int shown = int(FMemo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  // Hidden and folded lines take no room on screen, so the line is converted to a display line
  // before comparing. With the first at 40 and 30 lines shown, 40 to 69 count as on screen, and
  // the last argument below is then false.
  const int visible = int(FMemo->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line));
  editor::gui::GotoSourcePosition(*FSource, line, column, false, visible < first || visible >= first + shown);
  if (FMemo->isVisible())
    FMemo->setFocus();
}

// The event goes out for any caret move, even in a view that is not in front; the status bar and
// the drop-downs are shared, so only the visible view may write to them.
void TModuleDesignerFrame::CaretMoved() {
  TRobotEvent::Send(std::make_unique<TCodeEditorStateChangeEvent>(rk::CodeEditorState, FItem.Project, this));
  if (VisibleCodeFrame(FItem) != this || !FMemo)
    return;
  int line = 0, column = 0;
  FMemo->getCursorPosition(&line, &column);
  // Positions count from 0 and are shown from 1: the start of the text is "L:1, C:1".
  if (TStatusbarManager *status = StatusbarManager())
    status->SetPanelText(1, "L:" + std::to_string(line + 1) + ", C:" + std::to_string(column + 1));
  SyncDropDownsToCaret();
}

// Before there is an editor this answers the line waiting in FPendingLine.
int TModuleDesignerFrame::CaretLine() const {
  if (!FMemo)
    return FPendingLine;
  int line = 0, column = 0;
  FMemo->getCursorPosition(&line, &column);
  return line;
}

// Without a view the line is remembered and CreateView goes there; a later request replaces an
// earlier one. Past the end, the last line is taken.
void TModuleDesignerFrame::GotoLine(int line) {
  if (line < 0)
    return;
  if (!FMemo) {
    FPendingLine = line;
    return;
  }
  FMemo->GotoPosition(std::min(line, std::max(0, FMemo->lines() - 1)), 0, true);
}

// Runs the whole conversion and drops the text, so asking costs as much as converting.
bool TModuleDesignerFrame::CanConvertTo(int language) {
  std::string text;
  TCodeViewServices *services = CodeViewServices();
  return services && services->ConvertCode(*this, language, text);
}

// The conversion is done before anything is touched, so a refusal leaves text and language as they
// were. Afterwards the order matters: ChooseParser reads the item's language, and RefreshOutline
// needs the new parser.
bool TModuleDesignerFrame::ConvertToLanguage(int language) {
  std::string text;
  if (TCodeViewServices *services = CodeViewServices(); !services || !services->ConvertCode(*this, language, text)) {
    if (TStatusbarManager *status = StatusbarManager())
      status->SetPanelText(3, messages::UnitNotBound);
    return false;
  }
  // One step of the undo history.
  FSource->BeginUpdate();
  const int last = FSource->LineCount() - 1;
  FSource->DeleteText(0, 0, last, int(FSource->LineText(last).size()));
  FSource->InsertText(0, 0, text);
  FSource->EndUpdate();
  FItem.SetCodeLanguage(language);
  // The code designer was made for the old language; dropping it lets CodeDesignerOf make one for
  // the new language at the next use.
  if (Editor)
    ResetCodeDesigner(*Editor);
  ChooseParser();
  RefreshOutline();
  return true;
}

namespace {

// The designer's lines over a view: a method shown alone shows only its
// lines when the environment option asks for it.
class TFrameDesignerLines : public editor::gui::TCodeDesignerMemoSource {
public:
  explicit TFrameDesignerLines(TModuleDesignerFrame &frame)
      : TCodeDesignerMemoSource(frame.Source()), FFrame(frame) {}
  bool ShowMethodContentOnly() const override { return shell::ShowMethodContentOnly(); }
  // A negative first asks for the whole text and is passed on even with the option off, so lines
  // hidden earlier can come back after it was switched off.
  void SetVisibleRange(int first, int last) override {
    TCodeDesignerMemoSource::SetVisibleRange(first, last);
    if (ShowMethodContentOnly() || first < 0)
      FFrame.ShowLineRange(first, last);
  }

private:
  TModuleDesignerFrame &FFrame;
};

// Shows the view with the caret at (x, y).
void ShowSourceIn(TModuleDesignerFrame &frame, int x, int y) {
  // The frame is brought to the front first, so that the focus asked for below goes to a view that
  // is showing.
  if (frame.Editor && frame.Editor->VisibleFrame() != &frame)
    frame.Editor->ShowFrame(frame.Name, false);
  // A column past the line's end (an empty body's indent) stays on the line.
  x = std::min(x, int(frame.Source().LineText(y).size()));
  editor::gui::GotoSourcePosition(frame.Source(), y, x, false, true);
  if (editor::gui::TBRMemo *memo = frame.GetMemo())
    foundation::gui::SafeSetFocus(memo);
}

} // namespace

// Made at first use and kept for the frame's lifetime, because the designer stores its address.
editor::TCodeLines &TModuleDesignerFrame::DesignerLines() {
  if (!FDesignerLines)
    FDesignerLines = std::make_unique<TFrameDesignerLines>(*this);
  return *FDesignerLines;
}

// One designer serves all code views of an item and is found through the "Code" frame; an editor
// without that frame has none. The pointer answered is good until ResetCodeDesigner or the end of
// the frame.
editor::TAbstractCodeDesignerInterface *CodeDesignerOf(project::TProjectItemEditor &editor) {
  auto *server = dynamic_cast<TModuleDesignerFrame *>(editor.FindFrame("Code"));
  if (!server)
    return nullptr;
  // A first lookup creates an empty slot, and the reference lets the code below fill it in place.
  auto &designer = CodeDesigners()[server];
  if (designer)
    return designer.get();
  project::TBRProjectItem &item = editor.Item;
  designer = editor::CreateCodeDesigner(item.GetCodeLanguage(), uint8_t(item.Kind));
  // The project's code is the application object's class.
  const auto *project = item.Kind == project::ikProject ? dynamic_cast<project::TBRProject *>(&item) : nullptr;
  designer->SetRootName(project && project->GetVapp() ? project->GetVapp()->Name() : item.GetName());
  designer->SetServerLines(&server->DesignerLines());
  designer->SetServerShowSource([server](int x, int y) { ShowSourceIn(*server, x, y); });
  if (auto *browser = dynamic_cast<TModuleDesignerFrame *>(editor.FindFrame("BrowserCode"))) {
    designer->SetBrowserLines(&browser->DesignerLines());
    designer->SetBrowserShowSource([browser](int x, int y) { ShowSourceIn(*browser, x, y); });
  }
  if (auto *design = dynamic_cast<TModuleDesignerFrame *>(editor.FindFrame("DesignCode")))
    designer->SetDesignLines(&design->DesignerLines());
  return designer.get();
}

void ResetCodeDesigner(project::TProjectItemEditor &editor) {
  if (auto *server = dynamic_cast<TModuleDesignerFrame *>(editor.FindFrame("Code")))
    CodeDesigners().erase(server);
}

// Finds or makes the method for a component's event and shows it. Answers whether the method
// exists in the end, so a creation that failed gives false. An existing method of that name is
// shown as it is, not made again.
bool CreateEventHandler(project::TBRProjectItem &item, const editor::TDesignedComponent &component,
                        const std::string &eventName, const editor::TMethodTypeData &typeData,
                        std::string &methodName) {
  if (!item.Editor)
    return false;
  editor::TAbstractCodeDesignerInterface *designer = CodeDesignerOf(*item.Editor);
  if (!designer)
    return false;
  // The views get their editors first, so that the caret has a place.
  if (TItemEditorForm *form = EditorFormOf(item))
    for (const char *name : {"Code", "BrowserCode"})
      if (project::TItemEditorFrame *frame = item.Editor->FindFrame(name))
        form->FrameWidget(*frame);
  // Drops a leading "On": "Button1" with "OnClick" gives "Button1Click". An event named just "On"
  // keeps its name, as nothing would be left of it.
  const std::string event = eventName.size() > 2 && rtl::SameText(eventName.substr(0, 2), "On") ? eventName.substr(2)
                                                                                              : eventName;
  methodName = component.Name + event;
  if (!designer->MethodExists(methodName))
    designer->CreateMethod(methodName, &typeData, &component, eventName);
  // The new method has to be in the outlines now, without waiting for the timer.
  for (const char *name : {"Code", "BrowserCode"})
    if (auto *frame = dynamic_cast<TModuleDesignerFrame *>(item.Editor->FindFrame(name)))
      frame->RefreshOutline();
  // Shown once the operation is over: it keeps the caret where it was.
  designer->ShowMethod(methodName);
  return designer->MethodExists(methodName);
}

// Null both when the item has no editor and when the frame in front is no code view.
TModuleDesignerFrame *VisibleCodeFrame(project::TBRProjectItem &item) {
  return item.Editor ? dynamic_cast<TModuleDesignerFrame *>(item.Editor->VisibleFrame()) : nullptr;
}

// The browser and server frames are made even for an item without such code; a widget also gets
// the design frame. The names given here are the ones FindFrame is asked for elsewhere, so they
// must stay in step.
void CreateCodeFrames(project::TProjectItemEditor &editor) {
  project::TBRProjectItem &item = editor.Item;
  const int tabId = item.Kind == project::ikProject ? 5 : 0;
  auto &browser = static_cast<TModuleDesignerFrame &>(editor.AddFrame(std::make_unique<TModuleDesignerFrame>(
      item, "BrowserCode", "Browser", ckBrowser, BrowserDomain, tabId)));
  auto &server = static_cast<TModuleDesignerFrame &>(editor.AddFrame(std::make_unique<TModuleDesignerFrame>(
      item, "Code", "Server", ckServer, editor::gui::DomainDefault, tabId)));
  TModuleDesignerFrame *design = nullptr;
  if (item.Kind == project::ikWidget)
    design = &static_cast<TModuleDesignerFrame &>(editor.AddFrame(std::make_unique<TModuleDesignerFrame>(
        item, "DesignCode", "Design", ckDesign, editor::gui::DomainNone, tabId)));
  // Highest order first: the browser view, the server view, the design view.
  int order = 2;
  // Numbers are handed out only to sides that have code: with both, browser gets 2, server 3 and
  // design 4; with server code alone, server gets 2 and design 3.
  if (item.HasBrowserCode())
    browser.Order = order++;
  if (item.HasServerCode())
    server.Order = order++;
  if (design)
    design->Order = order;
  // Both start hidden; then at most one is shown, the browser view if the item has browser code,
  // otherwise the server view.
  browser.Visible = false;
  server.Visible = false;
  if (item.EditorView == 2 || item.Kind == project::ikModule)
    (item.HasBrowserCode() ? browser : server).Visible = true;
}

// ---- TCodeEditorRibbonForm ----

TCodeEditorRibbonForm::TCodeEditorRibbonForm() = default;

TCodeEditorRibbonForm::~TCodeEditorRibbonForm() {
  // A bar inside a window is deleted by that window; only one without a parent is left for this
  // destructor.
  if (FBar && !FBar->parent())
    delete FBar.data();
}

// The bar can be destroyed together with the view that carries it. FBar is null then, and a new
// bar is made; the entry lists are cleared to match its empty boxes.
QWidget *TCodeEditorRibbonForm::NavigationBar() {
  if (FBar)
    return FBar;
  FClassEntries.clear();
  FMethodEntries.clear();
  // Kept hidden in the main window until a code view carries it.
  FBar = new QWidget(foundation::gui::MainForm());
  FBar->hide();
  FBar->setObjectName("CodeNavigation");
  auto *layout = new QHBoxLayout(FBar);
  layout->setContentsMargins(0, 0, 0, 4);
  for (bool classList : {true, false}) {
    auto *combo = new QComboBox(FBar);
    combo->setObjectName(classList ? "ClassCombobox" : "MethodCombobox");
    combo->setFixedWidth(240);
    layout->addWidget(combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [this, classList](int index) { Changed(classList, index); });
    (classList ? FClassCombo : FMethodCombo) = combo;
  }
  layout->addStretch();
  return FBar;
}

QComboBox *TCodeEditorRibbonForm::ClassCombobox() {
  // Makes sure that the bar exists, since FClassCombo is set while the bar is built.
  NavigationBar();
  return FClassCombo;
}

QComboBox *TCodeEditorRibbonForm::MethodCombobox() {
  NavigationBar();
  return FMethodCombo;
}

// Null means either no such row, -1 for nothing selected included, or the "Global" row.
editor::gui::TDeclarationInfo *TCodeEditorRibbonForm::Entry(bool classList, int index) const {
  const auto &entries = classList ? FClassEntries : FMethodEntries;
  return index >= 0 && index < int(entries.size()) ? entries[size_t(index)] : nullptr;
}

// The entries are stored in the same sorted order as the rows, so a row number is also an index
// into them. The form keeps plain pointers: the outline that owns the entries has to outlive them
// or the list has to be filled again.
void TCodeEditorRibbonForm::Fill(bool classList, std::vector<editor::gui::TDeclarationInfo *> entries) {
  QComboBox *combo = classList ? ClassCombobox() : MethodCombobox();
  // Null, the "Global" row, sorts first and the rest by name. The sort is stable, so routines of
  // the same name keep their order in the source.
  std::stable_sort(entries.begin(), entries.end(), [](const auto *a, const auto *b) {
    if (!a || !b)
      return !a && b;
    return rtl::CompareText(a->Name, b->Name) < 0;
  });
  // Filling changes the box's current index, which would reach Changed as if the user had chosen a
  // row; the lock keeps it quiet.
  Lock();
  combo->clear();
  for (const editor::gui::TDeclarationInfo *entry : entries)
    combo->addItem(entry ? QString::fromStdString(entry->Name) : QString("Global"),
                   entry ? entry->ImageIndex : editor::gui::GlobalImage);
  // A box selects its first item by itself when it is filled, so the selection is cleared here.
  combo->setCurrentIndex(-1);
  (classList ? FClassEntries : FMethodEntries) = std::move(entries);
  Unlock();
}

// Null or an unknown entry clears the selection; it does not pick the "Global" row. Locked for the
// same reason as Fill.
void TCodeEditorRibbonForm::Select(bool classList, const editor::gui::TDeclarationInfo *entry) {
  QComboBox *combo = classList ? ClassCombobox() : MethodCombobox();
  const auto &entries = classList ? FClassEntries : FMethodEntries;
  int index = -1;
  if (entry)
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == entry)
        index = int(i);
  Lock();
  combo->setCurrentIndex(index);
  Unlock();
}

editor::gui::TDeclarationInfo *TCodeEditorRibbonForm::Selected(bool classList) {
  QComboBox *combo = classList ? ClassCombobox() : MethodCombobox();
  return Entry(classList, combo->currentIndex());
}

// Gets past the lock only for a choice made by the user. The boxes do not know their view, so it
// is looked up through the current document's tab.
void TCodeEditorRibbonForm::Changed(bool classList, int index) {
  if (IsLocked())
    return;
  // The document shown, when its editor shows exactly one code view.
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (TModuleDesignerFrame *frame = form ? VisibleCodeFrame(form->Item()) : nullptr)
    frame->DropDownChosen(classList, index);
}

namespace {
std::unique_ptr<TCodeEditorRibbonForm> &RibbonFormInstance() {
  static std::unique_ptr<TCodeEditorRibbonForm> form;
  return form;
}
} // namespace

// Made at the first call. After FreeCodeEditorRibbon a further call makes a new form, and
// references taken before are no longer good.
TCodeEditorRibbonForm &CodeEditorRibbon() {
  auto &form = RibbonFormInstance();
  if (!form)
    form = std::make_unique<TCodeEditorRibbonForm>();
  return *form;
}

void FreeCodeEditorRibbon() { RibbonFormInstance().reset(); }

std::unique_ptr<TRibbonTabForm> CreateCodeEditorRibbonTabForm() {
  // Make the process-wide form with its drop-downs, as the tab's owner.
  CodeEditorRibbon();
  auto form = std::make_unique<TRibbonTabForm>();
  form->Name = "TCodeEditorRibbonForm";
  form->Tabs.emplace_back();
  form->Tabs.back().Caption = "Home";
  struct TBarRow {
    const char *Name, *Caption, *Tag;
    std::vector<std::pair<const char *, const char *>> Items;
  };
  const TBarRow bars[] = {
      {"Bar_CodeEditor_HOME_SEARCH1", "Find/Replace", "[ HOME | Module,QuerySQL]",
       {{"ACT_Find", "Find"}, {"ACT_FindAgain", "Find Again"}, {"ACT_Replace", "Replace"},
        {"ACT_GotoLineNumber", "Goto Line Number"}}},
      {"Bar_CodeEditor_HOME_SEARCH2", "Find", "[ HOME | DBGSource]",
       {{"ACT_Find", "Find"}, {"ACT_FindAgain", "Find Again"}, {"ACT_GotoLineNumber", "Goto Line Number"}}},
      {"Bar_CodeEditor_HOME_Navigate", "Navigate", "[ HOME | Module ]",
       {{"ACT_BackToLastLocation", "Back"}, {"ACT_ForwardToLastLocation", "Forward"}}},
      {"Bar_CodeEditor_HOME_ConvertLanguage", "Tools", "[ HOME | Module ]",
       {{"ACT_ConvertToLanguage", "Convert To Language"}}},
  };
  // Each row becomes a toolbar on the "Home" tab. An item takes its action's name as its own, so
  // the names in the table must match the registered actions.
  for (const TBarRow &row : bars) {
    auto bar = std::make_unique<TRibbonToolbar>();
    bar->Name = row.Name;
    bar->Caption = row.Caption;
    bar->OldName = row.Tag;
    for (const auto &[action, caption] : row.Items) {
      TRibbonItem item;
      item.Name = action;
      item.Action = action;
      item.Caption = caption;
      item.Large = true;
      bar->Items.push_back(std::move(item));
    }
    form->Tabs.back().Toolbars.push_back(std::move(bar));
  }
  return form;
}

bool ShowMethodContentOnly() { return ShowMethodContentOnlyFlag(); }
void SetShowMethodContentOnly(bool value) { ShowMethodContentOnlyFlag() = value; }

// Replaces the tags of the view by those of the given statement; null just removes them.
// FActionTags keeps the full actions, while the source gets a light copy with positions and names,
// from which RunSmartTag finds its way back.
void TModuleDesignerFrame::ApplySmartTags(const compiler::model::TCodeEntity *statement) {
  FSource->SmartTags().Clear();
  FActionTags.clear();
  if (statement) {
    designers::TSmartTagManager::TProcessOptions options;
    options.Language = FItem.GetCodeLanguage();
    options.CodeClasses = designers::CodeClassBit(IsServerView() ? designers::mcServerCode : designers::mcBrowserCode);
    // Arguments as they are written in this view.
    options.SourceText = [this](designers::TSmartTagPoint start, designers::TSmartTagPoint end) {
      // Only text within one line is answered, with the end column exclusive: 5 to 8 gives three
      // characters. Positions that do not fit the current text give an empty string, where substr
      // could throw.
      if (start.Y < 0 || start.Y != end.Y || start.Y >= FSource->LineCount())
        return std::string();
      const std::string line = FSource->LineText(start.Y);
      if (start.X < 0 || end.X < start.X || size_t(end.X) > line.size())
        return std::string();
      return line.substr(size_t(start.X), size_t(end.X - start.X));
    };
    designers::SmartTagManager().ProcessStatement(statement, options, FActionTags);
  }
  for (const auto &action : FActionTags)
    FSource->SmartTags().Add({{action->StartPos.X, action->StartPos.Y},
                              {action->EndPos.X, action->EndPos.Y},
                              action->GetEditorName(),
                              action->ActionName()});
  if (FMemo)
    FMemo->ShowSmartTagAtCaret(true);
}

// A colour is edited straight from its literal; other tags are matched to their action by the
// start position. Entries other than the three known ones do nothing.
void TModuleDesignerFrame::RunSmartTag(const editor::gui::TSmartTag &tag, const std::string &entry) {
  if (tag.ActionName == "Color") {
    EditColorLiteral(tag);
    return;
  }
  for (const auto &action : FActionTags) {
    if (action->StartPos.X != tag.Start.Column || action->StartPos.Y != tag.Start.Line)
      continue;
    if (entry == "Web Actions Editor") {
      EditActionCall(*action);
      return;
    }
    if (entry != "Design Form" && entry != "Design Web Method")
      return;
    std::string error;
    // A failure is shown only when it comes with a text.
    if (FItem.Project && !designers::OpenWebActionTarget(*FItem.Project, *action, error) && !error.empty())
      foundation::gui::ShowError(error);
    return;
  }
}


// Handles a literal that lies within one line. Positions are checked against the current text
// before use, and a cancelled dialog changes nothing.
void TModuleDesignerFrame::EditColorLiteral(const editor::gui::TSmartTag &tag) {
  const int line = tag.Start.Line;
  if (IsReadOnly() || line < 0 || line >= FSource->LineCount() || tag.End.Line != line)
    return;
  const std::string text = FSource->LineText(line);
  if (tag.Start.Column < 0 || tag.End.Column <= tag.Start.Column || size_t(tag.End.Column) > text.size())
    return;
  // "#RRGGBB" as the literal writes it; the colour is kept blue-green-red.
  const std::string literal = text.substr(size_t(tag.Start.Column), size_t(tag.End.Column - tag.Start.Column));
  designers::TSmartTagColorEditor colour;
  unsigned value = 0;
  // Swaps the outer bytes: "#3366CC" reads as 0x3366CC and becomes 0xCC6633. A literal of another
  // form leaves the editor's own starting colour.
  if (literal.size() == 7 && std::sscanf(literal.c_str() + 1, "%6x", &value) == 1)
    colour.Color = ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
  int32_t chosen = int32_t(colour.Color);
  if (!themes::gui::ShowWebColorDialog(chosen, 0, FMemo))
    return;
  // Keeps the three colour bytes and drops whatever the dialog may put in the top byte.
  colour.Color = uint32_t(chosen) & 0xFFFFFF;
  // One step of the undo history.
  FSource->BeginUpdate();
  FSource->DeleteText(line, tag.Start.Column, line, tag.End.Column);
  FSource->InsertText(line, tag.Start.Column, colour.GetDisplayText());
  FSource->EndUpdate();
  if (FMemo)
    FMemo->setCursorPosition(line, tag.Start.Column);
}

namespace {

// An argument as a web action holds it: a literal of the language without
// its quotes, another text of a string parameter as an expression.
std::string ActionValue(const std::string &argument, const foundation::TWebParameter &parameter, int language) {
  // The Pascal literal 'it''s' becomes it's. For a string parameter the expression Edit1.Text
  // becomes [Edit1.Text], the brackets marking it as no literal. Arguments of other types pass
  // unchanged.
  const char quote = designers::QuoteChar(language);
  if (argument.size() >= 2 && argument.front() == quote && argument.back() == quote) {
    std::string value;
    const std::string inner = argument.substr(1, argument.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
      // Doubled quotes (Pascal, Basic) and backslash escapes (C#, Java).
      if ((language <= 1 && inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ||
          (language >= 2 && inner[i] == '\\' && i + 1 < inner.size()))
        ++i;
      value += inner[i];
    }
    return value;
  }
  return parameter.IsStringType() && !argument.empty() ? "[" + argument + "]" : argument;
}

} // namespace

// Rebuilds the web action from the arguments in the code, lets the user edit it and puts the
// resulting code in the statement's place. Cancelling, or an empty result, leaves the text alone.
void TModuleDesignerFrame::EditActionCall(const designers::TSmartTagActionEditor &tag) {
  if (IsReadOnly() || !FItem.Project)
    return;
  const int language = FItem.GetCodeLanguage();
  designers::TWebActionList actions;
  auto action = std::make_unique<designers::TWebAction>();
  action->SetActionName(tag.ActionName());
  // Counts with two numbers: i runs over all parameters of the action, n only over those of kind
  // wpkMethod, the ones matched with the call's arguments. A missing or empty argument keeps the
  // action's own default.
  for (int i = 0, n = 0; i < action->Parameters.Count(); ++i) {
    foundation::TWebParameter &parameter = *action->Parameters[i];
    if (parameter.ParamKind() != foundation::wpkMethod)
      continue;
    if (size_t(n) < tag.Params.size() && !tag.Params[size_t(n)].DefaultValue.empty())
      parameter.SetDefaultValue(ActionValue(tag.Params[size_t(n)].DefaultValue, parameter, language));
    ++n;
  }
  actions.Add(std::move(action));
  std::string code;
  if (!designers::gui::EditWebActions(FItem.Project, actions, language, tag.StartPos.X, code, FMemo) || code.empty())
    return;
  const int line = tag.StartPos.Y;
  int endLine = tag.EndPos.Y, endColumn = tag.EndPos.X;
  if (line < 0 || endLine >= FSource->LineCount())
    return;
  // The statement's own ";" is replaced with it.
  const std::string last = FSource->LineText(endLine);
  // Without this, code ending in ";" put before the statement's own ";" would leave two. The end
  // column is exclusive, so adding one takes the character in.
  if (code.back() == ';' && size_t(endColumn) < last.size() && last[size_t(endColumn)] == ';')
    ++endColumn;
  FSource->BeginUpdate();
  FSource->DeleteText(line, tag.StartPos.X, endLine, endColumn);
  FSource->InsertText(line, tag.StartPos.X, code);
  FSource->EndUpdate();
  if (FMemo)
    FMemo->setCursorPosition(line, tag.StartPos.X);
}

} // namespace bravel::shell
