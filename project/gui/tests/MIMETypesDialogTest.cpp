// The MIME table dialogs offscreen: the entry dialog's refusals, the list's
// new, change and delete, and the project's table changed only on OK.
#include <functional>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "project/MIMETypes.h"
#include "project/gui/MIMETypesDialog.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project::gui {
namespace {

// Drives the MIME dialogs through their own buttons and handlers and checks the table behind them.
// A handler that opens a modal dialog blocks until that closes, so WhenShown queues the answer
// first and the dialog's own event loop delivers it. The entry dialog and the list are tested on
// local tables, the last test on the project's table. The class here collects information texts,
// so a refusal can be compared word for word.
class TInformationServices : public testing::TRecordingProjectServices {
public:
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }
  std::vector<std::string> Informations;
};

// Answers the next modal dialog of the type once it shows.
template <class TDialog> void WhenShown(std::function<void(TDialog &)> answer) {
  // Has to be called before the blocking call: the zero timer fires on the next pass of an event
  // loop, which is the one the dialog starts. The answer is captured by value because this
  // function has returned by then.
  QTimer::singleShot(0, [answer] {
    if (auto *dialog = dynamic_cast<TDialog *>(QApplication::activeModalWidget()))
      answer(*dialog);
  });
}

// Fills in the entry dialog and always leaves it closed. With ok false the typed values are
// rejected; a refused OK is rejected as well, since a dialog left open would keep the caller
// waiting.
void Enter(TMIMETypeEditDlg &edit, const char *ext, const char *type, bool ok = true) {
  edit.ExtEdit->setText(ext);
  edit.MimeEdit->setText(type);
  if (ok)
    edit.Button1->click();
  if (edit.isVisible())
    edit.reject();
}

class MIMETypesDialogTest : public testing::ProjectFixture {
protected:
  TInformationServices Informing;
};

