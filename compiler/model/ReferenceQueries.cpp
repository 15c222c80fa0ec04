// What a bound reference is: its type, whether it calls, what it is made
// of, and its text in generated code.
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::model {

namespace {

// Compares the kind itself, so an entity of a derived kind fails here though Is and EntityAs would
// accept it.
bool IsExactly(const TAbstractCodeEntity *entity, TEntityKind kind) {
  return entity && entity->GetEntityKind() == kind;
}

// The part itself, or the part before a "(" part.
const TReference *Callee(const TReference *part) {
  return part->IsSymbolChar('(') && part->HasPrevious() ? part->GetPrevious() : part;
}

bool SameName(const TReference *part, const TDeclaration *declaration) {
  // Equal symbols settle it quickly; otherwise the texts are compared ignoring case, for names
  // that differ only in spelling.
  return part->GetNameSymbol() == declaration->GetNameSymbol() || rtl::SameText(part->GetName(), declaration->GetName());
}

uint8_t UnitLanguage(const TCodeEntity *entity) {
  const TUnit *unit = entity->GetUnit();
  // A part outside any unit is read as Pascal, which switches off the Basic and C-style rules
  // below.
  return unit ? unit->GetLanguage() : uint8_t(TUnitLanguage::Pascal);
}

// A part in a routine's heading finds the header directly; one in a body goes through the header
// that the body implements. Null for routines outside a class.
const TClassDeclaration *EnclosingMethodClass(const TCodeEntity *entity) {
  const auto *header = entity->FindOwner<TFunctionHeader>();
  if (!header)
    if (const auto *body = entity->FindOwner<TFunctionBody>())
      header = body->GetImplementingHeader<TFunctionHeader>();
  return header ? header->GetOwnerClass() : nullptr;
}

// A type declaration with forward declarations and plain aliases seen
// through.
TCodeEntity *Unforwarded(TCodeEntity *type) {
  // The limit ends a ring of aliases that lead to each other; after 64 steps the type reached so
  // far is returned. An alias whose target does not resolve gives null.
  for (int guard = 0; type && guard < 64; ++guard) {
    auto *declaration = EntityAs<TTypeDeclaration>(type);
    if (TTypeDeclaration *full = FullDeclarationOf(declaration); full != declaration)
      type = full;
    else if (const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type); alias && !alias->IsDistinctType())
      type = ResolvedTypeOf(alias->GetTypeReference());
    else
      return type;
  }
  return type;
}

} // namespace

// Typing

TCodeEntity *TReference::GetPartType() const {
  // The order of the tests matters: a constructor call is typed by the class it makes, so it must
  // be caught before the general case for routines. An unbound part has no type.
  TCodeEntity *declaration = GetDeclaration();
  if (!declaration)
    return nullptr;
  if (IsConstructorCall()) {
    const TReference *call = Callee(this);
    // In "TFoo.Create" the part before the constructor gives the class. Without such a part the
    // constructor is called from inside a method, and the class of that method is the type.
    if (const TReference *before = call->GetPrevious()) {
      TCodeEntity *type = before->GetPartType();
      // Through a class reference value the result is an instance of the class referred to, not
      // another class reference.
      if (const auto *reference = EntityAs<TClassRefType>(type))
        return ResolvedTypeOf(reference->GetClassReference());
      return type;
    }
    return const_cast<TClassDeclaration *>(EnclosingMethodClass(this));
  }
  if (declaration->Is<TLabelEntity>())
    return nullptr;
  if (declaration->Is<TEnumeratedTypeValue>())
    return declaration->GetParent();
  // An empty set has no element to take a type from, so it gets the system's "emptyset" type.
  if (const auto *constructor = EntityAs<TSetConstructor>(declaration))
    return EntityListCount(constructor->GetElements()) > 0 ? constructor->GetSetType()
                                                           : FindSystemType(GetProgramme(), "emptyset");
  if (const auto *constant = EntityAs<TConstant>(declaration)) {
    // This part is the constant's own type reference; answering through the constant would lead
    // back to the part itself.
    if (SameEntity(constant->GetTypeReference(), this))
      return nullptr;
    if (TTypeDeclaration *type = ResolvedTypeOf(constant->GetTypeReference()))
      return type;
    // An untyped constant has the type of its value.
    const TConstantExpression *value = constant->GetValue();
    return value && value->GetExpression() ? value->GetExpression()->GetResultType() : nullptr;
  }
  if (const auto *header = EntityAs<TFunctionHeader>(declaration)) {
    // A called function stands for its result. A routine that is only named, or a procedure
    // without a result type, stands for its function type.
    if (IsInvocation(true) && header->GetTypeReference())
      return ResolvedTypeOf(header->GetTypeReference());
    return header->GetFunctionType();
  }
  if (const auto *container = EntityAs<TContainerDeclaration>(declaration))
    return ResolvedTypeOf(container->GetTypeReference());
  if (declaration->Is<TTypeDeclaration>()) {
    // Low and High are types of the System unit, so their call reads as a
    // cast: it counts as a call here whatever the strict test says. The
    // argument part of an "Ordinal" intrinsic holds the declared result
    // type, which the argument's replaces.
    if (TCodeEntity *type = nullptr; IsInvocation(false) && OrdinalCallType(this, type))
      return type;
    return Unforwarded(declaration);
  }
  return nullptr;
}

