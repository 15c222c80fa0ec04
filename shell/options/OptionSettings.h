// The settings objects the option pages edit that live outside the pages'
// own subsystems: the form designer's grid options, the debugger's
// evaluation preferences and exception choices, and the database login
// defaults kept in the per-user secret store.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::shell::options {

// The form designer's grid options: element "Designer" of the options file.
// Main thread only.
struct TDesignerOptions {
  bool SnaptoGrid = false;
  int GridSizeX = 8;
  int GridSizeY = 8;
  int SmartGridKeepAway = 6;
  int SmartGridThreshold = 15;

  void ResetDefaults() { *this = TDesignerOptions(); }
  // A value equal to its default is not written. A value that is not a
  // number resets the whole object to its defaults.
  void Load(foundation::TBRMemIniStream &ini);
  void Save(foundation::TBRMemIniStream &ini) const;
  bool operator==(const TDesignerOptions &) const = default;
};
// The process's grid options, loaded on first use.
TDesignerOptions &DesignerOptions();
// Every form designer (and every one made later) takes the process's options.
void ApplyDesignerOptions();
// Writes them into the options file; raises when it cannot.
void SaveDesignerOptions();

// The code editor's settings: element "CodeEditor" of the options file.
// LoadEditorSettings reads them into the editor's settings and puts them
// on the code views; SaveEditorSettings writes them (raises when it cannot).
void LoadEditorSettings();
void SaveEditorSettings();

// The debugger's evaluation and stepping preferences: element
// "DebuggerEnvOptions" of the options file.
struct TDebuggerEnvOptions {
  bool ShowToolTip = true;
  int ToolTipDelay = 500;
  bool AllowSideEffects = false;
  int EvaluateTimeOut = 5000;
  bool AutoSwitch = false;
  bool IntermediateSrcDbg = true;
  int IntegerFormat = 2;
  bool StopOnScriptErrors = true;
  bool StopOnServerExceptions = true;

  void ResetDefaults() { *this = TDebuggerEnvOptions(); }
  void Load(foundation::TBRMemIniStream &ini);
  void Save(foundation::TBRMemIniStream &ini) const;
  bool operator==(const TDebuggerEnvOptions &) const = default;
};
TDebuggerEnvOptions &DebuggerEnvOptions();
// The debugger takes the process's preferences.
void ApplyDebuggerEnvOptions();
void SaveDebuggerEnvOptions();

// The operating-system exceptions the server-side debugger may stop at, in
// their stored order.
struct TOSException {
  uint32_t Code;
  const char *Name;
};
const std::vector<TOSException> &OSExceptionTable();

// The exception choices: section "Debug" of the configuration file, keys
// "OSExceptions" (28 flags "1"/"0" joined with ",") and "LGExceptions"
// (each class "1~" (stops) or "0~" and its name, joined with ",").
struct TDbgExceptionLists {
  std::vector<bool> OSFlags = std::vector<bool>(28, true);
  std::vector<std::pair<std::string, bool>> Language;

  TDbgExceptionLists();
  void Load(foundation::TBRMemIniStream &ini);
  void Save(foundation::TBRMemIniStream &ini) const;
  bool operator==(const TDbgExceptionLists &) const = default;
};
// "OSExceptions" read: empty sets all, entry i sets flag i ("1" stops,
// anything else does not), only the first 28 count.
void ReadOSExceptions(const std::string &text, std::vector<bool> &flags);
// "LGExceptions" read: empty restores the three defaults; "1~NAME" stops,
// "0~NAME" (any other first character) does not, an entry without the
// prefix is a name that does not stop.
std::vector<std::pair<std::string, bool>> ReadLanguageExceptions(const std::string &text);
std::string WriteOSExceptions(const std::vector<bool> &flags);
std::string WriteLanguageExceptions(const std::vector<std::pair<std::string, bool>> &list);
// The process's lists, read from the configuration file on first use.
TDbgExceptionLists &DbgExceptionLists();
// The debugger takes the lists; SaveDbgExceptionLists writes them into the
// configuration file.
void ApplyDbgExceptionLists();
void SaveDbgExceptionLists();

// Values of the user that are never written into a settings file in the
// clear: a file of its own in the user-data folder ("Secrets.dat"),
// readable and writable by its owner only, each value encrypted under the
// user's credential key. Main thread only.
std::string SecretStoreFileName();
// Empty when the store or the value is missing or cannot be opened.
std::string ReadSecret(const std::string &name);
// An empty value removes the entry. Raises on a failed write.
void WriteSecret(const std::string &name, const std::string &value);

// The database login defaults ("DefaultLogin", "DefaultPassword") in the
// secret store and the prompt choice ("DatabaseOptions" of the options
// file). LoadDatabaseOptions gives the database layer its default login.
struct TDatabaseOptionValues {
  std::string DefaultLogin = "sysdba";
  std::string DefaultPassword;
  bool AlwaysPromptForLogin = false;
};
TDatabaseOptionValues ReadDatabaseOptions();
void LoadDatabaseOptions();
void StoreDatabaseOptions(const TDatabaseOptionValues &values);
// At shut-down: the login the database layer holds now (the login dialog
// may have remembered another) goes into the store when it changed.
void SaveDatabaseLogin();

} // namespace bravel::shell::options
