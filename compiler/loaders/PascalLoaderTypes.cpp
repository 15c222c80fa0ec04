// The Pascal loader's type declarations: type sections, the type forms,
// class, interface and record bodies with their members.
#include "compiler/loaders/PascalLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;

namespace {

// The in-place forms of the fields of classes and records.
constexpr uint16_t FieldForms = tfArray | tfList | tfRecord | tfSet | tfFile | tfProcedural | tfPointer;
// The element of an array: a pointer, procedural, record or array type,
// and the ordinal forms an index may take as well.
constexpr uint16_t ElementForms = tfArray | tfRecord | tfProcedural | tfPointer | tfSet | tfSubRange | tfEnumeration;
// The element of a list: as an array's, without nested arrays.
constexpr uint16_t ListElementForms = tfRecord | tfProcedural | tfPointer;

// Visibility codes of the section keywords.
uint8_t VisibilityOf(std::string_view word) {
  // The comparison ignores case. Any other word gives 0, which is also the value that class bodies
  // start with.
  if (rtl::SameText(word, "private"))
    return 1;
  if (rtl::SameText(word, "published"))
    return 2;
  if (rtl::SameText(word, "protected"))
    return 3;
  return 0;
}

} // namespace

void TPascalLoader::AddTypeDeclaration(TBlock *block, TTypeDeclaration *declaration) {
  if (!block || !declaration)
    return;
  // Forward declarations are kept in a list of their own, apart from the full types of the same
  // block.
  TNamedEntityList *list = IsForwardTypeDeclaration(declaration) ? block->GetForwardTypes() : block->GetTypes();
  list->Add(declaration);
}

void TPascalLoader::ParseTypeSection(TBlock *block) {
  Expect("type");
  while (IsTypeDeclarationStart()) {
    TTypeDeclaration *declaration = ParseTypeDeclaration(block);
    // The declaration is added before its separator is read, so a missing ";" does not lose it.
    AddTypeDeclaration(block, declaration);
    // "Name=Primitive" is a declaration of its own, with or without ";".
    if (declaration && declaration->GetEntityKind() == TEntityKind::PrimitiveType)
      Accept(";");
    else
      Expect(";");
  }
}

TTypeDeclaration *TPascalLoader::ParseTypeDeclaration(TCodeEntity *parent) {
  // The position is taken before the name is read and set again at the end, because the entity is
  // only created after the "=". Without that the declaration would be located at its type form
  // instead of its name.
  TSourcePosition at = NextPosition();
  at.Generated = IsImplicitMode() ? 1 : 0;
  const std::string name = ExpectIdentifier();
  Expect("=");
  TTypeDeclaration *declaration = ParseTypeForm(parent, name);
  // Attributes are read between the type form and the ";", which ParseTypeSection still expects.
  if (IsAttributeListStart())
    ParseAttributes(declaration);
  declaration->SetLocation(at);
  SetEnd(declaration);
  return declaration;
}

