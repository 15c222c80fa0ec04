// Message texts of the control model, each written once.
#pragma once

namespace bravel::controls::msg {

inline constexpr const char SelfParent[] = "A control cannot have itself as its parent";
inline constexpr const char InvalidTypecast[] = "Invalid class typecast";

} // namespace bravel::controls::msg

namespace bravel::controls::msg {

// Length texts and web controls.
inline constexpr const char InvalidLengthValue[] = "Invalid Property Value \"%s\"";

// Sub-forms.
inline constexpr const char FormUsesItself[] = "Form \"%s\" recursively uses itself";
inline constexpr const char RepeaterInRepeater[] = "Repeater control cannot be used inside another Repeater";

} // namespace bravel::controls::msg
