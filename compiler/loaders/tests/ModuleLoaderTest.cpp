// The loader base: directives, standalone loads, overload groups,
// loop-control statements, trivial accessors, replication.
#include "LoaderFixture.h"

#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/StatementEntities.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace bravel::compiler::loaders::test {

namespace {

// The rest of a minimal unit after its heading. A test puts its own directives and heading in
// front, so whatever is reported comes from that text and not from the declarations.
const char *const EmptyUnitTail = "interface\nimplementation\nend.\n";

// Takes its server, browser, project and error sink from the fixture. The tests either load a text
// through LoadText or call the loader's helpers directly on entities they build by hand.
class ModuleLoaderTest : public LoaderFixture {};

} // namespace

// Runs each directive in front of an otherwise empty unit, so a reported position is the
// directive's own: 1,1. Messages holds the complete expected list, so an empty one means that the
// directive must pass silently. Mode is 1 where no MA directive is given and 0 for both forms that
// end in DYNAMIC.
TEST_F(ModuleLoaderTest, Directives) {
  struct TCase {
    const char *Name;
    const char *Directives;
    std::vector<std::string> Messages;
    uint8_t Mode;
  };
  const TCase cases[] = {
      {"Unknown percent directive", "{%XYZ on}\n", {"1,1: Compiler directive \"%XYZ\" not recognised."}, 1},
      {"Unknown dollar directive is silent", "{$HINTS OFF}\n", {}, 1},
      {"Resources are ignored", "{$R *.res}{%R x}\n", {}, 1},
      {"Include switch is no include", "{$I+}{$I-}\n", {}, 1},
      {"Module mode, the last word wins", "{$MA STATIC, DYNAMIC}\n", {}, 0},
      {"Module mode, percent form", "{%MA 'DYNAMIC'}\n", {}, 0},
      {"Missing include: one error, the unit goes on", "{$I missing.inc}\n",
       {"1,1: Include file not found: \"missing.inc\""}, 1},
  };
  int number = 0;
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    // The sink gathers errors across loads, so without this a message from one case would show up
    // in the next comparison.
    FSink.Errors.clear();
    // Gives every case a unit name of its own, D1 to D7, since they are all loaded within one test
    // and one fixture.
    const std::string name = "D" + std::to_string(++number);
    // The brackets matter to C++: they build a std::string first, so that the const char pointer
    // on the left has a string to be added to. Two bare pointers could not be added.
    TUnit *unit = LoadText(name, test.Directives + ("unit " + name + ";\n") + EmptyUnitTail);
    EXPECT_EQ(Messages(), test.Messages);
    EXPECT_EQ(unit->GetModuleMode(), test.Mode);
    // Both section flags must be set, also after the missing include, which shows that a
    // directive's error does not stop the reading of the unit.
    EXPECT_EQ(unit->GetLoadState(), lsInterfaceRead | lsImplementationRead);
  }
}

// A unit reaches its conditional code through the project's defines and
// target processor, as it does through the platform and compiler.
TEST_F(ModuleLoaderTest, ProjectDefinesAndProcessorAreDefined) {
  // Works by contradiction: each #bad is text the parser would report, and it sits in a branch
  // that is skipped when the symbol has the expected state. An empty message list therefore proves
  // that FEATURE_B, aarch64 and Linux are defined and x86_64 is not.
  const std::string source = "unit Target;\ninterface\n"
                             "{$IFNDEF FEATURE_B} #bad {$ENDIF}\n"
                             "{$IFNDEF aarch64} #bad {$ENDIF}\n"
                             "{$IFNDEF Linux} #bad {$ENDIF}\n"
                             "{$IFDEF x86_64} #bad {$ENDIF}\n"
                             "implementation\nend.\n";
  // FEATURE_B is the second name, after a comma and a space, so the test also covers the splitting
  // of the list and the blank in front of the name.
  FProject.Options = {{"CompilerDefines", "FEATURE_A, FEATURE_B"}, {"TargetProcessor", "aarch64"}};
  LoadText("Target", source);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  FSink.Errors.clear();
  FProject.Options.clear();
  // With the options gone FEATURE_B is no longer defined, so the first #bad becomes live text. The
  // check asks for some message, not for a particular one or a number of them.
  LoadText("Target2", source);
  EXPECT_FALSE(Messages().empty());
}

