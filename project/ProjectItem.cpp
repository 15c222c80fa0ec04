// The item base: construction, the record-moving operations (flush, save,
// reload, source streams), item lists, run URLs and new-item sources.
#include "project/ProjectItem.h"

#include <algorithm>
#include <exception>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/StorageRecord.h"
#include "foundation/BRUtils.h"
#include "foundation/Charsets.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemEditorHost.h"
#include "project/ItemIterator.h"
#include "project/Messages.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project {

namespace {
// Moves an item's content between its stored record, reached through Data, and the frames of an
// open editor. Open makes the editor and fills its frames through Reload; Save flushes the frames
// into a checked-out record, checks it in and only then clears their Modified flags; Close saves
// when the editor asks for it, notes where the user was and frees the editor. Hidden, OpenOptions
// and Active carry the item's state from one call to the next and decide which tabs, events and
// documents are touched. The editor host may be absent, so calls to it are guarded.
constexpr char FastLookup[] = "FastLookup";
constexpr char PackageIDKey[] = "PackageID";


} // namespace

// An rtl exception gives its text through Message(); other exceptions fall back to what().
std::string ErrorText(const std::exception &error) {
  if (auto *own = dynamic_cast<const rtl::Exception *>(&error))
    return own->Message();
  return error.what();
}

TBRProjectItem::TBRProjectItem(TBRProject *project, std::string name)
    : Project(project), GUID(foundation::GUIDToText(foundation::NewGUID())),
      Data(std::make_unique<TBRProjectItemData>(*this)),
      MetaContent(std::make_unique<TBRProjectItemMetaContent>(*this)), Name(std::move(name)) {}

// The item leaves the documents list before its editor is destroyed, and both happen while Data
// and the other members still exist.
TBRProjectItem::~TBRProjectItem() {
  ProjectServices().RemoveDocument(*this);
  DropEditor();
}

void TBRProjectItem::DropEditor() {
  // An item goes away whatever its editor says: nothing is saved or asked
  // here, its tabs and window just go.
  if (!Editor)
    return;
  // This runs from the destructor, where an escaping exception would end the program, so a failure
  // of the host is swallowed and the editor is still freed.
  try {
    if (TItemEditorHost *host = ItemEditorHost())
      host->RemoveEditorTabs(*this, -1);
  } catch (...) {
  }
  Active = false;
  Editor.reset();
}

void TBRProjectItem::CopyContentFrom(const std::string &sourceAddress, const std::string &sourceName, bool silent) {
  (void)silent;
  // A table takes its definition and rows from the source database, which
  // is only read (schema changes are refused on it); the other kinds carry
  // their content in their records.
  database::TDatabase *own = Project ? Project->AppDatabase() : nullptr;
  if (Kind != ikTable || !own || sourceAddress.empty())
    return;
  // A table the project's database holds already keeps its rows (a
  // package installed again over its own tables).
  if (database::TDBTableDefinition existing(own, GetName()); own->TableExists(existing))
    return;
  database::TBVDDatabase source(std::make_unique<database::TDBAddress>(database::FirebirdDriverID, sourceAddress),
                                false, true, Project->BrowserCharSet);
  database::TDBTableDefinition table(&source, sourceName);
  if (!source.TableExists(table))
    return;
  // The definition is loaded before CopyTable gets it. The source is looked up as sourceName while
  // the copy takes this item's name, so the two may differ.
  source.LoadTableDefinition(table, false, true);
  own->CopyTable(source, table, GetName(), true);
}

namespace {

// Kinds whose editor is reloaded before its frames are shown.
bool ReloadsFirst(int kind) {
  return kind == ikForm || kind == ikReport || kind == ikModule || kind == ikPage || kind == ikWidget;
}

void SendItemEvent(int kind, TBRProjectItem *item) {
  if (TItemEditorHost *host = ItemEditorHost())
    host->SendItemEvent(kind, item);
}

} // namespace

// CreateEditor is the step a kind overrides; one that leaves Editor null gets the placeholder. The
// host is asked for its view last, when Editor is sure to be set.
void TBRProjectItem::MakeEditor() {
  CreateEditor(nullptr);
  if (!Editor) {
    // A kind without an editor of its own shows a placeholder that says so.
    Editor = std::make_unique<TProjectItemEditor>(*this);
    Editor->AddFrame(std::make_unique<TPlaceholderFrame>(std::string(msg::NoEditorYetHead) +
                                                         ItemKindCaptions(Kind) + msg::NoEditorYetTail))
        .Visible = true;
  }
  if (TItemEditorHost *host = ItemEditorHost())
    host->CreateEditorView(*this);
}

