// The base of the per-document generators: Pascal source for the parts of a
// document unit the designer owns, and declarations added straight into a
// class of the unit.
#pragma once

#include "compiler/codegen/CodeGenerator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {
class TClassDeclaration;
class TCodeEntity;
class TField;
class TFunctionHeader;
class TProperty;
class TReference;
class TUnit;
struct TProgrammeItem;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

// One document unit's inline generator; lives as long as the unit's
// loader, on the compilation run's thread, inside its map transaction.
class TInlineCodeGenerator : public TCodeGenerator {
public:
  TInlineCodeGenerator(model::TProgramme *programme, model::TUnit *unit);
  ~TInlineCodeGenerator() override;

  std::string GetOutputName() const override { return {}; }

  // The sources of the magic kinds; the base writes none.
  virtual void WriteUsesSource() {}
  virtual void WriteSecondUsesSource() {}
  virtual void WriteDeclarationsSource() {}
  virtual void WriteImplementationSource() {}
  virtual void WriteInitializationSource() {}
  virtual void WriteFinalizationSource() {}
  // The class that implements a typed list of the server programme
  // ("_" + element + "List", a TAbstractList with typed members); nothing
  // on the browser side.
  virtual void WriteTypedListSource(model::TCodeEntity *listType);

  // The document's project item (the project's item of the unit's name),
  // looked up when the generator is made; nil when the project has none.
  const model::TProgrammeItem *ItemInfo() const { return FItemInfo.get(); }
  virtual void SetProjectItem(const model::TProgrammeItem &item);
  // Whether the unit takes inline code at all: code modules, the project
  // unit and other non-document units do, and documents whose project item
  // was found.
  virtual bool HasInlineCode() const;
  // The Pascal source of one magic kind (0 declarations, 1 routine
  // implementations, 2 initialization and 3 finalization statements, 4 the
  // uses clause, 5 the second uses clause) for the loader to parse into
  // the unit; empty for nothing. Every call starts a new output. Kind 6
  // is the class of the list type target.
  std::string RunInlineMagic(uint8_t kind, model::TCodeEntity *target = nullptr);

  // "Uses" and one name a line, each through WriteLn; nothing for none.
  void WriteUses(const std::vector<std::string> &names);
  // The class of that name (ignoring case) among the types of the unit's
  // own block; nil unless it is exactly a class declaration.
  model::TClassDeclaration *FindClass(std::string_view name) const;
  bool HasMethod(std::string_view className, std::string_view methodName) const;
  // A type reference named typeName under owner; linked after previous when
  // given (a dotted chain).
  model::TReference *NewTypeReference(model::TCodeEntity *owner, std::string_view typeName,
                                      model::TReference *previous = nullptr) const;
  // Declarations added to a class of the unit; nil, with the error "Cannot
  // locate class ..." reported, when the class is not found. Function
  // kinds: 0 constructor, 1 destructor, 2 procedure, 3 function.
  model::TFunctionHeader *AddMethod(std::string_view className, std::string_view methodName, uint8_t functionKind,
                                    std::string_view resultTypeName, int32_t directives);
  model::TField *AddField(std::string_view className, std::string_view fieldName, std::string_view typeName);
  model::TProperty *AddProperty(std::string_view className, std::string_view propertyName,
                                std::string_view typeName, std::string_view readerName,
                                std::string_view writerName);
  // Passing modes: 0 value, 1 var, 2 const, 3 out.
  void AddParameter(model::TFunctionHeader *header, std::string_view name, uint8_t passingMode,
                    std::string_view typeName) const;

  model::TUnit *Unit() const { return FUnit; }

private:
  model::TClassDeclaration *ClassOrError(std::string_view className) const;
  void LoadProjectItem();

  model::TUnit *FUnit;
  std::unique_ptr<model::TProgrammeItem> FItemInfo;
};

} // namespace bravel::compiler::codegen
