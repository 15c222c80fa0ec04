// The stores the item check and the project benchmark work on: a folder
// store (.bvp) and a Firebird store (.bvs) in one work folder, and the
// content of the n-th item of a kind, written through an editor flush and
// compared field by field.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/DBAddress.h"
#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "database/tests/FirebirdStore.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "project/Project.h"

namespace bravel::itemcheck {

using project::TBRProject;
using project::TBRProjectItem;

inline constexpr int StoredKinds[] = {0, 1, 2, 3, 4, 5, 8, 9};

// The engine's folders under the work folder; before any Firebird call.
inline void UseEngine(const std::string &work) {
  firebird::PrepareRootFolder(work + "/engine/root");
  firebird::UseEngineFolders(work + "/engine/root", work + "/engine/lock", work + "/engine/tmp");
  database::ClearDriverRegistry();
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
}

inline std::string BvsFile(const std::string &work) { return work + "/Stores.bvs"; }
inline std::string BvpFile(const std::string &work) { return work + "/Stores.bvp"; }

// Makes both stores empty.
inline void CreateStores(const std::string &work) {
  std::filesystem::remove(BvsFile(work));
  std::filesystem::remove_all(work + "/_Stores Source");
  std::filesystem::create_directories(work + "/_Stores Source");
  std::ofstream(BvpFile(work)) << "";
  // Character set NONE: the texts are stored as the bytes they are.
  database::testing::CreateFirebirdFile(BvsFile(work), "BRN$BVS_PRJITEMS", "NONE");
}

inline std::unique_ptr<TBRProject> OpenStore(const std::string &work, bool bvs) {
  auto address = std::make_unique<database::TDBAddress>(
      bvs ? database::FirebirdDriverID : database::ProjectFileSystemDriverID, bvs ? BvsFile(work) : BvpFile(work));
  auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
  return std::make_unique<TBRProject>("Stores", bvs ? BvsFile(work) : BvpFile(work), "utf-8", std::move(store));
}

class TStoredItem : public TBRProjectItem {
public:
  TStoredItem(TBRProject *project, std::string name, uint8_t kind) : TBRProjectItem(project, std::move(name)) {
    Kind = kind;
  }
};

inline std::string ItemName(int kind, int index) { return project::ItemKindNames(kind) + std::to_string(index + 1); }

// What the n-th item of a kind holds.
struct TItemContent {
  std::string Fields[10];
  std::string Description;
  std::string Caption;
  std::string Width;
  std::string Streams[5];

  TItemContent(int kind, int index) {
    std::string name = ItemName(kind, index);
    for (int field = 1; field <= 9; ++field)
      Fields[field] = "f" + std::to_string(field) + " " + name + " \xc3\xbc<&>\"";
    Fields[3] = index % 2 ? "[Hidden]" : "[System][Unpublished]";
    Description = "Item " + name + "\r\nzweite Zeile \xe2\x82\xac";
    Caption = "Caption of " + name;
    Width = std::to_string(100 + index);
    if (project::IsDesignedKind(kind))
      Streams[1] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<object class=\"T" + project::ItemKindNames(kind) +
                   "\" name=\"" + name + "\">\r\n    <Width>" + Width + "</Width>\r\n</object>\r\n";
    std::string body;
    for (int line = 0; line < 20 + index % 7; ++line)
      body += "  // line " + std::to_string(line) + " of " + name + " \xc3\xa9\xc3\xa8 <tag> & \"q\"\r\n";
    Streams[2] = "unit " + name + ";\r\n" + body + "end.";
    Streams[3] = "browser " + name + "\r\n" + body;
    Streams[4] = kind == 9 ? "design " + name + "\r\n" + body : "";
  }

  // Writes everything into the item's checked-out record.
  void Write(TBRProjectItem &item) const {
    for (int field = 1; field <= 9; ++field)
      item.Data->SetField(field, Fields[field]);
    item.Data->SetDescription(Description);
    item.Data->GetHeader()->WriteString("FastLookup", "Caption", Caption);
    item.Data->GetConfig()->WriteString("Layout", "Width", Width);
    for (int i = 1; i < 5; ++i) {
      foundation::TBRMemoryStream *stream = item.Data->GetEditStream(i);
      stream->Clear();
      if (!Streams[i].empty())
        stream->WriteBuffer(Streams[i].data(), int32_t(Streams[i].size()));
    }
  }
};

// Commits the n-th item of each kind through an editor flush and a save.
class TContentFrame : public project::TItemEditorFrame {
public:
  TContentFrame(TBRProjectItem &item, TItemContent content)
      : TItemEditorFrame("Code"), FItem(item), FContent(std::move(content)) {}
  bool SaveToRecord() override {
    FContent.Write(FItem);
    return true;
  }
  void LoadFromRecord() override {}

private:
  TBRProjectItem &FItem;
  TItemContent FContent;
};

inline bool SaveThroughEditor(TBRProjectItem &item, int kind, int index) {
  item.Editor = std::make_unique<project::TProjectItemEditor>(item);
  project::TItemEditorFrame &frame =
      item.Editor->AddFrame(std::make_unique<TContentFrame>(item, TItemContent(kind, index)));
  frame.Visible = true;
  frame.Modified = true;
  bool saved = item.Save();
  item.Close(true);
  return saved;
}

} // namespace bravel::itemcheck
