// The sub-form: the check that refuses a form containing itself (directly
// and through other forms), a stored design opened without the check, and
// the setup line.
#include "controls/SubForm.h"

#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/Hooks.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Tests the sub-form against a small made-up project in which Customer is the document being
// edited. TSubFormProject installs an error hook and the sub-form services and takes them out
// again when destroyed, so each case starts fresh. Messages land in the list kept here, which is
// static so that the hook, a lambda without captures, can reach it. One test sets forms through
// the check, one loads a design the check would refuse, and the last writes setup lines from
// emitters without any project.
std::vector<std::string> &Reported() {
  static std::vector<std::string> messages;
  return messages;
}

// A project where Orders embeds Lines and Lines embeds Customer.
struct TSubFormProject : test::TDesign {
  // The list outlives each project, so it is cleared here. The previous hook has to be saved
  // before it is replaced, or the destructor would have nothing to restore.
  TSubFormProject() {
    RegisterSubFormClasses();
    Reported().clear();
    FPreviousReport = foundation::hooks::ReportError;
    foundation::hooks::ReportError = [](const std::string &message) { Reported().push_back(message); };
    TSubFormServices services;
    services.DocumentName = [](const component::TComponent &) { return std::string("Customer"); };
    // Answers for the whole chain at once: Orders reaches Customer through Lines, yet gets a plain
    // yes. For the form Customer itself the answer is no, so that case must be refused by
    // comparing the form with the document's name.
    services.FormUsesSubForm = [](const std::string &form, const std::string &document) {
      return (form == "Orders" || form == "Lines") && document == "Customer";
    };
    SetSubFormServices(services);
  }
  ~TSubFormProject() {
    foundation::hooks::ReportError = FPreviousReport;
    SetSubFormServices({});
  }
  foundation::hooks::TReportError FPreviousReport;
};

TEST(SubForm, RefusesAFormThatContainsItsOwnDocument) {
  struct TCase {
    const char *Form;
    const char *Kept; // the Form value afterwards
    bool Refused;
  };
  const TCase cases[] = {{"Invoices", "Invoices", false},
                         {"Customer", "Start", true},
                         {"Lines", "Start", true},
                         {"Orders", "Start", true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Form);
    TSubFormProject project;
    SubForm sub(project.Root.get());
    // AssignForm stores the value without the check and SetForm runs it, so Start is what a
    // refused change has to leave in place.
    sub.AssignForm("Start");
    sub.SetForm(c.Form);
    EXPECT_EQ(sub.Form(), c.Kept);
    if (c.Refused) {
      ASSERT_EQ(Reported().size(), 1u);
      // Names the edited document and not the form that was refused, so the text is the same for
      // all three refused cases.
      EXPECT_EQ(Reported()[0], "Form \"Customer\" recursively uses itself");
    } else {
      EXPECT_TRUE(Reported().empty());
    }
  }
}

TEST(SubForm, StoredDesignOpensWithoutTheCheck) {
  TSubFormProject project;
  auto *sub = new SubForm(project.Root.get());
  sub->SetName("SubForm1");
  sub->SetParentControl(project.Root.get());
  // SetForm would refuse Orders here, as the test above shows. Loading must take the stored value
  // without reporting anything.
  sub->AssignForm("Orders");
  const std::unique_ptr<TBRWinContainer> copy = test::Load(test::Save(*project.Root));
  auto *read = dynamic_cast<TWebSubForm *>(copy->FindComponent("SubForm1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Form(), "Orders");
  EXPECT_EQ(read->FormBufferLimit(), 20);
  EXPECT_TRUE(Reported().empty());
}

TEST(SubForm, WritesItsSetupLine) {
  RegisterSubFormClasses();
  struct TCase {
    std::vector<std::pair<std::string, std::string>> Attributes;
    const char *Expected;
  };
  // The arguments are Form, CanGrow, CanShrink and FormBufferLimit, with '', Yes, True and 20
  // standing in for absent ones. Form is passed on as source text, so its quotes and the doubled
  // quote survive. For CanShrink, false gives False, while no gives True just like a missing
  // attribute.
  const TCase cases[] = {
      {{{"Form", "'Orders'"}}, "SubForm1.SetupSubFormAttrs('Orders',Yes,True,20);"},
      {{{"Form", "'Bob''s'"}, {"CanGrow", "Scroll"}, {"CanShrink", "false"}, {"FormBufferLimit", "5"}},
       "SubForm1.SetupSubFormAttrs('Bob''s',Scroll,False,5);"},
      {{{"CanShrink", "no"}}, "SubForm1.SetupSubFormAttrs('',Yes,True,20);"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    std::string className = "SubForm";
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    ASSERT_NE(node, nullptr);
    node->SetName("SubForm1");
    for (const auto &[name, text] : c.Attributes)
      node->SetAttribute(name, text);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Expected);
  }
}

} // namespace
} // namespace bravel::controls