// The loader names a unit without its folder; its includes still come from
// the unit file's own folder and the project's folders, never from the
// process's working folder, and an error inside an include file is that
// file's.
TEST_F(ModuleLoaderTest, IncludesComeFromTheUnitsFoldersAndNameTheirOwnErrors) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folders. The
  // removal that follows clears what an earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("bravel-loader-include-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "project" / "sub");
  // Three levels deep on purpose: from work/a/b the path ../../../secret.inc leads to
  // root/secret.inc, a file that exists. A loader that resolved includes against the working
  // folder would find it and the expected refusal would be missing.
  fs::create_directories(root / "work" / "a" / "b");
  auto write = [](const fs::path &path, const std::string &text) { std::ofstream(path) << text; };
  write(root / "secret.inc", "secret text\n");
  // The empty first line and the two blanks put the open string at 2,3 of the include file, a
  // position that can be told from the directive's own, 2,1 in Inc.pas.
  write(root / "project" / "sub" / "part.inc", "\n  'open\n");
  write(root / "project" / "Inc.pas", "unit Inc;\n{$I sub/part.inc}\n{$I ../../../secret.inc}\n"
                                      "{$I ../../../../../../../../etc/os-release}\ninterface\nimplementation\nend.\n");
  // The working folder belongs to the whole process, so it is kept here and put back right after
  // the load, before any check can leave the test.
  const fs::path workingFolder = fs::current_path();
  fs::current_path(root / "work" / "a" / "b");
  // A project over real folders, needed because the unit must come from a file that has a folder
  // of its own. The server is pointed back at FProject after the load, as this object lives no
  // longer than the test body.
  TFolderProject project((root / "project").string(), "Demo");
  FServer->SetProject(&project);
  TUnit *unit = FServer->CreateUnit("Inc");
  TProgrammeLoader(FServer, nullptr).ParseUnit(unit);
  FServer->SetProject(&FProject);
  fs::current_path(workingFolder);
  const std::string refused = "Include file refused, it lies outside the project and search folders: ";
  EXPECT_EQ(Messages(), (std::vector<std::string>{"2,3: Unterminated string",
                                                  "2,3: Expected \"implementation\" but found \"open\"",
                                                  "3,1: " + refused + "\"../../../secret.inc\"",
                                                  "4,1: " + refused + "\"../../../../../../../../etc/os-release\""}));
  // An assertion and not an expectation, because the lines below index into the list.
  ASSERT_EQ(FSink.Errors.size(), 4u);
  const std::string included = (root / "project" / "sub" / "part.inc").string();
  // Both errors say 2,3, which would also be a place in Inc.pas. The source name is what tells
  // them apart: the include file goes by its full path, the unit by its bare name, compared below
  // without regard to case.
  EXPECT_EQ(FSink.Errors[0]->Location().Source.Name, included);
  EXPECT_EQ(FSink.Errors[1]->Location().Source.Name, included);
  EXPECT_TRUE(rtl::SameText(FSink.Errors[2]->Location().Source.Name, "Inc"));
  fs::remove_all(root);
}

