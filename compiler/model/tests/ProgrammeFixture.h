// A server programme with a System unit declaring the basic types, a unit
// "Main" with a few variables, and a sink collecting what entities report.
#pragma once

#include "MapFixture.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace bravel::compiler::model::test {

class ProgrammeFixture : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    FSinkScope = std::make_unique<TDiagnosticSinkScope>(&FSink);
    FProgramme = new TServerProgramme();
    FProgramme->Reset("Demo");
    FSystem = AddUnit("System");
    FProgramme->SetSystemUnit(FSystem);
    for (const char *name : {"Integer", "Double", "Boolean", "String", "Pointer"}) {
      auto *type = new TPrimitiveType(FSystem->GetBlock());
      type->SetName(name);
      FSystem->GetBlock()->GetTypes()->Add(type);
    }
    FProgramme->SetIntegerType(SystemType("Integer"));
    FProgramme->SetRealType(SystemType("Double"));
    FProgramme->SetStringType(SystemType("String"));
    FMain = AddUnit("Main");
  }
  void TearDown() override {
    FSinkScope.reset();
    MapFixture::TearDown();
  }

  TUnit *AddUnit(const char *name, TUnitLanguage language = TUnitLanguage::Pascal) {
    auto *unit = new TUnit(FProgramme, TUnitItemKind::Module, "", false, language, name);
    FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
    return unit;
  }
  TDeclaration *SystemType(const char *name) {
    return EntityAs<TDeclaration>(FSystem->GetBlock()->GetTypes()->FindByName(name));
  }
  // A variable of unit's block with the named System type.
  TVariable *Variable(TUnit *unit, const char *name, const char *type) {
    auto *variable = new TVariable(unit->GetBlock());
    variable->SetName(name);
    unit->GetBlock()->GetVariables()->Add(variable);
    auto *reference = new TReference(variable);
    reference->SetName(type);
    variable->SetTypeReference(reference);
    reference->SetDeclaration(SystemType(type));
    return variable;
  }
  // A reference part under parent, bound to declaration when given.
  TReference *Name(TCodeEntity *parent, const std::string &name, uint32_t token = TReference::TokenIdentifier,
                   TCodeEntity *declaration = nullptr) {
    auto *reference = new TReference(parent);
    reference->SetName(name);
    reference->SetTokenKind(token);
    if (declaration)
      reference->SetDeclaration(declaration);
    return reference;
  }
  // An expression under parent from terms made with it as their parent.
  template <class... F> TExpression *Terms(TCodeEntity *parent, F... makers) {
    auto *expression = new TExpression(parent);
    (expression->GetTerms()->Add(makers(expression)), ...);
    return expression;
  }

  TCollectingDiagnosticSink FSink;
  std::unique_ptr<TDiagnosticSinkScope> FSinkScope;
  TProgramme *FProgramme = nullptr;
  TUnit *FSystem = nullptr;
  TUnit *FMain = nullptr;
};

} // namespace bravel::compiler::model::test
