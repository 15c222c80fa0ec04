// A package settings dialog library for the tests: its export, of the type
// PackageSettingsDialog.h declares, answers 42. When
// BRAVEL_PACKAGE_DIALOG_MARK names a file, a call also writes "called" into
// it, so a check through the program sees that the function ran.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int ShowChartSettings(void) {
  if (const char *mark = std::getenv("BRAVEL_PACKAGE_DIALOG_MARK"); mark && *mark)
    if (std::FILE *file = std::fopen(mark, "w")) {
      std::fputs("called\n", file);
      std::fclose(file);
    }
  return 42;
}
