// The repository against the committed multi-dialect project: the trip
// through a worker and back through the dispatcher, the wait's two ends,
// hostile sources and editor texts, and the dialect tables.
#include "editor/intellisense/IntellisenseRepository.h"

#include "editor/intellisense/EditedWork.h"
#include "editor/intellisense/DeclarationLinks.h"
#include "tools/complete/CompleteSession.h"

#include "compiler/build/CompletionBind.h"
#include "compiler/frontend/BravelSyntax.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace bravel;
using namespace bravel::editor::intellisense;
namespace fs = std::filesystem;

namespace {

const std::string ProjectFolder = std::string(BRAVEL_SOURCE_DIR) + "/tools/complete/tests/project";

class IntellisenseEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    foundation::RecordMainThread();
    compiler::frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
    compiler::model::StartSemanticMapCollector();
    foundation::SetMainWindowClosing(false);
    foundation::SetMainWindowHasHandle(true);
    foundation::SetMainWindowExists(true);
  }
  void TearDown() override { compiler::model::StopSemanticMapCollector(); }
};
::testing::Environment *const GEnvironment = ::testing::AddGlobalTestEnvironment(new IntellisenseEnvironment);

// A worker thread per request. It may be held back until released, and the
// user may "type" once the main thread has checked for keys a number of
// times.
class TThreadServices : public tools::complete::TSessionServices {
public:
  using TSessionServices::TSessionServices;
  ~TThreadServices() override { Finish(); }
  bool StartWork(const TIntellisenseWork &work) override {
    FBusy = true;
    FThread = std::thread([this, work] {
      if (Hold)
        FRelease.get_future().wait();
      if (BindText)
        RunEditedWork(work, &compiler::build::BindEditedUnit);
      else
        IntellisenseRepository().RunWork(work);
      FBusy = false;
    });
    return true;
  }
  bool WorkBusy() override { return FBusy; }
  bool KeyWaiting() override { return KeyAfter >= 0 && FKeyChecks++ >= KeyAfter; }
  void ServeActions() override {
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(1));
    if (foundation::MainDispatcher().ProcessMessages(foundation::MainThreadActionMessage,
                                                     foundation::MainThreadActionMessage))
      ++Served;
  }
  // Lets a held worker go and serves its action until it ends.
  void Finish() {
    if (!FThread.joinable())
      return;
    if (Hold && !FReleased) {
      FReleased = true;
      FRelease.set_value();
    }
    while (FBusy)
      ServeActions();
    FThread.join();
  }

  bool Hold = false;
  // The worker binds the request's text first, as the program's does.
  bool BindText = false;
  int KeyAfter = -1;
  int Served = 0;

private:
  std::thread FThread;
  std::atomic<bool> FBusy{false};
  std::promise<void> FRelease;
  bool FReleased = false;
  int FKeyChecks = 0;
};

class IntellisenseRepositoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    FSession = std::make_unique<tools::complete::TCompleteSession>(ProjectFolder,
                                                                   std::vector<std::string>{"Geometry"});
    FServices = std::make_unique<TThreadServices>(&FSession->Map());
    IntellisenseRepository().SetServices(FServices.get());
    IntellisenseRepository().SetWaitLimit(60000);
  }
  void TearDown() override {
    FServices->Finish();
    IntellisenseRepository().SetServices(nullptr);
    FServices.reset();
    FSession.reset();
  }

  // A member list after "Shape." in Geometry's procedure Test.
  bool MemberList(TIntellisensePopup &popup) {
    FEditor = std::make_unique<TTextIntellisenseEditor>(
        TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(ProjectFolder + "/Geometry.pas")),
        LanguagePascal, TTextPosition{8, 28});
    popup.Item = &FUnit;
    popup.StartPos = {8, 28};
    return IntellisenseRepository().Request(LanguagePascal, popup, true, TIntellisenseKind::MemberList, FEditor.get(),
                                            "UTF-8");
  }

  std::string FUnit = "Geometry";
  std::unique_ptr<tools::complete::TCompleteSession> FSession;
  std::unique_ptr<TThreadServices> FServices;
  std::unique_ptr<TTextIntellisenseEditor> FEditor;
};