// For the whole chain the last part decides: "A.B.C" has the type of C. An address operator at the
// start overrides this and makes the chain a plain pointer, whatever it ends in.
TCodeEntity *TReference::GetResolvedType(bool wholeChain) const {
  if (!wholeChain)
    return GetPartType();
  if (GetChainStart()->IsAddressOf())
    return FindSystemType(GetProgramme(), "pointer");
  return GetChainEnd()->GetPartType();
}

// Tells what the surroundings want from the chain, which IsInvocation uses to choose between
// calling a routine and passing it on. Empty when nothing is known to be wanted.
std::vector<TCodeEntity *> TReference::GetExpectedTypes() const {
  std::vector<TCodeEntity *> types;
  // Only the last part yields the chain's value, so earlier parts have no expectation.
  if (GetNextIndex() != 0)
    return types;
  bool open = false;
  // A formal parameter takes precedence over an assignment further out. An untyped one expects
  // "metatype", which accepts a routine uncalled.
  if (const TFunctionParameter *formal = FormalParameterOf(this, open)) {
    TCodeEntity *type = formal->GetTypeReference() ? ResolvedTypeOf(formal->GetTypeReference())
                                                   : FindSystemType(GetProgramme(), "metatype");
    if (type)
      types.push_back(type);
    return types;
  }
  // The outermost enclosing expression.
  const TCodeEntity *expression = nullptr;
  // The climb stops at the first parent that is not an expression, so a chain within another
  // part's arguments does not reach the assignment round that part.
  for (TCodeEntity *at = GetChainStart()->GetParent(); at && at->Is<TExpression>(); at = at->GetParent())
    expression = at;
  if (!expression)
    return types;
  const TCodeEntity *holder = expression->GetParent();
  const TReference *target = nullptr;
  // A constant expression held directly by a resolved part is expected to fit that part's type.
  if (holder && holder->Is<TConstantExpression>())
    if (const auto *owner = EntityAs<TReference>(holder->GetParent()); owner && owner->IsResolved())
      target = owner;
  // Only the value side counts; an index expression within the target expects nothing from the
  // assignment.
  if (!target)
    if (const auto *assignment = EntityAs<TAssignment>(holder); assignment && SameEntity(assignment->GetValue(), expression))
      target = assignment->GetTarget();
  if (target)
    if (TCodeEntity *type = target->GetResolvedType(true))
      types.push_back(type);
  return types;
}

