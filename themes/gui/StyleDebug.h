// The style debug text of the control states panel: a style item, its
// transformations and its removed transforms as sectioned name = value
// lines, read back into the item; the style keys of the debug style list.
#pragma once

#include <string>
#include <vector>

namespace bravel::rtl {
class TStringList;
}

namespace bravel::themes {
class TGraphicTransformations;
class TThemedProperties;
} // namespace bravel::themes

namespace bravel::themes::gui {

// Each line split at its first "=" (a line without one is a name with an
// empty value), the names padded to the longest name of the lines that had
// an "=", then " = " and the value.
std::vector<std::string> FormatPairs(const std::vector<std::string> &lines);

// The text of a style: its own values, a "[part]" section per part that
// holds values, a "[Transformation.NAME]" section per transformation and,
// when removed is given and not empty, a "[RemovedTransforms]" section.
// Each section opens with an empty line.
std::vector<std::string> WriteStyleText(const TThemedProperties &properties,
                                        const TGraphicTransformations *transformations,
                                        const rtl::TStringList *removed);

// Reads such a text back: the lines before the first section become the
// properties' own values, a part's section that part's values, a
// "Transformation." section (any case) the parameters of the
// transformation of that name (found or made), "RemovedTransforms" (any
// case) the removed list when one is given; other sections are ignored.
// Spaces around "=" do not count. Every transformation that has no section
// in the text goes. An empty text changes nothing.
void ParseStyleText(const std::vector<std::string> &lines, TThemedProperties &properties, rtl::TStringList *removed,
                    TGraphicTransformations &transformations);

// "Class.Style", with ".State" when the state is not empty.
std::string StyleKey(const std::string &controlClass, const std::string &style, const std::string &state);
// The key's pieces; false (nothing set) with fewer than two.
bool SplitStyleKey(const std::string &key, std::string &controlClass, std::string &style, std::string &state);

} // namespace bravel::themes::gui
