// Tests of the string lists: delimited text, sorted insertion and finding,
// index and sorted-list errors, name=value pairs, text lines, owned objects.
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace bravel::rtl {
namespace {

using TLines = std::vector<std::string>;

TLines Lines(const TStrings &list) {
  TLines result;
  for (int i = 0; i < list.Count(); ++i)
    result.push_back(list[i]);
  return result;
}

// Goes through Add, so a sorted list puts each line in its place and applies its Duplicates rule,
// while an unsorted one appends.
void FillStrings(TStrings &list, const TLines &lines) {
  for (const std::string &line : lines)
    list.Add(line);
}

// The lines that a text setter leaves in a list that held an old entry.
TLines AfterSetting(void (TStrings::*setter)(std::string_view), std::string_view text) {
  // The old entry would show up in the result if the setter added to the list instead of replacing
  // it.
  TStringList list;
  list.Add("old");
  (list.*setter)(text);
  return Lines(list);
}

// ------------------------------------------------------------ Delimited text

TEST(TStrings, CommaTextQuotesWhatNeedsItAndReadsItBack) {
  struct TCase {
    TLines List;
    const char *Text;
  };
  // An entry is quoted when it holds a blank, a control character, the delimiter or the quote, and
  // quotes inside are doubled. A lone empty entry is written as "" in quotes to tell it from an
  // empty list; among several entries the delimiters already show it, so a and an empty entry give
  // "a,".
  const TCase cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there", "line\nbreak"}, "\"tab\there\",\"line\nbreak\""},
      {{"a", ""}, "a,"},
      {{"", ""}, ","},
      {{"", "b"}, ",b"},
      {{"x=1", "y=2"}, "x=1,y=2"},
      {{"caf\xC3\xA9"}, "caf\xC3\xA9"},
      {{"'single'"}, "'single'"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TStringList list;
    FillStrings(list, c.List);
    EXPECT_EQ(list.CommaText(), c.Text);
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Lines(back), c.List);
  }
}

