// The image bundles of a document of 500 control styles in 3 states (three
// repeat-x strips each: 4,500 images packed into sheets and written as PNG
// files with the bundle index file), next to ImageMagick's convert -append
// stacking the same strips, read from PNG files, into the same sheets.
#include "themes/effects/ImageBundle.h"
#include "themes/effects/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace bravel::themes::effects;
namespace fs = std::filesystem;

constexpr int Styles = 500, States = 3, Strips = 3;

// The strips of every style and state: one pixel wide, 8 to 37 high.
const std::vector<TBitmap32> &Bitmaps() {
  static const std::vector<TBitmap32> bitmaps = [] {
    std::vector<TBitmap32> list;
    for (int i = 0; i < Styles * States * Strips; ++i) {
      TBitmap32 bitmap(1, 8 + i % 30);
      for (int y = 0; y < bitmap.Height(); ++y)
        bitmap.SetPixel(0, y, bravel::themes::raster::Color32(i % 256, y * 7 % 256, 90, 255 - y));
      list.push_back(std::move(bitmap));
    }
    return list;
  }();
  return bitmaps;
}

std::string Folder(const char *name) {
  const fs::path folder = fs::temp_directory_path() / ("bravel-bundle-bench-" + std::to_string(getpid())) / name;
  fs::create_directories(folder);
  return folder.string() + "/";
}

void Fill(TImageBundle &bundle) {
  bundle.IE6Support = false;
  const auto &bitmaps = Bitmaps();
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const std::string style = "Style" + std::to_string(i / (States * Strips));
    const char *const states[] = {"", "MouseOver", "MouseDown"};
    bundle.AddImage(nullptr, "", false, 2, "C" + std::to_string(i % Strips + 2), states[i / Strips % States],
                    style + ".png", const_cast<TBitmap32 *>(&bitmaps[i]));
  }
}

void BM_ImageBundle(benchmark::State &state) {
  const std::string folder = Folder("ours");
  size_t sheets = 0;
  for (auto _ : state) {
    TImageBundle bundle;
    Fill(bundle);
    TOutputList output;
    bundle.Generate(&output, "Form1", folder);
    sheets = output.size() - 1;
  }
  state.counters["sheets"] = double(sheets);
  fs::remove_all(folder);
}
BENCHMARK(BM_ImageBundle)->Unit(benchmark::kMillisecond);

int Run(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (const std::string &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void BM_ConvertAppend(benchmark::State &state) {
  // The same strips as PNG files, and the sheets our packing made of them.
  const std::string inputs = Folder("inputs"), folder = Folder("convert");
  TImageBundle bundle;
  Fill(bundle);
  bundle.Generate(nullptr, "Form1", Folder("layout"));
  std::map<std::string, std::vector<std::string>> sheets;
  int n = 0;
  for (const auto &image : bundle.Images) {
    const std::string file = inputs + std::to_string(n++) + ".png";
    SaveBitmap32AsPng(*image->Bitmap, file);
    sheets[image->BundleFileName].push_back(file);
  }
  for (auto _ : state)
    for (const auto &[sheet, files] : sheets) {
      std::vector<std::string> args = {"convert", "-background", "none"};
      args.insert(args.end(), files.begin(), files.end());
      args.insert(args.end(), {"-append", folder + sheet});
      if (Run(args) != 0)
        state.SkipWithError("convert failed");
    }
  state.counters["sheets"] = double(sheets.size());
  fs::remove_all(fs::path(inputs).parent_path().parent_path());
}
BENCHMARK(BM_ConvertAppend)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
