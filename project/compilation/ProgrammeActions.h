// The main-thread actions of the programmes and of the inline code
// generators: the sources of units (their existence, text, module kind and
// time stamps), editor updates after loading, the Errors panel entries of
// units, and the project data a generator asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/compilation/ProjectItemActions.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/model/Diagnostics.h"

namespace bravel::compiler::frontend {
class TAbstractParser;
}
namespace bravel::compiler::model {
class TProgramme;
class TUnit;
} // namespace bravel::compiler::model
namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::compiler::build {

// An action for one side of a project. Made with a programme, it serves that
// programme's side and project; made by the project adapter, it names the
// side and the project itself.
class TMainThreadProgrammeAction : public TCompilerForegroundAction {
public:
  explicit TMainThreadProgrammeAction(model::TProgramme *programme);
  TMainThreadProgrammeAction(project::TBRProject *project, bool serverSide);

  model::TProgramme *Programme = nullptr;
  bool ServerSide = true;
  // The project the action reads: the one it was made for, the programme's,
  // else the run's or the open one.
  project::TBRProject *SourceProject() const;
  uint8_t TargetKind() const { return ServerSide ? model::TargetServer : model::TargetBrowser; }

private:
  project::TBRProject *FProject = nullptr;
};

class TSourceExists : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  bool Exists = false;

protected:
  void DoExecute() override;
};

// The failure of writing a main program is not raised on the main thread:
// its text comes back in Error for the sender to raise. A source read to be
// loaded takes the change recorded of its unit on that side away, in the
// same main-thread step as the read: a change made after it is recorded
// again and outdates what is loaded now.
class TGetSourceCode : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  bool Loading = true;
  std::string Text;
  bool Found = false;
  std::string Error;

protected:
  void DoExecute() override;
};

class TGetSourceModuleKind : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  bool Found = false;
  uint8_t ModuleKind = 0;

protected:
  void DoExecute() override;
};

class TGetSourceCodeTimeStamp : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  double Time = 0;
  bool Found = false;

protected:
  void DoExecute() override;
};

class TGetItemModifiedDate : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  bool Found = false;
  double Time = 0;

protected:
  void DoExecute() override;
};

// The designed component data of an item (data part 1) or of a module file
// on the search path, and the document data lines of a web document.
class TGetComponentData : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::string Name;
  std::string Data;
  std::vector<std::string> Lines;
  bool Found = false;

protected:
  void DoExecute() override;
};

// A freshly loaded unit: its Errors panel entries of the side go stale, and
// an editor showing its item gets the unit and its parser.
class TUpdateCodeEditor : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  model::TUnit *Unit = nullptr;
  frontend::TAbstractParser *Parser = nullptr;

protected:
  void DoExecute() override;
};

class TUpdateEditors : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::vector<model::TUnit *> Units;

protected:
  void DoExecute() override;
};

// Removes (or, deferred, marks stale) the Errors panel entries of those
// kinds that belong to one of the units, or without units that are of one
// of the classes.
class TClearErrorOutputWindow : public TMainThreadProgrammeAction {
public:
  using TMainThreadProgrammeAction::TMainThreadProgrammeAction;
  std::vector<model::TDiagnosticKind> Classes;
  uint8_t Kinds = BothKinds;
  bool Deferred = false;
  std::vector<std::string> Units;

protected:
  void DoExecute() override;
};

// What the main-thread actions ask of a per-document inline code
// generator. The generators themselves come with code generation; until
// then nothing implements it and no unit gets inline code.
class TInlineCodeGenerator {
public:
  virtual ~TInlineCodeGenerator() = default;
  // The unit the generator writes for (empty without one) and its side.
  virtual std::string UnitName() const = 0;
  virtual bool IsServerSide() const = 0;
  virtual void SetProjectItem(project::TBRProjectItem &item) = 0;
  virtual void WriteInterfaceCode() {}
  virtual void WriteImplementationCode() {}
  virtual void WriteInitializationCode() {}
  virtual void WriteFinalizationCode() {}
  virtual void WriteInterfaceUses() {}
  virtual void WriteImplementationUses() {}
  virtual void WriteTypedList(const std::string &listType) { (void)listType; }
};

class TMainThreadInlineCodeGeneratorAction : public TCompilerForegroundAction {
public:
  explicit TMainThreadInlineCodeGeneratorAction(TInlineCodeGenerator *generator) : Generator(generator) {}
  TInlineCodeGenerator *Generator;
};

// Finds the item of the generator's unit on the generator's side and hands
// it to the generator.
class TGeneratorGetProjectItemData : public TCompilerForegroundAction {
public:
  explicit TGeneratorGetProjectItemData(TInlineCodeGenerator *generator) : Generator(generator) {}
  TInlineCodeGenerator *Generator;
  bool Found = false;

protected:
  void DoExecute() override;
};

// Runs one of the generator's writers: 0 interface code, 1 implementation
// code, 2 initialization, 3 finalization, 4 interface uses, 5
// implementation uses, 6 the typed list of ListType.
class TGetProjectDataForInlineCodeGenerator : public TMainThreadInlineCodeGeneratorAction {
public:
  using TMainThreadInlineCodeGeneratorAction::TMainThreadInlineCodeGeneratorAction;
  uint8_t Step = 0;
  std::string ListType;

protected:
  void DoExecute() override;
};

} // namespace bravel::compiler::build
