// The C# and Java loader's routines: headers with their modifiers,
// directives and parameters, routines written with their bodies in place
// (a declaration and a separate implementation), constructors and
// destructors, delegate headers, and properties whose "get" and "set"
// accessors become accessor methods or direct field access.
#include "compiler/loaders/CSharpJavaLoader.h"

#include "compiler/loaders/DialectSupport.h"
#include "compiler/loaders/Messages.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

// The words the header reader accepts, with the bits they set; "export" is
// a directive word of the dialect that it does not accept.
constexpr TDirectiveBits DirectiveBits[] = {
    {"cdecl", fdCdecl},       {"register", fdRegister},       {"dynamic", fdDynamic},
    {"virtual", fdVirtual},   {"external", fdExternal},       {"far", fdFar},
    {"javascript", fdJavaScript}, {"forward", fdForward},     {"message", fdMessage},
    {"override", fdOverride}, {"overload", fdOverload},       {"pascal", fdPascal},
    {"reintroduce", fdReintroduce}, {"safecall", fdSafecall}, {"stdcall", fdStdcall},
    {"abstract", fdAbstract}, {"assembler", fdAssembler},     {"dispid", fdDispid},
    {"inline", fdInline},     {"rpc", 0},                     {"webmethod", fdWebMethod},
    {"openparameter", fdOpenParameter},
};

const TScriptBlockMarkers CurlyScriptMarkers{"/*!", "!*/", "*/"};

} // namespace

// ---- routine headers ----

void TCSharpAndJavaLoader::ParseDirective(TFunctionHeader *header) {
  // Built on the first call and kept for the later ones. The table is a compile-time constant, so
  // the list cannot go stale.
  static const std::vector<std::string> accepted = AcceptedDirectiveWords(DirectiveBits);
  int32_t bits = ExpectDirectiveWord(DirectiveBits, accepted);
  // A needless word in Java is reported, but its bits are still applied below, so the header is
  // built in full and reading goes on.
  if (Java && bits == fdVirtual)
    ReportError(msg::JavaVirtualImplicit, header->GetSourcePosition());
  if (Java && bits == fdOverride)
    ReportError(msg::JavaOverrideImplicit, header->GetSourcePosition());
  // A Java method is virtual without a word for it: an abstract one is.
  if (Java && bits == fdAbstract)
    bits |= fdVirtual;
  ApplyDirective(header, bits);
}

