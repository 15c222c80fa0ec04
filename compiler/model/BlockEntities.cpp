// Blocks, function bodies, function headers and exports entries.
#include "compiler/model/BlockEntities.h"

#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace bravel::compiler::model {

namespace {

// The procedural type a header makes for itself: its header is the header,
// which the type does not own.
TFunctionType *NewHeaderFunctionType(TFunctionHeader *header, bool implicit, bool isPublic) {
  auto *type = new TFunctionType(header, implicit, isPublic);
  type->SetHeader(header);
  // The header keeps this type in its own function type field, so ownership may run one way only,
  // from header to type.
  type->SetOwnsHeader(false);
  return type;
}

} // namespace

TBlock::TBlock(TCodeEntity *parent, bool implicit, bool isPublic) : TCodeEntity(parent, implicit, isPublic) {
  // Each of the eight fields gets the index of a fresh list of its own. A list added to the block
  // needs a place here and in IsEmpty.
  for (int32_t *list : {&FTypes, &FConstants, &FForwardTypes, &FVariables, &FLabels, &FExports,
                        &FFunctionDeclarations, &FFunctions})
    *list = IndexOf(new TNamedEntityList());
}

// False for a block without a parent and for the block of a function body, whose parent is the
// TFunctionBody.
bool TBlock::IsUnitBlock() const {
  const TCodeEntity *parent = GetParent();
  return parent && parent->GetEntityKind() == TEntityKind::Unit;
}

bool TBlock::IsMainUnitBlock() const {
  const auto *unit = EntityAs<TUnit>(GetParent());
  const TProgramme *programme = unit ? unit->GetProgramme<TProgramme>() : nullptr;
  return programme && SameEntity(programme->GetProjectUnit(), unit);
}

// Empty means no entries in any of the eight lists and no body; a body index of 0 stands for none.
// A single label is enough to make it false.
bool TBlock::IsEmpty() const {
  for (const TNamedEntityList *list : {GetTypes(), GetConstants(), GetForwardTypes(), GetVariables(), GetLabels(),
                                       GetExports(), GetFunctionDeclarations(), GetFunctions()})
    if (EntityListCount(list) > 0)
      return false;
  return GetBodyIndex() == 0;
}

// The block is made together with the body and has it as parent, so IsUnitBlock answers false for
// it.
TFunctionBody::TFunctionBody(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FBlock = IndexOf(new TBlock(this));
}

namespace {

// The first body out from body (itself included) whose implementing header
// has an owner reference; nil when none.
const TFunctionHeader *OwnedBodyHeader(const TFunctionBody *body) {
  // A nested function has no owner reference of its own, so the walk goes outward until an
  // enclosing body's header names an owner. Code nested in a method thereby finds the class of
  // that method.
  for (const TFunctionBody *at = body; at; at = at->FindOwner<TFunctionBody>()) {
    const auto *header = at->GetImplementingHeader<TFunctionHeader>();
    if (header && header->GetOwnerReference())
      return header;
  }
  return nullptr;
}

} // namespace

// Nil also when the owner reference resolves to something other than a class; GetOwnerType covers
// owners outside the unit.
TClassDeclaration *TFunctionBody::GetOwnerClass() const {
  const TFunctionHeader *header = OwnedBodyHeader(this);
  return header ? EntityAs<TClassDeclaration>(ResolvedTypeOf(header->GetOwnerReference())) : nullptr;
}

// Answers only for a header that names an owner without being a method of it by IsMethod, for
// example when the class belongs to another unit. For an ordinary method the result is nil.
TTypeDeclaration *TFunctionBody::GetOwnerType() const {
  const TFunctionHeader *header = OwnedBodyHeader(this);
  return header && header->HasForeignOwnerReference() ? ResolvedTypeOf(header->GetOwnerReference()) : nullptr;
}

bool TFunctionBody::IsOutermost() const { return FindOwner<TFunctionBody>() == nullptr; }

TSourcePosition TFunctionBody::GetSourcePosition() const {
  const auto *header = GetImplementingHeader<TFunctionHeader>();
  return header ? header->GetSourcePosition() : TCodeEntity::GetSourcePosition();
}

