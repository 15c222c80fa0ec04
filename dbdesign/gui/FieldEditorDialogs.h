// The data view's field editors: "Blob Field Editor" (binary blobs),
// "Field Editor" (Picture, Document and MultiMedia fields) and "Hyperlink
// Editor".
#pragma once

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

} // namespace bravel::dbdesign::gui