namespace {

// The name an item's recent entry goes by: a loose file's path, the project
// file of the project object, else the item's name.
std::string RecentName(TBRProjectItem &item) {
  // This test comes first because it also holds for the manager's MiscProject itself, which would
  // otherwise match the cast below.
  if (item.IsLooseFile())
    return item.Data->GetFileName();
  if (auto *project = dynamic_cast<TBRProject *>(&item))
    return project->FileName;
  return item.GetName();
}

} // namespace

// An item that already has an editor is not loaded again: it is selected, or brought out of
// hiding. Otherwise a hidden open without ooShowTab or ooFullEditor takes the short path, and the
// rest run the full sequence with tab, frames and remembered place.
void TBRProjectItem::Open(bool hidden, TItemOpenOptions options) {
  TItemEditorHost *host = ItemEditorHost();
  if (Editor) {
    if (!Hidden) {
      if (host)
        host->SelectEditorTab(*this, -1);
      ProjectServices().ActivateDocument(*this);
    } else if (!hidden) {
      // The editor made for the hidden open is reused as it stands. With Hidden down, a later
      // Close takes the full path with its save and events.
      if (host && !(options & ooNoTab)) {
        host->AddEditorTab(*this, 0);
        host->SelectEditorTab(*this, -1);
      }
      SendItemEvent(ie::ItemOpened, this);
      Hidden = false;
      OpenOptions = 0;
    }
    return;
  }
  Hidden = hidden;
  OpenOptions = options;
  Opening = true;
  if (hidden && !(options & (ooShowTab | ooFullEditor))) {
    // A light hidden open: the editor, reloaded, without tab or event.
    const uint8_t view = EditorView;
    // The editor is made in view 0 whatever view the item is set to. The old value is put back on
    // both the normal and the failing path.
    EditorView = 0;
    try {
      MakeEditor();
    } catch (...) {
      EditorView = view;
      Opening = false;
      throw;
    }
    EditorView = view;
    // Activated and Deactivated return at once while this mark is up, so it is lowered before the
    // item is loaded.
    if (host)
      host->ClosingMark = false;
    try {
      Reload();
    } catch (...) {
      Opening = false;
      throw;
    }
    Active = false;
    Opening = false;
    return;
  }
  // For a hidden item, ooShowTab alone gives a tab, ooShowTab with ooNoTab gives none, and
  // ooFullEditor alone gives none either.
  const bool withTab = !hidden || ((options & ooShowTab) && !(options & ooNoTab));
  TProjectServices::TRecentPlace place;
  bool restore = false;
  if (!hidden && host)
    host->ShowWaitMessage(msg::OpeningProjectObjectHead + GetName() + msg::OpeningProjectObjectTail);
  try {
    MakeEditor();
    if (withTab && host)
      host->AddEditorTab(*this, 0);
    if (host)
      host->ClosingMark = false;
    // These kinds are filled before BeforeShow is asked; the others are filled further down, after
    // the host has shown the frame. Each kind passes through exactly one of the two Reload calls.
    if (ReloadsFirst(Kind))
      Reload();
    if (TItemEditorFrame *frame = Editor->VisibleFrame()) {
      bool refuse = false;
      frame->BeforeShow(nullptr, refuse);
      TItemEditorFrame *first = Editor->DefaultFrame();
      // A frame that refuses gives way to the default frame. The answer of that second frame is
      // not read, so the switch happens at most once.
      if (refuse && first && first != frame) {
        frame->Visible = false;
        first->Visible = true;
        refuse = false;
        first->BeforeShow(nullptr, refuse);
      }
    }
    // Where the user was when the item last closed: its frame now, its
    // caret lines once the text is loaded. A new item's entry is dropped.
    if (!hidden && ProjectServices().TakeRecent(RecentName(*this), place)) {
      restore = !IsUnsaved();
      // Forms, reports, projects and widgets keep the frame chosen above, though their caret lines
      // can still be restored. HasFrame guards against a remembered name this editor has no frame
      // for.
      if (restore && Kind != ikForm && Kind != ikReport && Kind != ikProject && Kind != ikWidget &&
          !place.FrameName.empty() && Editor->HasFrame(place.FrameName))
        Editor->ShowFrame(place.FrameName, false);
    }
    if (host) {
      if (TItemEditorFrame *frame = Editor->VisibleFrame())
        host->FrameShown(*this, *frame);
      if (hidden)
        host->EmbedEditor(*this);
      else
        host->SelectEditorTab(*this, 0);
    }
    if (!ReloadsFirst(Kind))
      Reload();
    // Left down so that the next Activated call runs its whole sequence instead of returning
    // early.
    Active = false;
    // Without a project manager the lines are restored; with one, its setting decides. This has to
    // follow Reload, because a caret line means something only in loaded text.
    if (TProjectManager *manager = ProjectManager(); restore && (!manager || manager->RestoreCodePositions)) {
      if (TItemEditorFrame *code = Editor->FindFrame("Code"))
        code->GotoLine(place.CodeLine);
      if (TItemEditorFrame *code = Editor->FindFrame("BrowserCode"))
        code->GotoLine(place.BrowserCodeLine);
    }
    if (!hidden && host) {
      host->HideWaitMessage();
      host->PostEditorFocus(*this);
    }
  } catch (...) {
    // The caller still gets the exception, after the wait message is gone and Opening is down. A
    // shown item sends ItemOpened on this path too, but the documents list is not reached.
    if (!hidden && host)
      host->HideWaitMessage();
    Opening = false;
    if (!hidden)
      SendItemEvent(ie::ItemOpened, this);
    throw;
  }
  Opening = false;
  if (!hidden)
    SendItemEvent(ie::ItemOpened, this);
  // The project's list of documents: a tab unless asked for none; shown
  // items go active.
  if (!(options & ooNoTab) && (!hidden || (options & ooShowTab)))
    ProjectServices().AddDocument(*this);
  if (!hidden)
    ProjectServices().ActivateDocument(*this);
}

