// The Pascal loader's routines: headings, parameter lists, directives, and
// routine declarations with and without body.
#include "compiler/loaders/PascalLoader.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/DialectSupport.h"
#include "compiler/loaders/Messages.h"
#include "compiler/model/ContainerEntities.h"
#include "platform/rtl/SysUtils.h"

#include <array>

namespace bravel::compiler::loaders {

using namespace model;

namespace {

// One row per directive word. Bit is or-ed into the header's directives and is 0 for words that
// set none, such as external and rpc, so code that must tell those apart compares the word
// instead. Server and Browser say on which side the word is accepted; ParseDirective builds its
// word list from them.
struct TDirectiveWord {
  const char *Word;
  int32_t Bit;
  bool Server;
  bool Browser;
};

// In the order the sides list them: the first word of a side is what the
// parser's recovery stands in for a word the side does not accept.
constexpr std::array<TDirectiveWord, 22> DirectiveWords{{
    {"cdecl", fdCdecl, true, false},
    {"register", fdRegister, true, false},
    {"dynamic", fdDynamic, true, true},
    {"virtual", fdVirtual, true, true},
    {"export", fdExport, true, false},
    {"external", 0, true, true},
    {"far", fdFar, true, false},
    {"forward", fdForward, true, true},
    {"message", fdMessage, true, true},
    {"override", fdOverride, true, true},
    {"overload", fdOverload, true, true},
    {"pascal", fdPascal, true, false},
    {"reintroduce", fdReintroduce, true, true},
    {"safecall", fdSafecall, true, false},
    {"stdcall", fdStdcall, true, false},
    {"abstract", fdAbstract, true, true},
    {"assembler", fdAssembler, true, false},
    {"dispid", fdDispid, true, false},
    {"openparameter", fdOpenParameter, true, true},
    {"inline", fdInline, true, true},
    {"javascript", fdJavaScript, false, true},
    {"rpc", 0, true, true},
}};

// The class a member heading stands in: parent itself or an enclosing one.
TClassDeclaration *EnclosingClass(TCodeEntity *parent) {
  // Null means that no class encloses the heading, which ParseRoutineHeading reports when the
  // heading is an unqualified constructor.
  if (auto *declaration = EntityAs<TClassDeclaration>(parent))
    return declaration;
  return parent ? parent->FindOwner<TClassDeclaration>() : nullptr;
}

// The type an owner qualifier names in the unit's own block: the class
// behind a forward declaration, else the declaration itself.
TCodeEntity *FindOwnerType(TUnit *unit, const std::string &name) {
  // Without a block or a type list there is nothing to bind to: the result is null and the owner
  // reference stays as a plain name.
  if (!unit || !unit->GetBlock() || !unit->GetBlock()->GetTypes())
    return nullptr;
  TAbstractCodeEntity *found = unit->GetBlock()->GetTypes()->FindByName(name);
  if (auto *forward = EntityAs<TForwardClassDeclaration>(found))
    if (TClassDeclaration *full = forward->GetClassDeclaration())
      return full;
  return EntityAs<TCodeEntity>(found);
}

} // namespace

TFunctionHeader *TPascalLoader::ParseRoutineHeading(TCodeEntity *parent, bool anonymous) {
  auto *header = NewEntity<TFunctionHeader>(parent);
  header->SetFunctionKind(TFunctionKind::Function);
  // The flag belongs to one heading and is raised by ParseDirective. Without this reset, an
  // external routine read earlier would make the next one look bodiless and its closing ";"
  // optional.
  FExternalWord = false;
  if (Accept("class"))
    header->SetClassMethod(true);
  // Lower-casing lets the comparisons below accept any spelling of the word. "function" needs no
  // branch, being the default kind.
  const std::string word = rtl::LowerCase(ExpectOneOf({"procedure", "function", "constructor", "destructor"}));
  TFunctionKind kind = TFunctionKind::Function;
  if (word == "procedure")
    kind = TFunctionKind::Procedure;
  else if (word == "constructor")
    kind = TFunctionKind::Constructor;
  else if (word == "destructor")
    kind = TFunctionKind::Destructor;
  header->SetFunctionKind(kind);

  std::string ownerName;
  if (!anonymous) {
    if (IsDottedName()) {
      // Type.Name (or Outer.Inner.Name): the qualifier is the owner
      // reference, bound at once to the unit's type of that name.
      TReference *owner = nullptr;
      TReference *last = nullptr;
      // Each pass takes one qualifier and chains it to the one before. For Outer.Inner.Name, owner
      // ends at Outer, last at Inner and ownerName holds "Inner"; Name is left for the
      // ExpectIdentifier after the loop.
      while (IsDottedName()) {
        ownerName = ExpectIdentifier();
        last = NewReference(header, ownerName, last);
        if (!owner)
          owner = last;
        Expect(".");
      }
      header->SetOwnerReference(owner);
      // The two are equal only with a single qualifier. In a longer chain the first name is not
      // the type that owns the routine, so nothing is bound here.
      if (owner == last)
        if (TCodeEntity *type = FindOwnerType(Unit(), ownerName))
          owner->SetDeclaration(type);
      header->SetName(ExpectIdentifier());
    } else if (kind != TFunctionKind::Constructor) {
      header->SetName(ExpectIdentifier());
    } else {
      // An unqualified constructor takes its class from the place it stands in. Outside a class
      // the error is reported, yet the name is still read so that parsing goes on, and ownerName
      // stays empty.
      if (TClassDeclaration *owner = EnclosingClass(parent))
        ownerName = owner->GetName();
      else
        ReportError(msg::InvalidConstructor, header->GetSourcePosition());
      header->SetName(ExpectIdentifier());
    }
    // A constructor's result type is the innermost qualifier or the enclosing class: "constructor
    // TFoo.Create" gets a reference to TFoo. With no owner known it gets none.
    if (kind == TFunctionKind::Constructor && !ownerName.empty())
      header->SetTypeReference(NewReference(header, ownerName));
  }
  if (IsNext("("))
    ParseParameters(header);
  // Only the word "function" may bring a ":" and a result type. Without the ":" the heading is
  // kept as a procedure, so a header that is still a Function afterwards had its result written
  // out.
  if (kind == TFunctionKind::Function) {
    if (Accept(":"))
      header->SetTypeReference(ParseTypeReference(header));
    else
      header->SetFunctionKind(TFunctionKind::Procedure);
  }
  SetEnd(header);
  if (header->IsMethod())
    if (TFunctionType *type = header->GetFunctionType())
      type->SetOfObject(true);
  return header;
}

void TPascalLoader::ParseParameters(TFunctionHeader *header) {
  Expect("(");
  // One pass reads one group, such as "var A, B: Integer". Empty parentheses give no parameters,
  // and the end-of-source test ends the loop when ")" never comes.
  while (!IsNext(")") && !AtEndOfSource()) {
    const TSourcePosition start = NextPosition();
    uint8_t mode = TFunctionParameter::ModeValue;
    if (Accept("var"))
      mode = TFunctionParameter::ModeVar;
    else if (Accept("const"))
      mode = TFunctionParameter::ModeConst;
    else if (Accept("out"))
      mode = TFunctionParameter::ModeOut;
    const auto names = ParseIdentifierList();
    std::vector<TFunctionParameter *> parameters;
    // Every name gets its own parameter, but all of a group share the position where the group
    // starts: in "var A, B: Integer" both A and B are placed at "var".
    for (const auto &[name, at] : names) {
      auto *parameter = NewEntity<TFunctionParameter>(header);
      TSourcePosition place = start;
      place.Generated = IsImplicitMode() ? 1 : 0;
      parameter->SetLocation(place);
      parameter->SetName(name);
      parameter->SetPassingMode(mode);
      parameters.push_back(parameter);
    }
    // The first parameter carries the group's type and default value, and the others borrow them
    // below. This relies on the identifier list holding at least one name.
    TFunctionParameter *first = parameters.front();
    if (Accept(":")) {
      // A type written in place needs a name, which is built from the first parameter: "A, B:
      // array of Integer" declares "_tA" under A.
      const std::string generated = "_t" + names.front().first;
      // Only the open form, with "of" straight after "array", is read in place; anything else goes
      // to ParseTypeReference. A default value is looked for only in that last branch.
      if (IsNext("array") && IsAhead(2, "of")) {
        if (TTypeDeclaration *type = ParseArrayType(first, generated))
          first->SetTypeReference(WrapInReference(type));
      } else if (IsNext("list") && IsAhead(2, "of")) {
        if (TTypeDeclaration *type = ParseListType(first, generated))
          first->SetTypeReference(WrapInReference(type));
      } else {
        first->SetTypeReference(ParseTypeReference(first));
        if (Accept("=")) {
          if (TExpression *value = ParseExpression(first)) {
            value->SetFlags(value->GetFlags() | TExpression::ConstantFlag);
            first->SetDefaultValue(value);
          }
        }
      }
    } else {
      // A group without ":" is untyped, as in "var Buffer", and gets a reference to "metatype" so
      // that its type reference is still set.
      first->SetTypeReference(NewReference(first, "metatype"));
    }
    for (TFunctionParameter *parameter : parameters) {
      SetEnd(parameter);
      if (parameter != first) {
        // All parameters of the group point to the same type reference, and only the first owns
        // it. Ownership is given up here so that the shared reference is not released once per
        // name.
        parameter->SetOwnsTypeReference(false);
        parameter->SetTypeReference(first->GetTypeReference());
        parameter->SetDefaultValue(first->GetDefaultValue());
      }
      header->GetParametersField()->Add(parameter);
    }
    if (!Accept(";"))
      break;
  }
  Expect(")");
}

void TPascalLoader::ParseDirective(TFunctionHeader *header) {
  // This test comes before the ";" is accepted because it looks past an optional ";" itself, and
  // ParseAttributes reads that ";" too.
  if (IsAttributeListStart()) {
    ParseAttributes(header);
    // An attribute that makes the routine external also sets the directive bit, so checks that
    // look only at the bits, such as the one for the closing ";", see it.
    if (header->IsExternal())
      header->SetDirectives(header->GetDirectivesField() | fdExternal);
    header->ApplyCallingConventionAttribute(false);
    return;
  }
  Accept(";");
  const bool server = IsServerSide();
  std::vector<std::string> words;
  for (const TDirectiveWord &directive : DirectiveWords)
    if (server ? directive.Server : directive.Browser)
      words.emplace_back(directive.Word);
  std::string word;
  // The last argument is the index of the last word, not the count: 20 for the 21 server words, 12
  // for the 13 browser words.
  Parser().ExpectText(word, words, int(words.size()) - 1);
  for (const TDirectiveWord &directive : DirectiveWords) {
    if (!rtl::SameText(word, directive.Word))
      continue;
    header->SetDirectives(header->GetDirectivesField() | directive.Bit);
    if (rtl::SameText(word, "external")) {
      FExternalWord = true;
    } else if (directive.Bit == fdMessage) {
      // The message's value is a single token that is passed over and not kept in the header.
      const TTokenKind kind = PeekKind(1);
      if (kind == TTokenKind::Identifier || kind == TTokenKind::Number || kind == TTokenKind::String)
        SkipToken();
    } else if (directive.Bit == fdDispid) {
      // The expression is parsed only to move past its tokens; the header does not keep it, so it
      // is released at once.
      if (TConstantExpression *dropped = ParseConstantExpression(header))
        ReleaseEntity(dropped);
    }
    break;
  }
}

namespace {

} // namespace

// After an external or stdcall directive the closing ";" may be missing.
bool TPascalLoader::ClosingSemicolonOptional(const TFunctionHeader *header) const {
  return FExternalWord || (header->GetDirectivesField() & (fdExternal | fdStdcall)) != 0;
}

void TPascalLoader::ParseRoutineDeclaration(TBlock *block) {
  TFunctionHeader *header = ParseRoutineHeading(block, false);
  while (IsDirectiveStart())
    ParseDirective(header);
  // A ";" that is present is always consumed. A missing one is passed over only after an external
  // or stdcall directive; otherwise Expect deals with it.
  if (IsNext(";") || !ClosingSemicolonOptional(header))
    Expect(";");
  SetEnd(header);
  AddFunctionHeader(block->GetFunctionDeclarations(), header, true);
}

void TPascalLoader::ParseRoutineWithBody(TBlock *block) {
  TFunctionHeader *header = ParseRoutineHeading(block, false);
  while (IsDirectiveStart())
    ParseDirective(header);
  const int32_t directives = header->GetDirectivesField();
  const bool isForward = (directives & fdForward) != 0;
  // A routine named external has no body to read, whether the word or an
  // attribute says so.
  const bool isExternal = FExternalWord || (directives & fdExternal) || header->IsExternal();
  TFunctionBody *body = nullptr;
  // A forward routine gets no body and is listed among the declarations. An external one does get
  // a body entity, though no block is read into it.
  if (!isForward) {
    body = header->CreateBody();
    PlaceAtNext(body);
    // Only routines of the unit's own block are linked to an earlier declaration, not nested ones.
    // The link comes before the declaring header is asked for below.
    if (block->IsUnitBlock())
      LinkImplementation(header);
    TFunctionHeader *declaring = header->GetDeclaringHeader();
    if (declaring && declaring != header && header->GetFunctionKind() == TFunctionKind::Function &&
        declaring->GetTypeReferenceIndex() == 0) {
      // The declaration settles the result: the implementation keeps none.
      if (TReference *result = header->GetTypeReference()) {
        // The header lets go of the reference before it is released, so it is not left pointing to
        // a released entity.
        header->SetTypeReference(nullptr);
        ReleaseEntity(result);
      }
    }
  }
  AddFunctionHeader(isForward ? block->GetFunctionDeclarations() : block->GetFunctions(), header, true);

  if (directives & fdJavaScript) {
    // The script comment follows the heading: the tokens after it are read
    // so that the comment is in the parser's list.
    PeekKind(2);
    const frontend::TBravelSyntax *syntax = Parser().Syntax();
    header->AttachJavaScriptCode(ScriptComments(Parser()), {syntax->SecondCommentMarker(), "", syntax->BlockCommentClose2()});
  } else if (body && !isExternal) {
    // This ";" ends the heading, while the one after the body is read further down: "procedure P;
    // begin end;" uses both.
    Expect(";");
    ParseBlock(body->GetBlock());
    SetEnd(body);
  }
  if (IsNext(";") || !ClosingSemicolonOptional(header))
    Expect(";");
  SetEnd(header);
}

// Expects a routine heading ahead, and reads on until no further one follows. For "procedure A;
// virtual; procedure B;" the directive loop takes "; virtual", Expect takes the next ";", and B
// starts the next pass.
void TPascalLoader::ParseMethodHeadings(TTypeDeclaration *type, TNamedEntityList *methods, uint8_t visibility) {
  TFunctionHeader *header = ParseRoutineHeading(type, false);
  while (true) {
    header->SetVisibility(visibility);
    if (!IsNext(";")) {
      // The last heading before "end" may go without ";".
      SetEnd(header);
      AddFunctionHeader(methods, header, true);
      return;
    }
    while (IsDirectiveStart())
      ParseDirective(header);
    AddFunctionHeader(methods, header, true);
    Expect(";");
    SetEnd(header);
    if (!IsRoutineStart())
      return;
    header = ParseRoutineHeading(type, false);
  }
}

} // namespace bravel::compiler::loaders
