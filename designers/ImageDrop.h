// Image files and URLs dropped on a design surface: which names are
// images, the file name a dropped URL is saved under (kept inside the
// resource folder) and the name a dropped file takes there. No Qt.
#pragma once

#include <string>

namespace bravel::designers {

// ".png", ".gif", ".jpg", ".jpeg" or ".bmp", ignoring case; a URL's query
// and fragment are not part of its name.
bool IsImageFileName(const std::string &name);

// The URL's last path segment, percent-decoded, as a plain file name: an
// encoded "/" or "\" starts a new segment, control characters are
// dropped, the name is cut to 120 characters keeping its extension. Empty
// when nothing usable remains ("", ".", "..").
std::string DroppedURLFileName(const std::string &url);

// The name in folder under which the file source is placed: name itself
// when no such file exists or it holds the same bytes, else "stem - n.ext"
// for the first n with no such file. name must be a plain file name (else
// empty).
std::string UniqueDropTarget(const std::string &folder, const std::string &name, const std::string &source);

// Places source in folder under name (UniqueDropTarget): moved when move,
// else copied; a target with the same bytes is used as it is (a moved
// source is then removed). The placed file's name without folder, empty
// when it could not be placed (a moved source is removed then too).
std::string PlaceDroppedFile(const std::string &source, const std::string &folder, const std::string &name,
                             bool move);

} // namespace bravel::designers
