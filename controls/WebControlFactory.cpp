// The control registry and the names older designs used.
#include "controls/WebControlFactory.h"

#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::controls {

namespace {

// Names of older designs, checked before every lookup; the first match wins.
constexpr std::pair<const char *, const char *> LegacyNames[] = {
    {"TWebPageControl", "TabControl"}, {"TWebRadioButton", "OptionButton"}, {"TWebService", "WebMethod"},
    {"TWebMacro", "WebMethod"},        {"TWebMethod", "WebMethod"},         {"TFlash", "Flash"},
    {"TWebPanel", "Container"},        {"Panel", "Container"},              {"TWebEdit", "TextEdit"},
    {"TWebMemo", "TextEdit"},          {"Edit", "TextEdit"},                {"Memo", "TextEdit"},
    {"Box", "Rectangle"},              {"TWebHyperlink", "TextLabel"},      {"Hyperlink", "TextLabel"},
    {"TWebLabel", "TextLabel"},        {"TFlashUploader", "FlashUploader"},
};

// The static is built on the first call, so the slot exists however early a caller needs it.
// Returning a reference lets callers both fill and empty it.
std::unique_ptr<TWebControlFactory> &FactorySlot() {
  static std::unique_ptr<TWebControlFactory> factory;
  return factory;
}

} // namespace

void TWebControlFactory::RegisterControl(const component::TClassInfo &controlClass,
                                         const TDFMObjectClass *emitterClass, bool shownInStyleEditor,
                                         bool systemStyles, TDocumentKinds documentKinds) {
  auto entry = std::make_unique<TWebControlInfo>();
  entry->EmitterClass = emitterClass;
  entry->ControlClass = &controlClass;
  entry->DocumentKinds = documentKinds;
  entry->SystemStyles = systemStyles;
  entry->ShownInStyleEditor = shownInStyleEditor;
  // Each entry is its own heap object, so pointers returned by the lookups survive growth of the
  // vector, until the entry is unregistered or the registry freed. A class registered twice gets
  // two entries, and lookups return the earlier.
  FEntries.push_back(std::move(entry));
}

void TWebControlFactory::UnregisterControl(const component::TClassInfo &controlClass) {
  std::erase_if(FEntries, [&](const auto &entry) { return entry->ControlClass == &controlClass; });
}

const TWebControlInfo *TWebControlFactory::FindByClass(const component::TClassInfo &controlClass) const {
  for (const auto &entry : FEntries)
    if (entry->ControlClass == &controlClass)
      return entry.get();
  return nullptr;
}

std::string CurrentControlName(std::string_view name) {
  // The comparison ignores case, and a replacement is not looked up again.
  for (const auto &[oldName, newName] : LegacyNames)
    if (rtl::SameText(name, oldName))
      return newName;
  return std::string(name);
}

const TWebControlInfo *TWebControlFactory::FindControlClass(std::string &name) const {
  // The caller's name changes here even when no entry is found: "TWebMacro" comes back as
  // "WebMethod" with nullptr.
  name = CurrentControlName(name);
  for (const auto &entry : FEntries) {
    const std::string &className = entry->ControlClass->Name();
    if (rtl::SameText(className, name))
      return entry.get();
    // Covers prefixed names that the table lacks: with a class "Rectangle" registered,
    // "TWebRectangle" matches here and name becomes "Rectangle". A match without the prefix,
    // above, keeps the caller's letter case.
    if (rtl::SameText("TWeb" + className, name)) {
      name = className;
      return entry.get();
    }
  }
  return nullptr;
}

std::unique_ptr<TDFMObject> TWebControlFactory::CreateEmitter(std::string &name) const {
  const TWebControlInfo *entry = FindControlClass(name);
  if (!entry)
    return nullptr;
  std::unique_ptr<TDFMObject> node = entry->EmitterClass ? entry->EmitterClass->Create()
                                                         : std::make_unique<TDFMObject>();
  // Taken from the class rather than from name, so the node carries the registered spelling
  // whatever case the caller used.
  node->SetClassName(entry->ControlClass->Name());
  return node;
}

void TWebControlFactory::FindComponentClass(const std::string &name,
                                            const component::TClassInfo *&controlClass) const {
  // FindControlClass rewrites its argument, so it works on a copy and the caller's name stays as
  // it was.
  std::string lookup = name;
  if (const TWebControlInfo *entry = FindControlClass(lookup))
    controlClass = entry->ControlClass;
}

// Appends to the list without clearing it; the pointers still belong to the registry.
void TWebControlFactory::GetControls(std::vector<const TWebControlInfo *> &list) const {
  for (const auto &entry : FEntries)
    list.push_back(entry.get());
}

TWebControlFactory &WebControlFactory() {
  auto &slot = FactorySlot();
  if (!slot)
    slot = std::make_unique<TWebControlFactory>();
  return *slot;
}

// References and entry pointers obtained earlier dangle after this; a later WebControlFactory()
// call starts an empty registry.
void FreeWebControlFactory() { FactorySlot().reset(); }

} // namespace bravel::controls
