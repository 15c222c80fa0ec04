// Type questions of the JavaScript writers.
#include "compiler/codegen/JsTypes.h"

#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <unordered_map>

namespace bravel::compiler::codegen {

using namespace model;

// Sorts the code model's types and declarations into the cases the JavaScript writers treat
// differently, and builds some of the names they write. BaseType follows aliases to the
// declaration behind them; DeclaredType, the element lookup and IntegerStoreOf go through it,
// while the plain Is...Type tests cast the type exactly as given, so an alias has to be resolved
// before it reaches them. IsWrapped combines the declared type, aliasing and recorded references,
// and remembers its answers in a map of the current thread while a TWrappedCacheScope lives. The
// indexer functions build on each other to find the property that an assignment through an indexer
// goes to.
TTypeDeclaration *BaseType(TCodeEntity *entity) {
  auto *type = FullDeclarationOf(EntityAs<TTypeDeclaration>(entity));
  // Alias chains are short; the bound stops a cycle of bad declarations.
  for (int step = 0; type && step < 32; ++step) {
    const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type);
    if (!alias || !alias->GetTypeReference())
      break;
    // An alias whose target does not resolve ends the walk, and the caller gets that alias itself,
    // not null.
    TTypeDeclaration *next = ResolvedTypeOf(alias->GetTypeReference()->GetChainEnd());
    if (!next)
      break;
    type = FullDeclarationOf(next);
  }
  return type;
}

TTypeDeclaration *DeclaredType(const TContainerDeclaration *declaration) {
  if (!declaration || !declaration->GetTypeReference())
    return nullptr;
  return BaseType(ResolvedTypeOf(declaration->GetTypeReference()->GetChainEnd()));
}

bool IsRecordType(const TTypeDeclaration *type) { return EntityAs<TRecordDeclaration>(type) != nullptr; }

bool IsStaticArrayType(const TTypeDeclaration *type) {
  const auto *array = EntityAs<TArrayTypeDeclaration>(type);
  // The dimension count alone separates the two kinds of array: a static array has at least one, a
  // dynamic array none.
  return array && EntityListCount(array->GetDimensions()) > 0;
}

bool IsDynamicArrayType(const TTypeDeclaration *type) {
  const auto *array = EntityAs<TArrayTypeDeclaration>(type);
  return array && EntityListCount(array->GetDimensions()) == 0;
}

bool IsSetType(const TTypeDeclaration *type) { return EntityAs<TSetTypeDeclaration>(type) != nullptr; }

namespace {

// The element type of a dynamic array or of a static array of one
// dimension.
TTypeDeclaration *TypedArrayElement(const TTypeDeclaration *type) {
  const auto *array = EntityAs<TArrayTypeDeclaration>(type);
  // Zero dimensions (dynamic) and one dimension pass; an array with two, such as array[0..3,
  // 0..3], has no single typed array to hold it and gives null.
  if (!array || EntityListCount(array->GetDimensions()) > 1)
    return nullptr;
  // Aliases of the element type are followed here, so callers can match the element by its
  // built-in name.
  return BaseType(array->GetElementType());
}

} // namespace

bool HasBooleanElements(const TTypeDeclaration *type) {
  TTypeDeclaration *element = TypedArrayElement(type);
  return element && TTypeChecker::IsBoolean(element);
}

std::string TypedArrayName(const TTypeDeclaration *type) {
  // A non-null element also proves that type is a non-null array, which is why type may be
  // dereferenced in the test below.
  TTypeDeclaration *element = TypedArrayElement(type);
  // The framework's array types are made by its run-time library.
  if (!element || type->IsExternal())
    return {};
  // Booleans are settled before the table, which has no row for them.
  if (TTypeChecker::IsBoolean(element))
    return "Uint8Array";
  const auto *primitive = EntityAs<TPrimitiveType>(element);
  if (!primitive)
    return {};
  static const struct {
    const char *Type, *Array;
  } Arrays[] = {{"byte", "Uint8Array"},    {"shortint", "Int8Array"},   {"word", "Uint16Array"},
                {"smallint", "Int16Array"}, {"integer", "Int32Array"},   {"longint", "Int32Array"},
                {"cardinal", "Uint32Array"}, {"longword", "Uint32Array"}, {"double", "Float64Array"}};
  // The table's names are in lower case and compared exactly, so the name is lowered first: an
  // array of LongWord finds "longword" and gives Uint32Array. An element type without a row, such
  // as Int64, falls through to the empty result.
  const std::string name = rtl::LowerCase(primitive->GetName());
  for (const auto &entry : Arrays)
    if (name == entry.Type)
      return entry.Array;
  return {};
}

bool IsMethodPointerType(const TTypeDeclaration *type) {
  const auto *procedural = EntityAs<TFunctionType>(type);
  return procedural && procedural->IsOfObject();
}

bool IsObjectType(const TTypeDeclaration *type) {
  const auto *object = EntityAs<TClassDeclaration>(type);
  return object && object->IsObjectType();
}

bool IsStructuredType(const TTypeDeclaration *type) {
  return IsRecordType(type) || IsStaticArrayType(type) || IsObjectType(type);
}

