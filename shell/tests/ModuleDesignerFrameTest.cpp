// The code views of module editors: the stream they load and save, the
// modified mark, which views a module shows, and the highlighter chosen.
#include "shell/ModuleDesignerFrame.h"
#include "shell/ModuleEditor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/StorageRecord.h"
#include "editor/CodeDesignerBase.h"
#include "editor/HighlightParser.h"
#include "editor/gui/CodeMemo.h"
#include "editor/gui/Memo.h"
#include "foundation/BRClasses.h"
#include "foundation/FileUtils.h"
#include "foundation/ServiceRegistry.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "shell/Messages.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"

namespace bravel::shell {
namespace {

using editor::THighlightLanguage;

// Registers itself as the project services for as long as it lives and collects the errors that
// would be shown to the user. As the fixture's first member it is built before the project and
// destroyed after it.
class TErrors : public project::TProjectServices {
public:
  TErrors() { foundation::RegisterService<project::TProjectServices>(this); }
  ~TErrors() override { foundation::UnregisterService<project::TProjectServices>(); }
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

// A project on a folder store in a fresh temporary folder, whose modules
// are the environment's own.
class ModuleDesignerFrameTest : public ::testing::Test {
protected:
  // The order matters: the drivers have to be registered before a database is opened with their
  // ID, and "App.bvp" has to exist before the project is built on it. Clearing the registry first
  // removes drivers that an earlier test may have left.
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFileSystemDrivers();
    Folder = foundation::CreateUniqueTempFolder();
    std::ofstream(Folder + "App.bvp") << "";
    foundation::RegisterService<project::TProjectManager>(&Manager);
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, Folder + "App.bvp");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    Project = std::make_unique<project::TBRProject>("App", Folder + "App.bvp", Charset(), std::move(store));
    Manager.Project = Project.get();
  }
  // Goes backwards through SetUp(). The manager lets go of the project before it is destroyed, and
  // the project with its store is gone before its folder is deleted.
  void TearDown() override {
    Manager.Project = nullptr;
    Project.reset();
    foundation::UnregisterService<project::TProjectManager>();
    std::filesystem::remove_all(Folder);
    database::ClearDriverRegistry();
  }

  // A stored module: its "ModuleKind" field, language and server code.
  TBRModule &AddModule(const std::string &name, const std::string &moduleKind = "", int language = 0,
                       const std::string &serverCode = "") {
    // The project owns the item and hands back a reference to the base type. The cast holds
    // because the object passed in is a TBRModule.
    auto &module = static_cast<TBRModule &>(Project->AddItem(std::make_unique<TBRModule>(Project.get(), name)));
    EXPECT_TRUE(module.Data->CheckOut(true, true));
    module.Data->SetField(project::ifModuleKind, moduleKind);
    module.Data->SetCodeLanguage(language);
    if (!serverCode.empty())
      module.Data->GetEditStream(database::sdServerCode)->WriteBuffer(serverCode.data(), int32_t(serverCode.size()));
    // Checking in stores the fields and the code, and the load after it makes the item start from
    // what was stored. With no server code given, nothing is written to that stream.
    module.Data->CheckIn(false);
    module.Data->Load(false);
    return module;
  }
  // Reads a code stream back from the item's data and not from its editor, so a test sees what a
  // save wrote. The bytes come as stored, in the project's character set. The item is checked in
  // again before returning.
  std::string StoredCode(project::TBRProjectItem &item, int stream) {
    item.Data->Load(false);
    EXPECT_TRUE(item.Data->CheckOut(false, true));
    foundation::TBRMemoryStream bytes;
    item.Data->CopyStream(bytes, stream);
    item.Data->CheckIn(false);
    return std::string(bytes.Bytes());
  }
  // The cast is to a reference, so a frame of another type throws std::bad_cast instead of giving
  // a null pointer. The item needs an open editor.
  static TModuleDesignerFrame &CodeFrame(project::TBRProjectItem &item, const std::string &name = "Code") {
    return dynamic_cast<TModuleDesignerFrame &>(item.Editor->FrameByName(name));
  }

  // SetUp() calls this, not a constructor, so the answer of a derived fixture is already in force
  // when the project is built.
  virtual std::string Charset() const { return "utf-8"; }

