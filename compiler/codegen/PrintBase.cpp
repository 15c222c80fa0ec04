// The printers' common part: output, the traversal of a unit's block, the
// statement and type dispatch, documentation comments, names, and the entry
// point that sets the naming switches for source text.
#include "compiler/codegen/PrintCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::codegen {

using namespace model;

TLanguageBaseCodeGenerator::TLanguageBaseCodeGenerator(TProgramme *programme) : TCodeGenerator(programme) {
  // IndentText repeats this unit once per level, so at level 3 a line starts with twelve spaces.
  SetIndentUnit("    ");
}

// Output

void TLanguageBaseCodeGenerator::Write(std::string_view text) {
  if (text.empty())
    return;
  // The column grows by the length of the text in bytes. A line break inside the text would leave
  // it counting on, so line ends go through NewLine, which puts it back to 0.
  WriteText(text, false);
  FColumn += int32_t(text.size());
}

void TLanguageBaseCodeGenerator::NewLine() {
  WriteText("", true);
  FColumn = 0;
}

std::string TLanguageBaseCodeGenerator::IndentText() const {
  std::string text;
  for (int32_t i = 0; i < FIndentLevel; ++i)
    text += IndentUnit();
  return text;
}

void TLanguageBaseCodeGenerator::WriteLine(std::string_view text) {
  Write(text);
  NewLine();
}

void TLanguageBaseCodeGenerator::WriteBlankLine() { NewLine(); }

// Brings output, line count, column and indent level back to the start state and loads the
// implicit units of the given unit. It has to run before CollectUsedUnits, which filters by that
// list; without a programme or a unit the list stays empty and that filter drops nothing.
void TLanguageBaseCodeGenerator::ResetUnit(TUnit *unit) {
  MutableOutput().clear();
  SetLineCount(0);
  FColumn = 0;
  FIndentLevel = 0;
  FImplicitUnits.clear();
  if (Programme() && unit)
    FImplicitUnits = Programme()->GetImplicitUses(unit);
}

// Names

std::string TLanguageBaseCodeGenerator::GetReferenceText(TReference *reference) const {
  if (!reference)
    return {};
  std::string text = reference->GetTargetName(true, false);
  // A number kept with a leading "$" gets the dialect's own prefix in its place: with the prefix
  // "0x", "$FF" becomes "0xFF". Other numbers pass through as they are.
  if (reference->GetTokenKind() == TReference::TokenNumber && !text.empty() && text[0] == '$')
    text = GetHexPrefix() + text.substr(1);
  // Quoting is for identifiers alone; literals and reserved words come through here too and must
  // not be quoted.
  if (reference->GetTokenKind() == TReference::TokenIdentifier)
    text = QuoteIdentifier(text);
  return text;
}

std::string TLanguageBaseCodeGenerator::GetDeclarationName(TDeclaration *declaration) const {
  return declaration ? QuoteIdentifier(declaration->GetTargetName(true, false)) : std::string();
}

// Answers the text of a type in the middle of a line: a type written in place is printed whole,
// any other is named part by part with dots between. No reference gives an empty text.
std::string TLanguageBaseCodeGenerator::TypeText(TReference *typeReference) {
  if (!typeReference)
    return {};
  // The reference owns a type that has no name to refer to elsewhere, so its full form is written
  // and taken aside as text. WriteType puts out nothing for a type whose usage is not 2, and the
  // answer is then empty.
  if (typeReference->OwnsDeclaration())
    if (auto *type = EntityAs<TTypeDeclaration>(typeReference->GetDeclaration()))
      return Capture([&] { WriteType(type, true); });
  // A qualified name ("System.TObject") is a chain of parts.
  std::string text = GetReferenceText(typeReference);
  for (TReference *part = typeReference->GetNext(); part; part = part->GetNext())
    text += "." + GetReferenceText(part);
  return text;
}

// Blocks

namespace {

// Usage 2 marks what gets printed. WriteType and WriteClassMembers apply the same test, so the
// three places have to agree on the value.
bool IsKept(const TDeclaration *declaration) { return declaration->GetUsage() == 2; }

// A method is written inside its class; a value type's method at unit
// level.
bool IsMethodHeader(const TFunctionHeader *header) {
  return (header->IsMethod() || header->GetOwnerReference() != nullptr) &&
         !TLanguageBaseCodeGenerator::ValueMethodOwner(header);
}

bool IsGroupedType(const TDeclaration *declaration) { return declaration->Is<TTypeDeclaration>(); }

} // namespace

