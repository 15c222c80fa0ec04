// The global object that the design-time scripts of custom controls and
// widgets see: registration of the script's controls and widgets with the
// custom-controls manager, messages to the Output panel, and string and file
// helpers. Its methods are plain calls here; the script engine wraps them.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::component {
class TComponent;
}

namespace bravel::debug {

// What the global object asks of the custom-controls manager about the
// control whose script runs. The program adapts its manager; tests give
// their own. Main thread only.
class TScriptControlHost {
public:
  virtual ~TScriptControlHost() = default;
  // Registers the class of that name from the running script file as a
  // custom control (or a design control); the manager's result.
  virtual int32_t RegisterControl(const std::string &className, bool designControl) = 0;
  virtual void AddWidgetActions(const std::string &first, const std::string &second) = 0;
  virtual void SetWidget(const std::string &name, bool isPublic) = 0;
  // The running control's package ("" for the project's own) and folders.
  virtual std::string PackageID() const = 0;
  virtual std::string PackageFolder() const = 0;
  virtual std::string ProjectFolder() const = 0;
  // Whether the user marked the package trusted to load native libraries.
  virtual bool PackageTrusted(const std::string &packageID) const = 0;
  // The native library of the running control and its script engine.
  virtual void SetWidgetLibrary(const std::string &path) = 0;
};

// The one global object (the manager owns it). Main thread only.
class TScriptGlobalObject {
public:
  explicit TScriptGlobalObject(TScriptControlHost &host) : FHost(host) {}

  int32_t RegisterCustomControl(const std::string &name) { return FHost.RegisterControl(name, false); }
  int32_t RegisterCustomDesignControl(const std::string &name) { return FHost.RegisterControl(name, true); }
  void RegisterWidgetAction(const std::string &a, const std::string &b) { FHost.AddWidgetActions(a, b); }
  void RegisterWidget(const std::string &name) { FHost.SetWidget(name, true); }
  void RegisterInternalWidget(const std::string &name) { FHost.SetWidget(name, false); }
  // The package's "Dll" folder and the name (the project's folder for the
  // project's own controls); an existing file becomes the control's
  // library, and a package's only when the user trusts that package. True
  // when it did.
  bool RegisterWidgetDll(const std::string &name);
  // WriteToOutputPanel, not replacing.
  static void OutputMessage(const std::string &text);

  // The base name followed by 1, 2, ... until neither the component nor any
  // of its owners owns a component of that name; without a component, the
  // base name and "1".
  static std::string UniqueName(const component::TComponent *component, const std::string &baseName);
  // Thousandths of a millimetre in pixels at 96 per inch, to the nearest.
  static int32_t MicsToPixels(int32_t length);
  // Every occurrence, left to right, the search going on after each
  // replacement (so a replacement holding the text ends).
  static std::string StringReplace(const std::string &text, const std::string &oldText, const std::string &newText);
  static std::string UpperCase(const std::string &text);
  static std::string LowerCase(const std::string &text);
  static std::string Trim(const std::string &text);
  static bool SameText(const std::string &a, const std::string &b);
  static std::string IntToStr(int64_t value);
  static std::string IntToHex(int64_t value, int32_t digits);
  // Raises rtl::Exception for a text that is no whole number.
  static int32_t StrToInt(const std::string &text);
  static int32_t StrToIntDef(const std::string &text, int32_t defaultValue);
  static bool FileExists(const std::string &name);
  static bool DirectoryExists(const std::string &name);
  static std::string ChangeFileExt(const std::string &name, const std::string &extension);
  static std::string ExtractFilePath(const std::string &name);
  static std::string ExtractFileName(const std::string &name);
  static std::string ExtractFileExt(const std::string &name);

private:
  TScriptControlHost &FHost;
};

} // namespace bravel::debug
