// Tests of the streams: memory growth and seeking, short reads, the text
// stream, file opening with its errors and share locks, and safe saving.
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bravel::rtl {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TStreamFiles : public testing::Test {
protected:
  // mkdtemp writes the unique name over the XXXXXX in place, so it needs a writable string, and
  // FFolder may be taken from it only after the call has succeeded.
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "streams-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string &name) const { return (FFolder / name).string(); }
  // The temporary ofstream is destroyed at the end of its statement, so the bytes are in the file
  // before the path is handed back. An existing file of that name is emptied first.
  std::string Make(const std::string &name, const std::string &content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }
  // Read behind the streams' back, so that no share lock is asked for.
  static std::string Content(const std::string &fileName) {
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Directory iteration has no set order, so the names are sorted to compare with a fixed list.
  // Names starting with a dot are listed too, which is how the save tests notice a temporary file
  // left behind.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> result;
    for (const auto &entry : fs::directory_iterator(FFolder))
      result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
  }

  fs::path FFolder;
};

// ------------------------------------------------------------ Memory stream

TEST(TMemoryStream, CapacityGrowsInStepsOfEightKilobytes) {
  struct TCase {
    int64_t Written;
    int64_t Capacity;
  };
  // Capacity is the size rounded up to a multiple of 8192: 8193 bytes need two steps, 16384, and
  // 20000 need three, 24576. An empty stream holds no buffer.
  const TCase cases[] = {{0, 0}, {1, 8192}, {8192, 8192}, {8193, 16384}, {20000, 24576}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Written);
    TMemoryStream stream;
    std::string bytes(size_t(c.Written), 'x');
    stream.WriteText(bytes);
    EXPECT_EQ(stream.Size(), c.Written);
    EXPECT_EQ(stream.Capacity(), c.Capacity);
  }

  TMemoryStream stream;
  stream.SetSize(100);
  stream.SetPosition(100);
  // Shrinking below the position pulls the position back from 100 to 0, and size 0 gives the
  // buffer up altogether.
  stream.SetSize(0);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(TMemoryStream, SeekingPastTheEndReadsNothingAndWritingThereFillsTheGap) {
  TMemoryStream stream;
  stream.WriteText("abcde");
  // Five bytes plus 10 gives position 15. The seek alone does not change the size; only the later
  // write of one byte at 15 makes it 16, with bytes 5 to 14 filled with zeros.
  EXPECT_EQ(stream.Seek(10, TSeekOrigin::soEnd), 15);
  char byte = 0;
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  stream.WriteText("z");
  EXPECT_EQ(stream.Size(), 16);
  // The length 16 is given because the literal contains zero bytes; a view made without it would
  // end after "abcde".
  EXPECT_EQ(stream.Bytes(), std::string_view("abcde\0\0\0\0\0\0\0\0\0\0z", 16));
  EXPECT_EQ(stream.Seek(-3, TSeekOrigin::soCurrent), 13);
  // A seek before the start is answered with the negative position instead of an exception. Reads
  // and writes from there transfer nothing and leave the size alone.
  EXPECT_EQ(stream.Seek(-1, TSeekOrigin::soBeginning), -1);
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  EXPECT_EQ(stream.Write("q", 1), 0);
  EXPECT_EQ(stream.Size(), 16);
}

TEST(TMemoryStream, LoadFromStreamTakesTheWholeSourceOrNothing) {
  TStringStream source("0123456789");
  // The source stands at its end, so a load that began at the source's current position would get
  // nothing. The load has to rewind it.
  source.Seek(0, TSeekOrigin::soEnd);
  TMemoryStream stream;
  stream.WriteText("previous content, longer than ten");
  stream.LoadFromStream(source);
  EXPECT_EQ(stream.Bytes(), "0123456789");
  EXPECT_EQ(stream.Position(), 10);

  // A source that promises more than it gives leaves the stream as it was.
  class TLyingStream : public TStringStream {
  public:
    using TStringStream::TStringStream;
    // The load learns of 20 bytes here while only the 5 of "short" can be read, so it fails after
    // it has started.
    int64_t Size() override { return 20; }
  };
  TLyingStream liar("short");
  // Position 3 is neither the start nor the end, so a load that failed and reset the position
  // either way would be noticed.
  stream.SetPosition(3);
  EXPECT_THROW(stream.LoadFromStream(liar), EReadError);
  EXPECT_EQ(stream.Bytes(), "0123456789");
  EXPECT_EQ(stream.Position(), 3);
}

// -------------------------------------------------------------- All streams

// Every stream kind answers a short read the same way.
class TStreamKinds : public TStreamFiles,
                     public testing::WithParamInterface<const char *> {
protected:
  // Answers a stream of the parameter's kind holding content, positioned at 0. The memory stream
  // is filled by writing, which moves its position to the end, so it alone is rewound here.
  std::unique_ptr<TStream> Open(const std::string &content) {
    std::string kind = GetParam();
    if (kind == "memory") {
      auto stream = std::make_unique<TMemoryStream>();
      stream->WriteText(content);
      stream->SetPosition(0);
      return stream;
    }
    if (kind == "string")
      return std::make_unique<TStringStream>(content);
    // Any name other than the two above opens a real file. It is opened for reading and writing
    // because the tests also overwrite and resize it.
    return std::make_unique<TFileStream>(Make("data", content), fmOpenReadWrite);
  }
};

TEST_P(TStreamKinds, ShortReadsAnswerWhatIsThereAndReadBufferRaises) {
  std::unique_ptr<TStream> stream = Open("hello");
  EXPECT_EQ(stream->Size(), 5);
  char buffer[16] = {};
  EXPECT_EQ(stream->Read(buffer, 3), 3);
  // Ten bytes are asked for and two are left, so the answer is 2. The buffer started as zeros,
  // which ends the string after "hello" in the next check.
  EXPECT_EQ(stream->Read(buffer + 3, 10), 2);
  EXPECT_EQ(std::string(buffer), "hello");
  EXPECT_EQ(stream->Read(buffer, 1), 0);

  // From position 1 four bytes remain, so asking ReadBuffer for five must raise where Read would
  // have answered 4.
  stream->SetPosition(1);
  try {
    stream->ReadBuffer(buffer, 5);
    ADD_FAILURE() << "no error";
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  // The position is set again because the failed ReadBuffer may have moved it. Exactly four bytes
  // then succeed, and asking for none at the end is no error.
  stream->SetPosition(1);
  stream->ReadBuffer(buffer, 4);
  stream->ReadBuffer(buffer, 0);
  EXPECT_EQ(std::string(buffer, 4), "ello");
}

TEST_P(TStreamKinds, WritesOverwriteInPlaceAndGrowAtTheEnd) {
  std::unique_ptr<TStream> stream = Open("hello world");
  stream->SetPosition(2);
  stream->WriteText("LL");
  EXPECT_EQ(stream->Position(), 4);
  stream->Seek(0, TSeekOrigin::soEnd);
  stream->WriteText("!");
  EXPECT_EQ(stream->Size(), 12);

  TMemoryStream copy;
  // A count of 0 means the whole source from its start: the source stands at its end after the "!"
  // and still gives all 12 bytes.
  EXPECT_EQ(copy.CopyFrom(*stream, 0), 12);
  EXPECT_EQ(copy.Bytes(), "heLLo world!");

  stream->SetSize(5);
  EXPECT_EQ(stream->Size(), 5);
  stream->SetPosition(0);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 8), 5);
  EXPECT_EQ(std::string(buffer), "heLLo");
}

