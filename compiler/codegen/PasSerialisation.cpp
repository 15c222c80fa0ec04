// Serialisation methods, web-method entry code and typed list units of
// server units.
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SerialiserFragments.h"
#include "compiler/model/TypeChecker.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Looks through the type's own method list without regard to case, as Pascal names compare. The
// declaration writer and the body writer both ask it, so a method the user wrote by hand
// suppresses its generated heading and its generated body together; if the two disagreed, the unit
// would not compile.
bool HasMethod(const TClassDeclaration *type, std::string_view name) {
  const TNamedEntityList *methods = type->GetMethods();
  for (int32_t i = 0; i < EntityListCount(methods); ++i)
    if (const auto *method = EntityAs<TDeclaration>(methods->GetItem(i)); method && rtl::SameText(method->GetName(), name))
      return true;
  return false;
}

// The fields that serialisation writes: in field order, resolved, neither
// private nor protected.
std::vector<TField *> SerialisedFields(const TClassDeclaration *type) {
  std::vector<TField *> fields;
  const TNamedEntityList *list = type->GetFields();
  for (int32_t i = 0; i < EntityListCount(list); ++i) {
    auto *field = EntityAs<TField>(list->GetItem(i));
    // Dropping fields without a resolved type here lets the writers use DeclaredType(field)
    // without a null check. IsSerialisedClass tests for visibility 1 alone, so a class whose
    // fields all have visibility 3 still qualifies and gets methods that hold just the Inherited
    // call.
    if (!field || field->GetVisibility() == 1 || field->GetVisibility() == 3 || !DeclaredType(field))
      continue;
    fields.push_back(field);
  }
  return fields;
}

// Boolean is kept out because it takes the plain path: it needs no value table and no conversion
// through an ordinal. A null type gives false, so callers may pass an unresolved one.
bool IsEnumerationValue(const TTypeDeclaration *type) {
  return type && type->Is<TEnumeratedTypeDeclaration>() && !TTypeChecker::IsBoolean(type);
}

// WriteSerialisation declares the table under this name, and the generated serialiser calls refer
// to it, so both sides must build the name here. The type must not be null.
std::string EnumTableName(const TTypeDeclaration *type) {
  return foundation::MakeSystemName(type->GetTargetName(false, false) + "_EnumValues", false, -1);
}

} // namespace

// Folds membership of the two sets into one bit mask; an entity that is in both sets, such as a
// server-side web-method class, gets both bits.
uint8_t TGeneratorMarks::MarkOf(const TCodeEntity *entity) const {
  return uint8_t((Serializable.count(entity) ? SerializableMark : 0) |
                 (WebMethodUnits.count(entity) ? WebMethodUnitMark : 0));
}

// Hands the two mark sets to the result and, when there are scratch tables, also mirrors them as
// bits on the entities. It has to run after MarkSerialisableTypes, which fills the sets.
void TPascalCodeGenerator::KeepMarks() {
  FResult.Marks.Serializable = FSerializableMarks;
  FResult.Marks.WebMethodUnits = FWebMethodMarks;
  if (!HasScratchTables())
    return;
  // Clearing touches these two bits alone, so any other bits held in an entity's mark survive. The
  // clearing pass comes before the setting pass; without it, an entity marked in an earlier run
  // but absent from the sets now would keep its old bit.
  constexpr uint8_t bits = SerializableMark | WebMethodUnitMark;
  TProgramme *programme = Programme();
  std::vector<TUnit *> units;
  for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
    if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
      units.push_back(unit);
  // The project unit is added by hand after the programme's unit list, so that its declarations
  // are cleared along with the rest.
  units.push_back(programme->GetProjectUnit());
  for (TUnit *unit : units) {
    unit->SetMark(uint8_t(unit->GetMark() & ~bits));
    unit->ForEach([](TCodeEntity *entity) {
      if (entity->Is<TDeclaration>())
        entity->SetMark(uint8_t(entity->GetMark() & ~bits));
    });
  }
  for (const TCodeEntity *entity : FSerializableMarks) {
    // The sets hold const pointers because they serve for lookup; the mark is the one thing
    // changed through the cast.
    auto *marked = const_cast<TCodeEntity *>(entity);
    marked->SetMark(uint8_t(marked->GetMark() | SerializableMark));
  }
  for (const TCodeEntity *entity : FWebMethodMarks) {
    auto *marked = const_cast<TCodeEntity *>(entity);
    marked->SetMark(uint8_t(marked->GetMark() | WebMethodUnitMark));
  }
}

// Runs a generator with default options for its marking step alone and writes no code. The
// programme's options are configured before the generator is constructed. Types reached through
// web-method parameters are followed just for a server-side programme; otherwise the result holds
// the web-method classes and their units.
TGeneratorMarks MarkWebMethodTypes(TProgramme *programme) {
  programme->ConfigureOptions(false, true, false, false);
  TPascalCodeGenerator generator(programme, TPascalGenerationOptions());
  generator.MarkSerialisableTypes(programme->IsServerSide());
  generator.KeepMarks();
  return generator.FResult.Marks;
}

