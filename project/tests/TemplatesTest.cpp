// Project templates: the template list and its settings, a template copied
// under a new project name, and the checks of a new project's file name.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "project/Messages.h"
#include "project/Templates.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

// Runs the template manager on small template trees written to a fresh temporary folder. A tree
// has a settings file T/Name.BRTemplate and, beside it, a folder T/Name with one subfolder for
// each language. The tests write these files first, then build a manager on T, and either ask it
// for settings or let it copy a template and compare the files on disk. The copy tests cover
// renaming, dropped samples and links to them, and failures that leave nothing behind. The file
// name check at the end works without a manager.
class TemplatesTest : public ::testing::Test {
protected:
  void SetUp() override { Folder = foundation::CreateUniqueTempFolder(); }
  void TearDown() override { fs::remove_all(Folder); }
  // Paths are appended to Folder directly, so it has to end with a separator.
  void Write(const std::string &relative, const std::string &bytes) {
    fs::create_directories(fs::path(Folder + relative).parent_path());
    rtl::WriteFileBytes(Folder + relative, bytes);
  }
  // Gives names relative to the folder, hidden files included; empty directories do not show up.
  // Throws when the folder does not exist.
  std::vector<std::string> FilesBelow(const std::string &folder) {
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        files.push_back(fs::path(entry.path()).lexically_relative(folder).string());
    // Directory iteration has no fixed order, so the names are sorted. The order is by byte, which
    // puts "_ShopBuild" after the names that start with a capital.
    std::sort(files.begin(), files.end());
    return files;
  }
  std::string Folder;
};

TEST_F(TemplatesTest, ReadsTemplateSettings) {
  // Platform2 is left out on purpose: the numbering ends at the first gap, so Platform3 is ignored
  // and the count below is 2.
  Write("T/Default.BRTemplate", "[General]\nName=Default\nBasic=Basic\\Default.bvp\nPlatform0=Desktop\n"
                                "Platform1=Phone\nPlatform3=Tablet\nPageImage1=phone.png\nPascal=Pascal\\Default.bvp\n");
  Write("T/Widgets.BRTemplate", "[General]\nProjectKind=package\n");
  TTemplateManager manager(Folder + "T");
  ASSERT_EQ(manager.Templates().size(), 2u);
  // The lookup ignores case, and a settings file without ProjectKind is found under kind 1.
  TTemplate *def = manager.FindTemplate("default", 1);
  ASSERT_NE(def, nullptr);
  // The backslash in the setting comes back as a forward slash, below the folder named after the
  // template.
  EXPECT_EQ(def->GetLanguageFile(1), Folder + "T/Default/Basic/Default.bvp");
  EXPECT_EQ(def->GetLanguageDir(1), Folder + "T/Default/Basic/");
  // Language 2 gives an empty name even though the settings name both a Basic and a Pascal
  // project.
  EXPECT_EQ(def->GetLanguageFile(2), "");
  EXPECT_EQ(def->GetPlatformCount(), 2);
  std::string name, image;
  def->GetPlatform(1, name, image);
  EXPECT_EQ(name, "Phone");
  // PageImage1 belongs to Platform1. The path is built from the settings alone, as no phone.png
  // was written.
  EXPECT_EQ(image, Folder + "T/Default/Pascal/TemplatePageImages/phone.png");
  // ProjectKind=package makes this kind 2, so a search for kind 1 misses it. Having no Name
  // setting, it takes the name of its file.
  EXPECT_EQ(manager.FindTemplate("Widgets", 1), nullptr);
  ASSERT_NE(manager.FindTemplate("Widgets", 2), nullptr);
  EXPECT_EQ(manager.FindTemplate("Widgets", 2)->GetName(), "Widgets");
}

