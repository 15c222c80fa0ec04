// The gallery colour combo box: its texts, the focus rules of its edit and
// its three drop-downs (the theme gallery, the ribbon's design galleries,
// the colour list).
#include "themes/gui/GalleryColorCombo.h"

#include "controls/Container.h"
#include "controls/Registration.h"
#include "controls/TextControls.h"
#include "themes/Themes.h"
#include "themes/gui/ColorComboBox.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

struct GalleryColorComboTest : ::testing::Test {
  void SetUp() override {
    controls::RegisterControlClasses();
    controls::RegisterTextControlClasses();
    Root = std::make_unique<controls::TBRWinContainer>();
    for (int i = 0; i < 2; ++i) {
      auto *edit = new controls::TextEdit(Root.get());
      edit->SetName("Edit" + std::to_string(i));
      edit->SetParentControl(Root.get());
      edit->SetColor(0xFFFFFF);
      edit->SetBorderColor(0);
      Edits.push_back(edit);
    }
    TGallerySite &site = GallerySite();
    site = TGallerySite();
    site.Selection = [this] { return Edits; };
    site.BeginChange = [this](const std::vector<controls::TBRControl *> &targets) {
      Log.push_back("begin " + std::to_string(targets.size()));
    };
    site.EndChange = [this] { Log.push_back("end"); };
    site.Theme = [this] { return &Theme; };
    Combo = std::make_unique<TGalleryColorComboBox>();
    Combo->resize(160, 22);
    Combo->OnChange = [this] { Changes.push_back(Combo->Text()); };
    Combo->show();
  }
  void TearDown() override {
    Combo.reset();
    GallerySite() = TGallerySite();
    FreeGalleryControllers();
  }
  // Clicks a gallery item of the open drop-down, as the user would.
  void ClickItem(const char *key) {
    QMenu *menu = Combo->GalleryMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    QAction *item = menu->findChild<QAction *>(key);
    ASSERT_NE(item, nullptr) << key;
    item->trigger();
    QApplication::processEvents();
  }
  void Type(const QString &text) {
    Combo->Edit()->selectAll();
    Combo->Edit()->insert(text);
  }
  std::unique_ptr<controls::TBRWinContainer> Root;
  std::vector<controls::TBRControl *> Edits;
  std::vector<std::string> Log, Changes;
  TDesignTheme Theme{"", true};
  std::unique_ptr<TGalleryColorComboBox> Combo;
};

TEST_F(GalleryColorComboTest, TheEditShowsTheValueAndTheTextReadsAsAThemedValue) {
  struct TCase {
    std::string Text, Shown, ColorString;
  };
  const std::vector<TCase> cases = {
      {"#Theme#Colors.Color3", "Color3", "#Theme#Colors.Color3"},
      {"Color3", "Color3", "#Theme#Colors.Color3"},
      {"Red", "Red", "255"},
      {"WebSnow", "WebSnow", std::to_string(0xFAFAFF)},
      {"A1B2C3", "#A1B2C3", std::to_string(0xC3B2A1)},
      {"255", "Red", "255"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    Combo->SetText(c.Text);
    EXPECT_EQ(Combo->Edit()->text().toStdString(), c.Shown);
    EXPECT_FALSE(Combo->Edit()->isModified());
    EXPECT_EQ(Combo->ColorString(), c.ColorString);
  }
  // Setting a text is no change of the user's.
  EXPECT_TRUE(Changes.empty());
  // Other colour sets keep the colour.
  Combo->SetText("clBtnFace");
  const int32_t face = Combo->SelectedColor();
  Combo->SetColorSets(csCustomColor | csWebColor);
  EXPECT_EQ(Combo->SelectedColor(), face);
}

TEST_F(GalleryColorComboTest, TypedTextCountsWhenTheEditIsLeftOrEnterIsPressed) {
  int commits = 0;
  Combo->OnCommit = [&] { ++commits; };
  Type("WebSnow");
  EXPECT_EQ(Combo->Text(), "clBlack");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(Combo->Edit(), &out);
  EXPECT_EQ(Combo->Text(), "clWebSnow");
  EXPECT_EQ(Changes, std::vector<std::string>{"clWebSnow"});
  EXPECT_EQ(commits, 0);
  // Leaving again without typing changes nothing.
  Combo->Edit()->setModified(false);
  QApplication::sendEvent(Combo->Edit(), &out);
  EXPECT_EQ(Changes.size(), 1u);
  // Enter: the value, then the commit to what the combo edits; the key
  // goes no further and the edit stays marked as modified.
  Type("#00FF00");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(Combo->Edit(), &enter));
  EXPECT_EQ(Combo->Text(), "clLime");
  EXPECT_EQ(Combo->Edit()->text(), "Lime");
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(Combo->Edit()->isModified());
}

