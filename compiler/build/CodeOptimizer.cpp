// The fold pass of the browser side's optimizer.
#include "compiler/build/CodeOptimizer.h"

#include <vector>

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

} // namespace bravel::compiler::build
