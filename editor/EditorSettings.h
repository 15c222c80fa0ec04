// The settings every code editor follows: editing behaviour, font, colours,
// gutter and margin, and the highlighting styles of server and browser
// code. One global object; the options pages edit a copy of it and copy it
// back on OK. No Qt here: colours are 0xRRGGBB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::editor {

// A colour left to the desktop.
inline constexpr uint32_t DefaultColor = 0xFF000000;

// The look of one token class (the index is the class's style number).
struct TEditorStyle {
  std::string Name;
  uint32_t ForeColor = 0;
  uint32_t BackColor = 0xFFFFFF;
  bool Bold = false;
  bool Italic = false;
  bool UnderLine = false;
  // The text takes the editor's own text colour instead of ForeColor.
  bool UseEditorFont = false;
  // The background is the editor's colour instead of BackColor.
  bool UseEditorColor = true;
  bool operator==(const TEditorStyle &) const = default;
};

// The built-in styles, one per token class, in style-number order.
std::vector<TEditorStyle> DefaultEditorStyles();

struct TEasyEditSettings {
  // "Editor Source".
  int BlockIndent = 8;
  std::string TabStops = "8";
  int KeyMapping = 0; // "Default", "Classic", "Brief", "Epsilon", "VisualStudio"
  bool AutoIndent = false;
  bool SmartTab = true;
  bool BackUnindents = false;
  bool LineNumbersVisible = false;
  bool LineNumbersOnGutter = true;
  bool BeyondEol = false;
  bool SyntaxPaint = true;
  bool HighlightBrackets = false;
  // "Editor Display".
  bool PaintGutter = true;
  int GutterWidth = 16;
  // DefaultColor: the desktop's colour for the gutter.
  uint32_t GutterColor = DefaultColor;
  bool PaintMargin = false;
  uint32_t MarginColor = 0xC0C0C0;
  int MarginPos = 80;
  // Empty and 0: the editor control's own font and size.
  std::string FontName;
  int FontSize = 0;
  uint32_t EditorColor = 0xFFFFFF;
  // "Syntax Color": server code, browser code.
  std::vector<TEditorStyle> Styles = DefaultEditorStyles();
  std::vector<TEditorStyle> AlternateStyles = DefaultEditorStyles();

  void ResetDefaults() { *this = TEasyEditSettings(); }
  // Element "CodeEditor"; a value equal to its default is not written.
  // A number or colour that cannot be read keeps its default.
  void Load(foundation::TBRMemIniStream &ini);
  void Save(foundation::TBRMemIniStream &ini) const;
  // The width of a tab: the first whole number of TabStops, else 8;
  // clamped to 1..32.
  int TabWidth() const;
  bool operator==(const TEasyEditSettings &) const = default;
};

// The process's settings (defaults until loaded).
TEasyEditSettings &EditorSettings();

} // namespace bravel::editor
