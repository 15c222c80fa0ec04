// The base of everything a project holds: identity, owner project, stored
// record, editor, the per-kind item list, the item summary handed to the
// compiler, run URLs and the first source texts of a new item.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"
#include "platform/rtl/DateTime.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemMetaContent.h"
#include "project/ProjectItemData.h"

namespace bravel::rtl {
class TStream;
class TStrings;
} // namespace bravel::rtl
namespace bravel::foundation {
class TBRMemoryStream;
}
namespace bravel::component {
class TComponent;
}
namespace bravel::windowing {
class TCanvas;
}

namespace bravel::project {

class TBRProject;

enum TItemOpenOption : uint8_t { ooShowTab = 1, ooFullEditor = 2, ooRecentFile = 4, ooNoTab = 8 };
using TItemOpenOptions = uint8_t;

// Source sides (also the data stream indexes of the record).
enum TSourceSide : int { ssServer = 2, ssBrowser = 3, ssDesign = 4 };

class TBRProjectItem : public foundation::TBRObject {
public:
  TBRProjectItem(TBRProject *project, std::string name);
  ~TBRProjectItem() override;
  // Removes the editor's tabs and the editor, asking and saving nothing;
  // a kind whose frames still call it drops them from its own destructor.
  void DropEditor();

  virtual void CopyContentFrom(const std::string &sourceAddress, const std::string &sourceName, bool silent);
  virtual void Open(bool hidden, TItemOpenOptions options);
  // Frees the editor.
  virtual void Close(bool discardIfNew);
  // The editor's tab of that id is entered, coming from previousItem's tab
  // (nullptr when that was no item); and left for nextItem's.
  void Activated(TBRProjectItem *previousItem, int tabId);
  void Deactivated(TBRProjectItem *nextItem);
  // Shows the last frame of the editor that lives in that tab.
  void ShowFrameOfTab(int tabId);
  virtual std::string GetClassName();
  // Tables and queries: "Provider"; the rest: empty.
  virtual std::string GetClassSuffix();
  // The texts a translation of the item replaces, "Key=Text" each (the
  // designed documents list their controls' captions and hints); the rest
  // have none.
  virtual void GetLanguageData(rtl::TStrings &list);
  // Draws the rendered snapshot at x, y when there is one. Waits for the item
  // thumbnails, which paint and render the snapshots: until they land no
  // item has a rendered snapshot and nothing is drawn.
  virtual void DrawThumbnail(windowing::TCanvas &canvas, int x, int y);
  // Writes one data stream as it stands: from the editor when the item is
  // open (the component designer writes stream 1 with its saving mark set
  // for the duration), else from the store.
  virtual void SaveSourceToStream(foundation::TBRMemoryStream *stream, int streamIndex);
  virtual void LoadFromRecord();
  virtual void SaveToRecord();
  // Writes the open editor into the checked-out record; true when closed.
  virtual bool FlushEditor();
  // Commits the editor to the store; never raises: errors are shown.
  virtual bool Save();
  virtual void ReloadEditor();
  virtual void Reload();
  virtual bool CanChange(int operation) { (void)operation; return true; }
  // Another item of the project was renamed or removed (its old name is
  // given): an open design lets go of what it can no longer find.
  virtual void Rename(const std::string &otherItemName) { (void)otherItemName; }
  // An item was renamed, or removed when newName is empty; the kind (a
  // TDependencyKind) says how an item may refer to it: an open design
  // follows (the stored facts are rewritten apart).
  virtual void CarryRename(int dependencyKind, const std::string &oldName, const std::string &newName) {
    (void)dependencyKind, (void)oldName, (void)newName;
  }
  virtual bool IsLooseFile();
  virtual void SaveComponentToStream(rtl::TStream &stream) { (void)stream; }
  virtual std::string GetDisplayName() { return GetName(); }
  // The command module that works on the item: its kind's ("Table",
  // "Module", ...), "Common" for kinds without one.
  virtual std::string GetCategory();
  // Activates the ribbon's action group of the item's kind (RibbonGroupOfKind)
  // through the project services; the ribbon installs the activation there.
  virtual void ActivateRibbon();
  // Makes the editor the current form of the main window's document panel,
  // through the project services that the document tabs install; nothing
  // without an editor.
  virtual void ShowEditor();
  // Each kind creates its own editor class here and keeps it in Editor; the
  // base creates none. Waits for the item editors and designer frames.
  virtual void CreateEditor(component::TComponent *owner) { (void)owner; }
  virtual std::string GetStorageKey();
  virtual std::string GetName() { return Name; }
  virtual int32_t GetImageIndex() { return ImageIndex; }
  virtual rtl::TDateTime GetModifiedTime();
  virtual std::string GetCaption() { return GetName(); }
  virtual bool HasBrowserCode() { return true; }
  virtual bool HasServerCode() { return true; }

