// The application project: construction on its stores, loading and saving
// its own record and its items, closing, lookups, folders, search paths,
// default page, run ports and the server certificate.
#include "project/Project.h"
#include "runtime/catalog/VappType.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <vector>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/Processes.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/DatabaseServer.h"
#include "project/ItemIterator.h"
#include "project/NewDatabaseFile.h"
#include "project/Messages.h"
#include "project/MiscProject.h"
#include "project/Packages.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"
#include "project/WidgetUpdater.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project {

namespace fs = std::filesystem;

namespace {

// A stored item of a kind whose own class has not been installed.
class TStoredItem : public TBRProjectItem {
public:
  // The base constructor takes no kind, so it is set here; AddItem later picks the item's list by
  // it.
  TStoredItem(TBRProject *project, std::string name, uint8_t kind) : TBRProjectItem(project, std::move(name)) {
    Kind = kind;
  }
};


TProjectObserver *GObserver() { return foundation::FindService<TProjectObserver>(); }

// The installed factory goes first. Without a factory, or when it gives null for the kind, a plain
// stored item takes its place, so the result is never null.
std::unique_ptr<TBRProjectItem> MakeItem(TBRProject *project, const std::string &name, uint8_t kind) {
  if (TItemFactory *factory = foundation::FindService<TItemFactory>())
    if (auto item = factory->MakeItem(project, name, kind))
      return item;
  return std::make_unique<TStoredItem>(project, name, kind);
}

bool IsOneFileProject(const std::string &fileName) { return TProjectManager::IsSingleFileProject(fileName); }

// Whether the file's first bytes are text: no control characters other
// than tabs, line and page breaks (an empty file is text).
bool HoldsText(const std::string &fileName) {
  // Only the first 4096 bytes are looked at. A file that cannot be opened reads no bytes and so
  // counts as text, like an empty one. Bytes "M", "Z", 0x90, 0x00 are refused at the zero byte.
  std::ifstream file(fileName, std::ios::binary);
  char buffer[4096];
  file.read(buffer, sizeof buffer);
  for (std::streamsize i = 0; i < file.gcount(); ++i) {
    // Without the cast, a platform with signed char would see bytes from 0x80 up as negative,
    // below 0x20, and would refuse UTF-8 text.
    const auto c = static_cast<unsigned char>(buffer[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
      return false;
  }
  return true;
}

// Both separators count: "a/b\c.x" gives "c.x", and a name without a separator comes back whole.
std::string WithoutFolder(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// A stored colour: "$" and hexadecimal digits, or a decimal number.
int64_t ColorOfText(const std::string &text) {
  // "$FF8000" gives 16744448 and "255" gives 255. Empty text, or text that is no number, falls
  // through to 0xFFFFFF.
  if (!text.empty() && text[0] == '$')
    return std::strtoll(text.c_str() + 1, nullptr, 16);
  return rtl::StrToIntDef(text, 0xFFFFFF);
}

// A folder without write permission by its mode bits (whoever the user, as
// the saves see files) or on a read-only file system.
bool FolderWritable(const std::string &folder) {
  struct stat status {};
  // A folder that cannot be examined, such as a missing one, counts as writable, so it does not by
  // itself make the project read-only.
  if (::stat(folder.c_str(), &status) != 0)
    return true;
  // Both tests are needed. For root, access succeeds whatever the mode bits say, while the bits
  // tell nothing about a read-only file system. Mode 0555 & 0222 is 0, hence not writable; 0755
  // leaves 0200 and goes on to access.
  return (status.st_mode & 0222) != 0 && ::access(folder.c_str(), W_OK) == 0;
}

// The kinds in the order a project closes and frees its lists.
constexpr uint8_t CloseOrder[] = {ikTable, ikQuery, ikReport, ikPage, ikForm, ikModule, ikWebMethod, ikWidget};

// The application object as data stream 1 holds it: the designed-form XML.
void WriteVappStream(foundation::TBRMemoryStream &stream, TVapp &vapp, const std::string &charset) {
  // The component is first written in binary form and then converted to XML. The binary stream
  // goes back to its start before the conversion reads it, and the target is cleared so that a
  // shorter form leaves no tail of a longer one.
  foundation::TBRMemoryStream binary;
  component::WriteComponent(binary, vapp);
  binary.SetPosition(0);
  stream.Clear();
  foundation::ComponentStreamToXMLStream(binary, stream, charset);
}

} // namespace

// The caller owns the new item, which belongs to no list until it is passed to AddItem.
std::unique_ptr<TBRProjectItem> MakeProjectItem(TBRProject *project, const std::string &name, uint8_t kind) {
  return MakeItem(project, name, kind);
}

TProjectObserver *ProjectObserver() { return GObserver(); }

// Builds the project on a store made by the caller and takes that store over. Unlike the other
// constructor, it neither registers with the project manager nor reads a record nor makes folders,
// and Opening is false from the start.
TBRProject::TBRProject(std::string name, std::string fileName, std::string charset,
                       std::unique_ptr<database::TDatabase> store)
    : TBRProjectItem(nullptr, std::move(name)), FileName(std::move(fileName)), FStore(std::move(store)),
      FPackages(std::make_unique<TPackages>(this)) {
  // The project is its own Project, so code that goes from an item to its project works on the
  // project itself too.
  Project = this;
  Kind = ikProject;
  ImageIndex = 22;
  BrowserCharSet = std::move(charset);
  Opening = false;
}

// Opens or creates a project by file name: it registers with the manager, opens the store, then
// reads the project's own record or, for a new project, prepares the folders. Items are not loaded
// here; ReloadEditor does that. Opening stays true until ReloadEditor ends.
TBRProject::TBRProject(const std::string &fileName, const std::string &charset, int architecture, bool create)
    : TBRProjectItem(nullptr, {}), FileName(fileName), FPackages(std::make_unique<TPackages>(this)) {
  TWaitMessage wait(msg::InitializingProject);
  Project = this;
  Kind = ikProject;
  ImageIndex = 22;
  Architecture = uint8_t(architecture);
  BrowserCharSet = charset;
  Opening = true;
  FCreating = create;
  if (TProjectManager *manager = ProjectManager()) {
    manager->Project = this;
    FRegistered = true;
  }
  try {
    // A project being created is not tested and starts out writable.
    ReadOnly = !create && !FolderWritable(Files().ProjectFolder());
    if (IsOneFileProject(fileName)) {
      auto address = std::make_unique<database::TDBAddress>(database::FirebirdDriverID, fileName);
      if (!ConnectDatabaseServer(*address))
        throw rtl::Exception(FormatMessage(msg::UnableToConnect, {fileName}));
      try {
        // The database file is made while address still holds its object; the next statement moves
        // that object into the store.
        if (create)
          CreateDatabaseFile(*address, {}, StoreTableName);
        FStore = std::make_unique<database::TBVSDatabase>(std::move(address), create, create);
        FStore->EnsureConnected();
      } catch (const std::exception &) {
        throw rtl::Exception(FormatMessage(msg::UnableToConnect, {fileName}));
      }
      // A one-file project gets a second store, which goes through the project file system. A
      // folder project leaves FFileStore null, as its main store already uses that driver.
      FFileStore = std::make_unique<database::TBVSDatabase>(
          std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, fileName), false, false);
    } else {
      // The project file names the folder project; its records live beside it.
      if (create && !foundation::AbsoluteFileExists(fileName))
        rtl::WriteFileBytes(fileName, "");
      FStore = std::make_unique<database::TBVSDatabase>(
          std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, fileName), create, create);
    }
    // An existing project gives only its own facts here; its folders wait for Open. A new one gets
    // its folders at once, while FCreating makes PrepareFolders create the application database as
    // well.
    if (!create)
      ReadOwnRecord();
    else
      PrepareFolders();
    FPackages->LoadInstalled();
  } catch (...) {
    // A constructor that throws never reaches the destructor, so the registration has to be taken
    // back here, or the manager would keep a pointer to a dead project. Another project put there
    // meanwhile is left alone.
    if (FRegistered && ProjectManager() && ProjectManager()->Project == this)
      ProjectManager()->Project = nullptr;
    FRegistered = false;
    throw;
  }
  // Set only after the try block, so a failed opening leaves no pointer to a Theme that is gone.
  ThemeManager().CurrentProjectTheme = &Theme;
  ProjectServices().SendRobotEvent(reBroadcastOn, nullptr);
  if (ReadOnly)
    ProjectServices().ShowInformation(FormatMessage(msg::ProjectReadOnly, {Files().ProjectFolder()}));
}

// Closes what is open, then frees the items, the stores and the editor, in that order. Nothing
// thrown by Close leaves the destructor.
TBRProject::~TBRProject() {
  // Close reads this flag and then leaves out the ProjectClosed notice.
  FDestroying = true;
  if (TProjectObserver *observer = GObserver())
    observer->ProjectClosing(*this);
  ProjectServices().SendRobotEvent(reBroadcastOff, nullptr);
  {
    TWaitMessage wait(msg::ClosingProject);
    try {
      Close(true);
    } catch (...) {
      // The project goes away whatever its items say.
    }
    for (uint8_t kind : CloseOrder) {
      TBRItemList &list = FLists[size_t(ItemListIndex(kind))];
      // The lists hold plain pointers, because AddItem releases the item into them. Each item is
      // therefore deleted here before the list is emptied.
      for (int i = list.Count() - 1; i >= 0; --i)
        delete list.GetItem(i);
      list.Free();
    }
    // The stores go only after the items, since a record is handed its store as a plain pointer,
    // as ReadOwnRecord shows.
    FAppDatabase.reset();
    FFileStore.reset();
    FStore.reset();
    if (FRegistered && ProjectManager() && ProjectManager()->Project == this)
      ProjectManager()->Project = nullptr;
    Editor.reset();
  }
  // Theme is a member of this object, so the manager has to let go of its address before the
  // project ends.
  ThemeManager().DropProjectTheme(&Theme);
  ProjectServices().SendRobotEvent(reBroadcastOn, nullptr);
}

// Reads just the project's kind, options for its application database, and version, so that a
// caller can refuse the project before anything is changed. The rest of the record waits for
// ReloadEditor.
void TBRProject::ReadOwnRecord() {
  // A folder project's file is empty (or the text of a build's settings);
  // one of other bytes without its own record beside it is some other file
  // given a project's extension. Nothing about it is old, so no update is
  // offered.
  if (!IsOneFileProject(FileName) && !FStore->StoredItemExists("", GetStorageKey()) && !HoldsText(FileName))
    throw rtl::Exception(FormatMessage(msg::NotAProjectFile, {FileName}));
  database::TStorageRecord record("", GetStorageKey(), FStore.get(), BrowserCharSet, true, database::smReadOnly);
  record.Load();
  // A record that is there but gave no header is not an old project's: an
  // old record still has its header. Opening it as one would offer an
  // update that rewrites a file nobody can read.
  if (record.Header()->Size() == 0 && FStore->StoredItemExists("", GetStorageKey()))
    throw rtl::Exception(FormatMessage(msg::CannotOpenFile, {FileName}));
  // These two values come first because the architecture field below may override them.
  if (foundation::TXMLIniFile *config = record.Config()) {
    UseBVD = config->ReadBool("Directories", "UseBVD", true);
    VappKind = config->ReadInteger("Directories", "VappKind", 0);
  }
  // The architecture passed to the constructor is replaced by what the record says. "javascript"
  // sets VappKind 2 and turns UseBVD off, "server" sets VappKind 1, and "package" sets
  // Architecture 2; other text, or none, leaves the values from the configuration.
  Architecture = 1;
  std::string architecture = record.Field(ifArchitecture);
  if (rtl::SameText(architecture, "javascript")) {
    VappKind = 2;
    UseBVD = false;
  } else if (rtl::SameText(architecture, "server")) {
    VappKind = 1;
  } else if (rtl::SameText(architecture, "package")) {
    Architecture = 2;
  }
  // A record without a version counts as one of the oldest version.
  Version = record.Field(ifVersion);
  if (Version.empty())
    Version = OldestProjectVersion;
}

// Runs from the constructor for a new project and again from Open; on the second run an
// application database that is already there is not opened again. A read-only project, a loose
// file or a project without a store gets no folders and no database.
void TBRProject::PrepareFolders() {
  if (ReadOnly || Store() == nullptr || IsLooseFile())
    return;
  if (!FAppDatabase && UseBVD)
    OpenAppDatabase(FCreating, false);
  foundation::EnsureFolder(GetResourceFolder(true));
  if (!HasServerSide()) {
    foundation::EnsureFolder(GetResourceFolder(true) + "/Images");
    foundation::EnsureFolder(GetResourceFolder(true) + "/Scripts");
  }
}

// Opens the application database at most once, and only when it is to be created, the project uses
// one, or the caller insists. With create and insist false and UseBVD false the call returns
// having done nothing.
void TBRProject::OpenAppDatabase(bool create, bool insist) {
  if (FAppDatabase || !(create || UseBVD || insist))
    return;
  std::string path = Files().WithExtension(".Bvd");
  auto address = std::make_unique<database::TDBAddress>(database::FirebirdDriverID, path);
  // Every failure in this block, the refused connection included, ends as one message with the
  // path. FAppDatabase is then still null, so a later call tries again.
  try {
    if (!ConnectDatabaseServer(*address))
      throw rtl::Exception(FormatMessage(msg::UnableToConnect, {path}));
    // A missing file is made by the database layer, which gives an
    // application database the function library's declarations.
    FAppDatabase = std::make_unique<database::TBVDDatabase>(std::move(address), create, false, BrowserCharSet);
  } catch (const std::exception &) {
    throw rtl::Exception(FormatMessage(msg::UnableToConnect, {path}));
  }
}

// Takes over the item. The returned reference holds until the item is removed, ReloadEditor
// empties the lists, or the project ends.
TBRProjectItem &TBRProject::AddItem(std::unique_ptr<TBRProjectItem> item) {
  // ItemListIndex is negative for a kind without a list, so callers must test the kind first, as
  // ReloadEditor does.
  int index = ItemListIndex(item->Kind);
  assert(index >= 0 && "only items of a listed kind join a project");
  item->Project = this;
  TBRProjectItem *added = item.release();
  FLists[size_t(index)].Add(added);
  // During a load the notices for single items are held back; ReloadEditor sends one notice for
  // the whole project at its end.
  if (!LoadingItems)
    NotifyProjectEditor(1, added);
  return *added;
}

// Hands ownership back to the caller. The editor is told while the item is still alive, since the
// item is destroyed as soon as the caller drops the result.
std::unique_ptr<TBRProjectItem> TBRProject::RemoveItem(TBRProjectItem &item) {
  TBRItemList &list = FLists[size_t(ItemListIndex(item.Kind))];
  int index = list.IndexOf(&item);
  assert(index >= 0 && "the item belongs to this project");
  list.Delete(index);
  NotifyProjectEditor(2, &item);
  return std::unique_ptr<TBRProjectItem>(&item);
}

// Gathers the data of the items in every list and loads it in one batch; the items keep ownership
// of their data.
void TBRProject::LoadItems() {
  std::vector<TBRProjectItemData *> items;
  for (auto &list : FLists)
    for (int i = 0; i < list.Count(); ++i)
      items.push_back(list.GetItem(i)->Data.get());
  TBRProjectItemData::LoadAll(items);
}

// The name ends at the first dot, not the last: "/work/Shop.v2.x" gives "Shop". Without a file
// name the stored Name is used.
std::string TBRProject::GetName() {
  if (FileName.empty())
    return Name;
  std::string name = WithoutFolder(FileName);
  return name.substr(0, name.find('.'));
}

// The key is fixed for a one-file project, so renaming the file does not lose its record. A folder
// project's key follows the file name.
std::string TBRProject::GetStorageKey() {
  // A folder project keeps its own record beside its items' records, under
  // its name with the project kind's extension.
  if (IsOneFileProject(FileName))
    return "Root.bvs";
  return MakeStorageKey(ikProject, GetName());
}

// The time of the last code change is the write time of the marker file that FlushEditor makes
// anew. It counts only while neither code frame holds unsaved changes; otherwise, or without a
// marker, the inherited time is used.
rtl::TDateTime TBRProject::GetModifiedTime() {
  TItemEditorFrame *code = Editor ? Editor->FindFrame("Code") : nullptr;
  TItemEditorFrame *browserCode = Editor ? Editor->FindFrame("BrowserCode") : nullptr;
  bool modified = (code && code->Modified) || (browserCode && browserCode->Modified);
  rtl::TDateTime created = 0, written = 0;
  if (!modified && foundation::GetFileTimes(Files().CodeChangeMarker(), created, written))
    return written;
  return TBRProjectItem::GetModifiedTime();
}

std::string TBRProject::GetCaption() {
  if (Editor)
    if (TItemEditorFrame *frame = Editor->VisibleFrame())
      return frame->Name;
  return "Project";
}

// The count starts at 1 for the project itself: with two of ten items open in editors the result
// is 3.
int TBRProject::OpenEditorCount() const {
  int count = 1;
  for (const auto &list : FLists)
    for (int i = 0; i < list.Count(); ++i)
      count += list.GetItem(i)->HasEditor() ? 1 : 0;
  return count;
}

void TBRProject::CreateEditor(component::TComponent *owner) {
  (void)owner;
  Editor = std::make_unique<TProjectEditor>(*this);
}

// The cast rests on CreateEditor, which makes a TProjectEditor; any other editor class put in
// Editor would break it. A null editor stays null.
TProjectEditor *TBRProject::GetEditor() const { return static_cast<TProjectEditor *>(Editor.get()); }

// Null until the project has an editor, so callers have to test the result.
TVapp *TBRProject::GetVapp() const { return Editor ? &GetEditor()->DesignedComp() : nullptr; }

void TBRProject::Open(bool hidden, TItemOpenOptions options) {
  // A project that already has an editor is only shown again, without a second round of opened
  // notices.
  if (Editor) {
    TBRProjectItem::Open(hidden, options);
    return;
  }
  // The application database and the folders wait until the project is
  // really opened, so that a project refused after its version was read
  // leaves its files untouched.
  PrepareFolders();
  // Both notices go out before the editor exists, so GetVapp still gives null to whoever handles
  // them.
  ProjectServices().ProjectOpened(*this);
  if (TProjectObserver *observer = GObserver())
    observer->ProjectOpened(*this);
  // The item open makes the project editor with its window and tab, and
  // reloads the project (its items) once the editor exists.
  TBRProjectItem::Open(hidden, options);
}

void TBRProject::Reload() {
  TBRProjectItem::Reload();
  // A prefix given to the object but not yet in its record turns the record into a package's. Once
  // stored, the prefix is found there and the next reload skips this step.
  if (!PackagePrefix.empty() && Data->GetPackagePrefix().empty() && !ReadOnly)
    MakePackageProject(PackagePrefix);
  if (TVapp *vapp = GetVapp()) {
    // The application object's name follows the program's: for "Shop" it is expected to be
    // "ShopVapp". In a read-only project the change stays in memory, because Save would only show
    // an error.
    std::string expected = GetProgramName() + "Vapp";
    if (vapp->Name() != expected) {
      vapp->SetName("@" + expected);
      if (!ReadOnly)
        Save();
    }
  }
}

// Throws away all items and builds them again from the store's keys, so pointers to items taken
// earlier are dead after this call. The project's own record fills the editor and the settings;
// other keys of a listed kind become items, whose data is then loaded in one batch.
void TBRProject::ReloadEditor() {
  for (auto &list : FLists) {
    for (int i = list.Count() - 1; i >= 0; --i)
      delete list.GetItem(i);
    list.Free();
  }
  // True means that this call opened the storage. Only then is it closed below, so a storage
  // opened by an outer caller stays open.
  bool opened = FStore->OpenStorage();
  LoadingItems = true;
  try {
    TBRProjectItem::ReloadEditor();
    rtl::TStringList packages, keys;
    FStore->ListStoredItems(packages, keys);
    std::string ownKey = GetStorageKey();
    std::vector<TBRProjectItemData *> loading;
    for (int i = 0; i < keys.Count(); ++i) {
      // The two lists run side by side; a key beyond the end of packages counts as belonging to no
      // package.
      std::string key = keys[i];
      std::string package = i < packages.Count() ? packages[i] : std::string();
      // Only a key outside any package can be the project's own record.
      if (package.empty() && rtl::SameText(key, ownKey)) {
        database::TStorageRecord &record = Data->Current();
        if (TProjectEditor *editor = GetEditor())
          if (foundation::TBRMemoryStream *stream = record.Data(1); stream && stream->Size() > 0)
            editor->LoadVapp(*stream);
        if (foundation::TXMLIniFile *config = record.Config()) {
          ReadThemeSettings(*config);
          ReadOptions(*config, &OldBackground);
          ReadDeploymentSettings(*config);
          MimeTypes.LoadFromIni(*config);
          ServiceManager().ReadConnectors(*this, *config);
          // The application object was loaded from stream 1 above, so the old background settings
          // go on top of what it loaded. In the other order the load could overwrite them.
          if (TVapp *vapp = GetVapp()) {
            if (OldBackground.HasColor)
              vapp->Background()->SetColor(ColorOfText(OldBackground.Color));
            if (OldBackground.HasImage) {
              vapp->Background()->SetCustomImage(OldBackground.Image);
              vapp->Background()->SetRepeatStyle(OldBackground.RepeatStyle);
              vapp->Background()->SetXPosition(OldBackground.X);
              vapp->Background()->SetYPosition(OldBackground.Y);
            }
          }
        }
        continue;
      }
      // The key is split at its first dot: "Form1.bfr" gives the name "Form1" and the extension
      // "bfr". Keys without a dot, or of a kind that has no list, are passed over.
      size_t dot = key.find('.');
      if (dot == std::string::npos)
        continue;
      uint8_t kind = foundation::ExtensionItemKind(key.substr(dot + 1));
      if (ItemListIndex(kind) < 0)
        continue;
      auto item = MakeItem(this, key.substr(0, dot), kind);
      item->PackageID = package;
      // Taken before the item is moved into AddItem. The move hands over only the pointer, so the
      // data stays where it is for LoadAll.
      loading.push_back(item->Data.get());
      AddItem(std::move(item));
    }
    TBRProjectItemData::LoadAll(loading);
    // Needs the full lists; run earlier, it would take a page not yet added for a missing one and
    // choose another.
    ResolveDefaultPage();
    NotifyProjectEditor(0, nullptr);
  } catch (...) {
    // The flags are reset on failure too, or later calls of AddItem would stay silent. Items added
    // before the failure remain in their lists.
    if (opened)
      FStore->CloseStorage();
    Opening = false;
    LoadingItems = false;
    throw;
  }
  if (opened)
    FStore->CloseStorage();
  Opening = false;
  LoadingItems = false;
}

// Brings the editor's contents into the checked-out record. Without an editor the inherited method
// does all the work, and without a checked-out record only the frames are flushed.
bool TBRProject::FlushEditor() {
  TProjectEditor *editor = GetEditor();
  if (!editor)
    return TBRProjectItem::FlushEditor();
  bool result = true;
  if (editor->CloseAction != caDiscard) {
    TItemEditorFrame *code = editor->FindFrame("Code");
    TItemEditorFrame *browserCode = editor->FindFrame("BrowserCode");
    // Tested before the inherited flush, while the Modified flags still tell of unsaved code.
    // Deleting and writing the marker gives it a new time for GetModifiedTime to read.
    if ((code && code->Modified) || (browserCode && browserCode->Modified)) {
      foundation::EnsureFolder(GetBuildFolder(true));
      std::string marker = Files().CodeChangeMarker();
      std::remove(marker.c_str());
      rtl::WriteFileBytes(marker, "");
    }
    result = TBRProjectItem::FlushEditor();
  }
  database::TStorageRecord *record = Data->CheckedOut();
  if (!record)
    return result;
  if (foundation::TBRMemoryStream *stream = record->Data(1))
    WriteVappStream(*stream, editor->DesignedComp(), BrowserCharSet);
  record->SetField(ifVersion, Version);
  if (foundation::TXMLIniFile *config = record->Config()) {
    // The database's own settings are written only when it is both open and in use by the project.
    if (FAppDatabase && UsesAppDatabase())
      FAppDatabase->SaveConfiguration(*config);
    WriteOptions(*config);
    WriteDeploymentSettings(*config);
    MimeTypes.SaveToIni(*config);
    ServiceManager().WriteConnectors(*this, *config);
    WriteThemeSettings(*config);
  }
  return editor->CloseAction == caDiscard ? true : result;
}

bool TBRProject::Save() {
  if (ReadOnly) {
    ProjectServices().ShowError(FormatMessage(msg::ProjectIsReadOnly, {FileName}));
    return false;
  }
  TWaitMessage wait(msg::SavingProject);
  return TBRProjectItem::Save();
}

void TBRProject::Close(bool discardIfNew) {
  (void)discardIfNew;
  // Without an editor nothing is open, so the destructor's call returns here and goes on to free
  // the lists itself.
  if (!Editor)
    return;
  TWaitMessage wait(msg::ClosingProject);
  Closing = true;
  if (TProjectObserver *observer = GObserver())
    observer->ProjectClosing(*this);
  for (uint8_t kind : CloseOrder) {
    TBRItemList &list = FLists[size_t(ItemListIndex(kind))];
    // Going backwards, an item that leaves the list while closing does not shift the ones still to
    // come.
    for (int i = list.Count() - 1; i >= 0; --i)
      list.GetItem(i)->Close(true);
  }
  TBRProjectItem::Close(true);
  ProjectServices().RemoveDocument(*this);
  if (!FDestroying)
    ProjectServices().ProjectClosed(*this);
}

// Looks through the lists in their order and gives the first item of that name, ignoring case.
// With includeProject, the project's own name wins over an item of the same name.
TBRProjectItem *TBRProject::FindItem(const std::string &name, bool includeProject) {
  std::string target = name;
  // The comparison is with the name as given, so aliases are followed one step only: with A to B
  // and B to C, looking for A finds B.
  for (const auto &[oldName, newName] : NameAliases)
    if (rtl::SameText(oldName, name))
      target = newName;
  if (includeProject && rtl::SameText(GetName(), target))
    return this;
  for (auto &list : FLists)
    for (int i = 0; i < list.Count(); ++i)
      if (rtl::SameText(list.GetItem(i)->GetName(), target))
        return list.GetItem(i);
  return nullptr;
}

TBRProjectItem *TBRProject::FindItemByStorageKey(const std::string &key) {
  for (auto &list : FLists)
    for (int i = 0; i < list.Count(); ++i)
      if (rtl::SameText(list.GetItem(i)->GetStorageKey(), key))
        return list.GetItem(i);
  return nullptr;
}

// The kind must be one that has a list. The name is trimmed, so " Form1 " finds "Form1", but
// aliases are not applied as in FindItem.
TBRProjectItem *TBRProject::FindInList(int kind, const std::string &name) {
  return FLists[size_t(ItemListIndex(kind))].FindByName(rtl::Trim(name));
}

// Pages are not counted, although CollectItems does include them.
int TBRProject::ItemCount() const {
  int count = 0;
  for (uint8_t kind : {ikTable, ikQuery, ikForm, ikReport, ikWebMethod, ikModule, ikWidget})
    count += FLists[size_t(ItemListIndex(kind))].Count();
  return count;
}

// Appends to the caller's list without clearing it; the project still owns the items.
void TBRProject::CollectItems(std::vector<TBRProjectItem *> &list) const {
  for (const auto &kindList : FLists)
    for (int i = 0; i < kindList.Count(); ++i)
      list.push_back(kindList.GetItem(i));
}

bool TBRProject::CanCloseAll() {
  TProjectEditor *editor = GetEditor();
  // An action other than caAsk means the question has been answered already, so nobody is asked
  // twice.
  if (editor && editor->CloseAction != caAsk)
    return true;
  // Every open editor of these kinds, of the application project and of the
  // loose files, asks to save its changes; the first refusal (which sends
  // the close-refused event) keeps everything open.
  std::vector<TBRProject *> projects;
  if (TProjectManager *manager = ProjectManager()) {
    if (manager->Project)
      projects.push_back(manager->Project);
    if (TBRMiscProject *misc = manager->MiscProject())
      projects.push_back(misc);
  }
  // A project not known to the manager is asked about as well.
  if (std::find(projects.begin(), projects.end(), this) == projects.end())
    projects.push_back(this);
  for (uint8_t kind : {ikTable, ikQuery, ikReport, ikForm, ikModule, ikWebMethod, ikWidget})
    for (TBRProject *project : projects) {
      const TBRItemList &list = project->FLists[size_t(ItemListIndex(kind))];
      for (int i = 0; i < list.Count(); ++i)
        if (TBRProjectItem *item = list.GetItem(i); item->Editor && !item->Editor->QueryCloseSaveAction())
          return false;
    }
  // Reached only when nobody refused. With caSave set, the next call returns true at once and
  // FlushEditor takes in the changes.
  if (editor)
    editor->CloseAction = caSave;
  return true;
}

bool TBRProject::HasAllFeatures(std::initializer_list<int> features) const {
  return std::all_of(features.begin(), features.end(), [this](int feature) { return HasFeature(feature); });
}

void TBRProject::MakePackageProject(const std::string &prefix) {
  // CheckOut gives true when this call took the record out. Only then is it checked in again
  // below, so a caller that already holds the record keeps it. The other methods that change the
  // record follow the same pattern.
  bool checkedOut = Data->CheckOut(true, true);
  Data->SetPackagePrefix(prefix);
  Data->SetField(ifArchitecture, "package");
  if (checkedOut)
    Data->CheckIn(false);
  Architecture = 2;
}

void TBRProject::SaveVappComponent() {
  TProjectEditor *editor = GetEditor();
  if (!editor)
    return;
  bool checkedOut = Data->CheckOut(true, true);
  bool discard = false;
  try {
    WriteVappStream(*Data->CheckedOut()->Data(1), editor->DesignedComp(), BrowserCharSet);
  } catch (...) {
    // After a failed write the check-in discards the changes, so a half-written form does not
    // replace the stored one.
    discard = true;
  }
  if (checkedOut)
    Data->CheckIn(discard);
}

void TBRProject::AddNameAlias(const std::string &oldName, const std::string &newName) {
  // Removing first keeps one alias for each old name; FindItem would otherwise meet two answers.
  RemoveNameAlias(oldName);
  NameAliases.emplace_back(oldName, newName);
}

void TBRProject::RemoveNameAlias(const std::string &oldName) {
  std::erase_if(NameAliases, [&](const auto &alias) { return rtl::SameText(alias.first, oldName); });
}

// Compares the program with the ".pas" files directly in the build folder; subfolders are not
// walked. A missing program is out of date, and one source newer than the program is enough: a
// program of 10:00 and a unit of 10:01 give false. Equal times count as up to date.
bool TBRProject::IsBuildUpToDate() {
  std::string program = Files().WithExtension(runtime::IsLibraryVapp(runtime::VappTypeOf(VappType)) ? ".dll" : ".exe");
  std::error_code error;
  if (!fs::is_regular_file(program, error))
    return false;
  auto programTime = fs::last_write_time(program, error);
  for (const auto &entry : fs::directory_iterator(GetBuildFolder(true), error)) {
    if (!rtl::SameText(entry.path().extension().string(), ".pas"))
      continue;
    if (entry.last_write_time(error) > programTime)
      return false;
  }
  return true;
}

void TBRProject::SetStoredVersion(int index, int value) {
  bool checkedOut = Data->CheckOut(true, true);
  Version = WithVersionComponent(Version, index, value);
  Data->SetVersion(Version);
  if (checkedOut)
    Data->CheckIn(false);
}

// A result that is not empty ends in exactly one added "/" or the one it already had, so callers
// can append a name to it.
std::string TBRProject::ExpandProjectPath(const std::string &path) const {
  std::string expanded = foundation::ExpandRelativePath(Files().ProjectFolder() + "/", path);
  if (!expanded.empty() && expanded.back() != '/')
    expanded += '/';
  return expanded;
}

namespace {

std::string WithoutTrailingSeparator(std::string path) {
  // One character is always left, so "/" stays "/", while "lib//" becomes "lib".
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
    path.pop_back();
  return path;
}

} // namespace

std::string TBRProject::FrameworkSideFolder(bool serverSide) const {
  // ExpandProjectPath ends its result with "/", which is why the separator is trimmed before the
  // side is added: "/p/fw/" gives "/p/fw/browser", not "/p/fw//browser".
  std::string root = QKLRoot.empty() ? foundation::FrameworkFolder() : ExpandProjectPath(QKLRoot);
  return WithoutTrailingSeparator(root) + (serverSide ? "/server" : "/browser");
}

std::string TBRProject::SearchPath(bool serverSide) const {
  // Without the registry its two entries are empty. The project's own Search entries are listed
  // first, and FindSourceFile takes the first folder that holds the file.
  TWidgetRegistryServices *controls = foundation::FindService<TWidgetRegistryServices>();
  return CleanSearchPath({Search, FrameworkSideFolder(serverSide), controls ? controls->AdapterFolders() : "",
                          controls ? controls->CustomControlFolders() : "",
                          FPackages->GetSearchPath(serverSide ? 1 : 2)});
}

// Finds the source of a framework unit, first by its exact name and then ignoring case, so
// "sysutils" can find "SysUtils.pas". A name with a folder in it is refused, which keeps the
// lookup within the framework's folders. fileName is left as it was when nothing is found.
bool TBRProject::FindFrameworkSource(const std::string &unitName, bool serverSide, std::string &fileName) const {
  if (unitName.empty() || unitName.find_first_of("/\\") != std::string::npos)
    return false;
  std::string folder = FrameworkSideFolder(serverSide);
  if (foundation::IsRelativePath(folder))
    folder = Files().ProjectFolder() + "/" + folder;
  // The server side's "fpc" folder declares Free Pascal's own units
  // (SysUtils, Classes, ...) under their names; it is a folder of its own so
  // that fpc, given the side folder for the run-time units, keeps its own.
  std::vector<std::string> folders{folder};
  if (serverSide)
    folders.push_back(folder + "/fpc");
  const std::string name = unitName + ".pas";
  for (const std::string &candidate : folders) {
    if (foundation::AbsoluteFileExists(candidate + "/" + name)) {
      fileName = candidate + "/" + name;
      return true;
    }
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(candidate, error))
      if (entry.is_regular_file(error) && rtl::SameText(entry.path().filename().string(), name)) {
        fileName = entry.path().string();
        return true;
      }
  }
  return false;
}

