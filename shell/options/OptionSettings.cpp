// The grid, debugger and database settings the option pages edit.
#include "shell/options/OptionSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

#include "debug/Debugger.h"
#include "database/DBAddress.h"
#include "designers/gui/GridDefaults.h"
#include "editor/EditorSettings.h"
#include "editor/gui/EditorLook.h"
#include "foundation/ComponentSettings.h"
#include "foundation/Credentials.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/DatabaseServer.h"

namespace bravel::shell::options {

namespace {

// A stored value that is not what its property holds.
class EBadOption : public rtl::Exception {
public:
  using Exception::Exception;
};

// An absent or blank value gives the fallback, but a malformed one throws, so the caller can tell
// "not set" from "damaged". "-3" is read, while "12px", "+5" and a number too large for int throw,
// with a text such as "Designer/GridSizeX".
int ReadNumber(foundation::TBRMemIniStream &ini, const char *section, const char *key, int fallback) {
  const std::string text = rtl::Trim(ini.ReadString(section, key, ""));
  if (text.empty())
    return fallback;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: from_chars reports success for "12px" after reading 12, and only the
  // end pointer shows that something was left over.
  if (error != std::errc() || end != text.data() + text.size())
    throw EBadOption(std::string(section) + "/" + key);
  return value;
}

// Follows the rule of ReadNumber: blank gives the fallback, and a word other than the four
// accepted ones throws.
bool ReadFlag(foundation::TBRMemIniStream &ini, const char *section, const char *key, bool fallback) {
  const std::string text = rtl::Trim(ini.ReadString(section, key, ""));
  if (text.empty())
    return fallback;
  if (text == "1" || rtl::SameText(text, "True"))
    return true;
  if (text == "0" || rtl::SameText(text, "False"))
    return false;
  throw EBadOption(std::string(section) + "/" + key);
}

// A value equal to its default is not written. The caller must erase the section first, or an
// older value would stay in the file and come back at the next load.
void WriteNumber(foundation::TBRMemIniStream &ini, const char *section, const char *key, int value, int fallback) {
  if (value != fallback)
    ini.WriteInteger(section, key, value);
}

// The fallback passed here must be the one given to ReadFlag, since a missing key stands for it.
void WriteFlag(foundation::TBRMemIniStream &ini, const char *section, const char *key, bool value, bool fallback) {
  if (value != fallback)
    ini.WriteBool(section, key, value);
}

// Loads an object from the options file; one that cannot be read starts
// from its defaults.
template <typename T> void LoadFromOptionsFile(T &object) {
  // T needs Load and ResetDefaults. Failures do not reach the caller, so a damaged file never
  // stops the program from getting usable settings.
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", true, false, true);
    object.Load(*ini);
  } catch (const std::exception &) {
    // Load may have thrown after setting some fields; the reset keeps a half-read object from
    // being used.
    object.ResetDefaults();
  }
}

// Opens the existing file and lets the object replace its own section, since several settings
// objects share this file. The result of making the folder is not looked at here.
template <typename T> void SaveToOptionsFile(const T &object) {
  std::error_code error;
  std::filesystem::create_directories(foundation::UserDataFolder(), error);
  auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", false);
  object.Save(*ini);
  ini->UpdateFile();
}

constexpr const char *DesignerSection = "Designer";
constexpr const char *DebuggerSection = "DebuggerEnvOptions";
constexpr const char *DatabaseSection = "DatabaseOptions";
// This section lives in the configuration file, the three above in the options file.
constexpr const char *DebugSection = "Debug";

// Pulls a stored step into 2 to 128 rather than rejecting it: 0 becomes 2 and 500 becomes 128.
int GridStep(int value) { return std::clamp(value, 2, 128); }

} // namespace

