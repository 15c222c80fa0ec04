// The window of a web method's designer frame: its remote host, method name
// and parameters.
#pragma once

#include <QWidget>

class QLineEdit;
class QTableWidget;

namespace bravel::designers {
class TWebMethodDesignerFrame;
}

namespace bravel::designers::gui {

// Edits go straight into the frame and mark it changed; a reload of the
// frame fills the window again. The frame outlives the window.
class TWebMethodView : public QWidget {
public:
  TWebMethodView(TWebMethodDesignerFrame &frame, QWidget *parent);
  ~TWebMethodView() override;

  // The grid's columns.
  enum : int { colName, colType, colInOut, colValue, colDescription, colCount };

  // What the ribbon's Add and Remove Parameter commands do: a new
  // "String" parameter named "Param" and the first free number, selected;
  // the current one removed.
  void AddParameter();
  void RemoveParameter();
  void Fill();
  // Commits an edit open in the grid; false when the grid refused it (a
  // blank name or one another parameter has), the edit open again on it.
  bool EndEdit();

  QLineEdit *RemoteHost() const { return FRemoteHost; }
  QLineEdit *WebMethod() const { return FWebMethod; }
  QTableWidget *Grid() const { return FGrid; }

private:
  void CellChanged(int row, int column);
  TWebMethodDesignerFrame &FFrame;
  QLineEdit *FRemoteHost = nullptr;
  QLineEdit *FWebMethod = nullptr;
  QTableWidget *FGrid = nullptr;
  bool FFilling = false;
  bool FRefused = false;
};

} // namespace bravel::designers::gui
