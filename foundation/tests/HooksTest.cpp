// Tests of the hooks' wrappers and the text utilities beside them: version
// numbers, splitting, JavaScript escaping, search-engine options, compiled-in
// resources, write-error recognition and section copying; the typed service
// registry.
#include "foundation/Hooks.h"

#include "foundation/ServiceRegistry.h"

#include "foundation/BRClasses.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bravel::foundation {
namespace {

// ------------------------------------------------------------ Hooks

// Restores every hook after a test that installs some.
class THooks : public ::testing::Test {
protected:
  // The hooks are global variables, so one left installed would answer in the tests that follow.
  // Three go back to null, which the wrappers meet with default answers; ReportError goes back to
  // its standard error writer instead.
  void TearDown() override {
    hooks::ResolveProjectFileName = nullptr;
    hooks::FileItemKind = nullptr;
    hooks::ActiveDocument = nullptr;
    hooks::ReportError = hooks::WriteErrorToStandardError;
  }
};

// With no hook installed each wrapper falls back to a fixed answer: an empty name, kind 10,
// "utf-8", false or null. The two control queries are given a null component as well.
TEST_F(THooks, WrappersAnswerForAnAbsentOwner) {
  EXPECT_EQ(ResolveProjectFileName("logo.png"), "");
  EXPECT_EQ(FileItemKind("Form1.Bfm", true), 10);
  EXPECT_EQ(GetComponentCharset(nullptr), "utf-8");
  EXPECT_FALSE(IsReportControl(nullptr));
  EXPECT_EQ(ActiveDocument(), nullptr);
  RefreshActiveDesigner(); // nothing to refresh
}

TEST_F(THooks, WrappersPassArgumentsAndResults) {
  // Static, because the lambdas below capture nothing and so can reach only variables of static
  // storage.
  static std::string seenName;
  static bool seenFlag = false;
  static TBRObject document;
  hooks::ResolveProjectFileName = [](const std::string &name) { return "/project/" + name; };
  hooks::FileItemKind = [](const std::string &name, bool alsoCodes) {
    seenName = name;
    seenFlag = alsoCodes;
    // Differs from the 10 given without a hook, so the result checked below must come from this
    // lambda.
    return 2;
  };
  hooks::ActiveDocument = []() { return &document; };

  EXPECT_EQ(ResolveProjectFileName("logo.png"), "/project/logo.png");
  EXPECT_EQ(FileItemKind("Form1.Bfm", true), 2);
  EXPECT_EQ(seenName, "Form1.Bfm");
  EXPECT_TRUE(seenFlag);
  EXPECT_EQ(ActiveDocument(), &document);
}

TEST_F(THooks, ReportErrorWritesToStandardErrorUntilReplaced) {
  ::testing::internal::CaptureStderr();
  // The default writer adds the line end; a replacement hook gets the bare message, as the vector
  // below shows.
  ReportError("Disk full");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Disk full\n");

  static std::vector<std::string> shown;
  hooks::ReportError = [](const std::string &message) { shown.push_back(message); };
  ::testing::internal::CaptureStderr();
  // Captured again to prove that the replacement takes over completely and nothing goes to
  // standard error as well.
  ReportError("In a dialog");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(shown, std::vector<std::string>{"In a dialog"});
}

// ------------------------------------------------------------ Splitting

TEST(TextSplitting, SplitAtCharAndFetchToken) {
  struct TCase {
    std::string Text;
    char Ch;
    std::string Head;
    std::string Tail;
  };
  const TCase cases[] = {
      {"key=value", '=', "key", "value"},
      {"a=b=c", '=', "a", "b=c"},
      {"no separator", '=', "no separator", ""},
      {"=lead", '=', "", "lead"},
      {"trail=", '=', "trail", ""},
      {"", '=', "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    // Preset to text that no case expects, so an output left unassigned fails even where the
    // expected part is empty.
    std::string head = "x", tail = "y";
    // The split is at the first separator: "a=b=c" gives "a" and "b=c". Without a separator the
    // whole text is the head, so an empty tail does not tell "trail=" from "trail".
    SplitAtChar(c.Text, head, tail, c.Ch);
    EXPECT_EQ(head, c.Head);
    EXPECT_EQ(tail, c.Tail);

    std::string rest = c.Text;
    // Takes the head and its separator off the front of rest, so repeated calls would walk through
    // a list: "a=b=c" leaves "b=c".
    EXPECT_EQ(FetchToken(rest, c.Ch), c.Head);
    EXPECT_EQ(rest, c.Tail); // FetchToken leaves what SplitAtChar calls the tail
  }
}

// ------------------------------------------------------------ Versions

TEST(Versions, ParseVersion) {
  struct TCase {
    std::string Text;
    TVersionNumber Expected;
  };
  // The first three dots separate and all text after the third is the build. Each part is read
  // alone, and one that cannot be read becomes 0 without spoiling the others: "10.x.3.7" keeps 10,
  // 3 and 7. A number above 2147483647 also becomes 0 and is not cut to the maximum.
  const TCase cases[] = {
      {"1.2", {1, 2, 0, 0}},
      {"1.2.3.4", {1, 2, 3, 4}},
      {"1.2.3.4.5", {1, 2, 3, 0}}, // the build "4.5" is no integer
      {"10.x.3.7", {10, 0, 3, 7}},
      {"-1.0.0.2147483647", {-1, 0, 0, INT32_MAX}},
      {"1.2.3.99999999999", {1, 2, 3, 0}},
      {"1.$10.0x1. 4", {1, 0, 0, 0}}, // decimal only, no blanks
      {"", {0, 0, 0, 0}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    const TVersionNumber v = ParseVersion(c.Text);
    // Compared as text, so a failure prints both versions in readable form.
    EXPECT_EQ(VersionToText(v), VersionToText(c.Expected));
  }
  EXPECT_EQ(VersionToText(ParseVersion("7.0.12.345")), "7.0.12.345");
}

TEST(Versions, CompareVersionsIsNumericByPart) {
  struct TCase {
    TVersionNumber A;
    TVersionNumber B;
    int Sign;
  };
  const TCase cases[] = {
      {{1, 2, 0, 0}, {1, 10, 0, 0}, -1},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},
      {{2, 0, 0, 0}, {1, 99, 99, 99}, 1},
      {{1, 2, 3, 5}, {1, 2, 3, 4}, 1},
      {{1, 2, 2, 9}, {1, 2, 3, 0}, -1},
      {{INT32_MIN, 0, 0, 0}, {INT32_MAX, 0, 0, 0}, -1}, // no overflow
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(VersionToText(c.A) + " vs " + VersionToText(c.B));
    // Kept in 64 bits: INT32_MIN - INT32_MAX is -4294967295, which a 32-bit result could not hold.
    const int64_t d = CompareVersions(c.A, c.B);
    // Reduces the result to -1, 0 or 1, since callers may rely on the sign but the size is not
    // fixed here. For a negative d this is 0 - 1 = -1.
    EXPECT_EQ((d > 0) - (d < 0), c.Sign);
    EXPECT_EQ(CompareVersions(c.B, c.A), -d);
  }
}

// ------------------------------------------------------------ JavaScript

TEST(EscapeJavaScriptString, EscapesQuotesBackslashesAndControls) {
  // Texts holding a zero byte need the explicit length, or they would end at it. The literal
  // "\x01" "b" is in two pieces because \x01b would be read as a single hex escape. Controls
  // without a short form here become \x and two upper-case hex digits, so 0x0B gives \x0B.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {std::string("a\x01" "b", 3), "a\\x01b"},
      {"\t", "\\t"},
      {"\b\n\r", "\\b\\n\\r"},
      {"say \"it's\"", "say \\\"it\\'s\\\""},
      {"C:\\dir", "C:\\\\dir"},
      {std::string("\0\x1F\x0B", 3), "\\x00\\x1F\\x0B"},
      {"\x7F caf\xC3\xA9", "\x7F caf\xC3\xA9"}, // DEL and UTF-8 stay
  };
  for (const auto &[text, escaped] : cases) {
    SCOPED_TRACE(escaped);
    EXPECT_EQ(EscapeJavaScriptString(text), escaped);
  }
}

// ------------------------------------------------------------ SEO options

TEST(SEOOptions, TextForms) {
  // Names are written in a fixed order, whatever order the set was given in: AllowODP and IndexURL
  // come out as "IndexURL,AllowODP". The empty set needs the word "none", because empty text reads
  // back as all options.
  const std::pair<TSEOOptions, std::string> toText[] = {
      {TSEOOptions::All(), "IndexURL,IndexLinks,AllowArchive,AllowODP"},
      {{}, "none"},
      {{seoAllowODP, seoIndexURL}, "IndexURL,AllowODP"},
      {{seoIndexLinks}, "IndexLinks"},
  };
  for (const auto &[options, text] : toText) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SEOOptionsToText(options), text);
    // Each of these texts must also read back to the set it came from, "none" included.
    EXPECT_EQ(TextToSEOOptions(text), options);
  }

  // Unknown names are dropped without an error, so "bogus" alone leaves an empty set, while ""
  // means all options. Case is ignored and quotes around a name are taken off.
  const std::pair<std::string, TSEOOptions> fromText[] = {
      {"", TSEOOptions::All()},
      {"indexurl, ALLOWODP", {seoIndexURL, seoAllowODP}},
      {"IndexLinks AllowArchive", {seoIndexLinks, seoAllowArchive}}, // blanks separate too
      {"\"IndexLinks\",bogus,,IndexURLs", {seoIndexLinks}},
      {"bogus", {}},
  };
  for (const auto &[text, options] : fromText) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextToSEOOptions(text), options);
  }

  // Starts as another option than the one looked up, so the check shows that the call assigned it.
  TSEOOption option = seoIndexURL;
  EXPECT_TRUE(FindSEOOption("allowarchive", option));
  EXPECT_EQ(option, seoAllowArchive);
  // Only a whole name matches; the beginning shared by two options finds neither.
  EXPECT_FALSE(FindSEOOption("Allow", option));
}

