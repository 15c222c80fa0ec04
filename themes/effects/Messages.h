// The effect library's message texts.
#pragma once

namespace bravel::themes::effects::msg {

// Followed by the name: a theme or document name that would place an image
// bundle's files outside the build folder.
inline constexpr char InvalidBundleFolderName[] = "Invalid name for the files of an image bundle: ";

} // namespace bravel::themes::effects::msg
