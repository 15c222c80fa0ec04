// The fold and marking passes of the browser side's optimizer.
#include "compiler/build/CodeOptimizer.h"

#include <map>
#include <unordered_map>
#include <vector>

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build {

using namespace model;

namespace {

// The one term of an expression when it is a reference.
const TReference *OnlyReference(const TExpression *expression) {
  if (!expression)
    return nullptr;
  const TCodeEntityList *terms = expression->GetTerms<TCodeEntityList>();
  if (EntityListCount(terms) != 1)
    return nullptr;
  return EntityAs<TReference>(terms->GetItem(0));
}

} // namespace

std::string ConstantConditionText(const TExpression *condition) {
  if (!condition || condition->GetUnaryOperator() != TExpression::UnaryNone)
    return std::string();
  const TReference *reference = OnlyReference(condition);
  if (!reference || !reference->IsResolved())
    return std::string();
  TCodeEntity *declaration = reference->GetDeclaration();
  if (EntityAs<TEnumeratedTypeValue>(declaration))
    return reference->GetName();
  if (const auto *constant = EntityAs<TConstant>(declaration)) {
    const TConstantExpression *value = constant->GetValue<TConstantExpression>();
    if (const TReference *inner = OnlyReference(value ? value->GetExpression<TExpression>() : nullptr))
      return inner->GetName();
  }
  return std::string();
}

int32_t FoldConstantConditions(TProgramme &programme) {
  std::vector<TIf *> branches;
  const TNamedEntityList *units = programme.GetUnits();
  for (int32_t i = 0; i < EntityListCount(units); ++i)
    if (auto *unit = EntityAs<TUnit>(units->GetItem(i)))
      unit->ForEach([&branches](TCodeEntity *entity) {
        if (auto *branch = EntityAs<TIf>(entity))
          branches.push_back(branch);
      });
  // Cut off after the visit, released after every cut: a statement cut off
  // inside another one is detached from it first, so each is released once.
  std::vector<TStatement *> cut;
  for (TIf *branch : branches) {
    const std::string value = ConstantConditionText(branch->GetCondition<TExpression>());
    if (rtl::SameText(value, "False")) {
      if (TStatement *then = branch->GetStatement<TStatement>()) {
        branch->SetStatement(nullptr);
        cut.push_back(then);
      }
    } else if (rtl::SameText(value, "True")) {
      if (TStatement *otherwise = branch->GetElseStatement<TStatement>()) {
        branch->SetElseStatement(nullptr);
        cut.push_back(otherwise);
      }
    }
  }
  for (TStatement *statement : cut)
    statement->Release();
  return int32_t(cut.size());
}

namespace {

// The declaration an entity belongs to: the nearest declaration above it.
TDeclaration *EnclosingDeclaration(const TCodeEntity *entity) {
  for (TCodeEntity *at = entity ? entity->GetParent() : nullptr; at; at = at->GetParent())
    if (auto *declaration = EntityAs<TDeclaration>(at))
      return declaration;
  return nullptr;
}

// One run of the marking pass. The references of the programme are read
// once into the declarations they stand in (a reference in no declaration
// but its unit is a root); marking then follows those lists, the class
// tree and the virtual methods.
class TUsageMarker {
public:
  int32_t Run(TProgramme &programme) {
    std::vector<TUnit *> units;
    const TNamedEntityList *list = programme.GetUnits();
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (auto *unit = EntityAs<TUnit>(list->GetItem(i)))
        units.push_back(unit);
    if (TUnit *project = programme.GetProjectUnit())
      units.push_back(project);

    // Reset, remembering the marks of the last run: a unit whose marks
    // change has its script written again rather than taken from the cache.
    std::vector<std::vector<TDeclaration *>> declarations(units.size());
    std::vector<std::vector<uint8_t>> before(units.size());
    std::vector<TDeclaration *> roots;
    for (size_t u = 0; u < units.size(); ++u) {
      const bool internal = rtl::SameText(units[u]->GetName(), "SystemInternalServices");
      units[u]->ForEach([&](TCodeEntity *entity) {
        if (auto *reference = EntityAs<TReference>(entity)) {
          auto *target = reference->IsResolved() ? EntityAs<TDeclaration>(reference->GetDeclaration()) : nullptr;
          TDeclaration *owner = EnclosingDeclaration(reference);
          if (!target || !owner)
            return;
          if (EntityAs<TUnit>(owner))
            roots.push_back(target);
          else
            FNeeds[owner].push_back(target);
          return;
        }
        auto *declaration = EntityAs<TDeclaration>(entity);
        if (!declaration)
          return;
        declarations[u].push_back(declaration);
        if (auto *header = EntityAs<TFunctionHeader>(declaration))
          FRoutines[RoutineKey(header)].push_back(header);
        before[u].push_back(declaration->GetUsageMark());
        declaration->SetUsage(TDeclaration::Unused);
        if (internal || declaration->AttributeValueContains("Optimize", "False"))
          roots.push_back(declaration);
      });
    }
    for (TDeclaration *root : roots)
      Mark(root);
    while (!FPending.empty()) {
      TDeclaration *next = FPending.back();
      FPending.pop_back();
      Follow(next);
    }
    for (size_t u = 0; u < units.size(); ++u)
      for (size_t i = 0; i < declarations[u].size(); ++i)
        if (declarations[u][i]->GetUsageMark() != before[u][i]) {
          units[u]->SetNeedsOptimizedGeneration(1);
          break;
        }
    return FUsed;
  }

private:
  void Mark(TDeclaration *declaration) {
    if (!declaration || declaration->GetUsageMark() != TDeclaration::Unused)
      return;
    declaration->SetUsage(TDeclaration::Used);
    ++FUsed;
    FPending.push_back(declaration);
  }

  void Follow(TDeclaration *declaration) {
    if (auto found = FNeeds.find(declaration); found != FNeeds.end())
      for (TDeclaration *needed : found->second)
        Mark(needed);
    Mark(EnclosingDeclaration(declaration));
    if (auto *forward = EntityAs<TForwardClassDeclaration>(declaration))
      Mark(forward->GetClassDeclaration());
    else if (auto *forwardRecord = EntityAs<TForwardRecordDeclaration>(declaration))
      Mark(forwardRecord->GetRecordDeclaration());
    else if (auto *forwardInterface = EntityAs<TForwardInterfaceDeclaration>(declaration))
      Mark(forwardInterface->GetInterfaceDeclaration());
    if (auto *listType = EntityAs<TListType>(declaration))
      Mark(listType->GetMember());
    if (auto *dynamicList = EntityAs<TDynaListTypeDeclaration>(declaration))
      Mark(dynamicList->GetListClass());
    if (auto *property = EntityAs<TProperty>(declaration))
      FollowProperty(property);
    if (auto *header = EntityAs<TFunctionHeader>(declaration))
      FollowHeader(header);
    if (auto *type = EntityAs<TClassDeclaration>(declaration))
      FollowClass(type);
  }

  static TDeclaration *Target(const TReference *reference) {
    return reference && reference->IsResolved() ? EntityAs<TDeclaration>(reference->GetDeclaration()) : nullptr;
  }

  void FollowProperty(TProperty *property) {
    Mark(const_cast<TProperty *>(property->GetAccessorSource()));
    Mark(Target(property->GetEffectiveReader()));
    Mark(Target(property->GetEffectiveWriter()));
  }

  // A routine by its block and name; a method's body by its class's name
  // too.
  static std::pair<const TCodeEntity *, std::string> RoutineKey(const TFunctionHeader *header) {
    const TReference *owner = header->GetOwnerReference();
    return {header->GetParent(), rtl::LowerCase((owner ? owner->GetName() + "." : std::string()) + header->GetName())};
  }

  void FollowHeader(TFunctionHeader *header) {
    // Declaration and implementation go together, with the signature.
    // A plain routine taken by its address is bound to a header of its
    // own beside the one in the unit's tree: the one in the tree holds the
    // body's needs.
    if (auto found = FRoutines.find(RoutineKey(header)); found != FRoutines.end())
      for (TFunctionHeader *same : std::vector<TFunctionHeader *>(found->second))
        if (same != header)
          if (auto needs = FNeeds.find(same); needs != FNeeds.end())
            for (TDeclaration *needed : std::vector<TDeclaration *>(needs->second))
              Mark(needed);
    Mark(header->GetPrimaryHeader());
    if (header->HasBody())
      Mark(header->GetImplementationHeader());
    Mark(header->GetFunctionType());
    const TNamedEntityList *parameters = header->GetParameters();
    for (int32_t i = 0; i < EntityListCount(parameters); ++i)
      Mark(EntityAs<TDeclaration>(parameters->GetItem(i)));
    TFunctionHeader *primary = header->GetPrimaryHeader();
    if (primary && primary->IsVirtualMethod())
      MarkOverrides(primary, primary->GetOwnerClass());
  }

  // The overrides of a used virtual method in the used descendants of its
  // class, depth first.
  void MarkOverrides(const TFunctionHeader *method, const TClassDeclaration *type) {
    auto found = FDescendants.find(type);
    if (found == FDescendants.end())
      return;
    const std::vector<TClassDeclaration *> descendants = found->second;
    for (TClassDeclaration *descendant : descendants) {
      if (TFunctionHeader *redeclared = OverrideIn(descendant, method))
        Mark(redeclared);
      MarkOverrides(method, descendant);
    }
  }

  static TFunctionHeader *OverrideIn(const TClassDeclaration *type, const TFunctionHeader *method) {
    const TNamedEntityList *methods = type->GetMethods();
    for (int32_t i = 0; i < EntityListCount(methods); ++i) {
      auto *candidate = EntityAs<TFunctionHeader>(methods->GetItem(i));
      if (candidate && (candidate->GetDirectives() & fdOverride) && rtl::SameText(candidate->GetName(), method->GetName()) &&
          candidate->SameParameters(method))
        return candidate;
    }
    return nullptr;
  }

  static bool IsExternalMethod(const TFunctionHeader *method) {
    const TFunctionHeader *primary = method->GetPrimaryHeader();
    const TClassDeclaration *owner = primary->GetOwnerClass();
    return primary->IsExternal() || (owner && owner->IsExternal());
  }

  void FollowClass(TClassDeclaration *type) {
    if (TClassDeclaration *parent = type->GetParentClass()) {
      FDescendants[parent].push_back(type);
      Mark(parent);
    }
    const TNamedEntityList *methods = type->GetMethods();
    for (int32_t i = 0; i < EntityListCount(methods); ++i) {
      auto *method = EntityAs<TFunctionHeader>(methods->GetItem(i));
      if (!method)
        continue;
      // Published methods are named by the forms' event properties, which
      // are no references.
      if (method->GetVisibility() == 2) {
        Mark(method);
        continue;
      }
      // The run-time library's own code calls the virtual methods of its
      // classes (a destructor from Free, for one): their overrides stay.
      TFunctionHeader *inherited = nullptr;
      if ((method->GetDirectives() & fdOverride) && type->FindVirtualAncestorMethod(method, inherited) && inherited &&
          (inherited->GetUsageMark() == TDeclaration::Used || IsExternalMethod(inherited)))
        Mark(method);
    }
    Mark(type->FindDefaultProperty());
    // A call through an interface reaches the class's method of that name.
    const TNamedEntityList *ancestors = type->GetAncestors();
    for (int32_t i = 1; i < EntityListCount(ancestors); ++i) {
      auto *implemented = EntityAs<TInterfaceDeclaration>(Target(EntityAs<TReference>(ancestors->GetItem(i))));
      const TNamedEntityList *wanted = implemented ? implemented->GetMethods() : nullptr;
      for (int32_t w = 0; w < EntityListCount(wanted); ++w) {
        const auto *named = EntityAs<TDeclaration>(wanted->GetItem(w));
        for (int32_t m = 0; named && m < EntityListCount(methods); ++m)
          if (auto *method = EntityAs<TFunctionHeader>(methods->GetItem(m));
              method && rtl::SameText(method->GetName(), named->GetName()))
            Mark(method);
      }
    }
  }

  std::unordered_map<const TDeclaration *, std::vector<TDeclaration *>> FNeeds;
  std::map<std::pair<const TCodeEntity *, std::string>, std::vector<TFunctionHeader *>> FRoutines;
  std::unordered_map<const TClassDeclaration *, std::vector<TClassDeclaration *>> FDescendants;
  std::vector<TDeclaration *> FPending;
  int32_t FUsed = 0;
};

} // namespace

int32_t MarkUsedDeclarations(TProgramme &programme) { return TUsageMarker().Run(programme); }

} // namespace bravel::compiler::build
