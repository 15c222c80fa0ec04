// What the compilation driver asks of the environment's windows: the Output
// panel, the dock panels, the please-wait window, the code editors' error
// marks and the debugger; and the entries of the Errors panel.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/model/Diagnostics.h"
#include "platform/rtl/ObjectHandle.h"

namespace bravel::compiler::frontend {
class TAbstractParser;
}
namespace bravel::compiler::model {
class TUnit;
}

namespace bravel::compiler::build {

// The program installs its own at start-up; the default set writes nothing,
// shows nothing and is never cancelled. Main thread only: the compiler's
// threads reach it through main-thread actions.
class TCompilerServices {
public:
  virtual ~TCompilerServices() = default;
  virtual void WriteOutput(const std::string &line) { (void)line; }
  virtual void ClearOutput() {}
  // Focuses the dock panel of that name when it is visible.
  virtual void FocusDockPanel(const std::string &name) { (void)name; }
  // True when the window was not shown before; the caller passes that to the
  // matching hide.
  virtual bool ShowWaitWindow() { return false; }
  virtual void HideWaitWindow(bool newlyShown) { (void)newlyShown; }
  virtual bool IsWaitWindowShown() { return false; }
  virtual void SetWaitWindowText(const std::string &text) { (void)text; }
  // Escape or a click on the window's cancel area since it was shown.
  virtual bool IsWaitWindowCancelled() { return false; }
  // Marks a range of a diagnostic in the editor showing its source.
  virtual void MarkEditorRange(const model::TBravelError &diagnostic, bool warning) { (void)diagnostic, (void)warning; }
  // Clears the error marks of the open editors, both sides.
  virtual void ClearEditorErrorMarks() {}
  virtual void RepaintActiveEditors() {}
  // Starts the debugger on the item (the program's project item; none: the
  // project's default page).
  virtual void StartDebugger(rtl::TObjectHandle item) { (void)item; }
  virtual void RebuildDebugSources(bool browser, bool server) { (void)browser, (void)server; }
  // Units of that side were loaded and bound: what the environment keeps of
  // units (the web-action definitions) follows each, before any editor gets
  // its unit. Main thread, inside the run's transaction.
  virtual void UnitLoaded(bool serverSide, model::TUnit &unit) { (void)serverSide, (void)unit; }
  // Hands a freshly loaded unit and its parser to the editor of its item
  // (the program's project item), open in an editor.
  virtual void UpdateCodeEditor(rtl::TObjectHandle item, bool serverSide, model::TUnit *unit,
                                frontend::TAbstractParser *parser) {
    (void)item, (void)serverSide, (void)unit, (void)parser;
  }
};

TCompilerServices &CompilerServices();
// nullptr restores the default set. Main thread.

// The entries the Errors panel lists, kept here until the panel shows them:
// errors and warnings, each sorted without duplicates. Main thread only.
class TErrorEntries {
public:
  bool Add(std::unique_ptr<model::TBravelError> diagnostic);
  // Without classes: the entries of that source (empty: any) and those
  // kinds (bit 0 browser, bit 1 server). With classes: the entries of those
  // kinds that are of one of the classes.
  void Remove(const std::string &name, uint8_t kinds, const std::vector<model::TDiagnosticKind> &classes);
  // The entries of those kinds whose source is one of names (ignoring
  // case), or without names those that are of one of the classes: removed,
  // or when stale is set only marked stale.
  void RemoveOfSources(const std::vector<std::string> &names, uint8_t kinds,
                       const std::vector<model::TDiagnosticKind> &classes, bool stale);
  // Every entry that is an error, not a warning.
  void RemoveErrors();
  int32_t ErrorCount() const { return int32_t(FErrors.size()); }
  int32_t WarningCount() const { return int32_t(FWarnings.size()); }
  const model::TBravelError &Error(int32_t index) const { return *FErrors[size_t(index)]; }
  const model::TBravelError &Warning(int32_t index) const { return *FWarnings[size_t(index)]; }
  void Clear();

private:
  std::vector<std::unique_ptr<model::TBravelError>> FErrors, FWarnings;
};
TErrorEntries &ErrorEntries();

// Both target kinds, as a kinds set.
inline constexpr uint8_t BothKinds = 3;

} // namespace bravel::compiler::build
