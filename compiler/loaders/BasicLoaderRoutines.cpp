// The Basic loader's classes, routine headers and routines ("Sub",
// "Function", constructors, destructors, delegates, directives, parameters,
// inline script bodies) and properties with their "Get" and "Set"
// accessors.
#include "compiler/loaders/BasicLoader.h"

#include "compiler/loaders/DialectSupport.h"
#include "compiler/loaders/Messages.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "platform/rtl/SysUtils.h"


namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

// The directive words the header reader accepts, with the bits they set;
// "export" is a directive word of the dialect that it does not accept.
constexpr TDirectiveBits DirectiveBits[] = {
    {"cdecl", fdCdecl},         {"register", fdRegister},
    {"dynamic", fdDynamic},     {"overridable", fdVirtual},
    {"external", fdExternal},   {"far", fdFar},
    {"forward", fdForward},     {"message", fdMessage},
    {"overrides", fdOverride},  {"overloads", fdOverload},
    {"pascal", fdPascal},       {"reintroduce", fdReintroduce},
    {"safecall", fdSafecall},   {"stdcall", fdStdcall},
    {"mustoverride", fdAbstract | fdVirtual}, {"assembler", fdAssembler},
    {"dispid", fdDispid},       {"openparameter", fdOpenParameter},
    {"inline", fdInline},       {"javascript", fdJavaScript},
};

// Used only for routines whose header carries fdJavaScript: ParseRoutine passes these markers to
// AttachJavaScriptCode along with the script comments the parser has collected.
const TScriptBlockMarkers BasicScriptMarkers{"/*!", "!*/", "*/"};

} // namespace

TClassDeclaration *TBravelBasicLoader::EnclosingClass(TCodeEntity *entity) {
  return entity ? entity->FindOwner<TClassDeclaration>() : nullptr;
}

// Visibility is a small code: ParseProperty sets 0 for public, 1 for private, 2 for published and
// 3 for protected. ParseRoutine relies on 0 and 1 in the same sense.
uint8_t TBravelBasicLoader::ParseVisibility() { return AcceptVisibilityWord(); }

// ---- classes ----

TClassDeclaration *TBravelBasicLoader::ParseClass(TBlock *block) {
  // The heading is read first, then the ancestors, the members, the "End Class" line and an
  // optional attribute block. FinishClass comes last because it needs the class with all of these
  // in place.
  auto *declaration = NewEntity<TClassDeclaration>(block);
  // ParseTypeVisibility must stay on the left of the "&&": it reads the visibility word, which
  // would be left in the source if the block test came first and failed.
  declaration->SetPublic(ParseTypeVisibility() && block->IsUnitBlock());
  const bool external = IsWordAhead(1, {"external"});
  if (external)
    SkipToken();
  Expect("class");
  declaration->SetName(ExpectIdentifier());
  if (external && !declaration->HasAttribute("External"))
    declaration->GetAttributes()->Add("External");
  // The class enters the block's type list before its ancestors and members are read, so it can
  // already be found there while they are parsed.
  block->GetTypes()->InsertNamed(-1, declaration);
  Expect(":");
  if (Accept("inherits")) {
    // Each ancestor is keyed by the last name of its chain, so "Inherits Shapes.TBase" is listed
    // under "TBase". A type reference that comes back null is left out.
    do
      if (TReference *ancestor = ParseTypeReference(declaration))
        declaration->GetAncestors()->Add(ancestor, ancestor->GetChainEnd()->GetNameSymbol());
    while (Accept(","));
    Expect(":");
  }
  // A class that names no ancestor descends from "tobject". Object types get no such default, and
  // "tobject" itself is excluded because it would otherwise become its own ancestor.
  if (!declaration->IsObjectType() && EntityListCount(declaration->GetAncestors()) == 0 &&
      !rtl::SameText(declaration->GetName(), "tobject")) {
    TReference *ancestor = NewNameReference(declaration, "tobject");
    // The implied ancestor is resolved at once when there is a programme to look it up in; without
    // one it is added by name only.
    if (Programme())
      ResolveTo(ancestor, Programme()->FindSystemDeclaration("tobject"), false);
    declaration->GetAncestors()->Add(ancestor, ancestor->GetNameSymbol());
  }
  // Members may come in any order. The first token that starts no field, routine or property ends
  // the loop, and ExpectEndLine then deals with it. ParseRoutine also takes the block, since a
  // method's implementation is created with it.
  while (!AtEndOfSource()) {
    if (IsFieldStart())
      ParseFieldLine(declaration);
    else if (IsRoutineStart())
      ParseRoutine(block, declaration);
    else if (IsPropertyStart())
      ParseProperty(declaration);
    else
      break;
  }
  ExpectEndLine(declaration, "class");
  if (IsAttributeBlockAhead())
    ParseAttributeBlock(declaration);
  FinishClass(declaration, external);
  return declaration;
}