// Rebuilds both sets from nothing, starting at the concrete web-method classes. With closure off,
// FWebMethodMarks stays empty, so WriteWebMethodEntries and WriteWebMethodRegistration return at
// once for any unit.
void TPascalCodeGenerator::MarkSerialisableTypes(bool closure) {
  FSerializableMarks.clear();
  FWebMethodMarks.clear();
  TProgramme *programme = Programme();
  std::vector<TUnit *> units;
  const TNamedEntityList *list = programme->GetUnits();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    if (auto *unit = EntityAs<TUnit>(list->GetItem(i)))
      units.push_back(unit);
  units.push_back(programme->GetProjectUnit());
  for (TUnit *unit : units) {
    TBlock *block = unit->GetBlock();
    const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
    for (int32_t i = 0; i < EntityListCount(types); ++i) {
      auto *type = EntityAs<TClassDeclaration>(types->GetItem(i));
      if (!type || !type->IsWebMethod() || type->IsWSAbstract())
        continue;
      FSerializableMarks.insert(type);
      FSerializableMarks.insert(unit);
      // Both the class and its unit go in, as they answer different questions: the unit's mark
      // decides whether entry code is written at all, and the class's mark decides which methods
      // WebMethodsOf returns. External classes are left out here, though their parameter types are
      // still followed below.
      if (closure && !type->IsExternal()) {
        FWebMethodMarks.insert(type);
        FWebMethodMarks.insert(unit);
      }
      for (int32_t k = 0; closure && k < type->GetWebMethodParameterCount(); ++k)
        if (TField *parameter = type->GetWebMethodParameter(k))
          MarkType(DeclaredType(parameter));
    }
  }
}

// Walks from a type to the types it is built from: list and array elements, record fields, and a
// class's visible fields and ancestors. Marks are put on the result of BaseType, so later lookups
// must use that same entity. A null type ends the walk.
void TPascalCodeGenerator::MarkType(TTypeDeclaration *type) {
  type = BaseType(type);
  if (!type || FSerializableMarks.count(type))
    return;
  TUnit *unit = type->GetUnit();
  // Called before any recursion in the branches below. That order is what ends the walk on cyclic
  // types: for a class TNode with a field of type TNode, the second visit finds TNode in the set
  // and returns.
  auto mark = [&] {
    FSerializableMarks.insert(type);
    if (unit)
      FSerializableMarks.insert(unit);
  };
  // Here the type alone is marked and its unit is not. The mark is what makes WriteSerialisation
  // emit the value table.
  if (type->Is<TEnumeratedTypeDeclaration>()) {
    if (!TTypeChecker::IsBoolean(type))
      FSerializableMarks.insert(type);
    return;
  }
  if (auto *list = EntityAs<TDynaListTypeDeclaration>(type)) {
    // A list of plain TObject says nothing about what its items hold, so neither the list nor its
    // element is marked.
    TTypeDeclaration *element = BaseType(list->GetElementType());
    if (element && rtl::SameText(element->GetName(), "tobject"))
      return;
    mark();
    MarkType(element);
    return;
  }
  if (auto *array = EntityAs<TArrayTypeDeclaration>(type)) {
    // Strings can be modelled as arrays; they are written as single values and so have no element
    // type to follow.
    if (TTypeChecker::IsString(array))
      return;
    mark();
    MarkType(BaseType(array->GetElementType()));
    return;
  }
  if (auto *record = EntityAs<TRecordDeclaration>(type)) {
    mark();
    if (TRecordFieldSection *section = record->GetFieldSection())
      for (int32_t i = 0; i < EntityListCount(section->GetFields()); ++i)
        if (auto *field = EntityAs<TRecordField>(section->GetFields()->GetItem(i)))
          MarkType(DeclaredType(field));
    return;
  }
  if (auto *type2 = EntityAs<TClassDeclaration>(type)) {
    // Web-method classes are marked by MarkSerialisableTypes itself. A class without a parent is a
    // root of the hierarchy, and stopping there also ends the climb through the ancestors below.
    if (type2->IsWebMethod() || !type2->GetParentClass())
      return;
    mark();
    const TNamedEntityList *fields = type2->GetFields();
    for (int32_t i = 0; i < EntityListCount(fields); ++i)
      if (auto *field = EntityAs<TField>(fields->GetItem(i)); field && field->GetVisibility() != 1 && field->GetVisibility() != 3)
        MarkType(DeclaredType(field));
    // The generated methods begin with an Inherited call, so the ancestors need their marks, and
    // with them their own methods, for the inherited fields to be carried.
    MarkType(type2->GetParentClass());
  }
}

// Decides whether a class gets generated serialisation methods. The heading writer, the body
// writer and UnitSerialises share this test, which keeps headings and bodies in step. It depends
// on the marks, so it is false for every class until MarkSerialisableTypes has run.
bool TPascalCodeGenerator::IsSerialisedClass(TClassDeclaration *type) const {
  if (!type || type->IsExternal() || !FSerializableMarks.count(type) || !type->IsOrDescendsFrom("tserializable"))
    return false;
  const TNamedEntityList *fields = type->GetFields();
  for (int32_t i = 0; i < EntityListCount(fields); ++i)
    if (auto *field = EntityAs<TField>(fields->GetItem(i)); field && field->GetVisibility() != 1)
      return true;
  return false;
}

