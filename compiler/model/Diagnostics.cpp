// The compiler's diagnostics and source locations.
#include "compiler/model/Diagnostics.h"

#include "compiler/model/Messages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace bravel::compiler::model {

// Holds what the compiler reports: source places, the tree of diagnostic kinds, the error and
// warning objects, and their sorted list. A reporter hands a diagnostic to ReportError or
// ReportWarning, which pass it to the sink current on that thread; TDiagnosticSinkScope chooses
// that sink. A list keeps its items in CompareDiagnostics order and uses the same comparison to
// drop repeats. Going to a place in the editor is left to a navigator service, and nothing happens
// when there is none.
std::string_view TargetKindText(uint8_t kind) {
  return kind == TargetBrowser ? msg::TargetBrowserText : msg::TargetServerText;
}

// TSourceReferenceList

TSourceReference &TSourceReferenceList::AddReference(uint8_t kind, std::string_view name) {
  // Each reference has its own heap object, so the returned reference stays valid while the list
  // grows. Repeats are not checked for; callers can ask IndexOf first.
  auto reference = std::make_unique<TSourceReference>();
  reference->Name = std::string(name);
  reference->Kind = kind;
  FItems.push_back(std::move(reference));
  return *FItems.back();
}

int32_t TSourceReferenceList::IndexOf(uint8_t kind, std::string_view name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Kind == kind && rtl::SameText(FItems[i]->Name, name))
      return int32_t(i);
  return -1;
}

// An empty list answers true for every kind: no references means no restriction.
bool TSourceReferenceList::HasKind(uint8_t kind) const {
  return FItems.empty() || std::any_of(FItems.begin(), FItems.end(), [&](auto &r) { return r->Kind == kind; });
}

std::string TSourceReferenceList::GetName(int32_t index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)]->Name : std::string();
}

// An index out of range reads as TargetServer, which cannot be told from a real server entry;
// check against Count when that matters.
uint8_t TSourceReferenceList::GetKind(int32_t index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)]->Kind : TargetServer;
}

// TCodeLocation

namespace {
}

TCodeLocationNavigator *CodeLocationNavigator() { return foundation::FindService<TCodeLocationNavigator>(); }

void TCodeLocation::Clear() {
  Source = TSourceReference();
  Line = Column = EndLine = EndColumn = 0;
  Implicit = 0;
  // The resolved handles go with the place they were found for; otherwise a reused location would
  // lead to the old item.
  FItem = FFrame = {};
}

// Compares the place alone, with the source name ignoring case. Cached handles take no part.
bool TCodeLocation::Equals(const TCodeLocation &other) const {
  return rtl::SameText(Source.Name, other.Source.Name) && Source.Kind == other.Source.Kind && Line == other.Line &&
         EndLine == other.EndLine && Column == other.Column && EndColumn == other.EndColumn &&
         Implicit == other.Implicit;
}

// The cached item and frame stay behind; the target gets only the place.
void TCodeLocation::AssignTo(TCodeLocation &target) const {
  target.Source = Source;
  target.Line = Line;
  target.Column = Column;
  target.EndLine = EndLine;
  target.EndColumn = EndColumn;
  target.Implicit = Implicit;
}

std::unique_ptr<TCodeLocation> TCodeLocation::Clone() const {
  auto copy = std::make_unique<TCodeLocation>(false);
  AssignTo(*copy);
  return copy;
}

rtl::TObjectHandle TCodeLocation::ResolveItem() {
  // With caching off the old handle is dropped first, so the test below fails and the navigator is
  // asked on each call.
  if (!FCache)
    FItem = {};
  if (FItem)
    return FItem;
  TCodeLocationNavigator *navigator = CodeLocationNavigator();
  const rtl::TObjectHandle item = navigator ? navigator->ResolveItem(*this) : rtl::TObjectHandle();
  // An empty answer may be stored too, but it fails the test above, so a failed lookup is tried
  // again next time.
  if (FCache)
    FItem = item;
  return item;
}

rtl::TObjectHandle TCodeLocation::GetEditorFrame() {
  if (!FCache)
    FFrame = {};
  if (FFrame)
    return FFrame;
  TCodeLocationNavigator *navigator = CodeLocationNavigator();
  const rtl::TObjectHandle item = ResolveItem();
  // A frame is asked for only once the item is known; a place that resolves to nothing gives an
  // empty frame.
  const rtl::TObjectHandle frame = navigator && item ? navigator->GetEditorFrame(*this, item) : rtl::TObjectHandle();
  if (FCache)
    FFrame = frame;
  return frame;
}

