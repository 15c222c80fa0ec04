// The root code entity classes: the index word, copy-on-write access through
// the current context, streaming levels and the four traversals.
#pragma once

#include "compiler/model/Diagnostics.h"
#include "compiler/model/EntityFields.h"
#include "compiler/model/EntityTags.h"
#include "compiler/model/SemanticMapContext.h"
#include "compiler/model/SourcePosition.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Exception.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::rtl {
class TStream;
class TStrings;
} // namespace bravel::rtl

namespace bravel::compiler::model {

// Misuse of the semantic map that a caller must see.
class ESemanticMapError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

class TCodeEntity;
class TProgramme;
class TReference;
class TUnit;

// Selects the copy constructor of an entity class.
struct TFromSource {};
inline constexpr TFromSource FromSource{};

// One pass of a traversal: Offer answers true to stop it.
class TEntityWalk {
public:
  virtual bool Offer(TCodeEntity *entity) = 0;

protected:
  ~TEntityWalk() = default;
};

// What a map reader knows when it checks the indexes of a loaded entity.
class TIndexCheck {
public:
  virtual ~TIndexCheck() = default;
  // True for 0 and for a used slot holding an entity of that kind or one
  // of its subclasses.
  virtual bool Refers(int32_t index, TEntityKind kind) const = 0;
  // True for a symbol handle that names a live entry of the map's table.
  virtual bool HasSymbol(foundation::TSymbol) const { return true; }
};

class TAbstractCodeEntity;
inline const TAbstractCodeEntity *ResolveEntity(const TAbstractCodeEntity *entity);

// Little-endian fields of entity records.
void WriteLEBytes(rtl::TStream &stream, uint64_t value, int size);
uint64_t ReadLEBytes(rtl::TStream &stream, int size);
template <class T> void WriteLE(rtl::TStream &stream, T value) {
  WriteLEBytes(stream, uint64_t(std::make_unsigned_t<T>(value)), int(sizeof(T)));
}
template <class T> T ReadLE(rtl::TStream &stream) { return T(ReadLEBytes(stream, int(sizeof(T)))); }

// Root of every entity: one index word. Objects are reached through the
// calling thread's current context; any thread may call the accessors of
// entities of its own context.
class alignas(8) TAbstractCodeEntity {
public:
  static constexpr uint32_t IndexMask = 0x7FFFFFFF;
  static constexpr uint32_t SupersededBit = 0x80000000;

  // The copy constructor: the source is marked superseded and the new
  // object takes its index and its slot in the current context (tag
  // cloned). With no source: an empty entity, registered nowhere.
  TAbstractCodeEntity(TFromSource, const TAbstractCodeEntity *source);
  virtual ~TAbstractCodeEntity();
  TAbstractCodeEntity(const TAbstractCodeEntity &) = delete;
  TAbstractCodeEntity &operator=(const TAbstractCodeEntity &) = delete;

  int32_t GetIndex() const { return int32_t(FIndexWord.load(std::memory_order_relaxed) & IndexMask); }
  void SetIndex(int32_t index);
  bool IsSuperseded() const { return FIndexWord.load(std::memory_order_relaxed) & SupersededBit; }
  // The shared tag of the entity's slot in the current context.
  bool IsShared() const;

  // The entity's scratch values at its index in the current context's
  // scratch arrays: a byte, a word, and the word's low and high halves.
  // The arrays must be held (AcquireScratchTables), except that writing a
  // half without them does nothing.
  uint8_t ScratchByte() const;
  void SetScratchByte(uint8_t value);
  uint32_t ScratchWord() const;
  void SetScratchWord(uint32_t value);
  uint16_t ScratchLow() const { return uint16_t(ScratchWord()); }
  void SetScratchLow(uint16_t value);
  uint16_t ScratchHigh() const { return uint16_t(ScratchWord() >> 16); }
  void SetScratchHigh(uint16_t value);
  // The scratch values as the generators and passes name them: the line of
  // the entity in generated code (0xFFFF none), the generated line of a
  // compound statement's end, and a pass's mark.
  uint16_t GetGeneratedLine() const { return ScratchLow(); }
  void SetGeneratedLine(uint16_t line) { SetScratchLow(line); }
  uint16_t GetGeneratedEndLine() const { return ScratchHigh(); }
  void SetGeneratedEndLine(uint16_t line) { SetScratchHigh(line); }
  uint8_t GetMark() const { return ScratchByte(); }
  void SetMark(uint8_t mark) { SetScratchByte(mark); }

