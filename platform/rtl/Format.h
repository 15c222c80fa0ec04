// Format-style message formatting: "%s", "%d", "%x", "%.2f" and the rest of
// the classic directive set, with the decimal separator taken from the caller.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/rtl/FormatSettings.h"

namespace bravel::rtl {

// One argument of Format: an integer, a floating value, a text or a pointer.
class TFormatArg {
public:
  using TValue = std::variant<int64_t, uint64_t, double, std::string_view, const void *>;

  TFormatArg(int v) : FValue(int64_t(v)) {}
  TFormatArg(long v) : FValue(int64_t(v)) {}
  TFormatArg(long long v) : FValue(int64_t(v)) {}
  TFormatArg(unsigned v) : FValue(uint64_t(v)) {}
  TFormatArg(unsigned long v) : FValue(uint64_t(v)) {}
  TFormatArg(unsigned long long v) : FValue(uint64_t(v)) {}
  TFormatArg(double v) : FValue(v) {}
  TFormatArg(float v) : FValue(double(v)) {}
  TFormatArg(const char *v) : FValue(std::string_view(v ? v : "")) {}
  TFormatArg(const std::string &v) : FValue(std::string_view(v)) {}
  TFormatArg(std::string_view v) : FValue(v) {}
  TFormatArg(char v) = delete; // ambiguous: a character or a number?
  TFormatArg(bool v) = delete;
  TFormatArg(const void *v) : FValue(v) {}

  const TValue &Value() const { return FValue; }

private:
  TValue FValue;
};

// Directives: "%" [index ":"] ["-"] [width] ["." precision] type, with type one
// of d u x e f g n m p s (either case), "*" for width or precision taken from
// the arguments, and "%%" for a percent sign. "%x" gives upper-case digits.
// An unknown directive or a mismatched argument raises EConvertError.
std::string FormatV(std::string_view format, std::span<const TFormatArg> args,
                    const TFormatSettings &settings = TFormatSettings::Invariant());

template <class... TArgs>
std::string Format(std::string_view format, const TArgs &...args) {
  const TFormatArg list[] = {TFormatArg(args)..., TFormatArg(0)};
  return FormatV(format, std::span<const TFormatArg>(list, sizeof...(TArgs)));
}

template <class... TArgs>
std::string FormatWith(const TFormatSettings &settings, std::string_view format,
                       const TArgs &...args) {
  const TFormatArg list[] = {TFormatArg(args)..., TFormatArg(0)};
  return FormatV(format, std::span<const TFormatArg>(list, sizeof...(TArgs)), settings);
}

} // namespace bravel::rtl
