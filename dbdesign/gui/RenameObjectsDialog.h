// "Rename External Data Objects": the outside tables and fields of a
// definition list, selected and renamed one by one or in bulk.
#pragma once

class QWidget;

namespace bravel::dbdesign {
class TServiceProjectDef;
}

namespace bravel::dbdesign::gui {

// Runs the dialog modally on the list (the connector wizard's or the import
// wizard's outside tables) and answers the "Show all objects" box as it was
// left; withTypes adds the data-type column (a CSV source's fields take the
// types picked there). Main thread.
bool ShowRenameObjectsDialog(QWidget *owner, TServiceProjectDef &outside, bool withTypes, bool showAll);

} // namespace bravel::dbdesign::gui