// Gathers the declarations of all the block's lists into one, drops what is written elsewhere,
// restores the source order by sequence number and then hands each one to the writer of its kind.
// The statements of the block are not written here; WriteFunctionBlock does that after this call.
void TLanguageBaseCodeGenerator::WriteBlock(TBlock *block) {
  if (!block)
    return;
  std::vector<TDeclaration *> declarations;
  auto collect = [&](const TNamedEntityList *list) {
    for (int32_t i = 0; i < EntityListCount(list); ++i) {
      auto *declaration = EntityAs<TDeclaration>(list->GetItem(i));
      // A later name of a shared type reference is passed over: in "A, B: Integer", where B
      // carries a type reference index other than 0, only A is collected. SharedGroup finds B
      // again from A.
      if (!declaration || declaration->IsImplicit() || !IsKept(declaration) || SharesType(declaration))
        continue;
      // A routine outside a class that is only declared here, while a body for it exists, gives
      // way to the entry that carries the body; otherwise it would be printed twice. External
      // routines and those without a body stay, since the declaration is all there is.
      if (auto *header = EntityAs<TFunctionHeader>(declaration))
        if (!header->GetOwnerClass() && header->IsDeclarationOnly() && header->HasBody() && !header->IsExternal())
          continue;
      // The same entity can stand in more than one list. The test compares pointers, so two
      // different declarations of the same name both stay.
      if (std::find(declarations.begin(), declarations.end(), declaration) == declarations.end())
        declarations.push_back(declaration);
    }
  };
  collect(block->GetTypes());
  collect(block->GetVariables());
  collect(block->GetConstants());
  collect(block->GetFunctions());
  collect(block->GetForwardTypes());
  collect(block->GetFunctionDeclarations());
  // The lists were collected kind by kind, and the sequence numbers bring back the order of the
  // source. The sort is stable: equal numbers keep the order of collection, types first and
  // function declarations last.
  std::stable_sort(declarations.begin(), declarations.end(), [](TDeclaration *a, TDeclaration *b) {
    return a->GetSequenceNumber() < b->GetSequenceNumber();
  });
  TDeclaration *previous = nullptr;
  int written = 0;
  for (TDeclaration *declaration : declarations) {
    // Methods are printed with their class. The exception is a method whose class does not declare
    // it, which would be lost if it were skipped here. A skipped entry does not become the
    // previous one, so it has no effect on the blank lines.
    if (auto *header = EntityAs<TFunctionHeader>(declaration);
        header && IsMethodHeader(header) && !IsUndeclaredMethod(header))
      continue;
    if (previous && (previous->Is<TFunctionHeader>() || previous->Is<TClassDeclaration>() ||
                     previous->Is<TRecordDeclaration>()))
      WriteBlankLine();
    // Types of every kind form one group, while other declarations start a new group as soon as
    // the entity kind changes. A class followed by an enumeration gets one line end from the step
    // above; a class followed by a variable gets that one and another for the new group.
    const bool newGroup = previous && (IsGroupedType(declaration)
                                           ? !IsGroupedType(previous)
                                           : declaration->GetEntityKind() != previous->GetEntityKind());
    if (newGroup)
      NewLine();
    if (auto *variable = EntityAs<TVariable>(declaration))
      WriteVariable(variable, false);
    else if (auto *constant = EntityAs<TConstant>(declaration))
      WriteConstant(constant);
    else if (auto *type = EntityAs<TTypeDeclaration>(declaration))
      WriteType(type, false);
    else if (auto *header = EntityAs<TFunctionHeader>(declaration))
      WriteFunction(header);
    previous = declaration;
    ++written;
  }
  // Two or more written declarations are closed with an extra line end; a single one or none is
  // not.
  if (written >= 2)
    NewLine();
}

// Lists the units to name in the printed source, in the order of the uses entries, each with a
// flag telling whether the entry is public. ResetUnit must have filled FImplicitUnits for this
// unit before.
std::vector<std::pair<std::string, bool>> TLanguageBaseCodeGenerator::CollectUsedUnits(TUnit *unit) const {
  std::vector<std::pair<std::string, bool>> names;
  const TNamedEntityList *used = unit ? unit->GetUsedUnits() : nullptr;
  for (int32_t i = 0; i < EntityListCount(used); ++i) {
    auto *entry = EntityAs<TUsedUnitReference>(used->GetItem(i));
    // A unit the source names stays named even when it is not found now.
    if (!entry || entry->IsImplicit())
      continue;
    // The unit's own spelling when it was found; the entry keeps lower case.
    const std::string name = entry->GetUnit() ? entry->GetUnit()->GetName() : entry->GetUnitName();
    const std::string lower = rtl::LowerCase(name);
    // Names that start with "_" and end in "srlz" with at least one character between are left
    // out: "_Orderssrlz" goes, while "_srlz" has only five characters and stays. The test runs on
    // the lower-case copy, so case does not matter.
    if (lower.size() > 5 && lower[0] == '_' && lower.compare(lower.size() - 4, 4, "srlz") == 0)
      continue;
    auto same = [&](const std::string &other) { return rtl::SameText(other, name); };
    if (std::any_of(FImplicitUnits.begin(), FImplicitUnits.end(), same))
      continue;
    // The first entry of a name wins, without regard to case, and its public flag is the one
    // reported even when a later entry of the same name differs.
    if (std::any_of(names.begin(), names.end(), [&](const auto &entry) { return same(entry.first); }))
      continue;
    names.emplace_back(name, entry->IsPublic());
  }
  return names;
}

// Looks through nested compounds for a statement that is not implicit, so "begin begin end; end"
// counts as empty. A null statement counts as empty too.
bool TLanguageBaseCodeGenerator::HasStatements(TStatement *statement) {
  if (!statement || statement->IsImplicit())
    return false;
  auto *compound = EntityAs<TCompoundStatement>(statement);
  if (!compound)
    return true;
  const TCodeEntityList *list = compound->GetStatements();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    if (HasStatements(list->Item<TStatement>(i)))
      return true;
  return false;
}

// Answers the record, enumeration or other value type a routine is attached to, and nullptr for
// free routines, unresolved owners and methods of classes or interfaces. IsMethodHeader,
// IsUndeclaredMethod and GetFunctionName all rest on this split.
TDeclaration *TLanguageBaseCodeGenerator::ValueMethodOwner(const TFunctionHeader *header) {
  TReference *owner = header ? header->GetOwnerReference() : nullptr;
  if (!owner || !owner->IsResolved())
    return nullptr;
  // The owner may be qualified: in "Shapes.TPoint" the last part of the chain names the type, the
  // first only the unit.
  auto *type = EntityAs<TTypeDeclaration>(owner->GetChainEnd()->GetDeclaration());
  if (!type || type->Is<TClassDeclaration>() || type->Is<TInterfaceDeclaration>())
    return nullptr;
  return type;
}

// Tells whether a method body stands directly in a block without another header that declares it.
// WriteBlock lets such a method through and GetFunctionName puts its owner in front, since no
// class member would print it.
bool TLanguageBaseCodeGenerator::IsUndeclaredMethod(const TFunctionHeader *header) {
  return header->GetOwnerReference() && header->GetParent() && header->GetParent()->Is<TBlock>() &&
         !ValueMethodOwner(header) && header->GetBody() && !ImplementsDeclaredHeader(header);
}