  // The object standing for the entity now, and whether the current
  // context shares it with the primary version.
  const TAbstractCodeEntity *GetCurrent() const { return ResolveEntity(this); }
  bool IsFrozen() const { return IsShared(); }

  // The entity's class (while a base level's constructor runs, that
  // level's class).
  virtual TEntityKind GetEntityKind() const { return TEntityKind::AbstractCodeEntity; }
  // The class name.
  const char *GetClassName() const { return EntityClassName(GetEntityKind()).data(); }
  // The entity as diagnostics name it: the class name; a declaration adds
  // its name.
  virtual std::string GetKindName() const { return GetClassName(); }
  // The class tag that the entity's records carry.
  uint8_t GetTag() const { return EntityClassTag(GetEntityKind()); }
  // Whether the entity is of kind or one of its subclasses: a range test.
  bool IsKindOf(TEntityKind kind) const { return EntityKindIs(GetEntityKind(), kind); }
  template <class T> bool Is() const { return IsKindOf(EntityKindOf<T>); }
  virtual void BeforeDestroy() {}
  // Releases the owned children, then the entity's slot in the current
  // context.
  virtual void Release();
  virtual void WriteToStream(rtl::TStream &stream, bool withTag) const;
  virtual void ReadFromStream(rtl::TStream &stream);
  virtual TAbstractCodeEntity *Clone() const = 0;

  // The traversal hooks; syntax entities (TCodeEntity) take part.
  virtual bool WalkChildren(TEntityWalk &walk) const;
  virtual bool Walk(TEntityWalk &walk);
  // Used by the map reader before a loaded map is accepted: the indexes
  // name entities of the right classes, and the entities that traversals
  // enter from this one (a class that traverses more overrides both).
  virtual bool IndexesValid(const TIndexCheck &check) const;
  virtual void ChildIndexes(std::vector<int32_t> &children) const;

protected:
  // The normal constructor: registers the new object in the current context.
  TAbstractCodeEntity();

  // The object standing for this entity in the current context.
  const TAbstractCodeEntity *Resolved() const;
  TAbstractCodeEntity *Resolved() { return const_cast<TAbstractCodeEntity *>(std::as_const(*this).Resolved()); }
  // The resolved entity, copied first when the current context shares it.
  TAbstractCodeEntity *Writable();

  template <class C, class V> void StoreField(V C::*field, V value) {
    C *self = static_cast<C *>(Resolved());
    if (self->*field == value)
      return;
    self = static_cast<C *>(self->Writable());
    self->*field = value;
  }
  template <class C> void StoreSymbolText(foundation::TSymbol C::*field, std::string_view text) {
    C *self = static_cast<C *>(Resolved());
    if (self->*field == 0 && text.empty())
      return;
    self = static_cast<C *>(self->Writable());
    ReleaseSymbolReference(self->*field);
    self->*field = InternSymbol(text);
  }
  template <class C> void StoreSymbol(foundation::TSymbol C::*field, foundation::TSymbol symbol) {
    C *self = static_cast<C *>(Resolved());
    if (self->*field == symbol)
      return;
    self = static_cast<C *>(self->Writable());
    ReleaseSymbolReference(self->*field);
    self->*field = symbol;
    AddSymbolReference(symbol);
  }

  // Release's step for a name: the reference that the entity's object
  // holds is dropped and the name cleared. An object still shared with the
  // primary keeps its name, whose reference the primary's version holds.
  template <class C> void ReleaseOwnSymbol(foundation::TSymbol C::*field) {
    C *self = static_cast<C *>(Resolved());
    if (self->*field == 0 || self->IsShared())
      return;
    ReleaseSymbolReference(self->*field);
    self->*field = 0;
  }

