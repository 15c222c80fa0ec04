// A control adapter library for the tests: a red frame two pixels wide,
// filled with the colour of a "Fill:Color=RRGGBB" configuration line, and
// a refusal when a configuration line reads "Refuse:Boolean=True".
#include "controls/adapter_abi.h"

#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int DrawRedBox(uint32_t *argb, int width, int height, int stride,
                                                                   const char *configUtf8) {
  if (std::strstr(configUtf8, "Refuse:Boolean=True"))
    return 1;
  uint32_t fill = 0;
  if (const char *at = std::strstr(configUtf8, "Fill:Color="))
    fill = 0xFF000000u | uint32_t(std::strtoul(at + std::strlen("Fill:Color="), nullptr, 16));
  for (int y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(argb) + y * stride);
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
      row[x] = frame ? 0xFFFF0000u : fill;
    }
  }
  return 0;
}
