// The form description read from a document's stored component data.
#include "compiler/codegen/DesignTree.h"

#include "foundation/ServiceRegistry.h"

#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "platform/component/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <charconv>
#include <set>

namespace bravel::compiler::codegen {

using component::TBinaryReader;
using component::TValueKind;

// The service may be absent; ReadObject then keeps the stored class names.
const TDesignControls *DesignControls() { return foundation::FindService<TDesignControls>(); }

// The pointer leads into Attributes, so adding an attribute may invalidate it.
const TDesignAttribute *TDesignNode::FindAttribute(std::string_view name) const {
  for (const TDesignAttribute &attribute : Attributes)
    if (rtl::SameText(attribute.Name, name))
      return &attribute;
  return nullptr;
}

// A missing attribute and one with an empty text give the same result; FindAttribute tells them
// apart.
std::string TDesignNode::GetAttributeText(std::string_view name) const {
  const TDesignAttribute *attribute = FindAttribute(name);
  return attribute ? attribute->Text : std::string();
}

// Undoes the quoting that Literal applies: 'It''s' becomes It's. Texts that are no literal, such
// as True or 12, come back unchanged.
std::string TDesignNode::GetAttributeValue(std::string_view name) const {
  const std::string text = GetAttributeText(name);
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
    return text;
  std::string value;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    value += text[i];
    // Of a doubled quote the first is kept and the second skipped. The loop stops before the
    // closing quote, so looking one character ahead stays inside the text.
    if (text[i] == '\'' && text[i + 1] == '\'')
      ++i;
  }
  return value;
}

bool TDesignNode::IsDesigntimeOnly() const { return rtl::SameText(GetAttributeText("DesigntimeOnly"), "True"); }

// The controls a repeating band or a detail band holds are made once per
// row: their ControlID names them, not a field.
bool TDesignNode::IsLocal() const {
  // A control without a ControlID is not local, wherever it stands.
  if (!FindAttribute("ControlID"))
    return false;
  // The walk looks at the ancestors but not at the control itself, and it stops before the root,
  // whose name or RepeatBand therefore has no effect.
  for (const TDesignNode *up = Parent; up && up->Parent; up = up->Parent)
    if (rtl::SameText(up->GetAttributeText("RepeatBand"), "True") || rtl::SameText(up->Name, "Detail") ||
        rtl::SameText(up->Name, "DetailEditable"))
      return true;
  return false;
}

