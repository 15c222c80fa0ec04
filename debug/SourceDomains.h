// Debug source domains: the documents of each domain, the execution point
// each remembers, the two source managers that group them by side with
// their cross-reference tables, and the routing of an engine's stop to the
// project's source.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug/CrossRefTable.h"
#include "debug/DebugTypes.h"
#include "foundation/BRClasses.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::debug {

class TDbgSourceDomain;

// One document of a domain: a generated file (domains 0 and 1) or a unit or
// item of the project (2 and 3). Owned by its domain.
class TDbgSourceDocument : public foundation::TBRObject {
public:
  TDbgSourceDocument(std::string name, TDbgSourceDomain &domain) : FName(std::move(name)), FDomain(domain) {}
  const std::string &Name() const { return FName; }
  TDbgSourceDomain &Domain() const { return FDomain; }
  uint8_t Kind() const;
  // The file-name part of the name, without a leading "_" in the generated
  // domains.
  std::string DisplayName() const;

private:
  std::string FName;
  TDbgSourceDomain &FDomain;
};

// What the source domains ask of the editor and the windows above them.
// The program registers its own (foundation/ServiceRegistry.h); the default has no text
// sources, so nothing is shown.
// Main thread only.
class TSourceViews {
public:
  virtual ~TSourceViews() = default;
  // Shows the document at the 0-based line: mode 0 marks the execution
  // point, 1 highlights the line, 2 goes there (line 0 only opens the
  // document); activate brings the application and the view to the front.
  // False when the document has no text source.
  virtual bool ShowDocumentLine(TDbgSourceDocument &document, int32_t line, int mode, bool keepSelection,
                                bool activate) {
    (void)document, (void)line, (void)mode, (void)keepSelection, (void)activate;
    return false;
  }
  // Takes the execution mark off the line.
  virtual void ClearExecutionMark(TDbgSourceDocument &document, int32_t line) { (void)document, (void)line; }
  // True when the project (or the miscellaneous files) holds a source of
  // that name for the domain (2 or 3).
  virtual bool IsKnownSource(uint8_t kind, const std::string &name) { (void)kind, (void)name; return false; }
  // The domain of the view the user looks at (dkNone for none).
  virtual uint8_t ActiveDomain() { return dkNone; }
  // The debugger option that shows generated code when a stop does not map.
  virtual bool AutoSwitch() { return false; }
  // Lets the stopped program run on (the main window's continue message).
  virtual void PostContinue() {}
  virtual void BringToFront() {}
};

TSourceViews &SourceViews();
// nullptr puts the default back.

// Told when the documents of a generated domain (dkQKPascal, dkScript)
// were read, refreshed or cleared: the panels listing them register one
// (foundation/ServiceRegistry.h) and follow. Main thread.
class TDocumentListListener {
public:
  virtual ~TDocumentListListener() = default;
  virtual void DocumentListChanged(uint8_t kind) = 0;
};
// Tells the registered listener, if any.
void DocumentListChanged(uint8_t kind);

// The modes of ShowLine.
enum TShowLineMode : int { slExecutionPoint = 0, slHighlight = 1, slGoTo = 2 };

// The documents of one domain, in display order (names beginning with "_"
// after the others, then ignoring case), and its execution point.
// Main thread only; owned by its source manager.
class TDbgSourceDomain : public foundation::TBRObject {
public:
  ~TDbgSourceDomain() override;

  virtual uint8_t GetKind() const = 0;
  virtual bool IsServerSide() const { return false; }
  // The item editor's frame that shows this domain's source.
  virtual std::string GetFrameName() const { return {}; }
  virtual void SaveDocuments(foundation::TBRMemIniStream &settings) const { (void)settings; }
  virtual void LoadDocuments(foundation::TBRMemIniStream &settings) { (void)settings; }
  virtual void ClearDocuments();
  // The document of that name (ignoring case), else of the name's file-name
  // part; nullptr when none.
  virtual TDbgSourceDocument *FindDocument(const std::string &name);

  void SetProjectFileName(std::string fileName) { FProjectFileName = std::move(fileName); }
  const std::string &ProjectFileName() const { return FProjectFileName; }
  int DocumentCount() const { return int(FDocuments.size()); }
  TDbgSourceDocument &Document(int index) const { return *FDocuments[size_t(index)]; }
  TDbgSourceDocument &AddDocument(const std::string &name);
  void SortDocuments();

  TDbgSourceDocument *CurrentDocument() const { return FCurrentDocument; }
  int32_t CurrentLine() const { return FCurrentLine; }
  void SetExecutionPoint(TDbgSourceDocument &document, int32_t line);
  // Takes the mark off the current line, then forgets the execution point.
  void ClearExecutionLine();

protected:
  // The document list in the project settings: the section erased, then
  // "Count" and "L<i>".
  void SaveDocumentList(foundation::TBRMemIniStream &settings, const std::string &section) const;
  // Clears, then adds one document per name (an empty name is skipped).
  void LoadDocumentList(foundation::TBRMemIniStream &settings, const std::string &section);
  void RemoveDocument(TDbgSourceDocument &document);

private:
  std::vector<std::unique_ptr<TDbgSourceDocument>> FDocuments;
  TDbgSourceDocument *FCurrentDocument = nullptr;
  int32_t FCurrentLine = -1;
  std::string FProjectFileName;
};

