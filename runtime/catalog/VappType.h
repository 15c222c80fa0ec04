// The kinds of program a project builds into, as its options, the build and
// the run time's catalog name them.
#pragma once

#include <cstdint>

namespace bravel::runtime {

enum class TVappType : int32_t { wvStandAlone = 0, wvBravelPlugIn = 1, wvIISPlugIn = 2, wvApachePlugIn = 3 };

// The kind a stored number names; a number no kind has is the stand-alone
// program, as a project without the option builds.
constexpr TVappType VappTypeOf(int32_t value) {
  return value >= int32_t(TVappType::wvStandAlone) && value <= int32_t(TVappType::wvApachePlugIn)
             ? TVappType(value)
             : TVappType::wvStandAlone;
}

// Every kind but the stand-alone program is a library that a web server
// loads.
constexpr bool IsLibraryVapp(TVappType type) { return type != TVappType::wvStandAlone; }

} // namespace bravel::runtime