bool IsDeclaredInPlace(const TTypeDeclaration *type) {
  return type && EntityAs<TReference>(type->GetParent()) != nullptr;
}


bool IsStringPart(const model::TReference *part) {
  if (!part || !part->IsResolved())
    return false;
  // An alias of a string or character type counts as one too.
  const model::TCodeEntity *type = model::TTypeChecker::Unalias(part->GetPartType());
  return model::TTypeChecker::IsString(type) || model::TTypeChecker::IsChar(type);
}

bool IsFrameworkMember(const model::TDeclaration *declaration) {
  if (!declaration)
    return false;
  // A declaration outside any class has no owner, and then only its own External mark counts.
  const auto *owner = declaration->FindOwner<model::TClassDeclaration>();
  return declaration->IsExternal() || (owner && owner->IsExternal());
}

model::TProperty *ProgrammeDefaultProperty(const model::TReference *part) {
  const model::TReference *before = part ? part->GetPrevious() : nullptr;
  // An indexer straight after an indexed property supplies that property's index and reaches no
  // default property. In List.Items[3] the part before the bracket is Items, so the answer is
  // null; in List[3] it is List, and the default property is looked up.
  if (!part || !part->IsSymbolChar('[') || !before || before->IsIndexedProperty())
    return nullptr;
  auto *property = model::EntityAs<model::TProperty>(part->GetDefaultProperty());
  return property && !IsFrameworkMember(property) ? property : nullptr;
}

model::TProperty *WrittenDefaultProperty(const model::TReference *part) {
  if (model::TProperty *property = ProgrammeDefaultProperty(part))
    return property;
  // The call above also gives null for a framework property, so the same conditions are tested
  // again before that property is accepted. One without an owning class is refused along with
  // those of the script's own objects.
  const model::TReference *before = part ? part->GetPrevious() : nullptr;
  if (!part || !part->IsSymbolChar('[') || !before || before->IsIndexedProperty())
    return nullptr;
  auto *property = model::EntityAs<model::TProperty>(part->GetDefaultProperty());
  const auto *owner = property ? property->FindOwner<model::TClassDeclaration>() : nullptr;
  return owner && !owner->IsJObject() ? property : nullptr;
}

model::TReference *IndexedPropertyPart(model::TReference *last) {
  if (!last || !last->IsSymbolChar('['))
    return nullptr;
  model::TReference *before = last->GetPrevious();
  // The explicit property is tried first: List.Items[3] gives the Items part, whereas List[3]
  // gives the indexer itself.
  if (before && before->IsIndexedProperty())
    return before;
  return WrittenDefaultProperty(last) ? last : nullptr;
}

namespace {

bool PassedToOutParameter(const model::TCodeEntityList *references) {
  for (int32_t i = 0; i < model::EntityListCount(references); ++i) {
    const auto *reference = model::EntityAs<model::TReference>(references->GetItem(i));
    bool open = false;
    // The formal parameter is the one this reference is an argument for, if there is one. The call
    // requires open, but its value plays no part in the answer.
    const model::TFunctionParameter *formal = reference ? model::FormalParameterOf(reference, open) : nullptr;
    if (formal && formal->GetParameterMode() == model::TFunctionParameter::ModeOut)
      return true;
  }
  return false;
}

} // namespace

namespace {

// The answers of IsWrapped during one generation run on this thread: each
// declaration's references are looked through once, not once per use.
thread_local std::unordered_map<const model::TContainerDeclaration *, bool> *WrappedAnswers = nullptr;

// Declared ahead because IsWrapped calls it; the definition further down is in the same unnamed
// namespace and so is the same function.
bool ComputeWrapped(const model::TContainerDeclaration *declaration);

} // namespace

// FOuter takes the previous map before the body replaces it. A nested scope starts with an empty
// map and hides the outer answers until it ends.
TWrappedCacheScope::TWrappedCacheScope() : FOuter(WrappedAnswers) {
  FAnswers = std::make_unique<std::unordered_map<const model::TContainerDeclaration *, bool>>();
  WrappedAnswers = FAnswers.get();
}

// The body runs before FAnswers is destroyed, so the thread's pointer never refers to a freed map.
// This relies on scopes ending in reverse order of their creation, on the thread that made them.
TWrappedCacheScope::~TWrappedCacheScope() { WrappedAnswers = FOuter; }

bool IsWrapped(const model::TContainerDeclaration *declaration) {
  if (!declaration)
    return false;
  // Without a scope nothing is remembered, and each call looks at the references as they are now.
  if (!WrappedAnswers)
    return ComputeWrapped(declaration);
  const auto found = WrappedAnswers->find(declaration);
  if (found != WrappedAnswers->end())
    return found->second;
  // False answers are kept as well as true ones. A reference bound later in the same scope would
  // not change an answer already stored.
  const bool wrapped = ComputeWrapped(declaration);
  WrappedAnswers->emplace(declaration, wrapped);
  return wrapped;
}

