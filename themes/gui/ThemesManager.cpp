/*
 * Shows the themes as a list of thumbnails and carries out deleting, renaming, importing and
 * exporting them. SetState_Controls fills the list, and each item carries a plain pointer to its
 * theme, which SelectedTheme reads back for the button handlers and RefreshItem uses to find an
 * item. The list does not own the themes, so an item must go when its theme is deleted. Import and
 * export pass packages through a temporary folder that is removed when the step ends. Questions
 * and file choices go through callbacks set in the constructor.
 */
#include "themes/gui/ThemesManager.h"

#include "themes/gui/ThemePackager.h"
#include "themes/ThemeStyles.h"
#include "themes/raster/Bitmap32.h"

#include "project/FilePackager.h"
#include "foundation/FileUtils.h"
#include "foundation/gui/MessageDialogs.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace bravel::themes::gui {

namespace fs = std::filesystem;

namespace {

bool GAuthoringMode = false;

constexpr char Filter[] = "Theme files (*.BRTheme);;All Files (*)";

// Red sits in the lowest byte and blue in the third: an RGB value of 0xFF8000 gives red 0, green
// 128 and blue 255.
QColor ColourOf(int32_t colour) {
  const uint32_t rgb = ColorToRGB(colour);
  return QColor(int(rgb & 255), int((rgb >> 8) & 255), int((rgb >> 16) & 255));
}

// A theme colour as it is read for thumbnails: 0 reads as 1.
QColor ThemeColour(const TDesignTheme &theme, int i, int shade = 0) {
  // Shade 0 stands for the plain colour, so GetShade is asked only for other shades.
  const int32_t c = shade ? theme.Colors().GetShade(i, shade) : theme.Colors().GetColor(i);
  return ColourOf(c == 0 ? 1 : c);
}

// The environment's wait window while a step runs, hidden also when it
// raises.
struct TWait {
  explicit TWait(const std::string &text) : Shown(foundation::gui::ShowWaitMessage(text, true, false)) {}
  ~TWait() {
    if (Shown)
      foundation::gui::HideWaitMessage(true, true);
  }
  // Remembers whether this object's call put the window up, so the destructor hides nothing it did
  // not show.
  bool Shown;
};

// Owns a temporary folder and removes it with its contents at the end of the scope. Anything that
// reads files from it has to finish within that scope.
struct TTempFolder {
  std::string Path = foundation::CreateUniqueTempFolder();
  ~TTempFolder() {
    // With an error code the removal reports failure instead of raising; an exception leaving a
    // destructor would end the program.
    std::error_code error;
    fs::remove_all(Path, error);
  }
  // "/tmp/a" becomes "/tmp/a/" and "/tmp/a/" stays as it is. An empty path stays empty, since
  // adding a slash would turn it into the root folder.
  std::string Slash() const { return Path.empty() || Path.back() == '/' ? Path : Path + "/"; }
};

} // namespace

void SetThemeAuthoringMode(bool on) { GAuthoringMode = on; }
bool ThemeAuthoringMode() { return GAuthoringMode; }

// Draws on a fixed grid of 62 by 46 units that the painter scales to the requested size, so the
// coordinates below are grid units. At 124 by 92 each unit covers two pixels.
QImage ThemeThumbnail(const TDesignTheme &theme, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.scale(width / 62.0, height / 46.0);
  p.setPen(ThemeColour(theme, 2));
  p.setBrush(ThemeColour(theme, 1));
  // An outline drawn with a pen reaches one unit past the given width and height, so 61 by 45
  // fills the 62 by 46 grid.
  p.drawRect(0, 0, 61, 45);
  p.setPen(Qt::NoPen);
  p.fillRect(QRect(3, 18, 27, 8), ThemeColour(theme, 3));
  QLinearGradient panel(0, 28, 0, 36);
  panel.setColorAt(0, ThemeColour(theme, 2));
  panel.setColorAt(1, ThemeColour(theme, 3));
  p.fillRect(QRect(3, 28, 27, 8), panel);
  QLinearGradient box(0, 3, 0, 13);
  box.setColorAt(0, ThemeColour(theme, 5));
  box.setColorAt(1, ThemeColour(theme, 5, 2));
  p.setPen(ThemeColour(theme, 5, 2));
  p.setBrush(box);
  p.drawRect(44, 3, 14, 10);
  QFont font(QString::fromStdString(theme.Fonts().GetFontName(2).empty() ? "Arial" : theme.Fonts().GetFontName(2)));
  // At height 46 a font size of 20 gives 22, while a size of 0 would give 2 and is raised to 6.
  font.setPixelSize(std::max(6, int(theme.Fonts().GetFontSize(2) * height / 46.0) + 2));
  p.setFont(font);
  p.setPen(ThemeColour(theme, 2, 1));
  // drawText takes the baseline, so the font's ascent is added to put the top of the text at 3.
  p.drawText(QPoint(3, 3 + QFontMetrics(font).ascent()), "Aa");
  p.setPen(Qt::NoPen);
  // Colours 6 to 9 become four bars starting at 3, 18, 33 and 48. Each is 13 wide, which leaves a
  // gap of 2 between them.
  for (int n = 6; n <= 9; ++n) {
    const int x = 3 + (n - 6) * 15;
    QLinearGradient bar(0, 38, 0, 44);
    bar.setColorAt(0, ThemeColour(theme, n));
    bar.setColorAt(1, ThemeColour(theme, n, 2));
    p.fillRect(QRect(x, 38, 16 - 3, 6), bar);
  }
  return image;
}

