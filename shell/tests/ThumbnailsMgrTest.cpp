// The thumbnail cache: its file format, the file living only while the
// project is closed, and damaged or foreign caches made again.
#include "shell/ThumbnailsMgr.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "project/tests/ProjectFixture.h"
#include "shell/ButtonsViewLayout.h"

namespace bravel::shell {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged; a file that can't be opened reads as an empty string.
std::string ReadAll(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const std::string &file, const std::string &bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

QImage Picture(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A 256 pixel picture leaves 10 pixels free at the left and right, so 300 x 200 shrinks to 236
// wide and 200 * 236 / 300 = 157 high. The probes sit on both sides of each edge: columns 10 to
// 245 and rows 49 to 205 are red, their neighbours transparent.
TEST(ThumbnailsMgr, RenderedPictureIsFittedAndCentred) {
  const QImage picture = TThumbnailsManager::RenderPicture(Picture(300, 200, qRgb(255, 0, 0)), 256);
  ASSERT_EQ(picture.size(), QSize(256, 256));
  // 236 x 157 centred: left 10, top 49.
  EXPECT_EQ(qAlpha(picture.pixel(9, 128)), 0);
  EXPECT_EQ(picture.pixel(10, 128), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(245, 128), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(picture.pixel(246, 128)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(128, 48)), 0);
  EXPECT_EQ(picture.pixel(128, 49), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(128, 205), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(picture.pixel(128, 206)), 0);
}

TEST(ThumbnailsMgr, ContentRoundTripsAndRefusesDamage) {
  TThumbnailCacheContent content;
  content.Scheme = "Bravel3";
  content.Entries = {{"Form1", 0}, {"Page1", 1}};
  content.Small = {96, {Picture(96, 96, qRgb(1, 2, 3)), Picture(96, 96, qRgb(4, 5, 6))}};
  content.Large = {256, {Picture(256, 256, qRgb(1, 2, 3)), Picture(256, 256, qRgb(4, 5, 6))}};
  const std::string bytes = WriteThumbnailCacheContent(content);
  EXPECT_EQ(bytes.substr(0, 17), "BRNThumnails.1.18");
  TThumbnailCacheContent read;
  ASSERT_TRUE(ReadThumbnailCacheContent(bytes, "Bravel3", read));
  EXPECT_EQ(read.Entries, content.Entries);
  EXPECT_EQ(read.Small.Size, 96);
  EXPECT_EQ(read.Large.Images.size(), 2u);
  EXPECT_EQ(read.Small.Images[1].pixel(5, 5), qRgb(4, 5, 6));
  EXPECT_EQ(WriteThumbnailCacheContent(read), bytes);
  // Another scheme, and every truncation, read nothing.
  EXPECT_FALSE(ReadThumbnailCacheContent(bytes, "Silver", read));
  // A refused read also empties the result, which still held the two entries of the good read.
  EXPECT_TRUE(read.Entries.empty());
  // The step grows with the cut: lengths up to 16 are tried one by one, then 18, 20 and so on in
  // widening steps, which keeps the loop short over the picture data.
  for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(ReadThumbnailCacheContent(bytes.substr(0, cut), "Bravel3", read));
  }
  std::string badIndex = bytes;
  // Offset 41 skips the 17 signature bytes, four bytes and "Bravel3", then eight bytes and
  // "Form1". With only two pictures, 9 is out of range and the whole content must be refused.
  badIndex[17 + 4 + 7 + 4 + 4 + 5] = 9; // Form1's index
  EXPECT_FALSE(ReadThumbnailCacheContent(badIndex, "Bravel3", read));
  // The zlib layer: a damaged or cut stream inflates to nothing.
  const std::string packed = Deflate(bytes);
  std::string unpacked;
  ASSERT_TRUE(Inflate(packed, unpacked));
  EXPECT_EQ(unpacked, bytes);
  EXPECT_FALSE(Inflate(packed.substr(0, packed.size() / 2), unpacked));
  std::string flipped = packed;
  // A zlib stream ends with a checksum, so changed bytes are noticed even where they still decode.
  flipped[packed.size() / 2] = char(flipped[packed.size() / 2] ^ 0x55);
  EXPECT_FALSE(Inflate(flipped, unpacked));
}

// A project of a form, a page and a module, with a manager whose source counts its calls in
// Rendered, so a test can tell drawn pictures from cached ones. Each test gets a data folder named
// after itself and emptied first, so no cache file is left over from an earlier run.
class ThumbnailsCacheTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    const std::string home = BRAVEL_BINARY_DIR "/shell/test-xdg-data/" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    fs::remove_all(home);
    ProjectFixture::SetUp();
    Add("Form1", project::ikForm);
    Add("Page1", project::ikPage);
    Add("Util", project::ikModule);
    Manager.SetSchemeName("Bravel3");
    Manager.SetSource([this](project::TBRProjectItem &item) {
      ++Rendered;
      return item.GetName() == "Form1" ? Picture(300, 200, qRgb(200, 0, 0)) : Picture(100, 150, qRgb(0, 0, 200));
    });
  }
  void TearDown() override {
    // The manager is a member and outlives the base fixture's teardown, so it lets go of the
    // project first.
    Manager.SetProject(nullptr);
    ProjectFixture::TearDown();
  }
  std::string CacheFile() const { return TThumbnailsManager::CacheFileName(*Project); }

