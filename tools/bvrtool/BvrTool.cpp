// bravel_bvrtool write <description.json> <file.Bvr>: writes the application's
// resource file from its JSON description (resource "File" entries are read
// relative to the description's folder).
// bravel_bvrtool dump <file.Bvr>: lists the records the catalog reads.
#include "runtime/server/ResourceCatalog.h"
#include "runtime/server/ResourceFileWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char **argv) {
  using namespace bravel::runtime;
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "write" && argc == 4) {
      std::ifstream in(argv[2], std::ios::binary);
      if (!in)
        throw std::runtime_error(std::string("Cannot read ") + argv[2]);
      const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string folder = std::filesystem::path(argv[2]).parent_path().string();
      const std::string bytes = ResourceFileFromJson(json, folder);
      std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out.flush())
        throw std::runtime_error(std::string("Cannot write ") + argv[3]);
      return 0;
    }
    if (command == "dump" && argc == 3) {
      TResourceCatalog catalog;
      catalog.Load(argv[2], 0, false);
      std::cout << catalog.Describe();
      return 0;
    }
  } catch (const std::exception &failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
  std::cerr << "usage: bravel_bvrtool write <description.json> <file.Bvr> | dump <file.Bvr>\n";
  return 2;
}
