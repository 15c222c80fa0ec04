// The project of loose files: files opened outside the application project,
// each an item whose record is the file itself.
#pragma once

#include <string>

#include "project/Project.h"

namespace bravel::project {

class TProjectManager;

// The item of a loose file: the kind its extension names, a module for
// other text files.
class TBRLooseFileItem : public TBRProjectItem {
public:
  TBRLooseFileItem(TBRProject *project, std::string name, uint8_t kind) : TBRProjectItem(project, std::move(name)) {
    Kind = kind;
  }
};

class TBRMiscProject : public TBRProject {
public:
  // Registers itself with the manager, then opens its loose-file store.
  explicit TBRMiscProject(TProjectManager &manager);

  void Open(bool hidden, TItemOpenOptions options) override { (void)hidden, (void)options; }
  // Closes every item; items whose editor it closed leave the project.
  void Close(bool discardIfNew) override;
  bool FlushEditor() override { return false; }
  void ReloadEditor() override {}
  void Reload() override {}
  bool IsLooseFile() override { return true; }
  int OpenEditorCount() const override;

  TBRProjectItem *FindItemByFileName(const std::string &fileName) const;
  TBRProjectItem *FindItem(const std::string &name, bool serverSide) const;
  // The item of a loose file, made and read from the file unless one was
  // made before; nullptr for a file that is neither an item file nor text.
  TBRProjectItem *AddLooseFile(const std::string &fileName);
};

} // namespace bravel::project