// Runs each TEST_P above once per name. The names are matched by the string comparisons in Open,
// so a new kind needs a branch there or it is tested as a file.
INSTANTIATE_TEST_SUITE_P(Kinds, TStreamKinds, testing::Values("memory", "string", "file"));

TEST(TStringStream, ReadStringTakesWhatIsLeft) {
  TStringStream stream("abcdef");
  EXPECT_EQ(stream.ReadString(4), "abcd");
  EXPECT_EQ(stream.ReadString(4), "ef");
  EXPECT_EQ(stream.ReadString(4), "");
  // Two back from the end of six bytes is position 4, so the oversized read that follows gets "ef"
  // again.
  EXPECT_EQ(stream.Seek(-2, TSeekOrigin::soEnd), 4);
  EXPECT_EQ(stream.ReadString(9), "ef");
}

// -------------------------------------------------------------- File stream

TEST_F(TStreamFiles, OpenFailuresNameTheFileAndTheSystemReason) {
  Make("held", "content");
  fs::create_directory(FFolder / "folder");
  // Must stay open through the whole loop: the last two rows are refused only because of its
  // exclusive lock.
  TFileStream holder(Path("held"), fmOpenRead | fmShareExclusive);

  struct TCase {
    const char *Name;
    std::string FileName;
    uint16_t Mode;
    bool Create;
    std::string Reason;
  };
  // Create selects both the expected exception type and the start of the message. The rest is the
  // full file name in quotes and the system's text for the error.
  const TCase cases[] = {
      {"missing file", Path("missing"), fmOpenRead, false, "No such file or directory"},
      {"missing folder", Path("none/new"), fmCreate, true, "No such file or directory"},
      {"folder read", Path("folder"), fmOpenRead, false, "Is a directory"},
      {"folder create", Path("folder"), fmCreate, true, "Is a directory"},
      {"held exclusively", Path("held"), fmOpenRead | fmShareDenyWrite, false,
       "Resource temporarily unavailable"},
      {"created while held", Path("held"), fmCreate | fmShareExclusive, true,
       "Resource temporarily unavailable"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string expected = std::string(c.Create ? "Cannot create file \"" : "Cannot open file \"") +
                           c.FileName + "\". " + c.Reason;
    try {
      TFileStream stream(c.FileName, c.Mode);
      ADD_FAILURE() << "opened";
    } catch (const EFCreateError &e) {
      EXPECT_TRUE(c.Create);
      EXPECT_EQ(e.Message(), expected);
    } catch (const EFOpenError &e) {
      EXPECT_FALSE(c.Create);
      EXPECT_EQ(e.Message(), expected);
    }
  }
  // The refused creation did not empty the held file.
  EXPECT_EQ(fs::file_size(Path("held")), 7u);
  EXPECT_THROW(ReadFileBytes(Path("missing")), EFOpenError);
}

TEST_F(TStreamFiles, RelativeNamesAreShownInFull) {
  // The current folder belongs to the whole process, so it is put back at the end, before TearDown
  // removes the folder. The checks in between are EXPECTs, which do not return early and skip
  // that.
  fs::path saved = fs::current_path();
  fs::current_path(FFolder);
  try {
    // The folder "sub" does not exist, so the ".." is resolved in the name itself: the message
    // shows absent.txt directly in the test's folder.
    TFileStream stream("sub/../absent.txt", fmOpenRead);
    ADD_FAILURE() << "opened";
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.Message(),
              "Cannot open file \"" + Path("absent.txt") + "\". No such file or directory");
  }
  fs::current_path(saved);
}

