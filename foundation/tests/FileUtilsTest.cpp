// Tests of the file and path routines.
#include "foundation/FileUtils.h"

#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::TScopedEnv;
using testing::TScratchFolder;
using testing::WriteTextFile;

// Copies the entries in order into a vector, which the tests can compare with an expected list in
// one step.
std::vector<std::string> ListLines(const rtl::TStrings &list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list[i]);
  return lines;
}

TEST(TempNames, CreateEmptyUniqueFilesAndPrivateFolders) {
  TScratchFolder scratch;
  TScopedEnv env;
  // TempFolder follows TMPDIR, so the names made below land in the scratch folder and go away with
  // it.
  env.Set("TMPDIR", scratch.Path().c_str());
  EXPECT_EQ(TempFolder(), scratch.Path() + "/");
  // An empty folder argument means TempFolder(), so both names must begin with the same scratch
  // path although only the second call passes it.
  const std::string first = NewTempFileName("");
  const std::string second = NewTempFileName(scratch.Path());
  EXPECT_NE(first, second);
  for (const std::string &name : {first, second}) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(name.rfind(scratch.Path() + "/brn", 0), 0u) << name;
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(fs::file_size(name), 0u);
  }
  try {
    // The failure must surface as EFCreateError with the name that was tried and the system's
    // reason. The pattern leaves six characters between the prefix and .tmp for the unique part.
    GetTempFileNameIn("pkg", scratch / "missing");
    ADD_FAILURE() << "no error for a missing folder";
  } catch (const rtl::EFCreateError &e) {
    EXPECT_TRUE(std::regex_match(e.Message(), std::regex("Cannot create file \".*/missing/pkg.{6}\\.tmp\"\\. "
                                                         "No such file or directory")))
        << e.Message();
  }
  const std::string folder = CreateUniqueTempFolder();
  // The folder name ends in a separator, so parent_path() only strips that and filename() then
  // gives the last folder itself.
  const std::string name = fs::path(folder).parent_path().filename().string();
  EXPECT_EQ(folder, scratch / name + "/");
  // The form is that of a random (version 4) GUID in braces: the third group starts with 4 and the
  // fourth with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(name, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                                "[0-9A-F]{12}\\}")))
      << name;
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Relative is the result when the last argument of MakeRelativePath is false, WithoutDot when it
// is true. The two differ only where the path lies at or below the base, as "./B/file" and
// "B/file" do.
struct TRelativeCase {
  const char *Base, *Path;
  const char *Relative, *WithoutDot;
};

TEST(RelativePaths, MakeAndExpandAreInverse) {
  const TRelativeCase cases[] = {
      {"/A/C", "/A/B/file", "../B/file", "../B/file"},
      {"/A", "/A/B/file", "./B/file", "B/file"},
      {"/A/", "/A/B/file", "./B/file", "B/file"},
      {"/A/B", "/A/BC/file", "../BC/file", "../BC/file"},
      {"/home/u", "/etc/x", "../../etc/x", "../../etc/x"},
      {"/A", "/A", "./", ""},
      // Folder names differ in case: different folders.
      {"/A/b", "/A/B/file", "../B/file", "../B/file"},
      // Stored paths.
      {"C:\\A\\C", "C:\\A\\B\\file", "../B/file", "../B/file"},
  };
  for (const TRelativeCase &c : cases) {
    SCOPED_TRACE(std::string(c.Base) + " " + c.Path);
    // The common part is compared by whole folder names. /A/C and /A/B/file share /A, so C costs
    // one "..", and /A/B is no parent of /A/BC/file although the text begins alike.
    EXPECT_EQ(MakeRelativePath(c.Base, c.Path, false), c.Relative);
    EXPECT_EQ(MakeRelativePath(c.Base, c.Path, true), c.WithoutDot);
    // Only paths that start with a slash make the round trip; the stored drive path is checked by
    // its relative text alone.
    if (c.Path[0] == '/') {
      // Appending an empty part adds a trailing separator where none is there, so /A and /A/
      // compare equal after normalising. The case whose relative form is "./" or empty needs this.
      const fs::path expected = (fs::path(c.Path) / "").lexically_normal();
      EXPECT_EQ((fs::path(ExpandRelativePath(c.Base, c.Relative)) / "").lexically_normal(), expected);
      EXPECT_EQ((fs::path(ExpandRelativePath(c.Base, c.WithoutDot)) / "").lexically_normal(), expected);
    }
  }
  // A path on another drive or an empty one.
  EXPECT_EQ(MakeRelativePath("C:\\A", "D:\\x", false), "D:\\x");
  EXPECT_EQ(MakeRelativePath("/A", "", false), "");
}

