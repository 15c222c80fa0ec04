// Charset names and code pages, and conversions checked against the iconv
// command-line tool on a mixed corpus.
#include "foundation/Charsets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace bravel::foundation;

namespace {

// Runs the iconv tool on input with the given options; false when it
// reports a failure. The output is read whatever the outcome.
bool RunIconv(std::vector<std::string> options, const std::string &input, std::string &output) {
  // mkstemp writes the final name into the array, so these cannot be pointers to literals. Using
  // files instead of pipes means that neither side can block on a full pipe.
  char inName[] = "/tmp/bravel-charset-in-XXXXXX";
  char outName[] = "/tmp/bravel-charset-out-XXXXXX";
  const int inFd = mkstemp(inName);
  const int outFd = mkstemp(outName);
  EXPECT_EQ(write(inFd, input.data(), input.size()), ssize_t(input.size()));
  close(inFd);
  close(outFd);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets the files as its standard input and output. Its error messages are discarded,
  // because failed conversions are an expected outcome for the callers.
  posix_spawn_file_actions_addopen(&actions, 0, inName, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outName, O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The first argument is by convention the program's own name. The options were passed by value,
  // so the caller's vector stays as it was.
  options.insert(options.begin(), "iconv");
  // These pointers refer to the strings in options, which must not change until the process has
  // been started. The list must end with a null pointer.
  std::vector<char *> argv;
  for (std::string &option : options)
    argv.push_back(option.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Looks the tool up in PATH and returns an error number directly; pid is meaningful only when
  // that number is 0.
  const int spawned = posix_spawnp(&pid, "iconv", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0)
    waitpid(pid, &status, 0);
  // Read only after waitpid, when the tool has finished writing.
  std::ifstream in(outName, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  output = bytes.str();
  unlink(inName);
  unlink(outName);
  EXPECT_EQ(spawned, 0) << "the iconv tool is missing";
  // The exit code has a meaning only if the process ended normally, so a tool killed by a signal
  // counts as a failure.
  return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Without "-c" the tool fails on a character that the target lacks. The tests use that result to
// learn whether a sample fits a charset.
bool RunIconv(const std::string &from, const std::string &to, const std::string &input, std::string &output) {
  return RunIconv({"-f", from, "-t", to}, input, output);
}

// The iconv name of each charset of the table.
const std::pair<const char *, const char *> IconvNames[] = {
    {"ISO-8859-1", "ISO-8859-1"}, {"WINDOWS-1252", "CP1252"}, {"WINDOWS-1251", "CP1251"},
    {"US-ASCII", "ASCII"},        {"ISO8859_2", "ISO-8859-2"}, {"ISO8859_3", "ISO-8859-3"},
    {"ISO8859_4", "ISO-8859-4"},  {"ISO8859_5", "ISO-8859-5"}, {"ISO8859_6", "ISO-8859-6"},
    {"ISO8859_7", "ISO-8859-7"},  {"ISO8859_8", "ISO-8859-8"}, {"ISO8859_9", "ISO-8859-9"},
    {"ISO8859_13", "ISO-8859-13"}, {"WIN1250", "CP1250"},     {"WIN1253", "CP1253"},
    {"WIN1254", "CP1254"},        {"WIN1255", "CP1255"},      {"WIN1256", "CP1256"},
    {"WIN1257", "CP1257"},        {"WIN1258", "CP1258"},      {"866", "CP866"},
    {"932", "CP932"},             {"20866", "KOI8-R"},
};

// The samples cover several scripts, so a charset meets both texts it can hold and texts it
// cannot. The emoji fits none of the charsets above. No sample contains a question mark, so one
// found in a converted text can only be a replacement.
const char *const Corpus[] = {
    "Plain ASCII, with punctuation: {}[]<>~|\\ and digits 0123456789.",
    "Fran\u00e7ais: d\u00e9j\u00e0 vu, na\u00efve, \u00e0 la carte; Deutsch: Gr\u00fc\u00dfe, \u00c4rger, \u00f6de.",
    "Price: 12,50 \u20ac \u2013 \u201cquoted\u201d \u2026 \u2122",
    "Polski: Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144; \u010ce\u0161tina: P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd",
    "\u0420\u0443\u0441\u0441\u043a\u0438\u0439: \u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445 \u0431\u0443\u043b\u043e\u043a",
    "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac: \u039e\u03b5\u03c3\u03ba\u03b5\u03c0\u03ac\u03b6\u03c9",
    "\u05e2\u05d1\u05e8\u05d9\u05ea: \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",
    "\u0627\u0644\u0639\u0631\u0628\u064a\u0629: \u0645\u0631\u062d\u0628\u0627",
    "T\u00fcrk\u00e7e: \u011f\u00fc\u015f\u0131\u00f6\u00e7 \u0130\u011e\u00dc\u015e\u00d6\u00c7",
    "Lietuvi\u0173: \u0105\u010d\u0119\u0117\u012f\u0161\u0173\u016b\u017e",
    "Ti\u1ebfng Vi\u1ec7t: \u0111\u01b0\u1eddng ph\u1ed1",
    "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3068\u30ab\u30bf\u30ab\u30ca",
    "Emoji \U0001F600 and math \u2211\u221e",
};

} // namespace

TEST(Charsets, CharsetCodePageReadsTableNumbersAndDefaultsToUtf8) {
  // Names match in any letter case, and a number stands for itself as a code page. An empty name,
  // an unknown one and "0" all fall back to 65001, which is UTF-8.
  const std::pair<const char *, int> cases[] = {
      {"utf-8", 65001},       {"", 65001},          {"x-unknown", 65001}, {"0", 65001},
      {"ISO-8859-1", 28591},  {"iso-8859-1", 28591}, {"Iso-8859-1", 28591}, {"1252", 1252},
      {"win1250", 1250},      {"ISO8859_13", 28603}, {"us-ascii", 20127},  {"WINDOWS-1251", 1251},
  };
  for (const auto &[name, codePage] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CharsetCodePage(name), codePage);
  }
}

TEST(Charsets, CodePageCharsetNamesTheFirstRowElseTheNumber) {
  // 65001 has no name in the table and comes back as its digits.
  const std::pair<int, const char *> cases[] = {
      {65001, "65001"},       {28592, "ISO8859_2"},  {28591, "ISO-8859-1"},
      {1252, "WINDOWS-1252"}, {1251, "WINDOWS-1251"}, {1250, "WIN1250"}, {866, "866"},
  };
  for (const auto &[codePage, name] : cases) {
    SCOPED_TRACE(codePage);
    EXPECT_EQ(CodePageCharset(codePage), name);
  }
}

TEST(Charsets, ConversionsEqualIconvOnAMixedCorpus) {
  for (const auto &[charset, iconvName] : IconvNames) {
    for (const char *sample : Corpus) {
      SCOPED_TRACE(std::string(charset) + ": " + sample);
      std::string expected;
      // The tool itself decides which branch applies, so no list of fitting pairs has to be kept
      // here.
      if (RunIconv("UTF-8", iconvName, sample, expected)) {
        EXPECT_EQ(WideToCharset(sample, charset), expected);
        std::string back;
        // An ASSERT, because without the tool's own result there is nothing to compare with.
        ASSERT_TRUE(RunIconv(iconvName, "UTF-8", expected, back));
        // The reference is what the tool reads back, not the sample itself.
        EXPECT_EQ(CharsetToWide(expected, charset), back);
      } else {
        // Characters the charset lacks become its "?"; nothing raises.
        const std::string text = WideToCharset(sample, charset);
        EXPECT_NE(text.find('?'), std::string::npos);
        EXPECT_FALSE(IsCharsetRoundTrip(sample, charset));
      }
    }
  }
}

TEST(Charsets, EveryByteOfASingleByteCharsetReadsAsIconvReadsIt) {
  // Bytes 1 to 255 each on a line of its own; iconv -c drops the bytes a
  // charset does not define, which leaves their lines empty.
  std::string lines;
  // The line break is left out because it separates the entries. That leaves 254 lines, and the
  // loop below must skip the same byte to stay aligned.
  for (int b = 1; b < 256; ++b)
    if (b != '\n')
      lines += std::string(1, char(b)) + "\n";
  for (const auto &[charset, iconvName] : IconvNames) {
    // 932 has two-byte characters, so a lead byte alone on its line would not be a character.
    if (std::string(charset) == "932")
      continue;
    SCOPED_TRACE(charset);
    std::string dropped;
    // The result is ignored on purpose: the tool may report a failure for the bytes it dropped,
    // yet its output is still wanted.
    RunIconv({"-c", "-f", iconvName, "-t", "UTF-8"}, lines, dropped);
    std::string ours;
    bool undefinedByte = false;
    for (int b = 1; b < 256; ++b) {
      if (b == '\n')
        continue;
      // A byte the charset does not define converts to an empty text when it stands alone, which
      // leaves an empty line just as in the tool's output.
      const std::string wide = CharsetToWide(std::string(1, char(b)), charset);
      undefinedByte = undefinedByte || wide.empty();
      ours += wide + "\n";
    }
    EXPECT_EQ(ours, dropped);
    // One byte the charset lacks fails the whole text, as it fails iconv.
    std::string whole;
    // Without "-c" the tool must succeed exactly when no undefined byte was seen above.
    EXPECT_EQ(RunIconv(iconvName, "UTF-8", lines, whole), !undefinedByte);
    EXPECT_EQ(CharsetToWide(lines, charset), undefinedByte ? std::string() : whole);
  }
}

TEST(Charsets, EdgeConversions) {
  EXPECT_EQ(CharsetToWide("\xC3\xA9", "utf-8"), "\u00e9");
  // Invalid UTF-8 is read in the system's 8-bit code page.
  EXPECT_EQ(CharsetToWide("\xE9", "utf-8"), "\u00e9");
  EXPECT_EQ(CharsetToWide("", "ISO-8859-1"), "");
  EXPECT_EQ(WideToCharset("", "ISO-8859-1"), "");
  // Same name in two letter cases: unchanged, even when not valid there.
  EXPECT_EQ(ConvertCharset("\xE9\xFF", "Windows-1252", "WINDOWS-1252"), "\xE9\xFF");
  // A conversion between two charsets decodes the first and encodes the second, so two single-byte
  // letters grow to two bytes each.
  EXPECT_EQ(ConvertCharset("\xE9t\xE9", "ISO-8859-1", "utf-8"), "\u00e9t\u00e9");
  // The replacement counts characters, not bytes: each two-byte letter that WIN1251 lacks becomes
  // a single "?".
  EXPECT_EQ(ConvertCharset("\xC3\xA9t\xC3\xA9", "utf-8", "WIN1251"), "?t?");
  // The euro sign is missing from ISO-8859-1 but present in Windows-1252, so the same text
  // survives only in the second.
  EXPECT_FALSE(IsCharsetRoundTrip("\u20ac", "ISO-8859-1"));
  EXPECT_TRUE(IsCharsetRoundTrip("\u20ac", "WINDOWS-1252"));
  EXPECT_EQ(WideToCharset("a\u20acb", "ISO-8859-1"), "a?b");
  // A code page that iconv does not know gives empty texts.
  EXPECT_EQ(CharsetToWide("abc", "123456"), "");
  EXPECT_EQ(WideToCharset("abc", "123456"), "");
}

TEST(Charsets, DetectCharsetNamesTheDetectedCodePage) {
  // Nothing can be told from an empty text, so the result is empty and not a default charset.
  EXPECT_EQ(DetectCharset(""), "");
  EXPECT_EQ(DetectCharset("Just plain ASCII text, nothing else in here."), "US-ASCII");
  // One text is detected in two encodings. Its UTF-8 bytes give the bare number, since 65001 has
  // no name in the table, and its Windows-1251 bytes give the table's name.
  const std::string russian =
      "\u0412 \u0447\u0430\u0449\u0430\u0445 \u044e\u0433\u0430 \u0436\u0438\u043b \u0431\u044b "
      "\u0446\u0438\u0442\u0440\u0443\u0441? \u0414\u0430, \u043d\u043e \u0444\u0430\u043b\u044c\u0448\u0438"
      "\u0432\u044b\u0439 \u044d\u043a\u0437\u0435\u043c\u043f\u043b\u044f\u0440! \u042d\u0442\u043e "
      "\u043f\u0440\u043e\u0441\u0442\u043e\u0439 \u0440\u0443\u0441\u0441\u043a\u0438\u0439 \u0442\u0435"
      "\u043a\u0441\u0442 \u0434\u043b\u044f \u043f\u0440\u043e\u0432\u0435\u0440\u043a\u0438 "
      "\u043a\u043e\u0434\u0438\u0440\u043e\u0432\u043a\u0438 \u0441\u0438\u043c\u0432\u043e\u043b\u043e\u0432.";
  EXPECT_EQ(DetectCharset(russian), "65001");
  EXPECT_EQ(DetectCharset(WideToCharset(russian, "WINDOWS-1251")), "WINDOWS-1251");
}
