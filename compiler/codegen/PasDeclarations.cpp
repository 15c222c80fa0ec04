// Object Pascal for the declarations of a block: constants, types,
// variables, routines and classes.
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Ordering offsets of the kinds of an implementation part (constants go
// with the types).
constexpr int64_t OffsetForwardTypes = 100000;
// The offset is added to a declaration's sequence number: a type with number 42 sorts at 200042, a
// variable with number 7 at 400007, so the type comes first although it was declared later. This
// holds while sequence numbers stay below the gap of 100000.
constexpr int64_t OffsetTypes = 200000;
constexpr int64_t OffsetRoutineDeclarations = 300000;
constexpr int64_t OffsetVariables = 400000;
constexpr int64_t OffsetRoutines = 500000;
// No list is collected with this offset; it replaces the routines' offset for methods of classes
// and leaves routines a gap of 500000.
constexpr int64_t OffsetMethods = 1000000;

// A declaration with usage value 3 is left out of the output, and null counts the same. Blocks,
// class members and single routines all ask here, so they agree on what is written.
bool Live(const TDeclaration *declaration) { return declaration && declaration->GetUsage() != 3; }

// Section 0 takes the public declarations and section 1 the others, so a unit's two parts never
// share one. Any other number takes everything; routine bodies pass 2 for their local
// declarations.
bool TakenBySection(const TCodeEntity *entity, int section) {
  switch (section) {
  case 0:
    return entity->IsPublic();
  case 1:
    return !entity->IsPublic();
  default:
    return true;
  }
}

// The name a declaration is written under.
std::string NameOf(const TDeclaration *declaration) {
  // An external name must reach the compiler exactly as it is known outside, so only the program's
  // own names go through PascalIdentifier.
  const std::string name = declaration->GetTargetName(false, false);
  return declaration->IsExternal() ? name : PascalIdentifier(name);
}

// A parent of the class's own name is the class of another unit: named
// with its unit, the unit's own or, outside, the module implementing it.
std::string ParentName(const TClassDeclaration *type, const TClassDeclaration *parent) {
  const std::string name = NameOf(parent);
  const TUnit *unit = parent->GetUnit();
  // A class TButton whose parent is a TButton of unit Controls would otherwise name itself as its
  // ancestor; it is written as controls.TButton. Parents with a different name, or without a unit,
  // need no prefix.
  if (!unit || !rtl::SameText(name, NameOf(type)))
    return name;
  const std::string module = parent->IsExternal() ? parent->GetExternalName() : unit->GetTargetName(false, false);
  return module.empty() ? name : rtl::LowerCase(module) + "." + name;
}

// Tells whether two neighbours can stand under one section keyword. Variables must also agree in
// being thread variables or not, because Var and ThreadVar are separate sections.
bool SameClass(const TDeclaration *a, const TDeclaration *b) {
  if (a->GetEntityKind() != b->GetEntityKind())
    return false;
  if (const auto *first = EntityAs<TVariable>(a))
    return first->IsThreadVar() == static_cast<const TVariable *>(b)->IsThreadVar();
  return true;
}

// Value 2 becomes Published in persistent classes, which gives the members the run-time type
// information that streaming by name needs. Values not listed read as Public.
const char *VisibilityWord(uint8_t visibility, bool persistent) {
  switch (visibility) {
  case 1:
    return "Private";
  case 2:
    return persistent ? "Published" : "Public";
  case 3:
    return "Protected";
  default:
    return "Public";
  }
}

// A member that is no field, method or property reports 0, which VisibilityWord turns into Public.
uint8_t MemberVisibility(const TDeclaration *member) {
  if (const auto *field = EntityAs<TField>(member))
    return field->GetVisibility();
  if (const auto *header = EntityAs<TFunctionHeader>(member))
    return header->GetVisibility();
  if (const auto *property = EntityAs<TProperty>(member))
    return property->GetVisibility();
  return 0;
}

} // namespace

// Type texts

std::string TPascalCodeGenerator::TypeReferenceText(TReference *reference) {
  // The empty text is a signal as well: WriteType turns an array with an empty element type into
  // "Array of Const".
  if (!reference)
    return {};
  // An owned declaration is an anonymous type written on the spot, such as the 1..10 in a field's
  // type. It has no name to refer to, so WriteType runs inline and its output is captured as text.
  if (reference->OwnsDeclaration())
    if (auto *type = EntityAs<TTypeDeclaration>(reference->GetDeclaration()))
      return CaptureText([&] {
        bool pending = false;
        WriteType("", type, pending, true);
      });
  if (auto *declaration = EntityAs<TDeclaration>(reference->GetDeclaration())) {
    // Lists with an internal prefix have no declaration a reader could refer to by name; in server
    // code they are plain pointers, as in WriteType.
    if (FMode != TMode::SourcePrinting && declaration->Is<TDynaListTypeDeclaration>() &&
        declaration->HasInternalPrefix())
      return "Pointer";
    if (declaration->Is<TInterfaceDeclaration>() || declaration->Is<TForwardInterfaceDeclaration>())
      Fail(reference, FillIn(messages::InterfaceTypeServer, declaration->GetName()));
    return NameOf(declaration);
  }
  // The reference leads to no declaration, so the name it was written with is all there is.
  return reference->GetName();
}

