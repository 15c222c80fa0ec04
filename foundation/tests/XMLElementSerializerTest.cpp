// Tests of objects saved into XML elements: the element form of every value
// kind, typed objects and lists read back as their registered classes, and
// the carried-XML object.
#include "foundation/XMLDocument.h"

#include "foundation/XMLTextSerializer.h"
#include "foundation/XMLVariantSchema.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include "foundation/tests/SerializableSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace bravel::foundation;
namespace rtl = bravel::rtl;
namespace fs = std::filesystem;
using samples::TAddress;
using samples::TLine;

namespace {

// Serves as item class of Parties and as fallback class for Customer, so a record without a usable
// type name comes back as this class. SaveTo and LoadFrom have to agree on the element name
// "Name", because values are found by name.
class TCustomer : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TCustomer, TSerializable)

public:
  std::string Name;
  void SaveTo(TSerializer &s) override { s.WriteText("Name", Name); }
  void LoadFrom(TSerializer &s) override { Name = s.ReadText("Name"); }
};

// Both overrides run the parent's step first, so Name precedes Level in the element. The calls are
// virtual, so a list or pointer typed as TCustomer still saves and loads Level when the object is
// of this class.
class TVipCustomer : public TCustomer {
  BRAVEL_SERIALIZABLE_CLASS(TVipCustomer, TCustomer)

public:
  int32_t Level = 0;
  void SaveTo(TSerializer &s) override {
    TCustomer::SaveTo(s);
    s.WriteInteger("Level", Level);
  }
  void LoadFrom(TSerializer &s) override {
    TCustomer::LoadFrom(s);
    s.ReadInteger("Level", Level);
  }
};

// Registered once for the whole test program.
const bool Registered = [] {
  // The registered name is the part after the colon in xsi:type. "ns1:VipCustomer" in the tests
  // below therefore leads to TVipCustomer, and renaming an entry here breaks those texts and the
  // golden file.
  RegisterSerializable("Customer", TCustomer::StaticClass());
  RegisterSerializable("VipCustomer", TVipCustomer::StaticClass());
  RegisterSerializable("Line", TLine::StaticClass());
  // The schema test looks up a class by the type name "schema", which none of the three
  // registrations above supply.
  RegisterXMLObjects();
  return true;
}();

// AddNew makes an object of the list's own item class, so the static_cast holds only for lists
// built with TLine::StaticClass(). The returned pointer is for filling the item in; the item
// already sits in the list.
TLine *NewLine(TSerializableList &list, int32_t qty) {
  auto *line = static_cast<TLine *>(list.AddNew());
  line->Qty = qty;
  return line;
}

// An object with a value of every kind the element form knows.
class TOrder : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TOrder, TSerializable)

public:
  std::string Name;
  int32_t Count = 0, Missing = 0;
  uint8_t Flag = 0, Colour = 0;
  double Price = 0;
  rtl::TDateTime Stamp = 0;
  TAddress Address, Unsaved;
  TSerializablePtr<TSerializable> Customer;
  TSerializableList Lines{&TLine::StaticClass(), true};
  TSerializableList Parts{&TLine::StaticClass(), true};
  TSerializableList Parties{&TCustomer::StaticClass(), true};
  rtl::TStringList Tags, Aliases;

  // Uses a different write call for each value kind. LoadFrom has to pair each name with the
  // matching read call, so a new field needs a line in both methods and, to be tested, a value in
  // FillSample.
  void SaveTo(TSerializer &s) override {
    s.WriteText("Name", Name);
    s.WriteInteger("Count", Count);
    s.WriteInteger("Missing", Missing);
    s.WriteBoolean("Flag", Flag);
    // The name carries an attribute that is set when the child is made. Later lookups go by
    // "Price" alone, so the read call may repeat the same string.
    s.WriteDouble("Price currency=\"EUR\"", Price);
    s.WriteDateTime("Stamp", Stamp);
    s.WriteEnumeration("Colour", Colour, "red|green|blue");
    s.WriteObject("Address", &Address);
    s.WriteTypedObject("Customer", Customer.get());
    s.WriteTypedObject("Unregistered", &Unsaved);
    // The lists differ in layout. Lines puts its items inside one child element, while Part, Party
    // and Tag repeat a child of that name directly under the order, and Party also carries the
    // class of an item.
    s.WriteList("Lines", Lines);
    s.WriteSerializableList("Part", Parts);
    s.WriteTypedList("Party", Parties);
    s.WriteStrings("Tag", Tags);
    s.WriteNestedStrings("Aliases", Aliases);
  }
  void LoadFrom(TSerializer &s) override {
    Name = s.ReadText("Name");
    s.ReadInteger("Count", Count);
    s.ReadInteger("Missing", Missing);
    s.ReadBoolean("Flag", Flag);
    s.ReadDouble("Price currency=\"EUR\"", Price);
    s.ReadDateTime("Stamp", Stamp);
    s.ReadEnumeration("Colour", Colour, "red|green|blue");
    s.ReadObject("Address", Address);
    // The class passed here is only the fallback. With xsi:type naming VipCustomer the new object
    // is a TVipCustomer, which the round trip test checks.
    Customer = s.ReadNewObject("Customer", TCustomer::StaticClass());
    // Written as a typed object but read into the existing member, so no class has to be found
    // from a type name.
    s.ReadObject("Unregistered", Unsaved);
    s.ReadList("Lines", Lines);
    s.ReadSerializableList("Part", Parts);
    s.ReadTypedList("Party", Parties);
    s.ReadStrings("Tag", Tags);
    s.ReadNestedStrings("Aliases", Aliases);
  }
};