// ------------------------------------------------------------ Resources

TEST(Resources, FoundByNameAndTypeIgnoringCase) {
  // A string_view only points at its bytes, so static storage keeps them valid after this test
  // returns. The length 4 leaves out the literal's closing zero.
  static constexpr char Logo[] = "\x89PNG";
  RegisterResource("TESTLOGO", "RCDATA", std::string_view(Logo, 4));
  EXPECT_TRUE(ResourceExists("TestLogo", "rcdata"));
  EXPECT_FALSE(ResourceExists("TestLogo", "BITMAP"));
  EXPECT_FALSE(ResourceExists("TestLogo2", "RCDATA"));
  // Stops the test here when nothing is found, since the next line dereferences the optional.
  ASSERT_TRUE(ResourceData("testlogo", "RCDATA").has_value());
  EXPECT_EQ(*ResourceData("testlogo", "RCDATA"), std::string_view(Logo, 4));
}

// ------------------------------------------------------------ Settings

TEST(IsWriteErrorMessage, RecognisesTheFixedPart) {
  // The text looked for goes on past "Unable to write", is matched with its case and may stand
  // anywhere in the message, so a prefix before it does no harm.
  const std::pair<std::string, bool> cases[] = {
      {"Unable to write to /home/u/.config/Bravel.xml", true},
      {"Saving settings: Unable to write to x", true},
      {"Unable to write", false},
      {"unable to write to x", false},
      {"Cannot create file \"x\". Permission denied", false},
  };
  for (const auto &[message, expected] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(IsWriteErrorMessage(message), expected);
  }
}

