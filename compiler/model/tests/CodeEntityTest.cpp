// Copy-on-write access through contexts, traversal order and lists.
#include "compiler/model/CodeEntity.h"

#include "MapFixture.h"
#include "ProbeEntity.h"
#include "compiler/model/CodeEntityList.h"

#include <thread>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using CodeEntity = MapFixture;

// The slot object of an index in the calling thread's context.
TAbstractCodeEntity *Slot(int32_t index) { return SemanticMapSlotObject(CurrentSlots()[index]); }

// Setters compare with the value held before they copy. The probe is filled before the transaction
// opens, so it belongs to the primary; setting equal values afterwards must leave this thread's
// slot on the original object. A plain value, a name symbol and a child field are tried, since
// each goes through a setter of its own.
TEST_F(CodeEntity, UnchangedValueInReplicaCopiesNothing) {
  auto *probe = new TProbeEntity();
  probe->SetCode(5);
  probe->SetName("Alpha");
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  probe->SetCode(5);
  probe->SetNameSymbol(probe->GetNameSymbol());
  probe->SetLeft(nullptr);
  EXPECT_TRUE(probe->IsShared());
  EXPECT_FALSE(probe->IsSuperseded());
  EXPECT_EQ(Slot(probe->GetIndex()), probe);
}

// Entities are reached through their index, not through the address alone. After the first change
// the slot of this thread holds a copy, and a call on the old pointer is answered from that copy,
// so callers may keep pointers taken before the change.
TEST_F(CodeEntity, FirstChangeCopiesOnceAndOldPointerSeesIt) {
  auto *probe = new TProbeEntity();
  auto *left = new TProbeEntity(probe);
  probe->SetLeft(left);
  probe->SetWidth(1);
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  probe->SetWidth(2);
  TAbstractCodeEntity *copy = Slot(probe->GetIndex());
  EXPECT_NE(copy, probe);
  EXPECT_TRUE(probe->IsSuperseded());
  // The tag in the low part of the slot value marks the object as a copy made in this replica; it
  // has to be masked off before the rest is used as a pointer.
  EXPECT_EQ(CurrentSlots()[probe->GetIndex()] & SlotTagMask, SlotCloned);
  EXPECT_EQ(probe->GetWidth(), 2);
  EXPECT_EQ(probe->GetLeft(), left); // children stay shared
  EXPECT_TRUE(left->IsShared());

  // The copy of a copy: the second change works in place.
  probe->SetWidth(3);
  EXPECT_EQ(Slot(probe->GetIndex()), copy);
  EXPECT_EQ(probe->GetWidth(), 3);

  // A thread without a transaction reads the primary: still the old value.
  uint16_t seen = 0;
  // Joining before the check makes the read of seen well ordered with the write in the other
  // thread.
  std::thread([&] { seen = probe->GetWidth(); }).join();
  EXPECT_EQ(seen, 1);
}

// Start and end travel packed as line (low half) and column (high half);
// the range and the source position read the same fields.
TEST_F(CodeEntity, SourcePositionsReadAndSetThePositionFields) {
  struct TCase {
    uint16_t StartLine, StartColumn, EndLine, EndColumn;
    int32_t Position;
    bool Implicit;
  };
  // The rows cover zero, ordinary values, all bits set and the top bit alone, where a signed slip
  // in packing would show.
  const TCase cases[] = {
      {0, 0, 0, 0, 0, false},
      {12, 7, 14, 3, 345, true},
      {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, -1, false},
      {1, 0x8000, 0x8000, 1, 0x7FFFFFFF, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Position);
    auto *probe = new TProbeEntity();
    probe->SetStartLine(c.StartLine);
    probe->SetStartColumn(c.StartColumn);
    probe->SetEndLine(c.EndLine);
    probe->SetEndColumn(c.EndColumn);
    probe->SetPosition(c.Position);
    // The flag is added to those already set, so that the constructor's flags survive.
    if (c.Implicit)
      probe->SetFlags(probe->GetFlags() | TCodeEntity::ImplicitFlag);
    EXPECT_EQ(probe->GetStartPosition(), uint32_t(c.StartLine) | uint32_t(c.StartColumn) << 16);
    EXPECT_EQ(probe->GetEndPosition(), uint32_t(c.EndLine) | uint32_t(c.EndColumn) << 16);
    EXPECT_EQ(probe->GetRange(), (TSourceRange{c.StartLine, c.StartColumn, c.EndLine, c.EndColumn}));
    // The source position carries the end column but no end line, and its offset is unsigned: a
    // position of -1 comes out as 0xFFFFFFFF.
    EXPECT_EQ(probe->GetSourcePosition(),
              (TSourcePosition{c.StartLine, c.StartColumn, c.EndColumn, uint32_t(c.Position), c.Implicit}));

    // An end position as the start and end getters give it reads back.
    auto *other = new TProbeEntity();
    other->SetEndPosition(probe->GetEndPosition());
    EXPECT_EQ(other->GetEndLine(), c.EndLine);
    EXPECT_EQ(other->GetEndColumn(), c.EndColumn);
    // Start and end share one packing, so a start value can be stored as an end. The start fields
    // of other were left alone and stay 0.
    other->SetEndPosition(probe->GetStartPosition());
    EXPECT_EQ(other->GetRange(), (TSourceRange{0, 0, c.StartLine, c.StartColumn}));
  }
}

