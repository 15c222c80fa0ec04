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
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "project/tests/ProjectFixture.h"
#include "shell/ConfirmDeleteDlg.h"
#include "shell/EnvironmentOptions.h"
#include "shell/ItemPropertiesDlg.h"
#include "shell/tests/ShellFixture.h"
#include "shell/ThumbnailsMgr.h"

namespace bravel::shell {
namespace {

using project::TBRProjectItem;

// Each entry is name, kind, third and fourth package values, and a flag that is set for Form1. The
// expected order puts pages first, then the flagged form before the plain one, then reports,
// modules, tables, queries, web methods and widgets. Entries with a package come after all of
// these, whatever their kind. Ordering by the third value would put acme.Maps, and so pkgItem,
// ahead of beta.Charts; the expected order has otherPkg first, which agrees with Charts before
// Maps.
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
  // A stable sort leaves entries that compare equal in their input order. A comparison by kind
  // alone would therefore keep zTable before aTable and fail the check.
  std::stable_sort(entries.begin(), entries.end(), ProjectViewLess);
  std::vector<std::string> names;
  for (const E &e : entries)
    names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Page1", "Form1", "Form2", "Report1", "Module1", "aTable", "zTable",
                                             "Query1", "WebMethod1", "Widget1", "otherPkg", "pkgItem"}));
}

// Fixture for the tests that need a project. Tests add items through Item() first and then build
// the frame with Frame(), whose Refresh() fills the view from the project.
class ProjectMainFrameTest : public project::testing::ProjectFixture {
protected:
  // The data home is redirected and emptied before the base SetUp runs, so whatever that step
  // looks up there finds neither the user's files nor leftovers of an earlier run.
  void SetUp() override {
    // The directory carries the test's name, so two tests running at once in separate processes do
    // not delete each other's files. BRAVEL_BINARY_DIR has to be a string literal, because it is
    // joined to the next one at compile time.
    const std::string home = BRAVEL_BINARY_DIR "/shell/test-xdg-data/" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::filesystem::remove_all(home);
    ProjectFixture::SetUp();
  }

  // Adds an item and, when a main form or `stored` is given, takes it through a check-out and
  // check-in. The main form goes into the item's header as WebDocName, which is how a page comes
  // to depend on a form in these tests. Pass `stored` when the test reads the item's stored file
  // but has no main form to write.
  TBRProjectItem &Item(const std::string &name, uint8_t kind, const std::string &mainForm = "", bool stored = false) {
    TBRProjectItem &item = Add(name, kind);
    if (!mainForm.empty() || stored) {
      // EXPECT is used here because ASSERT returns without a value and so cannot stand in a
      // function that returns a reference.
      EXPECT_TRUE(item.Data->CheckOut(true, false));
      if (!mainForm.empty())
        item.Data->GetHeader()->WriteString("FastLookup", "WebDocName", mainForm);
      item.Data->CheckIn(false);
    }
    return item;
  }

  // Builds the frame at a fixed size and shows it before refreshing, so that the items have bounds
  // the mouse tests can aim at. Items added after this call need another Refresh() to be relied on
  // in the view.
  std::unique_ptr<TProjectMainFrame> Frame() {
    auto frame = std::make_unique<TProjectMainFrame>(*Project, nullptr);
    frame->resize(900, 700);
    frame->show();
    frame->Refresh();
    return frame;
  }

