// The checks after controls were pasted into a design: events naming
// handlers the item's code lacks, and data-bound controls whose
// "DataField" names no field of their data source.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bravel::component {
class TComponent;
}

namespace bravel::designers::gui {

// The field names of tables and queries, read once per data source (names
// compared without regard to case). Lives for one check.
class TDataFieldLists {
public:
  // The fields of the table, else of the select query, of that name in the
  // project's database; empty when it has neither.
  using TFieldReader = std::function<std::vector<std::string>(const std::string &dataSource)>;
  explicit TDataFieldLists(TFieldReader reader) : FReader(std::move(reader)) {}
  bool HasField(const std::string &dataSourceName, const std::string &fieldName);

private:
  TFieldReader FReader;
  std::vector<std::pair<std::string, std::vector<std::string>>> FLists;
};

// The kinds of item a paste lands in.
enum class TPastedItemKind { Form, Report, Widget, Page };

// The answers of the paste questions.
enum class TPasteAnswer { Yes, No, Ignore, Cancel, OK };

// What the checks ask of the item and the user.
struct TPasteCheckServices {
  TPastedItemKind Kind = TPastedItemKind::Form;
  // The item's code language (0 Pascal, 1 Basic, 2 C#, 3 Java).
  int Language = 0;
  // Whether the item's code has a handler of that (quoted) name; without
  // it no handler counts as missing.
  std::function<bool(const std::string &)> MethodExists;
  // A new blank handler of the name for the component's event.
  std::function<void(component::TComponent &, const std::string &event, const std::string &handler)> CreateHandler;
  // The question's text: Yes, No, Ignore or Cancel for events; OK, Ignore
  // or Cancel for data fields.
  std::function<TPasteAnswer(const std::string &)> AskEvents, AskDataFields;
  // The inspector's "Events" panel shows the change.
  std::function<void()> RefreshEvents;
  // The item is one of an open project (else the data fields go unchecked).
  bool InOpenProject = false;
  // The designed document's data source (empty for other surfaces).
  std::string DocumentDataSource;
  TDataFieldLists::TFieldReader ReadFields;
};

// A handler name holding a blank, "$", "-", "." or "~" quoted for the
// language: "@name@" in C# and Java, "[name]" in Basic, "\"name\"" in
// Pascal.
std::string QuoteHandlerName(const std::string &name, int language);

// Records the pasted components' events (in name order) whose handlers the
// code lacks; with any, forms, reports and widgets ask (Yes: blank
// handlers made, No: the events cleared, Ignore: kept, Cancel: false) and
// pages clear them without asking. True keeps the paste.
bool CheckPastedEvents(const std::vector<component::TComponent *> &pasted, const TPasteCheckServices &services);
// Records the pasted controls whose "DataField" names no field of their
// data source (the enclosing repeater's, else the document's); with any,
// asks (OK: the fields cleared, Ignore: kept, Cancel: false). True keeps the
// paste.
bool CheckPastedDataFields(const std::vector<component::TComponent *> &pasted, const TPasteCheckServices &services);

} // namespace bravel::designers::gui