TFunctionHeader::TFunctionHeader(TCodeEntity *parent, bool implicit, bool isPublic)
    : TContainerDeclaration(parent, implicit, isPublic) {
  // Or-ing is enough while the kind bits are still zero. Later changes must go through
  // SetFunctionKind, which clears the old kind first.
  FFlags |= uint32_t(TFunctionKind::Function) << FunctionKindShift;
  FParametersField = IndexOf(new TNamedEntityList());
  FFunctionTypeField = IndexOf(NewHeaderFunctionType(this, implicit, isPublic));
}

void TFunctionHeader::SetFunctionKind(TFunctionKind kind) {
  SetFlags((GetFlags() & ~FunctionKindMask) | (uint32_t(kind) << FunctionKindShift));
}

// Two ways to be a method: the header stands inside a class or interface, or its owner reference
// resolves to a class of the same unit. An owner class from another unit does not count, and
// HasForeignOwnerReference builds on that.
bool TFunctionHeader::IsMethod() const {
  const TCodeEntity *parent = GetParent();
  if (parent && (parent->Is<TClassDeclaration>() || parent->Is<TInterfaceDeclaration>()))
    return true;
  // The raw field is read, so an implementing header without a reference of its own does not
  // borrow the one of its declaration here.
  const auto *owner = EntityAs<TClassDeclaration>(ResolvedTypeOf(GetOwnerReferenceField()));
  return owner && owner->GetUnit() == GetUnit();
}

// Only the low two bits are kept: 5 is stored as 1 instead of spilling into the neighbouring
// flags.
void TFunctionHeader::SetVisibility(uint8_t visibility) {
  SetFlags((GetFlags() & ~VisibilityMask) | ((uint32_t(visibility) & 3u) << VisibilityShift));
}

// The new body knows its implementing header but no declaring one. Until AttachDeclaringHeader
// runs, GetDeclaringHeader gives nil and the header does not count as a separate implementation.
TFunctionBody *TFunctionHeader::CreateBody() {
  auto *body = new TFunctionBody(this);
  body->SetImplementingHeader(this);
  SetBodyField(body);
  SetFlags(GetFlags() | OwnsBodyFlag);
  return body;
}

// Called on the implementing header after CreateBody; without a body it does nothing. Afterwards
// both headers reach each other through the body they share.
void TFunctionHeader::AttachDeclaringHeader(TFunctionHeader *declaring) {
  TFunctionBody *body = GetBodyField();
  if (!body)
    return;
  if (!declaring) {
    // With no earlier declaration the header declares itself, which makes declaring and
    // implementing header the same and keeps IsSeparateImplementation false.
    body->SetDeclaringHeader(this);
    return;
  }
  declaring->SetBodyField(body);
  // Only the implementing header may own the shared body. With the flag left on, the declaring
  // header would pass for a separate implementation whose primary is itself, and methods that
  // delegate to the primary, such as IsExternal, would call themselves without end.
  declaring->SetFlags(declaring->GetFlags() & ~OwnsBodyFlag);
  body->SetDeclaringHeader(declaring);
}

// The group list lives on the first header and holds only the later ones, so the second overload
// gets position 0 and the third position 1.
int32_t TFunctionHeader::AddOverload(TFunctionHeader *later) {
  TFunctionHeader *first = this;
  // When called on a separate implementation, the group is moved to its declaring header, where
  // GetOverloads and GetFirstOverload look for it.
  if (TFunctionBody *body = GetBodyField(); body && OwnsBodyField()) {
    auto *declaring = body->GetDeclaringHeader<TFunctionHeader>();
    if (declaring && !SameEntity(declaring, this))
      first = declaring;
  }
  TCodeEntityList *overloads = first->GetOverloadsField();
  if (!overloads) {
    overloads = new TCodeEntityList();
    first->SetOverloadsField(overloads);
  }
  const int32_t position = overloads->Add(later);
  later->SetOverloadedHeaderField(first);
  // Raw fields are read and written here: GetDirectives may compute virtual and override bits for
  // Java, and those must not be stored.
  first->SetDirectivesField(first->GetDirectivesField() | fdOverload);
  later->SetDirectivesField(later->GetDirectivesField() | fdOverload);
  return position;
}

