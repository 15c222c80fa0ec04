// The control registry: run-time and old names, emitters, and the
// form-description node's attributes and setup line.
#include "controls/WebControlFactory.h"

#include "controls/SubReport.h"
#include "controls/TextControls.h"
#include "controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Emitter with one setup line of its own, entered for Button in the registry below. A plain
// TDFMObject writes no setup lines, so a line in the output shows that this class was picked.
class TTestButtonObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override {
    // The two arguments differ in form: GetAttributeText returns the stored text with its quotes,
    // while GetControlID returns the bare ID, so the quotes are put back here. A stored 'Ok' comes
    // back as Ok and is written as 'Ok' again.
    lines.push_back(SetupLine(indentation, {GetAttributeText("Default"), "'" + GetControlID() + "'"}));
  }
};
constexpr TDFMObjectClass TestButtonObject = DFMObjectClass<TTestButtonObject>("TTestButtonObject");

// The control units' own classes, entered in a factory of the test's own.
// The class registry is left alone: a stand-in registered under a run-time
// name would hide the real class from every later test of the process.
struct TRegistry {
  // The classes must be registered before the lookups, because the pointers found here are
  // dereferenced when the controls are entered.
  TRegistry() {
    test::RegisterTestControls();
    RegisterTextControlClasses();
    RegisterSubReportClasses();
    auto &registry = component::TClassRegistry::Instance();
    Button = registry.FindClass("Button");
    Label = registry.FindClass("TextLabel");
    SubReport = registry.FindClass("SubReport");
    Factory.RegisterControl(*Button, &TestButtonObject, true, false, dkForms);
    // A null emitter is a valid entry: CreateEmitter answers it with a plain TDFMObject node.
    Factory.RegisterControl(*Label, nullptr, true, false, dkForms | dkReports);
    Factory.RegisterControl(*SubReport, nullptr, true, false, dkReports);
  }
  TWebControlFactory Factory;
  const component::TClassInfo *Button, *Label, *SubReport;
};

TEST(TWebControlFactory, ResolvesRunTimeAndOldNames) {
  TRegistry r;
  struct Row {
    const char *name;
    const component::TClassInfo *entryClass;
    // The name as it reads after the lookup, which takes it by reference and may change it.
    const char *rewritten;
  } rows[] = {
      {"TWebLabel", r.Label, "TextLabel"},    {"Hyperlink", r.Label, "TextLabel"},
      {"TWebHyperlink", r.Label, "TextLabel"}, {"TWebButton", r.Button, "Button"},
      {"button", r.Button, "button"},          {"TextLabel", r.Label, "TextLabel"},
      {"TFlashUploader", nullptr, "FlashUploader"}, {"TWebEdit", nullptr, "TextEdit"},
      {"Nothing", nullptr, "Nothing"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row, since the lookup writes to it. An old name is rewritten even when
    // no entry exists, as TWebEdit becomes TextEdit with a null result, while "button" matches
    // regardless of case and keeps its spelling.
    std::string name = row.name;
    const TWebControlInfo *entry = r.Factory.FindControlClass(name);
    EXPECT_EQ(entry ? entry->ControlClass : nullptr, row.entryClass);
    EXPECT_EQ(name, row.rewritten);
  }
  const component::TClassInfo *found = nullptr;
  r.Factory.FindComponentClass("Hyperlink", found);
  EXPECT_EQ(found, r.Label);
  r.Factory.FindComponentClass("Unknown", found);
  EXPECT_EQ(found, r.Label) << "an unknown name leaves the reader's class alone";
}

TEST(TWebControlFactory, KeepsEntriesInRegistrationOrderUntilUnregistered) {
  TRegistry r;
  std::vector<const TWebControlInfo *> entries;
  r.Factory.GetControls(entries);
  // Fatal on a wrong count, because the entries are indexed next.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1]->ControlClass, r.Label);
  EXPECT_EQ(entries[1]->DocumentKinds, dkForms | dkReports);
  EXPECT_EQ(r.Factory.FindByClass(*r.SubReport), entries[2]);
  r.Factory.UnregisterControl(*r.Label);
  r.Factory.UnregisterControl(*r.Label); // a class without an entry is left alone
  // The old name still translates to TextLabel, but with that entry gone the lookup has nothing to
  // return.
  std::string name = "TWebLabel";
  EXPECT_EQ(r.Factory.FindControlClass(name), nullptr);
  EXPECT_EQ(r.Factory.FindByClass(*r.Label), nullptr);
}

TEST(TWebControlFactory, CreatesTheEntrysEmitterOrAPlainNode) {
  TRegistry r;
  std::string name = "SubReport";
  std::unique_ptr<TDFMObject> plain = r.Factory.CreateEmitter(name);
  ASSERT_TRUE(plain);
  // typeid on the dereferenced pointer compares the dynamic type, so a derived emitter would fail
  // here where a dynamic_cast would pass.
  EXPECT_EQ(typeid(*plain), typeid(TDFMObject));
  name = "Unknown";
  EXPECT_EQ(r.Factory.CreateEmitter(name), nullptr);

  name = "TWebButton";
  std::unique_ptr<TDFMObject> node = r.Factory.CreateEmitter(name);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->ClassName(), "Button");
  // The space in the name shows that the setup line puts the component name in double quotes.
  node->SetName("Order Button");
  node->SetAttribute("Default", "True");
  node->SetAttribute("ControlID", "'Ok''s'");
  node->SetAttribute("controlid", "'Ok'"); // replaces, names ignore case
  std::vector<std::string> lines;
  node->WriteSetupCode(lines, "  ");
  EXPECT_EQ(lines, std::vector<std::string>{"  \"Order Button\".SetupButtonAttrs(True,'Ok');"});
}

TEST(TDFMObject, ReadsQuotedAndStringsAttributes) {
  TDFMObject node;
  node.SetAttribute("Caption", "'It''s'");
  node.SetAttribute("Plain", "bsSingle");
  // Quoted and bare items are mixed on purpose. Each is first reduced to its value, the values are
  // joined with backticks, and quotes inside them are doubled, so Gre'en ends as Gre''en.
  node.SetStringsAttribute("ITEMS.WIDESTRINGS", {"'Red'", "'Blue'", "Gre'en"});
  EXPECT_EQ(node.GetAttributeValue("caption"), "It's");
  EXPECT_EQ(node.GetAttributeText("Caption"), "'It''s'");
  EXPECT_EQ(node.GetAttributeValue("Plain"), "bsSingle");
  EXPECT_EQ(node.GetAttributeValue("Missing"), "");
  EXPECT_EQ(node.GetStringsAttributeText("Items.WideStrings"), "Red`Blue`Gre''en");
  EXPECT_EQ(node.GetStringsAttributeText("Missing"), "");
  std::vector<std::string> lines;
  node.WriteSetupCode(lines, "");
  EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace bravel::controls