// A routine printed outside its type needs the type's name before its own, as in "TPoint.Offset".
// For a value type that name comes from the resolved declaration; for an undeclared method it is
// taken from the reference as written, which need not be resolved.
std::string TLanguageBaseCodeGenerator::GetFunctionName(TFunctionHeader *header) {
  const std::string name = GetDeclarationName(header);
  if (TDeclaration *owner = ValueMethodOwner(header))
    return GetDeclarationName(owner) + "." + name;
  if (IsUndeclaredMethod(header))
    return TypeText(header->GetOwnerReference()) + "." + name;
  return name;
}

// Declarations other than fields, routines and properties answer 0, which ClassMembers ranks
// together with public.
uint8_t TLanguageBaseCodeGenerator::GetMemberVisibility(const TDeclaration *declaration) {
  if (auto *field = EntityAs<TField>(declaration))
    return field->GetVisibility();
  if (auto *header = EntityAs<TFunctionHeader>(declaration))
    return header->GetVisibility();
  if (auto *property = EntityAs<TProperty>(declaration))
    return property->GetVisibility();
  return 0;
}

bool TLanguageBaseCodeGenerator::IsSimpleStatement(const TStatement *statement) {
  return statement && (statement->Is<TRaiseStatement>() || statement->Is<TGotoStatement>() ||
                       statement->Is<TReturnStatement>() || statement->Is<TAssignment>() ||
                       statement->Is<TFunctionCall>());
}

// Answers the members to print in a fixed order: fields, methods, properties, and within each kind
// by visibility, then by source order. Usage is not tested here, so the caller has to leave out
// what is not kept, as WriteClassMembers does.
std::vector<TDeclaration *> TLanguageBaseCodeGenerator::ClassMembers(TClassDeclaration *type) {
  struct TMember {
    TDeclaration *Declaration;
    int Kind;
  };
  std::vector<TMember> members;
  auto collect = [&](const TNamedEntityList *list, int kind) {
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (auto *declaration = EntityAs<TDeclaration>(list->GetItem(i));
          declaration && !declaration->IsImplicit() && !SharesType(declaration))
        members.push_back({declaration, kind});
  };
  collect(type->GetFields(), 0);
  collect(type->GetMethods(), 1);
  collect(type->GetProperties(), 2);
  // Private, protected, public, published.
  auto rank = [](const TDeclaration *declaration) {
    // The stored values do not rise in the order wanted: 1 ranks first, 3 second and 2 last. Any
    // other value, 0 included, takes the public place between 3 and 2.
    switch (GetMemberVisibility(declaration)) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 2:
      return 3;
    default:
      return 2;
    }
  };
  std::stable_sort(members.begin(), members.end(), [&](const TMember &a, const TMember &b) {
    // The kind outweighs visibility, so a public field still comes before a private method.
    if (a.Kind != b.Kind)
      return a.Kind < b.Kind;
    if (rank(a.Declaration) != rank(b.Declaration))
      return rank(a.Declaration) < rank(b.Declaration);
    return a.Declaration->GetSequenceNumber() < b.Declaration->GetSequenceNumber();
  });
  std::vector<TDeclaration *> result;
  for (const TMember &member : members)
    result.push_back(member.Declaration);
  return result;
}

// True for the second and later names of a declaration such as "A, B: Integer". The first name has
// index 0 and answers false, which makes it the one that stands for the group.
bool TLanguageBaseCodeGenerator::SharesType(const TDeclaration *declaration) {
  auto *container = EntityAs<TContainerDeclaration>(declaration);
  return container && container->SharesTypeReference() && container->GetTypeReferenceIndex() != 0;
}

// Collects the names that share the type reference of the first one, which is always in the
// answer. The others must follow it directly in the list: the first entry that does not share, or
// shares another reference, ends the group.
std::vector<TDeclaration *> TLanguageBaseCodeGenerator::SharedGroup(TDeclaration *first,
                                                                    const TAbstractCodeEntityList *list) {
  std::vector<TDeclaration *> group{first};
  auto *leader = EntityAs<TContainerDeclaration>(first);
  const int32_t count = EntityListCount(list);
  int32_t at = 0;
  // When the first declaration is not in the list, the search stops at the count, the next loop
  // has nothing to visit and the group holds that one declaration alone.
  while (at < count && list->GetItem(at) != first)
    ++at;
  for (++at; leader && leader->GetTypeReference() && at < count; ++at) {
    auto *next = EntityAs<TContainerDeclaration>(list->GetItem(at));
    if (!next || !SharesType(next) || next->GetTypeReference() != leader->GetTypeReference())
      break;
    group.push_back(next);
  }
  return group;
}

bool TLanguageBaseCodeGenerator::IsInsideFunction(const TDeclaration *declaration) {
  return declaration->FindOwner<TFunctionBody>() != nullptr;
}

// A resolved part is judged by the kind of its routine, so an ordinary function called Create is
// not taken for a constructor. The name decides only when nothing was resolved, and then in any
// case.
bool TLanguageBaseCodeGenerator::IsConstructorPart(const TReference *part) {
  if (auto *header = EntityAs<TFunctionHeader>(part->GetDeclaration()))
    return header->GetFunctionKind() == TFunctionKind::Constructor;
  return !part->IsResolved() && rtl::SameText(part->GetName(), "Create");
}

// The same rule as for constructors, with "Destroy" as the name that counts for an unresolved
// part.
bool TLanguageBaseCodeGenerator::IsDestructorPart(const TReference *part) {
  if (auto *header = EntityAs<TFunctionHeader>(part->GetDeclaration()))
    return header->GetFunctionKind() == TFunctionKind::Destructor;
  return !part->IsResolved() && rtl::SameText(part->GetName(), "Destroy");
}

