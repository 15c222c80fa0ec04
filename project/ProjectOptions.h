// The options of an application project: their keys, types and defaults
// written once, how they are read from and written into the project
// record's configuration, the project's version vector, and the folders and
// files named after the project file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::project {

// Every option: X(key, section, kind, field, default). Kinds: Str, Bool, Int
// read and write the field as it stands; Subdomain writes the effective value
// of PluginUsesSubdomain; Defines is the comma text of CompilerDefines. The
// order is the order in which they are written: append, never reorder.
#define BRAVEL_PROJECT_OPTIONS(X)                                                                                   \
  X("Search", "Directories", Str, Search, "")                                                                      \
  X("QKLRoot", "Directories", Str, QKLRoot, "")                                                                    \
  X("MainFormName", "Directories", Str, MainFormName, "")                                                          \
  X("DefaultiPhonePage", "Directories", Str, DefaultiPhonePage, "")                                                \
  X("DefaultiPadPage", "Directories", Str, DefaultiPadPage, "")                                                    \
  X("DefaultMobilePage", "Directories", Str, DefaultMobilePage, "")                                                \
  X("UseIPhonePage", "Directories", Bool, UseIPhonePage, false)                                                    \
  X("UseIPadPage", "Directories", Bool, UseIPadPage, false)                                                        \
  X("UseMobilePage", "Directories", Bool, UseMobilePage, false)                                                    \
  X("DefaultLocale", "Directories", Str, DefaultLocale, "")                                                        \
  X("UseFormAsDefaultPage", "Directories", Bool, UseFormAsDefaultPage, false)                                      \
  X("UseBVD", "Directories", Bool, UseBVD, true)                                                                   \
  X("BrowserCharSet", "Directories", Str, BrowserCharSet, "utf-8")                                                 \
  X("Encrypt", "Directories", Bool, Encrypt, true)                                                                 \
  X("ScriptOptimization", "Directories", Bool, ScriptOptimization, true)                                           \
  X("GenerateLanguageData", "Directories", Bool, GenerateLanguageData, false)                                      \
  X("GenerateBravelSpaceImage", "Directories", Bool, GenerateBravelSpaceImage, false)                              \
  X("PackageResources", "Directories", Bool, PackageResources, true)                                               \
  X("LogStartupSteps", "Directories", Bool, LogStartupSteps, false)                                                \
  X("DisplayCompilerWarnings", "Directories", Bool, DisplayCompilerWarnings, true)                                 \
  X("Domain", "Directories", Str, Domain, "")                                                                      \
  X("NotFoundPageName", "Directories", Str, NotFoundPageName, "")                                                  \
  X("ApplicationIcon", "Directories", Str, ApplicationIcon, "WebAppDefaultIcon.gif")                               \
  X("StartupAnimation", "Directories", Str, StartupAnimation, "DefaultStartupAnimation.gif")                       \
  X("UseCompression", "Directories", Bool, UseCompression, false)                                                  \
  X("LogoutIfIdle", "Directories", Bool, LogoutIfIdle, false)                                                      \
  X("IdleTimeBeforeLogout", "Directories", Int, IdleTimeBeforeLogout, 5)                                           \
  X("EncryptDataInTransit", "Directories", Bool, EncryptDataInTransit, true)                                       \
  X("CertificateFile", "Certificate", Str, CertificateFile, "BravelDefaultCert.Pem")                               \
  X("CertificateKeyFile", "Certificate", Str, CertificateKeyFile, "BravelDefaultKey.Pem")                          \
  X("TargetPlatform", "Directories", Str, TargetPlatform, "WIN32")                                                 \
  X("PlatformCompiler", "Directories", Str, PlatformCompiler, "FPC")                                               \
  X("TargetProcessor", "Directories", Str, TargetProcessor, "x86")                                                 \
  X("VappType", "Directories", Int, VappType, 0)                                                                   \
  X("PluginUsesSubdomain", "Directories", Subdomain, PluginUsesSubdomain, false)                                   \
  X("PageMarginsLeft", "Directories", Int, PageMarginsLeft, 50)                                                    \
  X("PageMarginsTop", "Directories", Int, PageMarginsTop, 0)                                                       \
  X("PageMarginsRight", "Directories", Int, PageMarginsRight, 50)                                                  \
  X("PageMarginsBottom", "Directories", Int, PageMarginsBottom, 0)                                                 \
  X("WebPageAlignment", "Directories", Int, WebPageAlignment, 0)                                                   \
  X("HTTPPort", "Directories", Int, HTTPPort, 9119)                                                                \
  X("HTTPSPort", "Directories", Int, HTTPSPort, 9443)                                                              \
  X("BrowserNotSupported", "Directories", Str, BrowserNotSupported, "")                                            \
  X("GenerateWikiHelp", "Directories", Bool, GenerateWikiHelp, false)                                              \
  X("CompilerDefines", "Directories", Defines, CompilerDefines, {})                                                \
  X("IE6Support", "Directories", Bool, IE6Support, true)                                                           \
  X("EnableAnimations", "Directories", Bool, EnableAnimations, true)                                               \
  X("EnableScreenDimming", "Directories", Bool, EnableScreenDimming, true)                                         \
  X("DeployBackupName", "Directories", Str, DeployBackupName, "")                                                  \
  X("IncludeVersionInfo", "Directories", Bool, IncludeVersionInfo, false)                                          \
  X("AutoIncVersionInfo", "Directories", Bool, AutoIncVersionInfo, false)                                          \
  X("VersionMajor", "Directories", Int, VersionMajor, 1)                                                           \
  X("VersionMinor", "Directories", Int, VersionMinor, 0)                                                           \
  X("VersionRelease", "Directories", Int, VersionRelease, 0)                                                       \
  X("VersionBuild", "Directories", Int, VersionBuild, 0)                                                           \
  X("VappKind", "Directories", Int, VappKind, 0)

