// "New Project Item" offscreen: the controls each kind and project shows,
// the proposed and typed names, the refusals that keep it open, and the
// item the New Item command makes.
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/gui/NewItemDialog.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project::gui {
namespace {

// VappKind: 0 both sides, 1 server only, 2 browser only.
class NewItemDialogTest : public testing::ProjectFixture {
protected:
  // NewItemInfo() is state the form and these tests share, so it has to point at this test's
  // project before a form is built. The base SetUp comes first because its project is used here.
  // XDG_DATA_HOME is the user's data folder; moving it below the test's folder keeps files written
  // there away from the real one.
  void SetUp() override {
    ProjectFixture::SetUp();
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    NewItemInfo().Project = Project.get();
  }
  // Builds the form without putting it on screen, after setting the project and the shared info it
  // starts from. QueryKind is reset to 0 each time, but ModuleKind keeps what an earlier form or
  // the test left in it.
  std::unique_ptr<TNewItemForm> Show(int kind, int vappKind, bool appDatabase, int language = 1) {
    Project->VappKind = vappKind;
    Project->UseBVD = appDatabase;
    NewItemInfo().Kind = kind;
    NewItemInfo().QueryKind = 0;
    return std::make_unique<TNewItemForm>(nullptr, language);
  }
};

TEST_F(NewItemDialogTest, ControlsFollowTheKindAndTheProjectsSides) {
  struct TCase {
    const char *Name;
    int Kind, VappKind;
    bool AppDatabase;
    bool ModuleListShown;
    int ModuleKind; // -1: the remembered one stays
    bool QueryListShown, QueryListEnabled;
    const char *QueryEntry;
    int QueryKind;
  };
  const TCase cases[] = {
      {"module, both sides", ikModule, 0, true, true, -1, false, true, "", 0},
      {"module, server only", ikModule, 1, true, false, 0, false, true, "", 0},
      {"module, browser only", ikModule, 2, true, false, 1, false, true, "", 0},
      {"table with the application database", ikTable, 0, true, false, -1, true, true, "Standard", 0},
      {"table without it: custom only", ikTable, 0, false, false, -1, true, false, "Custom", 1},
      {"query in a server-only project", ikQuery, 1, true, false, 0, true, true, "Visual", 0},
      {"query in a browser-only project", ikQuery, 2, true, false, 1, false, true, "Visual", 0},
      {"form", ikForm, 0, true, false, -1, false, true, "", 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The projects with one side expect 0 or 1, so a 2 found after OK proves the remembered kind
    // was left alone.
    NewItemInfo().ModuleKind = 2;
    auto form = Show(c.Kind, c.VappKind, c.AppDatabase);
    // The form is never shown here, so isVisible() would be false for each control. isVisibleTo()
    // tells whether the control would appear if the form did.
    EXPECT_EQ(form->ModuleKindComboBox->isVisibleTo(form.get()), c.ModuleListShown);
    EXPECT_EQ(form->QueryKindComboBox->isVisibleTo(form.get()), c.QueryListShown);
    EXPECT_EQ(form->QueryKindComboBox->isEnabled(), c.QueryListEnabled);
    EXPECT_FALSE(form->LanguageComboBox->isVisibleTo(form.get()));
    // An empty entry marks the kinds for which the list's text does not matter.
    if (*c.QueryEntry) {
      EXPECT_EQ(form->QueryKindComboBox->currentText().toStdString(), c.QueryEntry);
    }
    form->NameEdit->setText("NewOne");
    // The choices are checked after OK. A table without the application database, for instance,
    // started with QueryKind 0 and must now have 1, the custom kind.
    form->OKButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(NewItemInfo().ModuleKind, c.ModuleKind < 0 ? 2 : c.ModuleKind);
    EXPECT_EQ(NewItemInfo().QueryKind, c.QueryKind);
  }
}

TEST_F(NewItemDialogTest, ProposedNamesGiveWayToTypedOnes) {
  // Takes the first name, so the proposal has to move on to Module2.
  Add("Module1", ikModule);
  auto form = Show(ikModule, 0, true);
  EXPECT_EQ(form->NameEdit->text().toStdString(), "Module2");
  // An untouched proposal is made again; a typed name stays.
  form->ModuleKindComboBox->setCurrentIndex(1);
  EXPECT_EQ(form->NameEdit->text().toStdString(), "Module2");
  // The blanks stay while the user is still choosing and are trimmed only on OK, both in the edit
  // and in the name handed on.
  form->NameEdit->setText("  Pricing ");
  form->ModuleKindComboBox->setCurrentIndex(0);
  EXPECT_EQ(form->NameEdit->text().toStdString(), "  Pricing ");
  form->OKButton->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(form->NameEdit->text().toStdString(), "Pricing");
  EXPECT_EQ(NewItemInfo().Name, "Pricing");
}

TEST_F(NewItemDialogTest, RefusedNamesKeepTheDialogOpen) {
  Add("Taken", ikForm);
  struct TCase {
    const char *Name;
    std::string Message;
  };
  // The names are refused for different reasons: the project's own name, a leading digit, and an
  // item that exists already. An empty message means that one error is expected but its text is
  // not compared.
  const TCase cases[] = {
      {"App", msg::SameNameAsProject},
      {"1st", ""},
      {"Taken", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Services.Errors.clear();
    auto form = Show(ikForm, 0, true);
    // Shown this time, because a refusal is recognised by the form staying visible.
    form->show();
    form->NameEdit->setText(QString::fromLatin1(c.Name));
    form->OKButton->click();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(Services.Errors.size(), 1u);
    if (!c.Message.empty()) {
      EXPECT_EQ(Services.Errors.front(), c.Message);
    }
    // Cancel closes without a check.
    Services.Errors.clear();
    // The refused name is still in the edit, so a check on Cancel would report it again.
    form->CancelButton->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Services.Errors.empty());
  }
}

TEST_F(NewItemDialogTest, LanguageIsCarriedAndModuleKindRemembered) {
  for (int language : {0, 1, 2, 3}) {
    SCOPED_TRACE(language);
    auto form = Show(ikModule, 0, true, language);
    // The proposed name is left as it is, so OK is accepted without typing.
    form->OKButton->click();
    EXPECT_EQ(form->Language(), language);
  }
  NewItemInfo().ModuleKind = 2;
  SaveNewItemSettings();
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true);
  // The default of -1 sets a missing entry apart from a stored kind, so only a value really
  // written gives 2.
  EXPECT_EQ(ini->ReadInteger("NewProjectItemDialog", "ModuleKind", -1), 2);
}

TEST_F(NewItemDialogTest, NewItemCommandCreatesAndRecordsTheItem) {
  Project->VappKind = 0;
  // Queued before the command, which blocks in its modal dialog until this answer presses OK.
  QTimer::singleShot(0, [] {
    auto *form = dynamic_cast<TNewItemForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->NameEdit->setText("Pricing");
    // Index 1 is the browser side, which the item must carry as "Browser" in its ifModuleKind
    // field.
    form->ModuleKindComboBox->setCurrentIndex(1);
    form->OKButton->click();
  });
  TBRProjectItem *item = RunNewItemCommand(ikModule);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(), "Pricing");
  // The same pointer, so the command returns the project's own item and not a copy.
  EXPECT_EQ(Project->FindItem("Pricing"), item);
  EXPECT_EQ(item->Data->GetField(ifModuleKind), "Browser");
  EXPECT_TRUE(std::filesystem::exists(StoredFile(*item)));
  // Never for the project kind, nor without a project.
  EXPECT_EQ(RunNewItemCommand(ikProject), nullptr);
  Manager.Project = nullptr;
  EXPECT_EQ(RunNewItemCommand(ikForm), nullptr);
}

} // namespace
} // namespace bravel::project::gui
