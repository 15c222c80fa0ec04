// The server generation driver: which units are written, their uses
// clauses, the unit and main-program frames, and the files of the build
// folder, saved only when their contents change.
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

bool Contains(const std::vector<std::string> &names, const std::string &name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::string FillIn(const char *pattern, const std::string &value) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos)
    text.replace(at, 2, value);
  return text;
}

TPascalCodeGenerator::TPascalCodeGenerator(TProgramme *programme, const TPascalGenerationOptions &options)
    : TCodeGenerator(programme), FOptions(options) {
  if (programme)
    programme->SetObfuscate(0);
  SetIndentUnit("  ");
  if (!programme) {
    FMode = TMode::SourcePrinting;
    FLineBreaking = false;
  }
}

TPascalCodeGenerator::~TPascalCodeGenerator() = default;

void TPascalCodeGenerator::Fail(TCodeEntity *entity, const std::string &text) {
  if (entity)
    entity->Error(text, entity->GetSourcePosition(), &MakeDiagnostic<TGeneratorError>);
  TUnit *unit = entity ? entity->GetUnit() : nullptr;
  throw TGeneratorError(FillIn(messages::GenerationFailed, (unit ? unit->GetName() + ": " : std::string()) + text),
                        TCodeLocation());
}

std::string TPascalCodeGenerator::GetOutputName(TUnit *unit) const {
  if (!unit || FMode == TMode::SourcePrinting)
    return {};
  const bool project = unit->IsMainUnit();
  const bool borland = rtl::SameText(FOptions.Compiler, "BPC");
  const std::string name = rtl::LowerCase(unit->GetTargetName(false, false));
  return (std::filesystem::path(FOptions.OutputFolder) / (name + (project && borland ? ".dpr" : ".pas"))).string();
}

void TPascalCodeGenerator::CheckStop() const {
  if (FOptions.StopRequested && FOptions.StopRequested())
    throw TCompilationTerminatedError();
}

bool TPascalCodeGenerator::NeedsGeneration(TUnit *unit) const {
  if (unit->IsChanged())
    return true;
  std::error_code error;
  if (!unit->IsExternal() && !std::filesystem::exists(GetOutputName(unit), error))
    return true;
  return FOptions.IsOpenWithChanges && FOptions.IsOpenWithChanges(unit->GetName());
}

// Uses clauses

