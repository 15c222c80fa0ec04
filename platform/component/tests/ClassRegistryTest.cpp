// Tests of the reflection registry: classes, properties, methods and
// classes declared at run time.
#include "platform/component/ClassRegistry.h"

#include "platform/component/ComponentReader.h"
#include "platform/component/tests/TestWidgets.h"

#include <gtest/gtest.h>

#include "platform/rtl/FormatSettings.h"

#include <memory>

namespace bravel::component::testing {
namespace {

// Exercises the one registry shared by the whole process: lookup by name, a property published
// again by a descendant, a class declared at run time, and property values as text. Each test
// first calls RegisterTestWidgets, so none depends on another having run. What a test adds stays
// registered after it, which is why properties are added only after a check that they are not
// there yet. Values go in and out through the Get and Set of a property, as the streams and the
// text conversion use them.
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
  // Both the property name and the value name are matched ignoring case. The result is the
  // position among the registered names alNone, alTop, alClient, hence 2.
  EXPECT_EQ(widget.FindProperty("ALIGN")->Enum->ValueOf("alclient"), 2);
  EXPECT_EQ(widget.FindProperty("Nope"), nullptr);

  TWidget instance(nullptr);
  EXPECT_EQ(instance.ClassInfo(), &widget);
  widget.FindProperty("Caption")->Set(instance, std::string("Hello"));
  EXPECT_EQ(std::get<std::string>(widget.FindProperty("caption")->Get(instance)), "Hello");
  const TMethodInfo *method = widget.FindMethod("widgetclick");
  ASSERT_NE(method, nullptr);
  // The registered method sets Left to -1, so the check below shows that the call reached this
  // very instance.
  method->Call(instance, nullptr);
  EXPECT_EQ(instance.Left(), -1);
}

// A descendant that publishes Left again, doubled on the way in and out.
class TDoubledWidget : public TWidget {
public:
  using TWidget::TWidget;
  int DoubledLeft() const { return Left() * 2; }
  // Integer division: 10 is stored as 5 and reads back as 10, but 7 is stored as 3 and reads back
  // as 6.
  void SetDoubledLeft(int v) { SetLeft(v / 2); }
};

TEST(TClassRegistry, APropertyPublishedAgainKeepsItsPlaceWithTheNewAccessors) {
  const TClassInfo &widget = RegisterTestWidgets();
  TClassRegistry &registry = TClassRegistry::Instance();
  TClassInfo &doubled = registry.Register<TDoubledWidget>(
      "TDoubledWidget", &widget, [](TComponent *owner) { return new TDoubledWidget(owner); });
  // Looking up "left" would find the inherited property too, so only comparing the addresses tells
  // whether the descendant has its own yet.
  if (doubled.Properties().front() == widget.FindProperty("Left")) // not published again yet
    AddProperty(doubled, "left", TPropertyKind::pkInteger, &TDoubledWidget::DoubledLeft,
                &TDoubledWidget::SetDoubledLeft);
  const std::vector<const TPropertyInfo *> all = doubled.Properties();
  // An equal count means the new property took the place of the inherited one; had it been
  // appended, there would be one more and the front would still be the widget's.
  EXPECT_EQ(all.size(), widget.Properties().size());
  EXPECT_EQ(all.front(), doubled.FindProperty("LEFT"));
  EXPECT_NE(all.front(), widget.FindProperty("Left"));

  TDoubledWidget instance(nullptr);
  // An integer property takes its value as int64_t even though the setter takes int. Reading it
  // with std::get of another type would throw.
  all.front()->Set(instance, int64_t(10));
  EXPECT_EQ(instance.Left(), 5);
  EXPECT_EQ(std::get<int64_t>(all.front()->Get(instance)), 10);
}

TEST(TClassRegistry, ClassDeclaredAtRunTimeStreamsItsOwnProperties) {
  const TClassInfo &widget = RegisterTestWidgets();
  TClassRegistry &registry = TClassRegistry::Instance();
  TClassInfo &declared = registry.Declare("TScriptedWidget", widget);
  // Extra stands for both properties: they are added together, so finding one means both are
  // there.
  if (!declared.FindProperty("Extra")) {
    declared.AddStoredValueProperty("Extra", TPropertyKind::pkString);
    declared.AddStoredValueProperty("Count", TPropertyKind::pkInteger);
  }
  EXPECT_TRUE(declared.RuntimeDeclared());
  EXPECT_EQ(registry.FindClass("TScriptedWidget"), &declared);

  std::unique_ptr<TComponent> form(new TWidget(nullptr));
  std::unique_ptr<TPersistent> made(declared.Create(form.get()));
  // The form was passed as owner and frees the component, so the unique_ptr lets go of it here.
  auto *scripted = dynamic_cast<TComponent *>(made.release());
  ASSERT_NE(scripted, nullptr);
  scripted->SetName("Scripted1");
  // The object is built by C++ code of an ancestor, so its C++ type cannot tell the declared
  // class; ClassInfo has to.
  EXPECT_EQ(scripted->ClassInfo(), &declared);
  declared.FindProperty("Extra")->Set(*scripted, std::string("more"));
  declared.FindProperty("Count")->Set(*scripted, int64_t(3));
  declared.FindProperty("Left")->Set(*scripted, int64_t(7));

  rtl::TMemoryStream stream;
  WriteComponent(stream, *form);
  // Writing leaves the position at the end, so reading must start from a rewound stream.
  stream.SetPosition(0);
  TWidget copy(nullptr);
  ReadComponent(stream, copy);
  TComponent *read = copy.FindComponent("Scripted1");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ClassInfo(), &declared);
  EXPECT_EQ(std::get<std::string>(declared.FindProperty("Extra")->Get(*read)), "more");
  EXPECT_EQ(std::get<int64_t>(declared.FindProperty("Count")->Get(*read)), 3);
  // Left is inherited and lands in the widget's own field, while Extra and Count have no C++
  // member behind them. The test covers both ways through one stream.
  EXPECT_EQ(static_cast<TWidget *>(read)->Left(), 7);
}