// A documentation comment on a declaration's line or the line before
// becomes its description; one further up, or an ordinary comment, does not.
TEST_F(ModuleLoaderTest, DocumentationCommentsAreAttachedToTheirDeclarations) {
  TUnit *unit = LoadText("Documented", "unit Documented;\ninterface\n"
                                       "(** Adds two numbers.\n"
                                       "    @param A the first\n"
                                       "    @return the sum *)\n"
                                       "function Add(A, B: Integer): Integer;\n"
                                       "const\n"
                                       "  Limit = 10; (** The largest count. *)\n"
                                       "  { an ordinary comment }\n"
                                       "  Plain = 1;\n"
                                       "(** Too far up. *)\n\n"
                                       "  Far = 2;\n"
                                       "implementation\n"
                                       "function Add(A, B: Integer): Integer;\nbegin\n  Result := A + B;\nend;\n"
                                       "end.\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  TBlock *block = unit->GetBlock();
  auto *add = EntityAs<TFunctionHeader>(block->GetFunctionDeclarations()->FindByName("Add"));
  ASSERT_NE(add, nullptr);
  TDescription *description = add->GetDescription();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetKind(), TDescription::KindSource);
  // Cleaning drops the comment marks and the indentation of the following lines and joins the
  // lines with CR LF. The blank before the closing mark stays, hence the space at the end.
  EXPECT_EQ(description->GetCleanText(), "Adds two numbers.\r\n@param A the first\r\n@return the sum ");
  std::vector<std::string> tags;
  // Returns the text in front of the first tag and fills the list with name=value entries. For
  // param the first word moves into the name, so "@param A the first" becomes "param.A=the first".
  // The values are trimmed: "the sum " loses its last blank.
  EXPECT_EQ(description->ExtractTags("@[a-z_A-Z][a-z_A-Z0-9]*", tags), "Adds two numbers.\r\n");
  EXPECT_EQ(tags, (std::vector<std::string>{"param.A=the first", "return=the sum"}));
  auto constant = [&](const char *name) { return EntityAs<TConstant>(block->GetConstants()->FindByName(name)); };
  ASSERT_NE(constant("Limit")->GetDescription(), nullptr);
  EXPECT_EQ(constant("Limit")->GetDescription()->GetCleanText(), "The largest count. ");
  EXPECT_EQ(constant("Plain")->GetDescription(), nullptr);
  EXPECT_EQ(constant("Far")->GetDescription(), nullptr);
}

TEST_F(ModuleLoaderTest, UnitKindDirectiveAndAttributes) {
  // The capital in Interface and the doubled blanks check that neither case nor spacing matters
  // when the kind and the interface name are taken apart.
  TUnit *byDirective = LoadText("K1", "{$UK Interface  ImplUnit }\nunit K1;\ninterface\nimplementation\nend.\n");
  EXPECT_TRUE(byDirective->IsInterfaceUnit());
  EXPECT_EQ(byDirective->GetInterfaceName(), "ImplUnit");
  // The same settings given as strings in brackets after the unit's name. One has no blanks around
  // its equals sign and the other has, and both must be understood; the dynamic module mode reads
  // back as 0.
  TUnit *byAttribute = LoadText("K2", "unit K2 ['uk=interface Other', 'ma = dynamic'];\ninterface\nimplementation\nend.\n");
  EXPECT_TRUE(byAttribute->IsInterfaceUnit());
  EXPECT_EQ(byAttribute->GetInterfaceName(), "Other");
  EXPECT_EQ(byAttribute->GetModuleMode(), 0);
  EXPECT_TRUE(FSink.Errors.empty());
}

TEST_F(ModuleLoaderTest, StandaloneLoadReportsNothing) {
  // Built without a parent and loaded with no programme, so no owner releases it and the test has
  // to do so at the end.
  auto *unit = new TUnit(nullptr, TUnitItemKind::Module, "", true, TUnitLanguage::Pascal, "Loose");
  TPascalLoader loader(nullptr, unit);
  // Broken in every section: an unknown directive, a uses clause and a constant without names, an
  // unfinished routine and a missing final dot. The loader has to get through all of it without a
  // programme behind it, and the sink must stay empty.
  loader.LoadFromText(unit, "unit Other; {%BAD} interface uses ; const = ; implementation procedure ( end");
  EXPECT_TRUE(FSink.Errors.empty());
  EXPECT_EQ(unit->GetLoader(), nullptr);
  ReleaseEntity(unit);
}

// A text with nothing but comments counts as loaded without errors, yet neither section flag is
// set. Code that needs the declarations must therefore look at the load state and not at the error
// flag alone.
TEST_F(ModuleLoaderTest, CommentsOnlySourceParsesNothing) {
  TUnit *unit = LoadText("Quiet", "{ nothing here }\n  // at all\n");
  EXPECT_TRUE(FSink.Errors.empty());
  EXPECT_EQ(unit->GetLoadState(), 0);
  EXPECT_EQ(unit->GetLoadedWithoutErrors(), 1);
}

TEST_F(ModuleLoaderTest, SecondLoadOfTheSameUnitAddsNothing) {
  TUnit *unit = LoadText("Twice", "unit Twice;\ninterface\nuses Foo;\nimplementation\nend.\n");
  // Compared with the count after the first load and not with a fixed 1, because the list also
  // holds the system units that units use without naming them.
  const int32_t uses = EntityListCount(unit->GetUsedUnits());
  TPascalLoader again(FServer, unit);
  again.Load(unit);
  EXPECT_EQ(EntityListCount(unit->GetUsedUnits()), uses);
}

