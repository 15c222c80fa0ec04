// The unit check's project-data part: the checks the environment answers,
// in their order, and the event handlers a designed form names.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/tests/ValidatorFixture.h"
#include "compiler/model/ContainerEntities.h"

#include <gmock/gmock.h>

#include <map>
#include <stdexcept>

namespace bravel::compiler::binder::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A designed object: its class, attributes and children.
class TFakeFormObject : public TFormObject {
public:
  TFakeFormObject(std::string className, std::map<std::string, std::string> attributes)
      : ClassName(std::move(className)), Attributes(std::move(attributes)) {}
  // Finding nothing by name leaves GetChildCount and GetChild as the way from the form to its
  // button, so the handler tests depend on the children being walked.
  const TFormObject *FindObject(std::string_view) const override { return nullptr; }
  std::string GetClassName() const override { return ClassName; }
  // An attribute that is not set answers false and leaves the caller's value as it was, so the
  // answer and not the value tells whether it is there.
  bool GetAttribute(std::string_view name, std::string &value) const override {
    auto found = Attributes.find(std::string(name));
    if (found == Attributes.end())
      return false;
    value = found->second;
    return true;
  }
  int32_t GetChildCount() const override { return int32_t(Children.size()); }
  // The index is not checked and must lie from 0 to GetChildCount() - 1. The child stays owned by
  // this object.
  const TFormObject *GetChild(int32_t index) const override { return Children[size_t(index)].get(); }
  // The names are filled in even when the answer is false, so a caller that ignores the answer
  // would take the list for a registration.
  bool GetServerEventNames(std::vector<std::string> &names) const override {
    names = ServerEvents;
    return Registers;
  }

  std::string ClassName;
  std::map<std::string, std::string> Attributes;
  std::vector<std::unique_ptr<TFakeFormObject>> Children;
  std::vector<std::string> ServerEvents;
  bool Registers = false;
};

// Answers fixed messages and records the order it was asked in.
class TFakeChecks : public TProjectDataChecks {
public:
  std::string ValidateDatasource(model::TUnit *) override {
    Asked.push_back("datasource");
    return Datasource;
  }
  // Each entry of the list is expected as an error of its own: two entries give two errors, next
  // to each other.
  std::vector<std::string> ValidateSubDocuments(model::TUnit *) override {
    Asked.push_back("subdocuments");
    return SubDocuments;
  }
  std::string ValidateRelationshipFields(model::TUnit *) override {
    Asked.push_back("relationships");
    return Relationships;
  }
  std::string Datasource, Relationships;
  std::vector<std::string> SubDocuments;
  std::vector<std::string> Asked;
};

constexpr const char *FormUnit = R"(unit Orders;
interface
type
  TOrders = class(TObject)
    procedure SaveClick;
    procedure PageBeforePrint;
  end;
implementation
procedure TOrders.SaveClick; begin end;
procedure TOrders.PageBeforePrint; begin end;
end.
)";

class ValidatorProjectDataTest : public ValidatorFixture {
protected:
  // The registered checks are locals of a test body and are gone by now, so the service must not
  // stay registered for the next test. Reset() calls this override too: checks registered before a
  // Reset() have to be registered again after it.
  void TearDown() override {
    foundation::UnregisterService<compiler::binder::TProjectDataChecks>();
    ValidatorFixture::TearDown();
  }

  // A form whose root names the class and a button whose events name the
  // handlers.
  std::unique_ptr<TFakeFormObject> Form(const std::map<std::string, std::string> &buttonEvents) {
    auto form = std::make_unique<TFakeFormObject>("TOrders", std::map<std::string, std::string>{});
    std::map<std::string, std::string> attributes = buttonEvents;
    std::string assigned;
    for (const auto &[event, handler] : buttonEvents)
      assigned += (assigned.empty() ? "" : ",") + event;
    // AssignedEvents lists the event names, quoted and parted by commas, in the map's sorted
    // order: OnClick and OnBeforePrint give "OnBeforePrint,OnClick" with the quotes in the value.
    // Each event is also an attribute of its own that holds the handler's name.
    attributes["AssignedEvents"] = "\"" + assigned + "\"";
    form->Children.push_back(std::make_unique<TFakeFormObject>("TWebButton", attributes));
    return form;
  }

  // Validates the form unit with the form attached before validation.
  void ValidateForm(TFormObject *form, bool browser) {
    // The fixture's Validate() walks the unit straight after binding and leaves no moment to
    // attach a form, so its steps are repeated here with the form put in between.
    TProgramme *programme = browser ? FBrowser : FServer;
    AddSource("Orders", FormUnit);
    loaders::TProgrammeLoader loader(programme, nullptr);
    loader.ParseUnit(programme->CreateUnit("System"));
    TUnit *unit = programme->CreateUnit("Orders");
    loader.ParseUnit(unit);
    Bind(programme);
    // What binding reported is dropped, so the errors left for the tests are those of the walk.
    FSink.Errors.clear();
    // The unit gets a plain pointer while the test keeps the form in its unique_ptr, so the form
    // must live until the walk is over. It may be null, as in the test of the raising check.
    unit->SetFormObject(form);
    unit->ForEach(ValidateEntity);
  }
};

