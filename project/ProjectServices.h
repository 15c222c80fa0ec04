// What the project model asks of the environment above it: error boxes, the
// wait message, item snapshots and the local host's port. The shell installs
// its own; until then errors go to foundation::ReportError and the others do
// nothing.
#pragma once

#include <string>

namespace bravel::project {

class TBRProjectItem;

class TProjectServices {
public:
  virtual ~TProjectServices() = default;
  virtual void ShowError(const std::string &text);
  virtual void ShowWaitMessage(const std::string &text) { (void)text; }
  virtual void HideWaitMessage() {}
  // Paints the snapshot pictures of a designed item before it is saved.
  virtual void MakeSnapshot(TBRProjectItem &item) { (void)item; }
  // Activates the ribbon's action group of that name (the ribbon installs it).
  virtual void ActivateRibbonGroup(const std::string &group) { (void)group; }
  // Makes the item's editor the current form of the document panel (the
  // document tabs install it).
  virtual void ShowItemEditor(TBRProjectItem &item) { (void)item; }
  // ":" and the HTTP port of the local application host; empty for 80.
  virtual std::string LocalHostPortText() { return {}; }
};

// The installed services; a default set before SetProjectServices.
TProjectServices &ProjectServices();
// nullptr restores the default set. Main thread.
void SetProjectServices(TProjectServices *services);

} // namespace bravel::project