TEST_F(ModuleLoaderTest, OldWebServiceImportOnTheBrowserSide) {
  // Loaded for the browser side, with an initialization that holds the one call SRLZRegister and a
  // tail written with CR LF. The message gives the unit's name in lower case, ws for Ws.
  LoadText("Ws", "unit Ws;\ninterface\nimplementation\ninitialization\n  SRLZRegister;\r\nEnd.\r\n\r\n", FBrowser);
  ASSERT_FALSE(FSink.Errors.empty());
  EXPECT_EQ(FSink.Errors[0]->Message(), "ws is an old webservice import unit and needs to be regenerated. Use Web "
                                         "Services command to recreate this module.");
}

TEST_F(ModuleLoaderTest, OverloadGroups) {
  TUnit *unit = FServer->CreateUnit("Groups");
  TPascalLoader loader(FServer, unit);
  TNamedEntityList *list = unit->GetBlock()->GetFunctions();
  // Makes a header with a name and, if asked, the overload directive, but adds it to no list.
  // Joining the list or a group is left to AddFunctionHeader, the method under test.
  auto header = [&](const char *name, bool overload) {
    auto *made = new TFunctionHeader(unit->GetBlock());
    made->SetName(name);
    if (overload)
      made->SetDirectives(fdOverload);
    return made;
  };
  // Strict: both must say "overload".
  TFunctionHeader *first = header("P", false);
  // The result tells whether the header became a new entry of the list: true for the first P,
  // false for a later header of the same name, whether that one is refused with a message or
  // joined to the group.
  EXPECT_TRUE(loader.AddFunctionHeader(list, first, true));
  EXPECT_FALSE(loader.AddFunctionHeader(list, header("P", true), true));
  ASSERT_EQ(FSink.Errors.size(), 1u);
  EXPECT_EQ(FSink.Errors[0]->Message(), "Overloaded procedure \"P\" must be marked with the \"overload\" directive");
  EXPECT_EQ(EntityListCount(first->GetOverloads()), 0);
  // Lenient: joined, and both marked.
  TFunctionHeader *second = header("P", false);
  EXPECT_FALSE(loader.AddFunctionHeader(list, second, false));
  // The group hangs on the first header and does not count that header itself, so two joined
  // procedures give 1 here, and the list still has a single entry for the name.
  EXPECT_EQ(EntityListCount(first->GetOverloads()), 1);
  EXPECT_TRUE(first->GetDirectives() & fdOverload);
  EXPECT_TRUE(second->GetDirectives() & fdOverload);
  EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(ModuleLoaderTest, LoopControlOutsideALoopIsReportedAndStillBuilt) {
  TUnit *unit = FServer->CreateUnit("Loops");
  TPascalLoader loader(FServer, unit);
  auto parser = std::make_unique<frontend::TSimpleCodeParser>(FServer, LanguagePascal);
  parser->SetSourceText("Loops", "break continue");
  // The parser gets its text first and is then moved into the loader, so the test must not use it
  // afterwards. EndLoad below closes what this call opens.
  ASSERT_TRUE(loader.BeginLoad(std::move(parser), nullptr));
  auto *body = new TCompoundStatement(unit->GetBlock());
  // Builds the statement at the current word and moves past it, so the second call meets
  // "continue". The message text and the entity kind are both supplied by the caller.
  TStatement *breakStatement = loader.NewLoopControlStatement(body, "Break outside of loop", TEntityKind::BreakStatement);
  // Suppression hides the message and nothing else: the second statement has to be built just like
  // the first, while the final list holds the Break message alone.
  loader.BeginSuppressErrors();
  TStatement *continueStatement =
      loader.NewLoopControlStatement(body, "Continue outside of loop", TEntityKind::ContinueStatement);
  loader.EndSuppressErrors();
  loader.EndLoad();
  EXPECT_TRUE(breakStatement->Is<TBreakStatement>());
  EXPECT_TRUE(continueStatement->Is<TContinueStatement>());
  // Columns in entities count from 0 and those in messages from 1: "continue" starts after the
  // five letters of "break" and a blank, at 6, whereas "break" is reported at 1,1.
  EXPECT_EQ(continueStatement->GetStartColumn(), 6);
  EXPECT_EQ(Messages(), std::vector<std::string>{"1,1: Break outside of loop"});
}

TEST_F(ModuleLoaderTest, TrivialAccessors) {
  TUnit *unit = FServer->CreateUnit("Access");
  auto reference = [](TCodeEntity *parent, const char *name) {
    auto *made = new TReference(parent);
    made->SetName(name);
    return made;
  };
  // Wraps one statement in a block with a compound body, the form both checks take. The callback
  // gets the body as parent, so the statement is built under the entity that will hold it.
  auto block = [&](auto makeStatement) {
    auto *made = new TBlock(unit->GetBlock());
    auto *body = new TCompoundStatement(made);
    made->SetBody(body);
    body->GetStatements()->Add(makeStatement(body));
    return made;
  };
  std::string name;
  // A getter in its simplest form: a return whose value has one term, a plain reference. The name
  // of that reference comes back through the second argument.
  TBlock *getter = block([&](TCodeEntity *parent) {
    auto *statement = new TReturnStatement(parent);
    auto *value = new TExpression(statement);
    value->GetTerms()->Add(reference(value, "FCount"));
    statement->SetValue(value);
    return statement;
  });
  EXPECT_TRUE(TModuleLoader::IsSimpleGetterBody(getter, name));
  EXPECT_EQ(name, "FCount");
  EXPECT_FALSE(TModuleLoader::IsSimpleSetterBody(getter, name));

  // The first accepted form of a setter, the assignment FCount := Value. The reported name is that
  // of the target, not of the value.
  TBlock *setter = block([&](TCodeEntity *parent) {
    auto *statement = new TAssignment(parent);
    statement->SetTarget(reference(statement, "FCount"));
    auto *value = new TExpression(statement);
    value->GetTerms()->Add(reference(value, "Value"));
    statement->SetValue(value);
    return statement;
  });
  EXPECT_TRUE(TModuleLoader::IsSimpleSetterBody(setter, name));
  EXPECT_EQ(name, "FCount");

  // The second accepted form, the call SetCount(Value). A call is a chain of two references, the
  // routine's name followed by one named "(" that owns the arguments, and the links have to be set
  // in both directions. The name returned is the routine's.
  TBlock *call = block([&](TCodeEntity *parent) {
    auto *statement = new TFunctionCall(parent);
    auto *expression = new TExpression(statement);
    TReference *called = reference(expression, "SetCount");
    TReference *arguments = reference(expression, "(");
    called->SetNext(arguments);
    arguments->SetPrevious(called);
    auto *argument = new TExpression(arguments);
    argument->GetTerms()->Add(reference(argument, "Value"));
    arguments->EnsureArguments()->Add(argument);
    expression->GetTerms()->Add(called);
    statement->SetExpression(expression);
    return statement;
  });
  EXPECT_TRUE(TModuleLoader::IsSimpleSetterBody(call, name));
  EXPECT_EQ(name, "SetCount");

  // Stands for a getter that returns two operands joined by an operator. Three terms in the value
  // are enough to make it no longer simple, although each operand alone would pass.
  TBlock *twoTerms = block([&](TCodeEntity *parent) {
    auto *statement = new TReturnStatement(parent);
    auto *value = new TExpression(statement);
    value->GetTerms()->Add(reference(value, "A"));
    value->GetTerms()->Add(new TOperator(value));
    value->GetTerms()->Add(reference(value, "B"));
    statement->SetValue(value);
    return statement;
  });
  EXPECT_FALSE(TModuleLoader::IsSimpleGetterBody(twoTerms, name));
}

// Gives the header one parameter with a type and a default value, so that the copy has several
// levels to follow. Names must be equal and the pointers to the header, the parameter and its type
// different; the parent alone is shared, since the copy belongs to the same place.
TEST_F(ModuleLoaderTest, ReplicatedHeaderIsADeepCopy) {
  TUnit *unit = FServer->CreateUnit("Copies");
  auto *header = new TFunctionHeader(unit->GetBlock());
  header->SetName("Scale");
  header->SetDirectives(fdOverload | fdVirtual);
  auto *parameter = new TFunctionParameter(header);
  parameter->SetName("Value");
  auto *type = new TReference(parameter);
  type->SetName("Integer");
  parameter->SetTypeReference(type);
  auto *value = new TExpression(parameter);
  auto *one = new TReference(value);
  one->SetName("1");
  value->GetTerms()->Add(one);
  parameter->SetDefaultValue(value);
  header->GetParametersField()->Add(parameter);
  // Attaches a body to the header, which the first pass below must find on the copy and the second
  // must not. The pointer itself is not needed.
  TFunctionBody *body = header->CreateBody();
  (void)body;

  for (bool withoutBody : {false, true}) {
    SCOPED_TRACE(withoutBody);
    auto *copy = EntityAs<TFunctionHeader>(ReplicateFunction(header, withoutBody));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, header);
    EXPECT_EQ(copy->GetName(), "Scale");
    EXPECT_EQ(copy->GetParent(), header->GetParent());
    EXPECT_EQ(copy->GetDirectivesField(), fdOverload | fdVirtual);
    EXPECT_EQ(copy->HasBody(), !withoutBody);
    ASSERT_EQ(EntityListCount(copy->GetParametersField()), 1);
    auto *copied = copy->GetParametersField()->Item<TFunctionParameter>(0);
    EXPECT_NE(copied, parameter);
    EXPECT_EQ(copied->GetName(), "Value");
    ASSERT_NE(copied->GetTypeReference(), nullptr);
    EXPECT_NE(copied->GetTypeReference(), type);
    EXPECT_EQ(copied->GetTypeReference()->GetName(), "Integer");
    ASSERT_NE(copied->GetDefaultValue(), nullptr);
    EXPECT_EQ(copied->GetDefaultValue()->GetTermCount(), 1);
  }
  // An entity that is no function header gives a null pointer, so callers have to check the
  // result.
  EXPECT_EQ(ReplicateFunction(new TCompoundStatement(unit->GetBlock()), false), nullptr);
}

} // namespace bravel::compiler::loaders::test