// Separate implementations

bool TFunctionHeader::IsSeparateImplementation() const {
  // True only for the header that owns the body while another header declares it. The declaring
  // half of the pair fails the first test, a header that declares itself fails the last.
  if (!OwnsBodyField())
    return false;
  const TFunctionBody *body = GetBodyField();
  const auto *declaring = body ? body->GetDeclaringHeader<TFunctionHeader>() : nullptr;
  return declaring && !SameEntity(declaring, body->GetImplementingHeader<TFunctionHeader>());
}

// The declaration for a separate implementation, otherwise the header itself, so never nil. Facts
// kept once per function, such as directives and overloads, are read through it.
TFunctionHeader *TFunctionHeader::GetPrimaryHeader() const {
  if (IsSeparateImplementation())
    return GetBodyField()->GetDeclaringHeader<TFunctionHeader>();
  return const_cast<TFunctionHeader *>(this);
}

// Both headers of a pair give the same answer, because they share the body. Nil without a body or
// before AttachDeclaringHeader.
TFunctionHeader *TFunctionHeader::GetDeclaringHeader() const {
  const TFunctionBody *body = GetBodyField();
  return body ? body->GetDeclaringHeader<TFunctionHeader>() : nullptr;
}

TFunctionHeader *TFunctionHeader::GetImplementationHeader() const {
  const TFunctionBody *body = GetBodyField();
  return body ? body->GetImplementingHeader<TFunctionHeader>() : nullptr;
}

namespace {

// Headers whose Java directives are being worked out on this thread: an
// ancestor cycle in broken source would otherwise ask forever.
thread_local std::vector<const TFunctionHeader *> GDirectivesAsked;

bool IsJavaUnit(const TCodeEntity *entity) {
  const TUnit *unit = entity->GetUnit();
  return unit && unit->GetLanguage() == uint8_t(TUnitLanguage::Java);
}

} // namespace

// For methods of a Java class the virtual and override bits are worked out on each call from the
// ancestors; the stored bits count only for other headers. A stored fdVirtual comes back as
// fdOverride when an ancestor has a matching virtual method.
int32_t TFunctionHeader::GetDirectives() const {
  const TFunctionHeader *primary = GetPrimaryHeader();
  int32_t word = primary->GetDirectivesField();
  const auto *owner = EntityAs<TClassDeclaration>(primary->GetParent());
  if (!owner || !IsJavaUnit(primary))
    return word;
  // The same header is already being worked out further up the stack, so the stored word ends the
  // recursion.
  for (const TFunctionHeader *asked : GDirectivesAsked)
    if (asked == primary)
      return word;
  GDirectivesAsked.push_back(primary);
  TFunctionHeader *found = nullptr;
  const bool overrides = owner->FindVirtualAncestorMethod(primary, found);
  GDirectivesAsked.pop_back();
  // Both bits are cleared first, so that exactly one of them is set in the result.
  word &= ~(fdVirtual | fdOverride);
  return word | (overrides ? fdOverride : fdVirtual);
}

TCodeEntityList *TFunctionHeader::GetOverloads() const { return GetPrimaryHeader()->GetOverloadsField(); }

// AddOverload sets this link on later headers only. For the head of a group or a function without
// overloads it can be nil, which NeedsArguments reads as "this one is the head".
TFunctionHeader *TFunctionHeader::GetFirstOverload() const {
  return GetPrimaryHeader()->GetOverloadedHeaderField();
}

TReference *TFunctionHeader::GetOwnerReference() const {
  if (TReference *own = GetOwnerReferenceField())
    return own;
  return IsSeparateImplementation() ? GetPrimaryHeader()->GetOwnerReferenceField() : nullptr;
}

