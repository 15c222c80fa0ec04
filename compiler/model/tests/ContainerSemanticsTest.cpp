// Constants, variables, fields, properties and parameters: numbering for
// compact names, aliasing, inherited property accessors, form controls and
// the attributes of web-method fields.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "foundation/WebParameterList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace bravel::compiler::model::test {
namespace {

// Checks how variables, constants, fields, properties and parameters answer questions that depend
// on their surroundings: the enclosing blocks, the calls that use them, the ancestors of their
// class, the form of the unit or a web parameter found by lookup. The helpers build just enough of
// a programme for this, with Call joining a declaration to a formal parameter through a reference.
// Entities are added to their block's lists as they are made, and that order fixes the numbers the
// tests expect. The web-method test installs a global lookup function and has to remove it again.
class ContainerSemantics : public ProgrammeFixture {
protected:
  TVariable *Local(TBlock *block, const std::string &name) {
    auto *variable = new TVariable(block);
    variable->SetName(name);
    block->GetVariables()->Add(variable);
    return variable;
  }
  TFunctionHeader *Routine(TBlock *block, const char *name, std::initializer_list<const char *> parameters = {}) {
    auto *header = new TFunctionHeader(block);
    header->SetName(name);
    // Parameters are added in the order given, which sets their index and the argument each one
    // matches.
    for (const char *parameter : parameters)
      Parameter(header, parameter);
    // Callers put locals and nested routines into the block of the header, so the body is made
    // here and not left to them.
    header->CreateBody();
    header->AttachDeclaringHeader(nullptr);
    block->GetFunctions()->Add(header);
    return header;
  }
  TFunctionParameter *Parameter(TFunctionHeader *header, const char *name, uint8_t mode = 0) {
    auto *parameter = new TFunctionParameter(header);
    parameter->SetName(name);
    parameter->SetPassingMode(mode);
    header->GetParametersField()->Add(parameter);
    return parameter;
  }
  TClassDeclaration *Class(const char *name, TClassDeclaration *parent = nullptr, TUnit *unit = nullptr) {
    // Without a unit the class goes into the main unit.
    unit = unit ? unit : FMain;
    auto *type = new TClassDeclaration(unit->GetBlock());
    type->SetName(name);
    if (parent)
      type->GetAncestors()->Add(Name(type, parent->GetName(), TReference::TokenIdentifier, parent));
    unit->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  // A statement "Callee(argument)" in block, the argument a reference to
  // target; answers that reference.
  TReference *Call(TBlock *block, TFunctionHeader *callee, TDeclaration *target, bool addressOf = false) {
    // A block gets its statement on the first call; later calls in the same block add to that one.
    if (!block->GetBody())
      block->SetBody(new TCompoundStatement(block));
    auto *name = Name(block->GetBody(), callee->GetName(), TReference::TokenIdentifier, callee);
    auto *call = Name(name, "(", TReference::TokenSymbol);
    // Name and parenthesis are linked in both directions, since finding the formal parameter means
    // going back from the argument to the name of the routine. The arguments hang on the
    // parenthesis, not on the name.
    name->SetNext(call);
    call->SetPrevious(name);
    TReference *argument = nullptr;
    call->EnsureArguments()->Add(Terms(call, [&](TCodeEntity *p) {
      // The reference is made inside the callback because its parent p exists only there; the
      // captured variable carries it out to the return below.
      argument = Name(p, target->GetName(), TReference::TokenIdentifier, target);
      argument->SetAddressOf(addressOf);
      return argument;
    }));
    return argument;
  }
};

// Locals are numbered across nested routines, so that an inner variable cannot take the number of
// an outer one it can see. The index is the place in the own block plus the number of variables in
// the enclosing blocks.
TEST_F(ContainerSemantics, LocalIndexesCountTheEnclosingBlocks) {
  for (int i = 0; i < 5; ++i)
    Local(FMain->GetBlock(), "G" + std::to_string(i));
  TFunctionHeader *outer = Routine(FMain->GetBlock(), "Outer", {"A", "B"});
  for (int i = 0; i < 3; ++i)
    Local(outer->GetBlock(), "O" + std::to_string(i));
  TFunctionHeader *inner = Routine(outer->GetBlock(), "Inner", {"C"});
  TVariable *first = Local(inner->GetBlock(), "I0");
  TVariable *second = Local(inner->GetBlock(), "I1");
  auto *global = FMain->GetBlock()->GetVariables()->Item<TVariable>(4);

  EXPECT_EQ(first->GetLocalIndex(), 8) << "0 + 3 + 5";
  // One place further in the same block: 1 + 3 + 5.
  EXPECT_EQ(second->GetLocalIndex(), 9);
  EXPECT_EQ(global->GetLocalIndex(), 4);
  EXPECT_TRUE(first->IsLocal());
  EXPECT_FALSE(global->IsLocal());
  auto *c = inner->GetParametersField()->Item<TFunctionParameter>(0);
  // C is number 0 in its own routine, and A and B of Outer come before it.
  EXPECT_EQ(c->GetParameterIndex(), 2) << "after the two of the enclosing routine";

  // The scope object holds the naming switches until the test ends, so the checks below all run
  // with them on.
  TNamingSwitchesScope names({true, true});
  FProgramme->SetSystemNames(0);
  EXPECT_EQ(first->GetTargetName(false, false), "xE");
  EXPECT_EQ(c->GetTargetName(false, false), "y" + EncodeNameSerial(0));

  // A routine with an inline script body keeps its parameters' names.
  auto *lines = new TCodeEntityStrings(inner);
  lines->Add("return C;");
  inner->SetJavaScriptCodeField(lines);
  // The script text refers to the parameter as C, and a compact name would leave that text
  // pointing at nothing.
  EXPECT_EQ(c->GetTargetName(false, false), "C");
}

// A declaration counts as aliased when something else may change it through a reference: it is
// passed to a var parameter, its address is taken, or it is a var parameter itself. The test makes
// one variable for each way and compares it with a near miss.
TEST_F(ContainerSemantics, AliasedDeclarations) {
  TFunctionHeader *byReference = Routine(FMain->GetBlock(), "ByReference");
  Parameter(byReference, "Target", TFunctionParameter::ModeVar);
  TFunctionHeader *byValue = Routine(FMain->GetBlock(), "ByValue");
  Parameter(byValue, "Value");
  TFunctionHeader *open = Routine(FMain->GetBlock(), "Format");
  Parameter(open, "Args", TFunctionParameter::ModeVar);
  // The directive makes the routine accept open arguments. No single formal parameter then belongs
  // to an argument, although Args is a var parameter.
  open->SetDirectives(fdOpenParameter);

  TFunctionHeader *user = Routine(FMain->GetBlock(), "User", {"Plain"});
  auto *unused = Parameter(user, "Unused", TFunctionParameter::ModeVar);
  TBlock *block = user->GetBlock();
  std::map<std::string, TVariable *> variables;
  for (const char *name : {"PassedByVar", "PassedByValue", "AddressTaken", "PassedToOpen", "Untouched"})
    variables[name] = Local(block, name);
  Call(block, byReference, variables["PassedByVar"]);
  Call(block, byValue, variables["PassedByValue"]);
  // The parameter is passed by value, so only the address-of mark can make this variable aliased.
  Call(block, byValue, variables["AddressTaken"], true);
  bool openSeen = false;
  // The null result alone would also fit an argument without any match; the flag tells the caller
  // that open parameters were the reason.
  EXPECT_EQ(FormalParameterOf(Call(block, open, variables["PassedToOpen"]), openSeen), nullptr);
  EXPECT_TRUE(openSeen);
  // The search also works from the end of the argument's reference chain, not just from its first
  // link.
  EXPECT_EQ(FormalParameterOf(Call(block, byReference, variables["Untouched"], false)->GetChainEnd(), openSeen),
            byReference->GetParametersField()->Item<TFunctionParameter>(0));
  variables["Untouched"]->GetReferences()->Clear();

  struct Case {
    const char *What;
    const TContainerDeclaration *Declaration;
    bool Aliased;
  } cases[] = {
      {"passed to a var parameter", variables["PassedByVar"], true},
      {"passed by value", variables["PassedByValue"], false},
      {"address taken", variables["AddressTaken"], true},
      {"passed to open parameters", variables["PassedToOpen"], false},
      {"a var parameter nothing references", unused, true},
      {"a value parameter", user->GetParametersField()->Item<TFunctionParameter>(0), false},
      {"a routine", byReference, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.Declaration->IsAliased(), c.Aliased) << c.What;

  // Fields of script wrapper classes never are.
  auto *wrapper = Class("TJObject");
  auto *field = new TField(wrapper);
  field->SetName("Handle");
  wrapper->GetFields()->Add(field);
  // The same call that makes PassedByVar aliased leaves this field unaliased, because its class is
  // the script wrapper root.
  Call(block, byReference, field);
  EXPECT_FALSE(field->IsAliased());
}

// A property redeclared without type or accessors, for instance to change its visibility, takes
// them from the nearest ancestor property of that name. The effective getters go through that
// source, while the redeclaration's own fields stay as they were set.
TEST_F(ContainerSemantics, RedeclaredPropertyUsesTheInheritedAccessors) {
  auto *base = Class("TBase");
  auto *caption = new TProperty(base);
  caption->SetName("Caption");
  caption->SetTypeReference(Name(caption, "String", TReference::TokenIdentifier, SystemType("String")));
  caption->SetReader(Name(caption, "GetCaption"));
  caption->SetWriter(Name(caption, "SetCaption"));
  base->GetProperties()->Add(caption);
  auto *derived = Class("TDerived", base);
  auto *published = new TProperty(derived);
  // Written in another letter case than the inherited Caption, so the match must ignore case.
  published->SetName("caption");
  published->SetVisibility(2);
  derived->GetProperties()->Add(published);
  auto *orphan = new TProperty(derived);
  orphan->SetName("Orphan");
  derived->GetProperties()->Add(orphan);

  EXPECT_EQ(published->GetAccessorSource(), caption);
  EXPECT_EQ(published->GetEffectiveReader(), caption->GetReader());
  EXPECT_EQ(published->GetEffectiveWriter(), caption->GetWriter());
  EXPECT_EQ(published->GetEffectiveType(), caption->GetTypeReference());
  // Visibility is not inherited: it is the one thing the redeclaration states for itself.
  EXPECT_EQ(published->GetVisibility(), 2);
  EXPECT_EQ(caption->GetAccessorSource(), caption);
  // With no accessors of its own and no ancestor property of that name, there is no source, and
  // the effective reader is null, not an error.
  EXPECT_EQ(orphan->GetAccessorSource(), nullptr);
  EXPECT_EQ(orphan->GetEffectiveReader(), nullptr);
  EXPECT_FALSE(published->IsAliased());

  // The same through interfaces, and the dispinterface test.
  auto *dispatch = new TInterfaceDeclaration(FMain->GetBlock());
  dispatch->SetName("IDispatchBase");
  dispatch->SetDispInterface(true);
  auto *count = new TProperty(dispatch);
  count->SetName("Count");
  count->SetTypeReference(Name(count, "Integer"));
  dispatch->GetProperties()->Add(count);
  auto *face = new TInterfaceDeclaration(FMain->GetBlock());
  // An interface holds a single ancestor reference where a class holds a list, so the search for
  // accessors takes another path here.
  face->SetAncestorReference(Name(face, "IDispatchBase", TReference::TokenIdentifier, dispatch));
  auto *again = new TProperty(face);
  again->SetName("Count");
  face->GetProperties()->Add(again);
  EXPECT_EQ(again->GetAccessorSource(), count);
  EXPECT_TRUE(count->IsInDispInterface());
  // The test looks at the interface that declares the property itself; an ancestor being a
  // dispinterface does not count.
  EXPECT_FALSE(again->IsInDispInterface());
  EXPECT_FALSE(caption->IsInDispInterface());
}

TEST_F(ContainerSemantics, UnitConstantsAndPublicNames) {
  for (const char *name : {"First", "Second"}) {
    auto *constant = new TConstant(FMain->GetBlock());
    constant->SetName(name);
    FMain->GetBlock()->GetConstants()->Add(constant);
  }
  // The index is the zero-based place in the unit's constant list, and -1 stands for no constant.
  EXPECT_EQ(GetUnitConstantIndex(FMain->GetBlock()->GetConstants()->Item<TConstant>(1)), 1);
  EXPECT_EQ(GetUnitConstantIndex(nullptr), -1);
  TVariable *variable = Local(FMain->GetBlock(), "Total");
  // The old content shows that a failed query clears the result and does not leave it untouched.
  std::string name = "stale";
  EXPECT_FALSE(variable->GetPublicName(name));
  EXPECT_EQ(name, "");
  variable->GetAttributes()->Add("publicname=grandTotal");
  EXPECT_TRUE(variable->GetPublicName(name));
  // The text after the equals sign is handed out with its letter case kept.
  EXPECT_EQ(name, "grandTotal");
}

// The warning is to mark the name alone. From column 10 the seven letters of Counter give the end
// column 10 + 7 = 17, in place of the 120 passed in.
TEST_F(ContainerSemantics, VariableWarningsEndAfterTheName) {
  TVariable *variable = Local(FMain->GetBlock(), "Counter");
  variable->Warning("Variable declared but never used", TSourcePosition{4, 10, 99, 120, 0});
  // The count must be right before the first element is taken.
  ASSERT_EQ(FSink.Warnings.size(), 1u);
  const auto *warning = dynamic_cast<const TBravelError *>(FSink.Warnings[0].get());
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->Location().EndColumn, 17);
}

// A form naming the objects "Button1" and "Edit1".
class TTestForm : public TFormObject {
public:
  const TFormObject *FindObject(std::string_view name) const override {
    // The form answers with itself for both names, as the callers here only ask whether an object
    // was found.
    return name == "Button1" || name == "Edit1" ? this : nullptr;
  }
};

// A field is a form control when its class is the unit's document class and the form has an object
// of its name. Total fails on the name and Edit1 on the class, though the form does know Edit1.
TEST_F(ContainerSemantics, FormControlsAreFieldsOfTheDocumentClassNamedInTheForm) {
  auto *unit = new TUnit(FProgramme, TUnitItemKind::Form, "", false, TUnitLanguage::Pascal, "Orders");
  FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
  // The document class is tied to the unit by this name alone, so it has to match the class made
  // below.
  unit->SetDocumentClassName("TOrders");
  auto *document = Class("TOrders", nullptr, unit);
  auto *other = Class("THelper", nullptr, unit);
  auto field = [](TClassDeclaration *type, const char *name) {
    auto *result = new TField(type, true);
    result->SetName(name);
    type->GetFields()->Add(result);
    return result;
  };
  TField *button = field(document, "Button1");
  TField *total = field(document, "Total");
  TField *elsewhere = field(other, "Edit1");

  // This negative answer must not be kept, since the same field has to answer yes once the form is
  // attached.
  EXPECT_FALSE(button->IsFormControl()) << "no form attached";
  TTestForm form;
  unit->SetFormObject(&form);
  EXPECT_NE(button->FindFormControl(), nullptr);
  EXPECT_TRUE(button->IsFormControl());
  EXPECT_TRUE(button->IsImplicitFormControl());
  EXPECT_FALSE(total->IsFormControl());
  EXPECT_FALSE(elsewhere->IsFormControl()) << "not the document class";
  // The unit holds a plain pointer to the local form, so it is detached while the form still
  // exists.
  unit->SetFormObject(nullptr);
  EXPECT_TRUE(button->IsFormControl()) << "the last answer is kept";
  // The search itself is done afresh each time; only the yes or no of IsFormControl is remembered.
  EXPECT_EQ(button->FindFormControl(), nullptr);
}

// Parameters of the web method "lookup" with the descriptions the test
// sets.
std::map<std::string, std::pair<std::string, std::string>> GDescriptions; // name -> description, in/out

// Stands in for the real lookup. Null means that there is no such parameter; the method name has
// to arrive in lower case, and the field name must match exactly.
std::unique_ptr<foundation::TWebParameter> LookupParameter(const TProgramme *, std::string_view method,
                                                           std::string_view name) {
  auto found = GDescriptions.find(std::string(name));
  if (method != "lookup" || found == GDescriptions.end())
    return nullptr;
  auto parameter = std::make_unique<foundation::TWebParameter>();
  parameter->SetName(std::string(name));
  parameter->SetDescription(found->second.first);
  parameter->SetInOut(found->second.second);
  return parameter;
}

// A web-method field takes its attributes from a bracketed list of quoted entries inside the
// description of its web parameter, or from attributes set on the field itself. The first part
// reads single entries, the second the kind, header and publishing answers drawn from them.
TEST_F(ContainerSemantics, WebMethodFieldAttributes) {
  // The list may stand anywhere in the text. A doubled quote inside an entry stands for one quote,
  // so 'Title=It''s' yields It's, and 'Flag' without an equals sign is found with an empty value.
  GDescriptions = {
      {"PascalQuotes", {"Shown ['WSHeader=true' 'WSPublished=false'] here", "In"}},
      {"DoubledQuote", {"['Title=It''s' 'Flag']", "Out"}},
      {"NoBrackets", {"WSPublished=false", "In/Out"}},
      {"Empty", {"", "odd"}},
  };
  SetWebParameterLookup(&LookupParameter);
  struct Case {
    TUnitLanguage Language;
    const char *Field;
    const char *Attribute;
    bool Found;
    const char *Value;
  } cases[] = {
      {TUnitLanguage::Pascal, "PascalQuotes", "wsheader", true, "true"},
      {TUnitLanguage::Pascal, "PascalQuotes", "WSPublished", true, "false"},
      {TUnitLanguage::Pascal, "DoubledQuote", "Title", true, "It's"},
      {TUnitLanguage::Pascal, "DoubledQuote", "Flag", true, ""},
      {TUnitLanguage::Pascal, "NoBrackets", "WSPublished", false, ""},
      {TUnitLanguage::Pascal, "Missing", "WSPublished", false, ""},
      // Basic units use braces and double quotes: the Pascal text is no entry.
      {TUnitLanguage::Basic, "PascalQuotes", "WSHeader", false, ""},
  };
  int serial = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " " + c.Attribute);
    // The serial keeps the unit names apart within the programme, while the lookup still has to be
    // asked for "lookup".
    const std::string unitName = "Lookup.u" + std::to_string(serial++);
    auto *unit = new TUnit(FProgramme, TUnitItemKind::WebMethod, "", false, c.Language, unitName);
    FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
    auto *type = Class("TLookup", nullptr, unit);
    // An unresolved reference is enough here, because a parent named WebMethod makes a web-method
    // class by its name.
    type->GetAncestors()->Add(Name(type, "WebMethod"));
    auto *field = new TField(type);
    field->SetName(c.Field);
    type->GetFields()->Add(field);
    std::string value = "stale";
    EXPECT_EQ(field->GetWebParameterAttribute(c.Attribute, value), c.Found);
    // When nothing is found the result must be empty and not the old text.
    EXPECT_EQ(value, c.Value);
  }

