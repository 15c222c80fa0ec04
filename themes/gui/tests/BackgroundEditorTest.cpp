// The background editor, offscreen: every change written into the
// background at once, Cancel putting back the opening state, the track
// bars storing what they show.
#include "themes/gui/BackgroundEditor.h"
#include "themes/gui/GalleryColorCombo.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Renderers.h"
#include "themes/effects/Transforms.h"
#include "themes/gui/BackgroundGalleries.h"
#include "themes/gui/GalleryComboBox.h"

#include "controls/ColorTexts.h"
#include "project/Vapp.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bravel::themes::gui {
namespace {

namespace fs = std::filesystem;

class BackgroundEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/bravel-background-XXXXXX";
    Folder = std::string(mkdtemp(pattern)) + "/";
    for (const char *folder : {"Textures", "Glares"})
      fs::create_directories(Folder + folder);
    // Small real pictures: the galleries leave out files that are none.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (const char *file : {"Textures/Wood_Dark.png", "Textures/Bar_T.png", "Glares/Shine.png"})
      picture.save(QString::fromStdString(Folder + file), "PNG");
    std::ofstream(Folder + "Textures/notes.txt") << "text";
  }
  void TearDown() override { fs::remove_all(Folder); }
  // A dialog on the background, its pictures from the test's folders.
  std::unique_ptr<TBackgroundForm> Open(project::TBackground *background, const std::string &page = {}) {
    auto form = std::make_unique<TBackgroundForm>(nullptr, background);
    form->TexturesFolder = Folder + "Textures/";
    form->GlaresFolder = Folder + "Glares/";
    form->OnRefresh = [this] { ++Refreshes; };
    form->Load(page);
    return form;
  }
  template <class T> static T *Child(TBackgroundForm &form, const char *name) {
    T *child = form.findChild<T *>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  static void Type(TBackgroundForm &form, const char *edit, const QString &text) {
    QLineEdit *field = Child<QLineEdit>(form, edit);
    field->selectAll();
    QTest::keyClicks(field, text);
    emit field->editingFinished();
  }

  // The combo's gallery dropped down; its thumbnails are never handed
  // over (they would land after the test).
  QMenu &DropDown(TGalleryImageComboBox &combo) {
    if (auto *gallery = dynamic_cast<TBackgroundImageGallery *>(combo.GalleryController()))
      gallery->Thumbnails = &Thumbnails;
    combo.DropDown();
    EXPECT_NE(combo.GalleryMenu(), nullptr);
    return *combo.GalleryMenu();
  }
  // An entry of the combo's gallery clicked.
  void Click(TGalleryImageComboBox &combo, const char *key) {
    QAction *entry = DropDown(combo).findChild<QAction *>(key);
    ASSERT_NE(entry, nullptr) << key;
    entry->trigger();
  }

  std::string Folder;
  int Refreshes = 0;
  TBackgroundThumbnails Thumbnails{[](std::function<void()>) {}};
};

TEST(BackgroundImageDisplayName, ShowsThePartAfterTheUnderscoreInBrackets) {
  const std::pair<const char *, const char *> cases[] = {
      {"Wood_Dark", "Wood (Dark)"}, {"Wood", "Wood"}, {"Wood_", "Wood"}, {"Bar_T_2", "Bar (T_2)"}, {"", ""}};
  for (const auto &[name, shown] : cases)
    EXPECT_EQ(BackgroundImageDisplayName(name), shown) << name;
}

// Types a colour into the fill colour box and leaves it.
void TypeColor(QWidget &form, const QString &text) {
  auto *combo = form.findChild<TGalleryColorComboBox *>("FillColorCombo");
  ASSERT_NE(combo, nullptr);
  combo->Edit()->setText(text);
  combo->Edit()->setModified(true);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(combo->Edit(), &out);
}

