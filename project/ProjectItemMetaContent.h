// The snapshot pictures of one designed item (forms, reports, pages,
// widgets) as the item model keeps them.
#pragma once

#include <optional>
#include <string>

namespace bravel::project {

class TBRProjectItem;

// Owned by its item. Each picture is an enhanced-metafile file image; the
// object is empty while it has no snapshot. Painting the snapshots,
// rendering them through the theme manager and keeping them in the item's
// thumbnail file belong to the item thumbnails, which build on this record.
// Main thread.
class TBRProjectItemMetaContent {
public:
  explicit TBRProjectItemMetaContent(TBRProjectItem &item) : Item(item) {}
  ~TBRProjectItemMetaContent() { Clear(); }
  TBRProjectItemMetaContent(const TBRProjectItemMetaContent &) = delete;
  TBRProjectItemMetaContent &operator=(const TBRProjectItemMetaContent &) = delete;

  // Frees both pictures: the object becomes empty.
  void Clear() {
    Snapshot.reset();
    RenderedSnapshot.reset();
  }
  bool IsEmpty() const { return !Snapshot; }

  TBRProjectItem &Item;
  // The snapshot, with the image effects of styled controls recorded as
  // comments, and the same picture with those effects drawn.
  std::optional<std::string> Snapshot;
  std::optional<std::string> RenderedSnapshot;
};

} // namespace bravel::project
