// Entity lists: lists of map indexes, and named lists with their sorted
// name index.
#pragma once

#include "compiler/model/CodeEntity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {

// A list of 32-bit map indexes in two words: the count word (bit 31 set
// while an item array is allocated) and either that array or, for at most
// one item, the item itself. Zero-filled memory is an empty list.
class TEntityIndexList {
public:
  TEntityIndexList() = default;
  TEntityIndexList(const TEntityIndexList &other) { Assign(other); }
  TEntityIndexList &operator=(const TEntityIndexList &other);
  ~TEntityIndexList() { Clear(); }

  int32_t Count() const { return int32_t(FCountWord & CountMask); }
  int32_t Get(int32_t index) const { return HasArray() ? FArray[index + 1] : FItem; }
  void Add(int32_t item);
  void Delete(int32_t index);
  int32_t IndexOf(int32_t item) const;
  void SetCount(int32_t count); // new items are 0
  void Put(int32_t index, int32_t item);
  void Clear();
  void Assign(const TEntityIndexList &other);

private:
  static constexpr uint32_t ArrayFlag = 0x80000000u;
  static constexpr uint32_t CountMask = 0x7FFFFFFFu;
  bool HasArray() const { return FCountWord & ArrayFlag; }
  void Grow(int32_t capacity);

  uint32_t FCountWord = 0;
  union {
    int32_t FItem = 0;
    int32_t *FArray; // [0] the capacity, then the items
  };
};

// Base of the entity lists. Items are map indexes of any entities.
class TAbstractCodeEntityList : public TAbstractCodeEntity {
public:
  TAbstractCodeEntityList(TFromSource, const TAbstractCodeEntityList *source);

  TEntityKind GetEntityKind() const override { return TEntityKind::AbstractCodeEntityList; }

  void WriteToStream(rtl::TStream &stream, bool withTag) const override;
  void ReadFromStream(rtl::TStream &stream) override;
  bool IndexesValid(const TIndexCheck &check) const override;
  void ChildIndexes(std::vector<int32_t> &children) const override;

  int32_t GetCount() const;
  // Positions outside 0..count-1 raise EListError "List index out of
  // bounds (%d)".
  TAbstractCodeEntity *GetItem(int32_t index) const;
  template <class T> T *Item(int32_t index) const { return static_cast<T *>(GetItem(index)); }
  int32_t GetItemIndex(int32_t index) const;
  void SetItem(int32_t index, const TAbstractCodeEntity *entity);
  // New positions hold no entity.
  void SetCount(int32_t count);
  virtual void Clear();
  // The position of entity, -1 when absent.
  int32_t IndexOf(const TAbstractCodeEntity *entity) const;
  // Sorts the stored indexes with compare (negative, 0, positive).
  void Sort(const std::function<int(int32_t, int32_t)> &compare);
  // Releases every item from the last to the first, then the list itself
  // when andSelf is set.
  void ReleaseItems(bool andSelf);

  // The item indexes of the resolved list.
  const TEntityIndexList &Items() const;

protected:
  TAbstractCodeEntityList() = default; // registers
  TEntityIndexList FItems;
};

// The item count of a list, 0 for nil.
int32_t EntityListCount(const TAbstractCodeEntityList *list);

// A plain list of entities.
class TCodeEntityList : public TAbstractCodeEntityList {
public:
  static constexpr TEntityKind ClassKind = TEntityKind::CodeEntityList;
  static constexpr uint8_t ClassTag = EntityClassTag(ClassKind);
  TCodeEntityList() = default; // registers in the current context
  TCodeEntityList(TFromSource, const TCodeEntityList *source) : TAbstractCodeEntityList(FromSource, source) {}

  TEntityKind GetEntityKind() const override { return ClassKind; }
  TAbstractCodeEntity *Clone() const override { return new TCodeEntityList(FromSource, this); }

