// The completion history: word and context limits, and the settings
// section it is kept in.
#include "editor/intellisense/IntellisenseHistory.h"

#include "editor/intellisense/IntellisensePopup.h"

#include "foundation/XMLIniFile.h"

#include <gtest/gtest.h>

using namespace bravel;
using namespace bravel::editor::intellisense;

// Checks the completion history from recording to use. Choices are recorded under a context name,
// and the tests read back the word order, the use counts and the contexts that survive the limits.
// The same state then goes through a settings section into a second history, and finally decides
// which popup item is preselected. Each test builds its own history, so none depends on another.
TEST(TIntellisenseHistory, KeepsThirtyTwoWordsMostRecentFirst) {
  TIntellisenseHistory history;
  for (int i = 0; i < 33; ++i)
    history.RecordChoice("Unit1", "Word" + std::to_string(i));
  const std::vector<std::string> *words = history.GetWords("UNIT1");
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(words->size(), 32u);
  EXPECT_EQ(words->front(), "Word32");
  // Word0 to Word32 are 33 words, so the last one pushed out Word0, the oldest.
  EXPECT_EQ(words->back(), "Word1");
  // The first word chosen again: order unchanged, one more use.
  history.RecordChoice("Unit1", "word32");
  EXPECT_EQ(history.GetWords("Unit1")->front(), "Word32");
  // The count is of choices, not of words kept: 33 in the loop and one repeat, with the dropped
  // Word0 still included.
  EXPECT_EQ(history.UseCount("Unit1"), 34);
  // A later word moves to the front, without a duplicate.
  history.RecordChoice("Unit1", "Word5");
  EXPECT_EQ(history.GetWords("Unit1")->front(), "Word5");
  EXPECT_EQ(history.GetWords("Unit1")->size(), 32u);
  EXPECT_EQ(history.GetWords("Other"), nullptr);
}

TEST(TIntellisenseHistory, NinthContextDropsTheThreeLeastUsed) {
  TIntellisenseHistory history;
  // C0 is used once, C1 twice and so on up to C7 with eight uses, so C0, C1 and C2 are the ones to
  // go.
  for (int i = 0; i < 8; ++i)
    for (int use = 0; use <= i; ++use)
      history.RecordChoice("C" + std::to_string(i), "W");
  history.RecordChoice("New", "W");
  EXPECT_EQ(history.ContextNames(), (std::vector<std::string>{"C3", "C4", "C5", "C6", "C7", "New"}));
}

TEST(TIntellisenseHistory, SettingsRoundTripResetsUseCounts) {
  foundation::TXMLIniFile file("", "Bravel");
  TIntellisenseHistory history;
  history.RecordChoice("Shapes.TShape", "Area");
  history.RecordChoice("Shapes.TShape", "Paint");
  history.RecordChoice("Geometry", "Sum");
  history.SaveToConfig(file, "Intellisense");
  EXPECT_EQ(file.ReadInteger("Intellisense", "Count", -1), 2);
  // Geometry was recorded second but is written first, because contexts are kept in name order.
  EXPECT_EQ(file.ReadString("Intellisense", "Context0", ""), "Geometry");

  TIntellisenseHistory restarted;
  restarted.LoadFromConfig(file, "Intellisense");
  EXPECT_EQ(restarted.ContextNames(), history.ContextNames());
  EXPECT_EQ(*restarted.GetWords("Shapes.TShape"), (std::vector<std::string>{"Paint", "Area"}));
  EXPECT_EQ(restarted.UseCount("Shapes.TShape"), 0);
}

// An empty context key ends the loading, whatever "Count" says.
TEST(TIntellisenseHistory, EmptyContextKeyEndsTheLoad) {
  foundation::TXMLIniFile file("", "Bravel");
  file.WriteInteger("Intellisense", "Count", 4);
  file.WriteString("Intellisense", "Context0", "A");
  file.WriteString("Intellisense", "Context1", "B");
  file.WriteString("Intellisense", "Context2", "");
  file.WriteString("Intellisense", "Context3", "D");
  // The chosen word is the key in the context's own section, and its value stays empty.
  file.WriteString("Intellisense.Context1", "Word", "");
  TIntellisenseHistory history;
  history.RecordChoice("Old", "X");
  history.LoadFromConfig(file, "Intellisense");
  // Loading replaces what was there, so Old is gone; D is never reached behind the empty Context2.
  EXPECT_EQ(history.ContextNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(*history.GetWords("B"), std::vector<std::string>{"Word"});
  // A context without a word section still loads, with an empty list rather than nil.
  EXPECT_TRUE(history.GetWords("A")->empty());
}

// The typed text itself when it is an item, else the most recent matching
// word of the list's context that the list holds.
TEST(TIntellisenseHistory, PreselectsTheMostRecentMatchingWord) {
  TIntellisenseHistory history;
  history.RecordChoice("TShape", "Caption");
  history.RecordChoice("TShape", "Gone");
  history.RecordChoice("TShape", "Color");
  TIntellisensePopup popup;
  popup.Context = "TShape";
  for (const char *item : {"Area", "Caption", "Color", "Create"})
    popup.AddItem(item, 40);
  // The words, newest first, are Color, Gone, Caption. "create" is itself item 3, whatever its
  // case; "C" gives Color at 2; "G" matches only Gone, which the list lacks; empty text matches
  // the newest word, Color.
  const std::pair<const char *, int32_t> cases[] = {
      {"create", 3}, {"C", 2}, {"ca", 1}, {"G", -1}, {"x", -1}, {"", 2},
  };
  for (const auto &[typed, index] : cases)
    EXPECT_EQ(PreselectedItem(popup, typed, history), index) << typed;
  popup.Context = "Other";
  EXPECT_EQ(PreselectedItem(popup, "C", history), -1);
}
