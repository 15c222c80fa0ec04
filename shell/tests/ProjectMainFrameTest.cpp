// The project view over a small project: order, groups, packages, filters,
// selection rules, rename and cut marks; and the confirm-delete question.
#include "shell/ProjectMainFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "project/ItemClipboard.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"
#include "shell/ConfirmDeleteDlg.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

using project::TBRProjectItem;

TEST(ProjectViewLess, OrdersPagesPageFormsKindsAndPackages) {
  using E = TProjectViewEntry;
  std::vector<E> entries = {
      {"zTable", project::ikTable, "", "", false},
      {"Widget1", project::ikWidget, "", "", false},
      {"Form2", project::ikForm, "", "", false},
      {"Form1", project::ikForm, "", "", true},
      {"pkgItem", project::ikForm, "acme.Maps", "Maps", false},
      {"otherPkg", project::ikForm, "beta.Charts", "Charts", false},
      {"Report1", project::ikReport, "", "", false},
      {"Page1", project::ikPage, "", "", false},
      {"Module1", project::ikModule, "", "", false},
      {"aTable", project::ikTable, "", "", false},
      {"Query1", project::ikQuery, "", "", false},
      {"WebMethod1", project::ikWebMethod, "", "", false},
  };
  std::stable_sort(entries.begin(), entries.end(), ProjectViewLess);
  std::vector<std::string> names;
  for (const E &e : entries)
    names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Page1", "Form1", "Form2", "Report1", "Module1", "aTable", "zTable",
                                             "Query1", "WebMethod1", "Widget1", "otherPkg", "pkgItem"}));
}

class ProjectMainFrameTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    const std::string home = BRAVEL_BINARY_DIR "/shell/test-xdg-data/" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::filesystem::remove_all(home);
    ProjectFixture::SetUp();
  }

  TBRProjectItem &Item(const std::string &name, uint8_t kind, const std::string &mainForm = "", bool stored = false) {
    TBRProjectItem &item = Add(name, kind);
    if (!mainForm.empty() || stored) {
      EXPECT_TRUE(item.Data->CheckOut(true, false));
      if (!mainForm.empty())
        item.Data->GetHeader()->WriteString("FastLookup", "WebDocName", mainForm);
      item.Data->CheckIn(false);
    }
    return item;
  }

  std::unique_ptr<TProjectMainFrame> Frame() {
    auto frame = std::make_unique<TProjectMainFrame>(*Project, nullptr);
    frame->resize(900, 700);
    frame->show();
    frame->Refresh();
    return frame;
  }

  static std::vector<std::string> Captions(TProjectMainFrame &frame) {
    std::vector<std::string> captions;
    for (const auto &item : frame.View()->Items())
      captions.push_back(item->Caption);
    return captions;
  }
  static std::vector<std::string> Groups(TProjectMainFrame &frame) {
    std::vector<std::string> groups;
    for (const TGroupLabel &label : frame.View()->GroupLabels())
      groups.push_back(ProjectGroupCaption(label.Group));
    return groups;
  }
  static QPoint CentreOf(TViewItem &item, TButtonsView &view) {
    return QPoint((item.Bounds.Left + item.Bounds.Right) / 2, (item.Bounds.Top + item.Bounds.Bottom) / 2 - view.ScrollPos());
  }
};

TEST_F(ProjectMainFrameTest, GroupsItemsByKindAndFiltersByKindAndText) {
  Item("Orders", project::ikTable);
  Item("Customers", project::ikTable);
  Item("Main", project::ikForm);
  Item("Other", project::ikForm);
  Item("Home", project::ikPage, "Main");
  Item("Util", project::ikModule);
  const auto frame = Frame();
  EXPECT_EQ(Captions(*frame), (std::vector<std::string>{"Home", "Main", "Other", "Util", "Customers", "Orders"}));
  EXPECT_EQ(Groups(*frame), (std::vector<std::string>{"Pages", "Forms", "Modules", "Tables"}));
  // Forms are thumbnails, tables icons, in the same thumbnail view.
  EXPECT_TRUE(frame->ButtonOf("Main")->IsThumbnail());
  EXPECT_FALSE(frame->ButtonOf("Orders")->IsThumbnail());
  EXPECT_TRUE(frame->ButtonOf("Main")->IsPageForm);
  EXPECT_FALSE(frame->ButtonOf("Other")->IsPageForm);
  frame->SetKindFilter(1u << project::ikTable);
  EXPECT_EQ(Captions(*frame), (std::vector<std::string>{"Customers", "Orders"}));
  frame->SetKindFilter(0);
  frame->SetSearchText("o");
  EXPECT_EQ(Captions(*frame), (std::vector<std::string>{"Home", "Other", "Customers", "Orders"}));
}

