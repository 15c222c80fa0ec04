// The Basic loader's declarations: the declaration loop of a block,
// constants and their values, "Dim" variables, type declarations and the
// types that may be written in place of a type name.
#include "compiler/loaders/BasicLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

// Turns Basic declarations into model entities and enters them in their block's lists.
// ParseDeclaration chooses the reader for constants, types, variables or routines by look-ahead. A
// type after "As" goes through ParseDeclaredType, where TypeFormAhead tells a form written in
// place from a plain name; a form in place becomes a type named "_t" plus the declared name, owned
// by the reference answered. ParseTypeDeclaration reads named types and shares the same form
// readers. Constant values recurse through arrays and structures, with brackets examined ahead to
// tell a list from an expression.
std::string GeneratedName(std::string_view name) { return "_t" + std::string(name); }

} // namespace

// The caller must have seen IsDeclarationStart answer true, since whatever is no constant, type or
// variable is read as a routine. After the first "Dim" line only lines that begin with "Dim"
// itself are taken here; one with a visibility word goes back through the caller's loop.
void TBravelBasicLoader::ParseDeclaration(TBlock *block) {
  if (IsConstSectionStart()) {
    do
      ParseConstant(block);
    while (IsConstantStart());
  } else if (IsTypeDeclarationStart()) {
    do
      ParseTypeDeclaration(block);
    while (IsTypeDeclarationStart());
  } else if (IsVarSectionStart()) {
    ParseVariables(block);
    while (IsReservedNext("dim"))
      ParseVariables(block);
  } else {
    ParseRoutine(block, nullptr);
  }
}

// The comparison ignores case: "A, a, B" reports the second name and answers A and B. A repeated
// name is left out, so no second entity is made for it.
std::vector<std::pair<std::string, TSourcePosition>> TBravelBasicLoader::ParseNameList() {
  std::vector<std::pair<std::string, TSourcePosition>> names;
  do {
    std::string name = ExpectIdentifier();
    const TSourcePosition at = CurrentPosition();
    const bool repeated = std::any_of(names.begin(), names.end(),
                                      [&name](const auto &entry) { return rtl::SameText(entry.first, name); });
    if (repeated)
      ReportError(msg::IdentifierRedeclared + name, at);
    else
      names.emplace_back(std::move(name), at);
  } while (Accept(","));
  return names;
}

// No visibility word means public, and an optional "Public" is taken and changes nothing.
bool TBravelBasicLoader::ParseTypeVisibility() {
  if (Accept("private"))
    return false;
  Accept("public");
  return true;
}

// ---- constants ----

void TBravelBasicLoader::ParseConstant(TBlock *block) {
  bool isPublic = true;
  // When neither keyword is next, a visibility word is required, so ExpectOneOf reports anything
  // else.
  if (!IsReservedNext("const") && !IsReservedNext("resourcestring"))
    isPublic = !rtl::SameText(ExpectOneOf({"public", "private"}), "private");
  const bool localizable = rtl::SameText(ExpectOneOf({"const", "resourcestring"}), "resourcestring");
  // A "ResourceString" inside a routine is reported but still built, so the rest of its line is
  // read normally.
  if (localizable && !block->IsUnitBlock())
    ReportError(msg::LocalizableMustBeGlobal, CurrentPosition());
  TConstant *constant = localizable ? NewEntity<TLocalizableConstant>(block) : NewEntity<TConstant>(block);
  constant->SetPublic(isPublic && block->IsUnitBlock());
  const std::string name = ExpectIdentifier();
  constant->SetName(name);
  // "Const A = 1" has no type reference, while "Const A As T = 1" reads one first. The forms
  // allowed in place leave out lists, subranges, files and enumerations, which the variable reader
  // does allow.
  if (!Accept("=")) {
    Expect("as");
    constant->SetTypeReference(ParseDeclaredType(constant, name, tfPointer | tfArray | tfRecord | tfSet | tfProcedural));
    Expect("=");
  }
  constant->SetValue(ParseTypedConstantValue(constant, constant->GetTypeReference()));
  SetEnd(constant);
  ExpectDeclarationLineEnd(constant);
  block->GetConstants()->InsertNamed(-1, constant);
}