// Whether the item is saved depends on the editor's CloseAction, where 0 means save. discardIfNew
// is read only at the end, to keep an item that is still unsaved out of the recent list.
void TBRProjectItem::Close(bool discardIfNew) {
  if (!Editor)
    return;
  Closing = true;
  TItemEditorHost *host = ItemEditorHost();
  // The same test as in Open: such an editor got no tab and sent no event, so it is dropped
  // without a save, a recent entry or a closing event.
  if (Hidden && !(OpenOptions & (ooShowTab | ooFullEditor))) {
    try {
      Editor.reset();
    } catch (...) {
      // A light editor goes whatever it says.
    }
    Hidden = false;
  } else {
    const bool hidden = Hidden;
    // Filled from the frames while the editor exists and handed to AddRecent after it is gone.
    TProjectServices::TRecentPlace place;
    if (!hidden && host)
      host->ShowWaitMessage(msg::ClosingProjectItem);
    try {
      // The project object is saved by the project's own close, after the
      // project manager's questions.
      if (Editor->CloseAction == 0)
        Save();
      for (int i = 0; i < Editor->FrameCount(); ++i)
        Editor->Frame(i).Closing();
      // Where the user was, for the recent lists.
      if ((Project && Project->HasServerSide()) || IsLooseFile()) {
        if (TItemEditorFrame *code = Editor->FindFrame("Code"); code && HasServerCode())
          place.CodeLine = code->CaretLine();
        if (TItemEditorFrame *code = Editor->FindFrame("BrowserCode"); code && HasBrowserCode())
          place.BrowserCodeLine = code->CaretLine();
      }
      if (TItemEditorFrame *visible = Editor->VisibleFrame())
        place.FrameName = visible->Name;
      if (host)
        host->RemoveEditorTabs(*this, -1);
      if (!hidden && Active) {
        // The closing mark is down while this item leaves, and back as it
        // was afterwards.
        const bool mark = host ? host->ClosingMark : false;
        // Deactivated does nothing while the mark is up, and the host would then not hear that
        // this item is leaving.
        if (host)
          host->ClosingMark = false;
        Deactivated(nullptr);
        if (host)
          host->ClosingMark = mark;
      }
      Editor.reset();
      Active = false;
      // A loose file goes to the recent files by its path, the project
      // object to the recent projects; another item is kept by its name
      // unless it is a new one that goes unsaved.
      const bool isProject = dynamic_cast<TBRProject *>(this) != nullptr;
      if (IsLooseFile())
        ProjectServices().AddRecent(RecentName(*this), Kind, true, place);
      else if ((!hidden || (OpenOptions & ooRecentFile)) && !RecentName(*this).empty() &&
               !(discardIfNew && IsUnsaved()))
        ProjectServices().AddRecent(RecentName(*this), isProject ? int(ikProject) : int(Kind), isProject, place);
    } catch (...) {
      // Only CloseAction 0 saves, so while this stays at 2 another Close does not repeat the save
      // that may have failed.
      if (Editor)
        Editor->CloseAction = 2;
      if (!hidden && host) {
        host->HideWaitMessage();
        SendItemEvent(ie::ItemClosed, this);
      }
      Closing = false;
      throw;
    }
    if (!hidden && host) {
      host->HideWaitMessage();
      SendItemEvent(ie::ItemClosed, this);
    }
    Hidden = false;
  }
  OpenOptions = 0;
  ProjectServices().RemoveDocument(*this);
  Closing = false;
}

