// The code views of an item editor.
#include "shell/ModuleDesignerFrame.h"

#include <QVBoxLayout>
#include <QWidget>

#include "database/StorageRecord.h"
#include "editor/HighlightParser.h"
#include "editor/gui/Memo.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "shell/RobotEvents.h"

#include <Qsci/qsciscintillabase.h>

namespace bravel::shell {

namespace {

using editor::THighlightLanguage;

// The debug domain of own browser-side source.
constexpr uint8_t BrowserDomain = 2;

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
  if (EndsWithText(fileName, ".html") || EndsWithText(fileName, ".htm"))
    return THighlightLanguage::Html;
  if (EndsWithText(fileName, ".css"))
    return THighlightLanguage::Css;
  return THighlightLanguage::Pascal;
}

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

// The text as a stream stores it: without its final line break.
std::string WithoutFinalBreak(std::string text) {
  for (int i = 0; i < 2 && !text.empty() && (text.back() == '\n' || text.back() == '\r'); ++i)
    text.pop_back();
  return text;
}

} // namespace

TModuleDesignerFrame::TModuleDesignerFrame(project::TBRProjectItem &item, std::string name, std::string caption,
                                           int codeKind, uint8_t debugDomain, int tabId)
    : TItemEditorFrame(std::move(name), tabId, std::move(caption)), FItem(item), FCodeKind(codeKind),
      FDebugDomain(debugDomain) {
  FSource = std::make_unique<editor::gui::TBRMemoSource>(
      nullptr, [this] { return FDebugDomain; }, [this] { return FItem.GetName(); });
  FSource->AddChangeHandler([this](editor::gui::TBRMemoSource &, int type) {
    using Sci = QsciScintillaBase;
    if (FLoading || !(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
      return;
    SetModified(true);
  });
  ChooseParser();
}

TModuleDesignerFrame::~TModuleDesignerFrame() {
  // The control outlives the frame inside the editor's window until that
  // goes: it shows nothing once its source has gone.
  if (FMemo)
    FMemo->DetachSource();
}

void TModuleDesignerFrame::ChooseParser() {
  std::shared_ptr<editor::THighlightParser> parser;
  if (FCodeKind == ckDesign) {
    parser = editor::CreateHighlightParser(THighlightLanguage::Delphi);
  } else {
    parser = editor::CreateHighlightParser(LanguageOfCode(FItem.GetCodeLanguage(), FItem.Data->GetFileName()));
    if (auto *dialect = dynamic_cast<editor::TBravelLanguageVisualParser *>(parser.get()))
      dialect->SetServerView(IsServerView());
  }
  FParser = parser;
  FSource->SetHighlightParser(FParser);
}

void TModuleDesignerFrame::LoadFromRecord() {
  struct TLoading {
    explicit TLoading(bool &flag) : Flag(flag) { Flag = true; }
    ~TLoading() { Flag = false; }
    bool &Flag;
  } loading(FLoading);
  const bool ownCheckOut = FItem.Data->CheckOut(false, true);
  try {
    std::string text;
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
      text = foundation::CharsetToWide(bytes.Bytes(), FItem.Data->GetCharset());
    }
    FSource->SetText(text);
  } catch (...) {
    if (ownCheckOut)
      FItem.Data->CheckIn(false);
    throw;
  }
  if (ownCheckOut)
    FItem.Data->CheckIn(false);
}

bool TModuleDesignerFrame::SaveToRecord() {
  foundation::TBRMemoryStream *stream = FItem.Data->GetEditStream(FCodeKind);
  if (!stream || !FItem.Data->Writable)
    return false;
  const std::string charset = FItem.GetCharset();
  const std::string bytes = foundation::WideToCharset(WithoutFinalBreak(FSource->Text()), charset);
  FItem.Data->SetCharset(charset);
  stream->Clear();
  if (!bytes.empty())
    stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  FSource->SetSavePoint();
  return true;
}

editor::gui::TBRMemo *TModuleDesignerFrame::GetMemo() const { return FMemo; }

std::string TModuleDesignerFrame::Text() const { return FSource->Text(); }

bool TModuleDesignerFrame::IsAvailable() {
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

void TModuleDesignerFrame::SetModified(bool value) {
  if (value)
    ModifiedTime = rtl::Now();
  Modified = value;
  if (value)
    TRobotEvent::Send(std::make_unique<TModifiedEvent>(rk::ItemModified, FItem.Project, this));
}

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
  auto *memo = new editor::gui::TBRMemo(panel, true);
  memo->setObjectName(QString::fromStdString(Name + "Memo"));
  memo->SetSource(FSource.get());
  FSource->SetMainView(memo);
  layout->addWidget(memo);
  panel->setFocusProxy(memo);
  FMemo = memo;
  FView = panel;
  return panel;
}

TModuleDesignerFrame *VisibleCodeFrame(project::TBRProjectItem &item) {
  return item.Editor ? dynamic_cast<TModuleDesignerFrame *>(item.Editor->VisibleFrame()) : nullptr;
}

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
  if (item.HasBrowserCode())
    browser.Order = order++;
  if (item.HasServerCode())
    server.Order = order++;
  if (design)
    design->Order = order;
  browser.Visible = false;
  server.Visible = false;
  if (item.EditorView == 2 || item.Kind == project::ikModule)
    (item.HasBrowserCode() ? browser : server).Visible = true;
}

} // namespace bravel::shell
