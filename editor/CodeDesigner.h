// The code designer: the object through which designers and item editors
// change a module's source (handlers, fields, names, class attributes)
// without the user typing it, one implementation per code view and
// dialect, and the registry of extra server-side events. No Qt.
#pragma once

#include "editor/CodeDesignerBase.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::editor {

// Events of designed documents that run on the server. The code generator
// and the form description model read the same table.
inline constexpr std::array<const char *, 17> ServerSideEventNames = {
    "OnBeforePrint",         "OnAfterPrint",         "OnPrintStyle",     "OnPrintHTML",
    "OnPrintHTMLHeader",     "OnPrintHTMLBodyStart", "OnPrintHTMLBodyEnd", "OnPrintLoadingMessage",
    "OnAfterExecute",        "OnBeforeExecute",      "OnFirstRecord",    "OnNextRecord",
    "OnShutdown",            "OnStart",              "OnPaint",          "OnBeforeUploadFinalize",
    "OnProcessFileUpload"};

// The registry of extra server-side events: event names with the class
// they are registered for. Filled at start-up and by the widget class
// creator; main thread only.
void RegisterCodeDesignerClass(std::string_view className, std::string_view eventName);
// Appends the event names registered for exactly this class, in
// registration order.
void GetRegisteredCodeDesignerNames(std::string_view className, std::vector<std::string> &list);
// Every registration: class name, event name, in registration order.
std::vector<std::pair<std::string, std::string>> RegisteredCodeDesignerEvents();
// Empties the registry (start-up of a test or a tool).
void ClearCodeDesignerRegistry();

// Whether the handler of an event belongs in the server module. With the
// event's name the answer comes from where the event is registered: the
// control model's server events of the component, the registry for its
// class or an ancestor, or the document events of the table above on the
// designed document. A browser control's "OnPaint" thus stays in the
// browser module whatever its handler is called. Only without an event name
// is the handler's name matched against the events' names.
bool IsServerSideEvent(std::string_view methodName, std::string_view eventName, const TDesignedComponent *component);

// The language-neutral code designer of one open item editor. Operations on
// a side without lines do nothing; none raises an error. Main thread only.
class TAbstractCodeDesignerInterface {
public:
  virtual ~TAbstractCodeDesignerInterface();

  // The designed root (its name is the module's class name) and the item's
  // kind.
  void SetRootName(std::string_view name) { FContext.RootName = name; }
  std::string RootName() const { return FContext.RootName; }
  uint8_t ItemKind() const { return FContext.ItemKind; }
  bool Quiet() const { return FQuiet; }
  void SetQuiet(bool quiet) { FQuiet = quiet; }

  // A handler goes to the side its event runs on (see IsServerSideEvent).
  virtual void CreateMethod(std::string_view methodName, const TMethodTypeData *typeData,
                            const TDesignedComponent *component, std::string_view eventName = {});
  virtual void ShowMethod(std::string_view methodName);
  virtual void SetMethodBody(std::string_view methodName, std::string_view body, bool show);
  virtual void RenameMethod(std::string_view oldName, std::string_view newName);
  virtual void DeleteMethod(std::string_view methodName);
  virtual void GetMethods(const TMethodTypeData *typeData, std::vector<std::string> &list);
  virtual bool MethodExists(std::string_view methodName);
  // 1 not found, 2 found with code, 0 found and empty; the server side first.
  virtual int GetMethodState(std::string_view methodName);
  virtual void ComponentInserted(const TDesignedComponent &component, std::string_view name);
  virtual void ComponentDeleted(const TDesignedComponent &component);
  virtual void ComponentRenamed(const TDesignedComponent &component, std::string_view newName);
  virtual void RenameModule(std::string_view oldName, std::string_view newName);
  virtual void AddField(std::string_view fieldName, std::string_view typeName);
  virtual void DeleteField(std::string_view fieldName, std::string_view typeName);
  virtual void ChangeField(std::string_view oldName, std::string_view oldTypeName, std::string_view newName,
                           std::string_view newTypeName);
  virtual TCodePos GetMethodBodyStart(std::string_view methodName);
  virtual bool GetMethodEnd(std::string_view methodName, TCodePos &pos, bool emptyOnly);
  virtual bool GetMethodText(std::string_view methodName, std::vector<std::string> &lines);
  void SetBrowserLines(TCodeLines *lines);
  void SetServerLines(TCodeLines *lines);
  virtual void SetDesignLines(TCodeLines *) {}
  void SetBrowserShowSource(TShowSourceEvent callback);
  void SetServerShowSource(TShowSourceEvent callback);
  virtual void SetClassAttribute(std::string_view className, std::string_view key, std::string_view value,
                                 bool onBrowser, bool onServer);
  // The value of a class attribute on one side; false when the class or
  // the attribute is missing there.
  bool GetClassAttribute(std::string_view className, std::string_view key, bool onServer, std::string &value);
  // Whether one side declares the class.
  bool HasClass(std::string_view className, bool onServer);
  virtual void ReplaceFieldType(std::string_view oldTypeName, std::string_view newTypeName);