// Ignored without an editor or while the closing mark is up. A tab that belongs to another frame
// only switches the frame and leaves Active alone; the activation steps run when the visible frame
// already matches the tab.
void TBRProjectItem::Activated(TBRProjectItem *previousItem, int tabId) {
  TItemEditorHost *host = ItemEditorHost();
  if (!Editor || (host && host->ClosingMark))
    return;
  if (TItemEditorFrame *visible = Editor->VisibleFrame(); visible && visible->TabId != tabId) {
    ShowFrameOfTab(tabId);
    return;
  }
  if (Active)
    return;
  // Set before the calls below, so that a nested Activated for the same tab returns at the check
  // above.
  Active = true;
  ProjectServices().ActivateDocument(*this);
  ShowEditor();
  ActivateRibbon();
  Editor->SortFrames();
  if (host) {
    host->PostEditorFocus(*this);
    host->ItemActivated(previousItem, this);
  }
  if (TItemEditorFrame *visible = Editor->VisibleFrame())
    visible->FrameActivated();
}

// The host is told while Active is still up. A second call finds Active down and does nothing, so
// one activation is answered by at most one ItemDeactivated.
void TBRProjectItem::Deactivated(TBRProjectItem *nextItem) {
  TItemEditorHost *host = ItemEditorHost();
  if (!Editor || (host && host->ClosingMark) || !Active)
    return;
  if (host)
    host->ItemDeactivated(this, nextItem);
  Active = false;
}

void TBRProjectItem::ShowFrameOfTab(int tabId) {
  if (!Editor)
    return;
  // Searched from the end: if two frames share a tab ID, the one with the higher index is shown.
  for (int i = Editor->FrameCount() - 1; i >= 0; --i)
    if (Editor->Frame(i).TabId == tabId) {
      Editor->ShowFrame(Editor->Frame(i).Name, false);
      return;
    }
}

// A table or query named Orders gives OrdersProvider, while a form named Orders stays Orders.
std::string TBRProjectItem::GetClassName() { return GetName() + GetClassSuffix(); }

std::string TBRProjectItem::GetClassSuffix() { return Kind == ikTable || Kind == ikQuery ? "Provider" : std::string(); }

void TBRProjectItem::GetLanguageData(rtl::TStrings &list) { list.Clear(); }

void TBRProjectItem::DrawThumbnail(windowing::TCanvas &canvas, int x, int y) { (void)canvas, (void)x, (void)y; }

void TBRProjectItem::ActivateRibbon() { ProjectServices().ActivateRibbonGroup(RibbonGroupOfKind(Kind)); }

void TBRProjectItem::ShowEditor() {
  if (Editor)
    ProjectServices().ShowItemEditor(*this);
}

std::string TBRProjectItem::GetCategory() {
  switch (Kind) {
  case ikTable:
    return "Table";
  case ikQuery:
    return "Query";
  case ikForm:
    return "Form";
  case ikReport:
    return "Report";
  case ikWebMethod:
    return "WebMethod";
  case ikModule:
    return "Module";
  case ikProject:
    return "Project";
  case ikPage:
    return "Page";
  case ikWidget:
    return "Widget";
  default:
    return "Common";
  }
}

std::string RibbonGroupOfKind(int kind) {
  switch (kind) {
  case ikForm:
  case ikReport:
  case ikPage:
  case ikWidget:
    return "FormCommands";
  case ikModule:
    return "ModuleCommands";
  default:
    return "CommonCommands";
  }
}

