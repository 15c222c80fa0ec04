/*
 * Decides which declarations and calls deserve a warning and reports them at their source
 * position. Whether something is used is read from the reference lists on the declarations, so
 * binding must have filled those lists before these functions run; earlier, everything would look
 * unused. WarnHeader splits into method and routine checks, and the "not used" reports all pass
 * through ReportUnused, where a declaration can opt out. Questions of definite assignment are
 * handed to AnalyseResult and AnalyseVariable, after the cases they cannot judge have been
 * filtered out.
 */
#include "compiler/binder/ValidatorWarnings.h"

#include "compiler/binder/ValidatorWarningsFlow.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::binder {

using namespace model;

namespace {

// These codes are only tested for equality. To compare two visibilities, go through
// VisibilityRank.
constexpr uint8_t VisibilityPrivate = 1;
constexpr uint8_t VisibilityProtected = 3;

// Private lowest, then protected, then public and published alike.
int VisibilityRank(uint8_t visibility) {
  // Any code that is neither private nor protected ranks 2, so going from public to published is
  // no narrowing. A protected override of a public method compares 1 with 2 and is reported.
  if (visibility == VisibilityPrivate)
    return 0;
  return visibility == VisibilityProtected ? 1 : 2;
}

bool UsedInOwnUnit(const TDeclaration *declaration) {
  // A null declaration counts as unused, so callers can pass an implementation header that may not
  // exist.
  return declaration && EntityListCount(declaration->GetReferences()) > 0;
}

bool UsedElsewhere(const TDeclaration *declaration) {
  return declaration && EntityListCount(declaration->GetExternalReferences()) > 0;
}

// A routine's references may have been bound to its declaration or to its
// separate implementation.
bool RoutineUsedInOwnUnit(const TFunctionHeader *header) {
  // One reference on any of the three headers is enough. The primary header is dereferenced and
  // must exist; its implementation may be null.
  const TFunctionHeader *primary = header->GetPrimaryHeader();
  return UsedInOwnUnit(header) || UsedInOwnUnit(primary) || UsedInOwnUnit(primary->GetImplementationHeader());
}

bool IsExceptionVariable(const TVariable *variable) {
  // True only for the very variable that the enclosing exception handler declares. WarnVariable
  // lets it go unused without a report.
  const auto *handler = EntityAs<TOnException>(variable->GetParent());
  return handler && SameEntity(handler->GetExceptionVariable(), variable);
}

void MethodWarnings(TFunctionHeader *header, TClassDeclaration *owner) {
  const int32_t directives = header->GetDirectives();
  TFunctionHeader *inherited = nullptr;
  // FindVirtualAncestorMethod sets inherited, which is read only after the call has returned true.
  if (owner->FindVirtualAncestorMethod(header, inherited)) {
    const TClassDeclaration *base = inherited->GetOwnerClass();
    const std::string baseName = base ? base->GetName() : std::string();
    const std::string methodName = owner->GetName() + "." + header->GetName();
    // With override, only the visibility can be wrong. With reintroduce, the hiding is declared on
    // purpose and nothing is said. With neither, the method hides the virtual one and is reported.
    if (directives & fdOverride) {
      if (VisibilityRank(header->GetVisibility()) < VisibilityRank(inherited->GetVisibility()))
        header->Warning(FillIn(msg::OverrideLowersVisibility, {methodName, baseName}), header->GetSourcePosition());
    } else if (!(directives & fdReintroduce)) {
      header->Warning(FillIn(msg::HidesVirtualMethod, {methodName, baseName}), header->GetSourcePosition());
    }
  }
  // Virtual, message, override and abstract methods are spared because they can be reached by
  // dispatch, without any reference to this header.
  if (header->GetVisibility() == VisibilityPrivate && !header->HasForeignOwnerReference() &&
      !RoutineUsedInOwnUnit(header) && !(directives & (fdVirtual | fdMessage | fdOverride | fdAbstract)) &&
      !owner->IsExternal() && !owner->IsImplicit())
    ReportUnused(header, msg::PrivateMethodNotUsed);
}

void RoutineWarnings(TFunctionHeader *header) {
  // A public routine can be called from other units, so a lack of references in its own unit
  // proves nothing about it.
  if (!header->OwnsBody() || header->IsJavaScript() || header->IsPublic() || header->HasForeignOwnerReference())
    return;
  // The implementation need not be marked public itself; the header that declares it may be the
  // public one.
  if (const TFunctionHeader *declaring = header->GetDeclaringHeader(); declaring && declaring->IsPublic())
    return;
  if (RoutineUsedInOwnUnit(header))
    return;
  ReportUnused(header, header->GetFunctionKind() == TFunctionKind::Function ? msg::FunctionNotUsed
                                                                             : msg::ProcedureNotUsed);
}

} // namespace

bool IsWarningFreeUnit(const TUnit *unit) {
  // A null unit counts as warning-free, so callers can pass the result of GetUnit without testing
  // it.
  if (!unit)
    return true;
  if (unit->IsImplicit())
    return true;
  const std::string name = unit->GetName();
  for (const char *quiet :
       {"System", "SystemHelperMethods", "SystemCatalogBrowser", "SystemInternalServices"})
    if (rtl::SameText(name, quiet))
      return true;
  return false;
}

