// complete FOLDER [--update]: loads and binds the units of FOLDER, runs the
// requests of FOLDER/requests.txt through the intellisense repository and
// prints each popup; with FOLDER/expected.txt present the output must equal
// it (exit 1 otherwise), --update writes it instead.
//
// complete --names FOLDER UNIT LINE:COLUMN: the names of the identifier list
// at that place with their images, one a line (the scope check's input).
//
// A request line: unit, line:column, kind, and for kinds 4 and 5 the item
// whose hint is wanted. The line counts from 1, the column is the number of
// characters left of the caret. Lines starting with "#" are comments.
#include "tools/complete/CompleteSession.h"

#include "compiler/loaders/LoaderDump.h"
#include "foundation/MainThread.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace bravel;
using namespace bravel::editor::intellisense;
namespace fs = std::filesystem;

namespace {

// These names become part of the output that is compared with expected.txt, so renaming one
// changes the expected files that contain it. A value outside the enumeration gives "?".
const char *KindName(TIntellisenseKind kind) {
  switch (kind) {
  case TIntellisenseKind::None:
    return "none";
  case TIntellisenseKind::MemberList:
    return "member-list";
  case TIntellisenseKind::IdentifierList:
    return "identifier-list";
  case TIntellisenseKind::ParameterHint:
    return "parameter-hint";
  case TIntellisenseKind::IdentifierItemHint:
    return "identifier-item-hint";
  case TIntellisenseKind::MemberItemHint:
    return "member-item-hint";
  case TIntellisenseKind::DeclarationHint:
    return "declaration-hint";
  case TIntellisenseKind::ParameterHintRefresh:
    return "parameter-hint-refresh";
  }
  return "?";
}

// A hint's lines (split at CR LF), indented.
void PrintHint(std::ostream &out, const std::string &hint, const char *prefix) {
  size_t start = 0;
  for (;;) {
    // Each round prints the text up to the next CR LF, and the part without one ends the loop. For
    // "a\r\nb" the find gives 1, "a" is printed, start moves to 3 and "b" is the last line. An
    // empty hint still prints one line holding the prefix.
    const size_t end = hint.find("\r\n", start);
    out << prefix << hint.substr(start, end == std::string::npos ? std::string::npos : end - start) << '\n';
    if (end == std::string::npos)
      break;
    start = end + 2;
  }
}

// Line stays as written in the request, counted from 1, because the output repeats it; the code
// that builds a text position subtracts 1. Column already counts from 0.
struct TRequestLine {
  std::string Unit;
  int32_t Line = 0;
  int32_t Column = 0;
  int Kind = 0;
  std::string HintItem;
};

bool ParseRequest(const std::string &text, TRequestLine &request) {
  std::istringstream in(text);
  std::string place;
  if (!(in >> request.Unit >> place >> request.Kind))
    return false;
  const size_t colon = place.find(':');
  if (colon == std::string::npos)
    return false;
  request.Line = std::atoi(place.substr(0, colon).c_str());
  request.Column = std::atoi(place.substr(colon + 1).c_str());
  in >> request.HintItem;
  // Callers cast Kind straight to the enumeration, so the range is checked here.
  return request.Kind >= 0 && request.Kind <= 7;
}

std::string Run(const std::string &folder) {
  std::ifstream requests(folder + "/requests.txt");
  std::vector<TRequestLine> lines;
  std::vector<std::string> units;
  for (std::string text; std::getline(requests, text);) {
    // getline leaves the CR of a CR LF file at the end of the text, where it would make an empty
    // line look filled.
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    if (text.empty() || text[0] == '#')
      continue;
    TRequestLine request;
    // A bad line is reported on stderr and skipped, so it shows up neither in the output nor in
    // the comparison.
    if (!ParseRequest(text, request)) {
      std::cerr << "complete: bad request line: " << text << '\n';
      continue;
    }
    // The session creates a unit for each name it gets, so a unit asked about in several requests
    // must be listed once.
    if (std::find(units.begin(), units.end(), request.Unit) == units.end())
      units.push_back(request.Unit);
    lines.push_back(request);
  }
  // The session is built after the whole request file is read, since only then are all the units
  // to load known.
  tools::complete::TCompleteSession session(folder, units);
  TIntellisenseRepository &repository = IntellisenseRepository();
  repository.SetServices(&session.Services());
  std::ostringstream out;
  out << "diagnostics:\n" << session.Diagnostics();
  for (const TRequestLine &request : lines) {
    const std::string file = session.FileOf(request.Unit);
    const int language = compiler::loaders::LanguageOfFile(file);
    const TTextPosition position{request.Column, request.Line - 1};
    TTextIntellisenseEditor editor(TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(file)),
                                   language, position);
    const auto kind = TIntellisenseKind(request.Kind);
    out << "\n== " << request.Unit << ' ' << request.Line << ':' << request.Column << ' ' << KindName(kind);
    if (!request.HintItem.empty())
      out << ' ' << request.HintItem;
    out << '\n';
    TIntellisensePopup popup;
    // The item is the address of a std::string, which is what the session's UnitName expects to
    // find. The vector of requests does not change during the loop, so the address stays valid.
    popup.Item = &request.Unit;
    popup.StartPos = position;
    bool shown = false;
    // An item's hint takes two requests with the same popup: the first fills the list, the second
    // asks for the hint of the entry chosen by HintIndex.
    if (kind == TIntellisenseKind::IdentifierItemHint || kind == TIntellisenseKind::MemberItemHint) {
      // The hint of one item of the list that the same place opens.
      const TIntellisenseKind list = kind == TIntellisenseKind::IdentifierItemHint ? TIntellisenseKind::IdentifierList
                                                                                   : TIntellisenseKind::MemberList;
      repository.Request(language, popup, true, list, &editor, "UTF-8");
      auto found = std::find_if(popup.Items.begin(), popup.Items.end(),
                                [&](const std::string &item) { return rtl::SameText(item, request.HintItem); });
      // An item that is not in the list gets -1. The second request is still made, and the result
      // is then "shown: no".
      popup.HintIndex = found == popup.Items.end() ? -1 : int32_t(found - popup.Items.begin());
      // The first request may have moved the start, so it is put back to the caret before the
      // second.
      popup.StartPos = position;
      repository.Request(language, popup, true, kind, &editor, "UTF-8");
      // The index is tested first, so -1 never reaches the vector of hints.
      shown = popup.HintIndex >= 0 && !popup.Hints[size_t(popup.HintIndex)].empty();
      out << "shown: " << (shown ? "yes" : "no") << '\n';
      if (shown)
        PrintHint(out, popup.Hints[size_t(popup.HintIndex)], "  hint: ");
      continue;
    }
    shown = repository.Request(language, popup, true, kind, &editor, "UTF-8");
    out << "shown: " << (shown ? "yes" : "no") << '\n';
    if (!shown)
      continue;
    out << "reason: " << int(popup.Reason) << '\n';
    if (!popup.Context.empty())
      out << "context: " << popup.Context << '\n';
    // The line goes back to counting from 1, to match the request lines.
    out << "start: " << popup.StartPos.Line + 1 << ':' << popup.StartPos.Column << '\n';
    for (size_t i = 0; i < popup.Items.size(); ++i) {
      // For the two lists, Images runs parallel to Items; the other kinds carry hint texts in
      // Items and may span several lines.
      if (kind == TIntellisenseKind::MemberList || kind == TIntellisenseKind::IdentifierList)
        out << "  " << popup.Images[i] << ' ' << popup.Items[i] << '\n';
      else
        PrintHint(out, popup.Items[i], "  hint: ");
    }
  }
  // The repository outlives this function but the session does not, so the services are detached
  // before the session is destroyed.
  repository.SetServices(nullptr);
  return out.str();
}

} // namespace

