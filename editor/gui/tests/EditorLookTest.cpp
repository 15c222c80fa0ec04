// The editor settings on the code views: those open when the settings
// change and those made later, the browser view with the alternate styles,
// and a plain memo (no global look) left alone.
#include "editor/gui/EditorLook.h"

#include <Qsci/qscilexer.h>

#include <gtest/gtest.h>

#include <memory>

#include "editor/gui/CodeMemo.h"

namespace bravel::editor::gui {
namespace {

using Sci = QsciScintillaBase;

// EditorSettings() gives access to one shared object, which the test changes in place. This copies
// it at the start and puts it back on leaving the scope, also when a failed ASSERT returns early,
// so later tests see the former values.
struct TSettingsKept {
  TSettingsKept() : Before(EditorSettings()) {}
  ~TSettingsKept() { EditorSettings() = Before; }
  TEasyEditSettings Before;
};

TEST(EditorLook, OpenAndNewViewsFollowTheSettings) {
  TSettingsKept kept;
  TBRCodeMemoSource source;
  source.SetCodeParser(CreateHighlightParser(THighlightLanguage::Pascal));
  source.SetText("begin\n  x := 1;\nend.\n");
  auto server = std::make_unique<TBRCodeMemo>(nullptr, true);
  server->SetSource(&source);
  TBRMemo plain;
  plain.SetSource(&source);
  // Read before the change, to compare with afterwards.
  const int plainEdge = plain.edgeColumn();

  TEasyEditSettings &settings = EditorSettings();
  settings.TabStops = "3";
  settings.BlockIndent = 5;
  settings.FontSize = 17;
  settings.LineNumbersVisible = true;
  settings.MarginPos = 60;
  settings.Styles[6].ForeColor = 0x112233;
  settings.AlternateStyles[6].ForeColor = 0xAA0000;
  settings.AlternateStyles[6].Italic = true;
  // The server view is already open and is reached by this call. The browser view is made below
  // without another call, so it has to pick the settings up by itself.
  ApplyEditorSettingsToViews();

  TBRCodeMemoSource browserSource;
  browserSource.SetCodeParser(CreateHighlightParser(THighlightLanguage::JavaScript));
  browserSource.SetText("var x = 1;\n");
  auto browser = std::make_unique<TBRCodeMemo>(nullptr, false);
  browser->SetSource(&browserSource);

  for (TBRCodeMemo *memo : {server.get(), browser.get()}) {
    SCOPED_TRACE(memo->IsServerView());
    EXPECT_EQ(memo->tabWidth(), 3);
    EXPECT_EQ(memo->indentationWidth(), 5);
    EXPECT_GT(memo->marginWidth(0), 0);
    EXPECT_EQ(memo->edgeColumn(), 60);
    ASSERT_NE(memo->lexer(), nullptr);
    EXPECT_EQ(memo->lexer()->font(6).pointSize(), 17);
    // The size is read from the control as well as from its lexer, as a changed lexer font has no
    // effect until it reaches Scintilla's own style.
    EXPECT_EQ(int(memo->SendScintilla(Sci::SCI_STYLEGETSIZE, 6)), 17);
  }
  // Colours are 0xRRGGBB: 0x112233 gives red 0x11, green 0x22, blue 0x33. The server view takes
  // Styles, the browser view AlternateStyles, for the same class 6.
  EXPECT_EQ(server->lexer()->color(6), QColor(0x11, 0x22, 0x33));
  EXPECT_FALSE(server->lexer()->font(6).italic());
  EXPECT_EQ(browser->lexer()->color(6), QColor(0xAA, 0, 0));
  EXPECT_TRUE(browser->lexer()->font(6).italic());
  EXPECT_EQ(plain.edgeColumn(), plainEdge);

  // Without syntax highlighting every class looks like plain text.
  settings.SyntaxPaint = false;
  ApplyEditorSettingsToViews();
  EXPECT_EQ(server->lexer()->color(6), server->lexer()->color(0));
  EXPECT_FALSE(server->lexer()->font(6).bold());
  // The views let go of their sources while all of them still exist.
  browser->DetachSource();
  server->DetachSource();
  plain.DetachSource();
}

} // namespace
} // namespace bravel::editor::gui
