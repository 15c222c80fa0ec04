/*
 * Drives the shell's ribbon helpers with real Qt widgets, items of a test project and image files.
 * The default edit menu is opened for a target widget, which settles the enabled entries, and its
 * entries are then triggered on that target. The menu and the clipboard are shared by the whole
 * process, so cases set both before looking at the result. Gallery and icon tests work on the
 * project from ProjectFixture, writing item records or picture files before they ask the helpers.
 * Previews need the controls library running; they and the list entries are judged by sizes and by
 * single pixels.
 */
#include "shell/RibbonHelpers.h"

#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/CustomControls.h"
#include "controls/Startup.h"
#include "controls/TextControls.h"
#include "designers/DesignedForm.h"
#include "platform/component/ClassRegistry.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/windowing/Canvas.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

// The enabled entries of the default menu, in its order, "|" between.
std::string EnabledPopupEntries() {
  std::string text;
  // The object names make up the result, so the expected strings in the tests break when an entry
  // is renamed or moved within the menu.
  for (QAction *action : GetDefaultPopupMenu()->actions())
    if (action->isEnabled())
      text += (text.empty() ? "" : "|") + action->objectName().toStdString();
  return text;
}

// Finds an entry by its object name. findChild() gives nullptr for a name the menu does not have,
// so a caller that triggers the result must pass an existing name.
QAction *PopupEntry(const char *name) { return GetDefaultPopupMenu()->findChild<QAction *>(QString::fromUtf8(name)); }

