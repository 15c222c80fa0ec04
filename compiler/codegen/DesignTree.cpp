// The form description read from a document's stored component data.
#include "compiler/codegen/DesignTree.h"

#include "controls/WebControlFactory.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>

namespace bravel::compiler::codegen {

using component::TBinaryReader;
using component::TValueKind;

bool TDesignNode::IsDesigntimeOnly() const { return rtl::SameText(Object->GetAttributeText("DesigntimeOnly"), "True"); }

// The controls a repeating band or a detail band holds are made once per
// row: their ControlID names them, not a field.
bool TDesignNode::IsLocal() const {
  if (!Object->FindAttribute("ControlID"))
    return false;
  for (const TDesignNode *up = Parent; up && up->Parent; up = up->Parent)
    if (rtl::SameText(up->Object->GetAttributeText("RepeatBand"), "True") || rtl::SameText(up->Name(), "Detail") ||
        rtl::SameText(up->Name(), "DetailEditable"))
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

std::string Number(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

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
    if (++FDepth > 200)
      throw rtl::EReadError("Design nested too deeply");
    uint8_t flags;
    int64_t position;
    FReader.ReadPrefix(flags, position);
    std::string className = FReader.ReadShortString();
    std::string name = FReader.ReadShortString();
    node.Parent = parent;
    if (!parent) {
      node.Object = std::make_unique<controls::TDFMObject>();
      node.Object->SetClassName(std::string(rootClassName));
    } else {
      std::string lookup = className;
      node.Object = controls::WebControlFactory().CreateEmitter(lookup);
      if (!node.Object) {
        node.Object = std::make_unique<controls::TDFMObject>();
        node.Object->SetClassName(className.size() > 1 && className[0] == 'T' ? className.substr(1) : className);
      }
    }
    node.Object->SetName(name);
    node.Object->SetParent(parent ? parent->Object.get() : nullptr);
    while (!FReader.EndOfList()) {
      const std::string property = FReader.ReadShortString();
      ReadValue(*node.Object, property);
    }
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) {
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
  void ReadValue(controls::TDFMObject &object, const std::string &property) {
    switch (TValueKind(FReader.ReadKindByte())) {
    case TValueKind::vaInt8: object.SetAttribute(property, std::to_string(int8_t(FReader.ReadByte()))); break;
    case TValueKind::vaInt16: {
      int16_t value;
      FReader.Read(&value, 2);
      object.SetAttribute(property, std::to_string(value));
      break;
    }
    case TValueKind::vaInt32: object.SetAttribute(property, std::to_string(FReader.ReadInt32())); break;
    case TValueKind::vaInt64: object.SetAttribute(property, std::to_string(FReader.ReadInt64())); break;
    case TValueKind::vaExtended: object.SetAttribute(property, Number(double(FReader.ReadExtended()))); break;
    case TValueKind::vaSingle: object.SetAttribute(property, Number(FReader.ReadSingle())); break;
    case TValueKind::vaDate: object.SetAttribute(property, Number(FReader.ReadDouble())); break;
    case TValueKind::vaCurrency: object.SetAttribute(property, std::to_string(FReader.ReadInt64())); break;
    case TValueKind::vaString: object.SetAttribute(property, Literal(FReader.ReadShortString())); break;
    case TValueKind::vaLString:
    case TValueKind::vaUTF8String: object.SetAttribute(property, Literal(FReader.ReadLongString())); break;
    case TValueKind::vaWString: object.SetAttribute(property, Literal(FReader.ReadWideString())); break;
    case TValueKind::vaIdent: object.SetAttribute(property, FReader.ReadShortString()); break;
    case TValueKind::vaFalse: object.SetAttribute(property, "False"); break;
    case TValueKind::vaTrue: object.SetAttribute(property, "True"); break;
    case TValueKind::vaNil:
    case TValueKind::vaNull: break;
    case TValueKind::vaSet: {
      std::string members;
      for (std::string member; !(member = FReader.ReadShortString()).empty();)
        members += (members.empty() ? "" : ",") + member;
      object.SetAttribute(property, "[" + members + "]");
      break;
    }
    case TValueKind::vaList: {
      std::vector<std::string> lines;
      bool strings = true;
      while (!FReader.EndOfList()) {
        const auto kind = TValueKind(FReader.PeekKindByte());
        if (kind == TValueKind::vaString || kind == TValueKind::vaLString || kind == TValueKind::vaWString ||
            kind == TValueKind::vaUTF8String) {
          controls::TDFMObject scratch;
          ReadValue(scratch, "L");
          // The line keeps its text between quotes, unescaped.
          lines.push_back("'" + scratch.GetAttributeValue("L") + "'");
        } else {
          strings = false;
          controls::TDFMObject scratch;
          ReadValue(scratch, "L");
        }
      }
      FReader.ReadListEnd();
      if (strings)
        object.SetStringsAttribute(property, std::move(lines));
      break;
    }
    case TValueKind::vaBinary: {
      const int32_t size = FReader.ReadInt32();
      if (size < 0)
        throw rtl::EReadError("Invalid property value");
      std::string skipped(size_t(size), '\0');
      FReader.Read(skipped.data(), skipped.size());
      break;
    }
    case TValueKind::vaCollection:
      while (!FReader.EndOfList()) {
        const auto kind = TValueKind(FReader.PeekKindByte());
        if (kind == TValueKind::vaInt8 || kind == TValueKind::vaInt16 || kind == TValueKind::vaInt32)
          FReader.ReadInteger();
        if (FReader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError("Invalid property value");
        controls::TDFMObject scratch;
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

std::unique_ptr<TDesignNode> ReadDesign(const std::string &bytes, std::string_view rootClassName) {
  rtl::TStringStream input(bytes);
  std::unique_ptr<rtl::TMemoryStream> converted = foundation::ToComponentStream(input);
  rtl::TStream &binary = converted ? static_cast<rtl::TStream &>(*converted) : static_cast<rtl::TStream &>(input);
  TDesignReader reader(binary);
  return reader.ReadRoot(rootClassName);
}

} // namespace bravel::compiler::codegen