// Exactly one part of a call answers yes: in "Foo(1)" the "(" part, in a bare "Foo" the name
// itself. With strict set only a call that the declarations bear out counts; without it, "(" after
// something unresolved or not callable for certain counts as well.
bool TReference::IsInvocation(bool strict) const {
  if (GetChainStart()->IsAddressOf() || IsTypeReference() || IsResultReference())
    return false;
  // From here on the part has no parenthesis of its own, so only a bound routine can be a call; a
  // variable of a function type is just its value.
  if (!IsSymbolChar('(')) {
    const TReference *next = GetNext();
    if ((next && next->IsSymbolChar('(')) || !IsResolved())
      return false;
    const auto *header = EntityAs<TFunctionHeader>(GetDeclaration());
    if (!header || !IsExactly(header->GetFunctionType(), TEntityKind::FunctionType) || header->FindOwner<TProperty>())
      return false;
    // As one of several terms, as in "F + 1", the routine can only mean its result. Every
    // enclosing expression is looked at, not just the nearest.
    for (const TCodeEntity *at = GetChainStart()->GetParent(); at && at->Is<TExpression>(); at = at->GetParent())
      if (static_cast<const TExpression *>(at)->GetTermCount() > 1)
        return true;
    if (const auto *assignment = FindOwner<TAssignment>()) {
      // The last part of a longer assignment target, as in "Obj.Handler := X", is being assigned
      // to and not called.
      if (GetNextIndex() == 0 && HasPrevious() && SameEntity(GetParent(), assignment))
        return false;
      // An argument of a type cast is the result that is cast, so the routine is called.
      for (const TCodeEntity *at = GetParent(); at && !SameEntity(at, assignment); at = at->GetParent())
        if (at->Is<TExpression>())
          if (const auto *cast = EntityAs<TReference>(at->GetParent()); cast && cast->IsTypeCast() && cast->GetNextIndex() != 0)
            return true;
    }
    // Where a value is wanted, a routine that needs arguments and has none can only be passed on
    // as it is.
    const std::vector<TCodeEntity *> expected = GetExpectedTypes();
    if (!expected.empty() && header->NeedsArguments())
      return false;
    for (const TCodeEntity *type : expected)
      if (IsExactly(type, TEntityKind::FunctionType) || TTypeChecker::IsTypeNamed(type, "metatype"))
        return false;
    return true;
  }
  // A "(" that starts a chain only groups or casts.
  const TReference *before = GetPrevious();
  if (!before)
    return false;
  // An unresolved name may still prove to be a routine, and a cast looks just like a call, so both
  // count only without strict.
  if (!before->IsResolved() || before->IsTypeCast())
    return !strict;
  TCodeEntity *declaration = before->GetDeclaration();
  if (declaration->Is<TFunctionHeader>())
    return true;
  const auto *container = EntityAs<TContainerDeclaration>(declaration);
  if (!container)
    return !strict;
  // For a variable, field, property or constant the type decides: only a function type can be
  // called. The declared flag is kept apart from the type, since having no type and having one
  // that does not resolve lead to different answers.
  TCodeEntity *type = nullptr;
  bool declared = container->GetTypeReferenceIndex() != 0;
  if (const auto *property = EntityAs<TProperty>(container)) {
    type = ResolvedTypeOf(property->GetTypeReference());
  } else if (const auto *constant = EntityAs<TConstant>(container); constant && !declared) {
    const TConstantExpression *value = constant->GetValue();
    type = value && value->GetExpression() ? value->GetExpression()->GetResultType() : nullptr;
    declared = type != nullptr;
  } else {
    type = ResolvedTypeOf(container->GetTypeReference());
  }
  // No type at all means no call, strict or not. A type that is named but does not resolve is a
  // doubtful case and follows strict.
  if (!declared)
    return false;
  if (!type)
    return !strict;
  return type->Is<TFunctionType>();
}

// Classification

bool TReference::IsLiteral() const { return GetTokenKind() == TokenString || GetTokenKind() == TokenNumber; }

bool TReference::IsConstantToken() const {
  const uint32_t token = GetTokenKind();
  const std::string name = GetName();
  // Reserved words such as "nil" are constants, but "inherited" is not. True and false are tested
  // by name, whatever kind of token they were read as.
  return token == TokenString || token == TokenNumber || (token == TokenReservedWord && !rtl::SameText(name, "inherited")) ||
         rtl::SameText(name, "true") || rtl::SameText(name, "false");
}

bool TReference::IsTypeName() const {
  const auto *type = EntityAs<TTypeDeclaration>(GetDeclaration());
  // The name must match too, because a "(" part may also be linked to a type declaration, namely
  // that of the call's result.
  return type && SameName(this, type);
}

bool TReference::IsUnitReference() const { return IsExactly(GetDeclaration(), TEntityKind::Unit); }

bool TReference::IsEnumValue() const { return EntityAs<TEnumeratedTypeValue>(GetDeclaration()) != nullptr; }

bool TReference::IsFunctionReference() const { return IsExactly(GetDeclaration(), TEntityKind::FunctionHeader); }

bool TReference::IsMethodReference() const {
  const auto *header = EntityAs<TFunctionHeader>(GetDeclaration());
  return header && header->FindOwner<TClassDeclaration>();
}

bool TReference::IsPropertyReference() const {
  const auto *property = EntityAs<TProperty>(GetDeclaration());
  return property && property->FindOwner<TClassDeclaration>();
}

bool TReference::IsIndexedProperty() const {
  return IsPropertyReference() && EntityAs<TProperty>(GetDeclaration())->HasParameters();
}