TEST_F(BackgroundEditorTest, OpensOnTheNamedPageWhateverItsCase) {
  project::TBackground background;
  const std::pair<const char *, const char *> cases[] = {{"glare", " Glare"},      {"TEXTURE", "Texture"},
                                                         {"Image", " Image"},      {"", "Fill Color"},
                                                         {"Gradient", "Fill Color"}};
  for (const auto &[page, caption] : cases) {
    SCOPED_TRACE(page);
    auto form = Open(&background, page);
    EXPECT_EQ(form->PageControl()->tabText(form->PageControl()->currentIndex()).toStdString(), caption);
  }
}

TEST_F(BackgroundEditorTest, HeightKeepsItsDirectionAndStoresWhatTheBarShows) {
  project::TBackground background;
  background.SetImageEffectHeight(-400);
  auto form = Open(&background);
  EXPECT_EQ(form->HeightBar().TrackBar->value(), 400);
  EXPECT_EQ(form->HeightBar().Edit->text(), "400");
  // Without an image effect on the application object there is no
  // gradient: its bars are off.
  EXPECT_FALSE(form->HeightBar().Enabled());
  EXPECT_EQ(form->GradientCombo().Text(), "No Gradient");
  EXPECT_FALSE(form->GradientCombo().isEnabled());
  form->HeightBar().TrackBar->setValue(600);
  EXPECT_EQ(form->HeightBar().Edit->text(), "600");
  EXPECT_EQ(background.ImageEffectHeight(), -600);
}

// The gradient presets from the dialog's gradient combo box over the
// application's effect: a preview and a click turn the height and
// contrast bars on, leaving takes the gradient away again, a contrast
// moved on its bar is written into the gradient, and Cancel brings back
// the effect the dialog opened with.
TEST_F(BackgroundEditorTest, TheGradientComboPreviewsKeepsAndCancelTakesTheGradientAway) {
  project::TBackground background;
  background.SetColor(0xC08040);
  background.SetImageEffectHeight(300);
  effects::TImageEffect effect;
  auto form = std::make_unique<TBackgroundForm>(nullptr, &background);
  form->TexturesFolder = Folder + "Textures/";
  form->GlaresFolder = Folder + "Glares/";
  form->Effect = [&effect](bool) { return &effect; };
  form->Load({});
  const std::string gradient = "GradientTransform";
  EXPECT_EQ(form->GradientCombo().Text(), "No Gradient");
  EXPECT_FALSE(form->HeightBar().Enabled());
  TBackgroundGradientGallery &gallery = form->GradientGallery();
  form->GradientCombo().DropDown();
  ASSERT_NE(form->GradientCombo().GalleryMenu(), nullptr);
  ASSERT_NE(gallery.FindItem("Gradient2_0"), nullptr) << "the darker presets on the fill colour";
  gallery.HandleItemMouseOver("Gradient2_0");
  gallery.HoverTimer().Fire();
  ASSERT_NE(effect.FindTransform(gradient), nullptr);
  EXPECT_EQ(form->GradientCombo().Text(), "Gradient Effect");
  EXPECT_TRUE(form->HeightBar().Enabled());
  EXPECT_TRUE(form->ContrastBar().Enabled());
  const int contrast = form->ContrastBar().GetValue();
  EXPECT_GT(contrast, 0) << "the preset's contrast";
  EXPECT_EQ(form->GradientState().Contrast, contrast);
  gallery.HandleMouseLeave();
  gallery.LeaveTimer().Fire();
  EXPECT_EQ(effect.FindTransform(gradient), nullptr);
  EXPECT_EQ(form->GradientCombo().Text(), "No Gradient");
  EXPECT_FALSE(form->ContrastBar().Enabled());
  gallery.HandleGroupItemClick("Gradient2_0");
  ASSERT_NE(effect.FindTransform(gradient), nullptr);
  EXPECT_TRUE(form->ContrastBar().Enabled());
  // The bar's contrast goes into the gradient; the height into the band.
  form->ContrastBar().TrackBar->setValue(50);
  EXPECT_EQ(effects::ParamInt(*effect.FindTransform(gradient), 6),
            effects::PercentToLightness(50, int32_t(background.Color())));
  EXPECT_EQ(form->GradientState().Contrast, 50);
  form->HeightBar().TrackBar->setValue(200);
  EXPECT_EQ(background.ImageEffectHeight(), 200);
  // Cancel: no gradient, the height it had.
  form->Restore();
  EXPECT_EQ(effect.FindTransform(gradient), nullptr);
  EXPECT_EQ(background.ImageEffectHeight(), 300);
}

