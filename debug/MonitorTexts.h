// What the debug panels show of the texts they are given, without windows:
// the HTTP monitor's records (entries, rows, text view, masked secrets), the
// SOAP and JSON monitors' parts, the SQL monitor's trace entries, the Output
// panel's line splitting and source positions, the threads' columns and the
// watches' format suffixes and their settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::debug {

// Between the request and the response of a monitor record's body.
inline constexpr std::string_view MonitorPartSeparator = "@@@@";

// ---- HTTP monitor ----

// One served request: its entries ("REQ_x: v", "RES_x: v") in arrival
// order, with the values of cookies and credentials masked, and the bodies.
struct THttpRecord {
  std::vector<std::string> Headers;
  std::string RequestBody, ResponseBody;
};
// The head is comma text; a body without "@@@@" is all response.
THttpRecord ParseHttpRecord(std::string_view head, std::string_view body);
// The value of the first entry of that name (ignoring case): what follows
// ":" and one more character; "" when there is none.
std::string HttpEntryValue(const std::vector<std::string> &headers, std::string_view name);
// The row's columns: "HTTP 1.1 " and the status, time, cache control, last
// modified, the URL ("/_auto.htm" as "/", else without its leading "/") and
// the parameters.
std::vector<std::string> HttpRowTexts(const THttpRecord &record);
inline const std::vector<std::string> &HttpColumnCaptions() {
  static const std::vector<std::string> captions{"HTTP Request", "Time", "Cache Control", "Last Modified", "URL",
                                                 "Parameters"};
  return captions;
}
// The record as the text view writes it, line by line.
std::vector<std::string> HttpTextView(const THttpRecord &record);
// The values of "Cookie", "Set-Cookie" and "Authorization" entries with
// their secrets replaced by "***" (cookie names and the authorization
// scheme stay); other entries unchanged.
std::string MaskHttpEntry(std::string_view entry);

// A row as Save and Copy write it: the first caption, ":" and the first
// text, then ", caption:text" for each later non-empty text.
std::string MonitorRowLine(const std::vector<std::string> &captions, const std::vector<std::string> &texts);

// ---- SOAP and JSON monitors ----

// The request before the first "@@@@", the response after it (empty
// without one).
void SplitSoapText(std::string_view text, std::string &request, std::string &response);
// The title, the request and the response; without a first "@@@@" all is
// title, without a second the response is empty.
void SplitJsonText(std::string_view text, std::string &title, std::string &request, std::string &response);

// ---- SQL monitor ----

// An entry's lines; its event name is the second line (a one-line entry is
// its own).
std::vector<std::string> SqlEntryLines(std::string_view entry);
std::string SqlEventName(const std::vector<std::string> &lines);
// The value of the first "key = value" line of that key (ignoring case),
// trimmed; "" when none.
std::string SqlEntryValue(const std::vector<std::string> &lines, std::string_view key);
// Event, connection, transaction, statement, error, time and info. A line
// of the database layer's own trace, "[Group] Event: text", gives the
// event and the text as its info.
std::vector<std::string> SqlRowTexts(const std::vector<std::string> &lines);
inline const std::vector<std::string> &SqlColumnCaptions() {
  static const std::vector<std::string> captions{"Event", "Connection", "Transaction", "Statement",
                                                 "Error", "Time",       "Info"};
  return captions;
}
// A statement of more than 100 characters is cut to its first 100,
// trimmed, followed by "...".
std::string ShortStatement(std::string_view statement);

// ---- Output panel ----

// The lines a text adds: split at each CR LF; a non-empty rest after the
// last one is a line; an empty text is one empty line.
std::vector<std::string> SplitOutputText(std::string_view text);
// A line naming a source position, "file [S120]: ...": the file, the side
// (true for "S", the server) and the line. False when the line names none.
struct TOutputPosition {
  std::string FileName, ItemName;
  bool ServerSide = false;
  int32_t Line = 0;
};
bool ParseOutputPosition(std::string_view line, TOutputPosition &position);

// ---- Threads dialog ----

// A thread's text cut into blank-separated words: the caption and five more
// columns (empty when missing); further words are dropped.
std::vector<std::string> SplitThreadText(std::string_view text);

// ---- Watches ----

enum TWatchFormatKind : uint8_t { wfDefault = 0, wfHexadecimal = 1, wfFloat = 2 };
struct TWatchFormat {
  std::string Expression; // without the suffix when one was found
  TWatchFormatKind Format = wfDefault;
  int Digits = 0; // for wfFloat
};
// Takes a format suffix off: ",h", ",f" (11 digits) or ",f" and a number
// of digits; anything else stays part of the expression.
TWatchFormat TakeWatchFormat(std::string_view expression);
// The expression with its suffix: ",h", or ",f" and the digits (none when
// 0 or empty); the default format has none.
std::string WatchExpressionWithFormat(const TWatchFormat &format);

// A value as the format shows it: an integer in hexadecimal ("$FF",
// "-$10"), a number with that many significant digits; other values (texts,
// records, errors) as they are.
std::string FormatWatchValue(std::string_view value, const TWatchFormat &format);

struct TWatchSetting {
  bool Enabled = true;
  std::string Expression;
};
// The "Watches" section's "Count" and a "Watch<i>" section per watch with
// "Enabled" and "Expression"; a save erases what was there (up to Watch100).
void SaveWatchSettings(foundation::TBRMemIniStream &settings, const std::vector<TWatchSetting> &watches);
std::vector<TWatchSetting> LoadWatchSettings(foundation::TBRMemIniStream &settings);

} // namespace bravel::debug