bool TReference::HasReaderMethod() const {
  // The reader may be a path through a field, so its last part decides: a routine there means a
  // method, anything else plain access.
  const TReference *reader = IsPropertyReference() ? EntityAs<TProperty>(GetDeclaration())->GetEffectiveReader() : nullptr;
  return reader && EntityAs<TFunctionHeader>(reader->GetChainEnd()->GetDeclaration());
}

bool TReference::HasWriterMethod() const {
  const TReference *writer = IsPropertyReference() ? EntityAs<TProperty>(GetDeclaration())->GetEffectiveWriter() : nullptr;
  return writer && EntityAs<TFunctionHeader>(writer->GetChainEnd()->GetDeclaration());
}

bool TReference::IsBandIndexReference() const {
  const auto *declaration = EntityAs<TDeclaration>(GetDeclaration());
  return declaration && declaration->IsBandIndexField();
}

bool TReference::IsSetConstructorReference() const { return HasNoName() && EntityAs<TSetConstructor>(GetDeclaration()); }

bool TReference::IsSelf() const { return rtl::SameText(GetName(), "Self"); }

bool TReference::IsInherited() const { return rtl::SameText(GetName(), "inherited"); }

bool TReference::IsLoopControl() const {
  // Outside a loop these words are ordinary names and may denote a routine of the program.
  return (rtl::SameText(GetName(), "Break") || rtl::SameText(GetName(), "Continue")) && IsInLoop();
}

bool TReference::IsSpecialName() const { return IsResultReference() || IsSelf() || IsInherited() || IsLoopControl(); }

bool TReference::IsIndexer() const {
  if (IsSymbolChar('['))
    return true;
  // Basic writes both indexes and calls with round brackets, so there any "(" passes. Callers must
  // look at the part before it as well.
  return UnitLanguage(this) == uint8_t(TUnitLanguage::Basic) && IsSymbolChar('(');
}

// Recognises "(T)(x)" on its first bracket: the chain starts with "(" and each of the two brackets
// holds exactly one argument.
bool TReference::IsCStyleCast() const {
  const uint8_t language = UnitLanguage(this);
  if (language != uint8_t(TUnitLanguage::CSharp) && language != uint8_t(TUnitLanguage::Java))
    return false;
  const TReference *next = GetNext();
  return IsSymbolChar('(') && !HasPrevious() && GetArgumentCount() == 1 && next && next->IsSymbolChar('(') &&
         next->GetArgumentCount() == 1;
}

// Asked of the type's name, not of its bracket: in "TFoo(x)" the part TFoo answers yes and the "("
// part no.
bool TReference::IsTypeCast() const {
  const TReference *next = GetNext();
  return !IsSymbolChar('(') && next && next->IsSymbolChar('(') && IsResolved() && !IsSpecialName() &&
         GetDeclaration()->Is<TTypeDeclaration>();
}

bool TReference::IsConstructorCall() const {
  if (!IsInvocation(true))
    return false;
  // With arguments the "(" part is the call and the constructor's name stands before it; without
  // them the name is the call. Callee covers both.
  const auto *header = EntityAs<TFunctionHeader>(Callee(this)->GetDeclaration());
  return header && header->GetFunctionKind() == TFunctionKind::Constructor;
}

bool TReference::IsClassTypeName() const {
  if (!IsResolved() || IsSpecialName() || IsUnitReference() || IsTypeReference())
    return false;
  const auto *type = EntityAs<TTypeDeclaration>(GetDeclaration());
  // The type is read through GetPartType, which looks through aliases and forward declarations, so
  // another name for a class passes as well.
  return type && SameName(this, type) && EntityAs<TClassDeclaration>(GetPartType());
}

bool TReference::IsClassReferenceValue() const {
  // Type declarations are shut out so that only values remain, such as a variable that holds a
  // class.
  if (!IsResolved() || IsSpecialName() || IsUnitReference() || IsTypeReference() ||
      GetDeclaration()->Is<TTypeDeclaration>())
    return false;
  return EntityAs<TClassRefType>(GetPartType()) != nullptr;
}

namespace {

// Asked of the part before the routine, such as TFoo in "TFoo.Create". It looks only at the kind
// of the next part's routine and does not test whether that is really called.
bool CallOnClass(const TReference *part, TFunctionKind kind) {
  if (!(part->IsClassTypeName() || part->IsClassReferenceValue()) || part->GetArgumentCount() > 0)
    return false;
  const TReference *next = part->GetNext();
  const auto *header = next ? EntityAs<TFunctionHeader>(next->GetDeclaration()) : nullptr;
  return header && header->GetFunctionKind() == kind;
}

} // namespace