// Whether the bracket that comes next is an operand of an expression rather
// than an array's elements: an operator follows its closing bracket ("(1 +
// 2) * 3"), or it holds one value that is no structure ("(Plain)"), read as
// Pascal reads a value in brackets.
bool TBravelBasicLoader::IsBracketedOperandAhead() {
  // "(Structure ..." holds record values, so it is an array even around a single one.
  if (IsAhead(2, "structure"))
    return false;
  int depth = 0;
  bool elements = false;
  for (int at = 1;; ++at) {
    const TTokenKind kind = PeekKind(at);
    if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None)
      return false;
    if (IsAhead(at, "(")) {
      ++depth;
    } else if (IsAhead(at, ",") && depth == 1) {
      // Counted at depth 1 only, so the comma in "(F(1, 2))" belongs to the inner call and does
      // not make the outer brackets a list.
      elements = true;
    } else if (IsAhead(at, ")") && --depth == 0) {
      // What may follow a finished value is a line end, a "," or the ")" of an enclosing list;
      // another token is taken for an operator. "(1, 2)" before ":" has elements and no operator,
      // so it is an array. "(1 + 2) * 3" has "*" behind the bracket, so it is an operand.
      const bool operatorAfter = PeekKind(at + 1) != TTokenKind::EndOfFile && PeekKind(at + 1) != TTokenKind::None &&
                                 !IsAhead(at + 1, ":") && !IsAhead(at + 1, ",") && !IsAhead(at + 1, ")");
      return operatorAfter || !elements;
    }
  }
}

TConstantExpression *TBravelBasicLoader::ParseConstantValue(TCodeEntity *parent) {
  auto *value = NewEntity<TConstantExpression>(parent);
  // Nested arrays and structures come back here, so the depth is limited. Past the limit the rest
  // of the line is passed over and an empty value is answered, which lets callers add the result
  // without a nil test.
  if (!Enter()) {
    PassOverLine();
    return value;
  }
  TNestingLevel level{this};
  if (IsNext("structure")) {
    auto *record = NewEntity<TConstantRecord>(value);
    value->SetRecord(record);
    ParseConstantRecord(record);
    SetEnd(record);
  } else if (IsNext("(") && !IsBracketedOperandAhead()) {
    ParseConstantArray(value);
  } else {
    value->SetExpression(ParseConstantExpression(value));
  }
  SetEnd(value);
  return value;
}

// At least one element is read, and each goes through ParseConstantValue, so "((1, 2), (3, 4))"
// becomes an array of two arrays.
void TBravelBasicLoader::ParseConstantArray(TConstantExpression *value) {
  auto *array = NewEntity<TConstantArray>(value);
  value->SetArray(array);
  Expect("(");
  do
    array->GetElements()->Add(ParseConstantValue(array));
  while (Accept(","));
  Expect(")");
  SetEnd(array);
}

TConstantExpression *TBravelBasicLoader::ParseTypedConstantValue(TCodeEntity *parent, TReference *type) {
  // A value that does not start with "(" needs no knowledge of the type.
  if (!IsNext("("))
    return ParseConstantValue(parent);
  // Brackets of an array type, or holding a list, make an array even
  // around a single value; otherwise they are part of an expression.
  auto *value = NewEntity<TConstantExpression>(parent);
  if (ParenthesisedExpressionAhead(type))
    value->SetExpression(ParseConstantExpression(value));
  else
    ParseConstantArray(value);
  SetEnd(value);
  return value;
}

bool TBravelBasicLoader::ParenthesisedExpressionAhead(TReference *type) {
  // An array type written in place, or one of the unit's types by name.
  TCodeEntity *declared = nullptr;
  // Three sources are tried in turn: the declaration the reference owns, the unit's own types,
  // then the system declarations. The lookups by name are limited to references with next index 0,
  // and an unknown type leaves the decision to the comma scan.
  if (type && type->OwnsDeclaration())
    declared = type->GetDeclaration();
  else if (type && type->GetNextIndex() == 0 && Unit() && Unit()->GetBlock())
    declared = EntityAs<TCodeEntity>(Unit()->GetBlock()->GetTypes()->FindByName(type->GetName()));
  if (!declared && type && type->GetNextIndex() == 0 && Programme())
    declared = EntityAs<TCodeEntity>(Programme()->FindSystemDeclaration(type->GetName()));
  // Answered before the comma scan, because "(5)" for an array type is an array of one element
  // although it holds no comma.
  if (declared && (declared->Is<TArrayTypeDeclaration>() || declared->Is<TDynaListTypeDeclaration>()))
    return false;
  // A comma inside the outer brackets makes a list of values.
  return GroupCloseAhead(1, {"([{", ")]}", ","}) != 0;
}

