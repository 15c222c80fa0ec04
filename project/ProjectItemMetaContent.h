// The snapshot pictures of one designed item (forms, reports, pages,
// widgets) as the item model keeps them.
#pragma once

#include <optional>
#include <string>

namespace bravel::project {

class TBRProjectItem;

// Owned by its item. Each picture is a recorded drawing; the object is
// empty while it has no snapshot. The pictures are kept in the item's
// thumbnail file (".Btc" in the project's cache folder): one zlib stream of
// the tag "BRNMetaContent.1.1", then each picture as a 32-bit little-endian
// length and its bytes. Painting the snapshots and rendering them through
// the theme manager belong to the item thumbnails. Main thread.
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

  // "_" + project base name + "Cache/MetaContent/" + the item's name with
  // its extension replaced by ".Btc"; empty without a project.
  std::string GetFileName() const;
  void DeleteFile();
  // Nothing when empty; makes the folders first. Raises on a write error.
  void SaveToFile();
  // Clears, then reads the file when it exists.
  void LoadFromFile();
  // The uncompressed content.
  std::string WriteContent() const;
  // Another tag gives two empty pictures (the object is then not empty).
  void ReadContent(const std::string &content);

  TBRProjectItem &Item;
  // The snapshot, with the image effects of styled controls recorded as
  // comments, and the same picture with those effects drawn.
  std::optional<std::string> Snapshot;
  std::optional<std::string> RenderedSnapshot;
};

} // namespace bravel::project
