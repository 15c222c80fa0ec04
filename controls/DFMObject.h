// TDFMObject: one node of a form description, the emitter that writes a
// control's creation and setup lines into its document's creation code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::controls {

// One stored attribute of a node: its name and its text as the design
// stores it (strings as literals in single quotes, Booleans as
// "True"/"False", enumerations by identifier); a strings attribute
// ("ITEMS.WIDESTRINGS") keeps its lines instead.
struct TDFMAttribute {
  std::string Name;
  std::string Text;
  std::vector<std::string> Lines;
  bool IsStrings = false;
};

// A node of the form description: the control's code name, its run-time
// class name, its parent node and its attributes. Descendants (one per
// control family) override the setup code. Used on the compilation run's
// thread; a node belongs to the description that made it.
class TDFMObject {
public:
  virtual ~TDFMObject() = default;

  const std::string &Name() const { return FName; }
  void SetName(std::string value) { FName = std::move(value); }
  // The registered class name ("Button", "TextLabel", a script's class).
  const std::string &ClassName() const { return FClassName; }
  void SetClassName(std::string value) { FClassName = std::move(value); }
  // The run-time class the generated code declares and makes for the node:
  // the registered class, unless the node's run time is a class the
  // framework has for a family of controls.
  virtual std::string CodeClassName() const { return FClassName; }
  TDFMObject *Parent() const { return FParent; }
  void SetParent(TDFMObject *parent) { FParent = parent; }

  // Adds or replaces an attribute (names compare ignoring case).
  void SetAttribute(std::string_view name, std::string text);
  void SetStringsAttribute(std::string_view name, std::vector<std::string> lines);
  const TDFMAttribute *FindAttribute(std::string_view name) const;
  // Every attribute in the order it was first set.
  const std::vector<TDFMAttribute> &Attributes() const { return FAttributes; }
  // The raw stored text; empty when absent.
  std::string GetAttributeText(std::string_view name) const;
  // The text with one pair of enclosing single quotes removed (doubled
  // quotes inside become one); empty when absent.
  std::string GetAttributeValue(std::string_view name) const;
  // The "ControlID" attribute without its quotes.
  std::string GetControlID() const { return GetAttributeValue("ControlID"); }
  // The lines of a strings attribute, each without one pair of enclosing
  // quotes and with its single quotes doubled, joined by the grave accent;
  // empty when absent.
  std::string GetStringsAttributeText(std::string_view name) const;

  // Parts of composite controls write no setup line of their own.
  virtual bool IsCompositePart() const { return false; }
  // Whether the generated document class declares a field for the node,
  // and whether the node is written as a control; the designer's own
  // panels answer no to both.
  virtual bool GetsField() const { return true; }
  virtual bool WrittenAsControl() const { return true; }
  // Writes the control's setup lines after its creation line; none here.
  virtual void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const;

protected:
  // The common shape of a setup line: the indentation, the quoted node
  // name, ".", the quoted method name ("Setup" + class + "Attrs" when
  // empty), "(", the values joined by ",", ");".
  std::string SetupLine(std::string_view indentation, const std::vector<std::string> &values,
                        std::string_view method = {}) const;

private:
  std::string FName;
  std::string FClassName;
  TDFMObject *FParent = nullptr;
  std::vector<TDFMAttribute> FAttributes;
};

// An emitter class: its name and how to make a node of it.
struct TDFMObjectClass {
  const char *Name;
  std::unique_ptr<TDFMObject> (*Create)();
};

template <class T> constexpr TDFMObjectClass DFMObjectClass(const char *name) {
  return {name, [] () -> std::unique_ptr<TDFMObject> { return std::make_unique<T>(); }};
}

} // namespace bravel::controls
