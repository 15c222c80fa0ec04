// A control's new name reaching its item's code: the field, the handlers
// named after it and the events that name them; refused names change
// nothing.
#include "apps/bravel/CodeViews.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/Button.h"
#include "controls/Registration.h"
#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/Exception.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ModuleEditor.h"

namespace bravel::app {
namespace {

// The name Button1 stands here in three places: the field, the method's declaration and the
// method's body. The lines end in CRLF, and the refusal test compares the whole text with this
// one, so an edit that altered even the line ends would show.
const char *HomeCode = "Unit Home;\r\n"
                       "\r\n"
                       "Interface\r\n"
                       "\r\n"
                       "Type\r\n"
                       "Home = Class(Form)\r\n"
                       "    Button1 : Button;\r\n"
                       "    Procedure Button1Click(Sender: TObject); Message;\r\n"
                       "  Private\r\n"
                       "End;\r\n"
                       "\r\n"
                       "Implementation\r\n"
                       "\r\n"
                       "Procedure Home.Button1Click(Sender: TObject);\r\n"
                       "Begin\r\n"
                       "End;\r\n"
                       "\r\n"
                       "End.";

// Each test gets a fresh project in its own temporary folder, with one module, Home, open on its
// code frame. The button is made apart from that module, so a test hands both to
// ControlNameChanged.
class CodeViewsTest : public ::testing::Test {
protected:
  // The program's start-up makes its own application in the other tests of
  // this binary: this one lives only while these run.
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // rather than locals of this function.
    static int argc = 1;
    static char name[] = "codeviews";
    static char *argv[] = {name, nullptr};
    // Qt chooses its platform while the application is constructed, so the variable must be set
    // before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // An application made elsewhere is left alone: App then stays null, and the delete in
    // TearDownTestSuite does nothing.
    if (!qApp)
      App = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete App;
    App = nullptr;
  }

  void SetUp() override {
    Window = std::make_unique<QWidget>();
    controls::RegisterControlClasses();
    controls::RegisterButtonClasses();
    database::ClearDriverRegistry();
    database::RegisterFileSystemDrivers();
    Folder = foundation::CreateUniqueTempFolder();
    // The temporary stream closes at the end of this statement, so the empty project file is on
    // disk before the database is made on it.
    std::ofstream(Folder + "App.bvp") << "";
    foundation::RegisterService<project::TProjectManager>(&Manager);
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, Folder + "App.bvp");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    Project = std::make_unique<project::TBRProject>("App", Folder + "App.bvp", "utf-8", std::move(store));
    Manager.Project = Project.get();
    // The project takes the module over; Module only points to it and is good until Project is
    // reset.
    Module = &static_cast<shell::TBRModule &>(
        Project->AddItem(std::make_unique<shell::TBRModule>(Project.get(), "Home")));
    ASSERT_TRUE(Module->Data->CheckOut(true, true));
    Module->Data->SetField(project::ifModuleKind, "Server");
    // The length comes from strlen, so the terminating NUL stays out of the stored code.
    Module->Data->GetEditStream(database::sdServerCode)->WriteBuffer(HomeCode, int32_t(std::strlen(HomeCode)));
    Module->Data->CheckIn(false);
    Module->Data->Load(false);
    Module->Open(true, project::ooShowTab);
    // The cast is to a reference: a frame of another type throws std::bad_cast here instead of
    // leaving a null pointer for the tests.
    Frame = &dynamic_cast<shell::TModuleDesignerFrame &>(Module->Editor->FrameByName("Code"));
    Frame->CreateView(Window.get());
    Button = std::make_unique<controls::Button>(nullptr);
    Button->SetName("Button1");
    Button->SetEventHandler("OnClick", "Button1Click");
    // This handler's name does not begin with Button1, so a rename must pass it by.
    Button->SetEventHandler("OnDblClick", "OtherClick");
  }
  void TearDown() override {
    Button.reset();
    // The module is closed while the project that owns it and the window its view was created in
    // still exist.
    Module->Close(false);
    Window.reset();
    // The manager holds a plain pointer, cleared before the project it points to is destroyed.
    Manager.Project = nullptr;
    Project.reset();
    foundation::UnregisterService<project::TProjectManager>();
    std::filesystem::remove_all(Folder);
    database::ClearDriverRegistry();
  }

  project::TProjectManager Manager;
  std::string Folder;
  std::unique_ptr<project::TBRProject> Project;
  shell::TBRModule *Module = nullptr;
  shell::TModuleDesignerFrame *Frame = nullptr;
  std::unique_ptr<QWidget> Window;
  static inline QApplication *App = nullptr;
  std::unique_ptr<controls::Button> Button;
};

TEST_F(CodeViewsTest, ARenamedControlRenamesItsFieldHandlersAndEvents) {
  ControlNameChanged(*Module->Editor, *Button, "Button1", "OkButton");
  const std::string text = Frame->Text();
  EXPECT_NE(text.find("    OkButton : Button;"), std::string::npos) << text;
  EXPECT_NE(text.find("Procedure OkButtonClick(Sender: TObject); Message;"), std::string::npos) << text;
  EXPECT_NE(text.find("Procedure Home.OkButtonClick(Sender: TObject);"), std::string::npos) << text;
  // This also covers longer names: a Button1Click left anywhere would be found, as it contains
  // Button1.
  EXPECT_EQ(text.find("Button1"), std::string::npos) << text;
  // The front of the name is exchanged and the rest kept: Button1 + Click becomes OkButton +
  // Click.
  EXPECT_EQ(Button->EventHandler("OnClick"), "OkButtonClick");
  EXPECT_EQ(Button->EventHandler("OnDblClick"), "OtherClick") << "a handler named otherwise stays";
  EXPECT_TRUE(Frame->Modified);
}

TEST_F(CodeViewsTest, RefusedNamesChangeNothingAndARemovedControlLosesItsField) {
  // One name begins with a digit, one holds spaces and one is a Pascal reserved word.
  for (const char *name : {"1Button", "Ok Button ", "Begin"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ControlNameChanged(*Module->Editor, *Button, "Button1", name), rtl::Exception);
    // The passes share one frame and button, so each name must leave both whole for the next.
    EXPECT_EQ(Frame->Text(), HomeCode);
    EXPECT_EQ(Button->EventHandler("OnClick"), "Button1Click");
  }
  // An empty new name stands for the control's removal.
  ControlNameChanged(*Module->Editor, *Button, "Button1", "");
  const std::string text = Frame->Text();
  // The search is for the field's declaration, not for Button1 alone, which still occurs in the
  // handler that stays.
  EXPECT_EQ(text.find("Button1 : Button;"), std::string::npos) << text;
  EXPECT_NE(text.find("Procedure Home.Button1Click"), std::string::npos) << "its handler stays";
}

} // namespace
} // namespace bravel::app
