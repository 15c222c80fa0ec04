// The colour and theme dialogs, offscreen: what each writes into the theme
// while it runs, and what OK and Cancel leave.
#include "themes/gui/ColorDialogs.h"
#include "themes/gui/GalleryColorCombo.h"
#include "themes/gui/ColorComboBox.h"
#include "themes/gui/ColorPickers.h"
#include "themes/gui/EffectOptions.h"
#include "themes/gui/HyperlinkDialog.h"
#include "themes/gui/StylesDialog.h"

#include "themes/ControlStyles.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"
#include "themes/gui/ThemeFontEditor.h"

#include "themes/ThemeEditing.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "foundation/Folders.h"
#include "foundation/gui/MessageDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bravel::themes::gui {
namespace {

// The temporary home folder of the test run. It is filled in when the environment is set up, and
// the tests' theme folders lie under it.
std::string GHome;

// gtest runs this once around all tests of the program. The environment variables have to be set
// before the QApplication is built, because Qt chooses its platform plugin in that constructor.
class TOffscreen : public ::testing::Environment {
public:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/bravel-themes-gui-XXXXXX";
    GHome = mkdtemp(pattern);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_DATA_HOME", GHome.c_str(), 1);
    setenv("HOME", GHome.c_str(), 1);
    SetThemeFolders(GHome + "/system/", GHome + "/user/");
    // QApplication keeps referring to argc and argv for its whole life, so they are static and
    // outlive this method.
    static int argc = 1;
    static char name[] = "bravel_themes_gui_tests";
    static char *argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    // The theme manager goes while the application still exists, and the folder goes last. The
    // error_code overload keeps a failed removal from throwing out of the teardown.
    FreeThemeManager();
    FApp.reset();
    std::error_code error;
    std::filesystem::remove_all(GHome, error);
  }

private:
  std::unique_ptr<QApplication> FApp;
};
::testing::Environment *const GOffscreen = ::testing::AddGlobalTestEnvironment(new TOffscreen);

// A theme in memory with ten distinct colours.
std::unique_ptr<TDesignTheme> MakeTheme() {
  auto theme = std::make_unique<TDesignTheme>("", true);
  // Each slot gets its own mix, so a colour that lands in the wrong slot is noticed: slot 2 is
  // (40, 120, 170) and slot 9 is (180, 190, 65).
  for (int i = 0; i < ThemeColorCount; ++i)
    theme->Colors().SetColor(i, MakeRGB(20 * i, 100 + 10 * i, 200 - 15 * i));
  theme->Colors().Load();
  return theme;
}

// Returns a copy, so a snapshot taken before a dialog opens does not follow later changes to the
// theme. The array has ten places, so ThemeColorCount must not exceed ten.
std::array<int32_t, 10> ColorsOf(const TColorTheme &colors) {
  std::array<int32_t, 10> result{};
  for (int i = 0; i < ThemeColorCount; ++i)
    result[size_t(i)] = colors.GetColor(i);
  return result;
}

// Runs once the next modal dialog shows.
void WhenShown(std::function<void(QDialog &)> step) {
  // A zero timer fires once an event loop runs, which here is the loop of the modal dialog. So
  // WhenShown must be called before the call that blocks on the dialog, and the step must accept
  // or reject it or that call does not return. The step is copied into the timer because WhenShown
  // returns before it runs.
  QTimer::singleShot(0, [step] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    step(*dialog);
  });
}