// One line can declare several fields, as in "Dim A, B As Integer". The fields are made first
// because the type is parsed with the first of them as its parent; the rest then share that single
// type reference.
void TBravelBasicLoader::ParseFieldLine(TClassDeclaration *declaration) {
  const TSourcePosition start = NextPosition();
  const uint8_t visibility = ParseVisibility();
  Accept("dim");
  const auto names = ParseNameList();
  Expect("as");
  std::vector<TField *> fields;
  for (const auto &entry : names) {
    auto *field = NewEntity<TField>(declaration);
    field->SetLocation(start);
    field->SetName(entry.first);
    field->SetVisibility(visibility);
    fields.push_back(field);
  }
  // Without a name there is no first field to hang the type on, so the rest of the line stays
  // unread.
  if (fields.empty())
    return;
  TField *first = fields.front();
  TReference *type = ParseDeclaredType(first, first->GetName(), tfPointer | tfArray | tfList | tfSet);
  // Taken before the line end is read, so that the fields end with their type and not with what
  // follows it.
  const uint32_t end = CurrentPosition().PackedEnd();
  ExpectDeclarationLineEnd(first);
  for (TField *field : fields) {
    field->SetTypeReference(type);
    field->SetEndPosition(end);
    // Only the first field owns the shared type reference; a second owner would release it twice.
    // Attributes are copied here, after ExpectDeclarationLineEnd has finished with the first
    // field.
    if (field != first) {
      field->SetOwnsTypeReference(false);
      CopyAttributes(first, field);
    }
    declaration->GetFields()->InsertNamed(-1, field);
  }
}

// ---- routine headers ----

void TBravelBasicLoader::ParseDirectiveWord(TFunctionHeader *header) {
  // Built from the table on the first call and kept for the later ones.
  static const std::vector<std::string> accepted = AcceptedDirectiveWords(DirectiveBits);
  const int32_t bits = ExpectDirectiveWord(DirectiveBits, accepted);
  ApplyDirective(header, bits);
  // "Message" may be followed by an identifier, which is read over and not stored in the header
  // here. An identifier that starts another directive is left for the caller's loop.
  if (bits == fdMessage && PeekKind(1) == TTokenKind::Identifier && !IsDirectiveStart())
    SkipToken();
}