// Settings kept in memory: sections of ordered key=value lines.
class TMemorySettings : public TSettingsFile {
public:
  // Replaces what the list held. Indexing the map adds an empty section when the name is unknown,
  // so a missing section reads as no lines.
  void ReadSectionValues(const std::string &section, rtl::TStrings &values) override {
    values.Clear();
    for (const std::string &line : Sections[section])
      values.Add(line);
  }
  // Replaces the line of an existing key where it stands and otherwise appends, so the order of
  // the section is kept.
  void WriteString(const std::string &section, const std::string &key,
                   const std::string &value) override {
    for (std::string &line : Sections[section]) {
      // The comparison takes in the "=", so the key "Back" looks at five characters and does not
      // match a line such as "Background=x".
      if (line.compare(0, key.size() + 1, key + "=") == 0) {
        line = key + "=" + value;
        return;
      }
    }
    Sections[section].push_back(key + "=" + value);
  }

  // Public so that a test can put in lines WriteString could not produce, such as one without a
  // separator.
  std::map<std::string, std::vector<std::string>> Sections;
};

TEST(CopyIniSection, CopiesKeyValueLinesAndKeepsTheRest) {
  TMemorySettings source, target;
  source.Sections["Colors"] = {"Back=#FFFFFF", "no separator", "Link=a=b", "Empty="};
  target.Sections["Theme"] = {"Back=#000000", "Font=Arial"};
  // Back is overwritten in place, Font stays, Link and Empty are appended. Link keeps "a=b"
  // because only the first "=" separates, Empty is copied with its empty value, and the line
  // without a separator is skipped.
  CopyIniSection(source, target, "Colors", "Theme");
  EXPECT_EQ(target.Sections["Theme"],
            (std::vector<std::string>{"Back=#FFFFFF", "Font=Arial", "Link=a=b", "Empty="}));

  // An absent source section copies nothing and does not clear the target.
  CopyIniSection(source, target, "Missing", "Theme");
  EXPECT_EQ(target.Sections["Theme"].size(), 4u);
}