namespace bravel::compiler::loaders::test {

namespace {

// Writes a little Pascal at some of the injection points, and notes where
// the unit's loader stood when it was asked.
class TRecordingGenerator : public TInlineCodeGenerator {
public:
  explicit TRecordingGenerator(TUnit *unit) : FUnit(unit) {}
  bool HasInlineCode() override { return true; }
  std::string Generate(int phase, TCodeEntity *) override {
    Phases.push_back(phase);
    // Read through the unit, at the moment of the call, because the position is gone once the load
    // has ended.
    Lines.push_back(FUnit->GetParserLocation().Line);
    switch (phase) {
    case ipAfterInterfaceUses:
      return "uses Extra;";
    case ipAfterInterfaceDeclarations:
      return "procedure Injected;";
    case ipImplementationStart:
      return "var Hidden: Integer;";
    case ipBeforeInitialization:
      return "Started;";
    // The other phases are recorded like the rest but add no text, so the test still sees every
    // call.
    default:
      return {};
    }
  }
  // Static because the factory hands each generator over in a unique_ptr, so the test holds no
  // generator to ask after the load. The lists are shared by all generators, and a test that reads
  // them has to clear them first.
  static inline std::vector<int> Phases;
  static inline std::vector<int> Lines;

private:
  TUnit *FUnit;
};

// Makes a recording generator for each unit loaded while it is registered.
struct TRecordingFactory : TInlineGeneratorFactory {
  std::unique_ptr<TInlineCodeGenerator> MakeGenerator(TProgramme *, TUnit *unit) override {
    return std::make_unique<TRecordingGenerator>(unit);
  }
};

} // namespace

TEST_F(ModuleLoaderTest, GeneratedCodeIsParsedIntoTheUnitAtItsPhases) {
  const foundation::TStartupStep locations = ParserLocationsStep();
  // The step has to be in place while the unit loads, as the generator asks for parser locations
  // then, and it is taken out again in the last line of the test.
  locations.Install();
  TRecordingGenerator::Phases.clear();
  TRecordingGenerator::Lines.clear();
  TRecordingFactory factory;
  TUnit *unit = nullptr;
  {
    // The registration ends with these braces. The factory is declared outside them because it
    // must outlive its registration, and so is the unit pointer, which the checks use.
    foundation::TScopedService<TInlineGeneratorFactory> registered(factory);
    unit = LoadText("Host", "unit Host;\ninterface\nuses Own;\nprocedure Mine;\nimplementation\n"
                            "procedure Mine;\nbegin\nend;\nend.\n");
  }
  // The streamed message is evaluated on failure only, so front() is not reached when the list is
  // empty.
  EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
  // This is the order in which the loader asks, which differs from the numeric order of the
  // phases. Each phase comes once.
  EXPECT_EQ(TRecordingGenerator::Phases, (std::vector<int>{4, 0, 5, 1, 2, 3}));
  // Asked for the interface uses after the clause on line 3 (0-based 2).
  EXPECT_EQ(TRecordingGenerator::Lines.front(), 2);

  // Generated code leaves the same entities as written code, with one difference: they are marked
  // implicit. Extra is also public, because its clause was injected into the interface, while Own,
  // which the unit names itself, must not be implicit.
  auto *extra = EntityAs<TUsedUnitReference>(unit->GetUsedUnits()->FindByName("extra"));
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->IsImplicit());
  EXPECT_TRUE(extra->IsPublic());
  auto *own = EntityAs<TUsedUnitReference>(unit->GetUsedUnits()->FindByName("own"));
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->IsImplicit());

  // Injected is declared in the interface and has no body anywhere, yet the load reported nothing.
  // Hidden, added at the start of the implementation, is implicit too but not public.
  auto *injected = EntityAs<TFunctionHeader>(unit->GetBlock()->GetFunctionDeclarations()->FindByName("Injected"));
  ASSERT_NE(injected, nullptr);
  EXPECT_TRUE(injected->IsImplicit());
  EXPECT_TRUE(injected->IsPublic());
  auto *hidden = EntityAs<TVariable>(unit->GetBlock()->GetVariables()->FindByName("Hidden"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->IsImplicit());
  EXPECT_FALSE(hidden->IsPublic());
  // Host has no initialization section of its own. The one found here was made for the injected
  // "Started;" and holds that single statement, and no finalization comes with it.
  ASSERT_NE(unit->GetInitialization(), nullptr);
  EXPECT_EQ(EntityListCount(unit->GetInitialization()->GetStatements()), 1);
  EXPECT_EQ(unit->GetFinalization(), nullptr);
  // The loader's link is gone once the load ends.
  EXPECT_EQ(unit->GetParserLocation().Line, 0);
  EXPECT_EQ(unit->GetLoader(), nullptr);
  locations.Uninstall();
}