std::string TBRProject::GetCompilerSearchPath() const {
  std::string common = WithoutTrailingSeparator(foundation::CommonLibraryFolder()) + "/";
  std::vector<std::string> entries = {common, common + "zlib", FPackages->GetFolders(2)};
  // A package project adds the units folder that lies beside its own folder: for a base name
  // "Shop" it is "_Shop Units".
  if (IsPackageProject())
    entries.push_back(Files().ProjectFolder() + "/../_" + Files().BaseName() + " Units");
  return CleanSearchPath(entries);
}

// Takes a name in fileName and, on success, replaces it with the path found; on failure it stays
// unchanged. The build folder is searched before the search path.
bool TBRProject::FindSourceFile(std::string &fileName, bool serverSide) const {
  std::string path = SearchPath(serverSide);
  std::vector<std::string> folders;
  if (!FileName.empty())
    folders.push_back(GetBuildFolder(true));
  size_t start = 0;
  while (start <= path.size()) {
    // Cuts the path at its semicolons: "a;;b" gives a and b, as empty entries are skipped.
    // Relative entries start at the project folder.
    size_t end = path.find(';', start);
    std::string entry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!entry.empty())
      folders.push_back(foundation::IsRelativePath(entry) ? Files().ProjectFolder() + "/" + entry : entry);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  std::string name = fileName;
  if (foundation::FileExtension(name).empty())
    name += ".bkd";
  // An absolute name is only tested for existence and never looked up in the folders.
  if (!foundation::IsRelativePath(name)) {
    if (!foundation::AbsoluteFileExists(name))
      return false;
    fileName = name;
    return true;
  }
  // Each folder is tried in both ways before the next one, so a match that differs only in case in
  // an earlier folder wins over an exact one in a later folder.
  for (const auto &folder : folders) {
    std::string candidate = folder + "/" + name;
    if (foundation::AbsoluteFileExists(candidate)) {
      fileName = candidate;
      return true;
    }
    // Unit names reach here in lower case: the file is found ignoring case
    // when the exact name is missing.
    std::error_code error;
    // A name with a folder part is found only in its exact spelling, since the scan compares plain
    // file names.
    if (name.find('/') == std::string::npos)
      for (const auto &entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && rtl::SameText(entry.path().filename().string(), name)) {
          fileName = entry.path().string();
          return true;
        }
  }
  return false;
}

