// The validator's warnings: declarations never used, overrides that lower
// visibility and methods that hide virtual ones, functions without a result
// type, object methods called through a class, and the definite-assignment
// analysis of local variables and function results. Each reports through
// TCodeEntity::Warning; none stops a build.
//
// Called by the validator on the compiling thread (or intellisense's), only
// while the binding run's warnings switch is on. Stateless: each call reads
// the entities of the calling thread's semantic-map context.
#pragma once

#include <string_view>

namespace bravel::compiler::model {
class TBlock;
class TDeclaration;
class TField;
class TFunctionHeader;
class TReference;
class TUnit;
class TVariable;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

namespace msg {
// "%s" stands for the name filled in.
inline constexpr std::string_view FunctionWithoutResultType =
    "Function with no result type is deprecated; use Procedure instead";
inline constexpr std::string_view OverrideLowersVisibility =
    "Overriding method \"%s\" has lower visibility than base class \"%s\"";
inline constexpr std::string_view HidesVirtualMethod = "Method \"%s\" hides virtual method in the base class \"%s\"";
inline constexpr std::string_view PrivateMethodNotUsed = "Private method \"%s\" declared but not used";
inline constexpr std::string_view FunctionNotUsed = "Function \"%s\" declared but not used";
inline constexpr std::string_view ProcedureNotUsed = "Procedure \"%s\" declared but not used";
inline constexpr std::string_view PrivateFieldNotUsed = "Private field \"%s\" declared but not used";
inline constexpr std::string_view VariableNotUsed = "Variable \"%s\" declared but not used";
inline constexpr std::string_view ObjectMethodThroughClass = "Object method \"%s\" found, class method expected";
inline constexpr std::string_view VariableMightNotBeInitialized = "Variable \"%s\" might not be initialized";
inline constexpr std::string_view ValueNeverUsed = "Value assigned to variable \"%s\" never used";
inline constexpr std::string_view ResultMightNotBeInitialized = "Result of function \"%s\" might not be initialized";
} // namespace msg

// The header warnings of a method declared in a class or of a routine
// implemented in a unit's block: no result type, the result analysis (of
// the routine and of every routine nested in its body, which therefore
// need no call of their own), hidden or narrowed virtual methods, and
// unused private methods and routines.
void WarnHeader(model::TFunctionHeader *header);
// An unused private field.
void WarnField(model::TField *field);
// A variable used nowhere.
void WarnVariable(model::TVariable *variable);
// The variable analysis of every variable of the block: reads that may
// come before any assignment, and values written but never read. Only the
// blocks of routines are analysed: a unit's variables start out zeroed and
// other units may read them.
void WarnBlock(model::TBlock *block);
// After the call checks of a reference: an object method called through a
// class name.
void WarnClassMethodCall(model::TReference *reference);

// No warning is given for declarations of an implicit unit, of the System
// unit, or of "SystemHelperMethods", "SystemCatalogBrowser" and
// "SystemInternalServices".
bool IsWarningFreeUnit(const model::TUnit *unit);
// The one reporter of "declared but not used": nothing when the
// declaration carries "Optimize" with the value "False"; else the format
// with the declaration's name, at the declaration.
void ReportUnused(model::TDeclaration *declaration, std::string_view format);

} // namespace bravel::compiler::binder
