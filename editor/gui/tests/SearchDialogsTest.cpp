#include "editor/gui/Memo.h"
#include "editor/gui/SearchDialogs.h"

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bravel::editor;
using namespace bravel::editor::gui;

TEST(TSrchDialog, ShowsTheSettingsAndStoresThemOnOk) {
  TEditorSearchSettings settings;
  settings.TextToFind = "old";
  settings.Direction = 1;
  settings.Scope = 2;
  settings.Origin = 1;
  settings.CaseSensitive = true;
  TSrchDialog dialog(nullptr, settings);
  EXPECT_EQ(dialog.windowTitle(), "Find Text");
  EXPECT_EQ(dialog.SearText->currentText(), "old");
  EXPECT_TRUE(dialog.dirBackward->isChecked());
  EXPECT_EQ(dialog.ScopeGroup->ItemIndex(), 2);
  EXPECT_EQ(dialog.OriginGroup->ItemIndex(), 1);
  EXPECT_TRUE(dialog.CaseSens->isChecked());

  // An empty text refuses OK and stores nothing.
  dialog.SearText->setEditText("");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(settings.TextToFind, "old");

  dialog.SearText->setEditText("new");
  dialog.WholeWord->setChecked(true);
  dialog.dirForward->setChecked(true);
  dialog.ScopeGroup->SetItemIndex(1);
  dialog.OriginGroup->SetItemIndex(0);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings.TextToFind, "new");
  EXPECT_TRUE(settings.WholeWordsOnly);
  EXPECT_EQ(settings.Direction, 0);
  EXPECT_EQ(settings.Scope, 1);
  EXPECT_EQ(settings.Origin, 0);
  EXPECT_EQ(NamedFindHistory(FindHistoryName).Items().front(), "new");
}

TEST(TSrchDialog, CancelLeavesTheSettingsUntouched) {
  TEditorSearchSettings settings;
  settings.TextToFind = "keep";
  const TEditorSearchSettings before = settings;
  TSrchDialog dialog(nullptr, settings);
  dialog.SearText->setEditText("other");
  dialog.RegExpr->setChecked(true);
  dialog.reject();
  EXPECT_EQ(settings, before);
}

TEST(TReplDialog, GlobalMeansTheWholeTextAndReplaceAllClosesWithAll) {
  TEditorSearchSettings settings;
  settings.Scope = 2;
  TReplDialog dialog(nullptr, settings);
  EXPECT_EQ(dialog.windowTitle(), "Replace Text");
  EXPECT_EQ(dialog.ScopeGroup->ItemIndex(), 0);
  dialog.SearText->setEditText("a");
  dialog.ReplText->setEditText("b");
  dialog.ReplaceAllClicked();
  EXPECT_EQ(dialog.result(), ModalResultAll);
  EXPECT_TRUE(settings.ReplaceAll);
  EXPECT_EQ(settings.Scope, 0);
  EXPECT_EQ(settings.ReplaceText, "b");

  TReplDialog again(nullptr, settings);
  again.ScopeGroup->SetItemIndex(1);
  again.accept();
  EXPECT_FALSE(settings.ReplaceAll);
  EXPECT_EQ(settings.Scope, 1);
}

TEST(TSrchDialog, HistoriesLiveInTheConfigurationFile) {
  auto readConfig = [] {
    return bravel::foundation::OpenXMLIniFile(bravel::foundation::ConfigFileName(), "Configuration", true);
  };
  // A history nobody used yet in this process is read from its section.
  {
    auto config = bravel::foundation::OpenXMLIniFile(bravel::foundation::ConfigFileName(), "Configuration", false);
    config->WriteString("General", "Left", "10");
    config->WriteString("StoredHistory", "Item0", "newest");
    config->WriteString("StoredHistory", "Item1", "older");
  }
  EXPECT_EQ(NamedFindHistory("StoredHistory").Items(), (std::vector<std::string>{"newest", "older"}));

  // OK in the find dialog saves its history under "BravelFindHisoty", the
  // replace dialog its two under the combos' names; other settings stay.
  TEditorSearchSettings settings;
  TSrchDialog find(nullptr, settings);
  find.SearText->setEditText("first");
  find.accept();
  TSrchDialog second(nullptr, settings);
  EXPECT_EQ(second.SearText->count(), int(NamedFindHistory(FindHistoryName).Items().size()));
  EXPECT_EQ(second.SearText->itemText(0), "first");
  second.SearText->setEditText("it's \"quoted\"");
  second.accept();
  TReplDialog replace(nullptr, settings);
  replace.SearText->setEditText("what");
  replace.ReplText->setEditText("with");
  replace.accept();

  auto config = readConfig();
  EXPECT_EQ(config->ReadString(FindHistoryName, "Item0", ""), "it's \"quoted\"");
  EXPECT_EQ(config->ReadString(FindHistoryName, "Item1", ""), "first");
  EXPECT_EQ(config->ReadString("SearText", "Item0", ""), "what");
  EXPECT_EQ(config->ReadString("ReplText", "Item0", ""), "with");
  EXPECT_EQ(config->ReadString("General", "Left", ""), "10");
  EXPECT_EQ(config->ReadString("StoredHistory", "Item1", ""), "older");
}

TEST(TFrmGotoLineDlg, StoresWholeNumbersOnly) {
  TEditorSearchSettings settings;
  settings.GotoLineNumber = 7;
  TFrmGotoLineDlg dialog(nullptr, settings);
  EXPECT_EQ(dialog.windowTitle(), "Go to line Number");
  EXPECT_EQ(dialog.PropEdit->text(), "7");
  dialog.PropEdit->setText("x1");
  try {
    dialog.StoreNumber();
    FAIL() << "no error";
  } catch (const bravel::rtl::EConvertError &e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
  EXPECT_EQ(settings.GotoLineNumber, 7);
  dialog.PropEdit->setText("12");
  dialog.StoreNumber();
  EXPECT_EQ(settings.GotoLineNumber, 12);
}

TEST(TBRMemo, GotoLineNumberClampsToTheText) {
  TBRMemoSource source;
  source.SetText("a\nb\nc");
  TBRMemo memo;
  memo.SetSource(&source);
  struct {
    int64_t Number;
    int Line;
  } cases[] = {{2, 1}, {0, 0}, {-5, 0}, {99, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Number);
    memo.GotoLineNumber(c.Number);
    int line, column;
    memo.getCursorPosition(&line, &column);
    EXPECT_EQ(line, c.Line);
  }
}
