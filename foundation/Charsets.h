// Character sets: charset names and code page numbers, and conversions
// between named charsets and the environment's in-memory text.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace bravel::foundation {

// Text in memory is UTF-8, so the "wide" side of every conversion here is a
// UTF-8 std::string. Conversions go through iconv. Nothing raises: a failed
// conversion gives an empty text, and a charset name that is neither in the
// table nor a number is UTF-8. No state; any thread.

struct TCharsetCodePage {
  const char *Name;
  int CodePage;
};

inline constexpr int CodePageUTF8 = 65001;
// The 8-bit code page that invalid UTF-8 is read in.
inline constexpr int SystemCodePage = 1252;

// Searched from the top; names in upper case.
inline constexpr std::array<TCharsetCodePage, 23> CharsetCodePages{{
    {"ISO-8859-1", 28591},  {"WINDOWS-1252", 1252}, {"WINDOWS-1251", 1251}, {"US-ASCII", 20127},
    {"ISO8859_1", 28591},   {"ISO8859_2", 28592},   {"ISO8859_3", 28593},   {"ISO8859_4", 28594},
    {"ISO8859_5", 28595},   {"ISO8859_6", 28596},   {"ISO8859_7", 28597},   {"ISO8859_8", 28598},
    {"ISO8859_9", 28599},   {"ISO8859_13", 28603},  {"WIN1250", 1250},      {"WIN1251", 1251},
    {"WIN1252", 1252},      {"WIN1253", 1253},      {"WIN1254", 1254},      {"WIN1255", 1255},
    {"WIN1256", 1256},      {"WIN1257", 1257},      {"WIN1258", 1258},
}};

int CharsetCodePage(std::string_view name);
std::string CodePageCharset(int codePage);

// 8-bit text in a code page to UTF-8. For 65001 the text is checked; invalid
// UTF-8 is read in SystemCodePage instead.
std::string TextToWide(std::string_view text, int codePage);
// UTF-8 to a code page; characters the code page lacks become its "?".
std::string WideToText(std::string_view wide, int codePage);

std::string CharsetToWide(std::string_view text, std::string_view charset);
std::string WideToCharset(std::string_view wide, std::string_view charset);
// Unchanged when the two names are equal ignoring case.
std::string ConvertCharset(std::string_view text, std::string_view fromCharset, std::string_view toCharset);
// True when wide survives the way into the charset and back.
bool IsCharsetRoundTrip(std::string_view wide, std::string_view charset);
// The charset of a text of unstated encoding, as CodePageCharset names its
// code page; empty when it cannot be told.
std::string DetectCharset(std::string_view text);

} // namespace bravel::foundation