bool TBRProject::FindItemSourceFile(std::string &fileName, bool serverSide) const {
  std::string base = fileName.substr(0, fileName.find_last_of('.') == std::string::npos ? fileName.size()
                                                                                          : fileName.find_last_of('.'));
  // The extension given is replaced by each of these in turn: "Form1.bws" is looked for as
  // "Form1.bfr" first. After a failure fileName holds the last name tried, the one with ".bkd".
  for (const char *extension : {".bfr", ".brp", ".bws", ".bqr", ".btb", ".bkd"}) {
    fileName = base + extension;
    if (FindSourceFile(fileName, serverSide))
      return true;
  }
  return false;
}

// Keeps the chosen default as long as an item of that name exists. When only the other kind has
// it, the flag changes and the name stays: "Main" marked as a form, but found only among the
// pages, becomes a page. Otherwise the first page is taken, then the first form, and with neither
// the name is cleared.
void TBRProject::ResolveDefaultPage() {
  auto hasPage = [this](const std::string &name) { return FindPage(name) != nullptr; };
  auto hasForm = [this](const std::string &name) { return FindForm(name) != nullptr; };
  if (!MainFormName.empty()) {
    if (UseFormAsDefaultPage) {
      if (hasForm(MainFormName))
        return;
      if (hasPage(MainFormName)) {
        UseFormAsDefaultPage = false;
        return;
      }
    } else {
      if (hasPage(MainFormName))
        return;
      if (hasForm(MainFormName)) {
        UseFormAsDefaultPage = true;
        return;
      }
    }
  }
  const TBRItemList &pages = FLists[size_t(ItemListIndex(ikPage))];
  const TBRItemList &forms = FLists[size_t(ItemListIndex(ikForm))];
  if (pages.Count() > 0) {
    MainFormName = pages.GetItem(0)->GetName();
    UseFormAsDefaultPage = false;
  } else if (forms.Count() > 0) {
    MainFormName = forms.GetItem(0)->GetName();
    UseFormAsDefaultPage = true;
  } else {
    MainFormName.clear();
    UseFormAsDefaultPage = false;
  }
}

