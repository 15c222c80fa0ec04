// Tests of the C# and Java loader: programs written once in Pascal and once
// in C# or Java load to the same entities, and what the corpus dumps do not
// show (the loader of each language code, the lexical contract the loader
// relies on, flags and directive bits, the chained-comparison warning, a
// standalone parse, recovery and hostile nesting).
#include "LoaderFixture.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/CSharpJavaLoader.h"
#include "compiler/loaders/Messages.h"

#include <filesystem>
#include <sstream>

namespace bravel::compiler::loaders::test {
namespace {

namespace fs = std::filesystem;

// CurlyPascalTwins is built from this constant. Constants of one source file are initialized in
// the order they are written, so this one must stay first.
const fs::path CurlyDataFolder = fs::path(BRAVEL_SOURCE_DIR) / "compiler/loaders/tests/data";
// The C# and the Java pairs are the same programs, so they share their
// Pascal twins.
const fs::path CurlyPascalTwins = CurlyDataFolder / "pairs" / "pascal";

// One unit's source in one dialect, for the cases every dialect must read
// alike.
struct TDialectSource {
  // The name is written a second time inside Text, as its unit, namespace or package, so the two
  // must be changed together.
  TUnitLanguage Language;
  std::string Name;
  std::string Text;
};

TEST(TCSharpAndJavaLoader, PairsOfPascalAndCSharpLoadToTheSameEntities) {
  // The C# and Java runs differ only in the folder and in the extension passed last; the Pascal
  // folder is the same in both.
  ExpectPairsLoadAlike(CurlyDataFolder / "csharp" / "pairs" / "csharp", CurlyPascalTwins, ".cs");
}

TEST(TCSharpAndJavaLoader, PairsOfPascalAndJavaLoadToTheSameEntities) {
  ExpectPairsLoadAlike(CurlyDataFolder / "java" / "pairs" / "java", CurlyPascalTwins, ".java");
}

class CSharpJavaLoaderTest : public LoaderFixture {
protected:
  // Takes the language as an argument, unlike the Basic fixture, because one test often loads the
  // same program in several dialects, Pascal and Basic among them.
  TUnit *Load(TUnitLanguage language, const std::string &name, const std::string &text,
              TProgramme *programme = nullptr) {
    return LoadAs(language, name, text, programme);
  }
  // Looks up a class of the unit and then one of its methods. An unknown class gives null, as does
  // a name that is not a method, so a test that goes on to use the result several times asserts on
  // it first.
  static TFunctionHeader *Method(TUnit *unit, const char *className, const char *name) {
    auto *declaration = EntityAs<TClassDeclaration>(unit->GetBlock()->GetTypes()->FindByName(className));
    return declaration ? EntityAs<TFunctionHeader>(declaration->GetMethods()->FindByName(name)) : nullptr;
  }