std::string TPascalCodeGenerator::TypeText(TContainerDeclaration *declaration) {
  return declaration ? TypeReferenceText(declaration->GetTypeReference()) : std::string();
}

// Blocks

void TPascalCodeGenerator::WriteBlock(const std::string &indent, TBlock *block, int section) {
  if (!block)
    return;
  // A declaration with its sort key, so that the block's separate lists can be merged into one
  // order.
  struct TEntry {
    TDeclaration *Declaration;
    int64_t Key;
  };
  std::vector<TEntry> entries;
  auto collect = [&](const TNamedEntityList *list, int64_t offset) {
    for (int32_t i = 0; i < EntityListCount(list); ++i) {
      auto *declaration = EntityAs<TDeclaration>(list->GetItem(i));
      if (!declaration || !Live(declaration) || !TakenBySection(declaration, section))
        continue;
      // On its own this number gives source order, which sections 0 and 2 keep unchanged. Only
      // section 1 adds the offset of the kind and so groups its declarations.
      int64_t key = declaration->GetSequenceNumber();
      if (section == 1) {
        int64_t kind = offset;
        // Class methods follow every routine; a value type's methods are
        // routines of the unit and keep their place among them.
        if (auto *header = EntityAs<TFunctionHeader>(declaration);
            header && offset == OffsetRoutines &&
            (header->IsMethod() || (header->GetOwnerReference() && !ValueMethodOwner(header))))
          kind = OffsetMethods;
        key += kind;
      }
      entries.push_back({declaration, key});
    }
  };
  // Constants and types keep their source order among themselves: a
  // constant may name an enumeration's member, a type a constant.
  collect(block->GetConstants(), OffsetTypes);
  collect(block->GetForwardTypes(), OffsetForwardTypes);
  collect(block->GetTypes(), OffsetTypes);
  collect(block->GetFunctionDeclarations(), OffsetRoutineDeclarations);
  collect(block->GetVariables(), OffsetVariables);
  collect(block->GetFunctions(), OffsetRoutines);
  // Equal keys keep the order of the collect calls above, so constants precede types there; an
  // unstable sort could swap them from run to run.
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) { return a.Key < b.Key; });

  // True while a section keyword is still owed. The writer that puts out the keyword clears it;
  // one that returns early, as for an external constant, leaves it set, and the next declaration
  // then writes the keyword.
  bool pending = false;
  TDeclaration *previous = nullptr;
  for (const TEntry &entry : entries) {
    TDeclaration *declaration = entry.Declaration;
    const bool isType = declaration->Is<TTypeDeclaration>();
    // All types share one Type section whatever their kind, so a record after an enumeration
    // starts no new one. Other declarations must match by SameClass: a variable after a constant,
    // or a thread variable after a normal one, opens a section.
    bool newSection = true;
    if (previous) {
      const bool previousType = previous->Is<TTypeDeclaration>();
      if ((isType && previousType) || (!isType && !previousType && SameClass(declaration, previous)))
        newSection = false;
    }
    if (newSection) {
      if (declaration->IsPublic() && previous)
        NewLine();
      pending = true;
    }
    if (auto *type = EntityAs<TTypeDeclaration>(declaration))
      WriteType(indent, type, pending, false);
    else if (auto *variable = EntityAs<TVariable>(declaration))
      WriteVariable(indent, variable, pending, false);
    else if (auto *constant = EntityAs<TConstant>(declaration))
      WriteConstant(indent, constant, pending);
    else if (auto *header = EntityAs<TFunctionHeader>(declaration))
      WriteRoutine(indent, header, pending);
    previous = declaration;
  }
  // Value-type methods that declare themselves in the implementation are
  // routines of the unit: their headers go into the interface when their
  // type is declared there.
  if (section == 0 && block->IsUnitBlock() && !block->IsMainUnitBlock()) {
    // The entries above don't cover these methods, because section 0 takes public declarations and
    // the methods are found through their owner's visibility instead. Methods with a separate
    // implementation are skipped, as their declaration is written elsewhere.
    const TNamedEntityList *routines = block->GetFunctions();
    bool any = false;
    for (int32_t i = 0; i < EntityListCount(routines); ++i) {
      auto *header = EntityAs<TFunctionHeader>(routines->GetItem(i));
      if (!header || !ValueMethodOwner(header) || !ValueMethodOwner(header)->IsPublic() ||
          header->IsSeparateImplementation() || !Live(header))
        continue;
      if (!any && previous)
        NewLine();
      any = true;
      // The flag makes WriteOneRoutine stop after the heading. It is cleared straight after each
      // call, or later routines would lose their bodies.
      FHeadsOnly = true;
      WriteRoutine(indent, header, pending);
      FHeadsOnly = false;
    }
  }
}

