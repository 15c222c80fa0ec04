// The resources of one build (files, generated data, catalog records and
// scripts) and their outputs: the resource file, the browser-module file,
// or the loose files of a browser-only application.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::compiler::codegen {

class EResourceError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// Kinds only decide the folder of a loose file; they never reach the
// resource file. Stored values: append, never reorder.
enum class TVappResourceKind : uint8_t { rkImage = 0, rkScript = 1, rkRoot = 2, rkData = 3 };

// The loose-file folder of a kind, relative to a base folder ("" for rkRoot).
std::string ResourceKindFolder(TVappResourceKind kind);

// A resource name as stored: backslashes become slashes. Names holding a NUL
// byte, absolute names and names with a ".." part raise EResourceError
// ("Invalid resource name").
std::string CheckedResourceName(std::string_view name);

class TVappResource {
public:
  TVappResource(TVappResourceKind kind, std::string name, bool packaged)
      : FKind(kind), FName(std::move(name)), FPackaged(packaged) {}
  virtual ~TVappResource() = default;

  TVappResourceKind Kind() const { return FKind; }
  const std::string &Name() const { return FName; }
  bool Packaged() const { return FPackaged; }
  // The record's type text: a file's extension without "."; empty otherwise.
  virtual std::string TypeText() const { return {}; }
  // The record's data (a file is read now).
  virtual std::string Data() const = 0;
  // Writes the resource as a file of that name.
  virtual void SaveToFile(const std::string &fileName) const;

private:
  TVappResourceKind FKind;
  std::string FName;
  bool FPackaged;
};

class TVappFileResource final : public TVappResource {
public:
  TVappFileResource(TVappResourceKind kind, std::string name, bool packaged, std::string fileName)
      : TVappResource(kind, std::move(name), packaged), FFileName(std::move(fileName)) {}
  const std::string &FileName() const { return FFileName; }
  std::string TypeText() const override;
  std::string Data() const override;

private:
  std::string FFileName;
};

class TVappStreamResource final : public TVappResource {
public:
  TVappStreamResource(TVappResourceKind kind, std::string name, bool packaged, std::string bytes)
      : TVappResource(kind, std::move(name), packaged), FBytes(std::move(bytes)) {}
  std::string Data() const override { return FBytes; }

private:
  std::string FBytes;
};

// Stored as its bytes; saved as a loose file with CR LF after every line.
class TVappStringResource final : public TVappResource {
public:
  TVappStringResource(TVappResourceKind kind, std::string name, bool packaged, std::string text)
      : TVappResource(kind, std::move(name), packaged), FText(std::move(text)) {}
  std::string Data() const override { return FText; }
  void SaveToFile(const std::string &fileName) const override;

private:
  std::string FText;
};

// Where a build's resources go.
struct TResourceTargets {
  bool ServerSide = true, BrowserSide = false;
  // The project file's path with ".Bvr"; the build folder's ".bdm" file.
  std::string ResourceFile, BrowserModuleFile;
  // Browser-only applications: the resource folder, the public folder (the
  // build folder's "Pub") and the list of loose files the last build wrote.
  std::string ResourceFolder, PublicFolder, ManifestFile;
  // A digest of what the resource file was last written from (each file's
  // name, path, size and time, each generated resource's bytes, the
  // version GUID left out) and of the file written. When both stand, the
  // file is not written again and keeps its GUID. Empty: always written.
  std::string StampFile;
};

// Names compare ignoring ASCII case; the lists are kept in that order, which
// is the order of the records in the files.
struct TResourceNameLess {
  bool operator()(const std::string &a, const std::string &b) const;
};
using TResourceList = std::map<std::string, std::unique_ptr<TVappResource>, TResourceNameLess>;

// The collector of one build's resources and writer of its outputs. Lives
// for one compilation run, used on the run's thread only.
class TResourceGenerator {
public:
  explicit TResourceGenerator(TResourceTargets targets) : FTargets(std::move(targets)) {}