// Expected results for the base /A/B/C. Each ".." drops one folder, so ../../x gives /A/x, and
// surplus ones stop at the root: ../../../../x gives /x. A rooted path ignores the base, and a
// drive path comes back unchanged.
TEST(RelativePaths, ExpandFollowsTheLeadingForm) {
  const std::pair<const char *, const char *> cases[][1] = {
      {{"../../x", "/A/x"}},     {{"..\\..\\x", "/A/x"}},   {{"./x", "/A/B/C/x"}},
      {{".\\x\\y", "/A/B/C/x/y"}}, {{"x", "/A/B/C/x"}},      {{"", "/A/B/C"}},
      {{"/x", "/x"}},            {{"\\x", "/x"}},           {{"C:\\x", "C:\\x"}},
      {{"../../../../x", "/x"}},
  };
  // Each case is an array of one pair, so the binding [c] unpacks that array and c is the pair.
  for (const auto &[c] : cases)
    EXPECT_EQ(ExpandRelativePath("/A/B/C", c.first), c.second) << c.first;
  EXPECT_EQ(ExpandRelativePath("/A/", "x"), "/A/x");
}

TEST(RelativePaths, ClassifiesRootsAndRelativePaths) {
  // Either slash at the start, a drive or a URL scheme makes a path not relative; a leading dot
  // does not.
  const std::pair<const char *, bool> relative[] = {
      {"x", true}, {"./x", true}, {"..\\x", true}, {"/x", false}, {"\\x", false}, {"C:\\x", false},
      {"http://host/x", false}};
  for (const auto &[path, expected] : relative)
    EXPECT_EQ(IsRelativePath(path), expected) << path;
  // A drive needs its separator to be a root, so C: alone is not one, and a network root needs
  // both server and share. The slash after the share is optional.
  const std::pair<const char *, bool> roots[] = {
      {"/", true},          {"\\", true},     {"C:\\", true},   {"c:/", true},  {"\\\\server\\share", true},
      {"//server/share/", true}, {"/home", false}, {"C:", false}, {"\\\\server", false}, {"", false}};
  for (const auto &[path, expected] : roots)
    EXPECT_EQ(IsDriveRoot(path), expected) << path;
}

TEST(PathLists, SplitKeepsQuotedEntriesAndBlanksInside) {
  // Semicolons and commas both separate entries unless they are quoted, so "/p,q" stays whole.
  // Blanks around an entry are trimmed, those inside it are kept, and entries with nothing left
  // are dropped.
  const std::pair<const char *, std::vector<std::string>> cases[] = {
      {"a;b,c", {"a", "b", "c"}},
      {"\"/my units/x\";\"/p,q\"", {"/my units/x", "/p,q"}},
      {" a ; ;b c ", {"a", "b c"}},
      {"", {}},
  };
  // One list serves all the cases, so SplitListText has to replace the earlier content; the empty
  // text at the end would otherwise still show a and b c.
  rtl::TStringList list;
  for (const auto &[text, expected] : cases) {
    SplitListText(text, list);
    EXPECT_EQ(ListLines(list), expected) << text;
  }
}

TEST(PathLists, FindFileOnPathSearchesTheBaseThenTheAccessibleEntries) {
  TScratchFolder base;
  for (const char *name : {"my units/Unit1.pas", "lib/Lib.inc", "Main.pas"})
    WriteTextFile(base / name, "");
  const std::string list = "lib;\"my units\";missing";
  // Each entry is made absolute and gets a trailing slash, quotes return only where there is a
  // blank, and the folder that doesn't exist is dropped. The / operator binds tighter than +, so
  // the expected text is two scratch paths joined.
  EXPECT_EQ(ExpandPathList(base.Path(), list), base / "lib/;\"" + base / "my units/\"");
  // A name without an extension gets the default one, and case is ignored, but the result has the
  // spelling on disk: unit1.PAS finds Unit1.pas. Main.pas is in no list entry and is found in the
  // base. A name not found comes back as it was given.
  const std::pair<const char *, std::string> cases[] = {
      {"Unit1", base / "my units/Unit1.pas"},
      {"unit1.PAS", base / "my units/Unit1.pas"},
      {"Lib.inc", base / "lib/Lib.inc"},
      {"Main", base / "Main.pas"},
      {"Nowhere", "Nowhere"},
      {"", ""},
  };
  for (const auto &[name, expected] : cases)
    EXPECT_EQ(FindFileOnPath(base.Path(), list, name, "pas"), expected) << name;
  // A full name that exists is returned even though neither the base nor the list leads to it.
  EXPECT_EQ(FindFileOnPath("/elsewhere", "", base / "Main.pas", "pas"), base / "Main.pas");
}

