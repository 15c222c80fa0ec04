// Test helper: creates this process's per-process folder, prints its name and
// runs until its standard input ends.
#include "foundation/Folders.h"
#include "foundation/MainThread.h"

#include <cstdio>
#include <iostream>
#include <string>

int main() {
  bravel::foundation::RecordMainThread();
  std::cout << bravel::foundation::ProcessDataFolder() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