// A unit counts when it holds marked web methods or at least one class that passes
// IsSerialisedClass. Entries that are not classes become null in the cast, which that test turns
// down.
bool TPascalCodeGenerator::UnitSerialises(TUnit *unit) const {
  if (FWebMethodMarks.count(unit))
    return true;
  TBlock *block = unit->GetBlock();
  const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  for (int32_t i = 0; i < EntityListCount(types); ++i)
    if (IsSerialisedClass(EntityAs<TClassDeclaration>(types->GetItem(i))))
      return true;
  return false;
}

void TPascalCodeGenerator::WriteSerialisationDeclarations(const std::string &indent, TClassDeclaration *type) {
  if (FMode != TMode::UnitCode || !IsSerialisedClass(type))
    return;
  // Descendants of TDBRecord override the FieldsJSON pair of methods in place of the SerializeJSON
  // pair. WriteSerialisation makes the same choice, and the names must agree in both places.
  const bool record = type->IsOrDescendsFrom("TDBRecord");
  const std::pair<const char *, const char *> methods[] = {
      {"serialize", "Procedure Serialize(Serializer : TSerializer); Override;"},
      {"deserialize", "Procedure DeSerialize(Serializer : TSerializer); Override;"},
      {record ? "SerializeFieldsJSON" : "serializejson",
       record ? "Procedure SerializeFieldsJSON(JSONObject : TJSONObject); Override;"
              : "Procedure SerializeJSON(JSONObject : TJSONObject); Override;"},
      {record ? "DeSerializeFieldsJSON" : "deserializejson",
       record ? "Procedure DeSerializeFieldsJSON(JSONObject : TJSONObject); Override;"
              : "Procedure DeSerializeJSON(JSONObject : TJSONObject); Override;"},
  };
  bool any = false;
  for (const auto &[name, text] : methods) {
    if (HasMethod(type, name))
      continue;
    // The section heading waits for the first method that is really missing, so a class with all
    // four written by hand gets no empty Public section.
    if (!any) {
      // They override public methods: they are public too.
      Write(Indent(indent, -1) + "Public");
      NewLine();
      any = true;
    }
    Write(indent + text);
    NewLine();
  }
}