// Constants and variables

void TPascalCodeGenerator::WriteConstant(const std::string &indent, TConstant *constant, bool &pending) {
  if (constant->IsExternal())
    return;
  // Localisable texts stay resource strings: fpc's own resource-string
  // tables carry them.
  const bool localizable = constant->Is<TLocalizableConstant>();
  // Writes the keyword and clears pending, so the test for Const that follows doesn't add a second
  // keyword.
  if (localizable && pending) {
    Write(Indent(indent, -1) + "ResourceString");
    NewLine();
    pending = false;
  }
  if (pending) {
    Write(Indent(indent, -1) + "Const");
    NewLine();
    pending = false;
  }
  // Comes after the keyword lines, so the recorded start is the constant's own line.
  MarkStartLine(constant);
  Write(indent + NameOf(constant));
  // A resource string never has a type. Other constants get one when it is named and explicit, or
  // anonymous and owned by the constant: "Max : Integer = 5". In the remaining cases the compiler
  // infers it from the value: "Max = 5".
  if (localizable) {
    Write(" = ");
  } else if (constant->GetTypeReference() && constant->GetTypeReference()->IsResolved() && !constant->IsImplicit() &&
      constant->GetTypeReference()->GetNameSymbol() != 0)
    Write(" : " + TypeText(constant) + " = ");
  else if (constant->GetTypeReference() && constant->GetTypeReference()->OwnsDeclaration())
    Write(" : " + TypeText(constant) + " = ");
  else
    Write(" = ");
  WriteConstantValue(constant->GetValue());
  Write(";");
  NewLine();
}

// Calls itself for elements and field values, so nested data comes out with nested brackets: a
// two-by-two array gives ((1, 2), (3, 4)).
void TPascalCodeGenerator::WriteConstantValue(TCodeEntity *entity) {
  auto *value = EntityAs<TConstantExpression>(entity);
  // An element needn't be wrapped as a constant expression; a bare expression is written as it is
  // and anything else writes nothing.
  if (!value) {
    if (auto *expression = EntityAs<TExpression>(entity))
      WriteExpression(expression);
    return;
  }
  if (TExpression *expression = value->GetExpression()) {
    WriteExpression(expression);
    return;
  }
  if (TConstantArray *array = value->GetArray()) {
    const TCodeEntityList *elements = array->GetElements();
    if (EntityListCount(elements) == 0)
      return;
    Write("(");
    for (int32_t i = 0; i < elements->GetCount(); ++i) {
      if (i > 0)
        Write(", ");
      WriteConstantValue(elements->Item<TCodeEntity>(i));
    }
    Write(")");
    return;
  }
  if (TConstantRecord *record = value->GetRecord()) {
    const TCodeEntityList *values = record->GetValues();
    const TNamedEntityList *fields = record->GetFields();
    if (EntityListCount(values) == 0)
      return;
    NewLine();
    Write("(");
    for (int32_t i = 0; i < values->GetCount(); ++i) {
      if (i > 0)
        Write("; ");
      // Values and field names are paired by position, giving (X:1; Y:2). The name may be held as
      // a reference or as the declaration itself, so both are tried.
      if (i < EntityListCount(fields)) {
        if (auto *field = EntityAs<TReference>(fields->GetItem(i)))
          WriteReference(field);
        else if (auto *named = EntityAs<TDeclaration>(fields->GetItem(i)))
          Write(NameOf(named));
      }
      Write(":");
      WriteConstantValue(values->Item<TCodeEntity>(i));
    }
    Write(")");
  }
}

