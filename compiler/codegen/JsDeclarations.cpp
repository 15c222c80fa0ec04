// JavaScript for declarations: type support functions, classes, variables
// and constants.
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/JsTypes.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// The written name of a type; a type declared in place carries its number,
// so that two anonymous types of a unit never share their helpers.
std::string TypeName(const TTypeDeclaration *type, bool obfuscated) {
  std::string name = JsIdentifier(type->GetTargetName(false, false));
  if (IsDeclaredInPlace(type) && !obfuscated)
    name += std::to_string(type->GetShortNameNumber());
  return name;
}

// The kinds whose start value is built by a generated function. InitialiserCall writes a call for
// these and a literal, or nothing, for the rest, so a kind added here also needs a function under
// the name that InitialiserName returns.
bool OwnsInitialiser(const TTypeDeclaration *type) {
  return IsMethodPointerType(type) || IsRecordType(type) || IsStaticArrayType(type) || IsDynamicArrayType(type);
}

} // namespace

// Callers and the Write...Support methods meet only through the text of the name. The record and
// array writers build the same prefix plus TypeName themselves, so a change to the scheme has to
// be made in both places or the script calls a function that does not exist.
std::string TJScriptCodeGenerator::InitialiserName(TTypeDeclaration *type) const {
  if (IsMethodPointerType(type))
    return Name(TJsName::IMthod);
  if (OwnsInitialiser(type))
    return Name(TJsName::InitPrefix) + TypeName(type, FObfuscated);
  return Name(TJsName::InitPrefix) + Name(TJsName::DataSuffix);
}

// Sets and method pointers each have one setter for all their types, records and arrays have one
// per type, and whatever is left shares the setter with the data suffix.
std::string TJScriptCodeGenerator::SetterName(TTypeDeclaration *type) const {
  if (IsSetType(type))
    return Name(TJsName::SSet);
  if (IsMethodPointerType(type))
    return Name(TJsName::SMthod);
  if (IsRecordType(type) || IsStaticArrayType(type) || IsDynamicArrayType(type))
    return Name(TJsName::SetterPrefix) + TypeName(type, FObfuscated);
  return Name(TJsName::SetterPrefix) + Name(TJsName::DataSuffix);
}

// Returns the text that follows a variable or member name, including its "=", or an empty string
// when nothing need be written. A record gives "=InitT(false)", or "=InitT(true,src)" when wrapped
// with a source. A wrapped simple value gives an object literal with one value member, and an
// unwrapped one gives "=" and its default if valueAsked is set. The source text is used only in
// the first two forms.
std::string TJScriptCodeGenerator::InitialiserCall(TTypeDeclaration *type, bool wrapped, bool valueAsked,
                                                   const std::string &source) const {
  // Booleans are declared as an enumeration but start as false.
  const std::string defaultText = !type                         ? std::string("null")
                                  : TTypeChecker::IsBoolean(type) ? std::string("false")
                                  : BitSetShape(type)             ? EmptyBitSet(*BitSetShape(type))
                                                                  : type->GetScriptDefault();
  // Tested before wrapped, because these functions build the wrapper themselves when their first
  // argument is true. A literal wrapper here would leave out the fields or elements.
  if (type && OwnsInitialiser(type))
    return "=" + InitialiserName(type) + "(" + (wrapped ? "true" : "false") + (source.empty() ? "" : "," + source) +
           ")";
  if (wrapped)
    return "={" + Name(TJsName::WrapperValue) + ":" + (source.empty() ? defaultText : source) + "}";
  if (valueAsked)
    return "=" + defaultText;
  return {};
}

// Ends a helper according to where its type is declared: inside a function body a line break is
// enough, while elsewhere, or with no type, the helper is closed as a routine of its own.
void TJScriptCodeGenerator::EndRule(TTypeDeclaration *type) {
  if (type && type->FindOwner<TFunctionBody>())
    NewLine();
  else
    EndOfRoutine(false);
}

