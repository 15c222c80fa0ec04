// The C# and Java loader's declarations: the declaration dispatch of a
// block, constants and their values, variables, named type declarations
// (structs, enumerations, typedefs, delegates, forward classes, classes
// with their fields) and the types written in place of a type name.
#include "compiler/loaders/CSharpJavaLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

std::string GeneratedName(std::string_view name) { return "_t" + std::string(name); }

// A reference to the declaration, resolved at once.
void ResolveTo(TReference *reference, TCodeEntity *declaration) {
  if (!declaration)
    return;
  reference->SetDeclaration(declaration);
  reference->SetLinkKind(TReference::LinkToOtherUnit);
  reference->SetNeedsBinding(false);
}

} // namespace

void TCSharpAndJavaLoader::ParseDeclaration(TBlock *block) {
  if (IsConstSectionStart()) {
    do
      ParseConstant(block);
    while (IsConstantStart());
  } else if (IsTypeSectionStart()) {
    do
      ParseNamedType(block);
    while (IsTypeDeclarationStart());
  } else if (IsVarSectionStart()) {
    do
      ParseVariable(block);
    while (IsVariableStart());
  } else {
    ParseRoutine(block, nullptr);
  }
}

std::vector<std::pair<std::string, TSourcePosition>> TCSharpAndJavaLoader::ParseNameList() {
  std::vector<std::pair<std::string, TSourcePosition>> names;
  names.emplace_back(ExpectIdentifier(), CurrentPosition());
  while (IsNext(",") && PeekKind(2) == TTokenKind::Identifier &&
         (IsAhead(3, ",") || IsAhead(3, ";") || IsAhead(3, ")") || IsAhead(3, "="))) {
    SkipToken();
    names.emplace_back(ExpectIdentifier(), CurrentPosition());
  }
  return names;
}

bool TCSharpAndJavaLoader::ParseTypeVisibility() {
  if (Accept("private"))
    return false;
  Accept("public");
  return true;
}

uint8_t TCSharpAndJavaLoader::ParseVisibility() {
  return PeekKind(1) == TTokenKind::Identifier ? AcceptVisibilityWord() : 0;
}

// ---- constants ----

void TCSharpAndJavaLoader::ParseConstant(TBlock *block) {
  const int wordAt = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  const bool localizable = IsResourceStringAhead(wordAt);
  TConstant *constant = localizable ? NewEntity<TLocalizableConstant>(block) : NewEntity<TConstant>(block);
  bool isPublic = true;
  if (wordAt == 2)
    isPublic = rtl::SameText(ExpectOneOf({"public", "private"}), "public");
  constant->SetPublic(isPublic && block->IsUnitBlock());
  if (localizable)
    SkipToken();
  else
    Expect(ConstWord());
  if (PeekKind(1) == TTokenKind::Identifier && IsAhead(2, "=")) {
    constant->SetName(ExpectIdentifier());
    Expect("=");
  } else {
    constant->SetTypeReference(ParseDeclaredType(constant, tfAll));
    constant->SetName(ExpectIdentifier());
    NameAnonymousType(constant->GetName(), TAnonymousNaming::ArrayDimensions);
    Expect("=");
  }
  constant->SetValue(ParseConstantValue(constant));
  Expect(";");
  SetEnd(constant);
  if (IsAttributeListAhead())
    ParseAttributeList(constant);
  block->GetConstants()->InsertNamed(-1, constant);
}

