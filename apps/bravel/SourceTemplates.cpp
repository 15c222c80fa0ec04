// The source texts new items start with, by language, item kind and side.
#include "apps/bravel/EnvironmentServices.h"

#include <array>
#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/ProjectItem.h"

namespace bravel::app {

namespace {

// One row per kind with a template: its texts in Pascal, Basic, C# and Java.
// Web methods differ by side: the browser side's text names HandleResponse
// where the server side's names Execute. Kinds 0 and 1 differ only in the
// provider's base class, kinds 2, 3 and 9 only in the document's.
struct TTemplateRow {
  // Compared with the base kind from NewItemSourceTemplate. Queries, reports and widgets borrow
  // another kind's row, so a row added under their own kind would never be reached.
  int Kind;
  // Indexed by language: 0 Pascal, 1 Basic, 2 C#, 3 Java. A fifth language needs a longer array
  // here and a wider range check in NewItemSourceTemplate.
  std::array<std::string_view, 4> Texts;
};

// The %1 and %2 marks stay in the returned text and may occur several times in one text. The
// wording is also search material for the replacements below, so a change of spelling or blanks
// here can stop one from matching.
constexpr TTemplateRow TemplateRows[] = {
    {project::ikTable,
     {"Unit %1;\r\n\r\nInterface\r\n\r\nType\r\n%2Provider = Class(TableProvider)\r\n  private\r\n    { Private "
      "declarations }\r\n  public\r\n    { Public declarations }\r\nEnd; ['WSRead=true','WSWrite=true'];\r\n\r\n"
      "Implementation\r\n\r\nEnd.",
      "Namespace %1\r\n\r\n    Public Class %2Provider\r\n        Inherits TableProvider\r\n\r\n    End Class : "
      "{\"WSRead=true\",\"WSWrite=true\"}\r\n\r\nEnd Namespace",
      "namespace %1\r\n{\r\n\r\n    public class %2Provider : TableProvider\r\n    {\r\n    } "
      "[\"WSRead=true\",\"WSWrite=true\"]\r\n\r\n}",
      "package %1;\r\n\r\npublic class %2Provider extends TableProvider\r\n{\r\n} [\"WSRead=true\",\"WSWrite=true\"]"}},
    {project::ikForm,
     {"Unit %1;\r\n\r\nInterface\r\n\r\nType\r\n%2 = Class(Form)\r\n  Private\r\n    { Private declarations }\r\n  "
      "Public\r\n    { Public declarations }\r\nEnd;\r\n\r\nImplementation\r\n\r\nEnd.",
      "Namespace %1\r\n\r\n    Public Class %2\r\n        Inherits Form\r\n\r\n    End Class\r\n\r\nEnd Namespace",
      "namespace %1\r\n{\r\n\r\n    public class %2 : Form\r\n    {\r\n    }\r\n\r\n}",
      "package %1;\r\n\r\npublic class %2 extends Form\r\n{\r\n}"}},
    {project::ikWebMethod,
     {"Unit %1;\r\n\r\nInterface\r\n\r\nType\r\n%2 = Class(WebMethod)\r\n  Private\r\n    { Private declarations "
      "}\r\n  Public\r\n    { Public declarations }\r\n    Procedure Execute; override;\r\nEnd;\r\n\r\n"
      "Implementation\r\n\r\nProcedure %2.Execute;\r\nBegin\r\n\r\nEnd;\r\n\r\nEnd.",
      "Namespace %1\r\n\r\n    Public Class %2\r\n        Inherits WebMethod\r\n\r\n        Public Overrides Sub "
      "Execute \r\n            ' Put your code here\r\n        End Sub\r\n\r\n    End Class\r\n\r\nEnd Namespace",
      "namespace %1\r\n{\r\n\r\n    public class %2 : WebMethod\r\n    {\r\n        public override void "
      "Execute()\r\n        {\r\n            // put your code here\r\n        }\r\n    \r\n    }\r\n    \r\n\r\n}",
      "package %1;\r\n\r\npublic class %2 extends WebMethod\r\n{\r\n    public void Execute()\r\n    {\r\n        "
      "// put your code here\r\n    }\r\n\r\n}"}},
    {project::ikModule,
     {"Unit %1;\r\n\r\nInterface\r\n\r\nImplementation\r\n\r\nEnd.", "Namespace %1\r\n\r\nEnd Namespace",
      "namespace %1\r\n{\r\n}", "package %1;"}},
    {project::ikProject,
     {"Unit %1Vapp;\r\n\r\nInterface\r\n\r\nType\r\n%2Vapp = Class(TVapp)\r\n  Published\r\n    { Events }\r\n  "
      "Private\r\n    { Private declarations }\r\n  Public\r\n    { Public declarations }\r\nEnd;\r\n\r\n"
      "Implementation\r\n\r\nEnd.",
      "Namespace %1Vapp\r\n\r\n    Public Class %2Vapp\r\n        Inherits TVapp\r\n\r\n    End Class\r\n\r\nEnd "
      "Namespace",
      "namespace %1Vapp\r\n{\r\n\r\n    public class %2Vapp : TVapp\r\n    {\r\n    }\r\n\r\n}",
      "package %1Vapp;\r\n\r\npublic class %2Vapp extends TVapp\r\n{\r\n}"}},
};

// Replaces every occurrence, which the Pascal web method relies on: its method name stands in both
// the declaration and the implementation.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  return rtl::StringReplace(text, std::string(from), std::string(to), rtl::rfReplaceAll);
}

// The result points into the constant table, so it stays valid and is not to be freed.
const TTemplateRow *RowOfKind(int kind) {
  for (const TTemplateRow &row : TemplateRows)
    if (row.Kind == kind)
      return &row;
  return nullptr;
}

// The widget's design-time code, the same in every language.
std::string WidgetDesignTemplate() {
  const std::string separator = "{" + std::string(79, '.') + "}\r\n";
  std::string text = "Unit %1;\r\n\r\nInterface\r\n\r\nType\r\n%2 = Class(Widget)\r\nPrivate\r\nPublic\r\n"
                     "    Procedure ArrangeParts;\r\n    Procedure UpdateAfterPlacement;\r\n"
                     "    Procedure HandlePropertyChange(PropName : String);\r\n    Procedure Loaded;\r\n"
                     "Published\r\nEnd;\r\n\r\nImplementation\r\n\r\n";
  // The parameter list is part of the heading, so each implementation matches its declaration
  // above.
  for (const char *method :
       {"ArrangeParts", "UpdateAfterPlacement", "HandlePropertyChange(PropName : String)", "Loaded"})
    text += separator + "Procedure %2." + method + ";\r\nBegin\r\n\r\nEnd;\r\n" + separator + "\r\n";
  // Register is a free procedure, without the "%2." prefix of the methods; the quoted %2 must get
  // the same name as the class.
  text += separator + "Procedure Register;\r\nBegin\r\n    RegisterWidget('%2');\r\nEnd;\r\n" + separator + "\r\nEnd.";
  return text;
}

} // namespace

