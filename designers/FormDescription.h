// The form description of a designed document: a tree of light nodes read
// from the design XML, the answers the code generators ask of them and the
// control-creation code they write.
#pragma once

#include "controls/DFMObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bravel::designers {

// What a form description needs of the registries, copied once on the main
// thread: the control registry's classes with their emitters and kinds, the
// widget classes with their registered events. Immutable once taken, so
// compiler threads read it while packages change the registries.
class TFormClasses {
public:
  struct TEntry {
    // The registry's canonical run-time class name.
    std::string ClassName;
    // nullptr: the class writes no creation code (a plain node).
    const controls::TDFMObjectClass *Emitter = nullptr;
    // The design class holds child controls.
    bool IsContainer = false;
    bool IsWidget = false;
  };

  // The control registry's classes as they stand, and those of
  // widgetClasses that the reflection registry knows as widget classes.
  // Main thread.
  static std::shared_ptr<const TFormClasses> Take(const std::vector<std::string> &widgetClasses = {});

  // The entry of a stored class name: an older name becomes the current one,
  // and "TWeb" + a registered name finds that class. nullptr when unknown.
  const TEntry *Find(std::string_view name) const;
  bool IsWidgetClass(std::string_view name) const;
  // The event names registered for exactly this widget class, in order.
  const std::vector<std::string> *WidgetEvents(std::string_view name) const;

private:
  std::vector<TEntry> FEntries;
  std::unordered_map<std::string, size_t> FByName; // lower-case name -> entry
  std::unordered_map<std::string, std::vector<std::string>> FWidgets; // lower-case name -> events
};

// What a node stands for. Kinds are ranges: containers from nkContainer to
// LastContainer.
enum class TFormNodeKind : uint8_t {
  nkPlain,         // a class registered without an emitter: writes nothing
  nkControl,       // a control with an emitter
  nkContainer,     // a control holding child controls
  nkComposite,     // a control built of parts
  nkPartContainer, // a part that holds controls: always a local variable
  nkForm,          // the root
  LastContainer = nkForm,
};

// The text the writers produce: lines in order, and what they refused, one
// message a line.
struct TFormCode {
  std::vector<std::string> Lines;
  std::vector<std::string> Messages;
};

class TFormObject;

// One node of a form description: one control, its stored values as texts
// (the registry's node of the class keeps them and writes the class's own
// setup lines), its children in document order. A tree is used by one
// thread at a time and takes no locks; the root owns every node.
class TFormNode {
public:
  TFormNode(TFormNodeKind kind, std::unique_ptr<controls::TDFMObject> object);
  virtual ~TFormNode();
  TFormNode(const TFormNode &) = delete;
  TFormNode &operator=(const TFormNode &) = delete;

  TFormNodeKind Kind() const { return FKind; }
  bool IsContainer() const { return FKind >= TFormNodeKind::nkContainer && FKind <= TFormNodeKind::LastContainer; }
  const std::string &Name() const { return FObject->Name(); }
  const std::string &ClassName() const { return FObject->ClassName(); }
  TFormNode *Parent() const { return FParent; }
  const std::vector<std::unique_ptr<TFormNode>> &Children() const { return FChildren; }
  const controls::TDFMObject &Object() const { return *FObject; }
  controls::TDFMObject &Object() { return *FObject; }

  // Stored values (names compare ignoring case).
  const controls::TDFMAttribute *FindAttribute(std::string_view name) const { return FObject->FindAttribute(name); }
  // The value as a Pascal text: a stored string as its literal, any other
  // value with its single quotes doubled; control characters are written as
  // "#" codes outside the quotes. Empty when absent.
  std::string GetAttributeValue(std::string_view name) const;
  std::string GetAttributeValueDef(std::string_view name, std::string_view fallback) const;
  // GetAttributeValue without one pair of enclosing quotes.
  std::string GetUnquotedValue(std::string_view name) const;
  std::string GetControlID() const { return GetUnquotedValue("ControlID"); }
  // A strings attribute's entries, each unquoted with its quotes doubled,
  // joined by "`".
  std::string GetStringsText(std::string_view name) const;

  // Answers of the generators.
  virtual bool IsSubForm() const;
  virtual bool IsBand() const;
  // A band whose navigation bar settings show the bar.
  bool HasNavigationBar() const;
  bool IsCustomControl() const { return IsWidgetClass(); }
  std::string GetEventOwnerText() const;
  virtual const TFormObject &GetFormObject() const;
  bool IsFormField() const;
  bool IsRuntime() const;
  bool IsLocalVariable() const;
  bool IsWidgetClass() const;

  std::string GetCaptionText() const;
  virtual std::string GetLeftText() const;
  virtual std::string GetTopText() const;
  virtual std::string GetWidthText() const;
  virtual std::string GetHeightText() const;
  std::string GetInnerWidthText(bool inner) const;
  std::string GetInnerHeightText(bool inner) const;
  bool IsDisabled() const;
  std::string GetBorderStyleText() const;
  std::string GetBorderSidesText() const;
  std::string GetBorderColorText() const;
  std::string GetBorderWidthText() const;
  std::string GetAlignmentText() const;
  std::string GetVisibilityText() const;
  bool IsCtl3D() const;
  std::string GetAlignText() const;
  bool IsTransparent() const;
  int GetTabOrder() const;
  std::string GetColorText(std::string_view attribute) const;
  std::string GetFontNameText(std::string_view attribute) const;
  std::string GetSetText(std::string_view attribute) const;
  std::string GetFontColorText(std::string_view attribute) const;
  std::string GetNumberText(std::string_view attribute) const;
  std::string GetFontSizeText(std::string_view attribute) const;
  std::string GetOpacityText() const;
  std::string GetHorizontalPlacementText() const;
  std::string GetVerticalPlacementText() const;
  std::string GetCursorText() const;
  bool HasWidth() const;

