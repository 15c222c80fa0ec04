// The pictures of the environment's actions.
#include "shell/ActionPictures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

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
  // The table's rows by their lower-case action names; the first row of a
  // name wins.
  static const std::unordered_map<std::string, const char *> icons = [] {
    std::unordered_map<std::string, const char *> byName;
    for (const TActionPicture &picture : ActionPictures)
      byName.emplace(rtl::LowerCase(picture.Action), picture.Icon);
    return byName;
  }();
  const auto found = icons.find(rtl::LowerCase(actionName));
  return found == icons.end() ? std::string() : std::string(found->second);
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
  // The ribbon asks again for every button each time it is rebuilt (each
  // switch of document tab): each icon is looked up and read once. Kept to
  // the end of the process (never freed after the application object).
  static auto &pictures = *new std::unordered_map<std::string, QIcon>();
  const std::string iconName = ActionPictureName(actionName);
  if (const auto known = pictures.find(iconName); known != pictures.end())
    return known->second;
  QIcon icon;
  for (int size : {24, 48})
    if (const std::string file = ActionPictureFile(iconName, size); !file.empty())
      icon.addFile(QString::fromStdString(file), QSize(size, size));
  pictures.emplace(iconName, icon);
  return icon;
}

} // namespace bravel::shell