// Picks the type form by peeking, so each form's own method reads its keywords from the start. The
// order of the tests carries meaning: forward forms and "class of" have to be told apart from full
// bodies, and the alias takes what is left.
TTypeDeclaration *TPascalLoader::ParseTypeForm(TCodeEntity *parent, std::string_view name) {
  if (!EnterNesting()) {
    // Past the depth limit the caller still gets a named declaration, an alias without a target,
    // and so needs no null check.
    auto *alias = NewEntity<TTypeAssignmentDeclaration>(parent);
    alias->SetName(name);
    PassOverNested();
    return alias;
  }
  TTypeDeclaration *type = nullptr;
  const bool packed = IsNext("packed");
  // "TFoo = class;" merely announces the class. The ";" directly after the word marks the forward
  // form; "class(TBase);" has a "(" there and goes to ParseClassType.
  if (IsNext("class") && IsAhead(2, ";") && PeekKind(1) == TTokenKind::ReservedWord) {
    type = NewEntity<TForwardClassDeclaration>(parent);
    SkipToken();
  } else if (IsNextOneOf({"class", "object"}) && !IsAhead(2, "of") && !IsAhead(2, ";")) {
    type = ParseClassType(parent, name);
  } else if (IsNext("primitive")) {
    type = NewEntity<TPrimitiveType>(parent);
    SkipToken();
  } else if (IsNextOneOf({"interface", "dispinterface"}) && !IsAhead(2, ";")) {
    type = ParseInterfaceType(parent, name);
  } else if (IsNextOneOf({"interface", "dispinterface"})) {
    type = NewEntity<TForwardInterfaceDeclaration>(parent);
    SkipToken();
  } else if (IsNext("class") && IsAhead(2, "of")) {
    auto *classRef = NewEntity<TClassRefType>(parent);
    // These two calls pass over "class" and "of".
    SkipToken();
    SkipToken();
    classRef->SetClassReference(ParseTypeReference(classRef));
    type = classRef;
  } else if (IsNextOneOf({"procedure", "function"}) ||
             (IsNext("class") && (IsAhead(2, "procedure") || IsAhead(2, "function")))) {
    // "packed" is only peeked at here. The methods for arrays, sets, files and records accept the
    // word themselves, so it must not be skipped before they are called.
    type = ParseProceduralType(parent, name);
  } else if (IsNext("array") || (packed && IsAhead(2, "array"))) {
    type = ParseArrayType(parent, name);
  } else if (IsNext("list") && IsAhead(2, "of")) {
    type = ParseListType(parent, name);
  } else if (IsNext("set") || (packed && IsAhead(2, "set"))) {
    type = ParseSetType(parent, name);
  } else if ((IsNext("file") && IsAhead(2, "of")) || (packed && IsAhead(2, "file") && IsAhead(3, "of"))) {
    type = ParseFileType(parent, name);
  } else if (IsNext("record") && IsAhead(2, ";")) {
    type = NewEntity<TForwardRecordDeclaration>(parent);
    SkipToken();
  } else if (IsNext("record") || (packed && IsAhead(2, "record"))) {
    type = ParseRecordType(parent, name);
  } else if (IsSubRangeAhead()) {
    type = ParseSubRangeType(parent, name);
  } else if (IsEnumerationStart()) {
    type = ParseEnumeratedType(parent, name);
  } else if (IsNext("^")) {
    type = ParsePointerType(parent, name);
  } else {
    auto *alias = NewEntity<TTypeAssignmentDeclaration>(parent);
    // A leading "type", as in "TId = type Integer", marks the alias as a distinct type.
    if (Accept("type"))
      alias->SetDistinctType(true);
    alias->SetTypeReference(ParseTypeReference(alias));
    type = alias;
  }
  // Sets the name for every form, including those created above that were not given one.
  type->SetName(name);
  SetEnd(type);
  // The alias returned past the depth limit leaves earlier; all other branches must reach this
  // line to balance EnterNesting.
  LeaveNesting();
  return type;
}

TReference *TPascalLoader::ParseTypeReference(TCodeEntity *parent) {
  if (IsUnitQualifiedName()) {
    TReference *unitPart = NewReference(parent, ExpectIdentifier());
    Expect(".");
    const std::string name = ExpectIdentifier();
    TReference *typePart = NewReference(parent, name, unitPart);
    SetEnd(typePart);
    // For "Unit1.TFoo" the unit part is returned, with the type linked behind it. A caller that
    // wants the type's own name must go to the end of the chain, as ParseClassType does for
    // ancestors.
    return unitPart;
  }
  const std::string name = ExpectIdentifier();
  TReference *reference = NewReference(parent, name);
  // The length in "string[20]" is parsed and dropped, so the result is the same reference as for a
  // plain "string".
  if (rtl::SameText(name, "string") && IsNext("[")) {
    SkipToken();
    SkipConstantExpression(reference);
    Expect("]");
  }
  return reference;
}

void TPascalLoader::SkipConstantExpression(TCodeEntity *parent) {
  // The expression is parsed in full to move past it with the usual syntax checks, then released,
  // so its value does not reach the tree. The parent serves only as its owner in between.
  TExpression *expression = ParseExpression(parent);
  ReleaseEntity(expression);
}

