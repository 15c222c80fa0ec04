// The pictures of the environment's actions: icons of the Adwaita theme
// Debian installs, named in the actions' rows (ActionTable.inc).
#pragma once

#include <string>

#include <QIcon>

namespace bravel::shell {

// The Adwaita theme's folder ("/usr/share/icons/Adwaita").
std::string ActionPictureThemeFolder();
// The icon name of the action's picture (ignoring case); empty when the
// table has none.
std::string ActionPictureName(const std::string &actionName);
// The theme's full-colour PNG of the icon at that size (24 or 48 pixels),
// from its folders that hold them; empty when the theme has none.
std::string ActionPictureFile(const std::string &iconName, int size);
// The action's picture at both sizes the ribbon draws; a null icon when the
// action has no picture or the theme is not installed. Main thread only.
QIcon ActionPicture(const std::string &actionName);

} // namespace bravel::shell
