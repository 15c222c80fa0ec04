// Fuzz target of the settings file reader: the input is loaded as a settings
// document (XML, or plain ini text taken over) and as a plain ini file; every
// listed value is read; what the settings writer wrote loads again without
// error and writes the same bytes.
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace bravel::foundation;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "settings fuzz: %s\n", what);
  std::abort();
}

void ReadEverything(TBRMemIniStream &file) {
  bravel::rtl::TStringList sections, keys, values;
  file.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string section = sections[i];
    file.ReadSection(section, keys);
    file.ReadSectionValues(section, values);
    for (int k = 0; k < keys.Count(); ++k) {
      (void)file.ReadString(section, keys[k], {});
      (void)file.ReadInteger(section, keys[k], 0);
      (void)file.ReadFloat(section, keys[k], 0);
      (void)file.ReadDateTime(section, keys[k], 0);
      bravel::rtl::TMemoryStream bytes;
      (void)file.ReadBinaryStream(section, keys[k], bytes);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);

  TBRMemIniStream plain;
  plain.SetText(text);
  ReadEverything(plain);
  (void)plain.GetText();

  TXMLIniFile file("", "Configuration");
  bravel::rtl::TStringStream stream(text);
  file.LoadFromStream(stream);
  ReadEverything(file);
  const std::string written = file.GetText();

  TXMLIniFile again("", "Configuration");
  again.SetText(written);
  Check(again.LoadError().empty(), "what the settings writer wrote did not load");
  Check(again.GetText() == written, "writing what the settings writer wrote changed it");
  return 0;
}