TEST_F(TStreamFiles, ShareModesKeepOutOnlyConflictingOpeners) {
  struct TCase {
    uint16_t Holder;
    uint16_t Opener;
    bool Opens;
  };
  // Two readers that deny writing get along, while a writer or an exclusive opener conflicts with
  // them. A stream opened with no share mode or with fmShareDenyNone takes no part: it opens
  // beside an exclusive holder and does not hinder an exclusive opener.
  const TCase cases[] = {
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyWrite, false},
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareExclusive, false},
      {fmOpenReadWrite | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, false},
      {fmOpenRead | fmShareExclusive, fmOpenRead, true},
      {fmOpenRead | fmShareExclusive, fmOpenWrite | fmShareDenyNone, true},
      {fmOpenRead, fmOpenRead | fmShareExclusive, true},
      {fmOpenWrite | fmShareDenyNone, fmOpenRead | fmShareExclusive, true},
  };
  std::string fileName = Make("shared", "x");
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Holder << " then " << c.Opener);
    // The holder is made anew for each row so that no lock carries over. Holder and opener are in
    // the same process, so the conflicts show that a lock belongs to one open stream and not to
    // the process.
    TFileStream holder(fileName, c.Holder);
    bool opens = true;
    try {
      TFileStream opener(fileName, c.Opener);
    } catch (const EFOpenError &) {
      opens = false;
    }
    EXPECT_EQ(opens, c.Opens);
  }
  // The lock goes with the stream.
  { TFileStream holder(fileName, fmOpenRead | fmShareExclusive); }
  // Would raise, and so fail the test, if the holder closed just above had left its lock behind.
  TFileStream again(fileName, fmOpenRead | fmShareExclusive);
}

TEST_F(TStreamFiles, WholeFilesReadWhateverSizeTheyTell) {
  // Sizes around the first read (the told size plus one) and the block size
  // used for files that tell none.
  for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(65536), size_t(200000)}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    // The pattern repeats every 23 bytes, which divides no power of two, so a lost or repeated
    // block shifts the letters: 65536 % 23 is 9.
    for (size_t i = 0; i < size; ++i)
      content[i] = char('a' + i % 23);
    EXPECT_EQ(ReadFileBytes(Make("sized", content)), content);
    TFileStream stream(Path("sized"), fmOpenRead);
    EXPECT_EQ(stream.Size(), int64_t(size));
    EXPECT_EQ(stream.Position(), 0);
  }
  // Files of the process file system tell the size 0 and still have bytes.
  EXPECT_EQ(ReadFileBytes("/proc/self/cmdline"), Content("/proc/self/cmdline"));
}

