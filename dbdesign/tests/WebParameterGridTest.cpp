// The parameter grids: names checked and generated, new rows' types and
// directions, built-in rows kept, rows deleted and dragged, the code
// designer told of parameter fields, the parameters dialog's order.
#include "dbdesign/WebParameterGrid.h"

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

using foundation::TWebParameter;
using foundation::TWebParameterList;

// Each callback leaves a trace that a test can compare: messages go into one list per kind, field
// changes into Code as one text each, in call order. Yes is the answer given to every question
// until a test changes it.
class TRecordingHost : public TWebActionParameterGridHost {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }
  bool ConfirmYesNo(const std::string &text) override {
    Questions.push_back(text);
    return Yes;
  }
  void SetFrameModified() override { ++Modified; }
  void AddParameterField(const std::string &name, const std::string &type) override {
    Code.push_back("add " + name + ":" + type);
  }
  void RemoveParameterField(const std::string &name, const std::string &type) override {
    Code.push_back("remove " + name + ":" + type);
  }
  void ChangeParameterField(const std::string &oldName, const std::string &oldType, const std::string &newType,
                            const std::string &newName) override {
    // The signature puts newType before newName; the text turns them round, so that both halves
    // read name:type, as in "change Times:Integer Times:TDateTime".
    Code.push_back("change " + oldName + ":" + oldType + " " + newName + ":" + newType);
  }
  std::vector<std::string> Errors, Informations, Questions, Code;
  bool Yes = true;
  int Modified = 0;
};

// Types a cell's text through the grid's editor, as a user does.
bool Type(TDesignGrid &grid, int col, int row, const std::string &text) {
  grid.MoveCurrentCellTo(col, row, true);
  // False has two causes: the cell did not open for editing, or the text was refused at the end of
  // the edit. Tests that expect a refusal therefore also check that the editor is still open.
  if (!grid.IsEditingCell(col, row))
    return false;
  grid.CellEditor->SetEditorState(text, int(text.size()), 0);
  return grid.CellEditor->EndEdit(true, false);
}

// Joins columns 1 to 5 with slashes, so that one comparison covers the whole row: a row without a
// parameter reads "////", a new one "Count//Integer/In/", with columns 2 and 5 empty.
std::string Row(const TWebParameterGrid &grid, int row) {
  std::string text;
  for (int col = 1; col <= 5; ++col)
    text += (col > 1 ? "/" : "") + grid.GetCellText(col, row);
  return text;
}

std::unique_ptr<TWebParameter> Parameter(const std::string &name, uint8_t kind) {
  auto parameter = std::make_unique<TWebParameter>();
  parameter->SetName(name);
  parameter->SetParamKind(kind);
  return parameter;
}

TEST(WebParameterGrid, NamesAreCheckedAgainstTheLanguageAndTheOtherRows) {
  TRecordingHost host;
  TWebParameterGrid grid(host);
  // Row 1 holds the accepted name that the first two cases, typed into row 2, collide with: one
  // differs by a space for the underscore, the other only in case, and each has its own message.
  ASSERT_TRUE(Type(grid, 1, 1, "Customer_ID"));
  struct TCase {
    const char *Name;
    const char *Error;
  } cases[] = {
      {"Customer ID", "The name \"Customer ID\" is too similar to the existing parameter \"Customer_ID\".\r\n"
                      "Please choose another name."},
      {"customer_id", "There is already a parameter named \"customer_id\".\r\nPlease choose another name."},
      // The language's own message (the compiler's front end words it).
      {"system", nullptr},
      {"9lives", nullptr},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    host.Errors.clear();
    EXPECT_FALSE(Type(grid, 1, 2, c.Name));
    // The editor stays open on the refused text.
    EXPECT_TRUE(grid.IsEditingCell(1, 2));
    ASSERT_EQ(host.Errors.size(), 1u);
    // A case without a text only requires that exactly one error was shown, since the wording
    // comes from elsewhere.
    if (c.Error) {
      EXPECT_EQ(host.Errors[0], c.Error);
    }
    // The refusal left the editor open. This edit is ended with true as the second argument, where
    // Type passes false, before the next case types into the same cell.
    grid.CellEditor->EndEdit(true, true);
  }
  host.Errors.clear();
  // The counterpart to the refusals: sharing only the beginning "Customer_" with row 1 is no
  // collision.
  EXPECT_TRUE(Type(grid, 1, 2, "Customer_Name"));
  EXPECT_TRUE(host.Errors.empty());
}

