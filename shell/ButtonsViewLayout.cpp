// The buttons view's geometry.
#include "shell/ButtonsViewLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <QString>

namespace bravel::shell {

namespace {

// Rounding as the system does it: half to even.
int Round(double value) { return int(std::nearbyint(value)); }

// Indexed by the numeric value of TViewMode, so the order must match the enum. A new mode needs an
// entry here and a higher bound in ViewModeOfName.
const char *const ModeNames[] = {"vmSmallIcons", "vmNormalIcons", "vmLargeIcons", "vmThumbs"};

} // namespace

std::string ViewModeName(TViewMode mode) { return ModeNames[int(mode)]; }

// The comparison is exact, including case. On false, mode keeps the value the caller gave it, so a
// default can be set beforehand.
bool ViewModeOfName(const std::string &name, TViewMode &mode) {
  for (int i = 0; i < 4; ++i)
    if (name == ModeNames[i]) {
      mode = TViewMode(i);
      return true;
    }
  return false;
}

int IconSizeOf(TViewMode mode) {
  switch (mode) {
  case TViewMode::vmSmallIcons:
    return 20;
  case TViewMode::vmNormalIcons:
    return 28;
  case TViewMode::vmLargeIcons:
  case TViewMode::vmThumbs:
    return 36;
  }
  return 36;
}

// The limit itself belongs to the larger set: exactly 0x60000000 bytes gives 256/128/128, one byte
// less gives 160/96/96.
TThumbnailSizes ThumbnailSizesForMemory(uint64_t totalBytes) {
  if (totalBytes == 0 || totalBytes < 0x60000000ull)
    return {160, 96, 96};
  return {256, 128, 128};
}

uint64_t MemTotalOfMeminfo(const std::string &text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test that
    // does not search the rest.
    if (line.rfind("MemTotal:", 0) != 0)
      continue;
    // 9 is the length of "MemTotal:"; the extraction below skips the padding before the number.
    std::istringstream fields(line.substr(9));
    uint64_t amount = 0;
    std::string unit;
    if (!(fields >> amount))
      return 0;
    fields >> unit;
    // "MemTotal: 2097152 kB" gives 2147483648. With another unit or none, the number is taken as
    // bytes.
    return unit == "kB" ? amount * 1024 : amount;
  }
  return 0;
}

const TThumbnailSizes &ThumbnailSizes() {
  // The static is initialised once, on the first call, and later calls return the same object. If
  // the file cannot be opened, the text stays empty, the total is 0 and the small sizes apply.
  static const TThumbnailSizes sizes = [] {
    std::ifstream file("/proc/meminfo");
    std::stringstream text;
    text << file.rdbuf();
    return ThumbnailSizesForMemory(MemTotalOfMeminfo(text.str()));
  }();
  return sizes;
}

// Places the items in one pass, with (x, y) as the top left corner of the next button. Bounds and
// Modes run parallel to Items, while Rows holds item indexes. A group starts wherever Group
// differs from the item before, so the items of a group must be adjacent; a group that comes back
// later is started and labelled again.
TLayoutResult LayoutButtons(const TLayoutInput &in) {
  TLayoutResult out;
  const bool thumbsView = in.Mode == TViewMode::vmThumbs;
  TViewMode mode = in.Mode;
  int x = thumbsView ? in.MarginX : 8;
  int y = thumbsView ? in.MarginTop : 8;
  const int x0 = x;
  out.X0 = x0;
  int columnWidth = 0, hGap = 0, vGap = 0, buttonHeight = 0, rightLimit = 0;
  // Reads mode by reference and must be run again after each change of it, since a group in the
  // thumbnail view may fall back to large icons. The caption width is taken over all items, not
  // one group, so equal modes give equal columns.
  const auto metrics = [&] {
    const int icon = IconSizeOf(mode);
    if (mode == TViewMode::vmThumbs) {
      columnWidth = in.ThumbnailSize + 4;
      hGap = vGap = 40;
      buttonHeight = in.ThumbnailSize + 4;
    } else {
      hGap = vGap = 2;
      // The widest of the captions longer (in characters) than every one
      // before them: a cheap stand-in for measuring them all.
      int widest = 0, longest = -1;
      for (const TLayoutItem &item : in.Items)
        if (item.CaptionChars > longest) {
          // For captions of 5, 4 and 6 characters, 40, 50 and 45 pixels wide, the second is
          // skipped and widest ends at 45.
          longest = item.CaptionChars;
          widest = std::max(widest, item.CaptionWidth);
        }
      columnWidth = widest + icon + 16;
      buttonHeight = icon + 4;
    }
    // The largest x at which a further column may start. With ClientWidth 600, thumbnails of 128,
    // MarginX 32 and a 17 pixel scroll bar it is 600 - 132 - 32 - 17 = 419; columns start at 32,
    // 204 and 376, and 548 wraps.
    rightLimit = in.ClientWidth - columnWidth - x0 - (in.HasScrollBar ? in.ScrollBarWidth : 0);
    out.RowHeight = buttonHeight + vGap;
  };
  metrics();
  out.Rows.emplace_back();
  int group = -1;
  bool firstGroup = true;
  const int count = int(in.Items.size());
  for (int i = 0; i < count; ++i) {
    const TLayoutItem &item = in.Items[size_t(i)];
    if (item.Group != group) {
      group = item.Group;
      // Taken before x is reset. After a wrap, y already stands on a fresh row; only a partly
      // filled row still has to be stepped over. That step uses the RowHeight of the group being
      // left, so metrics() for the new group must come later.
      const bool atX0 = x == x0;
      if (!out.Rows.back().empty())
        out.Rows.emplace_back();
      x = x0;
      if (!atX0)
        y += out.RowHeight;
      if (in.ShowGroupCaptions) {
        // A label after the first item sits 16 lower to set its group apart. As 52 is 16 + 36, the
        // buttons start 36 below the label in both cases.
        out.Labels.push_back({group, x0 + IconSizeOf(mode) + 8, y + (i == 0 ? 0 : 16)});
        y += firstGroup ? 36 : 52;
      }
      firstGroup = false;
      if (thumbsView) {
        // Without a GroupAllowsThumbnails function, every group gets thumbnails.
        mode = !in.GroupAllowsThumbnails || in.GroupAllowsThumbnails(group) ? TViewMode::vmThumbs
                                                                             : TViewMode::vmLargeIcons;
        metrics();
      }
    }
    out.Rows.back().push_back(i);
    out.Bounds.push_back({x, y, x + columnWidth, y + buttonHeight});
    out.Modes.push_back(mode);
    x += columnWidth + hGap;
    // Tested after placing, so even a client area narrower than one column gets one button per
    // row. The last item never wraps, which avoids an empty row at the end and keeps y on the last
    // row.
    if ((x > rightLimit || in.OneItemPerRow) && i + 1 < count) {
      out.Rows.emplace_back();
      x = x0;
      y += out.RowHeight;
    }
  }
  // Happens only when there are no items, as each row opened in the loop receives one.
  if (out.Rows.back().empty())
    out.Rows.pop_back();
  out.ContentHeight = y + (in.OneItemPerRow ? 0 : out.RowHeight);
  return out;
}

