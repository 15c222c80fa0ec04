// Helpers of the entity class tests: records, read-back, traversal dumps and
// a round trip through the map file.
#pragma once

#include "MapFixture.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/EntityFactory.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace bravel::compiler::model::test {

inline std::string RecordBytes(const TAbstractCodeEntity &entity, bool withTag) {
  rtl::TMemoryStream stream;
  entity.WriteToStream(stream, withTag);
  return std::string(stream.Bytes());
}

// Reads a record (tag first) into a fresh empty entity of the tag's class,
// which belongs to no context; the record must be read exactly.
template <class T = TAbstractCodeEntity> std::unique_ptr<T> ReadRecord(const std::string &record) {
  rtl::TStringStream stream(record.substr(1));
  std::unique_ptr<T> entity(static_cast<T *>(CreateEntityForTag(uint8_t(record[0]))));
  EXPECT_NE(entity, nullptr) << "no class for tag " << int(uint8_t(record[0]));
  if (!entity)
    return entity;
  entity->ReadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size()) << "a record reads exactly what it wrote";
  return entity;
}

// A little-endian int32 as record bytes.
inline std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
  return bytes;
}
inline std::string Le16(uint16_t value) { return Le32(value).substr(0, 2); }

// The map index of an entity as record bytes, 0 for none.
inline std::string Index(const TAbstractCodeEntity *entity) {
  return Le32(uint32_t(entity ? entity->GetIndex() : 0));
}

// A reference part named for the dumps.
inline TReference *Ref(TCodeEntity *parent, const char *name) {
  auto *reference = new TReference(parent);
  reference->SetName(name);
  return reference;
}

// An expression of one reference term.
inline TExpression *Expr(TCodeEntity *parent, const char *name) {
  auto *expression = new TExpression(parent);
  auto *terms = new TCodeEntityList();
  terms->Add(Ref(expression, name));
  expression->SetTerms(terms);
  return expression;
}

// One record of a table of cases: Make builds the entity under parent and
// gives the record it must write, tag first.
struct TRecordCase {
  const char *What;
  std::function<TCodeEntity *(TCodeEntity *parent, std::string &expected)> Make;
};

// Each case's record with and without its tag, and read back into an empty
// entity of the tag's class, which writes it again unchanged.
inline void ExpectRecords(const std::vector<TRecordCase> &cases, TCodeEntity *parent) {
  for (const TRecordCase &c : cases) {
    SCOPED_TRACE(c.What);
    std::string expected;
    TCodeEntity *entity = c.Make(parent, expected);
    const std::string record = RecordBytes(*entity, true);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(RecordBytes(*entity, false), expected.substr(1));
    EXPECT_EQ(RecordBytes(*ReadRecord(record), true), record);
  }
}

// The TCodeEntity level of an entity made with a parent and nothing set.
inline std::string CodeLevel(const TCodeEntity *parent, uint32_t flags = 0) {
  return Le32(flags) + std::string(12, '\0') + Le32(uint32_t(parent ? parent->GetIndex() : 0));
}

// A name for a dump: declarations and references by their names, the rest
// by class.
inline std::string DumpLabel(TCodeEntity *entity) {
  if (entity->Is<TDeclaration>())
    return static_cast<TDeclaration *>(entity)->GetName();
  if (entity->Is<TReference>())
    return static_cast<TReference *>(entity)->GetName();
  std::string kind = entity->GetClassName();
  return kind.substr(1);
}

// The entities ForEach offers, in order, space-separated; entities of the
// class named by skip are left out.
inline std::string WalkDump(TCodeEntity *root, std::string_view skip = {}) {
  std::string dump;
  root->ForEach([&](TCodeEntity *entity) {
    if (!skip.empty() && entity->GetClassName() == skip)
      return;
    if (!dump.empty())
      dump += ' ';
    dump += DumpLabel(entity);
  });
  return dump;
}

// Every used slot of the current context: index, class and record.
inline std::string MapDump() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  std::string dump;
  for (int32_t i = 1; i < context->Count(); ++i) {
    if (context->IsFree(i))
      continue;
    TAbstractCodeEntity *entity = SemanticMapSlotObject(context->Slots()[i]);
    dump += std::to_string(i) + ' ' + entity->GetClassName() + ' ';
    for (unsigned char c : RecordBytes(*entity, true)) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", c);
      dump += hex;
    }
    dump += '\n';
  }
  return dump;
}

// A map fixture with a map file in a folder of its own.
class MapFileFixture : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    FFolder = std::filesystem::path(testing::TempDir()) /
              ("entities-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
    FFile = (FFolder / "Project.Smp").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(FFolder);
    MapFixture::TearDown();
  }

  std::string Saved() {
    FMap->SaveToFile(FFile);
    return rtl::ReadFileBytes(FFile);
  }

  // Saves the map, loads it back and checks that the loaded map holds the
  // same records and saves to the same bytes.
  void ExpectRoundTrip() {
    const std::string before = MapDump();
    const std::string first = Saved();
    FMap->LoadFromFile(FFile);
    EXPECT_EQ(MapDump(), before);
    EXPECT_EQ(Saved(), first);
  }

  std::filesystem::path FFolder;
  std::string FFile;
};

} // namespace bravel::compiler::model::test
