// The flow-layout measuring service on a hidden page of the engine.
#include "browserhost/LayoutManager.h"

#include "browserhost/BrowserRuntime.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <utility>

namespace bravel::browserhost {

// The page's end of the layout calls, published on the page's web channel:
// a call goes out as the signal, the page answers by setting the property.
// Neither needs the engine to compile anything, where a script run per call
// compiles its new text each time; setting a property, unlike calling a
// method, sends nothing back to the page.
class TLayoutLink : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Answer READ Answer WRITE SetAnswer)
public:
  std::function<void(const QString &)> Answered;
  QString Answer() const { return {}; }
  void SetAnswer(const QString &text) {
    if (Answered)
      Answered(text);
  }
signals:
  void Request(const QJsonArray &numbers);
};

namespace {

TLayoutManager *GLayoutManager = nullptr;

// The link's name on the channel.
constexpr char LinkName[] = "layout";

// The engine lays out synchronously inside one script run; this bounds the
// wait for its answer.
constexpr int LayoutTimeOutMs = 10000;

// Installed once the page is ready: a container whose floated blocks are
// kept from call to call, and the handler of the layout link's calls,
// which restyles the blocks it is given and measures the blocks that may
// have moved. A call is one array of numbers: the call's serial number,
// the container's width and height, the number of blocks and, for each
// block whose numbers changed since the last call, its index and six
// numbers: width, height and the margins top, right, bottom and left. A
// float lands by the blocks before it alone, so the blocks before the
// first one restyled keep their places; the answer is one text of numbers
// separated by commas: the call's serial, that first index, then the left
// and top of every block from there on. The container sits
// at the document's origin, so its own offsets are the document's; its
// size never follows its blocks, so its layout is contained in it.
//
// The messages are those of the web channel's protocol (its own script
// speaks the same): 1 a signal, 7 connect to a signal, 9 set a property.
// The page's first message, on the same channel as its answers, says it
// is ready: the link's signal is connected by then. %1 is the signal's
// index, %2 the property's, %3 the link's name.
constexpr const char SetUpScript[] = R"((function () {
  var transport = window.qt && qt.webChannelTransport;
  if (!document.body || !transport)
    return;
  document.body.style.margin = "0px";
  var box = document.createElement("div");
  document.body.appendChild(box);
  var range = document.createRange();
  var blocks = [], size = "";
  function layout(numbers) {
    var width = numbers[1], height = numbers[2], count = numbers[3];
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
    for (var c = 4; c < numbers.length; c += 7) {
      var i = numbers[c];
      blocks[i].style.cssText = "float:left;width:" + numbers[c + 1] + "px;height:" + numbers[c + 2] +
          "px;margin:" + numbers[c + 3] + "px " + numbers[c + 4] + "px " + numbers[c + 5] + "px " +
          numbers[c + 6] + "px";
      first = Math.min(first, i);
    }
    var result = [numbers[0], first];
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
  }
  function answer(text) {
    transport.send(JSON.stringify({type: 9, object: "%3", property: %2, value: text}));
  }
  transport.onmessage = function (message) {
    var data = JSON.parse(message.data);
    if (data.type === 1 && data.signal === %1)
      answer(layout(data.args[0]));
  };
  transport.send(JSON.stringify({type: 7, object: "%3", signal: %1}));
  answer("ready");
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

TLayoutManager::~TLayoutManager() {
  delete FPage;
  delete FChannel;
  delete FLink;
}

void TLayoutManager::SetReadyCallback(TLayoutReady ready) {
  FReadyCallback = ready;
  if (FPage)
    return;
  FLink = new TLayoutLink();
  FLink->Answered = [this](const QString &text) { OnAnswer(text); };
  FChannel = new QWebChannel();
  FChannel->registerObject(QString::fromLatin1(LinkName), FLink);
  FPage = new QWebEnginePage(TBrowserRuntime::Instance().Profile());
  FPage->setWebChannel(FChannel);
  connect(FPage, &QWebEnginePage::loadFinished, this, &TLayoutManager::OnLoaded);
  // A page whose process is gone answers no call again; the call waiting
  // ends at once with nothing, as do those after it.
  connect(FPage, &QWebEnginePage::renderProcessTerminated, this, [this] {
    FPageLost = true;
    if (FAnswered)
      FAnswered(QString());
  });
  FPage->setUrl(QUrl("about:blank"));
}

void TLayoutManager::OnLoaded(bool ok) {
  if (!ok || FReady)
    return;
  const QMetaObject *link = FLink->metaObject();
  const int signal = link->indexOfSignal("Request(QJsonArray)");
  const int property = link->indexOfProperty("Answer");
  FPage->runJavaScript(QString::fromUtf8(SetUpScript).arg(signal).arg(property).arg(QLatin1String(LinkName)));
}

void TLayoutManager::OnAnswer(const QString &text) {
  if (FReady) {
    if (FAnswered)
      FAnswered(text);
    return;
  }
  if (text != QLatin1String("ready"))
    return;
  FReady = true;
  // Called from the event loop, not inside the page's message, so that the
  // callback may lay out at once. A timer, not a zero-delay call: a layout
  // whose wait began in a call posted from the engine's answer at times
  // never got the page's answer.
  QTimer::singleShot(1, this, [this] {
    if (TLayoutReady ready = std::exchange(FReadyCallback, nullptr))
      ready();
  });
}

bool TLayoutManager::Layout(TLayoutBox *boxes, int32_t count, int32_t width, int32_t height) {
  if (!FReady || count <= 0)
    return FReady;
  if (FPageLost)
    return false;
  // Only the blocks whose numbers differ from what the page holds go out.
  // Numbered, so that an answer that comes after its call's time-out is
  // not taken for a later call's.
  FCalls = FCalls == INT32_MAX ? 1 : FCalls + 1;
  const int32_t serial = FCalls;
  QJsonArray numbers{serial, width, height, count};
  FBlocks.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const std::array<int32_t, 6> blockNumbers = BlockNumbers(boxes[i]);
    TPageBlock &block = FBlocks[size_t(i)];
    if (block.Known && block.Numbers == blockNumbers)
      continue;
    block.Numbers = blockNumbers;
    block.Known = true;
    numbers.append(i);
    for (int32_t value : blockNumbers)
      numbers.append(value);
  }
  struct TWait {
    QEventLoop Loop;
    std::vector<int32_t> Result;
    bool Done = false;
  };
  auto wait = std::make_shared<TWait>();
  std::weak_ptr<TWait> weak = wait;
  FAnswered = [weak, serial](const QString &text) {
    std::shared_ptr<TWait> w = weak.lock();
    if (!w)
      return;
    std::vector<int32_t> answer = AnswerNumbers(text);
    if (!answer.empty() && answer.front() != serial)
      return;
    w->Result = std::move(answer);
    w->Done = true;
    w->Loop.quit();
  };
  emit FLink->Request(numbers);
  QTimer::singleShot(LayoutTimeOutMs, &wait->Loop, &QEventLoop::quit);
  // The designers lay out in the middle of their own work: no click or key
  // reaches them while the page answers.
  if (!wait->Done)
    wait->Loop.exec(QEventLoop::ExcludeUserInputEvents);
  FAnswered = nullptr;
  const std::vector<int32_t> &result = wait->Result;
  const int32_t first = result.size() < 2 ? -1 : result[1];
  if (first < 0 || first > count || result.size() != size_t(2 + 2 * (count - first))) {
    // Whatever the page holds now, the next call sends every block.
    FBlocks.clear();
    return false;
  }
  for (int32_t i = first; i < count; ++i) {
    FBlocks[size_t(i)].X = result[size_t(2 + 2 * (i - first))];
    FBlocks[size_t(i)].Y = result[size_t(3 + 2 * (i - first))];
  }
  for (int32_t i = 0; i < count; ++i) {
    boxes[i].X = FBlocks[size_t(i)].X;
    boxes[i].Y = FBlocks[size_t(i)].Y;
  }
  return true;
}

} // namespace bravel::browserhost

#include "LayoutManager.moc"