TEST_F(TemplatesTest, CopyRenamesTheTemplateNameAndDropsSamples) {
  Write("T/Default.BRTemplate", "[General]\nBasic=Basic\\Default.bvp\n");
  // Each file contains its own template name, so a copied file still tells where it came from.
  for (const char *file : {"Default.bvp", "Default.Bvd", "Default.bvp.bak", "_DefaultBuild/x.js", "Index_Sample.bpg",
                           "Login_sample.BFR", "Index_Sample.bqr", "Index.bpg", "TemplatePageImages/a.png",
                           "TemplatePageImages/sub/b.png", ".git/config"})
    Write(std::string("T/Default/Basic/") + file, file);
  TTemplateManager manager(Folder + "T");
  manager.CreateProjectFromTemplate(Folder + "new/Shop/Shop.bvp", "Default", 1, 1, false);
  // Of eleven files seven arrive. Default becomes Shop in Default.bvp, Default.Bvd and
  // _DefaultBuild, but Default.bvp.bak keeps its name. The sample .bpg and .BFR files go whatever
  // their case, while Index_Sample.bqr stays. Images directly in TemplatePageImages and the .git
  // folder are left out, but sub/b.png is copied.
  EXPECT_EQ(FilesBelow(Folder + "new/Shop"),
            (std::vector<std::string>{"Default.bvp.bak", "Index.bpg", "Index_Sample.bqr", "Shop.Bvd", "Shop.bvp",
                                      "TemplatePageImages/sub/b.png", "_ShopBuild/x.js"}));
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "new/Shop/Shop.bvp"), "Default.bvp");
}

