// Expressions, references, constants and descriptions: records, the walk
// along a dotted chain, and the map file.
#include "compiler/model/ExpressionEntities.h"

#include "EntityRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using Expressions = MapFixture;
using ExpressionFile = MapFileFixture;

// A new reference needs binding, names an identifier and links inside its
// unit (stored as 2); a new expression has no unary operator (stored as 2).
constexpr uint32_t NewReferenceFlags = TReference::NeedsBindingFlag | (2u << TReference::TokenKindShift);
// The flags word of an expression without a prefix is therefore not zero, and the expected records
// below have to include it.
constexpr uint32_t NewExpressionFlags = 2u << TExpression::PrefixShift;

// Each case builds an entity under the shared parent and spells out its expected bytes: the class
// tag, the part common to code entities, then the fields of the class. ExpectRecords receives the
// whole table, so a new class needs just another row.
TEST_F(Expressions, RecordsFollowTheCodeLevel) {
  const std::vector<TRecordCase> cases = {
      {"new operator: 21 bytes, code 9",
       [](TCodeEntity *parent, std::string &expected) {
         // The leading byte is the tag of TOperator, 7; the closing 9 is the operator kind a new
         // operator starts with.
         expected = "\x07" + CodeLevel(parent) + "\x09";
         return new TOperator(parent);
       }},
      {"reference without arguments writes the list 0",
       [](TCodeEntity *parent, std::string &expected) {
         auto *part = Ref(parent, "ab");
         auto *next = Ref(parent, "c");
         auto *declaration = new TLabelEntity(nullptr);
         part->SetNext(next);
         next->SetPrevious(part);
         // Set before the declaration is stored. StoreDeclaration leaves the link kind as it is,
         // so the record must show 3 where a new reference has 2.
         part->SetLinkKind(TReference::LinkToOtherUnit);
         part->StoreDeclaration(declaration);
         // The explicit length 4 keeps the zero byte inside the literal, where a plain C string
         // would end. The last four values are argument list, declaration, previous part and next
         // part; here the first and third are 0.
         expected = "\x08" + CodeLevel(parent, NewReferenceFlags | 3u << TReference::LinkKindShift) + std::string("ab\x00\x02", 4) +
                    Le32(0) + Index(declaration) + Le32(0) + Index(next);
         return part;
       }},
      {"call part with its argument list, after the part before it",
       [](TCodeEntity *parent, std::string &expected) {
         auto *before = Ref(parent, "f");
         auto *call = Ref(parent, "(");
         auto *arguments = new TCodeEntityList();
         arguments->Add(Expr(call, "x"));
         call->SetArgumentList(arguments);
         call->SetPrevious(before);
         before->SetNext(call);
         // The same four closing values as in the case above, with the other two filled: the
         // argument list and the previous part are set, declaration and next part are 0.
         expected = "\x08" + CodeLevel(parent, NewReferenceFlags | 2u << TReference::LinkKindShift) +
                    std::string("(\x00\x00\x01", 4) + Index(arguments) + Le32(0) +
                    Index(before) + Le32(0);
         return call;
       }},
      {"expression: its terms",
       [](TCodeEntity *parent, std::string &expected) {
         auto *expression = Expr(parent, "a");
         expected = "\x09" + CodeLevel(parent, NewExpressionFlags) + Index(expression->GetTerms());
         return expression;
       }},
      {"constant record: values, then field names",
       [](TCodeEntity *parent, std::string &expected) {
         auto *constant = new TConstantRecord(parent);
         auto *values = new TCodeEntityList();
         auto *fields = new TNamedEntityList();
         constant->SetValues(values);
         constant->SetFields(fields);
         // Tag 11 is written as 0x0B. Values come before fields, whatever the order of the setter
         // calls.
         expected = "\x0B" + CodeLevel(parent) + Index(values) + Index(fields);
         return constant;
       }},
      {"constant expression: the three forms in order",
       [](TCodeEntity *parent, std::string &expected) {
         auto *constant = new TConstantExpression(parent);
         auto *array = new TConstantArray(constant);
         constant->SetArrayConstant(array);
         // The two forms that were not set are written as 0 and keep their places, so a reader can
         // tell from the position that the third one is the array.
         expected = "\x0C" + CodeLevel(parent) + Le32(0) + Le32(0) + Index(array);
         return constant;
       }},
      {"description: its own lines, then the 16-bit kind",
       [](TCodeEntity *parent, std::string &expected) {
         auto *description = new TDescription(parent);
         description->SetKind(0x0201);
         // 0x0201 is stored low byte first, as 01 02; two different bytes make a swapped order
         // visible. The tag 0x24 is 36.
         expected = "\x24" + CodeLevel(parent) + Index(description->GetText()) + "\x01\x02";
         return description;
       }},
  };
  auto *parent = new TConstantArray(nullptr);
  ExpectRecords(cases, parent);
  // Writes a reference without arguments and reads it back: the missing list has to return as
  // index 0.
  auto back = ReadRecord<TReference>(RecordBytes(*Ref(parent, "x"), true));
  EXPECT_EQ(back->GetArgumentListIndex(), 0);
}

