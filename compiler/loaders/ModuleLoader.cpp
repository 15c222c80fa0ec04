// The loader base: load protocol, directives, error reporting and the
// entity services the dialects share.
#include "compiler/loaders/ModuleLoader.h"

#include "compiler/loaders/BasicLoader.h"
#include "compiler/loaders/CSharpJavaLoader.h"
#include "compiler/loaders/Messages.h"
#include "compiler/loaders/PascalLoader.h"
#include "compiler/frontend/ExternalComments.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "foundation/ServiceRegistry.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>

namespace bravel::compiler::loaders {

using namespace model;

namespace {

// Indexed by language code. A null entry, the state at start, means that CreateLoader uses the
// built-in loader. The entries are atomic, so one thread may store a factory while another creates
// a loader.
std::array<std::atomic<TLoaderFactory>, 4> GLoaderFactories{};

// A missing programme counts as the server side, the same choice that IsServerSide makes.
uint8_t SideKind(const TProgramme *programme) {
  return programme && !programme->IsServerSide() ? TargetBrowser : TargetServer;
}

// A source whose text ends with the registration footer of the old web
// service imports (trailing blanks and line ends aside).
bool HasOldWebServiceFooter(const std::string &text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == '\t'))
    --end;
  // The footer holds a CR LF pair, so a source with bare line feeds does not match. Letter case
  // does not matter: "srlzregister;", CR LF, "end." and some blank lines after it do match.
  static const std::string footer = "SRLZRegister;\r\nEnd.";
  // Must come before the subtraction below, which would wrap around for a text shorter than the
  // footer.
  if (end < footer.size())
    return false;
  return rtl::SameText(text.substr(end - footer.size(), footer.size()), footer);
}

// Words of a "$MA" argument: blanks, tabs, line ends, commas and
// parentheses separate, quotes group.
std::vector<std::string> ModeWords(const std::string &argument) {
  // For (Foo, 'Bar Baz') the result is Foo and Bar Baz. A quote does not end a word, so a"b c"d
  // gives the one word ab cd. Empty quotes give no word, and an unclosed quote runs to the end of
  // the argument.
  std::vector<std::string> words;
  std::string word;
  char quote = 0;
  for (char c : argument) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '(' || c == ')') {
      if (!word.empty())
        words.push_back(std::move(word));
      // The word may have been moved from, which leaves its content unspecified, so it is cleared
      // before it is used again.
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty())
    words.push_back(std::move(word));
  return words;
}

} // namespace

namespace {

// Answers with the place of the token last taken by the parser of the unit's loader. A unit that
// is not being loaded has no loader link and gets an empty position.
class TLoaderParserLocations final : public TParserLocations {
public:
  TSourcePosition CurrentPosition(const TUnit *unit) override {
    TModuleLoader *loader = TModuleLoader::OfUnit(unit);
    if (!loader || !loader->HasParser())
      return {};
    frontend::TToken *token = loader->Parser().CurrentToken();
    return token ? token->Position : TSourcePosition{};
  }
};

TLoaderParserLocations GParserLocations;

} // namespace

// The second function takes back the same object that the first one registered; the object is
// static and holds no state.
foundation::TStartupStep ParserLocationsStep() {
  return {"ParserLocations", [] { foundation::RegisterService<TParserLocations>(&GParserLocations); },
          [] { foundation::UnregisterService<TParserLocations>(&GParserLocations); }, {}};
}

// Null when no factory is registered; GetInlineGenerator then leaves the loader without a
// generator.
TInlineGeneratorFactory *InlineGeneratorFactory() { return foundation::FindService<TInlineGeneratorFactory>(); }

// A code outside the table is ignored without a report. Storing null brings the built-in loader
// back.
void SetLoaderFactory(int language, TLoaderFactory factory) {
  if (language >= 0 && language < int(GLoaderFactories.size()))
    GLoaderFactories[size_t(language)].store(factory);
}

// An installed factory goes before the built-in loader of its language. A code outside the table,
// such as the -1 of a file extension that is not known, gives null, so the result must be checked.
std::unique_ptr<TModuleLoader> CreateLoader(int language, TProgramme *programme, TUnit *unit) {
  if (language < 0 || language >= int(GLoaderFactories.size()))
    return nullptr;
  if (TLoaderFactory factory = GLoaderFactories[size_t(language)].load())
    return factory(programme, unit);
  if (language == LanguagePascal)
    return std::make_unique<TPascalLoader>(programme, unit);
  if (language == LanguageBasic)
    return std::make_unique<TBravelBasicLoader>(programme, unit);
  if (language == LanguageCSharp)
    return std::make_unique<TCSharpLoader>(programme, unit);
  if (language == LanguageJava)
    return std::make_unique<TJavaLoader>(programme, unit);
  return nullptr;
}

TModuleLoader::TModuleLoader(TProgramme *programme, TUnit *unit, int language)
    : FProgramme(programme), FUnit(unit), FLanguage(language) {}

TModuleLoader::~TModuleLoader() = default;

TModuleLoader *TModuleLoader::OfUnit(const TUnit *unit) {
  // The unit's loader link holds this class's objects only.
  return unit ? static_cast<TModuleLoader *>(unit->GetLoader()) : nullptr;
}

bool TModuleLoader::IsServerSide() const { return !FProgramme || FProgramme->IsServerSide(); }

// Load protocol.

void TModuleLoader::Load(TUnit *unit) {
  // Set before BeginLoad, which asks the programme for the source by this unit's name. A source
  // from the programme that holds no token is not parsed at all, whereas LoadFromText hands even
  // an empty text to ParseModule.
  FUnit = unit;
  if (BeginLoad(nullptr, nullptr))
    ReadBegunModule(unit, true);
}

void TModuleLoader::LoadFromText(TUnit *unit, const std::string &text) {
  FUnit = unit;
  if (BeginLoad(nullptr, &text))
    ReadBegunModule(unit, false);
}

void TModuleLoader::ReadBegunModule(TUnit *unit, bool passEmptySource) {
  // The scope exits run in reverse order, also when parsing throws: the unit loses its loader link
  // first, then EndLoad reads the rest of the tokens and releases the parser. An empty source
  // returns before the link is ever set.
  rtl::TScopeExit endLoad([this] { EndLoad(); });
  if (passEmptySource) {
    std::string text;
    bool escaped = false;
    if (FParser->PeekToken(1, text, escaped) == TTokenKind::EndOfFile)
      return;
  }
  // From here on OfUnit finds this loader. Position lookups and AttachDescription depend on the
  // link, so it must be set before ParseModule starts.
  unit->SetLoader(this);
  rtl::TScopeExit clearLoader([unit] { unit->SetLoader(nullptr); });
  ParseModule(unit);
}

