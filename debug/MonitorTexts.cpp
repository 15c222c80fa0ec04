// The debug panels' texts: monitor records, Output lines, threads, watch
// formats.
#include "debug/MonitorTexts.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace bravel::debug {
namespace {

// Turns the raw texts handed to the debug panels into the rows, lines and values they show, and
// watch settings into stored sections and back. The functions keep no state between calls; they
// pass strings, line lists and small structs to one another. An HTTP record is parsed once, with
// its entries masked on the way in, and the row and the text view are then built from that parsed
// record. An SQL entry is first split into lines, and its event name and key lookups work on those
// lines. Text that does not fit an expected form comes back unchanged, as an empty value or as a
// false result.
bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

// Lines split at LF, a CR before it dropped.
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  // An empty text has no lines at all, unlike in SplitOutputText, where it is one empty line.
  if (text.empty())
    return lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // A text ending in LF has start at its size here and adds no further line: "a\r\nb\n" gives
      // "a" and "b". A last line without an LF keeps a CR at its end, since the CR is dropped only
      // where an LF follows.
      if (start < text.size())
        lines.emplace_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Masks each ";" part on its own and joins the results with "; ", so "a=1;b=2" becomes "a=***;
// b=***". A part without "=" might be a bare value, so it is replaced as a whole.
std::string MaskCookie(std::string_view value) {
  std::string result;
  size_t start = 0;
  // The bound includes the size itself, so the empty part after a closing ";" is handled too:
  // "a=1;" gives "a=***; ***".
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    const std::string_view part = value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!result.empty())
      result += "; ";
    if (const size_t equals = part.find('='); equals != std::string_view::npos)
      result += rtl::Trim(part.substr(0, equals)) + "=***";
    else
      result += "***";
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return result;
}

} // namespace

std::string MaskHttpEntry(std::string_view entry) {
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos)
    return std::string(entry);
  std::string_view name = entry.substr(0, colon);
  // The prefix is taken off only for comparing names; the result is built from the entry itself
  // and keeps it.
  if (StartsWithText(name, "REQ_") || StartsWithText(name, "RES_"))
    name.remove_prefix(4);
  const std::string value = rtl::Trim(entry.substr(colon + 1));
  // With nothing after the colon there is nothing to mask, and the entry keeps its exact spelling.
  if (value.empty())
    return std::string(entry);
  std::string masked;
  if (rtl::SameText(name, "Authorization") || rtl::SameText(name, "Proxy-Authorization")) {
    // The first blank ends the scheme: "Basic abc" becomes "Basic ***". A value without a blank
    // may be the credential itself, so none of it is kept.
    const size_t blank = value.find(' ');
    masked = blank != std::string::npos ? value.substr(0, blank) + " ***" : "***";
  } else if (rtl::SameText(name, "Cookie") || rtl::SameText(name, "Set-Cookie")) {
    // A Set-Cookie keeps only its cookie's name: its attributes may carry
    // nothing secret, but they are not worth the risk of a value among them.
    masked = MaskCookie(rtl::SameText(name, "Set-Cookie") ? value.substr(0, value.find(';')) : value);
  } else
    return std::string(entry);
  // Written with ": " whatever the spacing was before, which matches the two characters
  // HttpEntryValue skips.
  return std::string(entry.substr(0, colon)) + ": " + masked;
}

THttpRecord ParseHttpRecord(std::string_view head, std::string_view body) {
  THttpRecord record;
  rtl::TStringList entries;
  entries.SetCommaText(head);
  // Masking happens before an entry is stored, so the row and the text view, which read Headers,
  // get the masked values.
  for (int i = 0; i < entries.Count(); ++i)
    record.Headers.push_back(MaskHttpEntry(entries[i]));
  // Only the first separator divides the body; a later "@@@@" stays in the response.
  if (const size_t separator = body.find(MonitorPartSeparator); separator != std::string_view::npos) {
    record.RequestBody = std::string(body.substr(0, separator));
    record.ResponseBody = std::string(body.substr(separator + MonitorPartSeparator.size()));
  } else
    record.ResponseBody = std::string(body);
  return record;
}

std::string HttpEntryValue(const std::vector<std::string> &headers, std::string_view name) {
  for (const std::string &entry : headers) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || !rtl::SameText(std::string_view(entry).substr(0, colon), name))
      continue;
    // Skips the colon and one character without checking that it is a blank: "RES_TIME: 12" gives
    // "12". The size test keeps substr within range for an entry that ends at its colon, which
    // gives an empty value.
    return colon + 2 <= entry.size() ? entry.substr(colon + 2) : std::string();
  }
  return {};
}