// Picks values that a careless writer would damage: markup characters in Name, an empty string
// among the tags, a derived object behind a base pointer, and a list that mixes both customer
// classes.
void FillSample(TOrder &order) {
  order.Name = "Order & <more>";
  order.Count = 3;
  // The smallest int32_t stands for an empty integer in the element form, so WriteInteger leaves
  // the child out.
  order.Missing = std::numeric_limits<int32_t>::min();
  order.Flag = 1;
  // 12.5 has an exact binary form, so the test may compare it with plain equality after the trip
  // through text.
  order.Price = 12.5;
  // A leap day with a millisecond part, so both an unusual date and the smallest unit have to
  // survive.
  order.Stamp = rtl::EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  order.Colour = 1;
  order.Address.City = "Oslo";
  order.Unsaved.City = "Bergen";
  auto vip = TSerializable::Create<TVipCustomer>();
  vip->Name = "Ann";
  vip->Level = 2;
  // release() gives the object up before reset() takes it, so exactly one pointer owns it at the
  // end.
  order.Customer.reset(vip.release());
  NewLine(order.Lines, 1);
  NewLine(order.Lines, 2);
  NewLine(order.Parts, 5);
  NewLine(order.Parts, 6);
  auto *plain = static_cast<TCustomer *>(order.Parties.AddNew());
  plain->Name = "Bo";
  auto special = TSerializable::Create<TVipCustomer>();
  special->Name = "Cy";
  special->Level = 9;
  order.Parties.Add(special.release());
  order.Tags.Add("red");
  order.Tags.Add("");
  order.Aliases.Add("first");
  order.Aliases.Add("second");
}

// Opens in binary mode so that CR LF pairs reach the comparison unchanged. A file that cannot be
// opened gives an empty string, which then fails the comparison with the written text instead of
// raising an error here.
std::string ReadSampleFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The element form is committed as a golden file. BRAVEL_UPDATE_GOLDEN=1
// rewrites it; read the diff before committing.
TEST(TXMLElementSerializer, ObjectsBecomeTheGoldenElementForm) {
  TOrder order;
  FillSample(order);
  TXMLDocument document("Order");
  order.SaveTo(document);
  const std::string text = document.AsXML();
  const fs::path golden = fs::path(BRAVEL_TEST_DATA) / "xml-roundtrip" / "objects.xml";
  // Only the presence of the variable counts, so a value of 0 rewrites the file too. The temporary
  // stream closes at the end of its statement, which lets the comparison below read the complete
  // new file.
  if (std::getenv("BRAVEL_UPDATE_GOLDEN"))
    std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, ReadSampleFile(golden));
}