QImage ColorPartThumbnail(const TColorTheme &colors, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QColor(0x86, 0x86, 0x86));
  // Shows colours 2 to 9 in touching squares that start at 1, 14 and so on up to 92. The last one
  // ends at pixel 104, so a width below 105 cuts the row short.
  for (int i = 0; i < 8; ++i) {
    const int32_t c = colors.GetColor(i + 2);
    p.setBrush(ColourOf(c == 0 ? 1 : c));
    // A 13 x 13 square: its frame is its outermost pixels.
    p.drawRect(1 + 13 * i, 1, 12, 12);
  }
  return image;
}

QImage FontPartThumbnail(const TFontTheme &fonts, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const std::string name = fonts.GetFontName(2);
  QFont font(QString::fromStdString(name.empty() ? "Arial" : name));
  // A size of 0 or less is taken as 12, then limited to the height less 4, and never goes below 6.
  // With height 20 a size of 24 gives 16; with height 8 the limit of 4 is raised to 6.
  font.setPixelSize(std::max(6, std::min(fonts.GetFontSize(2) > 0 ? fonts.GetFontSize(2) : 12, height - 4)));
  const uint8_t style = fonts.GetFontStyle(2);
  font.setBold(style & 1);
  font.setItalic(style & 2);
  font.setUnderline(style & 4);
  font.setStrikeOut(style & 8);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(image.rect(), Qt::AlignCenter, "Aa");
  return image;
}

QImage EffectPartThumbnail(TDesignTheme &theme, int width, int height) {
  raster::TBitmap32 bitmap(width, height);
  // Clearing first means that whatever PaintThumbnail leaves untouched shows as white.
  bitmap.Clear(raster::Color32(255, 255, 255));
  theme.Effects().PaintThumbnail(bitmap, raster::Rect(0, 0, width, height));
  QImage image(width, height, QImage::Format_ARGB32);
  // Both keep alpha, red, green and blue from the top byte down.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, bitmap.Pixel(x, y));
  return image;
}

// Saves a copy of the theme into a temporary folder and packs every file found there, with paths
// relative to that folder. The copy takes the package's own file name, because ImportThemePackage
// looks for the theme under that name after unpacking.
void ExportThemePackage(TDesignTheme &theme, const std::string &packageFile) {
  TTempFolder temp;
  { SaveThemeCopy(theme, temp.Slash() + fs::path(packageFile).filename().string(), true); }
  std::vector<std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(temp.Path))
    if (entry.is_regular_file())
      files.push_back(entry.path().string());
  // Folder iteration has no defined order; sorting makes the order of the packed files repeatable.
  std::sort(files.begin(), files.end());
  project::TFilePackager().CreatePackageRelative(files, temp.Path, packageFile);
}

TThemeImport ImportThemePackage(const std::string &file, const TOverwriteQuestion &ask) {
  // A file that is not a package is taken as a bare theme file and imported where it lies, without
  // unpacking.
  if (!project::TFilePackager::IsPackage(file))
    return ImportThemeFile(file, ask);
  // The folder lasts until ImportThemeFile has returned, since the result is built before the
  // local is destroyed.
  TTempFolder temp;
  project::TFilePackager().ExtractAll(file, temp.Slash());
  return ImportThemeFile(temp.Slash() + fs::path(file).filename().string(), ask);
}