  // The events that run in the browser: "AssignedEvents" less the server
  // events, else every known event name.
  std::vector<std::string> GetBrowserEvents() const;
  bool IsServerEvent(std::string_view eventName) const;

  // The writers: creation statements (containers: then their children's),
  // the attribute call, local declarations and event bindings. A refused
  // value goes to code.Messages. A stored length that is not a number raises
  // EConvertError naming the attribute.
  virtual void WriteCreation(TFormCode &code, std::string_view indent) const;
  void WriteSetAttrs(TFormCode &code, std::string_view indent) const;
  virtual void WriteDeclaration(TFormCode &code, std::string_view indent) const;
  virtual void WriteEventBindings(TFormCode &code, std::string_view indent) const;

  // The indented text dump of the node and its subtree, a line a value.
  void WriteText(std::vector<std::string> &lines, std::string_view indent) const;

  void AddChild(std::unique_ptr<TFormNode> child);

protected:
  // Back to a nameless node without values or children.
  void ClearNode();
  void WriteChildren(TFormCode &code, std::string_view indent,
                     void (TFormNode::*write)(TFormCode &, std::string_view) const) const;
  // The length attribute in whole pixels (an absent one reads as 0).
  int PixelLength(std::string_view attribute, int adjustment = 0) const;

private:
  friend class TFormLoader;
  TFormNodeKind FKind;
  std::unique_ptr<controls::TDFMObject> FObject;
  TFormNode *FParent = nullptr;
  std::vector<std::unique_ptr<TFormNode>> FChildren;
};

// The root of a form description: its class name is the form's name.
// FieldInfos lines hold "|"-separated control name, data field, band kind
// and, optionally, the data type.
class TFormObject : public TFormNode {
public:
  explicit TFormObject(std::shared_ptr<const TFormClasses> classes, std::vector<std::string> fieldInfos = {});

  const TFormClasses &Classes() const { return *FClasses; }
  const std::vector<std::string> &FieldInfos() const { return FFieldInfos; }
  const std::string &Encoding() const { return FEncoding; }

  // The creation statements the application framework takes, which the
  // build writes: the framework's controls take their geometry from the
  // description their page is served with, so no SetAttrs call; a
  // composite makes its own parts, so a part gets no statement (the
  // controls inside it still do); and a control registered without setup
  // lines of its own is made all the same, with the controls inside it; a
  // control is made of the class its code names (a script's control, the
  // class script controls share).
  // Off: the description's full statements.
  void SetForFramework(bool value) { FForFramework = value; }
  bool ForFramework() const { return FForFramework; }
  // The script controls' classes that keep their own class in the
  // framework's statements: a unit of their package declares it.
  void SetOwnScriptClasses(std::vector<std::string> classes) { FOwnScriptClasses = std::move(classes); }
  bool IsOwnScriptClass(std::string_view className) const;

  // Reads the design XML into the (empty) tree. A malformed text raises the
  // parser's error; what was read stays until Clear.
  void LoadFromString(std::string_view xml);
  void Clear();

  const TFormObject &GetFormObject() const override { return *this; }
  std::string GetLeftText() const override { return "-1"; }
  std::string GetTopText() const override { return "-1"; }
  std::string GetWidthText() const override;
  std::string GetHeightText() const override;

  // Window geometry for the form's setup: in pixels, with the window frame
  // (and caption) of a 96-dpi screen.
  std::string GetFormLeftText() const;
  std::string GetFormTopText() const;
  std::string GetWindowWidthText() const;
  std::string GetWindowHeightText(bool withCaptionSpace) const;
  std::string GetBrowserHistoryText() const;

  // The quoted data type of a control's data field; "''" when unknown.
  std::string GetDataFieldType(std::string_view controlName) const;

private:
  std::shared_ptr<const TFormClasses> FClasses;
  std::vector<std::string> FFieldInfos;
  std::string FEncoding = "utf-8";
  bool FForFramework = false;
  std::vector<std::string> FOwnScriptClasses;
};

// Fixed screen metrics of the generated window (96 dpi).
inline constexpr int WindowFrameWidth = 4;
inline constexpr int WindowCaptionHeight = 22;
inline constexpr int WindowCaptionSpace = 30;

// Tree queries of the generators.
const TFormNode *FindNodeByName(const TFormNode &root, std::string_view name);
bool HasLocalVariables(const TFormNode &root);

// The body of the function that answers a sub-form's parameters. Language
// is the document's source language (0 Pascal, 1 Basic, 2 C#, 3 Java);
// every dialect gets its result branches, as the body is written in the
// Pascal dialect whatever the document's language.
void WriteSubformParameterFunction(const TFormObject &root, TFormCode &code, std::string_view indent, int language);

// A Pascal string literal of text: quotes doubled, control characters as
// "#" codes outside the quotes.
std::string PascalLiteral(std::string_view text);
// Letters, digits and "_", not starting with a digit.
bool IsIdentifier(std::string_view text);

} // namespace bravel::designers