  TErrors Services;
  project::TProjectManager Manager;
  std::string Folder;
  std::unique_ptr<project::TBRProject> Project;
};

TEST_F(ModuleDesignerFrameTest, LoadsTheServerCodeAndSavesTheEditedTextBack) {
  TBRModule &module = AddModule("Util", "Server", 0, "unit Util;\r\n\r\nend.");
  module.Open(true, project::ooShowTab);
  ASSERT_TRUE(module.HasEditor());
  TModuleDesignerFrame &frame = CodeFrame(module);
  EXPECT_EQ(VisibleCodeFrame(module), &frame);
  EXPECT_EQ(frame.Text(), "unit Util;\r\n\r\nend.");
  EXPECT_FALSE(frame.Modified) << "loading is no edit";
  EXPECT_FALSE(module.IsModified());

  // Typing into the view edits the source and marks the frame modified.
  QWidget window;
  QWidget *view = frame.CreateView(&window);
  EXPECT_EQ(frame.CreateView(&window), view) << "one view per frame";
  ASSERT_NE(frame.GetMemo(), nullptr);
  EXPECT_EQ(frame.GetMemo()->GetSource(), &frame.Source());
  frame.GetMemo()->setCursorPosition(1, 0);
  QTest::keyClicks(frame.GetMemo()->viewport(), "uses Sys;");
  EXPECT_TRUE(frame.Modified);
  EXPECT_GT(frame.ModifiedTime, 0);
  EXPECT_TRUE(module.IsModified());

  // The save writes the text, with a final line break dropped.
  frame.Source().InsertText(2, 4, "\n");
  // The insertion above put a line break after "end.", at column 4 of the last line. It is missing
  // from the stored text compared below, while the breaks between the lines remain.
  EXPECT_TRUE(module.Save());
  EXPECT_TRUE(Services.Errors.empty());
  EXPECT_FALSE(frame.Modified);
  EXPECT_FALSE(frame.Source().Modified());
  EXPECT_EQ(StoredCode(module, database::sdServerCode), "unit Util;\r\nuses Sys;\r\nend.");
  EXPECT_EQ(StoredCode(module, database::sdBrowserCode), "") << "the unchanged browser view writes nothing";

  // Opened again, the view holds what was saved.
  module.Close(false);
  // Closing dropped the old editor and its frame, so the frame has to be fetched again; the
  // earlier reference must not be used any more.
  module.Open(true, project::ooShowTab);
  EXPECT_EQ(CodeFrame(module).Text(), "unit Util;\r\nuses Sys;\r\nend.");
  EXPECT_FALSE(module.IsModified());
  module.Close(false);
}

// Records the frames of the modified events it gets.
class TModifiedRecorder : public TRobot {
public:
  explicit TModifiedRecorder(std::vector<void *> &seen) {
    On({rk::ItemModified}, [&seen](TRobotEvent &event) { seen.push_back(static_cast<TModifiedEvent &>(event).Frame); });
  }
  const char *Name() const override { return "TModifiedRecorder"; }
};

// A project whose text is stored in a one-byte character set.
class ModuleDesignerFrameLatinTest : public ModuleDesignerFrameTest {
protected:
  std::string Charset() const override { return "windows-1252"; }
};

TEST_F(ModuleDesignerFrameLatinTest, TheEditorHoldsUtf8AndTheStreamTheProjectsCharacterSet) {
  // The one byte E9 is "é" in windows-1252 and becomes the two bytes C3 A9 in the editor. Saving
  // goes the other way, so the inserted C3 BC is stored as FC.
  TBRModule &module = AddModule("Caf", "Server", 0, "// caf\xE9");
  module.Open(true, project::ooShowTab);
  TModuleDesignerFrame &frame = CodeFrame(module);
  EXPECT_EQ(frame.Text(), "// caf\xC3\xA9");
  // Column 8 is the end of the text in UTF-8 bytes: 6 for "// caf" and 2 for the "é".
  frame.Source().InsertText(0, 8, " \xC3\xBC");
  EXPECT_TRUE(module.Save());
  EXPECT_EQ(StoredCode(module, database::sdServerCode), "// caf\xE9 \xFC");
  module.Close(false);
}

TEST_F(ModuleDesignerFrameTest, AnEditTellsTheRobotsOfTheModifiedFrame) {
  // The recorder keeps a reference to this local list, so FreeRobotEventManager() is called before
  // the test returns and the list is gone.
  std::vector<void *> seen;
  new TModifiedRecorder(seen);
  // Sent before the module is opened, so the check that nothing was seen covers the loading too.
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::BroadcastOn, nullptr));
  TBRModule &module = AddModule("Util", "Server", 0, "unit Util;");
  module.Open(true, project::ooShowTab);
  TModuleDesignerFrame &frame = CodeFrame(module);
  EXPECT_TRUE(seen.empty()) << "loading sends nothing";
  frame.Source().InsertText(0, 0, "x");
  // One insertion gives exactly one event, and its frame is the one edited.
  EXPECT_EQ(seen, std::vector<void *>{&frame});
  module.Close(false);
  FreeRobotEventManager();
}