// a.f(x).c with x a dotted y.z: a chain of parts, the call's argument an
// expression of its own chain.
struct TChain {
  TReference *A, *F, *Call, *C;
};
// Builds the parts and links them in both directions. The call is a part of its own, named "(",
// which follows the function's name and holds the argument list.
TChain MakeChain() {
  TChain chain;
  chain.A = Ref(nullptr, "a");
  chain.F = Ref(nullptr, "f");
  chain.Call = Ref(nullptr, "(");
  chain.C = Ref(nullptr, "c");
  TReference *parts[] = {chain.A, chain.F, chain.Call, chain.C};
  // Four parts need three links, so the loop stops at the last but one.
  for (int i = 0; i + 1 < 4; ++i) {
    parts[i]->SetNext(parts[i + 1]);
    parts[i + 1]->SetPrevious(parts[i]);
  }
  auto *argument = new TExpression(chain.Call);
  auto *y = Ref(argument, "y");
  auto *z = Ref(argument, "z");
  y->SetNext(z);
  z->SetPrevious(y);
  auto *terms = new TCodeEntityList();
  // Only y becomes a term. z is reached through y's next link; as a term of its own it would stand
  // in the expression twice.
  terms->Add(y);
  argument->SetTerms(terms);
  auto *arguments = new TCodeEntityList();
  arguments->Add(argument);
  chain.Call->SetArgumentList(arguments);
  return chain;
}

// Starting in the middle of the chain shows the direction: from the call, neither a nor f appears.
// The argument's parts y and z come before their Expression, and that before the call "(" which
// owns it; the next part c follows last.
TEST_F(Expressions, WalkGoesForwardAlongTheChainNeverBack) {
  const TChain chain = MakeChain();
  struct Case {
    const char *What;
    TReference *Start;
    const char *Dump;
  } cases[] = {
      {"from the first part", chain.A, "a f y z Expression ( c"},
      {"from the call", chain.Call, "y z Expression ( c"},
      {"from the last part", chain.C, "c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(WalkDump(c.Start), c.Dump);
  }
}

// An embedded declaration belongs to the reference and is visited before it. With the other two
// link kinds the declaration has its place elsewhere, and walking it here would visit it from each
// reference.
TEST_F(Expressions, OwnedDeclarationIsWalkedLinkedOneIsNot) {
  struct Case {
    uint32_t LinkKind;
    const char *Dump;
  } cases[] = {
      {TReference::LinkEmbedded, "D r"},
      {TReference::LinkInUnit, "r"},
      {TReference::LinkToOtherUnit, "r"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.LinkKind);
    auto *reference = Ref(nullptr, "r");
    auto *declaration = new TLabelEntity(reference);
    declaration->SetName("D");
    reference->SetLinkKind(c.LinkKind);
    reference->StoreDeclaration(declaration);
    // Storing the declaration must not change the link kind chosen a line earlier, or the walk
    // would be tested with another kind than the case names.
    EXPECT_EQ(reference->GetLinkKind(), c.LinkKind);
    EXPECT_EQ(WalkDump(reference), c.Dump);
  }
}

TEST_F(Expressions, ConstantsAndDescriptionsWalkTheirParts) {
  auto *constant = new TConstantExpression(nullptr);
  auto *record = new TConstantRecord(constant);
  auto *values = new TCodeEntityList();
  values->Add(Expr(record, "v1"));
  values->Add(Expr(record, "v2"));
  record->SetValues(values);
  auto *fields = new TNamedEntityList();
  auto *field = Ref(record, "f1");
  fields->Add(field, field->GetNameSymbol());
  record->SetFields(fields);
  constant->SetRecordConstant(record);
  auto *array = new TConstantArray(constant);
  auto *elements = new TCodeEntityList();
  elements->Add(Expr(array, "e1"));
  array->SetElements(elements);
  constant->SetArrayConstant(array);
  // The expression is set last but walked first: the order of the dump comes from the class and
  // not from the order of these calls.
  constant->SetExpression(Expr(constant, "x"));
  // Parts come before their owner, so v1, v2 and f1 stand before ConstantRecord. The second
  // argument leaves the wrapping Expression entries out of the dump.
  EXPECT_EQ(WalkDump(constant, "TExpression"), "x v1 v2 f1 ConstantRecord e1 ConstantArray ConstantExpression");

  auto *description = new TDescription(nullptr);
  description->GetText()->Add("/// the comment");
  // The text lines are no step of the walk, so the description appears alone; the next check ties
  // the text to it as its owner.
  EXPECT_EQ(WalkDump(description), "Description");
  EXPECT_TRUE(SameEntity(description->GetText()->GetOwner(), description));
}

TEST_F(ExpressionFile, ExpressionsSurviveTheMapFile) {
  const TChain chain = MakeChain();
  auto *expression = new TExpression(nullptr);
  auto *terms = new TCodeEntityList();
  // The first part is enough as a term, since the rest of the chain hangs on its next links.
  terms->Add(chain.A);
  auto *plus = new TOperator(expression);
  terms->Add(plus);
  terms->Add(Expr(expression, "b"));
  expression->SetTerms(terms);
  auto *description = new TDescription(expression);
  description->GetText()->Add("one line");
  description->SetKind(1);
  // The index and the dump are taken before the round trip. Afterwards the expression is looked up
  // by its slot, so the comparison does not rest on a pointer from before it.
  const int32_t index = expression->GetIndex();
  const std::string before = WalkDump(expression);
  ExpectRoundTrip();
  EXPECT_EQ(WalkDump(static_cast<TCodeEntity *>(SemanticMapSlotObject(FMap->Primary()->Slots()[index]))), before);
}

} // namespace
} // namespace bravel::compiler::model::test
