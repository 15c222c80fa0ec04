// The pictures of the environment's actions.
#include "shell/ActionPictures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/rtl/SysUtils.h"

namespace bravel::shell {

namespace {

struct TActionPicture {
  const char *Action, *Icon;
};

constexpr TActionPicture ActionPictures[] = {
#define BRAVEL_ACTION(name, caption, hint, shortCut, secondary, group, picture, ...) {#name, picture},
#include "shell/ActionTable.inc"
#undef BRAVEL_ACTION
};

} // namespace

std::string ActionPictureThemeFolder() { return "/usr/share/icons/Adwaita"; }

std::string ActionPictureName(const std::string &actionName) {
  const std::string wanted = rtl::LowerCase(actionName);
  for (const TActionPicture &picture : ActionPictures)
    if (rtl::LowerCase(picture.Action) == wanted)
      return picture.Icon;
  return {};
}

std::string ActionPictureFile(const std::string &iconName, int size) {
  if (iconName.empty())
    return {};
  // The theme keeps its full-colour icons under "legacy" and the kinds'
  // folders; "actions" holds only symbolic ones.
  const std::string folder = ActionPictureThemeFolder() + "/" + std::to_string(size) + "x" + std::to_string(size) + "/";
  std::error_code error;
  for (const char *kind : {"legacy", "mimetypes", "places", "devices", "emblems", "status"}) {
    const std::string file = folder + kind + "/" + iconName + ".png";
    if (std::filesystem::is_regular_file(file, error))
      return file;
  }
  return {};
}

QIcon ActionPicture(const std::string &actionName) {
  const std::string iconName = ActionPictureName(actionName);
  QIcon icon;
  for (int size : {24, 48})
    if (const std::string file = ActionPictureFile(iconName, size); !file.empty())
      icon.addFile(QString::fromStdString(file), QSize(size, size));
  return icon;
}

} // namespace bravel::shell
