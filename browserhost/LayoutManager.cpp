// The flow-layout measuring service on a hidden page of the engine.
#include "browserhost/LayoutManager.h"

#include "browserhost/BrowserRuntime.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QVariant>
#include <QUrl>
#include <QWebEnginePage>

#include <cstdio>
#include <memory>
#include <string>

namespace bravel::browserhost {
namespace {

TLayoutManager *GLayoutManager = nullptr;

// The engine lays out synchronously inside one script run; this bounds the
// wait for its answer.
constexpr int LayoutTimeOutMs = 10000;

// Measures every block: its offsets summed up the chain of offset parents.
constexpr const char MeasureScript[] = R"((function (html, count) {
  document.body.innerHTML = html;
  var result = [];
  for (var i = 0; i < count; ++i) {
    var x = 0, y = 0;
    for (var e = document.getElementById("x" + i); e; e = e.offsetParent) {
      x += e.offsetLeft;
      y += e.offsetTop;
    }
    result.push(x, y);
  }
  return result;
}))";

std::string Fragment(const TLayoutBox *boxes, int32_t count, int32_t width, int32_t height) {
  char line[256];
  std::snprintf(line, sizeof line, "<div style=\"width:%dpx;height:%d\">", width, height);
  std::string html = line;
  for (int32_t i = 0; i < count; ++i) {
    const TLayoutBox &box = boxes[i];
    const bool visible = box.Visible != 0;
    std::snprintf(line, sizeof line,
                  "\r\n<div id=\"x%d\" style=\"float:%s;width:%dpx;height:%d;margin:%dpx %dpx %dpx %dpx\"></div>", i,
                  "left", visible ? box.Width : 0, visible ? box.Height : 0, visible ? box.MarginTop : 0,
                  visible ? box.MarginRight : 0, visible ? box.MarginBottom : 0, visible ? box.MarginLeft : 0);
    html += line;
  }
  return html + "\r\n</div>";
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
  FPage->runJavaScript("document.body ? (document.body.style.margin = '0px', true) : false",
                       [this](const QVariant &hasBody) {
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
  const QString html = QString::fromStdString(Fragment(boxes, count, width, height));
  const QString script = QString::fromUtf8(MeasureScript) + "(" +
                         QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{html}).toJson(QJsonDocument::Compact))
                             .mid(1)
                             .chopped(1) +
                         ", " + QString::number(count) + ")";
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
  if (!wait->Done)
    wait->Loop.exec();
  if (wait->Result.size() != 2 * count)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    boxes[i].X = wait->Result[2 * i].toInt();
    boxes[i].Y = wait->Result[2 * i + 1].toInt();
  }
  return true;
}

} // namespace bravel::browserhost
