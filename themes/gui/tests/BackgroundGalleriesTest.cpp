// The texture and glare thumbnails: tiling by repeat style, and the
// renderer thread that a close stops, the next open resuming only the
// pictures still pending.
#include "themes/gui/BackgroundGalleries.h"

#include "foundation/MainThread.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace bravel::themes::gui {
namespace {

class ThumbnailTest : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("thumbnails-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::string Picture(const std::string &name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    const std::string file = (Folder / (name + ".png")).string();
    EXPECT_TRUE(image.save(QString::fromStdString(file), "PNG"));
    return file;
  }
  std::filesystem::path Folder;
};

TEST_F(ThumbnailTest, APictureIsFittedAndTiledAsItsRepeatStyleSays) {
  // 10 x 20 stands 40 high and 20 wide: the second column is at 20; 20 x 10
  // lies 44 wide and 22 high: the second row is at 22.
  const std::string tall = Picture("Tall", 10, 20), wide = Picture("Wide", 20, 10);
  struct TCase {
    const char *Repeat;
    bool SecondColumn, SecondRow;
  };
  for (const TCase &c : {TCase{"repeat", true, true}, TCase{"repeat-x", true, false}, TCase{"repeat-y", false, true},
                         TCase{"no-repeat", false, false}}) {
    SCOPED_TRACE(c.Repeat);
    const QImage column = RenderBackgroundThumbnail(tall, c.Repeat, 0xFF0000);
    ASSERT_EQ(column.size(), QSize(44, 40));
    EXPECT_EQ(column.pixelColor(10, 20), QColor(255, 0, 0));
    EXPECT_EQ(column.pixelColor(30, 20) == QColor(255, 0, 0), c.SecondColumn);
    const QImage row = RenderBackgroundThumbnail(wide, c.Repeat, 0xFF0000);
    EXPECT_EQ(row.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(row.pixelColor(20, 30) == QColor(255, 0, 0), c.SecondRow);
    // Beside the tiles, the background colour (blue).
    if (!c.SecondColumn) {
      EXPECT_EQ(column.pixelColor(30, 20), QColor(0, 0, 255));
    }
  }
  // No colour, or a light one: grey, so that light pictures show; a
  // missing picture leaves the plain frame.
  for (uint32_t color : {uint32_t(0x1FFFFFFF), uint32_t(0xFFFFFF)})
    EXPECT_EQ(RenderBackgroundThumbnail("", "repeat", color).pixelColor(20, 20), QColor(128, 128, 128));
  EXPECT_EQ(RenderBackgroundThumbnail((Folder / "None.png").string(), "repeat", 0xFF0000).pixelColor(20, 20),
            QColor(0, 0, 255));
}

// The hand-overs wait in a queue the test runs on the main thread.
class TQueue {
public:
  void Put(std::function<void()> work) {
    std::lock_guard lock(FMutex);
    FWork.push_back(std::move(work));
    FChanged.notify_all();
  }
  // Runs the next hand-over, waiting for it.
  void RunOne() {
    std::function<void()> work;
    {
      std::unique_lock lock(FMutex);
      FChanged.wait(lock, [this] { return !FWork.empty(); });
      work = std::move(FWork.front());
      FWork.pop_front();
    }
    work();
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FWork;
};

// Holds the renderer before one name until the main thread lets it go, and
// tells when it got there. The renderer's thread keeps a copy of the hook
// (and so of the gate) while it runs.
struct TGate {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::string HoldAt;
  bool Held = false, Released = false;

  void Before(const std::string &name) {
    std::unique_lock lock(Mutex);
    if (name != HoldAt)
      return;
    Held = true;
    Changed.notify_all();
    Changed.wait(lock, [&] { return Released; });
  }
  void WaitHeld() {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [&] { return Held; });
  }
  void Release() {
    {
      std::lock_guard lock(Mutex);
      Released = true;
    }
    Changed.notify_all();
  }
};

TEST_F(ThumbnailTest, AClosedGalleryDropsLatePicturesAndReopeningLoadsOnlyThePendingOnes) {
  TQueue queue;
  TBackgroundThumbnails thumbnails([&queue](std::function<void()> work) { queue.Put(std::move(work)); });
  auto gate = std::make_shared<TGate>();
  gate->HoldAt = "C";
  thumbnails.BeforeRender = [gate](const std::string &name) { gate->Before(name); };
  // The stop lets the held renderer go; Close then waits for the thread.
  thumbnails.OnStop = [gate] { gate->Release(); };
  const std::vector<std::pair<std::string, std::string>> files{
      {"A", Picture("A", 4, 4)}, {"B", Picture("B", 4, 4)}, {"C", Picture("C", 4, 4)}};
  std::vector<std::string> shown;
  auto show = [&shown](const std::string &name, const QImage &) { shown.push_back(name); };
  thumbnails.Open(files, {}, 0xFF0000, show);
  EXPECT_TRUE(thumbnails.Running());
  queue.RunOne();
  EXPECT_EQ(shown, std::vector<std::string>{"A"});
  // "B" is handed over but not yet taken; the renderer waits before "C".
  gate->WaitHeld();
  // Closed while it renders: the thread has ended when Close returns (its
  // copy of the hook is gone), and the picture handed over before the stop
  // is dropped when it arrives.
  thumbnails.Close();
  EXPECT_FALSE(thumbnails.Running());
  EXPECT_FALSE(thumbnails.Loading());
  EXPECT_EQ(gate.use_count(), 3); // the test, BeforeRender and OnStop
  queue.RunOne();
  EXPECT_EQ(thumbnails.Picture("B"), nullptr);
  EXPECT_EQ(thumbnails.Picture("C"), nullptr);
  thumbnails.Open(files, {}, 0xFF0000, show);
  queue.RunOne();
  queue.RunOne();
  EXPECT_EQ(thumbnails.Log(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_NE(thumbnails.Picture("C"), nullptr);
  EXPECT_EQ(thumbnails.Picture("C")->size(), QSize(44, 40));
  // Everything loaded: a reopening renders nothing.
  thumbnails.Open(files, {}, 0xFF0000, show);
  EXPECT_FALSE(thumbnails.Loading());
  EXPECT_EQ(thumbnails.Log().size(), 3u);
}

TEST_F(ThumbnailTest, GoingAwayWhileRenderingEndsTheThread) {
  auto gate = std::make_shared<TGate>();
  gate->HoldAt = "B";
  {
    // Hand-overs that nobody runs: the end must not wait for them.
    TBackgroundThumbnails thumbnails([](std::function<void()>) {});
    thumbnails.BeforeRender = [gate](const std::string &name) { gate->Before(name); };
    thumbnails.OnStop = [gate] { gate->Release(); };
    thumbnails.Open({{"A", Picture("A", 4, 4)}, {"B", Picture("B", 4, 4)}}, {}, 0xFF0000, {});
    gate->WaitHeld();
  }
  // Nothing but the test holds the gate: the thread is gone.
  EXPECT_EQ(gate.use_count(), 1);
}

TEST(ThumbnailNames, GroupedByTheirFirstPartTopBeforeBottomElseIgnoringCase) {
  const std::pair<const char *, const char *> groups[] = {{"Wood_Dark", "Wood"}, {"Wood", "Wood"}, {"_T", ""}};
  for (const auto &[name, group] : groups)
    EXPECT_EQ(ThumbnailGroupName(name), group) << name;
  struct TCase {
    const char *A, *B;
    bool Before;
  };
  for (const TCase &c : {TCase{"Wood_Bottom", "Wood_Top", false}, TCase{"Wood_TOP", "Wood_bottom", true},
                         TCase{"Zebra_Top", "Apple_Bottom", true}, TCase{"apple", "Banana", true},
                         TCase{"Banana", "apple", false}, TCase{"Same", "same", false}}) {
    SCOPED_TRACE(std::string(c.A) + " " + c.B);
    EXPECT_EQ(ThumbnailBefore(c.A, c.B), c.Before);
  }
}

// A texture gallery over a folder: "No Texture" first, then the pictures
// in groups; thumbnails arrive from the renderer while it is open, a
// closing stops them and the next opening renders only the pending ones;
// resting on an item shows it, leaving puts back the name from the
// opening, a click keeps its name.
TEST_F(ThumbnailTest, ATextureGalleryGroupsItsPicturesAndPreviewsKeepsAndPutsBack) {
  for (const char *name : {"Wood_Bottom", "Wood_Top", "Stone", "Bar_T"})
    Picture(name, 4, 4);
  std::ofstream((Folder / "notes.txt").string()) << "text";
  TQueue queue;
  TBackgroundThumbnails thumbnails([&queue](std::function<void()> work) { queue.Put(std::move(work)); });
  auto gate = std::make_shared<TGate>();
  gate->HoldAt = "Wood_Top";
  thumbnails.BeforeRender = [gate](const std::string &name) { gate->Before(name); };
  thumbnails.OnStop = [gate] { gate->Release(); };
  TBackgroundImageGallery gallery(false);
  gallery.Folder = Folder.string() + "/";
  gallery.Thumbnails = &thumbnails;
  gallery.BackgroundColor = [] { return int64_t(0x0000FF); };
  std::string current = "Stone";
  std::vector<std::pair<std::string, bool>> shown;
  gallery.CurrentName = [&current] { return current; };
  gallery.ShowName = [&](const std::string &name, bool keep) {
    current = name;
    shown.emplace_back(name, keep);
  };
  std::vector<std::string> arrived;
  gallery.PictureShown = [&arrived](const std::string &key, const QImage &) { arrived.push_back(key); };

  gallery.HandlePopup();
  std::vector<std::string> layout;
  for (const TGalleryGroup &group : gallery.Groups()) {
    layout.push_back("[" + group.Caption + (group.HeaderVisible ? "]" : "-]"));
    for (const TGalleryItem &item : group.Items)
      layout.push_back(item.Key + "=" + item.Caption + (item.Selected ? "*" : ""));
  }
  EXPECT_EQ(layout, (std::vector<std::string>{"[No Texture-]", "NoTexture=No Texture", "[Bar]", "Bar_T=Bar (T)",
                                              "[Stone]", "Stone=Stone*", "[Wood]", "Wood_Top=Wood (Top)",
                                              "Wood_Bottom=Wood (Bottom)"}));
  EXPECT_EQ(gallery.NameOf("NoTexture"), "");
  // Before its thumbnail arrives an item shows the placeholder.
  ASSERT_NE(gallery.ItemPicture("Bar_T"), nullptr);
  EXPECT_EQ(gallery.ItemPicture("Bar_T")->pixelColor(20, 20), QColor(0xF0, 0xF0, 0xF0));
  queue.RunOne();
  queue.RunOne();
  EXPECT_EQ(arrived, (std::vector<std::string>{"Bar_T", "Stone"}));
  EXPECT_EQ(gallery.ItemPicture("Bar_T")->pixelColor(20, 20), QColor(255, 0, 0));
  // Closed while the renderer waits before "Wood_Top": both Wood pictures
  // stay pending and are the only ones the next opening renders.
  gate->WaitHeld();
  gallery.HandleCloseUp();
  EXPECT_FALSE(thumbnails.Running());
  gallery.HandlePopup();
  queue.RunOne();
  queue.RunOne();
  EXPECT_EQ(thumbnails.Log(), (std::vector<std::string>{"Bar_T", "Stone", "Wood_Top", "Wood_Bottom"}));

  gallery.HandleItemMouseOver("Wood_Top");
  gallery.HoverTimer().Fire();
  gallery.HandleItemMouseOver("NoTexture");
  gallery.HoverTimer().Fire();
  gallery.HandleMouseLeave();
  gallery.LeaveTimer().Fire();
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"Wood_Top", false}, {"", false}, {"Stone", false}}));
  shown.clear();
  gallery.HandleItemMouseOver("Bar_T");
  gallery.HoverTimer().Fire();
  gallery.HandleMouseLeave();
  gallery.HandleGroupItemClick("Bar_T");
  gallery.LeaveTimer().Fire();
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"Bar_T", false}, {"Bar_T", true}}));
  EXPECT_TRUE(gallery.FindItem("Bar_T")->Selected);
  EXPECT_FALSE(gallery.FindItem("Stone")->Selected);
  // Clicks while selecting and keys a rebuild does not hold change nothing.
  shown.clear();
  gallery.BeginSelect();
  gallery.HandleGroupItemClick("Stone");
  gallery.EndSelect();
  gallery.HandleGroupItemClick("Gone");
  gallery.HandleItemMouseOver("Gone");
  gallery.HoverTimer().Fire();
  EXPECT_TRUE(shown.empty());
  gallery.HandleCloseUp();
}

