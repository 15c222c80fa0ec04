// Form-description nodes made from designed controls.
#include "controls/FormDescription.h"

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/WebControlFactory.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Stream.h"

#include <charconv>

namespace bravel::controls {

using namespace component;

namespace {

// A list line keeps its text between quotes, unescaped, as form
// descriptions hold them.
std::string Line(const std::string &text) { return "'" + text + "'"; }

// Quotes the text and doubles each quote inside it, so O'Neil becomes 'O''Neil'. Line above leaves
// inner quotes as they are; the two are not interchangeable.
std::string Literal(const std::string &text) {
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  return literal + "'";
}

// Catches the defined properties that hold lists of strings.
class TListCatcher : public TFiler {
public:
  // The node is held by reference and must outlive the catcher. The prefix goes before each name,
  // so "Items." and WideStrings give Items.WideStrings.
  TListCatcher(TDFMObject &node, std::string prefix) : FNode(node), FPrefix(std::move(prefix)) {}
  // Gets at the lines without knowing the object: its write function fills a memory stream, which
  // is then read back value by value. The read function is not used.
  void DefineProperty(const std::string &name, const std::function<void(TBinaryReader &)> &,
                      const std::function<void(TBinaryWriter &)> &write, bool hasData) override {
    if (!hasData || !write)
      return;
    rtl::TMemoryStream stream;
    {
      // The block ends the writer's life before the stream is read.
      TBinaryWriter writer(stream);
      write(writer);
    }
    // Writing left the position at the end of the data.
    stream.Seek(0, rtl::TSeekOrigin::soBeginning);
    TBinaryReader reader(stream);
    if (reader.ReadKindByte() != uint8_t(TValueKind::vaList))
      return;
    std::vector<std::string> lines;
    while (!reader.EndOfList()) {
      switch (TValueKind(reader.ReadKindByte())) {
      case TValueKind::vaString:
        lines.push_back(Line(reader.ReadShortString()));
        break;
      case TValueKind::vaLString:
      case TValueKind::vaUTF8String:
        lines.push_back(Line(reader.ReadLongString()));
        break;
      case TValueKind::vaWString:
        lines.push_back(Line(reader.ReadWideString()));
        break;
      default:
        // One element of another kind drops the whole property; the lines gathered so far are not
        // set.
        return; // not a list of strings
      }
    }
    FNode.SetStringsAttribute(FPrefix + name, std::move(lines));
  }
  // Binary data gets no attribute.
  void DefineBinaryProperty(const std::string &, const std::function<void(rtl::TStream &)> &,
                            const std::function<void(rtl::TStream &)> &, bool) override {}

private:
  TDFMObject &FNode;
  std::string FPrefix;
};

// Turns the published properties into attributes, then runs DefineProperties for the lists that
// are not published. The prefix applies only to names from the catcher.
void Describe(TDFMObject &node, const TPersistent &object, const std::string &prefix) {
  const TClassInfo *cls = object.ClassInfo();
  if (!cls)
    return;
  for (const TPropertyInfo *property : cls->Properties()) {
    // A property without a Stored test counts as stored.
    if (property->Stored && !property->Stored(object))
      continue;
    if (!property->Get)
      continue;
    const TValue value = property->Get(object);
    switch (property->Kind) {
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkInt64:
    case TPropertyKind::pkBoolean:
    case TPropertyKind::pkEnum:
    case TPropertyKind::pkSet: {
      // std::get throws if the getter's value does not match the property's kind, so Kind and Get
      // must agree.
      const int64_t ordinal = std::get<int64_t>(value);
      // Without a declared default the value is written even when it is zero.
      if (property->HasDefault && ordinal == property->Default)
        break;
      if (property->Kind == TPropertyKind::pkBoolean) {
        // An enumeration value outside its names falls through to the last branch and is written
        // as a number.
        node.SetAttribute(property->Name, ordinal ? "True" : "False");
      } else if (property->Kind == TPropertyKind::pkEnum && property->Enum && ordinal >= 0 &&
                 size_t(ordinal) < property->Enum->Values.size()) {
        node.SetAttribute(property->Name, property->Enum->Values[size_t(ordinal)]);
      } else if (property->Kind == TPropertyKind::pkSet && property->Enum) {
        std::string members;
        // Bit n stands for the name at n: 5 over the names A, B, C gives [A,C], and no bits give
        // []. The limit of 64 keeps the shift within the width of the value, as a larger one is
        // undefined.
        for (size_t bit = 0; bit < property->Enum->Values.size() && bit < 64; ++bit)
          if (uint64_t(ordinal) >> bit & 1)
            members += (members.empty() ? "" : ",") + property->Enum->Values[bit];
        node.SetAttribute(property->Name, "[" + members + "]");
      } else {
        node.SetAttribute(property->Name, std::to_string(ordinal));
      }
      break;
    }
    case TPropertyKind::pkString:
    case TPropertyKind::pkWideString: {
      const std::string &text = std::get<std::string>(value);
      if (!text.empty())
        node.SetAttribute(property->Name, Literal(text));
      break;
    }
    case TPropertyKind::pkMethod: {
      // A handler's name is written bare, without the quotes a string gets.
      const std::string &text = std::get<std::string>(value);
      if (!text.empty())
        node.SetAttribute(property->Name, text);
      break;
    }
    case TPropertyKind::pkCurrency:
    case TPropertyKind::pkFloat:
    case TPropertyKind::pkSingle:
    case TPropertyKind::pkDateTime:
      // Numbers with "." whatever the locale; currency as its stored integer.
      if (const auto *number = std::get_if<long double>(&value)) {
        // to_chars gives the shortest text that reads back as the same double, so 64 characters
        // are ample. It adds no terminating zero; the text ends at result.ptr. These kinds are not
        // compared with a default.
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, double(*number));
        node.SetAttribute(property->Name, std::string(text, result.ptr));
      } else if (const auto *integer = std::get_if<int64_t>(&value)) {
        node.SetAttribute(property->Name, std::to_string(*integer));
      }
      break;
    case TPropertyKind::pkClass:
      // Sub-objects that keep their own lists (Items.WideStrings).
      if (const TPersistent *sub = std::get<TPersistent *>(value)) {
        TListCatcher catcher(node, prefix + property->Name + ".");
        // DefineProperties is not const, hence the cast; the catcher calls only the write
        // functions it is given.
        const_cast<TPersistent *>(sub)->DefineProperties(catcher);
      }
      break;
    case TPropertyKind::pkComponent:
      // A reference is written by the referenced control's name.
      if (const auto *target = dynamic_cast<const TComponent *>(std::get<TPersistent *>(value)))
        node.SetAttribute(property->Name, target->Name());
      break;
    }
  }
  TListCatcher catcher(node, prefix);
  const_cast<TPersistent &>(object).DefineProperties(catcher);
}

// Goes depth first, a container's own lines before those of its children.
void WriteLines(const TControlList &list, std::string_view indentation, std::vector<std::string> &lines) {
  for (const TBRControl *control : list.Children()) {
    if (std::unique_ptr<TDFMObject> node = DescribeControl(*control); node && !node->IsCompositePart())
      node->WriteSetupCode(lines, indentation);
    // Runs even when the control itself wrote nothing, so children of a composite part or of a
    // control without a node are still reached.
    if (const TBRContainer *container = control->AsContainer())
      WriteLines(*container, indentation, lines);
  }
}

} // namespace

// Returns null for a control without class information or whose class name has no emitter in the
// factory; callers have to test for it.
std::unique_ptr<TDFMObject> DescribeControl(const TBRControl &control) {
  const TClassInfo *cls = control.ClassInfo();
  if (!cls)
    return nullptr;
  std::string name = cls->Name();
  std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
  if (!node)
    return nullptr;
  node->SetName(control.Name());
  Describe(*node, control, {});
  const std::string id = control.GetControlID();
  // A control without an id of its own uses its name: Button1 gets 'Button1'.
  node->SetAttribute("ControlID", Literal(id.empty() ? control.Name() : id));
  return node;
}

// The root gets no line itself; only the controls below it are described.
std::vector<std::string> WriteSetupLines(const TControlList &root, std::string_view indentation) {
  std::vector<std::string> lines;
  WriteLines(root, indentation, lines);
  return lines;
}

} // namespace bravel::controls