// Each case makes a target, sets the clipboard, opens the menu for the target and compares the
// names of the entries that came out enabled.
TEST(DefaultPopupMenu, EnablesWhatActsOnTheTargetAsItStands) {
  struct TCase {
    const char *Name;
    std::function<QWidget *(QWidget &)> Make;
    bool ClipboardText;
    const char *Enabled;
  };
  // Returns a maker for a line edit with the given text and selection. The inner lambda captures
  // by value because it runs in the loop below, long after this call's parameters are gone.
  const auto line = [](const char *text, bool readOnly, int from, int length) {
    return [=](QWidget &parent) {
      auto *edit = new QLineEdit(QString::fromUtf8(text), &parent);
      edit->setReadOnly(readOnly);
      edit->setSelection(from, length);
      return edit;
    };
  };
  // The rules behind the table: Cut and Delete need a selection in an editable target, Copy just a
  // selection, Paste an editable target and text on the clipboard, Select All some text that is
  // not yet selected in full, Undo a change to take back. "Orders" selected from 0 over 6
  // characters is the whole text, so Select All drops out there, and with an empty clipboard Paste
  // does too.
  const TCase cases[] = {
      {"part of the text selected", line("Orders", false, 1, 2), true,
       "CutButton|CopyButton|PasteButton|DeleteButton|SelectAllButton"},
      {"read-only with a selection", line("Orders", true, 1, 2), true, "CopyButton|SelectAllButton"},
      {"the whole text selected", line("Orders", false, 0, 6), false, "CutButton|CopyButton|DeleteButton"},
      {"caret only", line("Orders", false, 3, 0), false, "SelectAllButton"},
      {"empty edit", line("", false, 0, 0), true, "PasteButton"},
      {"after typing",
       [](QWidget &parent) {
         auto *edit = new QLineEdit(&parent);
         // insert() records an undo step, whereas text given to the constructor or to setText()
         // leaves no history. That is why this is the one case with Undo enabled.
         edit->insert("ab");
         return edit;
       },
       false, "SelectAllButton|UndoButton"},
      {"editable combo box",
       [](QWidget &parent) {
         auto *combo = new QComboBox(&parent);
         combo->setEditable(true);
         combo->setEditText("Lines");
         // The selection is made in the inner line edit while the combo box itself is handed over
         // as the target, so the menu has to look through the combo box to find the state.
         combo->lineEdit()->setSelection(0, 2);
         return combo;
       },
       true, "CutButton|CopyButton|PasteButton|DeleteButton|SelectAllButton"},
      {"multi-line edit, all selected",
       [](QWidget &parent) {
         auto *memo = new QPlainTextEdit("one\ntwo", &parent);
         memo->selectAll();
         return memo;
       },
       true, "CutButton|CopyButton|PasteButton|DeleteButton"},
      {"read-only multi-line edit, caret only",
       [](QWidget &parent) {
         auto *memo = new QPlainTextEdit("one", &parent);
         memo->setReadOnly(true);
         return memo;
       },
       true, "SelectAllButton"},
      {"a button", [](QWidget &parent) { return new QPushButton("OK", &parent); }, true, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Owns the widget the case makes and deletes it at the end of the round, so the next round has
    // to open the menu for its own target before asking anything of it.
    QWidget parent;
    QWidget *target = c.Make(parent);
    // The clipboard outlives a round: without the clear, text set by an earlier case would enable
    // Paste in a case that expects none.
    if (c.ClipboardText)
      QApplication::clipboard()->setText("pasted");
    else
      QApplication::clipboard()->clear();
    DefaultPopupMenuFrm().RibbonPopupMenuPopup(target);
    EXPECT_EQ(EnabledPopupEntries(), c.Enabled);
    EXPECT_EQ(DefaultPopupMenuFrm().Target(), target);
  }
}

// Runs the entries one at a time on a line edit first, then in sequences on a line edit, a combo
// box and a multi-line edit, where a step depends on the one before.
TEST(DefaultPopupMenu, CommandsChangeTheTargetsText) {
  struct TCase {
    const char *Entry;
    const char *Text;
    int From, Length;
    const char *After, *Clipboard;
  };
  // Selecting 2 characters from position 1 of "Orders" picks "rd". Cut leaves "O" and "ers" and
  // puts "rd" on the clipboard; Paste puts "clip" in its place, giving "Oclipers". Delete also
  // leaves "Oers" but must not touch the clipboard, which still holds "clip".
  const TCase cases[] = {
      {"CutButton", "Orders", 1, 2, "Oers", "rd"},
      {"CopyButton", "Orders", 1, 2, "Orders", "rd"},
      {"PasteButton", "Orders", 1, 2, "Oclipers", "clip"},
      {"DeleteButton", "Orders", 1, 2, "Oers", "clip"},
      // Delete clears the selection only, not the character after the caret.
      {"DeleteButton", "Orders", 1, 0, "Orders", "clip"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Entry) + " on " + c.Text);
    QApplication::clipboard()->setText("clip");
    QLineEdit edit(QString::fromUtf8(c.Text));
    edit.setSelection(c.From, c.Length);
    DefaultPopupMenuFrm().RibbonPopupMenuPopup(&edit);
    PopupEntry(c.Entry)->trigger();
    EXPECT_EQ(edit.text().toStdString(), c.After);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.Clipboard);
  }

  QLineEdit edit;
  // Typed through insert() so that there is an undo step. Selecting all adds none, so the Undo
  // below takes back the whole insertion and leaves the edit empty.
  edit.insert("typed");
  DefaultPopupMenuFrm().RibbonPopupMenuPopup(&edit);
  PopupEntry("SelectAllButton")->trigger();
  EXPECT_EQ(edit.selectedText().toStdString(), "typed");
  PopupEntry("UndoButton")->trigger();
  EXPECT_EQ(edit.text().toStdString(), "");

  QComboBox combo;
  combo.setEditable(true);
  combo.setEditText("Lines");
  DefaultPopupMenuFrm().RibbonPopupMenuPopup(&combo);
  PopupEntry("SelectAllButton")->trigger();
  // Opened again so that the entries are worked out for the new selection; at the first opening
  // the combo box had nothing selected to cut.
  DefaultPopupMenuFrm().RibbonPopupMenuPopup(&combo);
  PopupEntry("CutButton")->trigger();
  EXPECT_EQ(combo.currentText().toStdString(), "");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Lines");

  QPlainTextEdit memo("one two");
  // textCursor() returns a copy, so moving it changes nothing in the edit until setTextCursor()
  // hands it back. Positions 3 to 7 cover " two" with its leading blank, which is why exactly
  // "one" remains after Delete.
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(3);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  memo.setTextCursor(cursor);
  DefaultPopupMenuFrm().RibbonPopupMenuPopup(&memo);
  PopupEntry("DeleteButton")->trigger();
  EXPECT_EQ(memo.toPlainText().toStdString(), "one");
}