// The C++ type of each option kind.
using TOptionStr = std::string;
using TOptionBool = bool;
using TOptionInt = int32_t;
using TOptionSubdomain = bool;
using TOptionDefines = std::vector<std::string>;

// The environment's own format version and the one of a project without any.
inline constexpr char CurrentProjectVersion[] = "02-07-03-12-02-01-01-03-00-04";
inline constexpr char OldestProjectVersion[] = "01-00-00-00-00-00-00-00-00-00";

// The options as fields; a new project keeps the defaults.
struct TProjectOptions {
#define BRAVEL_OPTION_FIELD(key, section, kind, field, def) TOption##kind field = def;
  BRAVEL_PROJECT_OPTIONS(BRAVEL_OPTION_FIELD)
#undef BRAVEL_OPTION_FIELD
  // Read only: the prefix of a package project.
  std::string PackagePrefix;
  // Tables of an outside database that the project hides; sorted, no
  // duplicates (names compared ignoring case).
  std::vector<std::string> HiddenTables;
  // Deployment (section "Deployment").
  bool AutoDeployDirect = false;
  std::string AutoDeployNodeID;
  // Ports of the current run (not stored).
  int32_t RunHTTPPort = 80;
  int32_t RunHTTPSPort = 443;

  // Writes every option in table order, then "HiddenTables", then drops the
  // keys of older formats from "Directories".
  void WriteOptions(foundation::TBRMemIniStream &config) const;
  // Reads every option with its current value as default. The background of
  // older formats is handed to oldBackground (colour text, image, style).
  struct TOldBackground {
    bool HasColor = false, HasImage = false;
    std::string Color, Image, RepeatStyle, X, Y;
  };
  void ReadOptions(foundation::TBRMemIniStream &config, TOldBackground *oldBackground = nullptr);
  void WriteDeploymentSettings(foundation::TBRMemIniStream &config) const;
  void ReadDeploymentSettings(foundation::TBRMemIniStream &config);

  void AddHiddenTable(const std::string &name);
  bool IsTableHidden(const std::string &name) const;

  // Format("%d.%d.%d.%d") of the four version numbers.
  std::string VersionText() const;
  void IncrementBuildNumber() { ++VersionBuild; }
  bool GetPluginUsesSubdomain() const { return VappType == 1 && PluginUsesSubdomain; }
  // Features: 0 server side, 1 browser side, 2 application database.
  bool HasFeature(int feature) const;
  // Empty when RunHTTPPort is 80, else ":" + the port.
  std::string GetPortSuffix() const;
};

// Component i (0-9) of a version vector; 0 for a malformed text.
int VersionComponent(const std::string &version, int index);
// The vector with component i replaced by value (two digits, 0-99).
std::string WithVersionComponent(const std::string &version, int index, int value);

// The folders and files of a project named by its file name; relative to
// the project folder unless absolute is asked.
class TProjectFiles {
public:
  explicit TProjectFiles(std::string projectFileName) : FFileName(std::move(projectFileName)) {}
  // The project folder, without trailing separator.
  std::string ProjectFolder() const;
  // The file name without folder and without everything from its first ".".
  std::string BaseName() const;
  std::string BuildFolder(bool absolute) const;
  std::string ThemeFolder(bool absolute) const;
  std::string CacheFolder(bool absolute) const;
  std::string ResourceFolder(bool absolute, bool serverSide) const;
  std::string PublicFolder(bool absolute, bool serverSide) const;
  std::string PackagesFolder(bool absolute) const;
  std::string LanguagesFolder(bool absolute) const;
  std::string DeploymentFolder(bool absolute) const;
  std::string PluginFolder(bool absolute) const;
  // The project path with another extension (".Bvd", ".Bvr", ".Thumbnails"...).
  std::string WithExtension(const std::string &extension) const;
  std::string CodeChangeMarker() const;

private:
  std::string Absolute(const std::string &name, bool absolute) const;
  std::string FFileName;
};

// Removes empty and repeated entries (ignoring case; the first stays) of a
// ";"-separated path and joins the rest with ";".
std::string CleanSearchPath(const std::vector<std::string> &entries);

// The first free port: the given one when free, else the first free one of
// first..last; raises the busy-port text when there is none. A port is free
// when it can be bound both on all interfaces and on 127.0.0.1 and no
// other environment of this user holds it (a port chosen stays held by
// this process until ReleaseRunPorts or its end).
int32_t ChooseFreePort(int32_t port, int32_t first, int32_t last);
// Lets the ports this process chose go: its program listens on them, or
// its run is over.
void ReleaseRunPorts();

} // namespace bravel::project