// Each check has something to report, so the order of the messages shows the order of the work:
// the handlers are examined after the subdocuments and before the relationships. The form is
// validated as browser code because OnClick is examined there.
TEST_F(ValidatorProjectDataTest, ChecksRunInOrderAndReportAtTheUnitWithoutLocation) {
  TFakeChecks checks;
  checks.Datasource = "DataSource not found: Customers";
  checks.SubDocuments = {"SubForm not found: Lines", "SubForm not found: Notes"};
  checks.Relationships = "Relationship field Region: Related table is not found";
  foundation::RegisterService<compiler::binder::TProjectDataChecks>(&checks);
  std::unique_ptr<TFakeFormObject> form = Form({{"OnClick", "MissingClick"}});
  ValidateForm(form.get(), true);
  EXPECT_THAT(checks.Asked, ElementsAre("datasource", "subdocuments", "relationships"));
  std::vector<std::string> messages;
  for (const auto &error : FSink.Errors) {
    messages.push_back(error->Message());
    EXPECT_EQ(error->GetDiagnosticKind(), TDiagnosticKind::ValidatorError);
  }
  EXPECT_THAT(messages, ElementsAre("DataSource not found: Customers", "SubForm not found: Lines",
                                    "SubForm not found: Notes", "Referenced Method : \"MissingClick\" does not exist.",
                                    "Relationship field Region: Related table is not found"));
  // Index 3 is left out because it is the handler's error, the one that has a place in the source.
  for (size_t at : {size_t(0), size_t(1), size_t(2), size_t(4)}) {
    EXPECT_EQ(FSink.Errors[at]->Location().Line, 0);
    EXPECT_EQ(FSink.Errors[at]->Location().Column, 0);
  }
  // The handler's error stands at the form's class.
  EXPECT_EQ(FSink.Errors[3]->Location().Line + 1, 4);
}

// Each row runs once per side and must give exactly the messages listed for that side, so an empty
// list demands silence. A missing OnBeforePrint handler counts on the server, a missing OnClick
// handler in the browser.
TEST_F(ValidatorProjectDataTest, HandlersAreExaminedOnTheirOwnSideOnly) {
  struct TCase {
    const char *Name;
    std::map<std::string, std::string> Events;
    bool Registers;
    std::vector<std::string> Server, Browser;
  };
  const std::string missingPrint = "Referenced Method : \"ReportBeforePrint\" does not exist.";
  const std::string missingClick = "Referenced Method : \"CancelClick\" does not exist.";
  const TCase cases[] = {
      {"present handlers", {{"OnClick", "SaveClick"}, {"OnBeforePrint", "PageBeforePrint"}}, false, {}, {}},
      {"server handler", {{"OnBeforePrint", "ReportBeforePrint"}}, false, {missingPrint}, {}},
      {"browser handler", {{"OnClick", "CancelClick"}}, false, {}, {missingClick}},
      {"empty handler", {{"OnClick", ""}}, false, {}, {}},
      // A class that registers its own server events: the fixed names do
      // not count for it.
      {"registered server events", {{"OnBeforePrint", "ReportBeforePrint"}}, true, {}, {missingPrint}},
  };
  for (const TCase &test : cases)
    for (bool browser : {false, true}) {
      SCOPED_TRACE(std::string(test.Name) + (browser ? " in the browser" : " on the server"));
      Reset();
      std::unique_ptr<TFakeFormObject> form = Form(test.Events);
      form->Children.front()->Registers = test.Registers;
      // The list is set for each row but counts just where Registers is true. In the last row
      // OnBeforePrint is not among the registered names, so its missing handler moves from the
      // server's errors to the browser's.
      form->Children.front()->ServerEvents = {"OnRender"};
      ValidateForm(form.get(), browser);
      std::vector<std::string> messages;
      for (const auto &error : FSink.Errors)
        messages.push_back(error->Message());
      EXPECT_EQ(messages, browser ? test.Browser : test.Server);
    }
}

// A check that raises is reported at the entity; the walk goes on.
TEST_F(ValidatorProjectDataTest, RaisingCheckBecomesAnUnknownValidationError) {
  struct TRaising : TFakeChecks {
    std::string ValidateDatasource(model::TUnit *unit) override {
      // The base is called first so that the question is recorded before the exception leaves.
      TFakeChecks::ValidateDatasource(unit);
      throw std::runtime_error("no project");
    }
  } checks;
  foundation::RegisterService<compiler::binder::TProjectDataChecks>(&checks);
  ValidateForm(nullptr, false);
  ASSERT_EQ(FSink.Errors.size(), 1u);
  EXPECT_EQ(FSink.Errors.front()->Message(), "Unknown Validation Error :");
  EXPECT_EQ(FSink.Errors.front()->GetDiagnosticKind(), TDiagnosticKind::ValidatorError);
  // The exception ends the unit's checks: subdocuments and relationships are not asked after it.
  EXPECT_THAT(checks.Asked, ElementsAre("datasource"));
}

TEST_F(ValidatorProjectDataTest, UnitOutsideAProgrammeIsNotChecked) {
  TFakeChecks checks;
  checks.Datasource = "DataSource not found: Customers";
  foundation::RegisterService<compiler::binder::TProjectDataChecks>(&checks);
  // The null owner leaves the unit without a programme. The datasource message is set so that a
  // check which did run would show up as an error as well as in Asked.
  TUnit *unit = new TUnit(nullptr, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Loose");
  ValidateEntity(unit);
  EXPECT_THAT(checks.Asked, IsEmpty());
  EXPECT_THAT(FSink.Errors, IsEmpty());
}

} // namespace
} // namespace bravel::compiler::binder::test