TEST_F(GalleryColorComboTest, APressOnTheUnfocusedBoxFocusesItThenReachesTheEdit) {
  Combo->SetText("WebSnow");
  int presses = 0;
  struct TCounter : QObject {
    int &Count;
    explicit TCounter(int &count) : Count(count) {}
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::MouseButtonPress)
        ++Count;
      return false;
    }
  } counter(presses);
  // Watches what reaches the edit itself (installed after the box's own
  // filter, so it runs first and sees both presses).
  Combo->Edit()->installEventFilter(&counter);
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, Combo->Edit()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Taken by the box: the focus goes to the box (its edit), and the same
  // press comes again once and goes through (also when the window is not
  // active and the focus does not arrive).
  QApplication::sendEvent(Combo->Edit(), &press);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(Combo->focusProxy(), Combo->Edit());
}

TEST_F(GalleryColorComboTest, TheThemeGalleryPicksAColourAndLetsThePickerGo) {
  Combo->SetUseThemeColors(true);
  Combo->SetAllowNoColor(false);
  Combo->SetText("Color3");
  auto &picker = GetGalleryController<TCustomColorPickerController>();
  ASSERT_TRUE(picker.NoColorEnabled());
  Combo->DropDown();
  // The picker marks the combo's colour; No Color is off while it is open.
  EXPECT_EQ(picker.GetColorText(), "Colors.Color3");
  QAction *noColor = Combo->GalleryMenu()->findChild<QAction *>("NoColor");
  ASSERT_NE(noColor, nullptr);
  EXPECT_FALSE(noColor->isEnabled());
  ClickItem("StandardColor1");
  EXPECT_EQ(Combo->Text(), "clRed");
  EXPECT_FALSE(Combo->GalleryMenu()->isVisible());
  // Closed: the picker's own setting is back and it calls nobody.
  EXPECT_TRUE(picker.NoColorEnabled());
  EXPECT_FALSE(picker.OnColorChanged);
  // A theme colour stays a reference; no control was changed.
  Combo->DropDown();
  ClickItem("ThemeColor4");
  EXPECT_EQ(Combo->Text(), "Color4");
  EXPECT_EQ(Combo->ColorString(), "#Theme#Colors.Color4");
  EXPECT_EQ(Changes, (std::vector<std::string>{"clRed", "Color4"}));
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Edits[0]->Color(), 0xFFFFFF);
}

TEST_F(GalleryColorComboTest, ADesignGalleryChangesTheSelectedControlsPropertyInOneStep) {
  auto &body = GetGalleryController<TBackColorPickerController>();
  Combo->SetDesignPicker(&body, "BorderColor");
  Combo->DropDown();
  EXPECT_EQ(body.GetPropertyName(), "BorderColor");
  ClickItem("StandardColor1");
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 2", "end"}));
  for (controls::TBRControl *edit : Edits) {
    EXPECT_EQ(edit->BorderColor(), 255);
    EXPECT_EQ(edit->Color(), 0xFFFFFF);
  }
  // Closed: the ribbon's body gallery writes the body again.
  EXPECT_EQ(body.GetPropertyName(), "Color");
}

TEST_F(GalleryColorComboTest, TheColourListIsTheDropDownWithoutThemeColours) {
  Combo->SetText("clRed");
  Combo->DropDown();
  TColorComboBox *list = Combo->ColorList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->List(), nullptr);
  EXPECT_TRUE(Combo->DroppedDown());
  EXPECT_EQ(list->Text(), "clRed");
  const QList<QListWidgetItem *> found = list->List()->findItems("clBlue", Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty());
  emit list->List()->itemClicked(found.front());
  EXPECT_EQ(Combo->Text(), "clBlue");
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Changes, std::vector<std::string>{"clBlue"});
}

} // namespace
} // namespace bravel::themes::gui
