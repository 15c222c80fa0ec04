// The compiler's diagnostics: error and warning classes with their source
// locations, the lists of sources to compile, and the sink through which
// compiler code hands diagnostics to the calling thread's compilation run.
#pragma once

#include "foundation/ServiceRegistry.h"

#include "compiler/model/SourcePosition.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::rtl {
class TStrings;
}

namespace bravel::compiler::model {

// Target kinds of a source: what side it is compiled for.
inline constexpr uint8_t TargetBrowser = 0;
inline constexpr uint8_t TargetServer = 1;
// "Browser" or "Server" (any kind other than 0 is the server).
std::string_view TargetKindText(uint8_t kind);

// One source to compile: a project item, a project or a source file name,
// and the side it is compiled for.
struct TSourceReference {
  std::string Name;
  uint8_t Kind = TargetServer;
};

// The sources a caller names for a compilation; owns its references.
class TSourceReferenceList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  void Clear() { FItems.clear(); }
  // Appended, no duplicate test.
  TSourceReference &AddReference(uint8_t kind, std::string_view name);
  // The first reference of that kind whose name equals name ignoring case;
  // -1 when none.
  int32_t IndexOf(uint8_t kind, std::string_view name) const;
  bool Contains(uint8_t kind, std::string_view name) const { return IndexOf(kind, name) != -1; }
  // True for an empty list, or one holding a reference of that kind.
  bool HasKind(uint8_t kind) const;
  // Empty name and the server kind for an index out of range.
  std::string GetName(int32_t index) const;
  uint8_t GetKind(int32_t index) const;

private:
  std::vector<std::unique_ptr<TSourceReference>> FItems;
};

class TCodeLocation;

// What the project layer and the editors offer a location: the item it
// names, the code frame showing it, and placing the caret there. Installed
// at start-up by the layer that owns projects; without it no location
// resolves and going to one does nothing. Main thread only.
class TCodeLocationNavigator {
public:
  virtual ~TCodeLocationNavigator() = default;
  // The project or project item the location names, as the navigator's
  // layer holds it.
  virtual rtl::TObjectHandle ResolveItem(const TCodeLocation &location) = 0;
  // The code frame showing it (item is what ResolveItem answered).
  virtual rtl::TObjectHandle GetEditorFrame(const TCodeLocation &location, const rtl::TObjectHandle &item) = 0;
  virtual void GoTo(const TCodeLocation &location, int flag1, int flag2) = 0;
};
TCodeLocationNavigator *CodeLocationNavigator();

// Where a diagnostic points: its source, a line and column range counted
// from 0, and whether the place belongs to a compiler-made entity. With the
// cache byte set, the resolved item and frame are kept; otherwise they are
// looked up at every request.
class TCodeLocation {
public:
  explicit TCodeLocation(bool cache = false) : FCache(cache) {}

  TSourceReference Source;
  uint16_t Line = 0;
  uint16_t Column = 0;
  uint16_t EndLine = 0;
  uint16_t EndColumn = 0;
  uint8_t Implicit = 0;

  // Empty name, server kind, positions 0, not implicit, nothing resolved.
  void Clear();
  // No location: an implicit place, or no source name.
  bool HasNoLocation() const { return Implicit != 0 || Source.Name.empty(); }
  // Same name ignoring case, same kind, positions and implicit byte.
  bool Equals(const TCodeLocation &other) const;
  void AssignTo(TCodeLocation &target) const;
  // The same values, cache byte clear.
  std::unique_ptr<TCodeLocation> Clone() const;
  bool IsCached() const { return FCache; }

  rtl::TObjectHandle ResolveItem();
  rtl::TObjectHandle GetEditorFrame();

private:
  bool FCache;
  rtl::TObjectHandle FItem;
  rtl::TObjectHandle FFrame;
};

// Opens the location's source and places the caret; does nothing without a
// navigator (no project open).
void GoToCodeLocation(const TCodeLocation &location, int flag1, int flag2);

// The diagnostic classes, in class-tree pre-order; DiagnosticKindIs tests
// the tree.
enum class TDiagnosticKind : uint8_t {
  BravelError,
  UnknownError,
  CompilationTerminatedError,
  PackageError,
  LocatableError,
  ParserError,
  ModuleNotFoundError,
  EndOfFileError,
  CompilerError,
  GeneratorError,
  BinderError,
  ValidatorError,
  SQLError,
  BravelWarning,
  LocatableWarning,
  CompilerWarning,
  PlatformCompilerError,
  FPascalError,
  DelphiError,
};
// Whether kind is base or one of its subclasses.
bool DiagnosticKindIs(TDiagnosticKind kind, TDiagnosticKind base);
std::string_view DiagnosticClassName(TDiagnosticKind kind);