// Fallbacks come from a fresh object, not from the current fields, so a missing key means the
// default even when the object was changed before. One malformed value resets all five settings,
// including those already read.
void TDesignerOptions::Load(foundation::TBRMemIniStream &ini) {
  const TDesignerOptions defaults;
  try {
    SnaptoGrid = ReadFlag(ini, DesignerSection, "SnaptoGrid", defaults.SnaptoGrid);
    GridSizeX = GridStep(ReadNumber(ini, DesignerSection, "GridSizeX", defaults.GridSizeX));
    GridSizeY = GridStep(ReadNumber(ini, DesignerSection, "GridSizeY", defaults.GridSizeY));
    SmartGridKeepAway = ReadNumber(ini, DesignerSection, "SmartGridKeepAway", defaults.SmartGridKeepAway);
    SmartGridThreshold = ReadNumber(ini, DesignerSection, "SmartGridThreshold", defaults.SmartGridThreshold);
  } catch (const EBadOption &) {
    ResetDefaults();
  }
}

void TDesignerOptions::Save(foundation::TBRMemIniStream &ini) const {
  const TDesignerOptions defaults;
  // Needed because the writers skip defaults: when GridSizeX returns to its default, its old line
  // has to disappear.
  ini.EraseSection(DesignerSection);
  WriteFlag(ini, DesignerSection, "SnaptoGrid", SnaptoGrid, defaults.SnaptoGrid);
  WriteNumber(ini, DesignerSection, "GridSizeX", GridSizeX, defaults.GridSizeX);
  WriteNumber(ini, DesignerSection, "GridSizeY", GridSizeY, defaults.GridSizeY);
  WriteNumber(ini, DesignerSection, "SmartGridKeepAway", SmartGridKeepAway, defaults.SmartGridKeepAway);
  WriteNumber(ini, DesignerSection, "SmartGridThreshold", SmartGridThreshold, defaults.SmartGridThreshold);
}

// Loaded at the first call and then kept, so callers share one object. Changing it alters neither
// the designers nor the file; that takes ApplyDesignerOptions and SaveDesignerOptions.
TDesignerOptions &DesignerOptions() {
  static std::unique_ptr<TDesignerOptions> options;
  if (!options) {
    options = std::make_unique<TDesignerOptions>();
    LoadFromOptionsFile(*options);
  }
  return *options;
}

// Copies the settings into the designers' own structure, which does not follow later changes. Call
// it again after each edit.
void ApplyDesignerOptions() {
  const TDesignerOptions &options = DesignerOptions();
  designers::gui::TGridDefaults grid;
  grid.SnapToGrid = options.SnaptoGrid;
  grid.GridX = options.GridSizeX;
  grid.GridY = options.GridSizeY;
  grid.KeepAway = options.SmartGridKeepAway;
  grid.Threshold = options.SmartGridThreshold;
  designers::gui::SetGridDefaults(grid, true);
}

void TDebuggerEnvOptions::Load(foundation::TBRMemIniStream &ini) {
  const TDebuggerEnvOptions d;
  try {
    ShowToolTip = ReadFlag(ini, DebuggerSection, "ShowToolTip", d.ShowToolTip);
    ToolTipDelay = ReadNumber(ini, DebuggerSection, "ToolTipDelay", d.ToolTipDelay);
    AllowSideEffects = ReadFlag(ini, DebuggerSection, "AllowSideEffects", d.AllowSideEffects);
    EvaluateTimeOut = ReadNumber(ini, DebuggerSection, "EvaluateTimeOut", d.EvaluateTimeOut);
    AutoSwitch = ReadFlag(ini, DebuggerSection, "AutoSwitch", d.AutoSwitch);
    IntermediateSrcDbg = ReadFlag(ini, DebuggerSection, "IntermediateSrcDbg", d.IntermediateSrcDbg);
    // A number outside 0 to 2 is moved to the nearest end, so 7 becomes 2; text that is no number
    // still resets the whole object.
    IntegerFormat = std::clamp(ReadNumber(ini, DebuggerSection, "IntegerFormat", d.IntegerFormat), 0, 2);
    StopOnScriptErrors = ReadFlag(ini, DebuggerSection, "StopOnScriptErrors", d.StopOnScriptErrors);
    StopOnServerExceptions = ReadFlag(ini, DebuggerSection, "StopOnServerExceptions", d.StopOnServerExceptions);
  } catch (const EBadOption &) {
    ResetDefaults();
  }
}

