// Entity identity: the stored tags keep the file format's values, the kind
// ranges agree with the C++ class tree, and the factory makes each class.
#include "compiler/model/EntityTags.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/EntityFactory.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/Stream.h"

#include "MapFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

namespace bravel::compiler::model::test {
namespace {

// The class tags of the map-file format, every class with its tag. Written
// out here, apart from the class list, so that a renumbering shows.
const std::map<std::string, int> &FileFormatTags() {
  // The table is built on the first call and kept, so iterators from separate calls of this
  // function belong to one map and can be compared with each other.
  static const std::map<std::string, int> tags = {
      {"TAbstractCodeEntity", 1}, {"TCodeEntityStrings", 2}, {"TAbstractCodeEntityList", 3},
      {"TCodeEntityList", 4}, {"TNamedEntityList", 5}, {"TCodeEntity", 6}, {"TOperator", 7},
      {"TReference", 8}, {"TExpression", 9}, {"TConstantArray", 10}, {"TConstantRecord", 11},
      {"TConstantExpression", 12}, {"TStatement", 13}, {"TCompoundStatement", 14}, {"TRaiseStatement", 15},
      {"TGotoStatement", 16}, {"TBreakStatement", 17}, {"TContinueStatement", 18}, {"TAssignment", 19},
      {"TReturnStatement", 20}, {"TFunctionCall", 21}, {"TControlStatement", 22}, {"TWith", 23},
      {"TWhile", 24}, {"TDoUntil", 25}, {"TDoWhile", 26}, {"TRepeat", 27}, {"TFor", 28}, {"TIf", 29},
      {"TCaseLabel", 30}, {"TCaseSelector", 31}, {"TCase", 32}, {"TOnException", 33},
      {"TTryStatement", 34}, {"TASMStatement", 35}, {"TDescription", 36}, {"TDeclaration", 37},
      {"TSetElement", 38}, {"TSetConstructor", 39}, {"TLabelEntity", 40}, {"TTypeDeclaration", 41},
      {"TPrimitiveType", 42}, {"TClassRefType", 43}, {"TSubRangeType", 44},
      {"TTypeAssignmentDeclaration", 45}, {"TEnumeratedTypeValue", 46}, {"TEnumeratedTypeDeclaration", 47},
      {"TListType", 48}, {"TSetConstructorType", 49}, {"TSetTypeDeclaration", 50},
      {"TArrayTypeDeclaration", 51}, {"TDynaListTypeDeclaration", 52}, {"TFileTypeDeclaration", 53},
      {"TPointerTypeDeclaration", 54}, {"TFunctionType", 55}, {"TRecordVariant", 56},
      {"TRecordFieldSection", 57}, {"TRecordDeclaration", 58}, {"TForwardRecordDeclaration", 59},
      {"TInterfaceDeclaration", 60}, {"TClassDeclaration", 61}, {"TForwardClassDeclaration", 62},
      {"TForwardInterfaceDeclaration", 63}, {"TVariantType", 64}, {"TArrayPropertyType", 65},
      {"TContainerDeclaration", 66}, {"TConstant", 67}, {"TLocalizableConstant", 68}, {"TVariable", 69},
      {"TRecordField", 70}, {"TProperty", 71}, {"TField", 72}, {"TFunctionParameter", 73},
      {"TPropertyParameter", 74}, {"TListMember", 75}, {"TBlock", 76}, {"TFunctionBody", 77},
      {"TFunctionHeader", 78}, {"TExportsClauseEntry", 79}, {"TUsedUnitReference", 80}, {"TUnit", 81},
      {"TProgramme", 82}, {"TServerProgramme", 83}, {"TBrowserProgramme", 84},
  };
  return tags;
}

// Whether the C++ class of kind is a base of entity's class.
bool CppIsA(TEntityKind kind, TAbstractCodeEntity *entity) {
  // The class list is expanded into one case per kind, so a class added to the list is covered
  // here without an edit, provided its header is included above.
  switch (kind) {
// The paste turns kind Unit into class TUnit. The cast looks at the real C++ inheritance and uses
// no kind number, which makes it an independent check on IsKindOf. A null entity answers false.
#define BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)                                                            \
  case TEntityKind::Name:                                                                                  \
    return dynamic_cast<T##Name *>(entity) != nullptr;
// Concrete and abstract rows need the same case, because either sort of class can be the base that
// is asked about.
#define BRAVEL_ENTITY_CONCRETE(Name, Base, Tag) BRAVEL_ENTITY_ABSTRACT(Name, Base, Tag)
#include "compiler/model/EntityClasses.def"
  }
  // Reached for a value of the enum that has no row in the class list.
  return false;
}

// Compares the class table with the handwritten map in two steps: equal sizes first, then each row
// by name. The size catches a class missing on one side, the lookup a renamed class, and the tag
// comparison two classes that swapped numbers.
TEST(EntityClasses, StoredTagsKeepTheFileFormatValues) {
  ASSERT_EQ(EntityKindCount, FileFormatTags().size());
  for (const TEntityClassInfo &info : EntityClassTable) {
    SCOPED_TRACE(std::string(info.Name));
    auto found = FileFormatTags().find(std::string(info.Name));
    // Stops here for an unknown name, since the next line dereferences the iterator.
    ASSERT_NE(found, FileFormatTags().end());
    EXPECT_EQ(info.Tag, found->second);
  }
  EXPECT_EQ(LastEntityTag, 84);
}

// Asks the factory for each value a tag byte can hold, and checks that it agrees with
// EntityKindOfTag about which tags have an entity and that the entity reports the same kind, tag
// and class name.
TEST(EntityClasses, FactoryMakesTheClassOfEveryConcreteTagAndNothingElse) {
  int made = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int tag = 0; tag < 256; ++tag) {
    SCOPED_TRACE(tag);
    std::unique_ptr<TAbstractCodeEntity> entity(CreateEntityForTag(uint8_t(tag)));
    TEntityKind kind{};
    // A tag without a kind, such as 0 or 200, must give a null entity and not a default class.
    if (!EntityKindOfTag(uint8_t(tag), kind)) {
      EXPECT_EQ(entity, nullptr);
      continue;
    }
    ASSERT_NE(entity, nullptr);
    ++made;
    EXPECT_EQ(entity->GetEntityKind(), kind);
    EXPECT_EQ(entity->GetTag(), tag);
    // at() throws for a class name the format does not list, so an unlisted class fails the test
    // as well.
    EXPECT_EQ(FileFormatTags().at(entity->GetClassName()), tag);
  }
  // With 84 tags in the format, 74 made entities mean that ten of the tags are refused by the
  // factory.
  EXPECT_EQ(made, 74);
}

// For every concrete class and every class of the list, the kind range
// answers what the C++ class tree answers.
TEST(EntityClasses, KindRangesAgreeWithTheClassTree) {
  for (const TEntityClassInfo &concrete : EntityClassTable) {
    // There is no object to make for an abstract class; it still takes part as a base in the inner
    // loop.
    if (concrete.Abstract)
      continue;
    std::unique_ptr<TAbstractCodeEntity> entity(CreateEntityForTag(concrete.Tag));
    ASSERT_NE(entity, nullptr);
    // The inner loop covers the class itself, its bases and unrelated classes, so both wrong yes
    // and wrong no answers show. With 74 concrete classes and 84 bases that is 6216 pairs.
    for (const TEntityClassInfo &base : EntityClassTable) {
      SCOPED_TRACE(std::string(concrete.Name) + " is a " + std::string(base.Name));
      EXPECT_EQ(entity->IsKindOf(base.Kind), CppIsA(base.Kind, entity.get()));
    }
  }
}

// Checks chosen kinds against the first and last markers of a subtree. The comparison works only
// while the kinds of a subtree are contiguous, so the order of the class list matters to it.
TEST(EntityClasses, RangeMarkersBoundTheSubtrees) {
  struct TCase {
    TEntityKind Kind;
    TEntityKind First;
    TEntityKind Last;
    bool Inside;
  };
  // Stored tags could not stand in for kinds here: With has tag 23, between TControlStatement's 22
  // and TASMStatement's 35, yet With is expected outside the control statements and ASMStatement
  // inside.
  const TCase cases[] = {
      {TEntityKind::Unit, TEntityKinds::FirstDeclaration, TEntityKinds::LastDeclaration, true},
      {TEntityKind::FunctionHeader, TEntityKinds::FirstDeclaration, TEntityKinds::LastDeclaration, true},
      {TEntityKind::EnumeratedTypeValue, TEntityKinds::FirstTypeDeclaration, TEntityKinds::LastTypeDeclaration,
       false},
      {TEntityKind::SetElement, TEntityKinds::FirstDeclaration, TEntityKinds::LastDeclaration, false},
      {TEntityKind::RecordVariant, TEntityKinds::FirstDeclaration, TEntityKinds::LastDeclaration, false},
      {TEntityKind::With, TEntityKinds::FirstControlStatement, TEntityKinds::LastControlStatement, false},
      {TEntityKind::ASMStatement, TEntityKinds::FirstControlStatement, TEntityKinds::LastControlStatement, true},
      {TEntityKind::ServerProgramme, TEntityKinds::FirstCodeEntity, TEntityKinds::LastCodeEntity, false},
      {TEntityKind::LocalizableConstant, TEntityKinds::FirstConstant, TEntityKinds::LastConstant, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(EntityClassName(c.Kind)));
    EXPECT_EQ(c.Kind >= c.First && c.Kind <= c.Last, c.Inside);
  }
  // The root's range has to span the whole enum, from 0 to 83 for 84 kinds.
  EXPECT_EQ(TEntityKinds::FirstAbstractCodeEntity, TEntityKind(0));
  EXPECT_EQ(size_t(TEntityKinds::LastAbstractCodeEntity), EntityKindCount - 1);
  // A class without subclasses has a range of one kind.
  EXPECT_EQ(TEntityKinds::FirstIf, TEntityKinds::LastIf);
}

TEST(EntityClasses, EntityAsAnswersNilForAnotherClass) {
  // Made through the factory, so the static type is the root class and EntityAs has to decide from
  // the object.
  std::unique_ptr<TAbstractCodeEntity> unit(CreateEntityForTag(TUnit::ClassTag));
  EXPECT_EQ(EntityAs<TDeclaration>(unit.get()), unit.get());
  EXPECT_EQ(EntityAs<TStatement>(unit.get()), nullptr);
  // The cast gives the null a pointer type; a null entity is answered with null and not
  // dereferenced.
  EXPECT_EQ(EntityAs<TDeclaration>(static_cast<TAbstractCodeEntity *>(nullptr)), nullptr);
}

using CommittedMap = MapFixture;

// A committed map file holding a unit of every structure kind (the
// round-trip tool's output) loads into the classes its tags name and saves
// to the same bytes: whatever the class list's order becomes, files already
// written keep loading.
TEST_F(CommittedMap, LoadsIntoItsClassesAndSavesTheSameBytes) {
  const std::string golden = rtl::ReadFileBytes(std::string(BRAVEL_TEST_DATA) + "/Structures.Smp");
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bravel_entity_tags_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "Demo.Smp").string();
  // The test loads a copy, so the committed file itself is not opened by the map.
  rtl::WriteFileBytes(file, golden);
  FMap->LoadFromFile(file);