void TModuleLoader::InstallParserEvents() {
  if (FProgramme) {
    const uint8_t kind = SideKind(FProgramme);
    // The handler holds a pointer to this loader. LoadGeneratedPascal copies it into a second
    // parser, so it must work for errors that this loader's own parser did not raise; the loader
    // therefore has to outlive such readings.
    FParser->OnError = [this, kind](std::unique_ptr<frontend::TParserError> error) {
      // An error inside an include file is that file's, at its own line.
      const std::string &source = error->SourceName();
      const std::string where =
          source.empty() || source == FParser->MainSourceName() ? FUnit->GetName() : source;
      // An early end of the source is reported under the unit's name even when an include file was
      // being read; other errors go under the name worked out above.
      if (error->IsEndOfFile())
        model::ReportError(
            std::make_unique<model::TEndOfFileError>(error->Message(), kind, FUnit->GetName(), error->Position()));
      else
        model::ReportError(std::make_unique<model::TParserError>(error->Message(), kind, where, error->Position()));
    };
  }
  // Installed without a programme too: directives then still set the unit's modes, while
  // ReportError stays silent.
  FParser->OnDirective = [this](const std::string &name, const std::string &arguments, const TSourcePosition &at) {
    HandleDirective(name, arguments, at);
  };
}

namespace {

// The project's defines come as comma text (";" and line ends separate
// too); the parser takes one define a line.
std::string DefineLines(const std::string &text) {
  // "A,B;C" becomes three lines. In a CR LF pair both characters end up as line ends, so an empty
  // line stands between the two defines.
  std::string lines;
  for (const char c : text)
    lines += c == ',' || c == ';' || c == '\r' ? '\n' : c;
  return lines;
}

} // namespace

// Makes the parser ready in one of three ways: the caller's parser as it stands, a new one over
// the given text, or a new one over the programme's source. False comes back only when the
// programme has no source for the unit; there is then no parser and EndLoad has nothing to do.
bool TModuleLoader::BeginLoad(std::unique_ptr<frontend::TSimpleParser> parser, const std::string *text) {
  // A loader can be used for more than one load; a module named by "$external" in the last one
  // must not reach this one.
  FExternalModule.clear();
  if (parser) {
    // The caller has already given this parser its text and error handler. InstallParserEvents is
    // passed by, so that handler stays and no directive handler is added.
    FParser = std::move(parser);
    FParser->Reset();
    return true;
  }
  frontend::TSymbolTarget target;
  if (FProgramme) {
    if (const TProgrammeProject *project = FProgramme->GetProjectInfo()) {
      target.TargetPlatform = project->GetTargetPlatform();
      const std::string compiler = project->GetOption("PlatformCompiler");
      // An empty option leaves the target's own default in place; the same holds for the processor
      // below.
      if (!compiler.empty())
        target.PlatformCompiler = compiler;
      const std::string processor = project->GetOption("TargetProcessor");
      if (!processor.empty())
        target.TargetProcessor = processor;
      target.HasServerSide = project->HasServerSide();
      target.VappType = project->GetVappType();
      target.Defines = DefineLines(project->GetOption("CompilerDefines"));
    }
  }
  FParser = std::make_unique<frontend::TSimpleCodeParser>(FProgramme, FLanguage, target);
  InstallParserEvents();
  FParser->Reset();
  std::string source;
  // Text handed in is used instead of the programme's source, and the source and include folders
  // are then not set. With neither text nor programme the source is empty.
  if (text) {
    source = *text;
  } else if (FProgramme) {
    if (!FProgramme->GetSourceCode(FUnit->GetName(), source)) {
      if (FParser->OnError)
        model::ReportError(
            std::make_unique<TModuleNotFoundError>(FUnit->GetName(), SideKind(FProgramme), FUnit->GetName(),
                                                   TSourcePosition{}));
      FParser.reset();
      return false;
    }
    // Only the browser side is checked. The diagnostic does not stop the load: the source is
    // parsed all the same.
    if (!FProgramme->IsServerSide() && HasOldWebServiceFooter(source))
      model::ReportError(std::make_unique<TLocatableError>(FUnit->GetName() + msg::OldWebServiceImport,
                                                           SideKind(FProgramme), FUnit->GetName(), TSourcePosition{}));
    // The unit is named without a folder: its includes come from its own
    // file's folder and the project's folders, never the working folder.
    if (const TProgrammeProject *project = FProgramme->GetProjectInfo()) {
      const bool serverSide = FProgramme->IsServerSide();
      FParser->SetSourceFolder(project->GetSourceFolder(FUnit->GetName(), serverSide));
      std::vector<std::string> folders;
      // The list is a temporary that lives as long as the loop, so its strings can be moved out.
      // Empty names are dropped.
      for (std::string &folder : project->GetIncludeFolders(serverSide))
        if (!folder.empty())
          folders.push_back(std::move(folder));
      // The shared folder goes last, behind the folders of the project and of the side.
      if (std::string shared = project->GetFrameworkSharedFolder(); !shared.empty())
        folders.push_back(std::move(shared));
      FParser->SetIncludeFolders(std::move(folders));
    }
  }
  FParser->SetSourceText(FUnit->GetName(), std::move(source));
  return true;
}

// A second call finds no parser and does nothing. Generated text, a loader without a programme and
// a stopped run go straight to the release of the parser.
void TModuleLoader::EndLoad() {
  if (!FParser)
    return;
  TProgrammeLoadServices *services = ProgrammeLoadServices();
  if (FProgramme && !IsImplicitMode() && !(services && services->RunStopped())) {
    try {
      // The editor gets every token of the source.
      std::string text;
      // ParseModule may stop before the end of the source, so the remaining tokens are read before
      // UnitRead gets the parser. The token limit, 67108864, bounds the loop should no end be met.
      // If an end-of-file error is thrown here, UnitRead is left out but the parser is still
      // released.
      while (FParser->EndOfFileCount() < 1 && FParser->TokenCount() < (1 << 26)) {
        bool escaped = false;
        if (FParser->PeekToken(1, text, escaped) == TTokenKind::EndOfFile)
          break;
        FParser->NextToken();
      }
      if (services)
        services->UnitRead(FUnit, *FParser);
    } catch (const frontend::EEndOfFileError &) {
    }
  }
  FParser.reset();
}

// Parse slots of the base.

void TModuleLoader::ParseModule(TUnit *) {}
// Null from these defaults means that nothing was recognised; they take no token.
TStatement *TModuleLoader::ParseStatement(TCodeEntity *) { return nullptr; }
TTypeDeclaration *TModuleLoader::ParseTypeDeclaration(TCodeEntity *) { return nullptr; }
TReference *TModuleLoader::ParseTypeReference(TCodeEntity *) { return nullptr; }

TReference *TModuleLoader::ParseAssignmentTarget(TCodeEntity *) { return nullptr; }
void TModuleLoader::ParseBlock(TBlock *) {}

bool TModuleLoader::IsInitializationStart() { return IsNext("initialization") || IsNext("begin"); }