// Root of every compiler diagnostic: the message and the location.
class TBravelError : public rtl::Exception {
public:
  static constexpr TDiagnosticKind ClassKind = TDiagnosticKind::BravelError;
  explicit TBravelError(std::string message);
  ~TBravelError() override;

  virtual TDiagnosticKind GetDiagnosticKind() const { return ClassKind; }
  template <class T> bool Is() const { return DiagnosticKindIs(GetDiagnosticKind(), T::ClassKind); }

  // Copies the message and the location's name, kind, positions and
  // implicit byte into target.
  virtual void AssignTo(TBravelError &target) const;
  virtual bool IsWarning() const { return false; }
  // The full text: the message; located classes put the place in front.
  virtual std::string GetText() const { return Message(); }

  TCodeLocation &Location() { return *FLocation; }
  const TCodeLocation &Location() const { return *FLocation; }
  // Set by the Errors panel on an entry that goes unless reported again.
  bool Stale = false;

private:
  std::unique_ptr<TCodeLocation> FLocation;
};

#define BRAVEL_DIAGNOSTIC_KIND(Name)                                                                        \
  static constexpr TDiagnosticKind ClassKind = TDiagnosticKind::Name;                                      \
  TDiagnosticKind GetDiagnosticKind() const override { return ClassKind; }

// An exception that escaped a compilation step.
class TUnknownError : public TBravelError {
public:
  BRAVEL_DIAGNOSTIC_KIND(UnknownError)
  // "Internal Error: " and the exception's message, "Internal Error!"
  // without one; the source's kind and name, no position.
  TUnknownError(const std::exception *exception, uint8_t kind, std::string_view name);
};

class TCompilationTerminatedError : public TBravelError {
public:
  BRAVEL_DIAGNOSTIC_KIND(CompilationTerminatedError)
  TCompilationTerminatedError();
};

class TPackageError : public TBravelError {
public:
  BRAVEL_DIAGNOSTIC_KIND(PackageError)
  using TBravelError::TBravelError;
};

// An error at a place in a source.
class TLocatableError : public TBravelError {
public:
  BRAVEL_DIAGNOSTIC_KIND(LocatableError)
  // The location's name and kind; line and end line the record's line,
  // columns its start and end column, its implicit byte.
  TLocatableError(std::string message, uint8_t kind, std::string_view name, const TSourcePosition &at);
  TLocatableError(std::string message, const TCodeLocation &location);
  // Source name, "(", line, ",", column, "):" and the message.
  std::string GetText() const override;
};

class TParserError : public TLocatableError {
public:
  BRAVEL_DIAGNOSTIC_KIND(ParserError)
  using TLocatableError::TLocatableError;
};

class TModuleNotFoundError : public TParserError {
public:
  BRAVEL_DIAGNOSTIC_KIND(ModuleNotFoundError)
  // "Module source not found: \"module\"", with a hint for two retired
  // module names.
  TModuleNotFoundError(std::string_view module, uint8_t kind, std::string_view name, const TSourcePosition &at);
};

class TEndOfFileError : public TLocatableError {
public:
  BRAVEL_DIAGNOSTIC_KIND(EndOfFileError)
  using TLocatableError::TLocatableError;
};

class TCompilerError : public TLocatableError {
public:
  BRAVEL_DIAGNOSTIC_KIND(CompilerError)
  using TLocatableError::TLocatableError;
};

class TGeneratorError : public TCompilerError {
public:
  BRAVEL_DIAGNOSTIC_KIND(GeneratorError)
  using TCompilerError::TCompilerError;
};

class TBinderError : public TLocatableError {
public:
  BRAVEL_DIAGNOSTIC_KIND(BinderError)
  using TLocatableError::TLocatableError;
};

class TValidatorError : public TLocatableError {
public:
  BRAVEL_DIAGNOSTIC_KIND(ValidatorError)
  using TLocatableError::TLocatableError;
};

// An error of an SQL text: server side, source "SQL".
class TSQLError : public TLocatableError {
public:
  BRAVEL_DIAGNOSTIC_KIND(SQLError)
  TSQLError(std::string message, const TSourcePosition &at);
};

class TBravelWarning : public TBravelError {
public:
  BRAVEL_DIAGNOSTIC_KIND(BravelWarning)
  using TBravelError::TBravelError;
  bool IsWarning() const override { return true; }
};