std::vector<std::string> HttpRowTexts(const THttpRecord &record) {
  std::string url = HttpEntryValue(record.Headers, "REQ_URL");
  if (rtl::SameText(url, "/_auto.htm"))
    url = "/";
  else if (!url.empty() && url[0] == '/')
    url.erase(0, 1);
  // The order must match HttpColumnCaptions, because MonitorRowLine pairs captions and texts by
  // index. An entry that did not arrive leaves its column empty, but the first column still shows
  // "HTTP 1.1 ".
  return {"HTTP 1.1 " + HttpEntryValue(record.Headers, "RES_STATUS"),
          HttpEntryValue(record.Headers, "RES_TIME"),
          HttpEntryValue(record.Headers, "RES_CACHE-CONTROL"),
          HttpEntryValue(record.Headers, "RES_LAST-MODIFIED"),
          url,
          HttpEntryValue(record.Headers, "REQ_QUERY")};
}

std::vector<std::string> HttpTextView(const THttpRecord &record) {
  std::vector<std::string> lines;
  const auto side = [&](std::string_view prefix) {
    // Walks from the last entry to the first, so each side lists its entries in reverse order of
    // arrival. The prefix is cut from the line: "REQ_URL: /a" is shown as "    |URL: /a". An entry
    // with neither prefix does not appear in the view.
    for (auto entry = record.Headers.rbegin(); entry != record.Headers.rend(); ++entry)
      if (StartsWithText(*entry, prefix))
        lines.push_back("    |" + entry->substr(prefix.size()));
  };
  lines.emplace_back("//HTTP");
  lines.emplace_back("  //REQUEST");
  side("REQ_");
  lines.emplace_back();
  for (const std::string &line : TextLines(record.RequestBody))
    lines.push_back("    |" + line);
  lines.emplace_back("  //END_REQUEST");
  lines.emplace_back();
  lines.emplace_back("  //RESPONSE");
  side("RES_");
  lines.emplace_back();
  for (const std::string &line : TextLines(record.ResponseBody))
    lines.push_back("    |" + line);
  lines.emplace_back("  //END_RESPONSE");
  lines.emplace_back("//END_HTTP");
  lines.emplace_back();
  return lines;
}

std::string MonitorRowLine(const std::vector<std::string> &captions, const std::vector<std::string> &texts) {
  std::string line;
  // Stops at the shorter of the two lists. The first pair is written even when its text is empty;
  // later pairs with an empty text are left out together with their caption.
  for (size_t i = 0; i < captions.size() && i < texts.size(); ++i) {
    if (i == 0)
      line = captions[0] + ":" + texts[0];
    else if (!texts[i].empty())
      line += ", " + captions[i] + ":" + texts[i];
  }
  return line;
}

void SplitSoapText(std::string_view text, std::string &request, std::string &response) {
  const size_t separator = text.find(MonitorPartSeparator);
  // Without a separator the count is npos, and substr then takes the whole text as the request.
  request = std::string(text.substr(0, separator));
  response = separator == std::string_view::npos ? std::string()
                                                 : std::string(text.substr(separator + MonitorPartSeparator.size()));
}

void SplitJsonText(std::string_view text, std::string &title, std::string &request, std::string &response) {
  // Cleared first so that the early return leaves no parts of an earlier record. The text must
  // therefore not be a view into one of the output strings.
  request.clear();
  response.clear();
  const size_t first = text.find(MonitorPartSeparator);
  title = std::string(text.substr(0, first));
  if (first == std::string_view::npos)
    return;
  // The rest after the title has the SOAP layout, so "t@@@@q@@@@r" gives the title "t", the
  // request "q" and the response "r".
  SplitSoapText(text.substr(first + MonitorPartSeparator.size()), request, response);
}

std::vector<std::string> SqlEntryLines(std::string_view entry) { return TextLines(entry); }

std::string SqlEventName(const std::vector<std::string> &lines) {
  // A single line is returned untrimmed, while the second line of a longer entry is trimmed.
  if (lines.size() == 1)
    return lines[0];
  return lines.size() > 1 ? rtl::Trim(lines[1]) : std::string();
}

std::string SqlEntryValue(const std::vector<std::string> &lines, std::string_view key) {
  for (const std::string &line : lines) {
    // Splits at the first "=", so a value may hold more of them: "STATEMENT = select a from t
    // where b = 1" gives "select a from t where b = 1".
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    if (rtl::SameText(rtl::Trim(std::string_view(line).substr(0, equals)), key))
      return rtl::Trim(std::string_view(line).substr(equals + 1));
  }
  return {};
}