  static TAbstractCodeEntity *SlotEntity(int32_t index);
  static int32_t IndexOf(const TAbstractCodeEntity *entity) { return entity ? entity->GetIndex() : 0; }
  static std::string SymbolText(foundation::TSymbol symbol);
  static foundation::TSymbol InternSymbol(std::string_view text);
  static void AddSymbolReference(foundation::TSymbol symbol);
  static void ReleaseSymbolReference(foundation::TSymbol symbol);
  static bool WalkIndex(TEntityWalk &walk, int32_t index);
  static bool WalkListItems(TEntityWalk &walk, int32_t listIndex);
  static void ReleaseIndex(int32_t index);
  static void ReleaseListWithItems(int32_t listIndex);

private:
  friend class TSemanticMap;
  friend const TAbstractCodeEntity *ResolveEntity(const TAbstractCodeEntity *entity);
  friend void DisposeCodeEntity(TAbstractCodeEntity *entity);
inline void DisposeEntity(TAbstractCodeEntity *entity) { DisposeCodeEntity(entity); }
  // Bits 0-30 the map index, bit 31 superseded. Atomic because the
  // superseded bit is set on objects that other contexts still read.
  mutable std::atomic<uint32_t> FIndexWord{0};
};

// The object that stands for entity in the current context.
inline const TAbstractCodeEntity *ResolveEntity(const TAbstractCodeEntity *entity) {
  if (!entity)
    return nullptr;
  uint32_t word = entity->FIndexWord.load(std::memory_order_relaxed);
  if (!(word & TAbstractCodeEntity::SupersededBit))
    return entity;
  return CurrentSemanticMapContext()->Object(int32_t(word & TAbstractCodeEntity::IndexMask));
}
inline TAbstractCodeEntity *ResolveEntity(TAbstractCodeEntity *entity) {
  return const_cast<TAbstractCodeEntity *>(ResolveEntity(static_cast<const TAbstractCodeEntity *>(entity)));
}
inline const TAbstractCodeEntity *TAbstractCodeEntity::Resolved() const { return ResolveEntity(this); }

// Both assigned and the same object in the current context.
bool SameEntity(const TAbstractCodeEntity *a, const TAbstractCodeEntity *b);
// The entity as a T, nil when it is nil or of another class.
template <class T> T *EntityAs(TAbstractCodeEntity *entity) {
  return entity && entity->IsKindOf(EntityKindOf<T>) ? static_cast<T *>(entity) : nullptr;
}
template <class T> const T *EntityAs(const TAbstractCodeEntity *entity) {
  return entity && entity->IsKindOf(EntityKindOf<T>) ? static_cast<const T *>(entity) : nullptr;
}
// Releases an entity (nil does nothing).
void ReleaseEntity(TAbstractCodeEntity *entity);
// Frees an entity object; only the collector thread may, any other raises
// ESemanticMapError and leaves the object allocated.
void DisposeCodeEntity(TAbstractCodeEntity *entity);
inline void DisposeEntity(TAbstractCodeEntity *entity) { DisposeCodeEntity(entity); }

using TEntityCallback = std::function<void(TCodeEntity *)>;
using TEntityFilter = std::function<bool(TCodeEntity *)>;
using TEntityDataCallback = std::function<void(void *, TCodeEntity *)>;
using TEntityDataMatch = std::function<bool(void *, TCodeEntity *)>;

// The source span of an entity: four 16-bit values, lines and columns from 0.
struct TSourceRange {
  uint16_t StartLine = 0;
  uint16_t StartColumn = 0;
  uint16_t EndLine = 0;
  uint16_t EndColumn = 0;

  friend bool operator==(const TSourceRange &, const TSourceRange &) = default;
};

// Field table of TCodeEntity.
#define BRAVEL_FIELDS_TCodeEntity(X)                                                                       \
  X(Flags, Plain, uint32_t)                                                                                \
  X(StartLine, Plain, uint16_t)                                                                            \
  X(EndLine, Plain, uint16_t)                                                                              \
  X(StartColumn, Plain, uint16_t)                                                                          \
  X(EndColumn, Plain, uint16_t)                                                                            \
  X(Position, Plain, int32_t)                                                                              \
  X(Parent, Link, TCodeEntity)

// Base of every syntax entity.
class TCodeEntity : public TAbstractCodeEntity {
  BRAVEL_ABSTRACT_ENTITY(TCodeEntity, TAbstractCodeEntity, BRAVEL_FIELDS_TCodeEntity)

public:
  static constexpr uint32_t PublicFlag = 1u << 0;
  static constexpr uint32_t ImplicitFlag = 1u << 6;

  // Registers the entity in the current context under parent.
  TCodeEntity(TCodeEntity *parent, bool implicit, bool isPublic);

  // Appends diagnostic lines describing the entity to lines: its kind name.
  virtual void Dump(rtl::TStrings &lines) const;

