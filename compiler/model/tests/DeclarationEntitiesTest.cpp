// Declarations: the declaration level's record, creation values, numbering
// under a programme, the name's copy step, traversal and the map file.
#include "compiler/model/DeclarationEntities.h"

#include "EntityRecords.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// A declaration that numbers the declarations made below it, as a programme
// does. Tag 37 only shows the record; the factory does not know it.
#define BRAVEL_FIELDS_TNumberingDeclaration(X)
// Stands in for a programme in the numbering test: it hands out numbers through its override,
// while its own constructor passes a null parent, so it has nothing above it to be numbered by and
// keeps 0 and 0 itself.
class TNumberingDeclaration : public TDeclaration {
  BRAVEL_CONCRETE_ENTITY(TNumberingDeclaration, TDeclaration, 37, BRAVEL_FIELDS_TNumberingDeclaration)

public:
  TNumberingDeclaration() : TDeclaration(nullptr) {}
  // Gives out the current pair and then moves both counters on by one, so successive declarations
  // below it get 10 and 500, then 11 and 501. The return value true reports that numbers were
  // supplied.
  bool NextDeclarationNumbers(int32_t &sequenceNumber, int32_t &shortNameNumber) override {
    sequenceNumber = FNextSequence++;
    shortNameNumber = FNextShortName++;
    return true;
  }
  // The two counters start at different non-zero values, so a declaration that got no number, or
  // got the two numbers swapped, can be told from a correct one.
  int32_t FNextSequence = 10;
  int32_t FNextShortName = 500;
};

using Declarations = MapFixture;
using DeclarationFile = MapFileFixture;

// The declaration level of a fresh declaration: no name, numbers 0, the
// attribute list, no lists, no description, used.
std::string FreshDeclarationLevel(const TDeclaration &declaration) {
  // Seven four-byte fields and one byte make the 29 bytes: name, sequence number, attributes,
  // references, description, external references, short name number, usage mark. The attributes
  // index is read from the declaration because its list already exists after construction and its
  // index depends on what was made before it.
  return Le32(0) + Le32(0) + Le32(uint32_t(declaration.GetAttributesIndex())) + Le32(0) + Le32(0) + Le32(0) +
         Le32(0) + "\x02";
}

// Each case's function makes its entity and also builds the expected bytes, because the entity
// indexes in the record are known only once the entities exist. The strings are joined without
// padding, so a gap or a swapped field makes the comparison fail.
TEST_F(Declarations, RecordsHoldTheirLevelsInOrderUnpadded) {
  const std::vector<TRecordCase> cases = {
      {"fresh label: tag, code level, 29 declaration bytes",
       [](TCodeEntity *parent, std::string &expected) {
         auto *label = new TLabelEntity(parent);
         expected = "\x28" + CodeLevel(parent) + FreshDeclarationLevel(*label);
         return label;
       }},
      {"every declaration field set",
       [](TCodeEntity *parent, std::string &expected) {
         // Each field gets a value other than its fresh one, so a field that was left out or
         // written in the wrong place shows.
         auto *label = new TLabelEntity(parent);
         auto *references = new TCodeEntityList();
         auto *description = new TDescription(label);
         auto *external = new TCodeEntityList();
         label->SetName("ab");
         // The four bytes all differ: written low byte first, 0x04030201 becomes 01 02 03 04. The
         // short name number 0x0D0C0B0A works the same way and comes out as 0A 0B 0C 0D.
         label->SetSequenceNumber(0x04030201);
         label->SetReferences(references);
         label->SetDescription(description);
         label->SetExternalReferences(external);
         label->SetShortNameNumber(0x0D0C0B0A);
         // Zero differs from the fresh mark 2. The expected byte is built with std::string(1,
         // '\0'), since a plain "\0" literal would append nothing.
         label->SetUsageMark(0);
         // The explicit length 4 keeps the zero byte inside the name field; without it the string
         // would end after "ab" and every later field would be compared two bytes too early.
         expected = "\x28" + CodeLevel(parent) + std::string("ab\x00\x02", 4) + "\x01\x02\x03\x04" +
                    Le32(uint32_t(label->GetAttributesIndex())) + Le32(uint32_t(references->GetIndex())) +
                    Le32(uint32_t(description->GetIndex())) + Le32(uint32_t(external->GetIndex())) +
                    "\x0A\x0B\x0C\x0D" + std::string(1, '\0');
         return label;
       }},
      {"set element: two bounds",
       [](TCodeEntity *parent, std::string &expected) {
         // A set element has no declaration level: its two bound indexes follow the code level
         // directly, lower bound first.
         auto *element = new TSetElement(parent);
         auto *low = new TExpression(element);
         auto *high = new TExpression(element);
         element->SetLowValue(low);
         element->SetHighValue(high);
         expected = "\x26" + CodeLevel(parent) + Le32(uint32_t(low->GetIndex())) + Le32(uint32_t(high->GetIndex()));
         return element;
       }},
      {"set element: a single value writes the upper bound 0",
       [](TCodeEntity *parent, std::string &expected) {
         auto *element = new TSetElement(parent);
         auto *low = new TExpression(element);
         // The upper bound is left unset on purpose. Its field is still written, as index 0, so
         // the record has the same length with one bound or two.
         element->SetLowValue(low);
         expected = "\x26" + CodeLevel(parent) + Le32(uint32_t(low->GetIndex())) + Le32(0);
         return element;
       }},
  };
  auto *parent = new TLabelEntity(nullptr);
  ExpectRecords(cases, parent);
}

