// Class queries by ancestor name: constructors, persistence, script
// wrappers, list classes, web-method classes and data providers.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// Builds small programmes of class declarations and checks what a class answers about itself from
// the names of its ancestors, the attributes it carries and the kind of unit it stands in. Class
// hangs a declaration with an optional ancestor reference into a unit's block, and ItemUnit
// supplies units of a chosen kind. The ancestor queries walk resolved references, so a test builds
// a parent first and hands it on to the child. The web-service queries also read the unit, which
// is why the same ancestor name gives different answers in different units.
class ClassQueries : public ProgrammeFixture {
protected:
  // The name in parent and the target in parentClass are separate on purpose: a name without a
  // class leaves an unresolved reference, as for TLoose and TUnbound.
  TClassDeclaration *Class(TUnit *unit, const char *name, const char *parent, TCodeEntity *parentClass = nullptr,
                           std::initializer_list<const char *> attributes = {}) {
    auto *type = new TClassDeclaration(unit->GetBlock());
    type->SetName(name);
    // A root class gets no ancestor entry at all, not an empty reference.
    if (parent)
      type->GetAncestors()->Add(Name(type, parent, TReference::TokenIdentifier, parentClass));
    for (const char *attribute : attributes)
      type->GetAttributes()->Add(attribute);
    unit->GetBlock()->GetTypes()->Add(type);
    return type;
  }
  TUnit *ItemUnit(const char *name, TUnitItemKind kind) {
    auto *unit = new TUnit(FProgramme, kind, "", false, TUnitLanguage::Pascal, name);
    FProgramme->GetUnits()->Add(unit, unit->GetNameSymbol());
    return unit;
  }
};

TEST_F(ClassQueries, AncestorNames) {
  auto *persistent = Class(FMain, "TPersistent", nullptr);
  auto *component = Class(FMain, "TComponent", "TPersistent", persistent);
  auto *button = Class(FMain, "TButton", "TComponent", component);
  auto *serializable = Class(FMain, "TSerializable", nullptr);
  auto *record = Class(FMain, "TOrder", "TSerializable", serializable);
  auto *wrapper = Class(FMain, "TJObject", nullptr);
  auto *element = Class(FMain, "TElement", "TJObject", wrapper);
  auto *loose = Class(FMain, "TLoose", "TMissing");

  // Found two steps up, from TButton over TComponent to TPersistent, and in another letter case.
  EXPECT_TRUE(button->InheritsFromName("tpersistent"));
  EXPECT_FALSE(persistent->InheritsFromName("TPersistent")) << "the class itself is no ancestor";
  EXPECT_TRUE(persistent->IsOrDescendsFrom("TPersistent"));
  EXPECT_FALSE(button->IsNonPersistent());
  // The chain of TOrder ends at TSerializable without meeting TPersistent, while that of TButton
  // reaches it.
  EXPECT_TRUE(record->IsNonPersistent());
  EXPECT_TRUE(record->IsSerializable());
  // The two tests treat their root differently: TSerializable is not serializable itself, whereas
  // TJObject does count as a script wrapper.
  EXPECT_FALSE(serializable->IsSerializable());
  EXPECT_TRUE(element->IsJObject());
  EXPECT_TRUE(wrapper->IsJObject());
  EXPECT_FALSE(loose->InheritsFromName("TMissing")) << "unresolved ancestors do not count";

  auto *create = new TFunctionHeader(button);
  create->SetName("Create");
  auto *free = new TFunctionHeader(button);
  free->SetName("Free");
  free->SetFunctionKind(TFunctionKind::Procedure);
  create->SetFunctionKind(TFunctionKind::Constructor);
  for (TFunctionHeader *header : {create, free})
    button->GetMethods()->Add(header);
  EXPECT_EQ(button->FindConstructor("create"), create);
  EXPECT_EQ(button->FindConstructor("Free"), nullptr) << "a method of another kind is passed over";
  EXPECT_EQ(button->FindConstructor("Destroy"), nullptr);
  EXPECT_TRUE(create->IsMethod());

  // The list class is tied to its list type both ways, as its parent and through SetListClass;
  // TButton has neither tie.
  auto *list = new TDynaListTypeDeclaration(FMain->GetBlock());
  auto *listClass = new TClassDeclaration(list);
  list->SetListClass(listClass);
  EXPECT_TRUE(listClass->IsListClass());
  EXPECT_FALSE(button->IsListClass());
}

TEST_F(ClassQueries, WebServices) {
  TUnit *table = ItemUnit("Customers", TUnitItemKind::Table);
  TUnit *query = ItemUnit("Orders", TUnitItemKind::Query);
  TUnit *methods = ItemUnit("Service", TUnitItemKind::WebMethod);
  auto *webMethod = Class(methods, "WebMethod", nullptr);
  // The flags stand in the order in which the loop below checks them.
  struct Case {
    TClassDeclaration *Class;
    bool WebMethod, Provider, Readable, Writable, Abstract, Published;
  } cases[] = {
      // A parent reference of that name makes a web-method class even unresolved.
      {Class(methods, "TUnbound", "WebMethod", nullptr, {"WSPublished=True"}), true, false, false, false, false, true},
      {Class(methods, "TBound", "WebMethod", webMethod), true, false, false, false, false, false},
      {Class(methods, "THidden", "WebMethod", webMethod, {"WSPublished=true", "WSAbstract=TRUE"}), true, false, false,
       false, true, false},
      {Class(table, "TTableData", "TableProvider"), false, true, true, true, false, true},
      {Class(table, "TReadOnly", "TableProvider", nullptr, {"WSWrite=False"}), false, true, true, false, false, true},
      {Class(table, "TClosed", "TableProvider", nullptr, {"WSRead=FALSE", "WSWrite=false"}), false, true, false,
       false, false, false},
      {Class(table, "TWrongKind", "QueryProvider"), false, false, false, false, false, false},
      {Class(query, "TQueryData", "QueryProvider", nullptr, {"WSAbstract=true"}), false, true, true, true, true, true},
      {Class(FMain, "TModuleData", "TableProvider"), false, false, false, false, false, false},
      {Class(methods, "TRoot", nullptr), false, false, false, false, false, false},
  };
  // Publishing follows two rules here. A web-method class needs WSPublished=true and must not be
  // abstract, so THidden fails although it carries the attribute. A provider is published while it
  // can be read or written: TReadOnly still is, TClosed is not, and TQueryData stays published
  // although abstract.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Class->GetName());
    EXPECT_EQ(c.Class->IsWebMethod(), c.WebMethod);
    EXPECT_EQ(c.Class->IsDataProvider(), c.Provider);
    EXPECT_EQ(c.Class->IsProviderReadable(), c.Readable);
    EXPECT_EQ(c.Class->IsProviderWritable(), c.Writable);
    EXPECT_EQ(c.Class->IsWSAbstract(), c.Abstract);
    EXPECT_EQ(c.Class->IsWSPublished(), c.Published);
  }
  // A class two steps below WebMethod is a web-method class by its ancestor.
  auto *middle = Class(methods, "TMiddle", "WebMethod", webMethod);
  // TLeaf names only TMiddle as its parent, so the answer has to come from the resolved chain and
  // not from its own reference.
  EXPECT_TRUE(Class(methods, "TLeaf", "TMiddle", middle)->IsWebMethod());
}

} // namespace
} // namespace bravel::compiler::model::test
