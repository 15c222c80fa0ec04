// Writes the locales the environment installs: each named system locale
// ("de_DE") read from the system's locale data and saved in the component
// XML form as FOLDER/<name>.xml. A locale the system lacks is said and
// left out.
//
//   bravel_localegen FOLDER NAME...
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/LocaleInfo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bravel_localegen FOLDER NAME...\n");
    return 2;
  }
  using namespace bravel;
  foundation::RegisterLocaleClasses();
  const std::filesystem::path folder(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    foundation::TLocaleInfo locale;
    if (!locale.LoadFromSystemLocale(name + ".UTF-8")) {
      std::fprintf(stderr, "bravel_localegen: the system has no locale %s (locales-all)\n", name.c_str());
      continue;
    }
    try {
      rtl::TFileStream file((folder / (name + ".xml")).string(), rtl::fmCreate);
      foundation::SaveLocaleToStream(locale, file);
      ++written;
    } catch (const rtl::Exception &failure) {
      std::fprintf(stderr, "bravel_localegen: %s\n", failure.what());
      return 1;
    }
  }
  return written > 0 ? 0 : 1;
}