// Numbers are taken while a declaration is being constructed, so the order of the constructor
// calls decides who gets which pair. Reordering them changes the expected values in the table.
TEST_F(Declarations, NumbersComeFromTheNearestProgrammeAbove) {
  auto *loose = new TLabelEntity(nullptr);
  // Having a declaration as parent is not enough to be numbered: an ordinary label supplies no
  // numbers, and with nothing above it the child stays at 0 and 0.
  auto *looseChild = new TLabelEntity(loose);
  auto *programme = new TNumberingDeclaration();
  auto *first = new TLabelEntity(programme);
  auto *between = new TExpression(first); // not a declaration: looked through
  // The search for a numbering declaration climbs from the expression to the first label and on to
  // the programme. The expression used up no number, so this label gets 11 and 501.
  auto *second = new TLabelEntity(between);
  struct Case {
    const char *What;
    TDeclaration *Declaration;
    int32_t Sequence, ShortName;
  } cases[] = {
      {"outside a programme", loose, 0, 0},
      {"below a declaration outside a programme", looseChild, 0, 0},
      {"the programme itself", programme, 0, 0},
      {"first under the programme", first, 10, 500},
      {"next, below an expression", second, 11, 501},
  };
  // Besides the numbers, every row must show the same fresh state, whether or not it lies under a
  // programme: used, unnamed, no lists and no description.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Declaration->GetSequenceNumber(), c.Sequence);
    EXPECT_EQ(c.Declaration->GetShortNameNumber(), c.ShortName);
    EXPECT_EQ(c.Declaration->GetUsageMark(), TDeclaration::Used);
    // A fatal check, because the next line dereferences the attribute list. That list exists from
    // construction and is owned by its own declaration.
    ASSERT_NE(c.Declaration->GetAttributes(), nullptr);
    EXPECT_TRUE(SameEntity(c.Declaration->GetAttributes()->GetOwner(), c.Declaration));
    EXPECT_EQ(c.Declaration->GetReferences(), nullptr);
    EXPECT_EQ(c.Declaration->GetExternalReferences(), nullptr);
    EXPECT_EQ(c.Declaration->GetDescription(), nullptr);
    EXPECT_EQ(c.Declaration->GetNameSymbol(), 0u);
  }
}

// Inside a transaction a change goes to a copy of the entity, and original and copy start with the
// same name symbol. The copy must count as a further user of that name; otherwise renaming it
// would give up the reference the original still depends on.
TEST_F(Declarations, CopyHoldsItsOwnNameReference) {
  auto *label = new TLabelEntity(nullptr);
  label->SetName("LongEnoughToBeHashed");
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  label->SetName("SomethingElseEntirely"); // copies, then drops the copy's reference
  EXPECT_EQ(label->GetName(), "SomethingElseEntirely");
  // The transaction ends without its change being kept, so the label resolves to the original
  // entity again and shows its old name.
  TSemanticMap::EndTransaction();
  EXPECT_EQ(label->GetName(), "LongEnoughToBeHashed");
  // Asks the symbol table itself, which shows that the text is still stored there and was not
  // dropped together with the copy's reference.
  EXPECT_EQ(FSymbols->GetName(label->GetNameSymbol()), "LongEnoughToBeHashed");
}

// Setting a name equal to the present one must not start a copy. An unnamed declaration already
// has the empty name, so the first call leaves the entity as it is.
TEST_F(Declarations, EmptyNameOnUnnamedDeclarationDoesNotCopy) {
  auto *label = new TLabelEntity(nullptr);
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  label->SetName("");
  // Resolving gives the entity that is current in the transaction. The same pointer means no copy
  // was made; after the real change to "x" below, it must be a different one.
  EXPECT_EQ(ResolveEntity(static_cast<TAbstractCodeEntity *>(label)), label);
  label->SetName("x");
  EXPECT_NE(ResolveEntity(static_cast<TAbstractCodeEntity *>(label)), label);
  TSemanticMap::EndTransaction();
}