std::vector<std::string> TPascalCodeGenerator::UsesNames(TUnit *unit, int section,
                                                         const std::vector<std::string> &interfaceNames) {
  std::vector<std::string> names;
  auto add = [&](const std::string &name) {
    const std::string lower = rtl::LowerCase(name);
    if (lower.empty() || lower == "system" || Contains(names, lower))
      return;
    if (section == 1 && Contains(interfaceNames, lower))
      return;
    if (rtl::SameText(lower, rtl::LowerCase(unit->GetTargetName(false, false))))
      return;
    names.push_back(lower);
  };
  // Modules of the outside declarations the unit refers to: an outside
  // unit is named only when something of it is used.
  if (section != 1) {
    std::vector<std::string> modules;
    unit->ForEach([&](TCodeEntity *entity) {
      auto *reference = EntityAs<TReference>(entity);
      auto *declaration = reference ? EntityAs<TDeclaration>(reference->GetDeclaration()) : nullptr;
      // Variant values need fpc's variant manager (and Null).
      if (declaration && TTypeChecker::IsVariant(declaration) && !Contains(modules, "variants"))
        modules.push_back("variants");
      if (!declaration || !declaration->IsExternal() || declaration->Is<TUnit>())
        return;
      const std::string module = declaration->GetExternalName();
      if (!module.empty() && !Contains(modules, module))
        modules.push_back(module);
    });
    for (const std::string &module : modules)
      add(module);
  }
  if (section != 0) {
    // A method of a value type may be declared by a unit the caller does
    // not name: the routine's unit is used.
    std::vector<std::string> owners;
    unit->ForEach([&](TCodeEntity *entity) {
      auto *reference = EntityAs<TReference>(entity);
      auto *header = reference ? EntityAs<TFunctionHeader>(reference->GetDeclaration()) : nullptr;
      TUnit *declaring = header && ValueMethodOwner(header) ? header->GetUnit() : nullptr;
      if (declaring && declaring != unit && !declaring->IsMainUnit() && !declaring->IsExternal()) {
        const std::string name = rtl::LowerCase(declaring->GetTargetName(false, false));
        if (!Contains(owners, name))
          owners.push_back(name);
      }
    });
    for (const std::string &name : owners)
      add(name);
  }
  if (section != 0) {
    // Typed list units of the list values the unit uses, also part way
    // along a chain (a list's members are reached through its class), and
    // of the list types it creates objects of.
    std::vector<std::string> lists;
    auto note = [&](TCodeEntity *type) {
      auto *list = EntityAs<TDynaListTypeDeclaration>(BaseType(type));
      TTypeDeclaration *element = list ? BaseType(list->GetElementType()) : nullptr;
      if (element) {
        const std::string name = foundation::MakeSystemName("_" + element->GetTargetName(false, false) + "ListUnit", false, -1);
        if (!Contains(lists, name))
          lists.push_back(name);
      }
    };
    unit->ForEach([&](TCodeEntity *entity) {
      auto *reference = EntityAs<TReference>(entity);
      if (!reference)
        return;
      note(GetReferenceType(reference));
      for (TReference *part = reference; part && part->GetNext(); part = part->GetNext())
        if (part->IsResolved())
          note(part->IsTypeName() ? part->GetDeclaration() : part->GetPartType());
    });
    for (const std::string &name : lists)
      add(name);
  }
  // The units that declare the classes of the unit's fields.
  std::vector<const TUnit *> fieldUnits;
  unit->ForEach([&](TCodeEntity *entity) {
    auto *field = EntityAs<TField>(entity);
    TReference *type = field ? field->GetTypeReference() : nullptr;
    auto *declaration = type && type->IsResolved() ? type->GetDeclaration() : nullptr;
    if (const TUnit *declaring = declaration ? declaration->GetUnit() : nullptr;
        declaring && declaring != unit && std::find(fieldUnits.begin(), fieldUnits.end(), declaring) == fieldUnits.end())
      fieldUnits.push_back(declaring);
  });
  const TNamedEntityList *used = unit->GetUsedUnits();
  for (int32_t i = EntityListCount(used) - 1; i >= 0; --i) {
    auto *entry = EntityAs<TUsedUnitReference>(used->GetItem(i));
    TUnit *target = entry ? entry->GetUnit() : nullptr;
    // Of the entries the inline code added, only a placed widget's unit and
    // a unit declaring the class of one of the document's fields (a placed
    // packaged control's) are named: the document's field needs it.
    if (!target || target->IsExternal() ||
        (entry->IsImplicit() && target->GetItemKind() != uint8_t(TUnitItemKind::Widget) &&
         std::find(fieldUnits.begin(), fieldUnits.end(), target) == fieldUnits.end()))
      continue;
    if ((section == 0 && !entry->IsPublic()) || (section == 1 && entry->IsPublic()))
      continue;
    add(target->GetTargetName(false, false));
  }
  // The framework units that generated serialisation code calls.
  if (section != 1 && !unit->IsMainUnit() && UnitSerialises(unit))
    for (const char *name : {"fpjson", "rtserial", "rtwebmethod"})
      add(name);
  if (section == 1 && FWebMethodMarks.count(unit))
    add("rtserver");
  // The catalog's document unit, written into the build folder before the
  // code, registers the generated form and report classes.
  if (section == 2 && !FOptions.OutputFolder.empty()) {
    std::error_code missing;
    if (std::filesystem::is_regular_file(FOptions.OutputFolder + "/systemcatalogdocument.pas", missing))
      add("SystemCatalogDocument");
    // The connectors' unit, written only when the application has
    // connectors its run time opens, adds them to the catalog.
    if (std::filesystem::is_regular_file(FOptions.OutputFolder + "/systemcatalogconnectors.pas", missing))
      add("SystemCatalogConnectors");
  }
  if (section == 2 && rtl::SameText(FOptions.TargetPlatform, "Linux")) {
    // The framework's units run threads of their own: the thread driver
    // comes first in every program, and an Apache module, whose memory the
    // web server's C code shares, puts the C heap before it.
    std::erase(names, std::string("cthreads"));
    std::erase(names, std::string("cmem"));
    names.push_back("cthreads");
    if (FOptions.VappType == runtime::TVappType::wvApachePlugIn)
      names.push_back("cmem");
  }
  return names;
}

void TPascalCodeGenerator::WriteUsesClause(const std::vector<std::string> &names) {
  if (names.empty())
    return;
  NewLine();
  Write("Uses");
  NewLine();
  for (size_t i = names.size(); i-- > 0;) {
    Write(IndentUnit() + foundation::MakeSystemName(names[i], false, -1) + (i == 0 ? ";" : ","));
    NewLine();
  }
  NewLine();
}

