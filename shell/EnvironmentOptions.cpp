// The environment's general preferences and their "General" page.
#include "shell/EnvironmentOptions.h"

#include <filesystem>


#include "foundation/ComponentSettings.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "shell/ProjectMainFrame.h"
#include "shell/ThumbnailsMgr.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::shell {

namespace {

// Holds one shared set of preferences, maps it to one section of the options file, and decides
// which item kinds get thumbnails. EnvironmentOptions() creates the shared object and loads it on
// the first call; Load and Save without arguments open the file and pass it to the overloads that
// match fields to keys. SetThumbnailsMode also updates the project view and the thumbnail cache,
// but only on the shared object, so another instance can be edited without effect on the window.
// The last two functions forward to a registered service.
constexpr const char *Section = "EnvironmentOptions";
// Indexed by the enum's value in both directions, so the order must match TThumbnailsMode. The
// options file stores these words: a renamed one would make saved files fall back to the default
// mode.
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
  // The view leaves thumbnails before the cache is cleared and the frame refreshed, so the new
  // layout does not ask for pictures that this mode no longer has.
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
  BackgndCompilationMinDelay = 500;
  DeveloperMode = false;
}

void TEnvironmentOptions::Load(foundation::TXMLIniFile &ini) {
  ResetDefaults();
  // Written to the field and not through SetThumbnailsMode, so loading never touches the view or
  // the cache.
  FThumbnailsMode = ThumbnailsModeOfName(ini.ReadString(Section, "ThumbnailsMode", ""), TThumbnailsMode::tmPagesOnly);
  ShowHiddenItems = ini.ReadBool(Section, "ShowHiddenItems", false);
  DrawBackground = ini.ReadBool(Section, "DrawBackground", true);
  const int delay = ini.ReadInteger(Section, "BackgndCompilationMinDelay", 500);
  // Zero and negative delays become 500, while 1 is accepted as it is.
  BackgndCompilationMinDelay = delay > 0 ? delay : 500;
  DeveloperMode = ini.ReadBool(Section, "DeveloperMode", false);
}

void TEnvironmentOptions::Save(foundation::TXMLIniFile &ini) const {
  // Defaults are skipped below, so the old keys must go first. Without this a delay set from 800
  // back to 500 would leave 800 in the file.
  ini.EraseSection(Section);
  if (FThumbnailsMode != TThumbnailsMode::tmPagesOnly)
    ini.WriteString(Section, "ThumbnailsMode", ThumbnailsModeName(FThumbnailsMode));
  if (ShowHiddenItems)
    ini.WriteBool(Section, "ShowHiddenItems", true);
  ini.WriteBool(Section, "DrawBackground", DrawBackground);
  if (BackgndCompilationMinDelay != 500)
    ini.WriteInteger(Section, "BackgndCompilationMinDelay", BackgndCompilationMinDelay);
  if (DeveloperMode)
    ini.WriteBool(Section, "DeveloperMode", true);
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
    // Never deleted, and made without a lock.
    GOptions = new TEnvironmentOptions();
    GOptions->Load();
  }
  return *GOptions;
}

bool RunOptionsCommand(const std::string &actionName) {
  TOptionsServices *services = foundation::FindService<TOptionsServices>();
  return services && services->RunOptionsCommand(actionName);
}

void OpenHelpTopic(const std::string &topic) {
  if (TOptionsServices *services = foundation::FindService<TOptionsServices>())
    services->OpenHelpTopic(topic);
}

} // namespace bravel::shell