  // Appends; answers the position.
  int32_t Add(const TAbstractCodeEntity *entity);
  // Positions 0..count; others raise the list index error.
  void Insert(int32_t index, const TAbstractCodeEntity *entity);
  void Delete(int32_t index);
  // Deletes the first occurrence; nothing when absent.
  void Remove(const TAbstractCodeEntity *entity);
  // Clears, then adds every entity of other.
  void AssignFrom(const TAbstractCodeEntityList *other);
};

// One entry of a name index.
struct TSortedEntityItem {
  int32_t Key;                   // the case-insensitive hash of the name
  foundation::TSymbol NameSymbol;
  int32_t Index;                 // map index of the named entity
};

// Name index of a named list: items ordered by Key, equal keys kept in
// insertion order.
class TSortedEntityList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  const TSortedEntityItem &Item(int32_t index) const { return FItems[size_t(index)]; }
  void Add(const TSortedEntityItem &item);
  // For the map reader: appended unsorted, then Sort once.
  void Append(const TSortedEntityItem &item) { FItems.push_back(item); }
  void Sort();
  void RemoveIndex(int32_t mapIndex);
  // The map index of the first entry naming the symbol's text, ignoring
  // case; 0 when none.
  int32_t Find(foundation::TSymbol symbol, std::string_view name) const;

private:
  std::vector<TSortedEntityItem> FItems;
};

// A list of named entities with a name index for lookups.
class TNamedEntityList : public TAbstractCodeEntityList {
public:
  static constexpr TEntityKind ClassKind = TEntityKind::NamedEntityList;
  static constexpr uint8_t ClassTag = EntityClassTag(ClassKind);
  TNamedEntityList() = default; // registers in the current context
  TNamedEntityList(TFromSource, const TNamedEntityList *source);

  TEntityKind GetEntityKind() const override { return ClassKind; }
  TAbstractCodeEntity *Clone() const override { return new TNamedEntityList(FromSource, this); }
  void BeforeDestroy() override;
  void WriteToStream(rtl::TStream &stream, bool withTag) const override;
  void ReadFromStream(rtl::TStream &stream) override;
  bool IndexesValid(const TIndexCheck &check) const override;
  void Clear() override;

  // Appends entity under name (0: no entry in the name index), without the
  // redeclaration check: for lists whose names are already known unique.
  void Add(const TAbstractCodeEntity *entity, foundation::TSymbol name);
  // Appends entity under its own name (EntityListName).
  void Add(const TAbstractCodeEntity *entity) { InsertNamed(-1, entity); }
  // Inserts entity at index (appends for a negative index) under its own
  // name. A name the list already holds (ignoring case) is reported at the
  // entity as "Identifier redeclared: " and the name, and the entity stays
  // outside the list; answers whether it was listed.
  bool InsertNamed(int32_t index, const TAbstractCodeEntity *entity);
  // After a listed entity was renamed: its name-index entry under the new
  // name, the entity keeping its place. The index holds no reference to
  // the old name, which the rename may have freed.
  void NameChanged(const TAbstractCodeEntity *entity);
  void Remove(const TAbstractCodeEntity *entity);
  TAbstractCodeEntity *FindBySymbol(foundation::TSymbol symbol) const;
  TAbstractCodeEntity *FindByName(std::string_view name) const;
  // The entity found when it is public; nil when absent or not public.
  TAbstractCodeEntity *FindPublicBySymbol(foundation::TSymbol symbol) const;
  TAbstractCodeEntity *FindPublicByName(std::string_view name) const;
  // Nil while no named entry was added.
  const TSortedEntityList *NameIndex() const;

private:
  std::unique_ptr<TSortedEntityList> FNameIndex;
};

// The name under which named lists hold an entity: a routine implemented
// as Type.Method is "Type_Method"; references, declarations, exports
// entries (their routine's name) and uses entries (the unit name) give
// their name; other entities have none (empty).
std::string EntityListName(const TAbstractCodeEntity *entity);

} // namespace bravel::compiler::model