TEST(TWebColorDlg, TypedValuesKeepTheirTextAndSettingsStayOnCancel) {
  int32_t color = MakeRGB(10, 20, 30);
  WhenShown([](QDialog &dialog) {
    auto *red = dialog.findChild<QLineEdit *>("edtRed");
    red->setText("300");
    EXPECT_EQ(red->text(), "300");
    // The typed 300 stays in the field, but the colour takes only its low byte: 300 - 256 = 44,
    // which is 2C. Green 20 and blue 30 give 14 and 1E.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtWeb")->text(), "2C141E");
    // A leading # is accepted, and the change flows back into the separate channel fields.
    dialog.findChild<QLineEdit *>("edtWeb")->setText("#00ff00");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtGreen")->text(), "255");
    // The secondary swatch gives back the starting colour.
    dialog.findChild<QToolButton *>("SecondarySwatch")->click();
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtWeb")->text(), "0A141E");
    // As with red, a hue beyond the circle's 360 degrees is left in the field as typed.
    dialog.findChild<QLineEdit *>("edtHue")->setText("400");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtHue")->text(), "400");
    // This is switched off just before cancelling, so that the second run can show that settings
    // are kept although the colour is not.
    dialog.findChild<QCheckBox *>("chkWebSafe")->setChecked(false);
    dialog.reject();
  });
  EXPECT_FALSE(ShowWebColorDialog(color, 5));
  EXPECT_EQ(color, MakeRGB(10, 20, 30));
  // The settings are written although the dialog was cancelled. Only the section and key names are
  // looked for, not their values.
  std::ifstream config(foundation::ConfigFileName());
  std::stringstream text;
  text << config.rdbuf();
  EXPECT_NE(text.str().find("WebColorDialog"), std::string::npos);
  EXPECT_NE(text.str().find("Custom Colors"), std::string::npos);

  // OK gives the dialog's colour; the switch was stored off.
  WhenShown([](QDialog &dialog) {
    EXPECT_FALSE(dialog.findChild<QCheckBox *>("chkWebSafe")->isChecked());
    // Six hex digits without # are read as well, two per channel: red 0x12, green 0x34, blue 0x56.
    dialog.findChild<QLineEdit *>("edtWeb")->setText("123456");
    dialog.accept();
  });
  EXPECT_TRUE(ShowWebColorDialog(color, 5));
  EXPECT_EQ(color, MakeRGB(0x12, 0x34, 0x56));
}

TEST(TColorSchemeGeneratorForm, StripsEditTheSelectedSlotAndCancelRestores) {
  auto theme = MakeTheme();
  TColorTheme &colors = theme->Colors();
  const auto before = ColorsOf(colors);
  WhenShown([&](QDialog &dialog) {
    // WhenShown hands over a plain QDialog. The cast relies on the colour editor being the active
    // modal window at this moment.
    auto &form = static_cast<TColorSchemeGeneratorForm &>(dialog);
    EXPECT_EQ(form.SelectedSlot(), 2);
    const THsb slot2 = TAdobeColors::ColorToHsb(before[2]);
    EXPECT_EQ(form.Strip(2)->Hsb(), slot2);
    // The hue strip moved: only slot 2 changes, the other strips follow.
    QTest::mouseClick(form.Strip(2), Qt::LeftButton, {}, QPoint(20, 60));
    // The dialog edits the theme itself while it is open, so the new colour can be read from the
    // theme before OK or Cancel.
    const auto now = ColorsOf(colors);
    EXPECT_NE(now[2], before[2]);
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9})
      EXPECT_EQ(now[size_t(i)], before[size_t(i)]) << i;
    // The strips must show the colour as stored in the theme, so the expected value is converted
    // back from the slot and not worked out from the click position.
    EXPECT_EQ(form.Strip(0)->Hsb(), TAdobeColors::ColorToHsb(now[2]));
    EXPECT_EQ(form.Strip(1)->Hsb(), TAdobeColors::ColorToHsb(now[2]));
    // Changes are already in the theme at this point, so the rejection that follows has something
    // real to undo.
    EXPECT_TRUE(form.ChangesApplied());
    dialog.reject();
  });
  EXPECT_FALSE(ShowThemeColorEditor(nullptr, colors));
  EXPECT_EQ(ColorsOf(colors), before);

  // OK keeps a typed colour.
  WhenShown([&](QDialog &dialog) {
    // Typed and left.
    auto *combo = dialog.findChild<TGalleryColorComboBox *>("cmbColor5");
    ASSERT_NE(combo, nullptr);
    combo->Edit()->setText("#102030");
    // QLineEdit::setText clears the modified flag. Setting it again makes the field look as if a
    // user had typed into it.
    combo->Edit()->setModified(true);
    // The event is sent straight to the field, so the test does not depend on real focus moving
    // between widgets.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo->Edit(), &out);
    // Chosen from the colour list: applied to its slot at once.
    auto *slot3 = dialog.findChild<TGalleryColorComboBox *>("cmbColor3");
    ASSERT_NE(slot3, nullptr);
    // The list is fetched only after dropping down, and it is checked for null before use.
    slot3->DropDown();
    ASSERT_NE(slot3->ColorList(), nullptr);
    const QList<QListWidgetItem *> red = slot3->ColorList()->List()->findItems("clRed", Qt::MatchExactly);
    ASSERT_FALSE(red.isEmpty());
    // The signal is emitted directly in place of a mouse click, so the item need not be scrolled
    // into view.
    emit slot3->ColorList()->List()->itemClicked(red.front());
    EXPECT_EQ(colors.GetColor(3), MakeRGB(0xFF, 0, 0));
    dialog.accept();
  });
  EXPECT_TRUE(ShowThemeColorEditor(nullptr, colors));
  EXPECT_EQ(colors.GetColor(5), MakeRGB(0x10, 0x20, 0x30));
}

