// Tests of web parameters and their lists in settings files.
#include "foundation/WebParameterList.h"

#include "foundation/XMLIniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::foundation {
namespace {

// "name:kind" of each parameter, in order.
std::string Describe(const TWebParameterList &list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i)
    text += (i ? " " : "") + list[i]->Name() + ":" + std::to_string(list[i]->ParamKind());
  return text;
}

// Everything but name and kind is left alike. AddParameter returns the existing entry for a name
// the list already holds, so a repeated name adds nothing.
void FillList(TWebParameterList &list, std::initializer_list<std::pair<const char *, uint8_t>> parameters) {
  for (const auto &[name, kind] : parameters)
    list.AddParameter(kind, name, "String", "In", "", "", "");
}

// Copied into a vector so that one comparison covers the names, their number and their order.
std::vector<std::string> Sections(TXMLIniFile &ini) {
  rtl::TStringList sections;
  ini.ReadSections(sections);
  std::vector<std::string> result;
  for (int i = 0; i < sections.Count(); ++i)
    result.push_back(sections[i]);
  return result;
}

TEST(TWebParameterList, StoresParametersAndShrinksTheStoredList) {
  TXMLIniFile ini("", "brn:config");
  TWebParameterList five;
  FillList(five, {{"a", 1}, {"b", 1}, {"c", 2}, {"d", 0}, {"e", 1}});
  // Leaves five numbered sections, QWebParameter0 to QWebParameter4, for the shorter save below to
  // clear away.
  five.SaveToIni(ini, "Q");
  TWebParameterList two;
  TWebParameter *first = two.AddParameter(wpkQuery, "Id", "Integer", "In/Out", "7", "The key", "hint");
  first->SetDisplayValue("seven");
  // The hint has no key in the stored section, so it comes back empty after loading.
  first->SetHint("not stored");
  two.AddParameter(wpkMethod, "Name", "String", "Out", "", "", "");
  two.SaveToIni(ini, "Q");

  // Sections 2 to 4 of the longer list must be gone. The count of 2 alone would hide them from
  // loading but leave them in the file.
  EXPECT_EQ(Sections(ini), (std::vector<std::string>{"QWebParameters", "QWebParameter0", "QWebParameter1"}));
  EXPECT_EQ(ini.ReadInteger("QWebParameters", "ParameterCount", -1), 2);
  rtl::TStringList values;
  ini.ReadSectionValues("QWebParameter0", values);
  // Pins the order of the keys as well as their values. The kind is stored as its number, and the
  // default "7" given to AddParameter has turned DefaultValueSet on.
  EXPECT_EQ(values.Text(), "Name=Id\r\nDataType=Integer\r\nDefaultValue=7\r\nInOut=In/Out\r\n"
                           "Description=The key\r\nDisplayValue=seven\r\nDefaultValueSet=1\r\nParamKind=2\r\n");

  TWebParameterList back;
  // Loading replaces the contents of the list, so this entry must not survive it.
  FillList(back, {{"stale", 1}});
  back.LoadFromIni(ini, "Q");
  ASSERT_EQ(Describe(back), "Id:2 Name:1");
  EXPECT_EQ(back[0]->DataType(), "Integer");
  EXPECT_EQ(back[0]->InOut(), "In/Out");
  EXPECT_EQ(back[0]->DefaultValue(), "7");
  EXPECT_TRUE(back[0]->DefaultValueSet());
  EXPECT_EQ(back[0]->Description(), "The key");
  EXPECT_EQ(back[0]->DisplayValue(), "seven");
  EXPECT_EQ(back[0]->Hint(), "");
  EXPECT_FALSE(back[1]->DefaultValueSet());
  EXPECT_EQ(back[1]->InOut(), "Out");

  // Growing again, and another prefix beside it.
  five.SaveToIni(ini, "Q");
  five.SaveToIni(ini, "");
  back.LoadFromIni(ini, "Q");
  EXPECT_EQ(Describe(back), "a:1 b:1 c:2 d:0 e:1");
  EXPECT_EQ(ini.ReadInteger("WebParameters", "ParameterCount", -1), 5);
  // A prefix with no sections empties the list and does not leave the five entries from before.
  back.LoadFromIni(ini, "Missing");
  EXPECT_EQ(back.Count(), 0);
}

TEST(TWebParameter, LoadingKeepsAbsentKeysAndRenamesTheOldOffset) {
  struct TCase {
    int Kind;
    const char *StoredName;
    const char *Name;
  };
  // The rename depends on the kind and ignores the case of the stored name: "recordoffset" of kind
  // 0 becomes "StartingOffset", while the same name of kind 1 is kept.
  const TCase cases[] = {{0, "RecordOffset", "StartingOffset"},
                         {0, "recordoffset", "StartingOffset"},
                         {1, "RecordOffset", "RecordOffset"},
                         {0, "PageSize", "PageSize"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.StoredName + std::to_string(c.Kind));
    TXMLIniFile ini("", "brn:config");
    // Only these two keys are written, so the description set below and the "String" and "In" of a
    // new parameter must outlast the load.
    ini.WriteString("P", "Name", c.StoredName);
    ini.WriteInteger("P", "ParamKind", c.Kind);
    TWebParameter parameter;
    parameter.SetDescription("kept");
    parameter.LoadFromIni(ini, "P");
    EXPECT_EQ(parameter.Name(), c.Name);
    EXPECT_EQ(parameter.Description(), "kept");
    EXPECT_EQ(parameter.DataType(), "String");
    EXPECT_EQ(parameter.InOut(), "In");
  }
}

