// The environment's general preferences and their "General" page.
#include "shell/EnvironmentOptions.h"

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/ComponentSettings.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "shell/ProjectMainFrame.h"
#include "shell/ThumbnailsMgr.h"

namespace bravel::shell {

namespace {

constexpr const char *Section = "EnvironmentOptions";
const char *const ModeNames[] = {"tmNone", "tmPagesOnly", "tmAll"};

} // namespace

std::string ThumbnailsModeName(TThumbnailsMode mode) { return ModeNames[int(mode)]; }

TThumbnailsMode ThumbnailsModeOfName(const std::string &name, TThumbnailsMode fallback) {
  for (int i = 0; i < 3; ++i)
    if (rtl::SameText(name, ModeNames[i]))
      return TThumbnailsMode(i);
  return fallback;
}

bool KindHasThumbnail(TThumbnailsMode mode, int kind) {
  switch (mode) {
  case TThumbnailsMode::tmNone:
    return false;
  case TThumbnailsMode::tmPagesOnly:
    return kind == project::ikPage;
  case TThumbnailsMode::tmAll:
    return project::IsDesignedKind(kind);
  }
  return false;
}

namespace {
TEnvironmentOptions *GOptions = nullptr;
} // namespace

void TEnvironmentOptions::SetThumbnailsMode(TThumbnailsMode mode) {
  if (mode == FThumbnailsMode)
    return;
  FThumbnailsMode = mode;
  // A working copy changes nothing else.
  if (this != GOptions)
    return;
  TProjectMainFrame *frame = TProjectMainFrame::Active();
  if (mode == TThumbnailsMode::tmNone && frame && frame->View()->ViewMode() == TViewMode::vmThumbs)
    frame->View()->SetViewMode(TViewMode::vmLargeIcons);
  // The pictures are made again for the items the new mode shows.
  ThumbnailsManager().Clear();
  if (frame)
    frame->Refresh();
}

void TEnvironmentOptions::ResetDefaults() {
  FThumbnailsMode = TThumbnailsMode::tmPagesOnly;
  ShowHiddenItems = false;
  DrawBackground = true;
}

void TEnvironmentOptions::Load(foundation::TXMLIniFile &ini) {
  ResetDefaults();
  FThumbnailsMode = ThumbnailsModeOfName(ini.ReadString(Section, "ThumbnailsMode", ""), TThumbnailsMode::tmPagesOnly);
  ShowHiddenItems = ini.ReadBool(Section, "ShowHiddenItems", false);
  DrawBackground = ini.ReadBool(Section, "DrawBackground", true);
}

void TEnvironmentOptions::Save(foundation::TXMLIniFile &ini) const {
  ini.EraseSection(Section);
  if (FThumbnailsMode != TThumbnailsMode::tmPagesOnly)
    ini.WriteString(Section, "ThumbnailsMode", ThumbnailsModeName(FThumbnailsMode));
  if (ShowHiddenItems)
    ini.WriteBool(Section, "ShowHiddenItems", true);
  ini.WriteBool(Section, "DrawBackground", DrawBackground);
}

void TEnvironmentOptions::Load() {
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", true, false, true);
    Load(*ini);
  } catch (const std::exception &) {
    // Options that cannot be read start from their defaults.
    ResetDefaults();
  }
}

void TEnvironmentOptions::Save() const {
  try {
    std::error_code error;
    std::filesystem::create_directories(foundation::UserDataFolder(), error);
    auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", false);
    Save(*ini);
    ini->UpdateFile();
  } catch (const std::exception &e) {
    foundation::gui::ShowError(e.what());
  }
}

TEnvironmentOptions &EnvironmentOptions() {
  if (!GOptions) {
    GOptions = new TEnvironmentOptions();
    GOptions->Load();
  }
  return *GOptions;
}

namespace {

TLiveSpellingOption GLiveSpelling;

} // namespace

void SetLiveSpellingOption(TLiveSpellingOption option) { GLiveSpelling = std::move(option); }

bool ShowEnvironmentOptions(QWidget *parent) {
  TEnvironmentOptions &options = EnvironmentOptions();
  QDialog dialog(parent);
  dialog.setObjectName("EnvironmentOptForm");
  dialog.setWindowTitle(QStringLiteral("General"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *description = new QLabel(QStringLiteral("General Options and Preferences"), &dialog);
  description->setObjectName("Description");
  layout->addWidget(description);
  auto *group = new QGroupBox(QStringLiteral("  Environment Options"), &dialog);
  auto *form = new QFormLayout(group);
  auto *hidden = new QCheckBox(QStringLiteral("Show Hidden Items"), group);
  hidden->setObjectName("ShowHiddenChkBox");
  hidden->setChecked(options.ShowHiddenItems);
  form->addRow(hidden);
  auto *background = new QCheckBox(QStringLiteral("Display Background"), group);
  background->setObjectName("cbxDisplayBackground");
  background->setChecked(options.DrawBackground);
  form->addRow(background);
  QCheckBox *spelling = nullptr;
  if (GLiveSpelling.Get && GLiveSpelling.Set) {
    spelling = new QCheckBox(QStringLiteral("Live Spelling"), group);
    spelling->setObjectName("LiveSpellChkBox");
    spelling->setChecked(GLiveSpelling.Get());
    form->addRow(spelling);
  }
  auto *thumbnails = new QComboBox(group);
  thumbnails->setObjectName("ShowThumbnailsCombo");
  thumbnails->addItems({QStringLiteral("None"), QStringLiteral("Pages Only"), QStringLiteral("All")});
  thumbnails->setCurrentIndex(int(options.ThumbnailsMode()));
  form->addRow(QStringLiteral("Show Thumbnails:"), thumbnails);
  layout->addWidget(group);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  options.ShowHiddenItems = hidden->isChecked();
  options.DrawBackground = background->isChecked();
  options.SetThumbnailsMode(TThumbnailsMode(std::clamp(thumbnails->currentIndex(), 0, 2)));
  options.Save();
  // Stored with the main window's settings when it closes.
  if (spelling && GLiveSpelling.Set)
    GLiveSpelling.Set(spelling->isChecked());
  if (TProjectMainFrame *frame = TProjectMainFrame::Active()) {
    frame->Refresh();
    frame->View()->viewport()->update();
  }
  return true;
}

} // namespace bravel::shell
