// The language data file of a project: every text a translation replaces,
// one line each, "Key = "Text"". The designed documents give their controls'
// texts; the units of the browser and then of the server programme give
// their localisable constants whose value is one string literal, under
// "#b#Unit.Constant" and "#s#Unit.Constant".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bravel::compiler::model {
class TProgramme;
}

namespace bravel::compiler::build {

class TCompilationRun;
struct TBuildTarget;

using TLanguageEntries = std::vector<std::pair<std::string, std::string>>;

// The documents' entries, "Key=Text" each as the documents list them: the
// key is what stands before the first "=".
void AddDocumentTexts(const std::vector<std::string> &lines, TLanguageEntries &entries);
// The programme's localisable constants of one literal each, unit by unit
// in the programme's order and the project unit last; side 'b' or 's'.
void AddLocalizableConstants(const model::TProgramme *programme, char side, TLanguageEntries &entries);
// The file's text: a double quote inside a value becomes "`" (the file
// has no escape for it).
std::string LanguageDataText(const TLanguageEntries &entries);

// With the target's language data file set: reports "Generating language
// data...", makes the languages folder and writes the file (only when its
// bytes change). Does nothing while neither programme holds a unit (a run
// that loaded nothing would write an empty list over a good one). A file
// that cannot be written is the run's error.
void WriteLanguageData(TCompilationRun &run, TBuildTarget &target);

} // namespace bravel::compiler::build
