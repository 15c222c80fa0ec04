// Message texts of the database design tools.
#pragma once

namespace bravel::dbdesign::msg {

// The SQL reader.
inline constexpr const char IncompleteSQL[] = "Invalid or incomplete SQL syntax";
inline constexpr const char AndExpected[] = "Syntax error (AND expected)";
inline constexpr const char LikeExpected[] = "Syntax error (LIKE, CONTAINING or STARTING WITH expected)";
inline constexpr const char OperandWithoutOperator[] =
    "The expression you entered contains invalid syntax.\r\nYou may have entered an operand without an operator";
inline constexpr const char NestedTooDeeply[] = "The SQL text is nested too deeply";
// Then the query's name and "'".
inline constexpr const char CircularQuery[] = "Circular Query '";
// Then the token's text.
inline constexpr const char UnknownToken[] = "Unknown token:";
inline constexpr const char UnnamedParameter[] =
    "Unnamed parameters (?) cannot be used: name the parameter, as in :NAME";
// Warnings: the name as written, then as the database reads it unquoted.
inline constexpr const char UnquotedNameKeepsCase[] =
    "The unquoted name %s is used as written, with its case; the database would read it as %s";


// The table designer.
inline constexpr const char NotInList[] =
    "The text you entered isn't an item in the list.\rSelect an item from the list or enter text that matches one "
    "of the listed items.";
inline constexpr const char MaxRowCount[] = "Maximum table row count is exceeded";
// Then the name and a closing double quote.
inline constexpr const char InvalidRowName[] = "Invalid row name \"";
inline constexpr const char InvalidColName[] = "Invalid Col name \"";
inline constexpr const char NoEditorForRow[] = "No editor defined for this row";
inline constexpr const char CannotValidate[] = "Unknown error. Cannot validate table definition!";
// Then the field's name and "\"?".
inline constexpr const char DeleteFieldQuestion[] = "Do you want to delete the field \"";
inline constexpr const char RelationshipEntry[] = "Relationship";
inline constexpr const char EditTypesEntry[] = "<Edit User Defined Types...>";
inline constexpr const char PrimaryKeyIndexed[] =
    "Removing or changing the index for this field would require removal of the primary key.\rIf you want to "
    "delete the primary key, select that field and click the primary key button.";
// The reason a design that could not be read is not saved; then the cause.
inline constexpr const char DesignNotLoaded[] = "The table design could not be read, so it is not saved: ";
inline constexpr const char DesignStreamKept[] =
    "The table's designed component could not be read; it is kept as stored.";

// The index editor.
inline constexpr const char NoFieldDefined[] = "No field is defined for this table";
// Then the kind text and "\" kind index".
inline constexpr const char CannotDeleteKindIndex[] = "Cannot delete a \"";
inline constexpr const char IndexNeedsAField[] = "Cannot remove field. An index must have at least one field";

// The user-defined type editor.
// Then the name and "\"?".
inline constexpr const char DeleteTypeQuestion[] = "Do you want to delete the User Defined Type \"";
inline constexpr const char TypeInUse[] =
    "Can not Delete this User Defined Type. It is currently being used in the application.";

// The expression minimizer. Then the operator, " in " and the expression.
inline constexpr const char InvalidOperator[] = "Invlid operator ";

// The schema diagram and the relationship designer.
// Then the primary box's alias, a blank and the related box's alias.
inline constexpr const char CannotCreateSchemaLink[] = "Cannot create schema link between ";
inline constexpr const char RelationshipExists[] =
    "A relationship already exist.\rDo you want to edit the existing relationship?\rTo create a new relationship , "
    "click No";
// Then the row (from 0), then FieldNameMissingEnd.
inline constexpr const char FieldNameMissing[] = "A field name is missing in row ";
inline constexpr const char FieldNameMissingEnd[] =
    ".\ryou haven't selected a matching field for this relationship in each row of the grid.";
inline constexpr const char NewRelationshipNotInList[] =
    "The text you entered isn't an item in the list.\rSelect an item from the list, or enter text that matches one "
    "of the items in the list.";
// The box's caption and its keys, "," between.
inline constexpr const char RemoveTableKeys[] =
    "Removing \"%s\" from the diagram removes these foreign keys from the database: %s.\r\nDo you want to remove "
    "them?";
// The section's name.
inline constexpr const char DamagedRelationEntry[] = "The relationship diagram's entry \"%s\" is damaged and was skipped.";
inline constexpr const char MissingTableMark[] = " (missing)";
inline constexpr const char KindOneToOne[] = "One-To-One";
inline constexpr const char KindOneToMany[] = "One-To-Many";
inline constexpr const char KindIndeterminate[] = "Indeterminate";

// The parameter grids.
inline constexpr const char SystemParametersCannotBeRemoved[] = "System Parameters Cannot be removed.";
inline constexpr const char ParameterExists[] = "There is already a parameter named \"%s\".\r\nPlease choose another name.";
inline constexpr const char ParameterTooSimilar[] =
    "The name \"%s\" is too similar to the existing parameter \"%s\".\r\nPlease choose another name.";
inline constexpr const char DeleteParameterQuestion[] = "Do you want to delete the parameter \"%s\"?";

// The SQL view of a query. The syntax error box: the head, the reader's
// message, then the tail.
inline constexpr const char SyntaxErrorHead[] = "The following syntax error was encountered:\r\n\r\n";
inline constexpr const char SyntaxErrorTail[] =
    "\r\n\r\nWhat would you like to do?\r\nCancel - return to the SQL code and correct the error.\r\nIgnore - "
    "disable syntax checking for this query (not recommended).";
inline constexpr const char OfferSQLQuery[] =
    "You cannot modify the SQL code of a visual query directly.\r\nYou should create a non-visual query "
    "instead.\r\nWould you like to create one now?";

// The data view of tables and queries.
inline constexpr const char NoDataset[] = "No Dataset Available.";
// Then the item kind's name, SaveFirstMiddle, the name again and SaveFirstTail.
inline constexpr const char SaveFirstHead[] = "You must first save the ";
inline constexpr const char SaveFirstMiddle[] = ".\rDo you want to save the ";
inline constexpr const char SaveFirstTail[] = " now?";
inline constexpr const char UpdatingDatabase[] = "Updating database...";
inline constexpr const char UnassignedParameters[] =
    "There are unassigned parameters in this query.\r\nThe query result will be undetermined until values are "
    "assigned to these parameters.\r\n\r\nWould you like to assign values now?";
inline constexpr const char SaveGridLayout[] = "Do you want to save changes to the layout of the grid?";
// The data view of an item it cannot show: no statement or no rows to read,
// or a data set of a kind the view does not read.
inline constexpr const char NoRowsToShow[] = "\"%s\" has no rows to show: it has no statement, or its database cannot run it.";
inline constexpr const char DataViewReadsFirebirdOnly[] =
    "The data view shows the rows of Firebird databases only: \"%s\" lives in another kind of database.";
inline constexpr const char SortNeedsAllData[] =
    "Column sorting can only work when all data is loaded.\r\nUntick Virtual Mode on a DataView Ribbon to enable "
    "column sorting";
inline constexpr const char UnknownCount[] = "(unknown)";

// The backup and restore dialogs.
inline constexpr const char InvalidBackupFileName[] = "Invalid Backup file name...";
inline constexpr const char RestoreNamesMissing[] =
    "Either the Backup file name or the Database file name is Not specified...";

// The table validator. Arguments as the texts show.
inline constexpr const char UnknownValidationError[] = "Unknown error. Cannot validate table definition!";
inline constexpr const char TableNameMissing[] = "Table name is missing.";
inline constexpr const char TableNameTaken[] = "You already have a table named \"%s\".";
inline constexpr const char FieldNameTaken[] = "You already have a field named \"%s\".";
inline constexpr const char NameTooSimilar[] =
    "\"%s\": this name is too similar to the existing field \"%s\".\r\nPlease choose another name.";
inline constexpr const char ValidatorFieldNameMissing[] =
    "A field name is missing.\rYou have defined a data type or a description for a field without specifying the "
    "field name.";
inline constexpr const char RelationshipFieldRenamed[] =
    "You are trying to change the name of this field from \"%s\" to \"%s\".\r\nThis field is currently being used "
    "in one or more relationships.\r\nIf you still want to make this change, delete the links to this field in the "
    "Relationships window before saving the table.";
inline constexpr const char RelationshipFieldRetyped[] =
    "You are trying to change the type of field \"%s\" from %s to %s.\r\nThis field is currently being used in one "
    "or more relationships.\r\nIf you still want to make this change, delete the links to this field in the "
    "Relationships window before saving the table.";
inline constexpr const char RelationshipFieldDeleted[] =
    "You are trying to delete the field \"%s\".\r\nThis field is currently being used in one or more "
    "relationships.\r\nIf you still want to make this change, delete the links to this field in the Relationships "
    "window before saving the table.";
inline constexpr const char RelationshipFieldsDeleted[] =
    "You are trying to delete the following fields:\r\n%s\r\nThese fields are currently being used in one or more "
    "relationships.\r\nIf you still want to make this change, delete the links to these fields in the "
    "Relationships window before saving the table.";
inline constexpr const char RelationshipKeyReassigned[] =
    "You are trying to reassign the primary key of table \"%s\".\r\nThe primary key is being used in one or more "
    "relationships, and cannot be reassigned.\r\nIf you still want to make this change, delete the links to the "
    "primary key in the Relationships window before saving the table.";
// The name, how many names were tried, and the reason the last one failed.
inline constexpr const char AutoRenameGaveUp[] =
    "No name for \"%s\" passed the checks after %d tries:\r\n%s";

// The import and export of outside tables.
inline constexpr const char OLEDBNotAvailable[] = "OLE DB data sources are not available on this platform.";
inline constexpr const char NoApplicationDatabase[] = "The project has no application database.";
// A table of a connector whose database does not open: the project's own
// database is not shown (nor written) in its place.
inline constexpr const char ConnectorDatabaseNotOpened[] = "The database of connector \"%s\" cannot be opened.";
inline constexpr const char ExternalTableNotRead[] = "The table \"%s\" could not be read.";
inline constexpr const char ImportedTableNotMade[] = "The table \"%s\" could not be made in the project.";
inline constexpr const char ImportedTableNotCreated[] =
    "The table \"%s\" could not be made in the application database.";
inline constexpr const char ExportedTableNotMade[] = "The table \"%s\" could not be written.";

// The import and export wizards.
inline constexpr const char FileNameMissing[] = "File name should be specified";
inline constexpr const char CannotConnect[] =
    "Bravel was unable to connect to the database due to the following error:\r\n\r\n";
inline constexpr const char NoTableSelected[] = "Please select table(view)";

// The data view's field editors.
inline constexpr const char BlobCellText[] = "(BLOB)";
inline constexpr const char CannotCreateDirectory[] = "Cannot create directory: ";
// Then the path and ".".
inline constexpr const char CannotDeleteFile[] = "Cannot delete file: ";
inline constexpr const char DamagedFileBlob[] = "The field's value is damaged: what could be read of it is shown.";
// The popup memo: then the character set's name and the tail.
inline constexpr const char CharsetLacksHead[] =
    "The text cannot be saved because it contains characters outside of the ";
inline constexpr const char CharsetLacksTail[] =
    " character set.\r\n\r\n(Character set options are located in the New Project wizard.). Continue Anyway?";
inline constexpr const char ConfirmClearField[] = "Do you want to permanently delete the content of the current field?";

} // namespace bravel::dbdesign::msg
