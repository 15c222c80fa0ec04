// Reference parts: defaults, links to declarations in the same and other
// units, embedded declarations, with indexes, locations, release and dumps.
#include "ProgrammeFixture.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace bravel::compiler::model::test {
namespace {

using References = ProgrammeFixture;

// Follows reference parts from creation through binding to release, on short chains built by hand.
// Binding puts a part into one of two lists of its declaration, depending on whether both lie in
// the same unit, and CountOf reads these lists to see the part arrive and leave. Neighbouring
// parts are linked in both directions by the tests themselves. Where objects may be gone, their
// slots in the semantic map are checked through indexes noted beforehand.
int32_t CountOf(const TCodeEntityList *list) { return EntityListCount(list); }

TEST_F(References, NewPartsNeedBindingAndLinkInsideTheirUnit) {
  auto *reference = new TReference(FMain->GetBlock());
  EXPECT_EQ(reference->GetLinkKind(), TReference::LinkInUnit);
  EXPECT_EQ(reference->GetTokenKind(), TReference::TokenIdentifier);
  EXPECT_EQ(reference->GetWithIndex(), -1);
  EXPECT_FALSE(reference->HasWithIndex());
  EXPECT_TRUE(reference->NeedsBinding());
  EXPECT_TRUE(reference->HasNoName());
  EXPECT_FALSE(reference->IsTypeReference());
  // A new part has no argument list yet, and asking for an argument then gives null.
  EXPECT_EQ(reference->GetArgumentList(), nullptr);
  EXPECT_EQ(reference->GetArgument(0), nullptr);

  TVariable *variable = Variable(FMain, "v", "Integer");
  EXPECT_TRUE(variable->GetTypeReference()->IsTypeReference()) << "the type of a declaration";
  auto *constant = new TConstant(FMain->GetBlock());
  auto *value = new TConstantExpression(constant);
  // The parents run from part to expression to constant value to constant. Being somewhere below a
  // declaration does not make a part its type.
  auto *inValue = new TReference(new TExpression(value));
  EXPECT_FALSE(inValue->IsTypeReference()) << "a value inside a constant";
  reference->SetName("x");
  EXPECT_EQ(reference->GetKindName(), "TReference Value=x");
}

TEST_F(References, BindingMovesThePartBetweenTheDeclarationsLists) {
  TUnit *other = AddUnit("Other");
  TVariable *there = Variable(other, "Shared", "Integer");
  TVariable *here = Variable(FMain, "Local", "Integer");
  auto *use = new TReference(FMain->GetBlock());
  use->SetName("Shared");

  use->SetDeclaration(there);
  EXPECT_EQ(use->GetLinkKind(), TReference::LinkToOtherUnit);
  EXPECT_FALSE(use->NeedsBinding());
  EXPECT_EQ(CountOf(there->GetExternalReferences()), 1);
  EXPECT_EQ(CountOf(there->GetReferences()), 0);

  // Binding again needs no unbinding first: the part leaves the external list of the old
  // declaration and enters the inner list of the new one.
  use->SetDeclaration(here);
  EXPECT_EQ(use->GetLinkKind(), TReference::LinkInUnit);
  EXPECT_EQ(CountOf(there->GetExternalReferences()), 0) << "out of the old declaration's list";
  EXPECT_EQ(CountOf(here->GetReferences()), 1);
  EXPECT_EQ(here->GetReferences()->GetItem(0), use);

  use->SetDeclaration(nullptr);
  EXPECT_FALSE(use->IsResolved());
  EXPECT_EQ(CountOf(here->GetReferences()), 0);

  use->SetDeclaration(FMain);
  EXPECT_EQ(use->GetLinkKind(), TReference::LinkToOtherUnit) << "the unit itself counts as outside";

  auto *loose = new TReference(nullptr);
  // Without a parent there is no unit to compare with, so the declaration is not taken and no
  // error is raised.
  loose->SetDeclaration(here);
  EXPECT_FALSE(loose->IsResolved()) << "a part outside any unit stays unresolved";
}

TEST_F(References, EmbeddedDeclarationsBelongToThePart) {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "own");
    auto *variable = new TVariable(FMain->GetBlock());
    auto *type = new TReference(variable);
    // Link kind and shared flag are set before the declaration, because binding keeps an embedded
    // link and the next binding decides by the flag whether the old declaration is released.
    type->SetLinkKind(TReference::LinkEmbedded);
    type->SetSharedDeclaration(shared);
    auto *arrayType = new TArrayTypeDeclaration(type);
    type->SetDeclaration(arrayType);
    EXPECT_EQ(type->GetLinkKind(), TReference::LinkEmbedded);
    // True in both passes, so this answer alone does not tell whether a replaced declaration will
    // be released.
    EXPECT_TRUE(type->OwnsDeclaration());
    // Taken now, since the array type may no longer exist after the next line.
    const int32_t old = arrayType->GetIndex();
    type->SetDeclaration(new TArrayTypeDeclaration(type));
    // A released slot may be taken again at once by the new list.
    const bool released = context->IsFree(old) || SemanticMapSlotObject(context->Slots()[old]) != arrayType;
    EXPECT_EQ(released, !shared);
  }
}