TBRProjectItem *TBRProject::GetDefaultPageForm() {
  ResolveDefaultPage();
  // When the default is a page, the first form is given instead; the result is null in a project
  // without forms.
  if (UseFormAsDefaultPage)
    if (TBRProjectItem *form = FindForm(MainFormName))
      return form;
  const TBRItemList &forms = FLists[size_t(ItemListIndex(ikForm))];
  return forms.Count() > 0 ? forms.GetItem(0) : nullptr;
}

void TBRProject::ChooseRunPorts() {
  // A new choice: the last run's ports are its program's or free again.
  ReleaseRunPorts();
  // The ranges passed for HTTP and HTTPS do not overlap, so a port chosen from one cannot also
  // come from the other.
  RunHTTPPort = ChooseFreePort(HTTPPort, 9119, 9218);
  RunHTTPSPort = ChooseFreePort(HTTPSPort, 9443, 9542);
}

// True when each table has a service connector, and so also without tables. The first table
// lacking one is named in an error and ends the check.
bool TBRProject::CheckEmbeddedDatabaseNotNeeded() {
  const TBRItemList &tables = FLists[size_t(ItemListIndex(ikTable))];
  for (int i = 0; i < tables.Count(); ++i) {
    TBRProjectItem *table = tables.GetItem(i);
    if (table->Data->GetServiceConnectorID().empty()) {
      ProjectServices().ShowError(FormatMessage(msg::TableNeedsEmbeddedDatabase, {table->GetName()}));
      return false;
    }
  }
  return true;
}

