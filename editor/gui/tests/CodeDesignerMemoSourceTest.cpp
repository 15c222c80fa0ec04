/*
 * Runs a code designer against a real editor control and checks the text, the caret and the undo
 * stack after its edits. The designer works on a TCodeDesignerMemoSource, which passes line
 * operations on to a TBRMemoSource shown in a TBRMemo. The view has to be attached and set as main
 * view, and the designer given its root name and lines, before the first operation.
 */
#include "editor/CodeDesigner.h"
#include "editor/gui/CodeDesignerMemoSource.h"
#include "editor/gui/Memo.h"

#include <gtest/gtest.h>

using namespace bravel::editor;
using namespace bravel::editor::gui;

namespace {

const char *PascalUnit = "unit Form1;\n\ninterface\n\ntype\n  TForm1 = class(TWebForm)\n    Button1 : TWebButton;\n"
                         "  PRIVATE\n  end;\n\nimplementation\n\nend.\n";

} // namespace

// The editor control under the code designer: each operation is one undo
// step, the user's caret stays on its text, and an unchanged line is no
// step at all.
TEST(TCodeDesignerMemoSource, OperationIsOneUndoStepAndTheCaretStaysOnItsText) {
  TBRMemoSource source;
  source.SetText(PascalUnit);
  TBRMemo view;
  view.SetSource(&source);
  source.SetMainView(&view);
  TCodeDesignerMemoSource lines(source);
  auto designer = CreateCodeDesigner(0, ikForm);
  designer->SetRootName("TForm1");
  designer->SetBrowserLines(&lines);

  designer->Browser().ReplaceLine(0, "unit Form1;");
  EXPECT_FALSE(view.isUndoAvailable()) << "an identical line is no edit";

  view.setCursorPosition(12, 2); // inside "end."
  designer->CreateMethod("Button1Click", nullptr, nullptr);
  designer->AddField("Edit1", "TWebEdit");
  const std::string edited = source.Text();
  EXPECT_NE(edited.find("Procedure TForm1.Button1Click;\nBegin\n\nEnd;\n\nend."), std::string::npos) << edited;
  int line = 0, index = 0;
  view.getCursorPosition(&line, &index);
  EXPECT_EQ(source.LineText(line), "end.");
  EXPECT_EQ(index, 2);

  ASSERT_TRUE(source.Undo());
  // Operations come back in reverse order: the first undo removes the field and keeps the method,
  // the second restores the starting text exactly.
  EXPECT_EQ(source.Text().find("Edit1"), std::string::npos);
  EXPECT_NE(source.Text().find("Button1Click"), std::string::npos) << "one undo takes back one operation";
  ASSERT_TRUE(source.Undo());
  EXPECT_EQ(source.Text(), PascalUnit);
  EXPECT_FALSE(view.isUndoAvailable());
}