TEST_F(TStreamFiles, CreateEmptiesTheFileAndWritesThrough) {
  std::string fileName = Make("file", "old content");
  {
    TFileStream stream(fileName, fmCreate | fmShareExclusive);
    EXPECT_EQ(stream.Size(), 0);
    stream.WriteText("new");
    // The content is checked while the stream is still open, so the text has to reach the file
    // first. Content takes no share lock and is therefore not stopped by the exclusive one.
    stream.Flush();
    EXPECT_EQ(Content(fileName), "new");
    // Cutting the file from 3 bytes to 1 also pulls the position back from 3 to 1, and only "n"
    // remains.
    stream.SetSize(1);
    EXPECT_EQ(stream.Position(), 1);
  }
  EXPECT_EQ(ReadFileBytes(fileName), "n");

  TFileStream reader(fileName, fmOpenRead);
  try {
    reader.WriteBuffer("x", 1);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError &e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
}

// ------------------------------------------------------------- Safe saving

TEST_F(TStreamFiles, SavingLeavesTheOldFileOrTheNewNeverATornOne) {
  std::string fileName = Make("store.xml", "old content");
  std::string newContent(100000, 'n');
  struct TCase {
    const char *Name;
    int Error;
    const char *Reason;
  };
  const TCase cases[] = {{"I/O error", EIO, "Input/output error"}, {"full disk", ENOSPC, "No space left on device"}};
  // Each call builds its stream or list afresh, so a run that failed leaves nothing behind for the
  // next step of the fault loop.
  auto saveStream = [&] {
    TMemoryStream stream;
    stream.WriteText(newContent);
    stream.SaveToFile(fileName);
  };
  auto saveLines = [&] {
    TStringList lines;
    lines.SetText(newContent);
    lines.SaveToFile(fileName);
  };
  const std::function<void()> savers[] = {saveStream, saveLines};
  for (const auto &[c, save] : {std::pair{cases[0], savers[0]}, std::pair{cases[0], savers[1]},
                                std::pair{cases[1], savers[0]}}) {
    SCOPED_TRACE(c.Name);
    // The round before ended with a successful save, so the old content is restored for the failed
    // runs to be checked against.
    WriteFileBytes(fileName, "old content");
    int failures = RunSaveFaultLoop(
        save,
        [&](const std::string &message) {
          EXPECT_EQ(message, "Cannot create file \"" + fileName + "\". " + c.Reason);
          EXPECT_EQ(ReadFileBytes(fileName), "old content");
          // With the target as the only entry, the failed run has also removed the file it was
          // writing beside it.
          EXPECT_EQ(FolderEntries(), std::vector<std::string>{"store.xml"});
        },
        c.Error);
    EXPECT_GE(failures, 3); // write, flush and rename were all tried
    EXPECT_EQ(ReadFileBytes(fileName).substr(0, newContent.size()), newContent); // a list ends its line
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"store.xml"});
  }
}

// Content produced into the file beside: a failing write inside it is the
// save's error; an error of the producer's own passes through; both leave
// the old file.
TEST_F(TStreamFiles, SavingProducedContentReportsTheSavesErrorOrTheProducers) {
  std::string fileName = Make("copy", "old");
  std::string source = Make("source", std::string(200000, 's'));
  int failures = RunSaveFaultLoop(
      [&] {
        // The source is opened inside the producer, so each run of the fault loop copies from the
        // beginning again.
        WriteFileBytes(fileName, [&](TStream &aside) {
          TFileStream input(source, fmOpenRead);
          aside.CopyFrom(input, 0);
        });
      },
      [&](const std::string &message) {
        EXPECT_EQ(message, "Cannot create file \"" + fileName + "\". Input/output error");
        EXPECT_EQ(ReadFileBytes(fileName), "old");
        EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"copy", "source"}));
      });
  EXPECT_GE(failures, 6); // the copy writes in pieces
  EXPECT_EQ(ReadFileBytes(fileName), ReadFileBytes(source));

  // The producer's EFOpenError has to arrive as it was thrown, not turned into the EFCreateError
  // that a failed save step raises.
  EXPECT_THROW(WriteFileBytes(fileName, [&](TStream &) { throw EFOpenError("no source"); }), EFOpenError);
  EXPECT_EQ(ReadFileBytes(fileName), ReadFileBytes(source));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"copy", "source"}));
}

