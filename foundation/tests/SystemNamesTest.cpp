// Tests of system names and identifier rules: the name hash and shortening,
// identifiers, component renaming, unique names, quoting, item-kind
// extensions, and the golden file that pins stored system names.
#include "foundation/SystemNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/component/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace bravel::foundation {
namespace {

using component::TComponent;

// ---------------------------------------------------------------------------
// Name hash and shortening

TEST(NameHash, CaseOfAsciiLettersDoesNotChangeTheSuffix) {
  const char *variants[] = {"Order Items", "order items", "ORDER ITEMS", "oRDER iTEMS"};
  // The suffix is "~" plus four hex digits and depends on the name alone, so names equal but for
  // ASCII letter case must end alike. Punctuation still counts: the check after the loop keeps a
  // blank and an underscore apart.
  for (const char *name : variants) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NameHashHex(name), NameHashHex("Order Items"));
    // A limit of 11 keeps 11 - 8 = 3 characters, "Ord" or "oRD", in the case they were given.
    // Dropping those three with substr leaves the "~" and the digits, the part that must agree.
    EXPECT_EQ(ShortenSystemName(std::string(name) + " and more", 11).substr(3),
              "~" + NameHashHex("Order Items and more"));
  }
  EXPECT_NE(NameHashHex("Order Items"), NameHashHex("Order_Items"));
}

TEST(NameHash, SmallTextsHashByTheFirstStepAlone) {
  // With entry 0 holding 0, one byte c hashes to c * c.
  struct TCase {
    const char *Text;
    const char *Hex;
  };
  // Worked by hand: "A" is 0x41 = 65 and 65 * 65 = 4225 = 0x1081. "a" gives the same value because
  // letters are folded to upper case before hashing; unfolded, 97 * 97 would give 24C1. "\xFF"
  // gives 255 * 255 = 0xFE01, which shows that bytes count as unsigned.
  const TCase cases[] = {{"", "0000"}, {"A", "1081"}, {"a", "1081"}, {"_", "2341"},
                         {"\xFF", "FE01"}, {"\x01", "0001"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(NameHashHex(c.Text), c.Hex);
  }
}

TEST(ShortenSystemName, CutsTrimsAndAppendsTheHashOfTheWholeName) {
  struct TCase {
    std::string Name;
    uint16_t Max;
    std::string Kept; // the part before "~"; empty when the name comes back whole
  };
  // The cut falls at Max - 8 bytes and the trimming comes after it. "  Customer Names" into 12
  // keeps four bytes, "  Cu", which trim to "Cu"; the room won by trimming is not filled up again.
  // For UTF-8, "abc" and a two-byte character cut at 4 bytes falls back to "abc", while a cut at 5
  // keeps the character. The literal "\x01" is closed before "Customers" because a hex escape
  // would swallow the "C".
  const TCase cases[] = {
      {"OrderDetails", 12, ""},             // 12 characters fit into 12
      {"OrderDetails", 11, "Ord"},          // 3 + "~" + 4 digits = 8
      {"", 0, ""},                          // nothing to shorten, however small the limit
      {"Short", 5, ""},                     // fits, so no error below 11
      {"Ab CustomerName", 11, "Ab"},        // the blank at the cut is trimmed
      {"  Customer Name", 15, ""},          // fits as it is, blanks and all
      {"  Customer Names", 12, "Cu"},       // leading blanks are trimmed too
      {"\tX\x01" "Customers", 11, "X"},   // and control characters
      {std::string(40, 'a'), 31, std::string(23, 'a')},
      {std::string(300, 'z'), 255, std::string(247, 'z')},
      // A UTF-8 character across the cut is left out whole.
      {"ab\xC3\xA9\xC3\xA9xxxxxxxx", 11, "ab"},
      {"abc\xC3\xA9\xC3\xA9xxxxxxx", 12, "abc"},
      {"abc\xC3\xA9\xC3\xA9xxxxxxx", 13, "abc\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", 11, "\xE6\x97\xA5"},
      {"a\xF0\x9F\x9A\x80\xF0\x9F\x9A\x80xxxxxxxx", 12, "a"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name + " into " + std::to_string(c.Max));
    const std::string result = ShortenSystemName(c.Name, c.Max);
    // An empty Kept is not enough to say that the name comes back whole, as trimming could also
    // leave nothing before the "~". The length decides between the two.
    if (c.Kept.empty() && c.Name.size() <= c.Max) {
      EXPECT_EQ(result, c.Name);
      continue;
    }
    EXPECT_EQ(result, c.Kept + "~" + NameHashHex(c.Name));
    // At most Max - 8 bytes are kept and the suffix takes 5, hence Max - 3. The subtraction cannot
    // go negative here, since the rows that get this far have a limit of 11 or more.
    EXPECT_LE(result.size(), size_t(c.Max - 3));
  }
}

TEST(ShortenSystemName, RefusesLimitsOfTenOrLessForLongerNames) {
  struct TCase {
    std::string Name;
    uint16_t Max;
  };
  // 10 is the highest limit refused; the table above succeeds with 11. The last name shows that
  // quotes inside a name go into the message as they are, without escaping.
  const TCase cases[] = {{"OrderDetails", 10}, {"ab", 1}, {"a", 0}, {"Ab\"cd\"efghij", 10}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      ShortenSystemName(c.Name, c.Max);
      // Reached when nothing was thrown. The failure is recorded without leaving the loop, so the
      // remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception &e) {
      EXPECT_EQ(e.Message(), "Cannot create a system name for \"" + c.Name +
                                 "\" that will fit into " + std::to_string(c.Max) +
                                 " charcters.");
    }
  }
}

