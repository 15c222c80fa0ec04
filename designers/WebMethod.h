// The web method item (its host, method name and parameters, open or
// closed), its editor and designer frame, and web actions: calls of a
// library action rendered as statements of the project's language.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WebParameterList.h"
#include "platform/component/Component.h"
#include "project/ItemEditor.h"
#include "project/ProjectItem.h"

namespace bravel::designers {

// Languages of statements: 0 Pascal, 1 Basic, 2 C#, 3 Java.
enum : int { wlPascal = 0, wlBasic = 1, wlCSharp = 2, wlJava = 3 };

// A library action a web action calls.
struct TWebActionDefinition {
  std::string ActionName, Description, Category, UnitIdentifier;
  uint8_t CodeClass = 0;
  foundation::TWebParameterList Parameters;
};

// What web actions ask of the library of actions. The default knows no
// action and writes text literals by each language's own rule; the
// program's action library overrides it. Main thread.
class TWebActionLibrary {
public:
  virtual ~TWebActionLibrary() = default;
  virtual TWebActionDefinition *FindAction(const std::string &actionName);
  // The definition fills its parameters' values for the object served.
  virtual void PrepareValues(TWebActionDefinition &definition, const void *owner);
  // "'" for Pascal, else "\"".
  virtual char QuoteChar(int language);
  // The text's characters as they stand between the quotes: the quote
  // doubled in Pascal and Basic, "\" escapes in C# and Java.
  virtual std::string EscapeText(const std::string &text, int language);
  // The code form of one of the parameter's sub-item values; false when the
  // value is none of them.
  virtual bool SubItemCode(const foundation::TWebParameter &parameter, const std::string &value, int language,
                           std::string &code);
};
TWebActionLibrary &WebActionLibrary();
// nullptr puts the default back.

// One call of a library action with its parameter values. It has no stored
// form: its statement goes into the source.
class TWebAction {
public:
  explicit TWebAction(const void *owner = nullptr) : FOwner(owner) {}
  TWebAction(const TWebAction &) = delete;
  TWebAction &operator=(const TWebAction &) = delete;

  const std::string &ActionName() const { return FActionName; }
  // A new name refreshes the action from its definition without keeping
  // values; the same name changes nothing.
  void SetActionName(const std::string &name);
  const void *Owner() const { return FOwner; }
  void SetOwner(const void *owner);
  std::string Label, Description, Category, UnitIdentifier;
  uint8_t CodeClass = 0;
  uint8_t CallKind = 0;
  foundation::TWebParameterList Parameters;

  void Refresh(bool keepValues);
  void LoadParameters(const TWebActionDefinition &definition, bool keepValues);
  void AssignFromDefinition(const TWebActionDefinition &definition);
  std::unique_ptr<TWebAction> Clone() const;
  // The n-th parameter of kind 1, nullptr past the end.
  foundation::TWebParameter *GetParameter(int n) const;
  // The call as a statement of the language, or its arguments alone. A
  // value enclosed in "[" and "]" is an expression (without the brackets
  // when stripBrackets); text values are quoted literals, brackets inside
  // them kept.
  std::string GetStatement(int language, bool stripBrackets, bool argumentsOnly) const;

private:
  std::string FActionName;
  const void *FOwner = nullptr;
};

class TWebActionList {
public:
  int Count() const { return int(FItems.size()); }
  TWebAction *Items(int index) const { return FItems[size_t(index)].get(); }
  TWebAction *Add(std::unique_ptr<TWebAction> action);
  void ClearActions() { FItems.clear(); }
  // Clones of the source's actions whose code class is in the set (bit n
  // for class n; classes above 7 never match).
  void AddCopiesOf(const TWebActionList &source, uint8_t codeClasses);

private:
  std::vector<std::unique_ptr<TWebAction>> FItems;
};

// The design object of a web method: the host and the method it calls. It
// is made with the name "WebMethod"; a new name is taken only when it
// passes the system's name check (a refused one leaves the old name).
class TWebWebMethod : public component::TComponent {
public:
  explicit TWebWebMethod(component::TComponent *owner = nullptr);
  void SetName(const std::string &newName) override;

  std::string RemoteHost;
  std::string WebMethod;
};

// The run-time class of the design object, as designs and the registry
// name it.
class WebMethod final : public TWebWebMethod {
public:
  using TWebWebMethod::TWebWebMethod;
};

// Registers "TWebWebMethod" and its run-time class "WebMethod" (published
// "RemoteHost" and "WebMethod") with the class registry and the control
// registry (no emitter, no document kinds, no styles), and hides "Name"
// from the inspector. Start-up, main thread; a second call does nothing.
void RegisterWebMethodClasses();

// The frame "WebMethod": the method's host and name and its parameters.
// The parameters are kept in the record's header under the method's kind
// ("WebMethods" with "WSParameterCount", "WebMethodParam0" ...; older
// records' "WebServices" or "WebMacros" are read, and go at the next save,
// which writes "WebMethods").
class TWebMethodDesignerFrame : public project::TItemEditorFrame {
public:
  explicit TWebMethodDesignerFrame(project::TBRProjectItem &item);
  bool SaveToRecord() override;
  void LoadFromRecord() override;

  TWebWebMethod Design;
  foundation::TWebParameterList Parameters;
  // "WebMethod", "WebService" or "WebMacro".
  std::string KindWord = "WebMethod";
  // Told after the frame is read again (its view shows the new values).
  std::function<void()> OnLoaded;
  // Told before the frame is written and before the editor closes: its
  // view ends an edit in progress, false when the grid refused what was
  // typed (the edit stays open).
  std::function<bool()> OnFlush;
  // Ends an edit in progress in the frame's window; true without one.
  bool EndEdit() { return !OnFlush || OnFlush(); }

private:
  project::TBRProjectItem &FItem;
};

class TWebMethodEditor : public project::TProjectItemEditor {
public:
  explicit TWebMethodEditor(project::TBRProjectItem &item);
  TWebMethodDesignerFrame *DefaultFrame() const;
  // The inherited question; then, unless the changes are dropped, the
  // parameter grid's open edit is ended. When the grid refuses it the close
  // is refused and the project's robots are told (5123).
  bool QueryCloseSaveAction() override;
};

// The web method item (kind 4). Main thread only.
class TBRWebMethod : public project::TBRProjectItem {
public:
  TBRWebMethod(project::TBRProject *project, std::string name);

  std::string GetCategory() override { return "WebMethod"; }
  void CreateEditor(component::TComponent *owner) override;
  void SaveToRecord() override;

  // The open frame, nullptr when closed.
  TWebMethodDesignerFrame *DesignerFrame() const;
  // From the open frame, else the record's "FastLookup" facts.
  std::string GetRemoteHost();
  std::string GetWebMethod();
  // Copies of the parameters: the open frame's, else the stored ones (none
  // without a parameter section).
  void GetParameters(foundation::TWebParameterList &list);

  foundation::TWebParameterList ParameterList;
};

// The stored parameters of a web method's header.
void ReadWebMethodParameters(foundation::TBRMemIniStream &header, foundation::TWebParameterList &list,
                             std::string *kindWord = nullptr);

} // namespace bravel::designers
