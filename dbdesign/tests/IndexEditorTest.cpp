// The index editor's working copies: nothing reaches the table before OK,
// an index keeps at least one field, a field is listed once, and moves at
// the ends change nothing.
#include "dbdesign/IndexEditor.h"

#include <gtest/gtest.h>

#include "database/Definitions.h"
#include "dbdesign/Messages.h"

namespace bravel::dbdesign {
namespace {

using database::TDBFieldDefinition;
using database::TDBIndexDefinition;

// The fixture gives each test a table T with fields A, B and C and one index, T_A, over A alone,
// so the positions 0, 1 and 2 passed to the editor stand for A, B and C.
class IndexEditor : public ::testing::Test {
protected:
  void SetUp() override {
    // Constructing a field with the table already enters it in Table.Fields, which the index below
    // reads. The index has no such effect and is pushed into Indexes by hand.
    for (const char *name : {"A", "B", "C"})
      (new TDBFieldDefinition(&Table, nullptr))->Name = name;
    auto *index = new TDBIndexDefinition(&Table);
    index->Name = "T_A";
    index->Fields = {Table.Fields[0]};
    Table.Indexes.push_back(index);
  }
  std::vector<std::string> FieldNames(const TIndexEditor &editor) {
    std::vector<std::string> names;
    for (TDBFieldDefinition *field : editor.Fields)
      names.push_back(field->Name);
    return names;
  }

  database::TDBTableDefinition Table{nullptr, "T"};
};

TEST_F(IndexEditor, WorksOnCopiesUntilOK) {
  {
    // This editor is destroyed without Apply, so the deletion and the new index must vanish with
    // it. Deleting one and adding one leaves a single name in its working list.
    TIndexEditor editor(Table);
    editor.DeleteIndex();
    editor.NewIndex();
    EXPECT_EQ(editor.IndexNames().size(), 1u);
  }
  ASSERT_EQ(Table.Indexes.size(), 1u);
  EXPECT_EQ(Table.Indexes[0]->Name, "T_A");

  TIndexEditor editor(Table);
  editor.Name = "T_AB";
  // The argument is a position in the table's field list, so 1 adds B behind the A that the index
  // already has.
  editor.AddField(1);
  editor.Ascending = false;
  editor.Apply();
  ASSERT_EQ(Table.Indexes.size(), 1u);
  EXPECT_EQ(Table.Indexes[0]->Name, "T_AB");
  EXPECT_FALSE(Table.Indexes[0]->Ascending);
  EXPECT_EQ(Table.Indexes[0]->Fields, (std::vector<TDBFieldDefinition *>{Table.Fields[0], Table.Fields[1]}));
}

TEST_F(IndexEditor, KeepsOneFieldAndListsAFieldOnce) {
  TIndexEditor editor(Table);
  std::vector<std::string> informations;
  editor.ShowInformation = [&](const std::string &text) { informations.push_back(text); };
  // T_A covers only A, so the removal is refused: the message is reported through ShowInformation
  // and the list stays as it was.
  editor.RemoveField(0);
  EXPECT_EQ(informations, std::vector<std::string>{msg::IndexNeedsAField});
  EXPECT_EQ(FieldNames(editor), std::vector<std::string>{"A"});

  // Position 2 appends C. Position 0 is A, which is listed already, so nothing is appended and the
  // selection is on A's entry, 0.
  editor.AddField(2);
  editor.AddField(0);
  EXPECT_EQ(FieldNames(editor), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(editor.SelectedField, 0);
  editor.Promote(0);
  editor.Demote(1);
  EXPECT_EQ(FieldNames(editor), (std::vector<std::string>{"A", "C"}));
  // C moves up from 1 to 0 and the selection goes with it.
  editor.Promote(1);
  EXPECT_EQ(FieldNames(editor), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(editor.SelectedField, 0);
}

} // namespace
} // namespace bravel::dbdesign
