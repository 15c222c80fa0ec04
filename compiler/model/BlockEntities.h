// Blocks, function bodies, function headers and exports entries.
#pragma once

#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/OwnershipFieldKinds.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {

class TClassDeclaration;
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

  // The block of a unit; of its programme's main unit.
  bool IsUnitBlock() const;
  bool IsMainUnitBlock() const;
  // No declarations and no statement part.
  bool IsEmpty() const;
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

  // Out through the enclosing bodies to the first whose header has an
  // owner: for a method or a routine qualified by a foreign type, the class
  // that owner resolves to (nil for another type); nil without such body.
  TClassDeclaration *GetOwnerClass() const;
  // The same walk; for a foreign owner, its resolved type of any kind.
  TTypeDeclaration *GetOwnerType() const;
  // No function body encloses this one.
  bool IsOutermost() const;
  // A body stands where its header does.
  TSourcePosition GetSourcePosition() const override;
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
  fdWebMethod = 1 << 20,
  fdJavaScript = 1 << 21,
};

// A comment a loader has read, as a header with an inline script body asks
// for it: its kind (1 documentation, 3 script block), first line and lines.
struct TLoaderComment {
  uint8_t Kind = 0;
  uint16_t StartLine = 0;
  std::vector<std::string> Lines;
};
inline constexpr uint8_t LoaderCommentScript = 3;
// The markers of a script block in a dialect: the opener, the block's
// closer and the comment closer.
struct TScriptBlockMarkers {
  std::string Opener;
  std::string BlockCloser;
  std::string CommentCloser;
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

  // Separate implementations: a header that owns a body declared by
  // another header answers from that declaring header for what the
  // declaration settles.
  bool IsSeparateImplementation() const;
  // The declaring header of a separate implementation, else this header.
  TFunctionHeader *GetPrimaryHeader() const;
  // The body's declaring and implementing headers; nil without body.
  TFunctionHeader *GetDeclaringHeader() const;
  TFunctionHeader *GetImplementationHeader() const;

  // The directive word (the declaration's). In a Java unit a method of a
  // class is virtual, or overrides when an ancestor has a virtual method
  // of its name and parameters.
  int32_t GetDirectives() const;
  void SetDirectives(int32_t word) { SetDirectivesField(word); }
  TCodeEntityList *GetOverloads() const;
  TFunctionHeader *GetFirstOverload() const;
  void SetFirstOverload(const TFunctionHeader *header) { SetOverloadedHeaderField(header); }
  TReference *GetOwnerReference() const;
  void SetOwnerReference(const TReference *reference) { SetOwnerReferenceField(reference); }
  // A Pascal implementation that lists fewer parameters than its
  // declaration, and every implementation in the other dialects, answers
  // the declaration's.
  TNamedEntityList *GetParameters() const;
  TFunctionType *GetFunctionType() const;
  bool IsClassMethod() const;
  void SetClassMethod(bool value) { SetClassMethodField(value ? 1 : 0); }
  TFunctionBody *GetBody() const { return GetBodyField(); }
  TBlock *GetBlock() const;
  // Its own script lines, else those of the header that implements it.
  TCodeEntityStrings *GetJavaScriptCode() const;
  bool IsJavaScript() const { return GetDirectivesField() & fdJavaScript; }

  bool OwnsBody() const { return OwnsBodyField(); }
  void SetOwnsBody(bool value);
  bool IsDeclarationOnly() const { return !OwnsBodyField(); }
  // A body is linked (also one received from the implementation).
  bool HasBody() const { return GetBodyFieldIndex() != 0; }
  // Linked and not inside another routine's body.
  bool HasOutermostBody() const;
  // Hands the implementation's body to the declaring header (nil: the
  // implementation declares itself).
  static void LinkDeclaration(TFunctionHeader *implementation, TFunctionHeader *declaring) {
    implementation->AttachDeclaringHeader(declaring);
  }

  bool IsOverload() const;
  // An owner reference on a routine that is not a method.
  bool HasForeignOwnerReference() const;
  // The class it is declared in, else its body's owner class.
  TClassDeclaration *GetOwnerClass() const;
  // The value type a routine is attached to; nil without body.
  TTypeDeclaration *GetOwnerValueType() const;
  // A method whose directives hold override, dynamic or virtual.
  bool IsVirtualMethod() const;
  // "Export" holds "True", or the declaration is exported.
  bool IsExported() const;
  // Public, with "WebAction" True on it or its implementation.
  bool IsWebAction() const;
  // As many parameters, pairwise both untyped or typed by the same name.
  bool SameParameters(const TFunctionHeader *other) const;
  // Some parameter has no default value.
  bool HasRequiredParameter() const;
  // Every header of its overload group needs an argument: a call without
  // parentheses is then no call.
  bool NeedsArguments() const;
  // "StdCall", "SafeCall" or "cDecl" in the calling-convention attribute
  // sets (or with clear, clears) its directive bit.
  void ApplyCallingConventionAttribute(bool clear);
  // The ancestor method this one redeclares, nearest ancestor first: with
  // skipOverrides an override is passed over (unless any), and a header
  // that does not override answers itself. Itself when none matches.
  TFunctionHeader *FindInherited(bool skipOverrides, bool any) const;
  TFunctionHeader *GetIntroducingDeclaration() const { return FindInherited(true, false); }
  // The number that tells overloads apart in script names.
  int32_t GetOverloadIndex() const;
  // Takes the lines of the script block the loader read on the header's
  // first line or the next, without its markers; nothing when the header
  // already has lines.
  void AttachJavaScriptCode(const std::vector<TLoaderComment> &comments, const TScriptBlockMarkers &markers);
  // "Owner_Name" for a routine with an owner reference, else the name.
  std::string GetListKey() const;

  // Overloads and virtual methods of the browser side are named by the
  // method they introduce, numbered within their group.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
  bool IsExternal() const override;
  void MarkExternal(bool value) override;
  bool KeepsName() const override;
  uint8_t GetUsage() const override;
  // Reported with the end column 0xFFFF.
  void Warning(const std::string &text, const TSourcePosition &location,
               TDiagnosticFactory warningClass = nullptr) override;

  // A new body under the header, owned by it.
  TFunctionBody *CreateBody();
  // Connects this implementation to the header that declared it ahead: that
  // header links this body and the body names it; with none the body names
  // this header.
  void AttachDeclaringHeader(TFunctionHeader *declaring);
  // Called on the first header of a name: lists the later one (on the
  // declaring header when this one is a separate implementation), points
  // it back here and marks both as overloads; answers its position.
  int32_t AddOverload(TFunctionHeader *later);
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
  int32_t GetNumber() const { return GetSequenceNumber(); }
};

} // namespace bravel::compiler::model
