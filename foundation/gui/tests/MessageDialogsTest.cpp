// Message boxes and input forms through the scripted-answer hook, and the
// window-tree locks.
#include "foundation/gui/MessageDialogs.h"

#include "foundation/gui/Messages.h"

#include "foundation/ServiceRegistry.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

// Worker threads append here and the tests read it after join(), which orders the accesses, so no
// lock is needed. It outlives each test, hence the clearing in SetUp.
std::vector<std::string> GOffThreadTexts;
struct TRecordedOffThread : TOffThreadMessages {
  void ShowOffThread(const std::string &text) override { GOffThreadTexts.push_back(text); }
};

class MessageDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    GOffThreadTexts.clear();
    // Answers every dialog in place of a user: the request is copied into FRequests and FAnswer is
    // returned. A test therefore sets FAnswer before it asks and looks at FRequests afterwards.
    SetDialogScript([this](TDialogRequest &request) {
      FRequests.push_back(request);
      return FAnswer;
    });
  }
  void TearDown() override {
    // The script holds this fixture's address, so it has to go before the fixture is destroyed.
    SetDialogScript(nullptr);
  }

  std::vector<TDialogRequest> FRequests;
  int FAnswer = mrOk;
};

TEST_F(MessageDialogsTest, FixedFormsAskWithTheirTypeAndButtons) {
  // Result is an int so that yes/no forms and forms that return the button share one table.
  // ConfirmYesNo turns mrNo into 0, while ConfirmYesNoCancel hands mrCancel through unchanged.
  const struct {
    const char *Name;
    std::function<int()> Ask;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    int Answer;
    int Result;
  } cases[] = {
      {"ConfirmYesNo", [] { return int(ConfirmYesNo("q")); }, mtConfirmation, mbYes | mbNo, mrYes, 1},
      {"ConfirmYesNoRefused", [] { return int(ConfirmYesNo("q")); }, mtConfirmation, mbYes | mbNo, mrNo, 0},
      {"ConfirmOKCancel", [] { return int(ConfirmOKCancel("q")); }, mtConfirmation, mbOK | mbCancel, mrOk, 1},
      {"ConfirmYesNoCancel", [] { return ConfirmYesNoCancel("q"); }, mtConfirmation, mbYes | mbNo | mbCancel,
       mrCancel, mrCancel},
      {"ShowError", [] { return ShowError("q"); }, mtError, mbOK, mrOk, mrOk},
      {"ShowWarning", [] { return ShowWarning("q"); }, mtWarning, mbOK, mrOk, mrOk},
      {"ShowInformation", [] { return ShowInformation("q"); }, mtInformation, mbOK, mrOk, mrOk},
      {"InformationMessage", [] { return InformationMessage("q"); }, mtInformation, mbOK, mrOk, mrOk},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row must find exactly its own request, so those of the row before are dropped first.
    FRequests.clear();
    FAnswer = c.Answer;
    EXPECT_EQ(c.Ask(), c.Result);
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Type, c.Type);
    EXPECT_EQ(FRequests[0].Buttons, c.Buttons);
    EXPECT_EQ(FRequests[0].Text, "q");
  }
}

TEST_F(MessageDialogsTest, SaveChangesNamesTheItemInQuotes) {
  FAnswer = mrNo;
  EXPECT_EQ(ConfirmSaveChanges("Form1"), mrNo);
  ASSERT_EQ(FRequests.size(), 1u);
  EXPECT_EQ(FRequests[0].Text, "Save changes to \"Form1\"?");
  EXPECT_EQ(FRequests[0].Buttons, mbYes | mbNo | mbCancel);
}

TEST_F(MessageDialogsTest, AWorkerGetsARefusalAtOnceAndTheTextGoesToTheHook) {
  TRecordedOffThread recorded;
  // The optional lets the registration end in mid-test through reset(). The recorder is declared
  // first because the registration refers to it.
  std::optional<TScopedService<TOffThreadMessages>> registered(std::in_place, recorded);
  // Both starting values differ from the expected answers, so a call that never returned its
  // refusal would show.
  int result = -1;
  bool confirmed = true;
  std::thread worker([&] {
    result = ShowMessageDialog("Disk full", mtError, mbOK);
    confirmed = ConfirmYesNo("Delete?");
  });
  worker.join();
  EXPECT_EQ(result, mrNone);
  EXPECT_FALSE(confirmed);
  // The fixture's script would have recorded a request, so an empty list proves that neither call
  // reached the dialog path.
  EXPECT_TRUE(FRequests.empty());
  EXPECT_EQ(GOffThreadTexts, (std::vector<std::string>{"Disk full", "Delete?"}));
  // Without a hook the refusal still comes back.
  registered.reset();
  std::thread quiet([&] { result = ConfirmYesNoCancel("x"); });
  quiet.join();
  EXPECT_EQ(result, mrNone);
}