void TBravelBasicLoader::ParseConstantRecord(TConstantRecord *record) {
  Expect("structure");
  bool first = true;
  while (!IsNext("end") && !AtEndOfSource()) {
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    // The ":" stands between pairs, as in "A = 1 : B = 2", so the first pair must not expect one.
    if (!first)
      Expect(":");
    first = false;
    TReference *field = NewReference(record, ExpectIdentifier());
    record->GetFields()->InsertNamed(-1, field);
    Expect("=");
    record->GetValues()->Add(ParseConstantValue(record));
    // A pair that took no token of the source would be read forever.
    if (Parser().NextTokenOrCurrent() == before)
      SkipToken();
  }
  Expect("end");
  Expect("structure");
}

// ---- variables ----

void TBravelBasicLoader::ParseVariables(TBlock *block) {
  // Remembered before the visibility word is read, so all variables of the line get the line's
  // start as their location, not that of their own name.
  const TSourcePosition start = NextPosition();
  const uint8_t visibility = ParseVisibility();
  // Values above 1 are "Published" and "Protected". They are reported and reading goes on; the
  // variables then come out not public, because only 0 counts as public below.
  if (visibility > 1)
    ReportError(msg::GlobalVariableVisibility, block->GetSourcePosition());
  // "Thread" is no reserved word, so the kind is tested before the word is taken.
  const bool threadVariables = PeekKind(1) == TTokenKind::Identifier && Accept("thread");
  Expect("dim");
  const auto names = ParseNameList();
  Expect("as");
  std::vector<TVariable *> variables;
  for (const auto &entry : names) {
    auto *variable = NewEntity<TVariable>(block);
    variable->SetLocation(start);
    variable->SetName(entry.first);
    variable->SetPublic(visibility == 0 && block->IsUnitBlock());
    variable->SetThreadVar(threadVariables);
    variables.push_back(variable);
  }
  if (variables.empty())
    return;
  TVariable *first = variables.front();
  // The type is read once, under the first variable and named after it: a form in place in "Dim A,
  // B As ..." is called "_tA" and serves both.
  TReference *type = ParseDeclaredType(first, first->GetName(),
                                       tfList | tfSet | tfArray | tfSubRange | tfPointer | tfProcedural | tfRecord | tfFile |
                                           tfEnumeration);
  // Taken before the initial value is read, so the variables' end position is that of the type and
  // does not cover "= value".
  const uint32_t end = CurrentPosition().PackedEnd();
  first->SetTypeReference(type);
  if (Accept("="))
    first->SetInitialValue(ParseTypedConstantValue(first, type));
  ExpectDeclarationLineEnd(first);
  for (TVariable *variable : variables) {
    variable->SetEndPosition(end);
    if (variable != first) {
      variable->SetTypeReference(type);
      // The reference belongs to the first variable alone; a second owner would release it twice.
      variable->SetOwnsTypeReference(false);
      // "Dim A, B As Integer = 0" starts each of them at the value.
      variable->SetInitialValue(first->GetInitialValue());
      // The attribute block was attached to the first variable only, so the others receive their
      // attributes from it.
      CopyAttributes(first, variable);
    }
    block->GetVariables()->InsertNamed(-1, variable);
  }
}

// ---- types in place and type references ----