// Erases and rewrites its section in the way TDesignerOptions::Save does. A new setting must be
// added here and in Load with the same key and default.
void TDebuggerEnvOptions::Save(foundation::TBRMemIniStream &ini) const {
  const TDebuggerEnvOptions d;
  ini.EraseSection(DebuggerSection);
  WriteFlag(ini, DebuggerSection, "ShowToolTip", ShowToolTip, d.ShowToolTip);
  WriteNumber(ini, DebuggerSection, "ToolTipDelay", ToolTipDelay, d.ToolTipDelay);
  WriteFlag(ini, DebuggerSection, "AllowSideEffects", AllowSideEffects, d.AllowSideEffects);
  WriteNumber(ini, DebuggerSection, "EvaluateTimeOut", EvaluateTimeOut, d.EvaluateTimeOut);
  WriteFlag(ini, DebuggerSection, "AutoSwitch", AutoSwitch, d.AutoSwitch);
  WriteFlag(ini, DebuggerSection, "IntermediateSrcDbg", IntermediateSrcDbg, d.IntermediateSrcDbg);
  WriteNumber(ini, DebuggerSection, "IntegerFormat", IntegerFormat, d.IntegerFormat);
  WriteFlag(ini, DebuggerSection, "StopOnScriptErrors", StopOnScriptErrors, d.StopOnScriptErrors);
  WriteFlag(ini, DebuggerSection, "StopOnServerExceptions", StopOnServerExceptions, d.StopOnServerExceptions);
}

// The same load at first use as DesignerOptions, on the same file.
TDebuggerEnvOptions &DebuggerEnvOptions() {
  static std::unique_ptr<TDebuggerEnvOptions> options;
  if (!options) {
    options = std::make_unique<TDebuggerEnvOptions>();
    LoadFromOptionsFile(*options);
  }
  return *options;
}

// Passes five of the nine settings to the debugger. The tool tip settings, IntermediateSrcDbg and
// IntegerFormat are not copied, so their users have to read DebuggerEnvOptions.
void ApplyDebuggerEnvOptions() {
  const TDebuggerEnvOptions &options = DebuggerEnvOptions();
  debug::TDebuggerOptions &target = debug::Debugger().Options();
  target.AutoSwitch = options.AutoSwitch;
  target.AllowSideEffects = options.AllowSideEffects;
  target.EvaluateTimeOut = options.EvaluateTimeOut;
  target.StopOnScriptErrors = options.StopOnScriptErrors;
  target.StopOnServerExceptions = options.StopOnServerExceptions;
}

// An entry is identified by its position, not its code, because several entries share the code 0.
// The third stored flag, for instance, belongs to "DataType Misalignment".
const std::vector<TOSException> &OSExceptionTable() {
  // Stored as flags in this order: append, never reorder.
  static const std::vector<TOSException> table = {
      {0x80000001, "Guard Page Violation"},    {0xC00000FD, "Unable To Grow Stack"},
      {0x80000002, "DataType Misalignment"},   {0xC0000005, "Access Violation"},
      {0xC000001D, "Illegal Instruction"},     {0xC000008D, "Float Denormal Operand"},
      {0xC000008E, "Float Divide By Zero"},    {0xC000008F, "Float Inexact Result"},
      {0xC0000090, "Float Invalid Operation"}, {0xC0000091, "Float Overflow"},
      {0xC0000092, "Float Stack Check"},       {0xC0000093, "Float Underflow"},
      {0xC0000094, "Integer Divide By Zero"},  {0xC0000095, "Integer Overflow"},
      {0xC0000096, "Privileged Instruction"},  {0xC0000006, "In Page Error"},
      {0, "Process Terminate"},                {0, "Async Process Terminate"},
      {0xC0000025, "Noncontinuable Exception"}, {0xC0000026, "Invalid Disposition"},
      {0, "Invalid Lock Sequence"},            {0xC000008C, "Array Bounds Exceeded"},
      {0, "B1npx Errata 02"},                  {0, "Unwind"},
      {0, "Bad Stack"},                        {0, "Invalid Unwind Target"},
      {0xC0000008, "Signal"},                  {0xC0000017, "No Memory"}};
  return table;
}

