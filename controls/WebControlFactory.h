// TWebControlFactory: the control registry that maps run-time class names
// (and the names older designs used) to design-time classes and emitters.
#pragma once

#include "controls/DFMObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bravel::component {
class TClassInfo;
}

namespace bravel::controls {

// Where a control belongs: bit 0 forms and pages, bit 1 reports. Stored in
// one byte.
using TDocumentKinds = uint8_t;
inline constexpr TDocumentKinds dkForms = 1;
inline constexpr TDocumentKinds dkReports = 2;

// One registry entry.
struct TWebControlInfo {
  // Writes the control's creation code; nullptr means the plain TDFMObject.
  const TDFMObjectClass *EmitterClass = nullptr;
  // The design-time class; its name is the run-time class name.
  const component::TClassInfo *ControlClass = nullptr;
  TDocumentKinds DocumentKinds = 0;
  // Styles captured into a theme are marked as system styles.
  bool SystemStyles = false;
  // The style editor lists the class when the theme has styles for it.
  bool ShownInStyleEditor = false;
};

// The registry, one per process (WebControlFactory). Control units register
// their classes at start-up, after their classes are in the reflection
// registry; packages add and remove theirs while they load and unload.
// Main thread only; a compilation run only reads it.
class TWebControlFactory {
public:
  void RegisterControl(const component::TClassInfo &controlClass, const TDFMObjectClass *emitterClass,
                       bool shownInStyleEditor, bool systemStyles, TDocumentKinds documentKinds);
  // Removes the class's entry; a class without one is left alone.
  void UnregisterControl(const component::TClassInfo &controlClass);
  // The entry of exactly that class, else nullptr.
  const TWebControlInfo *FindByClass(const component::TClassInfo &controlClass) const;
  // The entry of a run-time class name. An old name becomes the current one
  // first ("TWebEdit" -> "TextEdit"), and "TWeb" + a registered name finds
  // that class; in both cases name is rewritten. nullptr when unknown.
  const TWebControlInfo *FindControlClass(std::string &name) const;
  // A new node for the name (the entry's emitter, else a plain TDFMObject),
  // named after nothing yet and carrying the run-time class name; nullptr
  // for an unknown name.
  std::unique_ptr<TDFMObject> CreateEmitter(std::string &name) const;
  // The lookup a design reader calls: sets controlClass when the name is
  // known, leaves it unchanged otherwise.
  void FindComponentClass(const std::string &name, const component::TClassInfo *&controlClass) const;
  // Every entry in registration order.
  void GetControls(std::vector<const TWebControlInfo *> &list) const;

private:
  std::vector<std::unique_ptr<TWebControlInfo>> FEntries;
};

// The current run-time class name of a name older designs used ("TWebEdit"
// -> "TextEdit"); any other name unchanged. Any thread.
std::string CurrentControlName(std::string_view name);

// The registry, made on first use.
TWebControlFactory &WebControlFactory();
// Frees the registry and its entries (shut-down).
void FreeWebControlFactory();

} // namespace bravel::controls
