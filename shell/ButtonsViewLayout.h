// The geometry of the buttons view as pure functions: where its buttons,
// captions and group labels go, the thumbnail sizes the machine allows,
// picture fitting, zoom steps, type-ahead and the scroll bar's parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bravel::shell {

// Stored by name in the configuration ("ViewMode"): keep the names.
enum class TViewMode : uint8_t { vmSmallIcons, vmNormalIcons, vmLargeIcons, vmThumbs };
std::string ViewModeName(TViewMode mode);
// False for a name that names no mode.
bool ViewModeOfName(const std::string &name, TViewMode &mode);
int IconSizeOf(TViewMode mode);

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool Intersects(const TRect &other) const {
    return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
  }
  bool operator==(const TRect &) const = default;
};

// The sizes the view and the thumbnail cache use, fixed once at start-up.
struct TThumbnailSizes {
  int Max = 256, Cache = 128, Default = 128;
  bool operator==(const TThumbnailSizes &) const = default;
};
// 160/96/96 below 1.5 GiB of physical memory, and when it is not known
// (totalBytes 0).
TThumbnailSizes ThumbnailSizesForMemory(uint64_t totalBytes);
// "MemTotal" of a /proc/meminfo text, in bytes; 0 when missing.
uint64_t MemTotalOfMeminfo(const std::string &text);
// Read from /proc/meminfo on first use.
const TThumbnailSizes &ThumbnailSizes();

// One item as the layout sees it.
struct TLayoutItem {
  int Group = 0;
  int CaptionWidth = 0; // pixels of the caption text in the view's font
  int CaptionChars = 0;
};

struct TLayoutInput {
  std::vector<TLayoutItem> Items;
  TViewMode Mode = TViewMode::vmThumbs;
  int ThumbnailSize = 128;
  int MarginX = 32, MarginTop = 16;
  int ClientWidth = 0;
  bool HasScrollBar = true;
  int ScrollBarWidth = 17;
  bool ShowGroupCaptions = false;
  bool OneItemPerRow = false;
  std::function<bool(int group)> GroupAllowsThumbnails;
};

struct TGroupLabel {
  int Group = 0, X = 0, Y = 0;
  bool operator==(const TGroupLabel &) const = default;
};

struct TLayoutResult {
  std::vector<TRect> Bounds;     // per item, content coordinates
  std::vector<TViewMode> Modes;  // the mode each item was laid out in
  std::vector<std::vector<int>> Rows;
  std::vector<TGroupLabel> Labels;
  int ContentHeight = 0;
  int RowHeight = 0;
  int X0 = 0; // the rows' left edge
};

TLayoutResult LayoutButtons(const TLayoutInput &input);

// Rectangles of one item from its bounds (content coordinates).
struct TItemGeometry {
  TRect Image, Label, Paint, Caption;
};
// labelWidth/labelHeight: the caption's measured size with the glow margin
// on each side; textWidth: the caption text alone.
TItemGeometry ItemGeometry(const TRect &bounds, bool thumbnail, int iconSize, int labelWidth, int labelHeight,
                           int textWidth, int glowMargin);

// The picture size that fits a bitmap into a square list image of side
// size (20 px spare), keeping the aspect ratio.
struct TSize {
  int Width = 0, Height = 0;
  bool operator==(const TSize &) const = default;
};
TSize ThumbnailPictureSize(int bitmapWidth, int bitmapHeight, int size);
// Fits within max width x max height, keeping the ratio, never enlarging.
TSize FitSize(int width, int height, int maxWidth, int maxHeight);

// Zoom steps: mode and size after one step in or out.
struct TZoomState {
  TViewMode Mode = TViewMode::vmThumbs;
  int Size = 128;
  bool operator==(const TZoomState &) const = default;
};
TZoomState ZoomedIn(TZoomState state, bool thumbnailsAllowed, int maxSize);
TZoomState ZoomedOut(TZoomState state);

// Type-ahead over the items' captions (main thread; times in ms).
class TTypeAhead {
public:
  // The index to focus after typing ch, or -1 when nothing begins with the
  // buffer (which is then cleared).
  int Key(char32_t ch, int64_t now, const std::vector<std::string> &captions, int focused);
  const std::u32string &Buffer() const { return FBuffer; }

private:
  std::u32string FBuffer;
  int64_t FLastMatch = -1000000;
};
bool CaptionBeginsWith(const std::string &caption, const std::u32string &prefix);

// The parts of a themed scroll bar along its length (vertical bar: y).
struct TScrollBarParts {
  int FirstArrowEnd = 0, ThumbStart = 0, ThumbEnd = 0, LastArrowStart = 0, Length = 0;
};
struct TScrollBarModel {
  int Position = 0, Min = 0, Max = 1000, PageSize = 500;
  int SmallChange = 1, LargeChange = 10;

  TScrollBarParts Parts(int length) const;
  // The position for a thumb whose start is at coordinate c.
  int PositionAt(int length, int c) const;
  // The position a scroll code gives (0/1 line, 2/3 page, 4/5 thumb at
  // trackPosition, 6 Min, 7 Max), limited to [Min, Max - PageSize].
  int Scrolled(int code, int trackPosition) const;
  bool Visible() const { return PageSize < Max - Min; }
};

} // namespace bravel::shell