TEST(WebParameterGrid, NewRowsGetTheLanguagesIntegerAndInAndEmptyNamesDropTheParameter) {
  for (const auto &[language, type] : std::vector<std::pair<uint8_t, std::string>>{
           {plPascal, "Integer"}, {plBasic, "Integer"}, {plCSharp, "int"}, {plJava, "int"}}) {
    SCOPED_TRACE(type);
    TRecordingHost host;
    TWebParameterGrid grid(host);
    // Set before the first name is typed, because the type a new row gets depends on the language:
    // "Integer" for two of them, "int" for the other two.
    grid.Language = language;
    ASSERT_TRUE(Type(grid, 1, 1, "Count"));
    EXPECT_EQ(Row(grid, 1), "Count//" + type + "/In/");
    ASSERT_NE(grid.ParameterAt(1), nullptr);
    EXPECT_EQ(grid.ParameterAt(1)->DataType(), type);
    EXPECT_EQ(grid.ParameterAt(1)->ParamKind(), foundation::wpkMethod);
    // An empty name is an accepted edit, not an error: Type returns true and the row loses its
    // parameter together with its type and direction.
    ASSERT_TRUE(Type(grid, 1, 1, ""));
    EXPECT_EQ(grid.ParameterAt(1), nullptr);
    EXPECT_EQ(Row(grid, 1), "////");
  }
}

TEST(WebParameterGrid, GeneratedNamesTakeTheFirstFreeNumber) {
  TRecordingHost host;
  TWebParameterGrid grid(host);
  // The call only proposes a name and adds no row: "Param1" can still be typed into row 1
  // afterwards without a collision.
  EXPECT_EQ(grid.AutoGenerateParameter(), "Param1");
  ASSERT_TRUE(Type(grid, 1, 1, "Param1"));
  ASSERT_TRUE(Type(grid, 1, 2, "Param2"));
  EXPECT_EQ(grid.AutoGenerateParameter(), "Param3");
  // Emptying row 1 frees number 1 while Param2 stays in row 2, so the next name is the lowest gap,
  // Param1, and not one past the highest number or the count.
  ASSERT_TRUE(Type(grid, 1, 1, ""));
  EXPECT_EQ(grid.AutoGenerateParameter(), "Param1");
  EXPECT_EQ(grid.GetProperty_RowIndex("FirstRow"), 1);
  try {
    grid.GetProperty_RowIndex("LastRow");
    // Reached only when the call did not throw; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), "Invalid row name \"LastRow\"");
  }
}