  std::map<std::string, int> classes;
  TPrimarySemanticMapContext *primary = FMap->Primary();
  // Counting starts at slot 1, and free slots are passed over because the loop asks each object
  // for its class name.
  for (int32_t i = 1; i < primary->Count(); ++i)
    if (!primary->IsFree(i))
      ++classes[SemanticMapSlotObject(primary->Slots()[i])->GetClassName()];
  // The number of classes has to be checked before the loop below: operator[] there inserts a
  // missing name with count 0 and would enlarge the map.
  EXPECT_EQ(classes.size(), 27u);
  for (const char *name : {"TServerProgramme", "TBrowserProgramme", "TUnit", "TClassDeclaration",
                           "TForwardClassDeclaration", "TRecordDeclaration", "TRecordVariant", "TFunctionHeader",
                           "TFunctionBody", "TExportsClauseEntry", "TProperty", "TField", "TReference"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(classes[name], 0);
  }
  auto *server = FMap->GetServerProgramme();
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->Is<TProgramme>());
  // A programme belongs to the entity tree but lies outside the TCodeEntity subtree.
  EXPECT_FALSE(server->Is<TCodeEntity>());

  // Saving under a second name leaves the loaded copy alone, so the bytes read back can come only
  // from SaveToFile.
  const std::string again = (folder / "Again.Smp").string();
  FMap->SaveToFile(again);
  EXPECT_EQ(rtl::ReadFileBytes(again), golden);
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace bravel::compiler::model::test
