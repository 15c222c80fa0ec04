// The binder of single references: gives one reference part its
// declaration by the part's form, searching the scopes in a fixed order.
#pragma once

#include "foundation/BRClasses.h"
#include "foundation/StartupStep.h"

#include <cstdint>
#include <vector>

namespace bravel::compiler::model {
class TClassDeclaration;
class TCodeEntity;
class TFunctionHeader;
class TInterfaceDeclaration;
class TRecordDeclaration;
class TRecordFieldSection;
class TReference;
class TTypeDeclaration;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

// Binding modes, a bit set.
inline constexpr uint8_t bmUsedUnits = 1;   // the units the reference's unit uses
inline constexpr uint8_t bmLocalScopes = 2; // the scopes of the reference's own unit
inline constexpr uint8_t bmAll = bmUsedUnits | bmLocalScopes;

// Resolves one reference part at a time. Its one piece of state is the
// report switch of the binding in progress, so each thread binds through
// its own binder (ThreadBinder): the compiler thread and intellisense bind
// at the same time without sharing the switch. Any thread, inside its own
// semantic-map transaction.
//
// Each search takes the reference (and, where it says, a unit or a type),
// stores what it finds with TReference::SetDeclaration and answers whether
// the reference is now resolved.
class TDeclarationBinder : public foundation::TBRObject {
public:
  // Binds one part; report decides whether failures are reported. Never
  // raises: a failure leaves the part unbound and marked as needing
  // binding.
  bool Bind(model::TReference *reference, bool report, uint8_t mode);
  bool Reporting() const { return FReport; }
  // Binds silently, leaving the declaration found on the part without
  // listing the part among the declaration's references: for chains that
  // are thrown away once looked up.
  bool BindUnlisted(model::TReference *reference);

  // The dispatch by the form of the part.
  bool BindLiteralType(model::TReference *reference);
  bool BindUnnamed(model::TReference *reference);
  bool BindMember(model::TReference *reference);
  bool BindTypeName(model::TReference *reference, uint8_t mode);
  bool BindName(model::TReference *reference, uint8_t mode);

  // Searches of names.
  bool BindSpecialNames(model::TReference *reference);
  bool BindWithMember(model::TReference *reference);
  bool BindRecordConstantField(model::TReference *reference);
  bool BindExceptionVariable(model::TReference *reference);
  bool BindLocalVariable(model::TReference *reference);
  bool BindLocalLabel(model::TReference *reference);
  bool BindLocalConstant(model::TReference *reference);
  bool BindLocalType(model::TReference *reference);
  bool BindLocalEnumValue(model::TReference *reference);
  bool BindResultAssignment(model::TReference *reference);
  bool BindLocalFunction(model::TReference *reference);
  bool BindMethodMember(model::TReference *reference);
  bool BindUnitFunction(model::TReference *reference, model::TUnit *unit, bool external);
  bool BindUnitVariable(model::TReference *reference, model::TUnit *unit, bool external);
  bool BindUnitDeclaration(model::TReference *reference, model::TUnit *unit, bool searchVariables, bool publicOnly);
  bool BindUnitName(model::TReference *reference);
  bool BindPropertyAccessor(model::TReference *reference);
  bool BindExportsEntry(model::TReference *reference, model::TUnit *unit, bool external);
  bool BindForwardType(model::TReference *reference);

  // Searches of members, by the type before the dot.
  bool BindDereference(model::TReference *reference, model::TTypeDeclaration *pointer);
  bool BindClassMember(model::TReference *reference, const model::TClassDeclaration *type);
  bool BindClassMethod(model::TReference *reference, const model::TClassDeclaration *type);
  bool BindDefaultPropertyIndex(model::TReference *reference, const model::TClassDeclaration *type);
  bool BindInterfaceProperty(model::TReference *reference, const model::TInterfaceDeclaration *type);
  bool BindInterfaceMethod(model::TReference *reference, const model::TInterfaceDeclaration *type);
  bool BindRecordField(model::TReference *reference, const model::TRecordDeclaration *type);
  bool BindArrayIndex(model::TReference *reference, model::TTypeDeclaration *type);
  bool BindCharPointerIndex(model::TReference *reference, model::TTypeDeclaration *type);
  bool BindStringIndex(model::TReference *reference, model::TTypeDeclaration *type);
  bool BindVariantIndex(model::TReference *reference, model::TTypeDeclaration *type);
  bool BindArrayPropertyIndex(model::TReference *reference, model::TTypeDeclaration *type);
  bool BindExtensionMethod(model::TReference *reference, const model::TTypeDeclaration *type);

private:
  bool Dispatch(model::TReference *reference, uint8_t mode);
  // The function headers around the reference, innermost first, walked
  // once per binding.
  const std::vector<model::TFunctionHeader *> &Headers(const model::TReference *reference);
  bool BindInUsedUnits(model::TReference *reference, bool typeName);
  bool BindMemberOfType(model::TReference *reference, model::TCodeEntity *type);
  bool BindFieldOfSection(model::TReference *reference, const model::TRecordFieldSection *section);
  bool Store(model::TReference *reference, model::TCodeEntity *declaration);
  void Unbind(model::TReference *reference);
  void ReportUndeclared(model::TReference *reference);
  void ReportUnexpected(model::TReference *reference);

  bool FReport = true;
  bool FUnlisted = false;
  std::vector<model::TFunctionHeader *> FHeaders;
  const model::TReference *FHeadersOf = nullptr;
};

// The calling thread's binder.
TDeclarationBinder &ThreadBinder();

// Binds one part with the calling thread's binder; report decides whether
// a failure is reported. Answers whether the part is now resolved. Never
// raises.
bool BindReference(model::TReference *reference, uint8_t mode, bool report);

// One part of a documentation import's chain: BindUnlisted with the calling
// thread's binder.
bool BindImportReference(model::TReference *part);
// Registers BindImportReference as the code model's import binder
// (model::TImportBinder) and takes it out again.
foundation::TStartupStep ImportBinderStep();

} // namespace bravel::compiler::binder