TEST_F(MIMETypesDialogTest, EntryDialogRefusesBadAndTakenExtensions) {
  TMIMETypes table;
  // A reference into the table, so an accepted dialog's changes are seen here directly.
  TMIMEType &doc = *table.FindByExt("doc");
  struct TCase {
    const char *Ext;
    const char *Refusal; // empty: accepted
  };
  // "PDF" in capitals still counts as taken, while "doc" passes because it is the extension of the
  // entry being edited.
  const TCase cases[] = {
      {"", "Invalid extension!"},
      {"my ext", "Invalid extension!"},
      {"PDF", "This extension already exist!"},
      {"doc", ""}, // its own extension
      {"Docx", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Ext);
    Informing.Informations.clear();
    TMIMETypeEditDlg edit(nullptr, table, doc);
    edit.ExtEdit->setText(c.Ext);
    edit.MimeEdit->setText("application/x-test");
    edit.show();
    edit.Button1Click();
    const bool refused = *c.Refusal != 0;
    // A refused dialog has not finished, so result() still holds its initial 0, which equals
    // Rejected. Only the visibility check below tells a refusal from a cancel.
    EXPECT_EQ(edit.result(), refused ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(edit.isVisible(), refused);
    EXPECT_EQ(Informing.Informations, refused ? std::vector<std::string>{c.Refusal} : std::vector<std::string>{});
    EXPECT_EQ(doc.MimeType, refused ? "application/msword" : "application/x-test");
    // An accepted case has changed the shared entry; without this reset the next case would start
    // from its values.
    doc.Ext = "doc";
    doc.MimeType = "application/msword";
  }
}

TEST_F(MIMETypesDialogTest, ListAddsChangesAndDeletesEntries) {
  TMIMETypes table;
  // The old count is also the index of the next appended entry, which is why Item(count) is the
  // new one below.
  const int count = table.Count();
  TMIMETypesDlg dialog(nullptr, table);
  // The first entry is shown.
  EXPECT_EQ(dialog.Selected(), &table.Item(0));
  EXPECT_EQ(dialog.MIMEGroupBox->title().toStdString(), "MIME mapping for '" + table.Item(0).Ext + "' file types");
  EXPECT_EQ(dialog.MimeLabel->text().toStdString(), table.Item(0).MimeType);

  // New, cancelled: nothing added.
  WhenShown<TMIMETypeEditDlg>([](TMIMETypeEditDlg &edit) { Enter(edit, "abc", "x/abc", false); });
  dialog.NewButtonClick();
  EXPECT_EQ(table.Count(), count);
  // New, OK: appended, listed and selected.
  WhenShown<TMIMETypeEditDlg>([](TMIMETypeEditDlg &edit) { Enter(edit, "abc", "x/abc"); });
  dialog.NewButtonClick();
  ASSERT_EQ(table.Count(), count + 1);
  EXPECT_EQ(dialog.MIMETypeListView->topLevelItemCount(), count + 1);
  // Addresses are compared, so the selection has to be the table's own entry and not a copy with
  // equal values.
  EXPECT_EQ(dialog.Selected(), &table.Item(count));
  EXPECT_EQ(dialog.MIMEGroupBox->title().toStdString(), "MIME mapping for 'abc' file types");

  // Change: the row and the label show the new values.
  WhenShown<TMIMETypeEditDlg>([](TMIMETypeEditDlg &edit) { Enter(edit, "abd", "x/abd"); });
  dialog.ChangeButtonClick();
  EXPECT_EQ(table.Item(count).Ext, "abd");
  EXPECT_EQ(dialog.MIMETypeListView->topLevelItem(count)->text(1).toStdString(), "x/abd");
  EXPECT_EQ(dialog.MimeLabel->text().toStdString(), "x/abd");

  // Delete the last: the row before becomes selected; delete the first:
  // the next row takes its place.
  dialog.DeleteBtnClick();
  EXPECT_EQ(table.Count(), count);
  EXPECT_EQ(table.FindByExt("abd"), nullptr);
  EXPECT_EQ(dialog.Selected(), &table.Item(count - 1));
  // Copied as a string before the deletion, because the entry it comes from moves from index 1 to
  // 0.
  const std::string second = table.Item(1).Ext;
  dialog.Select(0);
  dialog.DeleteBtnClick();
  EXPECT_EQ(dialog.Selected(), &table.Item(0));
  EXPECT_EQ(table.Item(0).Ext, second);
  // Nothing selected: the group box is off.
  dialog.Select(-1);
  EXPECT_FALSE(dialog.MIMEGroupBox->isEnabled());
  EXPECT_EQ(dialog.MIMEGroupBox->title().toStdString(), "MIME mapping");
  EXPECT_TRUE(dialog.MimeLabel->text().isEmpty());
}

TEST_F(MIMETypesDialogTest, ProjectTableChangesOnlyOnOK) {
  const int count = Project->MimeTypes.Count();
  const std::string first = Project->MimeTypes.Item(0).Ext;
  // Queues an answer that deletes the selected first entry and then closes the list with OK or
  // Cancel, so the two runs differ only in how they end.
  auto deleteFirst = [](bool ok) {
    WhenShown<TMIMETypesDlg>([ok](TMIMETypesDlg &dialog) {
      dialog.DeleteBtnClick();
      ok ? dialog.accept() : dialog.reject();
    });
  };
  // The cancelled run comes first: it must leave the table whole, so that the OK run deletes the
  // same first entry.
  deleteFirst(false);
  EXPECT_FALSE(EditMIMETypes(nullptr, *Project));
  EXPECT_EQ(Project->MimeTypes.Count(), count);
  deleteFirst(true);
  EXPECT_TRUE(EditMIMETypes(nullptr, *Project));
  EXPECT_EQ(Project->MimeTypes.Count(), count - 1);
  EXPECT_EQ(Project->MimeTypes.FindByExt(first), nullptr);
}

} // namespace
} // namespace bravel::project::gui