// The identifier list's names at one place.
int PrintNames(const std::string &folder, const std::string &unit, const std::string &place) {
  TRequestLine request;
  // The place is put into a request line with kind 2, the identifier list, so that the same parser
  // checks it.
  if (!ParseRequest(unit + " " + place + " 2", request)) {
    std::cerr << "complete: bad place: " << place << '\n';
    return 2;
  }
  tools::complete::TCompleteSession session(folder, {unit});
  IntellisenseRepository().SetServices(&session.Services());
  const std::string file = session.FileOf(unit);
  const TTextPosition position{request.Column, request.Line - 1};
  TTextIntellisenseEditor editor(TTextIntellisenseEditor::SplitLines(tools::complete::TCompleteSession::ReadFile(file)),
                                 compiler::loaders::LanguageOfFile(file), position);
  TIntellisensePopup popup;
  popup.Item = &request.Unit;
  popup.StartPos = position;
  IntellisenseRepository().Request(LanguagePascal, popup, true, TIntellisenseKind::IdentifierList, &editor, "UTF-8");
  for (size_t i = 0; i < popup.Items.size(); ++i)
    std::cout << popup.Items[i] << ' ' << popup.Images[i] << '\n';
  IntellisenseRepository().SetServices(nullptr);
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    std::cerr << "usage: complete FOLDER [--update] | complete --names FOLDER UNIT LINE:COLUMN\n";
    return 2;
  }
  foundation::RecordMainThread();
  compiler::loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  // The collector runs around all work on semantic maps; the paths below that return stop it once
  // their session has been destroyed.
  compiler::model::StartSemanticMapCollector();
  if (std::string(argv[1]) == "--names") {
    if (argc < 5)
      return 2;
    const int code = PrintNames(argv[2], argv[3], argv[4]);
    compiler::model::StopSemanticMapCollector();
    return code;
  }
  const std::string folder = argv[1];
  const bool update = argc > 2 && std::string(argv[2]) == "--update";
  std::string output;
  try {
    output = Run(folder);
  } catch (const std::exception &error) {
    std::cerr << "complete: " << error.what() << '\n';
    compiler::model::StopSemanticMapCollector();
    return 1;
  }
  compiler::model::StopSemanticMapCollector();
  const std::string expectedFile = folder + "/expected.txt";
  // An update returns before printing or comparing, so it succeeds whatever the old file held.
  if (update) {
    std::ofstream(expectedFile, std::ios::binary) << output;
    return 0;
  }
  // The output is printed before the comparison, so that a failing run shows what it produced.
  std::cout << output;
  std::error_code error;
  // A folder without expected.txt is a plain run and succeeds. With the error code, a failed check
  // counts as no file and does not throw.
  if (!fs::exists(expectedFile, error))
    return 0;
  if (tools::complete::TCompleteSession::ReadFile(expectedFile) != output) {
    std::cerr << "complete: the output differs from " << expectedFile << '\n';
    return 1;
  }
  return 0;
}