  // Returns the captions in the view's own order, so comparing the result checks the sorting as
  // well as which items are present.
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
  // Item bounds are in the coordinates of the scrolled content, while mouse events use those of
  // the viewport, so the scroll position is taken off the height. An item from 400 to 440 in a
  // view scrolled by 100 is hit at 420 - 100 = 320.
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
  // Orders was added before Customers and the page after the forms, so this order comes from the
  // view's sorting and not from the order of adding.
  EXPECT_EQ(Captions(*frame), (std::vector<std::string>{"Home", "Main", "Other", "Util", "Customers", "Orders"}));
  EXPECT_EQ(Groups(*frame), (std::vector<std::string>{"Pages", "Forms", "Modules", "Tables"}));
  // Pages are thumbnails, forms and tables icons, in the same thumbnail
  // view (the environment's default shows thumbnails of pages only).
  EXPECT_TRUE(frame->ButtonOf("Home")->IsThumbnail());
  EXPECT_FALSE(frame->ButtonOf("Main")->IsThumbnail());
  EXPECT_FALSE(frame->ButtonOf("Orders")->IsThumbnail());
  // Home names Main as its main form, which is what marks Main; Other is named by no page.
  EXPECT_TRUE(frame->ButtonOf("Main")->IsPageForm);
  EXPECT_FALSE(frame->ButtonOf("Other")->IsPageForm);
  // The filter is a bit mask with one bit per item kind, so several kinds can be combined with a
  // bitwise or. The value 0, set below, shows every kind again instead of none.
  frame->SetKindFilter(1u << project::ikTable);
  EXPECT_EQ(Captions(*frame), (std::vector<std::string>{"Customers", "Orders"}));
  frame->SetKindFilter(0);
  // The text matches anywhere in the name and ignores case: Home and Customers have a small o
  // inside, while Other and Orders have just the capital. Main and Util have neither and drop out.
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
  // The press is sent by itself, apart from its release, so the selection can be checked while the
  // button is still down.
  QApplication::sendEvent(port, &press);
  EXPECT_EQ(view.SelectedCount(), 3);
  // This release carries Ctrl, and the selection must stay at 3: it neither shrinks to Alpha nor
  // loses Alpha. The full click without a modifier that follows is what reduces the selection to
  // one item.
  QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, CentreOf(*alpha, view));
  EXPECT_EQ(view.SelectedCount(), 3);
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, CentreOf(*beta, view));
  EXPECT_EQ(view.SelectedItems(), std::vector<TViewItem *>{beta});
  // The comparison covers the 15 characters of the literal and leaves the text after them
  // unchecked.
  EXPECT_EQ(frame->StatusText().substr(0, 15), "Beta|Modified: ");
  // Keys go to the view itself, whereas the mouse events above go to its viewport. A small g is
  // enough to move the selection from Beta to Gamma.
  QTest::keyClicks(&view, "g");
  EXPECT_EQ(view.SelectedItems(), std::vector<TViewItem *>{view.FindItemByCaption("Gamma")});
}

TEST_F(ProjectMainFrameTest, RenameInPlaceCommitsWithEnterAndNotWithEscape) {
  Item("Orders", project::ikModule);
  const auto frame = Frame();
  TButtonsView &view = *frame->View();
  std::vector<std::string> renamed;
  // The recorder takes the place of the view's rename handler, so the test sees exactly which
  // texts are committed and the project's item is not renamed through it.
  view.OnRename = [&](TViewItem *, const std::string &text) { renamed.push_back(text); };
  view.SetFocusedItem(view.FindItemByCaption("Orders"));
  frame->RenameFocused();
  // This must stop the test on failure, because the in-place editor is dereferenced right after
  // it.
  ASSERT_TRUE(view.IsEditing());
  view.InplaceEditor()->setText("Sales");
  QTest::keyClick(view.InplaceEditor(), Qt::Key_Escape);
  EXPECT_FALSE(view.IsEditing());
  EXPECT_TRUE(renamed.empty());
  EXPECT_EQ(view.FindItemByCaption("Orders")->Caption, "Orders");
  // No item is focused again before this call: cancelling with Escape has to leave Orders focused,
  // or the second edit would not start on it.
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
  // The argument true means cut and false means copy. The cut item stays in the view and is merely
  // drawn as a ghost.
  frame->CopySelected(true);
  EXPECT_TRUE(frame->ButtonOf("Orders")->Ghosted);
  EXPECT_FALSE(frame->ButtonOf("Util")->Ghosted);
  frame->View()->ClearSelection();
  frame->View()->FindItemByCaption("Util")->SetSelected(true);
  // Copying Util replaces the cut, so Orders loses its mark although it was neither pasted nor
  // selected again. A plain copy ghosts nothing, so Util stays unmarked too.
  frame->CopySelected(false);
  EXPECT_FALSE(frame->ButtonOf("Orders")->Ghosted);
  EXPECT_FALSE(frame->ButtonOf("Util")->Ghosted);
}

