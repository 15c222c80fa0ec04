// Records of the hosting services on the wire: the field visitors that write
// a record's fields as typed child elements and read them back, and the base
// that gives a record its SaveTo and LoadFrom from one list of its fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Serializer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

namespace bravel::foundation {
class TXMLElement;
}

namespace bravel::deploy {

// The xsi:type texts of plain values.
inline constexpr std::string_view XsdString = "xsd:string";
inline constexpr std::string_view XsdInt = "xsd:int";
inline constexpr std::string_view XsdBoolean = "xsd:boolean";
inline constexpr std::string_view XsdDouble = "xsd:double";
inline constexpr std::string_view XsdDateTime = "xsd:dateTime";
inline constexpr std::string_view WireStringList = "_StringList";

// Writes fields as child elements of the serializer's element, each with its
// xsi:type attribute: the services tell values apart by it. Empty values of
// the serializer (a zero date-time) leave their element out.
class TWireWriter {
public:
  explicit TWireWriter(foundation::TSerializer &serializer);

  void Text(std::string_view name, const std::string &value);
  void Integer(std::string_view name, const int32_t &value);
  void Boolean(std::string_view name, const bool &value);
  void Double(std::string_view name, const double &value);
  void DateTime(std::string_view name, const rtl::TDateTime &value);
  // One "item" child per string.
  void Strings(std::string_view name, const rtl::TStrings &value);
  // A record's fields as children of the element; the type is the record's
  // wire type name.
  void Record(std::string_view name, std::string_view type, foundation::TSerializable &record);
  // One "item" child per record, holding its fields; the type is the item
  // type name.
  void List(std::string_view name, std::string_view itemType, foundation::TSerializableList &list);
  // The value's name out of the "|"-separated names.
  template <class TEnum>
  void Enumeration(std::string_view name, std::string_view type, const TEnum &value, std::string_view names) {
    FSerializer.WriteEnumeration(Typed(name, type), uint8_t(value), names);
    MarkTyped(name, type);
  }

private:
  std::string Typed(std::string_view name, std::string_view type) const;
  // The element writer keeps type attributes only on typed elements, and a
  // list or string-list element loses its attributes when it is filled.
  void MarkTyped(std::string_view name, std::string_view type);

  foundation::TSerializer &FSerializer;
  foundation::TXMLElement *FElement;
};

// Reads fields back. A missing element leaves its field as it was; a text
// that is no number reads as 0; lists and string lists are emptied first.
class TWireReader {
public:
  explicit TWireReader(foundation::TSerializer &serializer) : FSerializer(serializer) {}

  void Text(std::string_view name, std::string &value);
  void Integer(std::string_view name, int32_t &value);
  void Boolean(std::string_view name, bool &value);
  void Double(std::string_view name, double &value);
  void DateTime(std::string_view name, rtl::TDateTime &value);
  void Strings(std::string_view name, rtl::TStrings &value);
  void Record(std::string_view name, std::string_view type, foundation::TSerializable &record);
  void List(std::string_view name, std::string_view itemType, foundation::TSerializableList &list);
  // The position of the equal name (exact case); 0 for a name not in the
  // list; a missing or empty element leaves the value.
  template <class TEnum>
  void Enumeration(std::string_view name, std::string_view, TEnum &value, std::string_view names) {
    uint8_t ordinal = uint8_t(value);
    FSerializer.ReadEnumeration(name, ordinal, names);
    value = TEnum(ordinal);
  }

private:
  foundation::TSerializer &FSerializer;
};

// The base of a record: TRecord lists its fields once, in wire order, in
//   template <class TFields> void Fields(TFields &f)
// and names its type on the wire in WireTypeName. Owned sub-records and
// lists are members, so they exist as long as the record and are never null.
template <class TRecord> class TWireRecord : public foundation::TSerializable {
public:
  void SaveTo(foundation::TSerializer &serializer) override {
    TWireWriter writer(serializer);
    static_cast<TRecord &>(*this).Fields(writer);
  }
  void LoadFrom(foundation::TSerializer &serializer) override {
    TWireReader reader(serializer);
    static_cast<TRecord &>(*this).Fields(reader);
  }
  std::string TypeName() const override { return std::string(TRecord::WireTypeName); }
};

// A list of records of one class that owns its items.
template <class TItem> class TWireList : public foundation::TSerializableList {
public:
  TWireList() : TSerializableList(&TItem::StaticClass(), true) {}

  TItem *Item(int index) const { return static_cast<TItem *>(Items(index)); }
  // A new empty record at the end of the list.
  TItem *AddItem() { return static_cast<TItem *>(AddNew()); }
};

} // namespace bravel::deploy