// The generated Object Pascal of the server program.
class TQKDbgDomain : public TDbgSourceDomain {
public:
  uint8_t GetKind() const override { return dkQKPascal; }
  bool IsServerSide() const override { return true; }
  void SaveDocuments(foundation::TBRMemIniStream &settings) const override;
  void LoadDocuments(foundation::TBRMemIniStream &settings) override;
  void ClearDocuments() override;
  // The documents of the debug information's unit files: one per distinct
  // display name, sorted, with the main document picked.
  void RefreshFromUnitFiles(const std::vector<std::string> &unitFileNames);
  // The unit of the project file itself (its name with ".pas").
  TDbgSourceDocument *MainDocument() const { return FMainDocument; }

private:
  bool IsMainDocument(const TDbgSourceDocument &document) const;
  TDbgSourceDocument *FMainDocument = nullptr;
};

// The generated browser script.
class TScriptDbgDomain : public TDbgSourceDomain {
public:
  uint8_t GetKind() const override { return dkScript; }
  void SaveDocuments(foundation::TBRMemIniStream &settings) const override;
  void LoadDocuments(foundation::TBRMemIniStream &settings) override;
  void ClearDocuments() override;
  // One document per resource whose name ends ".bwf", ".bwp" or ".js"
  // (ignoring case), sorted.
  void RefreshFromResources(const std::vector<std::string> &resourceNames);
};

// The project's own source: documents are added when a known source is
// asked for.
class TBravelDbgDomain : public TDbgSourceDomain {
public:
  TDbgSourceDocument *FindDocument(const std::string &name) override;
  static std::string GetDefaultExtension() { return "bkd"; }
};

class TBravelBwrDbgDomain : public TBravelDbgDomain {
public:
  uint8_t GetKind() const override { return dkBravelBwr; }
  std::string GetFrameName() const override { return "BrowserCode"; }
};

class TBravelSvrDbgDomain : public TBravelDbgDomain {
public:
  uint8_t GetKind() const override { return dkBravelSvr; }
  std::string GetFrameName() const override { return "Code"; }
  bool IsServerSide() const override { return true; }
};

// The domains of one side with that side's cross-reference table.
// Main thread only; the debugger controller owns the two managers.
class TDebugSourceManager : public foundation::TBRObject {
public:
  TDbgSourceDomain *GetDomain(uint8_t kind) const;
  TCrossRefTable &CrossRef() { return FCrossRef; }
  const TCrossRefTable &CrossRef() const { return FCrossRef; }
  void SetProjectFileName(const std::string &fileName);
  void ClearDocuments();
  void SaveDocuments(foundation::TBRMemIniStream &settings) const;
  void LoadDocuments(foundation::TBRMemIniStream &settings);

  // Shows the coordinate's document at its line (TShowLineMode); mode 0
  // moves the domain's execution point there. False when the domain, the
  // document or its text source is missing, and for mode 0; true for mode
  // 1, and for mode 2 unless the line is 0.
  bool ShowLine(const TDebugTextCoord &coord, int mode, bool keepSelection, bool activate);
  bool IsExecutionPointAt(const TDebugTextCoord &coord) const;
  // Goes to the execution point of each of its domains that has one (mode
  // 2), focused only in the active kind's domain; true when that domain had
  // one.
  bool ShowExecutionPoints(uint8_t activeKind);
  bool HasDocument(const TDebugTextCoord &coord) const;
  bool MapLine(const std::string &fileName, int32_t line, bool exact, int32_t &toLine, std::string &toFile) const {
    return FCrossRef.MapSourceLine(fileName, line, exact, toLine, toFile);
  }

protected:
  explicit TDebugSourceManager(TCrossRefSide side) : FCrossRef(side) {}
  std::vector<std::unique_ptr<TDbgSourceDomain>> FDomains;

private:
  TCrossRefTable FCrossRef;
};

// The "Script" and "BravelBwr" domains with the browser table.
class TBwrDebugsourceManager : public TDebugSourceManager {
public:
  TBwrDebugsourceManager();
};

// The "QKPascal" and "BravelSvr" domains with the server table.
class TSvrDebugsourceManager : public TDebugSourceManager {
public:
  TSvrDebugsourceManager();
};

// The two managers, and the routing of coordinates and stops between them.
// Main thread only.
class TDebugSources {
public:
  TBwrDebugsourceManager &Browser() { return FBrowser; }
  TSvrDebugsourceManager &Server() { return FServer; }
  // Kinds 1 and 2 the browser manager, 0 and 3 the server manager; nullptr
  // for any other.
  TDebugSourceManager *ManagerOf(uint8_t kind);
  TDbgSourceDomain *GetDomain(uint8_t kind);
  bool ShowSourceLine(const TDebugTextCoord &coord, int mode, bool keepSelection, bool activate);
  bool IsExecutionPointAt(const TDebugTextCoord &coord);
  // The active domain's execution point: its kind (dkNone without an active
  // domain), line (-1 for none) and document name (empty for none).
  void GetExecutionPoint(uint8_t &kind, int32_t &line, std::string &fileName);
  // The tables a breakpoint's position is mapped through.
  TCrossRefTables CrossRefTables() const { return {&FServer.CrossRef(), &FBrowser.CrossRef()}; }

  // An engine stopped at a position of the generated code (kinds 0 and 1;
  // others give false). The position it maps to in the project's source is
  // marked, focused unless the generated code's view is the active one;
  // when it maps to nothing and neither that view is active nor AutoSwitch
  // is on, the user is asked (unless quiet) whether to look at the
  // generated code, and No lets the program run on. The generated position
  // is marked too, focused when it is to be shown.
  bool SetExecutionLine(const TDebugTextCoord &coord, uint8_t quiet);

private:
  TBwrDebugsourceManager FBrowser;
  TSvrDebugsourceManager FServer;
};

} // namespace bravel::debug