TEST_F(ProjectMainFrameTest, DropsFromThisProjectNeedCtrl) {
  Item("Orders", project::ikModule, "", true);
  const auto frame = Frame();
  // The selection made here also serves DragFiles() at the end of the test, which returns the
  // stored file of the selected item.
  frame->View()->SelectAll();
  const std::string text = frame->DragText();
  // Without the project's editor there is nothing to drag.
  EXPECT_TRUE(text.empty());
  project::TBRClipboard clipboard;
  clipboard.CreateItem().FillFromItem(*Project->FindItem("Orders"));
  const std::string own = clipboard.SaveToText();
  // The second argument tells whether Ctrl is held. Text that describes an item of this project is
  // refused without it and accepted with it.
  EXPECT_FALSE(frame->AcceptsDrop(own, false));
  EXPECT_TRUE(frame->AcceptsDrop(own, true));
  EXPECT_FALSE(frame->AcceptsDrop("", false));
  // Nothing but the item's name changes, and that is enough for the same clipboard content to be
  // accepted without Ctrl.
  clipboard.Items.front()->Name = "Elsewhere";
  EXPECT_TRUE(frame->AcceptsDrop(clipboard.SaveToText(), false));
  // Other programs get the stored files of the items.
  EXPECT_EQ(frame->DragFiles(), std::vector<std::string>{StoredFile(*Project->FindItem("Orders"))});
}

TEST_F(ProjectMainFrameTest, DeleteQuestionCountsDependentsOnceAndListsThem) {
  Item("Main", project::ikForm);
  Item("Home", project::ikPage, "Main");
  // The form's name is written in small letters here, so the dependents are found only if the
  // names are compared without regard to case.
  Item("Shop", project::ikPage, "main");
  Item("Util", project::ikModule);
  Item("Lib", project::ikModule);
  const TDeleteQuestion one = BuildDeleteQuestion({Project->FindItem("Main")});
  EXPECT_EQ(one.Text, "Do you want to delete \"Main\"?\n\nThere are 2 dependent items.");
  EXPECT_EQ(one.Rows, (std::vector<TDependentRow>{{"Home", "Page Section", project::ikPage},
                                                  {"Shop", "Page Section", project::ikPage}}));
  // For several items the question gives their number instead of a name, and without dependents
  // the second paragraph is left out.
  const TDeleteQuestion two = BuildDeleteQuestion({Project->FindItem("Util"), Project->FindItem("Lib")});
  EXPECT_EQ(two.Text, "Do you want to delete 2 items?");
  EXPECT_EQ(two.DependentCount, 0);

  TConfirmDeleteForm form(one, nullptr);
  EXPECT_EQ(form.windowTitle(), "Confirm Delete");
  EXPECT_EQ(form.DependencyView()->topLevelItemCount(), 2);
  // The collapsed height is kept so that the second toggle can be checked to restore it exactly,
  // not just to shrink the window.
  const int closed = form.height();
  form.ToggleDetails();
  EXPECT_EQ(form.DetailsButton()->text(), "<< Details");
  EXPECT_GE(form.height(), closed + 176);
  form.ToggleDetails();
  EXPECT_EQ(form.DetailsButton()->text(), "Details >>");
  EXPECT_EQ(form.height(), closed);

  // Result is what the script returns as the dialog's outcome, Agreed is the expected return value
  // of ConfirmDelete, and Clear is the expected state of its output argument. In the "no" case the
  // box stays ticked, so Clear is true although the user refused: a caller has to look at the
  // return value before using the flag.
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
    // The script answers in the user's place, so the loop runs without waiting for input. It holds
    // references to locals of this test.
    SetConfirmDeleteScript([&](TConfirmDeleteForm &shown) {
      EXPECT_TRUE(shown.ClearReferencesBox()->isChecked());
      if (c.Uncheck)
        shown.ClearReferencesBox()->setChecked(false);
      return c.Result;
    });
    // Starting from false shows that a true result was written by ConfirmDelete.
    bool clear = false;
    EXPECT_EQ(ConfirmDelete({Project->FindItem("Main")}, clear), c.Agreed);
    EXPECT_EQ(clear, c.Clear);
  }
  // The script is kept outside the test, so it is removed before the locals it refers to go away.
  SetConfirmDeleteScript({});
}