void TPascalCodeGenerator::WriteVariable(const std::string &indent, TVariable *variable, bool &pending, bool inLine) {
  if (variable->IsExternal())
    return;
  if (pending && !inLine) {
    // The keyword goes one level out from the names, and the variable's own flag picks it. That is
    // enough for the whole section, since WriteBlock starts a new one when the flag changes.
    Write(Indent(indent, -1) + (variable->IsThreadVar() ? "ThreadVar" : "Var"));
    NewLine();
    pending = false;
  }
  if (!inLine) {
    MarkStartLine(variable);
    Write(indent);
  }
  Write(NameOf(variable) + " : " + TypeText(variable));
  // An initial value object can exist without holding a value, hence the second test; otherwise
  // "=" would be written with nothing behind it.
  if (TConstantExpression *value = variable->GetInitialValue(); value && value->IsAssigned()) {
    Write(" = ");
    WriteConstantValue(value);
  }
  // Inline use ends here, without attribute, semicolon or line break, which are left to the
  // caller.
  if (inLine)
    return;
  std::string publicName;
  // An attribute publicname=shop_module yields "; public name 'shop_module'". If the attribute
  // carries no name, the variable's own is used. Quotes in it are doubled, as it stands inside a
  // Pascal string.
  if (variable->HasAttribute("publicname")) {
    variable->GetPublicName(publicName);
    Write("; public name '" + DoubleSingleQuotes(publicName.empty() ? variable->GetName() : publicName) + "'");
  }
  Write(";");
  NewLine();
}

// Types

