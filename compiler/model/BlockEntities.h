// Blocks, function bodies, function headers and exports entries.
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/OwnershipFieldKinds.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"

#include <cstdint>

namespace bravel::compiler::model {

class TFunctionHeader;

// The local declarations and the statements of a unit or routine: eight
// named lists, walked list by list, then the statement part.
#define BRAVEL_FIELDS_TBlock(X)                                                                            \
  X(Types, Items, TNamedEntityList)                                                                        \
  X(Constants, Items, TNamedEntityList)                                                                    \
  X(ForwardTypes, Items, TNamedEntityList)                                                                 \
  X(Variables, Items, TNamedEntityList)                                                                    \
  X(Labels, Items, TNamedEntityList)                                                                       \
  X(Exports, Items, TNamedEntityList)                                                                      \
  X(FunctionDeclarations, Items, TNamedEntityList)                                                         \
  X(Functions, Items, TNamedEntityList)                                                                    \
  X(Body, Child, TCompoundStatement)

class TBlock : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TBlock, TCodeEntity, BRAVEL_FIELDS_TBlock)

public:
  // All eight lists empty, no statement part.
  explicit TBlock(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// The implementation of a routine: the header that owns it, the header that
// declared it ahead (links to function headers, typed by their base here:
// GetDeclaringHeader<TFunctionHeader>()) and its block.
#define BRAVEL_FIELDS_TFunctionBody(X)                                                                     \
  X(ImplementingHeader, HeaderLink, TDeclaration)                                                          \
  X(DeclaringHeader, HeaderLink, TDeclaration)                                                             \
  X(Block, Child, TBlock)

class TFunctionBody : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TFunctionBody, TCodeEntity, BRAVEL_FIELDS_TFunctionBody)

public:
  // No headers yet, a new block under the body.
  explicit TFunctionBody(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// Directive bits of a function header.
enum TFunctionDirective : int32_t {
  fdCdecl = 1 << 0,
  fdRegister = 1 << 1,
  fdDynamic = 1 << 2,
  fdVirtual = 1 << 3,
  fdExport = 1 << 4,
  fdExternal = 1 << 5,
  fdFar = 1 << 6,
  fdForward = 1 << 7,
  fdMessage = 1 << 8,
  fdOverride = 1 << 9,
  fdOverload = 1 << 10,
  fdPascal = 1 << 11,
  fdReintroduce = 1 << 12,
  fdSafecall = 1 << 13,
  fdStdcall = 1 << 14,
  fdAbstract = 1 << 15,
  fdAssembler = 1 << 16,
  fdDispid = 1 << 17,
  fdOpenParameter = 1 << 18,
  fdInline = 1 << 19,
  fdJavaScript = 1 << 21,
};

// Function kinds in flag bits 24-25.
enum class TFunctionKind : uint8_t { Constructor = 0, Destructor = 1, Procedure = 2, Function = 3 };

// A routine's header. The inherited type reference is the result type. The
// body is a child only while the header owns it (OwnsBodyFlag); a declaring
// header links the implementation's body. The later overloads of a name are
// listed, as links, by the first header, so a walk from a block reaches them
// twice.
#define BRAVEL_FIELDS_TFunctionHeader(X)                                                                   \
  X(BodyField, OwnedIf, TFunctionBody)                                                                     \
  X(OverloadsField, LinkItems, TCodeEntityList)                                                            \
  X(OverloadedHeaderField, Link, TFunctionHeader)                                                          \
  X(OwnerReferenceField, Child, TReference)                                                                \
  X(ParametersField, Items, TNamedEntityList)                                                              \
  X(FunctionTypeField, Child, TFunctionType)                                                               \
  X(DirectivesField, Plain, int32_t)                                                                       \
  X(ClassMethodField, Plain, uint8_t)                                                                      \
  X(JavaScriptCodeField, Owned, TCodeEntityStrings)

class TFunctionHeader : public TContainerDeclaration {
  BRAVEL_CONCRETE_ENTITY(TFunctionHeader, TContainerDeclaration, BRAVEL_FIELDS_TFunctionHeader)

public:
  static constexpr uint32_t FunctionKindMask = 3u << FunctionKindShift;
  static constexpr uint32_t VisibilityMask = 3u << VisibilityShift;

  // An empty parameter list, its own procedural type, a function of
  // visibility 0, no body.
  explicit TFunctionHeader(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  bool OwnsBodyField() const { return Self()->FFlags & OwnsBodyFlag; }
  TFunctionKind GetFunctionKind() const { return TFunctionKind((GetFlags() & FunctionKindMask) >> FunctionKindShift); }
  void SetFunctionKind(TFunctionKind kind);
  // 0 public, 1 private, 2 published, 3 protected.
  uint8_t GetVisibility() const { return uint8_t((GetFlags() & VisibilityMask) >> VisibilityShift); }
  void SetVisibility(uint8_t visibility);
  // Declared inside a class, or qualified by a class of its own unit.
  bool IsMethod() const;

  // A new body under the header, owned by it.
  TFunctionBody *CreateBody();
  // Connects this implementation to the header that declared it ahead: that
  // header links this body and the body names it; with none the body names
  // this header.
  void AttachDeclaringHeader(TFunctionHeader *declaring);
  // Called on the first header of a name: lists the later one (on the
  // declaring header when this one is a separate implementation), points
  // it back here and marks both as overloads.
  void AddOverload(TFunctionHeader *later);
};

// One entry of an "exports" clause. The reserved text is always empty.
#define BRAVEL_FIELDS_TExportsClauseEntry(X)                                                               \
  X(ReservedText, String, void)                                                                            \
  X(ExportName, String, void)                                                                              \
  X(Routine, Child, TReference)                                                                            \
  X(SequenceNumber, Plain, int32_t)

class TExportsClauseEntry : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TExportsClauseEntry, TCodeEntity, BRAVEL_FIELDS_TExportsClauseEntry)

public:
  // Takes the programme's next declaration number; 0 outside a programme.
  explicit TExportsClauseEntry(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

} // namespace bravel::compiler::model
