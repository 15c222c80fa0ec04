// Tests of writing live component trees to the binary stream and reading
// them back through the reflection registry.
#include "platform/component/ComponentReader.h"

#include "platform/component/tests/TestWidgets.h"
#include "platform/component/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace bravel::component::testing {
namespace {

// Runs component trees through memory streams in both directions and checks what comes back.
// Well-formed trees are built live, written with Write and read with Read into a fresh root, then
// compared by bytes and by value. Damaged or older streams cannot come from a live tree, so those
// tests put them together with TBinaryWriter. There the order matters: class name, object name,
// properties, a list end, children, another list end. Instance counts and Loaded counts show who
// was freed and who was finished.
std::string Write(TComponent &root) {
  rtl::TMemoryStream stream;
  WriteComponent(stream, root);
  return std::string(stream.Bytes());
}

void Read(const std::string &bytes, TComponent &root) {
  rtl::TStringStream stream(bytes);
  ReadComponent(stream, root);
}

// A form with every property kind set away from its default, a child that
// refers to the form, and a grandchild that refers to a sibling's child.
std::unique_ptr<TWidget> MakeForm() {
  auto form = std::make_unique<TWidget>(nullptr);
  form->SetName("Form1");
  form->SetLeft(-5);
  form->SetBig(9000000000);
  form->SetRatio(3.14L);
  form->SetScale(1.5f);
  form->SetPrice(15000);
  form->SetStamp(45000.25);
  // Longer than the 255 characters a one-byte length can count, so the text needs the long form of
  // a string.
  form->SetCaption(std::string(300, 'c'));
  // Characters of two and three UTF-8 bytes, so a conversion that drops anything beyond ASCII
  // would show.
  form->SetWide("caf\xC3\xA9 \xE4\xB8\xAD");
  form->SetVisible(false);
  form->SetAlign(TAlign::alClient);
  form->SetAnchors(1 << akLeft | 1 << akBottom);
  form->Font()->SetName("Mono");
  form->Font()->SetStyle(2);
  auto *row = static_cast<TRowItem *>(form->Rows()->Add());
  row->SetCaption("one");
  row->SetValue(1);
  // The second row keeps its initial values. It must still come back as an item, or the count of 2
  // would fail.
  form->Rows()->Add();
  form->SetOnClick("WidgetClick");
  // The length is given because the data starts with a zero byte, at which a plain literal would
  // end.
  form->Data = std::string("\x00\x01\xFF", 3);
  // One value fits a byte, one needs two bytes and one needs more than four, so integers of
  // different widths stand in one list.
  form->Numbers = {1, -300, 5000000000};
  auto *button = new TWidget(form.get());
  button->SetName("Button1");
  button->SetBuddy(form.get());
  auto *panel = new TWidget(form.get());
  panel->SetName("Panel1");
  auto *label = new TWidget(panel);
  label->SetName("Label1");
  // The button belongs to the form and the label to the panel, so resolving this name has to look
  // beyond the label's own owner.
  label->SetBuddy(button);
  label->SetHint("-"); // not stored
  return form;
}

TEST(ComponentReader, TreeWithEveryPropertyKindReadsBackEqual) {
  RegisterTestWidgets();
  const auto form = MakeForm();
  const std::string bytes = Write(*form);
  // Writing a second time also shows that writing changes nothing in the tree.
  EXPECT_EQ(Write(*form), bytes) << "the same tree gives the same bytes";

  TWidget copy(nullptr);
  Read(bytes, copy);
  // Equal bytes cover whatever is written, but a property missing from both writes would go
  // unnoticed; the checks by value below catch that.
  EXPECT_EQ(Write(copy), bytes);
  EXPECT_EQ(copy.Name(), "Form1");
  EXPECT_EQ(copy.Big(), 9000000000);
  EXPECT_EQ(copy.Ratio(), 3.14L);
  EXPECT_EQ(copy.Scale(), 1.5f);
  EXPECT_EQ(copy.Price(), 15000);
  EXPECT_EQ(copy.Stamp(), 45000.25);
  EXPECT_EQ(copy.Caption(), std::string(300, 'c'));
  EXPECT_EQ(copy.Wide(), "caf\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_FALSE(copy.Visible());
  EXPECT_EQ(copy.Align(), TAlign::alClient);
  EXPECT_EQ(copy.Anchors(), 1 << akLeft | 1 << akBottom);
  EXPECT_EQ(copy.Font()->Name(), "Mono");
  // The size was never set, so this is the font's initial 8, which is written all the same.
  EXPECT_EQ(copy.Font()->Size(), 8);
  ASSERT_EQ(copy.Rows()->Count(), 2);
  EXPECT_EQ(static_cast<TRowItem *>(copy.Rows()->Items(0))->Caption(), "one");
  EXPECT_EQ(copy.OnClick(), "WidgetClick");
  EXPECT_EQ(copy.Data, std::string("\x00\x01\xFF", 3));
  EXPECT_EQ(copy.Numbers, (std::vector<int64_t>{1, -300, 5000000000}));
  ASSERT_EQ(copy.ComponentCount(), 2);
  auto *button = dynamic_cast<TWidget *>(copy.FindComponent("Button1"));
  auto *panel = dynamic_cast<TWidget *>(copy.FindComponent("Panel1"));
  ASSERT_TRUE(button && panel);
  // The reference must lead to the new root, not to the form that was written.
  EXPECT_EQ(button->Buddy(), &copy);
  auto *label = dynamic_cast<TWidget *>(panel->FindComponent("Label1"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Buddy(), button);
  // The hint was "-" in the original and was not stored, so the copy keeps its own initial empty
  // text.
  EXPECT_EQ(label->Hint(), "");
  EXPECT_EQ(copy.LoadedCalls, 1);
  EXPECT_EQ(label->LoadedCalls, 1);
  EXPECT_FALSE(label->Loading());
}

// A root whose Loaded frees the components read into it, as a widget that
// replaces its parts by its design's does: they are not loaded afterwards.
// (Calling their Loaded would touch freed memory; a memory checker tells.)
TEST(ComponentReader, ComponentsFreedByAnEarlierLoadedAreNotLoaded) {
  RegisterTestWidgets();
  const auto form = MakeForm();
  TWidget copy(nullptr);
  // Each deleted component leaves its owner's list, so the first place is refilled until the count
  // reaches 0 and the loop ends.
  copy.OnLoaded = [&copy] {
    while (copy.ComponentCount() > 0)
      delete copy.Components(0);
  };
  Read(Write(*form), copy);
  EXPECT_EQ(copy.LoadedCalls, 1);
  EXPECT_EQ(copy.ComponentCount(), 0);
}

TEST(ComponentReader, DefaultsAndUnstoredPropertiesAreLeftOut) {
  RegisterTestWidgets();
  TWidget widget(nullptr);
  widget.SetName("W");
  widget.SetHint("-");
  // Integers and sets with a default, floats, texts, events and references
  // at their empty values are left out; the font's unmarked properties and
  // the collection are not.
  const std::string expected = std::string("TPF0\x07TWidget\x01W") + "\x09" "Font.Name\x06\x04Sans" +
                               "\x09" "Font.Size\x02\x08" + "\x04Rows\x0E" + std::string(3, '\0');
  // In the expected bytes each name follows its length, and a kind byte comes before each value: 6
  // before the text Sans with its length 4, 2 before the one-byte integer 8, 14 before the
  // collection. The three zeros end the collection, the properties and the children. The literals
  // are split after \x09 because the F of Font would otherwise be taken as a further hex digit.
  EXPECT_EQ(Write(widget), expected);
}

TEST(ComponentReader, FailureFreesWhatItMadeAndNamesTheFault) {
  RegisterTestWidgets();
  struct TCase {
    const char *Name;
    // Writes the second child from its class name on, into the still open list of the form's
    // children.
    void (*Damage)(TBinaryWriter &);
    const char *Message;
    bool BadRead; // the damaged child was read whole
  };
  // A child Good with a grandchild, then a second child whose damage fails
  // the read.
  const TCase cases[] = {
      {"unknown class",
       [](TBinaryWriter &w) {
         w.WriteShortString("TNope");
         w.WriteShortString("Bad");
       },
       "Class TNope not found", false},
      {"unknown property",
       [](TBinaryWriter &w) {
         w.WriteShortString("TWidget");
         w.WriteShortString("Bad");
         w.WriteShortString("Nope");
         w.WriteInteger(1);
       },
       "Error reading Bad.Nope: Property Nope does not exist", false},
      {"wrong kind",
       [](TBinaryWriter &w) {
         w.WriteShortString("TWidget");
         w.WriteShortString("Bad");
         w.WriteShortString("Align");
         // The number 1 would be the position of alTop, but an enumeration is stored by name, so
         // the integer kind itself is refused.
         w.WriteInteger(1);
       },
       "Invalid property value", false},
      {"unknown reference",
       [](TBinaryWriter &w) {
         w.WriteShortString("TWidget");
         w.WriteShortString("Bad");
         w.WriteShortString("Buddy");
         // References are resolved only once the tree is read, so this case must go on to a
         // complete stream. The three list ends close Bad's properties, Bad's children and the
         // form's children.
         w.WriteIdent("Nobody");
         w.WriteListEnd();
         w.WriteListEnd();
         w.WriteListEnd();
       },
       "Unresolved reference to Nobody", true},
      {"cut short", [](TBinaryWriter &w) { w.WriteShortString("TWidget"); }, "Stream read error", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TMemoryStream stream;
    {
      TBinaryWriter w(stream);
      w.WriteSignature();
      w.WriteShortString("TWidget");
      w.WriteShortString("Form1");
      // Ends the form's empty property list; what follows are its children.
      w.WriteListEnd();
      w.WriteShortString("TWidget");
      w.WriteShortString("Good");
      w.WriteListEnd();
      w.WriteShortString("TWidget");
      w.WriteShortString("Inner");
      w.WriteListEnd();
      w.WriteListEnd();
      // The three ends after Inner close its properties, its children and Good's children. The
      // form's own list stays open for the damaged child.
      w.WriteListEnd();
      c.Damage(w);
    }
    stream.SetPosition(0);
    // Taken before the root exists, so the root counts among the new instances.
    const int before = TWidget::Live;
    TWidget root(nullptr);
    try {
      ReadComponent(stream, root);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EReadError &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // What was read completely stays; a damaged child is gone.
    EXPECT_NE(root.FindComponent("Good"), nullptr);
    EXPECT_EQ(root.FindComponent("Bad") != nullptr, c.BadRead);
    // The three are the root, Good and Inner. Bad makes a fourth only where it was read whole, so
    // a leaked child would raise the count.
    EXPECT_EQ(TWidget::Live, before + 3 + (c.BadRead ? 1 : 0));
  }
}

// A component whose enumeration also takes older names and whose text
// property drops the integers its older form stored.
class THooked : public TComponent {
public:
  using TComponent::TComponent;
  int Mode() const { return FMode; }
  void SetMode(int v) { FMode = v; }
  const std::string &Note() const { return FNote; }
  void SetNote(const std::string &v) { FNote = v; }

private:
  int FMode = 0;
  std::string FNote;
};

TEST(ComponentReader, HooksReadOlderNamesAndValueKinds) {
  TClassRegistry &registry = TClassRegistry::Instance();
  RegisterComponentClasses();
  if (!registry.FindClass("THooked")) {
    TEnumInfo &mode = registry.RegisterEnum("THookMode", {"hmOff", "hmOn"});
    // The hook is kept in the enumeration it refers to, so the captured reference relies on the
    // registry keeping that object in place.
    mode.FromName = [&mode](std::string_view name) {
      if (rtl::SameText(std::string(name), "hmLegacyOn"))
        return 1;
      // The hook handles the current names as well as the older one, ignoring case: HMON is found
      // at position 1.
      for (size_t i = 0; i < mode.Values.size(); ++i)
        if (rtl::SameText(mode.Values[i], name))
          return int(i);
      return 0; // any other name reads as the first value
    };
    TClassInfo &hooked = registry.Register<THooked>("THooked", registry.FindClass("TComponent"), nullptr);
    AddProperty(hooked, "Mode", TPropertyKind::pkEnum, &THooked::Mode, &THooked::SetMode, &mode);
    AddProperty(hooked, "Note", TPropertyKind::pkString, &THooked::Note, &THooked::SetNote).Read =
        [](TPersistent &, TBinaryReader &reader) {
          // Only peeks: if the hook declines, the kind byte is still unread and the usual reading
          // of the text can start from it.
          const auto kind = TValueKind(reader.PeekKindByte());
          if (kind != TValueKind::vaInt8 && kind != TValueKind::vaInt16 && kind != TValueKind::vaInt32)
            return false;
          // The value is dropped but must be consumed, or its bytes would be taken for the next
          // property's name. The case that writes Mode after Note checks this.
          reader.ReadInteger();
          return true;
        };
  }
  struct TCase {
    const char *Name;
    void (*Values)(TBinaryWriter &);
    int Mode;
    const char *Note;
  };
  const TCase cases[] = {
      {"current names", [](TBinaryWriter &w) { w.WriteShortString("Mode"); w.WriteIdent("HMON"); }, 1, ""},
      {"older name", [](TBinaryWriter &w) { w.WriteShortString("Mode"); w.WriteIdent("hmLegacyOn"); }, 1, ""},
      {"unknown name", [](TBinaryWriter &w) { w.WriteShortString("Mode"); w.WriteIdent("hmSideways"); }, 0, ""},
      {"older integer dropped",
       [](TBinaryWriter &w) {
         w.WriteShortString("Note");
         // 70000 does not fit 16 bits, so this goes through the 32-bit kind the hook accepts.
         w.WriteInteger(70000);
         w.WriteShortString("Mode");
         w.WriteIdent("hmOn");
       },
       1, ""},
      {"text read as ever", [](TBinaryWriter &w) { w.WriteShortString("Note"); w.WriteString("kept"); }, 0, "kept"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TMemoryStream stream;
    {
      TBinaryWriter w(stream);
      w.WriteSignature();
      w.WriteShortString("THooked");
      w.WriteShortString("H");
      c.Values(w);
      // The first end closes the properties, the second the empty list of children.
      w.WriteListEnd();
      w.WriteListEnd();
    }
    stream.SetPosition(0);
    THooked root(nullptr);
    ReadComponent(stream, root);
    EXPECT_EQ(root.Mode(), c.Mode);
    EXPECT_EQ(root.Note(), c.Note);
  }
}

} // namespace
} // namespace bravel::component::testing