namespace {

// Keeps empty pieces, because in the list of flags the position has a meaning: "1,,0" gives "1",
// "" and "0".
std::vector<std::string> SplitCommas(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= so that a trailing comma still yields its last empty piece: for "1," the second
  // round starts at 2, the size of the text.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string::npos ? text.size() : comma;
    parts.push_back(rtl::Trim(text.substr(start, end - start)));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return parts;
}

// Serves both a new TDbgExceptionLists and a blank stored text, so the two cases start from the
// same list.
std::vector<std::pair<std::string, bool>> DefaultLanguageExceptions() {
  return {{"EIB_Error", true}, {"EIB_ISCError", true}, {"EIdConnClosedGracefully", false}};
}

} // namespace

// Blank text switches every flag on. Otherwise only positions present in the text change: "1,0" on
// an empty vector sets the second flag to false and leaves the rest true, as resize made them.
void ReadOSExceptions(const std::string &text, std::vector<bool> &flags) {
  flags.resize(OSExceptionTable().size(), true);
  if (rtl::Trim(text).empty()) {
    std::fill(flags.begin(), flags.end(), true);
    return;
  }
  const std::vector<std::string> parts = SplitCommas(text);
  // Stops at the shorter of the two lists, so surplus stored flags are dropped. A piece other than
  // "1", even an empty one, means off.
  for (size_t i = 0; i < parts.size() && i < flags.size(); ++i)
    flags[i] = parts[i] == "1";
}

// Blank text gives the built-in list. Each entry is a mark, "~" and a name: "1~EIB_Error" gives
// EIB_Error switched on, and a bare "EIB_Error" is accepted as switched off.
std::vector<std::pair<std::string, bool>> ReadLanguageExceptions(const std::string &text) {
  if (rtl::Trim(text).empty())
    return DefaultLanguageExceptions();
  std::vector<std::pair<std::string, bool>> list;
  for (const std::string &entry : SplitCommas(text)) {
    if (entry.empty())
      continue;
    if (entry.size() >= 3 && entry[1] == '~')
      list.emplace_back(entry.substr(2), entry[0] == '1');
    else
      list.emplace_back(entry, false);
  }
  return list;
}

// Writes a flag for each position without names, so {true, false, true} becomes "1,0,1".
std::string WriteOSExceptions(const std::vector<bool> &flags) {
  std::string text;
  for (size_t i = 0; i < flags.size(); ++i)
    text += std::string(i ? "," : "") + (flags[i] ? "1" : "0");
  return text;
}

// Writes the form ReadLanguageExceptions splits again, such as
// "1~EIB_Error,0~EIdConnClosedGracefully". A name must hold no comma, since the reader would cut
// it there.
std::string WriteLanguageExceptions(const std::vector<std::pair<std::string, bool>> &list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i)
    text += std::string(i ? "," : "") + (list[i].second ? "1~" : "0~") + list[i].first;
  return text;
}

TDbgExceptionLists::TDbgExceptionLists() : Language(DefaultLanguageExceptions()) {}

// A missing key reads as blank text, which both readers turn into their defaults.
void TDbgExceptionLists::Load(foundation::TBRMemIniStream &ini) {
  ReadOSExceptions(ini.ReadString(DebugSection, "OSExceptions", ""), OSFlags);
  Language = ReadLanguageExceptions(ini.ReadString(DebugSection, "LGExceptions", ""));
}

// Both keys are written even at their defaults, so there is no need to erase the section and its
// other keys are left alone.
void TDbgExceptionLists::Save(foundation::TBRMemIniStream &ini) const {
  ini.WriteString(DebugSection, "OSExceptions", WriteOSExceptions(OSFlags));
  ini.WriteString(DebugSection, "LGExceptions", WriteLanguageExceptions(Language));
}

