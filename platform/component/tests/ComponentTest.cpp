// Tests of TComponent: ownership, finding owned components, published fields,
// weak references.
#include "platform/component/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::component {
namespace {

class TCounted : public TComponent {
public:
  TCounted(TComponent *owner, const std::string &name, std::vector<std::string> &freed)
      : TComponent(owner), FFreed(freed) {
    SetName(name);
  }
  ~TCounted() override { FFreed.push_back(Name()); }

private:
  std::vector<std::string> &FFreed;
};

TEST(TComponent, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<std::string> freed;
  {
    TCounted form(nullptr, "Form1", freed);
    new TCounted(&form, "Button1", freed);
    auto *panel = new TCounted(&form, "Panel1", freed);
    new TCounted(panel, "Label1", freed);
    auto *gone = new TCounted(&form, "Gone", freed);
    delete gone; // leaves its owner's list, so it is not freed twice
    EXPECT_EQ(form.ComponentCount(), 2);
  }
  // Each destructor records before its owned components go.
  EXPECT_EQ(freed, (std::vector<std::string>{"Gone", "Form1", "Panel1", "Label1", "Button1"}));
}

TEST(TComponent, FindsDirectlyOwnedNamesIgnoringCase) {
  TComponent form;
  auto *button = new TComponent(&form);
  button->SetName("Button1");
  auto *panel = new TComponent(&form);
  panel->SetName("Panel1");
  (new TComponent(panel))->SetName("Label1");
  new TComponent(&form); // unnamed
  struct TCase {
    const char *Name;
    TComponent *Found;
  };
  const TCase cases[] = {{"Button1", button}, {"BUTTON1", button}, {"panel1", panel},
                         {"Label1", nullptr}, {"", nullptr},       {"Button", nullptr}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(form.FindComponent(c.Name), c.Found);
  }
}

TEST(TComponent, PublishedFieldsAreFoundByNameIgnoringCase) {
  TComponent form;
  TComponent *okButton = nullptr;
  form.RegisterField("OkButton", &okButton);
  EXPECT_EQ(form.FieldAddress("OkButton"), &okButton);
  EXPECT_EQ(form.FieldAddress("okbutton"), &okButton);
  EXPECT_EQ(form.FieldAddress("Cancel"), nullptr);
  EXPECT_EQ(form.FieldAddress(""), nullptr);
}

// A reference outlives its component, whether the component is freed by
// itself or by its owner, and a new component at the same address is
// not the freed one.
TEST(TComponentRef, ReadsNullOnceTheComponentIsFreed) {
  std::vector<std::string> freed;
  auto *form = new TCounted(nullptr, "Form1", freed);
  auto *button = new TCounted(form, "Button1", freed);
  auto *label = new TCounted(form, "Label1", freed);
  const TComponentRef<TCounted> toForm(form), toButton(button), toLabel(label), again(label), empty;
  EXPECT_EQ(toButton.Get(), button);
  EXPECT_FALSE(toButton.Freed());
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_FALSE(empty.Freed());

  delete button;
  EXPECT_EQ(toButton.Get(), nullptr);
  EXPECT_TRUE(toButton.Freed());
  EXPECT_EQ(toButton.Address(), button);
  EXPECT_EQ(toLabel.Get(), label);

  // The same size, so the allocator may well hand out the freed address.
  auto *successor = new TCounted(form, "Button2", freed);
  const TComponentRef<TCounted> toSuccessor(successor);
  EXPECT_EQ(toButton.Get(), nullptr);
  EXPECT_EQ(toSuccessor.Get(), successor);

  delete form;
  for (const TComponentRef<TCounted> *ref : {&toForm, &toLabel, &again, &toSuccessor}) {
    EXPECT_TRUE(ref->Freed());
    EXPECT_EQ(ref->Get(), nullptr);
  }
}

} // namespace
} // namespace bravel::component
