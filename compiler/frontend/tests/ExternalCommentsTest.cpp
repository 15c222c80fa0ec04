// External documentation files: entries, keys and lookups.
#include "compiler/frontend/ExternalComments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace bravel::compiler::frontend;

namespace {

// The file's path holds the process id, so test processes running side by side do not write over
// each other. SetUp only makes the path; a test that needs the file writes it.
class TExternalCommentsTest : public ::testing::Test {
protected:
  void SetUp() override {
    File = fs::temp_directory_path() / ("bravel-doc-" + std::to_string(::getpid()) + ".txt");
  }
  void TearDown() override { fs::remove(File); }
  static std::string Text(const TComment *comment) {
    std::string text;
    // A null comment gives an empty text. The "|" after each line shows where lines end.
    for (int i = 0; comment && i < comment->Lines.Count(); ++i)
      text += comment->Lines.Get(i) + "|";
    return text;
  }
  fs::path File;
};

} // namespace

TEST_F(TExternalCommentsTest, EntriesAreFoundUnderEveryKeyIgnoringCase) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // constructor below reads it.
  std::ofstream(File) << "\n  TForm.Show, TForm.Hide  \nskipped line\n  (* Shows\n   or hides *)\n\n"
                         "Alias=TButton.Click (* Clicks *)\n"
                         "TForm.Show\n(* Later *)\n"
                         "Open.Entry\n(* never closed\n";
  TExternalComments docs(1, File.string());
  // Two keys on one line share one entry, so the four comments make four entries from five keys.
  EXPECT_EQ(docs.EntryCount(), 4);
  EXPECT_EQ(Text(docs.Find("tform.hide")), "(* Shows|or hides *)|");
  EXPECT_EQ(docs.Find("TFORM.HIDE")->Kind, TCommentKind::ExternalDocumentation);
  // The later of two entries with the same key.
  EXPECT_EQ(Text(docs.Find("TForm.Show")), "(* Later *)|");
  // An alias counts with the part after "=", on a key line that holds "(*".
  EXPECT_EQ(Text(docs.Find("TButton.Click")), "Alias=TButton.Click (* Clicks *)|");
  EXPECT_EQ(docs.Find("Alias"), nullptr);
  EXPECT_EQ(Text(docs.Find("open.entry")), "(* never closed|");
}

TEST_F(TExternalCommentsTest, MissingFileGivesNoEntries) {
  // A file that cannot be found is no exception, just an empty set.
  TExternalComments docs(0, File.string() + ".missing");
  EXPECT_EQ(docs.EntryCount(), 0);
  EXPECT_EQ(docs.Find("anything"), nullptr);
  EXPECT_EQ(docs.Side(), 0);
}
