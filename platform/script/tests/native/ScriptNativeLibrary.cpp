// The native library the script engine's tests and the widget library
// check bind external routines to: one routine per type, a mixed
// signature, texts both ways, and a state kept between calls.
#include "apps/bravel/api/BravelWidgetLibrary.h"

#include <cstring>
#include <string>

namespace {

int32_t GRemembered = 0;

size_t WideLength(const char16_t *text) {
  size_t length = 0;
  while (text && text[length])
    ++length;
  return length;
}

} // namespace

// Wraps as 32-bit arithmetic does (the tests pass the edges of the range).
BRAVEL_WIDGET_ROUTINE int32_t AddIntegers(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

BRAVEL_WIDGET_ROUTINE uint16_t NextWord(uint16_t value) { return uint16_t(value + 1); }

BRAVEL_WIDGET_ROUTINE uint8_t NextByte(uint8_t value) { return uint8_t(value + 1); }

BRAVEL_WIDGET_ROUTINE uint8_t Negated(uint8_t flag) { return flag ? 0 : 1; }

BRAVEL_WIDGET_ROUTINE double Halved(double value) { return value / 2; }

// Bytes of a UTF-8 text, units of a UTF-16 one.
BRAVEL_WIDGET_ROUTINE int32_t Utf8Length(const char *text) { return int32_t(text ? std::strlen(text) : 0); }
BRAVEL_WIDGET_ROUTINE int32_t Utf16Length(const char16_t *text) { return int32_t(WideLength(text)); }

// Every kind in one call, mixing integer and floating-point registers:
// each argument lands in its own decimal place.
BRAVEL_WIDGET_ROUTINE double Mixed(int32_t a, double b, uint16_t c, const char *d, uint8_t e, uint8_t f,
                                   const char16_t *g) {
  return a * 1000000.0 + b * 100000.0 + c * 10000.0 + double(std::strlen(d)) * 1000.0 + e * 100.0 + f * 10.0 +
         double(WideLength(g));
}

// A text in a buffer the next call overwrites.
BRAVEL_WIDGET_ROUTINE const char *Greeting(const char *name) {
  static std::string text;
  text = "Hello, " + std::string(name) + "!";
  return text.c_str();
}

BRAVEL_WIDGET_ROUTINE const char16_t *WideGreeting(const char16_t *name) {
  static std::u16string text;
  text = u"\u00bfHola, " + std::u16string(name, WideLength(name)) + u"?";
  return text.c_str();
}

BRAVEL_WIDGET_ROUTINE const char *NoText(void) { return nullptr; }

BRAVEL_WIDGET_ROUTINE void Remember(int32_t value) { GRemembered = value; }
BRAVEL_WIDGET_ROUTINE int32_t Remembered(void) { return GRemembered; }