// Reads the parts in one fixed order: visibility, "shared", directives, "delegate", then type and
// name, then parameters. The tokens after the directives decide between constructor, destructor,
// procedure and function. An in-place delegate has neither visibility nor name.
TFunctionHeader *TCSharpAndJavaLoader::ParseFunctionHeader(TCodeEntity *parent, THeaderMode mode) {
  auto *header = NewEntity<TFunctionHeader>(parent);
  header->SetFunctionKind(TFunctionKind::Function);
  const bool inPlace = mode == THeaderMode::InPlaceDelegate;
  // The parent may be the class itself or something inside it, so the nearest owning class is
  // looked up as well. Outside a class this stays null and the class name below is empty.
  TClassDeclaration *enclosing = EntityAs<TClassDeclaration>(parent);
  if (!enclosing && parent)
    enclosing = parent->FindOwner<TClassDeclaration>();
  if (!inPlace)
    header->SetVisibility(ParseVisibility());
  SetHeaderPublic(header, parent, inPlace);
  if (IsIdentifierAhead(1, {"shared"})) {
    SkipToken();
    header->SetClassMethod(true);
  }
  while (IsDirectiveStart())
    ParseDirective(header);
  // Both delegate modes need the word, and it comes after the directives, so it cannot be tested
  // before the loop above has taken them.
  if (mode != THeaderMode::Routine)
    Expect("delegate");

  const std::string className = enclosing ? enclosing->GetName() : std::string();
  std::string ownerName = className;
  // A constructor is the class name with "(" right behind it. In class TFoo, "TFoo(" is a
  // constructor, while "TFoo Make(" has a name at offset 2 and falls through to the function
  // branch with TFoo as its result type.
  if (!inPlace && enclosing && IsAhead(1, className) && PeekKind(1) == TTokenKind::Identifier && IsAhead(2, "(")) {
    SkipToken();
    header->SetFunctionKind(TFunctionKind::Constructor);
    // The model stores constructors under the fixed name "Create" and gives them the class as
    // their type, whatever the class is called.
    header->SetName("Create");
    header->SetTypeReference(NewNameReference(header, className));
  } else if (!inPlace && IsNext("~")) {
    SkipToken();
    // The word after "~" is only consumed; the name stored is the fixed "Destroy".
    ExpectIdentifier();
    header->SetFunctionKind(TFunctionKind::Destructor);
    header->SetName("Destroy");
    // Everywhere but in tobject the virtual bit is swapped for override, since Destroy is already
    // virtual in the root class. In tobject itself the directives stay as they were read.
    if (!rtl::SameText(className, "tobject"))
      header->SetDirectives((header->GetDirectivesField() & ~fdVirtual) | fdOverride);
  } else {
    if (IsIdentifierAhead(1, {"void"})) {
      SkipToken();
      header->SetFunctionKind(TFunctionKind::Procedure);
    } else {
      header->SetFunctionKind(TFunctionKind::Function);
      header->SetTypeReference(ParseTypeReference(header));
    }
    if (!inPlace) {
      // The result type is already consumed here. For "int TFoo.Bar(" offset 1 is "TFoo" and
      // offset 2 the ".", which marks a method written with its owner.
      if (IsAhead(2, "."))
        ParseMethodOwner(header, ownerName);
      header->SetName(ExpectIdentifier());
    }
  }
  ParseParameterList(header);
  SetEnd(header);
  // Done last, because whether the header is a method depends on the owner and kind settled above.
  if (TFunctionType *type = header->GetFunctionTypeField())
    type->SetOfObject(header->IsMethod());
  return header;
}

// "()" leaves the list empty. Otherwise groups are read for as long as a comma follows.
void TCSharpAndJavaLoader::ParseParameterList(TFunctionHeader *header) {
  Expect("(");
  if (!IsNext(")")) {
    do {
      // The token is compared before and after the group. A group that consumed nothing ends the
      // loop, so bad input cannot keep it running.
      frontend::TToken *before = Parser().NextTokenOrCurrent();
      ParseParameterGroup(header);
      if (Parser().NextTokenOrCurrent() == before)
        break;
    } while (Accept(","));
  }
  Expect(")");
}

// One group is an optional passing mode, a type, one or more names and an optional default value.
// Every name in the group becomes its own parameter with the same mode, type and default.
void TCSharpAndJavaLoader::ParseParameterGroup(TFunctionHeader *header) {
  uint8_t mode = TFunctionParameter::ModeValue;
  // "const[]" is the open array of const, not the passing mode.
  if (IsReservedAhead(1, ConstWord()) && !IsAhead(2, "[")) {
    SkipToken();
    mode = TFunctionParameter::ModeConst;
  } else if (IsNext("out")) {
    SkipToken();
    mode = TFunctionParameter::ModeOut;
  } else if (IsNext("ref")) {
    SkipToken();
    mode = TFunctionParameter::ModeVar;
  }
  const TSourcePosition start = NextPosition();
  auto *first = NewEntity<TFunctionParameter>(header);
  TReference *type = nullptr;
  // A lone identifier before "," or ")" is the name of an untyped parameter. In "ref Buffer)" no
  // type is read and "metatype" stands in for it; in "int a)" offset 2 is "a", so "int" is read as
  // the type.
  if (PeekKind(1) == TTokenKind::Identifier && (IsAhead(2, ",") || IsAhead(2, ")"))) {
    type = NewNameReference(first, "metatype");
  } else {
    type = ParseDeclaredType(first, tfArray | tfList);
  }
  const auto names = ParseNameList();
  // An anonymous type takes its name from the first parameter, so this has to wait for the names.
  // It relies on ParseNameList giving at least one entry.
  NameAnonymousType(names.front().first, TAnonymousNaming::TypeOnly);
  TExpression *value = nullptr;
  if (Accept("="))
    value = ParseConstantExpression(first);
  // Taken after the default value, so the range of each parameter in the group covers it.
  const uint32_t end = CurrentPosition().PackedEnd();
  DeclareEachName(first, header, names, start, end, type, [&](TFunctionParameter *parameter, size_t) {
    parameter->SetPassingMode(mode);
    if (value)
      parameter->SetDefaultValue(value);
    header->GetParametersField()->InsertNamed(-1, parameter);
  });
}

