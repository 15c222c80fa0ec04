// Type questions the JavaScript writers ask of the code model.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace bravel::compiler::model {
class TCodeEntity;
class TClassDeclaration;
class TContainerDeclaration;
class TDeclaration;
class TProperty;
class TFunctionHeader;
class TTypeDeclaration;
class TReference;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

// A type with aliases followed and forward declarations replaced; nil for
// nil.
model::TTypeDeclaration *BaseType(model::TCodeEntity *type);
// The type of a variable, field, parameter, constant or result.
model::TTypeDeclaration *DeclaredType(const model::TContainerDeclaration *declaration);
// What the writers tell apart.
bool IsRecordType(const model::TTypeDeclaration *type);
bool IsStaticArrayType(const model::TTypeDeclaration *type);
bool IsDynamicArrayType(const model::TTypeDeclaration *type);
bool IsSetType(const model::TTypeDeclaration *type);
// A set held as bits: element e is bit e - Low, of one 32-bit integer for
// at most 32 elements, else of an array of such integers (bit k in word
// k >> 5), never changed once made. Chars: the elements are characters
// (one-character strings in the script).
struct TBitSetShape {
  int64_t Low = 0;
  int32_t Size = 0;
  bool Chars = false;
  bool operator==(const TBitSetShape &other) const = default;
  bool Words() const { return Size > 32; }
  int32_t WordCount() const { return (Size + 31) / 32; }
};
// The shape of a set type (or a set constructor's type) whose elements
// number at most 256 and whose element type is the programme's own or a
// built-in one: an enumeration, a range whose bounds are constants, Char,
// Byte. Nullopt for any other set (a framework set type among them), which
// the script holds as an object keyed by element.
std::optional<TBitSetShape> BitSetShape(model::TCodeEntity *type);
// The script's typed array a dynamic array, or a static array of one
// dimension, of the type is held in (its elements are Booleans, held as 0
// and 1, or integers of up to 32 bits or doubles, held as they are):
// "Uint8Array", "Int32Array", "Float64Array"...; empty for any other type,
// whose arrays are the script's own.
std::string TypedArrayName(const model::TTypeDeclaration *type);
// How a value is stored into an integer type of 32 bits or less: the text
// that cuts a script number to the type's bits ("|0", "&255", ...) and the
// type's range; an empty cut for any other type (64-bit integers among
// them).
struct TIntegerStore {
  std::string Cut;
  int64_t Low = 0;
  int64_t High = 0;
};
TIntegerStore IntegerStoreOf(const model::TCodeEntity *type);
// The elements of the array type (dynamic, or static of one dimension) are
// Booleans.
bool HasBooleanElements(const model::TTypeDeclaration *type);
// The empty set of a shape: "0", or an array of zero words.
std::string EmptyBitSet(const TBitSetShape &shape);
// The value of a constant ordinal expression (a number, a character, an
// enumeration value, a named constant of one, with a sign); nullopt when
// it is not one. Character sets chars.
std::optional<int64_t> OrdinalConstant(model::TCodeEntity *expression, bool *chars = nullptr);
bool IsMethodPointerType(const model::TTypeDeclaration *type);
bool IsObjectType(const model::TTypeDeclaration *type);
// Records, static arrays and "object" classes are copied by value.
bool IsStructuredType(const model::TTypeDeclaration *type);
// The type is declared in place by the reference that owns it.
bool IsDeclaredInPlace(const model::TTypeDeclaration *type);

// The part (a whole chain up to it) is of a string or character type.
bool IsStringPart(const model::TReference *part);
// A member of a class of the framework (or the declaration is External
// itself): the run-time library implements it under its own name.
bool IsFrameworkMember(const model::TDeclaration *declaration);
// The default property of a class of the programme that the indexer part
// reaches (through the class of the part before it); nil for a framework
// class's, whose items are the list's own members, and for other parts.
model::TProperty *ProgrammeDefaultProperty(const model::TReference *part);
// The default property an indexer part writes through: a programme
// class's, or a framework class's (its items are read as members, but
// written through the property, whose writer checks the index and may
// free what it replaces); nil for the script's own objects, whose default
// property is their indexing, and for other parts.
model::TProperty *WrittenDefaultProperty(const model::TReference *part);
// The part of a chain ending in an indexer that names the indexed property
// written through it: the property part before the indexer, or the indexer
// itself for a default property; nil for other chains.
model::TReference *IndexedPropertyPart(model::TReference *last);
// The last part of a chain that is the whole argument of a var or out
// parameter: the wrapper itself is passed.
bool PassedToVarParameter(const model::TReference *part);
// Generated code keeps the declaration in a wrapper: the model's aliasing
// (var parameters, arguments of var parameters, addresses taken), and the
// same for out parameters and the arguments passed to them; never for a
// record, static array or object type, whose values are script objects.
bool IsWrapped(const model::TContainerDeclaration *declaration);
// While one lives, IsWrapped keeps its answers on this thread: a generation
// run, during which references are not bound again, opens one so that each
// declaration's references are looked through once.
class TWrappedCacheScope {
public:
  TWrappedCacheScope();
  ~TWrappedCacheScope();
  TWrappedCacheScope(const TWrappedCacheScope &) = delete;
  TWrappedCacheScope &operator=(const TWrappedCacheScope &) = delete;

private:
  std::unordered_map<const model::TContainerDeclaration *, bool> *FOuter;
  std::unique_ptr<std::unordered_map<const model::TContainerDeclaration *, bool>> FAnswers;
};
// The prototype member of a method: a virtual method and every override of
// it share the name of the method that introduces it, in both naming
// variants.
std::string MethodMemberName(const model::TFunctionHeader *header);
// The class a class derives from: its parent, else the System unit's root
// class (every class without a named parent descends from it); nil for the
// root class and for nil.
model::TClassDeclaration *ParentClassOf(const model::TClassDeclaration *type);
// The variable an "on" handler declares gets a name of its own: compact
// names number it like the routine's locals, and a script variable is
// shared by the whole function. Empty for any other declaration.
std::string ExceptionVariableName(const model::TCodeEntity *declaration);

// The receiver parameter of a value-type method's routine.
inline constexpr std::string_view ValueSelfName = "__self";
// The routine a method of a record or another value type becomes:
// "__" + type + "_" + method, "___" for a class method.
std::string JsValueMethodName(const model::TFunctionHeader *header);
} // namespace bravel::compiler::codegen