TEST(Files, SameFileContentsComparesEveryByte) {
  TScratchFolder scratch;
  // File c differs from a only in its last byte, number 200000, so comparing sizes or just the
  // first block would wrongly call them equal.
  const std::string big(200000, 'x');
  WriteTextFile(scratch / "a", big);
  WriteTextFile(scratch / "b", big);
  WriteTextFile(scratch / "c", big.substr(0, big.size() - 1) + "y");
  WriteTextFile(scratch / "short", "x");
  WriteTextFile(scratch / "empty1", "");
  WriteTextFile(scratch / "empty2", "");
  fs::create_directories(scratch / "folder");
  // A folder is not equal even to itself, because only files have contents to compare.
  const std::tuple<const char *, const char *, bool> cases[] = {
      {"a", "b", true},       {"a", "c", false},      {"a", "short", false},  {"empty1", "empty2", true},
      {"a", "missing", false}, {"folder", "folder", false},
  };
  for (const auto &[first, second, expected] : cases)
    EXPECT_EQ(SameFileContents(scratch / first, scratch / second), expected) << first << " " << second;
  EXPECT_EQ(FileSizeOf(scratch / "a"), int64_t(big.size()));
  // Zero stands for missing files and folders as well as empty files, so the size alone can't tell
  // whether a file exists.
  EXPECT_EQ(FileSizeOf(scratch / "missing"), 0);
  EXPECT_EQ(FileSizeOf(scratch / "folder"), 0);
}

TEST(Files, CopyFilesCopiesFilesFoldersAndWildcardMatches) {
  TScratchFolder scratch;
  // One folder is named sub.txt on purpose, so that *.txt matches a folder as well as files. Each
  // file holds its own name, which makes the contents distinct.
  for (const char *name : {"src/a.txt", "src/b.txt", "src/c.dat", "src/sub.txt/d.txt"})
    WriteTextFile(scratch / name, name);

  // The last argument decides whether folders matching a wildcard are copied too. Here it is false
  // and sub.txt is left out; below it is true and sub.txt arrives with its content.
  EXPECT_TRUE(CopyFiles(scratch / "src/*.txt", scratch / "flat", false));
  EXPECT_TRUE(fs::exists(scratch / "flat/a.txt"));
  EXPECT_TRUE(fs::exists(scratch / "flat/b.txt"));
  EXPECT_FALSE(fs::exists(scratch / "flat/c.dat"));
  EXPECT_FALSE(fs::exists(scratch / "flat/sub.txt"));

  EXPECT_TRUE(CopyFiles(scratch / "src/*.txt", scratch / "deep", true));
  EXPECT_TRUE(fs::exists(scratch / "deep/sub.txt/d.txt"));

  // A folder onto a new name becomes it; onto an existing folder goes inside.
  EXPECT_TRUE(CopyFiles(scratch / "src", scratch / "copy", false));
  EXPECT_TRUE(fs::exists(scratch / "copy/sub.txt/d.txt"));
  // The trailing separator makes no difference to the source name. As copy exists by now, the
  // folder goes inside it as copy/src.
  EXPECT_TRUE(CopyFiles(scratch / "src/", scratch / "copy", false));
  EXPECT_TRUE(fs::exists(scratch / "copy/src/a.txt"));

  // A file replaces what is there, or goes into a folder.
  WriteTextFile(scratch / "copy/a.txt", "old");
  EXPECT_TRUE(CopyFiles(scratch / "src/c.dat", scratch / "copy/a.txt", false));
  EXPECT_TRUE(SameFileContents(scratch / "copy/a.txt", scratch / "src/c.dat"));
  EXPECT_TRUE(CopyFiles(scratch / "src/c.dat", scratch / "flat", false));
  EXPECT_TRUE(fs::exists(scratch / "flat/c.dat"));

  // A folder copied into itself would meet its own output, so the call must refuse before it
  // creates anything.
  EXPECT_FALSE(CopyFiles(scratch / "src", scratch / "src/inner", false));
  EXPECT_FALSE(fs::exists(scratch / "src/inner"));
  EXPECT_FALSE(CopyFiles(scratch / "missing", scratch / "x", false));
}

