// Attributes of declarations and their names in generated code.
#include "compiler/model/DeclarationNames.h"

#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace bravel::compiler::model::test {
namespace {

// The target the hook reports. A test changes it between lookups, and the next lookup sees the new
// value because the hook returns a fresh copy at each call.
TTargetOptions GTarget;
TTargetOptions TestTarget(const TProgramme *) { return GTarget; }

// Runs each test on a programme whose target comes from GTarget. The hook is installed after the
// base fixture is set up and removed before that is torn down, so it is in place just while the
// programme is.
class DeclarationNames : public ProgrammeFixture {
protected:
  void SetUp() override {
    ProgrammeFixture::SetUp();
    SetTargetOptionsHook(&TestTarget);
    // Clears the global for each test, so a target set by an earlier one cannot affect the
    // lookups.
    GTarget = {};
  }
  void TearDown() override {
    // The hook is process-wide, so leaving it set would let tests of other fixtures read this
    // file's target.
    SetTargetOptionsHook(nullptr);
    ProgrammeFixture::TearDown();
  }
  // Makes a label under the given parent and adds each attribute as one line, either "Name" or
  // "Name=value". The label is not entered in any list of the parent.
  TLabelEntity *Declared(TCodeEntity *parent, const char *name, std::initializer_list<const char *> attributes) {
    auto *label = new TLabelEntity(parent);
    label->SetName(name);
    for (const char *attribute : attributes)
      label->GetAttributes()->Add(attribute);
    return label;
  }
};

// The entry that matches the target most closely wins, wherever it stands: for FPC on WIN32,
// "FPC:a;FPC-WIN32:c" gives c. With no match, Default is taken, as for DCC in the second row.
// Entries without a target apply to any, and the first one wins, so "a;b" gives a.
TEST_F(DeclarationNames, AttributesForTheCurrentTarget) {
  struct Case {
    const char *Attribute;
    TTargetOptions Target;
    bool OutsideProgramme;
    const char *Value;
    bool Found;
  } cases[] = {
      {"MapTo=FPC:a;Default:b", {"FPC", "LINUX", "X64"}, false, "a", true},
      {"MapTo=FPC:a;Default:b", {"DCC", "WIN32", "X86"}, false, "b", true},
      {"MapTo=FPC:a;FPC-WIN32:c", {"FPC", "WIN32", "X86"}, false, "c", true},
      {"MapTo=FPC-WIN32-X86:d;FPC-WIN32:c", {"FPC", "WIN32", "X86"}, false, "d", true},
      {"MapTo=a;b", {"FPC", "WIN32", "X86"}, false, "a", true},
      {"MapTo=plain", {}, false, "plain", true},
      {"MapTo=FPC:a;Default:b", {"FPC", "", ""}, true, "", true},
      {"MapTo", {}, false, "", true},
      {"MapTo=", {}, false, "", true},
      {"Other=x", {}, false, "", false},
  };
  // This unit has no programme, so there is no target to choose by: the attribute is still found,
  // but its value is empty.
  auto *loose = new TUnit(nullptr, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Loose");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Attribute);
    GTarget = c.Target;
    TLabelEntity *label = Declared(c.OutsideProgramme ? loose->GetBlock() : FMain->GetBlock(), "L", {c.Attribute});
    // A value that cannot come from a case, so the checks show that the lookup overwrites it even
    // when the attribute is missing and the result is empty.
    std::string value = "unchanged";
    // The lookup ignores letter case: the attribute is written "MapTo" here, and asked for as
    // "mapto" and "MAPTO".
    EXPECT_EQ(label->GetAttribute("mapto", value), c.Found);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(label->HasAttribute("MAPTO"), c.Found);
  }
}

TEST_F(DeclarationNames, CommaListsAndExternalNames) {
  // Without a value the label is external all the same, but has no external name of its own.
  TLabelEntity *bare = Declared(FMain->GetBlock(), "Bare", {"External"});
  EXPECT_TRUE(bare->IsExternal());
  EXPECT_EQ(bare->GetExternalName(), "");
  // The external name is the first item of the comma list. The quotes are removed and the space
  // inside them stays; "lib.js" is not part of the name.
  TLabelEntity *named = Declared(FMain->GetBlock(), "Named", {"External=\"lib func\",lib.js"});
  EXPECT_EQ(named->GetExternalName(), "lib func");
  // The second item counts although a space precedes it and its case differs. Finding "false" in
  // this list is what makes the label keep its name.
  TLabelEntity *kept = Declared(FMain->GetBlock(), "Kept", {"Obfuscate=True, False"});
  EXPECT_TRUE(kept->AttributeValueContains("Obfuscate", "false"));
  EXPECT_TRUE(kept->KeepsName());
  EXPECT_FALSE(named->KeepsName());
  TLabelEntity *call = Declared(FMain->GetBlock(), "Call", {"CallingConvention=StdCall"});
  EXPECT_EQ(call->GetCallingConvention(), "StdCall");

  rtl::TStringList names;
  AddExternalName(named, names);
  // Adding the same name a second time leaves the list at one entry.
  AddExternalName(named, names);
  EXPECT_EQ(names.Count(), 1);

  // Members of an external class are external; enumerated values follow
  // their type.
  auto *shape = new TClassDeclaration(FMain->GetBlock());
  shape->SetName("TShape");
  shape->GetAttributes()->Add("External=Shape");
  auto *member = new TField(shape);
  member->SetName("Width");
  EXPECT_TRUE(member->IsExternal());
  auto *colours = new TEnumeratedTypeDeclaration(FMain->GetBlock());
  colours->GetAttributes()->Add("External=Colours");
  // The value has no attribute of its own, so both its being external and the name "Colours" come
  // from the enumerated type.
  auto *red = new TEnumeratedTypeValue(colours);
  EXPECT_TRUE(red->IsExternal());
  EXPECT_EQ(red->GetExternalName(), "Colours");
}

// Digits run through 32 letters, A to Z and then a to f, with the lowest digit first: 32 is "AB"
// and 33 is "BB". Locals use r to u for 0 to 3, then "x" and the code of serial minus 4, so 31
// gives "xb". Parameters use v and w, then "y" and the code of serial minus 2, so 31 gives "yd".
TEST_F(DeclarationNames, CompactNameEncodings) {
  struct Case {
    int32_t Serial;
    const char *Global;
    const char *Local;
    const char *Parameter;
  } cases[] = {
      {0, "A", "r", "v"},   {1, "B", "s", "w"},    {2, "C", "t", "yA"},  {3, "D", "u", "yB"},
      {4, "E", "xA", "yC"}, {31, "f", "xb", "yd"}, {32, "AB", "xc", "ye"}, {33, "BB", "xd", "yf"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(EncodeNameSerial(c.Serial), c.Global) << c.Serial;
    EXPECT_EQ(EncodeLocalSerial(c.Serial), c.Local) << c.Serial;
    EXPECT_EQ(EncodeParameterSerial(c.Serial), c.Parameter) << c.Serial;
  }
  // The leading digit is replaced, not prefixed, and the space becomes an underscore; dots and
  // colons stay.
  EXPECT_EQ(MakeIdentifier("9lives.and:more here"), "_lives.and:more_here");
  // The comparison ignores case and the result keeps the given spelling. It covers the whole word,
  // so "deleted" is left alone.
  EXPECT_EQ(AvoidScriptReservedName("Delete"), "Delete_");
  EXPECT_EQ(AvoidScriptReservedName("deleted"), "deleted");
}

TEST_F(DeclarationNames, TargetNames) {
  // Both settings are switched off so that the spellings below are not altered by them.
  FProgramme->SetLowerCaseNames(0);
  FProgramme->SetSystemNames(0);
  TLabelEntity *global = Declared(FMain->GetBlock(), "Total", {});
  // The expected name is worked out from the label's own number, because that depends on how many
  // declarations the fixture has already made under the programme.
  const std::string compact = EncodeNameSerial(global->GetShortNameNumber());
  EXPECT_EQ(global->GetTargetName(false, false), compact);
  TLabelEntity *mapped = Declared(FMain->GetBlock(), "Mapped", {"MapTo=window.total"});
  EXPECT_EQ(mapped->GetTargetName(true, false), "window.total");
  TLabelEntity *field = Declared(FMain->GetBlock(), "Amount", {"DBField"});

  {
    // The first switch is target naming, the second compact names. With compact names off, the
    // declared spelling comes through.
    TNamingSwitchesScope plain({true, false});
    EXPECT_EQ(global->GetTargetName(false, false), "Total");
    // The second argument asks for the database field form, and the DBField attribute then adds
    // the underscore; the next line shows the plain name without it.
    EXPECT_EQ(field->GetTargetName(false, true), "_Amount");
    EXPECT_EQ(field->GetTargetName(false, false), "Amount");
    FProgramme->SetLowerCaseNames(1);
    EXPECT_EQ(global->GetTargetName(false, false), "total");
    FProgramme->SetLowerCaseNames(0);
  }
  {
    // With target naming off the declared name is used even though compact names are on, while the
    // underscore for the database field still applies.
    TNamingSwitchesScope off({false, true});
    EXPECT_EQ(mapped->GetTargetName(false, false), "Mapped") << "MapTo is ignored with target naming off";
    EXPECT_EQ(field->GetTargetName(false, true), "_Amount");
  }
  EXPECT_TRUE(NamingSwitches().TargetNaming) << "the scope restores the switches";

  // A browser-side goto keeps its name as "goto_" when external, and with
  // compact names off.
  auto *browser = new TBrowserProgramme();
  browser->Reset("Demo");
  auto *page = new TUnit(browser, TUnitItemKind::Page, "", false, TUnitLanguage::Pascal, "Page");
  browser->GetUnits()->Add(page, page->GetNameSymbol());
  TLabelEntity *jump = Declared(page->GetBlock(), "goto", {"External"});
  EXPECT_EQ(jump->GetTargetName(false, false), "goto_");
  TLabelEntity *internal = Declared(page->GetBlock(), "goto", {});
  {
    // Unlike the external label, this one would get a compact name by default, so compact names
    // are turned off to reach the reserved word rule.
    TNamingSwitchesScope plain({true, false});
    EXPECT_EQ(internal->GetTargetName(false, false), "goto_");
  }

  // Locals and parameters take their own sets.
  auto *header = new TFunctionHeader(FMain->GetBlock());
  header->SetName("Run");
  TFunctionBody *body = header->CreateBody();
  auto *first = new TVariable(body->GetBlock());
  first->SetName("i");
  body->GetBlock()->GetVariables()->Add(first);
  auto *second = new TVariable(body->GetBlock());
  second->SetName("j");
  body->GetBlock()->GetVariables()->Add(second);
  // As the function's second variable it has local serial 1, which is "s" in the local set.
  EXPECT_EQ(second->GetTargetName(false, false), "s");
  auto *parameter = new TFunctionParameter(header);
  parameter->SetName("Value");
  header->GetParametersField()->Add(parameter);
  // Parameters are counted apart from variables: with two variables already in the body, the first
  // parameter still gets serial 0, "v".
  EXPECT_EQ(parameter->GetTargetName(false, false), "v");

  // This scope lasts to the end of the test, so both names below are formed without compact
  // encoding.
  TNamingSwitchesScope plain({true, false});
  TLabelEntity *spaced = Declared(FMain->GetBlock(), "two words", {});
  // A name with a space is quoted in its target form, whereas the identifier form replaces the
  // space with an underscore.
  EXPECT_EQ(spaced->GetTargetName(true, false), "\"two words\"");
  EXPECT_EQ(spaced->GetIdentifierName(), "two_words");
}

TEST_F(DeclarationNames, QualifiedNamesAndNameTests) {
  auto *shape = new TClassDeclaration(FMain->GetBlock());
  shape->SetName("TShape");
  auto *width = new TProperty(shape);
  width->SetName("Width");
  EXPECT_EQ(width->GetQualifiedName(), "main.TShape.Width");
  auto *area = new TFunctionHeader(FMain->GetBlock());
  area->SetName("Area");
  // The header is a child of the unit's block, not of the class. The owner reference is what puts
  // TShape into its qualified name.
  area->SetOwnerReferenceField(Name(area, "TShape"));
  EXPECT_EQ(area->GetQualifiedName(), "main.TShape.Area");
  // A unit is qualified by its unit name like anything inside it, so its own name appears twice.
  EXPECT_EQ(FMain->GetQualifiedName(), "main.main");

  auto *root = new TClassDeclaration(FMain->GetBlock());
  root->SetName("TObject");
  EXPECT_TRUE(root->IsTObjectClass());
  auto *band = new TField(shape);
  band->SetName("BandIndex");
  EXPECT_TRUE(band->IsBandIndexField());
  EXPECT_TRUE(band->IsContainer());
  EXPECT_TRUE(Declared(FMain->GetBlock(), "_TInternal", {})->HasInternalPrefix());
  EXPECT_FALSE(root->HasInternalPrefix());
}

} // namespace
} // namespace bravel::compiler::model::test