// Replaces the stream's content and leaves its position at 0, ready to be read. A null stream is
// ignored.
void TBRProjectItem::SaveSourceToStream(foundation::TBRMemoryStream *stream, int streamIndex) {
  if (!stream)
    return;
  stream->Clear();
  // An open editor holds the code of the sides it shows a frame for; the
  // other sides (the project's own tab shows none) come from the record.
  const bool codePart = streamIndex == database::sdServerCode || streamIndex == database::sdBrowserCode;
  TItemEditorFrame *frame =
      Editor && codePart ? Editor->FindFrame(streamIndex == database::sdServerCode ? "Code" : "BrowserCode") : nullptr;
  // Asked for browser code while the editor has only a "Code" frame, frame is null and the record
  // is read instead. With a matching frame the text comes from the editor, edits not yet saved
  // included.
  if (Editor && (!codePart || frame)) {
    if (streamIndex == database::sdProperties) {
      if (Editor->HasComponentDesigner()) {
        // The mark is down again on every path, a failed write included.
        bool &mark = Editor->SavingMark;
        mark = true;
        rtl::TScopeExit saving([&mark] { mark = false; });
        Editor->WriteComponents(*stream, GetCharset());
      }
    } else if (frame) {
      std::string text = frame->Text();
      // Only one line break is cut from the end: "a\r\n\r\n" becomes "a\r\n". This is done before
      // the conversion, so the length written is that of the converted text.
      if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
      else if (text.ends_with('\n'))
        text.pop_back();
      text = foundation::WideToCharset(text, GetCharset());
      if (!text.empty())
        stream->WriteBuffer(text.data(), int32_t(text.size()));
    }
  } else if (Data->CheckOut(false, true)) {
    try {
      Data->CopyStream(*stream, streamIndex);
    } catch (...) {
      Data->CheckIn(false);
      throw;
    }
    Data->CheckIn(false);
  }
  stream->SetPosition(0);
}

// An item whose record has no header, or no such key, ends up with an empty PackageID.
void TBRProjectItem::LoadFromRecord() {
  foundation::TXMLIniFile *header = Data->GetHeader();
  PackageID = header ? header->ReadString(FastLookup, PackageIDKey, "") : std::string();
}

void TBRProjectItem::SaveToRecord() {
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header)
    return;
  // The key is removed rather than written empty; LoadFromRecord reads a missing key back as
  // empty, so the two agree.
  if (PackageID.empty())
    header->DeleteKey(FastLookup, PackageIDKey);
  else
    header->WriteString(FastLookup, PackageIDKey, PackageID);
}

// The result tells whether the frame has no unsaved change left. An unmodified frame gives true
// even when a forced write fails; a modified one gives true only when its write succeeds. Hidden
// items write their frames whether modified or not.
bool TBRProjectItem::SaveFrameToRecord(TItemEditorFrame &frame, bool force) {
  bool result = !frame.Modified;
  if (force || frame.Modified || Hidden) {
    if (frame.SaveToRecord()) {
      // Saved once the record is committed (Save): a check-in that fails
      // or is discarded leaves the frame modified.
      FFlushedFrames.push_back(&frame);
      result = true;
    }
  }
  return result;
}

// Writes to the record and does not commit it; Save does the check-out before and the check-in
// after. The pending language goes in first, then the visible frame, then the others, and the
// first failure stops the frames that follow.
bool TBRProjectItem::FlushEditor() {
  bool result = true;
  if (!Editor)
    return result;
  TItemEditorFrame *visible = Editor->VisibleFrame();
  if (Editor->LanguageChanged)
    Data->SetCodeLanguage(Editor->PendingLanguage);
  // Hidden editors skip this check. When it fails, no frame is written.
  if (!Hidden && Editor->HasComponentDesigner())
    result = Editor->PreSaveCheck();
  if (visible && result)
    result = SaveFrameToRecord(*visible, true);
  for (int i = 0; result && i < Editor->FrameCount(); ++i) {
    TItemEditorFrame &frame = Editor->Frame(i);
    if (&frame != visible)
      result = SaveFrameToRecord(frame, false);
  }
  Editor->LanguageChanged = false;
  return result;
}

