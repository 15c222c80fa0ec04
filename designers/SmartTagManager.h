// Smart tags: the small editors the code views attach to statements. The
// web-action smart tag stands on a call of a routine declared as a web
// action; the manager keeps the known web-action definitions (collected
// from the compiled units and kept between sessions in the user
// configuration), finds the calls that match them and offers the values a
// parameter can take. Main thread only.
#pragma once

#include "foundation/StartupStep.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designers/WebMethod.h"

namespace bravel::foundation {
class TBRMemIniStream;
}
namespace bravel::component {
class TComponent;
}
namespace bravel::compiler::model {
class TCodeEntity;
class TExpression;
class TUnit;
} // namespace bravel::compiler::model
namespace bravel::project {
class TBRProject;
}

namespace bravel::designers {

// The side a definition's code runs on.
enum TBravelCodeClass : uint8_t { mcBrowserCode = 0, mcServerCode = 1 };
// Bit n for code class n.
constexpr uint8_t CodeClassBit(TBravelCodeClass codeClass) { return uint8_t(1u << codeClass); }
constexpr uint8_t BothCodeClasses = CodeClassBit(mcBrowserCode) | CodeClassBit(mcServerCode);

enum class TAutoSynchronizeStyle : uint8_t { asManual, asAuto, asNone };

// A place in the source: X the column, Y the line, both from 0.
struct TSmartTagPoint {
  int32_t X = -1, Y = -1;
  bool operator==(const TSmartTagPoint &) const = default;
};

// The smart tag itself: the range of source it stands on.
class TSmartTagEditor {
public:
  virtual ~TSmartTagEditor() = default;
  virtual void Assign(const TSmartTagEditor &source);
  virtual std::string GetDisplayText() const { return {}; }
  virtual std::string GetEditorName() const { return "SmartTag Editor"; }
  virtual std::unique_ptr<TSmartTagEditor> Clone() const;

  TSmartTagPoint StartPos, EndPos;
};

// A colour literal.
class TSmartTagColorEditor : public TSmartTagEditor {
public:
  void Assign(const TSmartTagEditor &source) override;
  // "#" and two hexadecimal digits each of red, green and blue.
  std::string GetDisplayText() const override;
  std::string GetEditorName() const override { return "Color Editor"; }
  std::unique_ptr<TSmartTagEditor> Clone() const override;

  // 0x00BBGGRR, as colours are stored.
  uint32_t Color = 0;
};

struct TSmartTagActionEditorParam {
  std::string ParamName;
  std::string ParamType = "String";
  std::string DisplayValue;
  // The argument's text.
  std::string DefaultValue;
  std::string Description;
  // "In", "In/Out" for a var parameter, "Out" for an out parameter.
  std::string ParamInout = "In";
  std::vector<std::string> ParamValues;
  // name=value sub-parameters.
  std::vector<std::string> SubItems;
  std::string EditorName;
  bool HasSubItems = false;
};

// A web-action definition, or a copy of one attached to a statement
// (Temporary).
class TSmartTagActionEditor : public TSmartTagEditor {
public:
  void Assign(const TSmartTagEditor &source) override;
  std::string GetDisplayText() const override { return FActionName; }
  std::string GetEditorName() const override { return "Web Actions Editor"; }
  std::unique_ptr<TSmartTagEditor> Clone() const override;

  const std::string &ActionName() const { return FActionName; }
  // A temporary editor given a new name takes the definition of that name
  // for its code class, or loses its parameters when there is none.
  void SetActionName(const std::string &name);

  std::string UnitIdentifier, Description;
  std::vector<TSmartTagActionEditorParam> Params;
  TBravelCodeClass CodeClass = mcBrowserCode;
  // 0 Pascal, 1 Basic, 2 C#, 3 Java.
  int Language = 0;
  bool Temporary = false;
  std::string DisplayValue;
  bool Visible = true;
  std::string Category;
  TAutoSynchronizeStyle AutoSynchronize = TAutoSynchronizeStyle::asManual;

private:
  std::string FActionName;
};

// Offers the values of a parameter by its editor name.
class TSmartTagActionParamEditor {
public:
  explicit TSmartTagActionParamEditor(std::string name) : Name(std::move(name)) {}
  virtual ~TSmartTagActionParamEditor() = default;
  virtual bool HasSubItems() const { return false; }
  // Puts the values into the list (sorted by the caller); context is the
  // component whose code is edited, or nullptr.
  virtual void FillValues(const component::TComponent *context, std::vector<std::string> &values) const {
    (void)context, (void)values;
  }
  std::string Name;
};

using TSmartTagActionList = std::vector<std::unique_ptr<TSmartTagActionEditor>>;

class TSmartTagManager {
public:
  // Registers the parameter editors; the definitions start empty.
  TSmartTagManager();
  ~TSmartTagManager();
  TSmartTagManager(const TSmartTagManager &) = delete;
  TSmartTagManager &operator=(const TSmartTagManager &) = delete;