// Reads a heading in fixed order: visibility, "Shared", "Delegate", directives, "Declare", "Sub"
// or "Function", the name with an optional class before it, parameters and result type. Anonymous
// routines have neither visibility nor name. Besides the header it leaves FDeclaredHeading behind,
// which ParseRoutine reads right after the call.
TFunctionHeader *TBravelBasicLoader::ParseRoutineHeader(TCodeEntity *parent, bool delegate, bool anonymous) {
  auto *header = NewEntity<TFunctionHeader>(parent);
  header->SetFunctionKind(TFunctionKind::Function);
  if (!anonymous)
    header->SetVisibility(ParseVisibility());
  SetHeaderPublic(header, parent, anonymous);
  if (IsReservedNext("shared")) {
    SkipToken();
    header->SetClassMethod(true);
  }
  if (delegate)
    Expect("delegate");
  while (IsDirectiveStart())
    ParseDirectiveWord(header);
  // "Declare Sub X": a heading without a body.
  FDeclaredHeading = !delegate && IsWordAhead(1, {"declare"}) && (IsAhead(2, "sub") || IsAhead(2, "function"));
  // The flag is assigned anew for each heading, so a value from an earlier one cannot leak in.
  // "Declare" counts only when "Sub" or "Function" follows directly.
  if (FDeclaredHeading)
    SkipToken();
  const bool isFunction = rtl::SameText(ExpectOneOf({"sub", "function"}), "function");
  header->SetFunctionKind(isFunction ? TFunctionKind::Function : TFunctionKind::Procedure);
  // This only peeks; the switch below consumes the word. It runs twice because in "Sub TFoo.New"
  // the first look sees "TFoo" and leaves the kind at Procedure, and "New" comes next only after
  // ParseMethodOwner has read the owner.
  auto readSpecialKind = [this, header] {
    if (IsReservedNext("new"))
      header->SetFunctionKind(TFunctionKind::Constructor);
    else if (IsWordAhead(1, {"dispose"}))
      header->SetFunctionKind(TFunctionKind::Destructor);
  };
  readSpecialKind();
  TClassDeclaration *enclosing = EntityAs<TClassDeclaration>(parent);
  std::string ownerName = enclosing ? enclosing->GetName() : std::string();
  if (!anonymous && PeekKind(1) == TTokenKind::Identifier && IsAhead(2, ".")) {
    ParseMethodOwner(header, ownerName);
    // A constructor or destructor implemented outside its class.
    readSpecialKind();
  } else if (header->GetFunctionKind() == TFunctionKind::Constructor && !enclosing) {
    ReportError(msg::InvalidConstructor, header->GetSourcePosition());
  }
  if (!anonymous) {
    // "Sub New" gives a constructor called "Create", while "Sub New Load" gives one called "Load".
    // A destructor is always named "Destroy".
    switch (header->GetFunctionKind()) {
    case TFunctionKind::Constructor:
      Expect("new");
      header->SetName(PeekKind(1) == TTokenKind::Identifier ? ExpectIdentifier() : std::string("Create"));
      break;
    case TFunctionKind::Destructor: {
      SkipToken();
      header->SetName("Destroy");
      const bool inTObject = enclosing && rtl::SameText(enclosing->GetName(), "tobject");
      // A destructor overrides the inherited one without saying so, and the virtual bit is cleared
      // to go with that. The class "tobject" has nothing to override, so its destructor keeps the
      // directives as written.
      if (!inTObject)
        header->SetDirectives((header->GetDirectivesField() & ~fdVirtual) | fdOverride);
      break;
    }
    case TFunctionKind::Procedure:
    case TFunctionKind::Function:
      header->SetName(ExpectIdentifier());
      break;
    }
  }
  // A constructor's result type is its class, taken from the enclosing class or the owner name,
  // and not from an "As" clause.
  if (header->GetFunctionKind() == TFunctionKind::Constructor && !ownerName.empty())
    header->SetTypeReference(NewNameReference(header, ownerName));
  if (IsNext("("))
    ParseParameters(header);
  if (header->GetFunctionKind() == TFunctionKind::Function && Accept("as"))
    header->SetTypeReference(ParseTypeReference(header));
  // The end is set before the ":" and any attributes are read. ParseRoutine uses this position as
  // the end of a routine that has no body.
  SetEnd(header);
  if (!delegate)
    Expect(":");
  if (IsAttributeBlockAhead())
    ParseAttributeBlock(header, delegate);
  if (TFunctionType *type = header->GetFunctionTypeField())
    type->SetOfObject(header->IsMethod());
  return header;
}