// ---- routines ----

TFunctionHeader *TCSharpAndJavaLoader::ParseRoutine(TBlock *block, TClassDeclaration *declaration) {
  // Taken before the modifiers, so the routine's final range starts at its first word.
  const TSourcePosition start = NextPosition();
  TFunctionHeader *header =
      ParseFunctionHeader(declaration ? static_cast<TCodeEntity *>(declaration) : block, THeaderMode::Routine);
  // Kept for routines without a block, whose range must end at the heading even when attributes
  // were read after it.
  const uint32_t headerEnd = header->GetEndPosition();

  if (declaration) {
    header->SetPublic(true);
    AddFunctionHeader(declaration->GetMethods(), header, false);
  } else {
    uint8_t visibility = header->GetVisibility();
    // A routine inside another routine's block cannot be seen from outside. Visibility 1 keeps it
    // out of the block's declarations and also keeps the check below from reporting it.
    if (!block->IsUnitBlock()) {
      visibility = 1;
      header->SetVisibility(1);
    }
    if (visibility == 2 || visibility == 3)
      ReportError(msg::GlobalFunctionVisibility, header->GetSourcePosition());
    header->SetPublic(visibility != 1);
    // A routine with visibility 1 gets no entry among the declarations.
    if (visibility != 1)
      AddFunctionHeader(block->GetFunctionDeclarations(), header, false);
  }
  // Methods of an external class never get an implementation. The ";" is optional on both sides,
  // so attributes may stand before or after it.
  if (declaration && declaration->IsExternal()) {
    Accept(";");
    if (IsAttributeListAhead())
      ParseAttributeList(header);
    Accept(";");
    SetEnd(header);
    return header;
  }
  // An abstract method, or a heading without a body ("void Plain();"):
  // declared here and implemented elsewhere or nowhere, as a Pascal heading
  // is. Its attributes may follow the ";".
  if ((header->GetDirectivesField() & (fdAbstract | fdWebMethod)) || IsNext(";")) {
    Expect(";");
    if (IsAttributeListAhead()) {
      ParseAttributeList(header);
      // An attribute alone can make the routine external. The directive bit is set to match, so
      // that code testing only the bits sees it too.
      if (header->IsExternal())
        header->SetDirectives(header->GetDirectivesField() | fdExternal);
      header->ApplyCallingConventionAttribute(false);
      Accept(";");
    }
    return header;
  }

  TFunctionHeader *declaring = nullptr;
  // The declaring header comes back through the last argument and may stay null, which is why the
  // code below chooses between the two. From here on the implementing header is the one that gets
  // the script or the body.
  TFunctionHeader *implementing = NewImplementation(block, declaration, header, false, declaring);

  if (header->GetDirectivesField() & fdJavaScript) {
    // The script comment after the header must have been read.
    Parser().NextToken();
    Parser().StepBack();
    implementing->AttachJavaScriptCode(ScriptComments(Parser()), CurlyScriptMarkers);
  }
  if (IsAttributeListAhead()) {
    // Attributes belong to the declaring header when there is one. SettleHeaderAttributes then
    // brings both headers into line, before the directive test below.
    TFunctionHeader *holder = declaring ? declaring : implementing;
    ParseAttributeList(holder);
    SettleHeaderAttributes(holder, declaring, implementing);
  }
  uint32_t end = headerEnd;
  // External, forward and script routines have no block to parse; for them the end stays at the
  // heading.
  if (!(implementing->GetDirectivesField() & (fdExternal | fdForward | fdJavaScript))) {
    ParseBlock(implementing->GetBody()->GetBlock());
    end = CurrentPosition().PackedEnd();
  }
  for (TFunctionHeader *each : {implementing, declaring})
    PlaceRoutineHeader(each, start, end);
  // The result is the implementing header here, but the plain header on the two early returns
  // above. Callers must not assume that it has a body.
  return implementing;
}