// Read at the first call. When the reading fails, the whole object is replaced by a new one, so
// that one loaded list is not mixed with one that is not.
TDbgExceptionLists &DbgExceptionLists() {
  static std::unique_ptr<TDbgExceptionLists> lists;
  if (!lists) {
    lists = std::make_unique<TDbgExceptionLists>();
    try {
      auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
      lists->Load(*ini);
    } catch (const std::exception &) {
      *lists = TDbgExceptionLists();
    }
  }
  return *lists;
}

// Pairs each table code with the flag at the same position, so OSFlags must hold at least as many
// flags as the table has entries.
void ApplyDbgExceptionLists() {
  const TDbgExceptionLists &lists = DbgExceptionLists();
  debug::TDbgExceptionOptions &target = debug::Debugger().ExceptionOptions();
  // The loop appends, so without this a second call would double the list.
  target.OSExceptions.clear();
  for (size_t i = 0; i < OSExceptionTable().size(); ++i)
    target.OSExceptions.emplace_back(OSExceptionTable()[i].Code, lists.OSFlags[i]);
  target.LanguageExceptions = lists.Language;
}

// Writes to the configuration file, where DbgExceptionLists reads, and not to the options file of
// the other settings.
void SaveDbgExceptionLists() {
  std::error_code error;
  std::filesystem::create_directories(foundation::UserDataFolder(), error);
  auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
  DbgExceptionLists().Save(*ini);
  ini->UpdateFile();
}

// No separator is added, so the user data folder must come with its trailing slash.
std::string SecretStoreFileName() { return foundation::UserDataFolder() + "Secrets.dat"; }

namespace {

// The store's lines: a name, "=", the value's protected form.
std::vector<std::pair<std::string, std::string>> ReadSecretLines() {
  std::vector<std::pair<std::string, std::string>> lines;
  std::string text;
  // A store that cannot be read counts as empty, which is also the normal state before the first
  // secret is written.
  try {
    text = rtl::ReadFileBytes(SecretStoreFileName());
  } catch (const std::exception &) {
    return lines;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    // Cuts at the first "=", so a stored value may hold that sign itself: "DefaultLogin=ab=="
    // gives the value "ab==". Names must not contain it. Lines without the sign are dropped and
    // vanish at the next WriteSecret.
    if (const size_t eq = line.find('='); eq != std::string::npos)
      lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    start = end + 1;
  }
  return lines;
}

} // namespace

// An empty result can mean no store, a refused one, an unknown name or a value that cannot be
// unprotected; callers cannot tell these apart. The mask 077 covers all group and other bits: 0640
// leaves 040 and is refused, 0600 leaves 0. The file must also belong to the effective user.
std::string ReadSecret(const std::string &name) {
  struct stat status;
  // A store others may read is not trusted.
  if (::stat(SecretStoreFileName().c_str(), &status) != 0 || (status.st_mode & 077) != 0 ||
      status.st_uid != ::geteuid())
    return {};
  for (const auto &[key, value] : ReadSecretLines())
    if (key == name) {
      try {
        return foundation::UnprotectPassword(value);
      } catch (const std::exception &) {
        return {};
      }
    }
  return {};
}

// Rewrites the whole store. Other entries are carried over in their protected form without being
// decoded. An empty value removes the name, which reads back as empty just the same.
void WriteSecret(const std::string &name, const std::string &value) {
  std::vector<std::pair<std::string, std::string>> lines = ReadSecretLines();
  lines.erase(std::remove_if(lines.begin(), lines.end(), [&name](const auto &line) { return line.first == name; }),
              lines.end());
  if (!value.empty())
    lines.emplace_back(name, foundation::ProtectPassword(value));
  std::string text;
  for (const auto &[key, stored] : lines)
    text += key + "=" + stored + "\n";
  std::error_code error;
  std::filesystem::create_directories(foundation::UserDataFolder(), error);
  // The whole text, protected value included, is ready before the file is touched. The chmod that
  // follows also narrows a file that already existed with wider rights, which ReadSecret would
  // refuse.
  rtl::WriteFileBytes(SecretStoreFileName(), text, rtl::TSaveOptions{0600, false});
  ::chmod(SecretStoreFileName().c_str(), 0600);
}