TEST(TColorWheelForm, PicksGenerateAndCancelGivesTheThemeBack) {
  auto theme = MakeTheme();
  TColorTheme &colors = theme->Colors();
  const auto before = ColorsOf(colors);
  WhenShown([&](QDialog &dialog) {
    auto &wheel = static_cast<TColorWheelForm &>(dialog);
    const QPoint centre = wheel.Wheel()->rect().center();
    // Within 10 pixels of the centre nothing happens.
    wheel.PickAt(centre + QPoint(10, -10));
    EXPECT_EQ(ColorsOf(colors), before);
    // Straight up is 90 degrees, the hue slider 180.
    wheel.PickAt(centre + QPoint(0, -60));
    EXPECT_EQ(wheel.BaseAngle(), 90);
    // The pick puts the base colour of hue 180 into slot 3 and a recoloured variant of it into
    // slot 1. The alternative arrangement puts the base into slot 2, and toggling again brings it
    // back to slot 3.
    const int32_t base = HSVToRGB({180, 130, 220});
    EXPECT_EQ(colors.GetColor(3), base);
    EXPECT_EQ(colors.GetColor(1), Recolor(base, 15, 255));
    wheel.ToggleAlternative();
    EXPECT_EQ(colors.GetColor(2), base);
    wheel.ToggleAlternative();
    EXPECT_EQ(colors.GetColor(3), base);
    // Applying first makes the cancel harder: it must bring back the colours from before the
    // dialog opened, not the applied ones.
    wheel.Apply();
    dialog.reject();
  });
  EXPECT_FALSE(ShowColorWheel(nullptr, colors));
  EXPECT_EQ(ColorsOf(colors), before);
}

TEST(TThemeFontEditor, SwitchingFontsWritesNothingAndCancelRestores) {
  auto theme = MakeTheme();
  TFontTheme &fonts = theme->Fonts();
  // The family name is made up so that a font box is unlikely to offer it. An editor that wrote
  // back what its controls show could lose it.
  fonts.SetFontName(1, "No Such Family Here");
  // Style 3 is bold and italic together, as the two check boxes show further down. Underline adds
  // 4, which gives 7.
  fonts.SetFontStyle(1, 3);
  fonts.Load();
  // The whole saved text is the snapshot, so a stray write to another part of the theme that is
  // saved would also be noticed.
  const std::string before = theme->SaveToText();
  WhenShown([&](QDialog &dialog) {
    auto &editor = static_cast<TThemeFontEditor &>(dialog);
    // Selecting a font fills the controls, and those changes must not count as edits. The
    // selection moves across three fonts before the comparison, so a value carried from one to
    // another would show.
    editor.SelectFont(1);
    editor.SelectFont(2);
    editor.SelectFont(0);
    EXPECT_EQ(theme->SaveToText(), before);
    EXPECT_FALSE(editor.Changed());
    editor.SelectFont(1);
    EXPECT_TRUE(dialog.findChild<QCheckBox *>("chkBold")->isChecked());
    EXPECT_TRUE(dialog.findChild<QCheckBox *>("chkItalic")->isChecked());
    // A real edit, written to the theme at once, so that Cancel has something to undo.
    dialog.findChild<QCheckBox *>("chkUnderline")->setChecked(true);
    EXPECT_EQ(fonts.GetFontStyle(1), 7);
    dialog.reject();
  });
  EXPECT_FALSE(ShowThemeFontEditor(nullptr, fonts));
  EXPECT_EQ(theme->SaveToText(), before);
  EXPECT_EQ(fonts.GetFontStyle(1), 3);
}

