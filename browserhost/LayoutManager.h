// The flow-layout measuring service: a hidden page lays out floated blocks
// and reports where each one landed.
#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QString;
class QWebChannel;
class QWebEnginePage;

namespace bravel::browserhost {

class TLayoutLink;

// One block as the environment passes it, packed, little-endian.
#pragma pack(push, 1)
struct TLayoutBox {
  int32_t X; // out: left of the border box in the document
  int32_t Y; // out: top
  int32_t Width;
  int32_t Height;
  int32_t MarginLeft;
  int32_t MarginTop;
  int32_t MarginRight;
  int32_t MarginBottom;
  uint8_t Visible; // 0: takes no space
  uint8_t HorizontalPlacement; // the environment's, not read
  uint8_t VerticalPlacement;   // the environment's, not read
};
#pragma pack(pop)
static_assert(sizeof(TLayoutBox) == 35, "the environment passes 35-byte records");

using TLayoutReady = void (*)();

// One per process (Instance), main thread only; the hidden page is made
// once and reused for every layout.
class TLayoutManager : public QObject {
public:
  static TLayoutManager &Instance();
  static void Release();

  bool IsReady() const { return FReady; }
  // Stores the callback (replacing an earlier one) and makes the page when
  // there is none; the callback runs once the page is ready.
  void SetReadyCallback(TLayoutReady ready);
  // Writes x and y of every record; false when the page did not answer in
  // time (the records then stay as they were).
  bool Layout(TLayoutBox *boxes, int32_t count, int32_t width, int32_t height);

private:
  TLayoutManager() = default;
  ~TLayoutManager() override;
  void OnLoaded(bool ok);
  // A message of the page: its first says it is ready, the others answer
  // the call waiting.
  void OnAnswer(const QString &text);

  // What the page holds of each block: the numbers it was last given and
  // where it landed.
  struct TPageBlock {
    std::array<int32_t, 6> Numbers{};
    bool Known = false;
    int32_t X = 0;
    int32_t Y = 0;
  };

  QWebEnginePage *FPage = nullptr;
  QWebChannel *FChannel = nullptr;
  TLayoutLink *FLink = nullptr;
  // The waiting call's end, while one waits: the page's answer, or
  // nothing when the page's process is gone.
  std::function<void(const QString &)> FAnswered;
  int32_t FCalls = 0;
  bool FPageLost = false;
  std::vector<TPageBlock> FBlocks;
  bool FReady = false;
  TLayoutReady FReadyCallback = nullptr;
};

} // namespace bravel::browserhost
