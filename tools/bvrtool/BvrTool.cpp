// bravel_bvrtool list <file.Bvr>: the records of a resource file (name, type,
// size), the fields of its global record, numbered as they are stored, and
// the entries of its module catalog.
// bravel_bvrtool extract <file.Bvr> <name>: the data of the record of that name
// (ignoring case; "\" and "/" alike) to standard output.
// bravel_bvrtool dump <file.Bvr>: the records as the run time's catalog reads them.
// bravel_bvrtool write <description.json> <file.Bvr>: a fixture file written
// from a JSON description (resource "File" entries are read relative to the
// description's folder).
// bravel_bvrtool generate <project.bvp> <file.Bvr> [--scripts <folder>]: the
// catalog a build of the project writes (the build's catalog and resource
// generators, without the server code; the browser scripts as "codegen js"
// wrote them into the folder), for checks of the run time against a
// generated catalog.
#include "compiler/codegen/CatalogProjectFile.h"
#include "runtime/catalog/CatalogCodec.h"
#include "runtime/server/ResourceCatalog.h"
#include "runtime/server/ResourceFileWriter.h"
#include "platform/rtl/Stream.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using namespace bravel::runtime;

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("Cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record name as text: the catalog records' leading byte 0x01 as "\1".
std::string Shown(const std::string &name) {
  return !name.empty() && name[0] == '\001' ? "\\1" + name.substr(1) : name;
}

std::string Key(std::string name) {
  for (char &c : name)
    c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void ListGlobal(const TResourceRecord &record, std::ostream &out) {
  const TGlobalRecord global = DecodeGlobal(record.Bytes(), "GlobalCatalog", record.Offset);
  const TGlobalSettings &g = global.Settings;
  const TConnectorSettings &c = g.Connector;
  int number = 0;
  auto field = [&](const char *name, const std::string &value) {
    out << "  " << ++number << " " << name << ": " << value << "\n";
  };
  auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
  auto integer = [](int32_t value) { return std::to_string(value); };
  field("Title", g.Title);
  field("BrowserCharSet", g.VappBrowserCharSet);
  field("VappType", integer(static_cast<int32_t>(g.VappType)));
  field("DatabaseFileName", c.DBName);
  field("HasDatabaseAddress", flag(g.HasDatabaseAddress));
  if (g.HasDatabaseAddress) {
    field("DriverID", c.DBDriverID);
    field("UserName", c.DBUserID);
    field("Password", c.DBPassword);
    field("ConnectionString", c.DBConnectionString);
    field("NeedToSetDir", flag(c.DBNeedToSetDir));
    field("IdentifierLeftQuote", c.DBIdentifierLeftQuote);
    field("IdentifierRightQuote", c.DBIdentifierRightQuote);
    field("ParameterLeftQuote", c.DBParameterLeftQuote);
    field("ParameterRightQuote", c.DBParameterRightQuote);
    field("CharacterSet", c.DBCharSet);
  } else {
    number = 15;
  }
  field("MainPage", g.MainFormName);
  field("DefaultiPhonePage", g.DefaultiPhonePage);
  field("DefaultiPadPage", g.DefaultiPadPage);
  field("DefaultMobilePage", g.DefaultMobilePage);
  field("UseFormAsDefaultPage", flag(g.UseFormAsDefaultPage));
  field("UseIPhonePage", flag(g.UseIPhonePage));
  field("UseIPadPage", flag(g.UseIPadPage));
  field("UseMobilePage", flag(g.UseMobilePage));
  field("EncryptDataInTransit", flag(g.EncryptDataInTransit));
  field("LogoutIfIdle", flag(g.LogoutIfIdle));
  field("UseCompression", flag(g.UseCompression));
  field("PackageResources", flag(g.PackageResources));
  field("CertificateFile", g.CertificateFile);
  field("CertificateKeyFile", g.CertificateKeyFile);
  field("IdleTimeBeforeLogout", integer(g.IdleTimeBeforeLogout));
  field("HTTPPort", integer(g.HTTPPort));
  field("HTTPSPort", integer(g.HTTPSPort));
  field("Background", g.Background.Color + " " + integer(g.Background.ImageEffectHeight));
  field("WebPageAlignment", integer(g.WebPageAlignment));
  field("LogStartupSteps", flag(g.LogStartupSteps));
  field("PageMarginsLeft", integer(g.PageMarginsLeft));
  field("PageMarginsTop", integer(g.PageMarginsTop));
  field("PageMarginsRight", integer(g.PageMarginsRight));
  field("PageMarginsBottom", integer(g.PageMarginsBottom));
  field("IE6Support", flag(g.IE6Support));
  std::string mimes;
  for (const TMIMETypeData &mime : global.MIMETypes)
    mimes += (mimes.empty() ? "" : " ") + mime.MIMEType + "=" + mime.Extension;
  field("MIMETypes", mimes);
  field("BaseURL", g.BaseURL);
  field("DefaultTheme", g.ThemeName);
  std::string headers;
  for (const std::string &header : global.HTMLHeaders)
    headers += (headers.empty() ? "" : "|") + header;
  field("HTMLHeaders", headers);
  field("Version", g.ProductVersion);
  field("UseBVD", flag(g.UseBVD));
  field("IncludeVersionInfo", flag(g.IncludeVersionInfo));
  if (g.IncludeVersionInfo) {
    field("VersionMajor", integer(g.VersionMajor));
    field("VersionMinor", integer(g.VersionMinor));
    field("VersionRelease", integer(g.VersionRelease));
    field("VersionBuild", integer(g.VersionBuild));
  }
}

int List(const std::string &path) {
  const std::string bytes = ReadFile(path);
  ForEachResourceRecord(bytes.data(), bytes.size(), "Resource file " + path, [](const TResourceRecord &record) {
    std::cout << Shown(record.Name) << "\t" << record.Type << "\t" << record.Size << "\n";
    if (record.Name == records::GlobalCatalog)
      ListGlobal(record, std::cout);
    else if (record.Name == records::VappGUID)
      std::cout << "  " << DecodeVappGUID(record.Bytes(), "VAPPGUID", record.Offset) << "\n";
    else if (record.Name == records::ModuleCatalog)
      for (const TModuleData &module : DecodeModules(record.Bytes(), "ModuleCatalog", record.Offset))
        std::cout << "  " << module.Name << " static=" << module.Include << " kind=" << module.Kind
                  << " module=" << module.Flag << " " << module.FirstText << "\n";
  });
  return 0;
}

int Extract(const std::string &path, const std::string &name) {
  const std::string bytes = ReadFile(path);
  bool found = false;
  ForEachResourceRecord(bytes.data(), bytes.size(), "Resource file " + path, [&](const TResourceRecord &record) {
    if (found || Key(record.Name) != Key(name))
      return;
    found = true;
    std::cout.write(record.Data, static_cast<std::streamsize>(record.Size));
  });
  std::cout.flush();
  if (!found) {
    std::cerr << "No resource " << name << " in " << path << "\n";
    return 1;
  }
  return 0;
}

} // namespace

// The server side's catalog records, the certificate (never its private key)
// and, when the project packages them, the files of its "Resources" folder,
// as the build writes them. With a scripts folder (the output of
// "codegen js"), its scripts go in as resources and its data files
// ("NAME.dat") as the data records they hold.
int Generate(const std::string &projectFile, const std::string &resourceFile, const std::string &scriptsFolder) {
  namespace codegen = bravel::compiler::codegen;
  namespace fs = std::filesystem;
  const fs::path project(projectFile);
  codegen::TCatalogInput input = codegen::ReadCatalogProjectFile(projectFile, project.stem().string());
  codegen::TResourceTargets targets;
  targets.ResourceFile = resourceFile;
  codegen::TResourceGenerator resources(targets);
  const auto option = input.Options.find("CertificateFile");
  const std::string certificate = option == input.Options.end() ? "BravelDefaultCert.Pem" : option->second;
  fs::path certificateFile(certificate);
  if (certificateFile.is_relative())
    certificateFile = project.parent_path() / certificateFile;
  std::error_code error;
  if (!certificate.empty() && fs::is_regular_file(certificateFile, error)) {
    resources.AddFile(codegen::TVappResourceKind::rkData, false, {}, certificateFile.string());
  } else {
    input.Options["CertificateFile"] = "";
    input.Options["CertificateKeyFile"] = "";
  }
  const auto packaged = input.Options.find("PackageResources");
  if (packaged != input.Options.end() && packaged->second == "1")
    resources.AddFolder((project.parent_path() / "Resources").string(), {}, true);
  std::map<std::string, std::string> data;
  if (!scriptsFolder.empty()) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(scriptsFolder))
      if (entry.is_regular_file() && !entry.is_symlink())
        files.push_back(entry.path());
    for (const fs::path &file : files) {
      const std::string extension = file.extension().string();
      if (extension == ".js")
        resources.AddStream(codegen::TVappResourceKind::rkScript, false, bravel::rtl::ReadFileBytes(file.string()),
                            file.filename().string());
      else if (extension == ".dat")
        data["\001" + file.stem().string()] = bravel::rtl::ReadFileBytes(file.string());
    }
  }
  codegen::TCatalogGenerator generator(input, resources, nullptr,
                                       [](const std::string &text) { std::cerr << text << "\n"; });
  generator.WriteAll();
  // The browser programme's units are not loaded here: the module catalog
  // holds the script alone.
  resources.AddStream(codegen::TVappResourceKind::rkData, false,
                      codegen::ModuleCatalogRecord(project.stem().string(), {}), records::ModuleCatalog);
  if (!data.empty())
    resources.AddScriptData(&data, {});
  resources.WriteResources(false);
  return 0;
}

int main(int argc, char **argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "list" && argc == 3)
      return List(argv[2]);
    if (command == "extract" && argc == 4)
      return Extract(argv[2], argv[3]);
    if (command == "write" && argc == 4) {
      const std::string json = ReadFile(argv[2]);
      const std::string folder = std::filesystem::path(argv[2]).parent_path().string();
      const std::string bytes = ResourceFileFromJson(json, folder);
      bravel::rtl::WriteFileBytes(argv[3], bytes);
      return 0;
    }
    if (command == "generate" && argc == 4)
      return Generate(argv[2], argv[3], {});
    if (command == "generate" && argc == 6 && std::string(argv[4]) == "--scripts")
      return Generate(argv[2], argv[3], argv[5]);
    if (command == "dump" && argc == 3) {
      TResourceCatalog catalog;
      catalog.Load(argv[2], 0, false);
      std::cout << catalog.Describe();
      return 0;
    }
  } catch (const std::exception &failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
  std::cerr << "usage: bravel_bvrtool list <file.Bvr> | extract <file.Bvr> <name> | dump <file.Bvr> |\n"
               "       write <description.json> <file.Bvr> | generate <project.bvp> <file.Bvr> [--scripts <folder>]\n";
  return 2;
}