TEST(EditPadding, ANonNumericSideKeepsItsValue) {
  int left = 1, top = 2, right = 3, bottom = 4;
  WhenShown([](QDialog &dialog) {
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edtRight")->text(), "3");
    dialog.findChild<QLineEdit *>("edtLeft")->setText("-5");
    // Neither "x" nor an empty field is a number, so top and bottom keep 2 and 4. The -5 on the
    // left is a valid number and is taken over, sign included.
    dialog.findChild<QLineEdit *>("edtTop")->setText("x");
    dialog.findChild<QLineEdit *>("edtBottom")->setText("");
    dialog.accept();
  });
  EXPECT_TRUE(EditPadding(left, top, right, bottom));
  EXPECT_EQ(left, -5);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(right, 3);
  EXPECT_EQ(bottom, 4);
}

} // namespace
} // namespace bravel::themes::gui

namespace bravel::themes::gui {
namespace {

TEST(ShowHyperlinkDialog, CancelKeepsTheTextsAndOkWritesThemBack) {
  // The three texts are passed by reference and work as both input and output, so the cancelled
  // run must leave them usable for the next one.
  std::string address = "a.html", title = "A", target = "_self";
  WhenShown([](QDialog &dialog) {
    // The two entries are the page names handed to the dialog, Home and About. The current address
    // is not added to the list.
    EXPECT_EQ(dialog.findChild<QComboBox *>("Combo_Link")->count(), 2);
    dialog.findChild<QComboBox *>("Combo_Link")->setEditText("b.html");
    dialog.reject();
  });
  EXPECT_FALSE(ShowHyperlinkDialog(address, title, target, {"Home", "About"}));
  EXPECT_EQ(address, "a.html");
  WhenShown([](QDialog &dialog) {
    dialog.findChild<QComboBox *>("Combo_Link")->setEditText("b.html");
    dialog.findChild<QLineEdit *>("Edit_Title")->setText("B");
    dialog.findChild<QComboBox *>("Combo_Target")->setEditText("_blank");
    dialog.accept();
  });
  EXPECT_TRUE(ShowHyperlinkDialog(address, title, target, {}));
  // Joining the three results checks them in one comparison: "b.html", "B" and "_blank".
  EXPECT_EQ(address + title + target, "b.htmlB_blank");
}

} // namespace
} // namespace bravel::themes::gui

namespace bravel::themes::gui {
namespace {

// The wheel drawn with its cursors at 90 degrees (Triad), against the
// committed picture; BRAVEL_UPDATE_GOLDENS=1 writes the picture instead.
TEST(TColorWheelForm, DrawsTheWheelAsCommitted) {
  auto theme = MakeTheme();
  // The form is built directly and not through ShowColorWheel, so no modal loop runs and the test
  // calls EndLoading itself before it sets a scheme.
  TColorWheelForm wheel(nullptr, theme->Colors());
  wheel.EndLoading();
  wheel.SetScheme(int(TColorScheme::csTriad));
  wheel.PickAt(wheel.Wheel()->rect().center() + QPoint(0, -60));
  // Both pictures are brought to the same 32-bit format, so the comparison does not depend on how
  // the grab or the PNG stores its pixels.
  const QImage picture = wheel.Wheel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString golden = QString(BRAVEL_TEST_DATA) + "/colorwheel.png";
  // In this mode the test ends before comparing and passes as soon as the picture is saved.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS")) {
    ASSERT_TRUE(picture.save(golden));
    return;
  }
  const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
  // The loop reads the expected picture at the drawn picture's coordinates, so the sizes must
  // match first. A picture file that cannot be loaded gives an empty image and ends the test here.
  ASSERT_EQ(picture.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb a = picture.pixel(x, y), b = expected.pixel(x, y);
      // A pixel counts once if any channel is off by more than 16; a difference of exactly 16
      // still passes. Together with the limit of 40 pixels this leaves room for small drawing
      // differences.
      if (std::abs(qRed(a) - qRed(b)) > 16 || std::abs(qGreen(a) - qGreen(b)) > 16 ||
          std::abs(qBlue(a) - qBlue(b)) > 16)
        ++differing;
    }
  EXPECT_LE(differing, 40);
}

} // namespace
} // namespace bravel::themes::gui