  // Diagnostics at the entity: an error (TCompilerError unless errorClass
  // says otherwise) or a warning (TCompilerWarning) with the side and name
  // of the entity's unit and location, handed to the calling thread's
  // diagnostic sink. Entities outside a programme report nothing.
  virtual void Error(const std::string &text, const TSourcePosition &location,
                     TDiagnosticFactory errorClass = nullptr);
  virtual void Warning(const std::string &text, const TSourcePosition &location,
                       TDiagnosticFactory warningClass = nullptr);
  // The programme of the unit the entity lies in (a unit's own); nil
  // outside a programme. A unit's field accessor of the same name hides it
  // in TUnit: reach it through a TCodeEntity.
  virtual TProgramme *GetProgramme() const;

  // Where the entity starts: its start line, start and end columns and
  // position; Generated is the implicit bit (no source text of its own).
  virtual TSourcePosition GetSourcePosition() const;
  // Line in the low 16 bits, column in the high 16 bits
  // (TSourcePosition::Pack).
  virtual uint32_t GetStartPosition() const;
  virtual uint32_t GetEndPosition() const;
  // Sets the end line from the low 16 bits and the end column from the
  // high 16 bits, as GetEndPosition answers them.
  virtual void SetEndPosition(uint32_t packed);
  virtual TSourceRange GetRange() const;

  bool IsPublic() const { return GetFlags() & PublicFlag; }
  bool IsImplicit() const { return GetFlags() & ImplicitFlag; }
  void SetPublic(bool value) { SetFlags(value ? GetFlags() | PublicFlag : GetFlags() & ~PublicFlag); }
  void SetImplicit(bool value) { SetFlags(value ? GetFlags() | ImplicitFlag : GetFlags() & ~ImplicitFlag); }

  // Start and end line from the record's line, the columns from its start
  // and end column, the position from its position.
  void SetLocation(const TSourcePosition &location);
  // Start and end, each a line in the low and a column in the high half.
  void SetRange(uint32_t start, uint32_t end);

  // The nearest unit on the parent chain that starts with the entity
  // itself; nil when there is none.
  TUnit *GetUnit() const;
  // The file name the code generator recorded for the entity's unit
  // (its OutputName); empty outside a unit.
  std::string GetSourceFileName() const;
  // The nearest ancestor of exactly that class, or of that class or a
  // descendant; a unit asked for TUnit answers itself.
  TCodeEntity *FindOwnerExact(TEntityKind kind) const;
  TCodeEntity *FindOwner(TEntityKind kind) const;
  template <class T> T *FindOwner() const { return static_cast<T *>(FindOwner(EntityKindOf<T>)); }
  // Whether entity is an ancestor.
  bool IsInside(const TCodeEntity *entity) const;
  // The nearest of the entity and its ancestors that is a loop statement.
  TCodeEntity *FindEnclosingLoop() const;
  bool IsInLoop() const { return FindEnclosingLoop() != nullptr; }
  // Appends every reference below the entity, then sorts the whole list by
  // source position (a stable sort: the parts of a chain keep their order).
  void CollectReferences(std::vector<TReference *> &list);
  // Where the loader reading the entity's unit stands now; empty when the
  // unit is not being loaded.
  TSourcePosition GetParserLocation() const;

  // The offering of the entity itself, after its children. A class whose
  // traversal goes on past itself overrides it.
  bool Walk(TEntityWalk &walk) override;

  // Children before their parent, each entity once.
  void ForEach(const TEntityCallback &callback, const TEntityFilter &filter = nullptr);
  TCodeEntity *FindFirst(const TEntityFilter &match, const TEntityFilter &filter = nullptr);
  void ForEachWithData(const TEntityFilter &filter, const TEntityDataCallback &callback, void *data);
  TCodeEntity *FindFirstWithData(const TEntityFilter &filter, const TEntityDataMatch &match, void *data);
};

// Where the loader of a unit being loaded stands (its current token); the
// loaders offer it (compiler/loaders/ModuleLoader.h), registered through
// foundation/ServiceRegistry.h. Without it no unit is being loaded. Any
// thread.
class TParserLocations {
public:
  virtual ~TParserLocations() = default;
  virtual TSourcePosition CurrentPosition(const TUnit *unit) = 0;
};

} // namespace bravel::compiler::model
