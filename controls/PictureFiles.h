// The pixel size of a picture file of the project, read from its header
// (PNG, GIF, BMP and JPEG), for the controls that size themselves by their
// pictures.
#pragma once

#include <string>
#include <string_view>

namespace bravel::controls {

// The size a picture file's bytes declare; false (both 0) for anything
// else or a damaged header.
bool ReadPictureSize(std::string_view bytes, int &width, int &height);
// The size of the project's picture file of that name, found through the
// project's file resolution (a name that leaves the project or names no
// file has none); false when there is none.
bool ProjectPictureSize(const std::string &name, int &width, int &height);
// The full path of the project's picture file of that name; empty when
// none.
std::string ProjectPicturePath(const std::string &name);

} // namespace bravel::controls
