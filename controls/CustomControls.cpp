#include "controls/CustomControls.h"

#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace bravel::controls {

using component::TClassInfo;

namespace {

const TDFMObjectClass WidgetObject = DFMObjectClass<TWidgetObject>("TWidgetObject");

// "Gauge.BWG" -> "Gauge".
std::string BaseName(const std::string &file) {
  const size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A class name of the generated code: a letter or "_", then letters,
// digits and "_".
bool IsClassName(const std::string &name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool DerivesFrom(const TClassInfo &cls, const char *baseName) {
  for (const TClassInfo *c = &cls; c; c = c->Parent())
    if (c->Name() == baseName)
      return true;
  return false;
}

} // namespace

std::string TCustomControlInfo::GetDisplayName() const {
  return !DisplayName.empty() || !ControlClass ? DisplayName : ControlClass->Name();
}

TCustomControlsManager &CustomControlsManager() {
  static TCustomControlsManager manager;
  return manager;
}

void TCustomControlsManager::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangePending)
    Changed();
}

void TCustomControlsManager::Changed() {
  if (FUpdateCount > 0) {
    FChangePending = true;
    return;
  }
  FChangePending = false;
  if (OnChanged)
    OnChanged();
}

int32_t TCustomControlsManager::ReadRevision(const std::string &file) const {
  std::string xml;
  if (!FDesignReader || !FDesignReader(file, xml))
    return 0;
  return GetWidgetRevision(xml);
}

bool TCustomControlsManager::RegisterWidgetFile(const std::string &file) {
  const std::string className = BaseName(file);
  if (FindByScriptFile(file) || !IsClassName(className))
    return false;
  // The revision first: a design that does not read registers nothing.
  const int32_t revision = ReadRevision(file);
  const TClassInfo &cls = DeclareWidgetClass(className);
  if (!DerivesFrom(cls, "TWidgetControl") || FindByClass(cls))
    return false;
  WebControlFactory().RegisterControl(cls, &WidgetObject, false, false, dkForms);
  auto info = std::make_unique<TCustomControlInfo>();
  info->ScriptFile = file;
  info->ControlClass = &cls;
  info->WidgetRevision = revision;
  info->PackageID = FCurrentPackage;
  FRegistrations.push_back(std::move(info));
  Changed();
  return true;
}

void TCustomControlsManager::ReloadWidget(const std::string &file) {
  const auto found = std::find_if(FRegistrations.begin(), FRegistrations.end(),
                                  [&file](const auto &info) { return info->ScriptFile == file; });
  if (found == FRegistrations.end()) {
    RegisterWidgetFile(file);
    return;
  }
  (*found)->WidgetRevision = ReadRevision(file);
  Changed();
}

void TCustomControlsManager::UnregisterScriptFile(const std::string &file) {
  if (const TCustomControlInfo *info = FindByScriptFile(file))
    UnregisterClass(*info->ControlClass);
}

void TCustomControlsManager::UnregisterClass(const TClassInfo &cls) {
  const auto found = std::find_if(FRegistrations.begin(), FRegistrations.end(),
                                  [&cls](const auto &info) { return info->ControlClass == &cls; });
  if (found == FRegistrations.end())
    return;
  // The declared class stays known to the reflection registry: designs
  // still holding its controls read them as widget controls.
  WebControlFactory().UnregisterControl(cls);
  FRegistrations.erase(found);
  Changed();
}

void TCustomControlsManager::Clear() {
  if (FRegistrations.empty())
    return;
  BeginUpdate();
  while (!FRegistrations.empty())
    UnregisterClass(*FRegistrations.back()->ControlClass);
  EndUpdate();
}

const TCustomControlInfo *TCustomControlsManager::FindByClass(const TClassInfo &cls) const {
  for (const auto &info : FRegistrations)
    if (info->ControlClass == &cls)
      return info.get();
  return nullptr;
}

const TCustomControlInfo *TCustomControlsManager::FindByClassName(std::string_view name) const {
  for (const auto &info : FRegistrations)
    if (rtl::SameText(info->ControlClass->Name(), std::string(name)))
      return info.get();
  return nullptr;
}

const TCustomControlInfo *TCustomControlsManager::FindByScriptFile(std::string_view file) const {
  for (const auto &info : FRegistrations)
    if (info->ScriptFile == file)
      return info.get();
  return nullptr;
}

std::vector<const TCustomControlInfo *> TCustomControlsManager::GetControls() const {
  std::vector<const TCustomControlInfo *> list;
  for (const auto &info : FRegistrations)
    list.push_back(info.get());
  return list;
}

std::vector<const TCustomControlInfo *> TCustomControlsManager::GetWidgetControls() const {
  std::vector<const TCustomControlInfo *> list;
  for (const auto &info : FRegistrations)
    if (DerivesFrom(*info->ControlClass, "TWidgetControl"))
      list.push_back(info.get());
  return list;
}

bool TCustomControlsManager::ReadWidgetDesign(std::string_view className, std::string &designXml) const {
  const TCustomControlInfo *info = FindByClassName(className);
  return info && FDesignReader && FDesignReader(info->ScriptFile, designXml);
}

void TWidgetObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  const auto value = [this](std::string_view name, const char *fallback) {
    const std::string text = GetAttributeText(name);
    return text.empty() ? std::string(fallback) : text;
  };
  lines.push_back(std::string(indentation) + foundation::QuoteName(Name(), '"', '"') + "." +
                  foundation::QuoteName("SetupWidgetAttrs", '"', '"') + "(" + value("CanGrow", "Yes") + "," +
                  value("CanShrink", "True") + "," + value("ShrinkOnHide", "True") + "," +
                  value("Layout", "lAbsolute") + ");");
}

} // namespace bravel::controls
