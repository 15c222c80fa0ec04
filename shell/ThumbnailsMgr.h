// The project view's thumbnail cache: small pictures of the open project's
// forms, reports, pages and widgets at two sizes, drawn for the view, and
// carried between runs in the compressed ".Thumbnails" file beside the
// project.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QImage>

class QPainter;
class QRect;

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::shell {

// The first 17 bytes of the cache's content.
inline constexpr const char ThumbnailsSignature[] = "BRNThumnails.1.18";

// One list of square pictures of one size; index i names the same item in
// both lists of the cache.
struct TThumbnailList {
  int Size = 0;
  std::vector<QImage> Images;
};

// The cache's content: the scheme the pictures were drawn in, item names
// with their picture index, and the small and large lists.
struct TThumbnailCacheContent {
  std::string Scheme;
  std::vector<std::pair<std::string, int>> Entries;
  TThumbnailList Small, Large;
};

// The uncompressed bytes, little-endian: signature, scheme length and name,
// entry count, per entry name length, name and index, then per list its
// image count and, when not 0, its own picture stream: the list's size
// (4 bytes) and per image a 4-byte length and that many PNG bytes.
std::string WriteThumbnailCacheContent(const TThumbnailCacheContent &content);
// False for another signature, another scheme (only the scheme is read
// then) or damaged bytes; content is then empty.
bool ReadThumbnailCacheContent(const std::string &bytes, const std::string &scheme, TThumbnailCacheContent &content);
// zlib (RFC 1950) at the default level, and back; false when damaged or
// larger than limit once inflated.
std::string Deflate(const std::string &bytes);
bool Inflate(const std::string &bytes, std::string &result, size_t limit = size_t(1) << 30);

// The picture of an item's large thumbnail; a null image when it has none.
using TThumbnailSource = std::function<QImage(project::TBRProjectItem &item)>;

// One per process (ThumbnailsManager). Main thread only.
class TThumbnailsManager {
public:
  TThumbnailsManager();

  // For another project: clears the cache, loads the project's cache file
  // when there is one and deletes it, and renders every picture when the
  // cache is still empty. False while re-entered.
  bool SetProject(project::TBRProject *project);
  project::TBRProject *Project() const { return FProject; }
  // The item's picture index, rendered on first use; -1 for items without
  // pictures. list: the first list at least size wide, else the large one.
  int GetThumbnail(project::TBRProjectItem &item, int size, const TThumbnailList **list);
  // Renders every picture of the project again ("Generating thumbnails ").
  void Generate();
  // Theme, style and background changes: every picture of the project is
  // drawn again at idle time, one a turn (RenderNext); the pictures shown
  // meanwhile stay until their turn. A later change starts the pass over,
  // so only the last one is drawn to the end.
  void QueueGenerate();
  // Draws the next picture of the queued pass; true while more wait.
  bool RenderNext();
  size_t PendingCount() const { return FQueue.size() - FQueueNext; }
  // Told after the queued pass drew an item's picture (the project view
  // repaints its buttons).
  void SetOnPictureDrawn(std::function<void(project::TBRProjectItem &)> handler) {
    FOnPictureDrawn = std::move(handler);
  }
  void UpdateItem(project::TBRProjectItem &item);
  void ItemRenamed(const std::string &oldName, project::TBRProjectItem &item);
  // The item's picture follows its new name (the project's rename
  // notification carries no old name).
  void ItemRenamed(project::TBRProjectItem &item);
  // The item leaves the project: its entry is forgotten.
  void ItemRemoved(project::TBRProjectItem &item);
  bool IsEmpty() const { return FIndex.empty(); }
  void Clear();
  // Writes the cache file of the project (nothing without one).
  void Save();
  // Save, then forget the project.
  void ProjectClosed();
  // The item's picture scaled into rect (with the ghost's half white), or
  // false when it has none.
  bool Draw(QPainter &painter, const QRect &rect, project::TBRProjectItem &item, bool ghosted);

  // The scheme name the pictures are drawn in (the current colour scheme's
  // unless set).
  std::string SchemeName() const;
  void SetSchemeName(const std::string &name) { FScheme = name; }
  void SetSource(TThumbnailSource source) { FSource = std::move(source); }
  // The cache file of a project: its path with ".Thumbnails".
  static std::string CacheFileName(const project::TBRProject &project);
  const TThumbnailList &SmallList() const { return FSmall; }
  const TThumbnailList &LargeList() const { return FLarge; }
  int IndexOf(const std::string &name) const;

  // The picture of source at size: fitted with 20 px to spare, centred in
  // a square of size x size.
  static QImage RenderPicture(const QImage &source, int size);

private:
  int Render(project::TBRProjectItem &item, int index);
  bool Load(const std::string &fileName);

  project::TBRProject *FProject = nullptr;
  bool FBusy = false;
  TThumbnailList FSmall, FLarge;
  // Upper-cased item name -> (name, index).
  std::map<std::string, std::pair<std::string, int>> FIndex;
  // The project's items by the key of their entry (ItemsByName).
  std::map<const project::TBRProjectItem *, std::string> FItems;
  std::string FScheme;
  TThumbnailSource FSource;
  // The queued pass: upper-cased item names, the next first.
  std::vector<std::string> FQueue;
  size_t FQueueNext = 0;
  std::function<void(project::TBRProjectItem &)> FOnPictureDrawn;
};

TThumbnailsManager &ThumbnailsManager();

} // namespace bravel::shell