bool TBRProjectItem::Save() {
  bool result = false;
  try {
    bool discard = false;
    std::exception_ptr pending;
    try {
      // The snapshot and its thumbnail file are made before the record is checked out.
      ProjectServices().MakeSnapshot(*this);
      // A snapshot made for this save is kept in the item's thumbnail file.
      if (IsDesignedKind(Kind) && MetaContent && !MetaContent->IsEmpty())
        MetaContent->SaveToFile();
      Data->CheckOut(true, true);
      // Drops pointers left by a FlushEditor call made outside Save, so that only frames written
      // now are marked saved.
      FFlushedFrames.clear();
      try {
        result = FlushEditor();
      } catch (const std::exception &error) {
        // A flush that throws is reported here and its changes are discarded, but the check-in and
        // reload below still run.
        ProjectServices().ShowError(ErrorText(error));
        discard = true;
        result = false;
      }
    } catch (...) {
      // A record that was not read whole is never committed.
      pending = std::current_exception();
      discard = true;
      result = false;
    }
    std::vector<TItemEditorFrame *> flushed;
    // Emptied before CheckIn: if that throws, no frame pointers stay behind in the member and the
    // frames keep their Modified flags.
    flushed.swap(FFlushedFrames);
    Data->CheckIn(discard);
    if (!discard)
      for (TItemEditorFrame *frame : flushed)
        frame->Modified = false;
    // Runs after a discarded check-in as well as a committed one.
    Data->Load(true);
    if (Project)
      Project->NotifyProjectEditor(4, this);
    // A new item stops being unsaved only when the whole flush succeeded.
    if (result)
      Unsaved = false;
    if (pending)
      std::rethrow_exception(pending);
  } catch (const std::exception &error) {
    ProjectServices().ShowError(ErrorText(error));
    return false;
  }
  return result;
}

void TBRProjectItem::ReloadEditor() {
  if (!Editor)
    return;
  // An item that is shown, or hidden with a tab, fills all its frames; other hidden items fill
  // just the visible one.
  if (!Hidden || (OpenOptions & ooShowTab)) {
    for (int i = 0; i < Editor->FrameCount(); ++i) {
      Editor->Frame(i).LoadFromRecord();
      // Cleared after the load, so a flag raised while the frame was filled does not count as an
      // edit.
      Editor->Frame(i).Modified = false;
    }
  } else if (TItemEditorFrame *frame = Editor->VisibleFrame()) {
    frame->LoadFromRecord();
    frame->Modified = false;
  }
}

// The frames read from the checked-out record, so ReloadEditor has to run between CheckOut and
// CheckIn. The check-in also happens when a frame fails to load.
void TBRProjectItem::Reload() {
  Data->CheckOut(false, true);
  try {
    ReloadEditor();
  } catch (...) {
    Data->CheckIn(false);
    throw;
  }
  Data->CheckIn(false);
}

// True for the manager's MiscProject and for the items whose project it is. Without a manager, or
// without that project, no item is loose.
bool TBRProjectItem::IsLooseFile() {
  TProjectManager *manager = ProjectManager();
  if (!manager || !manager->MiscProject())
    return false;
  TBRProject *misc = manager->MiscProject();
  return this == misc || Project == misc;
}

// Loose files are keyed by GUID, because two of them can have the same name; items of a project
// are keyed by name.
std::string TBRProjectItem::GetStorageKey() { return MakeStorageKey(Kind, IsLooseFile() ? GUID : GetName()); }

rtl::TDateTime TBRProjectItem::GetModifiedTime() {
  if (!Editor)
    return Data->GetModifiedTime();
  // The newest frame decides: frames changed at 10:00 and 10:05 give 10:05. An editor without
  // frames gives 0.
  rtl::TDateTime latest = 0;
  for (int i = 0; i < Editor->FrameCount(); ++i)
    latest = std::max(latest, Editor->Frame(i).ModifiedTime);
  return latest;
}

void TBRProjectItem::MarkModified() {
  if (Editor)
    for (int i = 0; i < Editor->FrameCount(); ++i)
      Editor->Frame(i).SetModified(true);
}

// Projects and system items never count as unsaved, whatever their flag says.
bool TBRProjectItem::IsUnsaved() {
  if (Kind == ikProject || Data->IsSystemItem())
    return false;
  return Unsaved;
}

int TBRProjectItem::GetCodeLanguage() {
  // A language chosen in the open editor counts at once, though it reaches the record only with
  // FlushEditor.
  if (Editor && Editor->LanguageChanged)
    return Editor->PendingLanguage;
  return Data->GetCodeLanguage();
}

