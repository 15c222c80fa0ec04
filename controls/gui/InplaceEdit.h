// The designer's rich edit as the in-place editor that a web control
// prepares over itself when its caption is edited on the design surface.
#pragma once

#include "controls/InplaceEditor.h"

namespace bravel::controls {
class TWebControl;
}

namespace bravel::controls::gui {

class TBravelRichEdit;

// Passes what the control asks of the editor on to the Qt rich edit. Lives
// for one preparation; main thread only.
class TRichEditInplaceEditor : public TInplaceEditor {
public:
  explicit TRichEditInplaceEditor(TBravelRichEdit &editor) : FEditor(editor) {}
  void SetEditorBounds(const TRect &bounds) override;
  // Also the colour behind the text.
  void SetEditorColor(TColor color) override;
  // The face, point size, styles and colour new text gets.
  void SetEditorFont(const TBRFont &font) override;
  void SetPlainText(const std::string &text) override;
  void SetEditorAlignment(int alignment) override;
  void SetWordWrap(bool wordWrap) override;
  void SetRichTextFormat(std::string_view format) override;
  std::string PlainText() const override;
  std::string RichTextFormat() const override;

private:
  TBravelRichEdit &FEditor;
};

// Lets the control fit the editor over itself (the editor's parent is the
// control's host window); the designer then shows and focuses it and
// selects all text.
void PrepareInplaceEditor(const TWebControl &control, TBravelRichEdit &editor, bool showBoundingRect);

} // namespace bravel::controls::gui