void TPascalCodeGenerator::WriteType(const std::string &indent, TTypeDeclaration *type, bool &pending, bool inLine) {
  // In server code an external type is taken as declared elsewhere. The return comes before the
  // keyword, so pending stays set for the next type.
  if (type->IsExternal() && FMode != TMode::SourcePrinting)
    return;
  if (pending && !inLine) {
    Write(indent + "Type");
    NewLine();
    pending = false;
  }
  if (!inLine)
    MarkStartLine(type);
  // Inline types have no name and no closing semicolon; head and end carry that difference, so the
  // cases below serve both uses.
  const std::string head = inLine ? std::string() : indent + NameOf(type) + "= ";
  auto end = [&] {
    if (!inLine) {
      Write(";");
      NewLine();
    }
  };
  auto elementText = [&](TListType *list) {
    return TypeText(EntityAs<TContainerDeclaration>(list->GetMember()));
  };
  switch (type->GetEntityKind()) {
  case TEntityKind::ClassRefType: {
    TReference *target = static_cast<TClassRefType *>(type)->GetClassReference();
    Write(head + "Class of " + TypeReferenceText(target));
    end();
    return;
  }
  // The head is written at once and not gathered in a string, because WriteExpression sends the
  // bounds directly to the output, as in 1..10.
  case TEntityKind::SubRangeType: {
    auto *range = static_cast<TSubRangeType *>(type);
    Write(head);
    WriteExpression(range->GetLowBound());
    Write("..");
    WriteExpression(range->GetHighBound());
    end();
    return;
  }
  case TEntityKind::EnumeratedTypeDeclaration: {
    const TNamedEntityList *values = static_cast<TEnumeratedTypeDeclaration *>(type)->GetValues();
    std::string text = head + "(";
    for (int32_t i = 0; i < EntityListCount(values); ++i)
      text += (i > 0 ? "," : "") + NameOf(values->Item<TDeclaration>(i));
    Write(text + ")");
    end();
    return;
  }
  case TEntityKind::SetTypeDeclaration:
    Write(head + "Set of " + elementText(static_cast<TListType *>(type)));
    end();
    return;
  case TEntityKind::ArrayTypeDeclaration: {
    auto *array = static_cast<TArrayTypeDeclaration *>(type);
    const TCodeEntityList *dimensions = array->GetDimensions();
    const std::string element = elementText(array);
    // Without dimensions the array is open or dynamic. A missing element type means Pascal's
    // "Array of Const", which takes arguments of mixed types.
    if (EntityListCount(dimensions) == 0) {
      Write(head + "Array of " + (element.empty() ? std::string("Const") : element));
      end();
      return;
    }
    std::string text = head + "Array [";
    for (int32_t i = 0; i < dimensions->GetCount(); ++i) {
      if (i > 0)
        text += ", ";
      TCodeEntity *dimension = dimensions->Item<TCodeEntity>(i);
      // A constant used as a dimension is the highest index, so Max becomes "0..Max". A type used
      // as a dimension is itself the index range and goes by its name.
      if (auto *reference = EntityAs<TReference>(dimension)) {
        auto *declaration = EntityAs<TDeclaration>(reference->GetDeclaration());
        if (declaration && declaration->Is<TConstant>())
          text += "0.." + NameOf(declaration);
        else
          text += TypeReferenceText(reference);
      } else if (auto *range = EntityAs<TTypeDeclaration>(dimension)) {
        // An unnamed range is sent straight to the output by WriteType, so the text gathered so
        // far has to be written first. For an array of 1..10 the output is "Array [", then
        // "1..10", then "] of Integer"; without the flush the range would come first.
        if (range->HasInternalPrefix() || range->GetName().empty()) {
          Write(text);
          text.clear();
          // A throwaway flag: WriteType wants a reference, but an inline type never writes a
          // keyword.
          bool none = false;
          WriteType("", range, none, true);
        } else {
          text += NameOf(range);
        }
      }
    }
    Write(text + "] of " + element);
    end();
    return;
  }
  // Server code treats a list as an untyped pointer, also where TypeReferenceText names one; only
  // source printing shows its element type.
  case TEntityKind::DynaListTypeDeclaration:
    Write(head + (FMode == TMode::SourcePrinting ? "List of " + elementText(static_cast<TListType *>(type))
                                                 : std::string("Pointer")));
    end();
    return;
  case TEntityKind::FileTypeDeclaration: {
    TReference *element = static_cast<TFileTypeDeclaration *>(type)->GetElementType();
    Write(head + (element ? "File of " + TypeReferenceText(element) : std::string("File")));
    end();
    return;
  }
  case TEntityKind::PointerTypeDeclaration:
    Write(head + "^" + TypeReferenceText(static_cast<TPointerTypeDeclaration *>(type)->GetTargetType()));
    end();
    return;
  case TEntityKind::FunctionType: {
    auto *procedural = static_cast<TFunctionType *>(type);
    auto *header = EntityAs<TFunctionHeader>(procedural->GetHeader());
    const int32_t directives = header ? header->GetDirectives() : 0;
    // A method pointer gets no marker. For others cdecl is tested first and wins if both bits are
    // set. The opening marker before the head and the closing one after the semicolon depend on
    // the same two conditions, so they always come in pairs.
    const char *marker = procedural->IsOfObject()       ? nullptr
                         : (directives & fdCdecl)       ? "CDecl"
                         : (directives & fdStdcall)     ? "StdCall"
                                                        : nullptr;
    if (!inLine && marker)
      Write(std::string("{%") + marker + "+}");
    Write(head);
    const bool function = header && header->GetFunctionKind() == TFunctionKind::Function;
    Write(function ? "Function" : "Procedure");
    if (header)
      WriteParameters(header);
    if (function)
      Write(" : " + TypeText(header));
    if (procedural->IsOfObject())
      Write(" of Object ");
    // A cdecl function type TCallback comes out as {%CDecl+}TCallback= Function(A : Integer) :
    // Integer; cdecl;{%CDecl-}. The directives bring no semicolon of their own, which is why one
    // is put before and one after them.
    if (header) {
      const std::string list = Directives(header);
      if (!list.empty())
        Write("; " + list);
    }
    if (!inLine) {
      Write(";");
      if (marker)
        Write(std::string("{%") + marker + "-}");
      NewLine();
    }
    return;
  }
  case TEntityKind::RecordDeclaration: {
    auto *record = static_cast<TRecordDeclaration *>(type);
    Write(head + (record->IsPacked() ? "Packed Record" : "Record"));
    NewLine();
    WriteRecordSection(Indent(indent, 1), record->GetFieldSection());
    Write(indent + "End");
    end();
    return;
  }
  case TEntityKind::InterfaceDeclaration:
  case TEntityKind::ForwardInterfaceDeclaration:
    Fail(type, FillIn(messages::InterfaceTypeServer, type->GetName()));
    return;
  // WriteClass writes the name, the members and the closing End itself, so neither head nor end is
  // used. A class can't be declared inline, and nothing is written for one there.
  case TEntityKind::ClassDeclaration:
    if (!inLine)
      WriteClass(indent, static_cast<TClassDeclaration *>(type));
    return;
  case TEntityKind::TypeAssignmentDeclaration: {
    auto *alias = static_cast<TTypeAssignmentDeclaration *>(type);
    // The extra word Type makes a new type that the compiler keeps apart from its source; without
    // it the name is a mere alias.
    Write(head + (alias->IsDistinctType() ? "Type " : "") + TypeReferenceText(alias->GetTypeReference()));
    end();
    return;
  }
  case TEntityKind::ForwardRecordDeclaration:
    Write(head + "Record");
    end();
    return;
  // Announces the class so that types before its full declaration can refer to it.
  case TEntityKind::ForwardClassDeclaration:
    Write(head + "Class");
    end();
    return;
  default:
    Fail(type, FillIn(messages::UnknownTypeServer, type->GetName()));
    return;
  }
}