bool TReference::IsConstructorCallOnClass() const { return CallOnClass(this, TFunctionKind::Constructor); }

bool TReference::IsDestructorCallOnClass() const { return CallOnClass(this, TFunctionKind::Destructor); }

bool TReference::IsNewWithOneArgument() const {
  const TReference *next = GetNext();
  return rtl::SameText(GetName(), "new") && next && next->GetArgumentCount() == 1;
}

bool TReference::IsNewWithTwoArguments() const {
  const TReference *next = GetNext();
  return rtl::SameText(GetName(), "new") && next && next->GetArgumentCount() == 2;
}

bool TReference::IsListTypeInit() const {
  const TReference *before = GetPrevious();
  // The name alone is not enough: the part before must be of a dynamic list type, as any class may
  // have its own "init".
  return rtl::SameText(GetName(), "init") && before && EntityAs<TDynaListTypeDeclaration>(before->GetPartType());
}

bool TReference::IsDynaListValue() const { return IsResolved() && EntityAs<TDynaListTypeDeclaration>(GetPartType()); }

bool TReference::IsFreeCall() const {
  if (!IsInvocation(true))
    return false;
  const TReference *callee = Callee(this);
  const auto *header = EntityAs<TFunctionHeader>(callee->GetDeclaration());
  if (!header || !rtl::SameText(callee->GetName(), "Free"))
    return false;
  // A Free declared by another class does not count, even when the object descends from TObject.
  const TClassDeclaration *owner = header->GetOwnerClass();
  return owner && rtl::SameText(owner->GetName(), "tobject");
}

bool TReference::IsMethodPointerCall() const {
  if (!IsInvocation(true))
    return false;
  const auto *type = EntityAs<TFunctionType>(Callee(this)->GetPartType());
  // The type of a routine's own header is left out, so that only a variable, field or the like
  // holding a method passes.
  return type && IsExactly(type, TEntityKind::FunctionType) && !type->GetParent()->Is<TFunctionHeader>() &&
         type->IsOfObject();
}

bool TReference::IsExternal() const {
  if (IsResultReference())
    return false;
  // The bracket of a call is as external as what it calls.
  if (IsSymbolChar('(') && HasPrevious() && IsInvocation(false))
    return GetPrevious()->IsExternal();
  const auto *declaration = EntityAs<TDeclaration>(GetDeclaration());
  // A name without a declaration counts as external, since nothing in the program defines it.
  if (!declaration)
    return true;
  if (declaration->IsExternal())
    return true;
  // Members of an external class are external without being marked themselves.
  const auto *owner = declaration->FindOwner<TClassDeclaration>();
  return owner && owner->IsExternal();
}

// Finds members written without "Self." in a method body. A part behind another, or one bound to a
// with statement, already has its object.
bool TReference::IsImplicitSelfMember() const {
  if (HasPrevious() || !IsResolved() || HasNoName() || HasWithIndex())
    return false;
  TCodeEntity *declaration = GetDeclaration();
  if (declaration->Is<TFunctionParameter>())
    return false;
  const TClassDeclaration *own = EnclosingMethodClass(this);
  if (!own || !FindOwner<TFunctionBody>())
    return false;
  // Locals and parameters of a routine belong to no object, even though the routine itself may lie
  // in a class.
  if (declaration->FindOwner<TFunctionBody>() || (declaration->FindOwner<TFunctionHeader>()))
    return false;
  const auto *holder = declaration->FindOwner<TClassDeclaration>();
  if (!holder)
    return false;
  if (holder == own)
    return true;
  // An inherited member is reached through Self too, so the holder may be any ancestor. A member
  // of an unrelated class is not.
  std::vector<const TClassDeclaration *> ancestors;
  own->CollectAncestors(ancestors);
  for (const TClassDeclaration *ancestor : ancestors)
    if (ancestor == holder)
      return true;
  return false;
}

TCodeEntity *TReference::GetDefaultProperty() const {
  const TReference *before = GetPrevious();
  // After an indexed property the brackets hold that property's own indexes, so no default
  // property comes into play.
  if (!IsIndexer() || !before || before->IsIndexedProperty())
    return nullptr;
  TCodeEntity *type = before->GetPartType();
  // A dynamic list is indexed through the class that implements it.
  if (const auto *list = EntityAs<TDynaListTypeDeclaration>(type))
    type = list->GetListClass();
  const auto *owner = EntityAs<TClassDeclaration>(type);
  return owner ? owner->FindDefaultProperty() : nullptr;
}