TEST(MakeSystemName, ReplacesSpecialCharactersThenShortens) {
  struct TCase {
    std::string Name;
    bool Keep;
    int Max;
    std::string Expected;
  };
  // 36 characters long. Special characters are replaced one for one, so the length stays 36 and a
  // limit of 36 returns the replaced name whole, without a hash. Limits of 15 and 16 keep 7 and 8
  // characters.
  const std::string longName = "Customer Orders.By-Region$2024~Final";
  // A Max of -1 asks for no shortening. The kept parts look the same with and without Keep, as the
  // first special character comes after "Customer"; the hashes differ because each is taken from
  // the text after replacement.
  const TCase cases[] = {
      {"Order Items.2", false, -1, "Order_Items_2"},
      {"Order Items.2", true, -1, "Order Items.2"},
      {"a b$c-d.e~f_g", false, -1, "a_b_c_d_e_f_g"},
      {"", false, -1, ""},
      {"Caf\xC3\xA9 Cr\xC3\xA8me", false, -1, "Caf\xC3\xA9_Cr\xC3\xA8me"},
      // The hash is of the replaced name, the kept part is cut from it.
      {longName, false, 15, "Custome~" + NameHashHex("Customer_Orders_By_Region_2024_Final")},
      {longName, true, 15, "Custome~" + NameHashHex(longName)},
      {longName, false, 16, "Customer~" + NameHashHex("Customer_Orders_By_Region_2024_Final")},
      {longName, true, 16, "Customer~" + NameHashHex(longName)},
      {longName, false, 36, "Customer_Orders_By_Region_2024_Final"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name + (c.Keep ? " kept" : "") + " max " + std::to_string(c.Max));
    EXPECT_EQ(MakeSystemName(c.Name, c.Keep, c.Max), c.Expected);
  }
}

// ---------------------------------------------------------------------------
// Identifiers

TEST(ValidateIdentifier, FirstFailingRuleGivesTheMessage) {
  struct TCase {
    std::string Name;
    bool AllowDot;
    std::string Message; // empty: valid
  };
  const std::string firstRule =
      "\r\nThe first character of an identifier must be one of these A..Z, a..z, _ characters.";
  const std::string lastRule = "\r\nThe last character of an identifier cannot be space character.";
  // The rows follow the order of the rules: length, first character, characters not allowed, last
  // character. A lone "_" is refused although "__" and the one-letter "a" pass. For a UTF-8
  // character the message quotes both of its bytes, not just the first one. Blanks are allowed
  // inside a name but not at either end.
  const TCase cases[] = {
      {"", true, "\"\" not a valid name."},
      {"_", true, "\"_\" not a valid name."},
      {"1Table", true, "\"1Table\" is not a valid name." + firstRule},
      {" Table", true, "\" Table\" is not a valid name." + firstRule},
      {"$a", true, "\"$a\" is not a valid name." + firstRule},
      {"\xC3\x89t\xC3\xA9", true, "\"\xC3\x89t\xC3\xA9\" is not a valid name." + firstRule},
      {"Order.Items", false, ". not allowed. \"Order.Items\" is not a valid name."},
      {"Order.Items", true, ""},
      {"Order@Items", true, "@ not allowed. \"Order@Items\" is not a valid name."},
      {"Caf\xC3\xA9", true, "\xC3\xA9 not allowed. \"Caf\xC3\xA9\" is not a valid name."},
      {"a\tb", true, "\t not allowed. \"a\tb\" is not a valid name."},
      {"Order ", true, "\"Order \" is not a valid name." + lastRule},
      {"a! ", true, "! not allowed. \"a! \" is not a valid name."}, // rule 4 before rule 5
      {"A$b~c-d e", false, ""},
      {"__", false, ""},
      {"_1", false, ""},
      {"a", false, ""},
      {"Z9_y", false, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name + (c.AllowDot ? " (dot allowed)" : ""));
    // A marker text shows that a valid name leaves the caller's message alone instead of clearing
    // it.
    std::string message = "untouched";
    EXPECT_EQ(ValidateIdentifier(c.Name, message, c.AllowDot), c.Message.empty());
    EXPECT_EQ(message, c.Message.empty() ? "untouched" : c.Message);
  }
}