TConstantExpression *TCSharpAndJavaLoader::ParseConstantValue(TCodeEntity *parent) {
  auto *value = NewEntity<TConstantExpression>(parent);
  if (!Enter()) {
    PassOverNested();
    return value;
  }
  TNestingLevel level{this};
  if (IsNext("struct")) {
    auto *record = NewEntity<TConstantRecord>(value);
    value->SetRecord(record);
    Expect("struct");
    Expect("{");
    do {
      TReference *field = NewReference(record, MappedName(ExpectIdentifier()));
      record->GetFields()->InsertNamed(-1, field);
      Expect("=");
      record->GetValues()->Add(ParseConstantValue(record));
    } while (Accept(";"));
    ExpectClosingBrace();
    SetEnd(record);
  } else if (IsNext("{")) {
    auto *array = NewEntity<TConstantArray>(value);
    value->SetArray(array);
    Expect("{");
    do
      array->GetElements()->Add(ParseConstantValue(array));
    while (Accept(","));
    ExpectClosingBrace();
    SetEnd(array);
  } else {
    value->SetExpression(ParseConstantExpression(value));
  }
  SetEnd(value);
  return value;
}

// ---- variables ----

void TCSharpAndJavaLoader::ParseVariable(TBlock *block) {
  const TSourcePosition start = NextPosition();
  const uint8_t visibility = ParseVisibility();
  if (visibility > 1)
    ReportError(msg::GlobalVariableVisibility, block->GetSourcePosition().Line ? block->GetSourcePosition() : start);
  const bool threadVariables = PeekKind(1) == TTokenKind::Identifier && Accept("thread");
  auto *first = NewEntity<TVariable>(block);
  first->SetPublic(visibility == 0 && block->IsUnitBlock());
  TReference *type = ParseDeclaredType(first, tfAll);
  const auto names = ParseNameList();
  NameAnonymousType(names.front().first, TAnonymousNaming::AllParts);
  first->SetTypeReference(type);
  if (Accept("="))
    first->SetInitialValue(ParseConstantValue(first));
  Expect(";");
  const uint32_t end = CurrentPosition().PackedEnd();
  if (IsAttributeListAhead())
    ParseAttributeList(first);
  for (size_t i = 0; i < names.size(); ++i) {
    TVariable *variable = i == 0 ? first : NewEntity<TVariable>(block);
    variable->SetLocation(start);
    variable->SetEndPosition(end);
    variable->SetName(names[i].first);
    variable->SetPublic(visibility == 0 && block->IsUnitBlock());
    variable->SetThreadVar(threadVariables);
    if (i > 0) {
      variable->SetTypeReference(type);
      variable->SetOwnsTypeReference(false);
      // "int A, B = 0;" starts each of them at the value.
      variable->SetInitialValue(first->GetInitialValue());
      CopyAttributes(first, variable);
    }
    block->GetVariables()->InsertNamed(-1, variable);
  }
}

// ---- types in place and type references ----

// Where an array's element written in place ends: a type name with its
// "*" marks, "const", a struct or a delegate; 0 when none starts at offset.
int TCSharpAndJavaLoader::ArrayElementEnd(int offset) {
  if (IsAhead(offset, "const"))
    return offset + 1;
  int at = IsAhead(offset, "packed") ? offset + 1 : offset;
  if (IsAhead(at, "struct") && IsAhead(at + 1, "{"))
    return ClosingAhead(at + 1, "{", "}");
  if (IsAhead(offset, "delegate")) {
    for (at = offset + 1; !IsAhead(at, "("); ++at)
      if (PeekKind(at) == TTokenKind::EndOfFile || PeekKind(at) == TTokenKind::None || IsAhead(at, ";"))
        return 0;
    at = ClosingAhead(at, "(", ")");
    if (at > 0 && IsAhead(at, "of") && IsAhead(at + 1, "object"))
      at += 2;
    return at;
  }
  at = TypeNameEnd(offset);
  while (at > 0 && IsAhead(at, "*"))
    ++at;
  return at;
}

// The offset after the bracket that closes the one at offset; 0 without it.
int TCSharpAndJavaLoader::ClosingAhead(int offset, std::string_view open, std::string_view close) {
  int depth = 0;
  for (int at = offset;; ++at) {
    const TTokenKind kind = PeekKind(at);
    if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None)
      return 0;
    if (IsAhead(at, open))
      ++depth;
    else if (IsAhead(at, close) && --depth == 0)
      return at + 1;
  }
}