// A Pascal implementation may leave out the parameter list. With two declared parameters, an
// implementation listing none gets the declared list, one listing both gets its own. In other
// languages a separate implementation uses the declared list.
TNamedEntityList *TFunctionHeader::GetParameters() const {
  if (!IsSeparateImplementation())
    return GetParametersField();
  TNamedEntityList *declared = GetPrimaryHeader()->GetParametersField();
  const TUnit *unit = GetUnit();
  if (unit && unit->GetLanguage() == uint8_t(TUnitLanguage::Pascal) &&
      EntityListCount(GetParametersField()) >= EntityListCount(declared))
    return GetParametersField();
  return declared;
}

// The declared type goes first, so both headers of a pair answer with the same procedural type.
TFunctionType *TFunctionHeader::GetFunctionType() const {
  if (IsSeparateImplementation())
    if (TFunctionType *declared = GetPrimaryHeader()->GetFunctionTypeField())
      return declared;
  return GetFunctionTypeField();
}

bool TFunctionHeader::IsClassMethod() const { return GetPrimaryHeader()->GetClassMethodField() != 0; }

TBlock *TFunctionHeader::GetBlock() const {
  const TFunctionBody *body = GetBodyField();
  return body ? body->GetBlock() : nullptr;
}

// Code attached to the implementing header is also visible from the declaration. Its field is read
// directly, as a getter call would only search again.
TCodeEntityStrings *TFunctionHeader::GetJavaScriptCode() const {
  if (TCodeEntityStrings *own = GetJavaScriptCodeField())
    return own;
  const TFunctionHeader *implementation = GetImplementationHeader();
  return implementation && !SameEntity(implementation, this) ? implementation->GetJavaScriptCodeField() : nullptr;
}

void TFunctionHeader::SetOwnsBody(bool value) {
  SetFlags(value ? GetFlags() | OwnsBodyFlag : GetFlags() & ~OwnsBodyFlag);
}

bool TFunctionHeader::HasOutermostBody() const {
  const TFunctionBody *body = GetBodyField();
  return body && body->IsOutermost();
}

// Overloads, owners and inheritance

bool TFunctionHeader::IsOverload() const { return GetPrimaryHeader()->GetDirectivesField() & fdOverload; }

bool TFunctionHeader::HasForeignOwnerReference() const { return GetOwnerReference() && !IsMethod(); }

// A header written inside a class finds it by its parents; one outside needs a body, through which
// the owner reference is followed.
TClassDeclaration *TFunctionHeader::GetOwnerClass() const {
  if (auto *owner = FindOwner<TClassDeclaration>())
    return owner;
  const TFunctionBody *body = GetBodyField();
  return body ? body->GetOwnerClass() : nullptr;
}

TTypeDeclaration *TFunctionHeader::GetOwnerValueType() const {
  const TFunctionBody *body = GetBodyField();
  return body ? body->GetOwnerType() : nullptr;
}

// GetDirectives sets one of the two bits for each method of a Java class, so such methods are all
// virtual here.
bool TFunctionHeader::IsVirtualMethod() const {
  return IsMethod() && (GetDirectives() & (fdOverride | fdDynamic | fdVirtual));
}

// The attribute may stand on either header when asked through the implementation. The call on the
// primary goes no deeper, since a primary is not itself a separate implementation.
bool TFunctionHeader::IsExported() const {
  if (AttributeValueContains("Export", "True"))
    return true;
  return IsSeparateImplementation() && GetPrimaryHeader()->IsExported();
}

// Requires visibility 0. Unlike IsExported this looks from the declaration toward the
// implementation, so a mark on either one is enough when the declaration is asked.
bool TFunctionHeader::IsWebAction() const {
  if (GetVisibility() != 0)
    return false;
  auto marked = [](const TFunctionHeader *header) {
    std::string value;
    return header && header->GetAttribute("WebAction", value) && rtl::SameText(value, "True");
  };
  return marked(this) || marked(GetImplementationHeader());
}

namespace {

// Names are compared, not resolved types, so an alias and its target differ. Two untyped
// parameters match; a typed and an untyped one do not. Equal symbols spare the text comparison,
// which ignores case.
bool SameTypeName(const TReference *a, const TReference *b) {
  if (!a || !b)
    return !a && !b;
  const foundation::TSymbol left = a->GetNameSymbol();
  const foundation::TSymbol right = b->GetNameSymbol();
  return left == right || rtl::SameText(a->GetName(), b->GetName());
}

} // namespace