TEST_F(ModuleDesignerFrameTest, AModuleShowsTheViewsOfItsSides) {
  struct TCase {
    const char *ModuleKind;
    const char *Shown;
    bool Server, Browser;
  };
  // An empty kind counts as a server module. "dual" in lower case and "2" both mean both sides,
  // and then the browser view is the one shown.
  const TCase cases[] = {{"", "Code", true, false},
                         {"Server", "Code", true, false},
                         {"Browser", "BrowserCode", false, true},
                         {"dual", "BrowserCode", true, true},
                         {"2", "BrowserCode", true, true}};
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.ModuleKind);
    // The project lives through all the cases, so each case gets a module with a name of its own:
    // M0, M1 and so on.
    TBRModule &module = AddModule("M" + std::to_string(n++), c.ModuleKind);
    module.Open(true, project::ooShowTab);
    ASSERT_NE(VisibleCodeFrame(module), nullptr);
    EXPECT_EQ(VisibleCodeFrame(module)->Name, c.Shown);
    EXPECT_EQ(module.GetCategory(), "Module");
    EXPECT_EQ(CodeFrame(module, "Code").IsAvailable(), c.Server);
    EXPECT_EQ(CodeFrame(module, "BrowserCode").IsAvailable(), c.Browser);
    // The debug domain belongs to the view and not to the module's kind: both frames exist and
    // answer here even where one of them is not available.
    EXPECT_EQ(CodeFrame(module, "Code").GetDebugDomain(), 3);
    EXPECT_EQ(CodeFrame(module, "BrowserCode").GetDebugDomain(), 2);
    EXPECT_FALSE(module.Editor->HasFrame("DesignCode"));
    module.Close(false);
  }
}

TEST_F(ModuleDesignerFrameTest, TheHighlighterFollowsTheLanguageOrTheFileExtension) {
  struct TCase {
    int Language;
    const char *FileName;
    THighlightLanguage Expected;
  };
  // The file extension counts only for language 0, in any case of letters: "site.CSS" gives Css,
  // but language 1 with "site.css" stays Basic. A name without an extension, "notes", falls back
  // to the Pascal of language 0.
  const TCase cases[] = {{0, "", THighlightLanguage::Pascal},        {1, "", THighlightLanguage::Basic},
                         {2, "", THighlightLanguage::CSharp},        {3, "", THighlightLanguage::Java},
                         {0, "site.CSS", THighlightLanguage::Css},   {0, "app.js", THighlightLanguage::JavaScript},
                         {0, "page.htm", THighlightLanguage::Html},  {0, "data.xml", THighlightLanguage::Xml},
                         {0, "notes", THighlightLanguage::Pascal},   {1, "site.css", THighlightLanguage::Basic}};
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Language) + " " + c.FileName);
    TBRModule &module = AddModule("L" + std::to_string(n++), "Dual", c.Language);
    // Set before Open(), so that the name is there when the frames choose their parsers.
    module.Data->FileName = c.FileName;
    module.Open(true, project::ooShowTab);
    for (const char *view : {"Code", "BrowserCode"}) {
      TModuleDesignerFrame &frame = CodeFrame(module, view);
      ASSERT_NE(frame.Parser(), nullptr);
      EXPECT_EQ(frame.Parser()->Language(), c.Expected);
      // Only parsers of this class know about sides. For the others the cast gives null and the
      // check is skipped.
      if (auto *dialect = dynamic_cast<const editor::TBravelLanguageVisualParser *>(frame.Parser().get())) {
        EXPECT_EQ(dialect->ServerView(), frame.IsServerView());
      }
    }
    module.Close(false);
  }
}

// Has a template just for a server-side module in language 0, and an empty string for any other
// combination. The name of the module takes the place of %1.
std::string ModuleTemplate(int language, int kind, int side) {
  return language == 0 && kind == project::ikModule && side == project::ssServer ? "unit %1;\r\n\r\nend.\r\n" : "";
}