// A string list as the class library publishes it: its lines as "Text".
class TTestStrings : public TPersistent {
public:
  const std::string &Text() const { return FText; }
  void SetText(const std::string &text) { FText = text; }

private:
  std::string FText;
};

TEST(GetPropertyAsText, EachKindAsItsText) {
  const TClassInfo &widgetClass = RegisterTestWidgets();
  TClassRegistry &registry = TClassRegistry::Instance();
  // The class may already be registered in this process, in which case that one is used as it is.
  const TClassInfo *strings = registry.FindClass("TStrings");
  if (!strings) {
    TClassInfo &made = registry.Register<TTestStrings>("TStrings", registry.FindClass("TPersistent"), nullptr);
    AddProperty(made, "Text", TPropertyKind::pkString, &TTestStrings::Text, &TTestStrings::SetText);
    strings = &made;
  }
  TTestStrings lines;
  lines.SetText("one\r\ntwo\r\n");
  TPropertyInfo linesProperty;
  linesProperty.Name = "Lines";
  linesProperty.Kind = TPropertyKind::pkClass;
  linesProperty.Class = strings;
  // This property belongs to no registered class and ignores the instance it is given: it yields
  // the local list, so the widget passed later only fills the parameter.
  linesProperty.Get = [&lines](const TPersistent &) { return TValue(static_cast<TPersistent *>(&lines)); };

  TWidget owner(nullptr);
  TWidget widget(&owner);
  widget.SetLeft(-12);
  widget.SetBig(9000000000);
  widget.SetRatio(2.5L);
  // Currency is held in ten-thousandths: -15000 is -1.5, expected below as "-1,5".
  widget.SetPrice(-15000);
  widget.SetCaption("It's");
  widget.SetAlign(TAlign::alClient);
  // Bits 0 and 3 are set, which name akLeft and akBottom in the expected text.
  widget.SetAnchors(0b1001);
  widget.SetVisible(false);
  widget.Font()->SetName("Arial");
  widget.Font()->SetSize(10);
  widget.Font()->SetStyle(0b11);
  widget.SetBuddy(&owner);
  widget.SetOnClick("WidgetClick");

  // A decimal comma shows that the caller's settings are used for floats and currency: 2.5 must
  // come out as "2,5".
  rtl::TFormatSettings comma;
  comma.DecimalSeparator = ',';
  const struct {
    const char *Property;
    bool WithType;
    const char *Text;
  } cases[] = {
      {"Left", false, "-12"},
      {"Left", true, "-12:Integer"},
      {"Big", true, "9000000000:Int64"},
      {"Ratio", false, "2,5"},
      {"Ratio", true, "2,5:Extended"},
      {"Price", false, "-1,5"},
      {"Scale", true, "0:Single"},
      {"Wide", true, ""}, // an empty text gets no type
      {"Caption", true, "It's:String"},
      {"Visible", true, "False:Boolean"},
      {"Align", true, "alClient:TAlign"},
      {"Anchors", false, "akLeft,akBottom"},
      {"Font", false, "Arial;10;fsBold,fsItalic"},
      {"Font", true, "Arial;10;fsBold,fsItalic:TFont"},
      {"Rows", false, ""},
      {"Buddy", false, ""},
      {"OnClick", false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Property << " " << c.WithType);
    const TPropertyInfo *property = widgetClass.FindProperty(c.Property);
    ASSERT_NE(property, nullptr);
    // Starting from a filled string proves that the text is replaced even where the result is
    // empty, as for Rows, Buddy and OnClick.
    std::string text = "stale";
    GetPropertyAsText(widget, *property, c.WithType, text, comma);
    EXPECT_EQ(text, c.Text);
  }
  std::string text;
  // A string list gives its whole text with the line breaks kept, unlike the font, whose parts are
  // joined by semicolons.
  GetPropertyAsText(widget, linesProperty, false, text, rtl::TFormatSettings::Invariant());
  EXPECT_EQ(text, "one\r\ntwo\r\n");
  widget.Font()->SetStyle(0);
  GetPropertyAsText(widget, *widgetClass.FindProperty("Font"), false, text, rtl::TFormatSettings::Invariant());
  // An empty style set keeps its separator, so the text still has three parts.
  EXPECT_EQ(text, "Arial;10;");
}

} // namespace
} // namespace bravel::component::testing