// A file made read-only by its owner is refused even where the system would
// let the user write it (as it does for root).
TEST_F(TStreamFiles, SavingRefusesAReadOnlyFile) {
  std::string fileName = Make("locked.xml", "old");
  ::chmod(fileName.c_str(), 0444);
  try {
    // The new content would replace the file by a rename, which asks for write permission on the
    // folder and not on the file, so the system alone would not refuse this save.
    WriteFileBytes(fileName, "new");
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError &e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + fileName + "\". Permission denied");
  }
  EXPECT_EQ(ReadFileBytes(fileName), "old");
  EXPECT_EQ(fs::status(fileName).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"locked.xml"});
}

// A writer killed between its write and its rename leaves its file beside
// the target; the next save of that file removes it, and keeps the file of a
// writer still alive.
TEST_F(TStreamFiles, TheNextSaveRemovesTheFileOfAWriterThatDied) {
  std::string fileName = Make("store.xml", "old");
  // The child gets its own copy of the process, so the hook it sets below does not reach the
  // parent's later save.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL cannot be caught, so no destructor or handler in the child can remove the file.
    // Dying at "rename" leaves the content written but not yet in place; the other steps go on
    // because the hook answers false.
    SetSaveFaultHook([](std::string_view step) {
      if (step == "rename")
        ::raise(SIGKILL);
      return false;
    });
    WriteFileBytes(fileName, "lost");
    ::_exit(0);
  }
  int status = 0;
  // Waiting also reaps the child. Until then its process id would still exist, and its file could
  // pass for that of a live writer.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::vector<std::string> entries = FolderEntries();
  ASSERT_EQ(entries.size(), 2u);
  // The name carries the writer's process id, as in .store.xml.1234-, and rfind from position 0
  // compares only the beginning. The dot sorts before the "s" of store.xml, hence entry 0.
  EXPECT_EQ(entries[0].rfind(".store.xml." + std::to_string(child) + "-", 0), 0u) << entries[0];
  EXPECT_EQ(entries[1], "store.xml");
  EXPECT_EQ(ReadFileBytes(fileName), "old");

  // The parent of the test process serves as another live writer. The second name has the same
  // beginning and ending but no process id, so it must not be taken for a leftover.
  const std::string living = ".store.xml." + std::to_string(::getppid()) + "-7.tmp";
  const std::string unrelated = ".store.xml.notes.tmp";
  Make(living, "a live writer's");
  Make(unrelated, "not a save's");
  WriteFileBytes(fileName, "new");
  EXPECT_EQ(ReadFileBytes(fileName), "new");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{living, unrelated, "store.xml"}));
}

TEST_F(TStreamFiles, KeepingAnExistingFileMakesOnlyANewOne) {
  // Mode 0600 and keeping an existing file. The answer tells whether the file was made: the second
  // save answers false without raising and leaves "first" in place.
  const TSaveOptions once{0600, true};
  EXPECT_TRUE(WriteFileBytes(Path("key"), "first", once));
  EXPECT_FALSE(WriteFileBytes(Path("key"), "second", once));
  EXPECT_EQ(ReadFileBytes(Path("key")), "first");
  EXPECT_EQ(fs::status(Path("key")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"key"});
}

TEST_F(TStreamFiles, SavingKeepsPermissionsLinksAndOthersLocks) {
  std::string fileName = Make("target", "old");
  ::chmod(fileName.c_str(), 0640);
  fs::create_symlink(fileName, Path("link"));

  // Renaming onto the link's own path would replace the link with a plain file, so the save has to
  // follow it and replace the target. The target's mode 0640 has to be carried over to the new
  // file.
  WriteFileBytes(Path("link"), "new");
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(ReadFileBytes(fileName), "new");
  EXPECT_EQ(fs::status(fileName).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  {
    TFileStream reader(fileName, fmOpenRead | fmShareDenyWrite);
    // A rename takes no notice of share locks, so the save must ask for the lock itself and give
    // up while a reader denies writing.
    EXPECT_THROW(WriteFileBytes(fileName, "refused"), EFCreateError);
  }
  EXPECT_EQ(ReadFileBytes(fileName), "new");

  // Empty content still makes a file.
  WriteFileBytes(Path("fresh"), "");
  EXPECT_EQ(ReadFileBytes(Path("fresh")), "");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"fresh", "link", "target"}));
}

} // namespace
} // namespace bravel::rtl
