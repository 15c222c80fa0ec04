// The page address dialogs: the address lines' checks and splits, the
// rename check, the Manage URLs entries, and Manage URLs working on copies
// (Cancel leaves the stored page as it was, OK stores what was edited).
#include "shell/dialogs/PageURLDialogs.h"

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "designers/DesignedForm.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::shell::dialogs {
namespace {

// Checks the address rules as plain functions first and then drives the real Manage URLs dialog on
// an offscreen platform. The one QApplication is made on first use and shared by the tests. Each
// test gets a project from the fixture, which also points XDG_DATA_HOME into the test's folder,
// and fills it through AddPage. The dialog tests queue their work before the modal call, let it
// edit and close the dialog, and then compare the stored pages with what was there or what was
// typed.
QApplication &URLApp() {
  static int argc = 1;
  // QApplication keeps using argc and argv after its constructor, so they are static and live as
  // long as it does.
  static char name[] = "PageURLDialogsTest";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    // The platform is chosen while QApplication is being constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

class PageURLs : public project::testing::ProjectFixture {
protected:
  // The base goes first because Folder, used for the new path, belongs to it.
  void SetUp() override {
    ProjectFixture::SetUp();
    URLApp();
    // The "Show domain" choice goes into this test's own folder.
    const char *previous = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv may not stay valid after setenv. The
    // flag beside it tells a variable that was unset from one that was empty, so TearDown can
    // restore either state.
    SavedDataHome = previous ? previous : "";
    HadDataHome = previous != nullptr;
    setenv("XDG_DATA_HOME", (Folder + "data").c_str(), 1);
  }
  void TearDown() override {
    if (HadDataHome)
      setenv("XDG_DATA_HOME", SavedDataHome.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    ProjectFixture::TearDown();
  }
  // Starts from the page's present values and replaces only the addresses. URLParams runs parallel
  // to URLs, so it gets one empty entry for each address. The cast to a reference throws if the
  // item made is not a web page.
  designers::TBRWebPage &AddPage(const std::string &name, std::vector<std::string> urls = {}) {
    auto &page = dynamic_cast<designers::TBRWebPage &>(
        Project->AddItem(designers::MakeDesignedItem(Project.get(), name, project::ikPage)));
    TPageURLValues values = PageURLValuesOf(page);
    values.URLs = std::move(urls);
    values.URLParams.assign(values.URLs.size(), "");
    EXPECT_TRUE(StorePageURLValues(page, values));
    return page;
  }
  // Runs the Manage URLs dialog; work gets the dialog once it shows and
  // closes it.
  bool RunManageURLs(const std::function<void(QDialog &)> &work) {
    // ShowManageURLsDialog blocks until the dialog closes, so the work is queued first and runs
    // inside the dialog's own event loop. Capturing work by reference is fine because this
    // function does not return before then.
    QTimer::singleShot(0, [&work] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ASSERT_EQ(dialog->objectName(), "ManageURLsDialog");
      work(*dialog);
    });
    return ShowManageURLsDialog();
  }

  std::string SavedDataHome;
  bool HadDataHome = false;
};

// Parameters are cut off and case is ignored before addresses are compared, so
// "Store/Software/[id]" clashes with Shop's "Store/Software". A mere beginning such as "Store"
// does not, and neither do two lines of one page with the same address. Blank lines are skipped.
// The first bad line decides the message, which is why the two cases with swapped lines differ.
TEST_F(PageURLs, LinesAreCheckedInOrderAgainstTheOtherPages) {
  designers::TBRWebPage &home = AddPage("Home");
  AddPage("Shop", {"Store/Software"});
  struct TCase {
    std::vector<std::string> Lines;
    const char *Refusal;
  };
  const TCase cases[] = {
      {{"Products/[ProductID]", "Products/[Other]", "  "}, ""},
      {{"store/SOFTWARE"}, "URL \"store/SOFTWARE\" is already published by page \"Shop\""},
      {{"Store/Software/[id]"}, "URL \"Store/Software\" is already published by page \"Shop\""},
      {{"/[ProductID]"}, PageNameEmptyMessage},
      {{"Fine", "/[x]", "Store/Software"}, PageNameEmptyMessage},
      {{"Fine", "Store/Software", "/[x]"}, "URL \"Store/Software\" is already published by page \"Shop\""},
      {{"Store"}, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Lines.front());
    EXPECT_EQ(CheckPageURLLines(*Project, home, c.Lines), c.Refusal);
  }
  // The page's own addresses are no conflict.
  designers::TBRWebPage &shop = dynamic_cast<designers::TBRWebPage &>(*Project->FindItem("Shop"));
  EXPECT_EQ(CheckPageURLLines(*Project, shop, {"Store/Software", "Store/Software/[id]"}), "");
}

// Bracketed parts after the first part become parameters, joined by a backtick:
// "Forum/[Thread]/[Post]" gives "Forum" and "Thread`Post". The first part stays the address even
// in brackets, and a backslash counts as a slash. PageURLLines puts the line together again.
TEST_F(PageURLs, LinesSplitIntoAddressesAndParameters) {
  struct TCase {
    const char *Line, *URL, *Params, *Composed;
  };
  const TCase cases[] = {
      {"Store/Software", "Store/Software", "", "Store/Software"},
      {"[ThreadID]/[PostID]", "[ThreadID]", "PostID", "[ThreadID]/[PostID]"},
      {"Products\\[ProductID]", "Products", "ProductID", "Products/[ProductID]"},
      {"Forum/[Thread]/[Post]", "Forum", "Thread`Post", "Forum/[Thread]/[Post]"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    TPageURLValues values;
    // The empty line and the line of blanks must leave no entry, so each list below has exactly
    // one.
    SetPageURLLines(values, {"", c.Line, "   "});
    EXPECT_EQ(values.URLs, std::vector<std::string>{c.URL});
    EXPECT_EQ(values.URLParams, std::vector<std::string>{c.Params});
    EXPECT_EQ(PageURLLines(values), std::vector<std::string>{c.Composed});
  }
}

// Only the part before the parameters is checked, and the page's own name passes in any case.
// "Orders" is a table, so names of other kinds of items are taken too. A name of nothing but
// blanks counts as empty.
TEST_F(PageURLs, RenameRefusesEmptyAddressesAndOtherItemsNames) {
  designers::TBRWebPage &home = AddPage("Home");
  Add("Orders", project::ikTable);
  struct TCase {
    const char *Text, *Refusal;
  };
  const TCase cases[] = {
      {"Home", ""},
      {"home/[id]", ""},
      {"Catalog/[id]", ""},
      {"Orders", "Page \"Orders\" already exists. Please specify unique name."},
      {"Orders/[id]", "Page \"Orders\" already exists. Please specify unique name."},
      {"  /[id]", PageNameEmptyMessage},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(CheckRenamePageText(*Project, &home, c.Text), c.Refusal);
  }
}

// Without an address the page name stands in for it, so "cat`id" on Shop gives "Shop/cat/id". The
// slash at the end of "Store/" is not doubled.
TEST_F(PageURLs, EntriesShowTheAddressWithParametersAfterTheDomain) {
  TPageURLValues values;
  values.Params = "cat`id";
  EXPECT_EQ(ManageURLsEntry(*Project, "Shop", values, false), "Shop/cat/id");
  values.URLs = {"Store/"};
  EXPECT_EQ(ManageURLsEntry(*Project, "Shop", values, false), "Store/cat/id");
  Project->Domain = "http://shop.example";
  EXPECT_EQ(ManageURLsEntry(*Project, "Shop", values, true), "http://shop.example/Store/cat/id");
  EXPECT_EQ(FullURLText(*Project, "Shop", {"cat", "id"}), "http://shop.example/Shop/cat/id");
  // With no domain set, the address falls back to localhost and the project's port.
  Project->Domain = "";
  Project->HTTPPort = 8080;
  EXPECT_EQ(ManageURLsEntry(*Project, "Shop", {}, true), "http://localhost:8080/Shop");
}

TEST_F(PageURLs, ManageURLsCancelLeavesTheStoredPageAsItWas) {
  designers::TBRWebPage &home = AddPage("Home", {"Start"});
  // The file's bytes are kept before the dialog opens, so any write to the stored page would show,
  // not just a changed title.
  const std::string before = project::testing::FileBytes(StoredFile(home));
  const bool accepted = RunManageURLs([](QDialog &dialog) {
    auto *title = dialog.findChild<QLineEdit *>("TitleEdit");
    ASSERT_NE(title, nullptr);
    QTest::keyClicks(title, "Welcome");
    dialog.findChild<QCheckBox *>("IndexURLBox")->setChecked(true);
    dialog.reject();
  });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(project::testing::FileBytes(StoredFile(home)), before);
  // The page object in memory must be unchanged as well, not only its file.
  EXPECT_EQ(home.Title, "");
  EXPECT_EQ(home.SEOOptions, 0);
}

TEST_F(PageURLs, ManageURLsOKStoresTheEditsOfEverySelectedPage) {
  designers::TBRWebPage &home = AddPage("Home", {"Start"});
  designers::TBRWebPage &shop = AddPage("Shop");
  designers::TBRWebPage &other = AddPage("Other");
  std::vector<std::string> entries;
  const bool accepted = RunManageURLs([&entries](QDialog &dialog) {
    auto *list = dialog.findChild<QListWidget *>("URLList");
    // Turned off before the entries are read, so they carry no domain. It is also the choice
    // looked up at the end of the test.
    dialog.findChild<QCheckBox *>("ShowDomainBox")->setChecked(false);
    for (int i = 0; i < list->count(); ++i)
      entries.push_back(list->item(i)->text().toStdString());
    // "Shop" and "Start" take the title and the option; "Other" does not.
    list->clearSelection();
    list->item(1)->setSelected(true);
    // Select adds row 2 to the selection and keeps row 1, so the edits that follow apply to both
    // pages. In the list, Home stands under its address "Start".
    list->setCurrentRow(2, QItemSelectionModel::Select);
    QTest::keyClicks(dialog.findChild<QLineEdit *>("TitleEdit"), "Shared");
    dialog.findChild<QCheckBox *>("AllowODPBox")->setChecked(true);
    dialog.accept();
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(entries, (std::vector<std::string>{"Other", "Shop", "Start"}));
  // The records are loaded again and the fields refilled from them, so the checks below compare
  // what OK stored.
  for (designers::TBRWebPage *page : {&home, &shop, &other})
    page->Data->Load(false);
  home.LoadFromRecord();
  shop.LoadFromRecord();
  other.LoadFromRecord();
  EXPECT_EQ(home.Title, "Shared");
  EXPECT_EQ(shop.Title, "Shared");
  EXPECT_EQ(home.SEOOptions, designers::soAllowODP);
  // The page that was not selected must keep its empty title and options.
  EXPECT_EQ(other.Title, "");
  EXPECT_EQ(other.SEOOptions, 0);
  // The choice of the box stays for the next time.
  EXPECT_FALSE(ManageURLsShowDomain());
}

} // namespace
} // namespace bravel::shell::dialogs