// ---- properties ----

void TCSharpAndJavaLoader::ParseProperty(TClassDeclaration *declaration) {
  auto *property = NewEntity<TProperty>(declaration);
  property->SetVisibility(ParseVisibility());
  if (IsIdentifierAhead(1, {"default"})) {
    SkipToken();
    property->SetDefault(true);
  }
  // "int Count" has an identifier at offset 2, so a type is read first. In "Count {" offset 2 is a
  // brace, so the property has a name and no type.
  if (PeekKind(2) == TTokenKind::Identifier)
    property->SetTypeReference(ParseTypeReference(property));
  property->SetName(ExpectIdentifier());
  if (IsPropertyIndexStart())
    ParsePropertyIndex(property);
  Expect("{");
  // A property of an external class has no accessors, so the closing brace must follow at once.
  // Elsewhere "get" and "set" may come in either order.
  while (!declaration->IsExternal() && (IsNext("get") || IsNext("set"))) {
    const bool setter = IsNext("set");
    const std::string name = property->GetName();
    // A second accessor of the same kind is reported but still parsed, so its block is consumed
    // and the loop moves on.
    if (setter && property->GetWriter())
      ReportError(msg::SetterTwicePrefix + name + msg::AccessorTwiceSuffix, property->GetSourcePosition());
    if (!setter && property->GetReader())
      ReportError(msg::GetterTwicePrefix + name + msg::AccessorTwiceSuffix, property->GetSourcePosition());
    BuildAccessor(declaration, property, setter);
  }
  ExpectClosingBrace();
  SetEnd(property);
  declaration->GetProperties()->InsertNamed(-1, property);
}

// Reads groups of a type and its names, as in "[int x, int y]", into one parameter per name. The
// array type is set before the loop, so it is there even when the brackets are empty.
void TCSharpAndJavaLoader::ParsePropertyIndex(TProperty *property) {
  Expect("[");
  property->SetArrayPropertyType(NewEntity<TArrayPropertyType>(property));
  while (!IsNext("]") && !AtEndOfSource()) {
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    const TSourcePosition start = NextPosition();
    auto *first = NewEntity<TPropertyParameter>(property);
    TReference *type = ParseTypeReference(first);
    const auto names = ParseNameList();
    const uint32_t end = CurrentPosition().PackedEnd();
    DeclareEachName(first, property, names, start, end, type, [&](TPropertyParameter *parameter, size_t) {
      property->GetParameters()->InsertNamed(-1, parameter);
    });
    Accept(",");
    // Unlike ParseParameterList, which gives up, this loop skips a token that nothing consumed and
    // tries again until "]" or the end of the source.
    if (Parser().NextTokenOrCurrent() == before)
      SkipToken();
  }
  Expect("]");
}

// Consumes the word "get" or "set", makes the accessor's headers with a "Get_" or "Set_" prefix
// and parses the block into the implementing one. FinishAccessor comes last because it needs the
// parsed body and the final ranges.
void TCSharpAndJavaLoader::BuildAccessor(TClassDeclaration *declaration, TProperty *property, bool setter) {
  const TSourcePosition start = NextPosition();
  SkipToken();
  const TAccessorHeaders headers =
      NewAccessorHeaders(declaration, property, setter, setter ? "Set_" : "Get_", start, false);
  ParseBlock(headers.Implementing->GetBody()->GetBlock());
  for (TFunctionHeader *each : {headers.Declaring, headers.Implementing})
    SetEnd(each);
  FinishAccessor(declaration, property, setter, headers);
}

} // namespace bravel::compiler::loaders
