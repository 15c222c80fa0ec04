// The fixture of the project model's tests: a project on a folder store
// (App.bvp with its "_App Source" folder) in a fresh temporary folder, a project manager, recording services, items of
// any kind and editor frames that save through a callback.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "foundation/FileUtils.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

namespace bravel::project::testing {

// Gives project tests a real project on disk and the services it calls. ProjectFixture registers
// the storage drivers, writes an empty App.bvp into a fresh folder and registers the manager
// before OpenProject runs; TearDown lets go of the project before its manager, folder and drivers.
// The recording services register themselves for as long as they live, and the test item, frame
// and editor let a test choose kinds, decide how a save ends and see the commands sent.
class TRecordingProjectServices : public TProjectServices {
public:
  TRecordingProjectServices() { foundation::RegisterService<project::TProjectServices>(this); }
  ~TRecordingProjectServices() override { foundation::UnregisterService<project::TProjectServices>(); }
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void ShowWaitMessage(const std::string &text) override { Waits.push_back(text); }
  // Goes into the same list as the messages, so a test can check the order of showing and hiding.
  void HideWaitMessage() override { Waits.push_back("<hide>"); }
  std::vector<std::string> Errors;
  std::vector<std::string> Waits;
};

class TTestItem : public TBRProjectItem {
public:
  TTestItem(TBRProject *project, std::string name, uint8_t kind) : TBRProjectItem(project, std::move(name)) {
    Kind = kind;
  }
};

class TTestFrame : public TItemEditorFrame {
public:
  TTestFrame(std::string name, std::function<bool()> save) : TItemEditorFrame(std::move(name)), Save(std::move(save)) {}
  // The callback's answer is the result, so a test can make a save fail.
  bool SaveToRecord() override { return Save(); }
  void LoadFromRecord() override { ++Loads; }
  std::string Text() const override { return Source; }
  std::function<bool()> Save;
  std::string Source;
  int Loads = 0;
};

class TTestEditor : public TProjectItemEditor {
public:
  using TProjectItemEditor::TProjectItemEditor;
  void Command(int command, TBRProjectItem *item) override { Commands.emplace_back(command, item); }
  std::vector<std::pair<int, TBRProjectItem *>> Commands;
};

// Binary mode keeps line ends as stored. A file that can't be opened gives an empty string, the
// same as an empty file.
inline std::string FileBytes(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFile(const std::string &fileName, const std::string &bytes) {
  // The temporary stream closes at the end of this statement, so the bytes can be read back at
  // once.
  std::ofstream(fileName, std::ios::binary) << bytes;
}

class ProjectFixture : public ::testing::Test {
protected:
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFileSystemDrivers();
    Folder = foundation::CreateUniqueTempFolder();
    WriteFile(Folder + "App.bvp", "");
    foundation::RegisterService<project::TProjectManager>(&Manager);
    Project = OpenProject();
    Manager.Project = Project.get();
  }
  void TearDown() override {
    // The manager holds a plain pointer, so it is cleared before the project is destroyed.
    Manager.Project = nullptr;
    Project.reset();
    foundation::UnregisterService<project::TProjectManager>();
    std::filesystem::remove_all(Folder);
    database::ClearDriverRegistry();
  }

  // Each call makes a separate project object over the same App.bvp, which lets a test reopen what
  // another object has open.
  std::unique_ptr<TBRProject> OpenProject() {
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, Folder + "App.bvp");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    return std::make_unique<TBRProject>("App", Folder + "App.bvp", "utf-8", std::move(store));
  }
  // The project owns the new item; the reference is good until the item is removed. A null project
  // means the fixture's own.
  TBRProjectItem &Add(const std::string &name, uint8_t kind, TBRProject *project = nullptr) {
    project = project ? project : Project.get();
    return project->AddItem(std::make_unique<TTestItem>(project, name, kind));
  }
  std::string StoredFile(TBRProjectItem &item) { return Folder + "_App Source/" + item.GetStorageKey(); }

  // Declared before Project, so services and manager are destroyed after it.
  TRecordingProjectServices Services;
  TProjectManager Manager;
  std::string Folder;
  std::unique_ptr<TBRProject> Project;
};

} // namespace bravel::project::testing