// True when the body points to a header other than this one, that is, when the routine was
// declared in one place and implemented in another. A header without a body answers false.
bool TLanguageBaseCodeGenerator::ImplementsDeclaredHeader(const TFunctionHeader *header) {
  const TFunctionBody *body = header->GetBody();
  const auto *declaring = body ? EntityAs<TDeclaration>(body->GetDeclaringHeader()) : nullptr;
  return declaring && declaring != header;
}

std::string TLanguageBaseCodeGenerator::GroupNames(const std::vector<TDeclaration *> &group) const {
  std::string names;
  for (TDeclaration *declaration : group)
    names += (names.empty() ? "" : ", ") + GetDeclarationName(declaration);
  return names;
}

// Statements

void TLanguageBaseCodeGenerator::WriteStatement(TStatement *statement) {
  if (!statement || statement->IsImplicit())
    return;
  // Calls, assignments, returns and compounds are left unmarked at this point. For all others the
  // mark has to be set before their first text goes out, while the output still stands at the
  // statement's start.
  if (!statement->Is<TFunctionCall>() && !statement->Is<TAssignment>() && !statement->Is<TReturnStatement>() &&
      !statement->Is<TCompoundStatement>())
    MarkStartLine(statement);
  if (statement->Is<TCompoundStatement>())
    WriteCompound(statement);
  else if (statement->Is<TGotoStatement>() || statement->Is<TASMStatement>())
    return;
  else
    WriteStatementForm(statement);
}

// Writes the inner statements one after another at the current indent level, with no opening or
// closing words. Whoever needs those words or a deeper level has to supply them around the call.
void TLanguageBaseCodeGenerator::WriteCompound(TStatement *statement) {
  const TCodeEntityList *list = static_cast<TCompoundStatement *>(statement)->GetStatements();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    WriteStatement(list->Item<TStatement>(i));
}

// Types

void TLanguageBaseCodeGenerator::WriteType(TTypeDeclaration *type, bool isInline) {
  if (!type || !IsKept(type))
    return;
  // An inline type stands in the middle of a line, where a comment line would tear the declaration
  // apart.
  if (!isInline)
    WriteDescription(type);
  if (type->Is<TInterfaceDeclaration>() || type->Is<TForwardInterfaceDeclaration>())
    WriteInterfaceType(type);
  else
    WriteTypeForm(type, isInline);
}

void TLanguageBaseCodeGenerator::WriteInterfaceType(TTypeDeclaration *type) {
  // No dialect of these printers has a form for an interface: the unit
  // cannot be printed rather than printed wrong.
  throw EPrinterError("Interface \"" + type->GetName() + "\" cannot be written in this language");
}

// Documentation comments

void TLanguageBaseCodeGenerator::WriteDescription(TDeclaration *declaration) {
  if (!declaration)
    return;
  TDescription *description = declaration->GetDescription();
  // An implementation usually carries no comment of its own, so the one at the declaring header is
  // used. A comment on the implementation itself takes precedence.
  if (auto *header = EntityAs<TFunctionHeader>(declaration); header && !description && header->GetBody())
    if (auto *declaring = EntityAs<TDeclaration>(header->GetBody()->GetDeclaringHeader()))
      description = declaring->GetDescription();
  if (!description || description->GetKind() == TDescription::KindExternal || !description->GetText())
    return;
  const TCodeEntityStrings *text = description->GetText();
  const int32_t count = text->GetCount();
  if (count == 0)
    return;
  // Comment lines go out with FWrap off; the former value is put back at the end, since the
  // caller's setting must survive.
  const bool savedWrap = FWrap;
  FWrap = false;
  std::vector<std::string> lines;
  for (int32_t i = 0; i < count; ++i)
    lines.push_back(rtl::Trim(text->GetLine(i)));
  bool block = false;
  std::string &last = lines.back();
  if (UsesBlockComments()) {
    if (last.size() >= 2 && last.compare(last.size() - 2, 2, "*)") == 0)
      last.replace(last.size() - 2, 2, "*/");
    else if (last.size() > 1 && last.back() == '}')
      last.pop_back();
  }
  std::string &first = lines.front();
  if (UsesBlockComments()) {
    if (first.compare(0, 2, "(*") == 0) {
      first.replace(0, 2, "/*");
      block = true;
    } else if (first.compare(0, 2, "/*") == 0) {
      block = true;
    } else if (!first.empty() && first[0] == '{') {
      first.erase(0, 1);
    }
  }
  // A comment such as "{}" is empty once its braces are gone, and no bare comment marker is
  // written for it.
  if (!block && lines.size() == 1 && lines[0].empty())
    lines.clear();
  for (const std::string &line : lines) {
    // A line comment whose text holds the marker itself stays one comment.
    std::string body = line;
    if (!block && body.compare(0, 2, "//") == 0)
      body.erase(0, 2);
    WriteLine(IndentText() + GetCommentPrefix(block) + body);
  }
  FWrap = savedWrap;
}

// A dimension may be a named type, a range written in place or a plain expression, and each is
// captured as text and joined with commas. An array without dimensions gives an empty text, so the
// brackets around it are the caller's matter.
std::string TLanguageBaseCodeGenerator::DimensionsText(TArrayTypeDeclaration *array) {
  const TCodeEntityList *dimensions = array->GetDimensions();
  std::string ranges;
  for (int32_t i = 0; i < EntityListCount(dimensions); ++i) {
    TCodeEntity *dimension = dimensions->Item<TCodeEntity>(i);
    ranges += (i > 0 ? ", " : "") + Capture([&] {
                if (auto *reference = EntityAs<TReference>(dimension))
                  Write(TypeText(reference));
                else if (auto *range = EntityAs<TTypeDeclaration>(dimension))
                  WriteType(range, true);
                else if (auto *expression = EntityAs<TExpression>(dimension))
                  WriteExpression(expression, true, 0);
              });
  }
  return ranges;
}