// Resting on a texture or glare shows it at once (its transparency bar
// with it), leaving puts back the name from the opening, a click keeps
// it, and Cancel brings back what the dialog opened with.
TEST_F(BackgroundEditorTest, TextureAndGlareCombosPreviewKeepAndCancelPutsBack) {
  project::TBackground background;
  background.SetTextureImage("Bar_T");
  auto form = Open(&background, "Texture");
  TBackgroundImageGallery &textures = form->TextureGallery();
  DropDown(form->TextureCombo());
  ASSERT_NE(textures.FindItem("Bar_T"), nullptr);
  EXPECT_TRUE(textures.FindItem("Bar_T")->Selected);
  struct TStep {
    const char *Hovered; // null: the mouse left
    const char *Stored, *Shown;
    bool BarOn;
  };
  for (const TStep &step : {TStep{"Wood_Dark", "Wood_Dark", "Wood (Dark)", true},
                            TStep{"NoTexture", "", "No Texture", false}, TStep{nullptr, "Bar_T", "Bar (T)", true}}) {
    SCOPED_TRACE(step.Hovered ? step.Hovered : "left");
    if (step.Hovered) {
      textures.HandleItemMouseOver(step.Hovered);
      textures.HoverTimer().Fire();
    } else {
      textures.HandleMouseLeave();
      textures.LeaveTimer().Fire();
    }
    EXPECT_EQ(background.TextureImage(), step.Stored);
    EXPECT_EQ(form->TextureCombo().Text(), step.Shown);
    EXPECT_EQ(form->TextureTransparencyBar().Enabled(), step.BarOn);
  }
  // Clicked: the drop-down closes (the mouse leaves) and the name stays.
  QAction *entry = form->TextureCombo().GalleryMenu()->findChild<QAction *>("NoTexture");
  ASSERT_NE(entry, nullptr);
  entry->hover();
  textures.HoverTimer().Fire();
  entry->trigger();
  textures.LeaveTimer().Fire();
  EXPECT_FALSE(form->TextureCombo().DroppedDown());
  EXPECT_EQ(background.TextureImage(), "");
  EXPECT_FALSE(form->TextureTransparencyBar().Enabled());
  Click(form->GlareCombo(), "Shine");
  EXPECT_EQ(background.GlareImage(), "Shine");
  EXPECT_TRUE(form->GlareTransparencyBar().Enabled());
  form->Restore();
  EXPECT_EQ(background.TextureImage(), "Bar_T");
  EXPECT_EQ(background.GlareImage(), "");
}

TEST(TTrackbarEx, TypedNumbersMoveTheBarWithinItsRangeAndTheValueIsWhatItShows) {
  QWidget owner;
  auto *unit = new QLabel(&owner), *caption = new QLabel(&owner);
  auto *edit = new QLineEdit(&owner);
  auto *bar = new QSlider(&owner);
  int changes = 0;
  TTrackbarEx trackbar([&changes] { ++changes; }, unit, caption, edit, bar);
  trackbar.SetRange(0, 1000);
  // Typed beyond the range: the bar at its end, the edit showing it once
  // typing ends, and that is the value; no number counts as 0.
  const std::pair<const char *, int> typed[] = {{"2000", 1000}, {"250", 250}, {"abc", 0}, {"-30", 0}, {" 40 ", 40}};
  for (const auto &[text, value] : typed) {
    SCOPED_TRACE(text);
    const int before = changes;
    edit->selectAll();
    QTest::keyClicks(edit, text);
    emit edit->editingFinished();
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(trackbar.GetValue(), value);
    EXPECT_EQ(edit->text().toStdString(), std::to_string(value));
    EXPECT_GT(changes, before);
  }
  // Set from outside: the absolute value, clamped, without a notice.
  const int before = changes;
  trackbar.SetValue(-400);
  EXPECT_EQ(bar->value(), 400);
  EXPECT_EQ(edit->text(), "400");
  trackbar.SetValue(5000);
  EXPECT_EQ(trackbar.GetValue(), 1000);
  EXPECT_EQ(changes, before);
  bar->setValue(700);
  EXPECT_EQ(edit->text(), "700");
  EXPECT_EQ(changes, before + 1);
  trackbar.SetEnabled(false);
  for (QWidget *widget : std::initializer_list<QWidget *>{unit, caption, edit, bar})
    EXPECT_FALSE(widget->isEnabled());
}