TThemesManagerForm::TThemesManagerForm(QWidget *parent) : QWidget(parent) {
  setObjectName("ThemesManagerForm");
  auto *layout = new QVBoxLayout(this);
  auto *caption = new QLabel("  Installed themes", this);
  caption->setObjectName("Panel2");
  layout->addWidget(caption);
  auto *shape = new QFrame(this);
  shape->setObjectName("Shape1");
  shape->setFrameShape(QFrame::HLine);
  layout->addWidget(shape);
  FList = new QListWidget(this);
  FList->setObjectName("ThemesListView");
  FList->setViewMode(QListView::IconMode);
  FList->setIconSize(QSize(62, 46));
  FList->setResizeMode(QListView::Adjust);
  FList->setMovement(QListView::Static);
  layout->addWidget(FList, 1);
  auto *buttons = new QHBoxLayout;
  // Appends to the row at once, so the order of the calls is the order on screen; the stretch
  // added before the last call pushes that button to the right edge.
  auto button = [&](const char *name, const char *text) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  FRename = button("btnRename", "Rename");
  FDelete = button("btnDelete", "Delete");
  FImport = button("btnImport", "Import");
  FExport = button("btnExport", "Export");
  buttons->addStretch(1);
  FPackager = button("ThemePackagerButton", "Build System Themes");
  layout->addLayout(buttons);
  connect(FList, &QListWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  connect(FDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(FRename, &QPushButton::clicked, this, [this] { btnRenameClick(); });
  connect(FExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(FImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(FPackager, &QPushButton::clicked, this, [this] { ThemePackagerButtonClick(); });

  // The environment's question and input boxes.
  AskYesNo = [](const std::string &text) { return foundation::gui::ConfirmYesNo(text); };
  AskText = [](const std::string &title, const std::string &prompt, std::string &value) {
    return foundation::gui::InputQueryBox(title, prompt, value);
  };
  // Returns an empty string when the dialog is cancelled, which btnExportClick takes as a sign to
  // stop. The folder is remembered only after a real choice.
  ChooseExportFile = [this](const std::string &proposed) {
    const std::string folder = ThemeManager().LastExportFolder();
    const QString chosen = QFileDialog::getSaveFileName(
        this, "Export", QString::fromStdString((folder.empty() ? std::string() : folder + "/") + proposed), Filter);
    if (chosen.isEmpty())
      return std::string();
    std::string file = chosen.toStdString();
    // A name typed as "site" gets the theme extension, while "site.zip" keeps its own.
    if (fs::path(file).extension().empty())
      file += ThemeFileExtension;
    ThemeManager().SetLastExportFolder(fs::path(file).parent_path().string());
    return file;
  };
  ChooseImportFile = [this] { return QFileDialog::getOpenFileName(this, "Import", {}, Filter).toStdString(); };
  AskOverwrite = [](const std::string &text) {
    switch (foundation::gui::ShowMessageDialog(text, foundation::gui::mtConfirmation,
                                               foundation::gui::mbYes | foundation::gui::mbNo |
                                                   foundation::gui::mbCancel)) {
    case foundation::gui::mrYes:
      return TOverwriteAnswer::Yes;
    case foundation::gui::mrNo:
      return TOverwriteAnswer::No;
    // Closing the box without picking Yes or No counts as Cancel.
    default:
      return TOverwriteAnswer::Cancel;
    }
  };
}

// Passing FList to the constructor appends the item and gives the list ownership of it. The
// theme's address is stored as a void pointer and serves as the item's identity.
QListWidgetItem *TThemesManagerForm::AddItem(TDesignTheme &theme) {
  auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(ThemeThumbnail(theme))),
                                   QString::fromStdString(theme.GetThemeName()), FList);
  item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(&theme)));
  return item;
}

// Redraws the picture only and leaves the item's text alone. A theme that is not in the list
// changes nothing.
void TThemesManagerForm::RefreshItem(TDesignTheme &theme) {
  for (int i = 0; i < FList->count(); ++i)
    if (FList->item(i)->data(Qt::UserRole).value<void *>() == &theme)
      FList->item(i)->setIcon(QIcon(QPixmap::fromImage(ThemeThumbnail(theme))));
}

void TThemesManagerForm::ThemePackagerButtonClick() {
  if (AuthoringMode)
    TThemePackager().BuildSystemThemes();
}

