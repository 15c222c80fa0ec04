// The inline generator base: uses clauses and declarations added to a class.
#include "compiler/codegen/InlineCodeGenerator.h"

#include "compiler/codegen/Messages.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::codegen {

using namespace model;

// Feeds a unit from two sides: it returns Pascal text for the loader to parse, and it builds
// declarations directly in the unit's entity tree. RunInlineMagic is the way in for text: it
// clears the output, asks HasInlineCode for most kinds, calls one of the virtual writers and
// returns what that wrote. The Add methods take the other path, finding the class through
// ClassOrError and hanging new entities under it. Both depend on FUnit, while the project item
// copied at construction decides whether a document unit gets text.
TInlineCodeGenerator::TInlineCodeGenerator(TProgramme *programme, TUnit *unit)
    : TCodeGenerator(programme), FUnit(unit) {
  if (FUnit)
    LoadProjectItem();
}

// Defined here because the header only forward-declares TProgrammeItem, and the unique_ptr needs
// the complete type to delete it.
TInlineCodeGenerator::~TInlineCodeGenerator() = default;

// The item list is the programme's view of the project, which the project
// layer keeps readable while a compilation runs.
void TInlineCodeGenerator::LoadProjectItem() {
  const TProgrammeProject *project = Programme() ? Programme()->GetProjectInfo() : nullptr;
  if (!project)
    return;
  // The first item whose name matches the unit's, ignoring case, wins; with no match FItemInfo
  // stays null.
  for (const TProgrammeItem &item : project->GetItems())
    if (rtl::SameText(item.Name, FUnit->GetName())) {
      // This runs during construction, so the call reaches this class's SetProjectItem even when a
      // derived generator overrides it. An override sees only items set later.
      SetProjectItem(item);
      return;
    }
}

void TInlineCodeGenerator::SetProjectItem(const TProgrammeItem &item) {
  // The item is copied, so ItemInfo does not point into the project's list. Setting another item
  // frees the earlier copy and invalidates pointers obtained from ItemInfo.
  FItemInfo = std::make_unique<TProgrammeItem>(item);
}

bool TInlineCodeGenerator::HasInlineCode() const {
  if (!FUnit)
    return false;
  const uint8_t kind = FUnit->GetItemKind();
  // The test relies on the numeric order of TUnitItemKind: kinds up to WebMethod, plus Page and
  // Widget, need a project item. A new kind numbered above WebMethod takes inline code without one
  // unless it is excluded here.
  if (kind > uint8_t(TUnitItemKind::WebMethod) && kind != uint8_t(TUnitItemKind::Page) &&
      kind != uint8_t(TUnitItemKind::Widget))
    return true;
  return FItemInfo != nullptr;
}

void TInlineCodeGenerator::WriteTypedListSource(TCodeEntity *listType) {
  auto *list = listType ? EntityAs<TDynaListTypeDeclaration>(listType) : nullptr;
  const std::string text = list ? loaders::TypedListClassText(Programme(), list) : std::string();
  if (!text.empty())
    WriteText(text, false);
}

std::string TInlineCodeGenerator::RunInlineMagic(uint8_t kind, TCodeEntity *target) {
  // Resetting comes before the early return, so a refused request does not leave the previous
  // kind's text in the output.
  Reset();
  // The uses clause is asked of every unit: a document's uses can be
  // needed before its item is known.
  if (kind != 6 && kind != 4 && !HasInlineCode())
    return {};
  switch (kind) {
  case 0: WriteDeclarationsSource(); break;
  case 1: WriteImplementationSource(); break;
  case 2: WriteInitializationSource(); break;
  case 3: WriteFinalizationSource(); break;
  case 4: WriteUsesSource(); break;
  case 5: WriteSecondUsesSource(); break;
  case 6: WriteTypedListSource(target); break;
  default: break;
  }
  return Output();
}

void TInlineCodeGenerator::WriteUses(const std::vector<std::string> &names) {
  for (const std::string &line : UsesClauseLines(names))
    WriteLn(line);
}

TClassDeclaration *TInlineCodeGenerator::FindClass(std::string_view name) const {
  const TBlock *block = FUnit ? FUnit->GetBlock() : nullptr;
  const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  TAbstractCodeEntity *found = types ? types->FindByName(name) : nullptr;
  // The kind check is what makes the static_cast below valid: another type of the same name yields
  // null.
  if (!found || found->GetEntityKind() != TEntityKind::ClassDeclaration)
    return nullptr;
  return static_cast<TClassDeclaration *>(found);
}

