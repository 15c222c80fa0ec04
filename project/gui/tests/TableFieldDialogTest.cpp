// The new table wizard's "Field" dialog offscreen on a project's Firebird
// types: the option rows each type shows and resets, the collapsed state
// of a field holding only defaults, the name's refusals and what OK stores.
#include <filesystem>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FileSystemStorage.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/tests/FirebirdStore.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/ItemWizards.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "project/gui/ItemWizards.h"

namespace bravel::project::gui {
namespace {

namespace fs = std::filesystem;

// Edits fields of a new table through the "Field" dialog, on a real project opened on the Firebird
// drivers. The fixture registers the services and manager, opens the project and builds the table
// data from it, in that order; each test then adds fields to the data and hands one to the dialog.
// The first test only watches how the controls change with the type, while the second presses OK
// and reads the field back. Refusals arrive in Services.Errors.
class TErrors : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

class TableFieldDialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("tablefielddialog"); }
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Keeps user data lookups that follow the XDG convention inside the test's folder.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    // Created only after the services and the manager are registered, and closed through the
    // manager in TearDown.
    Project = new TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
    Data = std::make_unique<TNewTableData>(Project);
  }
  void TearDown() override {
    // The table data was built on the project, so it is released before the project is closed.
    Data.reset();
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  static std::string Caption(const QLabel *label) { return label->text().toStdString(); }
  static std::string Text(const QLineEdit *edit) { return edit->text().toStdString(); }

  static inline std::string Work;
  std::string Folder;
  TErrors Services;
  TProjectManager Manager;
  TBRProject *Project = nullptr;
  std::unique_ptr<TNewTableData> Data;
};

TEST_F(TableFieldDialogTest, TypesLayTheirOptionRowsOutWithDefaults) {
  database::TDBFieldDefinition *field = Data->NewField("Field1");
  TForm_EditTableField dialog(nullptr, *field, *Data->Definition);
  // A new text field holds only defaults: the dialog opens collapsed.
  EXPECT_FALSE(dialog.Expanded());
  EXPECT_EQ(dialog.Button_MoreOrLess->text().toStdString(), "&More Options >>");
  // The rows are checked in the expanded state, since a collapsed dialog hides its options.
  dialog.SetExpanded(true);
  EXPECT_EQ(dialog.Button_MoreOrLess->text().toStdString(), "<< &Fewer Options");
  EXPECT_EQ(dialog.ComboBox_Type->currentText().toStdString(), "Text");
  EXPECT_EQ(Caption(dialog.Label_Option[0]), "Si&ze");
  EXPECT_EQ(Text(dialog.Edit_Option[0]), "64");
  // The three positions match the dialog's option rows. An empty caption means that the row is
  // hidden; its value is then not compared.
  struct TCase {
    const char *Type;
    const char *Options[3];
    const char *Values[3];
    const char *Default;
    bool DefaultShown, RequiredShown;
  } cases[] = {
      {"Currency", {"", "Si&ze", "Decimal &Places"}, {"", "15", "2"}, "0", true, true},
      {"AutoNumber", {"", "Start Fr&om", "&Increment By"}, {"", "1", "1"}, "", false, false},
      {"Number", {"", "", ""}, {"", "", ""}, "0", true, true},
      {"Memo", {"", "", ""}, {"", "", ""}, "", false, true},
      {"Picture", {"P&ath", "", ""}, {"", "", ""}, "", false, true},
  };
  // One dialog goes through all the types, so each case starts from the previous one's contents.
  // AutoNumber empties the default that Currency had set to "0", and Number must bring "0" back.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Type);
    dialog.ComboBox_Type->setCurrentIndex(dialog.ComboBox_Type->findText(c.Type));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Caption(dialog.Label_Option[i]), c.Options[i]);
      // The dialog is never shown, so isVisible would be false for every control. isVisibleTo
      // tells whether the row would appear if the dialog were shown.
      EXPECT_EQ(dialog.Edit_Option[i]->isVisibleTo(&dialog), *c.Options[i] != 0);
      if (*c.Options[i]) {
        EXPECT_EQ(Text(dialog.Edit_Option[i]), c.Values[i]);
      }
    }
    EXPECT_EQ(Text(dialog.Edit_Default), c.Default);
    EXPECT_EQ(dialog.Edit_Default->isVisibleTo(&dialog), c.DefaultShown);
    EXPECT_EQ(dialog.CheckBox_Required->isVisibleTo(&dialog), c.RequiredShown);
  }
  // An auto number of another subtype has no start and step.
  dialog.ComboBox_Type->setCurrentIndex(dialog.ComboBox_Type->findText("AutoNumber"));
  dialog.ListBox_SubType->setCurrentRow(1);
  EXPECT_FALSE(dialog.Edit_Option[1]->isVisibleTo(&dialog));
}

TEST_F(TableFieldDialogTest, OkRefusesNamesAndStoresTheControls) {
  Data->NewField("Code");
  database::TDBFieldDefinition *field = Data->NewField("Field2");
  TForm_EditTableField dialog(nullptr, *field, *Data->Definition);
  dialog.SetExpanded(true);
  dialog.ComboBox_Type->setCurrentIndex(dialog.ComboBox_Type->findText("Currency"));
  // "code" clashes with the existing "Code" although the case differs, and "brn$amount" starts
  // with the reserved prefix. Each adds one error, in this order.
  for (const char *name : {"code", "brn$amount"}) {
    dialog.Edit_FieldName->setText(name);
    dialog.OKButton->click();
    // A new dialog's result is already Rejected, so this shows that OK did not accept the name,
    // not that the dialog was closed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << name;
  }
  EXPECT_EQ(Services.Errors, (std::vector<std::string>{std::string(msg::FieldNameTakenHead) + "code" +
                                                            msg::FieldNameTakenTail,
                                                        msg::ReservedFieldPrefix}));
  // A refused OK writes nothing: the field still has the name it was created with.
  EXPECT_EQ(field->Name, "Field2");
  dialog.Edit_FieldName->setText("Amount");
  dialog.Edit_Description->setText("Total");
  // For Currency the second row is the size and the third the decimal places. The unreadable size
  // falls back to its default, while the 4 is stored as typed.
  dialog.Edit_Option[1]->setText("many");
  dialog.Edit_Option[2]->setText("4");
  dialog.CheckBox_Required->setChecked(true);
  dialog.OKButton->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(field->Name, "Amount");
  EXPECT_EQ(field->DataType->Code, database::fbtCurrency);
  EXPECT_EQ(field->Options->Description, "Total");
  // A size that is no number is the currency's 15.
  EXPECT_EQ(field->Options->Size, 15);
  EXPECT_EQ(field->Options->Scale, 4);
  EXPECT_EQ(field->Options->DefaultValue, "0");
  // The Required box is stored the other way round: ticked means not nullable.
  EXPECT_FALSE(field->Options->Nullable);
}

} // namespace
} // namespace bravel::project::gui
