// Entity records: byte layouts of the base levels and lists, and the tag
// factory.
#include "compiler/model/EntityFactory.h"

#include "MapFixture.h"
#include "ProbeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <memory>
#include <string>

namespace bravel::compiler::model::test {
namespace {

using EntityStream = MapFixture;

// Gives the record an entity writes; withTag puts the one-byte class tag in front and leaves the
// rest unchanged.
std::string Bytes(const TAbstractCodeEntity &entity, bool withTag) {
  rtl::TMemoryStream stream;
  entity.WriteToStream(stream, withTag);
  return std::string(stream.Bytes());
}

// Reads a record (tag excluded) into a fresh empty entity of the tag's
// class, which belongs to no context.
template <class T> std::unique_ptr<T> ReadBack(const std::string &record) {
  // The tag byte is cut off because ReadFromStream expects the record without it; the tag serves
  // only to choose the class below.
  rtl::TStringStream stream(record.substr(1));
  // The cast is unchecked, so T must be the class that belongs to the record's tag.
  std::unique_ptr<T> entity(static_cast<T *>(CreateEntityForTag(uint8_t(record[0]))));
  EXPECT_NE(entity, nullptr);
  entity->ReadFromStream(stream);
  // Catches a reader that stops early, which would leave the next record in a map starting at the
  // wrong byte.
  EXPECT_EQ(stream.Position(), stream.Size()) << "a record reads exactly what it wrote";
  return entity;
}

TEST_F(EntityStream, CodeEntityLevelThenOwnFieldsUnpadded) {
  // Creation order fixes the indexes the record refers to: parent 1, probe 2, left 3.
  auto *parent = new TProbeEntity();
  auto *probe = new TProbeEntity(parent);
  auto *left = new TProbeEntity(probe);
  // The numeric values use ascending bytes, so a swapped field or a wrong byte order shows at once
  // in the comparison: 0x0605 must appear as 05 06.
  probe->SetFlags(0x04030201);
  probe->SetStartLine(0x0605);
  probe->SetEndLine(0x0807);
  probe->SetStartColumn(0x0A09);
  probe->SetEndColumn(0x0C0B);
  probe->SetPosition(0x100F0E0D);
  probe->SetCode(0x11);
  probe->SetName("ab");
  probe->SetLeft(left);
  probe->SetDone(true);
  probe->SetWidth(0x1312);
  // The explicit length is needed because the text holds zero bytes, at which a plain literal
  // would end. Twenty bytes belong to the base level up to the parent index and twenty to the
  // probe's own fields, with no padding between.
  const std::string expected = std::string("\x01\x02\x03\x04"
                                           "\x05\x06\x07\x08\x09\x0A\x0B\x0C"
                                           "\x0D\x0E\x0F\x10"
                                           "\x01\x00\x00\x00" // Parent: index 1
                                           "\x11"             // Code
                                           "ab\x00\x02"       // Name: a short symbol
                                           "\x03\x00\x00\x00" // Left: index 3
                                           "\x00\x00\x00\x00" // Members: none
                                           "\x00\x00\x00\x00" // Target: none
                                           "\x01"             // Done
                                           "\x12\x13",
                                           40);
  EXPECT_EQ(Bytes(*probe, false), expected);
  EXPECT_EQ(Bytes(*probe, true), "\x07" + expected);
}

TEST_F(EntityStream, StringsWithoutLinesWriteLengthZeroAndReadBackWithoutList) {
  auto *owner = new TProbeEntity();
  auto *none = new TCodeEntityStrings(owner);
  auto *empty = new TCodeEntityStrings(owner);
  // Assigning an empty list creates a line list without lines, whereas the other entity has no
  // list at all. Both write the same record, so the difference is lost on reading.
  empty->Assign(rtl::TStringList());
  ASSERT_TRUE(empty->HasLineList());
  // Nine bytes: tag 2, owner index 1 in four bytes, then a text length of 0 in four.
  const std::string zero("\x02\x01\x00\x00\x00\x00\x00\x00\x00", 9);
  for (auto *strings : {none, empty}) {
    std::string record = Bytes(*strings, true);
    EXPECT_EQ(record, zero);
    EXPECT_FALSE(ReadBack<TCodeEntityStrings>(record)->HasLineList());
  }

  auto *lines = new TCodeEntityStrings(owner);
  lines->Add("one");
  lines->Add("two");
  std::string record = Bytes(*lines, true);
  // The length counts the line ends too: each line takes three characters plus CR LF, so two lines
  // make 10, and the whole record is 1 + 4 + 4 + 10 = 19 bytes.
  EXPECT_EQ(record, std::string("\x02\x01\x00\x00\x00\x0A\x00\x00\x00one\r\ntwo\r\n", 19));
  auto back = ReadBack<TCodeEntityStrings>(record);
  ASSERT_EQ(back->GetCount(), 2);
  EXPECT_EQ(back->GetLine(1), "two");
}

TEST_F(EntityStream, NamedListKeepsDuplicateKeysSortedByKey) {
  auto *list = new TNamedEntityList();
  auto *a = new TProbeEntity();
  auto *b = new TProbeEntity();
  auto *c = new TProbeEntity();
  // "Abcd" and "ABCD" share their case-insensitive key.
  list->Add(a, FSymbols->Intern("Abcd"));
  list->Add(b, FSymbols->Intern("zzzzzz"));
  // Adding with a symbol accepts a key that is already present, where InsertNamed would refuse the
  // name.
  list->Add(c, FSymbols->Intern("ABCD"));
  std::string record = Bytes(*list, true);
  // Tag, count, three entity indexes of 4 bytes, the count of the name index, then three entries
  // of 12 bytes each: 57 in all.
  ASSERT_EQ(record.size(), 1 + 4 + 3 * 4 + 4 + 3 * 12);
  // The list itself took index 1, so its items are 2, 3 and 4 and are written in list order, not
  // in key order.
  EXPECT_EQ(record.substr(0, 21), std::string("\x05\x03\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00"
                                              "\x03\x00\x00\x00",
                                              21));
  auto back = ReadBack<TNamedEntityList>(record);
  ASSERT_NE(back->NameIndex(), nullptr);
  ASSERT_EQ(back->NameIndex()->Count(), 3);
  // Neighbouring keys may be equal because of the duplicate, so the order is checked as not
  // descending.
  for (int i = 1; i < 3; ++i)
    EXPECT_LE(back->NameIndex()->Item(i - 1).Key, back->NameIndex()->Item(i).Key);
  EXPECT_EQ(Bytes(*back, true).substr(0, 21), record.substr(0, 21));

  auto *plain = new TNamedEntityList();
  // Symbol 0 stands for no name: the item is listed but makes no index entry. The index count is
  // written as 0, and reading it back creates no name index.
  plain->Add(a, 0);
  std::string unnamed = Bytes(*plain, true);
  EXPECT_EQ(unnamed, std::string("\x05\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 13));
  EXPECT_EQ(ReadBack<TNamedEntityList>(unnamed)->NameIndex(), nullptr);
}

TEST_F(EntityStream, CodeEntityListWithTagFalseStartsWithCount) {
  auto *list = new TCodeEntityList();
  // A list record has no owner index in front of its count, unlike the strings record, so an empty
  // list is just four zero bytes.
  EXPECT_EQ(Bytes(*list, false), std::string(4, '\0'));
  EXPECT_EQ(Bytes(*list, true), std::string("\x04\x00\x00\x00\x00", 5));
}

TEST_F(EntityStream, ShortRecordRaisesReadError) {
  // Owner 1 and a length of 5, but only two characters follow; the reader must raise instead of
  // returning a shortened text. The literal is split because a and b would otherwise be read as
  // digits of the hex escape before them.
  rtl::TStringStream stream(std::string("\x01\x00\x00\x00\x05\x00\x00\x00" "ab", 10));
  std::unique_ptr<TAbstractCodeEntity> strings(CreateEntityForTag(2));
  EXPECT_THROW(strings->ReadFromStream(stream), rtl::EReadError);
  // The count claims 2147483647 items while the stream holds a single index, so reading must end
  // in the read error.
  rtl::TStringStream list(std::string("\xFF\xFF\xFF\x7F\x01\x00\x00\x00", 8));
  std::unique_ptr<TAbstractCodeEntity> items(CreateEntityForTag(4));
  EXPECT_THROW(items->ReadFromStream(list), rtl::EReadError);
}

TEST(EntityFactory, AnswersOnlyConcreteTags) {
  // Tags without a concrete class give null rather than an exception, so a caller has to test the
  // result before using it.
  for (int tag : {0, 1, 3, 6, 13, 22, 37, 41, 48, 66, 82, 85, 200, 255}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(CreateEntityForTag(uint8_t(tag)), nullptr);
  }
  struct TCase {
    int Tag;
    const char *Kind;
  };
  for (TCase c : {TCase{2, "TCodeEntityStrings"}, TCase{4, "TCodeEntityList"}, TCase{5, "TNamedEntityList"}}) {
    SCOPED_TRACE(c.Tag);
    std::unique_ptr<TAbstractCodeEntity> entity(CreateEntityForTag(uint8_t(c.Tag)));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetKindName(), c.Kind);
    // An entity from the factory has index 0, as it belongs to no map context until one takes it
    // in.
    EXPECT_EQ(entity->GetIndex(), 0);
    EXPECT_EQ(entity->GetTag(), c.Tag);
  }
}

} // namespace
} // namespace bravel::compiler::model::test