TEST_F(ModuleDesignerFrameTest, ANewModuleStartsWithItsTemplateAndAnEmptySavedOneStaysEmpty) {
  struct TModuleTemplates : project::TSourceTemplates {
    std::string SourceTemplate(int language, int kind, int side) override { return ModuleTemplate(language, kind, side); }
  } templates;
  // Declared after the templates object, so the registration ends before the object is destroyed.
  foundation::TScopedService<project::TSourceTemplates> registered(templates);
  TBRModule &module = AddModule("Fresh", "Server");
  // Marks the module as new, which is what makes Open() fill it from the template. "Fresh"
  // replaces %1, and the template's final line break is dropped.
  module.SetUnsaved(true);
  module.Open(true, project::ooShowTab);
  EXPECT_EQ(CodeFrame(module).Text(), "unit Fresh;\r\n\r\nend.");
  EXPECT_EQ(CodeFrame(module, "BrowserCode").Text(), "") << "a server module has no browser code";
  CodeFrame(module).Source().SetText("");
  // Marked by hand so that the save writes the emptied text. Opened again, the module is no longer
  // new, so its empty stream is kept and the template does not come back.
  CodeFrame(module).SetModified(true);
  EXPECT_TRUE(module.Save());
  module.Close(false);
  module.Open(true, project::ooShowTab);
  EXPECT_EQ(CodeFrame(module).Text(), "");
  module.Close(false);
}

const char *const ClassUnit = "unit Home;\r\n"            // 0
                              "interface\r\n"             // 1
                              "type\r\n"                  // 2
                              "  THome = class\r\n"       // 3
                              "    procedure Go;\r\n"     // 4
                              "    procedure Stop;\r\n"   // 5
                              "  end;\r\n"                // 6
                              "implementation\r\n"        // 7
                              "procedure THome.Go;\r\n"   // 8
                              "begin\r\n"                 // 9
                              "end;\r\n"                  // 10
                              "procedure THome.Stop;\r\n" // 11
                              "begin\r\n"                 // 12
                              "  Go;\r\n"                 // 13
                              "end;\r\n"                  // 14
                              "procedure Helper;\r\n"     // 15
                              "begin\r\n"                 // 16
                              "end;\r\n"                  // 17
                              "end.";

// Asks the editor component itself whether the line is displayed. The frame has a memo only after
// CreateView().
bool LineVisible(TModuleDesignerFrame &frame, int line) {
  return frame.GetMemo()->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
}

TEST_F(ModuleDesignerFrameTest, CollapsedRegionsAreKeptInTheItemAcrossSessions) {
  TBRModule &module = AddModule("Home", "Server", 0, ClassUnit);
  module.Open(true, project::ooShowTab);
  {
    // The window lives in this inner block, so the first session's view is gone before the module
    // is opened a second time.
    QWidget window;
    TModuleDesignerFrame &frame = CodeFrame(module);
    frame.CreateView(&window);
    // Each pair is the first and last line of a region, both included: the class, then Go, Stop
    // and Helper.
    EXPECT_EQ(frame.Outline().Regions, (std::vector<std::pair<int, int>>{{3, 6}, {8, 10}, {11, 14}, {15, 17}}));
    EXPECT_FALSE(frame.SetLineCollapsed(4, true)) << "no region starts there";
    EXPECT_TRUE(frame.SetLineCollapsed(11, true));
    EXPECT_FALSE(LineVisible(frame, 12));
    EXPECT_EQ(frame.CollapsedLines(), std::vector<int>{11});
    // Folding changes no text, so the frame is marked modified by hand to have the save write the
    // item.
    frame.SetModified(true);
    EXPECT_TRUE(module.Save());
    module.Close(false);
  }
  module.Open(true, project::ooShowTab);
  TModuleDesignerFrame &frame = CodeFrame(module);
  EXPECT_EQ(frame.CollapsedLines(), std::vector<int>{11}) << "waiting for a view";
  QWidget window;
  frame.CreateView(&window);
  EXPECT_EQ(frame.CollapsedLines(), std::vector<int>{11});
  EXPECT_FALSE(LineVisible(frame, 13));
  EXPECT_TRUE(LineVisible(frame, 9));
  // Unfolded and saved: the item keeps no collapsed lines.
  frame.SetLineCollapsed(11, false);
  frame.SetModified(true);
  EXPECT_TRUE(module.Save());
  module.Close(false);
  module.Open(true, project::ooShowTab);
  EXPECT_TRUE(CodeFrame(module).CollapsedLines().empty());
  module.Close(false);
}

