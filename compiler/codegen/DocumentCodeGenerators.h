// The per-document inline generators: the code a document unit gets from
// its design (forms, reports, widgets), from its item (tables, queries, web
// methods) and from the project (the application unit), as Pascal text the
// loaders parse into the unit while it loads.
#pragma once

#include "compiler/codegen/DesignTree.h"
#include "compiler/codegen/InlineCodeGenerator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::compiler::loaders {
class TInlineCodeGenerator;
}

namespace bravel::compiler::codegen {

// A parameter of a document or web method: kind 0 marks a document's
// built-in parameters.
struct TInlineParameter {
  std::string Name;
  std::string DataType = "String";
  std::string InOut = "In";
  std::string DefaultValue;
  uint8_t Kind = 1;
  // The default, else "0" for "Integer", "Double" and "Currency" and
  // "false" for "Boolean".
  std::string EffectiveDefault() const;
};

// A group level of a report or form: its key, order and keep-together
// kind (0 none, 1 whole group, 2 with the first band).
struct TInlineGroup {
  std::string GroupID;
  bool Descending = false;
  uint8_t KeepTogether = 0;
};

// A column of a table or query: its field name, SQL name and source
// column, the data-type manager's kind code (0-26), its default, and how
// the column stands in its table.
struct TInlineColumn {
  std::string Name;
  std::string SQLName;
  std::string SourceColumn;
  int Kind = 1;
  bool HasDefault = false;
  std::string Default;
  bool Expression = false; // no source column
  bool Lookup = false;     // a relationship column
  bool PrimaryKey = false; // the source column belongs to the primary key
};

// What the generators read of an item and of the project besides the
// unit: filled on the main thread when the generator is made.
struct TInlineItemData {
  // The stored component data of a designed document.
  std::string Design;
  std::vector<TInlineParameter> Parameters;
  std::array<TInlineGroup, 10> Groups;
  // The data source's fields: name, database name.
  std::vector<std::pair<std::string, std::string>> DataFields;
  // The data-bound controls: name, data field.
  std::vector<std::pair<std::string, std::string>> BoundControls;
  // Tables and queries: whether the item's SQL model could be built, its
  // columns in model order, whether the data source keeps the system
  // columns, a query's key fields and the tables and queries it reads.
  bool HasSQLModel = false;
  std::vector<TInlineColumn> Columns;
  bool KeepsSystemColumns = false;
  std::vector<std::string> KeyFields;
  std::vector<std::string> SourceTables;
  // The project's version ("1.0.0.0") and the handlers designed on its
  // application object: event, handler.
  std::string Version = "1.0.0.0";
  std::vector<std::pair<std::string, std::string>> ApplicationEvents;
  // Forms, reports and widgets: the events the code designer registers as
  // the server's (class name, event name, in registration order), as they
  // stood when the item was read.
  std::vector<std::pair<std::string, std::string>> RegisteredServerEvents;
  // Forms, reports and widgets: the script controls of packages whose
  // package ships a unit the side's search path finds (class name, unit
  // name: the script's file name without folder and extension). A placed
  // control of such a class names that unit in the document's uses.
  std::vector<std::pair<std::string, std::string>> PackagedControlUnits;
};

// Fills the item's data for a generator; the project layer registers it
// (foundation/ServiceRegistry.h). Without one, a document's design comes
// from the programme's project (GetComponentData) and there are no
// parameters, groups or fields. Any thread.
class TInlineItemDataSource {
public:
  virtual ~TInlineItemDataSource() = default;
  // False when the source has no data of the unit.
  virtual bool ReadItemData(const model::TProgramme *programme, std::string_view unitName, uint8_t itemKind,
                            TInlineItemData &data) = 0;
};

// The generator that serves the unit's item kind on the programme's side;
// nil for pages, generic units and a unit without programme.
std::unique_ptr<TInlineCodeGenerator> MakeInlineCodeGenerator(model::TProgramme *programme, model::TUnit *unit);
// Registers MakeInlineCodeGenerator as the loaders' generator factory for
// the item kinds of the set (bit k for item kind k); units of other kinds
// get no inline code. The browser programme's units get it for the kinds of
// the second set.
inline constexpr uint32_t AllInlineItemKinds = 0x3FF;
void InstallInlineCodeGenerators(uint32_t itemKinds, uint32_t browserItemKinds);
inline void InstallInlineCodeGenerators(uint32_t itemKinds = AllInlineItemKinds) {
  InstallInlineCodeGenerators(itemKinds, itemKinds);
}

// A name as generated text uses it: between double quotes when it holds a
// blank, "$", "-", "." or "~".
std::string Quoted(std::string_view name);
// Whether text is a plain identifier (a letter or "_", then letters,
// digits and "_"), what a handler or data-source value must be to reach
// generated code.
bool IsPlainIdentifier(std::string_view text);

// A document's design (in any stored form) with the parts of the project's
// widgets placed on it (TemplateWithWidgetParts over the widgets' designs
// as the programme's project gives them), as XML; the design as it is when
// no widget of the project is placed on it or a design cannot be read.
// With placedClass, each placed widget control takes that class.
std::string DesignWithWidgetParts(const model::TProgramme *programme, const std::string &design,
                                  std::string_view placedClass = {});

// The base of the generators that read a item's data.
class TItemCodeGenerator : public TInlineCodeGenerator {
public:
  TItemCodeGenerator(model::TProgramme *programme, model::TUnit *unit);
  const TInlineItemData &Data() const { return FData; }
  TInlineItemData &MutableData() { return FData; }
  void SetProjectItem(const model::TProgrammeItem &item) override;

protected:
  void ReportGeneratorError(const std::string &message) const;

private:
  TInlineItemData FData;
  bool FDataRead = false;
};

// Designed documents: the form description and the class it completes.
class TDisplayCodeGenerator : public TItemCodeGenerator {
public:
  using TItemCodeGenerator::TItemCodeGenerator;
  // The form description; nil when the item has no design or it cannot be
  // read.
  const TDesignNode *FormObject() const;
  // The unit declares the design's class.
  bool HasInlineCode() const override;
  // The units of the project's widgets and of the packaged script
  // controls placed on the document.
  void WriteUsesSource() override;

protected:
  // A field for every named control that is neither local nor design time
  // only, unless the class has one of that name.
  void AddControlFields();
  // "<N>.<event> := <handler>;" of each browser-side handler of the node and
  // its subtree (the root's without "<N>.").
  void WriteEventBindings(const TDesignNode &node, bool root, std::string_view indent);
  // The type name of the document class's field of that name; empty
  // without one.
  std::string DeclaredFieldType(std::string_view name) const;
  // "Var" and a local of each control of the subtree made once per row,
  // then of each of more; nothing for none.
  void WriteLocalDeclarations(const TDesignNode &root, const std::vector<const TDesignNode *> &more = {});
  std::string ClassName() const;

private:
  mutable std::unique_ptr<TDesignNode> FDesign;
  mutable bool FDesignRead = false;
};

class TFormBrowserCodeGenerator : public TDisplayCodeGenerator {
public:
  using TDisplayCodeGenerator::TDisplayCodeGenerator;
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;

private:
  void WriteSetupFormFromDFM(const TDesignNode &form);
  void WriteCreateFormControls(const TDesignNode &form);
};

class TWidgetBrowserCodeGenerator : public TDisplayCodeGenerator {
public:
  using TDisplayCodeGenerator::TDisplayCodeGenerator;
  void WriteImplementationSource() override;
};

// The server side of forms, reports and widgets.
class TDisplayServerCodeGenerator : public TDisplayCodeGenerator {
public:
  using TDisplayCodeGenerator::TDisplayCodeGenerator;
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;
  // One assignment of a server-side event or property of the node.
  virtual void WriteControlProperty(const TDesignNode &node, std::string_view name);

protected:
  // The assignments of the node and its subtree: the 17 document events
  // and properties, then the events registered for the node's class; on a
  // widget of the project, the events whose handlers the class holds.
  void WriteAssignments(const TDesignNode &node);
};

class TDocumentServerCodeGenerator : public TDisplayServerCodeGenerator {
public:
  using TDisplayServerCodeGenerator::TDisplayServerCodeGenerator;
  virtual bool IsReport() const { return false; }
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;
  void WriteControlProperty(const TDesignNode &node, std::string_view name) override;
  // The calculated controls: name, expression (without its "=").
  std::vector<std::pair<std::string, std::string>> CalculatedControls() const;
};

class TFormServerCodeGenerator : public TDocumentServerCodeGenerator {
public:
  using TDocumentServerCodeGenerator::TDocumentServerCodeGenerator;
};

class TReportCodeGenerator : public TDocumentServerCodeGenerator {
public:
  using TDocumentServerCodeGenerator::TDocumentServerCodeGenerator;
  bool IsReport() const override { return true; }
};

class TWidgetServerCodeGenerator : public TDisplayServerCodeGenerator {
public:
  using TDisplayServerCodeGenerator::TDisplayServerCodeGenerator;
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;
  void WriteInitializationSource() override;
  // The properties a request's copy takes from its template: those the
  // widget's class publishes itself with a writer, in its order.
  std::vector<std::string> TemplateCopyProperties() const;

private:
  bool FAddedInitFromTemplate = false;
};

// Code modules and the application unit.
class TModuleServerCodeGenerator : public TItemCodeGenerator {
public:
  using TItemCodeGenerator::TItemCodeGenerator;
  void WriteUsesSource() override;
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;
  bool IsApplicationUnit() const;
};

class TModuleBrowserCodeGenerator : public TItemCodeGenerator {
public:
  using TItemCodeGenerator::TItemCodeGenerator;
  void WriteUsesSource() override;
  void WriteImplementationSource() override;
  void WriteInitializationSource() override;
  bool IsApplicationUnit() const;
};

// Tables and queries; the browser side of a project without a server side
// gets the data-object types.
class TTableQueryCodeGenerator : public TItemCodeGenerator {
public:
  using TItemCodeGenerator::TItemCodeGenerator;
  void WriteUsesSource() override;
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;

private:
  bool IsQuery() const;
  std::vector<size_t> KeyFields() const;
  const TInlineColumn *SystemColumn(std::string_view name) const;
  // The provider's "WSRead", "WSWrite" and "WSPublished" attributes.
  bool ProviderAttribute(std::string_view name, bool fallback) const;
  void WriteServerImplementation();
};

class TWebMethodCodeGenerator : public TItemCodeGenerator {
public:
  using TItemCodeGenerator::TItemCodeGenerator;

protected:
  // A public field for each parameter of the design that the class does
  // not declare itself (a parameter added in the designer's grid or by the
  // wizard): the code reads and sets the parameters by their names.
  void AddParameterFields();
};

class TWebMethodServerCodeGenerator : public TWebMethodCodeGenerator {
public:
  using TWebMethodCodeGenerator::TWebMethodCodeGenerator;
  void WriteDeclarationsSource() override;
};

class TWebMethodBrowserCodeGenerator : public TWebMethodCodeGenerator {
public:
  using TWebMethodCodeGenerator::TWebMethodCodeGenerator;
  void WriteDeclarationsSource() override;
  void WriteImplementationSource() override;
};

} // namespace bravel::compiler::codegen
