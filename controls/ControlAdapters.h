// Control adapters: descriptions (.cta files) of outside web controls
// below the installation's adapters folder, with the native libraries that
// draw those controls on the design surface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bravel::controls {

class TControlAdapter;
class TControlDefinition;

// One configurable property of an adapted control.
struct TPropertyDefinition {
  TControlDefinition *Owner = nullptr;
  std::string Name;
  std::string Type;
  std::string EditorProc;
  std::string DefaultValue;
  void *EditorProcAddress = nullptr;
  bool DesignOnly = false;
  int32_t InspectorTab = 0;
};

// One event of an adapted control, with its signature in the layout of a
// method type's run-time data: kind byte (1 function, 0 procedure),
// parameter count, per parameter a flag byte (1 var, 2 const, 4 open array,
// 32 out), the name and the type name as short strings, then the return
// type name. A signature that does not fit the block reads as empty: no
// parameters and no return type.
struct TEventDefinition {
  static constexpr size_t MethodTypeDataSize = 1026;
  TControlDefinition *Owner = nullptr;
  std::string Name;
  std::string Params;
  std::string Type;
  std::string ReturnType;
  int32_t InspectorTab = 2;
  std::array<uint8_t, MethodTypeDataSize> MethodTypeData{};
  void BuildMethodTypeData();
};

// One parameter of a Pascal parameter list.
struct TParameterEntry {
  uint8_t Flags = 0;
  std::string Name;
  std::string TypeName;
};
// "(Sender: TObject; var Value: string)" -> its parameters; parsing stops
// at the first parameter it cannot read.
std::vector<TParameterEntry> ParseParameterList(const std::string &params);

// One control an adapter offers.
class TControlDefinition {
public:
  TControlDefinition(TControlAdapter &adapter, std::string name);
  TControlAdapter &Adapter() const { return FAdapter; }
  const std::string &Name() const { return FName; }

  std::string DisplayName;
  std::string BitmapName = "TWebButton.bmp";
  std::string DrawProc;
  void *DrawProcAddress = nullptr;
  std::string EditorProc;
  void *EditorProcAddress = nullptr;
  std::string ClassName;
  std::string ModuleName;
  std::string CSS;
  std::string CSSID;
  bool Grouped = true;
  std::vector<std::unique_ptr<TPropertyDefinition>> Properties;
  std::vector<std::unique_ptr<TEventDefinition>> Events;

  const TPropertyDefinition *FindPropertyDefinition(const std::string &name) const;
  bool IsDesignOnlyProperty(const std::string &name) const;
  // Asks the adapter library to draw the control (see adapter_abi.h); false
  // without a drawing entry point or when the library declines.
  bool Draw(uint32_t *argb, int width, int height, int stride, const std::string &configuration) const;

private:
  friend class TControlAdapter;
  void ResolveEntryPoints(void *library);
  TControlAdapter &FAdapter;
  std::string FName;
};

// One adapter: its description and its library. The library stays open
// from the scan until the adapter is freed. Main thread only.
class TControlAdapter {
public:
  explicit TControlAdapter(std::string fileName);
  ~TControlAdapter();
  TControlAdapter(const TControlAdapter &) = delete;
  TControlAdapter &operator=(const TControlAdapter &) = delete;

  const std::string &FileName() const { return FFileName; }
  std::string ID, Publisher, Version, Description;
  // The library's file name inside the adapter's folder.
  std::string AdapterDLL;
  std::string Resources = "_Resources";
  const std::vector<std::unique_ptr<TControlDefinition>> &Definitions() const { return FDefinitions; }

  // Reads the description; a file that cannot be read gives no controls.
  void Load();
  // Opens the library and resolves every definition's entry points.
  void LoadAdapterLibrary();
  bool OpenLibrary();
  void CloseLibrary();
  bool LibraryLoaded() const { return FLibraryHandle != nullptr; }
  // The folder of the .cta file, without a trailing "/".
  std::string GetFolder() const;
  // The library's path inside the adapter's folder; empty when AdapterDLL
  // is empty or would lead out of the folder (an absolute path, "..", or a
  // link pointing elsewhere).
  std::string GetLibraryPath() const;
  // The resources folder with a trailing "/"; empty when Resources would
  // lead out of the adapter's folder.
  std::string GetResourcesFolder() const;
  // The .cta file's name without folder and without anything from its
  // first ".".
  std::string GetAdapterName() const;
  TControlDefinition *FindControlDefinition(const std::string &name) const;
  // The first file of that name (ignoring case) below the resources
  // folder, depth first; empty when none or the folder is not there.
  std::string LocateResource(const std::string &fileName) const;
  // Whether some entry of a project's forms' adapted controls (each
  // "adapter|control") names this adapter, ignoring case.
  bool IsUsedBy(const std::vector<std::string> &adaptedControls) const;

private:
  void *FLibraryHandle = nullptr;
  std::string FFileName;
  std::vector<std::unique_ptr<TControlDefinition>> FDefinitions;
};

// Every adapter found below one adapters folder, in the scan's order
// (entries of a folder by name). Adapters are trusted installation files:
// the program scans the installation's System/Adapters only, never a
// project's folders. Built on the main thread; afterwards only read.
class TControlAdapterManager {
public:
  explicit TControlAdapterManager(std::string adaptersFolder);
  const std::vector<std::unique_ptr<TControlAdapter>> &Adapters() const { return FAdapters; }
  // Frees the adapters, then loads every .cta file (any case) below the
  // folder, sub-folders included (links to folders are not followed).
  void Scan();
  TControlAdapter *FindAdapter(const std::string &name) const;
  // The adapters' folders joined by ";".
  std::string GetAdapterFolders() const;
  std::string FindFileInAdapterFolders(const std::string &fileName) const;
  std::string FindAdapterResource(const std::string &fileName) const;
  // The resources folders a build carries, in the adapters' order: one per
  // adapter the entries name (see IsUsedBy) whose folder can be entered.
  std::vector<std::string> UsedResourceFolders(const std::vector<std::string> &adaptedControls) const;

private:
  std::string FFolder;
  std::vector<std::unique_ptr<TControlAdapter>> FAdapters;
};

// The manager registered through foundation/ServiceRegistry.h (tools and
// tests register one over another folder), else the process's manager over
// SystemFolder() + "/Adapters", made and scanned on first use.
TControlAdapterManager &ControlAdapterManager();
void FreeControlAdapterManager();

} // namespace bravel::controls