// A right click as the toolkit delivers it, through the application's
// event filters.
void RightClickOn(QWidget &widget) {
  // Both points name the same spot, once in the widget's own coordinates and once on the screen.
  // sendEvent() delivers before it returns, so the event can live on the stack and callers can
  // check the menu right away.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&widget, &event);
}

// Install() puts the default menu behind right clicks in the whole application until Uninstall().
// Each round clicks one widget and checks four things: whether the menu shows, for which target,
// whether the panel's own menu was asked for, and where the focus went.
TEST(DefaultPopupMenu, ARightClickShowsItOnlyWhereNoOtherMenuBelongs) {
  DefaultPopupMenuStep().Install();
  struct TCase {
    const char *Name;
    // The widget clicked and the target the menu should show for (nullptr:
    // not the default menu).
    std::function<std::pair<QWidget *, QWidget *>(QWidget &)> Make;
    bool PanelMenu;
  };
  const TCase cases[] = {
      {"an edit",
       [](QWidget &window) {
         auto *edit = new QLineEdit(&window);
         return std::make_pair<QWidget *, QWidget *>(edit, edit);
       },
       false},
      {"the edit part of a drop-down combo box",
       [](QWidget &window) {
         auto *combo = new QComboBox(&window);
         combo->setEditable(true);
         // The click lands on the inner line edit, but the target is the combo box around it.
         return std::make_pair<QWidget *, QWidget *>(combo->lineEdit(), combo);
       },
       false},
      {"a drop-down list combo box",
       [](QWidget &window) {
         auto *combo = new QComboBox(&window);
         combo->addItem("one");
         // A drop-down list has no text to edit, so the default menu stays away.
         return std::make_pair<QWidget *, QWidget *>(combo, nullptr);
       },
       false},
      {"a multi-line edit's text area",
       [](QWidget &window) {
         auto *memo = new QPlainTextEdit(&window);
         // Mouse events of a QPlainTextEdit arrive at its viewport, so the viewport is clicked
         // while the edit is the expected target.
         return std::make_pair<QWidget *, QWidget *>(memo->viewport(), memo);
       },
       false},
      {"an edit with a menu of its own",
       [](QWidget &window) {
         auto *edit = new QLineEdit(&window);
         // With this policy Qt announces the click by a signal for somebody else to show a menu,
         // so the default menu must not come up in front of it.
         edit->setContextMenuPolicy(Qt::CustomContextMenu);
         return std::make_pair<QWidget *, QWidget *>(edit, nullptr);
       },
       false},
      {"an edit inside a panel with a menu",
       [](QWidget &window) {
         auto *panel = new QWidget(&window);
         panel->setObjectName("Panel");
         // The policy sits on the panel and not on the edit that is clicked, so the edit's parents
         // count as well. The request has to arrive at the panel, which panelAsked records.
         panel->setContextMenuPolicy(Qt::CustomContextMenu);
         auto *edit = new QLineEdit(panel);
         return std::make_pair<QWidget *, QWidget *>(edit, nullptr);
       },
       true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget window;
    auto [clicked, target] = c.Make(window);
    ASSERT_NE(clicked, nullptr);
    window.show();
    window.activateWindow();
    bool panelAsked = false;
    // Just the last case names a widget "Panel"; in the other rounds nothing is connected and the
    // flag stays false.
    if (auto *panel = window.findChild<QWidget *>("Panel"))
      QObject::connect(panel, &QWidget::customContextMenuRequested, [&] { panelAsked = true; });
    // Forgets the target of the round before. Otherwise a case that expects nullptr would find the
    // old one still set.
    DefaultPopupMenuFrm().RibbonPopupMenuPopup(nullptr);
    RightClickOn(*clicked);
    QMenu *menu = GetDefaultPopupMenu();
    EXPECT_EQ(menu->isVisible(), target != nullptr);
    EXPECT_EQ(DefaultPopupMenuFrm().Target(), target);
    EXPECT_EQ(panelAsked, c.PanelMenu);
    if (target) {
      // focusWidget() names the child that has or would get the window's focus, so the check does
      // not depend on the test window becoming active on the desktop.
      EXPECT_EQ(window.focusWidget(), target);
    }
    // The next round tests visibility, so it has to start with the menu closed.
    menu->hide();
  }
  // A spin box's edit is left to the spin box's own menu.
  QSpinBox spin;
  EXPECT_EQ(DefaultPopupTarget(spin.findChild<QLineEdit *>()), nullptr);

  DefaultPopupMenuStep().Uninstall();
  QLineEdit edit;
  edit.show();
  RightClickOn(edit);
  EXPECT_FALSE(GetDefaultPopupMenu()->isVisible()) << "removed at shut-down";
  // Called once more to cover an uninstall with nothing installed.
  DefaultPopupMenuStep().Uninstall();
}

TEST(FormGallery, ColumnsGrowWithTheFormsAndAnEmptyGalleryHasFive) {
  // From five forms on, the count is the square root rounded up: 5 and 9 give 3, 10 to 16 give 4,
  // 17 gives 5. One and four forms get as many columns as there are forms, so four stand in a
  // single row and not in the two by two the root would give.
  const std::pair<int, int> cases[] = {{0, 5}, {1, 1}, {4, 4}, {5, 3}, {9, 3}, {10, 4}, {12, 4}, {16, 4}, {17, 5}};
  for (const auto &[items, columns] : cases) {
    SCOPED_TRACE(items);
    EXPECT_EQ(FormGalleryColumnCount(items), columns);
  }
}

// Fills the project with forms and pages whose records say which forms they show, and lists what
// the gallery offers as one comma-separated string in the gallery's order.
class FormGalleryTest : public project::testing::ProjectFixture {
protected:
  // A form item whose record holds these facts, as its last save left them.
  project::TBRProjectItem &Form(const std::string &name, const std::string &childForms) {
    return Designed(name, project::ikForm, "ChildForms", childForms);
  }
  void Page(const std::string &name, const std::string &states) { Designed(name, project::ikPage, "State", states); }
  // Adds an item and writes one value to the "FastLookup" section of its header. The write stands
  // between CheckOut and CheckIn, and the check-out is asserted because the value depends on it.
  // Tests keep the returned reference while they add further items, so the project must not move
  // its items in memory.
  project::TBRProjectItem &Designed(const std::string &name, uint8_t kind, const char *key, const std::string &value) {
    project::TBRProjectItem &item = Project->AddItem(designers::MakeDesignedItem(Project.get(), name, kind));
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    item.Data->GetHeader()->WriteString("FastLookup", key, value);
    item.Data->CheckIn(false);
    return item;
  }
  std::string Offered(project::TBRProjectItem *exclude) {
    std::string names;
    for (project::TBRProjectItem *form : FormGalleryForms(*Project, exclude))
      names += (names.empty() ? "" : ",") + form->GetName();
    return names;
  }
};

TEST_F(FormGalleryTest, OffersNoFormThatWouldContainTheOneDesigned) {
  // Orders shows Lines, which shows Notes; a page shows Notes inside
  // Archive's subform; Home is the form the default page shows.
  Form("Orders", "Lines");
  project::TBRProjectItem &lines = Form("Lines", "Notes");
  project::TBRProjectItem &notes = Form("Notes", "");
  Form("Customers", "");
  Form("Archive", "");
  Form("Home", "Orders");
  // "%3A" is a percent-encoded colon, so the second entry puts Notes at "Archive:Sub1". This makes
  // Archive a form that contains Notes, although its own list of child forms is empty.
  Page("Start", "I(Home!!)I(Notes!Archive%3ASub1!)");
  struct TCase {
    const char *Name;
    project::TBRProjectItem *Exclude;
    bool DefaultPage;
    const char *Offered;
  };
  // Excluding Notes removes Notes itself, Lines, which shows it, Orders, which shows Lines, Home,
  // which shows Orders, and Archive through the page, so Customers alone remains. Excluding Lines
  // removes Lines, Orders and Home; Notes stays, because being shown by Lines does not make it
  // contain Lines.
  const TCase cases[] = {
      {"nothing excluded", nullptr, false, "Orders,Lines,Notes,Customers,Archive,Home"},
      {"the default page's form", nullptr, true, "Orders,Lines,Notes,Customers,Archive"},
      {"a form shown at two depths and in a page", &notes, false, "Customers"},
      {"a form shown by one form and through it", &lines, false, "Notes,Customers,Archive"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Project->UseFormAsDefaultPage = c.DefaultPage;
    // Written in lower case while the item is called "Home", so the name is matched without regard
    // to case. It takes effect just in the round that turns UseFormAsDefaultPage on: the first
    // case has the same name set and still offers Home.
    Project->MainFormName = "home";
    EXPECT_EQ(Offered(c.Exclude), c.Offered);
  }
}

// Ten forms, F0 to F9, are added. Leaving out F0 gives nine forms in three columns; the second
// filling leaves out none and gets four.
TEST_F(FormGalleryTest, TheMenuHoldsTheFormsInItsColumnsAndAClickNamesTheForm) {
  for (int i = 0; i < 10; ++i)
    Form("F" + std::to_string(i), "");
  project::TBRProjectItem &selected = *Project->FindForm("F3");
  QMenu menu;
  std::string clicked;
  FillFormGallery(menu, Project->FindForm("F0"), &selected, [&](const std::string &name) { clicked = name; });
  auto *grid = menu.findChild<QWidget *>("FormGallery");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->property("columns").toInt(), 3) << "9 forms";
  QAction *f3 = menu.findChild<QAction *>("F3");
  ASSERT_NE(f3, nullptr);
  EXPECT_TRUE(f3->isChecked());
  EXPECT_EQ(menu.findChild<QAction *>("F0"), nullptr);
  // value(0) returns an invalid size when the icon has no picture, so a missing icon fails this
  // check without an index out of range.
  EXPECT_EQ(f3->icon().availableSizes().value(0), QSize(128, 128));
  // trigger() runs the callback before it returns, so the name can be compared at once.
  menu.findChild<QAction *>("F7")->trigger();
  EXPECT_EQ(clicked, "F7");
  // Filled again, the menu holds each form once.
  menu.clear();
  // findChildren() searches all descendants, so a grid that survived clear() would make the count
  // below 2. No entry is triggered after this, so an empty callback will do.
  FillFormGallery(menu, nullptr, nullptr, {});
  EXPECT_EQ(menu.findChildren<QAction *>("F3").size(), 1);
  EXPECT_EQ(menu.findChild<QWidget *>("FormGallery")->property("columns").toInt(), 4) << "10 forms";
}

TEST(ControlClassNames, TheInsertActionOfAClassTakesTheRibbonsNamesForFour) {
  // "textlabel" and "TABCONTROL" show that the class is matched without regard to case.
  // "TextLabelBox" shows that the whole name has to match: it starts like TextLabel but gets the
  // plain rule, "ACT_Insert" followed by the class name, just as Button does.
  const std::pair<const char *, const char *> cases[] = {
      {"textlabel", "ACT_InsertLabel"}, {"TextEdit", "ACT_InsertEdit"},
      {"TABCONTROL", "ACT_InsertTabs"}, {"FlashUploader", "ACT_InsertFileUploader"},
      {"Button", "ACT_InsertButton"},   {"TextLabelBox", "ACT_InsertTextLabelBox"},
  };
  for (const auto &[className, action] : cases) {
    SCOPED_TRACE(className);
    EXPECT_EQ(ControlInsertActionName(className), action);
  }
}

class PackageIconsTest : public project::testing::ProjectFixture {};

// Asks once before the icon file exists and again after writing it, then checks the scaled sizes,
// a call for one size alone, and two unknown names.
TEST_F(PackageIconsTest, APackagesIconFileGivesBothSizesAndAnythingMissingGivesNone) {
  project::TPackage &package = Project->Packages().Add("Acme", "Charts");
  QPixmap small, large;
  EXPECT_FALSE(LoadPackageIcons(package.GetQualifiedName(), &small, &large)) << "no icon file yet";
  // QImage::save() does not create folders, so the package's folder has to be there first.
  std::filesystem::create_directories(package.GetDir());
  // 48 pixels is neither of the two sizes asked for, so both the 16 and the 32 pixel picture have
  // to be scaled from it.
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // Qt writes ICO through an image format plug-in. An assertion stops the test here if that fails,
  // as the checks below would then say nothing about the helper.
  ASSERT_TRUE(picture.save(QString::fromStdString(package.GetIconFileName()), "ICO"));
  ASSERT_TRUE(LoadPackageIcons(package.GetQualifiedName(), &small, &large));
  EXPECT_EQ(small.size(), QSize(16, 16));
  EXPECT_EQ(large.size(), QSize(32, 32));
  // The middle of an evenly red picture stays red through scaling, so the exact colour can be
  // compared.
  EXPECT_EQ(small.toImage().pixelColor(8, 8), QColor(Qt::red));
  EXPECT_TRUE(LoadPackageIcons(package.GetQualifiedName(), nullptr, &large)) << "one size asked for";
  EXPECT_FALSE(LoadPackageIcons("Other.Charts", &small, &large));
  EXPECT_FALSE(LoadCustomControlIcon("NoSuchClass", small));
}

// A script control of an installed package: the picture beside its script
// (a full path inside the package's folder), and the package's "Icons" file
// once there is one.
TEST_F(PackageIconsTest, AScriptControlShowsThePictureBesideItsScriptOrItsPackagesIcon) {
  project::TPackage &package = Project->Packages().Add("Acme", "Dials");
  const std::filesystem::path scripts = std::filesystem::path(package.GetDir()) / "Controls";
  std::filesystem::create_directories(scripts);
  controls::TCustomControlInfo info;
  // The script file itself is not created; its path alone tells where the picture is looked for
  // and what it is called, "Dial".
  info.ScriptFile = (scripts / "Dial.pas").string();
  info.PackageID = package.GetQualifiedName();
  QPixmap small;
  EXPECT_FALSE(LoadControlIcon(info, small)) << "no picture yet";
  // Writes a 32 pixel square in one colour and creates the folder it goes to, since "Icons" does
  // not exist until the last step.
  const auto save = [](const std::filesystem::path &file, Qt::GlobalColor colour, const char *format) {
    std::filesystem::create_directories(file.parent_path());
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture.save(QString::fromStdString(file.string()), format);
  };
  ASSERT_TRUE(save(scripts / "Dial.png", Qt::red, "PNG"));
  ASSERT_TRUE(LoadControlIcon(info, small));
  EXPECT_EQ(small.size(), QSize(16, 16));
  EXPECT_EQ(small.toImage().pixelColor(8, 8), QColor(Qt::red));
  // The red picture stays on disk, so blue proves that the file in "Icons" wins over the one
  // beside the script. It also proves that the earlier answer is not remembered: a file added
  // later is found by the next call.
  ASSERT_TRUE(save(std::filesystem::path(package.GetDir()) / "Icons" / "Dial.ico", Qt::blue, "ICO"));
  ASSERT_TRUE(LoadControlIcon(info, small));
  EXPECT_EQ(small.toImage().pixelColor(8, 8), QColor(Qt::blue));
}

// Starts the controls library before each test and shuts it down after it; the controls a test
// makes live in a container inside the test body and are gone before the shut-down.
class ControlPreviewTest : public ::testing::Test {
protected:
  void SetUp() override { controls::Initialize({}); }
  void TearDown() override { controls::Finalize(); }

  // Reads the caption through the class's property table, so one function serves buttons and
  // labels alike. The class must have a "Caption" property that holds a string; std::get throws
  // for another type.
  static std::string TextOf(controls::TBRControl &control) {
    return std::get<std::string>(control.ClassInfo()->FindProperty("Caption")->Get(control));
  }
};

TEST_F(ControlPreviewTest, ThePreviewTakesTheCaptionOrClassNameAndASizeOfItsKind) {
  struct TCase {
    const char *Name;
    bool Label;
    int Height;
    bool UseCaption;
    int Width, PreviewHeight;
    const char *Text;
  };
  // All controls start 80 wide. A button 24 high gets a preview of 96 by 34 and one 55 high gets
  // 110 by 60, so the control's height also decides the preview's width, while the label keeps its
  // 80 by 24. With UseCaption off the text is the class name, even though "Send" is still passed.
  const TCase cases[] = {
      {"a button with a caption", false, 24, true, 96, 34, "Send"},
      {"a button named by its class", false, 24, false, 96, 34, "Button"},
      {"a tall button", false, 55, true, 110, 60, "Send"},
      {"a label at its own size", true, 24, true, 80, 24, "Send"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    controls::TBRWinContainer root;
    // The cast gives both branches of the conditional a common pointer type; without it the two
    // control classes would not convert to one another.
    controls::TBRControl *control = c.Label ? static_cast<controls::TBRControl *>(new controls::TextLabel(&root))
                                            : new controls::Button(&root);
    control->SetBounds(0, 0, 80, c.Height);
    int width = 0, height = 0;
    PrepareControlPreview(*control, width, height, c.UseCaption, "Send", "");
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.PreviewHeight);
    EXPECT_EQ(TextOf(*control), c.Text);
  }
}

TEST_F(ControlPreviewTest, TheControlIsPaintedTwelvePixelsInOnWhiteOrOnNothing) {
  // The same label is drawn on white and on a transparent ground, and the picture is then scanned
  // pixel by pixel.
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "on white");
    controls::TBRWinContainer root;
    // A red label at its own place: a label's preview is its own size.
    auto *label = new controls::TextLabel(&root);
    // The position 30, 40 must not show in the picture: it is 24 high and 80 wide plus the margin
    // of 12, wherever the label stands in its container.
    label->SetBounds(30, 40, 80, 24);
    label->SetColor(0x0000FF);
    const QImage picture = RenderControlPreview(*label, "", transparent, "Send");
    ASSERT_EQ(picture.size(), QSize(80 + 12, 24));
    const QColor ground = transparent ? QColor(0, 0, 0, 0) : QColor(Qt::white);
    bool painted = false;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        // fromRgba() keeps the alpha value, which the QColor constructor taking a QRgb would drop,
        // and the transparent round depends on it.
        const QColor pixel = QColor::fromRgba(picture.pixel(x, y));
        // Left of the label every pixel must be bare ground. The colour is compared just on white,
        // because a fully transparent pixel has no visible colour and its alpha says enough.
        if (x < 12) {
          EXPECT_EQ(pixel.alpha(), ground.alpha()) << x << "," << y;
          if (!transparent) {
            EXPECT_EQ(pixel, ground) << x << "," << y;
          }
        } else {
          // One pixel that differs from the ground is enough; how the label looks is not tested
          // here.
          painted = painted || pixel != QColor::fromRgba(ground.rgba());
        }
      }
    EXPECT_TRUE(painted) << "the label shows right of the margin";
  }
}

} // namespace
} // namespace bravel::shell

