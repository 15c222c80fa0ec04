// Stack traces of the server's logs, annotated from the deployed build's
// DWARF line tables and the cross-reference table of its generated units.
#include "deploy/StackTraceAnnotation.h"

#include <filesystem>
#include <memory>

#include "debug/CrossRefTable.h"
#include "debug/DwarfInfo.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::deploy {

namespace {

// Only the last tail.size() characters are compared, so a time stamp or other text in front of the
// marker does not matter.
bool EndsWithText(const std::string &line, const std::string &tail, bool ignoreCase) {
  // Sizes are unsigned: without this check the start position below would wrap round and substr
  // would throw.
  if (line.size() < tail.size())
    return false;
  const std::string end = line.substr(line.size() - tail.size());
  return ignoreCase ? rtl::LowerCase(end) == rtl::LowerCase(tail) : end == tail;
}

bool ReadAddress(const std::string &line, uint64_t &address) {
  if (line.size() <= 8)
    return false;
  // The last character is skipped as the closing bracket or similar: "[0040A1B2]" has 10
  // characters, so the digits start at index 1 and give 0x0040A1B2. Nine characters are the least
  // that can hold an address.
  const std::string digits = line.substr(line.size() - 9, 8);
  address = 0;
  for (char c : digits) {
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    // On a false result the address may hold the digits read so far, so callers must not use it.
    if (value < 0)
      return false;
    address = address * 16 + uint64_t(value);
  }
  return true;
}

std::string BaseUnitName(const std::string &file) {
  std::string name = file.substr(file.find_last_of("/\\") == std::string::npos ? 0 : file.find_last_of("/\\") + 1);
  // Only the last extension goes: "src/Main.Form.pas" becomes "Main.Form". A name whose only dot
  // comes first, such as ".pas", is kept whole.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name;
}

// The line changes only in the last statement, so a line without an address, or with one the
// lookup does not know, stays as it was.
void AnnotateLine(std::string &line, TAddressLookup &lookup) {
  uint64_t address = 0;
  if (!ReadAddress(line, address))
    return;
  std::string procedure, unit;
  int32_t lineNumber = 0;
  if (!lookup.Find(address, procedure, unit, lineNumber))
    return;
  // Generated names join unit and routine with "__".
  std::string name;
  // "Main__TForm__Show" becomes "Main.TForm.Show". The test for i > 0 keeps a name's leading
  // underscores: "__init" stays "__init".
  for (size_t i = 0; i < procedure.size(); ++i) {
    if (i > 0 && procedure[i] == '_' && i + 1 < procedure.size() && procedure[i + 1] == '_') {
      name += '.';
      ++i;
    } else
      name += procedure[i];
  }
  while (name.size() < 30)
    name += ' ';
  // The line now ends with ")", and with a line number under eight digits the eight characters
  // before it include a space. ReadAddress therefore rejects the line on a later run, and it is
  // not annotated twice.
  line += rtl::Format(" - %s (%s, %d)", name, BaseUnitName(unit), lineNumber);
}

// The deployed program's line tables and functions, loaded on the first
// address asked; the generated units' positions mapped back to sources.
class TDebugInfoLookup : public TAddressLookup {
public:
  TDebugInfoLookup(std::string debugFile, std::string xrefFile)
      : FDebugFile(std::move(debugFile)), FXRefFile(std::move(xrefFile)) {}
  bool Find(uint64_t address, std::string &procedure, std::string &unitFile, int32_t &line) override {
    Load();
    if (!FInfo.Loaded() || FInfo.FindLine(address, unitFile, line) == 0 || line <= 0)
      return false;
    const debug::TDwarfFunction *function = FInfo.FunctionAt(address);
    if (!function)
      return false;
    procedure = function->OwnerName.empty() ? function->Name : function->OwnerName + "." + function->Name;
    int32_t toLine = 0;
    std::string toFile;
    // The mapping is optional: when the table does not know the unit or the line, the generated
    // position is reported instead.
    if (FXRef.FindFromFile(unitFile) && FXRef.MapSourceLine(unitFile, line, false, toLine, toFile) && toLine > 0) {
      unitFile = toFile;
      line = toLine;
    }
    return true;
  }

private:
  void Load() {
    if (FLoaded)
      return;
    // Set before the work, so loading is tried once and not again for each address when a file
    // cannot be read.
    FLoaded = true;
    FInfo.Load(FDebugFile);
    if (!FXRefFile.empty() && foundation::AbsoluteFileExists(FXRefFile)) {
      try {
        FXRef.LoadFromBytes(rtl::ReadFileBytes(FXRefFile));
      } catch (const std::exception &) {
        // Drops whatever was read before the failure, so that Find reports generated positions and
        // not ones from half a table.
        FXRef.Clear();
      }
    }
  }