// The brackets are written even when the part has no arguments, so a call without arguments comes
// out as "()" when those are the brackets passed.
void TLanguageBaseCodeGenerator::WriteArguments(TReference *part, std::string_view open, std::string_view close) {
  Write(open);
  for (int32_t i = 0; i < part->GetArgumentCount(); ++i) {
    if (i > 0)
      Write(", ");
    WriteExpression(part->GetArgument(i), true, 0);
  }
  Write(close);
}

// An element without a high value is a single member, one with it is a range: a set of 1 and 3 to
// 5 writes two elements, the second with the dialect's range word between 3 and 5. Without
// elements, only the two brackets are written.
void TLanguageBaseCodeGenerator::WriteSetConstructor(TReference *part) {
  const TConstantSyntax syntax = GetConstantSyntax();
  auto *constructor = part->GetDeclaration<TSetConstructor>();
  const TCodeEntityList *elements = constructor ? constructor->GetElements() : nullptr;
  Write(syntax.SetOpen);
  for (int32_t i = 0; i < EntityListCount(elements); ++i) {
    auto *element = elements->Item<TSetElement>(i);
    if (i > 0)
      Write(", ");
    WriteExpression(element->GetLowValue(), true, 0);
    if (element->GetHighValue()) {
      Write(syntax.SetRange);
      WriteExpression(element->GetHighValue(), true, 0);
    }
  }
  Write(syntax.SetClose);
}

// Writes a leading literal and answers the part the caller must go on with. A reference that does
// not start with a literal comes back unchanged with nothing written; nullptr means the literal
// was the whole reference.
TReference *TLanguageBaseCodeGenerator::WriteLiteralStart(TReference *reference, int depth) {
  const bool literal = reference->IsLiteral() ||
                       (reference->GetTokenKind() == TReference::TokenReservedWord && !reference->IsInherited());
  // "inherited" is a reserved word as well but no value, so it is left to the caller.
  if (!literal)
    return reference;
  WriteLiteral(reference, depth);
  TReference *part = reference->GetNext();
  // The dot belongs only before a member name. A bracket or a dereference follows the literal
  // directly.
  if (part && !part->IsSymbolChar('(') && !part->IsSymbolChar('[') && !part->IsDereference())
    Write(".");
  return part;
}

void TLanguageBaseCodeGenerator::WriteLiteral(TReference *reference, int depth) {
  if (reference->GetTokenKind() == TReference::TokenString) {
    const std::string value = reference->GetTargetName(true, true);
    // Above depth 0 the bare value goes out without quotes. Together with the plus signs that
    // WriteExpression leaves out there, 'a' + 'b' becomes the running text ab.
    Write(depth > 0 ? value : StringLiteral(value));
    return;
  }
  std::string text = GetReferenceText(reference);
  if (rtl::SameText(text, "nil"))
    text = NilWord();
  Write(text);
}

// Writes the statements whose shape is the same in every dialect and takes only the words from the
// caller. False means that nothing was written and the caller has to deal with the statement
// itself.
bool TLanguageBaseCodeGenerator::WriteSimpleStatement(TStatement *statement, const TStatementSpelling &words) {
  switch (statement->GetEntityKind()) {
  case TEntityKind::Assignment: {
    auto *assignment = static_cast<TAssignment *>(statement);
    Write(IndentText());
    WriteReference(assignment->GetTarget(), true, 0);
    Write(" = ");
    WriteExpression(assignment->GetValue(), true, 0);
    WriteLine(words.End);
    return true;
  }
  case TEntityKind::FunctionCall:
    Write(IndentText());
    WriteExpression(static_cast<TFunctionCall *>(statement)->GetExpression(), true, 0);
    WriteLine(words.End);
    return true;
  case TEntityKind::ReturnStatement:
    if (TExpression *value = static_cast<TReturnStatement *>(statement)->GetValue()) {
      Write(IndentText());
      Write(words.Return);
      WriteExpression(value, true, 0);
      WriteLine(words.End);
    } else {
      // A return without a value depends on the routine around it: inside a function the dialect's
      // ReturnResult form is used, in any other routine or outside one the bare form.
      // WriteFunctionBlock keeps FFunction up to date for this.
      const bool function = FFunction && FFunction->GetFunctionKind() == TFunctionKind::Function;
      WriteLine(IndentText() + std::string(function ? words.ReturnResult : words.ReturnBare));
    }
    return true;
  case TEntityKind::RaiseStatement:
    // A raise without an exception passes on the current one and has its own wording, since there
    // is no expression to write.
    if (TExpression *value = static_cast<TRaiseStatement *>(statement)->GetException()) {
      Write(IndentText());
      Write(words.Raise);
      WriteExpression(value, true, 0);
      WriteLine(words.End);
    } else {
      WriteLine(IndentText() + std::string(words.RaiseBare));
    }
    return true;
  case TEntityKind::BreakStatement:
    WriteLine(IndentText() + std::string(words.Break));
    return true;
  case TEntityKind::ContinueStatement:
    WriteLine(IndentText() + std::string(words.Continue));
    return true;
  default:
    return false;
  }
}

// Writes the labels of one case branch with commas between. With " To " as the range word, the
// labels 1 and 3..5 come out as "1, 3 To 5".
void TLanguageBaseCodeGenerator::WriteCaseLabels(const TCodeEntityList *labels, std::string_view range) {
  for (int32_t k = 0; k < EntityListCount(labels); ++k) {
    auto *label = labels->Item<TCaseLabel>(k);
    if (k > 0)
      Write(", ");
    WriteExpression(label->GetLowValue(), true, 0);
    if (label->GetHighValue()) {
      Write(range);
      WriteExpression(label->GetHighValue(), true, 0);
    }
  }
}