// An array written in place: its element, then one bracketed list of
// dimensions per array ("Integer[][]" is an array of arrays), then the name.
bool TCSharpAndJavaLoader::IsArrayFormAhead(int offset) {
  int at = ArrayElementEnd(offset);
  if (at == 0 || !IsAhead(at, "["))
    return false;
  while (IsAhead(at, "[")) {
    for (int scan = at + 1;; ++scan) {
      const TTokenKind kind = PeekKind(scan);
      if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None || IsAhead(scan, ";"))
        return false;
      if (IsAhead(scan, "]")) {
        at = scan + 1;
        break;
      }
    }
  }
  return PeekKind(at) == TTokenKind::Identifier;
}

bool TCSharpAndJavaLoader::IsSubrangeAhead(int offset) {
  for (int at = offset;; ++at) {
    const TTokenKind kind = PeekKind(at);
    if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None)
      return false;
    if (kind == TTokenKind::ReservedWord && !IsAhead(at, "null"))
      return false;
    if (kind == TTokenKind::Symbol) {
      if (IsAhead(at, ".."))
        return true;
      for (std::string_view stop : {";", "=", ",", "/", "||", "&&", "%", "!", "{", "}"})
        if (IsAhead(at, stop))
          return false;
    }
  }
}

bool TCSharpAndJavaLoader::IsPointerFormAhead(int offset) {
  const int after = TypeNameEnd(offset);
  return after > 0 && IsAhead(after, "*");
}

bool TCSharpAndJavaLoader::IsInlineDelegateAhead(int offset) {
  const int at = SkipModifiers(offset, false);
  if (!IsAhead(at, "delegate"))
    return false;
  const int after = IsAhead(at + 1, "void") ? at + 2 : TypeNameEnd(at + 1);
  return after > 0 && (IsAhead(after, "(") || IsAhead(after, "of") || IsAhead(after, ";"));
}

uint16_t TCSharpAndJavaLoader::TypeFormAhead(int offset, uint16_t forms) {
  if ((forms & tfArray) && IsArrayFormAhead(offset))
    return tfArray;
  if ((forms & tfProcedural) && IsInlineDelegateAhead(offset))
    return tfProcedural;
  if ((forms & tfList) && IsAhead(offset, "list") && PeekKind(offset) == TTokenKind::Identifier &&
      IsAhead(offset + 1, "of"))
    return tfList;
  if ((forms & tfSet) && IsAhead(offset, "set") && IsAhead(offset + 1, "of"))
    return tfSet;
  if ((forms & tfArray) && IsArrayFormAhead(offset))
    return tfArray;
  if ((forms & tfSubRange) && IsSubrangeAhead(offset))
    return tfSubRange;
  if ((forms & tfPointer) && IsPointerFormAhead(offset))
    return tfPointer;
  if (forms & tfRecord) {
    int at = IsIdentifierAhead(offset, {"public", "private"}) ? offset + 1 : offset;
    if (IsAhead(at, "packed"))
      ++at;
    if (IsAhead(at, "struct") && IsAhead(at + 1, "{"))
      return tfRecord;
  }
  if ((forms & tfFile) && IsAhead(offset, "file") && IsAhead(offset + 1, "of"))
    return tfFile;
  if ((forms & tfEnumeration) && IsReservedAhead(offset, "enum") && IsAhead(offset + 1, "{"))
    return tfEnumeration;
  return 0;
}