// Where an array's element written in place ends: a type name, "Const", a
// pointer ("Ref T"), a structure or a delegate; 0 when none starts at offset.
int TBravelBasicLoader::ArrayElementEnd(int offset) {
  // Works on offsets and takes no token; the answer is the offset just behind the element, where
  // IsArrayFormAhead looks for "(". "Integer(10)" gives 2 and "Units.T(10)" gives 4.
  auto stop = [this](int at) {
    return PeekKind(at) == TTokenKind::EndOfFile || PeekKind(at) == TTokenKind::None;
  };
  auto typeNameEnd = [this](int at) {
    const TTokenKind kind = PeekKind(at);
    if (kind != TTokenKind::Identifier && kind != TTokenKind::ReservedWord)
      return 0;
    return IsAhead(at + 1, ".") && PeekKind(at + 2) == TTokenKind::Identifier ? at + 3 : at + 1;
  };
  // "Const" stands where an element type would, and ParseArrayType then leaves the member without
  // a type reference.
  if (IsReservedAhead(offset, "const"))
    return offset + 1;
  if (IsReservedAhead(offset, "ref")) {
    int at = offset;
    while (IsReservedAhead(at, "ref"))
      ++at;
    return typeNameEnd(at);
  }
  int at = offset;
  while (IsWordAhead(at, {"public", "private", "packed"}))
    ++at;
  if (IsAhead(at, "structure")) {
    for (++at; !stop(at); ++at)
      if (IsAhead(at, "end") && IsAhead(at + 1, "structure"))
        return at + 2;
    return 0;
  }
  if (IsAhead(offset, "delegate")) {
    // The parameter list must open on the delegate's own line, so a ":" before "(" means that no
    // element starts here.
    for (at = offset + 1; !IsAhead(at, "("); ++at)
      if (stop(at) || IsAhead(at, ":"))
        return 0;
    for (int depth = 0; !stop(at); ++at) {
      if (IsAhead(at, "("))
        ++depth;
      else if (IsAhead(at, ")") && --depth == 0)
        break;
    }
    // The loop stops on the closing ")" of the parameters, so at is moved past it before the
    // result type is looked for. In "Delegate Function(A As T) As U(9)" the bracket closes at 7,
    // "as" is at 8, and the answer is 10, where the array's own "(" stands.
    if (stop(at))
      return 0;
    ++at;
    if (IsReservedAhead(at, "as"))
      at = typeNameEnd(at + 1);
    // typeNameEnd answers 0 when no type name follows "As"; the test keeps that 0 as the final
    // answer.
    if (at > 0 && IsAhead(at, "of") && IsAhead(at + 1, "object"))
      at += 2;
    return at;
  }
  return typeNameEnd(offset);
}

bool TBravelBasicLoader::IsArrayFormAhead() {
  const int at = ArrayElementEnd(1);
  return at > 0 && IsAhead(at, "(");
}

// A range's bounds are expressions: "To" outside brackets ("Ord(Low) + 1 To
// High \ 2"); one inside them is an array's ("Double(1 To 3)").
bool TBravelBasicLoader::IsRangeAhead() {
  // In "Ord(Low) + 1 To 9" the depth is back at 0 when "to" is met, so it is a range. In "Double(1
  // To 3)" the "to" lies at depth 1 and is passed over, and the line end then gives false.
  int depth = 0;
  for (int at = 1;; ++at) {
    switch (PeekKind(at)) {
    case TTokenKind::ReservedWord:
      if (IsAhead(at, "to") && depth == 0)
        return true;
      // These reserved words can stand inside a bound or its brackets; another one, such as "as",
      // shows that the expression is over without a "To".
      if (!IsWordAhead(at, {"nothing", "or", "xor", "and", "mod", "not", "ref", "deref", "to"}))
        return false;
      break;
    case TTokenKind::Symbol:
      if (IsAhead(at, ":") || IsAhead(at, "=") || (IsAhead(at, ",") && depth == 0))
        return false;
      if (IsAhead(at, "("))
        ++depth;
      else if (IsAhead(at, ")") && --depth < 0)
        return false;
      break;
    case TTokenKind::Identifier:
    case TTokenKind::Number:
    case TTokenKind::String:
      break;
    default:
      return false;
    }
  }
}

// Answers one form out of the allowed set. The order matters: a range is tested before an array
// because "Ord(Low) To 9" also begins with a name and "(", and an array before a pointer because
// "Ref T(10)" is an array of pointers.
uint16_t TBravelBasicLoader::TypeFormAhead(uint16_t forms) {
  if ((forms & tfList) && IsNext("list") && IsAhead(2, "of"))
    return tfList;
  if ((forms & tfSet) && IsReservedNext("set") && IsAhead(2, "of"))
    return tfSet;
  if ((forms & tfSubRange) && IsRangeAhead())
    return tfSubRange;
  if ((forms & tfArray) && IsArrayFormAhead())
    return tfArray;
  if ((forms & tfPointer) && IsReservedNext("ref"))
    return tfPointer;
  if ((forms & tfProcedural) && IsNext("delegate"))
    return tfProcedural;
  if (forms & tfRecord) {
    const int at = IsWordAhead(1, {"public", "private", "packed"}) ? 2 : 1;
    if (IsAhead(at, "structure"))
      return tfRecord;
  }
  if ((forms & tfFile) && IsNext("file") && IsAhead(2, "of"))
    return tfFile;
  if ((forms & tfEnumeration) && IsNext("enum"))
    return tfEnumeration;
  return 0;
}

