// Tests of the compiler cache manager and its file: the round trip, damaged
// and foreign files, the image trim and the shared pictures.
#include "compiler/build/CompilerCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/rtl/Stream.h"

namespace bravel::compiler::build::testing {
namespace {

namespace fs = std::filesystem;

TCachedPicture Bitmap(uint32_t colour) {
  TCachedPicture picture;
  picture.Width = 2;
  picture.Height = 1;
  picture.Pixels = {colour, 0xFF000000u};
  return picture;
}

// A cache with a record of every kind.
void Fill(TCompilerCacheManager &cache) {
  cache.SetUnitScript("Unit1", "function a(){}", 14, 1, false);
  cache.SetUnitScript("unit1", "function b(){}", 15, 1, true);
  cache.SetUnitScriptStart("Unit1", 300);
  cache.SetUnitForm("Form1", "object Form1", "line1\nline2");
  cache.SetUnitUsedNames("Form1", "a,b");
  cache.SetWsdlCache(0, "list0", "<wsdl0/>");
  cache.SetWsdlCache(1, "list1", "<wsdl1/>");
  cache.SetImage("style.button", false, Bitmap(0xFF112233u));
  cache.SetImage("#imagename_/no/such/file.png", true, TCachedPicture());
}

TEST(CompilerCache, FileRoundTripIsByteIdentical) {
  TCompilerCacheManager cache;
  Fill(cache);
  const std::string bytes = cache.SaveToBytes();
  TCompilerCacheManager loaded;
  loaded.LoadFromBytes(bytes);
  EXPECT_EQ(loaded.SaveToBytes(), bytes);
  int32_t length = 0;
  uint8_t optimized = 0;
  EXPECT_EQ(loaded.GetUnitScript("UNIT1", true, length, optimized), "function b(){}");
  EXPECT_EQ(length, 15);
  EXPECT_EQ(loaded.GetUnitScript("Unit1", false, length, optimized), "function a(){}");
  int32_t start = 0;
  EXPECT_TRUE(loaded.GetUnitScriptStart("unit1", start));
  EXPECT_EQ(start, 300);
  std::string text, lines;
  loaded.GetUnitForm("form1", text, lines);
  EXPECT_EQ(lines, "line1\nline2");
  loaded.GetWsdlCache(1, text, lines);
  EXPECT_EQ(text, "<wsdl1/>");
  EXPECT_EQ(lines, "list1");
  std::shared_ptr<const TCachedPicture> picture;
  ASSERT_TRUE(loaded.GetImage("style.button", false, picture, false));
  EXPECT_EQ(picture->Pixels, Bitmap(0xFF112233u).Pixels);
  // A file image whose file is missing gives no picture.
  EXPECT_FALSE(loaded.GetImage("/no/such/file.png", true, picture, true));

  // Through a file too.
  const std::string file = (fs::temp_directory_path() / ("bravel-cache-" + std::to_string(::getpid()))).string();
  fs::create_directories(file);
  cache.SaveToFile(TCompilerCacheManager::CacheFileName(file, "shop"));
  TCompilerCacheManager fromFile;
  fromFile.LoadFromFile(TCompilerCacheManager::CacheFileName(file, "shop"));
  EXPECT_EQ(fromFile.SaveToBytes(), bytes);
  fs::remove_all(file);
}

TEST(CompilerCache, ForeignOrDamagedFilesLoadEmpty) {
  TCompilerCacheManager full;
  Fill(full);
  const std::string bytes = full.SaveToBytes();
  const size_t signatureAt = 4;
  const struct {
    const char *Name;
    std::string Bytes;
  } cases[] = {
      {"older version", [&] {
         std::string b = bytes;
         b[signatureAt + 20] = '7'; // "1.08" -> "1.07"
         return b;
       }()},
      {"one character of the signature", [&] {
         std::string b = bytes;
         b[signatureAt] = 'b';
         return b;
       }()},
      {"cut in a unit record", bytes.substr(0, 40)},
      {"cut in the images", bytes.substr(0, bytes.size() - 3)},
      {"huge unit count", [&] {
         std::string b = bytes;
         b[signatureAt + 21 + 3] = char(0x7F);
         return b;
       }()},
      {"empty", std::string()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TCompilerCacheManager cache;
    Fill(cache);
    cache.LoadFromBytes(c.Bytes);
    EXPECT_EQ(cache.UnitCount(), 0u);
    EXPECT_EQ(cache.ImageCount(), 0u);
    std::string text, list;
    cache.GetWsdlCache(0, text, list);
    EXPECT_EQ(text, "");
  }
  // A file that ends after the WSDL texts has no images.
  TCompilerCacheManager noImages;
  noImages.SetUnitUsedNames("Unit1", "x");
  TCompilerCacheManager loaded;
  loaded.LoadFromBytes(noImages.SaveToBytes());
  EXPECT_EQ(loaded.UnitCount(), 1u);
  // A missing file leaves the cache as it was.
  loaded.LoadFromFile("/no/such/folder/shop.Cache");
  EXPECT_EQ(loaded.UnitCount(), 1u);
}

TEST(CompilerCache, TheImagePastLimitTrimsToTheMostUsed) {
  TCompilerCacheManager cache;
  for (int i = 0; i < 1025; ++i)
    cache.SetImage("image" + std::to_string(i), false, Bitmap(uint32_t(i)));
  // The last 512 are looked up once: they are the most used.
  std::shared_ptr<const TCachedPicture> picture;
  for (int i = 513; i < 1025; ++i)
    ASSERT_TRUE(cache.GetImage("image" + std::to_string(i), false, picture, false));
  EXPECT_EQ(cache.ImageCount(), 1025u);
  // Held by the caller across the trim: still alive.
  ASSERT_TRUE(cache.GetImage("image0", false, picture, false));
  cache.SetImage("image1025", false, Bitmap(1025));
  EXPECT_EQ(cache.ImageCount(), 513u);
  EXPECT_TRUE(cache.HasImage("image1024"));
  EXPECT_TRUE(cache.HasImage("image513"));
  EXPECT_TRUE(cache.HasImage("image1025"));
  EXPECT_FALSE(cache.HasImage("image1"));
  EXPECT_EQ(picture->Pixels[0], 0u);
}

TEST(CompilerCache, ChangedUnitsAreKeptPerSideAndSurviveClear) {
  TCompilerCacheManager cache;
  cache.AddChangedUnit("Unit1", 1);
  EXPECT_TRUE(cache.IsUnitNotChanged("unit1", 0));
  EXPECT_FALSE(cache.IsUnitNotChanged("UNIT1", 1));
  cache.Clear();
  EXPECT_FALSE(cache.IsUnitNotChanged("Unit1", 1));
  cache.RemoveChangedUnit("unit1", 1);
  EXPECT_TRUE(cache.IsUnitNotChanged("Unit1", 1));
  uint8_t kind = 0;
  cache.SetModuleKind("Mod", 3);
  EXPECT_TRUE(cache.GetModuleKind("mod", kind));
  EXPECT_EQ(kind, 3);
}

} // namespace
} // namespace bravel::compiler::build::testing
