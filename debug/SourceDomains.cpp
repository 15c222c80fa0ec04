// Debug source domains, source managers and the routing of execution points.
#include "debug/SourceDomains.h"

#include "debug/DebugServices.h"
#include "debug/Messages.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::debug {
namespace {

// Keeps a document list and one execution point per domain, and routes stops and positions to the
// views that show them. TDebugSources picks the manager by kind, the manager picks the domain, the
// domain finds the document, and SourceViews() does the showing. A stop enters at
// SetExecutionLine, which maps the generated position through the manager's cross-reference table
// and marks both places. The current and main documents are plain pointers into the owned lists,
// so they are reset before their documents go. The project file name must be set before documents
// are loaded or refreshed, because the main document is picked then.
TSourceViews GDefaultViews;

std::string FileNamePart(const std::string &path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot of the whole string, so a path must go through FileNamePart first or a dot
// in a folder name could be taken. The extension brings its own dot.
std::string WithExtension(const std::string &fileName, const std::string &extension) {
  const size_t dot = fileName.rfind('.');
  return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + extension;
}

bool EndsWithText(const std::string &text, std::string_view ending) {
  // The length test comes first because the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= ending.size() && rtl::SameText(std::string_view(text).substr(text.size() - ending.size()), ending);
}

} // namespace

// Looks the service up on each call, so a registration made later takes effect at once.
TSourceViews &SourceViews() {
  TSourceViews *views = foundation::FindService<TSourceViews>();
  return views ? *views : GDefaultViews;
}

// ---- TDbgSourceDocument -----------------------------------------------------

uint8_t TDbgSourceDocument::Kind() const { return FDomain.GetKind(); }

std::string TDbgSourceDocument::DisplayName() const {
  std::string name = FileNamePart(FName);
  // One underscore is removed at most, and just for the generated kinds: "_shop.pas" shows as
  // "shop.pas".
  if ((Kind() == dkQKPascal || Kind() == dkScript) && !name.empty() && name[0] == '_')
    name.erase(0, 1);
  return name;
}

// ---- TDbgSourceDomain -------------------------------------------------------

TDbgSourceDomain::~TDbgSourceDomain() = default;

void TDbgSourceDomain::ClearDocuments() {
  // Forgets the execution point without asking the views to take its mark off; ClearExecutionLine
  // does that.
  FCurrentDocument = nullptr;
  FCurrentLine = -1;
  FDocuments.clear();
}

// Tries the full name, then its file-name part, then, for a bare name, the file parts of the
// documents. "C:\p\a.js" finds a document "a.js", and "a.js" finds "C:\p\a.js", but "C:\p\a.js"
// does not find "D:\q\a.js".
TDbgSourceDocument *TDbgSourceDomain::FindDocument(const std::string &name) {
  for (const auto &document : FDocuments)
    if (rtl::SameText(document->Name(), name))
      return document.get();
  const std::string part = FileNamePart(name);
  for (const auto &document : FDocuments)
    if (rtl::SameText(document->Name(), part))
      return document.get();
  // A bare file name (the browser names a paused script so) is the
  // document of that file, whichever folder holds it.
  if (part == name)
    for (const auto &document : FDocuments)
      if (rtl::SameText(FileNamePart(document->Name()), name))
        return document.get();
  return nullptr;
}

// Does not look for duplicates or keep the order; callers see to both. The reference survives
// later additions and sorting, since the list holds pointers.
TDbgSourceDocument &TDbgSourceDomain::AddDocument(const std::string &name) {
  FDocuments.push_back(std::make_unique<TDbgSourceDocument>(name, *this));
  return *FDocuments.back();
}

void TDbgSourceDomain::RemoveDocument(TDbgSourceDocument &document) {
  // The execution point must not outlive its document. The reference passed in is dangling after
  // the erase.
  if (FCurrentDocument == &document) {
    FCurrentDocument = nullptr;
    FCurrentLine = -1;
  }
  std::erase_if(FDocuments, [&](const auto &item) { return item.get() == &document; });
}

void TDbgSourceDomain::SortDocuments() {
  std::stable_sort(FDocuments.begin(), FDocuments.end(), [](const auto &a, const auto &b) {
    // A file name beginning with "_" goes after all others, although the
    // generated domains show it without the "_".
    const bool lateA = FileNamePart(a->Name()).starts_with('_');
    const bool lateB = FileNamePart(b->Name()).starts_with('_');
    // When just one name has the underscore, a goes first exactly if b is the late one. "_b.pas",
    // "c.pas", "A.pas" become "A.pas", "c.pas", "_b.pas".
    if (lateA != lateB)
      return lateB;
    return rtl::CompareText(a->DisplayName(), b->DisplayName()) < 0;
  });
}

void TDbgSourceDomain::SetExecutionPoint(TDbgSourceDocument &document, int32_t line) {
  FCurrentDocument = &document;
  FCurrentLine = line;
}

// The views need the document and line to find the mark, so both are reset after the call.
void TDbgSourceDomain::ClearExecutionLine() {
  if (FCurrentDocument)
    SourceViews().ClearExecutionMark(*FCurrentDocument, FCurrentLine);
  FCurrentLine = -1;
  FCurrentDocument = nullptr;
}

void TDbgSourceDomain::SaveDocumentList(foundation::TBRMemIniStream &settings, const std::string &section) const {
  // Without this, entries of a longer list saved before would stay behind the new ones.
  settings.EraseSection(section);
  settings.WriteInteger(section, "Count", DocumentCount());
  for (int i = 0; i < DocumentCount(); ++i)
    settings.WriteString(section, "L" + std::to_string(i), Document(i).Name());
}

void TDbgSourceDomain::LoadDocumentList(foundation::TBRMemIniStream &settings, const std::string &section) {
  // This is a virtual call: in the generated domains it also tells the listener, which therefore
  // hears of an empty list before the loaded one.
  ClearDocuments();
  rtl::TStringList values;
  settings.ReadSectionValues(section, values);
  // A missing or unreadable count becomes 0 and leaves the list empty. With three names the
  // section holds four values, so the second limit below does not cut off a well-formed list.
  const int32_t count = rtl::StrToIntDef(values.Values("Count"), 0);
  // Only the keys present are read: a damaged count costs nothing.
  for (int32_t i = 0; i < count && i < values.Count(); ++i) {
    const std::string name = values.Values("L" + std::to_string(i));
    if (!name.empty())
      AddDocument(name);
  }
}

void DocumentListChanged(uint8_t kind) {
  if (TDocumentListListener *listener = foundation::FindService<TDocumentListListener>())
    listener->DocumentListChanged(kind);
}

// ---- TQKDbgDomain -----------------------------------------------------------

bool TQKDbgDomain::IsMainDocument(const TDbgSourceDocument &document) const {
  // Both names are compared as file names with ".pas": "C:\out\Shop.pas" is the main document of
  // "D:\src\shop.xyz". The underscore counts here, so "_shop.pas" is not. Without a project name
  // there is no main document.
  return !ProjectFileName().empty() && rtl::SameText(WithExtension(FileNamePart(document.Name()), ".pas"),
                                                     WithExtension(FileNamePart(ProjectFileName()), ".pas"));
}

void TQKDbgDomain::ClearDocuments() {
  FMainDocument = nullptr;
  TDbgSourceDomain::ClearDocuments();
  DocumentListChanged(dkQKPascal);
}

void TQKDbgDomain::SaveDocuments(foundation::TBRMemIniStream &settings) const {
  SaveDocumentList(settings, "QK DbgSource");
}

void TQKDbgDomain::LoadDocuments(foundation::TBRMemIniStream &settings) {
  LoadDocumentList(settings, "QK DbgSource");
  // LoadDocumentList has reset FMainDocument through ClearDocuments, so the search starts fresh
  // and stops at the first match.
  for (int i = 0; i < DocumentCount() && !FMainDocument; ++i)
    if (IsMainDocument(Document(i)))
      FMainDocument = &Document(i);
  DocumentListChanged(dkQKPascal);
}

// The first file of each display name wins: after "shop.pas", a "_Shop.pas" is added, found to
// show the same name ignoring case, and removed again.
void TQKDbgDomain::RefreshFromUnitFiles(const std::vector<std::string> &unitFileNames) {
  ClearDocuments();
  for (const std::string &fileName : unitFileNames) {
    TDbgSourceDocument &added = AddDocument(fileName);
    bool duplicate = false;
    // The bound i + 1 leaves out the document just added, which would otherwise match itself.
    for (int i = 0; i + 1 < DocumentCount() && !duplicate; ++i)
      duplicate = rtl::SameText(Document(i).DisplayName(), added.DisplayName());
    if (duplicate) {
      RemoveDocument(added);
      continue;
    }
    // Picked after the duplicate test, so the pointer never refers to a document that is then
    // removed. The sort below moves the owning pointers and not the documents, so it stays valid.
    if (!FMainDocument && IsMainDocument(added))
      FMainDocument = &added;
  }
  SortDocuments();
  DocumentListChanged(dkQKPascal);
}

// ---- TScriptDbgDomain -------------------------------------------------------

void TScriptDbgDomain::SaveDocuments(foundation::TBRMemIniStream &settings) const {
  SaveDocumentList(settings, "Scripts DbgSource");
}

void TScriptDbgDomain::LoadDocuments(foundation::TBRMemIniStream &settings) {
  LoadDocumentList(settings, "Scripts DbgSource");
  DocumentListChanged(dkScript);
}

void TScriptDbgDomain::ClearDocuments() {
  TDbgSourceDomain::ClearDocuments();
  DocumentListChanged(dkScript);
}

// Replaces the whole list and forgets the execution point; names with other endings are passed
// over.
void TScriptDbgDomain::RefreshFromResources(const std::vector<std::string> &resourceNames) {
  ClearDocuments();
  for (const std::string &name : resourceNames)
    if (EndsWithText(name, ".bwf") || EndsWithText(name, ".bwp") || EndsWithText(name, ".js"))
      AddDocument(name);
  SortDocuments();
  DocumentListChanged(dkScript);
}

// ---- TBravelDbgDomain -------------------------------------------------------

TDbgSourceDocument *TBravelDbgDomain::FindDocument(const std::string &name) {
  // Documents already listed win, so a known source is added once and later requests for that name
  // find it.
  if (TDbgSourceDocument *found = TDbgSourceDomain::FindDocument(name))
    return found;
  if (name.empty() || !SourceViews().IsKnownSource(GetKind(), name))
    return nullptr;
  // A lookup can thus lengthen the list, and callers such as HasDocument share this effect.
  return &AddDocument(name);
}

// ---- TDebugSourceManager ----------------------------------------------------

TDbgSourceDomain *TDebugSourceManager::GetDomain(uint8_t kind) const {
  for (const auto &domain : FDomains)
    if (domain->GetKind() == kind)
      return domain.get();
  return nullptr;
}

// Each domain keeps its own copy. The main document already picked is not chosen anew.
void TDebugSourceManager::SetProjectFileName(const std::string &fileName) {
  for (const auto &domain : FDomains)
    domain->SetProjectFileName(fileName);
}

void TDebugSourceManager::ClearDocuments() {
  for (const auto &domain : FDomains)
    domain->ClearDocuments();
}

// The project-source domains inherit empty save and load methods, so just the generated domains'
// lists reach the settings.
void TDebugSourceManager::SaveDocuments(foundation::TBRMemIniStream &settings) const {
  for (const auto &domain : FDomains)
    domain->SaveDocuments(settings);
}

void TDebugSourceManager::LoadDocuments(foundation::TBRMemIniStream &settings) {
  for (const auto &domain : FDomains)
    domain->LoadDocuments(settings);
}

bool TDebugSourceManager::ShowLine(const TDebugTextCoord &coord, int mode, bool keepSelection, bool activate) {
  TDbgSourceDomain *domain = GetDomain(coord.Kind);
  if (!domain)
    return false;
  // The old point goes before the new document is looked up, so if that fails the domain is left
  // with no execution point.
  if (mode == slExecutionPoint)
    domain->ClearExecutionLine();
  TDbgSourceDocument *document = domain->FindDocument(coord.FileName);
  if (!document || !SourceViews().ShowDocumentLine(*document, coord.Line, mode, keepSelection, activate))
    return false;
  switch (mode) {
  case slExecutionPoint:
    // Recorded after the views have shown the line, so a document without a text source never
    // becomes the current one. The false returned next does not mean failure.
    domain->SetExecutionPoint(*document, coord.Line);
    return false;
  case slHighlight:
    return true;
  default:
    return coord.Line != 0;
  }
}

bool TDebugSourceManager::IsExecutionPointAt(const TDebugTextCoord &coord) const {
  const TDbgSourceDomain *domain = GetDomain(coord.Kind);
  // Names are compared in full here, without the file-name fallbacks of FindDocument.
  return domain && domain->CurrentDocument() && rtl::SameText(domain->CurrentDocument()->Name(), coord.FileName) &&
         domain->CurrentLine() == coord.Line;
}

bool TDebugSourceManager::ShowExecutionPoints(uint8_t activeKind) {
  bool shown = false;
  // Walks all the kinds, and those of the other manager give no domain and are skipped. The
  // numeric order of the kinds decides which view is visited last.
  for (uint8_t kind = dkQKPascal; kind <= dkNone; ++kind) {
    const TDbgSourceDomain *domain = GetDomain(kind);
    if (!domain || !domain->CurrentDocument() || domain->CurrentLine() == -1)
      continue;
    // Going to the line does not change the stored execution point, so the call can be repeated.
    const TDebugTextCoord point{kind, domain->CurrentDocument()->Name(), domain->CurrentLine(), 0};
    ShowLine(point, slGoTo, false, kind == activeKind);
    // Tells that the active domain has a point, whatever ShowLine returned.
    shown = shown || kind == activeKind;
  }
  return shown;
}

bool TDebugSourceManager::HasDocument(const TDebugTextCoord &coord) const {
  TDbgSourceDomain *domain = GetDomain(coord.Kind);
  return domain && domain->FindDocument(coord.FileName);
}

// The kinds created here and in the server manager must agree with the switch in ManagerOf, or
// GetDomain finds nothing for them.
TBwrDebugsourceManager::TBwrDebugsourceManager() : TDebugSourceManager(xsBrowser) {
  FDomains.push_back(std::make_unique<TScriptDbgDomain>());
  FDomains.push_back(std::make_unique<TBravelBwrDbgDomain>());
}

TSvrDebugsourceManager::TSvrDebugsourceManager() : TDebugSourceManager(xsServer) {
  FDomains.push_back(std::make_unique<TQKDbgDomain>());
  FDomains.push_back(std::make_unique<TBravelSvrDbgDomain>());
}

// ---- TDebugSources ----------------------------------------------------------

TDebugSourceManager *TDebugSources::ManagerOf(uint8_t kind) {
  switch (kind) {
  case dkScript:
  case dkBravelBwr:
    return &FBrowser;
  case dkQKPascal:
  case dkBravelSvr:
    return &FServer;
  default:
    return nullptr;
  }
}

TDbgSourceDomain *TDebugSources::GetDomain(uint8_t kind) {
  TDebugSourceManager *manager = ManagerOf(kind);
  return manager ? manager->GetDomain(kind) : nullptr;
}

bool TDebugSources::ShowSourceLine(const TDebugTextCoord &coord, int mode, bool keepSelection, bool activate) {
  TDebugSourceManager *manager = ManagerOf(coord.Kind);
  return manager && manager->ShowLine(coord, mode, keepSelection, activate);
}

bool TDebugSources::IsExecutionPointAt(const TDebugTextCoord &coord) {
  TDebugSourceManager *manager = ManagerOf(coord.Kind);
  return manager && manager->IsExecutionPointAt(coord);
}

void TDebugSources::GetExecutionPoint(uint8_t &kind, int32_t &line, std::string &fileName) {
  kind = SourceViews().ActiveDomain();
  // The outputs are set before the lookup, so they hold "none" values when no domain is active.
  line = -1;
  fileName.clear();
  const TDbgSourceDomain *domain = GetDomain(kind);
  if (!domain)
    return;
  line = domain->CurrentLine();
  if (domain->CurrentDocument())
    fileName = domain->CurrentDocument()->Name();
}

bool TDebugSources::SetExecutionLine(const TDebugTextCoord &coord, uint8_t quiet) {
  if (coord.Kind != dkQKPascal && coord.Kind != dkScript)
    return false;
  // The two kinds let through above both have a manager, so the pointer is not null.
  TDebugSourceManager &manager = *ManagerOf(coord.Kind);
  // Read once before anything is shown, because showing a line may change the active view and the
  // decisions below depend on where the user was.
  const uint8_t active = SourceViews().ActiveDomain();
  const uint8_t sourceKind = coord.Kind == dkQKPascal ? dkBravelSvr : dkBravelBwr;
  int32_t line = 0;
  std::string fileName;
  // An exact match is tried first; the looser search runs when there is none.
  const bool found = manager.MapLine(coord.FileName, coord.Line, true, line, fileName) ||
                     manager.MapLine(coord.FileName, coord.Line, false, line, fileName);
  // With the server's generated view active, the source line is marked without focus. With another
  // view active, the source takes the focus.
  if (found)
    manager.ShowLine({sourceKind, fileName, line, 0}, slExecutionPoint, false, active != coord.Kind);
  // A mapped stop shows the generated code just when its view is already active; AutoSwitch
  // matters for unmapped stops alone.
  bool show = active == coord.Kind || (!found && SourceViews().AutoSwitch());
  if (!show && !found && quiet == 0) {
    SourceViews().BringToFront();
    show = DebugServices().AskYesNo(rtl::Format(msg::SwitchToIntermediateSource, DomainKindName(active)));
    if (!show)
      SourceViews().PostContinue();
  }
  // Reached after a No as well: the generated position is still marked, but without focus. The
  // result true means that the kind was handled, not that a line was shown.
  manager.ShowLine(coord, slExecutionPoint, false, show);
  return true;
}

} // namespace bravel::debug
