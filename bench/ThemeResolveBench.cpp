// Themed-value resolution as every paint does it: a control's values that
// follow a theme style (a "Styles" reference to a value that names a theme
// colour or font) resolved to literals, one million values per run, next to
// two references: a hash map holding the resolved texts (the least a cache
// could cost) and the style look-up by a scan of the theme's items instead
// of its index.
#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

using namespace bravel;
using namespace bravel::themes;

namespace {

// Five benchmarks share one default theme, which PrepareThemes fills before any timed loop starts.
// Two of them resolve "#Theme#" references, one through the property lists of a styled button and
// one straight through the theme manager, and a third reads the button's texts back from a map
// filled beforehand. The last two look up the same mix of styles, once through the theme's own
// fallback look-up and once by the scan. Each loop adds up lengths or hits and hands the total to
// DoNotOptimize, since the compiler could otherwise drop the work.
constexpr int ValuesPerRun = 1'000'000;

// The shipped themes, with styles for fifty further control classes, so
// that the look-up runs over a theme of realistic size.
void PrepareThemes() {
  // Each benchmark calls this, and the library may enter a benchmark function several times while
  // it settles the iteration count. The flag keeps the theme from being filled again; it has no
  // lock, which suffices for the single-threaded runs registered here.
  static bool prepared = false;
  if (prepared)
    return;
  prepared = true;
  RegisterThemeClasses();
  SetThemeFolders(BRAVEL_SHIPPED_THEMES, {});
  TDesignTheme *theme = ThemeManager().GetDefaultTheme();
  // Fifty classes in four states add 200 items to the theme. The colours repeat every ten classes,
  // so Control37 refers to Colors.Color7 in all four states.
  for (int c = 0; c < 50; ++c)
    for (const char *state : {"", "MouseOver", "MouseDown", "Disabled"}) {
      // The result is used without a null check, so this call with true has to yield an item for
      // every class and state.
      TControlStyleItem *item = theme->Styles().FindStyle("Control" + std::to_string(c), "Default", true, state);
      item->Properties().SetValue("Color", "Colors.Color" + std::to_string(c % 10));
    }
}

// A button's states, each following the theme's button style.
struct TButton {
  // The class is looked up by name and dereferenced at once, so it must be registered by then: a
  // benchmark calls PrepareThemes before it builds a TButton.
  TControlStyles Styles{nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem")};
  std::vector<std::string> Names = {"Color", "BorderColor", "BorderWidth", "Font.Name", "Font.Size", "Font.Color"};
  TButton() {
    for (const char *state : {"", "MouseOver", "MouseDown"}) {
      TStyleThemedProperties &list = Styles.AddItem(state)->Properties();
      list.SetValue("Style", "#Theme#Styles.Button.Default.Style");
      // All three states refer to the same Default style, such as
      // "#Theme#Styles.Button.Default.Font.Name". Names with a dot are paths into a nested value,
      // hence SetPathValue instead of SetValue.
      for (const std::string &name : Names)
        TThemedProperties::SetPathValue(list, name, "#Theme#Styles.Button.Default." + name);
    }
  }
};

void BM_ResolveStyledValues(benchmark::State &state) {
  PrepareThemes();
  TButton button;
  for (auto _ : state) {
    size_t length = 0;
    for (int i = 0; i < ValuesPerRun; ++i) {
      // State and name advance together, so the loop cycles through six pairs: 0 with Color, 1
      // with BorderColor, 2 with BorderWidth, 0 with Font.Name, and so on.
      const TStyleThemedProperties &list = button.Styles.GetItem(i % 3)->Properties();
      length += list.GetValue(button.Names[size_t(i) % button.Names.size()]).size();
    }
    benchmark::DoNotOptimize(length);
  }
  // The rate is values per second and kInvert turns it into seconds per value: 10 iterations in 2
  // seconds are 5,000,000 values a second, shown as 200 ns.
  state.counters["time_per_value"] =
      benchmark::Counter(double(state.iterations()) * ValuesPerRun, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResolveStyledValues)->Unit(benchmark::kMillisecond);

void BM_ResolveColorReferences(benchmark::State &state) {
  PrepareThemes();
  std::vector<std::string> references;
  // Odd numbers carry a suffix, giving "#Theme#Colors.Color3.1" next to "#Theme#Colors.Color4", so
  // both forms get an equal share of the calls.
  for (int i = 0; i < 10; ++i)
    references.push_back("#Theme#Colors.Color" + std::to_string(i) + (i % 2 ? ".1" : ""));
  // Declared outside the loops so that one string serves all calls.
  std::string value;
  for (auto _ : state) {
    size_t length = 0;
    for (int i = 0; i < ValuesPerRun; ++i) {
      ThemeManager().ResolveValue(references[size_t(i) % references.size()], false, value, true, nullptr, {}, nullptr);
      length += value.size();
    }
    benchmark::DoNotOptimize(length);
  }
  state.counters["time_per_value"] =
      benchmark::Counter(double(state.iterations()) * ValuesPerRun, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResolveColorReferences)->Unit(benchmark::kMillisecond);

// Reference: the resolved texts in a hash map.
void BM_ReferenceResolvedMap(benchmark::State &state) {
  PrepareThemes();
  TButton button;
  std::unordered_map<std::string, std::string> resolved;
  for (int s = 0; s < 3; ++s)
    for (const std::string &name : button.Names)
      resolved[std::to_string(s) + name] = button.Styles.GetItem(s)->Properties().GetValue(name);
  // The 18 keys, such as "0Color" or "2Font.Size", are built ahead so that joining strings is not
  // timed. They come from the same loops as the map's entries, which is why the timed find can be
  // dereferenced without a check.
  std::vector<std::string> keys;
  for (int s = 0; s < 3; ++s)
    for (const std::string &name : button.Names)
      keys.push_back(std::to_string(s) + name);
  for (auto _ : state) {
    size_t length = 0;
    for (int i = 0; i < ValuesPerRun; ++i)
      length += resolved.find(keys[size_t(i) % keys.size()])->second.size();
    benchmark::DoNotOptimize(length);
  }
  state.counters["time_per_value"] =
      benchmark::Counter(double(state.iterations()) * ValuesPerRun, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReferenceResolvedMap)->Unit(benchmark::kMillisecond);

// The style look-up with fallbacks through the index, and by a scan.
void BM_StyleLookupIndexed(benchmark::State &state) {
  PrepareThemes();
  TStyleTheme &styles = ThemeManager().GetDefaultTheme()->Styles();
  for (auto _ : state) {
    int found = 0;
    // The pattern repeats every six calls: a third ask for the empty state and the rest for
    // MouseOver, with Default and Big taking turns.
    for (int i = 0; i < ValuesPerRun; ++i)
      found += styles.FindStyleWithFallback("Button", i % 2 ? "Big" : "Default", i % 3 ? "MouseOver" : "") != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.counters["time_per_value"] =
      benchmark::Counter(double(state.iterations()) * ValuesPerRun, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StyleLookupIndexed)->Unit(benchmark::kMillisecond);

// Returns the first item that matches in all three parts, ignoring case, or null after a pass over
// the whole list. The cast relies on the list holding only TControlStyleItem objects.
TControlStyleItem *ScanStyle(TStyleTheme &styles, const std::string &className, const std::string &style,
                             const std::string &state) {
  TControlStyles &items = *styles.ControlStyles();
  for (int i = 0; i < items.Count(); ++i) {
    auto *item = static_cast<TControlStyleItem *>(items.GetItem(i));
    if (rtl::SameText(item->ControlClass(), className) && rtl::SameText(item->ControlStyle(), style) &&
        rtl::SameText(item->RuntimeState(), state))
      return item;
  }
  return nullptr;
}

void BM_ReferenceStyleLookupScan(benchmark::State &state) {
  PrepareThemes();
  TStyleTheme &styles = ThemeManager().GetDefaultTheme()->Styles();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < ValuesPerRun; ++i) {
      const std::string style = i % 2 ? "Big" : "Default", runtime = i % 3 ? "MouseOver" : "";
      TControlStyleItem *item = nullptr;
      // Each class is tried from the most to the least specific style before its parent class gets
      // a turn. Big with MouseOver takes up to four scans per class: Big/MouseOver, Big/empty,
      // Default/MouseOver, Default/empty. The conditions leave out scans that would repeat an
      // earlier one, and the walk ends at the first hit or when ParentClassOf gives an empty name.
      for (std::string c = "Button"; !item && !c.empty(); c = ThemeManager().ParentClassOf(c)) {
        item = ScanStyle(styles, c, style, runtime);
        if (!item && !runtime.empty())
          item = ScanStyle(styles, c, style, {});
        if (!item && style != "Default")
          item = ScanStyle(styles, c, "Default", runtime);
        if (!item && style != "Default" && !runtime.empty())
          item = ScanStyle(styles, c, "Default", {});
      }
      found += item != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["time_per_value"] =
      benchmark::Counter(double(state.iterations()) * ValuesPerRun, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReferenceStyleLookupScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
