// Settings objects (of the code editor and the form designer) kept as
// designed-form XML under a section element of an XML configuration file.
#pragma once

#include <string>

namespace bravel::component {
class TPersistent;
}

namespace bravel::foundation {

// The settings file of the editor and designer settings: the user data
// folder followed by "Bravel WQ" and ".cfg".
std::string PackSettingsFileName();

// Replaces the root's child named section of the settings file (root
// "Configuration") with one holding the object as designed-form XML. A
// component is written with its children; any other object inside a holder
// component. The file is written back when the routine ends; a failing
// write-back is not reported. Conversion errors propagate and leave the
// file as it was. Main thread only.
void SaveComponentToXMLConfig(component::TPersistent &settings, const std::string &fileName,
                              const std::string &section);
// Reads the object's properties from the first element of the root's child
// named section (wide strings as UTF-8); a missing or empty section leaves
// the object as it was. Main thread only.
void LoadComponentFromXMLConfig(component::TPersistent &settings, const std::string &fileName,
                                const std::string &section);

// The routines above in the form of the packs' option-storage hooks: each
// sets handled, so that the pack's own registry or ini storage is skipped.
void SaveSettingsHook(component::TPersistent &settings, const std::string &fileName, const std::string &section,
                      bool &handled);
void LoadSettingsHook(component::TPersistent &settings, const std::string &fileName, const std::string &section,
                      bool &handled);

} // namespace bravel::foundation