void TPascalCodeGenerator::WriteExports(const std::string &indent, TBlock *block) {
  struct TEntry {
    int32_t Sequence;
    std::string Name;
  };
  std::vector<TEntry> entries;
  const TNamedEntityList *exports = block ? block->GetExports() : nullptr;
  for (int32_t i = 0; i < EntityListCount(exports); ++i)
    if (auto *entry = EntityAs<TExportsClauseEntry>(exports->GetItem(i)))
      if (TReference *routine = entry->GetRoutine())
        entries.push_back({entry->GetSequenceNumber(), ReferenceText(routine)});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry &a, const TEntry &b) { return a.Sequence < b.Sequence; });
  const TNamedEntityList *routines = block ? block->GetFunctions() : nullptr;
  for (int32_t i = 0; i < EntityListCount(routines); ++i)
    if (auto *header = EntityAs<TFunctionHeader>(routines->GetItem(i))) {
      std::string value;
      if (header->GetAttribute("Export", value) && rtl::SameText(value, "True"))
        entries.push_back({0, PascalIdentifier(header->GetTargetName(false, false))});
    }
  if (entries.empty())
    return;
  Write(indent + "Exports");
  NewLine();
  for (size_t i = 0; i < entries.size(); ++i) {
    Write(Indent(indent, 1) + entries[i].Name + (i + 1 < entries.size() ? "," : ";"));
    NewLine();
  }
  NewLine();
}

void TPascalCodeGenerator::WriteHeaderDirectives(TUnit *unit) {
  if (!rtl::SameText(FOptions.Compiler, "FPC"))
    return;
  for (const std::string &directive : unit->GetCompilerDirectives()) {
    Write(directive);
    NewLine();
  }
  // A variable under a public name ("public name" after its type) is
  // accepted in fpc's Delphi mode only with the cvar switch, which must
  // stand before the unit's heading.
  const TNamedEntityList *variables = unit->GetBlock() ? unit->GetBlock()->GetVariables() : nullptr;
  for (int32_t i = 0; i < EntityListCount(variables); ++i)
    if (auto *variable = EntityAs<TVariable>(variables->GetItem(i)); variable && variable->HasAttribute("publicname")) {
      Write("{$modeswitch cvar}");
      NewLine();
      break;
    }
}

// Files

bool TPascalCodeGenerator::Save(const std::string &fileName, bool always) {
  FResult.Files.push_back(fileName);
  if (!always) {
    std::error_code error;
    if (std::filesystem::exists(fileName, error)) {
      try {
        if (rtl::ReadFileBytes(fileName) == Output())
          return false;
      } catch (const rtl::Exception &) {
        // Unreadable: written anew below.
      }
    }
  }
  try {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), error);
    // Generated units are made again from their sources: no wait for the disk.
    rtl::TSaveOptions options;
    options.Flush = false;
    rtl::WriteFileBytes(fileName, Output(), options);
  } catch (const rtl::Exception &failure) {
    throw TGeneratorError(failure.Message(), TCodeLocation());
  }
  FResult.Written.push_back(fileName);
  return true;
}

// The map is written whenever its unit is generated, also when the unit's
// text stayed the same: the source's lines may have moved.
void TPascalCodeGenerator::WriteLineMap(const std::string &unitFileName) {
  const std::string mapName = std::filesystem::path(unitFileName).replace_extension(".lines").string();
  const std::string text = PasLineMapText(FStatementLines);
  try {
    std::error_code error;
    if (std::filesystem::exists(mapName, error) && rtl::ReadFileBytes(mapName) == text)
      return;
  } catch (const rtl::Exception &) {
    // Unreadable: written anew below.
  }
  try {
    rtl::TSaveOptions options;
    options.Flush = false;
    rtl::WriteFileBytes(mapName, text, options);
  } catch (const rtl::Exception &failure) {
    throw TGeneratorError(failure.Message(), TCodeLocation());
  }
}

std::string PasLineMapText(const std::vector<TPasStatementLines> &lines) {
  std::string text;
  for (const TPasStatementLines &line : lines)
    text += std::to_string(line.GeneratedLine) + '\t' + std::to_string(line.GeneratedEndLine) + '\t' +
            std::to_string(line.SourceLine) + '\t' + std::to_string(line.SourceColumn) + '\n';
  return text;
}

std::vector<TPasStatementLines> ReadPasLineMap(std::string_view text) {
  std::vector<TPasStatementLines> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    int32_t values[4] = {};
    size_t at = 0;
    int count = 0;
    for (; count < 4 && at <= line.size(); ++count) {
      size_t tab = line.find('\t', at);
      if (tab == std::string_view::npos)
        tab = line.size();
      const std::string_view field = line.substr(at, tab - at);
      if (field.empty() || field.size() > 9 || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        break;
      values[count] = int32_t(std::stol(std::string(field)));
      at = tab + 1;
    }
    if (count == 4 && at > line.size())
      lines.push_back({values[0], values[1], values[2], values[3]});
  }
  return lines;
}