// A unit the generated code uses (a placed widget's, which the interface
// needs) named again by the unit's own implementation uses is used once;
// the unit's other units stay where it names them.
TEST_F(ModuleLoaderTest, AUnitTheGeneratedCodeUsesMayBeNamedAgainInTheImplementation) {
  TRecordingFactory factory;
  TUnit *unit = nullptr;
  {
    foundation::TScopedService<TInlineGeneratorFactory> registered(factory);
    // The generator adds Extra right after the interface's uses clause, so the implementation's
    // clause meets a unit that is already used. Other stands in front of it there to show that the
    // rest of the clause is still read.
    unit = LoadText("Host", "unit Host;\ninterface\nuses Own;\nimplementation\nuses Other, Extra;\nend.\n");
  }
  EXPECT_TRUE(FSink.Errors.empty()) << Messages().front();
  std::vector<std::pair<std::string, bool>> used;
  for (int32_t i = 0; i < EntityListCount(unit->GetUsedUnits()); ++i) {
    const auto *entry = EntityAs<TUsedUnitReference>(unit->GetUsedUnits()->GetItem(i));
    used.emplace_back(entry->GetUnitName(), entry->IsPublic());
  }
  // After the system units every unit uses.
  const auto own = std::find(used.begin(), used.end(), std::pair<std::string, bool>{"own", true});
  // Comparing from "own" onwards checks the order, the visibility and the absence of a second
  // "extra" at once. If "own" were not found the range would be empty and the comparison would
  // fail.
  EXPECT_EQ(std::vector(own, used.end()),
            (std::vector<std::pair<std::string, bool>>{{"own", true}, {"extra", true}, {"other", false}}));
}

} // namespace bravel::compiler::loaders::test