  std::string FDebugFile, FXRefFile;
  bool FLoaded = false;
  debug::TDwarfInfo FInfo;
  debug::TCrossRefTable FXRef{debug::xsServer};
};

} // namespace

void AnnotateStackLines(std::vector<std::string> &lines, TAddressLookup &lookup) {
  const std::string dashes(25, '-');
  const size_t count = lines.size();
  size_t i = 0;
  while (i < count) {
    // At least five lines must follow: with 10 lines, a marker at index 4 opens a block and one at
    // index 5 does not.
    if (!(EndsWithText(lines[i], "!!!Unhandled Exception!!!", true) && count - i - 1 > 4)) {
      ++i;
      continue;
    }
    // The "Call Stack:" line, never the file's last line.
    size_t stack = i + 2;
    while (stack + 1 < count && !EndsWithText(lines[stack], "Call Stack:", false))
      ++stack;
    // The search reached the end of the file, so no later block can have a call stack either; the
    // new i ends the loop.
    if (stack + 1 >= count) {
      i = stack + 1;
      continue;
    }
    // The search starts two lines down, so a row of dashes directly under "Call Stack:" does not
    // close the block.
    size_t close = stack + 2;
    while (close < count && !EndsWithText(lines[close], dashes, false))
      ++close;
    if (close >= count) {
      i = close;
      continue;
    }
    for (size_t at = stack + 1; at < close; ++at)
      AnnotateLine(lines[at], lookup);
    i = close + 1;
  }
}

void AnnotateStackTraces(const std::string &logFile, const std::string &debugFile, const std::string &xrefFile) {
  if (!foundation::AbsoluteFileExists(debugFile))
    return;
  std::error_code error;
  // On failure file_size returns the largest value, which would look like a log over the limit.
  // Testing the error first lets the read below report the failure instead.
  const uintmax_t size = std::filesystem::file_size(logFile, error);
  if (!error && size > MaxAnnotatedLogBytes)
    return;
  const std::string text = rtl::ReadFileBytes(logFile);
  std::vector<std::string> lines;
  std::vector<std::string> ends;
  size_t start = 0;
  // Each line's end is stored beside it, so that joining both lists gives the same bytes again:
  // "a\r\nb" gives the lines "a" and "b" with the ends "\r\n" and "". A final line break adds no
  // empty line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last)
      end = text.size();
    const bool cr = end > start && text[end - 1] == '\r';
    const size_t body = cr ? end - 1 : end;
    lines.push_back(text.substr(start, body - start));
    ends.emplace_back(last ? (cr ? "\r" : "") : (cr ? "\r\n" : "\n"));
    start = last ? text.size() : end + 1;
  }
  // The copy shows whether anything was annotated; if not, the log is not written at all.
  const std::vector<std::string> before = lines;
  TDebugInfoLookup lookup(debugFile, xrefFile);
  AnnotateStackLines(lines, lookup);
  if (lines == before)
    return;
  std::string out;
  out.reserve(text.size() + 64 * lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    out += lines[i] + ends[i];
  rtl::WriteFileBytes(logFile, out);
}

} // namespace bravel::deploy
