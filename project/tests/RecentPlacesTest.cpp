// Where the user was in an item: recorded in the recent lists when it
// closes, given back when it opens again.
#include <map>

#include <gtest/gtest.h>

#include "project/tests/ProjectFixture.h"

namespace bravel::project::testing {
namespace {

class TRecentServices : public TRecordingProjectServices {
public:
  struct TAdded {
    std::string Name;
    int Kind;
    bool MustExist;
    int CodeLine, BrowserCodeLine;
    std::string FrameName;
    bool operator==(const TAdded &) const = default;
  };
  void AddRecent(const std::string &name, int kind, bool mustExist, const TRecentPlace &place) override {
    Added.push_back({name, kind, mustExist, place.CodeLine, place.BrowserCodeLine, place.FrameName});
  }
  bool TakeRecent(const std::string &name, TRecentPlace &place) override {
    const auto it = Places.find(name);
    if (it == Places.end())
      return false;
    place = it->second;
    Places.erase(it);
    return true;
  }
  std::vector<TAdded> Added;
  std::map<std::string, TRecentPlace> Places;
};

// A code frame with a caret.
class TCaretFrame : public TTestFrame {
public:
  explicit TCaretFrame(std::string name) : TTestFrame(std::move(name), [] { return true; }) {}
  int CaretLine() const override { return Line; }
  void GotoLine(int line) override {
    if (line >= 0)
      Line = line;
  }
  int Line = -1;
};

class TCodeItem : public TTestItem {
public:
  using TTestItem::TTestItem;
  void CreateEditor(component::TComponent *) override {
    auto editor = std::make_unique<TTestEditor>(*this);
    editor->AddFrame(std::make_unique<TCaretFrame>("Code")).Visible = true;
    editor->AddFrame(std::make_unique<TTestFrame>("Design", [] { return true; }));
    Editor = std::move(editor);
  }
  TCaretFrame &Code() { return static_cast<TCaretFrame &>(Editor->FrameByName("Code")); }
};

class RecentPlacesTest : public ProjectFixture {
protected:
  TCodeItem &CodeItem(const std::string &name) {
    return static_cast<TCodeItem &>(Project->AddItem(std::make_unique<TCodeItem>(Project.get(), name, ikModule)));
  }
  TRecentServices Recent;
};

TEST_F(RecentPlacesTest, AClosedItemLeavesItsCaretAndFrameAndOpensThereAgain) {
  TCodeItem &item = CodeItem("Util");
  item.Open(false, 0);
  item.Code().Line = 7;
  item.Close(true);
  ASSERT_EQ(Recent.Added.size(), 1u);
  EXPECT_EQ(Recent.Added[0], (TRecentServices::TAdded{"Util", ikModule, false, 7, -1, "Code"}));

  // Opened again: the frame it names shows, the caret goes to its line.
  Recent.Places["Util"] = {3, -1, "Design"};
  item.Open(false, 0);
  EXPECT_TRUE(Recent.Places.empty());
  ASSERT_NE(item.Editor->VisibleFrame(), nullptr);
  EXPECT_EQ(item.Editor->VisibleFrame()->Name, "Design");
  EXPECT_EQ(item.Code().Line, 3);
  item.Close(true);

  // The debugger's opens keep the caret where it is.
  Recent.Places["Util"] = {5, -1, "Code"};
  Manager.RestoreCodePositions = false;
  item.Open(false, 0);
  EXPECT_EQ(item.Code().Line, -1);
  Manager.RestoreCodePositions = true;
  item.Close(true);
}

TEST_F(RecentPlacesTest, HiddenOpensAndDiscardedNewItemsLeaveTheListsAlone) {
  TCodeItem &item = CodeItem("Util");
  Recent.Places["Util"] = {3, -1, "Code"};
  item.Open(true, ooFullEditor);
  EXPECT_EQ(Recent.Places.count("Util"), 1u) << "a hidden open takes nothing";
  item.Close(true);
  EXPECT_TRUE(Recent.Added.empty()) << "nor does its close record";
  // Opened by the desktop (hidden, to be recorded) it is recorded.
  item.Open(true, ooShowTab | ooRecentFile);
  item.Close(true);
  EXPECT_EQ(Recent.Added.size(), 1u);

  // A new item that goes unsaved is not remembered; its entry is dropped.
  TCodeItem &fresh = CodeItem("Fresh");
  fresh.SetUnsaved(true);
  Recent.Places["Fresh"] = {9, -1, "Design"};
  fresh.Open(false, 0);
  EXPECT_EQ(Recent.Places.count("Fresh"), 0u);
  EXPECT_EQ(fresh.Editor->VisibleFrame()->Name, "Code");
  EXPECT_EQ(fresh.Code().Line, -1);
  Recent.Added.clear();
  fresh.Close(true);
  EXPECT_TRUE(Recent.Added.empty());
}

} // namespace
} // namespace bravel::project::testing
