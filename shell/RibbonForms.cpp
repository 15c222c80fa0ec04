// The shell's ribbon tab forms as designed.
#include "shell/RibbonForms.h"

#include <initializer_list>
#include <string>

namespace bravel::shell {

namespace {

// An item named "ACT_..." runs that action; any other text is a button of
// the form's own with that caption (its handler is installed by name).
TRibbonItem Item(const std::string &text) {
  // The name holds the full text in both cases, so the bar can look an item up by name whether or
  // not it has an action. Item("ACT_Cut") gets Name and Action "ACT_Cut" and sets no caption;
  // Item("All") gets Name and Caption "All" and no action.
  TRibbonItem item;
  item.Name = text;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. A caption with "ACT_" further in stays a caption.
  if (text.rfind("ACT_", 0) == 0)
    item.Action = text;
  else
    item.Caption = text;
  return item;
}

// Same rules as Item, with the large flag set. RibbonBar may still draw such a button small when
// it lays the groups out compactly, so the flag is a wish and not a fixed size.
TRibbonItem Large(const std::string &text) {
  TRibbonItem item = Item(text);
  item.Large = true;
  return item;
}

// Builds the items that are not plain buttons. It bypasses Item, so the text is not tested for the
// "ACT_" prefix and no action is ever set: fillers, combo handlers and state providers have to
// find such an item by its name, which starts out equal to the caption.
TRibbonItem Kind(TRibbonItemKind kind, const std::string &caption) {
  TRibbonItem item;
  item.Kind = kind;
  item.Name = caption;
  item.Caption = caption;
  return item;
}

// The entries are copied out of the initializer list into the item, so a sub-menu owns its whole
// tree and may itself hold galleries or further sub-menus. Entries with an action run it; the
// others need a handler under their own names, not under the sub-menu's.
TRibbonItem SubMenu(const std::string &caption, std::initializer_list<TRibbonItem> items) {
  TRibbonItem item = Kind(TRibbonItemKind::SubMenu, caption);
  item.Items = items;
  return item;
}

// The caption serves as a heading inside a longer menu, such as "Debug Panels"; callers pass an
// empty text where the separator only divides the entries.
TRibbonItem Separator(const std::string &caption) { return Kind(TRibbonItemKind::Separator, caption); }

// Both the common form and the project designer form hold this edit, under the same name. The text
// typed into it goes out through the bar's OnFilterText and not through a named handler.
TRibbonItem FilterEdit() { return Kind(TRibbonItemKind::Edit, "Filter Documents"); }

// Only the name and caption are set here; the drop-down's content comes from the filler installed
// in RibbonBar under this name. Until there is one, the bar shows the gallery disabled.
TRibbonItem Gallery(const std::string &caption) { return Kind(TRibbonItemKind::Gallery, caption); }

// A button or gallery of the form's own under a name other than its caption
// (its handler is installed under the name).
TRibbonItem Named(const std::string &name, const std::string &caption, bool large = false) {
  // Separate names are needed where captions repeat. "Center" is the caption of a text alignment
  // button and of two placement entries, and each must reach its own handler. The caption passes
  // through Item first, so it must not start with "ACT_", or it would end up as an action with no
  // caption.
  TRibbonItem item = Item(caption);
  item.Name = name;
  item.Large = large;
  return item;
}

// The name identifies the sub-menu itself, for instance to a state provider; the entries keep the
// names they were built with.
TRibbonItem NamedSubMenu(const std::string &name, const std::string &caption, std::initializer_list<TRibbonItem> items) {
  TRibbonItem item = SubMenu(caption, items);
  item.Name = name;
  return item;
}

// The filler must be installed under the name given here. One installed under the caption is not
// found, since the name replaces the caption that Gallery stored as the name.
TRibbonItem NamedGallery(const std::string &name, const std::string &caption) {
  TRibbonItem item = Gallery(caption);
  item.Name = name;
  return item;
}

// An editable drop-down of the form's own offering the texts.
TRibbonItem NamedCombo(const std::string &name, const std::string &caption, std::initializer_list<const char *> texts) {
  // Each text becomes a child item whose caption is the entry. These are the form's own entries,
  // which a combo items provider in RibbonBar can replace at run time; an empty list, as for the
  // font names, leaves the combo with nothing of its own to offer.
  TRibbonItem item = Kind(TRibbonItemKind::Combo, caption);
  item.Name = name;
  for (const char *text : texts)
    item.Items.push_back(Item(text));
  return item;
}

// Adds a toolbar to the form's last tab; its name is unique in the form.
void Bar(TRibbonTabForm &form, const std::string &caption, const std::string &oldName,
         std::initializer_list<TRibbonItem> items) {
  // The item list is copied, so the caller's temporaries may go once the call returns. The old
  // name is stored exactly as written, brackets, spaces and letter case included, and nothing here
  // parses it.
  auto toolbar = std::make_unique<TRibbonToolbar>();
  // At least one Tab call must come before, because back() on an empty list is undefined. The tab
  // is fetched afresh on each call, so no reference to it is held across a later Tab call.
  TRibbonTabForm::TTab &tab = form.Tabs.back();
  // The number counts from 1 within the tab and is taken before the toolbar is added: the common
  // form's second Home toolbar is "CommonRibbonFormBar2Home". Names stay unique only while the tab
  // captions of a form differ, and inserting a toolbar in the middle of a tab renames those after
  // it.
  toolbar->Name = form.Name + "Bar" + std::to_string(tab.Toolbars.size() + 1) + tab.Caption;
  toolbar->Caption = caption;
  toolbar->OldName = oldName;
  toolbar->Items = items;
  tab.Toolbars.push_back(std::move(toolbar));
}

// Starts a new tab, and every Bar call that follows fills it until the next Tab call. The order of
// calls in the Make functions is therefore the structure of the ribbon: moving a Bar line past a
// Tab line moves the group to another tab.
void Tab(TRibbonTabForm &form, const std::string &caption, int tag = 0) {
  form.Tabs.push_back({});
  form.Tabs.back().Caption = caption;
  form.Tabs.back().Tag = tag;
}

// The name has to be set before the first Bar call, because Bar copies it into each toolbar's
// name. A later change of the form's name would not reach them.
std::unique_ptr<TRibbonTabForm> Form(const std::string &name) {
  auto form = std::make_unique<TRibbonTabForm>();
  form->Name = name;
  return form;
}

} // namespace

// The common form is the only one here that fills the quick-access list. Its tabs Design and
// Insert get no toolbars of their own; the design form and the form designer's form bring toolbars
// under tabs with those same captions, so the captions must be kept equal when one is changed.
std::unique_ptr<TRibbonTabForm> MakeCommonRibbonForm() {
  auto form = Form("CommonRibbonForm");
  TRibbonTabForm &f = *form;
  // Home, Project, Debug and View carry explicit tags, while Design and Insert keep the default 0.
  // The tags are not positions in the tab list, so adding or moving a tab does not call for
  // renumbering them.
  Tab(f, "Home", 1);
  Bar(f, "Common", "", {Large("ACT_GoToNextEditorView"), Large("ACT_Compile")});
  Bar(f, "Clipboard", "",
      {Large("ACT_Cut"), Item("ACT_Paste"), Item("ACT_Undo"), Item("ACT_Copy"), Item("ACT_FormatPainter"),
       Item("ACT_Redo")});
  Tab(f, "Design");
  Tab(f, "Project", 3);
  Bar(f, "Resources", "",
      {Large("ACT_ImportWebService"), Item("ACT_ProjectResources"), Item("ACT_MimeTypes"), Item("Used Packages")});
  Bar(f, "Deployment", "", {Large("ACT_InstallIntoBravelSpace")});
  Bar(f, "Document Wizards", "",
      {Item("ACT_RunFormWizard"), Item("ACT_RunReportWizard"), Item("ACT_RunQueryWizard"),
       Item("ACT_RunTableWizard"), Item("ACT_RunModuleWizard"), Item("ACT_RunWebMethodWizard")});
  Bar(f, "Maintenance", "", {Large("ACT_ProjectOptions"), Item("ACT_DBRestore"), Item("ACT_DBBackup")});
  Tab(f, "Debug", 4);
  Bar(f, "Trace", "", {Large("ACT_TraceInto"), Large("ACT_StepOver"), Large("ACT_UntilReturn")});
  Bar(f, "Run", "", {Large("ACT_ProgramReset"), Large("ACT_Run"), Item("ACT_PauseProgram"), Item("ACT_Continue")});
  Bar(f, "Breakpoint", "", {Item("ACT_BreakpointAt"), Item("ACT_ToggleBreakpoint"), Item("ACT_DeleteAllBkpts")});
  Bar(f, "Tools", "",
      {Item("ACT_DebuggerOptions"), Item("ACT_Evaluate"), Item("ACT_AddWatch"), Item("ACT_Threads"),
       Item("ACT_ShowExecutionPoint")});
  Tab(f, "View", 5);
  Bar(f, "Document Views", "",
      {Large("ACT_ViewDesignFrame"), Large("ACT_ViewBrowserCodeFrame"), Large("ACT_ViewCodeFrame"),
       Large("ACT_ViewDataFrame"), Large("ACT_ViewSQLFrame")});
  // These buttons have no action and are found by caption. The project designer form repeats the
  // same captions, so one handler installed for "Only Forms" serves the button in both places;
  // renaming it in one form alone would leave that button without a handler.
  Bar(f, "Filter", "",
      {Item("All"), Item("Only Forms"), Item("Only Reports"), Item("Only Tables"), Item("Only Queries"),
       Item("Only Modules"), Item("Only Web Methods"), Item("Only Widgets"), FilterEdit()});
  // "Reset" has no action and shares its handler with the "Reset" of the project designer's zoom
  // group. The form designer's own reset is named "btnZoomReset" and so stays separate.
  Bar(f, "Zoom", "[DEFAULT | PROJECT]", {Item("ACT_ProjectZoomIn"), Item("Reset"), Item("ACT_ProjectZoomOut")});
  // ACT_ToggleObjectInspector occurs twice, as a large button and as a menu entry. Both carry the
  // same action name, so a state update has to reach every control of that name and not stop at
  // the first.
  Bar(f, "Panels", "",
      {Large("ACT_ToggleObjectInspector"),
       SubMenu("Panels", {Separator("General Panels"), Item("ACT_ToggleObjectInspector"),
                          Item("ACT_ToggleEventsPanel"), Item("ACT_ToggleStylePanel"), Item("ACT_ToggleOutputPanel"),
                          Item("ACT_ToggleLogPanel"), Item("ACT_ToggleErrorPanel"), Item("ACT_ToggleSearchPanel"),
                          Item("ACT_ToggleStatusbar"), Item("ACT_ToggleTimersPanel"), Separator("Debug Panels"),
                          Item("ACT_ToggleWatches"), Item("ACT_ToggleBreakPoints"), Item("ACT_ToggleCallStack"),
                          Item("ACT_ToggleDBGScriptPanel"), Item("ACT_ToggleDBGSourcePanel"),
                          Separator("Monitor Panels"), Item("ACT_ToggleXMLPanel"), Item("ACT_ToggleJSONPanel"),
                          Item("ACT_ToggleSQLPanel"), Item("ACT_ToggleHTTPPanel"), Separator("Layout"),
                          Item("ACT_ResetLayout")})});
  Bar(f, "Common Views", "",
      {Large("ACT_RelationshipEditor"), SubMenu("Other", {Item("ACT_WelcomePage"), Item("ACT_ColorSchemeEditor")})});
  Bar(f, "Debug Views", "[VIEW,DEBUG|ALL]",
      {Item("ACT_ViewIntermediateSource"), Item("ACT_ViewJavaScriptSource"), Item("ACT_ViewCPU")});
  Tab(f, "Insert");
  // All three entries are actions, so the quick-access toolbar needs no handlers installed by
  // name.
  f.QuickAccess = {Item("ACT_Open"), Item("ACT_Save"), Item("ACT_SaveAll")};
  return form;
}

// All toolbars share one tag, kept in a local so that they cannot drift apart when it is edited.
// The other forms whose toolbars all belong to one context do the same.
std::unique_ptr<TRibbonTabForm> MakeProjectDesignerRibbonForm() {
  auto form = Form("ProjectDesignerRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[Default | Project]";
  Tab(f, "Home");
  Bar(f, "Filter", tag,
      {Item("All"), Item("Only Forms"), Item("Only Reports"), Item("Only Tables"), Item("Only Queries"),
       Item("Only Modules"), Item("Only Web Methods"), Item("Only Widgets"), FilterEdit()});
  // The spaces around the caption are part of the stored text, which makes it differ from the
  // common form's "Zoom". Trimming it would make the two captions equal; the generated toolbar
  // name does not contain the caption and would stay the same.
  Bar(f, " Zoom ", tag, {Item("ACT_ProjectZoomIn"), Item("Reset"), Item("ACT_ProjectZoomOut")});
  Bar(f, "Project", tag,
      {Large("ACT_ImportWebService"), Item("ACT_ServiceConnectors"), Item("ACT_ProjectResources"),
       Item("Used Packages")});
  Bar(f, "URLs", tag, {Large("ACT_ManageURLs")});
  return form;
}

// The sub-menu "Other" only groups two import actions. It needs no handler of its own, although
// its caption also occurs in other forms.
std::unique_ptr<TRibbonTabForm> MakeExternalDataRibbonForm() {
  auto form = Form("ExternalDataRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[Default | Project]";
  Tab(f, "External Data");
  Bar(f, "Import", tag,
      {Large("ACT_ImportExcelData"), Large("ACT_ImportAccessData"), Large("ACT_ImportFireBirdData"),
       Item("ACT_ImportCsvData"), Item("ACT_ImportXMLData"),
       SubMenu("Other", {Item("ACT_ImportODBCData"), Item("ACT_ImportOLEDBData")})});
  Bar(f, "Export", tag, {Large("ACT_ExportExcelData"), Item("ACT_ExportCsvData"), Item("ACT_ExportXMLData")});
  Bar(f, "Database Connectors", tag,
      {Large("ACT_ServiceConnectors"), Item("ACT_IBOServiceConnector"), Item("ACT_ODBCServiceConnector")});
  return form;
}

// The data view of tables and queries.
std::unique_ptr<TRibbonTabForm> MakeDataViewRibbonForm() {
  auto form = Form("DataViewRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[ HOME | DataView ]";
  Tab(f, "Home");
  Bar(f, "Records", tag,
      {Large("ACT_DataViewNewRecord"), Item("ACT_DataViewDeleteRecord"), Item("ACT_DataViewPostChanges"),
       Item("ACT_DataViewCancelEdit")});
  Bar(f, "Navigation", tag,
      {Large("ACT_DataViewRefreshData"), Item("ACT_DataViewBookMark"), Item("ACT_DataViewGotoLastBookMark")});
  Bar(f, "Options", tag,
      {Item("ACT_DataViewFilter"), Item("ACT_DataViewShowColumns"), Item("ACT_DataViewDisplayRecordCount"),
       Item("ACT_DataViewVirtualMode")});
  return form;
}

// Apart from "Read" and "Write", which need handlers under those names, everything here is an
// action.
std::unique_ptr<TRibbonTabForm> MakeQueryDesignerRibbonForm() {
  auto form = Form("QueryDesignerRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[ HOME | Query ]";
  Tab(f, "Home");
  Bar(f, "Tables", tag, {Large("ACT_QueryShowTable"), Item("ACT_QueryRemoveTable"), Item("ACT_QueryRemoveJoin")});
  Bar(f, "Query Grid", tag,
      {Item("ACT_QueryInsertColumn"), Item("ACT_QueryDeleteColumn"), Item("ACT_QueryClearGrid")});
  Bar(f, "Show/Hide", tag, {Item("ACT_QueryTotals"), Item("ACT_QueryTableNames")});
  Bar(f, "Properties", tag, {Item("ACT_QueryJoinProperties"), Item("ACT_QueryParameters")});
  Bar(f, "WSDL Publish", tag, {Item("Read"), Item("Write")});
  return form;
}

std::unique_ptr<TRibbonTabForm> MakeDesignRibbonForm() {
  auto form = Form("DesignRibbonForm");
  TRibbonTabForm &f = *form;
  Tab(f, "Design");
  Bar(f, "General", "",
      {Large("ACT_ThemeManager"), Item("Manage Styles"), Item("ACT_ResetProjectTheme"), Item("ACT_EditColorTheme"),
       Item("ACT_EditFontTheme")});
  // The four galleries use their captions as names, so their fillers are installed under "Styles",
  // "Colors", "Fonts" and "Effects".
  Bar(f, "Themes", "", {Gallery("Styles"), Gallery("Colors"), Gallery("Fonts"), Gallery("Effects")});
  // In this group only the fill colour has a name that differs from its caption, so its filler
  // goes under "rgiBackgroundColor". "Options..." is a plain button among the galleries and needs
  // a handler instead of a filler.
  Bar(f, "Background", "",
      {NamedGallery("rgiBackgroundColor", "Fill Color"), Gallery("Texture"), Item("Options..."), Gallery("Gradient"), Gallery("Glare")});
  // Home is added last and stays without toolbars. A Bar call appended below this line would land
  // on Home and not on Design.
  Tab(f, "Home");
  return form;
}

std::unique_ptr<TRibbonTabForm> MakeRelationshipRibbonForm() {
  auto form = Form("RelationshipRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[HOME | Model]";
  Tab(f, "Home");
  Bar(f, "Tables", tag, {Large("ACT_RelationshipShowTable"), Item("ACT_RelationshipRemoveTable")});
  Bar(f, "Relationship", tag,
      {Large("ACT_RelationshipAddJoin"), Item("ACT_RelationshipRemoveJoin"), Item("ACT_RelationshipJoinProperties")});
  return form;
}

std::unique_ptr<TRibbonTabForm> MakeNoProjectRibbonForm() {
  auto form = Form("NoProjectRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[HOME | NOPROJECT]";
  Tab(f, "Home");
  // Built apart from the list because Large gives an action item no caption. This one gets both:
  // the action still decides what a click runs, and its name stays the action's.
  TRibbonItem newProject = Large("ACT_NewPalvoProject");
  newProject.Caption = "New Project";
  Bar(f, "New", tag, {newProject});
  Bar(f, "Start", tag, {Large("ACT_Open"), Large("ACT_WelcomePage")});
  Bar(f, "Customize", tag, {Large("ACT_EnvironmentOptions"), Gallery("Color scheme")});
  // An empty caption does no harm to the toolbar's name, which is built from its position:
  // "NoProjectRibbonFormBar4Home".
  Bar(f, "", tag, {Large("ACT_HelpContent")});
  return form;
}

std::unique_ptr<TRibbonTabForm> MakePageDesignerRibbonForm() {
  auto form = Form("PageDesignerRibbonForm");
  TRibbonTabForm &f = *form;
  const std::string tag = "[HOME | PAGE ]";
  Tab(f, "Home");
  Bar(f, "Page", tag,
      {Large("ACT_PagePreview"), Item("ACT_PageParameters"), Item("ACT_PageEdit"), Item("ACT_PageSEO")});
  Bar(f, "URLs", tag, {Large("ACT_ManageURLs")});
  return form;
}

// One form serves several kinds of document: the tag on each toolbar lists the contexts it is
// meant for, such as Form,Widget or REPORT. Some insert actions therefore appear in more than one
// toolbar on purpose, and a new control has to be added to each toolbar whose context offers it.
std::unique_ptr<TRibbonTabForm> MakeFormDesignerRibbonForm() {
  auto form = Form("FormDesignerRibbonForm");
  TRibbonTabForm &f = *form;
  Tab(f, "Home");
  Bar(f, "Controls", "[HOME | Form,Widget]",
      {Large("ACT_ActivateMouseSelect"), Large("ACT_InsertButton"), Item("ACT_InsertEdit"), Item("ACT_InsertLabel"),
       SubMenu("More Controls",
               {Item("ACT_InsertCheckBox"), Item("ACT_InsertRadioButton"), Item("ACT_InsertCombobox"),
                Item("ACT_InsertListbox"), Item("ACT_InsertDateTimeEdit"), Item("ACT_InsertImage"),
                Item("ACT_InsertContainer"), Item("ACT_InsertTabs"), Item("ACT_InsertRectangle"),
                Separator(""), Gallery("Widgets"), Gallery("Other")}),
       NamedGallery("dxBarSubItem_Subforms", "Subforms")});
  // The selected controls' font, text alignment, colours, padding and
  // hyperlink; each item follows the designer's selection.
  Bar(f, "Font", "[HOME | Form,Report,Widget]",
      {NamedCombo("dxBarComboFontName", "Font", {}),
       NamedCombo("dxBarComboFontSize", "Font Size",
                  {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"}),
       Named("dxBarButtonFontSizeUp", "Increase Font Size"), Named("dxBarButtonFontSizeDown", "Decrease Font Size"),
       Named("dxBarManager1Bar5CaptionButtons0", "Font..."), Named("dxBarButtonBold", "Bold"),
       Named("dxBarButtonItalic", "Italic"), Named("dxBarButtonUnderline", "Underline"),
       Named("dxBarButtonStriketrough", "Strikethrough"), Named("dxBarButtonAlignmentLeft", "Align Left"),
       Named("dxBarButtonAlignmentCenter", "Center"), Named("dxBarButtonAlignmentRight", "Align Right"),
       Named("rgiFontNameGalleryGroups3Items1", "Edit Theme Fonts"),
       NamedGallery("dxRibbonGalleryItemLetterSpacing", "Letter Spacing"),
       Named("dxBarButtonAntiAliasing", "Smooth Text")});
  // The placement menu repeats "Both sides", "Center" and "Relative" for the horizontal and the
  // vertical direction. Only the HAlign and VAlign names tell the entries apart, so handlers and
  // state providers must go by name and never by caption.
  Bar(f, "Appearance", "[HOME | Form,Report,Widget]",
      {NamedGallery("dxRibbonGalleryItemFontColor", "Text Color"),
       NamedGallery("dxRibbonGalleryItemBackColor", "Body Color"),
       NamedGallery("dxRibbonGalleryItemBorderColor", "Border Color"),
       NamedSubMenu("SubItem_Effects", "Effects",
                    {NamedGallery("dxRibbonGradientGalleryItem", "Gradient"),
                     NamedGallery("dxRibbonRoundCornersGalleryItem", "Round Corners"),
                     NamedGallery("dxRibbonGlowGalleryItem", "Glow"),
                     NamedGallery("dxRibbonShadowGalleryItem", "Shadow"),
                     NamedGallery("dxRibbonReflectionGalleryItem", "Reflection"), Separator(""),
                     Named("dxBarButton_EffectOptions", "Configure Effects...")}),
       NamedGallery("SubItem_Style", "Style"),
       Named("dxBarButton_Padding", "Padding"),
       Named("btnLink", "Hyperlink"),
       NamedSubMenu("dxBarSubItem_Placement", "Placement",
                    {Named("dxBarLargeButton_HAlignLeft", "Left side"),
                     Named("dxBarLargeButton_HAlignRight", "Right side"),
                     Named("dxBarLargeButton_HAlignJustify", "Both sides"),
                     Named("dxBarLargeButton_HAlignCenter", "Center"),
                     Named("dxBarLargeButton_HAlignRelative", "Relative"), Separator(""),
                     Named("dxBarLargeButton_VAlignTop", "Top side"),
                     Named("dxBarLargeButton_VAlignBottom", "Bottom side"),
                     Named("dxBarLargeButton_VAlignJustify", "Both sides"),
                     Named("dxBarLargeButton_VAlignCenter", "Center"),
                     Named("dxBarLargeButton_VAlignRelative", "Relative"), Separator(""),
                     NamedGallery("rgiDropDown", "Drop Direction"), NamedGallery("rgiButton", "Icon Alignment")})});
  // The zoom steps are separate items, each with a handler under its own name. The caption is only
  // shown and no percentage is stored, so a new step needs an entry here and a handler that knows
  // its value.
  Bar(f, "Zoom", "[HOME | Form,Report,Widget]",
      {Item("ACT_ZoomIn"), Item("ACT_ZoomOut"), Item("ACT_ZoomFitToWindow"),
       NamedSubMenu("dxBarSubItem_Zoom", "Zoom",
                    {Named("btnZoom25", "25%"), Named("btnZoom50", "50%"), Named("btnZoom75", "75%"),
                     Named("btnZoom100", "100%"), Named("btnZoom125", "125%"), Named("btnZoom150", "150%"),
                     Named("btnZoom200", "200%"), Named("btnZoom400", "400%"), Separator(""),
                     Named("btnZoomReset", "View 1:1")})});
  // The spaces keep this caption different from the "Controls" group on the same tab, which is
  // tagged for forms and widgets while this one is tagged for reports. The toolbar names differ in
  // any case, by position: Bar1 and Bar5.
  Bar(f, "  Controls  ", "[HOME | REPORT]",
      {Large("ACT_ActivateMouseSelect"), Item("ACT_InsertLabel"), Item("ACT_InsertImage"),
       Item("ACT_InsertRectangle"), Item("ACT_InsertShape"), Item("ACT_InsertCheckBox"),
       Item("ACT_InsertSubreport"), Item("ACT_InsertPageBreak")});
  Tab(f, "Insert");
  Bar(f, "Standard", "[DEFAULT | Form,Widget]",
      {Large("ACT_ActivateMouseSelect"), Item("ACT_InsertLabel"), Item("ACT_InsertButton"), Item("ACT_InsertEdit"),
       Item("ACT_InsertCheckBox"), Item("ACT_InsertRadioButton"), Item("ACT_InsertCombobox"),
       Item("ACT_InsertListbox"), Item("ACT_InsertDateTimeEdit"), Item("ACT_InsertImage"),
       Item("ACT_InsertContainer"), Item("ACT_InsertTabs"), Item("ACT_InsertSubform"),
       Item("ACT_InsertRectangle")});
  Bar(f, "Extended", "[DEFAULT | Form,Widget]",
      {Item("ACT_InsertShape"), Item("ACT_InsertPaintBox"), Item("ACT_InsertContainerSet"), Item("ACT_InsertTimer"),
       Item("ACT_InsertFlash"), Item("ACT_InsertCalendar"), Item("ACT_InsertPopupWindow"),
       Item("ACT_InsertProgressBar"), Item("ACT_InsertRepeater"), Item("ACT_InsertMenuBar"),
       Item("ACT_InsertFileUploader"), Item("ACT_InsertDropDown")});
  Bar(f, "Flow", "[DEFAULT | Form,Widget]",
      {Item("ACT_InsertFlowButton"), Item("ACT_InsertFlowEdit"), Item("ACT_InsertFlowLabel"),
       SubMenu("More Flow Controls",
               {Item("ACT_InsertFlowCheckBox"), Item("ACT_InsertFlowRadioButton"), Item("ACT_InsertFlowCombobox"),
                Item("ACT_InsertFlowListbox"), Item("ACT_InsertFlowSubform"), Item("ACT_InsertFlowContainer"),
                Item("ACT_InsertFlowDropDown"), Item("ACT_InsertFlowPopupContainer"), Item("ACT_InsertFlowTabs"),
                Item("ACT_InsertFlowPopupWindow"), Item("ACT_InsertFlowImage"), Item("ACT_InsertFlowFlash"),
                Item("ACT_InsertFlowDateTimeEdit"), Item("ACT_InsertFlowCalendar"),
                Item("ACT_InsertFlowProgressBar"), Item("ACT_InsertFlowRectangle")})});
  return form;
}

namespace {

// Returns a reference to the pointer, so the callers below both read and assign it. The pointer
// does not own the form, starts as nullptr and has no lock, so forms must be made, read and freed
// on one thread.
TWebMethodDesignerRibbonForm *&TheWebMethodDesignerRibbonForm() {
  static TWebMethodDesignerRibbonForm *form = nullptr;
  return form;
}

} // namespace

TWebMethodDesignerRibbonForm::~TWebMethodDesignerRibbonForm() {
  // Clears the pointer only if it still means this form. When form A is made, then form B, and A
  // is freed, the pointer goes on naming B. Without the test, freeing A would hide the living B.
  // Freeing B first leaves nullptr, even while A still exists.
  if (TheWebMethodDesignerRibbonForm() == this)
    TheWebMethodDesignerRibbonForm() = nullptr;
}

// Does not use Form, which makes the base type, because the caller needs the extra check button
// and the destructor that clears the process-wide pointer. The helpers take the base type by
// reference and fill the derived form just as well.
std::unique_ptr<TRibbonTabForm> MakeWebMethodDesignerRibbonForm() {
  auto form = std::make_unique<TWebMethodDesignerRibbonForm>();
  TWebMethodDesignerRibbonForm &f = *form;
  // Set before Bar runs, which reads the form's name.
  f.Name = "WebMethodDesignerRibbonForm";
  Tab(f, "Home");
  Bar(f, "Parameters", "[HOME | WebMethod]",
      {Large("ACT_WebMethodAddParameter"), Large("ACT_WebMethodRemoveParameter")});
  // Replaces the generated "WebMethodDesignerRibbonFormBar1Home" with a fixed name. It has to
  // follow the Bar call directly, because it renames whichever toolbar was added last.
  f.Tabs.back().Toolbars.back()->Name = "Bar_WebMethod_Home_Parameters";
  // The button is a member of the form and is in no toolbar's items, so the ribbon model does not
  // carry it. Code that wants it goes through WebMethodDesignerRibbonForm(); it starts unchecked.
  f.PublishWSDLButton.Name = "PublishWSDLButton";
  f.PublishWSDLButton.Caption = "Hide";
  f.PublishWSDLButton.ImageIndex = 38;
  // The raw pointer is taken before ownership passes to the caller, and it stays valid for as long
  // as the caller keeps the form. A second call moves it to the newer form without freeing the
  // older one.
  TheWebMethodDesignerRibbonForm() = form.get();
  return form;
}

// The result is borrowed: test it for nullptr on each use and do not store it, since the form's
// owner may free it at any time.
TWebMethodDesignerRibbonForm *WebMethodDesignerRibbonForm() { return TheWebMethodDesignerRibbonForm(); }

// Passes the functions themselves, so the manager makes the forms by calling them. The order of
// registration is part of the start-up's behaviour, so add a form at its intended place and not
// simply at the end. The common, form designer and web method forms are not registered by this
// function.
void RegisterShellRibbonForms(TRibbonManager &manager) {
  manager.RegisterRibbonFactory(MakeQueryDesignerRibbonForm);
  manager.RegisterRibbonFactory(MakeDataViewRibbonForm);
  manager.RegisterRibbonFactory(MakeExternalDataRibbonForm);
  manager.RegisterRibbonFactory(MakeDesignRibbonForm);
  manager.RegisterRibbonFactory(MakeProjectDesignerRibbonForm);
  manager.RegisterRibbonFactory(MakeRelationshipRibbonForm);
  manager.RegisterRibbonFactory(MakeNoProjectRibbonForm);
  manager.RegisterRibbonFactory(MakePageDesignerRibbonForm);
}

} // namespace bravel::shell