void GoToCodeLocation(const TCodeLocation &location, int flag1, int flag2) {
  TCodeLocationNavigator *navigator = CodeLocationNavigator();
  if (!navigator)
    return;
  // The name may be shortened below, so the work is done on a copy and the diagnostic keeps its
  // full source name.
  std::unique_ptr<TCodeLocation> copy = location.Clone();
  // A compiler-made place names its source with a suffix after "-".
  if (copy->Implicit) {
    // "Main-Init" becomes "Main", and a name without "-" stays whole. A name that starts with "-"
    // would become empty, so it is left as it is.
    std::string name = copy->Source.Name.substr(0, copy->Source.Name.find('-'));
    if (!name.empty())
      copy->Source.Name = name;
  }
  navigator->GoTo(*copy, flag1, flag2);
}

// The class tree

namespace {

struct TDiagnosticClassRow {
  TDiagnosticKind Kind;
  TDiagnosticKind Base;
  const char *Name;
};

using K = TDiagnosticKind;
// Each row names its direct base, and the root names itself, which ends the climb in
// DiagnosticKindIs. Lookups index this table by the enumeration value, so a new kind needs its row
// at the matching position.
constexpr std::array<TDiagnosticClassRow, 19> DiagnosticClasses = {{
    {K::BravelError, K::BravelError, "TBravelError"},
    {K::UnknownError, K::BravelError, "TUnknownError"},
    {K::CompilationTerminatedError, K::BravelError, "TCompilationTerminatedError"},
    {K::PackageError, K::BravelError, "TPackageError"},
    {K::LocatableError, K::BravelError, "TLocatableError"},
    {K::ParserError, K::LocatableError, "TParserError"},
    {K::ModuleNotFoundError, K::ParserError, "TModuleNotFoundError"},
    {K::EndOfFileError, K::LocatableError, "TEndOfFileError"},
    {K::CompilerError, K::LocatableError, "TCompilerError"},
    {K::GeneratorError, K::CompilerError, "TGeneratorError"},
    {K::BinderError, K::LocatableError, "TBinderError"},
    {K::ValidatorError, K::LocatableError, "TValidatorError"},
    {K::SQLError, K::LocatableError, "TSQLError"},
    {K::BravelWarning, K::BravelError, "TBravelWarning"},
    {K::LocatableWarning, K::BravelWarning, "TLocatableWarning"},
    {K::CompilerWarning, K::LocatableWarning, "TCompilerWarning"},
    {K::PlatformCompilerError, K::BravelError, "TPlatformCompilerError"},
    {K::FPascalError, K::PlatformCompilerError, "TFPascalError"},
    {K::DelphiError, K::PlatformCompilerError, "TDelphiError"},
}};

// Runs at compile time, so a row out of order stops the build instead of giving a kind the wrong
// name or base.
constexpr bool RowsInOrder() {
  for (size_t i = 0; i < DiagnosticClasses.size(); ++i)
    if (size_t(DiagnosticClasses[i].Kind) != i)
      return false;
  return true;
}
static_assert(RowsInOrder(), "diagnostic class rows follow the enumeration");

// A source position covers one line, so it supplies both the first and the last line.
void SetPlace(TCodeLocation &location, uint8_t kind, std::string_view name, const TSourcePosition &at) {
  location.Source.Name = std::string(name);
  location.Source.Kind = kind;
  location.Line = at.Line;
  location.EndLine = at.Line;
  location.Column = at.StartColumn;
  location.EndColumn = at.EndColumn;
  location.Implicit = at.Generated;
}

// Gives, for example, "Main(11,4):text", with the numbers as they are stored.
std::string LocatedText(const TBravelError &diagnostic) {
  const TCodeLocation &location = diagnostic.Location();
  return location.Source.Name + "(" + std::to_string(location.Line) + "," + std::to_string(location.Column) +
         "):" + diagnostic.Message();
}

} // namespace

// Climbs from kind to base: ModuleNotFoundError passes ParserError, LocatableError and
// BravelError. A kind counts as its own base. Warnings also descend from BravelError, so a test
// against BravelError does not separate errors from warnings.
bool DiagnosticKindIs(TDiagnosticKind kind, TDiagnosticKind base) {
  for (;;) {
    if (kind == base)
      return true;
    TDiagnosticKind parent = DiagnosticClasses[size_t(kind)].Base;
    if (parent == kind)
      return false;
    kind = parent;
  }
}

std::string_view DiagnosticClassName(TDiagnosticKind kind) { return DiagnosticClasses[size_t(kind)].Name; }

// TBravelError

