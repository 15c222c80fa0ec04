// The drawing surface of the PDF writer: each operation appends content
// operator lines to the open page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::runtime::render {

class TDeviceGraphic;
class TPdfDoc;

struct TPdfPoint {
  int32_t X = 0, Y = 0;
};

struct TPdfRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A colour of the system's table when negative (its low byte), else itself.
int32_t ResolveColor(int32_t color);

// The one page of a document, reused for every page; owned by the document.
// Coordinates are document units, origin top left, y growing downwards. The
// drawing state persists across pages. Used by the document's thread.
class TPdfPage {
public:
  explicit TPdfPage(TPdfDoc &document);

  TPdfDoc &Document;
  std::vector<std::string> Lines;
  TPdfPoint PenPos;
  int32_t PenColor = 0;
  int32_t PenWidth = 1;
  int32_t PenStyle = 0; // 0 solid, 5 no line, any other value dashed
  int32_t BrushColor = 0xFFFFFF;
  int32_t BrushStyle = 0; // 0 solid, 1 no fill
  std::string FontName = "Arial";
  int32_t FontSize = 10;
  int32_t FontColor = 0;
  int32_t FontStyle = 0;

  // Drawing operations refuse a document that is not begun or has ended.
  void Emit(std::string line) { Lines.push_back(std::move(line)); }
  void Clear();

  // The number forms of the content stream.
  std::string ToPoints(double length) const;
  std::string PointText(int32_t x, int32_t y) const;
  std::string RectText(const TPdfRect &rect) const;
  std::string ImageBoxText(const TPdfRect &rect) const;
  static std::string ColorText(int32_t color);

  // Emits the colours and line settings; the painting operator ("f", "S" or
  // "B") and whether anything will be painted.
  bool BeginPaint(bool fill, bool stroke, std::string &op);
  void FillRect(const TPdfRect &rect);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Clips nest; Unclip ends the innermost and does nothing without one.
  void ClipRect(const TPdfRect &rect);
  void Unclip();
  // Ends every clip still open (at the page flush).
  void CloseClips();
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Polyline(const TPdfPoint *points, int lastIndex);
  // A FontSize of 0 or below is refused.
  void TextOut(int32_t x, int32_t y, std::string_view text);
  // Scaled into the rectangle with its proportions kept, centred; w and h are
  // the picture's pixel size. An empty graphic draws nothing.
  void DrawImage(const TPdfRect &rect, int32_t w, int32_t h, const TDeviceGraphic &graphic);

  int32_t TextWidth(std::string_view text);
  int32_t TextHeight(std::string_view text);
  int32_t TextAscent();
  void SplitLines(std::vector<std::string> &list, std::string_view text, bool wrap, int32_t width);
  // The next piece of line from position that fits the width; never empty
  // while characters are left (at least one character per piece).
  std::string FitText(std::string_view line, size_t &position, int32_t width);
  int32_t WrappedTextHeight(std::string_view text, int32_t width, bool wrap);
  // Alignments: 0 top or left, 1 bottom or right, 2 centre.
  void TextRect(const TPdfRect &rect, std::string_view text, int horizontal, int vertical, bool wrap, bool clip);

private:
  int FClipDepth = 0;
};

} // namespace bravel::runtime::render
