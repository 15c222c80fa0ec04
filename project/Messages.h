// Texts of the project model shown to the user.
#pragma once

#include <initializer_list>
#include <string>

namespace bravel::project::msg {

// Items and their records
inline constexpr const char Loading[] = "Loading";
// Being inline, each text is one object for the whole program, although the header is included in
// several source files.
inline constexpr const char MiscellaneousFiles[] = "Miscellaneous Files";

// Item editors
inline constexpr const char FrameMissingHead[] = "Error: Frame ";
// Head and Tail texts are joined around a name by plain concatenation, so the spaces at their
// inner ends belong to the message: "Error: Frame " + "Code" + " does not exist!". Trimming one
// would run the words together.
inline constexpr const char FrameMissingTail[] = " does not exist!";
inline constexpr const char OpeningProjectObjectHead[] = "Opening project object '";
// Begins with the quote that closes the one ending OpeningProjectObjectHead; the name goes between
// them without quotes of its own.
inline constexpr const char OpeningProjectObjectTail[] = "'...";
inline constexpr const char ClosingProjectItem[] = "Closing Project Item...";
inline constexpr const char NoEditorYetHead[] = "Items of the kind ";
inline constexpr const char NoEditorYetTail[] = " have no editor yet.";

// Projects
inline constexpr const char NoConversionToPascal[] = "Conversion to Pascal is not supported";
inline constexpr const char ConversionFailed[] =
    "Language conversion failed, due to compilation errors in the project.";
inline constexpr const char ItemNotConvertedHead[] = "Item ";
// Follows ItemNotConvertedHead and the item's name, as in "Item Form1 was not converted: it keeps
// its language and code."
inline constexpr const char ItemNotConvertedTail[] = " was not converted: it keeps its language and code.";
// Ends in a space because the name of what could not be copied follows directly; FolderTail, with
// its leading space, can close the sentence for a folder.
inline constexpr const char CannotCopy[] = "Cannot copy ";
inline constexpr const char FolderTail[] = " folder";
inline constexpr const char DirectoryHead[] = "Directory ";
inline constexpr const char DirectoryExistsTail[] = " already exists and cannot be removed";
inline constexpr const char InitializingProject[] = "Initializing project...";
inline constexpr const char SavingProject[] = "Saving project. Please wait...";
inline constexpr const char ClosingProject[] = "Closing project, please wait...";
// The quotes are part of the pattern, so the database name is passed bare. The same holds for the
// other patterns with a quoted "%s".
inline constexpr const char UnableToConnect[] = "Bravel was unable to connect to the database \"%s\".";
inline constexpr const char ProjectReadOnly[] =
    "The project folder \"%s\" is read-only. The project is opened read-only: nothing will be saved.";
inline constexpr const char ProjectIsReadOnly[] = "The project \"%s\" is read-only and cannot be saved.";
// FormatMessage treats "%d" just like "%s" and takes its arguments as strings, so the port has to
// be converted first, for example with std::to_string.
inline constexpr const char PortBusy[] =
    "Bravel is unable to launch your Vapp for the following reason:\r\n\r\nPort %d is busy and there are no "
    "alternative ports available.";
inline constexpr const char TableNeedsEmbeddedDatabase[] = "Project contains table (%s) which requires embedded database";
inline constexpr const char CertificateFailed[] = "Unable to create the certificate of the project: %s";

// MIME table
inline constexpr const char LoadingMIMETable[] = "Loading MIME table...";
inline constexpr const char InvalidExtension[] = "Invalid extension!";
// Returned by CheckMIMETypeEdit when another entry of the table already has the extension,
// ignoring case.
inline constexpr const char ExtensionExists[] = "This extension already exist!";

// Project manager
inline constexpr const char LoadingDesktop[] = "Loading desktop...";
inline constexpr const char OpeningProject[] = "Opening Project...";
inline constexpr const char OpeningFile[] = "Opening File...";
inline constexpr const char DebugOpenRefused[] =
    "Debug session in Progress. Please stop application before openning another project.";
inline constexpr const char DebugCloseRefused[] =
    "Debug session in Progress. Please stop application before closing project.";
inline constexpr const char NewerProject[] =
    "This project was created or last saved by a more recent version of Bravel.\r\nOpening this project may produce "
    "unpredictable results. Continue to load?";
inline constexpr const char OlderProject[] =
    "This project was created by an older version of Bravel. In order for the application to\r\nfunction correctly "
    "the system needs to update this project. It is recommended that you backup this\r\nproject before updating. "
    "Update now?";
inline constexpr const char UpdatingProject[] = "Updating project documents. Please wait...";
inline constexpr const char UpdateRequired[] = "Cannot open this project without updating.";
// Takes the project first and the reason second; the reason stands alone after a blank line and
// can therefore be a whole message of its own.
inline constexpr const char CannotOpenProject[] =
    "The project \"%s\"\r\ncannot be opened for the following reason:\r\n\r\n%s";
inline constexpr const char CannotOpenFile[] = "Cannot open file %s.";
inline constexpr const char NotAProjectFile[] = "%s is not a Bravel project file.";
inline constexpr const char SavingDocuments[] = "Saving project documents. Please wait...";
inline constexpr const char ConvertingProject[] = "Converting Project Source...";
inline constexpr const char ConvertingRecord[] = "Converting Project Source :%s...";
inline constexpr const char UnableToWrite[] = "Unable to write to %s";
inline constexpr const char CloseProjectQuestion[] = "Are you sure you wish to close this project?";
inline constexpr const char SaveChangesQuestion[] = "Save changes to '%s'?";
inline constexpr const char UDFOutOfDate[] =
    "Your BRNUDF.dll file is out-of-date.\r\n\r\nPlease try copying BRNUDF.dll from the System\\Sys folder of your "
    "Bravel installation\r\nto the UDF folder of your Firebird installation.";

// Item operations
inline constexpr const char CannotCreateTableExternal[] = "Cannot create table. This project uses an external database.";
// Three arguments in this order: the object's name, a line of explanation, and the word that
// completes "object was". CannotRenameObject and CannotRemoveObject take the same three, so a
// change of order in one should be made in all of them.
inline constexpr const char CannotCreateObject[] = "Cannot create project object \"%s\".\r\n%s\r\nCreate status: object was %s";
inline constexpr const char CannotRenameObject[] = "Cannot rename project object \"%s\".\r\n%s\r\nRename status: object was %s";
inline constexpr const char CannotRemoveObject[] =
    "Cannot remove project object : \"%s\".\r\n%s\r\nRemove status: object was %s";
inline constexpr const char CannotBeRenamed[] = "This object cannot be renamed";
inline constexpr const char Renaming[] = "Renaming %s";
inline constexpr const char Removing[] = "Removing project object \"%s\"...";
inline constexpr const char CannotRenameTable[] = "Cannot rename table \"%s\".";
inline constexpr const char CannotRenameQuery[] = "Cannot rename query \"%s\".";
// The line number is a "%s" as well and is passed as text after the item's name.
inline constexpr const char ReferenceChanged[] =
    "The code of \"%s\" changed since the project was compiled (line %s). Compile the project and rename again.";
// The file comes first and the name it uses second; swapped arguments would still give a readable
// but false sentence.
inline constexpr const char ReferenceInLooseFile[] =
    "The file \"%s\" uses \"%s\" and cannot be changed with the project.";
inline constexpr const char EditorNotSaved[] = "The changes to \"%s\" could not be saved.";
inline constexpr const char CannotDeleteTable[] = "Cannot delete table \"%s\"";
inline constexpr const char CannotDeleteQuery[] = "Cannot delete query \"%s\"";
inline constexpr const char TableInRelationship[] =
    "The table \"%s\" is part of one or more relationships, and cannot be removed.\r\nIf you still want to remove "
    "this table, delete all its links in the Relationships window.";
inline constexpr const char TableRemovedFromProject[] =
    "Table \"%s\" has been successfully deleted from this project.\r\nTo delete the table from the original "
    "database, use the application that created it.";
// The kind of item comes before its name: {"table", "Orders"} gives 'a table named "Orders"'. The
// kind is set into running text, so it should be lower case and fit after "a".
inline constexpr const char ReplaceItemQuestion[] =
    "The project already contains a %s named \"%s\". Would you like to replace the existing object?";
inline constexpr const char SameNameAsProject[] = "An item cannot have the same name as the project.";
inline constexpr const char NameNotUnique[] =
    "Error: The project already contains a %s with the same name.\rAll names must be globally unique in Bravel "
    "environment.";
// The refused name comes first and the existing one second: {"Order1", "Orderl"} starts with
// "Order1": on a line of its own and names "Orderl" as the item it resembles.
inline constexpr const char NameTooSimilar[] =
    "\"%s\":\r\nThis name is too similar to the existing item \"%s\".\r\nPlease choose another name.";
inline constexpr const char PackageNamePrefix[] = "All names in this package must start with \"%s\"";

inline constexpr const char PastingObject[] = "Pasting project object \"%s\"...";
inline constexpr const char PasteAsCaption[] = "Paste \"%s\" As";
inline constexpr const char PasteRefusedAddress[] =
    "Cannot paste \"%s\": it does not come from a database file on this computer.";
inline constexpr const char PasteRefusedScript[] =
    "Cannot paste \"%s\": its creation script holds statements other than CREATE TABLE and CREATE INDEX.";

// Themes and navigation
inline constexpr const char ThemeUpdated[] = "Theme \"%s\" has been updated.\r\nApply new version to this project?";
inline constexpr const char LocationStackEmpty[] = "Location Stack Empty";

// File packages
inline constexpr const char PackageDamaged[] = "The package file \"%s\" is damaged.";
// Takes the package file first and the offending name inside it second; PackageDamaged and
// PackageTooLarge take just the file.
inline constexpr const char PackageUnsafeName[] = "The package file \"%s\" holds the name \"%s\", which leaves its folder.";
inline constexpr const char PackageTooLarge[] = "The package file \"%s\" is too large to unpack.";

// Packages
inline constexpr const char InvalidPackageFile[] = "Invalid package file: cannot retrieve package information";
inline constexpr const char DebugInstallRefused[] =
    "Debug session in progress. Please stop the application before installing a package.";
inline constexpr const char DebugUninstallRefused[] =
    "Debug session in progress. Please stop the application before uninstalling a package.";
// The package to be removed comes first, the one that still requires it second.
inline constexpr const char RemovePackageRequired[] =
    "Cannot remove package \"%s\". It is required for package \"%s\"";
inline constexpr const char RemoveOnePackage[] = "Do you want to remove \"%s\" package?";
// The number of packages goes in as text. The wording is plural, and RemoveOnePackage is the
// counterpart for one package, which takes its name instead of a count.
inline constexpr const char RemoveSeveralPackages[] = "Do you want to remove %s selected packages?";
inline constexpr const char UninstallingPackages[] = "Uninstalling packages";
inline constexpr const char RequiredIDE[] = "This package can only be installed in Bravel %s or later.";
inline constexpr const char RequiredPackageMissing[] = "Required package %s has to be installed first";
// Three arguments: the required package, the version asked for and the version present. The last
// two look alike, so swapping them would go unnoticed until someone reads the message.
inline constexpr const char RequiredPackageOutdated[] =
    "Required package %s is outdated.\r\n\r\nVersion required: %s\r\nVersion found: %s";
// Together with the next two texts it covers the three outcomes of comparing versions: the
// installed package is older, newer or the same. Older and newer describe the package already in
// the project, not the one being installed. None of the three takes an argument.
inline constexpr const char PackageOlderInstalled[] =
    "This project contains an older version of the same package.\r\nWould you like to replace it?";
inline constexpr const char PackageNewerInstalled[] =
    "This project contains a newer version of the same package.\r\nAre you sure you want to replace it?";
inline constexpr const char PackageSameInstalled[] =
    "There is already a package with the same name and version in this project.\r\nWould you like to reinstall it?";
inline constexpr const char InstallingPackage[] = "Installing Package...";
// The package comes first and the receiving project second.
inline constexpr const char InstallPackageQuestion[] = "Install the package \"%s\" into the project \"%s\"?";
inline constexpr const char PackageNeedsEmbeddedDatabase[] =
    "Package contains items that require embedded database.\r\n\r\nPlease enable \"Use Embedded Database\" in "
    "Preferences | Server dialog.";
inline constexpr const char PackageItemConflict[] = "Cannot install package: project already contains item \"%s\"";
inline constexpr const char PackageItemKind[] = "Item \"%s\" cannot be added to the project";
// The list goes in as one argument after the line break, so several files have to be joined into a
// single string beforehand.
inline constexpr const char PackageNotInstalled[] =
    "Package has not been installed correctly. The following files are missing:\r\n%s";

// The package comes first and the library second. The question tells the user that the library is
// code that will run, so it makes sense only when asked before the library is loaded.
inline constexpr const char LoadSettingsDialogQuestion[] =
    "The package \"%s\" shows its settings with the library \"%s\", which runs with your rights.\r\nLoad it?";

// Templates and new projects
inline constexpr const char TemplateMissing[] = "The project template \"%s\" does not exist.";
inline constexpr const char TemplateNoDialect[] = "The project template \"%s\" has no project for this language.";
inline constexpr const char CreatingNewProject[] = "Creating new project...";
// The second argument is a separate sentence giving the cause, set after the full stop; with an
// empty cause the text merely ends in a space.
inline constexpr const char CannotCreateProjectFolder[] = "Cannot create the project folder \"%s\". %s";
inline constexpr const char SpecifyFileName[] = "Please specify a filename.";
inline constexpr const char FileAlreadyExists[] = "The file \"%s\" already exists.\r\nPlease choose another filename.";
inline constexpr const char NameReserved[] = "\"%s\" is reserved for internal use. Please choose another name.";

// Database server checks
inline constexpr const char LoginFailed[] = "Login failed! Please try again.";
inline constexpr const char LoginPrompt[] = "Please enter your username and password:";

// Item wizards
inline constexpr const char WizardWorking[] = "The wizard is working, please wait...";
inline constexpr const char FieldNameTakenHead[] = "You already have a field named \"";
// Closes the quote that FieldNameTakenHead opens, so the field's name is put between the two
// without quotes.
inline constexpr const char FieldNameTakenTail[] = "\".\r\nPlease choose another name.";
inline constexpr const char ReservedFieldPrefix[] =
    "The suffix \"BRN$\" is reserved for Bravel system fields,\r\nwhich will be added automatically to your "
    "table.\r\nPlease choose another name.";
inline constexpr const char AtLeastOneField[] = "You must have at least one field.";
// Ends in a line break so that the details can be appended directly on the next line.
inline constexpr const char PrimaryKeyParseError[] = "Error parsing primary key:\r\n";
// Starts with a line break, so it has to follow some other text, such as the name of the field
// concerned.
inline constexpr const char PrimaryKeyTypeTail[] = "\r\nThis type of field cannot be used as a primary key.";
inline constexpr const char PrimaryKeyInvalidHead[] = "The primary key is not valid.\r\n'";
// Here the name is enclosed in single quotes, opened at the end of PrimaryKeyInvalidHead and
// closed at the start of this text: 'ID': no such field exists.
inline constexpr const char PrimaryKeyInvalidTail[] = "': no such field exists.";
inline constexpr const char ParameterNameTakenHead[] = "A parameter named \"";
inline constexpr const char ParameterNameTakenTail[] = "\" already exists.\r\nPlease choose another name.";
inline constexpr const char PackagePrefixMissing[] = "Please specify the package prefix.";
// The same wording as SavingDocuments, held separately: a change to one does not reach the other.
inline constexpr const char SavingProjectDocuments[] = "Saving project documents. Please wait...";
inline constexpr const char AtLeastOneDataSource[] = "You must choose at least one data source.";
inline constexpr const char DataSourceMissingHead[] = "The data source \"";
inline constexpr const char DataSourceMissingTail[] = "\" does not exist.";
// The report pair uses single quotes where DataSourceMissingHead and its tail use double ones, so
// a head must be joined with its own tail or the quotes will not match.
inline constexpr const char ReportDataSourceMissingHead[] = "The data source '";
inline constexpr const char ReportDataSourceMissingTail[] = "' does not exist.";
// Has no head of its own name; it closes a double quote and so fits after DataSourceMissingHead
// and a source's name. The line break at the end leaves room for the list of fields.
inline constexpr const char SourceInUseTail[] = "\" cannot be removed.\r\nThe following fields are being used:\r\n";
inline constexpr const char SelectDatabase[] = "Select Database";
inline constexpr const char GroupControlsDeleted[] = "There are controls in this group that will be deleted. Continue?";

} // namespace bravel::project::msg

namespace bravel::project {

// The text with each "%s" or "%d" replaced by the next argument in turn.
inline std::string FormatMessage(const char *pattern, std::initializer_list<std::string> args) {
  // The result is built in one pass over the pattern and inserted text is not scanned again, so an
  // argument that itself contains "%s", such as an odd file name, appears unchanged.
  std::string text;
  // Arguments are used strictly from left to right; a pattern cannot name one by position, so
  // rewording a text must keep the order of its placeholders or change the callers too.
  auto next = args.begin();
  for (const char *p = pattern; *p; ++p) {
    // At the pattern's last character p[1] is the terminating zero, so a "%" at the end is copied
    // as it is. There is no escape: "%%" stays two signs. Once the arguments are used up, further
    // placeholders remain visible in the text instead of reading past the list.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && next != args.end()) {
      text += *next++;
      // Steps over the letter after "%"; the loop's own increment then moves on to the next
      // character. Without it, "%s" would leave a stray "s" behind the argument.
      ++p;
    } else {
      text += *p;
    }
  }
  // Surplus arguments are dropped silently. With "Renaming %s" and {"Form1", "Form2"} the result
  // is "Renaming Form1"; with an empty list it is the pattern itself.
  return text;
}

} // namespace bravel::project