// A form whose controls link to the sample page, to another page and to a
// site; a dropped sample page's links go, the others stay.
TEST_F(TemplatesTest, DroppedSamplePagesLoseTheLinksOfTheRemainingForms) {
  // Two links lead to the sample page, one in other case and one with a suffix after the page
  // name. The other two must survive, although the site's address ends in the sample's name.
  const std::string design =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<brn:object brn:class=\"TWebForm\" brn:name=\"Orders\" HyperLink=\"'index_sample'\">\r\n"
      "  <brn:object brn:class=\"TWebPanel\" brn:name=\"Panel1\">\r\n"
      "    <brn:object brn:class=\"TWebLabel\" brn:name=\"Label1\" HyperLink=\"'Index_Sample/[id=3]'\" />\r\n"
      "    <brn:object brn:class=\"TWebLabel\" brn:name=\"Label2\" HyperLink=\"'Contact'\" />\r\n"
      "  </brn:object>\r\n"
      "  <brn:object brn:class=\"TWebButton\" brn:name=\"Button1\" HyperLink=\"'https://example.org/Index_Sample'\" />\r\n"
      "</brn:object>\r\n";
  Write("T/Default.BRTemplate", "[General]\nBasic=Basic\\Default.bvp\n");
  Write("T/Default/Basic/Default.bvp", "project");
  Write("T/Default/Basic/Index_Sample.bpg", "sample page");
  // Has the extension of a page but plain text inside, so the link clean-up must cope with a file
  // it cannot read as a record.
  Write("T/Default/Basic/Notes.bpg", "not a record");
  {
    // The inner block ends the record's life before the manager gets to read the saved file.
    database::TStorageRecord record("", "Orders", nullptr, "utf-8", true, database::smReadWrite);
    record.Description = "Orders form";
    record.Data(database::sdProperties)->WriteText(design);
    record.Data(database::sdServerCode)->WriteText("Sub Go()\r\nEnd Sub");
    record.SaveToFile(Folder + "T/Default/Basic/Orders.bfr", false);
  }
  // Loads a form and returns its design, with the server code handed out through the parameter.
  // Both are copied into strings because the record ends with the call.
  auto designOf = [](const std::string &file, std::string &code) {
    database::TStorageRecord record("", "Orders", nullptr, "utf-8", true, database::smReadOnly);
    EXPECT_TRUE(record.LoadFromFile(file, false));
    code = std::string(record.Data(database::sdServerCode)->Bytes());
    return std::string(record.Data(database::sdProperties)->Bytes());
  };
  TTemplateManager manager(Folder + "T");
  manager.CreateProjectFromTemplate(Folder + "Shop/Shop.bvp", "Default", 1, 1, false);
  std::string code;
  const std::string dropped = designOf(Folder + "Shop/Orders.bfr", code);
  EXPECT_EQ(code, "Sub Go()\r\nEnd Sub");
  EXPECT_EQ(dropped.find("HyperLink=\"'index_sample'\""), std::string::npos) << dropped;
  EXPECT_EQ(dropped.find("Index_Sample/[id=3]"), std::string::npos) << dropped;
  // Just the link attribute goes; the control that carried it stays in the design.
  EXPECT_NE(dropped.find("brn:name=\"Label1\""), std::string::npos) << dropped;
  EXPECT_NE(dropped.find("HyperLink=\"'Contact'\""), std::string::npos) << dropped;
  EXPECT_NE(dropped.find("HyperLink=\"'https://example.org/Index_Sample'\""), std::string::npos) << dropped;
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "Shop/Notes.bpg"), "not a record");
  // The rewritten design still reads as a component stream.
  rtl::TMemoryStream xml, binary;
  xml.Write(dropped.data(), int32_t(dropped.size()));
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  xml.SetPosition(0);
  EXPECT_EQ(foundation::XMLStreamToComponentStream(xml, binary), "utf-8");
  EXPECT_GT(binary.Size(), 0);

  // Kept samples keep their links.
  manager.CreateProjectFromTemplate(Folder + "Kept/Shop.bvp", "Default", 1, 1, true);
  const std::string kept = designOf(Folder + "Kept/Orders.bfr", code);
  EXPECT_NE(kept.find("HyperLink=\"'index_sample'\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("Index_Sample/[id=3]"), std::string::npos) << kept;
}

TEST_F(TemplatesTest, MissingTemplateOrDialectFailsAtOnce) {
  Write("T/Default.BRTemplate", "[General]\nBasic=Basic\\Default.bvp\nPascal=Pascal\\Gone.bvp\n");
  TTemplateManager manager(Folder + "T");
  struct TCase {
    const char *Template;
    int Language;
    std::string Message;
  };
  // An unknown template and a language without a usable project get different messages. Pascal
  // names a file that is never written.
  const TCase cases[] = {{"Nope", 1, "The project template \"Nope\" does not exist."},
                         {"Default", 0, "The project template \"Default\" has no project for this language."},
                         {"Default", 2, "The project template \"Default\" has no project for this language."}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Template);
    try {
      manager.CreateProjectFromTemplate(Folder + "new/Shop.bvp", c.Template, 1, c.Language, false);
      // Reached only when nothing was thrown; an exception of another type would leave the test
      // instead of being caught here.
      ADD_FAILURE() << "no error";
    } catch (const ETemplateError &error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
    // The checks come before any folder is made, so not even the parent of the new project exists.
    EXPECT_FALSE(fs::exists(Folder + "new"));
  }
}

TEST_F(TemplatesTest, NewProjectFileNameChecks) {
  Write("Taken.bvp", "");
  struct TCase {
    std::string File;
    bool Ok;
    std::string Message;
  };
  // A failing case with an empty Message leaves the wording open, as for the name that starts with
  // a digit. A dot inside the name is accepted.
  const TCase cases[] = {
      {"", false, "Please specify a filename."},
      {Folder + "Taken.bvp", false,
       "The file \"" + Folder + "Taken.bvp\" already exists.\r\nPlease choose another filename."},
      {Folder + "SYSTEM.bvp", false, "\"SYSTEM\" is reserved for internal use. Please choose another name."},
      {Folder + "1abc.bvp", false, ""},
      {Folder + "My.Shop.bvp", true, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    // Starts with old text, so an accepted name has to clear the message and not merely leave it
    // alone.
    std::string message = "old";
    EXPECT_EQ(CheckNewProjectFileName(c.File, message), c.Ok);
    if (c.Ok)
      EXPECT_EQ(message, "");
    else if (!c.Message.empty())
      EXPECT_EQ(message, c.Message);
    else
      EXPECT_FALSE(message.empty());
  }
}

} // namespace
} // namespace bravel::project