// Compares count and type names position by position. Parameter names, default values and the
// result type play no part, and a nil header matches nothing.
bool TFunctionHeader::SameParameters(const TFunctionHeader *other) const {
  if (!other)
    return false;
  const TNamedEntityList *mine = GetParameters();
  const TNamedEntityList *theirs = other->GetParameters();
  const int32_t count = EntityListCount(mine);
  if (count != EntityListCount(theirs))
    return false;
  for (int32_t at = 0; at < count; ++at) {
    const auto *left = EntityAs<TContainerDeclaration>(mine->GetItem(at));
    const auto *right = EntityAs<TContainerDeclaration>(theirs->GetItem(at));
    if (!left || !right || !SameTypeName(left->GetTypeReference(), right->GetTypeReference()))
      return false;
  }
  return true;
}

// An entry that is not a TFunctionParameter counts as required. An empty list gives false.
bool TFunctionHeader::HasRequiredParameter() const {
  const TNamedEntityList *parameters = GetParameters();
  for (int32_t at = 0; at < EntityListCount(parameters); ++at) {
    const auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(at));
    if (!parameter || parameter->GetDefaultValueIndex() == 0)
      return true;
  }
  return false;
}

// Judges the whole overload group, whichever member is asked: one member callable without
// arguments makes the answer false. A group of F(x) and F(y = 1) therefore needs none.
bool TFunctionHeader::NeedsArguments() const {
  const TFunctionHeader *head = GetFirstOverload();
  if (!head)
    head = this;
  if (EntityListCount(head->GetParameters()) == 0 || !head->HasRequiredParameter())
    return false;
  const TCodeEntityList *overloads = head->GetOverloads();
  for (int32_t at = 0; at < EntityListCount(overloads); ++at) {
    const auto *later = EntityAs<TFunctionHeader>(overloads->GetItem(at));
    if (later && !later->HasRequiredParameter())
      return false;
  }
  return true;
}

// Only the three named conventions have a bit; for other text the directives stay as they are.
void TFunctionHeader::ApplyCallingConventionAttribute(bool clear) {
  const std::string convention = GetCallingConvention();
  int32_t bit = 0;
  if (rtl::SameText(convention, "StdCall"))
    bit = fdStdcall;
  else if (rtl::SameText(convention, "SafeCall"))
    bit = fdSafecall;
  else if (rtl::SameText(convention, "cDecl"))
    bit = fdCdecl;
  if (bit)
    SetDirectivesField(clear ? GetDirectivesField() & ~bit : GetDirectivesField() | bit);
}

namespace {

// The method of that name in the class's own methods; nil when none.
TFunctionHeader *OwnMethod(const TClassDeclaration *type, foundation::TSymbol name) {
  const TNamedEntityList *methods = type->GetMethods();
  return methods ? EntityAs<TFunctionHeader>(methods->FindBySymbol(name)) : nullptr;
}

// The ancestor classes of the header's owner, nearest first, without the
// owner itself (which a cycle would bring back).
std::vector<const TClassDeclaration *> AncestorsOf(const TClassDeclaration *owner) {
  std::vector<const TClassDeclaration *> ancestors;
  if (owner)
    owner->CollectAncestors(ancestors);
  // GetOverloadIndex counts ancestors and FindInherited searches them, so the owner in its own
  // list would give a wrong index or find the method itself.
  std::erase(ancestors, owner);
  return ancestors;
}

} // namespace