TEST_F(ProjectMainFrameTest, ClickRulesStatusTextAndTypeAhead) {
  Item("Alpha", project::ikModule);
  Item("Beta", project::ikModule);
  Item("Gamma", project::ikModule);
  const auto frame = Frame();
  TButtonsView &view = *frame->View();
  QWidget *port = view.viewport();
  TViewItem *alpha = view.FindItemByCaption("Alpha");
  TViewItem *beta = view.FindItemByCaption("Beta");
  view.SelectAll();
  EXPECT_EQ(frame->StatusText(), "3 objects selected");
  // A plain press on a selected item keeps the others until the release.
  QMouseEvent press(QEvent::MouseButtonPress, CentreOf(*alpha, view), port->mapToGlobal(CentreOf(*alpha, view)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(port, &press);
  EXPECT_EQ(view.SelectedCount(), 3);
  QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, CentreOf(*alpha, view));
  EXPECT_EQ(view.SelectedCount(), 3);
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, CentreOf(*beta, view));
  EXPECT_EQ(view.SelectedItems(), std::vector<TViewItem *>{beta});
  EXPECT_EQ(frame->StatusText().substr(0, 15), "Beta|Modified: ");
  QTest::keyClicks(&view, "g");
  EXPECT_EQ(view.SelectedItems(), std::vector<TViewItem *>{view.FindItemByCaption("Gamma")});
}

TEST_F(ProjectMainFrameTest, RenameInPlaceCommitsWithEnterAndNotWithEscape) {
  Item("Orders", project::ikModule);
  const auto frame = Frame();
  TButtonsView &view = *frame->View();
  std::vector<std::string> renamed;
  view.OnRename = [&](TViewItem *, const std::string &text) { renamed.push_back(text); };
  view.SetFocusedItem(view.FindItemByCaption("Orders"));
  frame->RenameFocused();
  ASSERT_TRUE(view.IsEditing());
  view.InplaceEditor()->setText("Sales");
  QTest::keyClick(view.InplaceEditor(), Qt::Key_Escape);
  EXPECT_FALSE(view.IsEditing());
  EXPECT_TRUE(renamed.empty());
  EXPECT_EQ(view.FindItemByCaption("Orders")->Caption, "Orders");
  frame->RenameFocused();
  view.InplaceEditor()->setText("Sales");
  QTest::keyClick(view.InplaceEditor(), Qt::Key_Return);
  EXPECT_EQ(renamed, std::vector<std::string>{"Sales"});
}

TEST_F(ProjectMainFrameTest, CutItemsAreGhostedUntilSomethingElseIsCopied) {
  Item("Orders", project::ikModule);
  Item("Util", project::ikModule);
  const auto frame = Frame();
  frame->View()->FindItemByCaption("Orders")->SetSelected(true);
  frame->CopySelected(true);
  EXPECT_TRUE(frame->ButtonOf("Orders")->Ghosted);
  EXPECT_FALSE(frame->ButtonOf("Util")->Ghosted);
  frame->View()->ClearSelection();
  frame->View()->FindItemByCaption("Util")->SetSelected(true);
  frame->CopySelected(false);
  EXPECT_FALSE(frame->ButtonOf("Orders")->Ghosted);
  EXPECT_FALSE(frame->ButtonOf("Util")->Ghosted);
}