TEST(Files, DeleteFolderTakesTrailingSeparatorsAndWildcardFolders) {
  TScratchFolder scratch;
  for (const char *name : {"tree/x/y.txt", "cache1/z", "cache2", "keep"})
    WriteTextFile(scratch / name, "");
  EXPECT_TRUE(DeleteFolder(scratch / "tree/"));
  EXPECT_FALSE(fs::exists(scratch / "tree"));
  // The pattern takes both the folder cache1 and the plain file cache2.
  EXPECT_TRUE(DeleteFolder(scratch / "cache*"));
  EXPECT_FALSE(fs::exists(scratch / "cache1"));
  EXPECT_FALSE(fs::exists(scratch / "cache2"));
  EXPECT_TRUE(fs::exists(scratch / "keep"));
  // An empty name and the root are refused, so a path that was put together wrongly can't wipe the
  // disk.
  EXPECT_FALSE(DeleteFolder(""));
  EXPECT_FALSE(DeleteFolder("/"));
}

TEST(Files, ListFilesAndFindFileInTree) {
  TScratchFolder scratch;
  for (const char *name : {"b.xml", "a.xml", "c.XML", "Makefile"})
    WriteTextFile(scratch / name, "");
  fs::create_directories(scratch / "folder.xml");
  rtl::TStringList list;
  // This entry must be gone after the call: ListFiles replaces the list's content rather than
  // adding to it.
  list.Add("stale");
  ListFiles(scratch / "*.xml", list, false);
  // The result is sorted and the pattern respects case, so c.XML is missing; folder.xml matches
  // but is a folder.
  EXPECT_EQ(ListLines(list), (std::vector<std::string>{"a.xml", "b.xml"}));
  // *.* also matches names without a dot, such as Makefile. The true argument strips the
  // extensions, and capitals sort before small letters.
  ListFiles(scratch / "*.*", list, true);
  EXPECT_EQ(ListLines(list), (std::vector<std::string>{"Makefile", "a", "b", "c"}));
  // Links count as what they lead to; one that leads nowhere is no folder.
  fs::create_directory_symlink(scratch / "folder.xml", scratch / "linked-folder.xml");
  fs::create_symlink(scratch / "a.xml", scratch / "linked.xml");
  fs::create_symlink(scratch / "missing", scratch / "dangling.xml");
  ListFiles(scratch / "*.xml", list, false);
  // The dangling link is listed because it is not a folder, while the link to folder.xml is left
  // out like the folder itself.
  EXPECT_EQ(ListLines(list), (std::vector<std::string>{"a.xml", "b.xml", "dangling.xml", "linked.xml"}));
  ListFiles(scratch / "missing-folder/*.*", list, false);
  EXPECT_EQ(list.Count(), 0);
  std::map<std::string, std::pair<bool, bool>> kinds;
  for (const TFolderEntry &entry : ReadFolder(scratch.Path()))
    kinds[entry.Name] = {entry.File, entry.Folder};
  // Four files, one folder and three links make 8, so the entries . and .. are not reported.
  EXPECT_EQ(kinds.size(), 8u);
  EXPECT_EQ(kinds["a.xml"], std::make_pair(true, false));
  EXPECT_EQ(kinds["folder.xml"], std::make_pair(false, true));
  EXPECT_EQ(kinds["linked-folder.xml"], std::make_pair(false, true));
  EXPECT_EQ(kinds["linked.xml"], std::make_pair(true, false));
  // An entry can be neither file nor folder, so code that reads these flags must not take one as
  // the opposite of the other.
  EXPECT_EQ(kinds["dangling.xml"], std::make_pair(false, false));
  EXPECT_TRUE(ReadFolder(scratch / "missing-folder").empty());

  TScratchFolder tree;
  for (const char *name : {"b/x.txt", "a/deep/x.txt", "a/Y.txt"})
    WriteTextFile(tree / name, "");
  // Both a/deep and b hold an x.txt. The one under a is returned although it lies deeper, so the
  // depth does not decide.
  EXPECT_EQ(FindFileInTree(tree.Path(), "x.txt"), tree / "a/deep/x.txt");
  // Case is ignored in the search, and the result has the spelling on disk.
  EXPECT_EQ(FindFileInTree(tree.Path(), "y.txt"), tree / "a/Y.txt");
  EXPECT_EQ(FindFileInTree(tree.Path(), "z.txt"), "");
}