// Writes the implementation side: first the enumeration tables, then up to four method bodies for
// each serialised class. The tables come first because Pascal needs a constant declared before the
// code that names it.
void TPascalCodeGenerator::WriteSerialisation(TUnit *unit) {
  TBlock *block = unit->GetBlock();
  const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  // Value tables of the marked enumerations.
  bool constants = false;
  for (int32_t i = 0; i < EntityListCount(types); ++i) {
    auto *type = EntityAs<TEnumeratedTypeDeclaration>(types->GetItem(i));
    if (!type || !FSerializableMarks.count(type) || TTypeChecker::IsBoolean(type))
      continue;
    const std::string name = EnumTableName(type);
    // A constant of this name already declared in the block is taken as the table, since a second
    // declaration would clash with it.
    if (EntityAs<TDeclaration>(block->GetConstants() ? block->GetConstants()->FindByName(name) : nullptr))
      continue;
    if (!constants) {
      Write("Const");
      NewLine();
      constants = true;
    }
    Write(name + " = ");
    NewLine();
    const TNamedEntityList *values = type->GetValues();
    for (int32_t k = 0; k < EntityListCount(values); ++k) {
      const std::string value = MakeIdentifier(values->Item<TDeclaration>(k)->GetName());
      // Builds one string constant with the names in declaration order, parted by bars. For the
      // values Red and Green the lines are 'Red|'+ and 'Green'; so the plus sign joins the lines
      // and the last one closes the declaration. The position of a name in the table follows the
      // order of the values.
      Write("    '" + value + (k + 1 < values->GetCount() ? "|'+" : "';"));
      NewLine();
    }
    NewLine();
  }
  for (int32_t i = 0; i < EntityListCount(types); ++i) {
    auto *type = EntityAs<TClassDeclaration>(types->GetItem(i));
    if (!IsSerialisedClass(type))
      continue;
    const std::string c = PascalIdentifier(type->GetTargetName(false, false));
    const std::vector<TField *> fields = SerialisedFields(type);
    const bool record = type->IsOrDescendsFrom("TDBRecord");
    auto fieldName = [](TField *field) { return PascalIdentifier(field->GetTargetName(false, false)); };
    // The Serializer methods use the identifier-safe form of the field's name, while the JSON
    // methods further down use the name as written, with its quotes doubled. Both directions of a
    // pair must use the same form or the data would not read back.
    auto wireName = [](TField *field) { return MakeIdentifier(field->GetName()); };
    for (int pass = 0; pass < 2; ++pass) {
      const bool writing = pass == 0;
      const char *method = writing ? "Serialize" : "DeSerialize";
      if (HasMethod(type, method))
        continue;
      Write("Procedure " + c + "." + method + "(Serializer : TSerializer);");
      NewLine();
      bool enumerations = false;
      for (TField *field : fields)
        enumerations = enumerations || IsEnumerationValue(DeclaredType(field));
      // The reading call gets an Integer variable in place of the field, so DeSerialize needs this
      // local. Serialize passes Ord of the field as an expression and needs none.
      if (!writing && enumerations) {
        // Enumerations are read as their ordinal numbers.
        Write("Var");
        NewLine();
        Write("    _Ordinal : Integer;");
        NewLine();
      }
      Write("Begin");
      NewLine();
      Write(std::string("    Inherited ") + method + "(Serializer);");
      NewLine();
      for (TField *field : fields) {
        TTypeDeclaration *fieldType = DeclaredType(field);
        const std::string operation =
            writing ? GetSerializerWriteMethod(fieldType) : GetSerializerReadMethod(fieldType);
        // An empty name means that the serialiser has no method for this type, so the field is
        // left out of the generated body.
        if (operation.empty())
          continue;
        const std::string f = fieldName(field), s = wireName(field);
        if (IsEnumerationValue(fieldType)) {
          if (writing) {
            Write("    Serializer." + operation + "('" + s + "',Ord(" + f + ")," + EnumTableName(fieldType) + ");");
          } else {
            // The local starts with the field's present value, so if the read leaves the variable
            // untouched, the assignment after it gives the field back what it had.
            Write("    _Ordinal := Ord(" + f + ");");
            NewLine();
            Write("    Serializer." + operation + "('" + s + "',_Ordinal," + EnumTableName(fieldType) + ");");
            NewLine();
            Write("    " + f + " := " + PascalIdentifier(fieldType->GetTargetName(false, false)) + "(_Ordinal);");
          }
        } else {
          Write("    Serializer." + operation + "('" + s + "'," + f + ");");
        }
        NewLine();
      }
      Write("End;");
      NewLine();
    }
    for (int pass = 0; pass < 2; ++pass) {
      const bool writing = pass == 0;
      // Gives SerializeJSON and DeSerializeJSON for ordinary classes, SerializeFieldsJSON and
      // DeSerializeFieldsJSON for TDBRecord descendants. HasMethod ignores case, so these
      // spellings match the lower-case ones used when the headings were written.
      const std::string method = std::string(writing ? "" : "De") + (record ? "SerializeFieldsJSON" : "SerializeJSON");
      if (HasMethod(type, method))
        continue;
      Write("Procedure " + c + "." + method + "(JSONObject : TJSONObject);");
      NewLine();
      Write("Begin");
      NewLine();
      Write("    Inherited " + method + "(JSONObject);");
      NewLine();
      for (TField *field : fields) {
        TTypeDeclaration *fieldType = DeclaredType(field);
        if (!IsSerializableType(fieldType))
          continue;
        const std::string f = fieldName(field);
        // A member that is missing or null reads as absent.
        const std::string source = "JSONField(JSONObject, '" + DoubleSingleQuotes(field->GetName()) + "')";
        // A Boolean is handed to Add as it stands, while other types go through a write expression
        // that fits them.
        if (writing)
          Write("    JSONObject.Add('" + DoubleSingleQuotes(field->GetName()) + "', " +
                (TTypeChecker::IsBoolean(fieldType) ? f : GetJSONWriteExpression(fieldType, f)) + ");");
        else
          Write("    " + GetJSONReadStatement(fieldType, f, source));
        NewLine();
      }
      Write("End;");
      NewLine();
    }
  }
}

namespace {

// One web-method parameter with its names worked out once, so that the loops that declare, read,
// assign, write back and free all agree. Type can be null when the field's type is unresolved, and
// the loops test for that before they emit anything for the parameter.
struct TParameter {
  TField *Field;
  TTypeDeclaration *Type;
  std::string Name;     // the field's written name
  std::string WireName; // identifier-safe published name
  uint8_t Kind;         // 0 in, 1 in/out, 3 out
  bool Header;
};

bool IsListType(const TTypeDeclaration *type) { return type && type->Is<TDynaListTypeDeclaration>(); }

// The type must be a list, as the cast is unchecked. The name is built the same way as the
// $LISTNAME value in WriteListUnit, so code that declares a list refers to the class which that
// unit defines. An unresolved element falls back to TAbstractList.
std::string ListClassName(const TTypeDeclaration *type) {
  TTypeDeclaration *element = BaseType(static_cast<const TDynaListTypeDeclaration *>(type)->GetElementType());
  return element ? foundation::MakeSystemName("_" + element->GetTargetName(false, false) + "List", false, -1)
                 : std::string("TAbstractList");
}

std::string ParameterTypeText(const TTypeDeclaration *type) {
  if (IsListType(type))
    return ListClassName(type);
  const std::string name = type->GetTargetName(false, false);
  // An external type is declared outside the generated code, so its name is kept exactly; names of
  // generated types pass through PascalIdentifier as they do where they are declared.
  return type->IsExternal() ? name : PascalIdentifier(name);
}

} // namespace

// The caller passes the mark set to filter by. With FWebMethodMarks this yields the concrete,
// non-external web methods in declaration order, so the stub's headings, the bodies and the
// registrations cover the same methods.
std::vector<TClassDeclaration *> WebMethodsOf(TUnit *unit, const std::set<const TCodeEntity *> &marks) {
  std::vector<TClassDeclaration *> methods;
  TBlock *block = unit->GetBlock();
  const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  for (int32_t i = 0; i < EntityListCount(types); ++i)
    if (auto *type = EntityAs<TClassDeclaration>(types->GetItem(i));
        type && marks.count(type) && type->IsWebMethod() && !type->IsWSAbstract())
      methods.push_back(type);
  return methods;
}