TReference *TCSharpAndJavaLoader::ParseDeclaredType(TCodeEntity *parent, uint16_t forms) {
  FAnonymous = nullptr;
  FAnonymousDimensions.clear();
  FAnonymousMembers.clear();
  if (!Enter())
    return ParseTypeReference(parent);
  TNestingLevel level{this};
  TTypeDeclaration *type = nullptr;
  switch (TypeFormAhead(1, forms)) {
  case tfProcedural:
    type = ParseDelegateType(parent, true);
    break;
  case tfList:
    type = ParseListOfType(parent, {});
    break;
  case tfSet:
    type = ParseSetType(parent);
    break;
  case tfArray:
    type = ParseArrayType(parent);
    break;
  case tfSubRange:
    type = ParseSubrange(parent, true);
    break;
  case tfPointer:
    type = ParsePointerType(parent);
    break;
  case tfRecord:
    type = ParseStructType(parent, false);
    break;
  case tfFile:
    type = ParseFileOfType(parent, {});
    break;
  case tfEnumeration:
    type = ParseEnumeration(parent, false);
    break;
  default:
    return ParseTypeReference(parent);
  }
  FAnonymous = type;
  return WrapInReference(type);
}

void TCSharpAndJavaLoader::NameAnonymousType(std::string_view name, TAnonymousNaming naming) {
  if (!FAnonymous)
    return;
  const std::string generated = GeneratedName(name);
  FAnonymous->SetName(generated);
  if (naming != TAnonymousNaming::TypeOnly)
    for (TDeclaration *dimension : FAnonymousDimensions)
      dimension->SetName(generated);
  if (naming == TAnonymousNaming::AllParts)
    for (TDeclaration *member : FAnonymousMembers)
      member->SetName(generated);
  FAnonymous = nullptr;
  FAnonymousDimensions.clear();
  FAnonymousMembers.clear();
}

std::string TCSharpAndJavaLoader::MappedName(std::string name) {
  if (rtl::SameText(name, "new"))
    return "Create";
  if (rtl::SameText(name, "dispose"))
    return "Destroy";
  if (rtl::SameText(name, "this"))
    return "Self";
  return name;
}

TReference *TCSharpAndJavaLoader::ParseTypeReference(TCodeEntity *parent) {
  if (IsUnitQualifiedName())
    return ParseUnitQualifiedReference(parent);
  return NewReference(parent, MappedName(ExpectIdentifier()));
}

TArrayTypeDeclaration *TCSharpAndJavaLoader::ParseArrayType(TCodeEntity *parent) {
  auto *array = NewEntity<TArrayTypeDeclaration>(parent);
  array->SetPublic(parent->IsPublic());
  auto *member = array->GetMember<TListMember>();
  const int structAt = IsNext("packed") ? 2 : 1;
  if (IsNext("const")) {
    SkipToken();
  } else if (IsAhead(structAt, "struct")) {
    TRecordDeclaration *record = ParseStructType(member, false);
    FAnonymousMembers.push_back(record);
    member->SetTypeReference(WrapInReference(record));
  } else if (IsNext("delegate")) {
    TFunctionType *procedural = ParseDelegateType(member, true);
    FAnonymousMembers.push_back(procedural);
    member->SetTypeReference(WrapInReference(procedural));
  } else if (IsPointerFormAhead(1)) {
    TPointerTypeDeclaration *pointer = ParsePointerType(member);
    FAnonymousMembers.push_back(pointer);
    member->SetTypeReference(WrapInReference(pointer));
  } else {
    member->SetTypeReference(ParseTypeReference(member));
  }
  ParseArrayDimensions(array);
  // Each further list of dimensions is an array of the one before.
  while (IsNext("[")) {
    SetEnd(array);
    auto *outer = NewEntity<TArrayTypeDeclaration>(parent);
    outer->SetPublic(parent->IsPublic());
    auto *outerMember = outer->GetMember<TListMember>();
    array->SetParent(outerMember);
    outerMember->SetTypeReference(WrapInReference(array));
    FAnonymousMembers.push_back(array);
    array = outer;
    ParseArrayDimensions(array);
  }
  SetEnd(array);
  return array;
}

