// The compiler's main-thread actions: small commands a compiler thread fills,
// hands to the main thread, waits for and reads back. While one executes,
// the main thread reports to the sender's run and sees the sender's
// semantic-map transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/build/BuildProject.h"
#include "compiler/model/Diagnostics.h"
#include "foundation/MainThread.h"
#include "platform/rtl/ObjectHandle.h"

namespace bravel::compiler::model {
class TSemanticMapTransaction;
}

namespace bravel::compiler::build {

class TCompilationRun;

// Made on any thread, executed on the main thread (directly when made
// there). Results keep their defaults when the environment is closing and
// the action is dropped.
class TCompilerForegroundAction : public foundation::TMainThreadAction {
public:
  // Records the calling thread's run and transaction.
  TCompilerForegroundAction();
  void Execute() final;
  // Hands the action to the main thread and waits for it.
  void Run();
  // The run's project, else the open project.
  TBuildProject *Project() const;
  TCompilationRun *CompilationRun() const { return FRun; }

protected:
  virtual void DoExecute() = 0;

private:
  TCompilationRun *FRun;
  model::TSemanticMapTransaction *FTransaction;
};

// The actions that serve the run itself.
class TMainThreadCompilerAction : public TCompilerForegroundAction {};

class TMainThreadCodeClassAction : public TCompilerForegroundAction {
public:
  explicit TMainThreadCodeClassAction(uint8_t kind) : Kind(kind) {}
  uint8_t Kind;
};

// Creates the build folder; clears the Output panel unless silent; a Build
// clears the Errors panel and the editors' marks.
class TPrepareForCompile : public TMainThreadCompilerAction {
protected:
  void DoExecute() override;
};

class TReportStatus : public TMainThreadCompilerAction {
public:
  std::string Text, Detail;

protected:
  void DoExecute() override;
};

class TDisplayMessage : public TMainThreadCompilerAction {
public:
  std::string Text;

protected:
  void DoExecute() override;
};

class TDisplayMessages : public TMainThreadCompilerAction {
public:
  std::vector<std::string> Lines;

protected:
  void DoExecute() override;
};

class TCompilerStatus_Show : public TMainThreadCompilerAction {
protected:
  void DoExecute() override;
};

class TCompilerStatus_SetCurrentCompiler : public TMainThreadCompilerAction {
public:
  std::string Text;

protected:
  void DoExecute() override;
};

class TCompilerStatus_Close : public TMainThreadCompilerAction {
protected:
  void DoExecute() override {}
};

// Hands the run's warnings and errors to the Errors panel and writes the
// summary.
class TShowErrors : public TMainThreadCompilerAction {
public:
  // The run failed: the error summary is written even when no error is
  // listed (hidden or counted-only errors).
  bool Failed = false;

protected:
  void DoExecute() override;
};

class TShowSuccess : public TMainThreadCompilerAction {
protected:
  void DoExecute() override;
};

class TClearErrors : public TMainThreadCompilerAction {
public:
  std::string Name;
  uint8_t Kinds = 3;
  std::vector<model::TDiagnosticKind> Classes;
  bool Refresh = true;

protected:
  void DoExecute() override;
};

// Clears the compiler's cached files: always in clear mode, in validate
// mode only when the build configuration changed.
class TClearCompilerCachedFiles : public TMainThreadCompilerAction {
public:
  enum TMode : uint8_t { cmClear, cmValidate };
  TMode Mode = cmClear;
  bool Cleared = false;
  // The environment's version text the last configuration is compared with.
  static std::string VersionText();

protected:
  void DoExecute() override;
};

class TSaveLastConfiguration : public TMainThreadCompilerAction {
protected:
  void DoExecute() override;
};

class TAddOutputPanelMessage : public TMainThreadCompilerAction {
public:
  std::string Text;

protected:
  void DoExecute() override;
};

class TMainThreadActionStartDebugger : public TMainThreadCompilerAction {
public:
  rtl::TObjectHandle Item;

protected:
  void DoExecute() override;
};

// Asks the debugger to rebuild its debug sources of the chosen sides.
class TRebuildDebugSource : public TMainThreadCompilerAction {
public:
  bool Browser = false;
  bool Server = false;

protected:
  void DoExecute() override;
};

// The route of message boxes asked for off the main thread: a line of the
// Output panel (the program installs it as the dialogs' off-thread hook).
void WriteOffThreadMessage(const std::string &text);

} // namespace bravel::compiler::build