// Tells "class;" from a full declaration by looking at two tokens without taking them: in
// "class(TBase)" the second token is "(", so the answer is false.
bool TModuleLoader::IsForwardClassStart() {
  return PeekKind(1) == TTokenKind::ReservedWord && IsAhead(1, "class") && PeekKind(2) == TTokenKind::Symbol &&
         IsAhead(2, ";");
}

// Services.

void TModuleLoader::ReportError(const std::string &message, const TSourcePosition &location,
                                TDiagnosticFactory errorClass) {
  // Without a programme there is no side to report for, so the message is dropped. A caller that
  // must know about the failure cannot rely on a diagnostic having been made.
  if (!FProgramme)
    return;
  if (!errorClass)
    errorClass = &MakeDiagnostic<TCompilerError>;
  model::ReportError(errorClass(message, SideKind(FProgramme), FUnit ? FUnit->GetName() : std::string(), location));
}

void TModuleLoader::HandleDirective(const std::string &name, const std::string &argument,
                                    const TSourcePosition &location) {
  // Names are compared in lower case, but the message at the end shows the name as it was written.
  const std::string lower = rtl::LowerCase(name);
  if (lower == "$r" || lower == "%r")
    return;
  if (lower == "$ma" || lower == "%ma") {
    // Each word is a call of its own: an argument of "Foo, Bar" sets the mode twice, first with
    // Foo and then with Bar.
    if (FUnit)
      for (const std::string &word : ModeWords(argument))
        FUnit->SetModuleMode(word);
    return;
  }
  if (lower == "$uk" || lower == "%uk") {
    if (FUnit)
      FUnit->SetUnitKindText(argument);
    return;
  }
  if (lower == "$external") {
    // Holds until the next "$external" or the next BeginLoad; an empty argument takes the module
    // back. BareExternalModule reads it.
    FExternalModule = rtl::Trim(argument);
    return;
  }
  // Only names with "%" are reported when unknown. "%foo" gives a diagnostic, while "$foo" passes
  // in silence.
  if (!lower.empty() && lower[0] == '%')
    ReportError(msg::DirectiveNotRecognisedPrefix + name + msg::DirectiveNotRecognisedSuffix, location);
}

std::string TModuleLoader::BareExternalModule() const {
  // The directive goes before the unit's attribute, which is asked only when no directive has
  // named a module.
  if (!FExternalModule.empty())
    return FExternalModule;
  std::string module;
  if (FUnit)
    FUnit->GetAttribute("External", module);
  return module;
}

bool TModuleLoader::IsPublicContext(TCodeEntity *parent) {
  if (!parent)
    return false;
  // The walk starts at the parent itself and goes up to the root. One block or statement on the
  // way is enough to make the context not public; if nothing on the way objects, the parent's own
  // flag decides.
  for (TCodeEntity *entity = parent; entity; entity = entity->GetParent()) {
    if (entity->Is<TBlock>() || entity->Is<TStatement>())
      return false;
    if (auto *header = EntityAs<TFunctionHeader>(entity))
      if (header->GetOwnerReferenceFieldIndex() == 0 && header->GetVisibility() == 1)
        return false;
  }
  return parent->IsPublic();
}

bool TModuleLoader::IsImplicitMode() const { return FParser && FParser->IsGeneratedCode() != 0; }

// Turns a parsed value into the target of an assignment and uses the value up: it is released on
// both paths, so the caller must not touch it afterwards. The result is never null. "a + b" or a
// term with a unary operator is reported and gives a nameless reference, so that parsing can go
// on.
TReference *TModuleLoader::TargetOfValue(TCodeEntity *parent, TExpression *value) {
  auto *target = value->GetTermCount() == 1 && value->GetUnaryOperator() == TExpression::UnaryNone
                     ? EntityAs<TReference>(value->GetTerm(0))
                     : nullptr;
  if (!target) {
    ReportError(msg::StatementNotRecognized, value->GetSourcePosition());
    target = NewReference(parent, std::string_view());
    target->SetTokenKind(TReference::TokenNone);
  } else {
    // The reference outlives the expression, so it leaves the term list before the release below.
    // The parts chained behind it get the new parent as well, or they would still point at the
    // released expression.
    value->GetTerms()->Remove(target);
    for (TReference *part = target; part; part = part->GetNext())
      part->SetParent(parent);
  }
  value->Release();
  return target;
}

// Kind and place come from the parser's current token, the one last taken. Take the name's token
// first and call this next, otherwise the reference gets the place of another token.
TReference *TModuleLoader::NewReference(TCodeEntity *parent, std::string_view name, TReference *previous) {
  auto *reference = new TReference(parent, IsImplicitMode(), IsPublicContext(parent));
  if (FParser)
    if (frontend::TToken *token = FParser->CurrentToken()) {
      reference->SetTokenKind(uint32_t(token->Kind) & 7u);
      reference->SetLocation(token->Position);
    }
  // Both directions are linked here, so the caller must not chain the new part again.
  if (previous) {
    previous->SetNext(reference);
    reference->SetPrevious(previous);
  }
  reference->SetName(name);
  return reference;
}

TReference *TModuleLoader::NewReference(TCodeEntity *parent, foundation::TSymbol name, TReference *previous) {
  TReference *reference = NewReference(parent, std::string_view(), previous);
  reference->SetNameSymbol(name);
  return reference;
}

TReference *TModuleLoader::WrapInReference(TDeclaration *entity) {
  // Read before the declaration gets its new parent; afterwards it would be the reference itself.
  // The reference takes the declaration's place and its range, and since the declaration is
  // already at hand no binding is asked for.
  TCodeEntity *parent = entity->GetParent();
  auto *reference = new TReference(parent, IsImplicitMode(), IsPublicContext(parent));
  reference->SetLocation(entity->GetSourcePosition());
  reference->SetEndPosition(entity->GetEndPosition());
  entity->SetParent(reference);
  reference->SetLinkKind(TReference::LinkEmbedded);
  reference->StoreDeclaration(entity);
  reference->SetNeedsBinding(false);
  return reference;
}

namespace {

// Looks for a forward type with the same name symbol in the unit's block and hands it to set
// together with the full declaration. When there is none, nothing happens and nothing is reported.
template <class TForward, class TFull, class TSet>
void ResolveForward(TUnit *unit, TFull *declaration, TSet set) {
  if (!unit || !declaration)
    return;
  TBlock *block = unit->GetBlock();
  if (!block)
    return;
  TNamedEntityList *forwards = block->GetForwardTypes();
  if (!forwards)
    return;
  TAbstractCodeEntity *found = forwards->FindBySymbol(declaration->GetNameSymbol());
  // The exact kind is required before the cast: a forward interface that shares its name with a
  // class is left alone.
  if (found && found->GetEntityKind() == EntityKindOf<TForward>)
    set(static_cast<TForward *>(found), declaration);
}

} // namespace

void TModuleLoader::ResolveForwardClass(TClassDeclaration *declaration) {
  // The search goes by name, so the declaration must have its name before this is called; the same
  // goes for interfaces and records below.
  ResolveForward<TForwardClassDeclaration>(FUnit, declaration, [](TForwardClassDeclaration *forward,
                                                                  TClassDeclaration *full) {
    forward->SetClassDeclaration(full);
  });
}