// Gives the text of types that are built from another type and differ between dialects only in
// their words. For all other kinds it answers nullopt, which is not the same as an empty text: the
// caller must then write the type in its own way.
std::optional<std::string> TLanguageBaseCodeGenerator::ContainerTypeForm(TTypeDeclaration *type,
                                                                        const TTypeSpelling &words) {
  auto memberType = [&](TDeclaration *holder) {
    auto *member = static_cast<TListType *>(holder)->GetMember<TContainerDeclaration>();
    return member ? TypeText(member->GetTypeReference()) : std::string();
  };
  switch (type->GetEntityKind()) {
  case TEntityKind::ClassRefType:
    return std::string(words.ClassOf) + TypeText(static_cast<TClassRefType *>(type)->GetClassReference());
  case TEntityKind::SubRangeType: {
    auto *range = static_cast<TSubRangeType *>(type);
    return Capture([&] {
      WriteExpression(range->GetLowBound(), true, 0);
      Write(words.RangeTo);
      WriteExpression(range->GetHighBound(), true, 0);
    });
  }
  case TEntityKind::SetTypeDeclaration:
    return std::string(words.SetOf) + memberType(type);
  case TEntityKind::ArrayTypeDeclaration: {
    auto *array = static_cast<TArrayTypeDeclaration *>(type);
    auto *member = array->GetMember<TContainerDeclaration>();
    // An array whose member has no type reference ("array of const") has no element type to name,
    // so the dialect's ConstElement word takes its place.
    std::string element = member && member->GetTypeReference() ? TypeText(member->GetTypeReference())
                                                                : std::string(words.ConstElement);
    // The element comes before the dimensions, the reverse of Pascal: with square brackets as the
    // words, the text reads "Integer[...]".
    return element + std::string(words.ArrayOpen) + DimensionsText(array) + std::string(words.ArrayClose);
  }
  case TEntityKind::DynaListTypeDeclaration:
    return std::string(words.ListOf) + memberType(type);
  case TEntityKind::FileTypeDeclaration:
    return std::string(words.FileOf) + TypeText(static_cast<TFileTypeDeclaration *>(type)->GetElementType());
  case TEntityKind::PointerTypeDeclaration:
    return std::string(words.RefBefore) + TypeText(static_cast<TPointerTypeDeclaration *>(type)->GetTargetType()) +
           std::string(words.RefAfter);
  default:
    return std::nullopt;
  }
}

// Answers the record's own section followed by those of its variants at every depth, level by
// level: a record with two variants, the first holding a nested one, gives main, first, second,
// nested. An entry may be nullptr, so callers have to test each.
std::vector<TRecordFieldSection *> TLanguageBaseCodeGenerator::RecordSections(TRecordDeclaration *record) {
  std::vector<TRecordFieldSection *> sections{record->GetFieldSection()};
  // The vector grows while it is walked, which is how nested variants get their turn. An index
  // stays valid when push_back moves the storage; an iterator would not.
  for (size_t s = 0; s < sections.size(); ++s) {
    if (!sections[s])
      continue;
    const TCodeEntityList *variants = sections[s]->GetVariants();
    for (int32_t i = 0; i < EntityListCount(variants); ++i)
      if (auto *variant = EntityAs<TRecordVariant>(variants->GetItem(i)))
        sections.push_back(variant->GetFieldSection());
  }
  return sections;
}

void TLanguageBaseCodeGenerator::WriteExpressionList(const TCodeEntityList *expressions) {
  for (int32_t i = 0; i < EntityListCount(expressions); ++i) {
    if (i > 0)
      Write(", ");
    WriteExpression(expressions->Item<TExpression>(i), true, 0);
  }
}

// Expressions

void TLanguageBaseCodeGenerator::WriteExpression(TExpression *expression, bool call, int depth) {
  if (!expression)
    return;
  // The operator text is in two parts because a dialect may have to close after the operand what
  // it opened before it; the second part goes out last, behind any bracket.
  const TUnaryText unary = GetUnaryText(expression->GetUnaryOperator());
  Write(unary.Before);
  const int32_t count = expression->GetTermCount();
  // Brackets stand where the source had them: an expression whose one term
  // is another expression ("(B)", also a unary plus); the loaders nest the
  // rest by precedence. Under a unary operator the one inner expression is
  // its operand: bracketed when it has several terms or a unary operator of
  // its own, except a unary operator straight after another ("not not X"),
  // read back nested without them (two minus signs keep theirs: they would
  // read as "--").
  auto *inner = count == 1 ? EntityAs<TExpression>(expression->GetTerm(0)) : nullptr;
  const uint8_t outerUnary = expression->GetUnaryOperator(), innerUnary = inner ? inner->GetUnaryOperator() : 0;
  const bool stackedUnary = outerUnary != TExpression::UnaryNone && innerUnary != TExpression::UnaryNone &&
                            !(outerUnary == TExpression::UnaryMinus && innerUnary == TExpression::UnaryMinus);
  // For "-(A + B)" the inner expression has several terms and is bracketed. "not not X" has one
  // inner term and counts as stacked, so it gets none. "-(-X)" is kept from counting as stacked
  // and keeps its brackets.
  const bool parentheses =
      inner && (outerUnary == TExpression::UnaryNone ||
                inner->GetTermCount() > 1 || (innerUnary != TExpression::UnaryNone && !stackedUnary));
  if (parentheses)
    Write("(");
  for (int32_t i = 0; i < count; ++i) {
    TCodeEntity *term = expression->GetTerm(i);
    if (auto *op = EntityAs<TOperator>(term)) {
      // Above depth 0 string parts are written bare and run together, so a plus between them must
      // not appear in the text.
      if (!(depth > 0 && op->GetCode() == TOperator::Plus))
        WriteOperator(op, expression);
    } else if (auto *reference = EntityAs<TReference>(term)) {
      WriteReference(reference, call, depth);
    } else if (auto *inner = EntityAs<TExpression>(term)) {
      // Each nested expression uses up one level of depth, so at depth 1 the strings inside it are
      // quoted again and its plus signs are written.
      WriteExpression(inner, call, depth > 0 ? depth - 1 : 0);
    }
  }
  if (parentheses)
    Write(")");
  Write(unary.After);
}