  // Each pair of Pascal and C#/Java texts loads to the same entities in C#
  // and in Java.
  void ExpectAsPascal(const std::vector<TTwinTexts> &cases, bool inRoutine) {
    // Each Pascal text is compared with two loads of the same curly text, one by each dialect. A
    // case may therefore use only what both read alike; a constant, for example, is declared with
    // const in C# and with final in Java.
    ExpectTwinsLoadAlike(
        cases, inRoutine,
        {[&](const std::string &number, const char *text) {
           // The prefixes C and J keep the units of one case apart: number 3 is loaded as C3 and
           // as J3.
           return Load(TUnitLanguage::CSharp, "C" + number, CSharpUnit("C" + number, text, inRoutine));
         },
         [&](const std::string &number, const char *text) {
           // A Java package is a statement and not a block, so no closing brace follows the text
           // here, while CSharpUnit has to close its namespace.
           return Load(TUnitLanguage::Java, "J" + number,
                       "package J" + number + ";\n" +
                           (inRoutine ? "private void Run()\n{\n  " + std::string(text) + "\n}\n"
                                      : text + std::string("\n")));
         }});
  }
  // Each C# text gives at least one message.
  void ExpectErrors(const std::vector<const char *> &cases, bool inRoutine) {
    // Only the C# dialect is tried, so a mistake that only the Java side would accept goes
    // unnoticed here.
    ExpectEachGivesMessages(cases, [&](const std::string &name, const char *text) {
      Load(TUnitLanguage::CSharp, name, CSharpUnit(name, text, inRoutine));
    });
  }
  // With inRoutine the text becomes the body of a private method Run inside the namespace; without
  // it the text is a declaration of the namespace itself. The final line break closes the source
  // in both forms.
  static std::string CSharpUnit(const std::string &name, const char *text, bool inRoutine) {
    return "namespace " + name + "\n{\n  " +
           (inRoutine ? "private void Run()\n  {\n    " + std::string(text) + "\n  }" : std::string(text)) + "\n}\n";
  }
};

TEST_F(CSharpJavaLoaderTest, EachLanguageCodeHasItsDialect) {
  TUnit *unit = FServer->CreateUnit("Anything");
  // One class serves both dialects. Its Java member must be nonzero exactly for the Java code, and
  // Language() must give back the code the loader was made for; a mix-up of the two would pass a
  // check of the class alone.
  for (int language : {LanguageCSharp, LanguageJava}) {
    auto loader = CreateLoader(language, FServer, unit);
    auto *curly = dynamic_cast<TCSharpAndJavaLoader *>(loader.get());
    ASSERT_NE(curly, nullptr);
    EXPECT_EQ(curly->Java != 0, language == LanguageJava);
    EXPECT_EQ(curly->Language(), language);
  }
}

TEST_F(CSharpJavaLoaderTest, ReservedWordsFollowTheLexicalContract) {
  struct TCase {
    frontend::TBravelSyntax *Syntax;
    std::vector<const char *> Reserved;
  };
  // The two lists differ in two words: C# reserves const and base where Java reserves final and
  // super. The other five are common to both.
  const TCase cases[] = {{frontend::GetCSharpSyntax(), {"const", "enum", "catch", "null", "base", "if", "return"}},
                         {frontend::GetJavaSyntax(), {"final", "enum", "catch", "null", "super", "if", "return"}}};
  for (const TCase &entry : cases) {
    int index = 0;
    for (const char *word : entry.Reserved) {
      SCOPED_TRACE(word);
      EXPECT_TRUE(entry.Syntax->GetReservedWords().Find(word, index));
    }
    // Type names, modifiers, this and new must be absent from both tables. The loop runs inside
    // the one over the dialects, so each word is checked twice.
    for (const char *word : {"public", "private", "protected", "published", "shared", "void", "delegate", "default",
                             "this", "new", "dispose", "int", "string", "bool", "boolean", "true", "false",
                             "virtual", "override", "abstract"}) {
      SCOPED_TRACE(word);
      EXPECT_FALSE(entry.Syntax->GetReservedWords().Find(word, index));
    }
  }
}

TEST_F(CSharpJavaLoaderTest, MethodsConstructorsDestructorsAndDirectives) {
  TUnit *unit = Load(TUnitLanguage::Java, "Methods",
                     "package Methods;\n"
                     "class TCounter {\n"
                     "  TCounter(final int Start) { }\n"
                     "  ~TCounter() { }\n"
                     "  virtual void Reset() { }\n"
                     "  abstract int Later();\n"
                     "  shared void Made(A, B) { }\n"
                     "}\n");
  // The whole list is compared, so this must be the only message. The parameter marked final, the
  // destructor and the untyped parameters of Made must load without complaint.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "5,3: Method overriding is implicit in Bravel Java; do not specify virtual."}));
  TFunctionHeader *create = Method(unit, "TCounter", "Create");
  ASSERT_NE(create, nullptr);
  // A method with the name of its class is stored as Create, with the class as its result type;
  // the lookup by "TCounter" would find nothing.
  EXPECT_EQ(create->GetFunctionKind(), TFunctionKind::Constructor);
  ASSERT_NE(create->GetTypeReference(), nullptr);
  EXPECT_EQ(create->GetTypeReference()->GetName(), "TCounter");
  // The word final on a parameter has the meaning of Pascal's const.
  EXPECT_EQ(EntityAs<TFunctionParameter>(create->GetParametersField()->FindByName("Start"))->GetParameterMode(),
            TFunctionParameter::ModeConst);
  TFunctionHeader *destroy = Method(unit, "TCounter", "Destroy");
  ASSERT_NE(destroy, nullptr);
  // The destructor is stored as Destroy and overrides an inherited one although the source has no
  // such word. It must not also start a new virtual method, hence the second check.
  EXPECT_TRUE(destroy->GetDirectivesField() & fdOverride);
  EXPECT_FALSE(destroy->GetDirectivesField() & fdVirtual);
  // The message about virtual does not drop the word: Reset still gets the directive bit.
  EXPECT_TRUE(Method(unit, "TCounter", "Reset")->GetDirectivesField() & fdVirtual);
  EXPECT_TRUE(Method(unit, "TCounter", "Later")->GetDirectivesField() & fdAbstract);
  // Abstract is virtual without the word Java leaves implicit.
  EXPECT_TRUE(Method(unit, "TCounter", "Later")->GetDirectivesField() & fdVirtual);
  TFunctionHeader *made = Method(unit, "TCounter", "Made");
  ASSERT_NE(made, nullptr);
  // The word shared makes Made a method of the class and not of an instance.
  EXPECT_TRUE(made->IsClassMethod());
  auto *a = EntityAs<TFunctionParameter>(made->GetParametersField()->FindByName("A"));
  auto *b = EntityAs<TFunctionParameter>(made->GetParametersField()->FindByName("B"));
  ASSERT_TRUE(a && b);
  // A and B are written without types, and both must get the type reference named metatype. The
  // next check compares the pointers, so the two parameters have to share one reference and not
  // hold equal copies.
  EXPECT_EQ(a->GetTypeReference()->GetName(), "metatype");
  EXPECT_EQ(b->GetTypeReference(), a->GetTypeReference());
}

TEST_F(CSharpJavaLoaderTest, HeadingsEndingAtTheirSemicolonHaveNoBody) {
  // Close is empty for Java, whose package has no braces, and Const carries each dialect's word
  // for a constant parameter. Everything between Open and Close is the same text.
  const struct {
    TUnitLanguage Language;
    const char *Name, *Open, *Close, *Const;
  } dialects[] = {{TUnitLanguage::CSharp, "HeadingsCs", "namespace HeadingsCs {\n", "}\n", "const"},
                  {TUnitLanguage::Java, "HeadingsJava", "package HeadingsJava;\n", "", "final"}};
  for (const auto &dialect : dialects) {
    SCOPED_TRACE(int(dialect.Language));
    // Both dialects use the same sink, so errors of the C# pass must not be counted in the Java
    // pass.
    FSink.Errors.clear();
    // Planned, Measured and Format end at their semicolons, while Area and Later have bodies. The
    // attribute in square brackets comes after the heading of Measured and belongs to it, not to
    // Format, which follows.
    TUnit *unit = Load(dialect.Language, dialect.Name,
                       std::string(dialect.Open) +
                           "public class TShape {\n"
                           "  public overload void Planned(Integer A);\n"
                           "  public Integer Area() { return 0; }\n"
                           "}\n"
                           "public Integer Measured(string S);\n"
                           "[\"Localize=False\"];\n"
                           "public void Format(const[] Values, " + dialect.Const + " const[] Args);\n"
                           "public typedef type Integer TCount;\n"
                           "public typedef Integer TAlias;\n"
                           "public void Later() { }\n" +
                           dialect.Close);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    TBlock *block = unit->GetBlock();
    TFunctionHeader *planned = Method(unit, "TShape", "Planned");
    ASSERT_NE(planned, nullptr);
    EXPECT_FALSE(planned->HasBody());
    EXPECT_TRUE(planned->GetDirectivesField() & fdOverload);
    EXPECT_TRUE(Method(unit, "TShape", "Area")->HasBody());
    auto *measured = EntityAs<TFunctionHeader>(block->GetFunctionDeclarations()->FindByName("Measured"));
    ASSERT_NE(measured, nullptr);
    EXPECT_FALSE(measured->HasBody());
    // The attribute is found by the part before the equals sign of "Localize=False".
    EXPECT_TRUE(measured->HasAttribute("Localize"));
    EXPECT_EQ(block->GetFunctions()->FindByName("Planned"), nullptr);
    EXPECT_EQ(block->GetFunctions()->FindByName("Measured"), nullptr);
    EXPECT_NE(block->GetFunctions()->FindByName("Later"), nullptr);
    // An open array of const passed by value or as const.
    auto *format = EntityAs<TFunctionHeader>(block->GetFunctionDeclarations()->FindByName("Format"));
    ASSERT_NE(format, nullptr);
    // The modes stand in the order of Format's parameters: Values, written "const[]", is passed by
    // value, and Args, with the constant word in front of "const[]", is passed as const. The first
    // const belongs to the mode and the second to the array.
    const uint8_t modes[] = {TFunctionParameter::ModeValue, TFunctionParameter::ModeConst};
    for (int i = 0; i < 2; ++i) {
      auto *parameter = EntityAs<TFunctionParameter>(format->GetParametersField()->GetItem(i));
      ASSERT_NE(parameter, nullptr);
      EXPECT_EQ(parameter->GetParameterMode(), modes[i]);
      auto *array = EntityAs<TArrayTypeDeclaration>(parameter->GetTypeReference()->GetDeclaration());
      ASSERT_NE(array, nullptr);
      // The elements of an array of const have no type of their own, so the member's type
      // reference must be null.
      EXPECT_EQ(array->GetMember<TListMember>()->GetTypeReference(), nullptr);
    }
    // Only the extra word "type" after typedef makes a distinct type; TAlias, written without it,
    // stays another name for Integer.
    EXPECT_TRUE(static_cast<TTypeAssignmentDeclaration *>(block->GetTypes()->FindByName("TCount"))->IsDistinctType());
    EXPECT_FALSE(static_cast<TTypeAssignmentDeclaration *>(block->GetTypes()->FindByName("TAlias"))->IsDistinctType());
  }
}

TEST_F(CSharpJavaLoaderTest, TrivialAccessorsBecomeFieldAccess) {
  // Both accessors of Width do no more than pass a field through, while the getter of Area
  // multiplies two fields. The pair shows where a plain field access ends and a real getter method
  // is needed.
  TUnit *unit = Load(TUnitLanguage::CSharp, "Props",
                     "namespace Props {\n"
                     "  class TBox {\n"
                     "    int FWidth;\n"
                     "    int FHeight;\n"
                     "    int Width { get { return FWidth; } set { FWidth = value; } }\n"
                     "    int Area { get { return FWidth * FHeight; } }\n"
                     "  }\n"
                     "}\n");
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  auto *box = EntityAs<TClassDeclaration>(unit->GetBlock()->GetTypes()->FindByName("TBox"));
  ASSERT_NE(box, nullptr);
  auto *width = EntityAs<TProperty>(box->GetProperties()->FindByName("Width"));
  auto *area = EntityAs<TProperty>(box->GetProperties()->FindByName("Area"));
  ASSERT_TRUE(width && area);
  EXPECT_EQ(width->GetReader()->GetName(), "FWidth");
  EXPECT_EQ(width->GetWriter()->GetName(), "FWidth");
  // The value of Area is computed, so the property reads through a method named Get_ plus its own
  // name. Width must not leave such a method behind, as the next check shows.
  EXPECT_EQ(area->GetReader()->GetName(), "Get_Area");
  EXPECT_EQ(box->GetMethods()->FindByName("Get_Width"), nullptr);
  auto *getter = EntityAs<TFunctionHeader>(box->GetMethods()->FindByName("Get_Area"));
  ASSERT_NE(getter, nullptr);
  // The getter has to come before the property in declaration order, because the property refers
  // to it by name.
  EXPECT_LT(getter->GetSequenceNumber(), area->GetSequenceNumber());
}

TEST_F(CSharpJavaLoaderTest, ChainedComparisonIsWarnedAndKeepsItsParse) {
  struct TCase {
    const char *Condition;
    size_t Warnings;
  };
  // && binds tighter than <, so the first condition is a chain of two comparisons. Brackets around
  // each comparison make the && the outer operator, and a single comparison has nothing to chain
  // with; neither may warn.
  for (const TCase &entry : {TCase{"A < B && C < D", 1}, TCase{"(A < B) && (C < D)", 0}, TCase{"A < B", 0}}) {
    SCOPED_TRACE(entry.Condition);
    FSink.Warnings.clear();
    // The name joins the expected count and the length of the condition, which gives Chain114,
    // Chain018 and Chain05. A new condition with the same count and length as an old one would
    // repeat a unit name.
    const std::string name = "Chain" + std::to_string(entry.Warnings) + std::to_string(std::string(entry.Condition).size());
    TUnit *unit = Load(TUnitLanguage::CSharp, name,
                       "namespace " + name + " {\n  void Run() {\n    if (" + entry.Condition + ") Run();\n  }\n}\n");
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Warnings().size(), entry.Warnings) << ::testing::PrintToString(Warnings());
    if (entry.Warnings) {
      EXPECT_EQ(Warnings()[0], "3,9: " + std::string(msg::CurlyChainedComparison));
      auto *run = EntityAs<TFunctionHeader>(unit->GetBlock()->GetFunctions()->FindByName("Run"));
      ASSERT_NE(run, nullptr);
      auto *statement = run->GetBlock()->GetBody()->GetStatements()->Item<TIf>(0);
      ASSERT_NE(statement, nullptr);
      // A < (B && C) < D: three operands and two comparisons.
      EXPECT_EQ(statement->GetCondition()->GetTermCount(), 5);
    }
  }
}

// A comma inside the target's index or argument list does not end the
// target: "Grid[I, J] = ..." is an assignment, as "Grid[I] = ..." is.
TEST_F(CSharpJavaLoaderTest, AssignmentTargetsMayHoldIndexesOfSeveralDimensions) {
  // The commas stand directly in the index, and once more inside a call within the index; the last
  // target has two index lists and no comma at all. All three must be seen to end at the equals
  // sign.
  const char *targets[] = {"Grid[1, 2]", "Grid[Pick(1, 2), 2]", "Grid[1][2]"};
  int at = 0;
  for (TUnitLanguage language : {TUnitLanguage::CSharp, TUnitLanguage::Java})
    for (const char *target : targets) {
      SCOPED_TRACE(target);
      // The counter runs on across both languages, so the six loads are named Indexes0 to Indexes5
      // and none repeats a unit name.
      const std::string name = "Indexes" + std::to_string(at++);
      const bool java = language == TUnitLanguage::Java;
      // The body is shared, and only the frame around it depends on the dialect. Pick is declared
      // for the second target, while Grid is declared nowhere and still must bring no message.
      const std::string body = "  int Pick(int A, int B) { return A; }\n  void Run() {\n    " + std::string(target) +
                               " = 3;\n  }\n";
      TUnit *unit = Load(language, name,
                         java ? "package " + name + ";\n" + body : "namespace " + name + " {\n" + body + "}\n");
      EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
      auto *run = EntityAs<TFunctionHeader>(unit->GetBlock()->GetFunctions()->FindByName("Run"));
      ASSERT_NE(run, nullptr);
      EXPECT_NE(run->GetBlock()->GetBody()->GetStatements()->Item<TAssignment>(0), nullptr);
    }
}

// A resource string, as the printers write Pascal's, loads as one; the word
// stays free for other uses.
TEST_F(CSharpJavaLoaderTest, ResourceStringsLoadAsLocalizableConstants) {
  int at = 0;
  for (TUnitLanguage language : {TUnitLanguage::CSharp, TUnitLanguage::Java}) {
    const std::string name = "Texts" + std::to_string(at++);
    const bool java = language == TUnitLanguage::Java;
    // The last declaration uses resourcestring as the name of a variable. It comes after two real
    // resource strings, so having read the word as a keyword must not spoil it as a name.
    const std::string body = "  private resourcestring Farewell = \"good bye\";\n  public resourcestring Hello = \"hi\";\n"
                             "  private " + std::string(java ? "final" : "const") + " Limit = 3;\n"
                             "  private Integer resourcestring;\n";
    TUnit *unit = Load(language, name,
                       java ? "package " + name + ";\n" + body : "namespace " + name + " {\n" + body + "}\n");
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    const TNamedEntityList *constants = unit->GetBlock()->GetConstants();
    auto *farewell = EntityAs<TConstant>(constants->FindByName("Farewell"));
    auto *hello = EntityAs<TConstant>(constants->FindByName("Hello"));
    auto *limit = EntityAs<TConstant>(constants->FindByName("Limit"));
    ASSERT_TRUE(farewell && hello && limit);
    // Each declaration keeps the visibility of its own modifier, whatever its kind: Farewell is
    // private and Hello public, and both are localizable. Limit goes through the ordinary constant
    // declaration and must not be.
    EXPECT_TRUE(farewell->Is<TLocalizableConstant>());
    EXPECT_FALSE(farewell->IsPublic());
    EXPECT_TRUE(hello->Is<TLocalizableConstant>());
    EXPECT_TRUE(hello->IsPublic());
    EXPECT_FALSE(limit->Is<TLocalizableConstant>());
    EXPECT_NE(unit->GetBlock()->GetVariables()->FindByName("resourcestring"), nullptr);
  }
}

TEST_F(CSharpJavaLoaderTest, StandaloneParseBuildsEntitiesAndReportsNothing) {
  TUnit *unit = FServer->CreateUnit("Alone");
  // The programme is null, so there is nothing to report to. The source gives three reasons for a
  // message all the same: a namespace that does not match the unit Alone, a variable without its
  // value and an assignment without its right side.
  TCSharpLoader loader(nullptr, unit);
  loader.LoadFromText(unit, "namespace Wrong {\n  int A = ;\n  void F() { X = ; }\n  int B;\n}\n");
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  // A is kept although its value is missing, and B, declared after the broken function, shows that
  // parsing went on to the end of the namespace.
  EXPECT_NE(unit->GetBlock()->GetVariables()->FindByName("A"), nullptr);
  EXPECT_NE(unit->GetBlock()->GetVariables()->FindByName("B"), nullptr);
}

TEST_F(CSharpJavaLoaderTest, DeepNestingIsReportedOnceAndNeverExhaustsTheStack) {
  // The brackets are never closed, and the rest of the function, its closing brace included,
  // follows on the same line.
  const std::string deep(20000, '(');
  for (TUnitLanguage language : {TUnitLanguage::CSharp, TUnitLanguage::Java}) {
    FSink.Errors.clear();
    const bool java = language == TUnitLanguage::Java;
    const std::string name = java ? "DeepJ" : "DeepC";
    const std::string text = java ? "package DeepJ;\nvoid F() { X = " + deep + "1; }\n"
                                  : "namespace DeepC {\n  void F() { X = " + deep + "1; }\n}\n";
    Load(language, name, text);
    // Only messages about nesting are counted, so others may come beside them.
    // NestingPastTheLimitIsOneErrorInEveryDialect, whose brackets are closed again, demands a
    // single message in all.
    int nested = 0;
    for (const std::string &message : Messages())
      nested += message.find(msg::NestedTooDeeply) != std::string::npos ? 1 : 0;
    EXPECT_EQ(nested, 1);
  }
}

// The arms of an "else if" chain follow one another: however many there
// are, they are not nesting, and the chain keeps every arm.
TEST_F(CSharpJavaLoaderTest, ElseIfChainsAreNotNestingInAnyDialect) {
  // The number is the same as that of the nested "if" statements in DeepI and DeepBIf below, which
  // must be refused. A loader that took each arm for one level deeper would fail here at the same
  // depth.
  const int arms = 2000;
  std::string pascal, c;
  // For i = 1 the Pascal arm is "else if X = 1 then Y := 1" and the C# and Java arm "else if (X ==
  // 1) Y = 1;". The Pascal arms have no semicolon, since one before else would end the whole
  // statement.
  for (int i = 0; i < arms; ++i) {
    pascal += (i ? "  else if" : "  if") + std::string(" X = ") + std::to_string(i) + " then Y := " + std::to_string(i) + "\n";
    c += (i ? "  else if" : "  if") + std::string(" (X == ") + std::to_string(i) + ") Y = " + std::to_string(i) + ";\n";
  }
  const TDialectSource cases[] = {
      {TUnitLanguage::Pascal, "ChainP",
       "unit ChainP;\ninterface\nimplementation\nvar X, Y: Integer;\nprocedure F;\nbegin\n" + pascal +
           "  else Y := -1;\nend;\nend.\n"},
      {TUnitLanguage::CSharp, "ChainC", "namespace ChainC {\n  int X; int Y;\n  void F() {\n" + c + "  else Y = -1;\n  }\n}\n"},
      {TUnitLanguage::Java, "ChainJ", "package ChainJ;\nint X; int Y;\nvoid F() {\n" + c + "  else Y = -1;\n}\n"},
  };
  for (const TDialectSource &test : cases) {
    SCOPED_TRACE(test.Name);
    FSink.Errors.clear();
    TUnit *unit = Load(test.Language, test.Name, test.Text);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_NE(unit, nullptr);
    int count = 0;
    bool last = false;
    // The callback returns false for every entity, so the search never stops early and visits the
    // whole unit; it is used here as a walk and not to find something.
    unit->FindFirst([&](TCodeEntity *entity) {
      if (auto *branch = EntityAs<TIf>(entity)) {
        ++count;
        // Only the last arm has an else part that is not itself an "if", the closing assignment of
        // -1. Finding one proves that the end of the chain was not cut off.
        last = last || (branch->GetElseStatement() && !branch->GetElseStatement()->Is<TIf>());
      }
      return false;
    });
    EXPECT_EQ(count, arms);
    EXPECT_TRUE(last);
  }
}

// Past the nesting limit the deep input is one error and is passed over:
// its closers and what follows bring no further diagnostics.
TEST_F(CSharpJavaLoaderTest, NestingPastTheLimitIsOneErrorInEveryDialect) {
  // Brackets are nested 200000 deep and closed again, while the statement cases use 2000 levels.
  // The closers matter: if they were not passed over together with the openers, each could bring
  // an error of its own.
  const int n = 200000;
  const std::string open(n, '('), close(n, ')');
  auto repeat = [](const std::string &text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
      result += text;
    return result;
  };
  // Expressions are tried in all four languages, statements only in Pascal and Basic. DeepI has no
  // closers, because an "if" without else needs none. In most sources a second routine G follows,
  // so the parser must be back in step after the part it passed over.
  const TDialectSource cases[] = {
      {TUnitLanguage::Pascal, "DeepP",
       "unit DeepP;\ninterface\nimplementation\nprocedure F;\nvar X: Integer;\nbegin\n  X := " + open + "1" + close +
           ";\nend;\nprocedure G;\nbegin\nend;\nend.\n"},
      {TUnitLanguage::Pascal, "DeepS",
       "unit DeepS;\ninterface\nimplementation\nprocedure F;\nbegin\n" + repeat("begin ", 2000) +
           repeat("end; ", 2000) + "\nend;\nprocedure G;\nbegin\nend;\nend.\n"},
      {TUnitLanguage::Pascal, "DeepI",
       "unit DeepI;\ninterface\nimplementation\nprocedure F;\nbegin\n" + repeat("if A then ", 2000) +
           "X := 1;\nend;\nend.\n"},
      {TUnitLanguage::Basic, "DeepB",
       "Namespace DeepB\nSub F()\n  X = " + open + "1" + close + "\nEnd Sub\nSub G()\nEnd Sub\nEnd Namespace\n"},
      {TUnitLanguage::Basic, "DeepBIf",
       "Namespace DeepBIf\nSub F()\n" + repeat("If A Then\n", 2000) + "X = 1\n" + repeat("End If\n", 2000) +
           "End Sub\nSub G()\nEnd Sub\nEnd Namespace\n"},
      {TUnitLanguage::CSharp, "DeepC",
       "namespace DeepC {\n  void F() { X = " + open + "1" + close + "; }\n  void G() { }\n}\n"},
      {TUnitLanguage::Java, "DeepJ", "package DeepJ;\nvoid F() { X = " + open + "1" + close + "; }\nvoid G() { }\n"},
  };
  for (const TDialectSource &c : cases) {
    SCOPED_TRACE(c.Name);
    FSink.Errors.clear();
    Load(c.Language, c.Name, c.Text);
    const std::vector<std::string> messages = Messages();
    // The total is checked and not just the nesting messages, so a follow-up error from the
    // closers or from G fails the test as well.
    ASSERT_EQ(messages.size(), 1u) << messages.front() << "\n" << messages.back();
    // Either of two message constants will do, since the limit need not be reported in the same
    // words for every dialect and construct.
    EXPECT_TRUE(messages[0].find(msg::NestedTooDeeply) != std::string::npos ||
                messages[0].find(msg::NestingTooDeep) != std::string::npos)
        << messages[0];
  }
}

// A value in brackets with a part after it starts a designator, as in
// Pascal: both load to the same entities. The dereference forms keep their
// reading: "*(a.b).c" is a.b^.c, "*((a)).b" is (a)^.b.
TEST_F(CSharpJavaLoaderTest, BracketedValuesStartDesignatorsAsInPascal) {
  // The star takes the bracket after it as its operand, and what follows the bracket extends the
  // result. "*(A).B" is therefore A^.B, the single pair being part of the notation, while in
  // "*((Cursor)).Next" the second pair is kept and gives (Cursor)^.Next. The nested form wraps
  // that in another star and bracket to reach (Cursor)^.Next^.Data.
  ExpectAsPascal({
      {"X := (A as TDog).Sound;", "X = (A as TDog).Sound;"},
      {"X := (Items)[2] + 1;", "X = (Items)[2] + 1;"},
      {"X := (Handlers[1])(Sender, 0);", "X = (Handlers[1])(Sender, 0);"},
      {"X := (Pick(1)).Lines.Count;", "X = (Pick(1)).Lines.Count;"},
      {"X := (A + B).Count;", "X = (A + B).Count;"},
      {"X := (Cursor)^.Next^.Data;", "X = *(*((Cursor)).Next).Data;"},
      {"X := A.B^.C;", "X = *(A.B).C;"},
      {"X := A^.B;", "X = *(A).B;"},
      {"(Sender as TButton).Caption := 'Done';", "(Sender as TButton).Caption = \"Done\";"},
      {"(Cursor)^.Next := nil;", "*((Cursor)).Next = null;"},
      {"(Items)[1] := 2;", "(Items)[1] = 2;"},
      {"(Sender as TButton).Click;", "(Sender as TButton).Click;"},
  }, true);
}

TEST_F(CSharpJavaLoaderTest, BracketedDesignatorsWithoutANameAfterTheDotAreErrors) {
  // The dot is followed by a semicolon or by an equals sign. The last text covers the dereference
  // form, which reads its parts after a bracket in the same way.
  ExpectErrors({"X = (A).;", "X = (A + B).;", "(A as T). = 1;", "X = *((A)).;"}, true);
}

// Types written in place (an enumeration as a variable's type or an array's
// index, an array's element) and several variables with one initial value
// load as their Pascal form.
TEST_F(CSharpJavaLoaderTest, InPlaceTypesAndSharedInitialValuesAsInPascal) {
  // Dimensions are read from the inside out: "Integer[][Boolean]" is an array over Boolean of open
  // arrays of Integer, the reverse of Pascal's order. The star in "TRec*[]" stands before the
  // brackets, so the array holds pointers, and brackets after a struct or a delegate apply to that
  // whole type.
  ExpectAsPascal({
      {"var Kind: (kOne, kTwo);", "public enum { kOne, kTwo } Kind;"},
      {"type TByEnum = array[(aOne, aTwo)] of Integer;", "public typedef Integer[enum { aOne, aTwo }] TByEnum;"},
      {"type TGrid = array[(gA, gB), Boolean] of Integer;", "public typedef Integer[enum { gA, gB }, Boolean] TGrid;"},
      {"var Count, Total: Integer = 0;", "public Integer Count, Total = 0;"},
      // Elements written in place; each further list of dimensions an array
      // of the one before.
      {"type TP = array of ^TRec;", "public typedef TRec*[] TP;"},
      {"type TR = array[Boolean] of record A, B: Byte; end;", "public typedef struct { Byte A, B; }[Boolean] TR;"},
      {"type TN = array[Boolean] of array of Integer;", "public typedef Integer[][Boolean] TN;"},
      {"type TH = array of procedure(Sender: TObject) of object;",
       "public typedef delegate void (TObject Sender) of object[] TH;"},
  }, false);
}

TEST_F(CSharpJavaLoaderTest, BrokenInPlaceTypesAreErrors) {
  // Each text leaves out one part of a type: member names, a closing brace or bracket, the list of
  // an enumeration, or the semicolon after a field. The error must come even where a name such as
  // Kind or TN still follows.
  ExpectErrors({"public enum { 1, 2 } Kind;", "public enum { kOne Kind;", "public typedef string[enum { aOne ] T;",
                         "public enum Kind;", "public typedef Integer[][1..2 TN;", "public typedef struct { Byte A }[1] TR;",
                         "public typedef TRec*[ TP;"}, false);
}

// Exception handlers load as their Pascal form: a typed handler without a
// variable, an empty handler, the handling part without typed handlers, and
// the constructor that "new" calls.
TEST_F(CSharpJavaLoaderTest, HandlersAndConstructorCallsAsInPascal) {
  // "catch (EAbort)" names a type without a variable, and a bare catch is Pascal's else part after
  // typed handlers or the whole except part without them. An unbraced handler matches a Pascal
  // handler without begin and end. "new TFoo(1)" becomes the call TFoo.Create(1), and "new TFoo"
  // the same call without an argument list.
  ExpectAsPascal({
      {"try Run; except on E: EConvertError do Log(E.Message); on EAbort do ; else raise; end;",
       "try { Run; } catch (EConvertError E) Log(E.Message); catch (EAbort) { } catch { throw; }"},
      {"try Run; except on EAbort do begin Log(1); Log(2); end; end;",
       "try { Run; } catch (EAbort) { Log(1); Log(2); }"},
      {"try Run; except Log('failed'); raise; end;", "try { Run; } catch { Log(\"failed\"); throw; }"},
      {"try except end;", "try { } catch { }"},
      {"X := TFoo.Create(1);", "X = new TFoo(1);"},
      {"X := TFoo.Create;", "X = new TFoo;"},
  }, true);
}

TEST_F(CSharpJavaLoaderTest, BrokenHandlersAreErrors) {
  // A handler's brackets must hold a type with at most one name after it and must be closed; the
  // three texts have one name too many, nothing at all, and no closing bracket.
  ExpectErrors({"try { } catch (EAbort E F) { }", "try { } catch () { }", "try { } catch (EAbort { }"}, true);
}

} // namespace
} // namespace bravel::compiler::loaders::test
