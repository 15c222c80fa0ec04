// Conversions between the three forms of a component tree (the binary
// component stream, the designed-form XML and the text form), and whole
// components to and from XML files and streams.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/component/BinaryStream.h"

namespace bravel::rtl {
class TStream;
class TMemoryStream;
} // namespace bravel::rtl

namespace bravel::component {
class TComponent;
class TCollection;
} // namespace bravel::component

namespace bravel::foundation {

class TXMLAttribute;
class TXMLDocument;
class TXMLElement;

using component::TValueKind;

// What ElementValueKind and AttributeValueKind answer for a "brn:type" that
// names no kind.
inline constexpr TValueKind UnknownValueKind = TValueKind(0xFF);

// The conversions keep no state between calls and run on the caller's
// thread. Every failure raises (EReadError, EConvertError, the XML parser's
// error) and frees what the conversion made.
//
// Every value comes back from the XML and text forms as a value of its own
// kind: a float is written with up to 15 significant digits, more only where
// 15 would round out of its kind's range, and a whole one without a suffix
// keeps a ".0" so that it does not read back as an integer. A string holding
// a CR or LF outside a CR LF pair (which the XML text layer would turn into
// CR LF) becomes an element with "brn:type" "String", "LString" or
// "WString" whose text is the string in the text form's notation (quoted
// runs and "#" codes, UTF-16 units for wide strings); ElementValueKind
// decodes it. A child position is kept whatever its value, -1 included.

// Clears the element and fills it with the object read from the binary
// stream; wide strings are converted to the character set (empty: UTF-8).
void ComponentStreamToXML(rtl::TStream &input, TXMLElement &element, std::string_view charset);
// The object as an XML document (root "brn:object", no namespace
// declarations, declared encoding the character set unless it is empty)
// written to the output stream.
void ComponentStreamToXMLStream(rtl::TStream &input, rtl::TStream &output, std::string_view charset);
// The binary stream of the element's object; for an element named
// "brn:objects" one complete stream per child, one after the other.
void XMLToComponentStream(rtl::TStream &output, const TXMLElement &element, std::string_view charset);
// Reads XML text into a document and writes its root's binary stream;
// answers the encoding the document declares.
std::string XMLStreamToComponentStream(rtl::TStream &xml, rtl::TStream &output);
void WriteXMLDocument(rtl::TStream &stream, TXMLDocument &document);

// The value kind and value text of an element or attribute of the
// designed-form XML.
TValueKind ElementValueKind(const TXMLElement &element, std::string &value);
TValueKind AttributeValueKind(const TXMLAttribute &attribute, std::string &value);

// The text form of the binary stream, and back.
void ObjectBinaryToTextEx(rtl::TStream &input, rtl::TStream &output);
void ObjectTextToBinaryEx(rtl::TStream &input, rtl::TStream &output);

// Tells the three forms apart at the stream's position (which it keeps):
// nullptr when the stream holds the binary form, else a new memory stream
// holding the binary form, positioned at its start.
std::unique_ptr<rtl::TMemoryStream> ToComponentStream(rtl::TStream &stream);
// A design held in any of the three forms as the XML document of its object
// (no declared encoding); raises when the text is none of them.
std::string DesignToXMLText(const std::string &design);

// Whole components: written by the component writer, converted to XML.
void ComponentToXMLStream(component::TComponent &component, rtl::TStream &stream, std::string_view charset);
void SaveComponentToXMLFile(component::TComponent &component, const std::string &fileName, std::string_view charset);
// XML back to the binary form, read into the component's properties and
// children.
void LoadComponentFromXMLStream(component::TComponent &component, rtl::TStream &stream);
void LoadComponentFromXMLFile(component::TComponent &component, const std::string &fileName);
// A collection property's element ("brn:type" "collection") read into the
// collection.
void ReadCollectionFromXML(component::TCollection &collection, const TXMLElement &element, std::string_view charset);

} // namespace bravel::foundation