// Gives both paths as absolute ones and makes the files when needed. The key is written without a
// passphrase (-nodes) and the certificate is issued for localhost, valid for 3650 days.
void TBRProject::EnsureCertificateFiles(std::string &certificateFile, std::string &keyFile) {
  auto absolute = [this](const std::string &name) {
    return foundation::IsRelativePath(name) ? Files().ProjectFolder() + "/" + name : name;
  };
  certificateFile = absolute(CertificateFile);
  keyFile = absolute(CertificateKeyFile);
  // Both files must be there. If either is missing, both are made anew, because a certificate fits
  // only the key it was made with.
  if (foundation::AbsoluteFileExists(certificateFile) && foundation::AbsoluteFileExists(keyFile))
    return;
  // A key of this project alone, readable only by its owner, and a
  // self-signed certificate for it; never a file shared between projects.
  foundation::TProcessResult result = foundation::RunProcess(
      "openssl",
      {"req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "3650", "-subj", "/CN=localhost",
       "-keyout", keyFile, "-out", certificateFile},
      Files().ProjectFolder(), false, "/dev/null");
  // Error tells that openssl could not be run and ExitCode that it failed; the files are tested as
  // well, so success always means that both exist.
  if (result.Error != 0 || result.ExitCode != 0 || !foundation::AbsoluteFileExists(certificateFile) ||
      !foundation::AbsoluteFileExists(keyFile))
    throw rtl::Exception(FormatMessage(
        msg::CertificateFailed, {result.Error != 0 ? std::string(std::strerror(result.Error))
                                                   : "openssl ended with code " + std::to_string(result.ExitCode)}));
  // Replacing the mode, rather than adding to it, drops the bits for group and others and leaves
  // 0600.
  fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

void TBRProject::WriteThemeSettings(foundation::TBRMemIniStream &config) {
  config.WriteString("Design", "Theme", Theme.SourceName);
  if (!Theme.SourceDate.empty())
    config.WriteString("Design", "ThemeOriginalDate", Theme.SourceDate);
  config.WriteBool("Design", "ThemeChanged", ThemeManager().ThemeChanged);
  for (const TSubTheme &part : Theme.SubThemes) {
    std::string section = "ProjectTheme" + part.SectionName;
    // Each section is emptied first, or settings no longer in the theme would come back at the
    // next reading.
    config.EraseSection(section);
    for (const auto &[key, value] : part.Settings)
      config.WriteString(section, key, value);
  }
}

void TBRProject::ReadThemeSettings(foundation::TBRMemIniStream &config) {
  std::string name = config.ReadString("Design", "Theme", "");
  std::string date = config.ReadString("Design", "ThemeOriginalDate", "");
  if (!date.empty())
    Theme.SourceDate = date;
  // The project's own theme counts only when both its name and its colour section are stored;
  // otherwise the default theme, if there is one, is taken.
  if (!name.empty() && config.SectionExists("ProjectThemeColors")) {
    if (ThemeManager().FindInstalledTheme)
      if (const TDesignTheme *installed = ThemeManager().FindInstalledTheme(name)) {
        // The date in the record is kept across AssignTheme, so CheckThemeUpdate compares the
        // installed theme with the date the project last recorded and not with the installed
        // theme's own.
        std::string keptDate = Theme.SourceDate;
        Theme.AssignTheme(*installed);
        Theme.SourceDate = keptDate;
      }
    Theme.SourceName = name;
    ThemeManager().ThemeChanged = config.ReadBool("Design", "ThemeChanged", false);
    for (TSubTheme &part : Theme.SubThemes) {
      std::string section = "ProjectTheme" + part.SectionName;
      // A part without a stored section keeps the settings it has, such as those just taken from
      // the installed theme. A stored section replaces the part's settings as a whole.
      if (!config.SectionExists(section))
        continue;
      part.Settings.clear();
      rtl::TStringList keys;
      config.ReadSection(section, keys);
      for (int i = 0; i < keys.Count(); ++i)
        part.Settings.emplace_back(keys[i], config.ReadString(section, keys[i], ""));
    }
    if (ThemeManager().WatchThemeUpdates)
      CheckThemeUpdate(name);
  } else if (ThemeManager().DefaultTheme) {
    Theme.AssignTheme(*ThemeManager().DefaultTheme);
  }
  ThemeManager().CurrentProjectTheme = &Theme;
}

// Writes the theme alone into the record, without flushing the editor or the other settings.
void TBRProject::SaveThemeSettings() {
  bool checkedOut = Data->CheckOut(true, true);
  if (foundation::TXMLIniFile *config = Data->GetConfig())
    WriteThemeSettings(*config);
  if (checkedOut)
    Data->CheckIn(false);
}

void TBRProject::SaveMIMETypes() {
  bool checkedOut = Data->CheckOut(true, true);
  if (foundation::TXMLIniFile *config = Data->GetConfig())
    MimeTypes.SaveToIni(*config);
  if (checkedOut)
    Data->CheckIn(false);
}

void TBRProject::SaveServiceConnectors() {
  bool checkedOut = Data->CheckOut(true, true);
  if (foundation::TXMLIniFile *config = Data->GetConfig())
    ServiceManager().WriteConnectors(*this, *config);
  if (checkedOut)
    Data->CheckIn(false);
}

// Offers the installed theme when it is newer than the one the project recorded. Without an
// installed theme of that name nothing changes.
void TBRProject::CheckThemeUpdate(const std::string &themeName) {
  if (!ThemeManager().FindInstalledTheme)
    return;
  const TDesignTheme *installed = ThemeManager().FindInstalledTheme(themeName);
  if (!installed)
    return;
  rtl::TDateTime recorded = 0;
  // Times count in days, so 1.0 / 86400 is one second. A difference of 0.4 seconds, which a text
  // stamp may lose, is no update; 5 seconds is. An empty or unreadable recorded date asks nothing.
  if (!Theme.SourceDate.empty() && foundation::ParseDateTimeStamp(Theme.SourceDate, recorded) &&
      installed->FileDate - recorded > 1.0 / 86400) {
    if (!SuppressThemeUpdateQuestion &&
        ProjectServices().Ask(FormatMessage(msg::ThemeUpdated, {themeName}), false) == anYes) {
      Theme.AssignTheme(*installed);
      Theme.Updated = true;
      ThemeUpdated = true;
    }
  }
  // The new date is recorded whatever the answer, so a refused update is not offered again until
  // the theme's file changes once more. The suppression covers one check only.
  Theme.SourceDate = foundation::FormatDateTimeStamp(installed->FileDate);
  SuppressThemeUpdateQuestion = false;
}

} // namespace bravel::project