namespace bravel::themes::gui {
namespace {

// Two effects and one opacity stand for a selection of several objects edited through the same
// dialog.
class EffectOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterStyleClasses();
    effects::RegisterStandardTransforms();
    effects::RegisterImageEffectClasses();
  }
  // The target points at the fixture's own effects, and its functions capture the fixture, so it
  // must not be used after the test ends. Each call builds a new target over the same data.
  TEffectOptionsTarget Target() {
    TEffectOptionsTarget target;
    target.Effects = {&One, &Two};
    target.GetOpacity = [this] { return Opacity; };
    target.SetOpacity = [this](int v) { Opacity = v; };
    return target;
  }
  effects::TImageEffect One, Two;
  int Opacity = 100;
};

TEST_F(EffectOptionsTest, PagesWriteEveryEffectAndASecondRunIsRefused) {
  One.SetTransformParams("ShadowTransform", {4}, {TParamValue::OfInteger(5)});
  // This starts as true, so finding it false at the end proves that the nested call was made and
  // refused.
  bool second = true;
  WhenShown([&](QDialog &dialog) {
    auto &options = static_cast<TEffectOptionsDialog &>(dialog);
    // The first transformation's page opens; the distance reaches both.
    EXPECT_EQ(options.Page(dialog.findChild<QListWidget *>("lstPages")->currentRow())->objectName(),
              "TShadowOptForm");
    options.findChild<QSpinBox *>("edtDistance")->setValue(9);
    // The test gave shadow parameters only to One, so the edit also has to bring the shadow into
    // Two before its distance can be 9.
    EXPECT_EQ(effects::ParamInt(*Two.FindTransform("ShadowTransform"), 4), 9);
    // Called while the first dialog is still open. It has to return at once, without opening a
    // second one.
    second = ShowEffectOptions(nullptr, Target(), false);
    // Copy on the shadow page, paste on the glow page: another key.
    options.CopyPage();
    options.ShowPage(2);
    options.PastePage();
    // The copied text belongs to the shadow, so the glow page ignores it and no glow is created.
    EXPECT_EQ(One.FindTransform("OuterGlowTransform"), nullptr);
    options.ShowPage(3);
    // The distance is changed behind the dialog's back from 9 to 2, so only a paste that really
    // works can bring the 9 back.
    One.FindTransform("ShadowTransform")->Parameters()->SetValue(4, TParamValue::OfInteger(2));
    options.PastePage();
    EXPECT_EQ(effects::ParamInt(*One.FindTransform("ShadowTransform"), 4), 9);
    // Transparency 30: opacity 70.
    options.ShowPage(options.PageCount() - 1);
    options.Page(options.PageCount() - 1)->findChild<QSpinBox *>("edtTransparency")->setValue(30);
    EXPECT_EQ(Opacity, 70);
    dialog.reject();
  });
  EXPECT_FALSE(ShowEffectOptions(nullptr, Target(), true));
  EXPECT_FALSE(second);
  // Closing the dialog must clear the open state, or later calls would be refused too.
  EXPECT_FALSE(EffectOptionsOpen());
}

TEST(TransformationText, RoundTripsAndRefusesAnotherTransform) {
  effects::RegisterStandardTransforms();
  effects::TImageEffect effect;
  // One parameter is a number and the other a reference to a theme colour, so the round trip
  // covers both kinds of value.
  TGraphicTransformation *glow = effect.SetTransformParams(
      "OuterGlowTransform", {0, 1}, {TParamValue::OfInteger(11), TParamValue::OfText("#Theme#Colors.Color7")});
  const std::string text = TransformationText(*glow);
  // This goes into the same effect as glow, which is used again below, so adding a transformation
  // must leave earlier pointers valid.
  TGraphicTransformation *other = effect.SetTransformParams("ShadowTransform", {}, {});
  EXPECT_FALSE(ReadTransformationText(text, *other));
  // Changing 11 to 1 first makes sure that reading the text restores the value and does not merely
  // leave it alone.
  glow->Parameters()->SetValue(0, TParamValue::OfInteger(1));
  EXPECT_TRUE(ReadTransformationText(text, *glow));
  EXPECT_EQ(TransformationText(*glow), text);
}

} // namespace
} // namespace bravel::themes::gui