// Searches the ancestors, nearest first, for a method of the same name and parameter types, and
// falls back to the primary header, so the result is never nil.
TFunctionHeader *TFunctionHeader::FindInherited(bool skipOverrides, bool any) const {
  TFunctionHeader *primary = GetPrimaryHeader();
  // A method that is not an override introduces itself, so there is nothing to search.
  if (skipOverrides && !(primary->GetDirectives() & fdOverride))
    return primary;
  const TClassDeclaration *owner = GetOwnerClass();
  if (!owner)
    return primary;
  // With skipOverrides set and any clear, overriding candidates are passed over. If C overrides B,
  // which overrides A, the search from C then ends at A's method; without skipOverrides it stops
  // at B's.
  auto matches = [&](const TFunctionHeader *candidate) {
    if (!candidate || !candidate->SameParameters(this))
      return false;
    return !(skipOverrides && !any && (candidate->GetDirectives() & fdOverride));
  };
  for (const TClassDeclaration *ancestor : AncestorsOf(owner)) {
    TFunctionHeader *method = OwnMethod(ancestor, GetNameSymbol());
    if (!method)
      continue;
    if (matches(method))
      return method;
    // The name lookup gives one method, which may be a later overload. Only the head of the group
    // holds the list, so step there before going through the others.
    const TFunctionHeader *head = method;
    if (TFunctionHeader *first = method->GetOverloadedHeaderField())
      head = first->GetPrimaryHeader();
    const TCodeEntityList *group = head->GetOverloadsField();
    for (int32_t at = 0; at < EntityListCount(group); ++at)
      if (auto *later = EntityAs<TFunctionHeader>(group->GetItem(at)); matches(later))
        return later;
  }
  return primary;
}

// Numbers a method among those sharing its name, within its class and along the ancestors.
// GetTargetName turns the number into a suffix.
int32_t TFunctionHeader::GetOverloadIndex() const {
  const TFunctionHeader *header = this;
  // An override takes its place from the method it overrides, so that both end up with the same
  // number in their group.
  if (header->GetDirectives() & fdOverride)
    header = header->GetIntroducingDeclaration();
  if (TFunctionHeader *declaring = header->GetDeclaringHeader())
    header = declaring;
  // The head of a group stays at 0. Later members get their list position plus one: the second
  // overload, at position 0, gets 1.
  int32_t index = 0;
  const TFunctionHeader *first = header->GetOverloadedHeaderField();
  if (header->IsOverload() && first && !SameEntity(first, header)) {
    const TFunctionHeader *head = first->GetPrimaryHeader();
    const TCodeEntityList *group = head ? head->GetOverloadsField() : nullptr;
    if (group)
      index = group->IndexOf(header->GetPrimaryHeader()) + 1;
  }
  // Each ancestor that brings in the name anew adds one. A third overload (2) below two such
  // ancestors ends at 4; overriding methods are not counted.
  if (const TClassDeclaration *owner = GetOwnerClass())
    for (const TClassDeclaration *ancestor : AncestorsOf(owner))
      if (const TFunctionHeader *method = OwnMethod(ancestor, GetNameSymbol());
          method && !(method->GetDirectives() & fdOverride))
        ++index;
  return index;
}

// Takes the script comment that starts on the header's line or the one after it, strips its
// markers and stores the rest. Code already present is kept.
void TFunctionHeader::AttachJavaScriptCode(const std::vector<TLoaderComment> &comments,
                                           const TScriptBlockMarkers &markers) {
  if (const TCodeEntityStrings *own = GetJavaScriptCodeField(); own && own->GetCount() > 0)
    return;
  const uint16_t line = GetStartLine();
  // Going backwards makes the last matching comment win.
  for (auto comment = comments.rbegin(); comment != comments.rend(); ++comment) {
    if (comment->Kind != LoaderCommentScript || (comment->StartLine != line && comment->StartLine != line + 1))
      continue;
    // A copy is trimmed, as the loader's comments are const and stay whole.
    std::vector<std::string> lines = comment->Lines;
    if (!lines.empty()) {
      std::string &head = lines.front();
      if (size_t at = markers.Opener.empty() ? std::string::npos : head.find(markers.Opener); at != std::string::npos)
        head.erase(0, at + markers.Opener.size());
      // In a one-line comment head and tail are the same string, so the opener must go first. With
      // "<<" and ">>" as markers, "<< x; >>" leaves " x; ".
      std::string &tail = lines.back();
      for (const std::string &closer : {markers.BlockCloser, markers.CommentCloser})
        if (size_t at = closer.empty() ? std::string::npos : tail.find(closer); at != std::string::npos)
          tail.erase(at);
    }
    // An existing but empty code object is filled again instead of being replaced.
    auto *code = GetJavaScriptCodeField();
    if (!code) {
      code = new TCodeEntityStrings(this);
      SetJavaScriptCodeField(code);
    }
    // Script lines repeat freely (blank lines, closing braces): they are
    // taken as they are, without the duplicate check of attribute lines.
    rtl::TStringList text;
    for (const std::string &line : lines)
      text.Add(line);
    code->Assign(text);
    return;
  }
}