class TLocatableWarning : public TBravelWarning {
public:
  BRAVEL_DIAGNOSTIC_KIND(LocatableWarning)
  TLocatableWarning(std::string message, uint8_t kind, std::string_view name, const TSourcePosition &at);
  TLocatableWarning(std::string message, const TCodeLocation &location);
  std::string GetText() const override;
};

class TCompilerWarning : public TLocatableWarning {
public:
  BRAVEL_DIAGNOSTIC_KIND(CompilerWarning)
  using TLocatableWarning::TLocatableWarning;
};

// A message of the outside compiler that builds the server side, read from
// one line of its output.
class TPlatformCompilerError : public TBravelError {
public:
  BRAVEL_DIAGNOSTIC_KIND(PlatformCompilerError)
  void AssignTo(TBravelError &target) const override;
  // Reads the line at index: "file(line) rest" and "file(line,column)
  // rest" give the file's base name, the 1-based numbers as 0-based ones
  // and the message after the severity's ":"; any other line is the
  // message alone, without location.
  virtual void Parse(const rtl::TStrings &lines, int32_t index);
  int32_t Value = 0;

protected:
  TPlatformCompilerError() : TBravelError(std::string()) {}
};

class TFPascalError : public TPlatformCompilerError {
public:
  BRAVEL_DIAGNOSTIC_KIND(FPascalError)
  TFPascalError(const rtl::TStrings &lines, int32_t index) { Parse(lines, index); }
};

class TDelphiError : public TPlatformCompilerError {
public:
  BRAVEL_DIAGNOSTIC_KIND(DelphiError)
  TDelphiError(const rtl::TStrings &lines, int32_t index) { Parse(lines, index); }
};

#undef BRAVEL_DIAGNOSTIC_KIND

// The message, with "Compiler warning: " in front for warnings.
std::string GetDiagnosticDescription(const TBravelError &diagnostic);
void GoToDiagnostic(const TBravelError &diagnostic);

// The order of the error lists: target kind, source name ignoring case,
// line, column, message ignoring case. Negative, 0 or positive.
int CompareDiagnostics(const TBravelError &a, const TBravelError &b);

// A sorted list of diagnostics without duplicates: a diagnostic equal to a
// listed one is dropped and clears the listed one's stale byte.
class TDiagnosticList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  const TBravelError &Get(int32_t index) const { return *FItems[size_t(index)]; }
  // True when the diagnostic was listed, false when it was a duplicate.
  bool Insert(std::unique_ptr<TBravelError> diagnostic);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TBravelError>> FItems;
};

// Where compiler code hands its diagnostics: the calling thread's
// compilation run. Takes ownership.
class TDiagnosticSink {
public:
  virtual ~TDiagnosticSink() = default;
  virtual void AddError(std::unique_ptr<TBravelError> error) = 0;
  virtual void AddWarning(std::unique_ptr<TBravelError> warning) = 0;
};

// The calling thread's sink; nil while no run collects (diagnostics are
// then dropped).
TDiagnosticSink *CurrentDiagnosticSink();
// Hands a diagnostic to the calling thread's sink.
void ReportError(std::unique_ptr<TBravelError> error);
void ReportWarning(std::unique_ptr<TBravelError> warning);

// Makes sink the calling thread's sink for the scope's life.
class TDiagnosticSinkScope {
public:
  explicit TDiagnosticSinkScope(TDiagnosticSink *sink);
  ~TDiagnosticSinkScope();
  TDiagnosticSinkScope(const TDiagnosticSinkScope &) = delete;
  TDiagnosticSinkScope &operator=(const TDiagnosticSinkScope &) = delete;

private:
  TDiagnosticSink *FPrevious;
};

// A sink that keeps what it is given in arrival order.
class TCollectingDiagnosticSink : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError> error) override { Errors.push_back(std::move(error)); }
  void AddWarning(std::unique_ptr<TBravelError> warning) override { Warnings.push_back(std::move(warning)); }
  std::vector<std::unique_ptr<TBravelError>> Errors;
  std::vector<std::unique_ptr<TBravelError>> Warnings;
};

// Makes the located error or warning that TCodeEntity::Error and Warning
// report: message, side, unit name, place.
using TDiagnosticFactory = std::unique_ptr<TBravelError> (*)(std::string message, uint8_t kind,
                                                             std::string_view name, const TSourcePosition &at);
template <class T>
std::unique_ptr<TBravelError> MakeDiagnostic(std::string message, uint8_t kind, std::string_view name,
                                             const TSourcePosition &at) {
  return std::make_unique<T>(std::move(message), kind, name, at);
}

} // namespace bravel::compiler::model