TEST_F(MessageDialogsTest, InputTextBoxAnswersTheEditedTextOrEmptyOnCancel) {
  SetDialogScript([](TDialogRequest &request) {
    // Stands for the user typing: the text is changed in the form itself before OK is returned.
    request.Form->SetText("Edited");
    return mrOk;
  });
  EXPECT_EQ(InputTextBox("Name", "New name:", "Default"), "Edited");
  SetDialogScript([](TDialogRequest &) { return mrCancel; });
  EXPECT_EQ(InputTextBox("Name", "New name:", "Default"), "");
  // InputTextBox gives "" for a cancel, which looks the same as an emptied field. InputQueryBox
  // tells the two apart by its result and leaves the caller's text alone.
  std::string text = "kept";
  EXPECT_FALSE(InputQueryBox("Name", "New name:", text));
  EXPECT_EQ(text, "kept");
}

// userData points to the caller's int, which counts the calls. Two characters are refused and
// three are accepted.
bool AcceptOnlyLongNames(void *userData, const std::string &text) {
  ++*static_cast<int *>(userData);
  return text.size() >= 3;
}

TEST_F(MessageDialogsTest, ARefusingCallbackKeepsTheFormOpenAndCancelDoesNotAsk) {
  int asked = 0;
  std::vector<std::string> attempts = {"ab", "abc"};
  size_t next = 0;
  // The script runs once per attempt: "ab" is refused and the form asks again, then "abc" passes.
  // That makes two callback calls and uses up both entries of attempts.
  SetDialogScript([&](TDialogRequest &request) {
    EXPECT_EQ(request.Kind, TDialogRequest::TKind::InputForm);
    // Only the first round still holds the caller's text, offered fully selected; after that the
    // script has replaced it.
    if (next == 0) {
      EXPECT_EQ(request.Form->Edit()->selectedText().toStdString(), "x");
    }
    request.Form->SetText(attempts[next++]);
    return mrOk;
  });
  std::string text = "x";
  EXPECT_TRUE(InputQueryEx("Rename", "Name:", text, &asked, AcceptOnlyLongNames));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(asked, 2);

  asked = 0;
  SetDialogScript([](TDialogRequest &request) {
    // "a" is too short for the callback, but a cancel must not consult it, so the counter stays at
    // 0 and text keeps "abc".
    request.Form->SetText("a");
    return mrCancel;
  });
  EXPECT_FALSE(InputQueryEx("Rename", "Name:", text, &asked, AcceptOnlyLongNames));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(text, "abc");
}

TEST(WindowSubtree, UnlockKeepsEarlierDisabledControlsAndSkipsListsAndButtons) {
  QWidget form;
  auto *layout = new QVBoxLayout(&form);
  auto *edit = new QLineEdit;
  auto *disabledEdit = new QLineEdit;
  auto *panel = new QWidget;
  auto *nested = new QLineEdit(panel);
  auto *tree = new QTreeView;
  auto *button = new QPushButton("Go");
  // Adding a widget to the layout makes it a child of the form, which then owns and deletes it.
  // The nested edit sits one level deeper, under the panel, so the lock has to walk the whole
  // tree.
  for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(disabledEdit), panel,
                     static_cast<QWidget *>(tree), static_cast<QWidget *>(button)})
    layout->addWidget(w);
  disabledEdit->setEnabled(false);
  form.show();

  LockWindowSubtree(&form);
  EXPECT_FALSE(form.isEnabled());
  // isEnabled() is false for every child of a disabled form. This attribute is set only on widgets
  // that were disabled themselves, so it shows which ones the lock touched.
  EXPECT_TRUE(nested->testAttribute(Qt::WA_ForceDisabled));
  // Never disabled by the lock itself.
  EXPECT_FALSE(tree->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_FALSE(button->testAttribute(Qt::WA_ForceDisabled));

  // Made and disabled while the lock holds, as a view that opens then
  // does with the settings its field does not have.
  auto *madeDisabled = new QLineEdit(panel);
  // This sets the widget's own disabled mark after the lock has made its pass. The unlock must not
  // mistake it for one of the lock's marks and enable the widget.
  madeDisabled->setEnabled(false);
  auto *madeEnabled = new QLineEdit(panel);

  UnlockWindowSubtree(&form);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(nested->isEnabled());
  EXPECT_TRUE(tree->isEnabled());
  EXPECT_FALSE(disabledEdit->isEnabled());
  EXPECT_FALSE(madeDisabled->isEnabled());
  EXPECT_TRUE(madeEnabled->isEnabled());
}

} // namespace
} // namespace bravel::foundation::gui
