// The foundation's saves through the fault loop of the save seam: each save
// is run with its N-th write, flush or rename failing until none fails, and
// every failure leaves the old file (or none) and names the file. Settings
// files report their failures instead of raising: their loop is in
// XMLIniFileTest; downloads have theirs in NetworkTest.
#include "foundation/ComponentStreaming.h"
#include "foundation/Credentials.h"
#include "foundation/Folders.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/component/tests/TestWidgets.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace bravel::foundation {
namespace {

namespace fs = std::filesystem;
using testing::ReadTextFile;
using testing::TScopedEnv;
using testing::TScratchFolder;
using testing::WriteTextFile;

std::vector<std::string> FolderNames(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FoundationSaves, FailuresKeepTheOldFileAndNameIt) {
  component::testing::RegisterTestWidgets();
  struct TCase {
    const char *Name;
    std::function<void(const std::string &file)> Save;
  };
  const TCase cases[] = {
      {"XML file writer",
       [](const std::string &file) {
         TXMLFileWriter writer(file);
         for (int i = 0; i < 5000; ++i)
           writer.WriteLine("<line>some text of a line</line>");
         writer.Close();
       }},
      {"component to an XML file",
       [](const std::string &file) {
         component::testing::TWidget form(nullptr);
         form.SetName("Form1");
         form.SetCaption(std::string(100000, 'c'));
         SaveComponentToXMLFile(form, file, "");
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TScratchFolder folder;
    const std::string file = folder / "saved.xml";
    WriteTextFile(file, "old");
    const int failures = rtl::RunSaveFaultLoop([&] { c.Save(file); },
                                               [&](const std::string &message) {
                                                 EXPECT_EQ(message, "Cannot create file \"" + file +
                                                                        "\". Input/output error");
                                                 EXPECT_EQ(ReadTextFile(file), "old");
                                                 EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"saved.xml"});
                                               });
    EXPECT_GE(failures, 3);
    EXPECT_NE(ReadTextFile(file), "old");
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"saved.xml"});
  }
}

// The key file is made whole or not at all, and only by the first saver.
TEST(FoundationSaves, TheKeyFileIsMadeWholeOrNotAtAll) {
  TScratchFolder folder;
  TScopedEnv env;
  env.Set("XDG_DATA_HOME", folder.Path().c_str());
  const std::string key = CredentialKeyFileName();
  const std::string data = fs::path(key).parent_path().string();
  std::string stored;
  const int failures = rtl::RunSaveFaultLoop([&] { stored = ProtectPassword("secret"); },
                                             [&](const std::string &message) {
                                               EXPECT_EQ(message, "Cannot create the key file \"" + key +
                                                                      "\". Input/output error");
                                               EXPECT_EQ(FolderNames(data), std::vector<std::string>{});
                                             });
  EXPECT_GE(failures, 3);
  EXPECT_EQ(UnprotectPassword(stored), "secret");
  EXPECT_EQ(FolderNames(data), std::vector<std::string>{"Credentials.key"});
  struct stat status {};
  ASSERT_EQ(::stat(key.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(data.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u); // the user-data folder is private
}

} // namespace
} // namespace bravel::foundation
