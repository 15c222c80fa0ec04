// What the form designer's in-place editor takes from the control whose
// caption the user edits on the design surface.
#pragma once

#include "controls/ColorTexts.h"
#include "controls/Geometry.h"

#include <string>
#include <string_view>

namespace bravel::controls {

class TBRFont;

// The rich-text editor the designer lays over a control, as the control
// sees it while preparing it (controls/gui binds the Qt editor). One per
// in-place edit; main thread only.
class TInplaceEditor {
public:
  virtual ~TInplaceEditor() = default;
  // In pixels of the control's host window.
  virtual void SetEditorBounds(const TRect &bounds) = 0;
  virtual void SetEditorColor(TColor color) = 0;
  virtual void SetEditorFont(const TBRFont &font) = 0;
  virtual void SetPlainText(const std::string &text) = 0;
  // What text controls add: 0 left, 1 right, 2 centre; word wrap; their
  // stored rich text format.
  virtual void SetEditorAlignment(int alignment) = 0;
  virtual void SetWordWrap(bool wordWrap) = 0;
  virtual void SetRichTextFormat(std::string_view format) = 0;
  // What the user typed, read back when the edit ends: the plain text
  // (UTF-8, line breaks as CR LF) and the stored rich text format.
  virtual std::string PlainText() const = 0;
  virtual std::string RichTextFormat() const = 0;
};

// The editor's bounds inside a control of the given size (internal units)
// with a border of width a (0 without a visible border), one pixel in from
// the top and bottom and one more on each side when a design frame is
// drawn: left a + d, top a + 1 pixel, width (w - 2d) - 2a, height h - 2
// pixels - 2a, each converted to whole pixels on its own, at the control's
// place (pixels) in its host window.
TRect InplaceEditorBounds(int32_t width, int32_t height, int32_t borderWidth, bool designFrame, TPoint offset);

} // namespace bravel::controls
