// Fuzz target of the item record file readers: the input is written as an
// item file and read in its form (XML or sectioned text), whole and header
// only; the header settings a read leaves hold what the header stream holds;
// a record that was read is written, and what was written reads again and
// writes the same bytes.
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "foundation/XMLTextSerializer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Exception.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using bravel::database::TStorageRecord;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "record fuzz: %s\n", what);
  std::abort();
}

std::string Scratch(const char *name) {
  static const std::string folder = [] {
    std::string path = (std::filesystem::temp_directory_path() / ("brn-record-fuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder + "/" + name;
}

std::string ReadAll(const std::string &name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool Read(TStorageRecord &record, const std::string &file, bool headerOnly) {
  try {
    return record.LoadFromFile(file, headerOnly);
  } catch (const bravel::rtl::Exception &) {
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input = Scratch("input.Bfr");
  {
    std::ofstream file(input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(data), std::streamsize(size));
  }
  TStorageRecord header("", "", nullptr, "windows-1252", true, bravel::database::smReadOnly);
  if (Read(header, input, true)) {
    // The settings must be what reading the header element written out
    // after a declaration gives, and the stream what they write.
    // (The file as the read left it: old theme markers are upgraded in it.)
    const std::string text = ReadAll(input);
    bravel::foundation::TXMLDocument document("x");
    bravel::foundation::TXMLElement *element = nullptr;
    try {
      document.LoadFromXML(text);
      element = document.FindChild("brn:header");
    } catch (const bravel::rtl::Exception &) {
    }
    // (A declared encoding holding a double quote made that text unreadable
    // and left the settings empty; taking the element over reads it.)
    if (element && header.GetEncoding().find('"') == std::string::npos) {
      bravel::rtl::TMemoryStream written;
      {
        bravel::foundation::TXMLStreamWriter writer(written);
        writer.WriteLine("<?xml version=\"1.0\" encoding=\"" + header.GetEncoding() + "\"?>");
        element->SaveTo(writer);
        writer.Flush();
      }
      bravel::foundation::TXMLIniFile fromStream("", "brn:header", true);
      fromStream.LoadFromStream(written);
      Check(fromStream.GetText() == header.HeaderIni()->GetText(),
            "the header settings differ from what the written header element gives");
    }
    bravel::foundation::TXMLIniFile fromStream("", "brn:header", true);
    fromStream.LoadFromStream(*header.Header());
    Check(fromStream.GetText() == header.HeaderIni()->GetText(),
          "the header settings differ from what the header stream holds");
  }

  TStorageRecord record("", "", nullptr, "windows-1252", true, bravel::database::smReadWrite);
  if (!Read(record, input, false))
    return 0;
  const std::string first = Scratch("first.Bfr"), second = Scratch("second.Bfr");
  record.SaveToFile(first, false);
  TStorageRecord again("", "", nullptr, "windows-1252", true, bravel::database::smReadWrite);
  Check(Read(again, first, false), "a written record does not read again");
  again.SaveToFile(second, false);
  Check(ReadAll(first) == ReadAll(second), "a written record does not write the same bytes again");
  return 0;
}