TEST(TXMLElementSerializer, ObjectsComeBackFromTheirText) {
  TOrder order;
  FillSample(order);
  TXMLDocument written("Order");
  order.SaveTo(written);
  TXMLDocument read("Order");
  read.LoadFromXML(written.AsXML());

  TOrder back;
  // A marker that neither the constructor nor the writer produces. If loading reset an absent
  // integer to 0 or to the empty value, the 77 would be gone.
  back.Missing = 77;
  back.LoadFrom(read);
  EXPECT_EQ(back.Name, order.Name);
  EXPECT_EQ(back.Count, 3);
  EXPECT_EQ(back.Missing, 77); // the empty value was not written
  EXPECT_EQ(back.Flag, 1);
  EXPECT_EQ(back.Price, 12.5);
  // The stamp counts in days, so 1e-9 is about 0.09 milliseconds. Losing the 7 milliseconds of the
  // sample would be a difference of about 8e-8 and fail.
  EXPECT_NEAR(back.Stamp, order.Stamp, 1e-9);
  EXPECT_EQ(back.Colour, 1);
  EXPECT_EQ(back.Address.City, "Oslo");
  // The fallback class passed by LoadFrom is TCustomer, so this cast succeeds only if the class
  // was taken from the type name in the text.
  auto *vip = dynamic_cast<TVipCustomer *>(back.Customer.get());
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(vip->Name, "Ann");
  EXPECT_EQ(vip->Level, 2);
  EXPECT_EQ(back.Unsaved.City, "Bergen");
  ASSERT_EQ(back.Lines.Count(), 2);
  EXPECT_EQ(static_cast<TLine *>(back.Lines.Items(1))->Qty, 2);
  ASSERT_EQ(back.Parts.Count(), 2);
  EXPECT_EQ(static_cast<TLine *>(back.Parts.Items(0))->Qty, 5);
  ASSERT_EQ(back.Parties.Count(), 2);
  // Comparing the addresses of the class objects demands the exact class. A dynamic_cast to
  // TCustomer would also accept the derived one.
  EXPECT_EQ(&back.Parties.Items(0)->ClassType(), &TCustomer::StaticClass());
  EXPECT_EQ(&back.Parties.Items(1)->ClassType(), &TVipCustomer::StaticClass());
  EXPECT_EQ(static_cast<TVipCustomer *>(back.Parties.Items(1))->Level, 9);
  ASSERT_EQ(back.Tags.Count(), 2);
  EXPECT_EQ(back.Tags[0], "red");
  EXPECT_EQ(back.Tags[1], "");
  EXPECT_EQ(back.Aliases.CommaText(), "first,second");
}

TEST(TXMLElementSerializer, ANameWithAttributesMakesTheChildOnceAndFindsItAfter) {
  TXMLElement element("e");
  element.WriteText("Price currency=\"EUR\"", "1");
  // The existing Price child is found by its bare name. Its text becomes 2, but its attribute
  // stays EUR, because the attribute part matters only when the child is created.
  element.WriteText("Price currency=\"USD\"", "2");
  element.WriteInteger("Price", std::numeric_limits<int32_t>::min()); // writes nothing
  ASSERT_EQ(element.ChildCount(), 1);
  EXPECT_EQ(element.AsXML(), "<e>\r\n    <Price currency=\"EUR\">2</Price>\r\n</e>\r\n");
  // The name "_listitem_" addresses the element itself: the text goes into "e" and no child is
  // made.
  element.WriteText("_listitem_", "own");
  EXPECT_EQ(element.GetText(), "own");
  EXPECT_EQ(element.ReadText("_listitem_"), "own");
  EXPECT_TRUE(element.HasValue("Price"));
  EXPECT_FALSE(element.HasValue("Other"));
}

TEST(TXMLElementSerializer, RepeatedChildrenBeyondTheWrittenOnesStay) {
  TXMLElement element("e");
  for (const char *text : {"a", "b", "c"})
    element.AddChild("Tag", text);
  rtl::TStringList two;
  two.Add("x");
  two.Add("y");
  // Strings are written over the existing children by position. With a, b, c present and x, y
  // written, the third child keeps c.
  element.WriteStrings("Tag", two);
  rtl::TStringList back;
  element.ReadStrings("Tag", back);
  EXPECT_EQ(back.CommaText(), "x,y,c");

  TSerializableList parts(&TLine::StaticClass(), true);
  NewLine(parts, 8);
  element.AddChild("Part")->AddChild("Qty", "1");
  element.AddChild("Part")->AddChild("Qty", "2");
  // One item is written over the first of two Part children, so Qty 1 becomes 8 and the second
  // stays at 2. Reading into the same list then ends with 2 items, not 3, so the old content is
  // not added to.
  element.WriteSerializableList("Part", parts);
  element.ReadSerializableList("Part", parts);
  ASSERT_EQ(parts.Count(), 2);
  EXPECT_EQ(static_cast<TLine *>(parts.Items(0))->Qty, 8);
  EXPECT_EQ(static_cast<TLine *>(parts.Items(1))->Qty, 2);
}

