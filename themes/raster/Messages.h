// The raster library's message texts.
#pragma once

namespace bravel::themes::raster::msg {

// Followed by the file name.
inline constexpr char CannotWritePng[] = "Cannot write the PNG file ";

} // namespace bravel::themes::raster::msg
