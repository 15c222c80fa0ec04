// Names of declarations in generated code: the naming switches, the compact
// name encodings and the identifier rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStrings;
}

namespace bravel::compiler::model {

class TDeclaration;
class TProgramme;

// The naming switches of the calling thread's run: the language printers
// save, clear and restore them. TargetNaming off makes every target name
// the source name; CompactNames gives declarations generated short names.
struct TNamingSwitches {
  bool TargetNaming = true;
  bool CompactNames = true;
};
TNamingSwitches &NamingSwitches();

// Sets the switches for the scope's life and restores them after.
class TNamingSwitchesScope {
public:
  explicit TNamingSwitchesScope(TNamingSwitches switches) : FSaved(NamingSwitches()) { NamingSwitches() = switches; }
  ~TNamingSwitchesScope() { NamingSwitches() = FSaved; }
  TNamingSwitchesScope(const TNamingSwitchesScope &) = delete;
  TNamingSwitchesScope &operator=(const TNamingSwitchesScope &) = delete;

private:
  TNamingSwitches FSaved;
};

// The target a programme builds for, from its project's options; the
// project layer installs the hook. Without it every part is empty.
struct TTargetOptions {
  std::string PlatformCompiler;
  std::string TargetPlatform;
  std::string TargetProcessor;
};
using TTargetOptionsHook = TTargetOptions (*)(const TProgramme *programme);
void SetTargetOptionsHook(TTargetOptionsHook hook);
TTargetOptions TargetOptionsOf(const TProgramme *programme);

// Compact names over the 32 digits "A".."Z", "a".."f", least significant
// first: globals from "A", locals "r".."u" then "x"..., parameters "v",
// "w" then "y"...
std::string EncodeNameSerial(int32_t serial);
std::string EncodeLocalSerial(int32_t serial);
std::string EncodeParameterSerial(int32_t serial);

// A first character other than a letter or "_" becomes "_"; every later one
// other than a letter, a digit, "_", "-", "." or ":" becomes "_".
std::string MakeIdentifier(std::string_view text);
// "delete" and "goto" (any case) get a trailing "_".
std::string AvoidScriptReservedName(std::string_view name);
// Adds the declaration's external name to list unless it is there.
void AddExternalName(const TDeclaration *declaration, rtl::TStrings &list);

} // namespace bravel::compiler::model
