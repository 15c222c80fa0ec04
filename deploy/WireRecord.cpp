// The field visitors of the hosting services' records.
#include "deploy/WireRecord.h"

#include "foundation/XMLDocument.h"

namespace bravel::deploy {

using foundation::TSerializable;
using foundation::TSerializableList;

// TWireWriter

TWireWriter::TWireWriter(foundation::TSerializer &serializer)
    : FSerializer(serializer), FElement(dynamic_cast<foundation::TXMLElement *>(&serializer)) {}

// The attribute travels inside the name: "Port" with "xsd:int" becomes Port xsi:type="xsd:int".
// This is the name the serializer's write methods get.
std::string TWireWriter::Typed(std::string_view name, std::string_view type) const {
  std::string typed(name);
  typed += " xsi:type=\"";
  typed += type;
  typed += '"';
  return typed;
}

void TWireWriter::MarkTyped(std::string_view name, std::string_view type) {
  // FElement is null when the serializer is not an XML element; the type is then carried by the
  // text from Typed alone.
  if (!FElement)
    return;
  // The child is looked up by its plain name and exists only after the write, so each method has
  // to write first and mark second. No child is found when the serializer left out an empty value.
  foundation::TXMLElement *child = FElement->FindChild(name);
  if (!child)
    return;
  child->SetAttribute("xsi:type", type);
  child->SetTyped(true);
}

void TWireWriter::Text(std::string_view name, const std::string &value) {
  FSerializer.WriteText(Typed(name, XsdString), value);
  MarkTyped(name, XsdString);
}

void TWireWriter::Integer(std::string_view name, const int32_t &value) {
  FSerializer.WriteInteger(Typed(name, XsdInt), value);
  MarkTyped(name, XsdInt);
}

void TWireWriter::Boolean(std::string_view name, const bool &value) {
  FSerializer.WriteBoolean(Typed(name, XsdBoolean), value ? 1 : 0);
  MarkTyped(name, XsdBoolean);
}

void TWireWriter::Double(std::string_view name, const double &value) {
  FSerializer.WriteDouble(Typed(name, XsdDouble), value);
  MarkTyped(name, XsdDouble);
}

void TWireWriter::DateTime(std::string_view name, const rtl::TDateTime &value) {
  FSerializer.WriteDateTime(Typed(name, XsdDateTime), value);
  MarkTyped(name, XsdDateTime);
}

void TWireWriter::Strings(std::string_view name, const rtl::TStrings &value) {
  FSerializer.WriteNestedStrings(Typed(name, WireStringList), value);
  MarkTyped(name, WireStringList);
}

// The caller passes the type because it differs from record to record, while the plain values
// above use fixed type texts.
void TWireWriter::Record(std::string_view name, std::string_view type, TSerializable &record) {
  FSerializer.WriteObject(Typed(name, type), &record);
  MarkTyped(name, type);
}

void TWireWriter::List(std::string_view name, std::string_view itemType, TSerializableList &list) {
  FSerializer.WriteList(Typed(name, itemType), list);
  MarkTyped(name, itemType);
}

// TWireReader

void TWireReader::Text(std::string_view name, std::string &value) {
  // ReadText returns its result and cannot leave the field alone, so presence is checked first.
  if (FSerializer.HasValue(name))
    value = FSerializer.ReadText(name);
}

void TWireReader::Integer(std::string_view name, int32_t &value) { FSerializer.ReadInteger(name, value); }

void TWireReader::Boolean(std::string_view name, bool &value) {
  // Starts from the current value, so a flag the serializer does not touch gives the field its old
  // value back.
  uint8_t flag = value ? 1 : 0;
  FSerializer.ReadBoolean(name, flag);
  // 255 is the serializer's empty value: the field keeps its value.
  if (flag != 255)
    value = flag != 0;
}

void TWireReader::Double(std::string_view name, double &value) { FSerializer.ReadDouble(name, value); }

void TWireReader::DateTime(std::string_view name, rtl::TDateTime &value) { FSerializer.ReadDateTime(name, value); }

void TWireReader::Strings(std::string_view name, rtl::TStrings &value) { FSerializer.ReadNestedStrings(name, value); }

// The type is not compared with the element's. The parameter is there so that one Fields template
// can call the writer and the reader with the same arguments.
void TWireReader::Record(std::string_view name, std::string_view, TSerializable &record) {
  FSerializer.ReadObject(name, record);
}

void TWireReader::List(std::string_view name, std::string_view, TSerializableList &list) {
  FSerializer.ReadList(name, list);
}

} // namespace bravel::deploy
