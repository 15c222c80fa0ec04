// Tests of the reflection registry: classes, properties, methods and
// classes declared at run time.
#include "platform/component/ClassRegistry.h"

#include "platform/component/ComponentReader.h"
#include "platform/component/tests/TestWidgets.h"

#include <gtest/gtest.h>

#include <memory>

namespace bravel::component::testing {
namespace {

TEST(TClassRegistry, FindsClassesPropertiesAndMethodsByName) {
  const TClassInfo &widget = RegisterTestWidgets();
  TClassRegistry &registry = TClassRegistry::Instance();
  EXPECT_EQ(registry.FindClass("twidget"), &widget);
  EXPECT_EQ(registry.FindClass("TNope"), nullptr);
  EXPECT_TRUE(widget.InheritsFrom(*registry.FindClass("TComponent")));
  EXPECT_FALSE(registry.FindClass("TFont")->InheritsFrom(widget));

  const std::vector<const TPropertyInfo *> properties = widget.Properties();
  ASSERT_FALSE(properties.empty());
  EXPECT_EQ(properties.front()->Name, "Left");
  EXPECT_EQ(widget.FindProperty("ALIGN")->Enum->ValueOf("alclient"), 2);
  EXPECT_EQ(widget.FindProperty("Nope"), nullptr);

  TWidget instance(nullptr);
  EXPECT_EQ(instance.ClassInfo(), &widget);
  widget.FindProperty("Caption")->Set(instance, std::string("Hello"));
  EXPECT_EQ(std::get<std::string>(widget.FindProperty("caption")->Get(instance)), "Hello");
  const TMethodInfo *method = widget.FindMethod("widgetclick");
  ASSERT_NE(method, nullptr);
  method->Call(instance, nullptr);
  EXPECT_EQ(instance.Left(), -1);
}

TEST(TClassRegistry, ClassDeclaredAtRunTimeStreamsItsOwnProperties) {
  const TClassInfo &widget = RegisterTestWidgets();
  TClassRegistry &registry = TClassRegistry::Instance();
  TClassInfo &declared = registry.Declare("TScriptedWidget", widget);
  if (!declared.FindProperty("Extra")) {
    declared.AddStoredValueProperty("Extra", TPropertyKind::pkString);
    declared.AddStoredValueProperty("Count", TPropertyKind::pkInteger);
  }
  EXPECT_TRUE(declared.RuntimeDeclared());
  EXPECT_EQ(registry.FindClass("TScriptedWidget"), &declared);

  std::unique_ptr<TComponent> form(new TWidget(nullptr));
  std::unique_ptr<TPersistent> made(declared.Create(form.get()));
  auto *scripted = dynamic_cast<TComponent *>(made.release());
  ASSERT_NE(scripted, nullptr);
  scripted->SetName("Scripted1");
  EXPECT_EQ(scripted->ClassInfo(), &declared);
  declared.FindProperty("Extra")->Set(*scripted, std::string("more"));
  declared.FindProperty("Count")->Set(*scripted, int64_t(3));
  declared.FindProperty("Left")->Set(*scripted, int64_t(7));

  rtl::TMemoryStream stream;
  WriteComponent(stream, *form);
  stream.SetPosition(0);
  TWidget copy(nullptr);
  ReadComponent(stream, copy);
  TComponent *read = copy.FindComponent("Scripted1");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ClassInfo(), &declared);
  EXPECT_EQ(std::get<std::string>(declared.FindProperty("Extra")->Get(*read)), "more");
  EXPECT_EQ(std::get<int64_t>(declared.FindProperty("Count")->Get(*read)), 3);
  EXPECT_EQ(static_cast<TWidget *>(read)->Left(), 7);
}

} // namespace
} // namespace bravel::component::testing
