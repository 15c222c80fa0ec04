// Reads item record files (XML form, sectioned text form or raw) into a
// storage record and writes them back through the record's own writer.
//
//   storerecord convert <in> <out>   read <in>, write <out>
//   storerecord check <folder>       every file of the folder must write back
//                                    as it is; a sectioned text file must
//                                    give its golden "<name>.golden" (XML)
//   storerecord update <folder>      rewrite the goldens of the text files
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/StorageRecord.h"
#include "foundation/FileUtils.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace fs = std::filesystem;
using bravel::database::TStorageRecord;

namespace {

// A new folder under the temporary folder, removed with what it holds when
// the object goes, on every path out of the tool.
class TScratchFolder {
public:
  TScratchFolder() : FPath(bravel::foundation::CreateUniqueTempFolder()) {}
  ~TScratchFolder() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  TScratchFolder(const TScratchFolder &) = delete;
  TScratchFolder &operator=(const TScratchFolder &) = delete;
  const fs::path &Path() const { return FPath; }

private:
  fs::path FPath;
};

std::string ReadAll(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Reads the file (a copy of it, since reading may upgrade a file in place)
// and writes the record to out.
void Convert(const fs::path &in, const fs::path &out) {
  TStorageRecord record("", "", nullptr, "windows-1252", true, bravel::database::smReadWrite);
  bool read = false;
  {
    const TScratchFolder folder;
    const fs::path scratch = folder.Path() / in.filename();
    fs::copy_file(in, scratch, fs::copy_options::overwrite_existing);
    read = record.LoadFromFile(scratch.string(), false);
  }
  if (!read)
    throw bravel::rtl::Exception("Not an item record file: " + in.string());
  record.SaveToFile(out.string(), false);
}

bool IsTextForm(const fs::path &path) {
  return bravel::database::IsItemSourceFile(path.string()) && !bravel::foundation::IsXMLFile(path.string());
}

// The files of the folder to check, goldens left out, in name order.
std::vector<fs::path> Inputs(const fs::path &folder) {
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() != ".golden")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

int Check(const fs::path &folder, bool update) {
  const TScratchFolder scratch;
  const fs::path &work = scratch.Path();
  int failures = 0;
  for (const fs::path &in : Inputs(folder)) {
    fs::path out = work / in.filename();
    fs::path expected = IsTextForm(in) ? fs::path(in.string() + ".golden") : in;
    try {
      Convert(in, out);
      if (update && expected != in) {
        bravel::rtl::WriteFileBytes(expected.string(), ReadAll(out));
        std::printf("updated %s\n", expected.string().c_str());
        continue;
      }
      const std::string written = ReadAll(out), wanted = ReadAll(expected);
      if (written != wanted) {
        const auto differ = std::mismatch(written.begin(), written.end(), wanted.begin(), wanted.end());
        std::fprintf(stderr, "%s: written bytes differ from %s from byte %zu on\n", in.string().c_str(),
                     expected.string().c_str(), size_t(differ.first - written.begin()));
        ++failures;
        continue;
      }
      if (expected != in) {
        // The XML written for a text file is itself a file that must hold.
        fs::path again = work / ("again-" + in.filename().string());
        Convert(out, again);
        if (ReadAll(again) != ReadAll(out)) {
          std::fprintf(stderr, "%s: its XML form does not write back as it is\n", in.string().c_str());
          ++failures;
          continue;
        }
      }
      std::printf("ok %s\n", in.filename().string().c_str());
    } catch (const std::exception &error) {
      std::fprintf(stderr, "%s: %s\n", in.string().c_str(), error.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: storerecord convert <in> <out> | check <folder> | update <folder>\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "convert") {
      Convert(args[1], args[2]);
      return 0;
    }
    if (args.size() == 2 && (args[0] == "check" || args[0] == "update"))
      return Check(args[1], args[0] == "update");
  } catch (const std::exception &error) {
    std::fprintf(stderr, "storerecord: %s\n", error.what());
    return 1;
  }
  return Usage();
}