void TCSharpAndJavaLoader::ParseArrayDimensions(TArrayTypeDeclaration *array) {
  if (!Accept("["))
    return;
  if (!IsNext("]")) {
    do {
      if (PeekKind(1) == TTokenKind::Identifier && (IsAhead(2, ",") || IsAhead(2, "]"))) {
        array->GetDimensions()->Add(ParseTypeReference(array));
        continue;
      }
      if (IsReservedAhead(1, "enum")) {
        TEnumeratedTypeDeclaration *values = ParseEnumeration(array, false);
        FAnonymousDimensions.push_back(values);
        array->GetDimensions()->Add(WrapInReference(values));
        continue;
      }
      TSubRangeType *range = ParseSubrange(array, false);
      FAnonymousDimensions.push_back(range);
      array->GetDimensions()->Add(WrapInReference(range));
    } while (Accept(","));
  }
  Expect("]");
}

TExpression *TCSharpAndJavaLoader::NumberExpression(TCodeEntity *parent, std::string_view number) {
  auto *expression = NewEntity<TExpression>(parent);
  TReference *reference = NewReference(expression, number);
  reference->SetTokenKind(TReference::TokenNumber);
  reference->SetLocation(expression->GetSourcePosition());
  expression->GetTerms()->Add(reference);
  return expression;
}

TSubRangeType *TCSharpAndJavaLoader::ParseSubrange(TCodeEntity *parent, bool boundsRequired) {
  auto *range = NewEntity<TSubRangeType>(parent);
  range->SetPublic(parent->IsPublic());
  TExpression *low = ParseConstantExpression(range);
  if (Accept("..")) {
    range->SetLowBound(low);
    range->SetHighBound(ParseConstantExpression(range));
  } else if (boundsRequired) {
    ReportError(msg::MinMaxRequired, CurrentPosition());
    if (low)
      low->Release();
  } else {
    // A count: the dimension indexes 0 to count - 1.
    range->SetLowBound(NumberExpression(range, "0"));
    auto *high = new TExpression(range, IsImplicitMode(), IsPublicContext(range));
    high->SetRange(low->GetStartPosition(), low->GetEndPosition());
    low->SetParent(high);
    high->GetTerms()->Add(low);
    auto *minus = NewEntity<TOperator>(high);
    minus->SetOperatorKind(uint8_t(10));
    minus->SetLocation(low->GetSourcePosition());
    high->GetTerms()->Add(minus);
    TExpression *one = NumberExpression(high, "1");
    one->SetLocation(low->GetSourcePosition());
    high->GetTerms()->Add(one);
    high->SetFlags(high->GetFlags() | TExpression::ConstantFlag);
    range->SetHighBound(high);
  }
  SetEnd(range);
  return range;
}

TSetTypeDeclaration *TCSharpAndJavaLoader::ParseSetType(TCodeEntity *parent) {
  auto *set = NewEntity<TSetTypeDeclaration>(parent);
  set->SetPublic(parent->IsPublic());
  Expect("set");
  Expect("of");
  auto *member = set->GetMember<TListMember>();
  if (IsSubrangeAhead(1)) {
    TSubRangeType *range = ParseSubrange(member, true);
    FAnonymousMembers.push_back(range);
    member->SetTypeReference(WrapInReference(range));
  } else if (IsReservedAhead(1, "enum")) {
    TEnumeratedTypeDeclaration *values = ParseEnumeration(member, false);
    FAnonymousMembers.push_back(values);
    member->SetTypeReference(WrapInReference(values));
  } else {
    member->SetTypeReference(ParseTypeReference(member));
  }
  SetEnd(set);
  return set;
}

TPointerTypeDeclaration *TCSharpAndJavaLoader::ParsePointerType(TCodeEntity *parent) {
  auto *pointer = NewEntity<TPointerTypeDeclaration>(parent);
  pointer->SetPublic(parent->IsPublic());
  pointer->SetTargetType(ParseTypeReference(pointer));
  Expect("*");
  SetEnd(pointer);
  return pointer;
}