TEST(Files, FileExtensionIsAfterTheLastDotOfTheName) {
  // Dots in folder names don't count. A leading dot does, so .bashrc gives bashrc, where
  // std::filesystem would report no extension.
  const std::pair<const char *, const char *> cases[] = {
      {"Form1.Bfr", "Bfr"}, {"/a/b/Form1.x.Bfr", "Bfr"}, {"/a.b/Form1", ""}, {"Form1.", ""},
      {".bashrc", "bashrc"}, {"", ""},
  };
  for (const auto &[name, extension] : cases)
    EXPECT_EQ(FileExtension(name), extension) << name;
}

TEST(Files, GetFileTimesGivesLocalTimesOfFilesOnly) {
  TScratchFolder scratch;
  WriteTextFile(scratch / "f", "x");
  // 2021-03-04 05:06:07.5 local time.
  tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 mean March 2021.
  local.tm_year = 121;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // A negative value lets mktime work out whether daylight saving applies, so the test holds in
  // any time zone.
  local.tm_isdst = -1;
  // The first entry is the access time, the second the modification time. 500000000 nanoseconds
  // are the 500 milliseconds expected below.
  const timespec times[2] = {{mktime(&local), 500000000}, {mktime(&local), 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "f").c_str(), times, 0), 0);
  rtl::TDateTime creation = -1, lastWrite = -1;
  ASSERT_TRUE(GetFileTimes(scratch / "f", creation, lastWrite));
  EXPECT_DOUBLE_EQ(lastWrite, rtl::EncodeDateTime(2021, 3, 4, 5, 6, 7, 500));
  // The creation time can't be set by utimensat, so the test only asks for a plausible value.
  EXPECT_GT(creation, 0);
  {
    // An open file tells the same.
    rtl::TDateTime openLastWrite = -1, openCreation = -1;
    rtl::TFileStream file(scratch / "f", rtl::fmOpenRead);
    ASSERT_TRUE(GetFileTimes(file, openCreation, openLastWrite));
    EXPECT_DOUBLE_EQ(openLastWrite, lastWrite);
    EXPECT_DOUBLE_EQ(openCreation, creation);
  }
  // Reset to a value no real result has, to show that a failed call leaves both arguments
  // untouched.
  creation = lastWrite = -1;
  EXPECT_FALSE(GetFileTimes(scratch.Path(), creation, lastWrite));
  EXPECT_FALSE(GetFileTimes(scratch / "missing", creation, lastWrite));
  EXPECT_EQ(creation, -1);
  EXPECT_EQ(lastWrite, -1);
}

TEST(Folders, EnsureAccessAndChange) {
  TScratchFolder scratch;
  EXPECT_TRUE(EnsureFolder(scratch / "a/b/c"));
  // A folder that already exists counts as success, but a file of that name, tried below, does
  // not.
  EXPECT_TRUE(EnsureFolder(scratch / "a/b/c"));
  EXPECT_TRUE(DirectoryAccessible(scratch / "a/b/c"));
  WriteTextFile(scratch / "file", "");
  EXPECT_FALSE(EnsureFolder(scratch / "file"));
  EXPECT_FALSE(EnsureFolder(""));
  EXPECT_FALSE(DirectoryAccessible(scratch / "file"));
  EXPECT_FALSE(DirectoryAccessible(""));
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that run afterwards.
  const fs::path previous = fs::current_path();
  EXPECT_TRUE(ChangeFolder(scratch / "a/b"));
  EXPECT_EQ(fs::current_path(), fs::path(scratch / "a/b"));
  EXPECT_FALSE(ChangeFolder(scratch / "missing"));
  fs::current_path(previous);
}

TEST(PathTexts, TrailingSeparatorsSlashesAndQuotes) {
  EXPECT_EQ(AddTrailingBackslash("/a"), "/a/");
  EXPECT_EQ(AddTrailingBackslash("/a/"), "/a/");
  // An empty path stays empty; adding a separator would turn it into the root.
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingSlash("http://h"), "http://h/");
  // Only one separator is removed, so /a// becomes /a/ and not /a.
  EXPECT_EQ(RemoveTrailingBackslash("/a//"), "/a/");
  EXPECT_EQ(RemoveTrailingBackslash("C:\\a\\"), "C:\\a");
  EXPECT_EQ(SlashesFromBackslashes("a\\b\\c"), "a/b/c");
  EXPECT_EQ(QuoteIfBlank("/my units/"), "\"/my units/\"");
  EXPECT_EQ(QuoteIfBlank("/units/"), "/units/");
}

} // namespace
} // namespace bravel::foundation
