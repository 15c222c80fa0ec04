// One mouse move of a drag of 500 selected controls over 2,000 siblings in
// the form designer (offscreen: the smart grid against every sibling, the
// outlines, the position hint), next to Qt's QGraphicsScene moving the
// same item set by the same step. Target: under 16 ms per move and within
// twice the scene's time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWidget>

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/Startup.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "platform/component/ClassRegistry.h"

namespace {

using bravel::controls::TBRControl;
namespace gui = bravel::designers::gui;

constexpr int Selected = 500, Siblings = 2000, Columns = 50;
// Controls of 20 x 12 on a 24 x 16 raster: 2,500 in 50 columns.
QRect Cell(int i) { return QRect((i % Columns) * 24, (i / Columns) * 16, 20, 12); }

void SendMove(QWidget *view, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(view, &move);
}

// Argument 1: moving live, as the designer frame does (a ghost of each
// dragged control follows the outlines).
void BM_DesignerDragMove(benchmark::State &state) {
  QWidget frame;
  frame.resize(1400, 900);
  auto *surface = new gui::TDesignedFormDocument(-1, &frame);
  surface->SetContentSize(gui::PixelsToMicrons(Columns * 24), gui::PixelsToMicrons((Selected + Siblings) / Columns * 16));
  frame.show();
  gui::TBRCompDesigner designer(surface->Root(), *surface);
  designer.LiveMove = state.range(0) != 0;
  designer.SetActive(true);
  const bravel::component::TClassInfo *cls = bravel::component::TClassRegistry::Instance().FindClass("Rectangle");
  std::vector<TBRControl *> selection;
  for (int i = 0; i < Selected + Siblings; ++i) {
    auto *control = static_cast<TBRControl *>(cls->Create(&surface->Root()));
    control->SetName("R" + std::to_string(i));
    control->SetParentControl(&surface->Root());
    const QRect r = Cell(i);
    control->SetBounds(r.x(), r.y(), r.width(), r.height());
    // Every fifth control is dragged.
    if (i % 5 == 0)
      selection.push_back(control);
  }
  designer.SelectList(selection);
  QWidget *view = designer.View();
  const QPoint start = Cell(0).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), QPointF(view->mapToGlobal(start)), Qt::LeftButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(view, &press);
  int step = 0;
  for (auto _ : state) {
    ++step;
    SendMove(view, start + QPoint(step % 40, (step / 40) % 30));
  }
  state.counters["dragged"] = double(designer.Selection().size());
  designer.CancelDrag();
}
BENCHMARK(BM_DesignerDragMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GraphicsSceneMove(benchmark::State &state) {
  QGraphicsScene scene(0, 0, Columns * 24, (Selected + Siblings) / Columns * 16);
  std::vector<QGraphicsRectItem *> moved;
  for (int i = 0; i < Selected + Siblings; ++i) {
    auto *item = scene.addRect(QRectF(Cell(i)));
    item->setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    if (i % 5 == 0) {
      item->setSelected(true);
      moved.push_back(item);
    }
  }
  QGraphicsView view(&scene);
  view.resize(1400, 900);
  view.show();
  int step = 0;
  for (auto _ : state) {
    ++step;
    const QPointF by((step % 2) ? 1 : -1, 0);
    for (QGraphicsRectItem *item : moved)
      item->moveBy(by.x(), by.y());
    // The scene's index and the view's repaint request, as a drag has them.
    benchmark::DoNotOptimize(scene.items(QRectF(0, 0, 100, 100)).size());
    QApplication::processEvents();
  }
  state.counters["dragged"] = double(moved.size());
}
BENCHMARK(BM_GraphicsSceneMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bravel::component::RegisterComponentClasses();
  bravel::controls::Initialize({});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
