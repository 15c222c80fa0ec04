// The web method designer's window: the method's host and name over the
// parameter grid (dbdesign/WebParameterGrid.h), whose every parameter
// change reaches the method's source through the code designer; and the
// modal "Parameters" dialog that edits a copy of a parameter list.
#pragma once

#include <memory>

#include <QDialog>
#include <QWidget>

#include "dbdesign/WebParameterGrid.h"
#include "shell/RibbonActions.h"

class QLineEdit;

namespace bravel::designers {
class TWebMethodDesignerFrame;
}
namespace bravel::project {
class TItemEditorFrame;
}

namespace bravel::dbdesign::gui {

class TDesignGridView;

// The frame outlives the window; a reload of the frame fills it again.
class TWebMethodDesignerView : public QWidget, public TWebActionParameterGridHost, public shell::TParameterGridCommands {
public:
  TWebMethodDesignerView(designers::TWebMethodDesignerFrame &frame, QWidget *parent);
  ~TWebMethodDesignerView() override;

  // "Add Parameter": a row below the current one, named Param1, Param2 ...,
  // its name cell current. "Remove Parameter" on the current row.
  void AddParameter() override;
  void RemoveParameter() override;
  bool CanRemoveParameter() override;
  // Loads the grid from the frame's parameters.
  void Fill();
  // Commits an open cell; false when the grid refused its text.
  bool EndEdit();

  TWebActionParameterGrid &Grid() { return *FGrid; }

  // The grid's host.
  void ShowError(const std::string &text) override;
  void ShowInformation(const std::string &text) override;
  bool ConfirmYesNo(const std::string &text) override;
  void SetFrameModified() override;
  void AddParameterField(const std::string &name, const std::string &type) override;
  void RemoveParameterField(const std::string &name, const std::string &type) override;
  void ChangeParameterField(const std::string &oldName, const std::string &oldType, const std::string &newType,
                            const std::string &newName) override;

private:
  // The frame's list follows the rows.
  void SyncFrame();

  designers::TWebMethodDesignerFrame &FFrame;
  std::unique_ptr<TWebActionParameterGrid> FGrid;
  TDesignGridView *FView = nullptr;
  QLineEdit *FRemoteHost = nullptr;
  QLineEdit *FWebMethod = nullptr;
};

// The window of a web method's frame; nullptr for any other frame.
QWidget *CreateWebMethodDesignerView(project::TItemEditorFrame &frame, QWidget *parent);

// The modal "Parameters" dialog on a copy of list: on OK the copy replaces
// list and the result is true.
bool ShowParametersDialog(QWidget *owner, foundation::TWebParameterList &list,
                          foundation::TWebParameterKinds editableKinds, uint8_t language, bool newRowsEditable,
                          uint32_t editableColumns);

} // namespace bravel::dbdesign::gui