void TPascalCodeGenerator::WriteRecordSection(const std::string &indent, TRecordFieldSection *section) {
  if (!section)
    return;
  std::vector<TRecordField *> fields;
  for (int32_t i = 0; i < EntityListCount(section->GetFields()); ++i)
    if (auto *field = EntityAs<TRecordField>(section->GetFields()->GetItem(i)))
      fields.push_back(field);
  // Field order decides the record's layout in memory, so the fields must follow the source and
  // not the order of the list.
  std::stable_sort(fields.begin(), fields.end(), [](const TRecordField *a, const TRecordField *b) {
    return a->GetSequenceNumber() < b->GetSequenceNumber();
  });
  for (TRecordField *field : fields) {
    Write(indent + NameOf(field) + " : " + TypeText(field) + ";");
    NewLine();
  }
  // Without a typed selector the record has no case part and ends with its plain fields.
  TRecordField *selector = section->GetSelectorField();
  if (!selector || !selector->GetTypeReference())
    return;
  // The case part: its variants overlay one another. Their labels carry no
  // meaning for the layout (fpc takes any constants of the selector's
  // type, repeated or not), so each is written as the type's low bound.
  const std::string selectorType = TypeReferenceText(selector->GetTypeReference());
  // A named selector is a real field and gives "Case Kind : Integer Of"; an unnamed one takes no
  // storage and gives "Case Integer Of".
  Write(indent + "Case " + (selector->GetName().empty() ? std::string() : NameOf(selector) + " : ") + selectorType +
        " Of");
  NewLine();
  const std::string inner = Indent(indent, 1);
  const TCodeEntityList *variants = section->GetVariants();
  for (int32_t i = 0; i < EntityListCount(variants); ++i) {
    auto *variant = EntityAs<TRecordVariant>(variants->GetItem(i));
    if (!variant)
      continue;
    Write(inner + "Low(" + selectorType + ") : (");
    NewLine();
    // A variant is a field section of its own and may hold another case part, hence the recursion.
    // A case part has no End: the one WriteType writes for the record closes it too.
    WriteRecordSection(Indent(inner, 1), variant->GetFieldSection());
    Write(inner + ");");
    NewLine();
  }
}

void TPascalCodeGenerator::WriteClass(const std::string &indent, TClassDeclaration *type) {
  // Fields, methods and properties are kept in three lists; they are merged here and sorted back
  // into source order. List order breaks ties, as the sort is stable.
  std::vector<TDeclaration *> members;
  for (const TNamedEntityList *list : {type->GetFields(), type->GetMethods(), type->GetProperties()})
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (auto *member = EntityAs<TDeclaration>(list->GetItem(i)))
        members.push_back(member);
  std::stable_sort(members.begin(), members.end(), [](const TDeclaration *a, const TDeclaration *b) {
    return a->GetSequenceNumber() < b->GetSequenceNumber();
  });
  // Decides for the whole class whether visibility 2 is written as Published or Public.
  const bool persistent = type->IsOrDescendsFrom("TPersistent") || type->IsOrDescendsFrom("TComponent");
  NewLine();
  TClassDeclaration *parent = type->GetParentClass();
  Write(indent + NameOf(type) + (parent ? "= Class(" + ParentName(type, parent) + ")" : std::string("= Class")));
  NewLine();
  const std::string inner = Indent(indent, 1);
  TDeclaration *previous = nullptr;
  for (TDeclaration *member : members) {
    if (!Live(member))
      continue;
    // A change of member kind also repeats the visibility word, even if the word is the same:
    // Pascal rejects a field that follows a method or property within one section.
    if (!previous || previous->GetEntityKind() != member->GetEntityKind() ||
        MemberVisibility(previous) != MemberVisibility(member)) {
      Write(indent + VisibilityWord(MemberVisibility(member), persistent));
      NewLine();
    }
    // Set only for members that are written, so a skipped one neither opens a section nor
    // suppresses a needed heading.
    previous = member;
    if (auto *field = EntityAs<TField>(member)) {
      Write(inner + NameOf(field) + " : " + TypeText(field) + ";");
      NewLine();
    } else if (auto *header = EntityAs<TFunctionHeader>(member)) {
      // Routines need no section keyword inside a class, so this flag only satisfies the
      // parameter.
      bool pending = false;
      WriteRoutine(inner, header, pending);
    } else if (auto *property = EntityAs<TProperty>(member)) {
      // The pieces are joined in the order Pascal demands: Property  Items[Index : Integer]:String
      // Read GetItem Write SetItem; default; where the directive follows the first semicolon. A
      // missing reader or writer drops just its own part.
      std::string text = inner + "Property  " + NameOf(property);
      const TNamedEntityList *parameters = property->GetParameters();
      if (EntityListCount(parameters) > 0) {
        text += "[";
        for (int32_t i = 0; i < parameters->GetCount(); ++i) {
          auto *parameter = EntityAs<TContainerDeclaration>(parameters->GetItem(i));
          text += (i > 0 ? "; " : "") + NameOf(parameter) + " : " + TypeText(parameter);
        }
        text += "]";
      }
      text += ":" + TypeText(property);
      if (TReference *reader = property->GetReader())
        text += " Read " + ReferenceText(reader);
      if (TReference *writer = property->GetWriter())
        text += " Write " + ReferenceText(writer);
      text += ";";
      if (property->IsDefault())
        text += " default;";
      Write(text);
      NewLine();
    }
  }
  // These declarations belong to the class body, so they have to be written before its End.
  WriteSerialisationDeclarations(inner, type);
  Write(indent + "End;");
  NewLine();
  NewLine();
}