// Picks the writer for a type's helpers. Nothing is written for a type that is not marked as used.
// The writers guard against repeats through Generated and MarkGenerated, which lets several
// holders of one type ask for it.
void TJScriptCodeGenerator::WriteTypeSupport(const std::string &indent, TTypeDeclaration *type) {
  if (!type || type->GetUsage() != TDeclaration::Used)
    return;
  auto *asClass = EntityAs<TClassDeclaration>(type);
  // An external type is normally left alone. An external JObject class still goes on, since
  // WriteClassSupport gives it a creation function that returns a built-in script object.
  if (type->IsExternal() && !(asClass && asClass->IsJObject()))
    return;
  if (IsSetType(type)) {
    WriteSetLibrary();
    return;
  }
  if (IsMethodPointerType(type)) {
    WriteMethodPointerSupport(indent);
    return;
  }
  if (IsRecordType(type)) {
    WriteRecordSupport(indent, type);
    return;
  }
  if (IsStaticArrayType(type)) {
    WriteStaticArraySupport(indent, type);
    return;
  }
  if (IsDynamicArrayType(type)) {
    WriteDynamicArraySupport(indent, type);
    return;
  }
  if (asClass) {
    WriteClassSupport(indent, asClass);
    return;
  }
  WriteSharedInitialiser(indent, type, "null", false);
}

// Writes the initialiser whose name carries no type, so one function serves many types and later
// calls stop at the guard. In the script, w asks for a wrapper and d is an optional start value.
// The classVariant flag changes only the layout of the text and the way the routine is ended.
void TJScriptCodeGenerator::WriteSharedInitialiser(const std::string &indent, TTypeDeclaration *type,
                                                   const std::string &defaultText, bool classVariant) {
  const std::string name = Name(TJsName::InitPrefix) + Name(TJsName::DataSuffix);
  if (Generated(name))
    return;
  MarkGenerated(name);
  const std::string dotV = "." + Name(TJsName::WrapperValue);
  Line(indent, 0, "function " + name + "(w,d){");
  Line(indent, 1, "if(w){");
  Line(indent, 2, "var p=" + Name(TJsName::AddWrapper) + "(" + defaultText + ");");
  Line(indent, 2, classVariant ? "if(d != void(0)){" : "if(d!= void(0)){");
  Line(indent, 3, "p" + dotV + "=d");
  Line(indent, 2, "}");
  Line(indent, classVariant ? 3 : 2, "return p");
  Line(indent, 1, classVariant ? "} else {" : "}else{");
  // The loose comparison with void(0) is also false for null, so a null d is treated like a
  // missing one and the default is returned.
  Line(indent, 2, "if(d!=void(0)){");
  Line(indent, 3, "return d");
  Line(indent, 2, "}else{");
  Line(indent, 3, "return " + defaultText);
  Line(indent, 2, "}");
  Line(indent, 1, "}");
  Write(Indent(indent, 0) + "}");
  if (classVariant) {
    NewLine();
    EndOfRoutine(false);
  } else {
    EndRule(type);
  }
}