// ---------------------------------------------------------------------------
// Component renaming

// A component whose renames go through the system's rules.
class TCheckedComponent : public TComponent {
public:
  // ChangeName stores the name without any check, so tests can build owners whose children have
  // blank or clashing names that SetName would refuse.
  TCheckedComponent(TComponent *owner, const std::string &name) : TComponent(owner) {
    ChangeName(name);
  }
  // ValidateComponentName takes the name by reference and may change it, for example by dropping a
  // leading "@", so it works on a copy and the changed copy is what gets stored. When it throws or
  // returns false, the old name stays.
  void SetName(const std::string &newName) override {
    std::string name = newName;
    if (ValidateComponentName(this, name))
      ChangeName(name);
  }
};

class TTestControl : public TCheckedComponent {
public:
  // The caption starts out equal to the name, which is the condition for it to follow a rename.
  // Tests of the opposite case change the text afterwards.
  TTestControl(TComponent *owner, const std::string &name, bool captionFollows = true)
      : TCheckedComponent(owner, name), FText(name), FCaptionFollows(captionFollows) {}
  bool IsControl() const override { return true; }
  bool CaptionFollowsName() const override { return FCaptionFollows; }
  std::string Text() const override { return FText; }
  void SetText(const std::string &text) override { FText = text; }

private:
  std::string FText;
  bool FCaptionFollows;
};

// Stands in for the designer and logs the renames it is asked about. An empty Calls after a rename
// proves that the designer was not consulted.
class TTestDesigner : public component::TDesignerHook {
public:
  void ValidateRename(TComponent *, const std::string &currentName,
                      const std::string &newName) override {
    // Logged before the refusal is thrown, so refused renames appear in Calls as well.
    Calls.push_back(currentName + " -> " + newName);
    if (newName == Refused)
      throw rtl::Exception("Refused by the designer");
  }
  std::vector<std::string> Calls;
  std::string Refused = "Refused";
};

class TTestForm : public TCheckedComponent {
public:
  using TCheckedComponent::TCheckedComponent;
  bool IsForm() const override { return true; }
  component::TDesignerHook *Designer() const override { return FDesigner; }
  void SetDesigner(component::TDesignerHook *designer) { FDesigner = designer; }

private:
  // Not owned. While it is null the form has no designer to ask about a rename.
  component::TDesignerHook *FDesigner = nullptr;
};

// Form1 with its designer and published fields owns Button1, My_Button,
// Panel1 (which owns Label1 and Name_Label) and an unregistered Timer1.
class ComponentRename : public testing::Test {
protected:
  ComponentRename() {
    Form.SetDesigner(&Designer);
    Button1 = new TTestControl(&Form, "Button1");
    MyButton = new TTestControl(&Form, "My_Button");
    Panel1 = new TTestControl(&Form, "Panel1");
    Label1 = new TTestControl(Panel1, "Label1");
    new TTestControl(Panel1, "Name_Label");
    new TCheckedComponent(&Form, "Timer1");
    // The fields are filled by hand, then registered by address so that a rename can write to
    // them. OkButton starts as null: it is the field that a rename to "OkButton" has to fill.
    FieldButton1 = Button1;
    FieldMyButton = MyButton;
    Form.RegisterField("Button1", &FieldButton1);
    Form.RegisterField("My_Button", &FieldMyButton);
    Form.RegisterField("OkButton", &FieldOkButton);
  }

  // Declared before Form and therefore destroyed after it, because the form keeps this object's
  // address.
  TTestDesigner Designer;
  TTestForm Form{nullptr, "Form1"};
  TTestControl *Button1, *MyButton, *Panel1, *Label1;
  TComponent *FieldButton1 = nullptr, *FieldMyButton = nullptr, *FieldOkButton = nullptr;
};

