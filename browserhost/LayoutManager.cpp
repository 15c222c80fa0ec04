// The flow-layout measuring service on a hidden page of the engine.
#include "browserhost/LayoutManager.h"

#include "browserhost/BrowserRuntime.h"

#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>
#include <string>

namespace bravel::browserhost {
namespace {

TLayoutManager *GLayoutManager = nullptr;

// The engine lays out synchronously inside one script run; this bounds the
// wait for its answer.
constexpr int LayoutTimeOutMs = 10000;

// Installed once the page is ready: a container whose floated blocks are
// kept from call to call, and the function that lays them out and measures
// each block, its offsets summed up the chain of offset parents. Each
// block takes six numbers: width, height and the margins top, right,
// bottom and left. A block whose numbers did not change since the last
// call keeps its style untouched, so that the engine parses nothing and
// lays out again only what a change moved.
constexpr const char SetUpScript[] = R"((function () {
  if (!document.body)
    return false;
  document.body.style.margin = "0px";
  var box = document.createElement("div");
  document.body.appendChild(box);
  var blocks = [], kept = [], size = "";
  window.__bdFlowLayout = function (width, height, values) {
    var count = values.length / 6;
    var boxSize = width + "," + height;
    if (boxSize !== size) {
      box.style.cssText = "width:" + width + "px;height:" + height + "px";
      size = boxSize;
    }
    while (blocks.length < count) {
      blocks.push(box.appendChild(document.createElement("div")));
      kept.push(null);
    }
    while (blocks.length > count) {
      box.removeChild(blocks.pop());
      kept.pop();
    }
    for (var i = 0; i < count; ++i) {
      var v = 6 * i, last = kept[i];
      if (last && last[0] === values[v] && last[1] === values[v + 1] && last[2] === values[v + 2] &&
          last[3] === values[v + 3] && last[4] === values[v + 4] && last[5] === values[v + 5])
        continue;
      blocks[i].style.cssText = "float:left;width:" + values[v] + "px;height:" + values[v + 1] + "px;margin:" +
          values[v + 2] + "px " + values[v + 3] + "px " + values[v + 4] + "px " + values[v + 5] + "px";
      kept[i] = values.slice(v, v + 6);
    }
    var result = new Array(2 * count);
    for (var i = 0; i < count; ++i) {
      var x = 0, y = 0;
      for (var e = blocks[i]; e; e = e.offsetParent) {
        x += e.offsetLeft;
        y += e.offsetTop;
      }
      result[2 * i] = x;
      result[2 * i + 1] = y;
    }
    return result;
  };
  return true;
})())";

// The call of the installed function: an invisible block takes no space.
std::string LayoutCall(const TLayoutBox *boxes, int32_t count, int32_t width, int32_t height) {
  std::string call = "__bdFlowLayout(" + std::to_string(width) + "," + std::to_string(height) + ",[";
  for (int32_t i = 0; i < count; ++i) {
    const TLayoutBox &box = boxes[i];
    const bool visible = box.Visible != 0;
    for (int32_t value : {box.Width, box.Height, box.MarginTop, box.MarginRight, box.MarginBottom, box.MarginLeft}) {
      call += std::to_string(visible ? value : 0);
      call += ',';
    }
  }
  if (count > 0)
    call.pop_back();
  return call + "])";
}

} // namespace

TLayoutManager &TLayoutManager::Instance() {
  if (!GLayoutManager)
    GLayoutManager = new TLayoutManager();
  return *GLayoutManager;
}

void TLayoutManager::Release() {
  delete GLayoutManager;
  GLayoutManager = nullptr;
}

TLayoutManager::~TLayoutManager() { delete FPage; }

void TLayoutManager::SetReadyCallback(TLayoutReady ready) {
  FReadyCallback = ready;
  if (FPage)
    return;
  FPage = new QWebEnginePage(TBrowserRuntime::Instance().Profile());
  connect(FPage, &QWebEnginePage::loadFinished, this, &TLayoutManager::OnLoaded);
  FPage->setUrl(QUrl("about:blank"));
}

void TLayoutManager::OnLoaded(bool ok) {
  if (!ok || FReady)
    return;
  FPage->runJavaScript(QString::fromUtf8(SetUpScript), [this](const QVariant &hasBody) {
                         if (!hasBody.toBool() || FReady)
                           return;
                         FReady = true;
                         // Called from the event loop, not inside the engine's
                         // answer, so that the callback may lay out at once.
                         QTimer::singleShot(0, this, [this] {
                           if (TLayoutReady ready = std::exchange(FReadyCallback, nullptr))
                             ready();
                         });
                       });
}

bool TLayoutManager::Layout(TLayoutBox *boxes, int32_t count, int32_t width, int32_t height) {
  if (!FReady || count <= 0)
    return FReady;
  const QString script = QString::fromStdString(LayoutCall(boxes, count, width, height));
  struct TWait {
    QEventLoop Loop;
    QVariantList Result;
    bool Done = false;
  };
  auto wait = std::make_shared<TWait>();
  std::weak_ptr<TWait> weak = wait;
  FPage->runJavaScript(script, [weak](const QVariant &result) {
    if (auto w = weak.lock()) {
      w->Result = result.toList();
      w->Done = true;
      w->Loop.quit();
    }
  });
  QTimer::singleShot(LayoutTimeOutMs, &wait->Loop, &QEventLoop::quit);
  // The designers lay out in the middle of their own work: no click or key
  // reaches them while the page answers.
  if (!wait->Done)
    wait->Loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (wait->Result.size() != 2 * count)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    boxes[i].X = wait->Result[2 * i].toInt();
    boxes[i].Y = wait->Result[2 * i + 1].toInt();
  }
  return true;
}

} // namespace bravel::browserhost
