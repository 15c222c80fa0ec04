// Dropped images: which names are images, the name a URL is saved under
// (never outside the resource folder) and numbered names for a different
// file of the same name.
#include <gtest/gtest.h>

#include <filesystem>

#include "designers/ImageDrop.h"
#include "foundation/FileUtils.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers {
namespace {

// The extension decides, in either case, once the query and fragment are cut off: x.png?size=2#top
// counts, while x.txt?f=a.png does not, because its .png stands in the query. A bare "png" has no
// dot and fails.
TEST(ImageDrop, ImageNames) {
  for (const char *name : {"a.png", "B.JPG", "c.jpeg", "d.Gif", "e.bmp", "http://h/x.png?size=2#top"})
    EXPECT_TRUE(IsImageFileName(name)) << name;
  for (const char *name : {"a.txt", "png", "a.png.exe", "http://h/x.txt?f=a.png", ""})
    EXPECT_FALSE(IsImageFileName(name)) << name;
}

// Escapes must be decoded before the path is cut. ..%2F..%2Fetc%2Fpasswd.png becomes
// ../../etc/passwd.png, and the part after the last separator is passwd.png. A backslash separates
// too, a line feed or colon is dropped, and a name of just dots gives an empty string.
TEST(ImageDrop, URLNamesStayPlainFileNames) {
  struct TCase {
    const char *URL, *Name;
  };
  const TCase cases[] = {
      {"http://127.0.0.1:8000/img/a%20b.png", "a b.png"},
      {"http://h/x/..%2F..%2Fetc%2Fpasswd.png", "passwd.png"},
      {"http://h/x/..%5C..%5Cboot.png", "boot.png"},
      {"http://h/x/%2E%2E", ""},
      {"http://h/x/..", ""},
      {"http://h/", ""},
      {"http://h/a%0Ab%3A.png?x=1", "ab.png"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.URL);
    EXPECT_EQ(DroppedURLFileName(c.URL), c.Name);
  }
  // The name has 304 characters and is cut to 120. The cut falls in the stem, leaving 116
  // characters before .png, so the result still counts as an image.
  const std::string longName = DroppedURLFileName("http://h/" + std::string(300, 'x') + ".png");
  EXPECT_EQ(longName.size(), 120u);
  EXPECT_EQ(longName.substr(116), ".png");
}

class ImageDropFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = foundation::CreateUniqueTempFolder();
    std::filesystem::create_directory(Folder + "res");
    std::filesystem::create_directory(Folder + "in");
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  // A second call with the same name overwrites the source, so a test can offer new bytes under
  // one name.
  std::string Source(const std::string &name, const std::string &bytes) {
    project::testing::WriteFile(Folder + "in/" + name, bytes);
    return Folder + "in/" + name;
  }
  std::string Folder;
};

TEST_F(ImageDropFiles, ADifferentFileOfTheSameNameIsNumbered) {
  const std::string resources = Folder + "res";
  EXPECT_EQ(PlaceDroppedFile(Source("a.JPG", "first"), resources, "a.JPG", false), "a.JPG");
  // The same bytes again: the file in place is used.
  EXPECT_EQ(PlaceDroppedFile(Source("a.JPG", "first"), resources, "a.JPG", false), "a.JPG");
  EXPECT_EQ(PlaceDroppedFile(Source("a.JPG", "second"), resources, "a.JPG", false), "a - 1.JPG");
  // "third!" is as long as "second", so a comparison by size alone would wrongly reuse a - 1.JPG
  // here.
  EXPECT_EQ(PlaceDroppedFile(Source("a.JPG", "third!"), resources, "a.JPG", false), "a - 2.JPG");
  EXPECT_EQ(project::testing::FileBytes(resources + "/a - 1.JPG"), "second");
  // A moved download leaves no temporary file, placed or not.
  const std::string download = Source("brn1.tmp", "first");
  EXPECT_EQ(PlaceDroppedFile(download, resources, "a.JPG", true), "a.JPG");
  EXPECT_FALSE(std::filesystem::exists(download));
  const std::string refused = Source("brn2.tmp", "x");
  // A name with a path is refused with an empty result, yet the source is still removed because
  // the last argument is true. The later check looks where ../a.JPG would have landed, beside the
  // resource folder.
  EXPECT_EQ(PlaceDroppedFile(refused, resources, "../a.JPG", true), "");
  EXPECT_FALSE(std::filesystem::exists(refused));
  EXPECT_FALSE(std::filesystem::exists(Folder + "a.JPG"));
}

} // namespace
} // namespace bravel::designers