namespace bravel::shell {
namespace {

// A list entry's ground: white, else the scheme's button face in the
// pressed look when selected (also when hot) and the active look when hot.
TEST(ControlListItem, TheGroundFollowsSelectionAndHover) {
  namespace gui = foundation::gui;
  const QColor white(Qt::white);
  struct TCase {
    bool Selected, Hot;
    int State; // -1: white
  } const cases[] = {{false, false, -1}, {false, true, gui::vsActive}, {true, false, gui::vsPressed},
                     {true, true, gui::vsPressed}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Selected) + "/" + std::to_string(c.Hot));
    // Magenta marks what the drawing leaves alone. The entry covers rows 10 to 29, so rows 5 and
    // 35 must keep that colour while a pixel in row 11 must not.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    DrawControlListItem(painter, QRect(0, 10, 120, 20), "Button", c.Selected, c.Hot);
    painter.end();
    // Only the entry's rectangle is painted.
    EXPECT_EQ(image.pixelColor(60, 5), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(60, 35), QColor(Qt::magenta));
    // Taken close to the top left corner of the entry, so that it shows the ground and not the
    // caption.
    const QColor ground = image.pixelColor(2, 11);
    if (c.State < 0) {
      EXPECT_EQ(ground, white);
    } else {
      const QColor face = windowing::ToQColor(gui::SchemeColor(1012, c.State));
      // If the face were white, the comparison below could not tell a selected or hot entry from a
      // plain one.
      ASSERT_NE(face, white);
      // Adds up the differences of the three channels and allows small ones: 4 off in each of red,
      // green and blue makes 12 and passes, 13 fails.
      EXPECT_LE(std::abs(ground.red() - face.red()) + std::abs(ground.green() - face.green()) +
                    std::abs(ground.blue() - face.blue()),
                12);
    }
  }
}

} // namespace
} // namespace bravel::shell