// The end position is a field change like any other: copied on the first
// real change, nothing copied for the value already held.
TEST_F(CodeEntity, SetEndPositionCopiesOnWrite) {
  auto *probe = new TProbeEntity();
  probe->SetEndPosition(TSourcePosition::Pack(4, 9));
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  probe->SetEndPosition(TSourcePosition::Pack(4, 9));
  // Still the primary's object: the packed value was equal in both halves, so no copy was due.
  EXPECT_TRUE(probe->IsShared());
  probe->SetEndPosition(TSourcePosition::Pack(5, 1));
  EXPECT_TRUE(probe->IsSuperseded());
  EXPECT_EQ(probe->GetEndPosition(), TSourcePosition::Pack(5, 1));
  uint32_t seen = 0;
  std::thread([&] { seen = probe->GetEndPosition(); }).join();
  EXPECT_EQ(seen, TSourcePosition::Pack(4, 9));
}

// An entity created inside the transaction has no counterpart in the primary that other threads
// could see. It can therefore be changed directly, and its slot carries no tag.
TEST_F(CodeEntity, EntityMadeInReplicaIsChangedInPlace) {
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  auto *probe = new TProbeEntity();
  EXPECT_FALSE(probe->IsShared());
  probe->SetCode(9);
  EXPECT_EQ(Slot(probe->GetIndex()), probe);
  EXPECT_EQ(CurrentSlots()[probe->GetIndex()] & SlotTagMask, 0u);
}

// The field stores the index of its target, with 0 standing for no entity, so nil must be turned
// into 0 and read back as nil.
TEST_F(CodeEntity, EntityFieldSetToNilStoresZero) {
  auto *probe = new TProbeEntity();
  auto *target = new TProbeEntity();
  probe->SetTarget(target);
  EXPECT_EQ(probe->GetTarget(), target);
  probe->SetTarget(nullptr);
  EXPECT_EQ(probe->GetTargetIndex(), 0);
  EXPECT_EQ(probe->GetTarget(), nullptr);
}

// Names are counted references to interned symbols. Each object that holds a symbol has to hold a
// count of its own, or giving up one holder would take the name from another.
TEST_F(CodeEntity, NameSettersKeepOneReferencePerHolder) {
  auto *probe = new TProbeEntity();
  probe->SetName("LongEnoughName");
  foundation::TSymbol symbol = probe->GetNameSymbol();
  EXPECT_EQ(probe->GetName(), "LongEnoughName");
  // A copy adds a reference: releasing the original's keeps the name alive.
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::None));
  // The new code value is there only to force a copy, which then holds the same name symbol as the
  // original.
  probe->SetCode(1);
  TSemanticMap::EndTransaction();
  // Collection runs after the transaction has ended, so that an object no longer in use gives up
  // its symbol before the name is looked up again.
  CollectAll();
  EXPECT_EQ(FSymbols->GetName(symbol), "LongEnoughName");
  probe->SetName("");
  EXPECT_EQ(probe->GetNameSymbol(), 0u);
  // Clearing a name that is already empty must not release a symbol a second time.
  probe->SetName("");
  EXPECT_EQ(probe->GetNameSymbol(), 0u);
}

