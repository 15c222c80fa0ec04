// Settings objects as designed-form XML in the configuration file.
#include "foundation/ComponentSettings.h"

#include "foundation/ComponentStreaming.h"
#include "foundation/Folders.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"

namespace bravel::foundation {

namespace {

// Keeps a settings object in one section of an XML configuration file, with the binary component
// stream as the step between object and XML. Saving goes object, binary, XML text, then a fresh
// section element; loading takes the same path backwards. A TComponent is streamed as itself and
// any other object through TSettingsHolder, and both directions make that choice with the same
// cast, so what one writes the other can read. The hook routines forward to the save and load
// routines and then report the work as done.
constexpr char RootName[] = "Configuration";

// Carries a settings object that is no component through the component
// streams: its properties are written as "Settings.<name>".
class TSettingsHolder : public component::TComponent {
public:
  explicit TSettingsHolder(component::TPersistent *settings) : FSettings(settings) {}
  component::TPersistent *Settings() const { return FSettings; }

private:
  component::TPersistent *FSettings;
};

// Registered on first use (the registry answers the first registration after that).
void RegisterHolder() {
  component::RegisterComponentClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass("TSettingsHolder"))
    return;
  // The class is registered under its parent and then given its Settings property; RegisterHolder
  // has to run before a holder is written or read, or the streams would not know the class.
  component::TClassInfo &holder =
      registry.Register<TSettingsHolder>("TSettingsHolder", registry.FindClass("TComponent"), nullptr);
  component::AddObjectProperty(holder, "Settings", *registry.FindClass("TPersistent"), &TSettingsHolder::Settings);
}

void WriteSettings(component::TPersistent &settings, rtl::TStream &stream) {
  if (auto *asComponent = dynamic_cast<component::TComponent *>(&settings)) {
    component::WriteComponent(stream, *asComponent);
    return;
  }
  RegisterHolder();
  TSettingsHolder holder(&settings);
  component::WriteComponent(stream, holder);
}

void ReadSettings(component::TPersistent &settings, rtl::TStream &stream) {
  if (auto *asComponent = dynamic_cast<component::TComponent *>(&settings)) {
    component::ReadComponent(stream, *asComponent);
    return;
  }
  RegisterHolder();
  TSettingsHolder holder(&settings);
  component::ReadComponent(stream, holder);
}

// The root's child with exactly this name (the settings file's own
// "brn:section" elements never match a plain section name).
TXMLElement *FindSection(const TXMLElement &root, const std::string &section) {
  // The comparison is exact, case included, and the first match wins; text and comment nodes are
  // passed over.
  for (int i = 0; i < root.ChildCount(); ++i)
    if (TXMLElement *child = root.GetChild(i); child->Kind() == TXMLNodeKind::nkElement && child->Name() == section)
      return child;
  return nullptr;
}

} // namespace

std::string PackSettingsFileName() { return UserDataFolder() + ProductFolderWord + ".cfg"; }

void SaveComponentToXMLConfig(component::TPersistent &settings, const std::string &fileName,
                              const std::string &section) {
  rtl::TMemoryStream binary;
  WriteSettings(settings, binary);
  // The converter reads from the current position, which writing left at the end.
  binary.SetPosition(0);
  rtl::TMemoryStream xml;
  ComponentStreamToXMLStream(binary, xml, "");

  // The file is opened only after the XML is complete, so an error in the conversion above comes
  // before the document is touched.
  const std::unique_ptr<TXMLIniFile> file = OpenXMLIniFile(fileName, RootName, false, false, true);
  try {
    TXMLElement &root = file->Document();
    if (TXMLElement *old = FindSection(root, section))
      root.RemoveChild(old);
    // Added under a plain name and renamed, so that a section name with a blank is taken whole.
    TXMLElement *sectionElement = root.AddChild("section");
    sectionElement->SetName(section);
    sectionElement->AddChild("brn:object")->LoadFromXML(xml.Bytes());
  } catch (...) {
    // A half-changed document is not written over the user's file.
    file->SetReadOnly(true);
    throw;
  }
}

void LoadComponentFromXMLConfig(component::TPersistent &settings, const std::string &fileName,
                                const std::string &section) {
  const std::unique_ptr<TXMLIniFile> file = OpenXMLIniFile(fileName, RootName, true, false, true);
  const TXMLElement *sectionElement = FindSection(file->Document(), section);
  if (!sectionElement)
    return;
  const TXMLElement *object = nullptr;
  // The loop ends at the first element found, so further elements of the section are ignored.
  for (int i = 0; i < sectionElement->ChildCount() && !object; ++i)
    if (sectionElement->GetChild(i)->Kind() == TXMLNodeKind::nkElement)
      object = sectionElement->GetChild(i);
  if (!object)
    return;
  rtl::TMemoryStream binary;
  XMLToComponentStream(binary, *object, "UTF-8");
  binary.SetPosition(0);
  ReadSettings(settings, binary);
}

void SaveSettingsHook(component::TPersistent &settings, const std::string &fileName, const std::string &section,
                      bool &handled) {
  SaveComponentToXMLConfig(settings, fileName, section);
  // Set after the call: when saving raises, handled keeps the caller's value.
  handled = true;
}

void LoadSettingsHook(component::TPersistent &settings, const std::string &fileName, const std::string &section,
                      bool &handled) {
  LoadComponentFromXMLConfig(settings, fileName, section);
  handled = true;
}

} // namespace bravel::foundation