// A method pointer is a script object with two members, the object and the method name. One
// function creates it, with null and an empty string, and the other copies both members. Their
// names are fixed because all method pointer types have this same shape.
void TJScriptCodeGenerator::WriteMethodPointerSupport(const std::string &indent) {
  const std::string o = Name(TJsName::MethodObject), m = Name(TJsName::MethodName);
  const std::string dotV = "." + Name(TJsName::WrapperValue);
  if (!Generated(Name(TJsName::IMthod))) {
    MarkGenerated(Name(TJsName::IMthod));
    Line(indent, 0, "function " + Name(TJsName::IMthod) + "(w,d){");
    Line(indent, 1, "if(w){");
    Line(indent, 2, "var p=" + Name(TJsName::AddWrapper) + "(null);");
    Line(indent, 2, "p" + dotV + "=" + "{};");
    Line(indent, 2, "p" + dotV + "." + o + "=null;");
    Line(indent, 2, "p" + dotV + "." + m + "=\"\";");
    Line(indent, 1, "}else{");
    Line(indent, 2, "var p={};");
    Line(indent, 2, "p." + o + "=null;");
    Line(indent, 2, "p." + m + "=\"\";");
    Line(indent, 1, "}");
    Line(indent, 1, "if(d != void(0)){");
    // p may be a wrapper or the bare object at this point. The setter passes it through GetVal
    // first, so one call serves both forms.
    Line(indent, 2, Name(TJsName::SMthod) + "(d,p);");
    Line(indent, 1, "}");
    Line(indent, 1, "return p");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  if (!Generated(Name(TJsName::SMthod))) {
    MarkGenerated(Name(TJsName::SMthod));
    Line(indent, 0, "function " + Name(TJsName::SMthod) + "(d,p){");
    Line(indent, 1, "p=" + Name(TJsName::GetVal) + "(p);");
    // The members are copied into the object p already has. Assigning d itself would leave both
    // variables sharing one object, and a later change to one would show in the other.
    Line(indent, 1, "p." + o + "=d." + o + ";");
    Line(indent, 1, "p." + m + "=d." + m + ";");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
}

// Gathers the fields of the whole record, writes helpers for field types declared in place, then
// writes an initialiser that creates every field and a setter that copies them one by one. Both
// loops use the same list, so a field cannot be created and then missed in a copy.
void TJScriptCodeGenerator::WriteRecordSupport(const std::string &indent, TTypeDeclaration *record) {
  auto *declaration = static_cast<TRecordDeclaration *>(record);
  // Every field: those of the top section, a case part's named selector
  // and the fields of each variant. Variants are members of their own in
  // the script; they do not share storage as they do on the server side.
  std::vector<TRecordField *> list;
  // A stack replaces recursion over nested variants. The first entry is the top section; a section
  // without fields may be null and is skipped.
  std::vector<const TRecordFieldSection *> sections{declaration->GetFieldSection()};
  while (!sections.empty()) {
    const TRecordFieldSection *section = sections.back();
    sections.pop_back();
    if (!section)
      continue;
    const TNamedEntityList *fields = section->GetFields();
    for (int32_t i = 0; i < EntityListCount(fields); ++i)
      if (auto *field = EntityAs<TRecordField>(fields->GetItem(i)))
        list.push_back(field);
    // A selector without a name, as in "case Integer of", holds no value that a program could
    // read, so it gets no member.
    if (TRecordField *selector = section->GetSelectorField(); selector && !selector->GetName().empty())
      list.push_back(selector);
    const TCodeEntityList *variants = section->GetVariants();
    // Pushed from last to first, because the stack hands back the latest entry first. Variants A,
    // B, C go in as C, B, A and come out as A, B, C, with anything nested in A handled before B.
    for (int32_t i = EntityListCount(variants) - 1; i >= 0; --i)
      if (auto *variant = EntityAs<TRecordVariant>(variants->GetItem(i)))
        sections.push_back(variant->GetFieldSection());
  }
  // These helpers must be out before the record's own function begins. Written any later, their
  // text would land inside the body that is being emitted.
  for (TRecordField *field : list)
    if (TTypeDeclaration *type = DeclaredType(field); type && IsDeclaredInPlace(type))
      WriteTypeSupport(indent, type);
  const std::string r = TypeName(record, FObfuscated);
  const std::string init = Name(TJsName::InitPrefix) + r, setter = Name(TJsName::SetterPrefix) + r;
  const std::string dotV = "." + Name(TJsName::WrapperValue);
  if (!Generated(init)) {
    MarkGenerated(init);
    Line(indent, 0, "function " + init + "(w,d){");
    Line(indent, 1, "if(w){");
    Line(indent, 2, "var p=" + Name(TJsName::AddWrapper) + "(new Object());");
    // q is the object that carries the fields and p is what the function returns. They differ only
    // when wrapped, so the field lines below can be the same for both cases.
    Line(indent, 2, "var q=p" + dotV + ";");
    Line(indent, 1, "} else {");
    Line(indent, 2, "var p={};");
    Line(indent, 2, "var q=p;");
    Line(indent, 1, "}");
    // A record's fields are read and written as they are (never through a
    // wrapper), also when one is passed to a var parameter.
    for (TRecordField *field : list)
      Line(indent, 1,
           "q." + JsIdentifier(field->GetTargetName(false, false)) + InitialiserCall(DeclaredType(field), false, true) +
               ";");
    Line(indent, 1, "if(d != void(0)){");
    Line(indent, 2, setter + "(d,p);");
    Line(indent, 1, "}");
    Line(indent, 1, "return p");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  if (!Generated(setter)) {
    MarkGenerated(setter);
    Line(indent, 0, "function " + setter + "(d,p){");
    Line(indent, 1, "p=" + Name(TJsName::GetVal) + "(p);");
    for (TRecordField *field : list) {
      const std::string f = JsIdentifier(field->GetTargetName(false, false));
      TTypeDeclaration *type = DeclaredType(field);
      // A structured field is copied by its own setter into the object p already holds, which
      // keeps the two records independent at each level. A set kept as bits is not an object to be
      // copied and takes the last branch with the simple values.
      if (IsStructuredType(type))
        Line(indent, 1, SetterName(type) + "(" + Name(TJsName::GetVal) + "(d." + f + "),p." + f + ");");
      else if (IsSetType(type) && !BitSetShape(type))
        // A set object is copied: Include and Exclude change it in place.
        Line(indent, 1, "p." + f + "=" + Name(TJsName::DSet) + "(false,d." + f + ");");
      else
        Line(indent, 1,
             "p." + f + "=" + Name(TJsName::SetVal) + "(p." + f + "," + Name(TJsName::GetVal) + "(d." + f + "));");
    }
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
}

// Returns script text for the number of elements in one dimension. An enumeration gives its count
// of values, and 1..10 gives "(10-(1)+1)", which is 10. A dimension of no known kind gives "0".
std::string TJScriptCodeGenerator::ArrayLength(TCodeEntity *dimension) {
  TCodeEntity *type = dimension;
  if (auto *reference = EntityAs<TReference>(dimension))
    type = reference->IsResolved() ? reference->GetDeclaration() : nullptr;
  type = BaseType(type);
  if (const auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(type))
    return std::to_string(EntityListCount(enumeration->GetValues()));
  // The brackets around the low bound matter when it is negative: -5..5 becomes "(5-(-5)+1)",
  // which is 11, while "5--5" would not parse as a subtraction.
  if (const auto *range = EntityAs<TSubRangeType>(type))
    return "(" + ExpressionText(range->GetHighBound()) + "-(" + ExpressionText(range->GetLowBound()) + ")+1)";
  if (TTypeChecker::IsBoolean(type))
    return "2";
  return "0";
}

// The generated arrays are indexed from 0 whatever bounds were declared, so the low bound has to
// be available as text of its own. Only a subrange can start elsewhere; everything else gives "0".
std::string TJScriptCodeGenerator::ArrayLowBound(TCodeEntity *dimension) {
  TCodeEntity *type = dimension;
  if (auto *reference = EntityAs<TReference>(dimension))
    type = reference->IsResolved() ? reference->GetDeclaration() : nullptr;
  type = BaseType(type);
  if (const auto *range = EntityAs<TSubRangeType>(type))
    return ExpressionText(range->GetLowBound());
  return "0";
}

// Writes one numbered creator and one numbered setter per dimension, then an unnumbered pair that
// deals with wrappers and calls level 0. For an array [1..3, 0..1], level 0 makes 3 entries and
// fills each from level 1, which makes 2 elements with the element type's default.
void TJScriptCodeGenerator::WriteStaticArraySupport(const std::string &indent, TTypeDeclaration *array) {
  auto *declaration = static_cast<TArrayTypeDeclaration *>(array);
  TTypeDeclaration *element = BaseType(declaration->GetElementType());
  if (element && IsDeclaredInPlace(element))
    WriteTypeSupport(indent, element);
  const std::string t = TypeName(array, FObfuscated);
  const std::string init = Name(TJsName::InitPrefix) + t, setter = Name(TJsName::SetterPrefix) + t;
  // This one test also covers the numbered functions, which are not marked separately.
  if (Generated(init))
    return;
  const TCodeEntityList *dimensions = declaration->GetDimensions();
  const int32_t count = EntityListCount(dimensions);
  const std::string typed = TypedArrayName(array);
  for (int32_t k = 0; k < count; ++k) {
    const std::string length = ArrayLength(dimensions->Item<TCodeEntity>(k));
    Line(indent, 0, "function " + init + std::to_string(k) + "(){");
    if (!typed.empty()) {
      // Zeroed as made.
      Line(indent, 1, "return new " + typed + "(" + length + ")");
      Write(Indent(indent, 0) + "}");
      EndOfRoutine(false);
      continue;
    }
    Line(indent, 1, "var p=new Array(" + length + ");");
    // Each level uses the same counter name. As var makes it local to the call, the loop of an
    // inner level does not disturb the one that called it.
    Line(indent, 1, "for(var $I=0;$I<" + length + ";$I++){");
    // Elements start with their type's default, as Pascal's static arrays
    // start zeroed.
    if (k + 1 == count)
      Line(indent, 2, "p[$I]" + InitialiserCall(element, false, true) + ";");
    else
      Line(indent, 2, "p[$I]=" + init + std::to_string(k + 1) + "(false);");
    Line(indent, 1, "}");
    Line(indent, 1, "return p");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  // The setters walk down in the same way and fill the arrays p already has. Only the last level
  // touches elements: structured ones go through their own setter, so that they are copied and not
  // shared.
  for (int32_t k = 0; k < count; ++k) {
    const std::string length = ArrayLength(dimensions->Item<TCodeEntity>(k));
    Line(indent, 0, "function " + setter + std::to_string(k) + "(d,p){");
    Line(indent, 1, "for(var $I=0;$I<" + length + ";$I++){");
    if (k + 1 < count)
      Line(indent, 2, setter + std::to_string(k + 1) + "(" + Name(TJsName::GetVal) + "(d[$I]),p[$I])");
    else if (IsStructuredType(element))
      Line(indent, 2, SetterName(element) + "(d[$I],p[$I]);");
    else
      Line(indent, 2, "p[$I]=" + Name(TJsName::SetVal) + "(p[$I],d[$I]);");
    Line(indent, 1, "}");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  MarkGenerated(init);
  const std::string dotV = "." + Name(TJsName::WrapperValue);
  Line(indent, 0, "function " + init + "(w,d){");
  Line(indent, 1, "if(w){");
  Line(indent, 2, "var p={};");
  Line(indent, 2, "p" + dotV + "=" + init + "0();");
  Line(indent, 1, "}else{");
  Line(indent, 2, "var p=" + init + "0();");
  Line(indent, 1, "}");
  Line(indent, 1, "if(d != void(0)){");
  Line(indent, 2, setter + "(d,p);");
  Line(indent, 1, "}");
  Line(indent, 1, "return p");
  Write(Indent(indent, 0) + "}");
  EndOfRoutine(false);
  if (!Generated(setter)) {
    MarkGenerated(setter);
    Line(indent, 0, "function " + setter + "(d,p){");
    Line(indent, 1, "p=" + Name(TJsName::GetVal) + "(p);");
    // Both sides are unwrapped here, once, so the level functions can index d and p directly.
    Line(indent, 1, setter + "0(" + Name(TJsName::GetVal) + "(d),p)");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
}

// Writes one of two initialisers, for a typed array or a plain one, and then a setter that copies
// the elements. The plain initialiser calls that setter when it is given a value; the typed one
// copies through the array's constructor.
void TJScriptCodeGenerator::WriteDynamicArraySupport(const std::string &indent, TTypeDeclaration *array) {
  const std::string t = TypeName(array, FObfuscated);
  const std::string init = Name(TJsName::InitPrefix) + t, setter = Name(TJsName::SetterPrefix) + t;
  const std::string dotV = "." + Name(TJsName::WrapperValue);
  // A typed array: a copy of the value given, else empty; SetLength makes
  // a new one.
  if (const std::string typed = TypedArrayName(array); !typed.empty() && !Generated(init)) {
    MarkGenerated(init);
    Line(indent, 0, "function " + init + "(w,d){");
    // There are two tests because d can be missing, or can be present and hold null. Either way
    // the result has length 0; passing a script array to the typed constructor copies its
    // elements.
    Line(indent, 1, "var a=(d != void(0)&&" + Name(TJsName::GetVal) + "(d)!=null)?new " + typed + "(" +
                        Name(TJsName::GetVal) + "(d)):new " + typed + "(0);");
    Line(indent, 1, "if(w){");
    Line(indent, 2, "var p={};");
    Line(indent, 2, "p" + dotV + "=a;");
    Line(indent, 2, "return p");
    Line(indent, 1, "}");
    Line(indent, 1, "return a");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  // Skipped for a typed array, since the block above has just marked the same name.
  if (!Generated(init)) {
    MarkGenerated(init);
    Line(indent, 0, "function " + init + "(w,d){");
    Line(indent, 1, "if(w){");
    Line(indent, 2, "var p={};");
    Line(indent, 2, "p" + dotV + "=new Array();");
    Line(indent, 1, "} else {");
    Line(indent, 2, "var p=new Array();");
    Line(indent, 1, "}");
    Line(indent, 1, "if(d != void(0)){");
    Line(indent, 2, setter + "(d,p);");
    Line(indent, 1, "}");
    Line(indent, 1, "return p");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  if (!Generated(setter)) {
    MarkGenerated(setter);
    Line(indent, 0, "function " + setter + "(d,p){");
    Line(indent, 1, "p=" + Name(TJsName::GetVal) + "(p);");
    Line(indent, 1, "d=" + Name(TJsName::GetVal) + "(d);");
    // p is resized and filled in place, so whoever holds that array sees the new contents.
    // Elements are assigned as they are: an element that is itself an object ends up shared by
    // both arrays.
    Line(indent, 1, "setlength(p,d.length);");
    Line(indent, 1, "for(var i=0;i<d.length;i++){");
    Line(indent, 2, "p[i]=d[i]");
    Line(indent, 1, "}");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
}


// A JObject class gets just a creation function that returns a plain or built-in object. Any other
// class that is not external gets three functions: an empty constructor, a registration that
// builds the prototype once, and a creation function that adds the fields. The shared initialiser
// follows for both kinds.
void TJScriptCodeGenerator::WriteClassSupport(const std::string &indent, TClassDeclaration *type) {
  const std::string c = JsIdentifier(type->GetTargetName(false, false));
  const std::string create = Name(TJsName::CreatePrefix);
  const TNamedEntityList *fields = type->GetFields();
  if (type->IsJObject()) {
    Line(indent, 0, "function " + create + c + "(p){");
    if (type->IsExternal()) {
      std::string builtIn = "Object";
      // The chain starts with the class itself, so a class that is in the table takes its own
      // entry before one of an ancestor. Without a match the result stays "Object".
      std::vector<const TClassDeclaration *> chain{type};
      type->CollectAncestors(chain);
      static const char *const Names[][2] = {{"TJObject", "Object"}, {"TArray", "Array"},       {"TBoolean", "Boolean"},
                                             {"TJDate", "Date"},     {"TError", "Error"},       {"TFunction", "Function"},
                                             {"TNumber", "Number"},  {"TRegExp", "RegExp"},     {"TString", "String"}};
      bool found = false;
      for (const TClassDeclaration *candidate : chain) {
        for (const auto &entry : Names)
          if (rtl::SameText(candidate->GetName(), entry[0])) {
            builtIn = entry[1];
            found = true;
            break;
          }
        // The inner break leaves only the table loop. Without this one an ancestor could replace
        // the match already found.
        if (found)
          break;
      }
      Line(indent, 1, "return new " + builtIn + "();");
    } else {
      std::string members;
      for (int32_t i = 0; i < EntityListCount(fields); ++i) {
        auto *field = EntityAs<TField>(fields->GetItem(i));
        if (!field || field->GetUsage() != TDeclaration::Used)
          continue;
        TTypeDeclaration *fieldType = DeclaredType(field);
        // Fields become plain members of the literal, with neither wrapper nor initialiser call,
        // unlike the fields of an ordinary class further down.
        members += (members.empty() ? "" : ",") + JsIdentifier(field->GetTargetName(false, false)) + ":" +
                   (!fieldType                ? std::string("null")
                    : BitSetShape(fieldType) ? EmptyBitSet(*BitSetShape(fieldType))
                                             : fieldType->GetScriptDefault());
      }
      Line(indent, 1, "return {" + members + "};");
    }
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  } else if (!type->IsExternal()) {
    TClassDeclaration *parent = ParentClassOf(type);
    const std::string p = parent ? JsIdentifier(parent->GetTargetName(false, false)) : std::string();
    // The constructor stays empty because registration also calls it to make the prototype of a
    // descendant. Fields are added by the creation function, so none end up on a prototype shared
    // by all instances.
    Line(indent, 0, "function " + c + "(){}");
    Line(indent, 0, "function " + Name(TJsName::RegisterPrefix) + c + "(){");
    Line(indent, 1, "if(" + Name(TJsName::IsRegisteredPrefix) + c + ")return;");
    if (parent) {
      // The parent has to be registered first: "new" takes the prototype the parent has at that
      // moment, and an object made earlier would miss the parent's methods.
      Line(indent, 1, Name(TJsName::RegisterPrefix) + p + "();");
      Line(indent, 1, "var p=new " + p + "();");
    } else {
      Write(Indent(indent, 1) + "var p={};");
    }
    Line(indent, 1, "p." + Name(TJsName::ClassNameMember) + "=\"" + c + "\";");
    // The name as declared, which ClassName answers whatever the written
    // name is.
    Line(indent, 1, "p.zn=" + JsDoubleQuoted(type->GetName()) + ";");
    Line(indent, 1, "p." + Name(TJsName::ClassFunctionMember) + "=" + c + ";");
    Line(indent, 1, "p." + Name(TJsName::ParentClass) + "=" + (parent ? p : std::string("null")) + ";");
    const TNamedEntityList *methods = type->GetMethods();
    // Writes one prototype entry, pointing a member at the function that holds the method's body.
    // A descendant's entry with the same member name hides the inherited one, which is how an
    // override takes effect.
    auto entry = [&](TFunctionHeader *header) {
      // Abstract methods and those without a body have no function to
      // point at.
      if (!header || header->GetUsage() != TDeclaration::Used || (header->GetDirectives() & fdExternal) ||
          (header->GetDirectives() & fdAbstract) || !header->HasBody())
        return;
      std::string text = "p.";
      // A destructor is also stored under a fixed member, giving "p.D=p.Name=...", so it can be
      // reached without knowing its declared name.
      if (header->GetFunctionKind() == TFunctionKind::Destructor)
        text += Name(TJsName::DestructorMember) + "=p.";
      Line(indent, 1,
           text + MethodMemberName(header) + "=" + c + Name(TJsName::Separator) + JsIdentifier(header->GetTargetName(false, false)) +
               ";");
    };
    for (int32_t i = 0; i < EntityListCount(methods); ++i) {
      auto *header = EntityAs<TFunctionHeader>(methods->GetItem(i));
      if (!header)
        continue;
      // Overloads are entered before the header itself. Should two of them share a member name,
      // the header's assignment runs last and stands.
      if (TCodeEntityList *overloads = header->GetOverloads())
        for (int32_t k = 0; k < overloads->GetCount(); ++k)
          entry(EntityAs<TFunctionHeader>(overloads->GetItem(k)));
      entry(header);
    }
    Line(indent, 1, c + ".prototype=p;");
    Line(indent, 1, Name(TJsName::IsRegisteredPrefix) + c + "=true;");
    Line(indent, 0, "}");
    Line(indent, 0, "function " + create + c + "(p){");
    // Must come before the "new" on the next line, since an object keeps the prototype that was
    // set when it was made.
    Line(indent, 1, Name(TJsName::RegisterPrefix) + c + "();");
    // With no argument the function makes the object; a descendant passes its own. For B derived
    // from A, creating B makes a B, hands it to A's creation function, which skips the "new" and
    // adds A's fields, and then adds B's fields. Declaring p again with var does not clear the
    // parameter.
    Line(indent, 1, "if(p==void(0))var p=new " + c + "();");
    if (parent)
      Line(indent, 1, "p=" + create + p + "(p);");
    // Set again after the parent's creation function, which has written the parent's name into the
    // same object.
    Line(indent, 1, "p." + Name(TJsName::ClassNameMember) + "=\"" + c + "\";");
    for (int32_t i = 0; i < EntityListCount(fields); ++i) {
      auto *field = EntityAs<TField>(fields->GetItem(i));
      if (!field || field->GetUsage() != TDeclaration::Used)
        continue;
      TTypeDeclaration *fieldType = DeclaredType(field);
      if (fieldType && IsDeclaredInPlace(fieldType))
        WriteTypeSupport(Indent(indent, 1), fieldType);
      Line(indent, 1,
           "p." + JsIdentifier(field->GetTargetName(false, false)) + InitialiserCall(fieldType, IsWrapped(field), true) + ";");
    }
    Line(indent, 1, "return p");
    Write(Indent(indent, 0) + "}");
    EndOfRoutine(false);
  }
  if (type->IsObjectType()) {
    WriteSharedInitialiser(indent, type, "new " + c + "()", false);
    return;
  }
  WriteSharedInitialiser(indent, type, "null", true);
  const std::string setter = Name(TJsName::SetterPrefix) + Name(TJsName::DataSuffix);
  // Class values are references: this setter hands d on through SetVal and copies no members,
  // unlike the setters of records and arrays.
  if (!Generated(setter)) {
    MarkGenerated(setter);
    Line(indent, 0, "function " + setter + "(d,p){");
    Line(indent, 1, "p=" + Name(TJsName::SetVal) + "(p,d);");
    Line(indent, 0, "}");
    EndOfRoutine(false);
  }
}

// One variable or constant: its type's support when declared in place, then
// "var name" with its initialiser and the initial value, if any.
void TJScriptCodeGenerator::WriteValueHolder(const std::string &indent, TBlock *block,
                                             TContainerDeclaration *holder, TConstantExpression *value,
                                             bool valueAsked) {
  TTypeDeclaration *type = DeclaredType(holder);
  if (type && IsDeclaredInPlace(type))
    WriteTypeSupport(indent, type);
  if (block->IsUnitBlock())
    MarkStartLine(holder);
  const std::string name = JsIdentifier(holder->GetTargetName(false, false));
  const bool wrapped = IsWrapped(holder);
  Write(indent + "var " + name + InitialiserCall(type, wrapped, valueAsked) + ";");
  if (value && value->IsAssigned()) {
    // The value goes to the place where readers look for it. A wrapped holder is assigned through
    // its value member, as in "var x={v:null};x.v=5;", because assigning x itself would replace
    // the wrapper with a bare number.
    Write(name + (wrapped ? "." + Name(TJsName::WrapperValue) : std::string()) +
          (IsMethodPointerType(type) ? "." + Name(TJsName::MethodObject) : std::string()) + "=");
    // A set takes the form of the holder's type.
    const TSetForm saved = FSetContext;
    if (IsSetType(type))
      FSetContext = SetFormOfType(type);
    WriteConstantValue(value);
    // Restored so that a set written after this holder does not take on its form.
    FSetContext = saved;
    Write(";");
  }
  NewLine();
}

// True when a variable of the main unit's block can become a local of the start routine. It must
// have no initial value and no external references, and each reference must lie in the main body
// and outside any function body. A variable with no references at all passes.
bool TJScriptCodeGenerator::IsMainBodyVariable(TVariable *variable) {
  TUnit *project = Programme() ? Programme()->GetProjectUnit() : nullptr;
  TBlock *block = project && project->IsMainUnit() ? project->GetBlock() : nullptr;
  if (!block || !block->GetBody() || variable->FindOwner<TBlock>() != block ||
      EntityListCount(variable->GetExternalReferences()) > 0 ||
      variable->GetInitialValue())
    return false;
  const TCodeEntityList *references = variable->GetReferences();
  for (int32_t i = 0; i < EntityListCount(references); ++i) {
    const auto *reference = EntityAs<TReference>(references->GetItem(i));
    // A routine's body cannot see a local of the start routine, so a single reference from one
    // keeps the variable global. An entry that is not a reference is counted as an outside use
    // too.
    if (!reference || reference->FindOwner<TFunctionBody>() || !reference->IsInside(block->GetBody()))
      return false;
  }
  return true;
}

void TJScriptCodeGenerator::WriteVariables(const std::string &indent, TBlock *block) {
  const TNamedEntityList *variables = block->GetVariables();
  for (int32_t i = 0; i < EntityListCount(variables); ++i) {
    auto *variable = EntityAs<TVariable>(variables->GetItem(i));
    if (!variable || variable->GetUsage() != TDeclaration::Used || variable->IsExternal())
      continue;
    // A variable of the main program that only its body uses is a local of
    // the start routine, which scripts reach far faster than a global.
    if (FOptions.Optimize && Programme()->GetOptimize() && IsMainBodyVariable(variable)) {
      // The declaration is left out here, but the helpers of a type declared in place are still
      // written at this level.
      if (TTypeDeclaration *type = DeclaredType(variable); type && IsDeclaredInPlace(type))
        WriteTypeSupport(indent, type);
      continue;
    }
    WriteValueHolder(indent, block, variable, variable->GetInitialValue(), true);
  }
}

// Passes valueAsked as false, because the value follows in an assignment: a simple constant
// becomes "var c;c=5;". A record or array constant still gets its initialiser call first.
// Localizable constants are left out.
void TJScriptCodeGenerator::WriteConstants(const std::string &indent, TBlock *block) {
  const TNamedEntityList *constants = block->GetConstants();
  for (int32_t i = 0; i < EntityListCount(constants); ++i) {
    auto *constant = EntityAs<TConstant>(constants->GetItem(i));
    if (constant && constant->GetUsage() == TDeclaration::Used && !constant->IsExternal() &&
        !constant->Is<TLocalizableConstant>())
      WriteValueHolder(indent, block, constant, constant->GetValue(), false);
  }
}

// Writes a constant's value, calling itself for nested arrays, so a two by two table comes out as
// "[[1, 2], [3, 4]]", or without the spaces in compact output. An element may be a constant
// expression or a bare expression; the last test handles the latter.
void TJScriptCodeGenerator::WriteConstantValue(TCodeEntity *entity) {
  if (auto *value = EntityAs<TConstantExpression>(entity)) {
    if (TExpression *expression = value->GetExpression()) {
      WriteExpression(expression);
      return;
    }
    if (TConstantArray *array = value->GetArray()) {
      const TCodeEntityList *elements = array->GetElements();
      if (EntityListCount(elements) == 0)
        return;
      Write("[");
      for (int32_t i = 0; i < elements->GetCount(); ++i) {
        if (i > 0)
          Write(FCompactOutput ? "," : ", ");
        WriteConstantValue(elements->Item<TCodeEntity>(i));
      }
      Write("]");
    }
    return;
  }
  if (auto *expression = EntityAs<TExpression>(entity))
    WriteExpression(expression);
}

} // namespace bravel::compiler::codegen