// Parameters are read in groups that share a mode and a type. In "ByVal A, ByRef B As Integer" the
// comma before "ByRef" closes the first group, so A has no type of its own and B begins a new
// group with mode var. In "A, B As Integer" both names belong to one group.
void TBravelBasicLoader::ParseParameters(TFunctionHeader *header) {
  Expect("(");
  if (!IsNext(")")) {
    do {
      const TSourcePosition start = NextPosition();
      uint8_t mode = TFunctionParameter::ModeValue;
      if (Accept("byref"))
        mode = TFunctionParameter::ModeVar;
      else if (IsReservedNext("const") && Accept("const"))
        mode = TFunctionParameter::ModeConst;
      else if (Accept("out"))
        mode = TFunctionParameter::ModeOut;
      else
        Accept("byval");
      std::vector<TFunctionParameter *> parameters;
      while (true) {
        auto *parameter = NewEntity<TFunctionParameter>(header);
        parameter->SetLocation(start);
        parameter->SetName(ExpectIdentifier());
        parameter->SetPassingMode(mode);
        parameters.push_back(parameter);
        // A comma continues the group unless a mode word follows it; in that case it is left for
        // the outer loop, which accepts it and starts the next group.
        if (!IsNext(",") || IsWordAhead(2, {"byval", "byref", "const", "out"}))
          break;
        SkipToken();
      }
      TFunctionParameter *first = parameters.front();
      TReference *type = nullptr;
      TExpression *value = nullptr;
      if (Accept("as")) {
        // A default value is read only after a plain type reference, not after an array or list
        // form.
        if (TypeFormAhead(tfArray | tfList) != 0) {
          type = ParseDeclaredType(first, first->GetName(), tfArray | tfList);
        } else {
          type = ParseTypeReference(first);
          if (Accept("="))
            value = ParseConstantExpression(first);
        }
      } else {
        // A parameter without "As" gets the type name "metatype", so every parameter leaves here
        // with a type reference.
        type = NewReference(first, "metatype");
        type->SetTokenKind(TReference::TokenIdentifier);
      }
      // The whole group points at one type reference, owned by the first parameter alone. A
      // default value is shared likewise: in "A, B As Integer = 3" both receive the same
      // expression.
      for (TFunctionParameter *parameter : parameters) {
        parameter->SetTypeReference(type);
        parameter->SetOwnsTypeReference(parameter == first);
        if (value)
          parameter->SetDefaultValue(value);
        SetEnd(parameter);
        header->GetParametersField()->InsertNamed(-1, parameter);
      }
    } while (Accept(","));
  }
  Expect(")");
}

// ---- routines ----

TFunctionHeader *TBravelBasicLoader::ParseRoutine(TBlock *block, TClassDeclaration *declaration) {
  // Reads a method when a class is given, otherwise a routine of the block. Headings of external
  // classes, abstract methods and "Declare" headings return early with the header itself; the
  // other paths return the implementation made from it.
  const TSourcePosition start = NextPosition();
  TFunctionHeader *header = ParseRoutineHeader(declaration ? static_cast<TCodeEntity *>(declaration) : block, false,
                                               false);
  const uint32_t headerEnd = header->GetEndPosition();

  if (declaration) {
    header->SetPublic(true);
    AddFunctionHeader(declaration->GetMethods(), header, true);
  } else {
    uint8_t visibility = header->GetVisibility();
    // A routine inside another block is forced to private whatever was written, so it is neither
    // reported below nor entered as a public declaration.
    if (!block->IsUnitBlock()) {
      visibility = 1;
      header->SetVisibility(1);
    }
    if (visibility > 1)
      ReportError(msg::GlobalFunctionVisibility, header->GetSourcePosition());
    header->SetPublic(visibility == 0);
    if (visibility == 0)
      AddFunctionHeader(block->GetFunctionDeclarations(), header, true);
  }
  // An external class holds headings only, so no body is looked for. The header reader has already
  // taken one ":", and a further one is tolerated.
  if (declaration && declaration->IsExternal()) {
    Accept(":");
    return header;
  }
  // An abstract method, or a heading declared here and implemented
  // elsewhere or nowhere, as a Pascal heading is.
  if (header->GetDirectivesField() & fdAbstract)
    return header;
  if (FDeclaredHeading) {
    // Cleared once used, so that it stands for this heading alone. A public heading was already
    // added to the declarations above; only the others are added here.
    FDeclaredHeading = false;
    if (!declaration && !header->IsPublic())
      AddFunctionHeader(block->GetFunctionDeclarations(), header, true);
    return header;
  }

  // NewImplementation also hands back the earlier heading this routine implements. It may stay
  // null, which is why later uses test it.
  TFunctionHeader *declaring = nullptr;
  TFunctionHeader *implementing = NewImplementation(block, declaration, header, true, declaring);

  if (header->GetDirectivesField() & fdJavaScript) {
    // The script comment after the header must have been read.
    Parser().NextToken();
    // The token was read only to make the parser pass over the comment, so it is put back for
    // whoever reads next. No "End Sub" is expected after a script body.
    Parser().StepBack();
    implementing->AttachJavaScriptCode(ScriptComments(Parser()), BasicScriptMarkers);
    return implementing;
  }
  if (IsAttributeBlockAhead()) {
    // Attributes go to the declaring heading when there is one, and SettleHeaderAttributes then
    // settles them between the two.
    TFunctionHeader *holder = declaring ? declaring : implementing;
    ParseAttributeBlock(holder);
    SettleHeaderAttributes(holder, declaring, implementing);
  }
  uint32_t end = headerEnd;
  // "External" or "Forward" on either heading means that no body follows, and the routine then
  // ends where its header does.
  if (!(implementing->GetDirectivesField() & (fdExternal | fdForward)) &&
      !(declaring && (declaring->GetDirectivesField() & (fdExternal | fdForward)))) {
    // Either closing is accepted; the one that fits the header is tried first.
    const bool isFunction = implementing->GetFunctionKind() == TFunctionKind::Function;
    TEndSequence function = SplitEndSequence("end,function,:");
    TEndSequence sub = SplitEndSequence("end,sub,:");
    ParseBody(implementing->GetBody()->GetBlock(), isFunction ? std::vector{function, sub} : std::vector{sub, function});
    // ParseBody stops in front of the closing sequence, so its words are consumed here. The end
    // position is taken before the ":" and thus falls on the closing word.
    Expect("end");
    ExpectOneOf({"function", "sub"});
    end = CurrentPosition().PackedEnd();
    Expect(":");
  }
  for (TFunctionHeader *each : {implementing, declaring})
    PlaceRoutineHeader(each, start, end);
  return implementing;
}