// A missing class simply answers false here; unlike the Add methods, no error is reported.
bool TInlineCodeGenerator::HasMethod(std::string_view className, std::string_view methodName) const {
  const TClassDeclaration *type = FindClass(className);
  return type && type->GetMethods() && type->GetMethods()->FindByName(methodName);
}

TReference *TInlineCodeGenerator::NewTypeReference(TCodeEntity *owner, std::string_view typeName,
                                                   TReference *previous) const {
  auto *reference = new TReference(owner);
  reference->SetName(typeName);
  reference->SetTypeReference(true);
  // Links run both ways, and the new end of the chain is returned. For A.B, make A first, then
  // pass it as previous when making B; the result is B, and A is reached through its previous
  // link.
  if (previous) {
    previous->SetNext(reference);
    reference->SetPrevious(previous);
  }
  return reference;
}

// Without a programme the result is still null, but nothing is reported.
TClassDeclaration *TInlineCodeGenerator::ClassOrError(std::string_view className) const {
  TClassDeclaration *type = FindClass(className);
  if (!type && Programme()) {
    std::string message(messages::CannotLocateClass);
    // Each replace consumes the first remaining mark, so the class name must go in before the unit
    // name. The message needs both marks, since replacing at npos throws std::out_of_range.
    message.replace(message.find("%s"), 2, className);
    const std::string unitName = FUnit ? FUnit->GetName() : std::string();
    message.replace(message.find("%s"), 2, unitName);
    ReportError(MakeDiagnostic<TGeneratorError>(message, Programme()->IsServerSide() ? TargetServer : TargetBrowser,
                                                unitName, TSourcePosition()));
  }
  return type;
}

TFunctionHeader *TInlineCodeGenerator::AddMethod(std::string_view className, std::string_view methodName,
                                                 uint8_t functionKind, std::string_view resultTypeName,
                                                 int32_t directives) {
  TClassDeclaration *type = ClassOrError(className);
  if (!type)
    return nullptr;
  auto *header = new TFunctionHeader(type);
  header->SetName(methodName);
  header->SetFunctionKind(TFunctionKind(functionKind & 3));
  // The new bits are combined with those the header already carries, so directives set at its
  // creation survive.
  header->SetDirectives(header->GetDirectives() | directives);
  if (TFunctionType *procedural = header->GetFunctionType())
    procedural->SetOfObject(true);
  // A constructor's result type is its own class, so resultTypeName is ignored for it. Procedures
  // and destructors get no result type at all.
  if (functionKind == uint8_t(TFunctionKind::Constructor))
    header->SetTypeReference(NewTypeReference(header, type->GetName()));
  else if (functionKind == uint8_t(TFunctionKind::Function))
    header->SetTypeReference(NewTypeReference(header, resultTypeName));
  type->GetMethods()->Add(header);
  return header;
}

TField *TInlineCodeGenerator::AddField(std::string_view className, std::string_view fieldName,
                                       std::string_view typeName) {
  TClassDeclaration *type = ClassOrError(className);
  if (!type)
    return nullptr;
  auto *field = new TField(type);
  field->SetName(fieldName);
  field->SetTypeReference(NewTypeReference(field, typeName));
  type->GetFields()->Add(field);
  return field;
}

TProperty *TInlineCodeGenerator::AddProperty(std::string_view className, std::string_view propertyName,
                                             std::string_view typeName, std::string_view readerName,
                                             std::string_view writerName) {
  TClassDeclaration *type = ClassOrError(className);
  if (!type)
    return nullptr;
  auto *property = new TProperty(type);
  property->SetName(propertyName);
  property->SetTypeReference(NewTypeReference(property, typeName));
  // Accessors name members of the class, so unlike the property's type they are not marked as type
  // references.
  auto accessor = [property](std::string_view name) {
    auto *reference = new TReference(property);
    reference->SetName(name);
    return reference;
  };
  if (!readerName.empty())
    property->SetReader(accessor(readerName));
  // An empty name leaves that accessor unset: a reader without a writer gives a property with no
  // writer.
  if (!writerName.empty())
    property->SetWriter(accessor(writerName));
  type->GetProperties()->Add(property);
  return property;
}

void TInlineCodeGenerator::AddParameter(TFunctionHeader *header, std::string_view name, uint8_t passingMode,
                                        std::string_view typeName) const {
  // A null header is accepted, so the result of AddMethod can be passed on unchecked when its
  // class was not found.
  if (!header)
    return;
  auto *parameter = new TFunctionParameter(header);
  parameter->SetName(name);
  parameter->SetPassingMode(passingMode);
  parameter->SetTypeReference(NewTypeReference(parameter, typeName));
  header->GetParametersField()->Add(parameter);
}

} // namespace bravel::compiler::codegen