// A declaration names itself with its identifier; other entities by class.
TEST_F(Declarations, KindNameAndDumpNameTheIdentifier) {
  auto *named = new TLabelEntity(nullptr);
  named->SetName("Retry");
  auto *unnamed = new TLabelEntity(nullptr);
  auto *element = new TSetElement(nullptr);
  auto *constructor = new TSetConstructor(nullptr);
  struct TCase {
    TCodeEntity *Entity;
    const char *KindName;
  };
  // The set constructor prints an empty identifier just as the unnamed label does, while the set
  // element, which has no declaration level, prints its class name alone.
  const TCase cases[] = {
      {named, "TLabelEntity Identifier=Retry"},
      {unnamed, "TLabelEntity Identifier="},
      {element, "TSetElement"},
      {constructor, "TSetConstructor Identifier="},
  };
  rtl::TStringList lines;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.KindName);
    EXPECT_EQ(c.Entity->GetKindName(), c.KindName);
    c.Entity->Dump(lines);
  }
  // Each entity must add exactly one line. The check is fatal because the loop below reads lines
  // by index and pairs them with the cases in the same order.
  ASSERT_EQ(lines.Count(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lines.Get(i), cases[i].KindName);
}

// Releasing a declaration leaves the references that resolve to it
// unresolved and releases its two lists, not the references in them.
TEST_F(Declarations, ReleaseLeavesItsReferencesUnresolved) {
  auto *declaration = new TLabelEntity(nullptr);
  auto *other = new TLabelEntity(nullptr);
  // Binds a reference to its target without any list being involved; the test fills the two lists
  // by hand below, so it can also list a reference that is bound to something else.
  auto reference = [](uint32_t linkKind, TDeclaration *target) {
    auto *made = new TReference(nullptr);
    made->SetLinkKind(linkKind);
    made->StoreDeclaration(target);
    return made;
  };
  TReference *inUnit = reference(TReference::LinkInUnit, declaration);
  TReference *fromOtherUnit = reference(TReference::LinkToOtherUnit, declaration);
  TReference *rebound = reference(TReference::LinkInUnit, other); // listed, but bound elsewhere since
  auto *references = new TCodeEntityList();
  references->Add(inUnit);
  references->Add(rebound);
  declaration->SetReferences(references);
  auto *externalReferences = new TCodeEntityList();
  externalReferences->Add(fromOtherUnit);
  declaration->SetExternalReferences(externalReferences);
  // The indexes are read before the release, since the list pointers must not be used once the
  // lists are gone.
  const int32_t lists[] = {references->GetIndex(), externalReferences->GetIndex()};

  // The release goes through both lists but unbinds just those references that still resolve to
  // this declaration. The rebound one is listed too, yet keeps its other target.
  ReleaseEntity(declaration);
  EXPECT_EQ(inUnit->GetDeclaration(), nullptr);
  EXPECT_EQ(fromOtherUnit->GetDeclaration(), nullptr);
  EXPECT_EQ(rebound->GetDeclaration(), other);
  TSemanticMapContext *context = CurrentSemanticMapContext();
  for (int32_t list : lists)
    EXPECT_TRUE(context->IsFree(list));
  for (TReference *kept : {inUnit, fromOtherUnit, rebound})
    EXPECT_FALSE(context->IsFree(kept->GetIndex()));
}

// The references, external references and attributes are filled in so that a walk entering any of
// them would add words to the expected text.
TEST_F(Declarations, TraversalVisitsTheDescriptionOnly) {
  auto *label = new TLabelEntity(nullptr);
  label->SetName("L");
  label->SetDescription(new TDescription(label));
  auto *use = new TReference(nullptr);
  use->SetName("use");
  auto *references = new TCodeEntityList();
  references->Add(use);
  label->SetReferences(references);
  label->SetExternalReferences(references);
  label->GetAttributes()->Add("MapTo=x");
  // Children come before their parent, so the description is printed ahead of the label, which
  // appears under its name.
  EXPECT_EQ(WalkDump(label), "Description L");

  auto *element = new TSetElement(nullptr);
  auto *low = new TExpression(element);
  auto *high = new TExpression(element);
  auto *highTerms = new TCodeEntityList();
  auto *bound = new TReference(high);
  bound->SetName("hi");
  highTerms->Add(bound);
  high->SetTerms(highTerms);
  element->SetLowValue(low);
  element->SetHighValue(high);
  // The lower bound comes first, then the upper bound's term "hi", then the upper bound itself and
  // last the set element. The named term tells the two expressions apart.
  EXPECT_EQ(WalkDump(element), "Expression hi Expression SetElement");
}

TEST_F(DeclarationFile, DeclarationsSurviveTheMapFile) {
  auto *label = new TLabelEntity(nullptr);
  label->SetName("LabelWithALongName");
  label->GetAttributes()->Add("External=lib");
  auto *description = new TDescription(label);
  description->GetText()->Add("the label");
  description->SetKind(2);
  label->SetDescription(description);
  auto *use = new TReference(nullptr);
  use->SetName("LabelWithALongName");
  use->SetLinkKind(TReference::LinkInUnit);
  // Label and reference now point at each other, one through its list and the other through its
  // declaration, so the file has to restore links in both directions.
  use->SetDeclaration(label);
  auto *references = new TCodeEntityList();
  references->Add(use);
  label->SetReferences(references);
  // With just a lower bound set, the empty upper bound passes through the file as well.
  auto *element = new TSetElement(label);
  element->SetLowValue(new TExpression(element));
  ExpectRoundTrip();
}

} // namespace
} // namespace bravel::compiler::model::test