TClassRefType *TCSharpAndJavaLoader::ParseClassRefType(TCodeEntity *parent) {
  auto *classRef = NewEntity<TClassRefType>(parent);
  Expect("class");
  Expect("of");
  classRef->SetClassReference(ParseTypeReference(classRef));
  SetEnd(classRef);
  return classRef;
}

// ---- type declarations ----

TTypeDeclaration *TCSharpAndJavaLoader::ParseTypeDeclaration(TCodeEntity *parent) {
  // The nearest block above the parent; the parent itself does not count.
  TCodeEntity *up = parent ? parent->GetParent() : nullptr;
  TBlock *block = up ? (up->Is<TBlock>() ? EntityAs<TBlock>(up) : up->FindOwner<TBlock>()) : nullptr;
  if (!block)
    return nullptr;
  return ParseNamedType(block);
}

TTypeDeclaration *TCSharpAndJavaLoader::ParseNamedType(TBlock *block) {
  const int at = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  TTypeDeclaration *type = nullptr;
  if (IsReservedAhead(at, "enum")) {
    TEnumeratedTypeDeclaration *enumeration = ParseEnumeration(block, true);
    enumeration->SetPublic(enumeration->IsPublic() && block->IsUnitBlock());
    SetPublicTree(enumeration, enumeration->IsPublic());
    block->GetTypes()->InsertNamed(-1, enumeration);
    type = enumeration;
  } else if (IsAhead(at, "struct") || IsAhead(at, "packed")) {
    TRecordDeclaration *record = ParseStructType(block, true);
    record->SetPublic(record->IsPublic() && block->IsUnitBlock());
    SetPublicTree(record, record->IsPublic());
    if (block->GetTypes()->InsertNamed(-1, record))
      ResolveForwardRecord(record);
    type = record;
  } else if (IsAhead(at, "typedef")) {
    type = ParseTypedef(block);
  } else if (IsAhead(at, "forward")) {
    type = ParseForwardClass(block);
  } else if (IsNamedDelegateAhead()) {
    TFunctionType *delegate = ParseDelegateType(block, false);
    delegate->SetPublic(delegate->IsPublic() && block->IsUnitBlock());
    SetPublicTree(delegate, delegate->IsPublic());
    Expect(";");
    SetEnd(delegate);
    block->GetTypes()->InsertNamed(-1, delegate);
    type = delegate;
  } else {
    return ParseClass(block);
  }
  if (IsAttributeListAhead())
    ParseAttributeList(type);
  return type;
}

TEnumeratedTypeDeclaration *TCSharpAndJavaLoader::ParseEnumeration(TCodeEntity *parent, bool named) {
  auto *declaration = NewEntity<TEnumeratedTypeDeclaration>(parent);
  declaration->SetPublic(named ? ParseTypeVisibility() : IsPublicContext(parent));
  Expect("enum");
  if (named)
    declaration->SetName(ExpectIdentifier());
  Expect("{");
  while (!IsNext("}") && !AtEndOfSource()) {
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    auto *value = NewEntity<TEnumeratedTypeValue>(declaration);
    value->SetPublic(declaration->IsPublic());
    value->SetName(ExpectIdentifier());
    SetEnd(value);
    declaration->GetValues()->InsertNamed(-1, value);
    Accept(",");
    if (Parser().NextTokenOrCurrent() == before)
      SkipToken();
  }
  ExpectClosingBrace();
  SetEnd(declaration);
  return declaration;
}