std::string ShortStatement(std::string_view statement) {
  if (statement.size() <= 100)
    return std::string(statement);
  // Cut on a character boundary: a UTF-8 continuation byte is not split.
  size_t cut = 100;
  // The index is valid because the statement is longer than 100 bytes. If a two-byte character
  // covers bytes 99 and 100, byte 100 is a continuation byte and cut moves back to 99, which
  // leaves the whole character out.
  while (cut > 0 && (static_cast<unsigned char>(statement[cut]) & 0xC0) == 0x80)
    --cut;
  return rtl::Trim(statement.substr(0, cut)) + "...";
}

std::vector<std::string> SqlRowTexts(const std::vector<std::string> &lines) {
  // The database layer's own trace lines, "[Group] Event: text": the text
  // (a statement, a connection's file) is the Info.
  if (lines.size() == 1 && !lines[0].empty() && lines[0][0] == '[') {
    const size_t close = lines[0].find(']'), colon = lines[0].find(": ");
    // The first ": " must come after the bracket: "[DB] Open: x" gives the event "[DB] Open" and
    // the info "x". For "[A: b] c" the colon lies inside the brackets, and the line is handled
    // like any other entry.
    if (close != std::string::npos && colon != std::string::npos && colon > close)
      return {lines[0].substr(0, colon), "", "", "", "", "", ShortStatement(rtl::Trim(lines[0].substr(colon + 2)))};
  }
  const std::string event = SqlEventName(lines);
  const auto value = [&](std::string_view key) { return SqlEntryValue(lines, key); };
  // The comma is written even when a key is missing, so two missing values give ",".
  const auto joined = [&](std::string_view a, std::string_view b) { return value(a) + "," + value(b); };
  std::string info;
  // Used only for choosing the info; the event column shows the name as it arrived. The trim
  // matters for one-line entries, whose name SqlEventName does not trim.
  const std::string upper = rtl::UpperCase(rtl::Trim(event));
  if (upper == "CONNECT DATABASE")
    info = value("FILE NAME");
  else if (upper == "OPEN 2 BLOB HANDLE")
    info = joined("BLOB 2 HANDLE", "BLOB ID");
  else if (upper == "OPEN BLOB HANDLE" || upper == "CREATE 2 BLOB HANDLE" || upper == "CREATE BLOB HANDLE")
    info = joined("BLOB HANDLE", "BLOB ID");
  else if (upper == "CLOSE BLOB HANDLE")
    info = value("HANDLE");
  else if (upper == "GET SEGMENT BLOB HANDLE" || upper == "PUT SEGMENT BLOB HANDLE")
    info = value("BLOB HANDLE");
  else if (upper == "INTERPRETE BUFFER")
    info = value("BUFFER");
  else if (upper == "OPEN CURSOR" || upper == "OPEN ROW CURSOR")
    info = value("NAME");
  else if (upper == "PREPARE STATEMENT" || upper == "EXECUTE IMMEDIATE 2" || upper == "EXECUTE IMMEDIATE")
    info = ShortStatement(value("STATEMENT"));
  // Seven texts in the order of SqlColumnCaptions; the early return above fills the same seven
  // places. An event without a case of its own has an empty info.
  return {event, value("DB_HANDLE"), value("TR_HANDLE"), value("STMT_HANDLE"), value("ERRCODE"), value("SECONDS"),
          info};
}

std::vector<std::string> SplitOutputText(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) {
    lines.emplace_back();
    return lines;
  }
  size_t start = 0;
  while (true) {
    // Only the pair CR LF ends a line, so a lone LF stays inside it. "a\r\n\r\nb" gives "a", an
    // empty line and "b", and a closing CR LF adds no empty line.
    const size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      if (start < text.size())
        lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool ParseOutputPosition(std::string_view line, TOutputPosition &position) {
  const size_t end = line.find("]:");
  if (end == std::string_view::npos)
    return false;
  const std::string_view rest = line.substr(0, end);
  const size_t open = rest.rfind('[');
  // Requires at least one character between the brackets, since inside[0] and substr(1) below rely
  // on it.
  if (open == std::string_view::npos || open + 1 >= rest.size())
    return false;
  const std::string_view inside = rest.substr(open + 1);
  int32_t number = 0;
  if (!rtl::TryStrToInt(inside.substr(1), number))
    return false;
  // Any character other than "S" or "s" counts as not the server side. The fields are filled
  // before the last checks, so position is meaningful only when the result is true.
  position.ServerSide = rtl::UpCase(inside[0]) == 'S';
  position.Line = number;
  position.FileName = rtl::Trim(rest.substr(0, open));
  if (position.FileName.empty())
    return false;
  std::string name = position.FileName;
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
    name.erase(0, slash + 1);
  // Cut at the first dot, not the last: "web/Main.page.pas" gives "Main". A name that starts with
  // a dot leaves nothing and makes the result false.
  position.ItemName = name.substr(0, name.find('.'));
  return !position.ItemName.empty();
}

std::vector<std::string> SplitThreadText(std::string_view text) {
  std::vector<std::string> columns;
  size_t i = 0;
  while (columns.size() < 6) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    if (i >= text.size())
      break;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t')
      ++i;
    columns.emplace_back(text.substr(start, i - start));
  }
  // Fills up with empty columns, so a caller can read indexes 0 to 5 for any text.
  columns.resize(6);
  return columns;
}