// Reads a body up to one of the given token sequences without consuming it. Declarations are
// accepted only ahead of the statements.
void TBravelBasicLoader::ParseBody(TBlock *block, const std::vector<TEndSequence> &ends) {
  PlaceAtNext(block);
  // When Enter refuses, the block still gets its statements, but no declarations are read, and the
  // nesting guard below is not created.
  if (!Enter()) {
    block->SetBody(ParseBlockStatements(block, ends));
    return;
  }
  TNestingLevel level{this};
  while (IsDeclarationStart() && !AtEndOfSource())
    ParseDeclaration(block);
  TCompoundStatement *body = ParseBlockStatements(block, ends);
  block->SetBody(body);
  block->SetEndPosition(body->GetEndPosition());
}

// ---- properties ----

void TBravelBasicLoader::ParseProperty(TClassDeclaration *declaration) {
  auto *property = NewEntity<TProperty>(declaration);
  uint8_t access = TProperty::AccessRead | TProperty::AccessWrite;
  // Modifiers may come in any order before "Property". Access starts as read and write, and
  // "ReadOnly" or "WriteOnly" takes one bit away. An unknown word ends the loop and is left to the
  // Expect below.
  while (!IsReservedNext("property") && PeekKind(1) == TTokenKind::Identifier) {
    if (IsNext("default"))
      property->SetDefault(true);
    else if (IsNext("readonly"))
      access &= uint8_t(~TProperty::AccessWrite);
    else if (IsNext("writeonly"))
      access &= uint8_t(~TProperty::AccessRead);
    else if (IsNext("public"))
      property->SetVisibility(0);
    else if (IsNext("private"))
      property->SetVisibility(1);
    else if (IsNext("published"))
      property->SetVisibility(2);
    else if (IsNext("protected"))
      property->SetVisibility(3);
    else
      break;
    SkipToken();
  }
  property->SetAccess(access);
  Expect("property");
  property->SetName(ExpectIdentifier());
  if (IsNext("(") || IsNext("as")) {
    if (IsNext("(")) {
      Expect("(");
      while (!IsNext(")") && !AtEndOfSource()) {
        // Remembered to guarantee progress: if a round consumes nothing, for instance on a
        // malformed list, the check at its end skips one token so that the loop cannot run
        // forever.
        frontend::TToken *before = Parser().NextTokenOrCurrent();
        const TSourcePosition start = NextPosition();
        Accept("byval");
        const auto names = ParseNameList();
        Expect("as");
        TPropertyParameter *first = nullptr;
        TReference *type = nullptr;
        for (const auto &entry : names) {
          auto *parameter = NewEntity<TPropertyParameter>(property);
          parameter->SetLocation(start);
          parameter->SetName(entry.first);
          // The type is read once, when the first parameter exists to be its parent. Later names
          // in the group point at the same reference without owning it.
          if (!first) {
            first = parameter;
            type = ParseTypeReference(parameter);
          }
          parameter->SetTypeReference(type);
          parameter->SetOwnsTypeReference(parameter == first);
          SetEnd(parameter);
          property->GetParameters()->InsertNamed(-1, parameter);
        }
        Accept(",");
        if (Parser().NextTokenOrCurrent() == before)
          SkipToken();
      }
      Expect(")");
    }
    Expect("as");
    property->SetTypeReference(ParseTypeReference(property));
    if (property->HasParameters())
      property->SetArrayPropertyType(NewEntity<TArrayPropertyType>(property));
  }
  Expect(":");
  const bool external = declaration->IsExternal();
  if (!external) {
    // The accessors may come in either order. Properties of external classes have none and also
    // skip the completeness checks below.
    while (IsReservedNext("get") || IsReservedNext("set"))
      ParseAccessor(declaration, property, IsNext("set"));
  }
  ExpectEndLine(property, "property");
  declaration->GetProperties()->InsertNamed(-1, property);
  if (external)
    return;
  const std::string name = property->GetName();
  // Each access right that is left needs its accessor: a "ReadOnly" property must have a "Get" but
  // is not asked for a "Set". The property is already in the class's list when this is reported.
  if ((access & TProperty::AccessRead) && !property->GetReader())
    ReportError(msg::PropertyPrefix + name + msg::NeedsGetterSuffix, property->GetSourcePosition());
  if ((access & TProperty::AccessWrite) && !property->GetWriter())
    ReportError(msg::PropertyPrefix + name + msg::NeedsSetterSuffix, property->GetSourcePosition());
}