TBravelError::TBravelError(std::string message)
    : rtl::Exception(std::move(message)), FLocation(std::make_unique<TCodeLocation>(false)) {}

TBravelError::~TBravelError() = default;

void TBravelError::AssignTo(TBravelError &target) const {
  target.SetMessage(Message());
  // Copies the contents into the target's own location, so the two diagnostics never share one.
  FLocation->AssignTo(*target.FLocation);
}

TUnknownError::TUnknownError(const std::exception *exception, uint8_t kind, std::string_view name)
    : TBravelError(exception ? msg::InternalErrorPrefix + std::string(exception->what())
                             : std::string(msg::InternalErrorBare)) {
  Location().Source.Kind = kind;
  Location().Source.Name = std::string(name);
  // No place in the source is to blame.
  Location().Implicit = 1;
}

TCompilationTerminatedError::TCompilationTerminatedError() : TBravelError(msg::CompilationTerminated) {}

TLocatableError::TLocatableError(std::string message, uint8_t kind, std::string_view name,
                                 const TSourcePosition &at)
    : TBravelError(std::move(message)) {
  SetPlace(Location(), kind, name, at);
}

TLocatableError::TLocatableError(std::string message, const TCodeLocation &location)
    : TBravelError(std::move(message)) {
  // The place is copied, so the caller's location need not outlive the error.
  location.AssignTo(Location());
}

std::string TLocatableError::GetText() const { return LocatedText(*this); }

namespace {
// The two modules named below, in any case, get an extra hint after the usual text.
std::string ModuleNotFoundText(std::string_view module) {
  std::string text = msg::ModuleSourceNotFound + std::string(module) + "\"";
  if (rtl::SameText(module, "SystemInternetIndy"))
    text += msg::IndyModuleHint;
  else if (rtl::SameText(module, "FileUploader"))
    text += msg::FileUploaderModuleHint;
  return text;
}
} // namespace

TModuleNotFoundError::TModuleNotFoundError(std::string_view module, uint8_t kind, std::string_view name,
                                           const TSourcePosition &at)
    : TParserError(ModuleNotFoundText(module), kind, name, at) {}

// The kind and source name are fixed, so the caller supplies only a position within the SQL text.
TSQLError::TSQLError(std::string message, const TSourcePosition &at)
    : TLocatableError(std::move(message), TargetServer, msg::SQLSourceName, at) {}

TLocatableWarning::TLocatableWarning(std::string message, uint8_t kind, std::string_view name,
                                     const TSourcePosition &at)
    : TBravelWarning(std::move(message)) {
  SetPlace(Location(), kind, name, at);
}

TLocatableWarning::TLocatableWarning(std::string message, const TCodeLocation &location)
    : TBravelWarning(std::move(message)) {
  location.AssignTo(Location());
}

std::string TLocatableWarning::GetText() const { return LocatedText(*this); }

// TPlatformCompilerError

void TPlatformCompilerError::AssignTo(TBravelError &target) const {
  TBravelError::AssignTo(target);
  // The target may be any diagnostic; Value is copied only where the kind test shows that the cast
  // holds.
  if (target.Is<TPlatformCompilerError>())
    static_cast<TPlatformCompilerError &>(target).Value = Value;
}