// Puts the environment's options back as they were.
struct TOptionsKept {
  // The copy is taken on construction, so this object must be declared before the test changes an
  // option. Declared ahead of the frame, it is also destroyed after it, and the options are
  // restored when that frame is gone.
  TEnvironmentOptions Saved = EnvironmentOptions();
  // Restores the three global options these tests change; a test that changes another one has to
  // add it here. The mode goes back through its setter, the other two are plain fields.
  ~TOptionsKept() {
    EnvironmentOptions().ShowHiddenItems = Saved.ShowHiddenItems;
    EnvironmentOptions().DrawBackground = Saved.DrawBackground;
    EnvironmentOptions().SetThumbnailsMode(Saved.ThumbnailsMode());
  }
};

TEST_F(ProjectMainFrameTest, ThumbnailsFollowTheModeAndHiddenItemsTheOption) {
  const TOptionsKept kept;
  Item("Main", project::ikForm);
  Item("Home", project::ikPage, "Main");
  Item("Orders", project::ikTable);
  TBRProjectItem &secret = Item("Secret", project::ikModule);
  // The hidden flag is set between check-out and check-in, like the other changes to item data
  // here, and before the frame exists, so the first refresh already leaves Secret out.
  ASSERT_TRUE(secret.Data->CheckOut(true, false));
  secret.Data->SetHidden(true);
  secret.Data->CheckIn(false);
  const auto frame = Frame();
  // Page and Form tell whether Home and Main are expected as thumbnails. The "None" case has to
  // stay last, because the zoom checks after the loop start from the large icons it leaves behind.
  struct {
    TThumbnailsMode Mode;
    bool Page, Form;
    TViewMode ViewMode;
  } cases[] = {{TThumbnailsMode::tmPagesOnly, true, false, TViewMode::vmThumbs},
               {TThumbnailsMode::tmAll, true, true, TViewMode::vmThumbs},
               // "None" turns the thumbnail view to large icons.
               {TThumbnailsMode::tmNone, false, false, TViewMode::vmLargeIcons}};
  for (const auto &c : cases) {
    SCOPED_TRACE(ThumbnailsModeName(c.Mode));
    // No Refresh() follows: setting the mode has to update the open view by itself.
    EnvironmentOptions().SetThumbnailsMode(c.Mode);
    EXPECT_EQ(frame->View()->ViewMode(), c.ViewMode);
    EXPECT_EQ(frame->ButtonOf("Home")->IsThumbnail(), c.Page);
    EXPECT_EQ(frame->ButtonOf("Main")->IsThumbnail(), c.Form);
    EXPECT_FALSE(frame->ButtonOf("Orders")->IsThumbnail());
  }
  // Without thumbnails the zoom stops at large icons.
  EXPECT_FALSE(ProjectViewActionEnabled("ACT_ProjectZoomIn"));
  EXPECT_TRUE(ProjectViewActionEnabled("ACT_ProjectZoomOut"));
  // A view in another mode keeps it.
  EnvironmentOptions().SetThumbnailsMode(TThumbnailsMode::tmAll);
  EXPECT_TRUE(ProjectViewActionEnabled("ACT_ProjectZoomIn"));
  // Small icons are the other end of the zoom range. The view must keep them when thumbnails are
  // switched off, so zooming in is possible and zooming out is not, the reverse of the large icons
  // case above.
  frame->View()->SetViewMode(TViewMode::vmSmallIcons);
  EnvironmentOptions().SetThumbnailsMode(TThumbnailsMode::tmNone);
  EXPECT_EQ(frame->View()->ViewMode(), TViewMode::vmSmallIcons);
  EXPECT_TRUE(ProjectViewActionEnabled("ACT_ProjectZoomIn"));
  EXPECT_FALSE(ProjectViewActionEnabled("ACT_ProjectZoomOut"));

  EXPECT_EQ(frame->ButtonOf("Secret"), nullptr);
  // This option is a plain field, and unlike the thumbnails mode it is followed here by an
  // explicit refresh to bring Secret into the view.
  EnvironmentOptions().ShowHiddenItems = true;
  frame->Refresh();
  EXPECT_NE(frame->ButtonOf("Secret"), nullptr);
}