// A glare folder with a good picture, one listed but missing (a link to
// nothing) and one that is no picture: the gallery holds the good one and
// one notice names both others, at every opening while they are there;
// the main window's closing empties it not.
TEST_F(ThumbnailTest, MissingAndUnreadablePicturesAreLeftOutWithOneNotice) {
  Picture("Shine", 4, 4);
  std::filesystem::create_symlink(Folder / "Gone_T.png", Folder / "Missing_T.png");
  std::ofstream((Folder / "Broken.png").string()) << "no picture";
  std::filesystem::create_directory(Folder / "Folder.png");
  TQueue queue;
  TBackgroundThumbnails thumbnails([&queue](std::function<void()> work) { queue.Put(std::move(work)); });
  TBackgroundImageGallery gallery(true);
  gallery.Folder = Folder.string() + "/";
  gallery.Thumbnails = &thumbnails;
  std::vector<std::string> notices;
  gallery.Notice = [&notices](const std::string &text) { notices.push_back(text); };

  gallery.HandlePopup();
  std::vector<std::string> keys;
  for (const TGalleryGroup &group : gallery.Groups())
    for (const TGalleryItem &item : group.Items)
      keys.push_back(item.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"NoGlare", "Shine"}));
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "Some glare pictures are missing or cannot be read and are left out: Broken.png, Missing_T.png"}));
  // Only the good picture is rendered.
  queue.RunOne();
  EXPECT_EQ(thumbnails.Log(), (std::vector<std::string>{"Shine"}));
  gallery.HandleCloseUp();
  gallery.HandlePopup();
  gallery.HandleCloseUp();
  EXPECT_EQ(notices.size(), 2u);
  // Once they are gone, an opening tells nothing.
  std::filesystem::remove(Folder / "Missing_T.png");
  std::filesystem::remove(Folder / "Broken.png");
  gallery.HandlePopup();
  gallery.HandleCloseUp();
  EXPECT_EQ(notices.size(), 2u);
  // While the main window closes an opening keeps the items it has,
  // renders nothing and tells nothing.
  gallery.HandlePopup();
  gallery.HandleCloseUp();
  Picture("Later", 4, 4);
  foundation::SetMainWindowClosing(true);
  gallery.HandlePopup();
  foundation::SetMainWindowClosing(false);
  EXPECT_EQ(gallery.Groups().size(), 2u);
  EXPECT_FALSE(gallery.FindItem("Later"));
  EXPECT_FALSE(thumbnails.Running());
  gallery.HandleCloseUp();
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_EQ(SkippedPicturesNotice(false, {"b.png", "a.png"}),
            "Some texture pictures are missing or cannot be read and are left out: a.png, b.png");
}

} // namespace
} // namespace bravel::themes::gui
