// Tests of the compiler cache manager and its file: the round trip, damaged
// and foreign files, the image trim and the shared pictures, the script
// generator's units with their line entries.
#include "compiler/build/CompilerCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "compiler/codegen/JsUnitCache.h"
#include "platform/rtl/Stream.h"

namespace bravel::compiler::build::testing {
namespace {

namespace fs = std::filesystem;

// The picture is two pixels wide and one high, so it holds two values. Only the first depends on
// the argument, which is enough to tell one picture from another.
TCachedPicture Bitmap(uint32_t colour) {
  TCachedPicture picture;
  picture.Width = 2;
  picture.Height = 1;
  picture.Pixels = {colour, 0xFF000000u};
  return picture;
}

// A cache with a record of every kind.
void Fill(TCompilerCacheManager &cache) {
  // Unit1 and unit1 are the same unit, since names ignore case, and the last argument selects one
  // of its two script variants. The length is kept as given, not measured: 15 is passed for the
  // second text of 14 characters, and 15 is what the round trip returns.
  cache.SetUnitScript("Unit1", "function a(){}", 14, 1, false);
  cache.SetUnitScript("unit1", "function b(){}", 15, 1, true);
  cache.SetUnitScriptStart("Unit1", 300);
  cache.SetUnitForm("Form1", "object Form1", "line1\nline2");
  cache.SetUnitUsedNames("Form1", "a,b");
  cache.SetWsdlCache(0, "list0", "<wsdl0/>");
  cache.SetWsdlCache(1, "list1", "<wsdl1/>");
  cache.SetImage("style.button", false, Bitmap(0xFF112233u));
  // This entry stands for an image file that does not exist. It is saved and loaded with the
  // others, but a lookup by its path gives no picture.
  cache.SetImage("#imagename_/no/such/file.png", true, TCachedPicture());
}

// Saving a loaded cache has to give the same bytes again, so the order of the records must not
// depend on how they were added. The lookups then show that the content is right and that names
// are found in any case.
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
  // The order of the two texts is reversed between the calls: SetWsdlCache takes the list first,
  // while GetWsdlCache gives the WSDL text first and the list second.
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
  // Despite its name, file is a folder. The process id in it keeps test programs that run at the
  // same time apart.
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
  // The signature starts after four bytes and is 21 characters long, so its last character is at
  // byte 24 and the unit count begins at byte 25.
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
         // This is byte 28, the fourth byte of the unit count. With 0x7F there the count is above
         // two billion, and loading has to give up instead of trusting it.
         b[signatureAt + 21 + 3] = char(0x7F);
         return b;
       }()},
      {"empty", std::string()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TCompilerCacheManager cache;
    // The cache is filled before the load, so the checks show that a rejected file empties it and
    // leaves neither old records nor the part that was read before the damage.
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

// The trim keeps the 512 images with the most lookups and then holds the new one as well, which
// gives 513.
TEST(CompilerCache, TheImagePastLimitTrimsToTheMostUsed) {
  TCompilerCacheManager cache;
  for (int i = 0; i < 1025; ++i)
    cache.SetImage("image" + std::to_string(i), false, Bitmap(uint32_t(i)));
  // The last 512 are looked up once: they are the most used.
  std::shared_ptr<const TCachedPicture> picture;
  // The lookups cover image513 to image1024, which is 512 images. They do not trim anything
  // themselves: the cache still holds 1025 afterwards.
  for (int i = 513; i < 1025; ++i)
    ASSERT_TRUE(cache.GetImage("image" + std::to_string(i), false, picture, false));
  EXPECT_EQ(cache.ImageCount(), 1025u);
  // Held by the caller across the trim: still alive.
  ASSERT_TRUE(cache.GetImage("image0", false, picture, false));
  // Adding this image is what sets off the trim. The new image has not been looked up yet and must
  // still be there afterwards.
  cache.SetImage("image1025", false, Bitmap(1025));
  EXPECT_EQ(cache.ImageCount(), 513u);
  EXPECT_TRUE(cache.HasImage("image1024"));
  EXPECT_TRUE(cache.HasImage("image513"));
  EXPECT_TRUE(cache.HasImage("image1025"));
  EXPECT_FALSE(cache.HasImage("image1"));
  // The caller shares ownership of the picture, so its pixels stay valid whatever the trim did
  // with the entry for image0.
  EXPECT_EQ(picture->Pixels[0], 0u);
}

// A mark belongs to one unit on one side, so marking Unit1 for side 1 says nothing about side 0.
// Clear leaves the marks in place, and RemoveChangedUnit takes one away.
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

// The script generator's units of one session, both naming variants of one.
void FillScripts(codegen::TJsUnitCache &scripts) {
  // The record holds the text, its number of lines, the optimized flag and the pairs of statement
  // lines. The text here has three lines, which matches the 3.
  scripts.Store("Shop", false, {"function shop(){\r\n  n=1;\r\n}\r\n", 3, true, {{4, 1}, {9, 2}}});
  scripts.Store("Shop", true, {"function a(){n=1}", 1, false, {{4, 0}}});
  scripts.SetStartLine("Shop", 40);
  // Stock has one variant and no statement lines. A unit like this must still get a line record,
  // or it could not be told from one whose lines are lost.
  scripts.Store("Stock", false, {"var level=0;\r\n", 1, true, {}});
}

void ExpectSameScript(const codegen::TJsUnitCache &scripts, const char *unit, bool obfuscated,
                      const codegen::TJsCachedUnit &expected) {
  SCOPED_TRACE(std::string(unit) + (obfuscated ? " obfuscated" : ""));
  codegen::TJsCachedUnit found;
  // An ASSERT in a helper only leaves the helper, so the calling test goes on with its next unit
  // after a failure here.
  ASSERT_TRUE(scripts.Find(unit, obfuscated, found));
  EXPECT_EQ(found.Text, expected.Text);
  EXPECT_EQ(found.Lines, expected.Lines);
  EXPECT_EQ(found.Optimized, expected.Optimized);
  EXPECT_EQ(found.StatementLines, expected.StatementLines);
}

TEST(CompilerCache, ScriptsKeepTheirLineEntriesThroughTheFile) {
  codegen::TJsUnitCache session;
  FillScripts(session);
  TCompilerCacheManager cache;
  // The cache also gets units that have no line entries, so the file mixes both kinds and both
  // have to survive.
  Fill(cache);
  KeepScriptUnits(session, cache);
  const std::string bytes = cache.SaveToBytes();
  TCompilerCacheManager loaded;
  loaded.LoadFromBytes(bytes);
  EXPECT_EQ(loaded.SaveToBytes(), bytes);
  codegen::TJsUnitCache next;
  RestoreScriptUnits(loaded, next);
  for (const codegen::TJsUnitRecord &record : session.Records())
    for (bool obfuscated : {false, true})
      if (record.Present[obfuscated ? 1 : 0])
        ExpectSameScript(next, record.Unit.c_str(), obfuscated, record.Variants[obfuscated ? 1 : 0]);
  codegen::TJsCachedUnit missing;
  // A variant that was never stored must not appear after the round trip, not even as an empty
  // text.
  EXPECT_FALSE(next.Find("Stock", true, missing));
  EXPECT_EQ(next.StartLine("shop"), 40);
  // The records written before the line part are read as they were.
  int32_t length = 0;
  uint8_t optimized = 0;
  EXPECT_EQ(loaded.GetUnitScript("Unit1", false, length, optimized), "function a(){}");
  // Without images the image part is still there, empty, before the lines.
  TCompilerCacheManager noImages;
  KeepScriptUnits(session, noImages);
  TCompilerCacheManager reread;
  reread.LoadFromBytes(noImages.SaveToBytes());
  EXPECT_EQ(reread.ImageCount(), 0u);
  TUnitScriptLines lines;
  EXPECT_TRUE(reread.GetUnitScriptLines("STOCK", false, lines));
}

// A script is taken over only together with its line entries. If the line part is absent or of
// another kind, the unit records still load but are not restored; if it is damaged, the whole file
// is rejected.
TEST(CompilerCache, ScriptsWithoutTheirLinesAreNotTakenAgain) {
  codegen::TJsUnitCache session;
  FillScripts(session);
  TCompilerCacheManager cache;
  KeepScriptUnits(session, cache);
  const std::string bytes = cache.SaveToBytes();
  const size_t tag = bytes.find(TCompilerCacheManager::LinesTag);
  ASSERT_NE(tag, std::string::npos);
  // Unit names are in lower case in the file. The last match has to lie behind the tag, so that
  // the change below hits the line record and not the unit record of the same name.
  const size_t lastShop = bytes.rfind("shop");
  ASSERT_GT(lastShop, tag);
  const struct {
    const char *Name;
    std::string Bytes;
    // 2 stands for Shop and Stock, whose records are still good, and 0 for a file that is rejected
    // as a whole.
    size_t Units; // records the file still gives
  } cases[] = {
      // As the file was written before it had line records.
      {"ends after the images", bytes.substr(0, tag - 4), 2},
      {"a part of another kind after the images",
       [&] {
         std::string b = bytes;
         b[tag + 5] = 'X';
         return b;
       }(),
       2},
      // Line records are written only for units that have a record.
      {"lines of a unit without a record",
       [&] {
         std::string b = bytes;
         // The name in the line record becomes "shoq", for which there is no unit record.
         b[lastShop + 3] = 'q';
         return b;
       }(),
       0},
      {"cut in the line records", bytes.substr(0, bytes.size() - 2), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TCompilerCacheManager loaded;
    loaded.LoadFromBytes(c.Bytes);
    EXPECT_EQ(loaded.UnitCount(), c.Units);
    codegen::TJsUnitCache next;
    // Even where two units were loaded nothing may be restored, because their scripts would come
    // without the line entries.
    RestoreScriptUnits(loaded, next);
    EXPECT_TRUE(next.Records().empty());
  }
}

} // namespace
} // namespace bravel::compiler::build::testing