// Gives an empty string for a kind that neither has a row nor borrows one.
std::string NewItemSourceTemplate(int language, int kind, int side) {
  // An unknown language falls back to Pascal, which also keeps the array index below in range.
  if (language < 0 || language > 3)
    language = 0;
  // Must come before the switch, which would give the widget the form's text. Language has no
  // effect here; a widget on another side does get its text by language.
  if (kind == project::ikWidget && side == project::ssDesign)
    return WidgetDesignTemplate();
  // Kinds that share a text with another, and the word that differs.
  int base = kind;
  // An empty search word means the kind uses its row's text unchanged.
  std::string_view from, to;
  switch (kind) {
  case project::ikQuery:
    // The search word is the whole base class name, so "%2Provider : TableProvider" becomes
    // "%2Provider : QueryProvider" and the new class keeps its own suffix.
    base = project::ikTable, from = "TableProvider", to = "QueryProvider";
    break;
  case project::ikReport:
    // Every "Form" in the row is replaced, so using that word elsewhere in the form texts would
    // alter reports and widgets too.
    base = project::ikForm, from = "Form", to = "Report";
    break;
  case project::ikWidget:
    base = project::ikForm, from = "Form", to = "Widget";
    break;
  default:
    break;
  }
  const TTemplateRow *row = RowOfKind(base);
  if (!row)
    return {};
  // A copy, so the replacements leave the shared table as it is.
  std::string text(row->Texts[size_t(language)]);
  if (!from.empty())
    text = Replace(text, from, to);
  // Both layout replacements do nothing in languages whose text lacks the pattern. The Basic one
  // has to run before the renaming, as it searches for "Execute".
  if (kind == project::ikWebMethod && side == project::ssBrowser) {
    // The browser texts of Basic and C# also lose a blank and a blank line.
    text = Replace(text, "Sub Execute \r\n", "Sub Execute\r\n");
    // Matches only the class's closing brace: after the method's brace the blank line is followed
    // by an indented brace, not by an empty line.
    text = Replace(text, "    }\r\n    \r\n\r\n}", "    }\r\n\r\n}");
    text = Replace(text, "Execute", "HandleResponse");
  }
  return text;
}

} // namespace bravel::app
