// The resource generator: the resource file's records, names and folder
// scans, saves that never leave a torn file, loose files of browser-only
// applications and their purge.
#include "compiler/codegen/ResourceGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/rtl/Stream.h"
#include "runtime/catalog/CatalogCodec.h"

namespace {

namespace fs = std::filesystem;
using namespace bravel::compiler::codegen;
using bravel::runtime::ForEachResourceRecord;
using bravel::runtime::TResourceRecord;

// Runs resource builds in a temporary folder and reads back what they leave on disk. A
// TResourceGenerator collects files, strings, streams and scripts, and WriteResources puts them
// where TResourceTargets says: into a resource file, a browser-module file or loose files. The
// tests then decode the records or compare raw bytes. Where a build depends on the one before it,
// a test runs several generators over the same targets, because the state that links them is in
// the files. The later tests look up resources by name, among built-in images, in the last build
// and in the project's folders.
class TTempFolder {
public:
  TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "bravel-resources-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable buffer; the path is
    // copied before that buffer goes out of scope.
    FPath = ::mkdtemp(pattern.data());
  }
  ~TTempFolder() {
    // The overload with an error code keeps the destructor from throwing when something cannot be
    // deleted. Symbolic links are removed as links, so their targets outside the folder stay.
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  // The name must be relative: joining an absolute path would replace the folder instead of
  // extending it.
  std::string operator/(const std::string &name) const { return (FPath / name).string(); }
  // Makes the parent folders first, so nested names need no preparation, and replaces a file that
  // already exists.
  void Write(const std::string &name, const std::string &bytes) const {
    fs::create_directories((FPath / name).parent_path());
    std::ofstream(FPath / name, std::ios::binary) << bytes;
  }
  const fs::path &Path() const { return FPath; }

private:
  fs::path FPath;
};

// A missing file reads as an empty string, so tests that care about the difference ask fs::exists.
std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "name|type|data" per record of a resource file.
std::vector<std::string> Records(const std::string &path) {
  const std::string bytes = ReadBytes(path);
  std::vector<std::string> rows;
  // Rows keep the order in which the records are visited, so comparing the vector also checks the
  // order. A record without a type shows two bars together, as in "LICENSE||text".
  ForEachResourceRecord(bytes.data(), bytes.size(), path, [&](const TResourceRecord &record) {
    rows.push_back(record.Name + "|" + record.Type + "|" + std::string(record.Bytes()));
  });
  return rows;
}

// Names both output files but leaves the other settings at their defaults. The browser-module file
// is written only when a test also sets BrowserSide.
TResourceTargets ServerTargets(const TTempFolder &folder) {
  TResourceTargets targets;
  targets.ResourceFile = folder / "app.Bvr";
  targets.BrowserModuleFile = folder / "app.bdm";
  return targets;
}

TEST(ResourceGenerator, EmptyBuildsWriteTheCountAlone) {
  TTempFolder folder;
  TResourceTargets targets = ServerTargets(folder);
  targets.BrowserSide = true;
  TResourceGenerator generator(targets);
  generator.WriteResources(false);
  // A build without resources still writes its files: four zero bytes, the record count of 0. The
  // string is made by length because a literal would end at its first zero byte.
  EXPECT_EQ(ReadBytes(folder / "app.Bvr"), std::string(4, '\0'));
  EXPECT_EQ(ReadBytes(folder / "app.bdm"), std::string(4, '\0'));
}

TEST(ResourceGenerator, RecordsInNameOrderWithTheirTypes) {
  TTempFolder folder;
  folder.Write("src/logo.png", "old");
  folder.Write("src/Logo2.PNG", "new");
  folder.Write("src/LICENSE", "text");
  TResourceGenerator generator(ServerTargets(folder));
  generator.AddFile(TVappResourceKind::rkImage, false, "logo.png", folder / "src/logo.png");
  // The newer entry replaces the older one under its own spelling.
  generator.AddFile(TVappResourceKind::rkImage, false, "Logo.PNG", folder / "src/Logo2.PNG");
  // An empty name stands for the file's own name. LICENSE has no extension, so its record has no
  // type.
  generator.AddFile(TVappResourceKind::rkData, false, "", folder / "src/LICENSE");
  // A file that is already missing when it is added is left out without an error, so gone.txt does
  // not appear below.
  generator.AddFile(TVappResourceKind::rkData, false, "gone.txt", folder / "src/missing.txt");
  generator.AddString(TVappResourceKind::rkData, false, "a\nb", "note.txt");
  // The leading byte 1 sorts before the letters, which puts this record first whatever the order
  // of the calls.
  generator.AddStream(TVappResourceKind::rkData, false, "\x01\x02", "\001VAPPGUID");
  generator.WriteResources(false);
  EXPECT_EQ(Records(folder / "app.Bvr"),
            (std::vector<std::string>{"\001VAPPGUID||\x01\x02", "LICENSE||text", "Logo.PNG|PNG|new", "note.txt||a\nb"}));
  EXPECT_FALSE(fs::exists(folder / "app.bdm")) << "a server-only build has no browser-module file";
}

TEST(ResourceGenerator, FolderScansKeepSubFolderNames) {
  TTempFolder folder;
  folder.Write("theme/a/x.png", "from a");
  folder.Write("theme/b/x.png", "from b");
  folder.Write("theme/readme", "r");
  // The link lies inside the scanned folder and must not be picked up: its name is absent from the
  // expected list.
  fs::create_symlink("/etc/hostname", folder.Path() / "theme/link");
  TResourceGenerator generator(ServerTargets(folder));
  generator.AddFolder(folder / "theme", "");
  // The second argument is put before the names, so the same a/x.png becomes a separate entry,
  // Blue/x.png.
  generator.AddFolder(folder / "theme/a", "Blue");
  std::vector<std::string> names;
  for (const auto &[name, resource] : generator.Resources())
    names.push_back(name + (resource->Kind() == TVappResourceKind::rkImage ? " image" : " data"));
  // The order ignores case: b/x.png comes before Blue/x.png because the slash sorts before l. In
  // plain byte order, Blue would come first of all.
  EXPECT_EQ(names, (std::vector<std::string>{"a/x.png image", "b/x.png image", "Blue/x.png image", "readme data"}));
}

TEST(ResourceGenerator, HostileNamesAreRefused) {
  TTempFolder folder;
  TResourceGenerator generator(ServerTargets(folder));
  // The name with a zero byte is built with its length; from a plain literal it would be just "a",
  // which is a valid name. The empty name is refused here, although AddFile accepts one, because a
  // string has no file name to fall back on.
  for (const std::string &name :
       std::vector<std::string>{"../x.png", "a/../../x", "/etc/passwd", "\\abs", "C:\\x", std::string("a\0b", 3), ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(generator.AddString(TVappResourceKind::rkData, false, "x", name), EResourceError);
  }
  // Backslashes between folders are accepted and turned into slashes; only a leading one is
  // refused, as in "\abs" above.
  EXPECT_EQ(CheckedResourceName("img\\sub\\x.png"), "img/sub/x.png");
  EXPECT_TRUE(generator.Resources().empty());
}

// The save fails at its N-th step for N = 1, 2, ... until it succeeds: the
// file is the old one or the new one, never torn.
int GFailAt = 0, GStep = 0;
// Called at each step of a save, where true makes that step fail. With GFailAt at 2 the first call
// counts to 1 and passes, and the second fails.
bool FailNthStep(std::string_view) { return ++GStep == GFailAt; }

TEST(ResourceGenerator, AFailedWriteLeavesThePreviousFile) {
  TTempFolder folder;
  TResourceGenerator first(ServerTargets(folder));
  first.AddString(TVappResourceKind::rkData, false, "old", "a.txt");
  first.WriteResources(false);
  // The bytes that must still be there after each failed save.
  const std::string old = ReadBytes(folder / "app.Bvr");
  TResourceGenerator second(ServerTargets(folder));
  second.AddString(TVappResourceKind::rkData, false, "new", "a.txt");
  // Has no upper bound: it ends with the first save that gets through. If a save had three steps,
  // N = 1 to 3 would fail and N = 4 would succeed.
  for (GFailAt = 1;; ++GFailAt) {
    // The count starts anew for each attempt; otherwise later attempts would begin past the step
    // meant to fail.
    GStep = 0;
    bravel::rtl::SetSaveFaultHook(FailNthStep);
    bool failed = false;
    try {
      second.WriteResources(false);
    } catch (const bravel::rtl::Exception &) {
      failed = true;
    }
    // Taken out before the checks, because a failed ASSERT_EQ leaves the test at once and the hook
    // would stay set for the tests after it.
    bravel::rtl::SetSaveFaultHook(nullptr);
    const std::string now = ReadBytes(folder / "app.Bvr");
    if (!failed) {
      EXPECT_NE(now, old);
      break;
    }
    ASSERT_EQ(now, old) << "step " << GFailAt;
  }
  // Shows that at least one save did fail; without it the test would pass even if the hook were
  // never called.
  EXPECT_GT(GFailAt, 1);
  // A source file that cannot be read fails the write and keeps the file too.
  folder.Write("gone.png", "x");
  TResourceGenerator third(ServerTargets(folder));
  third.AddFile(TVappResourceKind::rkImage, false, "", folder / "gone.png");
  // The file exists when it is added and is gone when it is written, so the write itself must
  // fail. A file missing at AddFile would only have been left out.
  fs::remove(folder / "gone.png");
  EXPECT_THROW(third.WriteResources(false), bravel::rtl::Exception);
  EXPECT_EQ(Records(folder / "app.Bvr").size(), 1u);
}

TEST(ResourceGenerator, UnchangedSourcesKeepTheFile) {
  TTempFolder folder;
  folder.Write("logo.png", "png");
  TResourceTargets targets = ServerTargets(folder);
  // The stamp file belongs to the targets, so it carries over from one generator to the next.
  targets.StampFile = folder / "app.resources";
  // Makes a new generator for each run, as separate builds would, so one run can know of another
  // only through the files on disk.
  auto build = [&](const std::string &guid) {
    TResourceGenerator generator(targets);
    generator.AddFile(TVappResourceKind::rkImage, false, "", folder / "logo.png");
    generator.AddStream(TVappResourceKind::rkData, false, guid, bravel::runtime::records::VappGUID);
    generator.WriteResources(false);
    return Records(folder / "app.Bvr");
  };
  const auto first = build("one");
  // The second run passes "two" but still reads "one" back, since a new GUID alone is no reason to
  // write.
  EXPECT_EQ(build("two"), first) << "only the version GUID differs: nothing is written";
  folder.Write("logo.png", "png, changed");
  // The changed image forces a write, and only then does the new GUID get in. Its record is at
  // index 0 because its name starts with byte 1.
  EXPECT_EQ(build("three")[0], "\001VAPPGUID||three");
}

TEST(ResourceGenerator, BrowserOnlyLooseFilesAndTheirPurge) {
  TTempFolder folder;
  TResourceTargets targets;
  targets.ServerSide = false;
  targets.BrowserSide = true;
  targets.ResourceFolder = folder / "Pub";
  targets.PublicFolder = folder / "Build/Pub";
  targets.ManifestFile = folder / "app.loose";
  folder.Write("src/a.png", "A");
  // Lies in the very folder the generated images go to, so the purge cannot simply empty that
  // folder.
  folder.Write("Pub/Images/System/mine.png", "the user's own");
  {
    TResourceGenerator generator(targets);
    generator.AddFile(TVappResourceKind::rkImage, false, "sub/a.png", folder / "src/a.png");
    generator.AddFile(TVappResourceKind::rkImage, false, "old.png", folder / "src/a.png");
    // The kind decides the place: rkRoot goes to the top of the folder, rkImage to Images/System.
    // As a loose text file, "a\nb" gets CR LF after each line, the last one included.
    generator.AddString(TVappResourceKind::rkRoot, false, "a\nb", "index.html");
    // The flag marks the resource as packaged, which keeps it from being written as a loose file.
    generator.AddString(TVappResourceKind::rkData, true, "packaged", "p.txt");
    generator.AddScript("main.js", "go();");
    generator.WriteResources(false);
  }
  EXPECT_EQ(ReadBytes(folder / "Pub/Images/System/sub/a.png"), "A");
  EXPECT_EQ(ReadBytes(folder / "Pub/index.html"), "a\r\nb\r\n");
  EXPECT_FALSE(fs::exists(folder / "Pub/System/p.txt")) << "a packaged resource is never a loose file";
  EXPECT_EQ(ReadBytes(folder / "Build/Pub/Scripts/System/main.js"), "go();");
  // The image is also found in the public folder, beside the one in the resource folder checked
  // above.
  EXPECT_EQ(ReadBytes(folder / "Build/Pub/Images/System/sub/a.png"), "A");
  // The next build drops old.png: the file it wrote goes, the user's stays.
  {
    TResourceGenerator generator(targets);
    generator.AddFile(TVappResourceKind::rkImage, false, "sub/a.png", folder / "src/a.png");
    // This generator knows only sub/a.png, so both old.png and index.html of the previous build
    // must go.
    generator.WriteResources(true);
  }
  EXPECT_FALSE(fs::exists(folder / "Pub/Images/System/old.png"));
  EXPECT_FALSE(fs::exists(folder / "Pub/index.html"));
  EXPECT_EQ(ReadBytes(folder / "Pub/Images/System/mine.png"), "the user's own");
  EXPECT_TRUE(fs::exists(folder / "Pub/Images/System/sub/a.png"));
}

} // namespace

namespace {

TEST(MiscellaneousResources, MissingImagesAreReportedAndLeftOut) {
  TTempFolder folder;
  folder.Write("arrow.gif", "a");
  folder.Write("System/Buttons/blank.gif", "b");
  folder.Write("other/arrow.gif", "c");
  std::vector<std::string> reports;
  // The constructor looks for the built-in images at once and reports each one it misses.
  // blank.gif is found under System/Buttons and arrow.gif at the top, so neither is among the 23
  // reports.
  TMiscellaneousResources images(folder.Path().string(), [&](const std::string &text) { reports.push_back(text); });
  EXPECT_EQ(reports.size(), 23u);
  EXPECT_EQ(reports.front(), "Cannot find resource file \"" + (folder / "System/Buttons/combo_arrow.png") + "\"");
  // Names are found without regard to case, and the result is the file's full path.
  EXPECT_EQ(images.FindFile("BLANK.GIF"), folder / "System/Buttons/blank.gif");
  // The same file again is reported; another file of the name is numbered.
  reports.clear();
  images.Add(TVappResourceKind::rkImage, folder / "arrow.gif", "");
  images.Add(TVappResourceKind::rkImage, folder / "other/arrow.gif", "");
  EXPECT_EQ(reports, (std::vector<std::string>{"\"arrow.gif\" already exists"}));
  // The number goes behind the extension: the second arrow.gif becomes arrow.gif1, and the first
  // keeps its name.
  EXPECT_EQ(images.FindFile("arrow.gif1"), folder / "other/arrow.gif");
  TResourceGenerator generator(ServerTargets(folder));
  // Must be added before AddTo, which leaves a name that is already taken alone; the built-in
  // blank.gif with "b" therefore does not appear below.
  generator.AddString(TVappResourceKind::rkData, false, "project's own", "blank.gif");
  images.AddTo(generator);
  std::vector<std::string> names;
  for (const auto &[name, resource] : generator.Resources())
    names.push_back(name + "=" + resource->Data());
  EXPECT_EQ(names, (std::vector<std::string>{"arrow.gif=a", "arrow.gif1=c", "blank.gif=project's own"}));
}

// The debugger of the browser side fetches scripts back out of the last
// build: from the browser-module file (else the resource file) of a project
// with a server side, from the system folders of a browser-only one.
TEST(BuiltResources, ReadAndListWhatTheLastBuildLeft) {
  TTempFolder folder;
  TBuiltResources built;
  built.BrowserSide = true;
  built.BrowserModuleFile = folder / "app.bdm";
  built.ResourceFile = folder / "app.Bvr";
  std::string data;
  // Neither file exists yet, which counts as not found and is no error.
  EXPECT_FALSE(ReadBuiltResource(built, "main.js", data));
  EXPECT_TRUE(ListBuiltResources(built).empty());
  {
    TResourceTargets targets = ServerTargets(folder);
    // Without a module file the read has to fall back on the resource file.
    targets.BrowserModuleFile.clear();
    TResourceGenerator generator(targets);
    generator.AddStream(TVappResourceKind::rkData, false, "from the resource file", "Main.js");
    generator.WriteResources(false);
  }
  EXPECT_TRUE(ReadBuiltResource(built, "main.JS", data));
  EXPECT_EQ(data, "from the resource file");
  EXPECT_TRUE(ListBuiltResources(built).empty()) << "only the browser-module file is listed";
  // The module file is put together by hand: the count of 3, then for each record its head and its
  // bytes.
  std::string bdm = bravel::runtime::TResourceFileWriter::CountBytes(3);
  for (const auto &[name, bytes] : {std::pair<std::string, std::string>{"\001GlobalCatalog", "g"},
                                    {"Main.js", "from the module file"},
                                    {"\001LocalConstsBrowserMain", "c"}})
    bdm += bravel::runtime::TResourceFileWriter::RecordHead(name, "", bytes.size()) + bytes;
  // A damaged tail: what comes before it is listed.
  std::ofstream(built.BrowserModuleFile, std::ios::binary) << bdm.substr(0, bdm.size() - 1);
  // The read appends to the string, so the mark stays in front of the data. The module file now
  // wins over the resource file, which still holds its own Main.js.
  data = "<";
  EXPECT_TRUE(ReadBuiltResource(built, "MAIN.js", data));
  EXPECT_EQ(data, "<from the module file");
  EXPECT_FALSE(ReadBuiltResource(built, "\001LocalConstsBrowserMain", data)) << "the cut record is not read";
  // GlobalCatalog is intact but not listed: names that start with byte 1 are not scripts to show.
  EXPECT_EQ(ListBuiltResources(built), (std::vector<std::string>{"Main.js"}));
  built.BrowserSide = false;
  // Both files are still there, but without a browser side nothing is read from them.
  EXPECT_FALSE(ReadBuiltResource(built, "Main.js", data));

  // Browser-only: the system folders, each depth first; other folders and
  // links are not searched.
  TTempFolder resources;
  resources.Write("Images/System/b/logo.png", "deep");
  resources.Write("Images/System/c.png", "c");
  resources.Write("Scripts/System/debug.js", "scripts");
  resources.Write("System/debug.js", "system");
  resources.Write("Other/secret.js", "other");
  fs::create_symlink(resources / "Other", resources / "System/link");
  // Clears the paths and flags of the server build, so that the files of the first folder play no
  // part from here on.
  built = {};
  built.ServerSide = false;
  built.BrowserSide = true;
  built.ResourceFolder = resources.Path().string();
  // Needed because reads append; the text of the earlier read would otherwise stay in front.
  data.clear();
  EXPECT_TRUE(ReadBuiltResource(built, "DEBUG.JS", data));
  // Two files have this name; Scripts/System is searched before System, so "scripts" is found.
  EXPECT_EQ(data, "scripts");
  // secret.js can be reached only through Other or through the link in System, and neither is
  // searched.
  EXPECT_FALSE(ReadBuiltResource(built, "secret.js", data));
  // A browser-only build lists full paths, not record names, and both files named debug.js appear.
  EXPECT_EQ(ListBuiltResources(built),
            (std::vector<std::string>{resources / "Images/System/b/logo.png", resources / "Images/System/c.png",
                                      resources / "Scripts/System/debug.js", resources / "System/debug.js"}));
}

// A resource name stands for the first existing file of the project's
// folders, the controls' finders and the built-in images; a name that
// would leave its folder stands for none.
TEST(BuiltResources, FindResourceFileTriesThePlacesInOrder) {
  TTempFolder folder;
  folder.Write("Resources/both.png", "project");
  folder.Write("Theme/both.png", "theme");
  folder.Write("Theme/theme.png", "theme");
  folder.Write("Resources/Shop.Cart/cart.png", "package");
  folder.Write("Resources/Shop.Cart/sub/x.png", "package");
  folder.Write("adapter/button.png", "adapter");
  folder.Write("secret.txt", "outside");
  folder.Write("Install/arrow.gif", "image");
  // Reports are dropped, since this folder holds hardly any of the built-in images.
  TMiscellaneousResources miscellaneous(folder / "Install", [](const std::string &) {});
  miscellaneous.Add(TVappResourceKind::rkImage, folder / "Install/arrow.gif", "");
  TResourceLookup lookup;
  lookup.ResourceFolder = folder / "Resources";
  lookup.ThemeFolder = folder / "Theme";
  // A package's resources lie in a folder of its name under the resource folder, so cart.png is
  // found in Resources/Shop.Cart.
  lookup.Packages = {"Shop.Cart"};
  // An empty string means that this finder does not know the name, and the search goes on to the
  // next place.
  lookup.Finders.push_back([&](std::string_view name) {
    return name == "button.png" ? folder / "adapter/button.png" : std::string();
  });
  // The lookup holds a pointer, so the images must live as long as it is used.
  lookup.Miscellaneous = &miscellaneous;
  // A null File stands for no result, an empty string. secret.txt does exist, but one level above
  // the searched folders, and Shop.Cart is a folder, which does not count as a file.
  const struct {
    const char *Name, *File;
  } cases[] = {
      {"both.png", "Resources/both.png"},
      {"theme.png", "Theme/theme.png"},
      {"cart.png", "Resources/Shop.Cart/cart.png"},
      {"sub\\x.png", "Resources/Shop.Cart/sub/x.png"},
      {"button.png", "adapter/button.png"},
      {"ARROW.GIF", "Install/arrow.gif"},
      {"missing.png", nullptr},
      {"../secret.txt", nullptr},
      {"/etc/passwd", nullptr},
      {"Shop.Cart", nullptr},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FindResourceFile(lookup, c.Name), c.File ? folder / c.File : std::string()) << c.Name;
}

// The scripts' data records go into the resource file; a build that did not
// generate the scripts again keeps those of the previous file, and nothing
// else of it.
TEST(ResourceGenerator, ScriptDataOfThisRunOrOfThePreviousFile) {
  TTempFolder folder;
  const std::string constants = std::string(1, '\001') + "LocalConstsBrowserapp";
  const std::string units = std::string(1, '\001') + "MainModuleUnits";
  // A null pointer says that the scripts were not generated in this run; an empty map says that
  // they were and have no records. Only null keeps the old records.
  auto build = [&](const std::map<std::string, std::string> *records) {
    TResourceGenerator generator(ServerTargets(folder));
    generator.AddStream(TVappResourceKind::rkData, false, "g", "\001GlobalCatalog");
    // Must come before WriteResources, which replaces the very file the old records are taken
    // from.
    generator.AddScriptData(records, folder / "app.Bvr");
    generator.WriteResources(false);
    return Records(folder / "app.Bvr");
  };
  EXPECT_EQ(build(nullptr), (std::vector<std::string>{"\001GlobalCatalog||g"})) << "no previous file";
  const std::map<std::string, std::string> first{{constants, "c1"}, {units, "u1"}};
  const std::vector<std::string> written{"\001GlobalCatalog||g", constants + "||c1", units + "||u1"};
  EXPECT_EQ(build(&first), written);
  {
    // Leaves a previous file with an older catalogue and an unrelated record beside the scripts'
    // records, so that the next build shows which of them survive.
    TResourceGenerator other(ServerTargets(folder));
    other.AddStream(TVappResourceKind::rkData, false, "old", "\001GlobalCatalog");
    other.AddScriptData(&first, "");
    other.AddStream(TVappResourceKind::rkData, false, "stale", "other.txt");
    other.WriteResources(false);
  }
  // c1 and u1 come from the previous file, while the catalogue is this run's "g" and not "old",
  // and other.txt is gone.
  EXPECT_EQ(build(nullptr), written) << "only the scripts' records are carried over";
  const std::map<std::string, std::string> none;
  // The empty map drops c1 and u1, though the previous file still had them.
  EXPECT_EQ(build(&none), (std::vector<std::string>{"\001GlobalCatalog||g"})) << "scripts without records";
}

// A build with a browser side carries its scripts in the resource file (as
// typeless stream records) and in the browser-module file; a build that did
// not generate them again keeps both files' scripts, while a script file of
// its own resources stays as this run has it.
TEST(ResourceGenerator, ScriptsOfThisRunOrOfThePreviousFiles) {
  TTempFolder folder;
  TResourceTargets targets = ServerTargets(folder);
  targets.BrowserSide = true;
  folder.Write("lib/extra.js", "file");
  {
    TResourceGenerator generator(targets);
    generator.AddStream(TVappResourceKind::rkScript, false, "main", "app.js");
    // A script needs both calls: AddStream puts it into the resource file and AddScript into the
    // browser-module file. extra.js gets only the first and is therefore missing from app.bdm.
    generator.AddScript("app.js", "main");
    generator.AddStream(TVappResourceKind::rkScript, false, "old extra", "extra.js");
    const std::map<std::string, std::string> records;
    generator.AddScriptData(&records, folder / "app.Bvr");
    generator.WriteResources(false);
  }
  EXPECT_EQ(Records(folder / "app.Bvr"), (std::vector<std::string>{"app.js||main", "extra.js||old extra"}));
  EXPECT_EQ(Records(folder / "app.bdm"), (std::vector<std::string>{"app.js||main"}));
  TResourceGenerator again(targets);
  // Takes a name that the previous file also has, so this run's file must win over the carried
  // "old extra".
  again.AddFile(TVappResourceKind::rkScript, false, {}, folder / "lib/extra.js");
  again.AddScriptData(nullptr, folder / "app.Bvr");
  again.WriteResources(false);
  // app.js is carried over without a type, as it was written. extra.js has the type js because it
  // now comes from a file, which also shows that it is the new one.
  EXPECT_EQ(Records(folder / "app.Bvr"), (std::vector<std::string>{"app.js||main", "extra.js|js|file"}));
  // No AddScript call was made in this run, yet app.js is still here: the module file's scripts
  // are kept as well.
  EXPECT_EQ(Records(folder / "app.bdm"), (std::vector<std::string>{"app.js||main"}));
}

} // namespace