// With an editor the choice waits for FlushEditor. Without one it goes straight into the record,
// but only while that is checked out; otherwise the call changes nothing.
void TBRProjectItem::SetCodeLanguage(int language) {
  if (Editor) {
    Editor->PendingLanguage = language;
    Editor->LanguageChanged = true;
  } else if (Data->IsCheckedOut()) {
    Data->SetCodeLanguage(language);
  }
}

// Items of a project share its BrowserCharSet; loose files and items without a project use the one
// kept with their own data.
std::string TBRProjectItem::GetCharset() {
  if (!Project || IsLooseFile())
    return Data->GetCharset();
  return Project->BrowserCharSet;
}

TItemEditorFrame *TBRProjectItem::GetCodeFrame(bool serverSide) {
  if (!Editor)
    return nullptr;
  if (serverSide)
    return HasServerCode() ? Editor->FindFrame("Code") : nullptr;
  return HasBrowserCode() ? Editor->FindFrame("BrowserCode") : nullptr;
}

// Only tables can have a browser side here, and which sides they have follows the project. The
// other kinds answer yes for the server side alone.
bool TBRProjectItem::HasSourceSide(int side) {
  if (Kind != ikTable)
    return side == ssServer;
  if (!Project)
    return false;
  if (side == ssServer)
    return Project->HasServerSide();
  if (side == ssBrowser)
    return Project->HasBrowserSide();
  return false;
}

// Goes to this object's own editor. Save calls it on the project, so the command reaches the
// project's editor, and is dropped when that is closed.
void TBRProjectItem::NotifyProjectEditor(int command, TBRProjectItem *item) {
  if (Editor)
    Editor->Command(command, item);
}

// Appends to lines and adds nothing when the side does not apply, no template service is
// registered or the template is empty. Callers can therefore ask for a side without checking it
// first.
void TBRProjectItem::WriteSourceTemplate(rtl::TStrings &lines, int side) {
  if (Kind == ikProject)
    Data->Load(false);
  if (Kind == ikReport && side != ssServer)
    return;
  if ((Kind == ikTable || Kind == ikQuery) && !HasSourceSide(side))
    return;
  int language = GetCodeLanguage();
  TSourceTemplates *templates = foundation::FindService<TSourceTemplates>();
  std::string text = templates ? templates->SourceTemplate(language, Kind, side) : std::string();
  if (text.empty())
    return;
  // The project's application unit is named by its program name, an
  // identifier whatever the project's name holds.
  std::string quoted = Kind == ikProject && Project ? Project->GetProgramName()
                                                    : foundation::QuoteNameForLanguage(GetName(), language);
  // Both placeholders take the same name. In a project called "My App", a template line "unit %1;"
  // becomes "unit My_App;".
  text = rtl::StringReplace(text, "%1", quoted, rtl::rfReplaceAll);
  text = rtl::StringReplace(text, "%2", quoted, rtl::rfReplaceAll);
  // The template is split into lines in a list of its own, so that what the caller's list already
  // holds is kept.
  rtl::TStringList added;
  added.SetText(text);
  lines.AddStrings(added);
}

void TBRProjectItem::WriteSourceTemplateToStream(rtl::TStream &stream, int side) {
  rtl::TStringList lines;
  WriteSourceTemplate(lines, side);
  std::string text = lines.Text();
  if (!text.empty())
    stream.WriteBuffer(text.data(), int32_t(text.size()));
}

void TBRProjectItem::InitNewSources() {
  // The side number also picks the record's stream, so a template lands in the stream of its own
  // side. A side without an edit stream is passed over.
  auto write = [this](int side) {
    if (foundation::TBRMemoryStream *stream = Data->GetEditStream(side))
      WriteSourceTemplateToStream(*stream, side);
  };
  if (Kind == ikModule && !IsLooseFile()) {
    // The stored module kind decides which code streams are filled: 0 server, 1 browser, 2 both,
    // and none for other values. Modules return here and get no properties stream.
    switch (ModuleKindOfText(Data->GetField(ifModuleKind))) {
    case 0: write(ssServer); break;
    case 1: write(ssBrowser); break;
    case 2: write(ssServer); write(ssBrowser); break;
    default: break;
    }
    return;
  }
  write(ssServer);
  // Asked for every remaining kind; WriteSourceTemplate leaves out what does not apply, such as
  // the browser side of a report, and the stream then stays unwritten.
  write(ssBrowser);
  if (Kind == ikWidget)
    write(ssDesign);
  if (foundation::TBRMemoryStream *stream = Data->GetEditStream(database::sdProperties))
    SaveComponentToStream(*stream);
}

