// The data view's field editors: "Blob Field Editor" (binary blobs),
// "Field Editor" (Picture, Document and MultiMedia fields) and "Hyperlink
// Editor".
#pragma once

#include <string>
#include <vector>

#include "dbdesign/DataGridUtils.h"

class QWidget;

namespace bravel::project {
class TBRProject;
}
namespace bravel::dbdesign {
class TTableQueryViewFrame;
}

namespace bravel::dbdesign::gui {

// Opens the editor the field's kind asks for on the row's value; true when
// the user confirmed and the value was written (a refusal is shown by the
// frame). False at once for fields edited in place. Main thread.
bool EditFieldValue(QWidget *owner, TTableQueryViewFrame &frame, int row, int field);

// "Show Columns": a tick per field; false when cancelled.
bool ChooseShownColumns(QWidget *owner, const std::vector<std::string> &fields, std::vector<bool> &shown);

// "Filter Data": up to four conditions on the fields (all of them met),
// each a field, an operator and a value; a row without a field is no
// condition, "Clear" empties them all. False when cancelled.
bool EditDataFilter(QWidget *owner, const std::vector<std::string> &fields, std::vector<TFilterCondition> &conditions);

} // namespace bravel::dbdesign::gui