TEST_F(ProjectMainFrameTest, DropsFromThisProjectNeedCtrl) {
  Item("Orders", project::ikModule, "", true);
  const auto frame = Frame();
  frame->View()->SelectAll();
  const std::string text = frame->DragText();
  // Without the project's editor there is nothing to drag.
  EXPECT_TRUE(text.empty());
  project::TBRClipboard clipboard;
  clipboard.CreateItem().FillFromItem(*Project->FindItem("Orders"));
  const std::string own = clipboard.SaveToText();
  EXPECT_FALSE(frame->AcceptsDrop(own, false));
  EXPECT_TRUE(frame->AcceptsDrop(own, true));
  EXPECT_FALSE(frame->AcceptsDrop("", false));
  clipboard.Items.front()->Name = "Elsewhere";
  EXPECT_TRUE(frame->AcceptsDrop(clipboard.SaveToText(), false));
  // Other programs get the stored files of the items.
  EXPECT_EQ(frame->DragFiles(), std::vector<std::string>{StoredFile(*Project->FindItem("Orders"))});
}

TEST_F(ProjectMainFrameTest, DeleteQuestionCountsDependentsOnceAndListsThem) {
  Item("Main", project::ikForm);
  Item("Home", project::ikPage, "Main");
  Item("Shop", project::ikPage, "main");
  Item("Util", project::ikModule);
  Item("Lib", project::ikModule);
  const TDeleteQuestion one = BuildDeleteQuestion({Project->FindItem("Main")});
  EXPECT_EQ(one.Text, "Do you want to delete \"Main\"?\n\nThere are 2 dependent items.");
  EXPECT_EQ(one.Rows, (std::vector<TDependentRow>{{"Home", "Page Section", project::ikPage},
                                                  {"Shop", "Page Section", project::ikPage}}));
  const TDeleteQuestion two = BuildDeleteQuestion({Project->FindItem("Util"), Project->FindItem("Lib")});
  EXPECT_EQ(two.Text, "Do you want to delete 2 items?");
  EXPECT_EQ(two.DependentCount, 0);

  TConfirmDeleteForm form(one, nullptr);
  EXPECT_EQ(form.windowTitle(), "Confirm Delete");
  EXPECT_EQ(form.DependencyView()->topLevelItemCount(), 2);
  const int closed = form.height();
  form.ToggleDetails();
  EXPECT_EQ(form.DetailsButton()->text(), "<< Details");
  EXPECT_GE(form.height(), closed + 176);
  form.ToggleDetails();
  EXPECT_EQ(form.DetailsButton()->text(), "Details >>");
  EXPECT_EQ(form.height(), closed);

  struct {
    const char *Name;
    bool Uncheck;
    int Result;
    bool Agreed, Clear;
  } cases[] = {{"yes", false, QDialog::Accepted, true, true},
               {"yes unchecked", true, QDialog::Accepted, true, false},
               {"no", false, QDialog::Rejected, false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    SetConfirmDeleteScript([&](TConfirmDeleteForm &shown) {
      EXPECT_TRUE(shown.ClearReferencesBox()->isChecked());
      if (c.Uncheck)
        shown.ClearReferencesBox()->setChecked(false);
      return c.Result;
    });
    bool clear = false;
    EXPECT_EQ(ConfirmDelete({Project->FindItem("Main")}, clear), c.Agreed);
    EXPECT_EQ(clear, c.Clear);
  }
  SetConfirmDeleteScript({});
}

TEST_F(ProjectMainFrameTest, StoredThumbnailSizeThatIsNoNumberIsIgnored) {
  struct {
    const char *Stored;
    int Expected;
  } cases[] = {{"abc", ThumbnailSizes().Default}, {"96", 96}, {"", ThumbnailSizes().Default}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Stored);
    {
      const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
      ini->WriteString("Project View", "ThumbnailsSize", c.Stored);
      ini->WriteString("Project View", "ViewMode", "vmNoSuchMode");
      ini->UpdateFile();
    }
    TButtonsView view(nullptr, "Project View");
    EXPECT_EQ(view.ThumbnailSize(), c.Expected);
    EXPECT_EQ(view.ViewMode(), TViewMode::vmThumbs);
  }
}

} // namespace
} // namespace bravel::shell
