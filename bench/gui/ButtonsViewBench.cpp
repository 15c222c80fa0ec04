// The buttons view's layout and an offscreen paint of 5,000 icon buttons,
// next to Qt's QListView in icon mode with the same items in the same run.
#include "shell/ButtonsView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <cstdlib>
#include <memory>
#include <string>

using namespace bravel::shell;

namespace {

// Fills two views of the same window size with the same captions and equally coloured icons, then
// times a forced layout followed by a render of the viewport into an image. Filling the view and
// allocating the image happen before the loop. The program has its own main because widgets and
// pixmaps need a QApplication first.
constexpr int ItemCount = 5000;

// A button drawing a filled square as its icon, as the project view's kind
// icons do.
class TBenchItem : public TViewItem {
public:
  TBenchItem(TButtonsView &view, int group) : TViewItem(view), FGroup(group) {}
  int GetGroup() override { return FGroup; }
  void DrawImage(QPainter &painter, const QRect &rect, int) override { painter.fillRect(rect, Qt::darkCyan); }

private:
  int FGroup;
};

std::string CaptionOf(int i) { return "Item number " + std::to_string(i); }

void BM_LayoutPaint_ButtonsView(benchmark::State &state) {
  TButtonsView view(nullptr);
  view.ShowGroupCaptions = true;
  view.SetViewMode(TViewMode::vmLargeIcons);
  view.resize(1200, 900);
  view.BeginUpdate();
  for (int i = 0; i < ItemCount; ++i) {
    // Ten groups of 500: item 1234 falls into group 2.
    auto item = std::make_unique<TBenchItem>(view, i / 500);
    // Set before AddItem, which takes the pointer over and leaves item empty.
    item->Caption = CaptionOf(i);
    view.AddItem(std::move(item));
  }
  view.EndUpdate();
  view.show();
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    view.LayoutItems();
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_LayoutPaint_ButtonsView)->Unit(benchmark::kMillisecond);

void BM_LayoutPaint_QListViewIconMode(benchmark::State &state) {
  // Declared before the view, so it is destroyed after it.
  QStandardItemModel model;
  QPixmap icon(32, 32);
  icon.fill(Qt::darkCyan);
  for (int i = 0; i < ItemCount; ++i)
    model.appendRow(new QStandardItem(QIcon(icon), QString::fromStdString(CaptionOf(i))));
  QListView view;
  view.setViewMode(QListView::IconMode);
  view.setResizeMode(QListView::Adjust);
  // With uniform sizes the view would measure one item and reuse the result; this way each item is
  // measured.
  view.setUniformItemSizes(false);
  view.setModel(&model);
  view.resize(1200, 900);
  view.show();
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Called directly because the view would otherwise lay out once and keep the result for later
    // paints.
    view.doItemsLayout();
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_LayoutPaint_QListViewIconMode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // The 0 keeps a value already set in the environment. This has to come before QApplication,
  // which picks its platform then.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