TWatchFormat TakeWatchFormat(std::string_view expression) {
  TWatchFormat format;
  format.Expression = std::string(expression);
  // Only what follows the last comma can be a suffix. In "f(a,b)" that is "b)", which matches no
  // format, so the expression stays whole.
  const size_t comma = expression.rfind(',');
  if (comma == std::string_view::npos)
    return format;
  std::string rest(expression.substr(comma + 1));
  if (rest.empty())
    return format;
  rest[0] = rtl::UpCase(rest[0]);
  if (rest == "H")
    format.Format = wfHexadecimal;
  else if (rest == "F") {
    format.Format = wfFloat;
    format.Digits = 11;
  } else if (rest[0] == 'F' && rest.size() > 1 &&
             std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    int32_t digits = 0;
    if (!rtl::TryStrToInt(std::string_view(rest).substr(1), digits))
      return format;
    format.Format = wfFloat;
    format.Digits = digits;
  } else
    return format;
  format.Expression = std::string(expression.substr(0, comma));
  return format;
}

std::string WatchExpressionWithFormat(const TWatchFormat &format) {
  switch (format.Format) {
  case wfDefault:
    return format.Expression;
  case wfHexadecimal:
    return format.Expression + ",h";
  case wfFloat:
    // A count of 0 writes a plain ",f", which TakeWatchFormat reads back as 11 digits.
    return format.Expression + ",f" + (format.Digits > 0 ? std::to_string(format.Digits) : std::string());
  }
  return format.Expression;
}

std::string FormatWatchValue(std::string_view value, const TWatchFormat &format) {
  switch (format.Format) {
  case wfDefault:
    return std::string(value);
  case wfHexadecimal: {
    int64_t number = 0;
    // A value that already starts with "$" is hexadecimal and is returned as it is.
    if (!rtl::TryStrToInt64(value, number) || value.empty() || value[0] == '$')
      return std::string(value);
    // Subtracting in unsigned arithmetic gives the magnitude even for the lowest int64_t, whose
    // negation would overflow as a signed number. For -16 the result is "-$10".
    if (number < 0)
      return "-$" + rtl::IntToHex(uint64_t(0) - uint64_t(number), 1);
    return "$" + rtl::IntToHex(uint64_t(number), 1);
  }
  case wfFloat: {
    double number = 0;
    if (!rtl::TryStrToFloat(value, number))
      return std::string(value);
    char buffer[64];
    // The precision counts significant digits: 3.14159 with 3 digits gives "3.14", and 1234567
    // gives "1.23e+06". The clamp turns a count of 0 into 1 and limits the length, so the text
    // fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.*g", std::clamp(format.Digits, 1, 18), number);
    return buffer;
  }
  }
  return std::string(value);
}

void SaveWatchSettings(foundation::TBRMemIniStream &settings, const std::vector<TWatchSetting> &watches) {
  // Old sections go first; otherwise saving three watches over five would leave Watch3 and Watch4
  // behind in the settings.
  settings.EraseSection("Watches");
  for (int i = 0; i <= 100; ++i)
    settings.EraseSection("Watch" + std::to_string(i));
  settings.WriteInteger("Watches", "Count", int32_t(watches.size()));
  for (size_t i = 0; i < watches.size(); ++i) {
    const std::string section = "Watch" + std::to_string(i);
    settings.WriteBool(section, "Enabled", watches[i].Enabled);
    settings.WriteString(section, "Expression", watches[i].Expression);
  }
}

std::vector<TWatchSetting> LoadWatchSettings(foundation::TBRMemIniStream &settings) {
  std::vector<TWatchSetting> watches;
  // A damaged count reads no more than a save can write.
  const int32_t count = std::min<int32_t>(settings.ReadInteger("Watches", "Count", 0), 101);
  // A negative count runs no turn and gives an empty list. The defaults below match those of
  // TWatchSetting, so a missing section loads as an enabled watch with an empty expression.
  for (int32_t i = 0; i < count; ++i) {
    const std::string section = "Watch" + std::to_string(i);
    watches.push_back({settings.ReadBool(section, "Enabled", true), settings.ReadString(section, "Expression", "")});
  }
  return watches;
}

} // namespace bravel::debug