TEST_F(ModuleDesignerFrameTest, DropDownsFollowTheCaretAndFillingThemNeverNavigates) {
  TBRModule &module = AddModule("Home", "Server", 0, ClassUnit);
  module.Open(true, project::ooShowTab);
  QWidget window;
  TModuleDesignerFrame &frame = CodeFrame(module);
  frame.CreateView(&window);
  TCodeEditorRibbonForm &ribbon = CodeEditorRibbon();
  QComboBox *classes = ribbon.ClassCombobox(), *methods = ribbon.MethodCombobox();
  struct TCase {
    int Line;
    const char *Class, *Method;
  };
  const TCase cases[] = {{13, "THome", "Stop"}, {4, "THome", ""}, {7, "", ""}, {16, "", "Helper"}, {9, "THome", "Go"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    frame.GetMemo()->setCursorPosition(c.Line, 1);
    frame.SyncDropDownsToCaret();
    EXPECT_EQ(classes->currentText().toStdString(), c.Class);
    EXPECT_EQ(methods->currentText().toStdString(), c.Method);
    // Filling a combo box changes its index just as a user's choice does. If that were taken for a
    // choice, the caret would jump to the first line of a routine.
    int line = 0, column = 0;
    frame.GetMemo()->getCursorPosition(&line, &column);
    EXPECT_EQ(line, c.Line) << "filling moved the caret";
  }
  // The last case left the caret in THome, so the list holds that class's two methods, Go and
  // Stop.
  EXPECT_EQ(methods->count(), 2);
  EXPECT_EQ(methods->itemText(0).toStdString(), "Go");

  // Choosing a method goes to its first line; with ShowMethodContentOnly
  // only its lines stay, and "Global" shows them all again.
  frame.DropDownChosen(false, 1);
  int line = 0, column = 0;
  frame.GetMemo()->getCursorPosition(&line, &column);
  EXPECT_EQ(line, 11);
  EXPECT_TRUE(LineVisible(frame, 0));
  SetShowMethodContentOnly(true);
  // The lists are filled again because the setting puts "Global" in front and moves each method
  // down by one: entry 1 was Stop and is now Go.
  frame.FillDropDowns();
  EXPECT_EQ(classes->itemText(0).toStdString(), "Global");
  frame.DropDownChosen(false, 1); // after "Global": Go
  EXPECT_FALSE(LineVisible(frame, 2)) << "the editor never hides the first line";
  EXPECT_TRUE(LineVisible(frame, 9));
  EXPECT_FALSE(LineVisible(frame, 11));
  frame.DropDownChosen(false, 0);
  EXPECT_TRUE(LineVisible(frame, 2));
  EXPECT_TRUE(LineVisible(frame, 15));
  // The setting is shared by all frames, so it is switched off again before other tests run.
  SetShowMethodContentOnly(false);
  module.Close(false);
  FreeCodeEditorRibbon();
}

// Records the frames of the caret events it gets.
class TCaretRecorder : public TRobot {
public:
  explicit TCaretRecorder(std::vector<void *> &seen) {
    On({rk::CodeEditorState},
       [&seen](TRobotEvent &event) { seen.push_back(static_cast<TCodeEditorStateChangeEvent &>(event).Frame); });
  }
  const char *Name() const override { return "TCaretRecorder"; }
};

TEST_F(ModuleDesignerFrameTest, ACaretMoveTellsTheRobotsAndFillingNeverRunsUnlocked) {
  std::vector<void *> seen;
  new TCaretRecorder(seen);
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::BroadcastOn, nullptr));
  TBRModule &module = AddModule("Home", "Server", 0, ClassUnit);
  module.Open(true, project::ooShowTab);
  QWidget window;
  TModuleDesignerFrame &frame = CodeFrame(module);
  frame.CreateView(&window);
  frame.GetCodeMemo()->setCursorPosition(13, 2);
  // Called directly, so the test does not depend on when the editor reports the move.
  frame.GetCodeMemo()->OnCaretMoved();
  EXPECT_EQ(seen, std::vector<void *>{&frame});

  // Every change the drop-downs report while the views fill them comes
  // under the lock, so none of them navigates.
  TCodeEditorRibbonForm &ribbon = CodeEditorRibbon();
  // Notes for each index change whether the ribbon was locked at that moment. The slots refer to
  // locals of this test, so the ribbon is freed before it ends.
  std::vector<bool> locked;
  for (QComboBox *combo : {ribbon.ClassCombobox(), ribbon.MethodCombobox()})
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&] { locked.push_back(ribbon.IsLocked()); });
  frame.FillDropDowns();
  frame.GetMemo()->setCursorPosition(9, 0);
  frame.SyncDropDownsToCaret();
  // Without this check the count of unlocked changes would also be 0 if no change had been
  // reported at all.
  ASSERT_FALSE(locked.empty());
  EXPECT_EQ(std::count(locked.begin(), locked.end(), false), 0);
  EXPECT_FALSE(ribbon.IsLocked());
  module.Close(false);
  FreeCodeEditorRibbon();
  FreeRobotEventManager();
}