// Rebuilds the list from scratch: the project theme first, then the themes that are not user
// themes, then the user themes. Hidden ones are left out, and the project theme is not added
// twice.
void TThemesManagerForm::SetState_Controls() {
  FPackager->setVisible(AuthoringMode);
  FList->clear();
  TThemeManager &manager = ThemeManager();
  TDesignTheme *current = manager.ProjectTheme();
  QListWidgetItem *selected = current ? AddItem(*current) : nullptr;
  for (const bool user : {false, true})
    for (const auto &theme : manager.Themes())
      if (theme.get() != current && theme->UserTheme() == user && !theme->Hidden())
        AddItem(*theme);
  // Without a project theme, the manager's current theme is selected if it is listed; otherwise
  // nothing is selected.
  if (!selected && FList->count() > 0)
    for (int i = 0; i < FList->count(); ++i)
      if (FList->item(i)->data(Qt::UserRole).value<void *>() == manager.GetCurrentTheme())
        selected = FList->item(i);
  FList->setCurrentItem(selected);
  // Called directly because currentItemChanged does not fire when the current item stays the same,
  // for example when there is none before and after.
  UpdateButtons();
}

// Returns null when no item is current, so callers have to test the result. The cast must match
// the void pointer stored by AddItem.
TDesignTheme *TThemesManagerForm::SelectedTheme() const {
  QListWidgetItem *item = FList->currentItem();
  return item ? static_cast<TDesignTheme *>(item->data(Qt::UserRole).value<void *>()) : nullptr;
}

void TThemesManagerForm::UpdateButtons() {
  TDesignTheme *theme = SelectedTheme();
  FDelete->setEnabled(theme && CanDeleteTheme(*theme));
  FExport->setEnabled(theme != nullptr);
  FRename->setEnabled(theme && CanRenameTheme(*theme));
}

void TThemesManagerForm::btnDeleteClick() {
  TDesignTheme *theme = SelectedTheme();
  // The rule behind the button's enabled state is tested again here, so the handler does not
  // depend on the button being up to date.
  if (!theme || !CanDeleteTheme(*theme))
    return;
  if (!AskYesNo("Do you want to permanently delete the theme \"" + theme->GetThemeName() + "\"?"))
    return;
  // The row is noted before the theme goes, because the item must be removed without following its
  // theme pointer again.
  const int row = FList->currentRow();
  DeleteTheme(theme, true);
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete FList->takeItem(row);
  // Keeps the selection in place: deleting row 4 of five items selects row 3, and deleting the
  // only item gives -1, which selects nothing.
  FList->setCurrentRow(std::min(row, FList->count() - 1));
  UpdateButtons();
}

void TThemesManagerForm::btnRenameClick() {
  TDesignTheme *theme = SelectedTheme();
  if (!theme || !CanRenameTheme(*theme))
    return;
  // The box starts with the present name and changes this local copy, so cancelling leaves the
  // theme untouched.
  std::string name = theme->GetThemeName();
  if (!AskText("Rename Theme", "Enter new theme name", name))
    return;
  theme->SetThemeName(name);
  theme->Save();
  // The text is read back from the theme rather than taken from the input, so the list shows the
  // name the theme actually holds.
  FList->currentItem()->setText(QString::fromStdString(theme->GetThemeName()));
}

void TThemesManagerForm::btnExportClick() {
  TDesignTheme *theme = SelectedTheme();
  if (!theme)
    return;
  // A theme that has a file proposes that file's name without its extension; one without a file
  // proposes the theme's name.
  const std::string stem =
      theme->GetFileName().empty() ? theme->GetThemeName() : fs::path(theme->GetFileName()).stem().string();
  const std::string file = ChooseExportFile(stem + ThemeFileExtension);
  if (file.empty())
    return;
  try {
    // Declared inside the try block, so the wait window is already gone when the handler shows the
    // error box.
    const TWait wait("Exporting theme...");
    ExportThemePackage(*theme, file);
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
  }
}

void TThemesManagerForm::btnImportClick() {
  const std::string file = ChooseImportFile();
  if (file.empty())
    return;
  TThemeImport result;
  try {
    // Runs before the wait window goes up, because it may put the overwrite question to the user.
    result = ImportThemePackage(file, AskOverwrite);
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
    return;
  }
  // A result without a theme leaves the list and the selection as they were.
  if (!result.Theme)
    return;
  const TWait wait("Importing theme...");
  // A replaced theme already has an item and needs only a new picture; an updated project theme is
  // redrawn through its own item. Anything else is new to the list, so it is appended and
  // selected.
  if (result.Replaced)
    RefreshItem(*result.Theme);
  else if (result.ProjectUpdated && ThemeManager().ProjectTheme())
    RefreshItem(*ThemeManager().ProjectTheme());
  else
    FList->setCurrentItem(AddItem(*result.Theme));
  // Redrawing an item does not change the selection and fires no signal, so the buttons are
  // brought up to date here.
  UpdateButtons();
}

} // namespace bravel::themes::gui