TEST_F(BackgroundEditorTest, TexturesAndGlaresComeFromTheirFoldersAndCancelPutsAllBack) {
  project::TBackground background;
  background.SetColor(0x123456);
  background.SetGlareImage("Shine");
  background.SetGlareTransparency(70);
  background.SetImageEffectHeight(300);
  background.SetCustomImage("Images/Logo.png");
  background.SetRepeatStyle("repeat-x");
  background.SetXPosition("Center");
  background.SetYPosition("Bottom");
  auto form = Open(&background, "Texture");
  QStringList shown;
  for (QAction *entry : DropDown(form->TextureCombo()).actions())
    if (!entry->objectName().isEmpty())
      shown << entry->text();
  EXPECT_EQ(shown, (QStringList{"No Texture", "Bar (T)", "Wood (Dark)"}));
  EXPECT_EQ(form->TextureCombo().Text(), "No Texture");
  EXPECT_EQ(form->GlareCombo().Text(), "Shine");
  EXPECT_EQ(form->GlareTransparencyBar().TrackBar->value(), 70);
  EXPECT_FALSE(form->TextureTransparencyBar().Enabled());
  EXPECT_TRUE(form->GlareTransparencyBar().Enabled());

  // Each change reaches the background (and the designer) at once.
  const int before = Refreshes;
  Click(form->TextureCombo(), "Wood_Dark");
  EXPECT_EQ(background.TextureImage(), "Wood_Dark");
  EXPECT_EQ(form->TextureCombo().Text(), "Wood (Dark)");
  EXPECT_TRUE(form->TextureTransparencyBar().Enabled());
  Type(*form, "Edit1", "20");
  EXPECT_EQ(background.TextureTransparency(), 20);
  TypeColor(*form, "#FF0000");
  EXPECT_EQ(background.Color(), 0x0000FF);
  form->HeightBar().TrackBar->setValue(800);
  EXPECT_EQ(background.ImageEffectHeight(), 800);
  Click(form->GlareCombo(), "NoGlare");
  EXPECT_EQ(background.GlareImage(), "");
  EXPECT_EQ(form->GlareCombo().Text(), "No Glare");
  EXPECT_FALSE(form->GlareTransparencyBar().Enabled());
  EXPECT_GT(Refreshes, before);

  form->Restore();
  EXPECT_EQ(background.Color(), 0x123456);
  EXPECT_EQ(background.TextureImage(), "");
  EXPECT_EQ(background.TextureTransparency(), 50);
  EXPECT_EQ(background.GlareImage(), "Shine");
  EXPECT_EQ(background.GlareTransparency(), 70);
  EXPECT_EQ(background.ImageEffectHeight(), 300);
  EXPECT_EQ(background.CustomImage(), "Images/Logo.png");
  EXPECT_EQ(background.RepeatStyle(), "repeat-x");
  EXPECT_EQ(background.XPosition(), "Center");
  EXPECT_EQ(background.YPosition(), "Bottom");
}