void TModuleLoader::ResolveForwardInterface(TInterfaceDeclaration *declaration) {
  ResolveForward<TForwardInterfaceDeclaration>(FUnit, declaration, [](TForwardInterfaceDeclaration *forward,
                                                                      TInterfaceDeclaration *full) {
    forward->SetInterfaceDeclaration(full);
  });
}

void TModuleLoader::ResolveForwardRecord(TRecordDeclaration *declaration) {
  ResolveForward<TForwardRecordDeclaration>(FUnit, declaration, [](TForwardRecordDeclaration *forward,
                                                                   TRecordDeclaration *full) {
    forward->SetRecordDeclaration(full);
  });
}

// Finds the declaration that an implementation belongs to and links the two. A plain routine is
// looked up in the unit's block and may have no declaration. A method is looked up in the class
// its owner reference names, else in the class around it, and must be found there.
void TModuleLoader::LinkImplementation(TFunctionHeader *header) {
  TFunctionHeader *declaring = nullptr;
  if (!header->IsMethod()) {
    if (FUnit && FUnit->GetBlock())
      if (TNamedEntityList *declarations = FUnit->GetBlock()->GetFunctionDeclarations())
        declaring = EntityAs<TFunctionHeader>(declarations->FindBySymbol(header->GetNameSymbol()));
  } else {
    TClassDeclaration *owner = nullptr;
    if (TReference *ownerReference = header->GetOwnerReference())
      owner = EntityAs<TClassDeclaration>(ownerReference->GetDeclaration());
    if (!owner)
      owner = header->FindOwner<TClassDeclaration>();
    if (owner && owner->GetMethods())
      declaring = EntityAs<TFunctionHeader>(owner->GetMethods()->FindBySymbol(header->GetNameSymbol()));
    if (!declaring)
      ReportError(msg::UndeclaredIdentifier + header->GetName(), header->GetSourcePosition());
  }
  // The lookup by name gives the first of several overloads. With Foo(Integer) found and
  // Foo(string) being implemented, the parameters differ and the list of overloads is searched for
  // Foo(string). If none fits, the link gets null rather than the wrong overload. Without the
  // overload directive, differing parameters are not looked at here.
  if (declaring && declaring->IsOverload() && !declaring->SameParameters(header)) {
    TFunctionHeader *match = nullptr;
    if (TCodeEntityList *overloads = declaring->GetOverloads())
      for (int32_t i = 0; i < overloads->GetCount() && !match; ++i)
        if (auto *candidate = EntityAs<TFunctionHeader>(overloads->GetItem(i)))
          if (candidate->SameParameters(header))
            match = candidate;
    declaring = match;
  }
  TFunctionHeader::LinkDeclaration(header, declaring);
}

// True only when the header became a new entry of the list. False covers two cases: it was chained
// to the first header of that name, or it was refused with a diagnostic and joined nothing.
bool TModuleLoader::AddFunctionHeader(TNamedEntityList *list, TFunctionHeader *header, bool strict) {
  const std::string key = header->GetListKey();
  TAbstractCodeEntity *existing = list->FindByName(key);
  if (!existing) {
    list->Add(header);
    return true;
  }
  auto *first = EntityAs<TFunctionHeader>(existing);
  const bool bothOverload = first && (first->GetDirectives() & fdOverload) &&
                            (header->GetDirectives() & fdOverload);
  // Strict asks for the overload directive on both headers; otherwise any second routine of the
  // name is chained. An entry that is not a routine is refused in either mode.
  if (first && (!strict || bothOverload)) {
    first->AddOverload(header);
    return false;
  }
  ReportError(msg::OverloadNotMarkedPrefix + key + msg::OverloadNotMarkedSuffix, header->GetSourcePosition());
  return false;
}

TInlineCodeGenerator *TModuleLoader::GetInlineGenerator() {
  if (!FInlineGeneratorMade) {
    // Set before the attempt, so a failure is remembered too: later calls give null without asking
    // the factory again.
    FInlineGeneratorMade = true;
    if (FProgramme && FUnit)
      if (TInlineGeneratorFactory *factory = InlineGeneratorFactory())
        FInlineGenerator = factory->MakeGenerator(FProgramme, FUnit);
  }
  return FInlineGenerator.get();
}

// The dialects call this at fixed points of a unit. Without a generator only the list phase has an
// effect, because the loader can write the list class itself.
void TModuleLoader::InjectGeneratedCode(int phase, TCodeEntity *subject) {
  TInlineCodeGenerator *generator = GetInlineGenerator();
  if (!generator) {
    if (phase == ipAfterListType)
      BuildListClass(EntityAs<TDynaListTypeDeclaration>(subject));
    return;
  }
  // These two phases ask the generator even when the unit has no inline code; the others would
  // have nothing to generate then.
  if (phase != ipAfterInterfaceUses && phase != ipAfterListType && !generator->HasInlineCode())
    return;
  if (!subject)
    subject = FUnit;
  const std::string text = generator->Generate(phase, subject);
  if (phase == ipAfterListType) {
    // The generator's text is the class that implements the list; without
    // one the loader writes it.
    auto *list = EntityAs<TDynaListTypeDeclaration>(subject);
    if (!text.empty() && list && !list->GetListClass())
      ParseListClass(list, text);
    // Does nothing if the text above produced a class. It is the fallback for an empty text and
    // for a text that gave no class declaration.
    BuildListClass(list);
    return;
  }
  if (!text.empty())
    ParseInjectedCode(phase, subject, text);
}

// Gives the Pascal text of a list class for the element type, or an empty text when the list
// already has a class, the side is not the server or the element is not a plain name.
std::string TypedListClassText(const TProgramme *programme, TDynaListTypeDeclaration *list) {
  // Only the server generator writes typed list units.
  if (!list || list->GetListClass() || !programme || !programme->IsServerSide())
    return {};
  auto *member = list->GetMember<TListMember>();
  TReference *element = member ? member->GetTypeReference() : nullptr;
  // A type declared in place has no name that the generated text could refer to.
  if (!element || element->OwnsDeclaration())
    return {};
  // The element as written, a unit-qualified name included.
  std::string type;
  // For an element written Unit1.TFoo the type becomes "Unit1.TFoo", while only the last part goes
  // into the class name: "_TFooList". A part that is a bracket, or has no name, ends the attempt.
  for (TReference *part = element; part; part = part->GetNext()) {
    if (part->HasNoName() || part->IsSymbolChar('(') || part->IsSymbolChar('['))
      return {};
    type += (type.empty() ? "" : ".") + part->GetName();
  }
  const std::string last = element->GetChainEnd()->GetName();
  // The name is pasted into source text below, so anything but letters, digits, "_" and "." is
  // turned down.
  for (char c : type)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
      return {};
  const std::string name = "_" + last + "List";
  // Starts with the name and not with "type", because ParseListClass hands the text directly to
  // ParseTypeDeclaration.
  return name + " = class(TAbstractList)\n"
                "public\n"
                "  function Add(const Item: " + type + "): Integer;\n"
                "  procedure Insert(Index: Integer; const Item: " + type + ");\n"
                "  function IndexOf(const Item: " + type + "): Integer;\n"
                "  function GetItem(Index: Integer): " + type + ";\n"
                "  procedure SetItem(Index: Integer; const Value: " + type + ");\n"
                "  property Items[Index: Integer]: " + type + " read GetItem write SetItem; default;\n"
                "end\n";
}

