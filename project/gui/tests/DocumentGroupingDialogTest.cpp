// "Sorting and Grouping" offscreen: which row edits which level, what a row
// given a field shows, and the question before a level's bands that hold
// controls go.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/ProjectServices.h"
#include "project/gui/ItemWizards.h"

namespace bravel::project::gui {
namespace {

QApplication &GroupingApp() {
  static int argc = 1;
  static char name[] = "DocumentGroupingDialogTest";
  static char *argv[] = {name, nullptr};
  static QApplication *app = QApplication::instance() ? static_cast<QApplication *>(QApplication::instance()) : [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

class TGroupingAnswers : public TProjectServices {
public:
  int Ask(const std::string &text, bool) override {
    Questions.push_back(text);
    return Answer;
  }
  int Answer = anNo;
  std::vector<std::string> Questions;
};

TEST(DocumentGroupingDialog, RowsEditLevelsFromTheOutermost) {
  GroupingApp();
  TWizardGroups groups;
  groups[0].DataField = "CITY";
  groups[0].Descending = true;
  TDocumentGroupingDialog dialog(nullptr, nullptr, "", ikReport, groups);
  // The last row shows level 0; an empty level shows no choices.
  EXPECT_EQ(dialog.FieldCombo[9]->currentText().toStdString(), "CITY");
  EXPECT_EQ(dialog.SortCombo[9]->currentText().toStdString(), "Descending");
  EXPECT_EQ(dialog.SortCombo[0]->currentIndex(), -1);
  // A field typed into the top row gives level 9 its settings.
  dialog.FieldCombo[0]->setEditText("NAME");
  EXPECT_EQ(dialog.SortCombo[0]->currentText().toStdString(), "Ascending");
  EXPECT_EQ(dialog.KeepTogetherComboBox[0]->currentText().toStdString(), "None");
  dialog.KeepTogetherComboBox[0]->setCurrentIndex(2);
  dialog.ShowGroupHeaderFooterChkbox[0]->setChecked(true);
  // A row whose field is cleared goes whole.
  dialog.FieldCombo[9]->setEditText("");
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(dialog.Groups[9].DataField, "NAME");
  EXPECT_FALSE(dialog.Groups[9].Descending);
  EXPECT_EQ(dialog.Groups[9].KeepTogether, 2);
  EXPECT_TRUE(dialog.Groups[9].ShowHeaderFooter);
  EXPECT_EQ(dialog.Groups[0].DataField, "");
  EXPECT_FALSE(dialog.Groups[0].Descending);
  // A form has no keep-together choice.
  TDocumentGroupingDialog form(nullptr, nullptr, "", ikForm, groups);
  EXPECT_TRUE(form.KeepTogetherComboBox[0]->isHidden());
}

TEST(DocumentGroupingDialog, ClearingABandWithControlsAsksFirst) {
  GroupingApp();
  struct TCase {
    const char *Name;
    bool HasControls;
    int Answer;
    bool Asked, StaysShown;
  };
  const TCase cases[] = {
      {"controls, kept", true, anNo, true, true},
      {"controls, let go", true, anYes, true, false},
      {"no controls", false, anNo, false, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TGroupingAnswers services;
    services.Answer = c.Answer;
    foundation::RegisterService<project::TProjectServices>(&services);
    TWizardGroups groups;
    groups[9].DataField = "NAME";
    groups[9].ShowHeaderFooter = true;
    TDocumentGroupingDialog dialog(nullptr, nullptr, "", ikReport, groups);
    std::vector<int> levels;
    dialog.LevelHasControls = [&](int level) {
      levels.push_back(level);
      return c.HasControls;
    };
    dialog.ShowGroupHeaderFooterChkbox[0]->setChecked(false);
    EXPECT_EQ(levels, std::vector<int>{9});
    EXPECT_EQ(services.Questions,
              c.Asked ? std::vector<std::string>{msg::GroupControlsDeleted} : std::vector<std::string>{});
    EXPECT_EQ(dialog.ShowGroupHeaderFooterChkbox[0]->isChecked(), c.StaysShown);
    // Turning a box on asks nothing.
    services.Questions.clear();
    dialog.ShowGroupHeaderFooterChkbox[0]->setChecked(true);
    EXPECT_TRUE(services.Questions.empty());
    foundation::UnregisterService<project::TProjectServices>();
  }
}

} // namespace
} // namespace bravel::project::gui