// The owner's name in front keeps equally named methods of different classes apart: Run of TFirst
// gives "TFirst_Run". Only a reference on this header counts, not one on its declaration.
std::string TFunctionHeader::GetListKey() const {
  if (const TReference *owner = GetOwnerReferenceField())
    return owner->GetName() + "_" + GetName();
  return GetName();
}

// Names, externals, usage and warnings

std::string TFunctionHeader::GetTargetName(bool quote, bool dbFieldPrefix) const {
  const TProgramme *programme = GetProgramme();
  // Numbered names apply only with the naming switch on, outside the server side, and to overloads
  // or virtual methods.
  if (NamingSwitches().TargetNaming && programme && !programme->IsServerSide() && (IsOverload() || IsVirtualMethod())) {
    const TFunctionHeader *introducing = GetIntroducingDeclaration();
    const int32_t index = introducing->GetOverloadIndex();
    if (index > 0) {
      // The suffix is one less than the index: index 1 appends "0", index 2 appends "1". Index 0
      // gets no suffix and falls through to the plain name below.
      if (SameEntity(introducing, this))
        return TContainerDeclaration::GetTargetName(quote, dbFieldPrefix) + std::to_string(index - 1);
      // An override must carry the name of the method it overrides, or a call through the ancestor
      // would miss it.
      return introducing->GetTargetName(quote, dbFieldPrefix);
    }
  }
  // A function with JavaScript code attached keeps its declared name instead of the one the base
  // class would form.
  std::string name = GetJavaScriptCode() && GetJavaScriptCode()->GetCount() > 0
                         ? GetName()
                         : TContainerDeclaration::GetTargetName(quote, dbFieldPrefix);
  // The declaration decides last, so both headers of a pair yield one name.
  if (IsSeparateImplementation())
    name = GetPrimaryHeader()->GetTargetName(quote, dbFieldPrefix);
  return name;
}

bool TFunctionHeader::IsExternal() const {
  if (IsSeparateImplementation())
    return GetPrimaryHeader()->IsExternal();
  return TContainerDeclaration::IsExternal();
}

// The parameter is not used. The mark goes on this header and on its declaration, because
// IsExternal asks the declaration for a separate implementation.
void TFunctionHeader::MarkExternal(bool) {
  SetDirectivesField(GetDirectivesField() | fdExternal);
  if (IsSeparateImplementation())
    GetPrimaryHeader()->MarkExternal(true);
}

bool TFunctionHeader::KeepsName() const {
  if (IsSeparateImplementation())
    return GetPrimaryHeader()->KeepsName();
  return TContainerDeclaration::KeepsName();
}

// Use of the declaration counts as use of the implementation; otherwise the header's own value
// stands.
uint8_t TFunctionHeader::GetUsage() const {
  const uint8_t usage = TContainerDeclaration::GetUsage();
  if (usage != Used && IsSeparateImplementation() && GetPrimaryHeader()->GetUsage() == Used)
    return Used;
  return usage;
}

void TFunctionHeader::Warning(const std::string &text, const TSourcePosition &location,
                              TDiagnosticFactory warningClass) {
  // Works on a copy, so the caller's position keeps its end column.
  TSourcePosition at = location;
  at.EndColumn = 0xFFFF;
  TContainerDeclaration::Warning(text, at, warningClass);
}

TExportsClauseEntry::TExportsClauseEntry(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  // Without a programme above the parent no number is taken and the field keeps its initial value.
  if (TProgramme *programme = ProgrammeOf(parent))
    FSequenceNumber = programme->TakeDeclarationNumber();
}

} // namespace bravel::compiler::model