  void Clear();
  bool HasResource(std::string_view name) const;
  void RemoveResource(std::string_view name);
  // Each add replaces an entry of the same name (ignoring case) in its list.
  // A missing file is skipped; an empty name is the file's own name.
  void AddFile(TVappResourceKind kind, bool packaged, std::string_view name, const std::string &fileName);
  // Every regular file below the folder (sub-folders walked in name order,
  // symbolic links not followed), named by its path below the folder, after
  // the prefix and "/" when one is given; images by their extension.
  // Packaged files (a project's own resource folder) are all images.
  void AddFolder(const std::string &folder, std::string_view prefix, bool packaged = false);
  void AddStream(TVappResourceKind kind, bool packaged, std::string bytes, std::string_view name);
  void AddString(TVappResourceKind kind, bool packaged, std::string text, std::string_view name);
  void AddScript(std::string_view name, std::string bytes);
  // The script generator's data records (where the scripts' constants are,
  // the main module's units, the module catalog), as data resources. Without them (the scripts
  // were not generated again) the ones the previous resource file holds
  // are kept, and with a browser side its generated scripts and the
  // previous browser-module file's scripts too; a damaged file gives those
  // before the damage.
  void AddScriptData(const std::map<std::string, std::string> *records, const std::string &previousFile);

  const TResourceList &Resources() const { return FResources; }
  const TResourceList &Scripts() const { return FScripts; }
  const TResourceTargets &Targets() const { return FTargets; }

  // The outputs: with a server side the resource file (and, with a browser
  // side too, the browser-module file); a browser-only application gets its
  // loose files, and unless deploying its public folder. Each file is
  // replaced whole or not at all.
  void WriteResources(bool deploying);

  // Resource file bytes of a list (the count, then the records in order).
  static void WriteResourceFile(const std::string &fileName, const TResourceList &list);
  // The digest of a list's sources (see TResourceTargets::StampFile).
  static std::string SourceDigest(const TResourceList &list);

private:
  void Add(TResourceList &list, std::unique_ptr<TVappResource> resource);
  void SaveResourceFolders();
  void PublishScripts();

  TResourceTargets FTargets;
  TResourceList FResources, FScripts;
};

// The built-in images every application receives, registered by file: a
// file that cannot be found is reported ("Cannot find resource file" and the
// path in double quotes) and left out; a second file under a registered name
// gets a number appended. Made once per process by its owner; main thread.
class TMiscellaneousResources {
public:
  using TReport = std::function<void(const std::string &text)>;
  // The images' file names, in registration order.
  static const std::vector<std::string> &BuiltInImages();

  // Registers the built-in images, looked up in the installation folder and
  // then in its "System/Buttons" folder.
  TMiscellaneousResources(std::string installFolder, TReport report);
  // A relative file name is looked up as the built-in images are; an empty
  // name is the file's own name.
  void Add(TVappResourceKind kind, const std::string &fileName, std::string name);
  // The file registered under the name (ignoring case), empty when none.
  std::string FindFile(std::string_view name) const;
  // Adds each registered file that exists and that the generator does not
  // hold yet, in registration order.
  void AddTo(TResourceGenerator &generator) const;

private:
  struct TEntry {
    TVappResourceKind Kind;
    std::string Name, FileName;
  };
  std::string FInstallFolder;
  TReport FReport;
  std::vector<TEntry> FEntries;
};

// Where a project's last build left its resources, for the browser side's
// debugger, which fetches generated scripts back out of a build.
struct TBuiltResources {
  bool ServerSide = true, BrowserSide = false;
  // Server side: the build folder's ".bdm" file, else the project's ".Bvr".
  std::string BrowserModuleFile, ResourceFile;
  // Browser-only: the project's resource folder ("Images/System",
  // "Scripts/System" and "System" are searched).
  std::string ResourceFolder;
};

// Appends the data of the first resource of that name (ignoring case) to
// data; false when there is none. Read errors end the search silently.
bool ReadBuiltResource(const TBuiltResources &built, std::string_view name, std::string &data);
// The names of the browser-module file's records (the catalog records left
// out), or the paths of the browser-only project's system files. Read
// errors end the listing silently.
std::vector<std::string> ListBuiltResources(const TBuiltResources &built);

// The places a resource name may stand for a file, in the order they are
// tried: the project's resource folder, its theme folder, the resource
// folder's folder of each package (by qualified name), then the finders of
// the controls (adapters, custom controls) and the built-in images.
struct TResourceLookup {
  std::string ResourceFolder, ThemeFolder;
  std::vector<std::string> Packages;
  std::vector<std::function<std::string(std::string_view name)>> Finders;
  const TMiscellaneousResources *Miscellaneous = nullptr;
};

// The existing regular file a resource name stands for, or empty. A name
// that would leave its folder ("..", absolute, NUL) stands for none.
std::string FindResourceFile(const TResourceLookup &lookup, std::string_view name);

} // namespace bravel::compiler::codegen
