// Test helper: switches the process locale to one whose decimal separator is
// "," for the lifetime of the object, to show that nothing reads it.
#pragma once

#include <clocale>
#include <string>

namespace bravel::rtl::test {

class TCommaLocale {
public:
  TCommaLocale() {
    FSaved = std::setlocale(LC_ALL, nullptr);
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_ALL, name)) {
        FActive = true;
        return;
      }
    }
  }
  ~TCommaLocale() { std::setlocale(LC_ALL, FSaved.c_str()); }
  TCommaLocale(const TCommaLocale &) = delete;
  TCommaLocale &operator=(const TCommaLocale &) = delete;

  // False when no such locale is installed: the caller skips.
  bool Active() const { return FActive; }

private:
  std::string FSaved;
  bool FActive = false;
};

} // namespace bravel::rtl::test