  // Kinds, headers and publishing, from the parameter or the field's own
  // attributes.
  auto *unit = new TUnit(FProgramme, TUnitItemKind::WebMethod, "", false, TUnitLanguage::Pascal, "Lookup");
  FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
  auto *type = Class("TLookup", nullptr, unit);
  type->GetAncestors()->Add(Name(type, "WebMethod"));
  auto field = [&](const char *name, std::initializer_list<const char *> attributes = {}) {
    auto *result = new TField(type);
    result->SetName(name);
    for (const char *attribute : attributes)
      result->GetAttributes()->Add(attribute);
    type->GetFields()->Add(result);
    return result;
  };
  // The expected kinds show the mapping: In gives 0, In/Out gives 1 and Out gives 3.
  struct Kind {
    TField *Field;
    uint8_t FieldKind;
    bool Header, Published;
  } kinds[] = {
      {field("PascalQuotes"), 0, true, false},
      {field("DoubledQuote"), 3, false, true},
      {field("NoBrackets"), 1, false, true},
      {field("Empty"), 1, false, true},
      {field("Missing"), 0, false, false},
      {field("Empty", {"WSFieldKind=in/out", "WSHeader=True", "WSPublished=False"}), 1, true, false},
      {field("Missing", {"WSFieldKind=", "WSPublished=true"}), 0, false, true},
      {field("Missing", {"WSFieldKind=sideways"}), 0, false, false},
  };
  // A found parameter is published unless an entry says otherwise, so NoBrackets is, its text not
  // being a list. A field without parameter is not, unless its own attribute says so. An unknown
  // direction differs as well: "odd" in the parameter gives 1, but "sideways" in the field's
  // attribute gives 0.
  for (Kind &k : kinds) {
    SCOPED_TRACE(k.Field->GetName());
    EXPECT_TRUE(k.Field->IsWebMethodField());
    EXPECT_EQ(k.Field->GetWSFieldKind(), k.FieldKind);
    EXPECT_EQ(k.Field->IsWSHeader(), k.Header);
    EXPECT_EQ(k.Field->IsWSPublished(), k.Published);
  }
  // Looked up once per object.
  GDescriptions.clear();
  EXPECT_TRUE(kinds[1].Field->HasWebParameter());
  // The lookup is global state, and tests that run later must not reach this one.
  SetWebParameterLookup(nullptr);

  auto *plain = Class("TPlain");
  auto *notWeb = new TField(plain);
  plain->GetFields()->Add(notWeb);
  // Outside a web-method class the field answers with the plain defaults: unpublished and kind 0.
  EXPECT_FALSE(notWeb->IsWebMethodField());
  EXPECT_FALSE(notWeb->IsWSPublished());
  EXPECT_EQ(notWeb->GetWSFieldKind(), 0);
}

} // namespace
} // namespace bravel::compiler::model::test
