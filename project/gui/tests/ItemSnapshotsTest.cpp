// Snapshots of designed items offscreen: the frame's view painted at the
// design's size into two pictures, the first with theme colours as
// placeholders, kept in the item's thumbnail file by its save.
#include <utility>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QWidget>

#include <gtest/gtest.h>

#include "project/ItemKinds.h"
#include "project/ProjectItemMetaContent.h"
#include "project/gui/ItemSnapshots.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project::gui {
namespace {

// Paints red, or black when theme colours are placeholders.
class TDesignView : public QWidget {
public:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), Placeholders ? QColor(Qt::black) : QColor(Qt::red));
    ++Paints;
  }
  int Paints = 0;
  bool Placeholders = false;
};

class TSnapshotServices : public testing::TRecordingProjectServices {
public:
  void MakeSnapshot(TBRProjectItem &item) override { MakeItemSnapshot(item); }
};

class ItemSnapshotsTest : public testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    foundation::RegisterService<project::TProjectServices>(&Snapshots);
    View.resize(200, 100); // shown at zoom 2
    foundation::RegisterService<TSnapshotViewLookup>(&Views);
  }
  void TearDown() override {
    foundation::UnregisterService<TSnapshotViewLookup>(&Views);
    ProjectFixture::TearDown();
  }
  // The "Designer" frame shows View, its design half the size.
  struct TDesignerViews : TSnapshotViewLookup {
    explicit TDesignerViews(TDesignView &view) : View(view) {}
    TSnapshotView SnapshotView(TItemEditorFrame &frame) override {
      TSnapshotView view;
      if (frame.Name == "Designer") {
        view.Widget = &View;
        view.DesignSize = QSize(100, 50);
      }
      return view;
    }
    bool SetColorPlaceholders(bool placeholders) override { return std::exchange(View.Placeholders, placeholders); }
    TDesignView &View;
  };
  TBRProjectItem &Designed(const std::string &name, uint8_t kind, const std::string &frameName) {
    TBRProjectItem &item = Add(name, kind);
    item.Editor = std::make_unique<testing::TTestEditor>(item);
    item.Editor->AddFrame(std::make_unique<testing::TTestFrame>(frameName, [] { return true; }));
    return item;
  }
  static QImage Replay(const std::string &bytes) {
    QPicture picture;
    EXPECT_TRUE(PictureFromBytes(bytes, picture));
    QImage image(picture.boundingRect().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.play(&painter);
    return image;
  }

  TSnapshotServices Snapshots;
  TDesignView View;
  TDesignerViews Views{View};
};

TEST_F(ItemSnapshotsTest, DesignsArePaintedTwiceAtTheirDesignSize) {
  TBRProjectItem &form = Designed("Form1", ikForm, "Designer");
  MakeItemSnapshot(form);
  ASSERT_FALSE(form.MetaContent->IsEmpty());
  EXPECT_FALSE(View.Placeholders);
  EXPECT_FALSE(form.MakingSnapshot);
  QImage snapshot = Replay(*form.MetaContent->Snapshot);
  QImage rendered = Replay(*form.MetaContent->RenderedSnapshot);
  ASSERT_EQ(snapshot.size(), QSize(100, 50));
  EXPECT_EQ(rendered.size(), QSize(100, 50));
  // The placeholders' picture and the theme's: the whole design, scaled.
  EXPECT_EQ(QColor(snapshot.pixel(99, 49)), QColor(Qt::black));
  EXPECT_EQ(QColor(rendered.pixel(0, 0)), QColor(Qt::red));
  EXPECT_EQ(QColor(rendered.pixel(99, 49)), QColor(Qt::red));

  // Saving writes both into the thumbnail file.
  ASSERT_TRUE(form.Save()) << ::testing::PrintToString(Snapshots.Errors);
  TBRProjectItemMetaContent read(form);
  read.LoadFromFile();
  ASSERT_FALSE(read.IsEmpty());
  EXPECT_EQ(read.WriteContent().substr(0, 18), "BRNMetaContent.1.1");
  EXPECT_EQ(Replay(*read.RenderedSnapshot).pixel(50, 25), QColor(Qt::red).rgb());
}

TEST_F(ItemSnapshotsTest, NoPictureWithoutADesignView) {
  struct TCase {
    const char *Name;
    uint8_t Kind;
    const char *Frame;
  };
  const TCase cases[] = {
      {"Util", ikModule, "Designer"}, // no design
      {"Codeish", ikForm, "Code"},    // a frame the designers do not show
  };
  for (const TCase &c : cases) {
    TBRProjectItem &item = Designed(c.Name, c.Kind, c.Frame);
    item.MetaContent->Snapshot = "old";
    MakeItemSnapshot(item);
    EXPECT_TRUE(item.MetaContent->IsEmpty()) << c.Name;
  }
  EXPECT_EQ(View.Paints, 0);
  QPicture empty;
  EXPECT_FALSE(PictureFromBytes("", empty));
}

} // namespace
} // namespace bravel::project::gui