// Writes a stub class for the unit with one method per web method, followed by the method bodies.
// Each web method is written in two forms: a SOAP method on the stub class and a free function
// ending in _JSON. Both share one shape: create the parameters, read the request, run the web
// method, write the response, free the parameters.
void TPascalCodeGenerator::WriteWebMethodEntries(TUnit *unit) {
  if (!FWebMethodMarks.count(unit))
    return;
  const std::vector<TClassDeclaration *> methods = WebMethodsOf(unit, FWebMethodMarks);
  const std::string u = unit->GetTargetName(false, false);
  auto line = [this](const std::string &text) {
    Write(text);
    NewLine();
  };
  NewLine();
  line("Type");
  line("_" + u + " = Class(TUnitStub)");
  // Published methods are those that Object Pascal can find by name at run time.
  line("  published");
  for (TClassDeclaration *method : methods)
    line("    Procedure " + PascalIdentifier(method->GetTargetName(false, false)) + "_(Server : THTTPServer);");
  line("End;");
  NewLine();
  for (int form = 0; form < 2; ++form) {
    const bool soap = form == 0;
    if (!soap)
      NewLine();
    for (TClassDeclaration *method : methods) {
      const std::string c = PascalIdentifier(method->GetTargetName(false, false));
      std::vector<TParameter> parameters;
      for (int32_t k = 0; k < method->GetWebMethodParameterCount(); ++k)
        if (TField *field = method->GetWebMethodParameter(k))
          parameters.push_back({field, DeclaredType(field), PascalIdentifier(field->GetTargetName(false, false)),
                                MakeIdentifier(field->GetName()), field->GetWSFieldKind(), field->IsWSHeader()});
      if (soap)
        line("Procedure _" + u + "." + c + "_(Server : THTTPServer);");
      else
        line("Function " + c + "_JSON(Server : TJSONServer) : TJSONObject;");
      bool enumerations = false;
      for (const TParameter &p : parameters)
        enumerations = enumerations || IsEnumerationValue(p.Type);
      if (!parameters.empty()) {
        line("Var");
        line("    i : Integer;");
        // The SOAP form alone needs the ordinal, since its serialiser reads enumerations into an
        // Integer; the JSON form assigns to the parameter directly.
        if (soap && enumerations)
          line("    _Ordinal : Integer;");
        for (const TParameter &p : parameters)
          if (p.Type)
            line("    _" + p.Name + " : " + ParameterTypeText(p.Type) + ";");
      }
      line("Var");
      line("    WS : " + c + ";");
      line("Begin");
      // Lists and class instances are created ahead of the generated Try. Its Finally part frees
      // them, and a Pascal local of class type has no defined value until it is assigned.
      bool created = false;
      for (const TParameter &p : parameters)
        if (p.Type && (IsListType(p.Type) || p.Type->Is<TClassDeclaration>())) {
          line("    _" + p.Name + " := " + ParameterTypeText(p.Type) + ".Create;");
          created = true;
        }
      if (created)
        NewLine();
      line("    Try");
      if (soap) {
        // Two rounds over the parameters: first those carried in the SOAP header, then those in
        // the body, each read through its own serialiser. The response is written in the same
        // order.
        for (int headers = 1; headers >= 0; --headers)
          for (const TParameter &p : parameters) {
            // Pure out parameters, kind 3, are not expected in the request.
            if (p.Kind == 3 || !p.Type || p.Header != (headers == 1))
              continue;
            const std::string read = GetSerializerReadMethod(p.Type);
            if (read.empty())
              continue;
            const std::string serializer =
                std::string("TSoapServer(Server).") + (p.Header ? "RequestHeaderSerializer" : "RequestSerializer");
            if (IsEnumerationValue(p.Type)) {
              line("        _Ordinal := Ord(_" + p.Name + ");");
              line("        " + serializer + "." + read + "('" + p.WireName + "',_Ordinal," + EnumTableName(p.Type) + ");");
              line("        _" + p.Name + " := " + ParameterTypeText(p.Type) + "(_Ordinal);");
            } else {
              line("        " + serializer + "." + read + "('" + p.WireName + "',_" + p.Name + ");");
            }
          }
      } else {
        for (const TParameter &p : parameters)
          if (p.Kind != 3 && p.Type && IsSerializableType(p.Type))
            line("        " + GetJSONReadStatement(p.Type, "_" + p.Name,
                                                  "JSONField(TJSONServer(Server).JSONRequest, '" + p.WireName + "')"));
      }
      NewLine();
      line("        WS := " + c + ".Create(Server);");
      line("        Try");
      // An out parameter of a simple type has no value to hand in and is skipped. Out parameters
      // that are classes or lists are still assigned, so the web method gets the instance created
      // above and can fill it.
      for (const TParameter &p : parameters)
        if (p.Type && !(p.Kind == 3 && !p.Type->Is<TClassDeclaration>() && !IsListType(p.Type)))
          line("            WS." + p.Name + " := _" + p.Name + ";");
      line("            WS.DoExecute;");
      // Results are copied back while WS still exists, as the Finally part that follows frees it.
      // The response is written after that, from the locals alone.
      for (const TParameter &p : parameters)
        if (p.Type && (p.Kind == 1 || p.Kind == 3))
          line("            _" + p.Name + " := WS." + p.Name + ";");
      line("        Finally");
      line("            WS.Free;");
      line("        End;");
      NewLine();
      if (soap) {
        for (int headers = 1; headers >= 0; --headers)
          for (const TParameter &p : parameters) {
            if (!(p.Kind == 1 || p.Kind == 3) || !p.Type || p.Header != (headers == 1))
              continue;
            const std::string write = GetSerializerWriteMethod(p.Type);
            if (write.empty())
              continue;
            const std::string serializer =
                std::string("TSoapServer(Server).") + (p.Header ? "ResponseHeaderSerializer" : "ResponseSerializer");
            if (IsEnumerationValue(p.Type))
              line("        " + serializer + "." + write + "('" + p.WireName + "',Ord(_" + p.Name + ")," +
                   EnumTableName(p.Type) + ");");
            else
              line("        " + serializer + "." + write + "('" + p.WireName + "',_" + p.Name + ");");
          }
      } else {
        // The JSON answer holds the in/out and out parameters; plain in parameters are not sent
        // back.
        line("        Result := TJSONObject.Create;");
        for (const TParameter &p : parameters)
          if ((p.Kind == 1 || p.Kind == 3) && p.Type && IsSerializableType(p.Type))
            line("        Result.Add('" + p.WireName + "'," +
                 (TTypeChecker::IsBoolean(p.Type) ? "_" + p.Name : GetJSONWriteExpression(p.Type, "_" + p.Name)) + ");");
      }
      line("    Finally");
      // Undoes the creations made before the Try. For a list of class instances the items are
      // freed first, because they are reached through the list; lists of other elements have
      // nothing to free one by one. Simple types and records are skipped, since they were not
      // created.
      for (const TParameter &p : parameters) {
        if (!p.Type)
          continue;
        if (IsListType(p.Type)) {
          TTypeDeclaration *element = BaseType(static_cast<TDynaListTypeDeclaration *>(p.Type)->GetElementType());
          if (element && element->Is<TClassDeclaration>()) {
            line("        For i := 0 To _" + p.Name + ".Count - 1 Do");
            line("            TObject(_" + p.Name + "[i]).Free;");
          }
          line("        _" + p.Name + ".Clear;");
          line("        _" + p.Name + ".Free;");
        } else if (p.Type->Is<TClassDeclaration>()) {
          line("        _" + p.Name + ".Free;");
        }
      }
      line("    End;");
      line("End;");
      NewLine();
    }
  }
}