const std::vector<std::string> ShapeMembers{"Area", "Caption", "ClassName", "Color", "Create", "Destroy", "Free"};

// The worker finds the entity and hands the filling to the main thread,
// which runs it from inside its wait.
TEST_F(IntellisenseRepositoryTest, WorkerAnswersThroughTheMainThreadsDispatcher) {
  TIntellisensePopup popup;
  ASSERT_TRUE(MemberList(popup));
  EXPECT_TRUE(popup.Answered);
  EXPECT_GE(FServices->Served, 1);
  EXPECT_EQ(popup.Items, ShapeMembers);
  EXPECT_EQ(popup.Reason, uint8_t(TIntellisenseKind::MemberList));
  EXPECT_EQ(popup.Context, "TShape");
}

// A key typed while the worker runs, or the time limit, ends the wait; the
// list then comes from the code model at once, and the worker's late answer
// leaves the popup alone.
TEST_F(IntellisenseRepositoryTest, KeyOrTimeLimitEndsTheWait) {
  struct TCase {
    const char *Name;
    int KeyAfter;
    uint32_t Limit;
  };
  for (const TCase &row : {TCase{"key", 0, 60000}, TCase{"time limit", -1, 0}}) {
    SCOPED_TRACE(row.Name);
    TearDown();
    SetUp();
    FServices->Hold = true;
    FServices->KeyAfter = row.KeyAfter;
    IntellisenseRepository().SetWaitLimit(row.Limit);
    TIntellisensePopup popup;
    ASSERT_TRUE(MemberList(popup));
    EXPECT_EQ(FServices->Served, 0);
    EXPECT_EQ(popup.Items, ShapeMembers);
    FServices->Finish();
    EXPECT_EQ(popup.Items, ShapeMembers);
  }
}

// The repository reads the primary: another thread holding the lock of all
// semantic maps (a commit in progress) does not make the editor wait.
TEST_F(IntellisenseRepositoryTest, ReadsNeverWaitOnTheSemanticMapLock) {
  std::promise<void> locked, release;
  std::thread holder([&] {
    compiler::model::LockSemanticMaps();
    locked.set_value();
    release.get_future().wait();
    compiler::model::UnlockSemanticMaps();
  });
  locked.get_future().wait();
  FEditor = std::make_unique<TTextIntellisenseEditor>(
      TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(ProjectFolder + "/Geometry.pas")),
      LanguagePascal, TTextPosition{14, 27});
  TIntellisensePopup popup;
  popup.Item = &FUnit;
  popup.StartPos = {14, 27};
  const bool shown = IntellisenseRepository().Request(LanguagePascal, popup, true, TIntellisenseKind::DeclarationHint,
                                                      FEditor.get(), "UTF-8");
  release.set_value();
  holder.join();
  ASSERT_TRUE(shown);
  EXPECT_EQ(popup.Items,
            std::vector<std::string>{"Function \\b Sum\\b0 (Value: Integer): Integer\r\n \r\nAdds one to a value."});
}