TReference *TBravelBasicLoader::ParseDeclaredType(TCodeEntity *parent, std::string_view name, uint16_t forms) {
  const std::string typeName = GeneratedName(name);
  // Past the nesting limit no form in place is opened any more and a plain type name is read
  // instead, which ends the recursion through element types.
  if (!Enter())
    return ParseTypeReference(parent);
  TNestingLevel level{this};
  TTypeDeclaration *type = nullptr;
  switch (TypeFormAhead(forms)) {
  case tfList:
    type = ParseListOfType(parent, typeName);
    break;
  case tfSet:
    type = ParseSetType(parent, typeName);
    break;
  case tfArray:
    type = ParseArrayType(parent, typeName);
    break;
  case tfSubRange:
    type = ParseSubRange(parent, typeName);
    break;
  case tfPointer:
    type = ParsePointerType(parent, typeName);
    break;
  case tfProcedural:
    type = ParseDelegateType(parent, typeName, true);
    break;
  case tfRecord:
    type = ParseStructure(parent, typeName, false);
    break;
  case tfFile:
    type = ParseFileOfType(parent, typeName);
    break;
  case tfEnumeration:
    type = ParseEnum(parent, typeName, false);
    break;
  default:
    return ParseTypeReference(parent);
  }
  return WrapInReference(type);
}

TReference *TBravelBasicLoader::ParseTypeReference(TCodeEntity *parent) {
  TReference *first = nullptr;
  if (IsUnitQualifiedName()) {
    first = ParseUnitQualifiedReference(parent);
  } else {
    // A leading "." before an unqualified name is taken and dropped.
    Accept(".");
    first = NewReference(parent, ExpectIdentifier());
  }
  // The last part of the name is compared, so a unit-qualified "string" may carry a length too.
  // The length is parsed to get past it and released at once, as nothing keeps it.
  if (rtl::SameText(first->GetChainEnd()->GetName(), "string") && IsNext("[")) {
    // A length written after "string" is accepted and has no effect.
    Expect("[");
    TExpression *length = ParseConstantExpression(parent);
    Expect("]");
    if (length)
      length->Release();
  }
  return first;
}

// ---- type declarations ----

TTypeDeclaration *TBravelBasicLoader::ParseTypeDeclaration(TCodeEntity *parent) {
  // The parent may be the block itself or something inside one; without a block there is no list
  // to enter the type in, so nil is answered before a token is taken.
  TBlock *block = EntityAs<TBlock>(parent);
  if (!block)
    block = parent->FindOwner<TBlock>();
  if (!block)
    return nullptr;
  if (IsClassTypeStart())
    return ParseClass(block);
  const int at = IsWordAhead(1, {"public", "private"}) ? 2 : 1;
  if (IsAhead(at, "structure") || IsAhead(at, "packed")) {
    TRecordDeclaration *record = ParseStructure(block, {}, true);
    EndTypeLine(record, block);
    // A forward record is resolved only when the insertion succeeded, so a declaration the list
    // refused does not take its place.
    if (block->GetTypes()->InsertNamed(-1, record))
      ResolveForwardRecord(record);
    return record;
  }
  if (IsAhead(at, "enum")) {
    TEnumeratedTypeDeclaration *declaration = ParseEnum(block, {}, true);
    EndTypeLine(declaration, block);
    block->GetTypes()->InsertNamed(-1, declaration);
    return declaration;
  }
  if (IsAhead(at, "forward")) {
    auto *forward = NewEntity<TForwardClassDeclaration>(block);
    forward->SetPublic(ParseTypeVisibility() && block->IsUnitBlock());
    Expect("forward");
    Expect("class");
    forward->SetName(ExpectIdentifier());
    SetEnd(forward);
    ExpectDeclarationLineEnd(forward);
    // Forward classes go into a list of their own and stay out of the block's types.
    block->GetForwardTypes()->InsertNamed(-1, forward);
    return forward;
  }
  if (IsAhead(at, "delegate")) {
    // The name is passed empty because it is part of the routine header, from which
    // ParseDelegateType copies it.
    TFunctionType *type = ParseDelegateType(block, {}, false);
    EndTypeLine(type, block);
    block->GetTypes()->InsertNamed(-1, type);
    return type;
  }

  // "type" name and a type form.
  const TSourcePosition start = NextPosition();
  const bool isPublic = ParseTypeVisibility();
  Expect("type");
  const std::string name = ExpectIdentifier();
  TTypeDeclaration *type = nullptr;
  // The order of tests follows TypeFormAhead for ranges, arrays and pointers and must be kept for
  // the same reasons. No "=" is read between name and form: "Type Row Integer(3)" declares an
  // array, "Type Id Integer" falls through to the alias.
  if (IsNext("list") && IsAhead(2, "of")) {
    type = ParseListOfType(block, name);
  } else if (IsReservedNext("set") && IsAhead(2, "of")) {
    type = ParseSetType(block, name);
  } else if (IsRangeAhead()) {
    type = ParseSubRange(block, name);
  } else if (IsArrayFormAhead()) {
    type = ParseArrayType(block, name);
  } else if (IsNext("primitive")) {
    type = NewEntity<TPrimitiveType>(block);
    SkipToken();
  } else if (IsReservedNext("class") && IsAhead(2, "of")) {
    auto *classRef = NewEntity<TClassRefType>(block);
    SkipToken();
    SkipToken();
    classRef->SetClassReference(ParseTypeReference(classRef));
    type = classRef;
  } else if (IsReservedNext("ref")) {
    type = ParsePointerType(block, name);
  } else if (IsNext("file") && IsAhead(2, "of")) {
    type = ParseFileOfType(block, name);
  } else {
    auto *alias = NewEntity<TTypeAssignmentDeclaration>(block);
    // A second "Type" makes the alias a distinct type: "Type Id Type Integer" as against "Type Id
    // Integer".
    if (IsNext("type")) {
      SkipToken();
      alias->SetDistinctType(true);
    }
    alias->SetTypeReference(ParseTypeReference(alias));
    type = alias;
  }
  type->SetName(name);
  // The form readers took their public flag from the block, so the flag written on this line has
  // to be spread over the finished type and its parts.
  SetPublicTree(type, isPublic && block->IsUnitBlock());
  type->SetLocation(start);
  SetEnd(type);
  ExpectDeclarationLineEnd(type);
  block->GetTypes()->InsertNamed(-1, type);
  return type;
}

