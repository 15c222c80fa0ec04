// Text lines held as an entity.
#include "compiler/model/CodeEntityStrings.h"

#include "compiler/model/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::model {

// Keeps lines of text for an owner entity and moves them to and from a stream. Public readers go
// through Resolved() and writers through Writable(), so a change lands in the version open for
// writing, while the streaming methods work on this object's own fields. The list is created late,
// so a null list and an empty one are different states: HasLineList tells them apart, GetCount
// answers 0 for both. The owner is held as an entity index, not as a pointer.
TCodeEntityStrings::TCodeEntityStrings(const TAbstractCodeEntity *owner) : FOwner(IndexOf(owner)) {}

TCodeEntityStrings::TCodeEntityStrings(TFromSource, const TCodeEntityStrings *source)
    : TAbstractCodeEntity(FromSource, source) {
  if (!source)
    return;
  FOwner = source->FOwner;
  if (source->FStrings) {
    FStrings = std::make_unique<rtl::TStringList>();
    FStrings->Assign(*source->FStrings);
  }
}

// Defined here because the header only forward-declares TStringList, and unique_ptr needs the
// complete type to delete it.
TCodeEntityStrings::~TCodeEntityStrings() = default;

void TCodeEntityStrings::BeforeDestroy() { FStrings.reset(); }

void TCodeEntityStrings::WriteToStream(rtl::TStream &stream, bool withTag) const {
  if (withTag)
    WriteLE<uint8_t>(stream, ClassTag);
  WriteLE<int32_t>(stream, FOwner);
  // The lines travel as one block behind its byte length, each ended by CR LF: "a" and "bc" give 3
  // + 4 = 7 bytes.
  std::string text;
  if (FStrings)
    for (int32_t i = 0; i < FStrings->Count(); ++i) {
      text += FStrings->Get(i);
      text += "\r\n";
    }
  WriteLE<int32_t>(stream, int32_t(text.size()));
  stream.WriteBuffer(text.data(), int32_t(text.size()));
}

void TCodeEntityStrings::ReadFromStream(rtl::TStream &stream) {
  FOwner = ReadLE<int32_t>(stream);
  // Dropped before the length is known, so an object that is read again does not keep its old
  // lines when the stream holds none.
  FStrings.reset();
  int32_t length = ReadLE<int32_t>(stream);
  // A missing list and an empty list both write length 0, so an empty list comes back as no list.
  if (length <= 0)
    return;
  // Checked before the buffer is allocated, so a damaged length cannot ask for far more memory
  // than the stream could fill.
  if (length > stream.Size() - stream.Position())
    throw rtl::EReadError("Stream read error");
  std::string text(size_t(length), '\0');
  stream.ReadBuffer(text.data(), length);
  FStrings = std::make_unique<rtl::TStringList>();
  FStrings->SetText(text);
}

bool TCodeEntityStrings::IndexesValid(const TIndexCheck &check) const {
  return check.Refers(FOwner, TEntityKind::AbstractCodeEntity);
}

TAbstractCodeEntity *TCodeEntityStrings::GetOwner() const {
  return SlotEntity(static_cast<const TCodeEntityStrings *>(Resolved())->FOwner);
}

int32_t TCodeEntityStrings::GetCount() const {
  const auto *self = static_cast<const TCodeEntityStrings *>(Resolved());
  return self->FStrings ? self->FStrings->Count() : 0;
}

// Needs an existing list and an index inside it; GetString is the variant that tolerates both
// being absent.
std::string TCodeEntityStrings::GetLine(int32_t index) const {
  return static_cast<const TCodeEntityStrings *>(Resolved())->FStrings->Get(index);
}

bool TCodeEntityStrings::HasLineList() const {
  return static_cast<const TCodeEntityStrings *>(Resolved())->FStrings != nullptr;
}

void TCodeEntityStrings::Assign(const rtl::TStrings &lines) {
  auto *self = static_cast<TCodeEntityStrings *>(Writable());
  if (!self->FStrings)
    self->FStrings = std::make_unique<rtl::TStringList>();
  self->FStrings->Assign(lines);
}

void TCodeEntityStrings::Add(const std::string &line) {
  const auto *resolved = static_cast<const TCodeEntityStrings *>(Resolved());
  // An owner that is not a TCodeEntity has no source position to report at, so a duplicate is then
  // added without a message.
  if (resolved->FStrings && resolved->FStrings->IndexOf(line) >= 0)
    if (TAbstractCodeEntity *owner = GetOwner(); owner && owner->Is<TCodeEntity>())
      static_cast<TCodeEntity *>(owner)->Error(msg::IdentifierRedeclared + line,
                                                static_cast<TCodeEntity *>(owner)->GetSourcePosition());
  auto *self = static_cast<TCodeEntityStrings *>(Writable());
  if (!self->FStrings)
    self->FStrings = std::make_unique<rtl::TStringList>();
  self->FStrings->Add(line);
}

std::string TCodeEntityStrings::GetString(int32_t index) const {
  const auto *self = static_cast<const TCodeEntityStrings *>(Resolved());
  if (!self->FStrings || index < 0 || index >= self->FStrings->Count())
    return {};
  return self->FStrings->Get(index);
}

void TCodeEntityStrings::PutString(int32_t index, const std::string &line) {
  // GetString also answers empty for a bad index, so the range test is still needed when an empty
  // line is put. Passing it proves that a list exists, and an unchanged line returns before
  // Writable() is called.
  if (GetString(index) == line || index < 0 || index >= GetCount())
    return;
  static_cast<TCodeEntityStrings *>(Writable())->FStrings->Put(index, line);
}

std::string TCodeEntityStrings::GetValue(std::string_view name, bool *present) const {
  const auto *self = static_cast<const TCodeEntityStrings *>(Resolved());
  if (present)
    *present = false;
  if (!self->FStrings)
    return {};
  for (int32_t i = 0; i < self->FStrings->Count(); ++i) {
    const std::string line = self->FStrings->Get(i);
    const size_t equals = line.find('=');
    if (!rtl::SameText(std::string_view(line).substr(0, equals), name))
      continue;
    if (present)
      *present = true;
    // A bare name marks the value as present but does not end the search: with "Size" and then
    // "size=4", asking for "Size" gives "4". Only the first '=' splits, so "a=b=c" has the value
    // "b=c".
    if (equals != std::string::npos)
      return line.substr(equals + 1);
  }
  return {};
}

void TCodeEntityStrings::AssignFrom(const TCodeEntityStrings *other) {
  const auto *source = other ? static_cast<const TCodeEntityStrings *>(ResolveEntity(other)) : nullptr;
  if (!source || !source->FStrings) {
    // With nothing to clear, it returns without asking for a writable version.
    if (!HasLineList())
      return;
    static_cast<TCodeEntityStrings *>(Writable())->FStrings.reset();
    return;
  }
  Assign(*source->FStrings);
}

} // namespace bravel::compiler::model