// Routines

std::string TPascalCodeGenerator::Directives(TFunctionHeader *header) const {
  // The words follow the order of the table below, not that of the bits: overload and virtual
  // together give "overload; virtual". The last word has no semicolon, as the callers place their
  // own.
  const int32_t bits = header->GetDirectives();
  static const struct {
    int32_t Bit;
    const char *Word;
  } Order[] = {{fdOverload, "overload"},   {fdRegister, "register"},   {fdDynamic, "dynamic"},
               {fdVirtual, "virtual"},     {fdOverride, "override"},   {fdAbstract, "abstract"},
               {fdCdecl, "cdecl"},         {fdPascal, "pascal"},       {fdSafecall, "safecall"},
               {fdStdcall, "stdcall"},     {fdExport, "export"},       {fdExternal, "external"},
               {fdFar, "far"},             {fdForward, "forward"},     {fdReintroduce, "reintroduce"},
               {fdAssembler, "assembler"}, {fdDispid, "dispid"},       {fdInline, "inline"}};
  std::string list;
  for (const auto &entry : Order) {
    if (!(bits & entry.Bit))
      continue;
    // When source is printed, the word external is left out of the list, while all other
    // directives are kept.
    if (entry.Bit == fdExternal && FMode == TMode::SourcePrinting)
      continue;
    list += (list.empty() ? "" : "; ") + std::string(entry.Word);
  }
  return list;
}

void TPascalCodeGenerator::WriteParameters(TFunctionHeader *header, const std::string &first) {
  const TNamedEntityList *parameters = header->GetParameters();
  // With neither parameters nor a receiver, no brackets are written at all.
  if (EntityListCount(parameters) == 0 && first.empty())
    return;
  // The receiver of a value type's method goes ahead of the declared parameters, giving for
  // instance (Var __self : TPoint; Const A : Integer=0).
  Write("(" + first);
  for (int32_t i = 0; i < EntityListCount(parameters); ++i) {
    auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(i));
    if (!parameter)
      continue;
    if (i > 0 || !first.empty())
      Write("; ");
    switch (parameter->GetParameterMode()) {
    case TFunctionParameter::ModeVar:
      Write("Var ");
      break;
    case TFunctionParameter::ModeConst:
      Write("Const ");
      break;
    case TFunctionParameter::ModeOut:
      Write("Out ");
      break;
    default:
      break;
    }
    TReference *typeReference = parameter->GetTypeReference();
    auto *typeDeclaration = typeReference ? EntityAs<TDeclaration>(typeReference->GetDeclaration()) : nullptr;
    // An untyped parameter, or one whose type is named metatype, is written by its name alone, as
    // Pascal allows for "Var Buffer".
    if (!typeReference || (typeDeclaration && rtl::SameText(typeDeclaration->GetName(), "metatype")))
      Write(NameOf(parameter));
    else
      Write(NameOf(parameter) + " : " + TypeText(parameter));
    if (TExpression *value = parameter->GetDefaultValue()) {
      Write("=");
      WriteExpression(value);
    }
  }
  Write(")");
}

void TPascalCodeGenerator::WriteRoutine(const std::string &indent, TFunctionHeader *header, bool &pending) {
  // Only one header of an overloaded name is reached through the block's list, so its siblings are
  // written along with it. Comparing IsDeclarationOnly keeps declarations and bodies apart: each
  // pass takes the overloads of its own sort.
  if (TCodeEntityList *overloads = header->GetOverloads())
    for (int32_t i = 0; i < overloads->GetCount(); ++i) {
      auto *other = EntityAs<TFunctionHeader>(overloads->GetItem(i));
      if (other && other != header && other->IsDeclarationOnly() == header->IsDeclarationOnly())
        WriteOneRoutine(indent, other);
    }
  WriteOneRoutine(indent, header);
  // A routine has no section keyword, so none is owed any longer; the next constant, variable or
  // type opens its own section.
  pending = false;
}