TEST_F(ComponentRename, RefusalsChangeNothing) {
  struct TCase {
    std::string NewName;
    std::string Message;
  };
  // The order of the checks shows in the messages. "my_button" equals "My_Button" but for case and
  // counts as a duplicate, while "My Button" and "my-button" match it only once their special
  // characters become "_", and count as too similar. The too-similar message quotes the existing
  // component in its own spelling. "Refused" clashes with nothing and so gets as far as the
  // designer.
  const TCase cases[] = {
      {"", "The name cannot be blank."},
      {"my_button", "A component named \"my_button\" already exists"},
      {"TIMER1", "A component named \"TIMER1\" already exists"},
      {"label1", "A component named \"label1\" already exists"}, // owned by Panel1
      {"My Button", "\"My Button\":\r\nThis name is too similar to the existing component "
                    "\"My_Button\".\r\nPlease choose another name."},
      {"my-button", "\"my-button\":\r\nThis name is too similar to the existing component "
                    "\"My_Button\".\r\nPlease choose another name."},
      {"name label", "\"name label\":\r\nThis name is too similar to the existing component "
                     "\"Name_Label\".\r\nPlease choose another name."}, // owned by Panel1
      {"Refused", "Refused by the designer"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.NewName);
    std::string name = c.NewName;
    try {
      ValidateComponentName(Button1, name);
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The name is an in-out argument, so a refusal must leave it as it was given. The rows share
    // one fixture, and a change that slipped through in one row would also disturb those after it.
    EXPECT_EQ(name, c.NewName);
    EXPECT_EQ(Button1->Name(), "Button1");
    EXPECT_EQ(Button1->Text(), "Button1");
    EXPECT_EQ(FieldButton1, Button1);
    EXPECT_EQ(FieldOkButton, nullptr);
  }
}

TEST_F(ComponentRename, DuplicatesAndBlanksAreComponentErrors) {
  // The test above catches the base class rtl::Exception; this one pins the more specific type.
  // The designer's refusal is left out because its hook throws a plain rtl::Exception.
  for (std::string name : {"", "my_button", "My Button"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Button1->SetName(name), rtl::EComponentError);
  }
}

TEST_F(ComponentRename, RenameMovesThePublishedFieldAndTheFollowingCaption) {
  // One SetName call has four effects: the designer is asked once, the field under the old name is
  // cleared, the field under the new name receives the component, and the caption takes the new
  // text.
  Button1->SetName("OkButton");
  EXPECT_EQ(Button1->Name(), "OkButton");
  EXPECT_EQ(Button1->Text(), "OkButton");
  EXPECT_EQ(FieldButton1, nullptr);
  EXPECT_EQ(FieldOkButton, Button1);
  EXPECT_EQ(Designer.Calls, std::vector<std::string>{"Button1 -> OkButton"});
}

TEST_F(ComponentRename, ChangingOnlyTheLetterCaseSkipsTheChecks) {
  // My_Button is "too similar" to the new name, yet a case change passes.
  auto *spaced = new TTestControl(&Form, "Big Button");
  // Possible only because the constructor stores names unchecked. A rename of the first button
  // that ran the checks would find this one too similar and throw.
  new TTestControl(&Form, "Big_Button");
  spaced->SetName("BIG BUTTON");
  EXPECT_EQ(spaced->Name(), "BIG BUTTON");
  EXPECT_EQ(spaced->Text(), "BIG BUTTON");
  Button1->SetName("BUTTON1");
  EXPECT_EQ(Button1->Name(), "BUTTON1");
  EXPECT_EQ(FieldButton1, Button1); // the same field, found ignoring case
  EXPECT_TRUE(Designer.Calls.empty());
}

TEST_F(ComponentRename, ComponentsBelowTheRenamedOneAreNotCompared) {
  // Label1 is owned by Panel1 itself, so its name does not block this rename. The same name is
  // refused for Button1, which has Label1 below a sibling.
  Panel1->SetName("Label1");
  EXPECT_EQ(Panel1->Name(), "Label1");
}

TEST_F(ComponentRename, AtSignNameSkipsTheChecksAndLeavesTheStoreToTheCaller) {
  // Another component already has this name, so a normal rename would throw. With the "@" the call
  // just strips the sign and returns true; name, field and designer stay untouched until the
  // caller stores the result.
  std::string name = "@My_Button";
  EXPECT_TRUE(ValidateComponentName(Button1, name));
  EXPECT_EQ(name, "My_Button");
  EXPECT_EQ(Button1->Name(), "Button1");
  EXPECT_EQ(FieldButton1, Button1);
  EXPECT_TRUE(Designer.Calls.empty());
}

TEST_F(ComponentRename, CaptionFollowsOnlyAnEqualTextOutsideLoading) {
  struct TCase {
    const char *Case;
    bool CaptionFollows;
    std::string Text;
    bool Loading;
    bool OwnerControlLoading;
    bool Follows;
  };
  // The first row is the only one in which the caption follows; each of the others breaks a single
  // condition. The text is compared with exact case, unlike component names, so "EDIT1" does not
  // count as equal to "Edit1".
  const TCase cases[] = {
      {"equal text", true, "Edit1", false, false, true},
      {"caption style off", false, "Edit1", false, false, false},
      {"text differs", true, "Name:", false, false, false},
      {"text differs in case", true, "EDIT1", false, false, false},
      {"being loaded", true, "Edit1", true, false, false},
      {"owner control being loaded", true, "Edit1", false, true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Case);
    auto *edit = new TTestControl(Panel1, "Edit1", c.CaptionFollows);
    edit->SetText(c.Text);
    edit->SetLoading(c.Loading);
    // The flag is set on the owner, not on the edit itself: a caption must also stay put while the
    // control that owns it is being loaded.
    Panel1->SetLoading(c.OwnerControlLoading);
    edit->SetName("NameEdit");
    EXPECT_EQ(edit->Name(), "NameEdit");
    EXPECT_EQ(edit->Text(), c.Follows ? "NameEdit" : c.Text);
    // Each row needs a fresh start. A leftover loading flag would stop the caption in the next
    // row, and a leftover "NameEdit" would make the next rename a duplicate.
    Panel1->SetLoading(false);
    delete edit;
  }
}

TEST_F(ComponentRename, LoadingAllowsABlankNameBesideUnnamedComponents) {
  // Already has a blank name in the same form, to show that a second blank one is not taken for a
  // duplicate during loading. No field belongs to a blank name, so Button1's old field is merely
  // cleared.
  new TCheckedComponent(&Form, "");
  Button1->SetLoading(true);
  Button1->SetName("");
  EXPECT_EQ(Button1->Name(), "");
  EXPECT_EQ(FieldButton1, nullptr);
}

TEST(ComponentRenameWithoutOwner, OnlyABlankNameIsRefused) {
  TTestForm form(nullptr, "Form1");
  EXPECT_THROW(form.SetName(""), rtl::EComponentError);
  // With no owner there are no siblings to compare with, and no designer was set, so a name with a
  // blank in it goes through.
  form.SetName("Main Form");
  EXPECT_EQ(form.Name(), "Main Form");
}

// ---------------------------------------------------------------------------
// Owning forms and unique names

TEST_F(ComponentRename, NewNamesAreFreeAcrossTheWholeForm) {
  // Three levels below the form and still unnamed. OwningForm climbs from here through Label1 and
  // Panel1 to Form, and a form counts as its own owning form.
  auto *fresh = new TTestControl(Label1, "");
  EXPECT_EQ(OwningForm(fresh), &Form);
  EXPECT_EQ(OwningForm(&Form), &Form);
  struct TCase {
    const char *Name;
    bool Free;
  };
  // The search covers components at any depth and ignores case. The form's own name is not part of
  // it, so "Form1" is free, and a blank name is free even though fresh itself is blank.
  const TCase cases[] = {{"label1", false}, {"BUTTON1", false}, {"Timer1", false},
                         {"Form1", true},   {"Edit1", true},    {"", true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsComponentNameFree(fresh, c.Name), c.Free);
  }
  // Lower case and deep down, yet it takes number 2. Button1 and button2 are both in use, which
  // makes Button3 the first free name; numbering starts at 1, as "Edit" shows.
  new TTestControl(Label1, "button2");
  EXPECT_EQ(UniqueComponentName(fresh, "Button"), "Button3");
  EXPECT_EQ(UniqueComponentName(fresh, "Edit"), "Edit1");
}

TEST(UniqueComponentName, WithoutAFormTheTopmostOwnerIsSearched) {
  // Plain components, none of them a form, so OwningForm finds nothing and the search starts from
  // module. It sees Query1 inside group, and from query it also sees the owner above, Group1,
  // hence Group2.
  TComponent module;
  auto *group = new TComponent(&module);
  group->SetName("Group1");
  auto *query = new TComponent(group);
  query->SetName("Query1");
  auto *fresh = new TComponent(&module);
  EXPECT_EQ(OwningForm(fresh), nullptr);
  EXPECT_EQ(UniqueComponentName(fresh, "Query"), "Query2");
  EXPECT_EQ(UniqueComponentName(query, "Group"), "Group2");
}

// ---------------------------------------------------------------------------
// Quoting and item kinds

TEST(QuoteName, EnclosesOnlyNamesWithSpecialCharacters) {
  struct TCase {
    const char *Name;
    const char *Expected;
  };
  // A name counts as already quoted only with both quotes in place: "[Order Items" is enclosed
  // again and its inner bracket is not doubled. The "LIST OF " prefix, in any letter case, turns
  // quoting off in spite of the blanks, but its last blank is part of it, so "LIST OFOrder Items"
  // is quoted.
  const TCase cases[] = {
      {"Order Items", "[Order Items]"},
      {"Price$", "[Price$]"},
      {"Year-End", "[Year-End]"},
      {"dbo.Orders", "[dbo.Orders]"},
      {"~Temp", "[~Temp]"},
      {"[Order Items]", "[Order Items]"},
      {"[Order Items", "[[Order Items]"},
      {"LIST OF Order Items", "LIST OF Order Items"},
      {"list of order items", "list of order items"},
      {"LIST OFOrder Items", "[LIST OFOrder Items]"},
      {"Order_Items", "Order_Items"},
      {"", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(QuoteName(c.Name, '[', ']'), c.Expected);
  }
}

TEST(QuoteNameForLanguage, EachLanguageHasItsQuotes) {
  struct TCase {
    int Language;
    const char *Name;
    const char *Expected;
  };
  // Languages 2 and 3 share the same quotes. An unknown language gives an empty text even for
  // "Orders", which needs no quotes, so callers cannot count on getting the name back.
  const TCase cases[] = {
      {0, "Order Items", "\"Order Items\""}, {1, "Order Items", "[Order Items]"},
      {2, "Order Items", "@Order Items@"},   {3, "Order Items", "@Order Items@"},
      {0, "Orders", "Orders"},               {3, "@Order Items@", "@Order Items@"},
      {4, "Order Items", ""},                {-1, "Orders", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Language) + " " + c.Name);
    EXPECT_EQ(QuoteNameForLanguage(c.Name, c.Language), c.Expected);
  }
}

TEST(ItemKinds, ExtensionsMapBothWays) {
  struct TCase {
    int Kind;
    const char *Written; // nullptr: the kind has none
    bool Recognised;
  };
  // Kind 6 works one way: its extension is written, but reading "bvs" back gives NoItemKind. Kinds
  // 7, 10 and 127 have no extension.
  const TCase cases[] = {{0, "btb", true},      {1, "bqr", true},  {2, "bfr", true},
                         {3, "brp", true},      {4, "bws", true},  {5, "bkd", true},
                         {6, "bvs", false},     {7, nullptr, false}, {8, "bpg", true},
                         {9, "bwg", true},      {10, nullptr, false}, {127, nullptr, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    // A kind without an extension leaves the argument alone, so the old value has to survive the
    // call.
    std::string extension = "old";
    ItemKindExtension(uint8_t(c.Kind), extension);
    EXPECT_EQ(extension, c.Written ? c.Written : "old");
    std::string flagged = "old";
    // The top bit is a flag that does not change the kind: 1 | 128 = 129 must give "bqr" just as 1
    // does.
    ItemKindExtension(uint8_t(c.Kind | 128), flagged);
    EXPECT_EQ(flagged, extension);
    if (!c.Written)
      continue;
    std::string upper = c.Written;
    for (char &ch : upper)
      ch = char(ch - 'a' + 'A');
    const uint8_t expected = c.Recognised ? uint8_t(c.Kind) : NoItemKind;
    EXPECT_EQ(ExtensionItemKind(c.Written), expected);
    EXPECT_EQ(ExtensionItemKind(upper), expected);
  }
  // The extension has to match in full, without its dot: longer, shorter and dotted forms are not
  // recognised.
  for (const char *other : {"", "txt", "btbx", ".btb", "bt"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(ExtensionItemKind(other), NoItemKind);
  }
}

// ---------------------------------------------------------------------------
// Golden file: the results that stored system names depend on. Regenerate
// with BRAVEL_UPDATE_GOLDEN=1 and read the diff before committing.

const char GoldenFile[] = BRAVEL_TEST_DATA "/system-names.golden";
// 10 is the highest limit that raises for longer names and 11 the lowest that shortens them.
// GoldenNames also derives names from this list, so a new limit adds names as well as result lines
// to the golden file.
const uint16_t GoldenLimits[] = {10, 11, 12, 13, 15, 16, 31, 32, 63, 64, 255};

// Position i holds pattern[i % 36], so Repeat(38) is the whole pattern followed by "Ab". Texts of
// different length share their beginning, and the kept part shows where a name was cut.
std::string Repeat(size_t length) {
  static const std::string pattern = "AbcdefghijKlmnopqrstUvwxyz0123456789";
  std::string s;
  while (s.size() < length)
    s += pattern[s.size() % pattern.size()];
  return s;
}

std::vector<std::string> GoldenNames() {
  // The golden file lists names in this order, so adding, removing or moving one changes the file.
  // Some literals are split after a hex escape because a following letter such as the "a" of
  // "aise" would be read as another hex digit.
  std::vector<std::string> names = {
      "", " ", "_", "A", "a", "~", "$$$$$$$$$$$$$$$$", "-.-.-.-.-.-.-.-.", "~~~~~~~~~~~~",
      "Order Items", "Order Items.2", "Order_Items_2", "A$b~c-d e", "Customers",
      "CustomerOrderDetailsByRegion", "Customer Order Details By Region",
      "Customer.Order-Details$By~Region", "BRN$SYSTEM_TABLE_NAME", "Table1", "Query12",
      "LIST OF Order Items", "quote\"and\\backslash in a name", "semi;colon,comma'apostrophe%s",
      "   leading blanks before a long name", "trailing blanks after a long name   ",
      "\ttabbed\tname\twith\ttabs", "line\r\nbreak inside the name", "\x01\x02" "control\x7F bytes",
      "\xC3\xA9", "Tr\xC3\xA8s long nom de table fran\xC3\xA7" "aise",
      "Gr\xC3\xB6\xC3\x9F" "en\xC3\xA4nderung der Kundendaten", "\xC3\x84\xC3\x96\xC3\x9C "
      "\xC3\xA4\xC3\xB6\xC3\xBC",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBA\xD0\xB0\xD0\xB7 \xD0\xBA\xD0\xBB\xD0\xB8\xD0\xB5\xD0\xBD"
      "\xD1\x82\xD0\xB0",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x96"
      "\xE3\x83\xAB\xE5\x90\x8D",
      "Rocket \xF0\x9F\x9A\x80 Launch Sequence", "\xF0\x9F\x9A\x80", "\xFF\xFE raw bytes",
      std::string(20, '\x80'), "broken \xE6\x97 sequence and more",
  };
  // Lengths around every limit.
  for (size_t length = 0; length <= 40; ++length)
    names.push_back(Repeat(length));
  for (size_t length : {60, 61, 62, 63, 64, 65, 66, 250, 251, 252, 253, 254, 255, 256, 257, 258})
    names.push_back(Repeat(length));
  // Blanks just before, at and after the cut of each limit.
  for (uint16_t limit : GoldenLimits) {
    // Longer names raise at such a limit, so there is no cut to put a blank near.
    if (limit <= 10)
      continue;
    // With limit 11 the cut is after 3 bytes. Two letters and a blank make the blank the last byte
    // kept, so it is trimmed; three letters put it first behind the cut; a leading blank is
    // trimmed from the front. The names are 13, 14 and 12 bytes long, so none of them fits.
    names.push_back(Repeat(limit - 9u) + " " + Repeat(10));
    names.push_back(Repeat(limit - 8u) + " " + Repeat(10));
    names.push_back(" " + Repeat(limit));
  }
  // UTF-8 characters of every width across the cut.
  for (size_t offset = 0; offset < 4; ++offset)
    for (const char *character : {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x9A\x80"}) {
      // Shifting the start by 0 to 3 bytes moves the cut through the positions inside a character,
      // up to the four bytes of the widest one. Filling stops at 40 bytes or just past it, never
      // inside a character.
      std::string name = Repeat(offset);
      while (name.size() < 40)
        name += character;
      names.push_back(name);
    }
  // Letter-case variants.
  for (std::string name :
       {"Order Items", "customer_orders_by_region_2024", "Stra\xC3\x9F" "e Gr\xC3\xB6\xC3\x9F" "e"}) {
    // Only ASCII letters are converted, by hand, so the result does not depend on the locale and
    // the bytes of non-ASCII letters stay as they are. The three variants of a name must show the
    // same hex line.
    std::string upper = name, lower = name;
    for (char &c : upper)
      c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    for (char &c : lower)
      c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    names.insert(names.end(), {name, upper, lower});
  }
  // Pseudo-random names over letters, digits, special, control and non-ASCII
  // characters, from a fixed seed.
  static const char *pieces[] = {"A", "b", "Z", "q", "7", "0", " ", "$", "-", ".", "~", "_", "\t",
                                 "\"", "\\", "%", "\xC3\xA9", "\xD0\x96", "\xE6\x97\xA5",
                                 "\xF0\x9F\x9A\x80"};
  // A linear congruential generator written out here repeats the same sequence on every platform;
  // unsigned overflow simply wraps. The constants, the number of draws and the order and count of
  // the pieces all shape the names, so changing one of them rewrites that part of the golden file.
  uint64_t state = 0x5EED5EED5EED5EEDull;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, since the low bits of such a generator repeat after short periods.
    return uint32_t(state >> 33);
  };
  for (int i = 0; i < 120; ++i) {
    // 1 to 70 bytes. This is a lower bound, because the last piece may be a multi-byte character
    // that runs up to 3 bytes over.
    const size_t length = 1 + next() % 70;
    std::string name;
    while (name.size() < length)
      name += pieces[next() % std::size(pieces)];
    names.push_back(name);
  }
  // Each name once, in the order first listed.
  std::vector<std::string> unique;
  // insert copies the name into the set, so the name itself can then be moved into the result.
  // Repeats do occur: "Order Items" is listed above and comes again among the letter-case
  // variants.
  std::set<std::string> seen;
  for (std::string &name : names)
    if (seen.insert(name).second)
      unique.push_back(std::move(name));
  return unique;
}

// Length of the valid UTF-8 sequence at text[index]; 0 when there is none.
size_t Utf8Length(std::string_view text, size_t index) {
  // Converted to unsigned because char may be signed, and then bytes from 0x80 up would compare as
  // negative. Continuation bytes and 0xC0, 0xC1 and 0xF5 upwards cannot start a character and give
  // 0.
  const auto lead = static_cast<unsigned char>(text[index]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || index + length > text.size())
    return 0;
  // In "broken \xE6\x97 sequence" the lead byte asks for three bytes but the third is a blank, so
  // the result is 0 and Escape writes both stray bytes as hex.
  for (size_t i = index + 1; i < index + length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      return 0;
  return length;
}

// A quoted text that keeps the golden file valid UTF-8: control characters,
// quotes, backslashes and bytes outside valid UTF-8 are escaped.
std::string Escape(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    // Escaping the backslash itself keeps a name that contains the text \x01 distinct from one
    // that contains the byte 0x01.
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else if (const size_t length = c >= 0x80 ? Utf8Length(text, i) : 0) {
      out += text.substr(i, length);
      i += length;
      continue;
    } else {
      // Room for the backslash, the "x", two digits and the closing zero. Line breaks are written
      // this way too, which keeps a result on one line of the golden file.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
    ++i;
  }
  return out + "\"";
}

// The result of a call, or "error" when it raised; nullopt when the result
// is the name itself, which the golden file leaves out.
template <class TCall>
std::optional<std::string> Result(const std::string &name, TCall call) {
  try {
    const std::string result = call();
    if (result == name)
      return std::nullopt;
    return Escape(result);
  } catch (const rtl::Exception &) {
    // Without quotes, so it cannot be confused with a result whose text is "error", which Escape
    // would enclose. Exceptions of other types are not caught and fail the test.
    return "error";
  }
}

std::string RenderGolden() {
  std::ostringstream out;
  // The heading is part of the compared text, so rewording it calls for a new golden file too.
  out << "# NameHashHex, MakeSystemName and ShortenSystemName of fixed names. Stored\n"
         "# system names depend on these results: they never change. A result that\n"
         "# is the name itself is left out. Regenerate with BRAVEL_UPDATE_GOLDEN=1\n"
         "# and read the diff.\n";
  auto line = [&out](const std::string &label, const std::optional<std::string> &result) {
    if (result)
      out << "  " << label << " " << *result << "\n";
  };
  for (const std::string &name : GoldenNames()) {
    out << "\nname " << Escape(name) << "\n";
    // Written for every name, while the result lines below may be missing. A name short enough for
    // all limits and without special characters has just this line.
    out << "  hex " << NameHashHex(name) << "\n";
    line("make", Result(name, [&] { return MakeSystemName(name); }));
    line("make keep", Result(name, [&] { return MakeSystemName(name, true); }));
    for (uint16_t limit : GoldenLimits)
      line("shorten " + std::to_string(limit),
           Result(name, [&] { return ShortenSystemName(name, limit); }));
    for (int limit : {15, 31})
      line("make " + std::to_string(limit),
           Result(name, [&] { return MakeSystemName(name, false, limit); }));
  }
  return out.str();
}

std::vector<std::string> TextLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(SystemNamesGolden, ResultsNeverMove) {
  const std::string actual = RenderGolden();
  const char *update = std::getenv("BRAVEL_UPDATE_GOLDEN");
  // Any other value, "0" included, compares as usual. After rewriting, the test reports itself as
  // skipped, so a run that regenerates the file is not mistaken for one that checked it.
  if (update && std::string(update) == "1") {
    rtl::WriteFileBytes(GoldenFile, actual);
    GTEST_SKIP() << "rewrote " << GoldenFile;
  }
  // Binary mode keeps line endings as stored, since the comparison is byte for byte.
  std::ifstream file(GoldenFile, std::ios::binary);
  ASSERT_TRUE(file) << "missing " << GoldenFile << "; create it with BRAVEL_UPDATE_GOLDEN=1";
  // The extra parentheses around the first argument are needed: without them the line would
  // declare a function instead of a string.
  const std::string expected((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  if (expected == actual)
    return;
  const std::vector<std::string> want = TextLines(expected), got = TextLines(actual);
  size_t line = 0;
  // Stops at the first difference or at the end of the shorter text, where "<end>" stands for the
  // missing line. If the texts differ only in the final line break, the lines are equal and both
  // sides show "<end>".
  while (line < want.size() && line < got.size() && want[line] == got[line])
    ++line;
  FAIL() << GoldenFile << " differs first at line " << line + 1 << ":\n  golden: "
         << (line < want.size() ? want[line] : "<end>")
         << "\n  now:    " << (line < got.size() ? got[line] : "<end>");
}

} // namespace
} // namespace bravel::foundation
