// Enumerations and the packed layout record shared by the control model's
// layout rules and by the flow-layout service.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bravel::controls {

// Stored by name in designs and written into generated code by ordinal:
// append, never reorder.
enum class THorizontalPlacement : uint8_t { hpNone, hpLeftJustify, hpRightJustify, hpJustify, hpCentre, hpRelative };
enum class TVerticalPlacement : uint8_t { vpNone, vpTopJustify, vpBottomJustify, vpJustify, vpCentre, vpRelative };
enum class TLayout : uint8_t { lAbsolute, lFlow, lHorzFlow, lVertFlow };
enum class TSplitDirection : uint8_t { sdNone, sdHorizontal, sdVertical };
enum class TSplitMode : uint8_t { smRatio, smFixArea1, smFixArea2 };

// Side codes of drop positions; they are the handle positions of the sides.
inline constexpr uint8_t SideTop = 2;
inline constexpr uint8_t SideLeft = 4;
inline constexpr uint8_t SideRight = 5;
inline constexpr uint8_t SideBottom = 7;

// A set of handle positions or sides: bit n for position n.
using TPositionSet = uint16_t;
constexpr TPositionSet PositionBit(unsigned position) { return TPositionSet(1u << position); }

// One child of a container being laid out, in child-list order. The array of
// these records is handed as it is to the flow-layout service, so the layout
// is binding: packed, 35 bytes, lengths in design pixels.
#pragma pack(push, 1)
struct TLayoutItem {
  int32_t Left = 0;   // filled by the layout
  int32_t Top = 0;    // filled by the layout
  int32_t Width = 0;  // in; a layout may change it
  int32_t Height = 0; // in; a layout may change it
  int32_t MarginLeft = 0;
  int32_t MarginTop = 0;
  int32_t MarginRight = 0;
  int32_t MarginBottom = 0;
  uint8_t Visible = 1; // design-visible and not a shadow copy
  uint8_t HorizontalPlacement = 0;
  uint8_t VerticalPlacement = 0;
};
#pragma pack(pop)

static_assert(sizeof(TLayoutItem) == 35, "the flow-layout service reads 35-byte records");
static_assert(offsetof(TLayoutItem, MarginLeft) == 16 && offsetof(TLayoutItem, MarginBottom) == 28);
static_assert(offsetof(TLayoutItem, Visible) == 32 && offsetof(TLayoutItem, VerticalPlacement) == 34);

} // namespace bravel::controls