// Classes

std::string TLanguageBaseCodeGenerator::AncestorsText(TClassDeclaration *type) {
  const TNamedEntityList *ancestors = type->GetAncestors();
  TReference *parent = EntityListCount(ancestors) > 0 ? EntityAs<TReference>(ancestors->GetItem(0)) : nullptr;
  // TObject as the only ancestor is the default and is not named. With more entries it stays:
  // "TObject, IStream" is written in full, because dropping the first would move the second into
  // the place of the base class.
  if (!parent || (EntityListCount(ancestors) == 1 && rtl::SameText(parent->GetName(), "TObject")))
    return {};
  std::string text;
  for (int32_t i = 0; i < EntityListCount(ancestors); ++i)
    if (auto *ancestor = EntityAs<TReference>(ancestors->GetItem(i)))
      text += (i > 0 ? ", " : "") + Capture([&] { WriteReference(ancestor, true, 0); });
  return text;
}

void TLanguageBaseCodeGenerator::WriteClassMembers(TClassDeclaration *type) {
  TDeclaration *previous = nullptr;
  for (TDeclaration *member : ClassMembers(type)) {
    // Skipped members do not become the previous one, so a blank line appears only between members
    // that are really written.
    if (member->GetUsage() != 2)
      continue;
    // Methods and properties are set off by a blank line after them, while fields in a row stay
    // together.
    if (previous && (previous->Is<TFunctionHeader>() || previous->Is<TProperty>()))
      WriteBlankLine();
    if (auto *field = EntityAs<TField>(member)) {
      WriteDescription(field);
      WriteField(field, type);
      NewLine();
    } else if (auto *property = EntityAs<TProperty>(member)) {
      WriteDescription(property);
      WriteProperty(property);
    } else if (auto *method = EntityAs<TFunctionHeader>(member)) {
      WriteFunction(method);
    }
    previous = member;
  }
}

// Functions

void TLanguageBaseCodeGenerator::WriteFunction(TFunctionHeader *header) {
  // The overloads of a routine are written as one group in source order, whichever of them the
  // call came with. A routine that is not an overload is a group of one.
  std::vector<TFunctionHeader *> group{header};
  if (const TCodeEntityList *overloads = header->IsOverload() ? header->GetOverloads() : nullptr)
    for (int32_t i = 0; i < overloads->GetCount(); ++i) {
      auto *other = EntityAs<TFunctionHeader>(overloads->GetItem(i));
      // Only headers in the same state join the group, so bare declarations are not mixed with
      // implementations, and one that is listed twice is written once.
      if (other && other != header && other->IsDeclarationOnly() == header->IsDeclarationOnly() &&
          std::find(group.begin(), group.end(), other) == group.end())
        group.push_back(other);
    }
  std::stable_sort(group.begin(), group.end(), [](TFunctionHeader *a, TFunctionHeader *b) {
    return a->GetSequenceNumber() < b->GetSequenceNumber();
  });
  for (size_t i = 0; i < group.size(); ++i) {
    if (i > 0)
      NewLine();
    WriteOneFunction(group[i]);
  }
}

// Chooses the header whose attributes are to be printed: the declaring one if it is a different
// header and has at least one attribute, otherwise the header passed in, even when that has none.
TDeclaration *TLanguageBaseCodeGenerator::AttributesHolder(TFunctionHeader *header) {
  TFunctionBody *body = header->GetBody();
  auto *declaring = body ? EntityAs<TDeclaration>(body->GetDeclaringHeader()) : nullptr;
  const bool declaringAttributes =
      declaring && declaring != header && declaring->GetAttributes() && declaring->GetAttributes()->GetCount() > 0;
  return declaringAttributes ? declaring : header;
}

bool TLanguageBaseCodeGenerator::WriteScriptBody(TFunctionHeader *header) {
  TCodeEntityStrings *script = header->GetJavaScriptCode();
  if (!script || script->GetCount() == 0)
    return false;
  NewLine();
  WriteLine(IndentText() + "/*!");
  for (int32_t i = 0; i < script->GetCount(); ++i) {
    const std::string line = script->GetLine(i);
    // Only an empty first or last line is dropped; empty lines in between belong to the script's
    // layout and stay.
    if (line.empty() && (i == 0 || i + 1 == script->GetCount()))
      continue;
    WriteLine(IndentText() + line);
  }
  WriteLine(IndentText() + "*/");
  return true;
}

// Writes the local declarations and then the statements, one level in. The block must not be null,
// as its body is read without a test.
void TLanguageBaseCodeGenerator::WriteFunctionBlock(TFunctionHeader *header, TBlock *block) {
  ++FIndentLevel;
  // WriteBlock may print nested routines, which come through here and set FFunction to themselves.
  // Each call puts the outer header back, so a bare return after a nested routine is still judged
  // by its own one.
  TFunctionHeader *outer = FFunction;
  FFunction = header;
  WriteBlock(block);
  WriteStatement(block->GetBody());
  FFunction = outer;
  --FIndentLevel;
}

// Constants

void TLanguageBaseCodeGenerator::WriteConstantElement(TCodeEntity *element) {
  // Arrays and records call this for their elements and it leads back to WriteConstantValue, so
  // constants nest to any depth. An element that is neither kind of expression writes nothing.
  if (auto *value = EntityAs<TConstantExpression>(element))
    WriteConstantValue(value);
  else if (auto *expression = EntityAs<TExpression>(element))
    WriteExpression(expression, true, 0);
}

void TLanguageBaseCodeGenerator::WriteConstantArray(TConstantArray *array) {
  const TCodeEntityList *elements = array ? array->GetElements() : nullptr;
  // An empty array writes nothing at all, not even its brackets.
  if (EntityListCount(elements) == 0)
    return;
  const TConstantSyntax syntax = GetConstantSyntax();
  Write(syntax.ArrayOpen);
  for (int32_t i = 0; i < EntityListCount(elements); ++i) {
    if (i > 0)
      Write(", ");
    WriteConstantElement(elements->Item<TCodeEntity>(i));
  }
  Write(syntax.ArrayClose);
}