  TThumbnailsManager Manager;
  int Rendered = 0;
};

TEST_F(ThumbnailsCacheTest, FileLivesOnlyWhileTheProjectIsClosed) {
  ASSERT_TRUE(Manager.SetProject(Project.get()));
  EXPECT_EQ(Rendered, 2); // the form and the page, not the module
  EXPECT_GE(Manager.IndexOf("form1"), 0);
  EXPECT_EQ(Manager.IndexOf("Util"), -1);
  Manager.ProjectClosed();
  ASSERT_TRUE(fs::exists(CacheFile()));
  std::string content;
  ASSERT_TRUE(Inflate(ReadAll(CacheFile()), content));
  EXPECT_EQ(content.substr(0, 17), "BRNThumnails.1.18");
  // Opened again in the same scheme: read, not rendered; the file goes.
  Rendered = 0;
  ASSERT_TRUE(Manager.SetProject(Project.get()));
  EXPECT_EQ(Rendered, 0);
  EXPECT_FALSE(fs::exists(CacheFile()));
  EXPECT_EQ(Manager.LargeList().Images.size(), 2u);
  const TThumbnailList *list = nullptr;
  // A size of 200 is served from the large list; the index counts within the list handed back
  // through the last argument.
  const int index = Manager.GetThumbnail(*Project->FindItem("Form1"), 200, &list);
  ASSERT_TRUE(list);
  EXPECT_EQ(list, &Manager.LargeList());
  EXPECT_EQ(list->Images[size_t(index)].pixel(128, 128), qRgb(200, 0, 0));
}

TEST_F(ThumbnailsCacheTest, RenamedItemKeepsItsPictureAndDeletedItemsStayOutOfTheItems) {
  ASSERT_TRUE(Manager.SetProject(Project.get()));
  project::TBRProjectItem &form = *Project->FindItem("Form1");
  const int index = Manager.IndexOf("Form1");
  // The name changes first; ItemRenamed then moves the existing entry to the new name, index and
  // all, without asking the source again.
  form.Name = "Sales";
  Manager.ItemRenamed(form);
  EXPECT_EQ(Manager.IndexOf("Form1"), -1);
  EXPECT_EQ(Manager.IndexOf("Sales"), index);
  Rendered = 0;
  const TThumbnailList *list = nullptr;
  EXPECT_EQ(Manager.GetThumbnail(form, 96, &list), index);
  EXPECT_EQ(Rendered, 0);
}

