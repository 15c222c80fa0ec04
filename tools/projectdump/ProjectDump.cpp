// projectdump <engine folder> describe <project file>
// projectdump <engine folder> design <project file> <item>
// projectdump <engine folder> desktop
// Opens a project in a process of its own, as the environment does, and
// prints its description (options, version, hidden tables, MIME table,
// records) or an item's stored design, or restores the desktop of the
// configuration file and prints the document tabs in order with the active
// one last.
#include <cstdio>
#include <exception>
#include <string>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "foundation/BRClasses.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "project/Project.h"
#include "project/ProjectDescription.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "themes/effects/ImageEffect.h"

using namespace bravel;

namespace {

// Questions are answered Yes: the tool reads what the user would see.
class TToolServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  int Ask(const std::string &, bool) override { return project::anYes; }
};

// The tool describes what is stored: an older project is read as it is,
// never brought up to date.
class TReadingUpgrader : public project::TProjectUpgrader {
public:
  int CheckProjectVersion(project::TBRProject &project, std::string &message) override {
    int status = TProjectUpgrader::CheckProjectVersion(project, message);
    return status == 1 ? 1 : 0;
  }
};

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: projectdump <engine folder> describe <project> | design <project> <item> | desktop\n");
    return 2;
  }
  std::string engine = argv[1], mode = argv[2];
  firebird::PrepareRootFolder(engine + "/root");
  firebird::UseEngineFolders(engine + "/root", engine + "/lock", engine + "/tmp");
  database::RegisterFirebirdDriver();
  database::RegisterFileSystemDrivers();
  project::RegisterProjectClasses();
  themes::effects::RegisterImageEffectClasses();
  TToolServices services;
  foundation::RegisterService<project::TProjectServices>(&services);
  TReadingUpgrader upgrader;
  foundation::RegisterService<project::TProjectUpgrader>(&upgrader);
  project::TProjectManager manager;
  foundation::RegisterService<project::TProjectManager>(&manager);
  int result = 0;
  try {
    if (mode == "describe" && argc > 3) {
      manager.OpenProject(argv[3]);
      if (!manager.Project)
        result = 1;
      else
        std::printf("%s", project::DescribeProject(*manager.Project).c_str());
    } else if (mode == "design" && argc > 4) {
      manager.OpenProject(argv[3]);
      project::TBRProjectItem *item = manager.Project ? manager.Project->FindItem(argv[4]) : nullptr;
      if (!item) {
        std::fprintf(stderr, "error: no item %s\n", argv[4]);
        result = 1;
      } else {
        // The design is the item's data part 1, as the store keeps it.
        foundation::TBRMemoryStream stream;
        item->SaveSourceToStream(&stream, 1);
        std::printf("%s\n", std::string(stream.Bytes()).c_str());
      }
    } else if (mode == "desktop") {
      manager.StartUp({});
      for (project::TBRProjectItem *item : services.Documents())
        if (item->Kind != project::ikProject)
          std::printf("%s\n", item->GetName().c_str());
      if (project::TBRProjectItem *active = services.ActiveDocument())
        std::printf("active %s\n", active->GetName().c_str());
    } else {
      result = 2;
    }
    manager.CloseCurrentProject();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "error: %s\n", project::ErrorText(error).c_str());
    result = 1;
  }
  foundation::UnregisterService<project::TProjectManager>();
  foundation::UnregisterService<project::TProjectUpgrader>();
  foundation::UnregisterService<project::TProjectServices>();
  return result;
}