void TModuleLoader::BuildListClass(TDynaListTypeDeclaration *list) {
  // A list that already has its class is left alone, so calling this again is harmless to the
  // first result. The unit is needed to read the text into.
  if (!list || list->GetListClass() || !FUnit)
    return;
  const std::string text = TypedListClassText(FProgramme, list);
  if (!text.empty())
    ParseListClass(list, text);
}

namespace {

// Generated Pascal text read into the unit by a loader of its own: read
// takes the loader; the end of the text ends the reading. Errors go where
// the unit's own parser sends them.
template <class TRead>
void LoadGeneratedPascal(TProgramme *programme, TUnit *unit, const frontend::TSimpleParser *unitParser,
                         const std::string &text, TRead &&read) {
  // The text is Pascal whatever the language of the unit. The loader made here is never set as the
  // unit's loader, so the link that the outer load has set stays as it is.
  auto parser = std::make_unique<frontend::TSimpleCodeParser>(programme, LanguagePascal);
  frontend::TSimpleCodeParser *raw = parser.get();
  TPascalLoader loader(programme, unit);
  // Makes IsImplicitMode true for this loader: the entities it creates are marked as implicit, and
  // EndLoad does not report the unit as read a second time.
  raw->SetGeneratedCode(true);
  if (unitParser)
    raw->OnError = unitParser->OnError;
  raw->SetSourceText(unit->GetName(), text);
  if (!loader.BeginLoad(std::move(parser), nullptr))
    return;
  // Running into the end of the text is a normal way to finish, so this exception goes no further;
  // what was read up to there stays in the unit.
  try {
    read(loader);
  } catch (const frontend::EEndOfFileError &) {
  }
  loader.EndLoad();
}

} // namespace

void TModuleLoader::ParseListClass(TDynaListTypeDeclaration *list, const std::string &text) {
  LoadGeneratedPascal(FProgramme, FUnit, FParser.get(), text, [&](TPascalLoader &loader) {
    if (auto *type = EntityAs<TClassDeclaration>(loader.ParseTypeDeclaration(list))) {
      // Declared by the typed list unit, not by this unit.
      if (TCodeEntityStrings *attributes = type->GetAttributes())
        attributes->Add("External=" + rtl::LowerCase(type->GetName()) + "unit");
      // From now on the list has a class, which keeps BuildListClass from writing another one.
      list->SetListClass(type);
    }
  });
}

void TModuleLoader::ParseInjectedCode(int phase, TCodeEntity *subject, const std::string &text) {
  (void)subject;
  LoadGeneratedPascal(FProgramme, FUnit, FParser.get(), text, [&](TPascalLoader &loader) {
    TBlock *block = FUnit->GetBlock();
    // The phase decides which rule of the Pascal loader reads the text, since each point of the
    // unit allows different constructs.
    switch (phase) {
    case ipAfterInterfaceUses:
    case ipAfterImplementationUses:
      loader.ParseUsesClause(FUnit, phase);
      break;
    case ipAfterInterfaceDeclarations:
      loader.ParseInterfaceDeclarations(block);
      break;
    case ipImplementationStart:
    case ipAfterListType:
      // Stops at the first token that does not begin a declaration; text after it is not read.
      while (loader.IsDeclarationStart())
        loader.ParseDeclaration(block);
      break;
    case ipBeforeInitialization:
      // A unit without this section gets none made for it, and the text is then not read. The
      // finalization below works in the same way.
      if (FUnit->GetInitialization())
        loader.ParseStatementList(FUnit->GetInitialization(), "end", true);
      break;
    case ipBeforeFinalization:
      if (FUnit->GetFinalization())
        loader.ParseStatementList(FUnit->GetFinalization(), "end", true);
      break;
    }
  });
}

// Null means that the next token is neither word and that nothing was taken, so the caller can try
// other statements.
TStatement *TModuleLoader::ParseLoopControl(TCodeEntity *parent) {
  if (IsNext("break"))
    return NewLoopControlStatement(parent, msg::BreakOutsideLoop, TEntityKind::BreakStatement);
  if (IsNext("continue"))
    return NewLoopControlStatement(parent, msg::ContinueOutsideLoop, TEntityKind::ContinueStatement);
  return nullptr;
}

TStatement *TModuleLoader::NewLoopControlStatement(TCodeEntity *parent, const std::string &message,
                                                   TEntityKind statementClass) {
  // The statement is built even after the diagnostic, so parsing goes on behind it. A suppression
  // count above zero silences the check.
  if (FSuppressionCount == 0 && !parent->IsInLoop()) {
    const TSourcePosition at = NextPosition();
    ReportError(message, at);
  }
  TStatement *statement = nullptr;
  if (statementClass == TEntityKind::ContinueStatement)
    statement = new TContinueStatement(parent, IsImplicitMode(), IsPublicContext(parent));
  else
    statement = new TBreakStatement(parent, IsImplicitMode(), IsPublicContext(parent));
  // The order matters: the start comes from the token still ahead, the end from the token just
  // taken.
  PlaceAtNext(statement);
  SkipToken();
  SetEnd(statement);
  return statement;
}

namespace {

// A value of exactly one term that is a reference; its name.
bool SingleReferenceValue(const TExpression *expression, std::string &name) {
  if (!expression)
    return false;
  // Parentheses are nested expressions and are followed down, so "((FSize))" gives FSize. "a + b"
  // fails, as operators are terms too and the count is above one.
  TCodeEntityList *terms = expression->GetTerms();
  if (EntityListCount(terms) != 1)
    return false;
  TAbstractCodeEntity *term = terms->GetItem(0);
  if (auto *inner = EntityAs<TExpression>(term))
    return SingleReferenceValue(inner, name);
  auto *reference = EntityAs<TReference>(term);
  if (!reference)
    return false;
  name = reference->GetName();
  return true;
}

// Null for a missing block or body, an empty body and a body with two or more statements alike.
TStatement *OnlyStatement(const TBlock *block) {
  if (!block)
    return nullptr;
  TCompoundStatement *body = block->GetBody();
  if (!body || EntityListCount(body->GetStatements()) != 1)
    return nullptr;
  return EntityAs<TStatement>(body->GetStatements()->GetItem(0));
}

} // namespace

