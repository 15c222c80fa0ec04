// Message texts of the database layer, each written once. Arguments are
// filled in with rtl::Format.
#pragma once

namespace bravel::database::msg {

// The handle.
inline constexpr const char CannotOpenDatabase[] = "Cannot open database";
inline constexpr const char ExternalDatabaseOperation[] =
    "The requested operation cannot be performed on an external database.";
// Six sentence openings, not formats: they hold no %s and end in an open quote, so the name and a
// closing quote have to be appended. With Orders this one becomes Cannot update table 'Orders'.
// Given to rtl::Format instead, they would drop the name.
inline constexpr const char CannotUpdateTable[] = "Cannot update table '";
inline constexpr const char CannotDeleteTable[] = "Cannot delete table '";
inline constexpr const char CannotRenameTable[] = "Cannot rename table '";
inline constexpr const char CannotUpdateQuery[] = "Cannot update query '";
inline constexpr const char CannotDeleteQuery[] = "Cannot delete query '";
inline constexpr const char CannotRenameQuery[] = "Cannot rename query '";
// Complete as it stands: no open quote, so nothing has to be appended.
inline constexpr const char CannotUpdateDomains[] = "Cannot update user defined types";
// The four titles up to the rename ones also end in an open quote and need the name and a closing
// quote after them.
inline constexpr const char UpdateTableTitle[] = "UPDATE TABLE '";
inline constexpr const char DeleteTableTitle[] = "DELETE TABLE '";
inline constexpr const char UpdateQueryTitle[] = "UPDATE QUERY '";
inline constexpr const char DeleteQueryTitle[] = "DELETE QUERY '";
// A format, unlike the titles before it: the old name comes first, the new one second. Orders and
// Sales give RENAME TABLE "Orders" to "Sales".
inline constexpr const char RenameTableTitle[] = "RENAME TABLE \"%s\" to \"%s\"";
inline constexpr const char RenameQueryTitle[] = "RENAME QUERY \"%s\" to \"%s\"";
// The blanks at both ends belong to the text; trimmed, it would run into whatever stands next to
// it.
inline constexpr const char RelativeLocation[] = "  Relative - ";

// The driver interface.
inline constexpr const char ConnectingTo[] = "Connecting to %s...";
inline constexpr const char DisconnectingFrom[] = "Disconnecting from %s...";
inline constexpr const char UpdatingQueryDefinition[] = "Updating query definition...";
// Goes through rtl::Format, which puts the name between the closed quotes. DeleteTableTitle needs
// its name appended, so the two cannot be swapped without changing the caller.
inline constexpr const char DeleteTableScript[] = "Delete Table '%s'";
inline constexpr const char DeleteQueryScript[] = "Delete query '%s'";
// File dialog filters are pairs of label and pattern parted by bars. This is one whole pair, so
// joining it to another takes a bar in between.
inline constexpr const char AllFilesFilter[] = "All Files|*.*";

// Data types.
inline constexpr const char UnknownType[] = "Unknown";

// Storage records.
inline constexpr const char NoComponentConverter[] =
    "The visual properties of \"%s\" cannot be read: no component description converter is installed.";

// Backups and restores through the service manager.
inline constexpr const char ServicePathTooLong[] = "The file name is too long for the service manager: %s...";
// The accepted sizes are spelled out in the text, so a change to the accepted set has to be made
// here too. A size of 2048 gives "... 8192 or 16384, not 2048."
inline constexpr const char InvalidRestorePageSize[] = "A restored database's page size is 4096, 8192 or 16384, not %s.";
inline constexpr const char NoRestoreWorkName[] = "No free file name beside %s to restore into.";
// Promises that the database is unchanged, so it fits only a failure that comes before the old
// file is touched. Trouble while swapping the files has the next message, which makes no such
// promise.
inline constexpr const char RestoreIncomplete[] =
    "The backup file %s could not be restored completely; the database was left as it was.";
inline constexpr const char CannotReplaceDatabase[] = "The database %s could not be replaced by the restored one: %s";

// File blobs.
inline constexpr const char LinkedFileOutsideFolder[] =
    "The file name \"%s\" of a linked field is not inside its folder.";

// The Firebird driver.
inline constexpr const char FirebirdOpenFilter[] =
    "FireBird Files (*.bvd, *.fdb, *.gdb)|*.Bvd;*.fdb;*.gdb|All Files|*.*";
// The pattern in parentheses is only part of the label; the one after the bar does the filtering.
// An extension added to one has to be added to the other.
inline constexpr const char FirebirdBackupFilter[] = "FireBird Backup Files (*.gbk)|*.gbk|All Files|*.*";
// The database's character set fills the first %s, the project's the second; swapped, the message
// would still read well but state the opposite.
inline constexpr const char CharacterSetIncompatible[] =
    "The database character set (%s) is not compatible with the character set of this project (%s).";
inline constexpr const char DynamicSQLError[] = "Bravel Dynamic SQL Error:";
// Fixed and variable text are subtypes of the one type fbtText, hence two help texts for it.
// SetTextKind selects the fixed one with subKind 1.
inline constexpr const char HelpTextFixed[] =
    "Text is fixed-length character data type. The 'size' property specifies the exact number of characters stored "
    "with a minmum of 1 and a maximum of 32,767 characters.";
inline constexpr const char HelpTextVariable[] =
    "Text is a variable-length character data type. The 'size' property specifies the maximum number of characters "
    "in the string.";
// The GUID texts come in two pairs: here the user supplies the value, in the HelpAutoGuid ones the
// system does. Within a pair only the storage differs: 16 raw bytes as octets, or the longer
// hexadecimal spelling as a string.
inline constexpr const char HelpGuidString[] =
    "A globally unique identifier, stored as a string, values to be specified by the user";
inline constexpr const char HelpGuidOctets[] =
    "A globally unique identifier, stored as octets, values to be specified by the user";
inline constexpr const char HelpMemo[] =
    "A Memo is used to store very large text data of indeterminate and variable size.";
// The limits are those of 16 bits with a sign: -2^15 to 2^15 - 1.
inline constexpr const char HelpSmallInteger[] =
    "Small Integer is a signed short integer with a range from -32,768 to 32,767.";
inline constexpr const char HelpInteger[] =
    "Integer is a signed integer with a range from -2,147,483,648 to 2,147,483,647.";
// The 24 significant bits of a single give about 24 x 0.301 = 7.2 decimal digits; 16,777,217 is
// the first whole number it cannot hold.
inline constexpr const char HelpSingle[] =
    "Single specifies a single-precision, 32-bit floating point data type with a "
    "precision of approximately 7 decimal digits.";
// 53 significant bits, so about 53 x 0.301 = 15.9 digits, of which 15 can be relied on.
inline constexpr const char HelpDouble[] =
    "Double specifies a double-precision, 64-bit floating point data type with a "
    "precision of approximately 15 decimal digits.";
// The escapes are the three UTF-8 bytes of an en dash. The literal is broken after each dash on
// purpose: a hex escape takes in every hex digit that follows, so \x93 joined to the "2" or "1"
// after it would become one escape too large for a char.
inline constexpr const char HelpBigInteger[] =
    "Big Integer is a signed long integer with a possible range from \xE2\x80\x93"
    "2^63+1 .. 2^63 \xE2\x80\x93"
    "1.";
inline constexpr const char HelpFixedDecimal[] =
    "Fixed Decimal is for handling numeric data with a fixed decimal point. The storage size is defined by the "
    "values of precision and decimal places.";
// Firebird counts time in ten-thousandths of a second: a day has 86,400 x 10,000 = 864,000,000 of
// them, which fits in 32 bits.
inline constexpr const char HelpTime[] =
    "'TIME' stores time as a 32-bit longword. Valid times are from 00:00 AM to 23:59.9999 PM. Values are "
    "automatically adjusted to take account of the user's time zone.";
inline constexpr const char HelpTimeStamp[] =
    "'TimeStamp' is stored as two 32-bit longwords and is a combination of 'Date' and 'Time'. Values are "
    "automatically adjusted to take account of the user's time zone.";
inline constexpr const char HelpDate[] = "'DATE' stores a date as a 32-bit longword. Valid dates are from January 1, "
                                         "100 a.d. to February 29, 32768 a.d.";
// "Float" here has nothing to do with floating point: the storage is the same longword as for
// TIME, and the difference is that no time zone adjustment is made.
inline constexpr const char HelpFloatTime[] =
    "'Float TIME' stores time as a 32-bit longword. Valid times are from 00:00 AM to 23:59.9999 PM. Values are not "
    "adjusted for the user's time zone.";
inline constexpr const char HelpFloatTimeStamp[] =
    "'Float Time Stamp' is stored as two 32-bit longwords and is a combination of 'Date' and 'Time'. Values are not "
    "adjusted for the user's time zone.";
// Fixed point keeps decimal fractions exact; 0.10, for one, has no exact binary floating-point
// form.
inline constexpr const char HelpCurrency[] =
    "Currency is a fixed-point data type that minimizes rounding errors in monetary calculations.";
inline constexpr const char HelpPicture[] = "Picture data type is used to store graphics images.";
inline constexpr const char HelpBlob[] =
    "A Blob is used to store very large data objects of indeterminate and variable size.";
inline constexpr const char HelpDocument[] =
    "Document data type is used to store data files such as pdf, MS Word, Excel, etc.";
inline constexpr const char HelpMultiMedia[] =
    "MultiMedia data type is used to store music and video files such as avi, mpg, etc.";
inline constexpr const char HelpAutoGuidString[] = "A globally unique identifier, stored as a string, assigned by "
                                                   "system whenever a new record is added to a table. ";
inline constexpr const char HelpAutoInteger[] = "A unique sequential (incremented by 1) number assigned by system "
                                                "whenever a new record is added to a table.";
inline constexpr const char HelpAutoGuidOctets[] = "A globally unique identifier, stored as octets, assigned by "
                                                   "system whenever a new record is added to a table. ";
inline constexpr const char HelpYesNo[] = "Yes/No data type is used to store values that contain only one of two "
                                          "values (Yes/No, True/False, or On/Off).";
inline constexpr const char HelpHyperLink[] = "HyperLink data type is used to store URL";
inline constexpr const char HelpSizeText[] = "The maximum number of charachter you can enter in the field.";
// The upper limit of 18 matches a 64-bit integer: its largest value, 9,223,372,036,854,775,807,
// has 19 digits, so any 18-digit number fits but not every 19-digit one.
inline constexpr const char HelpSizeCurrency[] =
    "Size is the total number or maximum number of digits, both significant and fractional, that can appear in a "
    "field of this datatypes. The allowable range for precision is from 1 to a maximum of 18.";
inline constexpr const char HelpDecimalPlaces[] =
    "The number of digits that appear to the right of the decimal separator.";
inline constexpr const char HelpFormat[] =
    "The display layout for the field. Select a predefined format or enter a custom format.";
inline constexpr const char HelpDefaultValue[] = "A value that is automatically entered in this field for new records.";
inline constexpr const char HelpRequired[] = "Require data entry for this field.";
inline constexpr const char HelpValidationRule[] =
    "An expression that limits the values that can be entered in the field.";
// Quotes the wording of an option, so the text has to follow when that wording changes.
inline constexpr const char HelpIndexed[] = "An index speeds up searches and sorting on the field, but may slow "
                                            "updates. 'Yes - No Duplicates' prohibits duplicate values in the field.";
inline constexpr const char HelpValidationText[] =
    "The error message that appears when you enter a value prohibited by the validation rule.";
inline constexpr const char HelpRootFolder[] = "The root folder for URL.";
inline constexpr const char HelpBrowserCache[] =
    "In order to increase performance enable browser caching by choosing the 'cache' option in the list. This will "
    "allow the browser to keep a local copy of this field and only requesting a new copy if the copy in its local "
    "cache has expired.";
inline constexpr const char HelpProxyCache[] = "Allow public domain proxies to cache this field.";
// "Specified below" relies on the frequency property being displayed under this one; reordering
// the properties would make the text misleading.
inline constexpr const char HelpServerCache[] =
    "Enabling this option will allow the server to keep a copy of the item in its local cache and only regenrating "
    "the item if the amount of time elapsed since last time this item was generated is greater than the frequency "
    "specified below.";
// The unit is seconds: 300 keeps a copy for five minutes.
inline constexpr const char HelpCacheFrequency[] = "Server cache frequency in seconds. This field is only reterived "
                                                   "after the expiration of the period determined by the frequency.";

// Item storages.
inline constexpr const char StoredItemExists[] = "Cannot rename \"%s\" to \"%s\": an item of that name already exists.";
// Takes the old and new name in the same order as StoredItemExists, then the cause as a third
// argument.
inline constexpr const char CannotRenameStoredItem[] = "Cannot rename \"%s\" to \"%s\": %s";
// Lists the three reasons for refusing a key, so a rule added to the key check needs its words
// here. A key such as ../a falls under the second.
inline constexpr const char InvalidItemKey[] =
    "\"%s\" cannot name a stored item: an item key names a file inside the project folder, so it may not be "
    "an absolute path, contain \"..\" or hold control characters.";
inline constexpr const char CannotDeleteStoredItem[] = "Cannot delete \"%s\": %s";
// The store to be replaced comes first, its replacement second, the cause last.
inline constexpr const char CannotReplaceStore[] = "Cannot replace \"%s\" with \"%s\": %s";

// Firebird data types.
inline constexpr const char FieldUnsuitableForRelationship[] =
    "Data type of field \"%s\" is not suitable for a relationship.";

// Firebird DDL and scripts.
inline constexpr const char TableUpdateAborted[] = "table update aborted by user to protect data.";
// The \r is a bare carriage return meant as a line break; code that splits lines only at \n would
// see one line.
inline constexpr const char RecreateFieldQuestion[] =
    "Recreating field %s.\rThere will be data loss in this column. Do you wish to continue?";
// The value comes before the field name, the reverse of the import messages, which name the field
// first.
inline constexpr const char DefaultNotANumber[] = "The default value \"%s\" of field \"%s\" is not a number.";
inline constexpr const char NotASingleExpression[] = "\"%s\" is not a single SQL expression.";
inline constexpr const char NoDomainChanges[] = "No changes are made to domains.";
inline constexpr const char UpdateDomainsScript[] = "Update domains";
inline constexpr const char CannotMakeTrialCopy[] = "The trial copy \"%s\" cannot be made: %s";


// The Firebird table updater.
inline constexpr const char UpdatingTableDefinition[] = "Updating table definition...";

// The Firebird data pump and import.
inline constexpr const char PumpNeedsFirebirdSource[] = "The data pump reads only from Firebird databases.";
// Here the row is kept with replaced characters, while the import message below says the row is
// left out. The arguments are the same three in both: row, field, character set.
inline constexpr const char PumpCharactersLost[] = "Row %s, field %s: characters that %s does not have were replaced.";
inline constexpr const char ImportCharactersLost[] =
    "Row %s, field %s: characters that %s does not have; the row is not imported.";
// The third argument is the value itself, not a character set as in the message above.
inline constexpr const char ImportValueNotConverted[] =
    "Row %s, field %s: \"%s\" cannot be converted; the row is not imported.";

// Firebird database creation and upgrade.
inline constexpr const char CreatingNewDatabase[] = "Creating new database...";
inline constexpr const char InitialisingNewDatabase[] = "Initialising new database...";
inline constexpr const char UpdatingDatabase[] = "Updating Database...";
inline constexpr const char RebuildStandardObjectsScript[] = "Rebuild Standard Objects";
inline constexpr const char DatabaseFileExists[] = "The database file \"%s\" already exists.";
// For failures other than an existing file, which has its own message above; the second argument
// carries the cause.
inline constexpr const char CannotPlaceDatabase[] = "The new database cannot be placed at \"%s\": %s";

} // namespace bravel::database::msg