TRecordDeclaration *TBravelBasicLoader::ParseStructure(TCodeEntity *parent, std::string_view name, bool named) {
  auto *record = NewEntity<TRecordDeclaration>(parent);
  bool isPublic = true;
  // The modifiers may come in any order and number; one "Private" is enough to make the record
  // private.
  while (IsWordAhead(1, {"public", "private", "packed"})) {
    if (IsNext("packed"))
      record->SetPacked(true);
    else if (IsNext("private"))
      isPublic = false;
    SkipToken();
  }
  record->SetPublic(isPublic);
  Expect("structure");
  record->SetName(named ? ExpectIdentifier() : std::string(name));
  Expect(":");
  // A structure without field lines gets no field section at all. The condition is the same as the
  // loop's in ParseFieldLines, so the section is created only when at least one line will be read.
  if (PeekKind(1) == TTokenKind::Identifier || (IsReservedNext("dim") && PeekKind(2) == TTokenKind::Identifier)) {
    auto *section = NewEntity<TRecordFieldSection>(record);
    record->SetFieldSection(section);
    ParseFieldLines(section);
    SetEnd(section);
  }
  Expect("end");
  Expect("structure");
  SetEnd(record);
  return record;
}

void TBravelBasicLoader::ParseFieldLines(TRecordFieldSection *section) {
  while (PeekKind(1) == TTokenKind::Identifier || (IsReservedNext("dim") && PeekKind(2) == TTokenKind::Identifier)) {
    const TSourcePosition start = NextPosition();
    Accept("dim");
    const auto names = ParseNameList();
    Expect("as");
    std::vector<TRecordField *> fields;
    for (const auto &entry : names) {
      auto *field = NewEntity<TRecordField>(section);
      field->SetLocation(start);
      field->SetName(entry.first);
      field->SetPublic(section->IsPublic());
      fields.push_back(field);
    }
    if (fields.empty())
      continue;
    // As with variables, one type reference serves all names of the line. Enumerations are not
    // among the forms a field may write in place.
    TReference *type = ParseDeclaredType(fields.front(), fields.front()->GetName(),
                                         tfList | tfSet | tfArray | tfSubRange | tfPointer | tfProcedural | tfRecord | tfFile);
    const uint32_t end = CurrentPosition().PackedEnd();
    for (TRecordField *field : fields) {
      field->SetTypeReference(type);
      // Exactly one field owns the shared reference, the same one under which it was parsed.
      field->SetOwnsTypeReference(field == fields.front());
      field->SetEndPosition(end);
      section->GetFields()->InsertNamed(-1, field);
    }
    Expect(":");
  }
}