namespace {

std::string Literal(std::string_view text) {
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  return literal + "'";
}

// to_chars writes the shortest text that reads back as the same double, with a point whatever the
// locale: 0.1 stays "0.1". 64 characters are ample for that form.
std::string Number(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Walks the binary component stream once, front to back, by recursion over one shared FReader.
// Values that are not wanted must still be read to their end, or the next property name would be
// taken from the middle of a value. An instance serves one design, as neither the position nor
// FDepth is set back.
class TDesignReader {
public:
  explicit TDesignReader(rtl::TStream &stream) : FReader(stream) {}

  std::unique_ptr<TDesignNode> ReadRoot(std::string_view rootClassName) {
    FReader.ReadSignature();
    auto root = std::make_unique<TDesignNode>();
    ReadObject(*root, nullptr, rootClassName);
    return root;
  }

private:
  // The prefix, class and name, the properties, the children.
  void ReadObject(TDesignNode &node, TDesignNode *parent, std::string_view rootClassName) {
    // Bounds the recursion, so that a damaged or extreme stream can't exhaust the stack: 200
    // levels are read, the 201st raises.
    if (++FDepth > 200)
      throw rtl::EReadError("Design nested too deeply");
    uint8_t flags;
    int64_t position;
    // Flags and position are not used further, but they stand before the class name and must be
    // consumed.
    FReader.ReadPrefix(flags, position);
    std::string className = FReader.ReadShortString();
    std::string name = FReader.ReadShortString();
    node.Parent = parent;
    node.Name = name;
    node.StreamClassName = className;
    // The root's class comes from the caller, while the class in the stream is kept in
    // StreamClassName. A child's class is translated by the control service, with the stored name
    // as fallback.
    if (!parent) {
      node.ClassName = rootClassName;
    } else {
      const TDesignControls *controls = DesignControls();
      node.ClassName = controls ? controls->RunTimeClass(className) : std::string();
      if (node.ClassName.empty())
        node.ClassName = className;
    }
    while (!FReader.EndOfList()) {
      const std::string property = FReader.ReadShortString();
      // A handler is stored by name; a text there is kept too, for the
      // generators to refuse.
      const auto kind = TValueKind(FReader.PeekKindByte());
      // The kind has to be peeked at before ReadValue consumes it. A Boolean has a kind of its
      // own, so a property such as "OnTop" holding True is not listed as an event.
      const bool named = kind == TValueKind::vaIdent || kind == TValueKind::vaString ||
                         kind == TValueKind::vaLString || kind == TValueKind::vaWString ||
                         kind == TValueKind::vaUTF8String;
      ReadValue(node, property);
      if (named && property.size() > 2 && rtl::SameText(property.substr(0, 2), "On"))
        node.Events.push_back(property);
    }
    // Properties and children are two lists in sequence, and each has its own end marker to
    // consume.
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) {
      // Nodes live on the heap and are moved by pointer, so a child's Parent stays valid while its
      // siblings are added.
      auto child = std::make_unique<TDesignNode>();
      ReadObject(*child, &node, {});
      node.Children.push_back(std::move(child));
    }
    FReader.ReadListEnd();
    --FDepth;
  }

  // One value as a form description holds it: strings as literals,
  // identifiers (enumerations, handlers) as they stand, sets in brackets,
  // lists of strings as lines; collections and binary data are skipped.
  static void Set(TDesignNode &node, const std::string &property, std::string text) {
    // A repeated property, ignoring case, replaces the earlier text and keeps its place, so names
    // in Attributes stay unique.
    for (TDesignAttribute &attribute : node.Attributes)
      if (rtl::SameText(attribute.Name, property)) {
        attribute.Text = std::move(text);
        return;
      }
    node.Attributes.push_back({property, std::move(text), {}, false});
  }

  void ReadValue(TDesignNode &object, const std::string &property) {
    switch (TValueKind(FReader.ReadKindByte())) {
    // The cast restores the sign: the byte 255 is -1.
    case TValueKind::vaInt8: Set(object, property, std::to_string(int8_t(FReader.ReadByte()))); break;
    case TValueKind::vaInt16: {
      int16_t value;
      FReader.Read(&value, 2);
      Set(object, property, std::to_string(value));
      break;
    }
    case TValueKind::vaInt32: Set(object, property, std::to_string(FReader.ReadInt32())); break;
    case TValueKind::vaInt64: Set(object, property, std::to_string(FReader.ReadInt64())); break;
    case TValueKind::vaExtended: Set(object, property, Number(double(FReader.ReadExtended()))); break;
    case TValueKind::vaSingle: Set(object, property, Number(FReader.ReadSingle())); break;
    case TValueKind::vaDate: Set(object, property, Number(FReader.ReadDouble())); break;
    // A currency is stored as an integer scaled by 10000, and that integer is the text: 12.5 reads
    // as 125000.
    case TValueKind::vaCurrency: Set(object, property, std::to_string(FReader.ReadInt64())); break;
    case TValueKind::vaString: Set(object, property, Literal(FReader.ReadShortString())); break;
    case TValueKind::vaLString:
    case TValueKind::vaUTF8String: Set(object, property, Literal(FReader.ReadLongString())); break;
    case TValueKind::vaWString: Set(object, property, Literal(FReader.ReadWideString())); break;
    case TValueKind::vaIdent: Set(object, property, FReader.ReadShortString()); break;
    case TValueKind::vaFalse: Set(object, property, "False"); break;
    case TValueKind::vaTrue: Set(object, property, "True"); break;
    case TValueKind::vaNil:
    // No attribute is made, so FindAttribute gives null as if the property were not there.
    case TValueKind::vaNull: break;
    case TValueKind::vaSet: {
      std::string members;
      // Member names follow one another until an empty one ends the set; fsBold and fsItalic give
      // [fsBold,fsItalic], no members give [].
      for (std::string member; !(member = FReader.ReadShortString()).empty();)
        members += (members.empty() ? "" : ",") + member;
      Set(object, property, "[" + members + "]");
      break;
    }
    case TValueKind::vaList: {
      std::vector<std::string> lines;
      // Stays true for an empty list, which is thus kept as a string list without lines. One
      // element of another kind drops the whole property, though the remaining elements are still
      // read to reach the list's end.
      bool strings = true;
      while (!FReader.EndOfList()) {
        const auto kind = TValueKind(FReader.PeekKindByte());
        if (kind == TValueKind::vaString || kind == TValueKind::vaLString || kind == TValueKind::vaWString ||
            kind == TValueKind::vaUTF8String) {
          // A scratch node lets ReadValue decode the element without touching the object itself.
          TDesignNode scratch;
          ReadValue(scratch, "L");
          // The line keeps its text between quotes, unescaped.
          lines.push_back("'" + scratch.GetAttributeValue("L") + "'");
        } else {
          strings = false;
          TDesignNode scratch;
          ReadValue(scratch, "L");
        }
      }
      FReader.ReadListEnd();
      if (strings) {
        // Creates the attribute with an empty text, or clears that of an existing one, so the loop
        // below is sure to find an entry to put the lines in.
        Set(object, property, {});
        for (TDesignAttribute &attribute : object.Attributes)
          if (rtl::SameText(attribute.Name, property)) {
            attribute.Lines = std::move(lines);
            attribute.IsStrings = true;
          }
      }
      break;
    }
    case TValueKind::vaBinary: {
      const int32_t size = FReader.ReadInt32();
      // Checked before the cast, which would turn a negative length into an enormous one.
      if (size < 0)
        throw rtl::EReadError("Invalid property value");
      std::string skipped(size_t(size), '\0');
      FReader.Read(skipped.data(), skipped.size());
      break;
    }
    case TValueKind::vaCollection:
      while (!FReader.EndOfList()) {
        const auto kind = TValueKind(FReader.PeekKindByte());
        // An item may begin with an integer ahead of its property list; it is read and dropped.
        // The item's properties go to a scratch node, nested values included, just to advance the
        // stream.
        if (kind == TValueKind::vaInt8 || kind == TValueKind::vaInt16 || kind == TValueKind::vaInt32)
          FReader.ReadInteger();
        if (FReader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError("Invalid property value");
        TDesignNode scratch;
        while (!FReader.EndOfList()) {
          const std::string name = FReader.ReadShortString();
          ReadValue(scratch, name);
        }
        FReader.ReadListEnd();
      }
      FReader.ReadListEnd();
      break;
    }
  }

  TBinaryReader FReader;
  int FDepth = 0;
};

} // namespace

// When ToComponentStream returns a stream, that one is read, otherwise the bytes as given. Both
// streams are declared before the reader and so outlive it.
std::unique_ptr<TDesignNode> ReadDesign(const std::string &bytes, std::string_view rootClassName) {
  rtl::TStringStream input(bytes);
  std::unique_ptr<rtl::TMemoryStream> converted = foundation::ToComponentStream(input);
  rtl::TStream &binary = converted ? static_cast<rtl::TStream &>(*converted) : static_cast<rtl::TStream &>(input);
  TDesignReader reader(binary);
  return reader.ReadRoot(rootClassName);
}

namespace {

constexpr std::string_view ObjectElement = "brn:object";

// Searches depth first and tests the element itself before its children. It descends through
// elements of any name, so the designer may lie below wrappers that are not objects.
foundation::TXMLElement *FindWidgetDesignerElement(foundation::TXMLElement &element) {
  if (element.Name() == ObjectElement && element.GetAttribute("brn:class") == "TWidgetDesigner")
    return &element;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (foundation::TXMLElement *child = element.GetChild(i);
        child->Kind() == foundation::TXMLNodeKind::nkElement)
      if (foundation::TXMLElement *found = FindWidgetDesignerElement(*child))
        return found;
  return nullptr;
}

// The names a document's controls hold (lower case), its root's aside.
void CollectNames(const foundation::TXMLElement &element, std::set<std::string> &names) {
  // Only objects directly inside objects are followed. Names are put in lower case because
  // component names are compared without regard to case.
  for (int i = 0; i < element.ChildCount(); ++i)
    if (const foundation::TXMLElement *child = element.GetChild(i);
        child->Kind() == foundation::TXMLNodeKind::nkElement && child->Name() == ObjectElement) {
      if (const std::string name = child->GetAttribute("brn:name"); !name.empty())
        names.insert(rtl::LowerCase(name));
      CollectNames(*child, names);
    }
}

// A property can be written as an attribute or as a child element, so both forms count.
bool HoldsValue(const foundation::TXMLElement &element, std::string_view name) {
  if (element.FindAttribute(name))
    return true;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (const foundation::TXMLElement *child = element.GetChild(i);
        child->Kind() == foundation::TXMLNodeKind::nkElement && child->Name() == name)
      return true;
  return false;
}

// Copies a widget's part under the placed control. A part whose name the
// document holds already takes the first free one of its name and a
// number ("Title1", "Button11"), as the designer names the parts of a
// second copy, and keeps its name in the design as its control
// identifier, by which the widget's code finds it.
void CopyElement(const foundation::TXMLElement &source, foundation::TXMLElement &parent, std::set<std::string> &names) {
  if (source.Kind() == foundation::TXMLNodeKind::nkCDataSection) {
    parent.AddCDataSection(source.GetText());
    return;
  }
  if (source.Kind() != foundation::TXMLNodeKind::nkElement)
    return;
  foundation::TXMLElement *copy = parent.AddChild(source.Name());
  // The attributes are copied first, so that a new brn:name set below replaces the copied one.
  for (int i = 0; i < source.AttributeCount(); ++i) {
    const foundation::TXMLAttribute *attribute = source.GetAttributeByIndex(i);
    copy->SetAttribute(attribute->Name(), attribute->Value());
  }
  if (const std::string name = source.GetAttribute("brn:name"); source.Name() == ObjectElement && !name.empty()) {
    std::string free = name;
    // With "title" and "title1" taken, a part named Title tries Title, Title1 and Title2 and
    // becomes Title2.
    for (int n = 1; names.contains(rtl::LowerCase(free)); ++n)
      free = name + std::to_string(n);
    // The chosen name is recorded even if unchanged, since the parts copied next must avoid it
    // too.
    names.insert(rtl::LowerCase(free));
    if (free != name) {
      copy->SetAttribute("brn:name", free);
      // A ControlID already in the design is left as it is. The new one is written as a quoted
      // literal, the form that string properties have.
      if (!HoldsValue(source, "ControlID"))
        copy->SetAttribute("ControlID", "'" + name + "'");
    }
  }
  copy->SetText(source.GetText());
  for (int i = 0; i < source.ChildCount(); ++i)
    CopyElement(*source.GetChild(i), *copy, names);
}

// Looks at direct children only; AddWidgetParts uses it to recognise a placed control that has its
// parts already.
bool HoldsControls(const foundation::TXMLElement &element) {
  for (int i = 0; i < element.ChildCount(); ++i)
    if (const foundation::TXMLElement *child = element.GetChild(i);
        child->Kind() == foundation::TXMLNodeKind::nkElement && child->Name() == ObjectElement)
      return true;
  return false;
}

// Reports whether the document was changed. A control that already holds controls, or has no
// widget design, is searched further down instead. Copied parts are not searched again, so a
// widget inside a widget's design is not filled in.
bool AddWidgetParts(foundation::TXMLElement &element,
                    const std::function<std::string(std::string_view className)> &widgetDesign,
                    std::string_view placedClass, std::set<std::string> &names) {
  bool added = false;
  for (int i = 0; i < element.ChildCount(); ++i) {
    foundation::TXMLElement &child = *element.GetChild(i);
    if (child.Kind() != foundation::TXMLNodeKind::nkElement || child.Name() != ObjectElement)
      continue;
    const std::string design = HoldsControls(child) ? std::string() : widgetDesign(child.GetAttribute("brn:class"));
    if (design.empty()) {
      // The recursive call stands left of "||" so that it runs even when added is already true;
      // the other way round, later subtrees would be skipped.
      added = AddWidgetParts(child, widgetDesign, placedClass, names) || added;
      continue;
    }
    foundation::TXMLDocument widget(ObjectElement);
    widget.LoadFromXML(design);
    // Without a placedClass the control keeps its class, and the document counts as changed only
    // if a part is copied.
    if (!placedClass.empty()) {
      child.SetAttribute("brn:class", std::string(placedClass));
      added = true;
    }
    // The widget's designer root stands for the placed control; an older
    // design without one stands for it by its own root.
    foundation::TXMLElement *designer = FindWidgetDesignerElement(widget);
    if (!designer)
      designer = &widget;
    for (int part = 0; part < designer->ChildCount(); ++part)
      if (const foundation::TXMLElement *source = designer->GetChild(part);
          source->Kind() == foundation::TXMLNodeKind::nkElement && source->Name() == ObjectElement) {
        CopyElement(*source, child, names);
        added = true;
      }
  }
  return added;
}

} // namespace

// The caller gets the very same text back when nothing was added, so a template without widgets is
// not reformatted by a trip through the XML document.
std::string TemplateWithWidgetParts(const std::string &templateXml,
                                    const std::function<std::string(std::string_view className)> &widgetDesign,
                                    std::string_view placedClass) {
  // A plain text search spares parsing templates that hold no object at all.
  if (templateXml.find(ObjectElement) == std::string::npos)
    return templateXml;
  foundation::TXMLDocument document(ObjectElement);
  document.LoadFromXML(templateXml);
  std::set<std::string> names;
  // Must run before the first part is copied: the names of controls further down the document are
  // then known, and a part can't take one of them.
  CollectNames(document, names);
  if (!AddWidgetParts(document, widgetDesign, placedClass, names))
    return templateXml;
  std::string text = document.AsXML();
  // The template is an element, not a file: no declaration before it.
  if (templateXml.find("<?xml") == std::string::npos && text.starts_with("<?xml"))
    text.erase(0, std::min(text.size(), text.find("?>") + 2));
  // Removes the white space left at the front once the declaration is gone.
  return std::string(rtl::TrimLeft(text));
}

} // namespace bravel::compiler::codegen