TEST_F(References, WithIndexesKeepSevenAndMoreObjectsApart) {
  auto *reference = new TReference(FMain->GetBlock());
  // Link kind and token kind share the flags with the index. Values other than the defaults make
  // it visible if writing the index spills into them.
  reference->SetLinkKind(TReference::LinkToOtherUnit);
  reference->SetTokenKind(TReference::TokenNumber);
  struct Case {
    int32_t Set;
    int32_t Read;
  } cases[] = {{-1, -1}, {0, 0}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {30, 30}, {62, 62}, {63, 62}, {1000, 62}, {-5, -1}};
  // Values outside the range are clamped and not refused: 63 and 1000 read back as 62, and -5 as
  // -1, which means no index.
  for (const Case &c : cases) {
    reference->SetWithIndex(c.Set);
    EXPECT_EQ(reference->GetWithIndex(), c.Read) << c.Set;
    EXPECT_EQ(reference->GetLinkKind(), TReference::LinkToOtherUnit) << "other bits untouched";
    EXPECT_EQ(reference->GetTokenKind(), TReference::TokenNumber);
  }
  // Older maps keep the index plus 1 in bits 28-30 alone.
  reference->SetWithIndex(-1);
  // The or can only add bits, so the index was reset just before. The field then holds 6, which
  // reads as 6 - 1 = 5.
  reference->SetFlags(reference->GetFlags() | (6u << TReference::WithLowShift));
  EXPECT_EQ(reference->GetWithIndex(), 5);
}

TEST_F(References, LaterPartsNeverSortBeforeEarlierOnes) {
  auto *a = Name(FMain->GetBlock(), "a");
  auto *b = Name(FMain->GetBlock(), "b");
  auto *c = Name(FMain->GetBlock(), "c");
  a->SetNext(b);
  b->SetPrevious(a);
  b->SetNext(c);
  c->SetPrevious(b);
  // All three get the same position, yet must compare as strictly rising, so the order in the
  // chain breaks the tie.
  for (TReference *part : {a, b, c})
    part->SetPosition(100);
  EXPECT_LT(a->GetSourcePosition().Position, b->GetSourcePosition().Position);
  EXPECT_LT(b->GetSourcePosition().Position, c->GetSourcePosition().Position);
  EXPECT_EQ(c->GetChainStart(), a);
  EXPECT_EQ(a->GetChainEnd(), c);

  // (x): a part without a name holding one expression sorts after it.
  auto *parenthesised = Name(FMain->GetBlock(), "");
  parenthesised->SetPosition(10);
  auto *inner = Terms(parenthesised, [&](TCodeEntity *p) {
    TReference *x = Name(p, "x");
    x->SetPosition(12);
    return x;
  });
  parenthesised->GetArguments()->Add(inner);
  // The part's own position is 10, but the x inside stands at 12, and the result is one past it:
  // 12 + 1 = 13.
  EXPECT_EQ(parenthesised->GetSourcePosition().Position, 13u);
}

TEST_F(References, PartBeforeAColumn) {
  auto *a = Name(FMain->GetBlock(), "a");
  auto *b = Name(FMain->GetBlock(), "b");
  a->SetNext(b);
  b->SetPrevious(a);
  a->SetRange(TSourcePosition::Pack(2, 0), TSourcePosition::Pack(2, 1));
  b->SetRange(TSourcePosition::Pack(2, 2), TSourcePosition::Pack(2, 3));
  EXPECT_EQ(a->FindPartBefore(1, 2), a);
  EXPECT_EQ(a->FindPartBefore(5, 2), b);
  EXPECT_EQ(a->FindPartBefore(0, 2), nullptr);
  EXPECT_EQ(a->FindPartBefore(0, 3), b);
}

TEST_F(References, ReleasingTheFirstPartReleasesTheChainAndItsArguments) {
  TVariable *target = Variable(FMain, "f", "Integer");
  auto *f = Name(FMain->GetBlock(), "f", TReference::TokenIdentifier, target);
  auto *call = Name(FMain->GetBlock(), "(", TReference::TokenSymbol);
  f->SetNext(call);
  call->SetPrevious(f);
  TExpression *argument = Terms(call, [&](TCodeEntity *p) { return Name(p, "y"); });
  call->GetArguments()->Add(argument);
  // Read before the release, because the objects cannot be asked afterwards.
  const int32_t indexes[] = {f->GetIndex(), call->GetIndex(), argument->GetIndex(),
                             argument->GetTerm(0)->GetIndex(), call->GetArgumentList()->GetIndex()};
  ASSERT_EQ(CountOf(target->GetReferences()), 1);
  ReleaseEntity(f);
  TSemanticMapContext *context = CurrentSemanticMapContext();
  for (int32_t index : indexes)
    EXPECT_TRUE(context->IsFree(index)) << index;
  EXPECT_EQ(CountOf(target->GetReferences()), 0) << "out of its declaration's list";
  // The release goes down into what the chain owns, not across to what it refers to: the variable
  // keeps its slot.
  EXPECT_FALSE(context->IsFree(target->GetIndex()));
}

TEST_F(References, DumpLines) {
  TVariable *target = Variable(FMain, "Total", "Integer");
  auto *assignment = new TAssignment(FMain->GetBlock());
  auto *a = Name(assignment, "Total", TReference::TokenIdentifier, target);
  auto *b = Name(assignment, "AVeryLongMemberNameThatDoesNotFitTheColumn");
  a->SetNext(b);
  b->SetPrevious(a);
  a->SetLocation({4, 2, 7, 31, 0});
  rtl::TStringList lines;
  a->Dump(lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Get(0), "    31,    4,  2,ttIdentifier  ,TAssignment         |Total......................... -> "
                          "Total.........................|faInternalLink, main.TVariable");
  // The name column has a fixed width: two dots for the second part, 27 letters and "~" for the
  // cut make 30 characters. An unbound part ends in "Nil", and one without a location shows zeros.
  EXPECT_EQ(lines.Get(1), "     0,    0,  0,ttIdentifier  ,TAssignment         |..AVeryLongMemberNameThatDoes~ -> Nil");
}

} // namespace
} // namespace bravel::compiler::model::test
