// A design of 500 controls (20 containers of 24 children) painted at zoom 1
// and 2 and hit-tested at 10,000 points, next to Qt's QGraphicsScene painting
// the same rectangles (as nested items) and answering items(point) there.
#include "controls/Container.h"
#include "controls/Registration.h"
#include "controls/TextControls.h"
#include "controls/gui/DesignPainter.h"
#include "controls/gui/WinContainerWidget.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace bravel::controls;

namespace {

// Builds the same nested rectangles twice, as controls in a design window and as items in a
// graphics scene, and times painting and hit-testing on each. Boxes and Points supply identical
// geometry and identical test points to both sides. A separate fixture fills a window with labels
// and moves one of them, to compare repainting the changed area with repainting everything.
// Fixtures are built before the timed loops.
constexpr int Containers = 20, ChildrenEach = 24, HitTests = 10000;
constexpr int WindowWidth = 1000, WindowHeight = 1200;

// Left and Top count from the parent's corner. Parent is an index into the same list, so a
// container must come before its children.
struct TBox {
  int Left, Top, Width, Height;
  int Parent; // -1 for a container
};

// 20 containers in a 4 × 5 grid, each with 24 children in 4 rows of 6.
std::vector<TBox> Boxes() {
  std::vector<TBox> boxes;
  for (int c = 0; c < Containers; ++c) {
    const int container = int(boxes.size());
    // Container 6 stands in column 2 of row 1, at 500, 245. The last column ends at 980 and the
    // last row at 1175, inside the window of 1000 by 1200.
    boxes.push_back({10 + (c % 4) * 245, 10 + (c / 4) * 235, 235, 225, -1});
    // The last child, 23, lies at 195, 167 and ends at 229, 215, within its container of 235 by
    // 225.
    for (int i = 0; i < ChildrenEach; ++i)
      boxes.push_back({5 + (i % 6) * 38, 5 + (i / 6) * 54, 34, 48, container});
  }
  return boxes;
}

struct TDesignFixture {
  TDesignFixture() {
    RegisterControlClasses();
    Window = std::make_unique<TBRWinContainer>();
    Window->SetBounds(WindowWidth, WindowHeight);
    // Filled in the order of Boxes, so that a box's Parent finds its control here.
    std::vector<TBRControl *> made;
    for (const TBox &box : Boxes()) {
      auto *control = new TBRContainer(Window.get());
      control->SetParentControl(box.Parent < 0 ? static_cast<bravel::component::TComponent *>(Window.get())
                                                : made[size_t(box.Parent)]);
      control->SetBounds(box.Left, box.Top, box.Width, box.Height);
      made.push_back(control);
    }
  }
  std::unique_ptr<TBRWinContainer> Window;
};

struct TSceneFixture {
  TSceneFixture() {
    std::vector<QGraphicsRectItem *> made;
    for (const TBox &box : Boxes()) {
      // A child is created with its parent item, which then owns it and carries it along.
      QGraphicsRectItem *item = box.Parent < 0 ? new QGraphicsRectItem : new QGraphicsRectItem(made[size_t(box.Parent)]);
      item->setRect(0, 0, box.Width, box.Height);
      // The rectangle starts at 0, 0 and the place goes into the position, which makes children's
      // coordinates relative to their container as in TBox.
      item->setPos(box.Left, box.Top);
      item->setPen(QPen(Qt::gray));
      item->setBrush(Qt::white);
      // Only containers are added; their children enter the scene with them, and the scene deletes
      // them all.
      if (box.Parent < 0)
        Scene.addItem(item);
      made.push_back(item);
    }
    // A fixed rectangle makes one scene unit one pixel at zoom 1. Without it the scene would use
    // the bounds of its items.
    Scene.setSceneRect(0, 0, WindowWidth, WindowHeight);
  }
  QGraphicsScene Scene;
};

std::vector<TPoint> Points() {
  // The fixed seed gives both hit-test benchmarks the same points in every run.
  std::mt19937 random(7);
  // Both ends are included, hence the - 1.
  std::uniform_int_distribution<int> x(0, WindowWidth - 1), y(0, WindowHeight - 1);
  std::vector<TPoint> points(HitTests);
  for (TPoint &p : points)
    p = TPoint{x(random), y(random)};
  return points;
}

void BM_DesignPaint(benchmark::State &state) {
  TDesignFixture design;
  design.Window->SetZoomFactor(double(state.range(0)));
  gui::TPaintOptions options;
  options.Offscreen = true;
  for (auto _ : state) {
    bravel::windowing::TBitmap bitmap = gui::RenderDesign(*design.Window, options);
    benchmark::DoNotOptimize(bitmap);
  }
}
BENCHMARK(BM_DesignPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SceneReferencePaint(benchmark::State &state) {
  TSceneFixture scene;
  const int zoom = int(state.range(0));
  for (auto _ : state) {
    // A new image per iteration; at zoom 2 it is 2000 by 2400, and render scales the scene up to
    // fill it.
    QImage image(WindowWidth * zoom, WindowHeight * zoom, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.Scene.render(&painter, QRectF(0, 0, image.width(), image.height()), scene.Scene.sceneRect());
    painter.end();
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_SceneReferencePaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DesignHitTest(benchmark::State &state) {
  TDesignFixture design;
  const std::vector<TPoint> points = Points();
  // One iteration is a pass over all 10,000 points, so the time shown is for the pass and not for
  // one test.
  for (auto _ : state)
    for (const TPoint &p : points)
      benchmark::DoNotOptimize(FindControlAtPoint(*design.Window, p));
}
BENCHMARK(BM_DesignHitTest)->Unit(benchmark::kMillisecond);

void BM_SceneReferenceHitTest(benchmark::State &state) {
  TSceneFixture scene;
  const std::vector<TPoint> points = Points();
  for (auto _ : state)
    for (const TPoint &p : points) {
      // The scene returns the items under the point with the topmost first, so the first one is
      // the hit.
      const QList<QGraphicsItem *> items = scene.Scene.items(QPointF(p.X, p.Y));
      benchmark::DoNotOptimize(items.isEmpty() ? nullptr : items.first());
    }
}
BENCHMARK(BM_SceneReferenceHitTest)->Unit(benchmark::kMillisecond);

// A form of 2,000 labels (40 containers of 49) in the design window, one
// label dragged a pixel at a time: each mouse move repaints what the move
// made dirty, as the design window does (BM_DragMove), next to a repaint
// of the whole window per move (BM_DragMoveWholeWindow). Target: a move
// under 16 ms at 2,000 controls.
struct TDragFixture {
  // 40 * 49 gives 1,960 labels, and with the 40 containers 2,000 controls.
  static constexpr int DragContainers = 40, LabelsEach = 49;
  TDragFixture() {
    RegisterControlClasses();
    RegisterTextControlClasses();
    Window = std::make_unique<TBRWinContainer>();
    Window->SetBounds(1600, 1400);
    for (int c = 0; c < DragContainers; ++c) {
      auto *container = new TBRContainer(Window.get());
      container->SetParentControl(Window.get());
      // Eight columns by five rows; the last container ends at 1565, 1380, inside the window of
      // 1600 by 1400.
      container->SetBounds(10 + (c % 8) * 195, 10 + (c / 8) * 275, 190, 270);
      for (int i = 0; i < LabelsEach; ++i) {
        auto *label = new TWebLabel(Window.get());
        label->SetParentControl(container);
        label->SetCaption("L" + std::to_string(c * LabelsEach + i));
        label->SetBounds(4 + (i % 7) * 26, 4 + (i / 7) * 37, 24, 33);
        // Keeps the first label made, "L0" in the first container.
        if (!Dragged)
          Dragged = label;
      }
    }
    Widget = std::make_unique<gui::TWinContainerWidget>(*Window);
    Widget->Options().ShowBoundingRect = true;
    // Takes its size from the widget, so the widget has to exist first.
    Image = QImage(Widget->size(), QImage::Format_ARGB32_Premultiplied);
  }
  // Moves the dragged label by one pixel (back and forth) and answers the
  // window area that changed.
  QRect Move() {
    TBRControl &label = *Dragged;
    // Read before SetBounds, since the old place must be repainted as well as the new one.
    const QRect before(label.GetDesignOffset().X, label.GetDesignOffset().Y, label.Width(), label.Height());
    // Even steps go right and odd ones left, so the label swings between 4 and 5 and never drifts,
    // however many iterations run.
    label.SetBounds(label.Left() + (FStep++ % 2 ? -1 : 1), label.Top(), label.Width(), label.Height());
    const QRect after(label.GetDesignOffset().X, label.GetDesignOffset().Y, label.Width(), label.Height());
    // Two places one pixel apart cover 25 by 33 pixels; with 8 more on each side the area is 41 by
    // 49.
    return before.united(after).adjusted(-8, -8, 8, 8);
  }
  std::unique_ptr<TBRWinContainer> Window;
  // Declared after Window, which it refers to, so that it is destroyed first.
  std::unique_ptr<gui::TWinContainerWidget> Widget;
  TBRControl *Dragged = nullptr;
  QImage Image;
  int FStep = 0;
};

void BM_DragMove(benchmark::State &state) {
  TDragFixture drag;
  for (auto _ : state) {
    const QRect dirty = drag.Move();
    // render puts the region's top left corner at the given offset, so passing the same corner
    // lands the pixels at their own place in the image.
    drag.Widget->render(&drag.Image, dirty.topLeft(), QRegion(dirty));
    benchmark::DoNotOptimize(drag.Image);
  }
  state.counters["controls"] = TDragFixture::DragContainers * (TDragFixture::LabelsEach + 1);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

void BM_DragMoveWholeWindow(benchmark::State &state) {
  TDragFixture drag;
  for (auto _ : state) {
    // The changed area is ignored here; the move only makes each repaint follow a change, as in
    // BM_DragMove.
    drag.Move();
    drag.Widget->render(&drag.Image);
    benchmark::DoNotOptimize(drag.Image);
  }
}
BENCHMARK(BM_DragMoveWholeWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // Replaces any value already in the environment, and must run before QApplication reads it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
