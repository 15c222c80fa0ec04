// Entity lists: the redeclaration rule of named lists, lookups, list index
// errors, and the queries every entity answers about its place.
#include "ProgrammeFixture.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

using NamedLists = ProgrammeFixture;

// Names are compared without regard to case. A refused newcomer is reported at its own place and
// in its own spelling, while the first entry keeps the name.
TEST_F(NamedLists, RedeclaredNamesAreReportedAndTheNewcomerStaysOut) {
  struct Case {
    const char *First;
    const char *Second;
    int32_t Count;
    const char *Message;
  } cases[] = {
      {"Count", "count", 1, "main(3,4):Identifier redeclared: count"},
      {"count", "COUNT", 1, "main(3,4):Identifier redeclared: COUNT"},
      {"Count", "Counter", 2, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.First) + " then " + c.Second);
    // The sink belongs to the fixture and outlives a case, so it is emptied to let the count below
    // cover this case only.
    FSink.Errors.clear();
    auto *list = new TNamedEntityList();
    auto *first = new TVariable(FMain->GetBlock());
    first->SetName(c.First);
    auto *second = new TVariable(FMain->GetBlock());
    second->SetName(c.Second);
    // The fields are line, first column, last column, position and a fifth left at 0; the first
    // two become the (3,4) of the message.
    second->SetLocation({3, 4, 9, 40, 0});
    // An index of -1 appends. The result tells whether the entity was taken.
    EXPECT_TRUE(list->InsertNamed(-1, first));
    EXPECT_EQ(list->InsertNamed(-1, second), c.Message == nullptr);
    EXPECT_EQ(list->GetCount(), c.Count);
    EXPECT_EQ(list->FindByName(c.First), first);
    if (c.Message) {
      ASSERT_EQ(FSink.Errors.size(), 1u);
      EXPECT_EQ(FSink.Errors[0]->GetText(), c.Message);
      // A refusal must leave no trace in the list or in its name index; a leftover index entry
      // could make a lookup answer an entity the list does not hold.
      EXPECT_EQ(list->IndexOf(second), -1);
      EXPECT_EQ(list->NameIndex()->Count(), 1);
    } else {
      EXPECT_TRUE(FSink.Errors.empty());
      EXPECT_EQ(list->FindByName(c.Second), second);
    }
  }
}

TEST_F(NamedLists, NamesSharingAHashAreBothFound) {
  // Find two names of the same 13-bit hash.
  std::map<int32_t, std::string> seen;
  std::string first, second;
  // Thirteen bits allow 8192 hashes, so a repeat turns up by n8192 at the latest and the loop
  // ends.
  for (int i = 0; second.empty(); ++i) {
    std::string name = "n" + std::to_string(i);
    // When the hash is already present, emplace changes nothing and returns the existing entry,
    // which holds the earlier name.
    auto [at, added] = seen.emplace(foundation::SymbolCaseInsensitiveHash(name), name);
    if (!added) {
      first = at->second;
      second = name;
    }
  }
  auto *list = new TNamedEntityList();
  auto *a = new TVariable(FMain->GetBlock());
  a->SetName(first);
  auto *b = new TVariable(FMain->GetBlock());
  b->SetName(second);
  // A shared hash alone is no redeclaration: both inserts must succeed, and each lookup must tell
  // the names apart beyond their hash.
  ASSERT_TRUE(list->InsertNamed(-1, a));
  // Inserting at the front moves the first variable to index 1; lookups by name must still find
  // both.
  ASSERT_TRUE(list->InsertNamed(0, b));
  EXPECT_EQ(list->FindBySymbol(a->GetNameSymbol()), a);
  EXPECT_EQ(list->FindBySymbol(b->GetNameSymbol()), b);
  EXPECT_EQ(list->FindByName(second), b);
  EXPECT_EQ(list->GetItem(0), b) << "inserted at the front";
}