bool TModuleLoader::IsSimpleGetterBody(const TBlock *block, std::string &name) {
  // Accepts a body that is just "return FSize" and gives FSize as the name. The name is meaningful
  // only when the result is true.
  auto *statement = EntityAs<TReturnStatement>(OnlyStatement(block));
  return statement && SingleReferenceValue(statement->GetValue(), name);
}

bool TModuleLoader::IsSimpleSetterBody(const TBlock *block, std::string &name) {
  // Two shapes pass: one assignment such as "FSize = Value", which gives FSize, and one call such
  // as "SetSize(Value)", which gives SetSize. In both the value must be a single reference.
  TStatement *statement = OnlyStatement(block);
  if (auto *assignment = EntityAs<TAssignment>(statement)) {
    TReference *target = assignment->GetTarget();
    std::string valueName;
    // A target with further parts behind it, as in "A.B", is not a plain field and is turned down.
    if (!target || target->GetNextIndex() != 0 || !SingleReferenceValue(assignment->GetValue(), valueName))
      return false;
    name = target->GetName();
    return true;
  }
  if (auto *call = EntityAs<TFunctionCall>(statement)) {
    TExpression *expression = call->GetExpression();
    if (!expression || EntityListCount(expression->GetTerms()) != 1)
      return false;
    auto *called = EntityAs<TReference>(expression->GetTerms()->GetItem(0));
    if (!called)
      return false;
    // The argument list is the part chained behind the routine's name and shows itself by the
    // symbol "(". A call without arguments, or with two of them, does not pass.
    TReference *arguments = called->GetNext();
    if (!arguments || !arguments->IsSymbolChar('(') || arguments->GetArgumentCount() != 1)
      return false;
    std::string valueName;
    if (!SingleReferenceValue(arguments->GetArgument(0), valueName))
      return false;
    name = called->GetName();
    return true;
  }
  return false;
}

// Does for the attributes "uk" and "ma" what HandleDirective does for the directives of those
// names, with the same splitting into words. Unlike there, an empty kind is ignored and does not
// replace the one already set.
void TModuleLoader::ApplyUnitAttributes(TUnit *unit) {
  TCodeEntityStrings *attributes = unit->GetAttributes();
  if (!attributes)
    return;
  bool present = false;
  const std::string kind = attributes->GetValue("uk", &present);
  if (present && !kind.empty())
    unit->SetUnitKindText(kind);
  const std::string mode = attributes->GetValue("ma", &present);
  if (present && !mode.empty())
    for (const std::string &word : ModeWords(mode))
      unit->SetModuleMode(word);
}

// With both "External" and "External=foo" among the attributes, only the one that names a module
// is kept. A bare one standing alone stays.
void TModuleLoader::DropBareExternal(TDeclaration *declaration) {
  TCodeEntityStrings *attributes = declaration->GetAttributes();
  bool bare = false;
  std::string valued;
  for (int32_t i = 0; attributes && i < attributes->GetCount(); ++i) {
    const std::string line = attributes->GetString(i);
    // The longer form must have something behind its nine characters "External=", so an empty
    // value does not count as naming a module.
    if (rtl::SameText(line, "External"))
      bare = true;
    else if (line.size() > 9 && rtl::SameText(line.substr(0, 9), "External="))
      valued = line;
  }
  // A declaration without attributes leaves here as well, since the loop then found nothing; below
  // this line the list is known to exist.
  if (!bare || valued.empty())
    return;
  // The lines to keep are gathered first and assigned as a whole, so their order stays and the
  // list is not changed while it is being walked.
  rtl::TStringList kept;
  for (int32_t i = 0; i < attributes->GetCount(); ++i)
    if (!rtl::SameText(attributes->GetString(i), "External"))
      kept.Add(attributes->GetString(i));
  attributes->Assign(kept);
}

// Look-ahead helpers.

bool TModuleLoader::IsUnitQualifiedName() {
  // A name before a dot counts as a unit only if the unit's uses list has it; in "Form.Caption"
  // the first part is otherwise an ordinary identifier. The list is searched in lower case.
  if (PeekKind(1) != TTokenKind::Identifier || !IsAhead(2, "."))
    return false;
  if (!FUnit || !FUnit->GetUsedUnits())
    return false;
  return FUnit->GetUsedUnits()->FindByName(rtl::LowerCase(PeekText(1))) != nullptr;
}

bool TModuleLoader::IsQualifiedIdentifierStart() {
  // After a unit's name a dot and a further identifier are required, so the third token decides;
  // without a unit the first one is enough.
  if (IsUnitQualifiedName())
    return PeekKind(3) == TTokenKind::Identifier;
  return PeekKind(1) == TTokenKind::Identifier;
}

bool TModuleLoader::IsDottedName() { return PeekKind(1) == TTokenKind::Identifier && IsAhead(2, "."); }
bool TModuleLoader::IsLabelPrefix() { return PeekKind(1) == TTokenKind::Identifier && IsAhead(2, ":"); }
bool TModuleLoader::IsVisibilityStart() { return IsNextOneOf({"public", "protected", "private", "published"}); }
bool TModuleLoader::IsIdentifierNext() { return PeekKind(1) == TTokenKind::Identifier; }
bool TModuleLoader::IsNumberNext() { return PeekKind(1) == TTokenKind::Number; }
bool TModuleLoader::IsStringNext() { return PeekKind(1) == TTokenKind::String; }
bool TModuleLoader::IsTryStart() { return IsNext("try"); }
bool TModuleLoader::IsIfStart() { return IsNext("if"); }
bool TModuleLoader::IsForStart() { return IsNext("for"); }
bool TModuleLoader::IsWithStart() { return IsNext("with"); }
bool TModuleLoader::IsOpenParenNext() { return IsNext("("); }
bool TModuleLoader::IsConditionalStart() { return IsNext("if") || IsCaseStart(); }

// Token access.

bool TModuleLoader::IsNext(std::string_view word) { return IsAhead(1, word); }

bool TModuleLoader::IsNextOperatorIn(std::span<const TOperatorCode> codes) {
  // All candidates are offered to the probe before any comparison, so that it collects the whole
  // set and not just those up to the first match.
  for (const TOperatorCode &entry : codes)
    Probe(entry.Text);
  std::string text;
  bool escaped = false;
  const TTokenKind kind = FParser->PeekToken(1, text, escaped);
  // A string literal or an escaped name may have the same text as an operator or a reserved word
  // but is never taken for one. IsNextOneOf and IsAhead keep the same rule.
  if (kind == TTokenKind::String || kind == TTokenKind::EndOfFile || kind == TTokenKind::None || escaped)
    return false;
  for (const TOperatorCode &entry : codes)
    if (rtl::SameText(text, entry.Text))
      return true;
  return false;
}

bool TModuleLoader::IsNextOneOf(std::initializer_list<std::string_view> words) {
  for (std::string_view word : words)
    Probe(word);
  std::string text;
  bool escaped = false;
  const TTokenKind kind = FParser->PeekToken(1, text, escaped);
  if (kind == TTokenKind::String || kind == TTokenKind::EndOfFile || kind == TTokenKind::None || escaped)
    return false;
  for (std::string_view word : words)
    if (rtl::SameText(text, word))
      return true;
  return false;
}