TEST(TStrings, SetCommaTextSplitsAtDelimitersAndBlanks) {
  struct TCase {
    const char *Name;
    std::string Text;
    TLines Expected;
  };
  // Blanks around a delimiter are skipped, and a blank between unquoted entries separates them. At
  // the end, "a," yields a last empty entry but "a, " does not. An unclosed quote takes the rest
  // of the text, delimiters included.
  const TCase cases[] = {
      {"empty", "", {}},
      {"only blanks", " \t ", {}},
      {"blanks around entries", "  a , b  ", {"a", "b"}},
      {"a blank splits unquoted entries", "a b,c", {"a", "b", "c"}},
      {"quoted keeps blanks", " \"a b\" ,c", {"a b", "c"}},
      {"doubled quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"empty entry between", "a,,b", {"a", "", "b"}},
      {"blank entry between", "a, ,b", {"a", "", "b"}},
      {"leading delimiter", ",a", {"", "a"}},
      {"trailing delimiter", "a,", {"a", ""}},
      {"trailing delimiter then blank", "a, ", {"a"}},
      {"quoted empty", "\"\"", {""}},
      {"text after the closing quote", "\"ab\"cd", {"ab", "cd"}},
      {"missing closing quote", "\"open, end", {"open, end"}},
      {"zero byte ends the text", std::string("a,b\0c", 5), {"a", "b"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AfterSetting(&TStrings::SetCommaText, c.Text), c.Expected);
  }
}

TEST(TStrings, DelimitedTextFollowsDelimiterQuoteAndStrictness) {
  struct TCase {
    const char *Name;
    char Delimiter;
    char Quote;
    bool Strict;
    TLines List;
    const char *Text;
  };
  // Only the list's own characters call for quotes: with ";" as the delimiter "c;d" is quoted and
  // "g,h" is not. With StrictDelimiter blanks no longer count, so "a b" and " c " stay bare and
  // keep their blanks when read back.
  const TCase cases[] = {
      {"semicolon and apostrophe", ';', '\'', false, {"a b", "c;d", "e'f", "g,h"},
       "'a b';'c;d';'e''f';g,h"},
      {"strict keeps blanks unquoted", ',', '"', true, {"a b", " c ", "d,e"}, "a b, c ,\"d,e\""},
      {"strict single empty", '|', '"', true, {""}, "\"\""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList list;
    list.Delimiter = c.Delimiter;
    list.QuoteChar = c.Quote;
    list.StrictDelimiter = c.Strict;
    FillStrings(list, c.List);
    EXPECT_EQ(list.DelimitedText(), c.Text);
    // Read back into the same list, because the text is understood only with the same delimiter,
    // quote and strictness it was written with.
    list.SetDelimitedText(c.Text);
    EXPECT_EQ(Lines(list), c.List);
  }

  // CommaText keeps "," and '"' whatever the list's own delimiter is.
  TStringList list;
  list.Delimiter = ';';
  list.QuoteChar = '\'';
  list.SetCommaText("a;b,\"c d\"");
  EXPECT_EQ(Lines(list), (TLines{"a;b", "c d"}));
  EXPECT_EQ(list.CommaText(), "a;b,\"c d\"");
  // The same entries are quoted differently here: "a;b" now contains the delimiter, and "c d"
  // still has its blank.
  EXPECT_EQ(list.DelimitedText(), "'a;b';'c d'");
}

// ------------------------------------------------------- Sorted lists, Find

TEST(TStringList, FindAnswersMatchOrInsertionPosition) {
  // Index is where Find stops; with dupAccept it goes on to the first of
  // equal entries.
  struct TCase {
    const char *Searched;
    bool CaseSensitive;
    bool Found;
    int Index;
    int IndexAccepting;
  };
  // The list is apple, banana, banana, cherry, date. The middle of 0 to 4 is 2, a "banana", so the
  // search stops there; dupAccept goes back to 1. A miss gives the place to insert: 3 for
  // "blueberry", before "cherry", and 5, the count, for "zebra".
  const TCase cases[] = {
      {"apple", false, true, 0, 0},      {"APPLE", false, true, 0, 0},
      {"aardvark", false, false, 0, 0},  {"banana", false, true, 2, 1},
      {"Banana", false, true, 2, 1},     {"blueberry", false, false, 3, 3},
      {"cherry", false, true, 3, 3},     {"date", false, true, 4, 4},
      {"zebra", false, false, 5, 5},     {"", false, false, 0, 0},
      {"apple", true, true, 0, 0},       {"Apple", true, false, 0, 0},
      {"banana", true, true, 2, 1},      {"bananas", true, false, 3, 3},
  };
  for (TDuplicates duplicates :
       {TDuplicates::dupIgnore, TDuplicates::dupAccept, TDuplicates::dupError}) {
    for (const TCase &c : cases) {
      SCOPED_TRACE(std::string(c.Searched) + " duplicates " + std::to_string(int(duplicates)) +
                   (c.CaseSensitive ? " case-sensitive" : ""));
      TStringList list;
      // Filling needs dupAccept, as the other rules would drop or refuse the second "banana". The
      // rule under test is set only afterwards, which leaves the entries as they are.
      list.Duplicates = TDuplicates::dupAccept;
      list.SetCaseSensitive(c.CaseSensitive);
      list.SetSorted(true);
      FillStrings(list, {"date", "cherry", "banana", "apple", "banana"});
      list.Duplicates = duplicates;
      // The expected indexes mean something only for this order, so the test stops here if it
      // differs.
      ASSERT_EQ(Lines(list), (TLines{"apple", "banana", "banana", "cherry", "date"}));
      int expected = duplicates == TDuplicates::dupAccept ? c.IndexAccepting : c.Index;
      int index = -1;
      EXPECT_EQ(list.Find(c.Searched, index), c.Found);
      EXPECT_EQ(index, expected);
      // On a miss IndexOf answers -1, where Find gives the insertion position.
      EXPECT_EQ(list.IndexOf(c.Searched), c.Found ? expected : -1);
    }
  }
}

TEST(TStringList, SortedAddFollowsDuplicatesRule) {
  struct TCase {
    TDuplicates Duplicates;
    TLines Added;
    std::vector<int> Indexes;
    TLines Expected;
  };
  // Add answers the place at that moment. After b, A, c the list is A, b, c. With dupIgnore "a" is
  // dropped and answers 0, the place of "A". With dupAccept it goes in front of its equal at 0,
  // giving a, A, b, c, so "B" then lands at 2, in front of "b".
  const TCase cases[] = {
      {TDuplicates::dupIgnore, {"b", "A", "c", "a", "B"}, {0, 0, 2, 0, 1}, {"A", "b", "c"}},
      {TDuplicates::dupAccept, {"b", "A", "c", "a", "B"}, {0, 0, 2, 0, 2},
       {"a", "A", "B", "b", "c"}},
      {TDuplicates::dupError, {"b", "A", "c"}, {0, 0, 2}, {"A", "b", "c"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Duplicates));
    TStringList list;
    list.SetSorted(true);
    list.Duplicates = c.Duplicates;
    std::vector<int> indexes;
    for (const std::string &s : c.Added)
      indexes.push_back(list.Add(s));
    EXPECT_EQ(indexes, c.Indexes);
    EXPECT_EQ(Lines(list), c.Expected);
  }

  TStringList list;
  list.SetSorted(true);
  list.Duplicates = TDuplicates::dupError;
  FillStrings(list, {"b", "a"});
  try {
    // "B" equals "b" because a list ignores case unless told otherwise. The check after the error
    // shows that nothing was inserted.
    list.Add("B");
    ADD_FAILURE() << "no error";
  } catch (const EStringListError &e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  EXPECT_EQ(Lines(list), (TLines{"a", "b"}));
}

TEST(TStringList, ErrorsNameTheCauseAndLeaveTheListUnchanged) {
  struct TCase {
    const char *Name;
    bool Sorted;
    std::function<void(TStringList &)> Operation;
    const char *Message;
  };
  const char *sortedError = "Operation not allowed on sorted list";
  // The number in a message is the offending argument, so Exchange(0, 5) names 5. With three
  // entries, index 3 is already outside for reading, replacing and moving. On a sorted list the
  // operations that would place an entry by hand are refused even with valid indexes.
  const TCase cases[] = {
      {"Get count", false, [](TStringList &l) { l.Get(3); }, "List index out of bounds (3)"},
      {"Objects -1", false, [](TStringList &l) { l.Objects(-1); }, "List index out of bounds (-1)"},
      {"Put count", false, [](TStringList &l) { l.Put(3, "x"); }, "List index out of bounds (3)"},
      {"Insert past end", false, [](TStringList &l) { l.Insert(4, "x"); },
       "List index out of bounds (4)"},
      {"Delete -1", false, [](TStringList &l) { l.Delete(-1); }, "List index out of bounds (-1)"},
      {"Exchange", false, [](TStringList &l) { l.Exchange(0, 5); }, "List index out of bounds (5)"},
      {"Move to count", false, [](TStringList &l) { l.Move(0, 3); },
       "List index out of bounds (3)"},
      {"Move from count", false, [](TStringList &l) { l.Move(3, 0); },
       "List index out of bounds (3)"},
      {"SetCapacity below count", false, [](TStringList &l) { l.SetCapacity(1); },
       "List capacity out of bounds (1)"},
      {"Insert sorted", true, [](TStringList &l) { l.Insert(0, "x"); }, sortedError},
      {"Put sorted", true, [](TStringList &l) { l.Put(0, "x"); }, sortedError},
      {"Move sorted", true, [](TStringList &l) { l.Move(0, 2); }, sortedError},
      {"SetValue of a present name, sorted", true, [](TStringList &l) { l.SetValue("a", "9"); },
       sortedError},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList list;
    FillStrings(list, {"a=1", "b=2", "c=3"});
    // The entries are already in order, so sorting does not move them and one expected result
    // serves both kinds of row.
    list.SetSorted(c.Sorted);
    try {
      c.Operation(list);
      ADD_FAILURE() << "no error";
    } catch (const EStringListError &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(Lines(list), (TLines{"a=1", "b=2", "c=3"}));
  }
}

TEST(TStringList, SortingKeepsFindConsistentWhenCaseRulesChange) {
  // The fixed seed gives the same entries on each run.
  std::mt19937 random(11);
  TStringList list;
  list.Duplicates = TDuplicates::dupAccept;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    // One to three letters out of five make at most 5 + 25 + 125 = 155 different strings, so 300
    // entries are sure to contain duplicates. In ASCII "_" lies between the upper and lower case
    // letters, so its place depends on how case is treated.
    for (int n = 1 + int(random() % 3); n > 0; --n)
      s += "aAbB_"[random() % 5];
    list.Add(s);
  }
  TLines before = Lines(list);
  list.SetSorted(true);
  for (bool caseSensitive : {true, false, true}) {
    SCOPED_TRACE(caseSensitive);
    // Changing the case rule of a sorted list must sort it again. Otherwise the neighbours checked
    // next could be out of order and the search in Find would miss entries that are present.
    list.SetCaseSensitive(caseSensitive);
    for (int i = 1; i < list.Count(); ++i)
      ASSERT_LE(list.CompareStrings(list[i - 1], list[i]), 0) << i;
    for (int i = 0; i < list.Count(); ++i) {
      int index = -1;
      ASSERT_TRUE(list.Find(list[i], index));
      EXPECT_EQ(list.CompareStrings(list[index], list[i]), 0);
      // With dupAccept, Find gives the first of equal entries, which is entry i itself or one
      // before it.
      EXPECT_LE(index, i);
    }
  }
  TLines after = Lines(list);
  // Sorting both copies the same way leaves only the question whether an entry was lost, added or
  // altered.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);

  // A custom comparison that is no order at all stays inside the list.
  list.SetSorted(false);
  // Answering -1 for both orders of a pair contradicts itself, so a sort that trusts the
  // comparison to stop its scans would run off the list. The resulting order is not checked, only
  // that the entries are still there.
  list.CustomSort([](const TStringList &l, int index1, int index2) {
    l.Get(index1); // an index off the list raises
    l.Get(index2);
    return -1;
  });
  after = Lines(list);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

// --------------------------------------------------------- Name=value pairs

TEST(TStrings, NamesAndValuesSplitAtTheFirstSeparator) {
  TStringList list;
  FillStrings(list, {"a=1", "B=2", "noequal", "=x", "c=3=4"});
  // An entry without a separator has neither name nor value, "=x" has a value but an empty name,
  // and "c=3=4" keeps its second separator in the value.
  const TLines names{"a", "B", "", "", "c"};
  const TLines values{"1", "2", "", "x", "3=4"};
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(list[i]);
    EXPECT_EQ(list.Names(i), names[size_t(i)]);
    EXPECT_EQ(list.ValueFromIndex(i), values[size_t(i)]);
  }
  // Names are looked up without regard to case: "b" finds "B=2". An entry without a separator
  // cannot be found by name, so its value is empty like that of a missing name.
  EXPECT_EQ(list.Values("b"), "2");
  EXPECT_EQ(list.Values("C"), "3=4");
  EXPECT_EQ(list.Values("noequal"), "");
  EXPECT_EQ(list.IndexOfName("B"), 1);
  EXPECT_EQ(list.IndexOfName("missing"), -1);

  // A present name has its entry rewritten in place with the name as given, so "a=1" becomes
  // "A=9". A new name is appended, an empty value removes the entry, and an empty value for a
  // missing name does nothing.
  list.SetValue("A", "9");
  list.SetValue("new", "5");
  list.SetValue("b", "");
  list.SetValue("gone", "");
  EXPECT_EQ(Lines(list), (TLines{"A=9", "noequal", "=x", "c=3=4", "new=5"}));

  TStringList sorted;
  sorted.SetSorted(true);
  FillStrings(sorted, {"m=1", "x=2"});
  // A new name is allowed on a sorted list because it is added in order; replacing a present one
  // is refused there.
  sorted.SetValue("b", "3");
  EXPECT_EQ(Lines(sorted), (TLines{"b=3", "m=1", "x=2"}));
}

// --------------------------------------------------------------- Text lines

TEST(TStrings, SetTextSplitsAtEveryKindOfLineBreak) {
  struct TCase {
    const char *Name;
    const char *Text;
    TLines Expected;
  };
  // CR LF counts as one break, but LF CR as two, with an empty line between them. A break ends a
  // line and does not start another, so a lone break gives one empty line and empty text gives
  // none.
  const TCase cases[] = {
      {"empty", "", {}},
      {"one line, no break", "a", {"a"}},
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"final break makes no empty line", "a\nb\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"empty line kept", "a\r\n\r\nb", {"a", "", "b"}},
      {"only a break", "\r\n", {""}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"blanks kept", " a \t\n", {" a \t"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AfterSetting(&TStrings::SetText, c.Text), c.Expected);
  }
}

TEST(TStrings, TextEndsEveryLineWithTheLineBreak) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  FillStrings(list, {"a", "", "b"});
  // The last line gets its break too, so reading the text back gives the same three entries. The
  // default is CR LF; a changed LineBreak applies to the next call of Text.
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  list.LineBreak = "\n";
  EXPECT_EQ(list.Text(), "a\n\nb\n");
}

TEST(TStrings, FilesRoundTripAndLoseTheByteOrderMark) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                 ("strings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string fileName = (folder / "lines.txt").string();

  TStringList list;
  FillStrings(list, {"first", "", "caf\xC3\xA9"});
  list.SaveToFile(fileName);
  EXPECT_EQ(ReadFileBytes(fileName), "first\r\n\r\ncaf\xC3\xA9\r\n");
  TStringList back;
  back.LoadFromFile(fileName);
  EXPECT_EQ(Lines(back), Lines(list));

  // The first three bytes are the UTF-8 byte order mark. Were they kept, they would become part of
  // the first name and Values("name") would find nothing.
  TStringStream stream("\xEF\xBB\xBFname=value\n");
  back.LoadFromStream(stream);
  EXPECT_EQ(back.Values("name"), "value");

  std::filesystem::remove_all(folder);
}

// ------------------------------------------------------------ Owned objects

struct TCounted {
  // Counts the living objects in a variable of the test, which must outlive them because only a
  // reference is held.
  explicit TCounted(int &live) : FLive(live) { ++FLive; }
  ~TCounted() { --FLive; }
  int &FLive;
};

TEST(TStringList, OwningListFreesObjectsWhenEntriesGo) {
  int live = 0;
  {
    // The list takes objects of differing types, so the function passed here names the type whose
    // destructor is to run.
    TStringList list(&TStringList::DeleteObject<TCounted>);
    for (const char *s : {"a", "b", "c", "d"})
      list.AddObject(s, new TCounted(live));
    EXPECT_EQ(live, 4);

    list.Delete(0);
    EXPECT_EQ(live, 3);

    list.Move(0, 2); // the moved object stays alive
    EXPECT_EQ(live, 3);
    EXPECT_NE(list.Objects(2), nullptr);

    // After the move the order is c, d, b, so this is the object of "c". It must be fetched before
    // it is replaced, since the list then no longer refers to it and the caller has to delete it.
    TCounted *kept = static_cast<TCounted *>(list.Objects(0));
    list.PutObject(0, nullptr); // replacing hands the object back to the caller
    EXPECT_EQ(live, 3);
    delete kept;
    EXPECT_EQ(live, 2);

    // Frees the objects of "d" and "b"; the entry holding null adds nothing to free. The two
    // objects added next are left for the list's destructor.
    list.Clear();
    EXPECT_EQ(live, 0);
    list.AddObject("e", new TCounted(live));
    list.AddObject("f", new TCounted(live));
  }
  EXPECT_EQ(live, 0);

  // A list made without a freeing function does not own its objects, so one on the stack may be
  // put in it and is still alive after Clear.
  TStringList plain;
  TCounted object(live);
  plain.AddObject("x", &object);
  plain.Clear();
  EXPECT_EQ(live, 1);
}

TEST(TStrings, AssignCopiesEntriesObjectsAndTextSettings) {
  int object = 0;
  TStringList source;
  source.Delimiter = ';';
  source.LineBreak = "\n";
  source.AddObject("b", &object);
  source.Add("a");
  TStringList target;
  target.Add("old");
  // Replaces the old entry and brings the delimiter and line break along, as the two text checks
  // show. The objects are shared as pointers, not duplicated.
  target.Assign(source);
  EXPECT_EQ(Lines(target), (TLines{"b", "a"}));
  EXPECT_EQ(target.Objects(0), &object);
  EXPECT_EQ(target.DelimitedText(), "b;a");
  EXPECT_EQ(target.Text(), "b\na\n");
  EXPECT_TRUE(target.Equals(source));
  // The copy has entries of its own, so the source keeps "b". Equals then sees a difference in
  // case alone.
  target.Put(0, "B");
  EXPECT_FALSE(target.Equals(source));
}

TEST(TStringList, SwapExchangesEntriesButNotSettings) {
  int object = 0;
  TStringList first, second;
  first.Delimiter = ';';
  // A long string keeps its characters in separate memory and a short one such as "b" usually
  // inside itself, so both forms have to survive the exchange.
  first.AddObject("a long text that does not fit in place", &object);
  first.Add("b");
  second.Add("c");
  first.Swap(second);
  EXPECT_EQ(Lines(first), (TLines{"c"}));
  EXPECT_EQ(Lines(second), (TLines{"a long text that does not fit in place", "b"}));
  EXPECT_EQ(second.Objects(0), &object);
  EXPECT_EQ(first.Delimiter, ';');
  EXPECT_EQ(second.Delimiter, ',');

  std::string moved(40, 'x');
  second.Put(1, std::move(moved));
  EXPECT_EQ(second[1], std::string(40, 'x'));

  TStringList sorted;
  sorted.SetSorted(true);
  sorted.Add("z");
  // Swapping would bring entries in any order into a sorted list, so it is refused even when the
  // sorted list is the argument. The Put that takes over a temporary string obeys the same rule,
  // and both lists stay as they were.
  EXPECT_THROW(first.Swap(sorted), EStringListError);
  EXPECT_THROW(sorted.Put(0, std::string("y")), EStringListError);
  EXPECT_EQ(Lines(sorted), (TLines{"z"}));
  EXPECT_EQ(Lines(first), (TLines{"c"}));
}

} // namespace
} // namespace bravel::rtl