  TCodeDesignerImplementation &Browser() const { return *FBrowser; }
  TCodeDesignerImplementation &Server() const { return *FServer; }

protected:
  explicit TAbstractCodeDesignerInterface(uint8_t itemKind) { FContext.ItemKind = itemKind; }
  // The sides "all sides" operations visit: browser, server and, in
  // Pascal, design.
  virtual std::vector<TCodeDesignerImplementation *> AllSides() const;
  std::vector<TCodeDesignerImplementation *> BothSides() const;
  // Attribute delimiters of the dialect.
  virtual void AttributeDelimiters(std::string &terminator, char &quote, std::string &listClose,
                                   std::string &listOpen) const = 0;

  TCodeDesignerContext FContext;
  std::unique_ptr<TCodeDesignerImplementation> FBrowser;
  std::unique_ptr<TCodeDesignerImplementation> FServer;
  bool FQuiet = false;
};

// Pascal: browser, server and the design-time code of widgets.
class TDSharpCodeDesignerInterface : public TAbstractCodeDesignerInterface {
public:
  explicit TDSharpCodeDesignerInterface(uint8_t itemKind);
  ~TDSharpCodeDesignerInterface() override;
  void SetDesignLines(TCodeLines *lines) override;
  TCodeDesignerImplementation &Design() const { return *FDesign; }

protected:
  std::vector<TCodeDesignerImplementation *> AllSides() const override;
  void AttributeDelimiters(std::string &terminator, char &quote, std::string &listClose,
                           std::string &listOpen) const override;

private:
  std::unique_ptr<TCodeDesignerImplementation> FDesign;
};

class TBravelBasicCodeDesignerInterface : public TAbstractCodeDesignerInterface {
public:
  explicit TBravelBasicCodeDesignerInterface(uint8_t itemKind);

protected:
  void AttributeDelimiters(std::string &terminator, char &quote, std::string &listClose,
                           std::string &listOpen) const override;
};

class TCSharpAndJavaCodeDesignerInterface : public TAbstractCodeDesignerInterface {
public:
  TCSharpAndJavaCodeDesignerInterface(uint8_t itemKind, bool isJava);
  void ReplaceFieldType(std::string_view, std::string_view) override {}

protected:
  void AttributeDelimiters(std::string &terminator, char &quote, std::string &listClose,
                           std::string &listOpen) const override;
};

// The code designer for an item's language code: 1 Basic, 2 C#, 3 Java,
// any other Pascal.
std::unique_ptr<TAbstractCodeDesignerInterface> CreateCodeDesigner(int languageCode, uint8_t itemKind);

// The dialect implementations (CodeDesignerPascal.cpp, CodeDesignerBasic.cpp,
// CodeDesignerCSharpJava.cpp).
std::unique_ptr<TCodeDesignerImplementation> CreateDSharpCodeDesignerImplementation(const TCodeDesignerContext *context);
std::unique_ptr<TCodeDesignerImplementation> CreateBravelBasicCodeDesignerImplementation(const TCodeDesignerContext *context);
std::unique_ptr<TCodeDesignerImplementation> CreateCSharpAndJavaCodeDesignerImplementation(const TCodeDesignerContext *context,
                                                                                         bool isJava);

// A component of the design got a name for the first time (oldName empty),
// lost it (newName empty) or took another one: its field follows (the
// root's class and method headers when it is the root), and each of its
// handlers whose name begins with the old name, ignoring case, takes the new
// name before the rest ("Button1Click" of "Button1" becomes
// "OkButtonClick"). handlers are the names the component's events hold;
// returns the renamed ones as (old, new) in their order.
std::vector<std::pair<std::string, std::string>> ComponentNameChanged(TAbstractCodeDesignerInterface &designer,
                                                                      TDesignedComponent component,
                                                                      std::string_view oldName,
                                                                      std::string_view newName,
                                                                      const std::vector<std::string> &handlers);

// A module's source lines with the module oldModule named newModule and the
// root class oldClass named newClass (its header and, in Pascal, its
// qualified method headers), through the code designer of the language and
// item kind. Lines the designer does not recognise stay as they are.
void RenameModuleAndClass(std::vector<std::string> &lines, int languageCode, uint8_t itemKind,
                          const std::string &oldModule, const std::string &newModule, const std::string &oldClass,
                          const std::string &newClass);

} // namespace bravel::editor