// Writes the start-up statements that make the unit's web methods known, using the stub class and
// the _JSON functions named in WriteWebMethodEntries. The same mark guards both methods, so a
// registration is not written without the code it refers to.
void TPascalCodeGenerator::WriteWebMethodRegistration(TUnit *unit) {
  if (!FWebMethodMarks.count(unit))
    return;
  const std::string u = unit->GetTargetName(false, false);
  Write("    StubManager.RegisterUnitStub(_" + u + ".Create('" + MakeIdentifier(unit->GetName()) + "'));");
  NewLine();
  if (unit->GetItemKind() < 2) {
    std::string n = u;
    // Takes off one leading underscore: a unit with the target name _Orders is registered as
    // 'Orders' with OrdersProvider, while the stub class above keeps the full name.
    if (!n.empty() && n[0] == '_')
      n.erase(0, 1);
    Write("    DBProviderManager.RegisterProvider('" + n + "', " + n + "Provider);");
    NewLine();
  }
  for (TClassDeclaration *method : WebMethodsOf(unit, FWebMethodMarks)) {
    const std::string c = PascalIdentifier(method->GetTargetName(false, false));
    // The string is the method's target name unchanged, whereas the function reference uses the
    // PascalIdentifier form, because it has to match the declared function.
    Write("    JSONMethods.RegisterJSONWebMethod('" + method->GetTargetName(false, false) + "', " + c + "_JSON);");
    NewLine();
  }
}

namespace {

// Units the list template names itself.
bool TemplateUses(const std::string &lowerName) {
  // The comparison is exact, so the caller must pass a lower-case name. Adding one of these units
  // again would list it twice in a uses clause, which Pascal does not allow.
  for (const char *name : {"system", "sysutils", "classes", "typinfo", "fpjson", "rtserial", "rtwebmethod"})
    if (lowerName == name)
      return true;
  return false;
}

bool DeclaresAbstractList(const TUnit *unit) {
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  if (!block)
    return false;
  // Forward declarations are searched as well as full types. A null unit or one without a block
  // gives false.
  for (const TNamedEntityList *list : {block->GetTypes(), block->GetForwardTypes()})
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (const auto *type = EntityAs<TDeclaration>(list->GetItem(i)); type && rtl::SameText(type->GetName(), "tabstractlist"))
        return true;
  return false;
}

} // namespace

