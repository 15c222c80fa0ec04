// The "Color Scheme" document: the current colour scheme's slots with their
// state colours as swatches, a click on one changing its colour, and the
// scheme's colours saved into its file or read again. One at a time; main
// thread.
#pragma once

#include <string>

#include "shell/DocumentTabs.h"

class QPushButton;

namespace bravel::themes::gui {
class TColorSchemeView;
}

namespace bravel::shell {

// Form "ColorSchemeForm".
class TColorSchemeForm : public TDocumentForm {
public:
  explicit TColorSchemeForm(QWidget *parent);
  ~TColorSchemeForm() override;
  std::string GetDisplayName() override { return "Color Scheme"; }
  int ImageIndex() override { return 43; }
  std::string GetRibbonContext() override;
  std::string ViewActionID() override { return "ACT_ColorSchemeEditor"; }

  themes::gui::TColorSchemeView *View() const { return FView; }
  void SaveButtonClick();
  void LoadButtonClick();

private:
  themes::gui::TColorSchemeView *FView = nullptr;
  QPushButton *FSave = nullptr, *FLoad = nullptr;
};

// The document, made on first use (owned by the main window) and embedded
// in the document tabs; nullptr without a current colour scheme.
TColorSchemeForm *ColorSchemeDocument();
bool IsColorSchemeDocumentOpen();
// ACT_ColorSchemeEditor: opens the document's tab, or closes it when open.
void ToggleColorSchemeDocument();

} // namespace bravel::shell
