// The shell's own texts, exactly as the user sees them.
#pragma once

namespace bravel::shell::messages {

// Names ending in Head, Middle and Tail are pieces of one message: the varying text goes between
// them, so their quotes, brackets and edge spaces belong to the sentence. "Project file '" +
// "a.bvp" + "' does not exist!" reads "Project file 'a.bvp' does not exist!". A change to one
// piece has to be checked against its partners.
inline constexpr const char ProductName[] = "Bravel WQ";
// Ends in an open "found : " because the version read from the file follows it. The "1.2" is plain
// text here, so a new configuration version means changing this sentence as well as the check.
inline constexpr const char ConfigIgnored[] = "Existing config file ignored: current version : 1.2, found : ";
inline constexpr const char ProjectFileMissingHead[] = "Project file '";
inline constexpr const char ProjectFileMissingTail[] = "' does not exist!";
inline constexpr const char CannotOpenFileHead[] = "Cannot open file ";
inline constexpr const char OpeningFile[] = "Opening File...";
inline constexpr const char ClosingBravel[] = "Closing Bravel...";
inline constexpr const char DebugSessionInProgress[] = "Debug session in Progress. Terminate?";
inline constexpr const char BuildPrefix[] = "Build: ";
inline constexpr const char TipsFooter[] = "Press F1 for more help";
inline constexpr const char DockLayoutDamagedHead[] = "The dock layout file ";
inline constexpr const char DockLayoutDamagedTail[] = " is damaged; the panels take their first places.";
inline constexpr const char SearchInProgress[] = "Search in progress....";
inline constexpr const char SearchCaptionHead[] = "Search (";
inline constexpr const char SearchCaptionTail[] = ")";
// The line breaks are part of the layout, and the shortcut, the two file extensions and the
// program name are spelled out by hand: a change to one of those has to be repeated here.
inline constexpr const char NoDocumentHint[] =
    "To open a project, choose Open (Ctrl+O),\ndrop a project file (.bvp or .bvs) on this window,\n"
    "or start Bravel with the project file's name: bravel MyProject.bvp";
inline constexpr const char NoProjectReader[] = "Projects cannot be opened: no project store reader is installed.";
// Three pieces around two names: the tab that was not found, then the bar that asked for it.
inline constexpr const char InvalidRibbonTabHead[] = "Invalid Ribbon tab \"";
inline constexpr const char InvalidRibbonTabMiddle[] = "\" referrenced by \"";
inline constexpr const char InvalidRibbonTabTail[] = "\" Bar.";
// A command whose subsystem is not there yet: "CAPTION comes with FEATURE.".
inline constexpr const char ComesWith[] = " comes with ";
// Fills the FEATURE place after ComesWith, giving "CAPTION comes with a later version"; neither
// constant holds the closing full stop.
inline constexpr const char LaterVersion[] = "a later version";
// A theme gallery opened while no installed theme can be applied.
inline constexpr const char NoThemeInstalled[] = "No theme is installed";
inline constexpr const char PackageCreatedHead[] = "The package \"";
inline constexpr const char PackageCreatedTail[] = "\" was created.";
// Ends in a question, so it needs a dialog with a yes and a no answer. The breaks are CR LF,
// unlike the plain LF of the crash offer below.
inline constexpr const char DefaultPageNotSet[] =
    "This project's default page option does not appear to be set.\r\nYou must specify default page before you "
    "can run the project.\r\nWould you like to do this now?";
inline constexpr const char DeployWhileDebugging[] =
    "Debug session in progress. Please stop the application before deploying.";
inline constexpr const char ReportSent[] = "Your report has been sent";
// Delete Record of a table's or query's data view removes the row from the
// database at once: it asks first, as the grid's own delete does.
inline constexpr const char DeleteRecordQuestion[] = "Delete record?";
// Holds a %s for the theme's name, so it has to go through a formatting call, unlike the Head and
// Tail pairs, which are joined.
inline constexpr const char ResetThemeNotFound[] = "Cannot reset project theme. Original theme %s not found";
inline constexpr const char ResetThemeQuestion[] =
    "Resetting project theme will remove all custom color, font and style settings. Do you want to continue?";
inline constexpr const char ResettingTheme[] = "Resetting Project Theme. Please wait...";
inline constexpr const char NoCrashReportService[] = "No crash-report service is set in the configuration.";
inline constexpr const char CannotSaveReportHead[] = "Cannot save the report to ";
// The detail about the last run goes between the brackets. The tail explains No and Cancel
// separately, so the question needs three buttons: with two, one of the described answers could
// not be given.
inline constexpr const char CrashOfferHead[] = "Bravel WQ ended unexpectedly last time (";
inline constexpr const char CrashOfferTail[] =
    ").\nWould you like to see the crash report?\n(No sets the report aside; Cancel asks again next time.)";
inline constexpr const char CrashMessageHead[] = "The environment was stopped by ";
inline constexpr const char DamagedCrashReportHead[] = "The crash report ";
inline constexpr const char DamagedCrashReportTail[] = " is damaged and was set aside.";

// The code views.
inline constexpr const char NoDocumentToConvert[] = "No document to convert.";
inline constexpr const char DocumentNotOpenToConvert[] = "Document must be open before it can be converted.";
inline constexpr const char CannotConvertHead[] = "Document \"";
inline constexpr const char CannotConvertTail[] =
    "\" cannot be converted at this time.\r\nPlease compile the project and try again.";
// ConvertToLanguage puts this on the status bar both when no conversion service is registered and
// when the service refuses.
inline constexpr const char UnitNotBound[] =
    "The code cannot be converted: its unit is not compiled yet. Compile the project first.";
// LoadFromRecord stores this as the view's notice when the item's charset is UTF-8 but its bytes
// fail IsValidUtf8; the label above the editor shows it.
inline constexpr const char NotUtf8Notice[] =
    "This text is not valid UTF-8: it is open read-only so that saving cannot change its bytes.";

} // namespace bravel::shell::messages