// Reads one "Get" or "Set" block into a method of its own. An accessor that contradicts the
// property's access or appears a second time is reported at the property's position, not at its
// own.
void TBravelBasicLoader::ParseAccessor(TClassDeclaration *declaration, TProperty *property, bool setter) {
  const std::string name = property->GetName();
  const TSourcePosition at = property->GetSourcePosition();
  const uint8_t access = property->GetAccess();
  if (setter) {
    if (!(access & TProperty::AccessWrite))
      ReportError(msg::ReadOnlyHasSetterPrefix + name + msg::ReadOnlyHasSetterSuffix, at);
    if (property->GetWriter())
      ReportError(msg::SetterTwicePrefix + name + msg::AccessorTwiceSuffix, at);
  } else {
    if (!(access & TProperty::AccessRead))
      ReportError(msg::WriteOnlyHasGetterPrefix + name + msg::WriteOnlyHasGetterSuffix, at);
    if (property->GetReader())
      ReportError(msg::GetterTwicePrefix + name + msg::AccessorTwiceSuffix, at);
  }
  const TSourcePosition start = NextPosition();
  SkipToken();
  Expect(":");
  const TAccessorHeaders headers =
      NewAccessorHeaders(declaration, property, setter, setter ? "__Set_" : "__Get_", start, true);
  // Either closing ends the body, whichever accessor was opened.
  ParseBody(headers.Implementing->GetBody()->GetBlock(), {SplitEndSequence("end,set,:"), SplitEndSequence("end,get,:")});
  Expect("end");
  ExpectOneOf({"set", "get"});
  // Both headings end at the closing word, so this must come before the ":" is read.
  for (TFunctionHeader *each : {headers.Declaring, headers.Implementing})
    SetEnd(each);
  Expect(":");
  FinishAccessor(declaration, property, setter, headers);
}

} // namespace bravel::compiler::loaders