void TPascalCodeGenerator::WriteOneRoutine(const std::string &indent, TFunctionHeader *header) {
  // External routines show up only in printed source. Overloads are tested here one by one, so an
  // unused one drops out without affecting the others.
  if (!Live(header) || (header->IsExternal() && FMode != TMode::SourcePrinting))
    return;
  MarkStartLine(header);
  // A method of a record or another value type becomes a routine that
  // takes its receiver first.
  TTypeDeclaration *valueOwner = ValueMethodOwner(header);
  // There are three reasons to stop after the heading: the caller asked for headings, the routine
  // is a mere declaration, or it has no body. The body is dereferenced further down on the
  // strength of this test.
  const bool headOnly = FHeadsOnly || header->IsDeclarationOnly() || !header->GetBody();
  std::string text = indent;
  if (header->IsMethod() && header->IsClassMethod())
    text += "Class ";
  switch (header->GetFunctionKind()) {
  case TFunctionKind::Constructor:
    text += "Constructor";
    break;
  case TFunctionKind::Destructor:
    text += "Destructor";
    break;
  case TFunctionKind::Procedure:
    text += "Procedure";
    break;
  case TFunctionKind::Function:
    text += "Function";
    break;
  }
  text += " ";
  std::string receiver;
  if (valueOwner) {
    Write(text + ValueMethodName(header));
    // A class method works without an instance and therefore gets no receiver.
    if (!header->IsClassMethod()) {
      const std::string type = NameOf(valueOwner);
      // A record is passed by reference so that changes to its fields reach the caller. Other
      // value types need this only if the method assigns Self; else they go by value, which also
      // allows an expression as the receiver.
      receiver = (valueOwner->Is<TRecordDeclaration>() || AssignsSelf(header) ? "Var __self : " : "__self : ") + type;
    }
  } else {
    // Only a header that owns its body is prefixed with its class, as in TForm1.Show; a
    // declaration inside the class carries the bare name. If the owner isn't resolved, the name
    // stored in the reference serves.
    if (header->OwnsBody() && header->GetOwnerReference()) {
      auto *owner = EntityAs<TDeclaration>(header->GetOwnerReference()->GetDeclaration());
      text += (owner ? NameOf(owner) : header->GetOwnerReference()->GetName()) + ".";
    }
    Write(text + NameOf(header));
  }
  WriteParameters(header, receiver);
  if (header->GetFunctionKind() == TFunctionKind::Function)
    Write(" : " + TypeText(header) + ";");
  else
    Write(";");
  // A separate implementation doesn't repeat directives such as virtual, which stand with its
  // declaration. A heading without a separate implementation is the only place for them.
  if (!header->IsSeparateImplementation() || header->IsDeclarationOnly() || FHeadsOnly) {
    const std::string list = Directives(header);
    if (!list.empty())
      Write(" " + list + ";");
  }
  NewLine();
  if (headOnly)
    return;
  TBlock *block = header->GetBody()->GetBlock();
  // A count and not a flag, since local routines are written by the WriteBlock call inside. It is
  // raised after the last early return, so each increment meets its decrement below.
  if (valueOwner)
    ++FValueMethodDepth;
  // Section 2 takes all local declarations in plain source order, so a local that builds on an
  // earlier one still follows it.
  WriteBlock(Indent(indent, 1), block, 2);
  Write(indent + "Begin");
  MarkStartLine(header->GetBody());
  NewLine();
  TCompoundStatement *statements = block ? block->GetBody() : nullptr;
  // A record's fields are reached through the receiver.
  const bool wrapped = valueOwner && !header->IsClassMethod() && valueOwner->Is<TRecordDeclaration>();
  const std::string inner = Indent(indent, wrapped ? 2 : 1);
  // The With block lets statements that name a field directly, such as X := 1, act on __self.X.
  // Value types that are no records have no fields, and class methods have no __self, so both do
  // without it.
  if (wrapped) {
    Write(Indent(indent, 1) + "With __self Do");
    NewLine();
    Write(Indent(indent, 1) + "Begin");
    NewLine();
  }
  // An empty body gets a lone semicolon, an empty statement, so Begin and End always enclose
  // something.
  if (!statements || EntityListCount(statements->GetStatements()) == 0) {
    Write(inner + ";");
    NewLine();
  } else {
    WriteStatements(inner, statements);
  }
  if (wrapped) {
    // Closes the With block before the routine's own End, at the level where it was opened.
    Write(Indent(indent, 1) + "End;");
    NewLine();
  }
  if (valueOwner)
    --FValueMethodDepth;
  Write(indent + "End;");
  NewLine();
  NewLine();
}

} // namespace bravel::compiler::codegen
