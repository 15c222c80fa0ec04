// The flow-layout measuring service on a hidden page of the engine.
#include "browserhost/LayoutManager.h"

#include "browserhost/BrowserRuntime.h"

#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QUrl>
#include <QWebEnginePage>

#include <array>
#include <climits>
#include <memory>
#include <string>

namespace bravel::browserhost {
namespace {

TLayoutManager *GLayoutManager = nullptr;

// The engine lays out synchronously inside one script run; this bounds the
// wait for its answer.
constexpr int LayoutTimeOutMs = 10000;

// Installed once the page is ready: a container whose floated blocks are
// kept from call to call, and the function that restyles the blocks it is
// given and measures the blocks that may have moved. The call names the
// container's size, the number of blocks and, for each block whose
// numbers changed since the last call, its index and six numbers: width,
// height and the margins top, right, bottom and left. A float lands by the
// blocks before it alone, so the blocks before the first one restyled
// keep their places; the answer is one text of numbers separated by
// commas: that first index, then the left and top of every block from
// there on. The container sits at the document's origin, so its own
// offsets are the document's; its size never follows its blocks, so its
// layout is contained in it.
constexpr const char SetUpScript[] = R"((function () {
  if (!document.body)
    return false;
  document.body.style.margin = "0px";
  var box = document.createElement("div");
  document.body.appendChild(box);
  var range = document.createRange();
  var blocks = [], size = "";
  window.__bdFlowLayout = function (width, height, count, changes) {
    var first = count;
    var boxSize = width + "," + height;
    if (boxSize !== size) {
      box.style.cssText = "contain:strict;position:relative;width:" + width + "px;height:" + height + "px";
      size = boxSize;
      first = 0;
    }
    while (blocks.length < count) {
      first = Math.min(first, blocks.length);
      blocks.push(box.appendChild(document.createElement("div")));
    }
    while (blocks.length > count)
      box.removeChild(blocks.pop());
    for (var c = 0; c < changes.length; c += 7) {
      var i = changes[c];
      blocks[i].style.cssText = "float:left;width:" + changes[c + 1] + "px;height:" + changes[c + 2] +
          "px;margin:" + changes[c + 3] + "px " + changes[c + 4] + "px " + changes[c + 5] + "px " +
          changes[c + 6] + "px";
      first = Math.min(first, i);
    }
    var result = [first];
    if (first >= count)
      return result.join(",");
    // One range over the blocks from the first that may have moved hands
    // back their border boxes at once, far cheaper than asking each block
    // for its offsets; the blocks before it are not measured at all.
    range.setStart(box, first);
    range.setEnd(box, count);
    var rects = range.getClientRects(), origin = box.getBoundingClientRect();
    if (rects.length === count - first) {
      for (var r = 0; r < rects.length; ++r)
        result.push(Math.round(rects[r].left - origin.left), Math.round(rects[r].top - origin.top));
    } else {
      for (var i = first; i < count; ++i)
        result.push(blocks[i].offsetLeft, blocks[i].offsetTop);
    }
    return result.join(",");
  };
  return true;
})())";

// The six numbers of a block as the page takes them: an invisible block
// takes no space.
std::array<int32_t, 6> BlockNumbers(const TLayoutBox &box) {
  if (box.Visible == 0)
    return {};
  return {box.Width, box.Height, box.MarginTop, box.MarginRight, box.MarginBottom, box.MarginLeft};
}

// The page's answer, integers separated by commas, read in one pass (a
// list of texts converted one by one cost more than the rest of our side of
// the call); nothing when the text is anything else.
std::vector<int32_t> AnswerNumbers(const QString &text) {
  std::vector<int32_t> numbers;
  numbers.reserve(size_t(text.size() / 2 + 1));
  int64_t value = 0;
  bool negative = false;
  bool digits = false;
  for (const QChar c : text) {
    if (c == u',' && digits) {
      numbers.push_back(int32_t(negative ? -value : value));
      value = 0;
      negative = digits = false;
    } else if (c == u'-' && !digits && !negative) {
      negative = true;
    } else if (c >= u'0' && c <= u'9') {
      value = value * 10 + (c.unicode() - u'0');
      digits = true;
      if (value > INT32_MAX)
        return {};
    } else {
      return {};
    }
  }
  if (!digits)
    return {};
  numbers.push_back(int32_t(negative ? -value : value));
  return numbers;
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
                         // answer, so that the callback may lay out at once. A
                         // timer, not a zero-delay call: a layout whose wait
                         // began in a call posted from the engine's answer at
                         // times never got the page's answer.
                         QTimer::singleShot(1, this, [this] {
                           if (TLayoutReady ready = std::exchange(FReadyCallback, nullptr))
                             ready();
                         });
                       });
}

bool TLayoutManager::Layout(TLayoutBox *boxes, int32_t count, int32_t width, int32_t height) {
  if (!FReady || count <= 0)
    return FReady;
  // Only the blocks whose numbers differ from what the page holds go out.
  std::string call = "__bdFlowLayout(" + std::to_string(width) + "," + std::to_string(height) + "," +
                     std::to_string(count) + ",[";
  bool any = false;
  FBlocks.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const std::array<int32_t, 6> numbers = BlockNumbers(boxes[i]);
    TPageBlock &block = FBlocks[size_t(i)];
    if (block.Known && block.Numbers == numbers)
      continue;
    block.Numbers = numbers;
    block.Known = true;
    call += any ? "," : "";
    call += std::to_string(i);
    for (int32_t value : numbers)
      call += "," + std::to_string(value);
    any = true;
  }
  call += "])";
  struct TWait {
    QEventLoop Loop;
    std::vector<int32_t> Result;
    bool Done = false;
  };
  auto wait = std::make_shared<TWait>();
  std::weak_ptr<TWait> weak = wait;
  FPage->runJavaScript(QString::fromStdString(call), [weak](const QVariant &result) {
    if (auto w = weak.lock()) {
      w->Result = AnswerNumbers(result.toString());
      w->Done = true;
      w->Loop.quit();
    }
  });
  QTimer::singleShot(LayoutTimeOutMs, &wait->Loop, &QEventLoop::quit);
  // The designers lay out in the middle of their own work: no click or key
  // reaches them while the page answers.
  if (!wait->Done)
    wait->Loop.exec(QEventLoop::ExcludeUserInputEvents);
  const std::vector<int32_t> &result = wait->Result;
  const int32_t first = result.empty() ? -1 : result.front();
  if (first < 0 || first > count || result.size() != size_t(1 + 2 * (count - first))) {
    // Whatever the page holds now, the next call sends every block.
    FBlocks.clear();
    return false;
  }
  for (int32_t i = first; i < count; ++i) {
    FBlocks[size_t(i)].X = result[size_t(1 + 2 * (i - first))];
    FBlocks[size_t(i)].Y = result[size_t(2 + 2 * (i - first))];
  }
  for (int32_t i = 0; i < count; ++i) {
    boxes[i].X = FBlocks[size_t(i)].X;
    boxes[i].Y = FBlocks[size_t(i)].Y;
  }
  return true;
}

} // namespace bravel::browserhost