// Starts collecting the words that the parser would accept at one place of the source. The list
// stays the caller's and must live until collecting ends; null switches it off.
void TModuleLoader::SetExpectationProbe(int32_t line, int32_t column, std::vector<std::string> *expected) {
  FProbeLine = line;
  FProbeColumn = column;
  FProbeWords = expected;
}

// Called by the look-ahead and Expect helpers with each word they test. The word is recorded only
// while the next token stands exactly at the probed line and column.
void TModuleLoader::Probe(std::string_view word, bool expectation) {
  if (!FProbeWords || !FParser)
    return;
  std::string text;
  bool escaped = false;
  // The look ahead also makes sure that the next token has been read before TokenAt asks for it.
  if (FParser->PeekToken(1, text, escaped) == TTokenKind::None)
    return;
  const frontend::TToken *next = FParser->TokenAt(FParser->Current() + 1);
  if (!next || next->Position.Line != FProbeLine || next->Position.StartColumn != FProbeColumn)
    return;
  // Kept in a local because an expectation clears the member before the word is added. After a
  // word that the grammar demands, later tests at this place no longer tell what could stand
  // there, so collecting ends with it.
  std::vector<std::string> *words = FProbeWords;
  if (expectation)
    FProbeWords = nullptr;
  // Symbols such as ";" are not collected, although expecting one still ends the collecting above.
  // An empty word passes this test: it is how ExpectIdentifier records that a name fits here.
  if (!word.empty() && !std::isalpha(static_cast<unsigned char>(word[0])))
    return;
  for (const std::string &known : *words)
    if (rtl::SameText(known, word))
      return;
  words->emplace_back(word);
}

bool TModuleLoader::IsAhead(int offset, std::string_view word) {
  // Words tested further ahead say nothing about the probed place, which is that of the next
  // token.
  if (offset == 1)
    Probe(word);
  std::string text;
  bool escaped = false;
  const TTokenKind kind = FParser->PeekToken(offset, text, escaped);
  if (kind == TTokenKind::String || kind == TTokenKind::EndOfFile || kind == TTokenKind::None || escaped)
    return false;
  return rtl::SameText(text, word);
}

TTokenKind TModuleLoader::PeekKind(int offset) {
  std::string text;
  return FParser->PeekTokenKind(offset, text);
}

// Gives the text alone, so a string literal looks the same as a word. Check PeekKind too where
// that matters.
std::string TModuleLoader::PeekText(int offset) {
  std::string text;
  FParser->PeekTokenKind(offset, text);
  return text;
}

// Gives the offset of the token that closes the group opened first, or 0 when the source ends, the
// limit is passed or a stop symbol comes before it. No token is taken.
int TModuleLoader::GroupCloseAhead(int from, const TGroupScan &scan) {
  // Only symbols of one character count. One depth serves all kinds of brackets, so a "(" may be
  // closed by a "]".
  auto isOneOf = [](const std::string &text, std::string_view symbols) {
    return text.size() == 1 && symbols.find(text[0]) != std::string_view::npos;
  };
  int depth = 0;
  for (int at = from; at <= scan.Limit; ++at) {
    const TTokenKind kind = PeekKind(at);
    if (kind == TTokenKind::EndOfFile || kind == TTokenKind::None)
      return 0;
    if (kind != TTokenKind::Symbol)
      continue;
    const std::string text = PeekText(at);
    if (isOneOf(text, scan.Opens)) {
      ++depth;
    } else if (isOneOf(text, scan.Closes)) {
      // For the tokens ( a ( b ) ) with from at 1, the depth goes 1, 2, 1, 0 and the result is 6.
      if (--depth == 0)
        return at;
    } else if (isOneOf(text, scan.Stops) && (scan.StopsNested || depth == 1)) {
      // A stop symbol inside an inner group is passed over unless StopsNested is set.
      return 0;
    }
  }
  return 0;
}

// Skips what could not be parsed up to a token that the enclosing construct can go on with, and
// leaves that token in place. In "(a, b), c" the first comma lies inside a group and is passed
// over; the second one stops the skipping.
void TModuleLoader::PassOverNested(bool expression) {
  const bool pascal = FLanguage == LanguagePascal;
  const bool basic = FLanguage == LanguageBasic;
  auto opens = [&] {
    if (PeekKind(1) == TTokenKind::Symbol)
      return IsNextOneOf({"(", "[", "{"});
    // Pascal also nests by words: these open a group that "end" or "until" closes, so a ";" inside
    // a skipped block does not stop the skipping.
    return pascal && PeekKind(1) == TTokenKind::ReservedWord &&
           IsNextOneOf({"begin", "case", "try", "record", "asm", "repeat"});
  };
  auto closes = [&] {
    if (PeekKind(1) == TTokenKind::Symbol)
      return IsNextOneOf({")", "]", "}"});
    return pascal && PeekKind(1) == TTokenKind::ReservedWord && IsNextOneOf({"end", "until"});
  };
  // A closer, ";" or "," outside the groups passed over belongs to the
  // enclosing constructs, which take it themselves.
  int depth = 0;
  while (!AtEndOfSource()) {
    if (opens()) {
      ++depth;
    } else if (closes()) {
      // This closer was opened outside the skipped part and must be left for whoever opened it.
      if (depth == 0)
        return;
      --depth;
    } else if (depth == 0 && PeekKind(1) == TTokenKind::Symbol &&
               (IsNextOneOf({";", ","}) || (basic && IsNext(":")))) {
      return;
    } else if (depth == 0 && expression && (pascal || basic) &&
               PeekKind(1) == TTokenKind::ReservedWord &&
               IsNextOneOf({"then", "do", "of", "to", "downto", "else", "step"})) {
      // In an expression these words belong to the statement around it, such as the "then" of an
      // "if", so they end the skipping too.
      return;
    }
    SkipToken();
  }
}

bool TModuleLoader::AtEndOfSource() {
  const TTokenKind kind = PeekKind(1);
  return kind == TTokenKind::EndOfFile || kind == TTokenKind::None;
}

// Takes the token only if it matches; on false the parser has not moved.
bool TModuleLoader::Accept(std::string_view word) {
  if (!IsNext(word))
    return false;
  FParser->NextToken();
  return true;
}

void TModuleLoader::Expect(std::string_view word) {
  Probe(word, true);
  std::string text;
  // The last argument is the index of the last word in the list, 0 for a single word; ExpectOneOf
  // passes its size less one.
  FParser->ExpectText(text, {std::string(word)}, 0);
}

std::string TModuleLoader::ExpectOneOf(std::initializer_list<std::string_view> words) {
  // Counts down so that only the last word is marked as an expectation. Marking the first would
  // end the probe's collecting before the others were recorded.
  size_t left = words.size();
  for (std::string_view word : words)
    Probe(word, --left == 0);
  std::vector<std::string> texts(words.begin(), words.end());
  std::string text;
  FParser->ExpectText(text, texts, int(texts.size()) - 1);
  return text;
}