TItemGeometry ItemGeometry(const TRect &b, bool thumbnail, int iconSize, int labelWidth, int labelHeight,
                           int textWidth, int glowMargin) {
  TItemGeometry g;
  if (thumbnail) {
    g.Image = b;
    // Centred on the button; a label wider than the button sticks out equally on both sides, give
    // or take a rounding pixel.
    const int labelLeft = b.Left + (b.Width() - labelWidth) / 2;
    g.Label = {labelLeft, b.Bottom + 4, labelLeft + labelWidth, b.Bottom + 4 + labelHeight};
    g.Paint = {b.Left - 16, b.Top - 6, b.Right + 16, g.Label.Bottom + 2};
    const int text = std::min(textWidth, b.Width());
    // For a button from 100 to 232, a text of 80 and a glow margin of 8, left is 100 + 26 - 8 =
    // 118. Text wider than the button is cut to its width, and left never falls before the
    // button's edge.
    const int left = std::max(b.Left, b.Left + (b.Width() - text) / 2 - glowMargin);
    g.Caption = {left, b.Bottom + 4, left + text, b.Bottom + 4 + labelHeight};
  } else {
    g.Image = {b.Left + 2, b.Top + 2, b.Left + 2 + iconSize, b.Top + 2 + iconSize};
    const int labelTop = b.Top + (b.Height() - labelHeight) / 2 + 2;
    g.Label = {b.Left + iconSize + 4, labelTop, b.Left + iconSize + 4 + labelWidth, labelTop + labelHeight};
    g.Paint = b;
    g.Caption = {b.Left + iconSize + 4, b.Top, b.Right, b.Bottom};
  }
  return g;
}

TSize ThumbnailPictureSize(int bitmapWidth, int bitmapHeight, int size) {
  if (bitmapWidth <= 0 || bitmapHeight <= 0)
    return {};
  // The longer side decides and the other follows the ratio: 400 x 200 with size 128 gives 108 x
  // 54. A square bitmap takes the branch below.
  if (bitmapWidth > bitmapHeight) {
    const int w = std::min(size, bitmapWidth) - 20;
    return {w, Round(double(bitmapHeight) * w / bitmapWidth)};
  }
  const int h = std::min(size, bitmapHeight) - 20;
  return {Round(double(bitmapWidth) * h / bitmapHeight), h};
}

TSize FitSize(int width, int height, int maxWidth, int maxHeight) {
  if (width <= 0 || height <= 0)
    return {};
  // The side with the smaller scale factor is the limit: 800 x 600 into 400 x 400 compares 0.5
  // with 0.67, so the width decides and the result is 400 x 300.
  if (double(maxWidth) / width >= double(maxHeight) / height) {
    const int h = std::min(maxHeight, height);
    return {Round(double(width) * h / height), h};
  }
  const int w = std::min(maxWidth, width);
  return {w, Round(double(height) * w / width)};
}