TEST(TCodeEditorRibbon, TheHomeTabShowsItsGroupsByContext) {
  TRibbonManager manager;
  manager.RegisterRibbonFactory(CreateCodeEditorRibbonTabForm);
  // The form built here brings the "Home" tab to which the code editor's groups are added, so the
  // test needs no other part of the shell.
  manager.BuildRibbon([] {
    auto form = std::make_unique<TRibbonTabForm>();
    form->Name = "Common";
    form->Tabs.emplace_back();
    form->Tabs.back().Caption = "Home";
    return form;
  });
  // Joins the captions of the bars shown for a context, in their order. A context without bars
  // gives an empty string.
  auto captions = [&](const std::string &context) {
    std::string text;
    if (const std::vector<TRibbonToolbar *> *bars = manager.ContextBars(context))
      for (const TRibbonToolbar *bar : *bars)
        text += (text.empty() ? "" : ",") + bar->Caption;
    return text;
  };
  EXPECT_EQ(captions("Module"), "Find/Replace,Navigate,Tools");
  EXPECT_EQ(captions("QuerySQL"), "Find/Replace");
  EXPECT_EQ(captions("DBGSource"), "Find");
  TRibbonToolbar *tools = manager.FindBar("Bar_CodeEditor_HOME_ConvertLanguage");
  // Stops the test here if the bar is missing, before the pointer is used.
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->Items.at(0).Action, "ACT_ConvertToLanguage");
  FreeCodeEditorRibbon();
}