TEST(TXMLElementSerializer, ReadsListItemsAndTypedChildrenWhateverTheyAreNamed) {
  TXMLElement element("e");
  element.LoadFromXML("<e>\r\n"
                      "    <Lines>\r\n"
                      "        <item><Qty>1</Qty></item>\r\n"
                      "        <other><Qty>2</Qty></other>\r\n"
                      "        <x />\r\n"
                      "    </Lines>\r\n"
                      "    <Party xsi:type=\"ns1:VipCustomer\"><Level>4</Level></Party>\r\n"
                      "    <Party><Name>plain</Name></Party>\r\n"
                      "    <Party xsi:type=\"ns1:Line\"><Qty>3</Qty></Party>\r\n"
                      "    <Party xsi:type=\"ns1:Unknown\" />\r\n"
                      "    <Any xsi:type=\"ns1:Line\"><Qty>6</Qty></Any>\r\n"
                      "</e>");
  TSerializableList lines(&TLine::StaticClass(), true);
  // ReadList goes through the children of Lines by position and ignores their names. The empty "x"
  // element counts as an item too, which makes three.
  element.ReadList("Lines", lines);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(static_cast<TLine *>(lines.Items(1))->Qty, 2);

  // A registered class that does not descend from the item class falls
  // back to the item class.
  TSerializableList parties(&TCustomer::StaticClass(), true);
  element.ReadTypedList("Party", parties);
  ASSERT_EQ(parties.Count(), 4);
  EXPECT_EQ(&parties.Items(0)->ClassType(), &TVipCustomer::StaticClass());
  EXPECT_EQ(static_cast<TVipCustomer *>(parties.Items(0))->Level, 4);
  EXPECT_EQ(&parties.Items(1)->ClassType(), &TCustomer::StaticClass());
  EXPECT_EQ(&parties.Items(2)->ClassType(), &TCustomer::StaticClass());
  EXPECT_EQ(&parties.Items(3)->ClassType(), &TCustomer::StaticClass());

  // With TSerializable as the required class, a registered descendant is accepted, so the type
  // name alone decides and gives TLine.
  TSerializablePtr<TSerializable> any = element.ReadNewObject("Any", TSerializable::StaticClass());
  ASSERT_EQ(&any->ClassType(), &TLine::StaticClass());
  EXPECT_EQ(static_cast<TLine *>(any.get())->Qty, 6);
  // An absent child still yields a new object, made from the class passed in.
  TSerializablePtr<TSerializable> absent = element.ReadNewObject("Absent", TAddress::StaticClass());
  EXPECT_EQ(&absent->ClassType(), &TAddress::StaticClass());
}

TEST(TXMLVariantSchema, CarriesTheXMLItWasReadFrom) {
  // Laid out the way the writer lays elements out, with four blanks per level and CR LF, so the
  // carried text can be compared byte by byte.
  const std::string schemaText = "<xsd:schema targetNamespace=\"urn:x\">\r\n"
                                 "    <xsd:element name=\"a\" type=\"xsd:string\" />\r\n"
                                 "    <xsd:complexType name=\"b\">\r\n"
                                 "        <xsd:sequence />\r\n"
                                 "    </xsd:complexType>\r\n"
                                 "</xsd:schema>\r\n";
  TXMLElement types("types");
  types.LoadFromXML("<types>\r\n" + schemaText + "</types>");

  // Found through its registered type name, read from the element holding it.
  TXMLElement holder("holder");
  // This child has a type but no content. It serves to find the class; the content is read in a
  // second step from the other element.
  holder.AddChild("schema xsi:type=\"ns1:schema\"");
  TSerializablePtr<TSerializable> object = holder.ReadNewObject("schema", TSerializable::StaticClass());
  ASSERT_EQ(&object->ClassType(), &TXMLVariantSchema::StaticClass());
  auto &schema = static_cast<TXMLVariantSchema &>(*object);
  types.ReadObject("schema", schema);
  EXPECT_EQ(schema.Text(), schemaText);
  EXPECT_EQ(schema.Element().ChildCount(), 2);

  TXMLStringSerializer writer;
  schema.SaveTo(writer);
  // The text is taken only after Flush, so output still held back by the writer is included.
  writer.Flush();
  EXPECT_EQ(writer.Text(), schemaText);

  TXMLElement tree("tree");
  schema.SaveTo(tree); // a tree element has no text output
  EXPECT_EQ(tree.ChildCount(), 0);

  // An object that was never loaded writes nothing at all, not even an empty element.
  TXMLVariantSchema empty;
  TXMLStringSerializer nothing;
  empty.SaveTo(nothing);
  EXPECT_EQ(nothing.Text(), "");
}

} // namespace
