// The "Themes" page: the themes manager of themes/gui in the options dialog.
#include "shell/options/OptionPages.h"

#include "themes/gui/ThemesManager.h"

#include <QVBoxLayout>

namespace bravel::shell::options {

namespace {

// The manager acts at once (delete, rename, export, import): OK and Cancel
// have nothing left to do.
class TThemesManagerPage final : public TTabForm {
public:
  explicit TThemesManagerPage(QWidget *parent) : TTabForm(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FManager = new themes::gui::TThemesManagerForm(this);
    layout->addWidget(FManager);
  }
  void LoadPageState() override { FManager->SetState_Controls(); }

private:
  themes::gui::TThemesManagerForm *FManager;
};

} // namespace

const TPageClass &ThemesManagerForm() {
  static const TPageClass page{"TThemesManagerForm", "Themes", "Themes", 69,
                               [](QWidget *owner) -> TTabForm * { return new TThemesManagerPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