TEST_F(BackgroundEditorTest, FillColourTextsAndTheirStoredColours) {
  project::TBackground background;
  auto form = Open(&background);
  auto *combo = Child<TGalleryColorComboBox>(*form, "FillColorCombo");
  EXPECT_EQ(combo->Edit()->text(), "White");
  // Red is the low byte; "None" is no colour; a text that names no colour
  // reads its pairs of hex digits (0 when they are none).
  const std::pair<const char *, int64_t> cases[] = {
      {"#FF0000", 0x0000FF}, {"None", controls::clNone}, {"clBlue", 0xFF0000}, {"00FF00", 0x00FF00},
      {"not a colour", 0}};
  for (const auto &[text, stored] : cases) {
    SCOPED_TRACE(text);
    TypeColor(*form, text);
    EXPECT_EQ(background.Color(), stored);
  }
  // Its gallery offers "No Color" and the theme's colours.
  combo->DropDown();
  ASSERT_NE(combo->GalleryMenu(), nullptr);
  QAction *none = combo->GalleryMenu()->findChild<QAction *>("NoColor");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->isEnabled());
  none->trigger();
  QApplication::processEvents();
  EXPECT_EQ(background.Color(), controls::clNone);
}

TEST_F(BackgroundEditorTest, PictureControlsFollowThePictureName) {
  project::TBackground background;
  background.SetCustomImage("Images/Logo.png");
  background.SetRepeatStyle("space");
  background.SetXPosition("20px");
  auto form = Open(&background, "Image");
  QComboBox *repeat = Child<QComboBox>(*form, "cmboRepeat");
  QComboBox *x = Child<QComboBox>(*form, "cmboPosX");
  // A style not in the list shows the first entry.
  EXPECT_EQ(repeat->currentText(), "repeat");
  EXPECT_EQ(x->currentText(), "20px");
  EXPECT_TRUE(repeat->isEnabled());
  repeat->setCurrentIndex(3);
  EXPECT_EQ(background.RepeatStyle(), "no-repeat");
  // Cleared, the name turns the placement off but keeps its values.
  Child<QLineEdit>(*form, "BackgroundImageEdit")->clear();
  EXPECT_EQ(background.CustomImage(), "");
  for (const char *name : {"cmboRepeat", "cmboPosX", "cmboPosY", "lblRepeat", "lblPosX", "lblPosY"})
    EXPECT_FALSE(Child<QWidget>(*form, name)->isEnabled()) << name;
  EXPECT_EQ(repeat->currentText(), "no-repeat");
  EXPECT_EQ(x->currentText(), "20px");
  // "..." hands the edit's text to the chooser and takes its answer.
  std::string asked;
  form->PickImage = [&asked](std::string &path) {
    asked = path;
    path = "Images/Back.png";
    return true;
  };
  Child<QLineEdit>(*form, "BackgroundImageEdit")->setText("Images/Old.png");
  Child<QToolButton>(*form, "BackgroundImageButton")->click();
  EXPECT_EQ(asked, "Images/Old.png");
  EXPECT_EQ(background.CustomImage(), "Images/Back.png");
  EXPECT_TRUE(repeat->isEnabled());
}

TEST_F(BackgroundEditorTest, OkKeepsTheChangesCancelDropsThemNoBackgroundOpensNothing) {
  EXPECT_FALSE(EditBackground(nullptr, {}, nullptr, {}));
  // A form without a background loads and writes nothing.
  auto empty = Open(nullptr);
  empty->Apply();
  empty->Restore();
  EXPECT_EQ(Refreshes, 0);

  project::TBackground background;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QTimer::singleShot(0, [ok] {
      auto *form = dynamic_cast<TBackgroundForm *>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      TypeColor(*form, "#00FF00");
      if (ok)
        form->accept();
      else
        form->reject();
    });
    EXPECT_EQ(EditBackground(nullptr, "Image", &background, {}), ok);
    EXPECT_EQ(background.Color(), ok ? 0x00FF00 : 0xFFFFFF);
  }
}

} // namespace
} // namespace bravel::themes::gui