std::string TModuleLoader::ExpectIdentifier() {
  Probe({}, true);
  std::string text;
  FParser->ExpectKind(text, frontend::KindBit(TTokenKind::Identifier));
  return text;
}

std::string TModuleLoader::ExpectKind(frontend::TTokenKindSet kinds) {
  // The probe is told only when an identifier is among the kinds asked for; other kinds have no
  // word to record.
  if (frontend::KindInSet(TTokenKind::Identifier, kinds))
    Probe({}, true);
  std::string text;
  FParser->ExpectKind(text, kinds);
  return text;
}

// Takes the next token whatever it is. Error recovery loops rely on it, and without the limit one
// that does not test for the end could go round forever. Below a count of 49 overshooting the end
// is still tolerated.
void TModuleLoader::SkipToken() {
  // Running past the end counts towards the end-of-file limit, whose error
  // ends the load.
  if (AtEndOfSource() && FParser->EndOfFileCount() >= 49) {
    TSourcePosition at;
    FParser->GetPosition(at);
    FParser->HandleError(std::make_unique<frontend::TEndOfFileError>(
        FParser->GetEndOfFileMessage(), FParser->IsServerSide(), FParser->MainSourceName(), at));
    return;
  }
  FParser->NextToken();
}

TSourcePosition TModuleLoader::NextPosition() {
  if (!FParser)
    return {};
  // At the end, where no token may follow, the current one stands in, so diagnostics still get a
  // place.
  frontend::TToken *token = FParser->NextTokenOrCurrent();
  return token ? token->Position : TSourcePosition{};
}

TSourcePosition TModuleLoader::CurrentPosition() const {
  if (!FParser)
    return {};
  frontend::TToken *token = FParser->CurrentToken();
  return token ? token->Position : TSourcePosition{};
}

// Call it before the entity's first token is taken. The position also records whether the entity
// comes from generated text.
void TModuleLoader::PlaceAtNext(TCodeEntity *entity) {
  TSourcePosition at = NextPosition();
  at.Generated = IsImplicitMode() ? 1 : 0;
  entity->SetLocation(at);
}

// Call it after the entity's last token is taken, since the end comes from the current token.
void TModuleLoader::SetEnd(TCodeEntity *entity) {
  if (!FParser)
    return;
  // Done before the test for the end of the source, so a declaration there still gets its
  // description even though its end position is left unset.
  if (auto *declaration = EntityAs<TDeclaration>(entity))
    AttachDescription(declaration);
  frontend::TToken *token = FParser->CurrentToken();
  if (!token || token->Kind == TTokenKind::EndOfFile)
    return;
  entity->SetEndPosition(token->Position.PackedEnd());
}

// The documentation comment ending on the declaration's first line or the
// line before; else the outside documentation's entry for its qualified
// name. Only while the unit is loaded from source.
void TModuleLoader::AttachDescription(TDeclaration *declaration) {
  if (!FUnit || !FUnit->GetLoader())
    return;
  // SetEnd may run more than once for a declaration. The old description is detached before its
  // release, so the declaration does not keep a pointer to it.
  if (TDescription *old = declaration->GetDescription()) {
    declaration->SetDescription(nullptr);
    ReleaseEntity(old);
  }
  frontend::TComment *comment = FParser->FindDocComment(declaration->GetSourcePosition().Line);
  if (!comment && FProgramme) {
    frontend::TExternalComments *docs =
        FProgramme->IsServerSide() ? frontend::GetServerDocs() : frontend::GetBrowserDocs();
    // With no entries loaded the qualified name need not be built for each declaration.
    if (docs->EntryCount() > 0)
      comment = docs->Find(declaration->GetQualifiedName());
  }
  if (!comment)
    return;
  auto *description = new TDescription(declaration, declaration->IsImplicit(), declaration->IsPublic());
  description->GetText()->Assign(comment->Lines);
  description->SetRange(TSourcePosition::Pack(comment->StartLine, comment->StartColumn),
                        TSourcePosition::Pack(comment->EndLine, comment->EndColumn));
  description->SetKind(uint16_t(comment->Kind));
  declaration->SetDescription(description);
}

// A text that is not in the table gives Plus without any report, so test the token with
// IsNextOperatorIn over the same table first.
uint8_t TModuleLoader::OperatorCodeOf(std::span<const TOperatorCode> codes, const std::string &text) {
  for (const TOperatorCode &entry : codes)
    if (rtl::SameText(text, entry.Text))
      return entry.Code;
  return TOperator::Plus;
}

TReference *TModuleLoader::SingleReference(TExpression *expression, TExpression *&holder, bool &dereference) {
  // Goes down through expressions of one term, such as nested parentheses, to the reference
  // inside. The holder becomes the innermost expression around it. The dereference flag is only
  // ever set, so the caller must start it at false, and it may be set even when the result is
  // null.
  while (expression && expression->GetTermCount() == 1) {
    if (expression->GetUnaryOperator() == TExpression::UnaryDereference)
      dereference = true;
    TCodeEntity *term = expression->GetTerm(0);
    if (auto *reference = EntityAs<TReference>(term)) {
      holder = expression;
      return reference;
    }
    expression = EntityAs<TExpression>(term);
  }
  return nullptr;
}

TExpression *TModuleLoader::WrapTerm(TCodeEntity *parent, TCodeEntity *term) {
  auto *expression = new TExpression(parent, IsImplicitMode(), IsPublicContext(parent));
  // The expression covers exactly the term, so positions in diagnostics stay the same after
  // wrapping.
  expression->SetRange(term->GetStartPosition(), term->GetEndPosition());
  term->SetParent(expression);
  expression->GetTerms()->Add(term);
  return expression;
}

void TModuleLoader::CheckChainedComparison(TExpression *expression, const char *message) {
  // Only the expression's direct terms are looked at. "(x > 0) And (y > 0)" counts none, because
  // each comparison lies in an expression of its own, while "a < b < c" counts two and is warned
  // about.
  int comparisons = 0;
  for (int32_t i = 0; i < expression->GetTermCount(); ++i)
    if (auto *op = EntityAs<TOperator>(expression->GetTerm(i)); op && op->IsRelational())
      ++comparisons;
  if (comparisons < 2 || !Programme())
    return;
  TSourcePosition at = expression->GetSourcePosition();
  // A position has one line only, so it is stretched to the expression's end just when that lies
  // on the same line; otherwise its own end column stays.
  at.EndColumn = expression->GetEndLine() == at.Line ? expression->GetEndColumn() : at.EndColumn;
  model::ReportWarning(std::make_unique<TCompilerWarning>(message, Programme()->IsServerSide() ? TargetServer : TargetBrowser,
                                                          Unit()->GetName(), at));
}

} // namespace bravel::compiler::loaders