  // The definitions kept in section "WebActions" of the configuration; a
  // missing or unreadable section leaves none.
  void Load(foundation::TBRMemIniStream &ini);
  // Writes the definitions there, replacing what the section held.
  void Save(foundation::TBRMemIniStream &ini) const;

  const TSmartTagActionList &Actions() const { return FActions; }
  TSmartTagActionEditor *FindAction(const std::string &name) const { return FindActionFor(name, BothCodeClasses); }
  // The last definition of that name (any case) of one of the code classes;
  // with parameters, the one whose parameter names match in order, else
  // the earliest of that name.
  TSmartTagActionEditor *FindActionFor(const std::string &name, uint8_t codeClasses,
                                       const std::vector<TSmartTagActionEditorParam> *params = nullptr) const;
  TSmartTagActionParamEditor *FindParamEditor(const std::string &name) const;

  // After a unit of that side was compiled: its definitions are replaced
  // by the web actions it declares now.
  void RegisterUnitActions(TBravelCodeClass codeClass, const compiler::model::TUnit &unit);
  void RemoveUnitActions(TBravelCodeClass codeClass, const std::string &unitName);
  // The source text between two points of the statement's source, for the
  // arguments of a call; without one arguments are printed from the model.
  using TSourceTextReader = std::function<std::string(TSmartTagPoint start, TSmartTagPoint end)>;
  struct TProcessOptions {
    // 0 Pascal, 1 Basic, 2 C#, 3 Java: the item's language.
    int Language = 0;
    const component::TComponent *Context = nullptr;
    uint8_t CodeClasses = BothCodeClasses;
    bool ResolvedOnly = true;
    bool WithArguments = true;
    TSourceTextReader SourceText;
  };
  // Collects the web actions called in a unit, a block or a statement into
  // list. True for units and blocks; for a statement, when it is a call of
  // an action, or a compound statement made only of such calls.
  bool ProcessStatement(const compiler::model::TCodeEntity *statement, const TProcessOptions &options,
                        TSmartTagActionList &list) const;
  void FillParameterValues(TSmartTagActionEditor &definition, const component::TComponent *context) const;

private:
  bool ProcessCall(const compiler::model::TCodeEntity *call, const TProcessOptions &options,
                   TSmartTagActionList &list) const;

  TSmartTagActionList FActions;
  std::map<std::string, std::unique_ptr<TSmartTagActionParamEditor>> FParamEditors;
};

// The process's manager; nullptr before its step is installed.
TSmartTagManager *SmartTagManagerIfAny();
// Made on first use when none was installed.
TSmartTagManager &SmartTagManager();
// Installing makes the manager, reading the definitions from the
// configuration file, and makes it the web actions' library of definitions;
// uninstalling writes the definitions to the configuration file and frees
// the manager. The parameter editors offer the open project's items.
foundation::TStartupStep SmartTagManagerStep();

// The source range of a statement: a call's called expression, a compound
// statement's first to last inner statement.
void GetStatementRange(const compiler::model::TCodeEntity *statement, TSmartTagPoint &start, TSmartTagPoint &end);

// The opening of the target a web-action call names: its first
// parameter's value (a quoted literal loses its quotes) is the item; a
// "RunWebMethod" on a web method opens its "WebMethod" view, an
// "OpenForm" on a form its "Form" view. False, with the message in error,
// when no such item exists ("ProjectItem %s does not exist"); false and
// no error when the item is of the other kind.
bool OpenWebActionTarget(project::TBRProject &project, const TSmartTagActionEditor &action, std::string &error);

} // namespace bravel::designers