std::vector<std::string> ComparisonLines(TTypeDeclaration *type, const std::string &a, const std::string &b) {
  std::vector<std::string> lines;
  if (auto *record = EntityAs<TRecordDeclaration>(type)) {
    std::vector<TRecordField *> fields;
    if (TRecordFieldSection *section = record->GetFieldSection())
      for (int32_t i = 0; i < EntityListCount(section->GetFields()); ++i)
        if (auto *field = EntityAs<TRecordField>(section->GetFields()->GetItem(i)))
          fields.push_back(field);
    // The order follows the sequence numbers, and fields with equal numbers stay as they were
    // listed, so the same record gives the same text each time.
    std::stable_sort(fields.begin(), fields.end(), [](const TRecordField *x, const TRecordField *y) {
      return x->GetSequenceNumber() < y->GetSequenceNumber();
    });
    for (TRecordField *field : fields) {
      TTypeDeclaration *fieldType = DeclaredType(field);
      if (!fieldType)
        continue;
      const std::string name = PascalIdentifier(field->GetTargetName(false, false));
      for (std::string &line : ComparisonLines(fieldType, a + "." + name, b + "." + name))
        lines.push_back(std::move(line));
    }
    return lines;
  }
  lines.push_back("    If " + a + " <> " + b + " Then Exit;");
  return lines;
}

std::string TypedListClassName(const TDynaListTypeDeclaration *list) { return ListClassName(list); }