TEnumeratedTypeDeclaration *TBravelBasicLoader::ParseEnum(TCodeEntity *parent, std::string_view name, bool named) {
  auto *declaration = NewEntity<TEnumeratedTypeDeclaration>(parent);
  // A named enumeration may carry its own visibility word; one written in place has none and
  // follows its parent.
  declaration->SetPublic(named ? ParseTypeVisibility() : parent->IsPublic());
  Expect("enum");
  declaration->SetName(named ? ExpectIdentifier() : std::string(name));
  Expect(":");
  ParseEnumValues(declaration);
  Expect("end");
  Expect("enum");
  SetEnd(declaration);
  return declaration;
}

void TBravelBasicLoader::ParseEnumValues(TEnumeratedTypeDeclaration *declaration) {
  while (!IsNext("end") && !AtEndOfSource()) {
    // Compared at the end of the pass: when the line was so malformed that no token was taken, one
    // is skipped, or the loop would never reach "End".
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    auto *value = NewEntity<TEnumeratedTypeValue>(declaration);
    value->SetPublic(declaration->IsPublic());
    value->SetName(ExpectIdentifier());
    SetEnd(value);
    Expect(":");
    declaration->GetValues()->InsertNamed(-1, value);
    if (Parser().NextTokenOrCurrent() == before)
      SkipToken();
  }
}

// Nil means that neither a range nor an enumeration starts here, and the caller then reads a type
// name; no token has been taken in that case.
TTypeDeclaration *TBravelBasicLoader::ParseSetElementType(TCodeEntity *parent, std::string_view name) {
  if (IsRangeAhead())
    return ParseSubRange(parent, name);
  if (IsNext("enum")) {
    TEnumeratedTypeDeclaration *declaration = ParseEnum(parent, name, false);
    return declaration;
  }
  return nullptr;
}

TSetTypeDeclaration *TBravelBasicLoader::ParseSetType(TCodeEntity *parent, std::string_view name) {
  auto *set = NewEntity<TSetTypeDeclaration>(parent);
  set->SetName(name);
  set->SetPublic(parent->IsPublic());
  Expect("set");
  Expect("of");
  // The element type hangs under the set's list member, not under the set. In "Dim S As Set Of 1
  // To 9" the set is named "_tS" and its range "_t_tS".
  auto *member = set->GetMember<TListMember>();
  if (TTypeDeclaration *element = ParseSetElementType(member, GeneratedName(name)))
    member->SetTypeReference(WrapInReference(element));
  else
    member->SetTypeReference(ParseTypeReference(member));
  SetEnd(set);
  return set;
}

// The element comes first in the source and the dimensions after it, so the member's type is
// settled before "(" is expected. The forms tested here are those ArrayElementEnd can step over.
TArrayTypeDeclaration *TBravelBasicLoader::ParseArrayType(TCodeEntity *parent, std::string_view name) {
  auto *array = NewEntity<TArrayTypeDeclaration>(parent);
  array->SetName(name);
  array->SetPublic(parent->IsPublic());
  auto *member = array->GetMember<TListMember>();
  const std::string elementName = GeneratedName(name);
  if (IsReservedNext("const"))
    SkipToken();
  else if (IsReservedNext("ref"))
    member->SetTypeReference(WrapInReference(ParsePointerType(member, elementName)));
  else if (IsAhead(IsWordAhead(1, {"public", "private", "packed"}) ? 2 : 1, "structure"))
    member->SetTypeReference(WrapInReference(ParseStructure(member, elementName, false)));
  else if (IsNext("delegate"))
    member->SetTypeReference(WrapInReference(ParseDelegateType(member, elementName, true)));
  else
    member->SetTypeReference(ParseTypeReference(member));
  Expect("(");
  ParseArrayDimensions(array, name);
  Expect(")");
  // Each further list of dimensions is an array of the one before.
  while (IsNext("(")) {
    SetEnd(array);
    auto *outer = NewEntity<TArrayTypeDeclaration>(parent);
    outer->SetName(name);
    outer->SetPublic(parent->IsPublic());
    auto *outerMember = outer->GetMember<TListMember>();
    // The array read so far becomes the element of a new outer one and gives up its name. "Dim M
    // As Byte(3)(5)" ends as "_tM" with bounds 0 to 5, whose elements are "_t_tM" with bounds 0 to
    // 3. The new parent must be set as well, since the inner array was created under the outer
    // one's parent.
    array->SetName(elementName);
    array->SetParent(outerMember);
    outerMember->SetTypeReference(WrapInReference(array));
    array = outer;
    Expect("(");
    ParseArrayDimensions(array, name);
    Expect(")");
  }
  SetEnd(array);
  return array;
}