  bool HasEditor() const { return Editor != nullptr; }
  bool IsModified() const { return Editor && Editor->AnyFrameModified(); }
  void MarkModified();
  bool IsUnsaved();
  void SetUnsaved(bool value) { Unsaved = value; }
  int GetCodeLanguage();
  void SetCodeLanguage(int language);
  std::string GetCharset();
  TItemEditorFrame *GetCodeFrame(bool serverSide);
  bool HasSourceSide(int side);
  // Passes a command to the project's editor, when it has one.
  void NotifyProjectEditor(int command, TBRProjectItem *item);
  // Appends the first source text of a side to lines.
  void WriteSourceTemplate(rtl::TStrings &lines, int side);
  void WriteSourceTemplateToStream(rtl::TStream &stream, int side);
  // Fills the streams of the checked-out record for a new item.
  void InitNewSources();

  TBRProject *Project;
  uint8_t Kind = ikNone;
  uint8_t EditorView = 0;
  std::string GUID;
  std::unique_ptr<TBRProjectItemData> Data;
  std::unique_ptr<TBRProjectItemMetaContent> MetaContent;
  std::string PackageID;
  bool Opening = false;
  bool Closing = false;
  int32_t ImageIndex = 0;
  bool Unsaved = false;
  std::string Name;
  std::unique_ptr<TProjectItemEditor> Editor;
  bool Active = false;
  bool Hidden = false;
  TItemOpenOptions OpenOptions = 0;
  bool MakingSnapshot = false;

private:
  // The kind's editor, or the placeholder editor, with its window.
  void MakeEditor();
  bool SaveFrameToRecord(TItemEditorFrame &frame, bool force);
  // The frames written into the checked-out record by the running save.
  std::vector<TItemEditorFrame *> FFlushedFrames;
};

// One of a project's per-kind lists; does not own its items.
class TBRItemList {
public:
  void Create();
  void Free();
  TBRProjectItem *GetItem(int index) const;
  TBRProjectItem *FindByName(const std::string &name) const;
  int Count() const;
  int Add(TBRProjectItem *item);
  int IndexOf(const TBRProjectItem *item) const;
  void Delete(int index);

private:
  std::unique_ptr<foundation::TBRList> FList;
};

// The summary of one item handed to the compiler threads.
class TBRProjectItemInfo {
public:
  uint8_t Language = 0;
  std::string ServiceConnectorID;
  uint8_t Kind = ikNone;
  rtl::TDateTime ModifiedTime = 0;
  bool IsOpen = false;
  bool IsModified = false;
  bool IsLooseFile = false;
};

// The texts new items start with, which the program registers
// (foundation/ServiceRegistry.h); without them a new item starts empty.
class TSourceTemplates {
public:
  virtual ~TSourceTemplates() = default;
  // The text a new item of (language, kind, side) starts with; "%1" and
  // "%2" stand for the quoted item name.
  virtual std::string SourceTemplate(int language, int kind, int side) = 0;
};

// The ribbon action group an item of the kind works with: "FormCommands"
// for forms, reports, pages and widgets, "ModuleCommands" for code modules,
// "CommonCommands" for the others.
std::string RibbonGroupOfKind(int kind);

std::string GetRunURL(TBRProjectItem &item);
// The message of an exception as the user sees it.
std::string ErrorText(const std::exception &error);
std::string ApplyPackagePrefix(const std::string &name);
void FillProjectItemInfo(TBRProjectItemInfo &info, TBRProjectItem &item);

} // namespace bravel::project