TEST_F(ProjectMainFrameTest, SavedItemsPictureIsMadeAgainInPlace) {
  const TOptionsKept kept;
  EnvironmentOptions().SetThumbnailsMode(TThumbnailsMode::tmAll);
  QRgb colour = qRgb(200, 0, 0);
  // The source captures the colour by reference, so changing the variable later changes what the
  // next rendering returns without setting a new source.
  ThumbnailsManager().SetSource([&colour](project::TBRProjectItem &) {
    QImage picture(100, 80, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
  });
  TBRProjectItem &main = Item("Main", project::ikForm);
  Item("Other", project::ikForm);
  // Reads one pixel from inside the large picture of Main. The source fills its image with a
  // single colour, so one pixel tells which rendering is stored. Without an entry it gives 0,
  // which equals neither test colour because both are opaque.
  const auto picture = [] {
    const int index = ThumbnailsManager().IndexOf("Main");
    return index < 0 ? QRgb(0) : ThumbnailsManager().LargeList().Images[size_t(index)].pixel(128, 128);
  };
  {
    // The frame lives in its own block so that it is destroyed before the picture source is taken
    // away.
    const auto frame = Frame();
    const int index = ThumbnailsManager().IndexOf("Main");
    ASSERT_GE(index, 0);
    EXPECT_EQ(picture(), qRgb(200, 0, 0));
    // The save's notification renders the picture again at its index;
    // the other notifications leave it.
    colour = qRgb(0, 0, 200);
    // The colour has already changed, so a picture that is still red proves that notification 3
    // rendered nothing. Notification 4 below is the one that must turn it blue.
    frame->ProjectChanged(3, &main);
    EXPECT_EQ(picture(), qRgb(200, 0, 0));
    frame->ProjectChanged(4, &main);
    EXPECT_EQ(picture(), qRgb(0, 0, 200));
    // The same index and a list of two pictures, for Main and Other, show that the new picture
    // replaced the old one and was not appended.
    EXPECT_EQ(ThumbnailsManager().IndexOf("Main"), index);
    EXPECT_EQ(ThumbnailsManager().LargeList().Images.size(), 2u);
  }
  // The manager outlives the test, and its source refers to the local colour, so the source is
  // removed here.
  ThumbnailsManager().SetSource(nullptr);
}

TEST_F(ProjectMainFrameTest, BackgroundIsPlainWithoutDrawBackground) {
  const TOptionsKept kept;
  const auto frame = Frame();
  QWidget *port = frame->View()->viewport();
  for (bool draw : {true, false}) {
    SCOPED_TRACE(draw);
    EnvironmentOptions().DrawBackground = draw;
    // Grabbing the viewport paints it anew, so the option just set is picked up without a refresh.
    const QImage picture = port->grab().toImage();
    // The project has no items, so both points, near the right edge at the top and at the bottom,
    // show bare background.
    const QColor top = picture.pixelColor(picture.width() - 5, 2);
    const QColor bottom = picture.pixelColor(picture.width() - 5, picture.height() - 3);
    // The document gradient runs from top to bottom; a plain view is one colour.
    EXPECT_EQ(top == bottom, !draw) << top.name().toStdString() << " " << bottom.name().toStdString();
  }
}

TEST(EnvironmentOptions, StoredValuesRoundTripAndDefaultsStayUnwritten) {
  // Keys lists the entries expected in the section, in the order they are written. DrawBackground
  // is there even with its default, while the other three appear once they differ from theirs: the
  // mode from tmPagesOnly, hidden items from false, the delay from 500.
  struct {
    const char *Name;
    TThumbnailsMode Mode;
    bool Hidden, Background;
    int Delay;
    std::vector<std::string> Keys;
  } cases[] = {{"defaults", TThumbnailsMode::tmPagesOnly, false, true, 500, {"DrawBackground"}},
               {"changed", TThumbnailsMode::tmNone, true, false, 1000,
                {"ThumbnailsMode", "ShowHiddenItems", "DrawBackground", "BackgndCompilationMinDelay"}},
               {"all", TThumbnailsMode::tmAll, false, true, 500, {"ThumbnailsMode", "DrawBackground"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case opens its own ini, so keys written by one case cannot appear in the next one's
    // list.
    const auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
    TEnvironmentOptions options;
    options.ShowHiddenItems = c.Hidden;
    options.DrawBackground = c.Background;
    options.SetThumbnailsMode(c.Mode);
    options.BackgndCompilationMinDelay = c.Delay;
    options.Save(*ini);
    rtl::TStringList keys;
    ini->ReadSection("EnvironmentOptions", keys);
    std::vector<std::string> names;
    for (int i = 0; i < keys.Count(); ++i)
      names.push_back(keys[i]);
    EXPECT_EQ(names, c.Keys);
    // Loading into a new object checks that a key left out on saving comes back as the default.
    TEnvironmentOptions loaded;
    loaded.Load(*ini);
    EXPECT_EQ(loaded.ThumbnailsMode(), c.Mode);
    EXPECT_EQ(loaded.ShowHiddenItems, c.Hidden);
    EXPECT_EQ(loaded.DrawBackground, c.Background);
    EXPECT_EQ(loaded.BackgndCompilationMinDelay, c.Delay);
  }
  // An unknown mode keeps the default.
  const auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
  ini->WriteString("EnvironmentOptions", "ThumbnailsMode", "tmSome");
  TEnvironmentOptions loaded;
  loaded.Load(*ini);
  EXPECT_EQ(loaded.ThumbnailsMode(), TThumbnailsMode::tmPagesOnly);
}

TEST_F(ProjectMainFrameTest, PreviewRunsOneFormOrReport) {
  Item("Main", project::ikForm);
  Item("Sales", project::ikReport);
  Item("Util", project::ikModule);
  const auto frame = Frame();
  // Kind and count both matter: a form or a report alone can be previewed, while a module, two
  // documents together or no selection cannot.
  struct {
    std::vector<std::string> Selected;
    bool Enabled;
  } cases[] = {{{"Main"}, true}, {{"Sales"}, true}, {{"Util"}, false}, {{"Main", "Sales"}, false}, {{}, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Selected.empty() ? "none" : c.Selected.front());
    // All cases share one frame, so the selection of the previous case has to be cleared first.
    frame->View()->ClearSelection();
    for (const std::string &name : c.Selected)
      frame->ButtonOf(name)->SetSelected(true);
    EXPECT_EQ(ProjectViewActionEnabled("ACT_Preview"), c.Enabled);
  }
}

TEST_F(ProjectMainFrameTest, PropertiesShowSharedValuesAndWriteOnlyTouchedFields) {
  TBRProjectItem &alpha = Item("Alpha", project::ikModule, "", true);
  TBRProjectItem &beta = Item("Beta", project::ikModule, "", true);
  for (auto [item, text] : {std::pair{&alpha, "one"}, std::pair{&beta, "two"}}) {
    ASSERT_TRUE(item->Data->CheckOut(true, false));
    item->Data->SetDescription(text);
    item->Data->CheckIn(false);
  }
  const std::vector<TBRProjectItem *> both = {&alpha, &beta};
  TItemPropertiesView view = LoadItemProperties(both);
  EXPECT_EQ(view.Name, "\"Alpha\", \"Beta\"");
  // The descriptions "one" and "two" differ, so the shared field stays empty. Hidden is the same
  // for both items and therefore shows its value, 0.
  EXPECT_EQ(view.Description, "");
  EXPECT_EQ(view.Hidden, 0);
  EXPECT_FALSE(view.LocationEnabled);
  EXPECT_FALSE(view.PageClassVisible);
  // Only the touched hidden flag is written: the descriptions stay.
  TItemPropertiesEdit edit;
  edit.Hidden = true;
  edit.HiddenTouched = true;
  ApplyItemProperties(both, edit);
  view = LoadItemProperties(both);
  EXPECT_EQ(view.Hidden, 1);
  EXPECT_EQ(alpha.Data->GetDescription(), "one");
  EXPECT_EQ(beta.Data->GetDescription(), "two");
  // A new edit drops the touched mark of the hidden flag, so this apply writes the description
  // alone and both items stay hidden.
  edit = TItemPropertiesEdit();
  edit.Description = "both";
  edit.DescriptionTouched = true;
  ApplyItemProperties(both, edit);
  EXPECT_EQ(LoadItemProperties(both).Description, "both");
  EXPECT_TRUE(beta.Data->IsHidden());
  // A single item writes every field it shows, touched or not.
  edit = TItemPropertiesEdit();
  edit.Description = "alpha only";
  ApplyItemProperties({&alpha}, edit);
  view = LoadItemProperties({&alpha});
  EXPECT_EQ(view.Name, "Alpha");
  EXPECT_EQ(view.Description, "alpha only");
  EXPECT_EQ(view.Hidden, 0);
  EXPECT_EQ(view.Location, StoredFile(alpha));
  EXPECT_EQ(LoadItemProperties({&beta}).Hidden, 1);
}

TEST_F(ProjectMainFrameTest, PropertiesCachingStoresSecondsAndRefusesAFrequencyThatIsNoNumber) {
  TBRProjectItem &sales = Item("Sales", project::ikForm, "", true);
  TBRProjectItem &lines = Item("Lines", project::ikReport, "", true);
  TBRProjectItem &util = Item("Util", project::ikModule, "", true);
  // Caching settings show for a form with VappKind 0 and not with 2. Even with 0, a selection that
  // includes a module hides them.
  Project->VappKind = 2;
  EXPECT_FALSE(LoadItemProperties({&sales}).CachingVisible);
  Project->VappKind = 0;
  EXPECT_TRUE(LoadItemProperties({&sales}).CachingVisible);
  EXPECT_FALSE(LoadItemProperties({&util, &sales}).CachingVisible);
  // The unit is an index: 0 seconds, 2 hours, 3 days, 4 weeks. So "2" with unit 2 gives 2 * 3600 =
  // 7200, and " 3 " with unit 3 gives 3 * 86400 = 259200 despite the spaces around the digit.
  struct {
    const char *Frequency;
    int Unit, Seconds;
  } frequencies[] = {{"2", 2, 7200}, {"90", 0, 90}, {"1", 4, 604800}, {" 3 ", 3, 259200}};
  for (const auto &c : frequencies) {
    SCOPED_TRACE(c.Frequency);
    TItemPropertiesEdit edit;
    edit.ServerCache = true;
    edit.Frequency = c.Frequency;
    edit.FrequencyUnit = c.Unit;
    ApplyItemProperties({&sales}, edit);
    EXPECT_EQ(sales.Data->GetServerCacheFreq(), c.Seconds);
    // The frequency is loaded back as a number of seconds, whatever unit it was entered in.
    EXPECT_EQ(LoadItemProperties({&sales}).Frequency, std::to_string(c.Seconds));
  }
  // "Auto" is stored as 2 and shown again; a document the browser may not
  // cache allows no proxy either.
  TItemPropertiesEdit edit;
  edit.BrowserCache = 2;
  edit.PublicProxy = true;
  ApplyItemProperties({&sales}, edit);
  EXPECT_EQ(LoadItemProperties({&sales}).BrowserCache, 2);
  EXPECT_EQ(LoadItemProperties({&sales}).PublicProxy, 1);
  // PublicProxy is still true in this edit, so the stored 0 comes from the browser setting
  // overriding it.
  edit.BrowserCache = 1;
  ApplyItemProperties({&sales}, edit);
  EXPECT_EQ(sales.Data->GetAllowProxyCaching(), 0);
  // Two documents with different settings show none of them; only the
  // touched field is written to both.
  TItemPropertiesEdit server;
  server.ServerCache = true;
  server.ServerCacheTouched = true;
  ApplyItemProperties({&sales, &lines}, server);
  const TItemPropertiesView both = LoadItemProperties({&sales, &lines});
  EXPECT_EQ(both.ServerCache, 1);
  // A value of -1 stands for settings that differ: Sales has browser style 1 from the apply above,
  // and Lines still has 0.
  EXPECT_EQ(both.BrowserCache, -1);
  EXPECT_EQ(lines.Data->GetBrowserCacheStyle(), 0);
  // A frequency that is no number is refused with the conversion's message
  // and the item keeps every setting of this apply.
  const int frequency = sales.Data->GetServerCacheFreq();
  // The description and browser style asked for here differ from the stored ones, so a partly
  // written apply would show in the checks below.
  TItemPropertiesEdit bad;
  bad.Description = "changed";
  bad.Frequency = "soon";
  bad.BrowserCache = 0;
  ApplyItemProperties({&sales}, bad);
  EXPECT_EQ(sales.Data->GetDescription(), "");
  EXPECT_EQ(sales.Data->GetBrowserCacheStyle(), 1);
  EXPECT_EQ(sales.Data->GetServerCacheFreq(), frequency);
  // Stops the test if nothing was reported, because back() on an empty list is undefined.
  ASSERT_FALSE(Services.Errors.empty());
  EXPECT_EQ(Services.Errors.back(), "'soon' is not a valid integer value");
}

TEST_F(ProjectMainFrameTest, PropertiesListWhatUsesAnItemAndWhatItUses) {
  Item("Main", project::ikForm);
  Item("Home", project::ikPage, "Main");
  Item("Shop", project::ikPage, "main");
  const TItemPropertiesView form = LoadItemProperties({Project->FindItem("Main")});
  EXPECT_EQ(form.UsedBy, (std::vector<TPropertiesRow>{{"Home", "Page Section", project::ikPage},
                                                      {"Shop", "Page Section", project::ikPage}}));
  EXPECT_TRUE(form.PageClassVisible);
  // The same link seen from the other side: the page lists the form it names as its main form.
  const TItemPropertiesView page = LoadItemProperties({Project->FindItem("Home")});
  ASSERT_EQ(page.Uses.size(), 1u);
  EXPECT_EQ(page.Uses[0].Item, "Main");
}

TEST_F(ProjectMainFrameTest, NewPageNameIsNeitherTheProjectsNorAnItems) {
  Item("Main", project::ikForm);
  // Problem is empty when the name can be used. Both comparisons ignore case, as "app" and "MAIN"
  // are refused, and the second message names the kind of the item that already has the name.
  struct {
    const char *Name, *Problem;
  } cases[] = {{"App", "Page name cannot match the project name"},
               {"app", "Page name cannot match the project name"},
               {"MAIN", "The project already contains a Form with the same name."},
               {"Page1", ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(NewPageNameProblem(*Project, c.Name), c.Problem);
  }
  EXPECT_EQ(PageContentText("Form1", ""), "I(Form1!!)I");
}

TEST_F(ProjectMainFrameTest, StoredThumbnailSizeThatIsNoNumberIsIgnored) {
  struct {
    const char *Stored;
    int Expected;
  } cases[] = {{"abc", ThumbnailSizes().Default}, {"96", 96}, {"", ThumbnailSizes().Default}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Stored);
    {
      // The ini is written out and closed in its own block before the view is constructed, because
      // the view reads its settings from the section of the same name while it is being built.
      const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
      ini->WriteString("Project View", "ThumbnailsSize", c.Stored);
      // The mode is unknown in all three cases, so the view must fall back to thumbnails whether
      // or not the stored size is usable.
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
