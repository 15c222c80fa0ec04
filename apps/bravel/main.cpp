// The environment program: runs the start-up sequence in its fixed order and,
// with no main window to show yet, shuts down again and ends cleanly.
#include <cstdio>
#include <cstring>

#include "database/DBFireBird_IBO.h"
#include "database/FileSystemStorage.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "foundation/XMLVariantSchema.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"

namespace foundation = bravel::foundation;

int main(int argc, char **argv) {
  // First of all, before anything may ask which thread is the main one.
  foundation::RecordMainThread();

  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", foundation::BravelVersionInfo::ProductTitle().c_str());
    return 0;
  }

  try {
    bravel::component::RegisterComponentClasses();
    foundation::RegisterXMLObjects();
    bravel::database::RegisterFirebirdDriver();
    bravel::database::RegisterFileSystemDrivers();
    bravel::database::InstallComponentDescriptionConverter();
    // Folders left behind by instances that no longer run.
    foundation::DeleteStaleProcessFolders();
  } catch (const bravel::rtl::Exception &e) {
    std::fprintf(stderr, "The following error occurred:\n%s\n", e.Message().c_str());
    return 1;
  }

  // No main window yet: nothing is shown, and nothing is left to shut down.
  return 0;
}
