// Item kinds: their names, captions and frame names, the kind sets the
// tools walk by, and the per-kind list a project files each kind in.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::project {

enum TItemKind : uint8_t {
  ikTable = 0,
  ikQuery = 1,
  ikForm = 2,
  ikReport = 3,
  ikWebMethod = 4,
  ikModule = 5,
  ikProject = 6,
  ikGeneric = 7,
  ikPage = 8,
  ikWidget = 9,
  ikNone = 10
};
inline constexpr int ItemKindCount = 11;

// Sets of kinds: bit n stands for kind n.
using TItemKinds = uint16_t;
inline constexpr TItemKinds ksWithSource = 831;   // 0-5, 8, 9
inline constexpr TItemKinds ksAll = 895;          // the same and the project
inline constexpr TItemKinds ksDesigned = 780;     // forms, reports, pages, widgets

inline constexpr bool KindInSet(int kind, TItemKinds kinds) {
  return kind >= 0 && kind < 16 && (kinds >> kind) & 1;
}
inline constexpr bool IsDesignedKind(int kind) { return KindInSet(kind, ksDesigned); }

// Empty for kinds out of range.
std::string ItemKindNames(int kind);
std::string ItemKindCaptions(int kind);
std::string ItemKindPluralCaptions(int kind);
std::string ItemKindFrameName(int kind);

// A project's per-kind item lists, in their order.
inline constexpr int ItemListCount = 8;
// The list a kind is filed in; -1 for the project, generic and unset kinds.
int ItemListIndex(int kind);

// Name + "." + the kind's lower-case item file extension; a name that
// could not name a file inside the project folder raises InvalidItemKey.
std::string MakeStorageKey(int kind, const std::string &name);

} // namespace bravel::project
