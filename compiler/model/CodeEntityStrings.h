// Text lines held as an entity, such as the attributes of a declaration.
#pragma once

#include "compiler/model/CodeEntity.h"

#include <memory>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStringList;
class TStrings;
} // namespace bravel::rtl

namespace bravel::compiler::model {

// Lines of text belonging to an owner entity. The line list is created on
// the first stored line; a copy gets its own list with the same lines.
class TCodeEntityStrings : public TAbstractCodeEntity {
public:
  static constexpr TEntityKind ClassKind = TEntityKind::CodeEntityStrings;
  static constexpr uint8_t ClassTag = EntityClassTag(ClassKind);
  // Registers in the current context.
  explicit TCodeEntityStrings(const TAbstractCodeEntity *owner);
  TCodeEntityStrings(TFromSource, const TCodeEntityStrings *source);
  ~TCodeEntityStrings() override;

  TEntityKind GetEntityKind() const override { return ClassKind; }
  TAbstractCodeEntity *Clone() const override { return new TCodeEntityStrings(FromSource, this); }
  void BeforeDestroy() override;
  void WriteToStream(rtl::TStream &stream, bool withTag) const override;
  void ReadFromStream(rtl::TStream &stream) override;
  bool IndexesValid(const TIndexCheck &check) const override;

  TAbstractCodeEntity *GetOwner() const;
  int32_t GetCount() const;
  std::string GetLine(int32_t index) const;
  bool HasLineList() const;
  void Assign(const rtl::TStrings &lines);
  // Appends the line; a line already present (ignoring case) is first
  // reported at the owner as "Identifier redeclared: " and the line, then
  // added all the same.
  void Add(const std::string &line);
  // Empty for a position outside the lines.
  std::string GetString(int32_t index) const;
  void PutString(int32_t index, const std::string &line);
  // The value of the first line "name=value", the name ignoring case; empty
  // when there is none. Present tells whether such a line, or the bare
  // name, exists.
  std::string GetValue(std::string_view name, bool *present = nullptr) const;
  // The other entity's lines; without lines, none.
  void AssignFrom(const TCodeEntityStrings *other);
  void AssignStrings(const rtl::TStrings &lines) { Assign(lines); }

private:
  int32_t FOwner = 0;
  std::unique_ptr<rtl::TStringList> FStrings;
};

} // namespace bravel::compiler::model
