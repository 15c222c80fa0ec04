// Message texts of the designers.
#pragma once

namespace bravel::designers::msg {

// Holds the designers' message texts as printf-style constants. The caller fills each %s by
// position, so the number and order of the placeholders are part of a constant's contract:
// SaveDesignFailed takes the design's name first and the reason second. A text without %s is
// complete as it stands or, like DesignNotWritable, one half of a sentence.
inline constexpr char SaveDesignFailed[] = "The design of \"%s\" could not be saved: %s";
// Opens a sentence that DesignNotWritableEnd closes; the design's name goes between the two, so
// the quotes pair up only when both halves are used.
inline constexpr char DesignNotWritable[] = "The design of \"";
inline constexpr char DesignNotWritableEnd[] = "\" cannot be written: its record is not checked out for writing";
inline constexpr char DeleteBandsQuestion[] = "Deleting these bands will also delete all controls in them. Continue?";
inline constexpr char CloseEditBandQuestion[] = "Closing Edit Band will also resync all controls in them. Continue?";
inline constexpr char DesignDamaged[] = "The design of \"%s\" is damaged; what could be read is shown: %s";

// The form description's writers.
inline constexpr char InvalidLength[] = "\"%s\" is not a valid %s of %s";
inline constexpr char InvalidCurrency[] = "\"%s\" is not a valid currency value";
inline constexpr char InvalidNumber[] = "\"%s\" is not a valid number for %s of %s";
inline constexpr char ControlNameRefused[] = "The control name \"%s\" is not an identifier; the control is not created";
inline constexpr char HandlerRefused[] = "The handler \"%s\" of %s.%s is not a method name; it is not bound";
inline constexpr char EventRefused[] = "The event name \"%s\" of %s is not an identifier; it is not bound";
inline constexpr char ParameterRefused[] =
    "The parameter expression \"%s\" of sub-form %s is not a name; it is written as text";

// A page's parent page.
inline constexpr char ParentPageMissing[] = "\"%s\" is not a page of the project";
inline constexpr char ParentPageSelf[] = "A page cannot be its own parent page";
// The first name is the page found below the second.
inline constexpr char ParentPageBelow[] = "\"%s\" is below \"%s\": the pages would be each other's parent";
inline constexpr char ParentPageNotStored[] = "The parent page of \"%s\" could not be stored";

} // namespace bravel::designers::msg