void TBravelBasicLoader::ParseArrayDimensions(TArrayTypeDeclaration *array, std::string_view name) {
  // "Integer()" has no dimensions, and the list stays empty.
  if (IsNext(")"))
    return;
  do {
    // A lone name is read as the type that indexes the dimension, not as an upper bound. The
    // continue jumps to the loop's condition, so the "," is still taken before the next dimension.
    if (PeekKind(1) == TTokenKind::Identifier && (IsAhead(2, ",") || IsAhead(2, ")"))) {
      array->GetDimensions()->Add(ParseTypeReference(array));
      continue;
    }
    if (IsNext("enum")) {
      array->GetDimensions()->Add(WrapInReference(ParseEnum(array, GeneratedName(name), false)));
      continue;
    }
    auto *range = NewEntity<TSubRangeType>(array);
    range->SetName(GeneratedName(name));
    range->SetPublic(array->IsPublic());
    TExpression *low = ParseExpression(range);
    // "Integer(1 To 3, 5)" gives the bounds 1 to 3 and 0 to 5.
    if (Accept("to")) {
      range->SetLowBound(low);
      range->SetHighBound(ParseExpression(range));
    } else {
      // A single bound is the high one; the low one is 0.
      auto *zero = NewEntity<TExpression>(range);
      TReference *number = NewReference(zero, "0");
      number->SetTokenKind(TReference::TokenNumber);
      // The "0" has no token in the source, so it borrows the position of the expression that
      // holds it.
      number->SetLocation(zero->GetSourcePosition());
      zero->GetTerms()->Add(number);
      range->SetLowBound(zero);
      range->SetHighBound(low);
    }
    SetEnd(range);
    array->GetDimensions()->Add(WrapInReference(range));
  } while (Accept(","));
}

TSubRangeType *TBravelBasicLoader::ParseSubRange(TCodeEntity *parent, std::string_view name) {
  auto *range = NewEntity<TSubRangeType>(parent);
  range->SetName(name);
  range->SetPublic(parent->IsPublic());
  TExpression *low = ParseExpression(range);
  if (Accept("to")) {
    range->SetLowBound(low);
    range->SetHighBound(ParseExpression(range));
  } else {
    // Unlike an array dimension, a subrange needs both bounds. Without "To" the range stays
    // without any, and the expression already read is released because nothing took it over.
    ReportError(msg::MinMaxRequired, NextPosition());
    if (low)
      low->Release();
  }
  SetEnd(range);
  return range;
}

TPointerTypeDeclaration *TBravelBasicLoader::ParsePointerType(TCodeEntity *parent, std::string_view name) {
  auto *pointer = NewEntity<TPointerTypeDeclaration>(parent);
  pointer->SetName(name);
  pointer->SetPublic(parent->IsPublic());
  Expect("ref");
  pointer->SetTargetType(ParseTypeReference(pointer));
  SetEnd(pointer);
  return pointer;
}

TFunctionType *TBravelBasicLoader::ParseDelegateType(TCodeEntity *parent, std::string_view name, bool anonymous) {
  auto *type = NewEntity<TFunctionType>(parent);
  // The header is read under the type before the type has a name, since a named delegate gets its
  // name from that header.
  TFunctionHeader *header = ParseRoutineHeader(type, true, anonymous);
  type->SetHeader(header);
  if (anonymous) {
    type->SetName(name);
    type->SetPublic(parent->IsPublic());
  } else {
    type->SetName(header->GetName());
    // Visibility 1 is "Private"; for a named type EndTypeLine later restricts the flag to types of
    // a unit's block.
    type->SetPublic(header->GetVisibility() != 1);
  }
  // Both words are checked before either is taken, so an "Of" with another word behind it is left
  // for the caller.
  if (IsNext("of") && IsAhead(2, "object")) {
    SkipToken();
    SkipToken();
    type->SetOfObject(true);
  }
  SetEnd(type);
  return type;
}

} // namespace bravel::compiler::loaders
