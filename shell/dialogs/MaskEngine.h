// Input masks of edit controls: the mask text "MASK[;SAVE[;BLANK]]" read
// into its positions, raw text placed into a mask and taken back out,
// character checks, and the sample lines of the mask dialog.
//
// Mask characters: 0 a digit, 9 an optional digit, # an optional digit or
// sign, L a letter, l an optional letter, A a letter or digit, a an
// optional one, C any character, c an optional one; > upper case and <
// lower case from there on, <> no case change; \ makes the next character a
// literal; every other character is a literal. SAVE "0" keeps the mask's
// literals out of the text the control stores; BLANK is the character
// shown for an empty position ("_" without one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bravel::shell::dialogs {

enum class TMaskCase : uint8_t { mcNone, mcUpper, mcLower };

// One position of a mask: a literal, or a place the user types into.
struct TMaskPosition {
  char Literal = 0;     // the literal character (0 for a place)
  char Kind = 0;        // the place's mask character (0, 9, #, L, l, A, a, C, c)
  TMaskCase Case = TMaskCase::mcNone;
  bool IsLiteral() const { return Kind == 0; }
  bool Required() const { return Kind == '0' || Kind == 'L' || Kind == 'A' || Kind == 'C'; }
};

class TEditMask {
public:
  explicit TEditMask(std::string_view text);
  const std::vector<TMaskPosition> &Positions() const { return FPositions; }
  bool SaveLiterals() const { return FSaveLiterals; }
  char Blank() const { return FBlank; }
  bool Empty() const { return FPositions.empty(); }

  // Whether a place takes the character (its case changed as the place
  // asks into ch).
  static bool Accepts(const TMaskPosition &position, char &ch);
  // The shown text of raw text (the characters typed, without literals):
  // each place takes the next raw character it accepts; places left over
  // show the blank.
  std::string Format(std::string_view raw) const;
  // The raw text of a shown text: the characters of its places, blanks
  // dropped, trailing ones too.
  std::string Raw(std::string_view shown) const;
  // The text the control stores for a shown text: the shown text with
  // literals when the mask saves them, else the raw text.
  std::string Stored(std::string_view shown) const;
  // Every required place of the shown text is filled with a character it
  // accepts, and every filled optional place too.
  bool IsComplete(std::string_view shown) const;

private:
  std::vector<TMaskPosition> FPositions;
  bool FSaveLiterals = true;
  char FBlank = '_';
};

// The mask text of a test box: the case prefix ("<", ">" or nothing) and
// the mask with "?" as "l" and "&" as "c", followed by ";1;_".
std::string TestMaskOf(std::string_view mask, TMaskCase textCase);

// A sample of the mask dialog: name, raw sample, mask.
struct TMaskSample {
  std::string Name, Sample, Mask;
};
// The eight built-in samples.
const std::vector<TMaskSample> &BuiltInMaskSamples();
// "name | sample | mask"; a "|" inside a field is doubled.
std::string MaskSampleLine(const TMaskSample &sample);
// A line split at each single "|" ("||" stands for one), parts trimmed.
TMaskSample ParseMaskSampleLine(std::string_view line);

} // namespace bravel::shell::dialogs