TEST(WebParameterGrid, TheDialogShowsBuiltInRowsFirstAndKeepsThemFromEditAndRemoval) {
  TRecordingHost host;
  TWebParameterGrid grid(host);
  // One bit per kind: with only the method bit set, B and C show up as built-in rows that refuse
  // editing and removal.
  grid.EditableKinds = foundation::WebParameterKindBit(foundation::wpkMethod);
  TWebParameterList list;
  list.Add(Parameter("A", foundation::wpkMethod));
  list.Add(Parameter("B", foundation::wpkDataSource));
  list.Add(Parameter("C", foundation::wpkQuery));
  // Kind 5 gets no row: row 4 stays empty after loading, and the stored list further down has no
  // "Other" either.
  list.Add(Parameter("Other", 5));
  LoadParameterList(grid, list);
  EXPECT_EQ(grid.GetCellText(1, 1), "B");
  EXPECT_EQ(grid.GetCellText(1, 2), "C");
  EXPECT_EQ(grid.GetCellText(1, 3), "A");
  EXPECT_EQ(grid.GetCellText(1, 4), "");
  EXPECT_FALSE(grid.CellEditor->CanEdit(1, 1));
  EXPECT_TRUE(grid.CellEditor->CanEdit(1, 3));
  // With false as the last argument the cell becomes current without the edit that Type asks for
  // with true; DeleteCurrentRow works on the current row.
  grid.MoveCurrentCellTo(1, 1, false);
  grid.DeleteCurrentRow();
  EXPECT_EQ(host.Informations, std::vector<std::string>{"System Parameters Cannot be removed."});
  EXPECT_EQ(grid.GetCellText(1, 1), "B");
  // The user's row goes; the rows below move up.
  ASSERT_TRUE(Type(grid, 1, 4, "D"));
  grid.MoveCurrentCellTo(1, 3, false);
  grid.DeleteCurrentRow();
  TWebParameterList stored;
  StoreParameterList(grid, stored);
  // B and C remain, A was deleted from row 3, and D moved up from row 4 into its place, which
  // gives three in row order.
  ASSERT_EQ(stored.Count(), 3);
  EXPECT_EQ(stored[0]->Name(), "B");
  EXPECT_EQ(stored[1]->Name(), "C");
  EXPECT_EQ(stored[2]->Name(), "D");
  // The caller's list is another: untouched.
  EXPECT_EQ(list.Count(), 4);
}

TEST(WebActionParameterGrid, TheCodeDesignerFollowsEveryParameterFieldAndRemovalIsAsked) {
  TRecordingHost host;
  TWebActionParameterGrid grid(host);
  TWebParameterList list;
  list.Add(Parameter("Name", foundation::wpkMethod));
  list[0]->SetDataType("String");
  grid.LoadGrid(list, true);
  EXPECT_EQ(grid.CurrentCol, 1);
  EXPECT_EQ(grid.CurrentRow, 1);
  // Loading reports nothing to the code designer; only edits made afterwards do.
  EXPECT_TRUE(host.Code.empty());
  ASSERT_TRUE(Type(grid, 1, 2, "Times"));
  ASSERT_TRUE(Type(grid, 3, 2, "TDateTime"));
  ASSERT_TRUE(Type(grid, 1, 1, "FullName"));
  // Each change carries the full old and new pair, even where one half is the same: the type edit
  // repeats the name Times, the rename repeats the type String.
  EXPECT_EQ(host.Code, (std::vector<std::string>{"add Times:Integer", "change Times:Integer Times:TDateTime",
                                                 "change Name:String FullName:String"}));
  host.Code.clear();
  host.Yes = false;
  grid.MoveCurrentCellTo(1, 1, false);
  grid.DeleteCurrentRow();
  EXPECT_EQ(host.Questions.back(), "Do you want to delete the parameter \"FullName\"?");
  EXPECT_NE(grid.ParameterAt(1), nullptr);
  host.Yes = true;
  // The refused deletion left the cell current, so the second attempt needs no move. The single
  // "remove" entry below shows that the refusal reported nothing.
  grid.DeleteCurrentRow();
  EXPECT_EQ(grid.ParameterAt(1), nullptr);
  EXPECT_EQ(host.Code, std::vector<std::string>{"remove FullName:String"});
  // A drag past the last parameter row lands on it.
  ASSERT_TRUE(Type(grid, 1, 1, "A"));
  // Row 3 is now the last row with a parameter. A drag from the empty row 5 is refused; one from
  // row 1 to row 9 is allowed, with the destination brought back to 3.
  ASSERT_TRUE(Type(grid, 1, 3, "C"));
  int destination = 9;
  EXPECT_FALSE(grid.CheckRowDrag(5, destination));
  EXPECT_TRUE(grid.CheckRowDrag(1, destination));
  EXPECT_EQ(destination, 3);
  EXPECT_GT(host.Modified, 0);
}

} // namespace
} // namespace bravel::dbdesign