TRecordDeclaration *TCSharpAndJavaLoader::ParseStructType(TCodeEntity *parent, bool named) {
  auto *record = NewEntity<TRecordDeclaration>(parent);
  bool isPublic = true;
  if (Accept("private"))
    isPublic = false;
  else
    Accept("public");
  record->SetPublic(named ? isPublic : parent->IsPublic());
  record->SetPacked(Accept("packed"));
  Expect("struct");
  if (named)
    record->SetName(ExpectIdentifier());
  Expect("{");
  auto *section = NewEntity<TRecordFieldSection>(record);
  record->SetFieldSection(section);
  while (IsVariableStart() && !AtEndOfSource()) {
    const TSourcePosition start = NextPosition();
    if (PeekKind(1) == TTokenKind::Identifier && !Accept("public"))
      Accept("private");
    auto *first = NewEntity<TRecordField>(section);
    first->SetPublic(section->IsPublic());
    TReference *type = ParseDeclaredType(first, tfAll);
    const auto names = ParseNameList();
    NameAnonymousType(names.front().first, TAnonymousNaming::ArrayDimensions);
    Expect(";");
    const uint32_t end = CurrentPosition().PackedEnd();
    if (IsAttributeListAhead())
      ParseAttributeList(first);
    DeclareEachName(first, section, names, start, end, type, [&](TRecordField *field, size_t i) {
      field->SetPublic(section->IsPublic());
      if (i > 0)
        CopyAttributes(first, field);
      section->GetFields()->InsertNamed(-1, field);
    });
  }
  SetEnd(section);
  ExpectClosingBrace();
  SetEnd(record);
  return record;
}

TTypeDeclaration *TCSharpAndJavaLoader::ParseTypedef(TBlock *block) {
  const TSourcePosition start = NextPosition();
  const bool isPublic = ParseTypeVisibility();
  Expect("typedef");
  FAnonymous = nullptr;
  FAnonymousDimensions.clear();
  FAnonymousMembers.clear();
  TTypeDeclaration *type = nullptr;
  if (IsAhead(1, "list") && IsAhead(2, "of"))
    type = ParseListOfType(block, {});
  else if (IsAhead(1, "set") && IsAhead(2, "of"))
    type = ParseSetType(block);
  else if (IsArrayFormAhead(1))
    type = ParseArrayType(block);
  else if (IsSubrangeAhead(1))
    type = ParseSubrange(block, true);
  else if (IsNext("primitive")) {
    type = NewEntity<TPrimitiveType>(block);
    SkipToken();
  } else if (IsAhead(1, "class") && IsAhead(2, "of"))
    type = ParseClassRefType(block);
  else if (IsPointerFormAhead(1))
    type = ParsePointerType(block);
  else if (IsAhead(1, "file") && IsAhead(2, "of"))
    type = ParseFileOfType(block, {});
  else {
    auto *alias = NewEntity<TTypeAssignmentDeclaration>(block);
    // "typedef type Integer TCount;" declares a distinct type.
    if (IsAhead(1, "type") && PeekKind(2) == TTokenKind::Identifier && !IsAhead(3, ";")) {
      SkipToken();
      alias->SetDistinctType(true);
    }
    alias->SetTypeReference(ParseTypeReference(alias));
    type = alias;
  }
  const std::string name = ExpectIdentifier();
  FAnonymous = type;
  NameAnonymousType(name, TAnonymousNaming::AllParts);
  type->SetName(name);
  SetPublicTree(type, isPublic && block->IsUnitBlock());
  type->SetLocation(start);
  Expect(";");
  SetEnd(type);
  block->GetTypes()->InsertNamed(-1, type);
  return type;
}

TFunctionType *TCSharpAndJavaLoader::ParseDelegateType(TCodeEntity *parent, bool inPlace) {
  auto *type = NewEntity<TFunctionType>(parent);
  TFunctionHeader *header = ParseFunctionHeader(type, inPlace ? THeaderMode::InPlaceDelegate : THeaderMode::Delegate);
  type->SetHeader(header);
  if (inPlace) {
    type->SetPublic(parent->IsPublic());
  } else {
    type->SetName(header->GetName());
    type->SetPublic(header->GetVisibility() != 1);
  }
  if (IsNext("of")) {
    Expect("of");
    Expect("object");
    type->SetOfObject(true);
  }
  SetEnd(type);
  return type;
}