namespace {

// Reserved words that a constant expression may hold: a scan for ".."
// passes over them.
bool MayStandInConstant(std::string_view word) {
  for (std::string_view allowed : {"nil", "div", "or", "xor", "and", "mod", "not"})
    if (rtl::SameText(word, allowed))
      return true;
  return false;
}

} // namespace

// The stop symbols keep the scan within one type or dimension. For "array[Byte, 1..5]" the scan at
// Byte ends at the comma, so Byte is a type name; the scan at 1 finds ".." and gives a subrange.
bool TPascalLoader::IsSubRangeAhead() { return IsSymbolAhead("..", {";", "=", ","}, MayStandInConstant); }

bool TPascalLoader::IsDocumentClassName(std::string_view name) const {
  const TUnit *unit = Unit();
  if (!unit)
    return false;
  // The high bit is masked off before the comparison, so 0x82 counts as 2 and passes the test for
  // 3 or less.
  const uint8_t kind = unit->GetItemKind() & 0x7F;
  const bool documentUnit = kind <= 3 || kind == uint8_t(TUnitItemKind::Widget);
  // The class must also carry the unit's own name. ParseClassType uses the answer for the
  // visibility of fields that stand before the first section word.
  return documentUnit && rtl::SameText(name, unit->GetName());
}

// Classes

TClassDeclaration *TPascalLoader::ParseClassType(TCodeEntity *parent, std::string_view name) {
  auto *declaration = NewEntity<TClassDeclaration>(parent);
  declaration->SetName(name);
  // Both words share this method. An "object" type is flagged, and the flag also keeps it from
  // getting the implied ancestor below.
  if (rtl::SameText(ExpectOneOf({"class", "object"}), "object"))
    declaration->SetObjectType(true);
  if (IsAncestorListStart()) {
    SkipToken();
    do {
      TReference *ancestor = ParseTypeReference(declaration);
      // The list key is the last name of the chain, so an ancestor written "Unit1.TBase" is filed
      // under TBase.
      declaration->GetAncestors()->Add(ancestor, ancestor->GetChainEnd()->GetNameSymbol());
    } while (Accept(","));
    Expect(")");
  }
  // A class without an ancestor list descends from "tobject". That class itself is excluded, or it
  // would become its own ancestor.
  if (!declaration->IsObjectType() && EntityListCount(declaration->GetAncestors()) == 0 &&
      !rtl::SameText(name, "tobject")) {
    TReference *ancestor = NewReference(declaration, "tobject");
    ancestor->SetTokenKind(TReference::TokenIdentifier);
    if (TProgramme *programme = Programme(); programme && programme->GetSystemUnit())
      if (auto *type = EntityAs<TTypeDeclaration>(programme->FindSystemDeclaration("tobject"))) {
        ancestor->SetLinkKind(type->GetUnit() == Unit() ? TReference::LinkInUnit : TReference::LinkToOtherUnit);
        ancestor->SetDeclaration(type);
        ancestor->SetNeedsBinding(false);
      }
    declaration->GetAncestors()->Add(ancestor, ancestor->GetNameSymbol());
  }
  // "TFoo = class(TBar);" is complete without a body, so neither members nor "end" may be
  // expected. Forward declarations are resolved on this path too.
  if (IsNext(";")) {
    ResolveForwardClass(declaration);
    return declaration;
  }

  uint8_t visibility = 0;
  bool sectionSeen = false;
  const bool documentClass = IsDocumentClassName(name);
  for (;;) {
    // Visibility words are tested first, because such a word can also look like the start of a
    // field; ParseClassFields makes the same distinction.
    if (IsVisibilityStart()) {
      SkipToken();
      visibility = VisibilityOf(Parser().CurrentToken()->Text);
      sectionSeen = true;
    } else if (IsRoutineStart()) {
      ParseMethodHeadings(declaration, declaration->GetMethods(), visibility);
    } else if (IsPropertyStart()) {
      while (IsPropertyStart())
        ParseProperty(declaration, declaration->GetProperties(), visibility, false);
    } else if (IsFieldStart()) {
      // In such a class, fields ahead of the first section word are published. The value then
      // stays in force for the members that follow until a visibility word changes it.
      if (documentClass && !sectionSeen)
        visibility = 2;
      ParseClassFields(declaration, visibility);
    } else {
      break;
    }
  }
  Expect("end");
  SetEnd(declaration);
  ResolveForwardClass(declaration);
  return declaration;
}