namespace {

// "12" or "12,5": the numbers of a place, 1-based as outside compilers
// write them. False for anything else.
bool ReadPlaceNumbers(std::string_view text, int32_t &line, int32_t &column) {
  size_t comma = text.find(',');
  std::string_view first = text.substr(0, comma);
  // Without a comma there is no second number and the column stays 0. A comma with nothing after
  // it fails, so "12" is accepted and "12," is not.
  std::string_view second = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  auto number = [](std::string_view digits, int32_t &value) {
    std::string trimmed = rtl::Trim(digits);
    if (trimmed.empty() || !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    // The text is all digits here, so the default of 0 serves only for a number too large to
    // convert.
    value = rtl::StrToIntDef(trimmed, 0);
    return true;
  };
  line = column = 0;
  if (!number(first, line))
    return false;
  return comma == std::string_view::npos || number(second, column);
}

// Shifts to a zero-based number and clamps it to 16 bits: 12 gives 11, 0 stays 0, and 70000 gives
// 65535 instead of wrapping round.
uint16_t ZeroBased(int32_t oneBased) { return uint16_t(std::clamp(oneBased - 1, 0, 0xFFFF)); }

} // namespace

void TPlatformCompilerError::Parse(const rtl::TStrings &lines, int32_t index) {
  Location().Clear();
  std::string line = index >= 0 && index < lines.Count() ? lines.Get(index) : std::string();
  // The whole line is set as the message first, so each early return below leaves a readable
  // diagnostic with an empty place.
  SetMessage(line);
  size_t open = line.find('(');
  // A bracket at the very start leaves no room for a file name, so such a line is not taken as a
  // place.
  if (open == std::string::npos || open == 0)
    return;
  size_t close = line.find(')', open);
  if (close == std::string::npos)
    return;
  int32_t lineNumber = 0;
  int32_t columnNumber = 0;
  if (!ReadPlaceNumbers(std::string_view(line).substr(open + 1, close - open - 1), lineNumber, columnNumber))
    return;
  std::string file = rtl::Trim(std::string_view(line).substr(0, open));
  // The folders go before the cut at the dot, so a dot in a folder name cannot shorten the result.
  size_t slash = file.find_last_of("/\\");
  if (slash != std::string::npos)
    file.erase(0, slash + 1);
  file = file.substr(0, file.find('.'));
  std::string rest = line.substr(close + 1);
  // Drops everything up to the first colon, such as " Error:". Without a colon the rest is kept
  // whole.
  size_t colon = rest.find(':');
  if (colon != std::string::npos)
    rest.erase(0, colon + 1);
  SetMessage(rest);
  TCodeLocation &location = Location();
  location.Source.Name = file;
  location.Source.Kind = TargetServer;
  location.Line = location.EndLine = ZeroBased(lineNumber);
  location.Column = location.EndColumn = ZeroBased(columnNumber);
}

// Lists and sinks

std::string GetDiagnosticDescription(const TBravelError &diagnostic) {
  return diagnostic.IsWarning() ? msg::CompilerWarningPrefix + diagnostic.Message() : diagnostic.Message();
}

void GoToDiagnostic(const TBravelError &diagnostic) { GoToCodeLocation(diagnostic.Location(), 0, 1); }

// Orders by target kind, source name, line, column and message, both texts ignoring case. Zero
// means the same diagnostic to TDiagnosticList; the end position and whether it is a warning are
// not compared.
int CompareDiagnostics(const TBravelError &a, const TBravelError &b) {
  const TCodeLocation &x = a.Location();
  const TCodeLocation &y = b.Location();
  if (x.Source.Kind != y.Source.Kind)
    return x.Source.Kind < y.Source.Kind ? -1 : 1;
  if (int c = rtl::CompareText(x.Source.Name, y.Source.Name))
    return c;
  if (x.Line != y.Line)
    return x.Line < y.Line ? -1 : 1;
  if (x.Column != y.Column)
    return x.Column < y.Column ? -1 : 1;
  return rtl::CompareText(a.Message(), b.Message());
}

// Takes ownership of a non-null diagnostic and answers true only when it was added.
bool TDiagnosticList::Insert(std::unique_ptr<TBravelError> diagnostic) {
  // The binary search relies on the items being sorted by the same comparison, so they must not be
  // reordered, nor their place or message changed, while listed.
  auto at = std::lower_bound(FItems.begin(), FItems.end(), diagnostic, [](const auto &listed, const auto &added) {
    return CompareDiagnostics(*listed, *added) < 0;
  });
  // The listed item is kept and marked current again; the newcomer is destroyed on return.
  if (at != FItems.end() && CompareDiagnostics(**at, *diagnostic) == 0) {
    (*at)->Stale = false;
    return false;
  }
  FItems.insert(at, std::move(diagnostic));
  return true;
}

namespace {
// Each thread starts without a sink and has to set its own.
thread_local TDiagnosticSink *GCurrentSink = nullptr;
}

TDiagnosticSink *CurrentDiagnosticSink() { return GCurrentSink; }

// Without a sink the error is dropped: the pointer is owned here and frees it on return.
void ReportError(std::unique_ptr<TBravelError> error) {
  if (GCurrentSink)
    GCurrentSink->AddError(std::move(error));
}

void ReportWarning(std::unique_ptr<TBravelError> warning) {
  if (GCurrentSink)
    GCurrentSink->AddWarning(std::move(warning));
}

// Remembers the sink it replaces, so scopes can nest. They must end in reverse order and on the
// thread that made them, or the wrong sink comes back. A null sink silences reports for the
// scope's life.
TDiagnosticSinkScope::TDiagnosticSinkScope(TDiagnosticSink *sink) : FPrevious(GCurrentSink) { GCurrentSink = sink; }
TDiagnosticSinkScope::~TDiagnosticSinkScope() { GCurrentSink = FPrevious; }

} // namespace bravel::compiler::model
