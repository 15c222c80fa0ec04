// Fuzz target of the theme file reader: the input is opened as a theme file
// (a settings document whose "Effects" and "Styles" sections hold component
// streams); a theme that opens answers references of every section and
// saves; what it saved opens again and saves the same bytes.
#include "foundation/ServiceRegistry.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace bravel;
using namespace bravel::themes;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "theme fuzz: %s\n", what);
  std::abort();
}

std::string TempFile(const char *name) {
  return "/tmp/bravel-theme-fuzz-" + std::to_string(getpid()) + "-" + name + ".BRTheme";
}

void Exercise(TDesignTheme &theme) {
  std::string value;
  for (const char *reference : {"#Theme#Colors.Color0.1", "#Theme#Fonts.FontSize1.2", "#Theme#Design.ThemeName",
                                "#Theme#Styles.Button.Big.Color", "#Theme#Styles.Container:Button-Id.Default.Font.Name",
                                "#Theme#States.Normal.Color", "#Theme#Effects.x"})
    ThemeManager().ResolveValue(reference, false, value, true, nullptr, {}, &theme);
  for (int i = 0; i < ThemeColorCount; ++i)
    (void)theme.Colors().GetShade(i, 1);
  TControlStyles &styles = *theme.Styles().ControlStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    TStyleItem &item = *styles.GetItem(i);
    for (const TThemedLine &line : item.Properties().Lines())
      (void)item.Properties().GetValue(line.Name);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool registered = [] {
    RegisterThemeClasses();
    // Cycles are written nowhere.
    static struct TQuietThemes : TThemeEnvironment {
      void WriteLog(const std::string &) override {}
    } quiet;
    foundation::RegisterService<TThemeEnvironment>(&quiet);
    SetThemeFolders("/nonexistent-theme-folder", "/nonexistent-theme-folder");
    return true;
  }();
  (void)registered;
  const std::string input = TempFile("input"), again = TempFile("again");
  rtl::WriteFileBytes(input, std::string_view(reinterpret_cast<const char *>(data), size));
  std::string saved;
  try {
    TDesignTheme theme(input, true);
    Exercise(theme);
    saved = theme.SaveToText();
  } catch (const rtl::Exception &) {
    // A theme that cannot be read is refused with an error; nothing more.
  }
  if (!saved.empty()) {
    rtl::WriteFileBytes(again, saved);
    std::string second;
    try {
      TDesignTheme theme(again, true);
      second = theme.SaveToText();
    } catch (const rtl::Exception &error) {
      std::fprintf(stderr, "%s\n", error.what());
      Check(false, "a saved theme does not open again");
    }
    rtl::WriteFileBytes(again, second);
    TDesignTheme third(again, true);
    Check(third.SaveToText() == second, "a saved theme does not keep its bytes");
  }
  std::remove(input.c_str());
  std::remove(again.c_str());
  FreeThemeManager();
  return 0;
}