void TPascalLoader::ParseClassFields(TClassDeclaration *declaration, uint8_t visibility) {
  while (IsFieldStart() && !IsVisibilityStart()) {
    // One position serves the whole group: in "A, B: Integer" both fields are located at A.
    TSourcePosition at = NextPosition();
    at.Generated = IsImplicitMode() ? 1 : 0;
    const auto names = ParseIdentifierList();
    std::vector<TField *> fields;
    for (const auto &[name, position] : names) {
      auto *field = new TField(declaration, IsImplicitMode(), IsPublicContext(declaration));
      field->SetLocation(at);
      field->SetName(name);
      field->SetVisibility(visibility);
      fields.push_back(field);
    }
    Expect(":");
    TField *first = fields.empty() ? nullptr : fields.front();
    // The type is parsed once, under the first field, which becomes its owner. An in-place type is
    // given the first field's name to build on.
    TReference *type = ParseDeclaredType(first ? static_cast<TCodeEntity *>(first) : declaration,
                                        names.empty() ? std::string_view() : std::string_view(names.front().first),
                                        FieldForms);
    for (TField *field : fields)
      SetEnd(field);
    Expect(";");
    // Attributes follow the field's own ";" and end with another one.
    if (first && IsAttributeListStart()) {
      ParseAttributes(first);
      Expect(";");
    }
    for (TField *field : fields) {
      if (field == first) {
        field->SetTypeReference(type);
      } else {
        // The fields of a group share one type reference. Only the first may own it, or it would
        // be released more than once.
        field->SetOwnsTypeReference(false);
        field->SetTypeReference(type);
        // ParseAttributes filled the first field alone, so the lines are copied to the others of
        // the group.
        if (TCodeEntityStrings *attributes = first->GetAttributes())
          for (int32_t i = 0; i < attributes->GetCount(); ++i)
            field->GetAttributes()->Add(attributes->GetLine(i));
      }
      declaration->GetFields()->Add(field);
    }
    // Without names there is no field to take the type, so it is released here.
    if (!first)
      ReleaseEntity(type);
  }
}

void TPascalLoader::ParseProperty(TTypeDeclaration *type, TNamedEntityList *properties, uint8_t visibility,
                                  bool dispInterface) {
  auto *property = NewEntity<TProperty>(type);
  property->SetVisibility(visibility);
  Expect("property");
  property->SetName(ExpectIdentifier());
  // A property may have neither parameters nor a type, as when "property Caption;" raises the
  // visibility of an inherited one. Its type reference then stays unset.
  if (IsPropertyIndexStart() || IsNext(":")) {
    if (IsPropertyIndexStart()) {
      SkipToken();
      do {
        // "const" before index parameters is accepted but not recorded.
        Accept("const");
        TSourcePosition at = NextPosition();
        at.Generated = IsImplicitMode() ? 1 : 0;
        const auto names = ParseIdentifierList();
        std::vector<TPropertyParameter *> parameters;
        for (const auto &[name, position] : names) {
          auto *parameter = new TPropertyParameter(property, IsImplicitMode(), IsPublicContext(property));
          parameter->SetLocation(at);
          parameter->SetName(name);
          parameters.push_back(parameter);
        }
        Expect(":");
        TReference *parameterType = ParseTypeReference(parameters.empty() ? static_cast<TCodeEntity *>(property)
                                                                          : parameters.front());
        for (TPropertyParameter *parameter : parameters) {
          // Parameters declared together share one type reference, again owned by the first of
          // them.
          if (parameter != parameters.front())
            parameter->SetOwnsTypeReference(false);
          parameter->SetTypeReference(parameterType);
          SetEnd(parameter);
          property->GetParameters()->Add(parameter);
        }
        if (parameters.empty())
          ReleaseEntity(parameterType);
      } while (Accept(";"));
      Expect("]");
    }
    Expect(":");
    property->SetTypeReference(ParseTypeReference(property));
    // An indexed property gets an array type besides its type reference, which describes a single
    // element.
    if (property->HasParameters()) {
      auto *arrayType = NewEntity<TArrayPropertyType>(property);
      property->SetArrayPropertyType(arrayType);
    }
  }

  // The two kinds of interface take different specifiers. The access words and the "dispid" value
  // of a dispinterface are read but not stored.
  if (dispInterface) {
    if (!Accept("readonly"))
      Accept("writeonly");
    if (Accept("dispid"))
      SkipConstantExpression(property);
  } else {
    // The specifiers are accepted in this fixed order. Of them only "read" and "write" are kept;
    // the values of "index", "stored", "default" and "implements" are parsed and dropped.
    if (Accept("index"))
      SkipConstantExpression(property);
    if (Accept("read")) {
      TReference *reader = NewReference(property, ExpectIdentifier());
      // An accessor may be a path: "read FPos.X" gives FPos with X linked behind it, and the
      // property stores the first part.
      for (TReference *part = reader; Accept(".");)
        part = NewReference(property, ExpectIdentifier(), part);
      property->SetReader(reader);
    }
    if (Accept("write")) {
      TReference *writer = NewReference(property, ExpectIdentifier());
      for (TReference *part = writer; Accept(".");)
        part = NewReference(property, ExpectIdentifier(), part);
      property->SetWriter(writer);
    }
    if (Accept("stored"))
      ExpectIdentifier();
    if (Accept("default"))
      SkipConstantExpression(property);
    else
      Accept("nodefault");
    if (Accept("implements"))
      do
        ExpectIdentifier();
      while (Accept(","));
  }
  // "default" after the ";" marks an indexed property as the default one, unlike "default 5"
  // above, which gives a value. Both tokens are peeked at before any is read, because that ";" may
  // just as well end the property.
  if (property->HasParameters() && IsNext(";") && IsAhead(2, "default")) {
    SkipToken();
    SkipToken();
    property->SetDefault(true);
  }
  SetEnd(property);
  Expect(";");
  properties->Add(property);
}