// The worker binds the text as typed before it answers: a variable declared
// and never bound is listed, and so are the members of its type after a
// dot. Where a word is being typed, the words the parser expects there come
// with the names ("End" first among them in Pascal), or alone where only
// fixed words may stand. The model as bound before is left as it was.
TEST_F(IntellisenseRepositoryTest, ListsComeFromTheTextAsTyped) {
  FServices->BindText = true;
  auto contains = [](const std::vector<std::string> &items, const std::string &word) {
    return std::find(items.begin(), items.end(), word) != items.end();
  };
  struct TCase {
    const char *Name;
    const char *Line; // put after "begin" of procedure Test
    TIntellisenseKind Kind;
    int32_t Start, Caret;
    std::vector<std::string> Listed, NotListed;
  };
  for (const TCase &row : {
           TCase{"new variable", "  Fre", TIntellisenseKind::IdentifierList, 2, 5,
                 {"Fresh", "Total", "Shape", "End", "while", "if", "inherited"}, {}},
           TCase{"members of its type", "  Fresh.", TIntellisenseKind::MemberList, 8, 8,
                 {"Radius", "Area", "Draw"}, {"Fresh", "End", "while"}},
           TCase{"fixed words only", "  if Total > 0 th", TIntellisenseKind::IdentifierList, 15, 17,
                 {"then", "and", "div"}, {"Fresh", "Total", "End", "while"}},
       }) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> lines =
        TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(ProjectFolder + "/Geometry.pas"));
    ASSERT_EQ(lines.at(26), "begin");
    lines.insert(lines.begin() + 26, "  Fresh: TCircle;");
    lines.insert(lines.begin() + 28, row.Line);
    TTextIntellisenseEditor editor(lines, LanguagePascal, TTextPosition{row.Caret, 28});
    TIntellisensePopup popup;
    popup.Item = &FUnit;
    popup.StartPos = {row.Start, 28};
    const bool shown = IntellisenseRepository().Request(LanguagePascal, popup, true, row.Kind, &editor, "UTF-8");
    FServices->Finish();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(popup.Answered);
    for (const std::string &word : row.Listed)
      EXPECT_TRUE(contains(popup.Items, word)) << word;
    for (const std::string &word : row.NotListed)
      EXPECT_FALSE(contains(popup.Items, word)) << word;
    EXPECT_TRUE(std::is_sorted(popup.Items.begin(), popup.Items.end(), [](const std::string &a, const std::string &b) {
      return rtl::UpperCase(a) < rtl::UpperCase(b);
    }));
  }
  // The primary still holds the unit as the session bound it.
  TTextIntellisenseEditor saved(
      TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(ProjectFolder + "/Geometry.pas")),
      LanguagePascal, TTextPosition{4, 28});
  FServices->BindText = false;
  TIntellisensePopup popup;
  popup.Item = &FUnit;
  popup.StartPos = {2, 27};
  const bool shown =
      IntellisenseRepository().Request(LanguagePascal, popup, true, TIntellisenseKind::IdentifierList, &saved, "UTF-8");
  FServices->Finish();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(contains(popup.Items, "Total"));
  EXPECT_FALSE(contains(popup.Items, "Fresh"));
}

// No project, no item, no unit, kind 0, no entity: false and an empty popup.
TEST_F(IntellisenseRepositoryTest, FailedLookupsGiveFalseAndAnEmptyPopup) {
  TTextIntellisenseEditor editor({"x"}, LanguagePascal);
  std::string missing = "Missing";
  struct TCase {
    const char *Name;
    rtl::TObjectHandle Item;
    TIntellisenseKind Kind;
    bool Project;
  };
  for (const TCase &row : {TCase{"no project", &FUnit, TIntellisenseKind::IdentifierList, false},
                           TCase{"no item", nullptr, TIntellisenseKind::IdentifierList, true},
                           TCase{"kind 0", &FUnit, TIntellisenseKind::None, true},
                           TCase{"no unit", &missing, TIntellisenseKind::MemberList, true},
                           TCase{"no unit, hint", &missing, TIntellisenseKind::DeclarationHint, true},
                           TCase{"outside code", &FUnit, TIntellisenseKind::DeclarationHint, true}}) {
    SCOPED_TRACE(row.Name);
    TIntellisenseServices none;
    IntellisenseRepository().SetServices(row.Project ? static_cast<TIntellisenseServices *>(FServices.get()) : &none);
    TIntellisensePopup popup;
    popup.Item = row.Item;
    popup.StartPos = {0, 0};
    EXPECT_FALSE(IntellisenseRepository().Request(LanguagePascal, popup, true, row.Kind, &editor, ""));
    EXPECT_TRUE(popup.Items.empty());
  }
  IntellisenseRepository().SetServices(FServices.get());
}