// Fills the list template for one element type and saves it as a unit of its own. It returns false
// when nothing was written: the element is unresolved, its unit was already handled by this
// generator, or the file on disk is up to date. Otherwise the result is that of Save.
bool TPascalCodeGenerator::WriteListUnit(TDynaListTypeDeclaration *list) {
  TTypeDeclaration *element = BaseType(list->GetElementType());
  if (!element)
    return false;
  const std::string elementName = element->GetTargetName(false, false);
  const std::string e = element->IsExternal() ? elementName : PascalIdentifier(elementName);
  // Lower case makes the key match Pascal's view of names and the lower-cased file name. Several
  // list types over one element thus share a single unit, and the first one met produces it.
  const std::string key = rtl::LowerCase(elementName);
  if (FListElementTypes.count(key))
    return false;
  FListElementTypes.insert(key);
  const std::string unitName = foundation::MakeSystemName("_" + elementName + "ListUnit", false, -1);
  const std::string fileName =
      (std::filesystem::path(FOptions.OutputFolder) / (rtl::LowerCase(unitName) + ".pas")).string();
  TUnit *declaring = list->GetUnit();
  TUnit *elementUnit = element->GetUnit();
  std::error_code error;
  // Up to date while neither the list's unit nor its element's changed.
  if (std::filesystem::exists(fileName, error) && !(declaring && declaring->IsChanged()) &&
      !(elementUnit && elementUnit->IsChanged())) {
    // The file is still reported as part of the output though it is not rewritten.
    FResult.Files.push_back(fileName);
    return false;
  }
  const std::string templateName = (std::filesystem::path(FOptions.FrameworkFolder) / "ListTemplate.tem").string();
  // The overload with an error code makes a failed lookup count as a missing file, so the caller
  // gets a TGeneratorError instead of a filesystem exception.
  if (!std::filesystem::is_regular_file(templateName, error))
    throw TGeneratorError(FillIn(messages::FileNotFound, templateName), TCodeLocation());
  std::string templateText;
  try {
    templateText = rtl::ReadFileBytes(templateName);
  } catch (const rtl::Exception &) {
    throw TGeneratorError(FillIn(messages::FileNotFound, templateName), TCodeLocation());
  }

  auto *asClass = EntityAs<TClassDeclaration>(element);
  auto *asRecord = EntityAs<TRecordDeclaration>(element);
  const bool enumeration = element->Is<TEnumeratedTypeDeclaration>() && !TTypeChecker::IsBoolean(element);
  std::string memberUnit;
  // Works out the extra unit that the list needs to see its element type. None is added when that
  // is System, a unit that declares TAbstractList, or one the template names already. The comma
  // belongs to the value, so an empty value leaves no stray comma behind.
  if (elementUnit && !rtl::SameText(elementUnit->GetName(), "System") && !DeclaresAbstractList(elementUnit)) {
    std::string name = elementUnit->IsExternal() ? element->GetExternalName() : elementUnit->GetTargetName(false, false);
    name = rtl::LowerCase(name);
    if (!name.empty() && !TemplateUses(name))
      memberUnit = name + ",";
  }
  const std::string write = GetSerializerWriteMethod(element), read = GetSerializerReadMethod(element);
  const bool json = IsSerializableType(element);
  // The deserialise text carries its own Begin because the enumeration case must put a Var section
  // before it. It therefore starts as a bare Begin, which stays in place for an element without a
  // read method.
  std::string serializeJson, deserializeJson, serialize, deserialize = "Begin";
  if (json) {
    // A LongWord can reach 4294967295, beyond the 2147483647 of a signed 32-bit integer, so it is
    // widened to Int64 before it is added.
    serializeJson = rtl::SameText(element->GetName(), "LongWord")
                        ? "JSONList.Add(Int64(FList[Index]));"
                        : "JSONList.Add(" + GetJSONWriteExpression(element, "FList[Index]") + ");";
    deserializeJson = GetJSONReadStatement(element, "FList[Index]", "JSONObject");
  }
  // Class items are written if they descend from TSerializable and are passed over otherwise.
  // Enumeration items travel by name through TypInfo, unlike enumeration fields in
  // WriteSerialisation, which pass an ordinal and a value table.
  if (!write.empty()) {
    if (asClass)
      serialize = "If TObject(Items[Index]) Is TSerializable Then TSerializable(Items[Index]).Serialize(Serializer);";
    else if (enumeration)
      serialize = "Serializer.WriteString(Name, TypInfo.GetEnumName(TypeInfo(" + e + "), Ord(FList[Index])));";
    else
      serialize = " Serializer." + write + "(Name,Items[Index]);";
  }
  if (!read.empty()) {
    if (asClass)
      deserialize = "Begin\r\n    If TObject(Items[Index]) Is TSerializable Then "
                    "TSerializable(Items[Index]).Deserialize(Serializer);";
    else if (enumeration)
      deserialize = "Var _S : String;\r\nBegin\r\n    Serializer.ReadString(Name, _S);\r\nfList[Index] := " + e +
                    "(TypInfo.GetEnumValue(TypeInfo(" + e + "), _S));";
    else
      deserialize = "Begin\r\n    Serializer." + read + "(Name,fList[Index]);";
  }
  // The order of the entries matters. $SERIALIZEITEMJSON must stand before $SERIALIZEITEM, which
  // is its beginning; the other way round, the shorter one would match first and leave "JSON"
  // behind in the text. The same holds for the two $DESERIALIZEITEM entries. The placeholders must
  // be upper case, as the search runs on an upper-cased line.
  const std::pair<const char *, std::string> values[] = {
      {"$UNITNAME", unitName},
      {"$NULLMEMBER", asRecord ? ":" + e + "=" + element->GetServerDefault(false) : "=" + element->GetServerDefault(false)},
      {"$LISTMEMBER", e},
      {"$MEMBERTYPEUNIT", memberUnit},
      {"$SORTFUNCTIONTYPE", foundation::MakeSystemName("_" + elementName + "ListSortCompare", false, -1)},
      {"$CREATENEWITEM", asClass ? "If MemberClass <> Nil Then Add(" + e + "(_AutoConstruct(MemberClass))) Else Add(_AutoConstruct(" +
                                       e + "));"
                                 : std::string("Count := Count + 1;")},
      {"$LISTNAME", foundation::MakeSystemName("_" + elementName + "List", false, -1)},
      {"$SERIALIZEITEMJSON", serializeJson},
      {"$DESERIALIZEITEMJSON", deserializeJson},
      {"$SERIALIZEITEM", serialize},
      {"$DESERIALIZEITEM", deserialize},
      {"$MEMBERCLASS", asClass || element->Is<TDynaListTypeDeclaration>() ? e : std::string("Nil")},
      {"$CLEARITEMS", asClass ? "If FreeOnClear And (MemberClass <> Nil) Then For i := 0 To Count - 1 Do TObject(Items[i]).Free;"
                              : std::string()},
  };
  Reset();
  auto line = [this](const std::string &text) {
    WriteText(text, FLineBreaking);
  };
  size_t start = 0;
  while (start <= templateText.size()) {
    size_t end = templateText.find('\n', start);
    const bool last = end == std::string::npos;
    std::string text = templateText.substr(start, last ? std::string::npos : end - start);
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    // Moving past the end of the text is what stops the loop after the last line. With "a", a line
    // break, "b" and a line break, the third round finds an empty rest and breaks, so no extra
    // blank line is written.
    start = last ? templateText.size() + 1 : end + 1;
    if (last && text.empty())
      break;
    // A line with this placeholder is replaced as a whole, and whatever else it holds is dropped.
    // The result starts as False, a generated Exit leaves it so, and True is reached when no
    // comparison fails.
    if (rtl::UpperCase(text).find("$COMPARISON") != std::string::npos) {
      line("    Result:=False;");
      for (const std::string &comparison : ComparisonLines(element, "Item1", "Item2"))
        line(comparison);
      line("    Result:=True;");
      continue;
    }
    // Until a pass changes nothing: the first placeholder found, in the
    // order above, has its first occurrence replaced.
    for (int pass = 0; pass < 64; ++pass) {
      // Taken afresh in each pass because the last replacement moved the text. Positions found
      // here are applied to the original line, which relies on upper-casing leaving the length
      // unchanged. The limit of 64 passes keeps a value that contains a placeholder from looping
      // without end.
      const std::string upper = rtl::UpperCase(text);
      bool replaced = false;
      for (const auto &[placeholder, value] : values) {
        const size_t at = upper.find(placeholder);
        if (at == std::string::npos)
          continue;
        text.replace(at, std::string_view(placeholder).size(), value);
        replaced = true;
        break;
      }
      if (!replaced)
        break;
    }
    line(text);
  }
  return Save(fileName, false);
}

} // namespace bravel::compiler::codegen