// Interfaces

TInterfaceDeclaration *TPascalLoader::ParseInterfaceType(TCodeEntity *parent, std::string_view name) {
  auto *declaration = NewEntity<TInterfaceDeclaration>(parent);
  declaration->SetName(name);
  const bool dispInterface = rtl::SameText(ExpectOneOf({"interface", "dispinterface"}), "dispinterface");
  declaration->SetDispInterface(dispInterface);
  if (Accept("(")) {
    declaration->SetAncestorReference(ParseTypeReference(declaration));
    Expect(")");
  } else if (!rtl::SameText(name, "iunknown")) {
    TReference *ancestor = NewReference(declaration, "iunknown");
    ancestor->SetTokenKind(TReference::TokenIdentifier);
    declaration->SetAncestorReference(ancestor);
  }
  // The identifier of the interface may be a string or a named constant. Its text is kept as a
  // single reference inside an expression, whichever of the two it was.
  if (IsNext("[") && (PeekKind(2) == TTokenKind::String || PeekKind(2) == TTokenKind::Identifier)) {
    SkipToken();
    auto *guid = NewEntity<TExpression>(declaration);
    const std::string text = ExpectKind(frontend::KindBit(TTokenKind::String) | frontend::KindBit(TTokenKind::Identifier));
    guid->GetTerms()->Add(NewReference(guid, text));
    SetEnd(guid);
    declaration->SetGuid(guid);
    Expect("]");
  }
  for (;;) {
    // Interface members have no sections, so they are all added with visibility 0.
    if (IsRoutineStart())
      ParseMethodHeadings(declaration, declaration->GetMethods(), 0);
    else if (IsPropertyStart())
      ParseProperty(declaration, declaration->GetProperties(), 0, dispInterface);
    else
      break;
  }
  Expect("end");
  SetEnd(declaration);
  ResolveForwardInterface(declaration);
  return declaration;
}

// Procedural types

TFunctionType *TPascalLoader::ParseProceduralType(TCodeEntity *parent, std::string_view name) {
  auto *type = NewEntity<TFunctionType>(parent);
  type->SetName(name);
  TFunctionHeader *header = ParseRoutineHeading(type, true);
  type->SetHeader(header);
  // Directives may stand before or after "of object", so they are looked for on both sides and go
  // to the same header.
  while (IsDirectiveStart())
    ParseDirective(header);
  if (Accept("of")) {
    Expect("object");
    type->SetOfObject(true);
    while (IsDirectiveStart())
      ParseDirective(header);
  }
  SetEnd(type);
  return type;
}