// ------------------------------------------------------------ Service registry

class TGreeter {
public:
  virtual ~TGreeter() = default;
  virtual const char *Greeting() const = 0;
};
class THello final : public TGreeter {
public:
  const char *Greeting() const override { return "hello"; }
};
class TBye final : public TGreeter {
public:
  const char *Greeting() const override { return "bye"; }
};
// Shares no base with the greeters and gives the tests a second, separate service type.
class TOther {};

TEST(ServiceRegistry, FindsByTypeAndRemovesOnlyTheServiceNamed) {
  THello hello;
  TBye bye;
  // Holds only while no other test leaves a greeter registered, which is why both registry tests
  // end by emptying the slot.
  EXPECT_EQ(FindService<TGreeter>(), nullptr);
  RegisterService<TGreeter>(&hello);
  EXPECT_STREQ(FindService<TGreeter>()->Greeting(), "hello");
  // The slot is the service type's, not the implementation's.
  EXPECT_EQ(FindService<THello>(), nullptr);
  EXPECT_EQ(FindService<TOther>(), nullptr);
  // A removal naming another service leaves the registered one.
  UnregisterService<TGreeter>(&bye);
  EXPECT_EQ(FindService<TGreeter>(), &hello);
  // A second registration takes over the slot, so the removal naming hello no longer matches and
  // bye stays.
  RegisterService<TGreeter>(&bye);
  UnregisterService<TGreeter>(&hello);
  EXPECT_EQ(FindService<TGreeter>(), &bye);
  // Without an argument the slot is emptied whichever service it holds.
  UnregisterService<TGreeter>();
  EXPECT_EQ(FindService<TGreeter>(), nullptr);
}

TEST(ServiceRegistry, OwnerUndoesItsRegistrationsInReverse) {
  THello hello;
  TBye bye;
  TOther other;
  // Registered outside the owner, so that Clear has an earlier service to put back. TOther has
  // none, and its slot goes back to null.
  RegisterService<TGreeter>(&hello);
  {
    TServiceRegistry registry;
    registry.Register<TGreeter>(bye);
    registry.Register<TOther>(other);
    EXPECT_EQ(FindService<TGreeter>(), &bye);
    EXPECT_EQ(FindService<TOther>(), &other);
    registry.Clear();
    // The service before the owner's is back; a second clear does nothing.
    EXPECT_EQ(FindService<TGreeter>(), &hello);
    EXPECT_EQ(FindService<TOther>(), nullptr);
    registry.Clear();
    EXPECT_EQ(FindService<TGreeter>(), &hello);
  }
  {
    // Registered twice by one owner: undone to the first, then to none.
    TServiceRegistry registry;
    registry.Register<TGreeter>(bye);
    // Locals are destroyed in reverse order, so scoped goes before registry. Once both are gone
    // the slot holds hello again, as registered at the top of the test.
    TScopedService<TGreeter> scoped(hello);
    EXPECT_EQ(FindService<TGreeter>(), &hello);
  }
  EXPECT_EQ(FindService<TGreeter>(), &hello);
  {
    // A registration made by someone else after the owner's stays.
    TServiceRegistry registry;
    registry.Register<TGreeter>(bye);
    RegisterService<TGreeter>(&hello);
    registry.Clear();
    EXPECT_EQ(FindService<TGreeter>(), &hello);
  }
  // The registry outlives the test while hello is a local, so leaving it in the slot would leave a
  // dangling pointer.
  UnregisterService<TGreeter>();
}

} // namespace
} // namespace bravel::foundation