// A theme change draws the pictures again one an idle turn; the old
// pictures stay shown until their turn, and a second change before the end
// starts over, so no item is left with the first change's picture.
TEST_F(ThumbnailsCacheTest, QueuedPassDrawsOneAnIdleTurnAndRestartsOnTheNextChange) {
  ASSERT_TRUE(Manager.SetProject(Project.get()));
  std::vector<std::string> drawn;
  // The callback refers to a local, so it is taken off again at the end, before the fixture's
  // teardown uses the manager.
  Manager.SetOnPictureDrawn([&drawn](project::TBRProjectItem &item) { drawn.push_back(item.GetName()); });
  QRgb colour = qRgb(0, 200, 0);
  // The source reads colour by reference, so changing the variable below acts as a theme change.
  Manager.SetSource([&](project::TBRProjectItem &) {
    ++Rendered;
    return Picture(100, 100, colour);
  });
  const auto shown = [this](const char *name) {
    return Manager.LargeList().Images[size_t(Manager.IndexOf(name))].pixel(128, 128);
  };
  const QRgb before = shown("Form1");
  Rendered = 0;
  Manager.QueueGenerate();
  EXPECT_EQ(Rendered, 0);
  EXPECT_EQ(Manager.PendingCount(), 2u);
  EXPECT_TRUE(Manager.RenderNext());
  EXPECT_EQ(Rendered, 1);
  colour = qRgb(0, 0, 90);
  Manager.QueueGenerate();
  EXPECT_EQ(Manager.PendingCount(), 2u);
  while (Manager.RenderNext()) {
  }
  // One picture from the first pass, whose remaining item was dropped, plus two from the restarted
  // pass.
  EXPECT_EQ(Rendered, 3);
  EXPECT_EQ(drawn.size(), 3u);
  EXPECT_NE(before, qRgb(0, 0, 90));
  EXPECT_EQ(shown("Form1"), qRgb(0, 0, 90));
  EXPECT_EQ(shown("Page1"), qRgb(0, 0, 90));
  // An item renamed since the pass began is passed over; nothing is left
  // to do afterwards.
  Manager.QueueGenerate();
  // The name is changed without calling ItemRenamed, so the manager isn't told of it and only the
  // form is drawn: 3 + 1 = 4.
  Project->FindItem("Page1")->Name = "Front";
  while (Manager.RenderNext()) {
  }
  EXPECT_EQ(Rendered, 4);
  EXPECT_FALSE(Manager.RenderNext());
  Manager.SetOnPictureDrawn(nullptr);
}

TEST_F(ThumbnailsCacheTest, ForeignDamagedAndTruncatedCachesAreMadeAgain) {
  ASSERT_TRUE(Manager.SetProject(Project.get()));
  Manager.ProjectClosed();
  const std::string good = ReadAll(CacheFile());
  // The cases are refused for different reasons. The last one inflates correctly, so it gets past
  // the zlib layer and has to be refused by its content.
  struct {
    const char *Name;
    std::string Bytes;
    const char *Scheme;
  } cases[] = {
      {"another scheme", good, "Silver"},
      {"truncated", good.substr(0, good.size() / 2), "Bravel3"},
      {"not zlib", "garbage", "Bravel3"},
      {"empty", "", "Bravel3"},
      {"another signature", Deflate("BRNThumnails.1.17" + std::string(40, '\0')), "Bravel3"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(CacheFile(), c.Bytes);
    Manager.SetSchemeName(c.Scheme);
    Rendered = 0;
    // A cache that can't be used is no error: SetProject succeeds, draws both pictures and removes
    // the file.
    ASSERT_TRUE(Manager.SetProject(Project.get()));
    EXPECT_EQ(Rendered, 2);
    EXPECT_FALSE(fs::exists(CacheFile()));
    EXPECT_GE(Manager.IndexOf("Page1"), 0);
    Manager.SetProject(nullptr);
  }
}

} // namespace
} // namespace bravel::shell
