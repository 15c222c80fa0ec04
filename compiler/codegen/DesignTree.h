// The form description of a designed document as the inline generators read
// it: a tree of nodes made from the document's stored component data, one a
// control, with the values the design stores for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::codegen {

// One stored value: strings as literals in single quotes with doubled
// quotes inside, Booleans "True"/"False", enumerations and handlers by
// name, numbers in decimal, sets as "[a,b]"; a list of strings keeps its
// lines, each between quotes.
struct TDesignAttribute {
  std::string Name;
  std::string Text;
  std::vector<std::string> Lines;
  bool IsStrings = false;
};

// One node: a control's name, its run-time class name, its stored values
// and its children in design order. The root is the document: its class
// name is the document's class.
struct TDesignNode {
  std::string Name;
  std::string ClassName;
  // The class name the stream gave.
  std::string StreamClassName;
  std::vector<TDesignAttribute> Attributes;
  // The event properties the design sets ("On..." names holding a
  // handler's name, or a text), in stream order.
  std::vector<std::string> Events;
  std::vector<std::unique_ptr<TDesignNode>> Children;
  TDesignNode *Parent = nullptr;

  bool HasNameAndClass() const { return !Name.empty() && !ClassName.empty(); }
  const TDesignAttribute *FindAttribute(std::string_view name) const;
  // The stored text; empty when absent.
  std::string GetAttributeText(std::string_view name) const;
  // The text with one pair of enclosing single quotes removed (doubled
  // quotes inside become one).
  std::string GetAttributeValue(std::string_view name) const;
  std::string GetControlID() const { return GetAttributeValue("ControlID"); }
  // A "DesigntimeOnly" attribute of "True".
  bool IsDesigntimeOnly() const;
  // A node with a "ControlID" that repeats inside a container: one of the
  // controls a repeating band or a detail band makes per row.
  bool IsLocal() const;
};

// The creation statements of a design's controls, in design order, and
// what the writer refused, one message a line.
struct TDesignCreation {
  // Asked: the script controls' classes that the programme declares (their
  // package ships a unit for them); their controls are made of their own
  // class instead of the one script controls share.
  std::vector<std::string> OwnClasses;
  std::vector<std::string> Lines;
  std::vector<std::string> Messages;
};

// What the generators ask of the control library about a design's
// controls; the programs that know the controls register it
// (foundation/ServiceRegistry.h). Without it,
// or for a class it does not know, a control's run-time class is its
// stream class, and it writes no setup lines; a form's controls then get
// no creation statements.
class TDesignControls {
public:
  virtual ~TDesignControls() = default;
  // The run-time class of a stream class; empty for a class the control
  // registry does not know.
  virtual std::string RunTimeClass(const std::string &streamClass) const = 0;
  // The part of a composite control: it writes no lines of its own.
  virtual bool IsCompositePart(const TDesignNode &node) const = 0;
  // The control's setup lines after its creation line.
  virtual void WriteSetupLines(const TDesignNode &node, std::vector<std::string> &lines,
                               std::string_view indentation) const = 0;
  // The statements that make the design's controls (design, the stored
  // component data, in any stored form; rootName, the document's name),
  // each line starting with indentation. False, with the reason in
  // Messages, when the design cannot be read.
  virtual bool WriteCreation(const std::string &design, std::string_view rootName, std::string_view indentation,
                             TDesignCreation &creation) const = 0;
};
// The registered controls; nullptr when none are.
const TDesignControls *DesignControls();

// Reads the design from its stored form (binary component stream, the
// designed-form XML or the text form). The root's name is the stream's
// root name, its class name rootClassName. Raises on a damaged stream.
std::unique_ptr<TDesignNode> ReadDesign(const std::string &bytes, std::string_view rootClassName);

// A document's template (its design as XML, root "brn:object") with the
// parts of the widgets placed on it: each control whose class widgetDesign
// answers a design for (a widget's stored design as XML) and that holds no
// control of its own takes the controls of that design's "TWidgetDesigner"
// element (of its root in a design without one), which the placed control
// stands for. A part whose name the document holds already (another copy's
// part, a control of the document) takes the first free name of its name
// and a number, in document order, as the designer names them, and keeps
// its design name as its "ControlID" when it has none. The text comes back
// as it was when no control is a widget's; a template or widget design that
// is not XML raises the XML reader's error. With placedClass, each placed
// widget control takes that class instead of its own.
std::string TemplateWithWidgetParts(const std::string &templateXml,
                                    const std::function<std::string(std::string_view className)> &widgetDesign,
                                    std::string_view placedClass = {});

// Every node below root, depth first, visiting children only below nodes
// that have both a name and a class name.
void ForEachDesignNode(const TDesignNode &root, const auto &visit) {
  for (const auto &child : root.Children) {
    visit(*child);
    if (child->HasNameAndClass())
      ForEachDesignNode(*child, visit);
  }
}

} // namespace bravel::compiler::codegen