TDatabaseOptionValues ReadDatabaseOptions() {
  TDatabaseOptionValues values;
  // An empty stored login keeps the structure's initial one; the password has no such fallback.
  const std::string login = ReadSecret("DefaultLogin");
  if (!login.empty())
    values.DefaultLogin = login;
  values.DefaultPassword = ReadSecret("DefaultPassword");
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", true, false, true);
    values.AlwaysPromptForLogin = ReadFlag(*ini, DatabaseSection, "AlwaysPromptForLogin", false);
  } catch (const std::exception &) {
    values.AlwaysPromptForLogin = false;
  }
  return values;
}

namespace {
// The login as last loaded or stored. SaveDatabaseLogin compares against it to see whether the
// session changed it.
database::TDefaultLogin GStoredLogin;
} // namespace

// Sets the remembered login and the one in use together, so the two start out equal and an
// unchanged session writes nothing at the end.
void LoadDatabaseOptions() {
  const TDatabaseOptionValues values = ReadDatabaseOptions();
  GStoredLogin = {values.DefaultLogin, values.DefaultPassword};
  database::SetDefaultLogin(GStoredLogin);
  project::DatabaseOptions().AlwaysPromptForLogin = values.AlwaysPromptForLogin;
}

// The login and password go to the secret store and only the prompt flag to the options file. The
// secrets are written first, so if that throws, the login in use and GStoredLogin stay as they
// were.
void StoreDatabaseOptions(const TDatabaseOptionValues &values) {
  WriteSecret("DefaultLogin", values.DefaultLogin);
  WriteSecret("DefaultPassword", values.DefaultPassword);
  GStoredLogin = {values.DefaultLogin, values.DefaultPassword};
  database::SetDefaultLogin(GStoredLogin);
  project::DatabaseOptions().AlwaysPromptForLogin = values.AlwaysPromptForLogin;
  std::error_code error;
  std::filesystem::create_directories(foundation::UserDataFolder(), error);
  auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", false);
  // The flag is written only when true, so the old entry must go first or switching it off would
  // have no effect after a restart.
  ini->EraseSection(DatabaseSection);
  WriteFlag(*ini, DatabaseSection, "AlwaysPromptForLogin", values.AlwaysPromptForLogin, false);
  ini->UpdateFile();
}

// Keeps a login that was changed during the session. Exceptions end here, so a failed save does
// not hold up the shut-down.
void SaveDatabaseLogin() {
  const database::TDefaultLogin now = database::DefaultLogin();
  if (now.UserID == GStoredLogin.UserID && now.Password == GStoredLogin.Password)
    return;
  try {
    TDatabaseOptionValues values;
    values.DefaultLogin = now.UserID;
    values.DefaultPassword = now.Password;
    // StoreDatabaseOptions writes all three values, so the current flag is passed along; otherwise
    // saving a login would overwrite it.
    values.AlwaysPromptForLogin = project::DatabaseOptions().AlwaysPromptForLogin;
    StoreDatabaseOptions(values);
  } catch (const std::exception &) {
    // Shut-down goes on; the login is asked again next time.
  }
}

// Saving of the two settings objects kept in the options file.
void SaveDesignerOptions() { SaveToOptionsFile(DesignerOptions()); }
void SaveDebuggerEnvOptions() { SaveToOptionsFile(DebuggerEnvOptions()); }

// The views are updated after the load in either case, since a failed load has put the defaults in
// place.
void LoadEditorSettings() {
  LoadFromOptionsFile(editor::EditorSettings());
  editor::gui::ApplyEditorSettingsToViews();
}
void SaveEditorSettings() { SaveToOptionsFile(editor::EditorSettings()); }

} // namespace bravel::shell::options
