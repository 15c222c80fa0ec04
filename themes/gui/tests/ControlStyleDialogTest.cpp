// "Create Control Style": the offered names, the package prefix put in
// front and demanded on OK, and OK disabled while the name is empty.
#include "themes/gui/ControlStyleDialog.h"

#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "platform/component/ClassRegistry.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace bravel::themes::gui {
namespace {

// Stands in for a themed control on a page. Its style class name carries a container part and a
// number, so the dialog has to reduce "Panel:Button-7" to "Button" to find matching styles.
class TButtonControl : public TThemedControl {
public:
  // "TControlEffectItem" must be in the class registry before a control is built; both tests call
  // RegisterThemeClasses first.
  TButtonControl() : FStyles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem")) {}
  std::string StyleClassName() const override { return "Panel:Button-7"; }
  std::vector<std::string> ClassNames() const override { return {"Button", "WebControl"}; }
  TControlStyles &Styles() override { return FStyles; }

private:
  TControlStyles FStyles;
};

TEST(ControlStyleDialog, NamesPrefixAndEmptyText) {
  RegisterThemeClasses();
  // The class is what follows the last colon, cut at the hyphen.
  EXPECT_EQ(StyleClassOf("Panel:Tab:Button-7"), "Button");
  EXPECT_EQ(StyleClassOf("Edit"), "Edit");
  TButtonControl control;
  {
    // With neither a name nor a prefix given, the dialog proposes "Default".
    TControlStyleDlg dialog(nullptr, control, "", "");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Create Control Style");
    EXPECT_EQ(dialog.StyleName(), "Default");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.ThemeStylesComboBox()->setEditText("");
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.ThemeStylesComboBox()->setEditText("Big");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
  }
  TControlStyleDlg dialog(nullptr, control, "Header", "Acme");
  EXPECT_EQ(dialog.StyleName(), "AcmeHeader");
  std::vector<std::string> errors;
  dialog.ShowError = [&](const std::string &text) { errors.push_back(text); };
  dialog.ThemeStylesComboBox()->setEditText("Header");
  dialog.accept();
  EXPECT_EQ(errors, std::vector<std::string>{"All names in this package must start with \"Acme\""});
  // A refused accept() leaves the result at 0, so the same dialog can be corrected and accepted
  // again below.
  EXPECT_EQ(dialog.result(), 0);
  // The prefix check ignores case, so "acmeHeader" passes for "Acme".
  dialog.ThemeStylesComboBox()->setEditText("acmeHeader");
  dialog.accept();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  // A name that already begins with the prefix keeps it once.
  TControlStyleDlg again(nullptr, control, "ACMEBig", "Acme");
  // Case is ignored here too and the typed spelling stays: the result is not "AcmeACMEBig".
  EXPECT_EQ(again.StyleName(), "ACMEBig");
}

TEST(ControlStyleDialog, OffersTheStylesOfTheControlsClass) {
  RegisterThemeClasses();
  auto theme = std::make_unique<TDesignTheme>("", true);
  theme->SetThemeName("Offers");
  for (const char *style : {"Big", "Small"})
    theme->Styles().FindStyle("Button", style, true, "");
  // A style of another class, which must not turn up among the offers for a button.
  theme->Styles().FindStyle("Edit", "Wide", true, "");
  // The manager takes over the theme below, so this plain pointer is kept for selecting and
  // removing it.
  TDesignTheme *current = theme.get();
  ThemeManager().AddTheme(std::move(theme));
  ThemeManager().SetProjectTheme(current);
  TButtonControl control;
  TControlStyleDlg dialog(nullptr, control, "Big", "");
  std::vector<std::string> offered;
  for (int i = 0; i < dialog.ThemeStylesComboBox()->count(); ++i)
    offered.push_back(dialog.ThemeStylesComboBox()->itemText(i).toStdString());
  EXPECT_EQ(offered, (std::vector<std::string>{"Big", "Small"}));
  EXPECT_EQ(dialog.StyleName(), "Big");
  // The manager outlasts this test. The project theme is cleared before the theme is removed, so
  // that it does not go on naming a removed theme.
  ThemeManager().SetProjectTheme(nullptr);
  ThemeManager().RemoveTheme(current);
}

} // namespace
} // namespace bravel::themes::gui