// Find Declaration's targets: a field in the unit, a routine's declaration
// leads to its implementation, a class and a routine of a used unit, the
// used unit itself; an implementation header and a keyword lead nowhere.
TEST_F(IntellisenseRepositoryTest, DeclarationLinksReachOtherUnits) {
  TTextIntellisenseEditor editor(
      TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(ProjectFolder + "/Geometry.pas")),
      LanguagePascal);
  struct TCase {
    const char *Name;
    TTextPosition Position;
    bool Found;
    const char *Unit;
    int32_t Line; // -1: any line below MinLine
    int32_t MinLine;
  };
  for (const TCase &row : {TCase{"field", {11, 18}, true, "Geometry", 6, 0},
                           TCase{"method declaration", {14, 7}, true, "Geometry", 14, 0},
                           TCase{"class of a used unit", {18, 4}, true, "Shapes", 5, 0},
                           TCase{"routine of a used unit", {13, 27}, true, "Shapes", -1, 20},
                           TCase{"used unit", {5, 2}, true, "Shapes", 0, 0},
                           TCase{"implementation header", {18, 14}, false, "", 0, 0},
                           TCase{"keyword", {0, 17}, false, "", 0, 0}}) {
    SCOPED_TRACE(row.Name);
    TDeclarationPlace origin, target;
    const bool found = FindDeclarationLink(&FUnit, true, &editor, row.Position, origin, target);
    ASSERT_EQ(found, row.Found);
    if (!found)
      continue;
    EXPECT_EQ(origin.Unit, "Geometry");
    EXPECT_EQ(origin.Line, row.Position.Line);
    EXPECT_EQ(target.Unit, row.Unit);
    EXPECT_TRUE(target.ServerSide);
    if (row.Line >= 0)
      EXPECT_EQ(target.Line, row.Line);
    else
      EXPECT_GT(target.Line, row.MinLine);
  }
}

