// The root code entity classes.
#include "compiler/model/CodeEntity.h"

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/Messages.h"
#include "compiler/model/SemanticMap.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cassert>

namespace bravel::compiler::model {

// Implements the storage side of the entity model: little-endian record fields, map slots with
// copy-on-write, symbol references, scratch values, release and the traversals. Entities refer to
// each other by map index, and a lookup goes through the current context's slot table, so a clone
// can replace an object without any link being rewritten. A write resolves the entity, clones it
// if its slot is shared, and changes the result. The four public traversals share one callback
// walker that visits children before their parent and stops at the first true answer.
void WriteLEBytes(rtl::TStream &stream, uint64_t value, int size) {
  uint8_t bytes[8];
  // Lowest byte first whatever the host's order: 0x1234 with size 2 is written as 34 12. The
  // buffer limits size to 8.
  for (int i = 0; i < size; ++i)
    bytes[i] = uint8_t(value >> (8 * i));
  stream.WriteBuffer(bytes, size);
}

// Bytes above size stay zero, so the sign of a narrow value comes back only through ReadLE's cast:
// an int16_t of -2 is stored as FE FF, read here as 0xFFFE and cast to -2.
uint64_t ReadLEBytes(rtl::TStream &stream, int size) {
  uint8_t bytes[8];
  stream.ReadBuffer(bytes, size);
  uint64_t value = 0;
  for (int i = 0; i < size; ++i)
    value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

TAbstractCodeEntity::TAbstractCodeEntity() {
  FIndexWord.store(uint32_t(RequireCurrentContext().AddEntity(this)), std::memory_order_relaxed);
}

TAbstractCodeEntity::TAbstractCodeEntity(TFromSource, const TAbstractCodeEntity *source) {
  if (!source)
    return;
  uint32_t index = uint32_t(source->GetIndex());
  // An atomic OR, because other contexts may be reading this word. Pointers to the source now
  // resolve through the slot of whichever context is current, so a context whose slot still holds
  // the source keeps seeing it.
  source->FIndexWord.fetch_or(SupersededBit, std::memory_order_relaxed);
  FIndexWord.store(index, std::memory_order_relaxed);
  // The class is aligned to 8, which leaves the low three bits of the address free for the slot's
  // tag. The whole word is replaced, so the source's tags do not carry over.
  RequireCurrentContext().Slots()[index] = reinterpret_cast<TSlotWord>(this) | SlotCloned;
}

TAbstractCodeEntity::~TAbstractCodeEntity() = default;

// Replaces only the index bits; a superseded object stays superseded.
void TAbstractCodeEntity::SetIndex(int32_t index) {
  uint32_t word = FIndexWord.load(std::memory_order_relaxed);
  FIndexWord.store((word & SupersededBit) | (uint32_t(index) & IndexMask), std::memory_order_relaxed);
}

// Without a current slot table the answer is false, and Writable then changes the object in place.
bool TAbstractCodeEntity::IsShared() const {
  const TSlotTable slots = CurrentSlots();
  return slots && (slots[GetIndex()] & SlotShared);
}

uint8_t TAbstractCodeEntity::ScratchByte() const {
  assert(CurrentScratchBytes() && "scratch tables not held");
  return CurrentScratchBytes()[GetIndex()];
}

void TAbstractCodeEntity::SetScratchByte(uint8_t value) {
  assert(CurrentScratchBytes() && "scratch tables not held");
  CurrentScratchBytes()[GetIndex()] = value;
}

uint32_t TAbstractCodeEntity::ScratchWord() const {
  assert(CurrentScratchWords() && "scratch tables not held");
  return CurrentScratchWords()[GetIndex()];
}

void TAbstractCodeEntity::SetScratchWord(uint32_t value) {
  assert(CurrentScratchWords() && "scratch tables not held");
  CurrentScratchWords()[GetIndex()] = value;
}

// Keeps the other half of the word: 0x12345678 with value 0x00FF becomes 0x123400FF.
void TAbstractCodeEntity::SetScratchLow(uint16_t value) {
  if (uint32_t *words = CurrentScratchWords())
    words[GetIndex()] = (words[GetIndex()] & 0xFFFF0000u) | value;
}

// The counterpart for the upper half: 0x12345678 with value 0x00FF becomes 0x00FF5678.
void TAbstractCodeEntity::SetScratchHigh(uint16_t value) {
  if (uint32_t *words = CurrentScratchWords())
    words[GetIndex()] = (words[GetIndex()] & 0x0000FFFFu) | (uint32_t(value) << 16);
}

// Gives up the slot only; the object is not deleted here, as that is left to DisposeCodeEntity on
// the collector thread.
void TAbstractCodeEntity::Release() {
  TSemanticMapContext *context = CurrentSemanticMapContext();
  if (context)
    context->ReleaseSlot(GetIndex());
}

// Defaults for an entity without fields or children: nothing is streamed, false lets a traversal
// go on, and there are no indexes to reject.
void TAbstractCodeEntity::WriteToStream(rtl::TStream &, bool) const {}
void TAbstractCodeEntity::ReadFromStream(rtl::TStream &) {}
bool TAbstractCodeEntity::WalkChildren(TEntityWalk &) const { return false; }
bool TAbstractCodeEntity::Walk(TEntityWalk &) { return false; }
bool TAbstractCodeEntity::IndexesValid(const TIndexCheck &) const { return true; }
void TAbstractCodeEntity::ChildIndexes(std::vector<int32_t> &) const {}

// Resolves first, so a stale pointer does not clone an outdated object. The result may differ from
// this, so callers must write through the returned pointer.
TAbstractCodeEntity *TAbstractCodeEntity::Writable() {
  TAbstractCodeEntity *self = Resolved();
  if (!self->IsShared())
    return self;
  return self->Clone();
}

// Index 0 is the nil link, as IndexOf gives for a null entity.
TAbstractCodeEntity *TAbstractCodeEntity::SlotEntity(int32_t index) {
  if (index == 0)
    return nullptr;
  return SemanticMapSlotObject(CurrentSlots()[index]);
}

std::string TAbstractCodeEntity::SymbolText(foundation::TSymbol symbol) {
  if (symbol == 0)
    return {};
  return foundation::SymbolTable()->GetName(symbol);
}

// Empty text maps to 0 and SymbolText maps 0 back to empty text, so an unnamed entity needs no
// table entry.
foundation::TSymbol TAbstractCodeEntity::InternSymbol(std::string_view text) {
  if (text.empty())
    return 0;
  return foundation::SymbolTable()->Intern(text);
}

// Handles with no kind bits, 0 among them, are not counted. ReleaseSymbolReference makes the same
// test, which keeps the two balanced.
void TAbstractCodeEntity::AddSymbolReference(foundation::TSymbol symbol) {
  if (symbol & foundation::SymbolKindMask)
    foundation::SymbolTable()->AddRef(symbol);
}

void TAbstractCodeEntity::ReleaseSymbolReference(foundation::TSymbol symbol) {
  if (symbol & foundation::SymbolKindMask)
    foundation::SymbolTable()->ReleaseSymbol(symbol);
}

bool TAbstractCodeEntity::WalkIndex(TEntityWalk &walk, int32_t index) {
  TAbstractCodeEntity *entity = SlotEntity(index);
  return entity && entity->Walk(walk);
}

// Offers the items, not the list itself. The cast is unchecked, so listIndex must be 0 or name a
// list.
bool TAbstractCodeEntity::WalkListItems(TEntityWalk &walk, int32_t listIndex) {
  auto *list = static_cast<TAbstractCodeEntityList *>(SlotEntity(listIndex));
  if (!list)
    return false;
  const TEntityIndexList &items = list->Items();
  for (int32_t i = 0; i < items.Count(); ++i)
    if (WalkIndex(walk, items.Get(i)))
      return true;
  return false;
}

void TAbstractCodeEntity::ReleaseIndex(int32_t index) { ReleaseEntity(SlotEntity(index)); }

void TAbstractCodeEntity::ReleaseListWithItems(int32_t listIndex) {
  auto *list = static_cast<TAbstractCodeEntityList *>(SlotEntity(listIndex));
  if (!list)
    return;
  // A copy: releasing the items must not depend on the list staying put.
  TEntityIndexList items = list->Items();
  for (int32_t i = 0; i < items.Count(); ++i)
    ReleaseIndex(items.Get(i));
  list->Release();
}

// Compares resolved objects, so an entity's superseded object and its clone count as the same. Two
// nulls do not.
bool SameEntity(const TAbstractCodeEntity *a, const TAbstractCodeEntity *b) {
  return a && b && ResolveEntity(a) == ResolveEntity(b);
}

void ReleaseEntity(TAbstractCodeEntity *entity) {
  if (entity)
    ResolveEntity(entity)->Release();
}

void DisposeCodeEntity(TAbstractCodeEntity *entity) {
  if (!IsCollectorThread())
    throw ESemanticMapError(msg::InvalidObjectDisposal);
  // Called before delete because virtual calls still reach the derived class here; inside the base
  // destructor they no longer would.
  entity->BeforeDestroy();
  delete entity;
}

// TCodeEntity

TCodeEntity::TCodeEntity(TCodeEntity *parent, bool implicit, bool isPublic) {
  // The parent is kept as an index, so the link still holds after the parent is cloned.
  FParent = IndexOf(parent);
  FFlags = (isPublic ? PublicFlag : 0) | (implicit ? ImplicitFlag : 0);
}

void TCodeEntity::Dump(rtl::TStrings &lines) const { lines.Add(GetKindName()); }

TSourcePosition TCodeEntity::GetSourcePosition() const {
  const TCodeEntity *self = Self();
  TSourcePosition position;
  position.Line = self->FStartLine;
  position.StartColumn = self->FStartColumn;
  position.EndColumn = self->FEndColumn;
  position.Position = uint32_t(self->FPosition);
  position.Generated = (self->FFlags & ImplicitFlag) ? 1 : 0;
  return position;
}

uint32_t TCodeEntity::GetStartPosition() const {
  const TCodeEntity *self = Self();
  return TSourcePosition::Pack(self->FStartLine, self->FStartColumn);
}

uint32_t TCodeEntity::GetEndPosition() const {
  const TCodeEntity *self = Self();
  return TSourcePosition::Pack(self->FEndLine, self->FEndColumn);
}

void TCodeEntity::SetEndPosition(uint32_t packed) {
  SetEndLine(uint16_t(packed & 0xFFFF));
  SetEndColumn(uint16_t(packed >> 16));
}

TSourceRange TCodeEntity::GetRange() const {
  const TCodeEntity *self = Self();
  return {self->FStartLine, self->FStartColumn, self->FEndLine, self->FEndColumn};
}


// The short circuit means a stop in a child keeps the parent from being offered.
bool TCodeEntity::Walk(TEntityWalk &walk) { return WalkChildren(walk) || walk.Offer(this); }

namespace {

class TCallbackWalk final : public TEntityWalk {
public:
  TCallbackWalk(const TEntityFilter &filter, std::function<bool(TCodeEntity *)> visit)
      : FFilter(filter), FVisit(std::move(visit)) {}
  bool Offer(TCodeEntity *entity) override {
    // A rejected entity is only skipped: its children were offered before it, so the filter does
    // not prune the subtree.
    if (FFilter && !FFilter(entity))
      return false;
    if (!FVisit(entity))
      return false;
    FFound = entity;
    return true;
  }
  TCodeEntity *Found() const { return FFound; }

private:
  // Held by reference, so the caller's filter must outlive the walk; each walker here lives only
  // within the call that received the filter.
  const TEntityFilter &FFilter;
  std::function<bool(TCodeEntity *)> FVisit;
  TCodeEntity *FFound = nullptr;
};

TCodeEntity *RunWalk(TCodeEntity *start, TCallbackWalk &walk) {
  static_cast<TAbstractCodeEntity *>(ResolveEntity(static_cast<TAbstractCodeEntity *>(start)))->Walk(walk);
  return walk.Found();
}

} // namespace

void TCodeEntity::ForEach(const TEntityCallback &callback, const TEntityFilter &filter) {
  TCallbackWalk walk(filter, [&](TCodeEntity *entity) {
    callback(entity);
    return false;
  });
  RunWalk(this, walk);
}

// With children first, a matching child is found before a matching ancestor. The filter is asked
// before match, and null means nothing matched.
TCodeEntity *TCodeEntity::FindFirst(const TEntityFilter &match, const TEntityFilter &filter) {
  TCallbackWalk walk(filter, [&](TCodeEntity *entity) { return match(entity); });
  return RunWalk(this, walk);
}

void TCodeEntity::ForEachWithData(const TEntityFilter &filter, const TEntityDataCallback &callback, void *data) {
  TCallbackWalk walk(filter, [&](TCodeEntity *entity) {
    callback(data, entity);
    return false;
  });
  RunWalk(this, walk);
}

TCodeEntity *TCodeEntity::FindFirstWithData(const TEntityFilter &filter, const TEntityDataMatch &match,
                                             void *data) {
  TCallbackWalk walk(filter, [&](TCodeEntity *entity) { return match(data, entity); });
  return RunWalk(this, walk);
}

} // namespace bravel::compiler::model