// Arrays, lists, sets and files

TArrayTypeDeclaration *TPascalLoader::ParseArrayType(TCodeEntity *parent, std::string_view name) {
  auto *array = NewEntity<TArrayTypeDeclaration>(parent);
  array->SetName(name);
  // An index type written in place needs a name of its own: for an array TGrid it is "_tTGrid".
  const std::string generated = "_t" + std::string(name);
  Accept("packed");
  Expect("array");
  // Without brackets, as in "array of Byte", the list of dimensions stays empty.
  if (Accept("[")) {
    do {
      TReference *dimension = nullptr;
      if (IsEnumerationStart())
        dimension = WrapInReference(ParseEnumeratedType(array, generated));
      else if (IsSubRangeAhead())
        dimension = WrapInReference(ParseSubRangeType(array, generated));
      else
        dimension = ParseTypeReference(array);
      array->GetDimensions()->Add(dimension);
    } while (Accept(","));
    Expect("]");
  }
  Expect("of");
  auto *member = array->GetMember<TListMember>();
  // For "array of const" the member is left without a type reference.
  if (!Accept("const"))
    member->SetTypeReference(ParseDeclaredType(member, name, ElementForms));
  return array;
}

TDynaListTypeDeclaration *TPascalLoader::ParseListType(TCodeEntity *parent, std::string_view name) {
  auto *list = NewEntity<TDynaListTypeDeclaration>(parent);
  list->SetName(name);
  Expect("list");
  Expect("of");
  auto *member = list->GetMember<TListMember>();
  if (!Accept("const"))
    member->SetTypeReference(ParseDeclaredType(member, name, ListElementForms));
  SetEnd(list);
  // The call comes after the element type and the end are set, so the code is injected for a
  // finished list type.
  InjectGeneratedCode(ipAfterListType, list);
  return list;
}

TSetTypeDeclaration *TPascalLoader::ParseSetType(TCodeEntity *parent, std::string_view name) {
  auto *set = NewEntity<TSetTypeDeclaration>(parent);
  set->SetName(name);
  Accept("packed");
  Expect("set");
  Expect("of");
  auto *member = set->GetMember<TListMember>();
  // Of the in-place forms only subranges and enumerations are allowed as the base of a set.
  member->SetTypeReference(ParseDeclaredType(member, name, tfSubRange | tfEnumeration));
  return set;
}

TFileTypeDeclaration *TPascalLoader::ParseFileType(TCodeEntity *parent, std::string_view name) {
  auto *file = NewEntity<TFileTypeDeclaration>(parent);
  file->SetName(name);
  Accept("packed");
  Expect("file");
  Expect("of");
  // The element must be a type name; no form can be written in place here.
  file->SetElementType(ParseTypeReference(file));
  return file;
}

// Records

TRecordDeclaration *TPascalLoader::ParseRecordType(TCodeEntity *parent, std::string_view name) {
  auto *record = NewEntity<TRecordDeclaration>(parent);
  record->SetName(name);
  if (Accept("packed"))
    record->SetPacked(true);
  Expect("record");
  // "record end" is valid and leaves the field section unset.
  if (IsIdentifierNext() || IsNext("case"))
    record->SetFieldSection(ParseRecordFieldSection(record));
  Expect("end");
  SetEnd(record);
  ResolveForwardRecord(record);
  return record;
}