// The icon modes carry Size along unused. Thumbnails start at 64 whatever Size was, then grow by
// 32 up to maxSize.
TZoomState ZoomedIn(TZoomState s, bool thumbnailsAllowed, int maxSize) {
  switch (s.Mode) {
  case TViewMode::vmSmallIcons:
    return {TViewMode::vmNormalIcons, s.Size};
  case TViewMode::vmNormalIcons:
    return {TViewMode::vmLargeIcons, s.Size};
  case TViewMode::vmLargeIcons:
    return thumbnailsAllowed ? TZoomState{TViewMode::vmThumbs, 64} : s;
  case TViewMode::vmThumbs:
    return {s.Mode, std::min(maxSize, s.Size + 32)};
  }
  return s;
}

TZoomState ZoomedOut(TZoomState s) {
  switch (s.Mode) {
  case TViewMode::vmSmallIcons:
    return s;
  case TViewMode::vmNormalIcons:
    return {TViewMode::vmSmallIcons, s.Size};
  case TViewMode::vmLargeIcons:
    return {TViewMode::vmNormalIcons, s.Size};
  case TViewMode::vmThumbs:
    // Sizes off the 32 step stop at 64 first: 80 becomes 64, and only the next step leaves the
    // thumbnails.
    return s.Size <= 64 ? TZoomState{TViewMode::vmLargeIcons, s.Size} : TZoomState{s.Mode, std::max(64, s.Size - 32)};
  }
  return s;
}

bool CaptionBeginsWith(const std::string &caption, const std::u32string &prefix) {
  const QString text = QString::fromStdString(caption);
  const QString start = QString::fromUcs4(prefix.data(), qsizetype(prefix.size()));
  return !start.isEmpty() && text.startsWith(start, Qt::CaseInsensitive);
}

// The 500 ms run from the last match, not the last key. After a pause the search starts behind a
// focused item that already fits, so repeating a letter walks through its items: with "Ab", "Ac",
// "B" and focus on 0, "a" gives 1, and after a pause 0 again.
int TTypeAhead::Key(char32_t ch, int64_t now, const std::vector<std::string> &captions, int focused) {
  const int count = int(captions.size());
  int start = 0;
  if (now - FLastMatch <= 500) {
    FBuffer += ch;
  } else {
    FBuffer = std::u32string(1, ch);
    if (focused >= 0 && focused < count && CaptionBeginsWith(captions[size_t(focused)], FBuffer))
      start = focused + 1;
  }
  for (int n = 0; n < count; ++n) {
    // Wraps round, which also covers a start equal to count when the last item is focused.
    const int i = (start + n) % count;
    if (CaptionBeginsWith(captions[size_t(i)], FBuffer)) {
      FLastMatch = now;
      return i;
    }
  }
  FBuffer.clear();
  return -1;
}

TScrollBarParts TScrollBarModel::Parts(int length) const {
  TScrollBarParts p;
  p.Length = length;
  p.FirstArrowEnd = 18;
  p.LastArrowStart = length - 18;
  const int track = p.LastArrowStart - p.FirstArrowEnd;
  const int range = Max - Min;
  int thumb = 0, natural = 0;
  if (range > 0) {
    natural = Round(double(PageSize) / range * track);
    thumb = std::max(18, natural);
  }
  // What the 18 pixel minimum adds to the thumb is taken off its travel, so that the thumb still
  // ends at the last arrow. For length 236, range 10000 and PageSize 500, natural is 10, thumb 18
  // and usable 192; position 9500 puts the thumb at 200 to 218.
  const int usable = track + natural - thumb;
  p.ThumbStart = p.FirstArrowEnd + (range > 0 ? Round(double(Position - Min) / range * usable) : 0);
  p.ThumbEnd = p.ThumbStart + thumb;
  return p;
}

// The inverse of Parts up to rounding, so both must compute usable alike. The result is not
// limited: a c outside the track gives a position outside the range, which Scrolled cuts back.
int TScrollBarModel::PositionAt(int length, int c) const {
  const TScrollBarParts p = Parts(length);
  const int track = p.LastArrowStart - p.FirstArrowEnd;
  const int range = Max - Min;
  if (range <= 0)
    return Min;
  const int natural = Round(double(PageSize) / range * track);
  const int usable = track + natural - std::max(18, natural);
  return usable > 0 ? Round(double(c - p.FirstArrowEnd) / usable * range + Min) : Min;
}

int TScrollBarModel::Scrolled(int code, int trackPosition) const {
  int pos = Position;
  switch (code) {
  case 0:
    pos -= SmallChange;
    break;
  case 1:
    pos += SmallChange;
    break;
  case 2:
    pos -= LargeChange;
    break;
  case 3:
    pos += LargeChange;
    break;
  case 4:
  case 5:
    pos = trackPosition;
    break;
  case 6:
    pos = Min;
    break;
  case 7:
    pos = Max;
    break;
  default:
    break;
  }
  // Min is applied last and wins when the page is larger than the range. Code 7 therefore ends at
  // Max - PageSize, 500 with the default values.
  return std::max(Min, std::min(pos, Max - PageSize));
}

} // namespace bravel::shell