bool TReference::IsDefaultPropertyAccess() const {
  const TReference *before = GetPrevious();
  // Also true behind an indexed property, where GetDefaultProperty returns null; a caller must not
  // take yes to mean that there is a property to fetch.
  return IsIndexer() && before && (before->IsIndexedProperty() || GetDefaultProperty());
}

// Target names

std::string TReference::ExpandApplicationMacros(const std::string &text) const {
  // The whole text must be the macro, ignoring case; one inside a longer string is left alone.
  const TProgramme *programme = GetProgramme();
  if (!programme || !programme->GetProjectUnit())
    return text;
  const std::string application = programme->GetProjectUnit()->GetName();
  if (rtl::SameText(text, "$ApplicationName"))
    return application;
  if (!rtl::SameText(text, "$Application") && !rtl::SameText(text, "$ApplicationFilename"))
    return text;
  // For a project "Demo" the file is Demo.exe or Demo.dll on WIN32, and Demo or libDemo.so on
  // Linux. For another platform the macro text stays as it is.
  const std::string platform = TargetOptionsOf(programme).TargetPlatform;
  const bool library = !programme->IsProgram();
  if (rtl::SameText(platform, "WIN32"))
    return application + (library ? ".dll" : ".exe");
  if (rtl::SameText(platform, "Linux"))
    return library ? "lib" + application + ".so" : application;
  return text;
}

// Works in stages: a mapped name, then the declaration's name, then macros, number prefix and
// case, and last system names or quotes. Several branches return early, so their result skips the
// later stages.
std::string TReference::GetTargetName(bool quote, bool expandMacros) const {
  const bool naming = NamingSwitches().TargetNaming;
  const TProgramme *programme = GetProgramme();
  const bool browser = programme && !programme->IsServerSide();
  std::string name = GetName();
  const bool literal = GetTokenKind() == TokenString || GetTokenKind() == TokenNumber;
  const auto *declaration = EntityAs<TDeclaration>(GetDeclaration());
  if (declaration) {
    std::string mapped;
    // A mapped name is final and goes out exactly as given, with no change of case and no quotes.
    if (naming && declaration->GetAttribute("MapTo", mapped) && !mapped.empty())
      return mapped;
    if (naming && browser && IsBandIndexReference())
      name = "bandindex";
    else if (naming && (IsExternal() || declaration->KeepsName()) && !IsInherited())
      name = declaration->GetName();
    else if (SameName(this, declaration) && !declaration->Is<TEnumeratedTypeValue>()) {
      // The declaration's own target name is complete: no second pass.
      name = declaration->GetTargetName(quote, true);
      if (GetTokenKind() == TokenString && expandMacros)
        name = ExpandApplicationMacros(name);
      if (naming && browser && declaration->Is<TFunctionHeader>())
        name = AvoidScriptReservedName(name);
      return name;
    }
    // Reached when the part is spelt differently from the routine or the routine keeps its name;
    // reserved script words must be avoided here too.
    if (naming && browser && declaration->Is<TFunctionHeader>())
      name = AvoidScriptReservedName(name);
  }
  // Names that must stay as declared skip this block, as a change of case would break the match
  // with the outside code.
  if (!declaration || !(naming && (IsExternal() || declaration->KeepsName()))) {
    if (GetTokenKind() == TokenString) {
      if (expandMacros)
        name = ExpandApplicationMacros(name);
    } else if (GetTokenKind() == TokenNumber && !name.empty() && name[0] == '$') {
      // Replaces the Pascal "$" by the target's prefix: with a prefix of "0x", "$FF" becomes
      // "0xFF", or "0xff" when names are written in lower case.
      name = (programme ? programme->GetHexPrefix() : std::string("$")) + name.substr(1);
      if (programme && programme->GetLowerCaseNames())
        name = rtl::LowerCase(name);
    } else if (programme && programme->GetLowerCaseNames() && !(declaration && naming && browser && IsBandIndexReference())) {
      name = rtl::LowerCase(name);
    }
  }
  // Literals are never renamed or quoted. System names take precedence over quotes, so quote has
  // no effect while they are on.
  if (naming && !literal && programme) {
    if (programme->GetSystemNames())
      name = foundation::MakeSystemName(name, false, -1);
    else if (quote)
      name = foundation::QuoteName(name, '"', '"');
  }
  return name;
}

} // namespace bravel::compiler::model