void TLanguageBaseCodeGenerator::WriteConstantRecord(TConstantRecord *record) {
  if (!record)
    return;
  const TConstantSyntax syntax = GetConstantSyntax();
  Write(syntax.RecordOpen);
  const TNamedEntityList *fields = record->GetFields();
  const TCodeEntityList *values = record->GetValues();
  const int32_t fieldCount = EntityListCount(fields);
  // A field named twice keeps one name in the list and both values: the
  // values past the names are written under the last name, which loads
  // back to the same names and values.
  const int32_t count = fieldCount > 0 ? std::max(fieldCount, EntityListCount(values)) : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0)
      Write(syntax.FieldSeparator);
    // Past the last name the index stays on it: one field X with the values 1 and 2 gives X = 1
    // and then X = 2. Without names the count is 0, so the index cannot become -1.
    auto *name = fields->GetItem(std::min(i, fieldCount - 1));
    if (auto *field = EntityAs<TReference>(name))
      WriteReference(field, true, 0);
    else if (auto *named = EntityAs<TDeclaration>(name))
      Write(GetDeclarationName(named));
    Write(" = ");
    if (i < EntityListCount(values))
      WriteConstantElement(values->Item<TCodeEntity>(i));
  }
  Write(syntax.RecordClose);
}

// A constant has one of three forms, tried in the order expression, array, record. One that has
// none of them writes nothing.
void TLanguageBaseCodeGenerator::WriteConstantValue(TConstantExpression *value) {
  if (!value)
    return;
  if (value->GetExpression())
    WriteExpression(value->GetExpression(), true, 0);
  else if (value->GetArray())
    WriteConstantArray(value->GetArray());
  else if (value->GetRecord())
    WriteConstantRecord(value->GetRecord());
}

// Entry point

void PrintUnit(TProgramme *programme, TUnit *unit, const std::string &unitName, std::string &out,
               TPrinterLanguage language) {
  std::unique_ptr<TLanguageBaseCodeGenerator> printer;
  switch (language) {
  case TPrinterLanguage::Basic:
    printer = std::make_unique<TBasicCodeGenerator>(programme);
    break;
  case TPrinterLanguage::CSharp:
    printer = std::make_unique<TCSharpCodeGenerator>(programme);
    break;
  case TPrinterLanguage::Java:
    printer = std::make_unique<TJavaCodeGenerator>(programme);
    break;
  }
  // The naming switches of this thread and the programme's output switches
  // come back on every exit.
  TNamingSwitches source;
  // The text is to read as source again, so names are taken in their source form rather than as
  // target or compact names.
  source.TargetNaming = false;
  source.CompactNames = false;
  TNamingSwitchesScope naming(source);
  // Copies the programme's switches when made and puts them back in its destructor, so they also
  // return when a printer raises EPrinterError halfway, as for an interface. Without a programme
  // both steps do nothing.
  struct TProgrammeSwitches {
    TProgramme *Programme;
    uint8_t CompactOutput = 0, NativeTypeNames = 0, LowerCaseNames = 0;
    std::string HexPrefix;
    explicit TProgrammeSwitches(TProgramme *programme) : Programme(programme) {
      if (!Programme)
        return;
      CompactOutput = Programme->GetCompactOutput();
      NativeTypeNames = Programme->GetNativeTypeNames();
      LowerCaseNames = Programme->GetLowerCaseNames();
      HexPrefix = Programme->GetHexPrefix();
    }
    ~TProgrammeSwitches() {
      if (!Programme)
        return;
      Programme->SetCompactOutput(CompactOutput);
      Programme->SetNativeTypeNames(NativeTypeNames);
      Programme->SetLowerCaseNames(LowerCaseNames);
      Programme->SetHexPrefix(HexPrefix);
    }
  } saved(programme);
  // The switches may be changed only now that the old values are held; set any earlier, the print
  // values themselves would be saved and would stay in the programme.
  if (programme) {
    programme->SetCompactOutput(0);
    programme->SetNativeTypeNames(0);
    // Names keep the case of their source.
    programme->SetLowerCaseNames(0);
    // The programme gets the prefix the printer uses, so hexadecimal numbers come out alike
    // whether the model or GetReferenceText forms them.
    programme->SetHexPrefix(printer->GetHexPrefix());
  }
  // The unit name passed in serves only when there is no unit; a real unit is printed from its own
  // data.
  if (unit)
    printer->WriteUnit(unit);
  else
    printer->WriteEmptyUnit(unitName);
  // The text is added behind what the caller already holds, and only once printing has finished:
  // when a printer raises an error, the caller's string is unchanged.
  out += printer->Output();
}

// Case does not matter, and both "csharp" and "c#" name the same printer. For an unknown name the
// answer is false and the language keeps the value it had.
bool PrinterLanguageOf(std::string_view name, TPrinterLanguage &language) {
  const std::string lower = rtl::LowerCase(std::string(name));
  if (lower == "basic")
    language = TPrinterLanguage::Basic;
  else if (lower == "csharp" || lower == "c#")
    language = TPrinterLanguage::CSharp;
  else if (lower == "java")
    language = TPrinterLanguage::Java;
  else
    return false;
  return true;
}

// The extension includes its dot, so it can be put straight behind a file name. A value outside
// the enumeration gives an empty text.
std::string PrinterFileExtension(TPrinterLanguage language) {
  switch (language) {
  case TPrinterLanguage::Basic:
    return ".bas";
  case TPrinterLanguage::CSharp:
    return ".cs";
  case TPrinterLanguage::Java:
    return ".java";
  }
  return {};
}

} // namespace bravel::compiler::codegen