TEST(TWebParameter, DefaultsByDataType) {
  struct TCase {
    const char *DataType;
    const char *Effective;
    bool IsString;
  };
  // Type names match without regard to case. TDateTime is the odd one: it has no default of its
  // own, like the strings, yet it is not a string type.
  const TCase cases[] = {{"String", "", true},     {"widestring", "", true}, {"PWideChar", "", true},
                         {"Integer", "0", false},  {"DOUBLE", "0", false},   {"Currency", "0", false},
                         {"Boolean", "false", false}, {"TDateTime", "", false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.DataType);
    TWebParameter parameter;
    parameter.SetDataType(c.DataType);
    EXPECT_EQ(parameter.EffectiveDefaultValue(), c.Effective);
    EXPECT_EQ(parameter.IsStringType(), c.IsString);
    // A value that was set wins for each type and is not checked against it: Integer returns "x"
    // too.
    parameter.SetDefaultValue("x");
    EXPECT_EQ(parameter.EffectiveDefaultValue(), "x");
  }
}

TEST(TWebParameterList, AddsOnlyNewNames) {
  TWebParameterList list;
  TWebParameter *id = list.AddParameter(wpkQuery, "Id", "Integer", "In", "", "first", "");
  EXPECT_FALSE(id->DefaultValueSet());
  // "ID" matches "Id", so the existing entry comes back and the other arguments are dropped. The
  // default "5" is not taken over either, which is why AllDefaultsSet is still false below.
  EXPECT_EQ(list.AddParameter(wpkMethod, "ID", "String", "Out", "5", "second", ""), id);
  EXPECT_EQ(Describe(list), "Id:2");
  EXPECT_EQ(id->Description(), "first");
  EXPECT_FALSE(list.AllDefaultsSet());

  TWebParameterList other;
  other.AddParameter(wpkMethod, "id", "Integer", "In", "9", "from other", "");
  other.AddParameter(wpkMethod, "Unknown", "Integer", "In", "1", "", "");
  other.AddParameter(wpkMethod, "NotSet", "Integer", "In", "", "ignored", "");
  // Matches by name without regard to case and takes the description along with the default. Names
  // found only in the other list are not added.
  list.CopyDefaultValues(other);
  EXPECT_EQ(id->DefaultValue(), "9");
  EXPECT_EQ(id->Description(), "from other");
  EXPECT_TRUE(list.AllDefaultsSet());
  EXPECT_TRUE(TWebParameterList().AllDefaultsSet());

  other[0]->ParamValues().Add("1");
  other[0]->ParamValues().Add("2");
  // Unlike AddParameter this does not look for equal names, so "id:1" lands beside "Id:2". The
  // value lists are copied too.
  list.AddParametersOfKind(other, WebParameterKindBit(wpkMethod));
  EXPECT_EQ(Describe(list), "Id:2 id:1 Unknown:1 NotSet:1");
  EXPECT_EQ(list[1]->ParamValues().CommaText(), "1,2");
  // Source and target are the same list here, so the walk has to end at the entries present at the
  // start. Only Id matches the mask, and it is appended once.
  list.AddParametersOfKind(list, WebParameterKindBit(wpkQuery) | WebParameterKindBit(wpkDataSource));
  EXPECT_EQ(Describe(list), "Id:2 id:1 Unknown:1 NotSet:1 Id:2");
}

TEST(TWebParameterList, MergesOneKindByName) {
  struct TCase {
    const char *Name;
    // An initializer_list does not own its elements. They live as long as the array below because
    // its braces initialise this member directly; a list assigned later from a temporary would
    // dangle.
    std::initializer_list<std::pair<const char *, uint8_t>> Here;
    std::initializer_list<std::pair<const char *, uint8_t>> Other;
    uint8_t Kind;
    const char *Result;
  };
  // In the second row "A" of kind 1 keeps "a" of kind 2 alive, since names count and not the other
  // list's kind. In the fourth row kind 0 is merged, so "x" goes for want of a namesake, and "Y"
  // adds nothing because "y" is there already.
  const TCase cases[] = {
      {"empty other removes the kind", {{"a", 2}, {"p", 0}, {"b", 2}}, {}, 2, "p:0"},
      {"new names are appended with their own kind", {{"a", 2}}, {{"A", 1}, {"n", 1}}, 2, "a:2 n:1"},
      {"gone names of the kind go", {{"a", 2}, {"b", 2}, {"c", 2}}, {{"c", 2}, {"a", 2}}, 2, "a:2 c:2"},
      {"a name of another kind keeps nothing alive", {{"x", 0}, {"y", 2}}, {{"Y", 2}}, 0, "y:2"},
      {"other kinds stay", {{"x", 0}, {"y", 2}}, {{"Y", 2}}, 2, "x:0 y:2"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TWebParameterList here, other;
    FillList(here, c.Here);
    FillList(other, c.Other);
    // Tells the original entry from a copy taken out of the other list, whose description would be
    // empty.
    here.FindByName(c.Here.begin()->first)->SetDescription("own");
    here.MergeKind(other, c.Kind);
    EXPECT_EQ(Describe(here), c.Result);
    // MergeKind has to leave the mark of kept and appended entries alike at 0.
    for (int i = 0; i < here.Count(); ++i)
      EXPECT_EQ(here[i]->Marked(), 0);
    // Null in the first and fourth rows, where the merge removes the first entry.
    if (TWebParameter *kept = here.FindByName(c.Here.begin()->first)) {
      EXPECT_EQ(kept->Description(), "own");
    }
  }
}

} // namespace
} // namespace bravel::foundation