// Sources and editor texts that break the rules never crash a lookup:
// unterminated comments and strings, a 10,000-character line, invalid
// UTF-8, positions past the text.
TEST(IntellisenseHostileInput, LookupsNeverCrash) {
  const fs::path folder = fs::temp_directory_path() / ("intellisense_hostile_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const char *name : {"System.pas", "SystemHelperMethods.pas", "SystemConnectorsIBO.pas"})
    fs::copy_file(ProjectFolder + "/" + name, folder / name, fs::copy_options::overwrite_existing);
  const std::string longLine = "  X := " + std::string(10000, 'A') + ";";
  const std::vector<std::pair<std::string, std::string>> sources{
      {"Comment", "unit Comment;\ninterface\nimplementation\nprocedure P;\nbegin\n  { never closed\nend;\nend.\n"},
      {"Quote", "unit Quote;\ninterface\nimplementation\nprocedure P;\nvar X: String;\nbegin\n  X := 'open\nend;\nend.\n"},
      {"Long", "unit Long;\ninterface\nimplementation\nprocedure P;\nvar X: Integer;\nbegin\n" + longLine +
                   "\nend;\nend.\n"},
      {"Bytes", "unit Bytes;\ninterface\nimplementation\nprocedure P;\nvar X: String;\nbegin\n  X := '\xff\xfe\xc3';\n"
                "  X\xc3\x28.\nend;\nend.\n"},
  };
  std::vector<std::string> names;
  for (const auto &[name, text] : sources) {
    std::ofstream(folder / (name + ".pas"), std::ios::binary) << text;
    names.push_back(name);
  }
  {
    tools::complete::TCompleteSession session(folder.string(), names);
    IntellisenseRepository().SetServices(&session.Services());
    IntellisenseRepository().SetWaitLimit(0);
    for (const auto &[name, text] : sources) {
      TTextIntellisenseEditor editor(TTextIntellisenseEditor::SplitLines(text), LanguagePascal);
      for (int kind = 0; kind <= 7; ++kind)
        for (const TTextPosition position : {TTextPosition{0, 0}, TTextPosition{3, 6}, TTextPosition{9, 7},
                                             TTextPosition{5000, 6}, TTextPosition{10010, 6}, TTextPosition{70000, 80000},
                                             TTextPosition{-1, -1}}) {
          SCOPED_TRACE(name + " kind " + std::to_string(kind));
          TIntellisensePopup popup;
          popup.Item = &name;
          popup.StartPos = position;
          popup.HintIndex = 0;
          editor.SetCaret(position);
          IntellisenseRepository().Request(LanguagePascal, popup, true, TIntellisenseKind(kind), &editor, "");
          EXPECT_EQ(popup.Items.size(), popup.Images.size());
        }
    }
    IntellisenseRepository().SetServices(nullptr);
    IntellisenseRepository().SetWaitLimit(2000);
  }
  fs::remove_all(folder);
}

// Comments and strings of each dialect, closed or not, and brackets found
// only outside them.
TEST(TTextIntellisenseEditor, MasksCommentsAndStringsOfEachDialect) {
  struct TCase {
    int32_t Language;
    std::vector<std::string> Lines;
    TTextPosition Probe;
    bool Masked;
  };
  const TCase cases[] = {
      {LanguagePascal, {"a { b", "c } d"}, {0, 1}, true},
      {LanguagePascal, {"a { b", "c } d"}, {4, 1}, false},
      {LanguagePascal, {"a (* b *) c"}, {10, 0}, false},
      {LanguagePascal, {"x := 'it''s"}, {9, 0}, true},
      {LanguagePascal, {"x // y"}, {5, 0}, true},
      {LanguageBasic, {"x = 1 ' note"}, {9, 0}, true},
      {LanguageBasic, {"s = \"a"}, {5, 0}, true},
      {LanguageCSharp, {"a /* b", "c */ d"}, {0, 1}, true},
      {LanguageJava, {"s = \"a\\\"b\"; c"}, {11, 0}, false},
  };
  for (const TCase &row : cases) {
    SCOPED_TRACE(row.Lines.front());
    TTextIntellisenseEditor editor(row.Lines, row.Language);
    EXPECT_EQ(editor.IsCommentOrString(row.Probe), row.Masked);
  }
  TTextIntellisenseEditor editor({"F(A, '(', G[1]).X"}, LanguagePascal);
  TTextPosition open;
  ASSERT_TRUE(editor.MatchingBracket({14, 0}, open));
  EXPECT_EQ(open, (TTextPosition{1, 0}));
  ASSERT_TRUE(editor.UnmatchedOpenBracket({5, 0}, open));
  EXPECT_EQ(open, (TTextPosition{1, 0}));
  EXPECT_FALSE(editor.UnmatchedOpenBracket({17, 0}, open));
}

// Each dialect's own names for the base types: Int64 is no "ulong",
// ShortInt no "short", Real no "float", and Java gets none of C#'s names.
TEST(TIntellisenseRepository, DialectTypeNamesAreEachDialectsOwn) {
  struct TCase {
    const char *Type;
    const char *Basic;
    const char *CSharp;
    const char *Java;
  };
  const TCase cases[] = {
      {"Integer", "Integer", "int", "int"},       {"LONGINT", "Integer", "int", "int"},
      {"Int64", "Long", "long", "long"},          {"ShortInt", "SByte", "sbyte", "byte"},
      {"SmallInt", "Short", "short", "short"},    {"Cardinal", "UInteger", "uint", "long"},
      {"Word", "UShort", "ushort", "int"},        {"Real", "Double", "double", "double"},
      {"Single", "Single", "float", "float"},     {"Boolean", "Boolean", "bool", "boolean"},
      {"String", "String", "string", "String"},   {"Currency", "Decimal", "decimal", "double"},
      {"TShape", "TShape", "TShape", "TShape"},
  };
  for (const TCase &row : cases) {
    SCOPED_TRACE(row.Type);
    EXPECT_EQ(TIntellisenseRepository::DialectTypeName(row.Type, LanguagePascal), row.Type);
    EXPECT_EQ(TIntellisenseRepository::DialectTypeName(row.Type, LanguageBasic), row.Basic);
    EXPECT_EQ(TIntellisenseRepository::DialectTypeName(row.Type, LanguageCSharp), row.CSharp);
    EXPECT_EQ(TIntellisenseRepository::DialectTypeName(row.Type, LanguageJava), row.Java);
  }
}

TEST(TIntellisenseRepository, ImageIndexFollowsBaseAndVisibility) {
  struct TCase {
    int32_t Base, Visibility, Image;
  };
  const TCase cases[] = {{10, 3, 30}, {11, 2, 41}, {-7, 0, 23}, {8, 1, 18}, {3, 0, 33}, {13, 0, 13}, {4, 9, 4}};
  for (const TCase &row : cases)
    EXPECT_EQ(TIntellisenseRepository::ImageIndex(row.Base, row.Visibility), row.Image)
        << row.Base << "/" << row.Visibility;
}

} // namespace
