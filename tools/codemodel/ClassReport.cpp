// Builds a server and a browser programme with a few small classes and
// prints, for each, what the code model works out: member tables, ancestor
// walks that end on a cycle, default properties, web-method parameter
// orders, default texts, script names of overloads and overrides, and the
// directives of Java methods.
#include "ClassReport.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/SideObjects.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace bravel;
using namespace bravel::compiler::model;

namespace {

// Shorthand for making entities inside one programme. Each helper makes its entity with new, under
// the parent it is given. Unit, Type, Field and Property also put it into the list its owner
// keeps, while Ref leaves that to the caller. The pointers handed back are plain ones, and nothing
// in this report deletes them.
class TBuilder {
public:
  explicit TBuilder(TProgramme *programme) : FProgramme(programme) {}

  TUnit *Unit(const char *name, TUnitItemKind kind = TUnitItemKind::Module,
              TUnitLanguage language = TUnitLanguage::Pascal) {
    auto *unit = new TUnit(FProgramme, kind, "", false, language, name);
    FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
    return unit;
  }
  // T needs a constructor taking a block and two flags. The type gets its name before it enters
  // the block's list, which is the list BuildServer later searches by name.
  template <class T> T *Type(TUnit *unit, const char *name) {
    auto *type = new T(unit->GetBlock(), false, true);
    type->SetName(name);
    unit->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  // Without a declaration the reference carries a name and nothing else. That is how an ancestor
  // is left unresolved, and how the parameter types in Method are written.
  TReference *Ref(TCodeEntity *parent, const std::string &name, TCodeEntity *declaration = nullptr) {
    auto *reference = new TReference(parent);
    reference->SetName(name);
    if (declaration)
      reference->SetDeclaration(declaration);
    return reference;
  }
  TClassDeclaration *Class(TUnit *unit, const char *name, TClassDeclaration *parent = nullptr,
                           const char *parentName = nullptr) {
    auto *type = Type<TClassDeclaration>(unit, name);
    // A parent supplies both the name and the declaration, and wins if parentName is given too.
    // parentName alone makes an ancestor entry with no declaration, and with neither the class
    // gets no ancestor here.
    if (parent || parentName)
      type->GetAncestors()->Add(Ref(type, parent ? parent->GetName() : parentName, parent));
    return type;
  }
  // With a null list the header has owner as its parent but stands in no list. BuildBrowser uses
  // this for overloads, which it then attaches to the first header with AddOverload.
  TFunctionHeader *Method(TCodeEntity *owner, TNamedEntityList *list, const char *name, int32_t directives,
                          std::initializer_list<const char *> parameters) {
    auto *header = new TFunctionHeader(owner);
    header->SetName(name);
    header->SetDirectives(directives);
    for (const char *typeName : parameters) {
      auto *parameter = new TFunctionParameter(header);
      // The count is read before the parameter is added, so the names run P0, P1 and so on.
      parameter->SetName("P" + std::to_string(header->GetParametersField()->GetCount()));
      parameter->SetTypeReference(Ref(parameter, typeName));
      header->GetParametersField()->Add(parameter);
    }
    if (list)
      list->InsertNamed(-1, header);
    return header;
  }
  TFunctionHeader *Method(TClassDeclaration *type, const char *name, int32_t directives = 0,
                          std::initializer_list<const char *> parameters = {}) {
    return Method(type, type->GetMethods(), name, directives, parameters);
  }
  // The attribute is one "name=value" text, such as "WSPublished=True"; null adds none.
  TField *Field(TClassDeclaration *type, const char *name, const char *attribute = nullptr) {
    auto *field = new TField(type);
    field->SetName(name);
    if (attribute)
      field->GetAttributes()->Add(attribute);
    type->GetFields()->Add(field);
    return field;
  }
  TProperty *Property(TClassDeclaration *type, const char *name, bool isDefault = false) {
    auto *property = new TProperty(type);
    property->SetName(name);
    property->SetDefault(isDefault);
    type->GetProperties()->Add(property);
    return property;
  }

private:
  TProgramme *FProgramme;
};

std::string Names(const std::vector<const TClassDeclaration *> &classes) {
  std::string text;
  for (const TClassDeclaration *type : classes)
    text += (text.empty() ? "" : ", ") + type->GetName();
  return text.empty() ? "(none)" : text;
}

// "field" is the fallback for whatever is neither a property nor a method. That is enough here,
// because the classes of the report are given methods, fields and properties only.
std::string KindOf(const TDeclaration *declaration) {
  if (declaration->Is<TProperty>())
    return "property";
  if (declaration->Is<TFunctionHeader>())
    return "method";
  return "field";
}

// A member's parent is the class it was made under, so this shows which class of the ancestor
// chain a lookup was answered from.
std::string OwnerName(const TDeclaration *declaration) {
  const auto *owner = EntityAs<TDeclaration>(declaration->GetParent());
  return owner ? owner->GetName() : std::string("?");
}

// The class's ancestors, then every name the class or an ancestor declares
// with the member the table answers.
void ReportClass(std::ostream &out, const TClassDeclaration *type) {
  std::vector<const TClassDeclaration *> ancestors;
  type->CollectAncestors(ancestors);
  out << "class " << type->GetName() << "\n  ancestors: " << Names(ancestors) << '\n';
  // Finding the class among its own ancestors means that the walk came back to its start, which
  // the link from TCycleA to TCycleB and back makes possible.
  if (std::find(ancestors.begin(), ancestors.end(), type) != ancestors.end())
    out << "  cycle: the walk ends when " << type->GetName() << " comes back\n";
  // The class stands before its ancestors, so its own spelling of a name is the one kept. On a
  // cycle it can occur twice, which does no harm because repeated names are dropped below.
  std::vector<const TClassDeclaration *> chain{type};
  chain.insert(chain.end(), ancestors.begin(), ancestors.end());
  // Upper-case names already seen, so that names differing only in case count as one. For TDerived
  // the methods give Mix, the fields add Count, the properties add Foo and Lines, and TBase then
  // adds only Size and Items: six names from ten declarations.
  std::set<std::string> names;
  std::vector<foundation::TSymbol> symbols;
  for (const TClassDeclaration *at : chain)
    for (const TNamedEntityList *list : {at->GetMethods(), at->GetFields(), at->GetProperties()})
      for (int32_t i = 0; i < EntityListCount(list); ++i)
        if (const auto *member = EntityAs<TDeclaration>(list->GetItem(i));
            member && names.insert(rtl::UpperCase(member->GetName())).second)
          symbols.push_back(member->GetNameSymbol());
  // Sorting by upper-case name keeps the report's order apart from the order of declaration and
  // from the symbols' own values. TDerived's names come out as Count, Foo, Items, Lines, Mix,
  // Size.
  std::sort(symbols.begin(), symbols.end(), [](foundation::TSymbol a, foundation::TSymbol b) {
    return rtl::UpperCase(foundation::SymbolTable()->GetName(a)) < rtl::UpperCase(foundation::SymbolTable()->GetName(b));
  });
  for (foundation::TSymbol symbol : symbols) {
    // The lookup starts again from the class itself, with nothing but the symbol. The loops above
    // only collect names; which declaration wins when several share a name is the model's answer.
    const TDeclaration *member = type->FindMember(symbol);
    out << "  member " << foundation::SymbolTable()->GetName(symbol) << ": ";
    if (member)
      out << KindOf(member) << ' ' << OwnerName(member) << '.' << member->GetName() << '\n';
    else
      out << "(none)\n";
  }
  // TDerived marks Lines as default while its ancestor TBase marks Items, so this line shows which
  // of the two the model prefers.
  const TProperty *property = type->FindDefaultProperty();
  out << "  default property: " << (property ? OwnerName(property) + "." + property->GetName() : "(none)") << '\n';
}

// Adds the units System, Shop, Orders and Animals and prints each section once its entities exist.
// It needs the write transaction that ClassReport opens. System has to come first, because
// references made for Shop take their declarations from it.
void BuildServer(TProgramme *programme, std::ostream &out) {
  TBuilder make(programme);
  programme->ConfigureOptions(false, false, false, false);
  TUnit *system = make.Unit("System");
  programme->SetSystemUnit(system);
  for (const char *name : {"Integer", "String", "Boolean", "Double"})
    make.Type<TPrimitiveType>(system, name);
  // Finds a type of System by name; it is used for Integer, String and Double, which the loop
  // above declares.
  auto systemType = [&](const char *name) {
    return EntityAs<TDeclaration>(system->GetBlock()->GetTypes()->FindByName(name));
  };

  TUnit *shop = make.Unit("Shop");
  auto *object = make.Class(shop, "TObject");
  auto *base = make.Class(shop, "TBase", object);
  make.Method(base, "Foo");
  make.Field(base, "Count");
  make.Method(base, "Size");
  make.Property(base, "Items", true);
  // TDerived repeats two names of TBase: Foo changes from a method to a property, while Count
  // stays a field. Size and Items are left to be found in the ancestor.
  auto *derived = make.Class(shop, "TDerived", base);
  make.Property(derived, "Foo");
  make.Field(derived, "Count");
  // One name as method, field and property of the same class, so the member table has to choose
  // among kinds and not only among classes.
  make.Method(derived, "Mix");
  make.Field(derived, "Mix");
  make.Property(derived, "Mix");
  make.Property(derived, "Lines", true);
  auto *cycleA = make.Class(shop, "TCycleA");
  auto *cycleB = make.Class(shop, "TCycleB", cycleA);
  // The link back is added by hand, because Class takes a parent that already exists and TCycleB
  // did not when TCycleA was made.
  cycleA->GetAncestors()->Add(make.Ref(cycleA, "TCycleB", cycleB));
  make.Field(cycleA, "OnA");
  make.Field(cycleB, "OnB");
  // No unit here declares TNowhere, so this ancestor is a name that leads to no class.
  auto *unresolved = make.Class(shop, "TLoose", nullptr, "TNowhere");
  make.Field(unresolved, "Own");

  out << "== server programme, unit Shop\n";
  // The reports run while the scratch tables are held, and the context's side objects are freed
  // before the tables are released. Keep the three calls in this order around the loop.
  AcquireScratchTables();
  for (const TClassDeclaration *type : {object, base, derived, cycleA, cycleB, unresolved})
    ReportClass(out, type);
  FreeSideObjectsOfCurrentContext();
  ReleaseScratchTables();

  auto *pair = make.Type<TRecordDeclaration>(shop, "TPair");
  auto *section = new TRecordFieldSection(pair);
  pair->SetFieldSection(section);
  for (auto [name, typeName] : {std::pair{"A", "Integer"}, std::pair{"B", "String"}}) {
    auto *field = new TRecordField(section);
    field->SetName(name);
    // Unlike the parameter types made by TBuilder, these references are bound to System's
    // declarations, so the record's default text can be worked out from the types of its fields.
    field->SetTypeReference(make.Ref(field, typeName, systemType(typeName)));
    section->GetFields()->Add(field);
  }
  auto *colour = make.Type<TEnumeratedTypeDeclaration>(shop, "TColour");
  for (const char *value : {"Red", "Green"}) {
    auto *entry = new TEnumeratedTypeValue(colour);
    entry->SetName(value);
    colour->GetValues()->Add(entry);
  }
  auto *colours = make.Type<TSetTypeDeclaration>(shop, "TColours");
  // The set already has a member container when it is made, so only the type reference is filled
  // in, pointing at TColour.
  auto *member = EntityAs<TContainerDeclaration>(colours->GetMember());
  member->SetTypeReference(make.Ref(member, "TColour", colour));
  // A class named TArray with a descendant puts TNumbers next to TBase, a class with an ordinary
  // ancestor, in the default texts below.
  auto *array = make.Class(shop, "TArray");
  auto *numbers = make.Class(shop, "TNumbers", array);
  out << "== default texts (server, script)\n";
  // A scope object: its switches stay in force until BuildServer returns, so they also cover the
  // web-method and Java sections.
  TNamingSwitchesScope names({true, false});
  const std::vector<const TTypeDeclaration *> defaults = {
      pair, colour, colours, numbers, base, EntityAs<TTypeDeclaration>(systemType("Integer")),
      EntityAs<TTypeDeclaration>(systemType("String")), EntityAs<TTypeDeclaration>(systemType("Double"))};
  for (const TTypeDeclaration *type : defaults)
    out << type->GetName() << ": " << type->GetServerDefault(false) << "  " << type->GetScriptDefault() << '\n';

  TUnit *orders = make.Unit("Orders", TUnitItemKind::WebMethod);
  // The fields cover three cases: WSPublished=True, WSPublished=False and no attribute at all.
  // TPlaceOrder and its base both have published fields, so the printed line also shows the order
  // in which the two classes contribute.
  auto *webMethod = make.Class(orders, "WebMethod");
  auto *baseCall = make.Class(orders, "TBaseCall", webMethod);
  make.Field(baseCall, "Token", "WSPublished=True");
  make.Field(baseCall, "Internal", "WSPublished=False");
  auto *placeOrder = make.Class(orders, "TPlaceOrder", baseCall);
  make.Field(placeOrder, "Customer", "WSPublished=True");
  make.Field(placeOrder, "Amount", "WSPublished=True");
  make.Field(placeOrder, "Scratch");
  // WebMethod does exist in this unit, but the reference carries only its name. The line printed
  // for TUnbound shows what the model makes of an ancestor that is not bound.
  auto *unbound = make.Class(orders, "TUnbound", nullptr, "WebMethod");
  make.Field(unbound, "Query", "WSPublished=True");
  out << "== web-method parameters, unit Orders\n";
  for (const TClassDeclaration *type : {placeOrder, baseCall, unbound}) {
    out << type->GetName() << ':';
    for (int32_t i = 0; i < type->GetWebMethodParameterCount(); ++i)
      out << ' ' << type->GetWebMethodParameter(i)->GetName();
    out << '\n';
  }

  TUnit *animals = make.Unit("Animals", TUnitItemKind::Module, TUnitLanguage::Java);
  auto *animal = make.Class(animals, "Animal");
  auto *dog = make.Class(animals, "Dog", animal);
  // The headers are made with no directives, so the words printed below are what GetDirectives
  // answers for a Java unit. Dog.speak repeats the name and parameter of Animal.speak, while
  // Dog.fetch has no counterpart in Animal.
  std::vector<TFunctionHeader *> methods = {make.Method(animal, "speak", 0, {"int"}),
                                            make.Method(dog, "speak", 0, {"int"}), make.Method(dog, "fetch", 0, {})};
  out << "== Java directives, unit Animals\n";
  for (const TFunctionHeader *method : methods) {
    const int32_t word = method->GetDirectives();
    // Override is tested first, so a method with both bits is reported as an override; "static"
    // means that neither bit is set.
    out << OwnerName(method) << '.' << method->GetName() << ": "
        << ((word & fdOverride) ? "override" : (word & fdVirtual) ? "virtual" : "static") << '\n';
  }
}

void BuildBrowser(TProgramme *programme, std::ostream &out) {
  TBuilder make(programme);
  programme->ConfigureOptions(false, true, false, false);
  TUnit *page = make.Unit("Page");
  TBlock *block = page->GetBlock();
  // Only the first Foo goes into the block's function list. The versions with one and two
  // parameters are reached through it as overloads.
  TFunctionHeader *first = make.Method(block, block->GetFunctionDeclarations(), "Foo", 0, {});
  TFunctionHeader *second = make.Method(block, nullptr, "Foo", 0, {"Integer"});
  TFunctionHeader *third = make.Method(block, nullptr, "Foo", 0, {"Integer", "Integer"});
  first->AddOverload(second);
  first->AddOverload(third);
  auto *shape = make.Class(page, "TShape");
  TFunctionHeader *draw = make.Method(shape, "Draw", fdVirtual);
  TFunctionHeader *drawAt = make.Method(shape, nullptr, "Draw", fdVirtual, {"Integer"});
  draw->AddOverload(drawAt);
  auto *circle = make.Class(page, "TCircle", shape);
  // This override takes one Integer, so by its parameters it matches drawAt, the second version of
  // TShape.Draw, and not the first. Its printed name can be compared with both.
  TFunctionHeader *circleDraw = make.Method(circle, "Draw", fdOverride, {"Integer"});

  out << "== browser names, unit Page\n";
  TNamingSwitchesScope names({true, false});
  for (const TFunctionHeader *header : {first, second, third, draw, drawAt, circleDraw}) {
    // The parent of a unit's function is the block and not a class, so Foo is printed without a
    // prefix, while a method reads like "TShape.Draw(1)".
    const auto *owner = EntityAs<TClassDeclaration>(header->GetParent());
    out << (owner ? owner->GetName() + "." : std::string()) << header->GetName() << '('
        << EntityListCount(header->GetParameters()) << "): " << header->GetTargetName(false, false) << '\n';
  }
}

} // namespace

// The symbol table is declared before the map that points to it, so it is destroyed after the map.
// The map is made the open one before any entity is built and is taken back on both ways out.
std::string ClassReport() {
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks("Demo"), &symbols);
  SetOpenSemanticMap(&map);
  std::ostringstream out;
  try {
    if (!map.BeginTransaction(TTransactionKind::Write))
      throw std::runtime_error("no write transaction");
    BuildServer(static_cast<TProgramme *>(map.GetServerProgramme()), out);
    BuildBrowser(static_cast<TProgramme *>(map.GetBrowserProgramme()), out);
    TSemanticMap::EndTransaction();
  } catch (...) {
    // The same clean-up as on success, done before the exception leaves: otherwise the open map
    // would still point at a local that is about to be destroyed.
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    throw;
  }
  SetOpenSemanticMap(nullptr);
  return out.str();
}