TForwardClassDeclaration *TCSharpAndJavaLoader::ParseForwardClass(TBlock *block) {
  auto *forward = NewEntity<TForwardClassDeclaration>(block);
  forward->SetPublic(ParseTypeVisibility() && block->IsUnitBlock());
  Expect("forward");
  Expect("class");
  forward->SetName(ExpectIdentifier());
  Expect(";");
  SetEnd(forward);
  block->GetForwardTypes()->InsertNamed(-1, forward);
  return forward;
}

TClassDeclaration *TCSharpAndJavaLoader::ParseClass(TBlock *block) {
  auto *declaration = NewEntity<TClassDeclaration>(block);
  bool isPublic = true;
  if (!IsNext("class"))
    isPublic = rtl::SameText(ExpectOneOf({"public", "private"}), "public");
  declaration->SetPublic(isPublic && block->IsUnitBlock());
  const bool external = IsIdentifierAhead(1, {"external"});
  if (external)
    SkipToken();
  Expect("class");
  declaration->SetName(ExpectIdentifier());
  block->GetTypes()->InsertNamed(-1, declaration);
  if (IsAncestorListStart()) {
    Expect(Java ? "extends" : ":");
    do
      if (TReference *ancestor = ParseTypeReference(declaration))
        declaration->GetAncestors()->Add(ancestor, ancestor->GetChainEnd()->GetNameSymbol());
    while (Accept(","));
  }
  if (EntityListCount(declaration->GetAncestors()) == 0 && !rtl::SameText(declaration->GetName(), "tobject")) {
    TReference *ancestor = NewNameReference(declaration, "tobject");
    if (Programme())
      ResolveTo(ancestor, Programme()->FindSystemDeclaration("tobject"));
    declaration->GetAncestors()->Add(ancestor, ancestor->GetNameSymbol());
  }
  if (external && !declaration->HasAttribute("External"))
    declaration->GetAttributes()->Add("External");
  Expect("{");
  while (!AtEndOfSource()) {
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    if (IsFieldStart()) {
      ParseField(declaration);
    } else if (IsRoutineStart()) {
      while (IsRoutineStart() && !AtEndOfSource())
        ParseRoutine(block, declaration);
    } else if (IsPropertyStart()) {
      while (IsPropertyStart() && !AtEndOfSource())
        ParseProperty(declaration);
    } else if (IsNext("}")) {
      break;
    } else {
      // What starts no member is reported and passed over.
      SkipToken();
      const frontend::TToken *token = Parser().CurrentToken();
      ReportError(msg::UnexpectedTokenPrefix + (token ? token->Text : std::string()) + "\"", CurrentPosition());
      continue;
    }
    if (Parser().NextTokenOrCurrent() == before)
      SkipToken();
  }
  ExpectClosingBrace();
  SetEnd(declaration);
  if (IsAttributeListAhead())
    ParseAttributeList(declaration);
  FinishClass(declaration, external);
  return declaration;
}

void TCSharpAndJavaLoader::ParseField(TClassDeclaration *declaration) {
  const TSourcePosition start = NextPosition();
  const uint8_t visibility = ParseVisibility();
  auto *first = NewEntity<TField>(declaration);
  TReference *type = ParseDeclaredType(first, tfAll);
  const auto names = ParseNameList();
  NameAnonymousType(names.front().first, TAnonymousNaming::AllParts);
  Expect(";");
  const uint32_t end = CurrentPosition().PackedEnd();
  if (IsAttributeListAhead())
    ParseAttributeList(first);
  DeclareEachName(first, declaration, names, start, end, type, [&](TField *field, size_t i) {
    field->SetVisibility(visibility);
    if (i > 0)
      CopyAttributes(first, field);
    declaration->GetFields()->InsertNamed(-1, field);
  });
}

} // namespace bravel::compiler::loaders
