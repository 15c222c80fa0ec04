// The styles dialog ("Styles"): the current theme's named styles per control
// class, renamed and removed there. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QListWidget;

namespace bravel::themes {
class TDesignTheme;
}

namespace bravel::themes::gui {

class TStylesForm : public QDialog {
public:
  // classes: the control classes the style editor may list, in registry
  // order; only those the theme holds styles for are shown. saved runs
  // after a rename or a removal (the caller keeps the theme).
  TStylesForm(TDesignTheme &theme, std::vector<std::string> classes, std::function<void()> saved,
              QWidget *parent = nullptr);

  // Fills both lists, the requested class and style selected.
  void Fill(const std::string &className, const std::string &styleName);
  std::string SelectedClass() const;
  // The list of control classes (the caller may draw its entries).
  QListWidget *ClassList() const { return FControls; }
  std::string SelectedStyle() const;
  std::vector<std::string> StyleNames() const;
  // The selected style, asked first when ask is set.
  void RemoveSelected(bool ask);
  // The selected style renamed to a name asked for in "Rename Style".
  void RenameSelected();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FillStyles(const std::string &styleName);

  TDesignTheme &FTheme;
  std::vector<std::string> FClasses;
  std::function<void()> FSaved;
  QListWidget *FControls = nullptr;
  QListWidget *FStyles = nullptr;
};

// A class's style renamed to a name asked for in "Rename Style" (a name
// the class already has is refused with an error); saved runs after the
// rename. False when nothing was renamed.
bool RenameStyleAsked(TDesignTheme &theme, const std::string &className, const std::string &styleName,
                      const std::function<void()> &saved, QWidget *parent = nullptr, std::string *newName = nullptr);

// The dialog run modally over the theme; prepare (when given) sees the
// dialog before it is filled.
void ShowStylesDialog(TDesignTheme &theme, const std::vector<std::string> &classes, const std::string &className,
                      const std::string &styleName, std::function<void()> saved, QWidget *parent = nullptr,
                      const std::function<void(TStylesForm &)> &prepare = {});

} // namespace bravel::themes::gui