namespace {

// The order of the tests matters, as the first that applies decides. A var parameter of a record
// type is refused before its aliasing is looked at, while a function header skips that first test
// and is wrapped when aliased, whatever its result type.
bool ComputeWrapped(const model::TContainerDeclaration *declaration) {
  // Records, static arrays and object-type instances are objects of the
  // script, passed by reference already and copied by their setters: a
  // wrapper would only hide the object from the callee.
  if (!declaration->Is<model::TFunctionHeader>() && IsStructuredType(DeclaredType(declaration)))
    return false;
  // Aliasing comes before the exclusions below, so it also wraps an external declaration or a
  // property.
  if (declaration->IsAliased())
    return true;
  if (declaration->Is<model::TFunctionHeader>() || declaration->Is<model::TProperty>() || declaration->IsExternal())
    return false;
  // An out parameter needs the wrapper even if nothing refers to it, because the callee hands its
  // value back through it.
  if (const auto *parameter = model::EntityAs<model::TFunctionParameter>(declaration);
      parameter && parameter->GetParameterMode() == model::TFunctionParameter::ModeOut)
    return true;
  if (const auto *field = model::EntityAs<model::TField>(declaration))
    if (const auto *owner = model::EntityAs<model::TClassDeclaration>(field->GetParent()); owner && owner->IsJObject())
      return false;
  // The references are kept in two lists, and one out argument in either is enough.
  return PassedToOutParameter(declaration->GetReferences()) ||
         PassedToOutParameter(declaration->GetExternalReferences());
}

} // namespace


std::string MethodMemberName(const model::TFunctionHeader *header) {
  const model::TFunctionHeader *primary = header->GetPrimaryHeader();
  // Virtuality is asked of the primary header, as the header given may be another one of the same
  // method. If no introducing declaration is found, the method's own name is used.
  if (primary->IsVirtualMethod())
    if (const model::TFunctionHeader *introducing = primary->GetIntroducingDeclaration())
      return JsIdentifier(introducing->GetTargetName(false, false));
  return JsIdentifier(header->GetTargetName(false, false));
}


std::string ExceptionVariableName(const model::TCodeEntity *declaration) {
  const auto *variable = model::EntityAs<model::TDeclaration>(declaration);
  if (!variable || !model::EntityAs<model::TOnException>(variable->GetParent()))
    return {};
  // A handler variable with sequence number 4 becomes $E4.
  return "$E" + std::to_string(variable->GetSequenceNumber());
}

model::TClassDeclaration *ParentClassOf(const model::TClassDeclaration *type) {
  if (!type)
    return nullptr;
  if (model::TClassDeclaration *parent = type->GetParentClass())
    return parent;
  // The root class has no parent to name, so it is recognised by its name, ignoring case, before
  // the programme is searched.
  if (rtl::SameText(type->GetName(), "TObject"))
    return nullptr;
  model::TProgramme *programme = model::ProgrammeOf(type);
  auto *root =
      programme ? model::EntityAs<model::TClassDeclaration>(programme->FindSystemDeclaration("TObject")) : nullptr;
  // A class is never returned as its own parent, so a loop that climbs from class to class comes
  // to an end.
  return root == type ? nullptr : root;
}

std::string JsValueMethodName(const TFunctionHeader *header) {
  TTypeDeclaration *owner = ValueMethodOwner(header);
  const std::string type = owner ? JsIdentifier(owner->GetTargetName(false, false)) : std::string();
  // Where both names pass through unchanged, method Offset of record TPoint becomes
  // __TPoint_Offset, and ___TPoint_Offset as a class method.
  return std::string(header->IsClassMethod() ? "___" : "__") + type + "_" +
         JsIdentifier(header->GetTargetName(false, false));
}

TIntegerStore IntegerStoreOf(const TCodeEntity *type) {
  // BaseType only reads the declarations it follows.
  const auto *primitive = EntityAs<TPrimitiveType>(BaseType(const_cast<TCodeEntity *>(type)));
  if (!primitive || !TTypeChecker::IsInteger(primitive))
    return {};
  // Each cut is script text appended to a number, and it wraps the value into the range beside it.
  // For a byte, 300&255 gives 44; for a smallint, 40000<<16>>16 gives -25536, since the shift back
  // right repeats the sign bit; for a cardinal, -1>>>0 gives 4294967295.
  static const struct {
    const char *Name, *Cut;
    int64_t Low, High;
  } Stores[] = {{"integer", "|0", -2147483648LL, 2147483647},  {"longint", "|0", -2147483648LL, 2147483647},
                {"cardinal", ">>>0", 0, 4294967295LL},        {"longword", ">>>0", 0, 4294967295LL},
                {"word", "&65535", 0, 65535},                 {"byte", "&255", 0, 255},
                {"smallint", "<<16>>16", -32768, 32767},      {"shortint", "<<24>>24", -128, 127}};
  // An integer type without a row returns an empty cut with the range 0 to 0, so the cut must be
  // tested before the range is used.
  const std::string name = rtl::LowerCase(primitive->GetName());
  for (const auto &store : Stores)
    if (name == store.Name)
      return {store.Cut, store.Low, store.High};
  return {};
}

} // namespace bravel::compiler::codegen