void ReportUnused(TDeclaration *declaration, std::string_view format) {
  std::string optimize;
  // Without the attribute, or with a value other than "False" in any letter case, the warning goes
  // out.
  if (declaration->GetAttribute("Optimize", optimize) && rtl::SameText(optimize, "False"))
    return;
  declaration->Warning(FillIn(format, {declaration->GetName()}), declaration->GetSourcePosition());
}

void WarnHeader(TFunctionHeader *header) {
  if (!header || header->IsImplicit() || header->IsExternal() || IsWarningFreeUnit(header->GetUnit()))
    return;
  // A method's declaration in its class has already said it for the
  // method's implementation.
  const TFunctionHeader *primary = header->GetPrimaryHeader();
  // Index 0 means that no type is named. Both headers are asked, because an implementation may
  // leave out a result type that its declaration gives.
  if (header->GetFunctionKind() == TFunctionKind::Function && header->GetTypeReferenceIndex() == 0 &&
      primary->GetTypeReferenceIndex() == 0 && !(header->IsSeparateImplementation() && header->IsMethod()))
    header->Warning(std::string(msg::FunctionWithoutResultType), header->GetSourcePosition());
  const int32_t directives = header->GetDirectives();
  // This comes before the branch for methods returns, so the bodies of methods are analysed as
  // well as those of plain routines.
  if (!(directives & (fdExternal | fdJavaScript)) && header->OwnsBody())
    AnalyseResult(header);
  if (header->IsMethod()) {
    // At the declaration in the class only.
    if (auto *owner = EntityAs<TClassDeclaration>(header->GetParent()))
      MethodWarnings(header, owner);
    return;
  }
  RoutineWarnings(header);
}

void WarnField(TField *field) {
  if (!field || field->IsImplicit() || field->IsExternal() || IsWarningFreeUnit(field->GetUnit()))
    return;
  // Only a private field can be judged from the references of its own unit; wider visibility
  // allows uses that this list does not hold.
  if (field->GetVisibility() != VisibilityPrivate || UsedInOwnUnit(field))
    return;
  const auto *owner = field->FindOwner<TClassDeclaration>();
  if (!owner || owner->IsExternal() || owner->IsImplicit())
    return;
  ReportUnused(field, msg::PrivateFieldNotUsed);
}

void WarnVariable(TVariable *variable) {
  if (!variable || variable->IsImplicit() || variable->IsExternal() || variable->KeepsName() ||
      IsWarningFreeUnit(variable->GetUnit()))
    return;
  // Unlike the field check, this one also accepts a reference from another unit as a use.
  if (UsedInOwnUnit(variable) || UsedElsewhere(variable) || IsExceptionVariable(variable))
    return;
  ReportUnused(variable, msg::VariableNotUsed);
}

void WarnBlock(TBlock *block) {
  if (!block || block->IsUnitBlock() || IsWarningFreeUnit(block->GetUnit()))
    return;
  const TNamedEntityList *variables = block->GetVariables();
  for (int32_t at = 0; at < EntityListCount(variables); ++at) {
    auto *variable = EntityAs<TVariable>(variables->GetItem(at));
    if (!variable || variable->IsImplicit() || variable->IsExternal() || !variable->GetUnit())
      continue;
    // An initial value means that no read can come too early. Skipping the variable here drops the
    // check for values never read as well, since AnalyseVariable does both.
    if (variable->GetInitialValueIndex() != 0)
      continue;
    const TTypeDeclaration *type = ResolvedTypeOf(variable->GetTypeReference());
    // Records and arrays are often filled part by part. The flow analysis counts only a one-part
    // target as an assignment, so r.X := 1 would not make r assigned and later reads would be
    // reported wrongly.
    if (EntityAs<TRecordDeclaration>(type) || EntityAs<TArrayTypeDeclaration>(type))
      continue;
    AnalyseVariable(variable, block);
  }
}

void WarnClassMethodCall(TReference *reference) {
  if (!reference || reference->IsImplicit() || !reference->GetUnit())
    return;
  const auto *method = EntityAs<TFunctionHeader>(reference->GetDeclaration());
  if (!method || !method->FindOwner<TClassDeclaration>() || reference->IsListTypeInit())
    return;
  // Only the part directly before the method matters. TFoo.Bar is examined, while in Unit1.Bar the
  // part before names a unit and the call is left alone.
  const TReference *before = reference->GetPrevious();
  if (!before || !before->IsTypeName() || before->IsUnitReference())
    return;
  // Class methods and constructors need no existing object, so TFoo.Create is a proper call.
  if (method->IsClassMethod() || method->GetFunctionKind() == TFunctionKind::Constructor)
    return;
  reference->Warning(FillIn(msg::ObjectMethodThroughClass, {method->GetName()}), reference->GetSourcePosition());
}

} // namespace bravel::compiler::binder
