/*
 * Collects the translatable texts of a build target as key and text pairs and stores them in one
 * file. WriteLanguageData drives the rest: document texts go in first, then the browser constants,
 * then the server constants, all appended to one entries vector whose order becomes the order of
 * the file. Duplicate keys are kept, so a repeated key gives repeated lines. The finished text is
 * compared with the stored bytes before it is written.
 */
#include "compiler/build/LanguageDataStep.h"

#include <filesystem>

#include "compiler/build/BuildTasks.h"
#include "compiler/build/CompilationRun.h"
#include "compiler/build/Messages.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace bravel::compiler::build {

namespace fs = std::filesystem;
using model::EntityAs;
using model::EntityListCount;

void AddDocumentTexts(const std::vector<std::string> &lines, TLanguageEntries &entries) {
  for (const std::string &line : lines) {
    const size_t equals = line.find('=');
    // A line without "=" or with an empty key is dropped. Only the first "=" splits: "A=b=c" gives
    // the key "A" and the text "b=c".
    if (equals == std::string::npos || equals == 0)
      continue;
    entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
}

namespace {

void AddUnitConstants(const model::TUnit *unit, const std::string &prefix, TLanguageEntries &entries) {
  const model::TNamedEntityList *constants = unit && unit->GetBlock() ? unit->GetBlock()->GetConstants() : nullptr;
  for (int32_t i = 0; i < EntityListCount(constants); ++i) {
    const auto *constant = EntityAs<model::TLocalizableConstant>(constants->GetItem(i));
    const model::TConstantExpression *value = constant ? constant->GetValue() : nullptr;
    const model::TExpression *expression = value ? value->GetExpression() : nullptr;
    const model::TReference *literal = expression ? expression->GetSingleReference() : nullptr;
    // A text put together from several parts has no one literal to
    // translate.
    if (!literal || literal->GetTokenKind() != model::TReference::TokenString || literal->GetNextRaw() != 0 ||
        literal->HasPrevious())
      continue;
    entries.emplace_back(prefix + unit->GetName() + "." + constant->GetName(), literal->GetName());
  }
}

} // namespace

void AddLocalizableConstants(const model::TProgramme *programme, char side, TLanguageEntries &entries) {
  if (!programme)
    return;
  const std::string prefix = std::string("#") + side + "#";
  const model::TNamedEntityList *units = programme->GetUnits();
  const model::TUnit *project = programme->GetProjectUnit();
  // The project unit is held back here and added after the loop, so it comes once and last even
  // when the list holds it.
  for (int32_t i = 0; i < EntityListCount(units); ++i)
    if (const auto *unit = EntityAs<model::TUnit>(units->GetItem(i)); unit && unit != project)
      AddUnitConstants(unit, prefix, entries);
  AddUnitConstants(project, prefix, entries);
}

std::string LanguageDataText(const TLanguageEntries &entries) {
  std::string text;
  for (const auto &[key, value] : entries) {
    std::string shown = value;
    for (char &c : shown)
      if (c == '"')
        c = '`';
    text += key + " = \"" + shown + "\"\r\n";
  }
  return text;
}

void WriteLanguageData(TCompilationRun &run, TBuildTarget &target) {
  if (target.LanguageDataFile.empty() || !target.Map)
    return;
  const auto *browser = EntityAs<model::TProgramme>(target.Map->GetBrowserProgramme());
  const auto *server = EntityAs<model::TProgramme>(target.Map->GetServerProgramme());
  if (EntityListCount(browser ? browser->GetUnits() : nullptr) == 0 &&
      EntityListCount(server ? server->GetUnits() : nullptr) == 0)
    return;
  run.ReportStatus(messages::GeneratingLanguageData, std::string());
  TLanguageEntries entries;
  AddDocumentTexts(target.DocumentTexts, entries);
  AddLocalizableConstants(browser, 'b', entries);
  AddLocalizableConstants(server, 's', entries);
  const std::string text = LanguageDataText(entries);
  std::error_code error;
  // The error code is not looked at: if the folder could not be made, the write below is what
  // fails.
  fs::create_directories(fs::path(target.LanguageDataFile).parent_path(), error);
  std::string stored;
  try {
    stored = rtl::ReadFileBytes(target.LanguageDataFile);
  } catch (const rtl::Exception &) {
    // Written below.
  }
  // The existence test matters for an empty text: a missing file leaves stored empty too, so the
  // comparison alone would not create the file.
  if (stored != text || !fs::exists(target.LanguageDataFile, error))
    rtl::WriteFileBytes(target.LanguageDataFile, text);
}

} // namespace bravel::compiler::build