TEST_F(ModuleDesignerFrameTest, RoutineKeysAndFindDeclarationStayInTheText) {
  TBRModule &module = AddModule("Home", "Server", 0, ClassUnit);
  module.Open(true, project::ooShowTab);
  QWidget window;
  TModuleDesignerFrame &frame = CodeFrame(module);
  frame.CreateView(&window);
  auto caretLine = [&] {
    int line = 0, column = 0;
    frame.GetMemo()->getCursorPosition(&line, &column);
    return line;
  };
  frame.GetMemo()->setCursorPosition(5, 6);
  QTest::keyClick(frame.GetMemo(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(caretLine(), 11) << "Stop's body";
  frame.GetMemo()->setCursorPosition(13, 2);
  QTest::keyClick(frame.GetMemo(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(caretLine(), 5) << "Stop's declaration";
  // A key without modifiers, so that later tests see none held.
  QTest::keyClick(frame.GetMemo(), Qt::Key_Escape);
  EXPECT_FALSE(frame.JumpBetweenRoutineParts(7, false)) << "between routines";
  // "Go" called in Stop names the method Go; a name at its own place has
  // no declaration elsewhere.
  EXPECT_TRUE(frame.GoToDeclaration(13, 3, true));
  EXPECT_EQ(caretLine(), 8);
  // "procedure " takes 10 characters, so column 11 is inside the name Helper.
  EXPECT_FALSE(frame.GoToDeclaration(15, 11, false)) << "Helper's own header";
  module.Close(false);
}

TEST_F(ModuleDesignerFrameTest, TheContextMenuHoldsTheShellsActionsInGroups) {
  TBRModule &module = AddModule("Home", "Server", 0, ClassUnit);
  module.Open(true, project::ooShowTab);
  QWidget window;
  TModuleDesignerFrame &frame = CodeFrame(module);
  frame.CreateView(&window);
  // The menu is created without a parent, so this pointer has to delete it.
  std::unique_ptr<QMenu> menu(frame.CreateContextMenu(nullptr));
  // Writes a menu as one line of text, with "-" for a separator, so that one comparison checks the
  // entries, their order and their grouping.
  auto texts = [](QMenu &m) {
    std::string text;
    for (QAction *action : m.actions())
      text += (text.empty() ? "" : "|") + (action->isSeparator() ? std::string("-") : action->text().toStdString());
    return text;
  };
  EXPECT_EQ(texts(*menu), "Generate Report|-|Design View|Data View|SQL View|-|Open File At Cursor|Find Declaration|-|"
                          "Debug|-|Undo|Redo|-|Cut|Copy|Paste|Delete|-|Select All");
  // Found by its object name, which is separate from the text shown in the menu.
  auto *debug = menu->findChild<QMenu *>("Debug");
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(texts(*debug), "Intermediate Source|JavaScript|-|Add Breakpoint|Toggle Breakpoint|Add Watch|-|Step Over|"
                           "Step Into|Step Out|-|Stop|Pause|Continue|-|Evaluate Modify|Threads|-|Debugger Options");
  module.Close(false);
  FreeRibbonActions();
}

TEST_F(ModuleDesignerFrameTest, AnEventHandlerIsWrittenThroughTheCodeDesignerAsOneStep) {
  // Language 2 is C#. The class starts without methods, so a single method in the outline later on
  // can only be the new handler.
  const std::string code = "namespace Home\r\n{\r\n    public class Home : Form\r\n    {\r\n    }\r\n}";
  TBRModule &module = AddModule("Home", "Server", 2, code);
  module.Open(true, project::ooShowTab);
  QWidget window;
  TModuleDesignerFrame &frame = CodeFrame(module);
  frame.CreateView(&window);
  // A document event that runs on the server.
  editor::TDesignedComponent document;
  document.Name = "Home";
  document.ClassChain = {"Form"};
  document.IsDocument = true;
  editor::TMethodTypeData type;
  type.Params.push_back({0, "Sender", "TObject"});
  std::string method;
  // The name is made of the component's name and the event's without its "On": "Home" and
  // "OnStart" give "HomeStart". It comes back through the last argument.
  ASSERT_TRUE(CreateEventHandler(module, document, "OnStart", type, method));
  EXPECT_EQ(method, "HomeStart");
  EXPECT_NE(frame.Text().find("HomeStart("), std::string::npos) << frame.Text();
  EXPECT_TRUE(frame.Modified);
  // The two size checks stop the test before the indexing below could run past an empty list.
  ASSERT_EQ(frame.Outline().Classes.size(), 1u);
  ASSERT_EQ(frame.Outline().Classes[0]->Methods.size(), 1u);
  int line = 0, column = 0;
  frame.GetMemo()->getCursorPosition(&line, &column);
  EXPECT_TRUE(frame.Outline().Classes[0]->Methods[0]->Contains(line)) << "the caret is in the handler";
  // Asked again, the handler is shown, not written twice.
  ASSERT_TRUE(CreateEventHandler(module, document, "OnStart", type, method));
  // Searches again from one place after the first match, so a second copy of the handler would be
  // found.
  EXPECT_EQ(frame.Text().find("HomeStart(", frame.Text().find("HomeStart(") + 1), std::string::npos);
  // One undo is enough to get the old text back, so the second request added no step of its own.
  EXPECT_TRUE(frame.Source().Undo());
  EXPECT_EQ(frame.Text(), code) << "one undo step";
  module.Close(false);
}

TEST_F(ModuleDesignerFrameTest, TextThatIsNotUtf8OpensReadOnlyAndKeepsItsBytes) {
  // The byte E9 begins a longer sequence in UTF-8, but a carriage return follows it, so the text
  // cannot be read in the project's character set.
  const std::string bytes = "// caf\xE9\r\nend.";
  TBRModule &module = AddModule("Latin", "Server", 0, bytes);
  module.Open(true, project::ooShowTab);
  TModuleDesignerFrame &frame = CodeFrame(module);
  EXPECT_TRUE(frame.IsReadOnly());
  QWidget window;
  frame.CreateView(&window);
  EXPECT_TRUE(frame.GetMemo()->isReadOnly());
  auto *notice = window.findChild<QLabel *>("CodeNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text().toStdString(), messages::NotUtf8Notice);
  // Forces a save although nothing was edited. The stored bytes have to come out exactly as they
  // were, with E9 neither replaced nor converted.
  frame.SetModified(true);
  EXPECT_TRUE(module.Save());
  EXPECT_EQ(StoredCode(module, database::sdServerCode), bytes);
  module.Close(false);

  // The same word in valid UTF-8 opens for editing.
  TBRModule &clean = AddModule("Clean", "Server", 0, "// caf\xC3\xA9");
  clean.Open(true, project::ooShowTab);
  EXPECT_FALSE(CodeFrame(clean).IsReadOnly());
  clean.Close(false);
}

TEST_F(ModuleDesignerFrameTest, ConversionPrintsTheBoundUnitOrDoesNothing) {
  TBRModule &module = AddModule("Home", "Server", 0, ClassUnit);
  module.Open(true, project::ooShowTab);
  QWidget window;
  TModuleDesignerFrame &frame = CodeFrame(module);
  frame.CreateView(&window);
  // Without the program's code-view services nothing converts.
  EXPECT_FALSE(frame.ConvertToLanguage(2));
  EXPECT_EQ(frame.Text(), ClassUnit);
  // A refused conversion must leave the language alone as well as the text, or the item would be
  // parsed as something it is not.
  EXPECT_EQ(module.GetCodeLanguage(), 0);

  struct TCSharpOnly : TCodeViewServices {
    // Fills the text and returns true for language 2 only; a false result means that nothing was
    // converted.
    bool ConvertCode(TModuleDesignerFrame &, int language, std::string &text) override {
      text = language == 2 ? "public class Home\n{\n  void Go()\n  {\n  }\n}" : "";
      return language == 2;
    }
    void SetUpMemo(TModuleDesignerFrame &, editor::gui::TBRCodeMemo &) override {}
    void ExtendMenu(TModuleDesignerFrame &, editor::gui::TBRCodeMemo &, QMenu &, const QPoint &) override {}
  } services;
  // Registered only now, since the first half of the test needs the service to be absent.
  foundation::TScopedService<TCodeViewServices> registered(services);
  EXPECT_TRUE(frame.ConvertToLanguage(2));
  EXPECT_EQ(frame.Text(), "public class Home\n{\n  void Go()\n  {\n  }\n}");
  EXPECT_EQ(module.GetCodeLanguage(), 2);
  // The parser and the outline have to follow the new language at once: the outline now finds the
  // C# class with its one method.
  EXPECT_EQ(frame.Parser()->Language(), THighlightLanguage::CSharp);
  ASSERT_EQ(frame.Outline().Classes.size(), 1u);
  EXPECT_EQ(frame.Outline().Classes[0]->Methods.size(), 1u);
  EXPECT_TRUE(frame.Source().Undo());
  EXPECT_EQ(frame.Text(), ClassUnit) << "one undo step";
  module.Close(false);
}

TEST_F(ModuleDesignerFrameTest, AFailingSaveKeepsTheEditorsText) {
  TBRModule &module = AddModule("Util", "Server", 0, "unit Util;");
  module.Open(true, project::ooShowTab);
  TModuleDesignerFrame &frame = CodeFrame(module);
  // Column 10 is the end of "unit Util;". The insertion marks the frame modified, so the save has
  // something to write.
  frame.Source().InsertText(0, 10, " // changed");
  // The store's folder becomes a file: nothing can be written there.
  std::filesystem::path sources;
  // "App.bvp" is a plain file, so a directory found in the project folder belongs to the store.
  for (const auto &entry : std::filesystem::directory_iterator(Folder))
    if (entry.is_directory())
      sources = entry.path();
  ASSERT_FALSE(sources.empty());
  const std::filesystem::path aside = sources.string() + ".aside";
  std::filesystem::rename(sources, aside);
  // With a file under the directory's name no path below it can be opened or created. This fails
  // whatever rights the user has, which taking away write permission would not ensure.
  std::ofstream(sources) << "";
  EXPECT_FALSE(module.Save());
  // The edit is still in the editor after the failure, so the user can try again, and the failure
  // has been reported.
  EXPECT_EQ(frame.Text(), "unit Util; // changed");
  EXPECT_FALSE(Services.Errors.empty());
  // The directory goes back to its place before the module is closed and the fixture takes the
  // project down.
  std::filesystem::remove(sources);
  std::filesystem::rename(aside, sources);
  module.Close(false);
}

} // namespace
} // namespace bravel::shell