// Owned children are followed in field order, Left before Members, and each is offered before its
// parent. Target is a mere reference, so e does not appear although root is its constructor
// parent.
TEST_F(CodeEntity, ForEachOffersChildrenBeforeParentOnce) {
  // root: Left = a (Left = b), Members = [c, d]; Target = e is not followed.
  auto *root = new TProbeEntity();
  auto *a = new TProbeEntity(root);
  auto *b = new TProbeEntity(a);
  auto *c = new TProbeEntity(root);
  auto *d = new TProbeEntity(root);
  auto *e = new TProbeEntity(root);
  auto *members = new TCodeEntityList();
  members->Add(c);
  members->Add(d);
  a->SetLeft(b);
  root->SetLeft(a);
  root->SetMembers(members);
  root->SetTarget(e);
  std::vector<TCodeEntity *> order;
  root->ForEach([&](TCodeEntity *entity) { order.push_back(entity); });
  EXPECT_EQ(order, (std::vector<TCodeEntity *>{b, a, c, d, root}));

  order.clear();
  // The filter decides only whether an entity is offered, not whether its children are walked: a
  // is left out, yet b below it still comes first.
  root->ForEach([&](TCodeEntity *entity) { order.push_back(entity); },
                [&](TCodeEntity *entity) { return entity != a; });
  EXPECT_EQ(order, (std::vector<TCodeEntity *>{b, c, d, root}));

  // Both c and d match; the search ends at the first in traversal order.
  EXPECT_EQ(root->FindFirst([&](TCodeEntity *entity) { return entity == c || entity == d; }), c);
  EXPECT_EQ(root->FindFirst([](TCodeEntity *) { return false; }), nullptr);
  // The counter behind the data pointer reaches 3 at the third entity offered: b makes it 1, a
  // makes it 2, and c makes it 3.
  int data = 0;
  EXPECT_EQ(root->FindFirstWithData(nullptr, [](void *p, TCodeEntity *) { return ++*static_cast<int *>(p) == 3; },
                                    &data),
            c);
}

// A list is an entity too, so removing an element in a transaction changes only this thread's copy
// of it. The other thread still counts two elements.
TEST_F(CodeEntity, ListsCopyOnWriteAndFindNamesIgnoringCase) {
  auto *list = new TNamedEntityList();
  auto *one = new TProbeEntity();
  auto *two = new TProbeEntity();
  list->Add(one, FSymbols->Intern("FirstName"));
  list->Add(two, FSymbols->Intern("Second"));
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
  list->Remove(one);
  EXPECT_EQ(list->GetCount(), 1);
  // The symbol FirstName is still interned, so this shows that the list's own lookup forgot the
  // removed element.
  EXPECT_EQ(list->FindByName("FIRSTNAME"), nullptr);
  EXPECT_EQ(list->FindByName("second"), two);
  EXPECT_EQ(list->FindBySymbol(FSymbols->Intern("Second")), two);
  uint32_t count = 0;
  std::thread([&] { count = uint32_t(list->GetCount()); }).join();
  EXPECT_EQ(count, 2u);
  // Callers may pass a missing list and get the count of an empty one.
  EXPECT_EQ(EntityListCount(nullptr), 0);
}

// Entities belong to the garbage collector, and deleting one by hand from a test thread must throw
// before anything is freed.
TEST_F(CodeEntity, DisposalOffTheCollectorThreadIsRefused) {
  auto *probe = new TProbeEntity();
  try {
    DisposeCodeEntity(probe);
    // FAIL returns from the test, so the read of probe further down happens only after the
    // exception was caught.
    FAIL() << "disposed off the collector thread";
  } catch (const ESemanticMapError &e) {
    EXPECT_EQ(e.Message(), "Internal Error: Invalid object disposal. Semantic Map Objects are destroyed "
                           "implicitly through garbage collection.");
  }
  EXPECT_EQ(probe->GetCode(), 0); // still allocated
}

} // namespace
} // namespace bravel::compiler::model::test