TEST_F(NamedLists, PublicLookupsSkipPrivateEntries) {
  auto *list = new TNamedEntityList();
  auto *hidden = new TVariable(FMain->GetBlock());
  hidden->SetName("Hidden");
  // The extra arguments make this variable public; the one built with the defaults is not.
  auto *shown = new TVariable(FMain->GetBlock(), false, true);
  shown->SetName("Shown");
  list->Add(hidden);
  list->Add(shown);
  EXPECT_EQ(list->FindBySymbol(hidden->GetNameSymbol()), hidden);
  // The same symbol was just found by the plain lookup, so only the missing public mark hides it
  // here.
  EXPECT_EQ(list->FindPublicBySymbol(hidden->GetNameSymbol()), nullptr);
  EXPECT_EQ(list->FindPublicByName("shown"), shown);
  EXPECT_EQ(list->FindPublicByName("absent"), nullptr);
  // Removing an entity must also take its name out of the index, or the next lookup would still
  // find it.
  list->Remove(shown);
  EXPECT_EQ(list->FindByName("Shown"), nullptr);
  EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(NamedLists, MethodsImplementedAsTypeDotNameAreListedUnderBoth) {
  auto *header = new TFunctionHeader(FMain->GetBlock());
  header->SetName("Area");
  auto *owner = new TReference(header);
  owner->SetName("TShape");
  // With an owner reference the list name becomes owner, underscore, name, while the header's own
  // name remains Area.
  header->SetOwnerReferenceField(owner);
  EXPECT_EQ(EntityListName(header), "TShape_Area");
  auto *plain = new TFunctionHeader(FMain->GetBlock());
  plain->SetName("Area");
  auto *list = new TNamedEntityList();
  EXPECT_TRUE(list->InsertNamed(-1, header));
  EXPECT_TRUE(list->InsertNamed(-1, plain)) << "Area and TShape_Area are different names";
  EXPECT_EQ(list->FindByName("tshape_area"), header);
}

TEST_F(NamedLists, IndexesOutsideTheListRaiseTheListError) {
  auto *list = new TCodeEntityList();
  auto *one = new TLabelEntity(FMain->GetBlock());
  // A plain entity list accepts the same entity twice. With a count of 2, items 0 and 1 exist, and
  // Insert takes indexes up to 2.
  list->Add(one);
  list->Add(one);
  struct Case {
    const char *What;
    std::function<void()> Call;
    const char *Message;
  } cases[] = {
      {"item -1", [&] { list->GetItem(-1); }, "List index out of bounds (-1)"},
      {"item count", [&] { list->GetItem(2); }, "List index out of bounds (2)"},
      {"set item", [&] { list->SetItem(5, one); }, "List index out of bounds (5)"},
      {"delete count", [&] { list->Delete(2); }, "List index out of bounds (2)"},
      {"insert past the end", [&] { list->Insert(3, one); }, "List index out of bounds (3)"},
      {"argument of a call", [&] {
         // A call without arguments refuses even index 0.
         auto *call = new TReference(FMain->GetBlock());
         call->GetArguments();
         call->GetArgument(0);
       },
       "List index out of bounds (0)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    try {
      c.Call();
      // Reached only when the call raised nothing; an exception of another class is not caught
      // here and fails the test by itself.
      ADD_FAILURE() << "no error";
    } catch (const rtl::EListError &error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
  EXPECT_EQ(list->GetCount(), 2) << "failed calls change nothing";
  list->Insert(2, one);
  EXPECT_EQ(list->GetCount(), 3) << "inserting at the count appends";
}

// Unlike InsertNamed, a string list keeps the duplicate and only reports it. The strings have no
// place of their own, so the message carries the location of the label that owns them.
TEST_F(NamedLists, StringListsReportDuplicatesAndKeepThem) {
  auto *label = new TLabelEntity(FMain->GetBlock());
  label->SetLocation({2, 1, 5, 0, 0});
  TCodeEntityStrings *attributes = label->GetAttributes();
  attributes->Add("External");
  attributes->Add("external");
  EXPECT_EQ(attributes->GetCount(), 2);
  ASSERT_EQ(FSink.Errors.size(), 1u);
  EXPECT_EQ(FSink.Errors[0]->GetText(), "main(2,1):Identifier redeclared: external");
}

using EntityPlaces = ProgrammeFixture;

TEST_F(EntityPlaces, OwnersLoopsAndReferencesInSourceOrder) {
  EXPECT_EQ(FMain->GetUnit(), FMain);
  // An owner search may answer the entity it was asked of: the unit finds itself.
  EXPECT_EQ(FMain->FindOwnerExact(TEntityKind::Unit), FMain);
  EXPECT_EQ(FMain->FindOwner<TUnit>(), FMain);

  // while c do begin x := y; a := b end, its parts built out of order.
  auto *loop = new TWhile(FMain->GetBlock());
  auto *body = new TCompoundStatement(loop);
  loop->SetStatement(body);
  // The second assignment is created and listed first, so neither creation order nor list order
  // matches the source; only the positions 10 to 50 do.
  auto *second = new TAssignment(body);
  auto *first = new TAssignment(body);
  body->GetStatements()->Add(second);
  body->GetStatements()->Add(first);
  auto named = [&](TCodeEntity *parent, const char *name, int32_t position) {
    TReference *reference = Name(parent, name);
    reference->SetPosition(position);
    return reference;
  };
  second->SetTarget(named(second, "a", 40));
  second->SetValue(Terms(second, [&](TCodeEntity *p) { return named(p, "b", 50); }));
  first->SetTarget(named(first, "x", 20));
  first->SetValue(Terms(first, [&](TCodeEntity *p) { return named(p, "y", 30); }));
  loop->SetCondition(Terms(loop, [&](TCodeEntity *p) { return named(p, "c", 10); }));

  std::vector<TReference *> references;
  // The result must follow the positions: c 10, x 20, y 30, a 40, b 50. Plain list order would put
  // a and b before x and y.
  loop->CollectReferences(references);
  std::string order;
  for (TReference *reference : references)
    order += reference->GetName();
  EXPECT_EQ(order, "cxyab");

  EXPECT_EQ(first->FindEnclosingLoop(), loop);
  // The loop is found up the parent chain, from the reference through its assignment and the
  // compound statement to the while.
  EXPECT_TRUE(first->GetTarget()->IsInLoop());
  EXPECT_FALSE(FMain->IsInLoop());
  EXPECT_TRUE(first->IsInside(FMain));
  EXPECT_FALSE(FMain->IsInside(first));
  EXPECT_EQ(first->FindOwnerExact(TEntityKind::While), loop);
  // The exact search passes the compound statement to reach the while, whereas asking for the
  // general Statement kind stops at the compound, the nearest one around the assignment.
  EXPECT_EQ(first->FindOwner(TEntityKind::Statement), body);
  EXPECT_EQ(first->GetUnit(), FMain);
}

TEST_F(EntityPlaces, RangesPackLineLowColumnHigh) {
  auto *label = new TLabelEntity(FMain->GetBlock());
  label->SetRange(TSourcePosition::Pack(3, 7), TSourcePosition::Pack(5, 2));
  EXPECT_EQ(label->GetRange(), (TSourceRange{3, 7, 5, 2}));
  // A location covers a single line, so the end line becomes 8 as well and nothing of the earlier
  // range 3,7 to 5,2 remains.
  label->SetLocation({8, 1, 6, 77, 0});
  EXPECT_EQ(label->GetRange(), (TSourceRange{8, 1, 8, 6}));
  EXPECT_EQ(label->GetPosition(), 77);
  // The implicit mark shows up as the Generated field of the source position.
  label->SetImplicit(true);
  EXPECT_EQ(label->GetSourcePosition().Generated, 1);
  label->SetPublic(true);
  EXPECT_TRUE(label->IsPublic());
}

} // namespace
} // namespace bravel::compiler::model::test