namespace bravel::themes::gui {
namespace {

// A theme with styles for two of three classes.
std::unique_ptr<TDesignTheme> MakeStyledTheme() {
  auto theme = MakeTheme();
  // The names are added in an order that is not alphabetical, so the sorted lists expected by the
  // tests cannot come from insertion order.
  for (const char *style : {"Default", "Big", "Contrast"})
    theme->Styles().FindStyle("Button", style, true, "");
  theme->Styles().FindStyle("Container", "Default", true, "");
  return theme;
}

TEST(TStylesForm, ListsStyledClassesAndSelectsTheRequestedStyle) {
  auto theme = MakeStyledTheme();
  TStylesForm form(*theme, {"TextLabel", "Button", "Container"}, {});
  struct TCase {
    const char *Class, *Style, *ShownClass, *Selected;
  };
  // An unknown style falls back to Default. Names match in any case, but the form reports the
  // theme's spelling: "contrast" selects "Contrast".
  for (const TCase &c : {TCase{"Button", "Big", "Button", "Big"}, TCase{"Button", "None", "Button", "Default"},
                         TCase{"button", "contrast", "Button", "Contrast"},
                         // A class without styles: the first class, no style.
                         TCase{"TextLabel", "Default", "Button", ""}, TCase{"", "", "Button", ""}}) {
    form.Fill(c.Class, c.Style);
    EXPECT_EQ(form.SelectedClass(), c.ShownClass) << c.Class;
    EXPECT_EQ(form.SelectedStyle(), c.Selected) << c.Class << "." << c.Style;
  }
  // Three classes were offered, but TextLabel has no styles in this theme and is left out.
  EXPECT_EQ(form.findChild<QListWidget *>("ListBox_Controls")->count(), 2);
  EXPECT_EQ(form.StyleNames(), (std::vector<std::string>{"Big", "Contrast", "Default"}));
  // A theme without styles lists nothing.
  auto empty = MakeTheme();
  TStylesForm bare(*empty, {"Button"}, {});
  bare.Fill("Button", "Default");
  EXPECT_EQ(bare.SelectedClass(), "");
  EXPECT_TRUE(bare.StyleNames().empty());
}

TEST(TStylesForm, RenameRefusesATakenNameAndRemoveDropsTheStyle) {
  auto theme = MakeStyledTheme();
  int saves = 0;
  // The callback counts how often the form reports a change to be saved. A refused rename must not
  // call it.
  TStylesForm form(*theme, {"Button"}, [&] { ++saves; });
  form.Fill("Button", "Default");
  // A taken name: the error, nothing renamed.
  WhenShown([](QDialog &dialog) {
    dialog.findChild<QLineEdit *>("Edit")->setText("Big");
    dialog.accept();
  });
  // This answers message dialogs with OK, so the error about the taken name does not wait for a
  // user. It must be set before RenameSelected runs.
  foundation::gui::SetDialogScript([](foundation::gui::TDialogRequest &) { return int(foundation::gui::mrOk); });
  form.RenameSelected();
  EXPECT_EQ(form.StyleNames(), (std::vector<std::string>{"Big", "Contrast", "Default"}));
  EXPECT_EQ(saves, 0);
  WhenShown([](QDialog &dialog) {
    dialog.findChild<QLineEdit *>("Edit")->setText("Plain");
    dialog.accept();
  });
  form.RenameSelected();
  EXPECT_EQ(form.StyleNames(), (std::vector<std::string>{"Big", "Contrast", "Plain"}));
  // The selection follows the renamed style, which the removal below relies on to take out Plain.
  EXPECT_EQ(form.SelectedStyle(), "Plain");
  EXPECT_EQ(saves, 1);
  // The theme is asked directly, because the form's list could look right while the old style
  // still existed.
  EXPECT_EQ(theme->Styles().FindStyle("Button", "Default", false, ""), nullptr);
  form.RemoveSelected(false);
  EXPECT_EQ(form.StyleNames(), (std::vector<std::string>{"Big", "Contrast"}));
  EXPECT_EQ(theme->Styles().FindStyle("Button", "Plain", false, ""), nullptr);
  EXPECT_EQ(saves, 2);
  // Taking the script away keeps later tests from having their message dialogs answered
  // automatically.
  foundation::gui::SetDialogScript({});
}

} // namespace
} // namespace bravel::themes::gui