TRecordFieldSection *TPascalLoader::ParseRecordFieldSection(TCodeEntity *parent) {
  auto *section = NewEntity<TRecordFieldSection>(parent);
  while (IsIdentifierNext()) {
    TSourcePosition at = NextPosition();
    at.Generated = IsImplicitMode() ? 1 : 0;
    const auto names = ParseIdentifierList();
    std::vector<TRecordField *> fields;
    for (const auto &[name, position] : names) {
      auto *field = new TRecordField(section, IsImplicitMode(), IsPublicContext(section));
      field->SetLocation(at);
      field->SetName(name);
      fields.push_back(field);
    }
    Expect(":");
    TRecordField *first = fields.empty() ? nullptr : fields.front();
    TReference *type = ParseDeclaredType(first ? static_cast<TCodeEntity *>(first) : section,
                                        names.empty() ? std::string_view() : std::string_view(names.front().first),
                                        FieldForms);
    for (TRecordField *field : fields) {
      if (field != first)
        field->SetOwnsTypeReference(false);
      field->SetTypeReference(type);
      SetEnd(field);
      section->GetFields()->Add(field);
    }
    if (!first)
      ReleaseEntity(type);
    // The ";" is read here only if another field name follows. Before "case", "end" or ")" it is
    // left for the Accept after the loop, which also allows it to be missing.
    if (!IsNext(";"))
      break;
    if (PeekKind(2) != TTokenKind::Identifier)
      break;
    SkipToken();
  }
  Accept(";");

  if (Accept("case")) {
    auto *selector = NewEntity<TRecordField>(section);
    // The selector may be named, as in "case Kind: Byte of", or be a type alone, as in "case Byte
    // of".
    ParseOptionallyNamedType(selector);
    section->SetSelectorField(selector);
    Expect("of");
    for (;;) {
      auto *variant = NewEntity<TRecordVariant>(section);
      do {
        // The labels of a variant are parsed and dropped, so variants are told apart by their
        // order and fields only.
        SkipConstantExpression(variant);
        if (Accept(".."))
          SkipConstantExpression(variant);
      } while (Accept(","));
      Expect(":");
      Expect("(");
      if (IsIdentifierNext() || IsNext("case"))
        variant->SetFieldSection(ParseRecordFieldSection(variant));
      Expect(")");
      SetEnd(variant);
      section->GetVariants()->Add(variant);
      // A ";" before "end" or ")" closes the last variant instead of leading to another; ")"
      // occurs when this section is itself inside a variant. In "1: (A: Byte); 2: (B: Word); end"
      // the first ";" continues the loop and the second ends it.
      if (!IsNext(";") || IsAhead(2, "end") || IsAhead(2, ")"))
        break;
      SkipToken();
    }
    Accept(";");
  }
  SetEnd(section);
  return section;
}

// Enumerations, subranges and pointers

TEnumeratedTypeDeclaration *TPascalLoader::ParseEnumeratedType(TCodeEntity *parent, std::string_view name) {
  auto *enumeration = NewEntity<TEnumeratedTypeDeclaration>(parent);
  enumeration->SetName(name);
  Expect("(");
  // At least one value is required. The values are added in source order, which in Pascal gives
  // their ordinals.
  do {
    auto *value = NewEntity<TEnumeratedTypeValue>(enumeration);
    value->SetName(ExpectIdentifier());
    SetEnd(value);
    enumeration->GetValues()->Add(value);
  } while (Accept(","));
  Expect(")");
  SetEnd(enumeration);
  return enumeration;
}

TSubRangeType *TPascalLoader::ParseSubRangeType(TCodeEntity *parent, std::string_view name) {
  auto *range = NewEntity<TSubRangeType>(parent);
  range->SetName(name);
  // ".." is not an operator of any level, so the low bound ends right before it: "1..10" gives 1
  // and 10.
  range->SetLowBound(ParseExpression(range));
  Expect("..");
  range->SetHighBound(ParseExpression(range));
  SetEnd(range);
  return range;
}

TPointerTypeDeclaration *TPascalLoader::ParsePointerType(TCodeEntity *parent, std::string_view name) {
  auto *pointer = NewEntity<TPointerTypeDeclaration>(parent);
  pointer->SetName(name);
  Expect("^");
  // The target is a name, not a form written in place. It is stored unresolved, so "PNode =
  // ^TNode" can stand before TNode is declared.
  if (IsUnitQualifiedName())
    pointer->SetTargetType(ParseTypeReference(pointer));
  else
    pointer->SetTargetType(NewReference(pointer, ExpectIdentifier()));
  SetEnd(pointer);
  return pointer;
}

} // namespace bravel::compiler::loaders