const TPasStatementLines *StatementAtGeneratedLine(const std::vector<TPasStatementLines> &lines, int32_t line) {
  // Statements are noted in the order they start, an inner one after the
  // one that holds it: the last that holds the line is the innermost.
  const TPasStatementLines *found = nullptr;
  for (const TPasStatementLines &entry : lines)
    if (entry.GeneratedLine <= line && line < entry.GeneratedEndLine)
      found = &entry;
  return found;
}

// Units

void TPascalCodeGenerator::WriteUnit(TUnit *unit) {
  Reset();
  FOutputName = GetOutputName(unit);
  unit->SetOutputName(FOutputName);
  WriteHeaderDirectives(unit);
  Write("Unit " + unit->GetTargetName(false, false) + ";");
  NewLine();
  NewLine();
  Write("Interface");
  NewLine();
  const std::vector<std::string> interfaceNames = UsesNames(unit, 0, {});
  WriteUsesClause(interfaceNames);
  TBlock *block = unit->GetBlock();
  WriteBlock("", block, 0);
  NewLine();
  Write("Implementation");
  NewLine();
  WriteUsesClause(UsesNames(unit, 1, interfaceNames));
  NewLine();
  WriteBlock("", block, 1);
  WriteSerialisation(unit);
  WriteWebMethodEntries(unit);
  NewLine();
  WriteExports("", block);
  Write("Initialization");
  NewLine();
  WriteStatements("", unit->GetInitialization());
  WriteWebMethodRegistration(unit);
  if (TCompoundStatement *finalization = unit->GetFinalization();
      finalization && EntityListCount(finalization->GetStatements()) > 0) {
    Write("Finalization");
    NewLine();
    WriteStatements("", finalization);
  }
  WriteText("End.", false);
}

void TPascalCodeGenerator::WriteMainProgram(TUnit *unit) {
  Reset();
  FOutputName = GetOutputName(unit);
  unit->SetOutputName(FOutputName);
  WriteHeaderDirectives(unit);
  const auto *programme = Programme();
  Write((programme && !programme->IsProgram() ? "Library " : "Program ") + unit->GetTargetName(false, false) + ";");
  NewLine();
  WriteUsesClause(UsesNames(unit, 2, {}));
  NewLine();
  if (rtl::SameText(FOptions.TargetPlatform, "WIN32")) {
    Write("{$R *.RES}");
    NewLine();
    NewLine();
  }
  WriteBlock("", unit->GetBlock(), 2);
  NewLine();
  WriteExports("", unit->GetBlock());
  Write("Begin");
  NewLine();
  WriteStatements(IndentUnit(), unit->GetBlock() ? unit->GetBlock()->GetBody() : nullptr);
  WriteText("End.", false);
}

TPascalGenerationResult TPascalCodeGenerator::Run() {
  TProgramme *programme = Programme();
  TNamingSwitchesScope naming({true, false});
  programme->SetSystemNames(1);
  std::vector<TUnit *> units;
  const TNamedEntityList *list = programme->GetUnits();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    if (auto *unit = EntityAs<TUnit>(list->GetItem(i)); unit && !unit->IsMainUnit() && !unit->IsExternal())
      units.push_back(unit);
  std::vector<TUnit *> pending;
  for (TUnit *unit : units)
    if (NeedsGeneration(unit))
      pending.push_back(unit);
  {
    MarkSerialisableTypes();
    KeepMarks();
    FMode = TMode::ListUnits;
    // The main program is written on every run: its lists are looked at
    // on every run too.
    std::vector<TUnit *> listed = pending;
    listed.push_back(programme->GetProjectUnit());
    for (TUnit *unit : listed) {
      CheckStop();
      std::vector<TDynaListTypeDeclaration *> lists;
      unit->ForEach([&](TCodeEntity *entity) {
        if (auto *type = EntityAs<TDynaListTypeDeclaration>(entity))
          lists.push_back(type);
      });
      for (TDynaListTypeDeclaration *type : lists)
        WriteListUnit(type);
    }
    FMode = TMode::UnitCode;
    for (TUnit *unit : pending) {
      CheckStop();
      FStatementLines.clear();
      WriteUnit(unit);
      Save(FOutputName, false);
      WriteLineMap(FOutputName);
    }
  }
  // Units that need nothing keep their files, which the build still uses.
  for (TUnit *unit : units)
    if (std::find(pending.begin(), pending.end(), unit) == pending.end())
      FResult.Files.push_back(GetOutputName(unit));
  FMode = TMode::UnitCode;
  WriteMainProgram(programme->GetProjectUnit());
  Save(FOutputName, true);
  FResult.MainProgram = FOutputName;
  return FResult;
}

TPascalGenerationResult GeneratePascal(TProgramme *programme, const TPascalGenerationOptions &options) {
  programme->ConfigureOptions(false, false, false, false);
  TPascalCodeGenerator generator(programme, options);
  return generator.Run();
}

} // namespace bravel::compiler::codegen