// ---------------------------------------------------------------------------
// Item lists

void TBRItemList::Create() { FList = std::make_unique<foundation::TBRList>(); }
void TBRItemList::Free() { FList.reset(); }

// The index must be below Count(), which also guarantees that the list exists.
TBRProjectItem *TBRItemList::GetItem(int index) const { return static_cast<TBRProjectItem *>(FList->Get(index)); }

// Ignores case and returns the first match, or nullptr for an empty list.
TBRProjectItem *TBRItemList::FindByName(const std::string &name) const {
  for (int i = 0; i < Count(); ++i)
    if (rtl::SameText(GetItem(i)->GetName(), name))
      return GetItem(i);
  return nullptr;
}

// A list not yet made, or already freed, counts as empty, so loops up to Count() never touch it.
int TBRItemList::Count() const { return FList ? FList->Count() : 0; }

// The list is made on the first Add, so an unused kind costs no allocation.
int TBRItemList::Add(TBRProjectItem *item) {
  if (!FList)
    Create();
  return FList->Add(item);
}

int TBRItemList::IndexOf(const TBRProjectItem *item) const { return FList ? FList->IndexOf(item) : -1; }
void TBRItemList::Delete(int index) { FList->Delete(index); }

// ---------------------------------------------------------------------------
// Free functions


std::string GetRunURL(TBRProjectItem &item) {
  // An item of kind ikProject is the project itself, so it is cast rather than asked for its
  // Project.
  TBRProject *project = item.Kind == ikProject ? static_cast<TBRProject *>(&item) : item.Project;
  if (!project)
    return {};
  if (project->HasServerSide()) {
    std::string base = "http://127.0.0.1";
    if (project->HTTPPort != 80)
      base += ":" + rtl::IntToStr(project->HTTPPort);
    base += "/";
    switch (item.Kind) {
    case ikForm: return base + item.GetName() + ".htm?preview=Form";
    case ikReport: return base + item.GetName() + ".PDF?cls=Rep&sid=";
    case ikPage: return base + item.GetName();
    default:
      // Other kinds run the application's root address, and only when the project has a browser
      // side and at least one form; otherwise there is no URL.
      return project->HasBrowserSide() && project->ItemList(ItemListIndex(ikForm)).Count() > 0 ? base
                                                                                               : std::string();
    }
  }
  // Without a server side the page is named after the project file. The folder is cut first, so a
  // dot in a folder name does not count, and then the last extension: "work.old/Shop.v2.ext" gives
  // "Shop.v2.html".
  std::string file = project->FileName;
  size_t slash = file.find_last_of("/\\");
  if (slash != std::string::npos)
    file = file.substr(slash + 1);
  size_t dot = file.rfind('.');
  if (dot != std::string::npos)
    file.resize(dot);
  return "http://127.0.0.1" + ProjectServices().LocalHostPortText() + "/" + file + ".html";
}

// The prefix comes from the manager's current project. With the prefix "ab_", "Orders" becomes
// "ab_Orders", while "AB_Orders" stays as it is because case is ignored.
std::string ApplyPackagePrefix(const std::string &name) {
  TProjectManager *manager = ProjectManager();
  if (!manager || !manager->Project)
    return name;
  std::string prefix = manager->Project->Data->GetPackagePrefix();
  if (prefix.empty() || rtl::SameText(name.substr(0, prefix.size()), prefix))
    return name;
  return prefix + name;
}

void FillProjectItemInfo(TBRProjectItemInfo &info, TBRProjectItem &item) {
  info.Language = uint8_t(item.GetCodeLanguage());
  info.ServiceConnectorID = item.Data->GetServiceConnectorID();
  info.IsOpen = item.HasEditor();
  // Relies on IsOpen being set just above: an item without an editor is reported as unmodified and
  // is not asked.
  info.IsModified = info.IsOpen && item.IsModified();
  info.IsLooseFile = item.IsLooseFile();
  info.Kind = item.Kind;
  info.ModifiedTime = item.GetModifiedTime();
}

} // namespace bravel::project
