// The thumbnail cache.
#include "shell/ThumbnailsMgr.h"
#include "shell/EnvironmentOptions.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include <QBuffer>
#include <QPainter>

#include <zlib.h>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/rtl/Stream.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemMetaContent.h"
#include "shell/ButtonsViewLayout.h"

namespace bravel::shell {

namespace fs = std::filesystem;

namespace {

// Keeps a small and a large picture for the designed items of one project, and carries them
// between sessions in a compressed file. SetProject loads and deletes that file or renders
// everything; ProjectClosed writes it and empties the manager. FIndex maps an upper-case name to
// the real name and one index, valid in both lists because they grow together. FItems remembers
// the key under which each item was filed, so a rename can be followed from the item alone.
// Missing pictures are rendered when first asked for, and a queued pass redraws them one call at a
// time.
void PutInt(std::string &out, uint32_t value) {
  // The low byte goes first on any machine: 0x0102 is stored as 02 01 00 00, the order
  // TReader::Int expects.
  for (int i = 0; i < 4; ++i)
    out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The length is counted in bytes, so text may hold zero bytes; WriteList stores PNG data this way.
void PutText(std::string &out, const std::string &text) {
  PutInt(out, uint32_t(text.size()));
  out += text;
}

// Reads the content front to back; every read checks what is left.
class TReader {
public:
  explicit TReader(const std::string &bytes) : FBytes(bytes) {}
  bool Int(uint32_t &value) {
    if (FBytes.size() - FAt < 4)
      return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
      value |= uint32_t(uint8_t(FBytes[FAt + size_t(i)])) << (8 * i);
    FAt += 4;
    return true;
  }
  bool Signed(int &value) {
    uint32_t raw = 0;
    if (!Int(raw))
      return false;
    // Stored 0xFFFFFFFF comes back as -1, which lets callers refuse counts with the top bit set.
    value = int(int32_t(raw));
    return true;
  }
  bool Bytes(size_t count, std::string &out) {
    // FAt never passes the end, so the subtraction cannot wrap, whereas FAt + count could with a
    // huge count.
    if (FBytes.size() - FAt < count)
      return false;
    out.assign(FBytes, FAt, count);
    FAt += count;
    return true;
  }
  bool Text(std::string &out) {
    uint32_t length = 0;
    return Int(length) && Bytes(length, out);
  }
  bool AtEnd() const { return FAt == FBytes.size(); }

private:
  // Only a reference is held, so the string must outlive the reader.
  const std::string &FBytes;
  size_t FAt = 0;
};

void WriteList(std::string &out, const TThumbnailList &list) {
  PutInt(out, uint32_t(list.Images.size()));
  // An empty list is just a zero count with no size; Load puts a default size back.
  if (list.Images.empty())
    return;
  PutInt(out, uint32_t(list.Size));
  for (const QImage &image : list.Images) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PutText(out, png.toStdString());
  }
}

// May leave the list partly filled on failure, so callers should read into a temporary. The count
// reserves no memory: a count that is too large fails at the first missing picture.
bool ReadList(TReader &in, TThumbnailList &list) {
  int count = 0;
  if (!in.Signed(count) || count < 0)
    return false;
  if (count == 0)
    return true;
  int size = 0;
  if (!in.Signed(size) || size <= 0 || size > 1024)
    return false;
  list.Size = size;
  for (int i = 0; i < count; ++i) {
    std::string png;
    if (!in.Text(png))
      return false;
    QImage image;
    // Each picture must decode and be exactly size x size, as the one stored Size speaks for the
    // whole list.
    if (!image.loadFromData(reinterpret_cast<const uchar *>(png.data()), int(png.size()), "PNG") ||
        image.width() != size || image.height() != size)
      return false;
    list.Images.push_back(std::move(image));
  }
  return true;
}

// Goes through QString so that letters beyond ASCII are raised too; names differing only in case
// share a key.
std::string Upper(const std::string &name) { return QString::fromStdString(name).toUpper().toStdString(); }

// Designed items have pictures while thumbnails are on at all.
bool HasPicture(const project::TBRProjectItem &item) {
  return project::IsDesignedKind(item.Kind) && EnvironmentOptions().ThumbnailsMode() != TThumbnailsMode::tmNone;
}

bool ThumbnailsOn() { return EnvironmentOptions().ThumbnailsMode() != TThumbnailsMode::tmNone; }

// The small list's size: the project view's stored size, the cache size
// when that is the largest one.
int SmallListSize() {
  int size = ThumbnailSizes().Default;
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  const std::string stored = ini->ReadString("Project View", "ThumbnailsSize", "");
  try {
    size_t used = 0;
    const int value = std::stoi(stored, &used);
    // stoi stops at the first character that is no digit, so \"48px\" uses 2 of 4 characters and
    // is refused. Text without a number throws and leaves the default.
    if (used == stored.size() && value >= 16)
      size = value;
  } catch (const std::exception &) {
    // Not a number: the default.
  }
  // From the largest size up, the large list already serves the view, so the small one is kept at
  // the cache size.
  return size >= ThumbnailSizes().Max ? ThumbnailSizes().Cache : size;
}

// The item's rendered snapshot, when it holds a picture Qt reads.
QImage SnapshotPicture(project::TBRProjectItem &item) {
  if (!item.MetaContent || !item.MetaContent->RenderedSnapshot)
    return {};
  const std::string &bytes = *item.MetaContent->RenderedSnapshot;
  QImage image;
  // No format is named, so Qt detects it from the bytes. A failed load leaves a null image, which
  // Render takes as no picture.
  image.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), int(bytes.size()));
  return image;
}

} // namespace

std::string WriteThumbnailCacheContent(const TThumbnailCacheContent &content) {
  // The signature has a fixed 17 bytes and no length before it. The order of fields from here on
  // must match ReadThumbnailCacheContent.
  std::string out(ThumbnailsSignature, 17);
  PutText(out, content.Scheme);
  PutInt(out, uint32_t(content.Entries.size()));
  for (const auto &[name, index] : content.Entries) {
    PutText(out, name);
    PutInt(out, uint32_t(index));
  }
  WriteList(out, content.Small);
  WriteList(out, content.Large);
  return out;
}

bool ReadThumbnailCacheContent(const std::string &bytes, const std::string &scheme, TThumbnailCacheContent &content) {
  // The result is emptied first and filled only after every check has passed, so a refused file
  // leaves nothing half read.
  content = {};
  TReader in(bytes);
  std::string signature, storedScheme;
  if (!in.Bytes(17, signature) || signature != ThumbnailsSignature || !in.Text(storedScheme) ||
      storedScheme != scheme)
    return false;
  TThumbnailCacheContent read;
  read.Scheme = storedScheme;
  int count = 0;
  if (!in.Signed(count) || count < 0)
    return false;
  for (int i = 0; i < count; ++i) {
    std::string name;
    int index = 0;
    if (!in.Text(name) || !in.Signed(index))
      return false;
    read.Entries.emplace_back(std::move(name), index);
  }
  // Bytes left over also refuse the file. Both lists must be equally long, since one index
  // addresses both.
  if (!ReadList(in, read.Small) || !ReadList(in, read.Large) || !in.AtEnd() ||
      read.Small.Images.size() != read.Large.Images.size())
    return false;
  // Checked once here so that Draw can use an index without testing it.
  for (const auto &[name, index] : read.Entries)
    if (index < 0 || size_t(index) >= read.Small.Images.size())
      return false;
  content = std::move(read);
  return true;
}

std::string Deflate(const std::string &bytes) {
  // compressBound gives the worst-case size; compress2 replaces it with the real length, to which
  // the buffer is then cut.
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.data()),
                uLong(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Decompresses in pieces of 64 KB, as the result's size is not known beforehand. Success means
// that the stream reached its own end within the limit; otherwise the result is empty.
bool Inflate(const std::string &bytes, std::string &result, size_t limit) {
  result.clear();
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return false;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  char chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END)
      break;
    result.append(chunk, sizeof chunk - stream.avail_out);
    // Tested after each piece, so the result exceeds the limit by at most one piece before the
    // loop stops. With input used up but the piece full, the loop goes on, since more output may
    // be waiting.
    if (result.size() > limit)
      status = Z_MEM_ERROR;
    else if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
      status = Z_DATA_ERROR; // truncated: the stream never ended
  }
  // Errors leave the loop by break or status and not by return, so the zlib state is released here
  // for them too.
  inflateEnd(&stream);
  if (status != Z_STREAM_END)
    result.clear();
  return status == Z_STREAM_END;
}

// ---- TThumbnailsManager ----

TThumbnailsManager::TThumbnailsManager() : FSource(SnapshotPicture) { Clear(); }

std::string TThumbnailsManager::SchemeName() const {
  return FScheme.empty() ? foundation::gui::ColorSchemeManager().GetCurrentSchemeName() : FScheme;
}

std::string TThumbnailsManager::CacheFileName(const project::TBRProject &project) {
  return project.Files().WithExtension(".Thumbnails");
}

// Keeps FProject, and reads the small size again so that a changed setting takes effect.
void TThumbnailsManager::Clear() {
  FQueue.clear();
  FQueueNext = 0;
  FSmall = {SmallListSize(), {}};
  FLarge = {ThumbnailSizes().Max, {}};
  FIndex.clear();
  FItems.clear();
}

int TThumbnailsManager::IndexOf(const std::string &name) const {
  const auto it = FIndex.find(Upper(name));
  return it == FIndex.end() ? -1 : it->second.second;
}

bool TThumbnailsManager::SetProject(project::TBRProject *project) {
  // Refuses a nested call made while a project is still being loaded or rendered.
  if (FBusy)
    return false;
  if (project == FProject)
    return true;
  FBusy = true;
  Clear();
  // Must be set before Load, which looks items up through it, and before Generate, which does
  // nothing without a project.
  FProject = project;
  if (project && ThumbnailsOn()) {
    const std::string file = CacheFileName(*project);
    std::error_code error;
    if (fs::exists(file, error)) {
      Load(file);
      // The file lives only while the project is closed.
      fs::remove(file, error);
    }
    // Covers a missing file, a refused one and one without pictures alike.
    if (IsEmpty())
      Generate();
  }
  FBusy = false;
  return true;
}

bool TThumbnailsManager::Load(const std::string &fileName) {
  Clear();
  std::string compressed, bytes;
  try {
    // Only opening and reading can throw here and are caught; the manager then stays empty.
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    compressed = rtl::ReadRestOfFile(file);
  } catch (const std::exception &) {
    return false;
  }
  TThumbnailCacheContent content;
  // A damaged file, or one of another scheme, is simply made again.
  if (!Inflate(compressed, bytes) || !ReadThumbnailCacheContent(bytes, SchemeName(), content))
    return false;
  FSmall = std::move(content.Small);
  FLarge = std::move(content.Large);
  // A size of 0 means that the stored list was empty. Without a real size, later pictures would be
  // rendered at 0 px.
  if (FSmall.Size == 0)
    FSmall.Size = SmallListSize();
  if (FLarge.Size == 0)
    FLarge.Size = ThumbnailSizes().Max;
  for (const auto &[name, index] : content.Entries) {
    // The key is upper-case, while the entry keeps the name as written for the next Save.
    FIndex[Upper(name)] = {name, index};
    // Entries of items deleted since stay in the index only.
    if (project::TBRProjectItem *item = FProject ? FProject->FindItem(name) : nullptr)
      FItems[item] = Upper(name);
  }
  return true;
}

void TThumbnailsManager::Save() {
  if (!FProject || !ThumbnailsOn())
    return;
  TThumbnailCacheContent content;
  content.Scheme = SchemeName();
  for (const auto &[key, entry] : FIndex)
    content.Entries.push_back(entry);
  content.Small = FSmall;
  content.Large = FLarge;
  // Errors in writing pass to the caller; ProjectClosed catches them.
  rtl::WriteFileBytes(CacheFileName(*FProject), Deflate(WriteThumbnailCacheContent(content)));
}

void TThumbnailsManager::ProjectClosed() {
  try {
    Save();
  } catch (const std::exception &) {
    // The cache is made again next time.
  }
  // Comes after Save, which needs both the project and the lists.
  FProject = nullptr;
  Clear();
}

QImage TThumbnailsManager::RenderPicture(const QImage &source, int size) {
  const TSize fitted = ThumbnailPictureSize(source.width(), source.height(), size);
  QImage picture(size, size, QImage::Format_ARGB32);
  // A new QImage has undefined pixels; this makes the margins around the picture transparent.
  picture.fill(Qt::transparent);
  if (fitted.Width <= 0 || fitted.Height <= 0)
    return picture;
  const QImage scaled = source.scaled(fitted.Width, fitted.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&picture);
  // Centres the fitted picture: one of 48 x 30 in a square of 48 is drawn at 0, 9.
  painter.drawImage((size - fitted.Width) / 2, (size - fitted.Height) / 2, scaled);
  return picture;
}

// Renders both sizes from one source and returns their index, or -1 with the lists and maps
// unchanged. An index outside the list, such as -1, appends; a valid one replaces the picture in
// place, so other items' indexes stay good.
int TThumbnailsManager::Render(project::TBRProjectItem &item, int index) {
  if (!HasPicture(item) || !FSource)
    return -1;
  const QImage source = FSource(item);
  if (source.isNull())
    return -1;
  const QImage small = RenderPicture(source, FSmall.Size), large = RenderPicture(source, FLarge.Size);
  if (index < 0 || size_t(index) >= FSmall.Images.size()) {
    FSmall.Images.push_back(small);
    FLarge.Images.push_back(large);
    index = int(FSmall.Images.size()) - 1;
  } else {
    FSmall.Images[size_t(index)] = small;
    FLarge.Images[size_t(index)] = large;
  }
  // Both maps are refreshed together, because ItemRenamed finds the FIndex entry through the key
  // in FItems.
  FIndex[Upper(item.GetName())] = {item.GetName(), index};
  FItems[&item] = Upper(item.GetName());
  return index;
}

void TThumbnailsManager::Generate() {
  if (!FProject)
    return;
  Clear();
  std::vector<project::TBRProjectItem *> items;
  FProject->CollectItems(items);
  // Items without a picture return -1 and leave no gap in the lists.
  for (project::TBRProjectItem *item : items)
    Render(*item, -1);
}

// Unlike Generate, keeps the present pictures, which stay in use until RenderNext replaces each.
// Names are queued instead of pointers, since items may be deleted between calls.
void TThumbnailsManager::QueueGenerate() {
  FQueue.clear();
  FQueueNext = 0;
  if (!FProject)
    return;
  std::vector<project::TBRProjectItem *> items;
  FProject->CollectItems(items);
  for (project::TBRProjectItem *item : items)
    if (HasPicture(*item))
      FQueue.push_back(Upper(item->GetName()));
}

// Renders at most one queued item per call and returns whether more remain, so a caller can spread
// the pass over time by calling until it gets false.
bool TThumbnailsManager::RenderNext() {
  while (FQueueNext < FQueue.size()) {
    const std::string name = FQueue[FQueueNext++];
    // An item removed or renamed since the pass began is passed over.
    project::TBRProjectItem *item = FProject ? FProject->FindItem(name) : nullptr;
    if (!item || Upper(item->GetName()) != name)
      continue;
    // A name not yet indexed gives -1, so its picture is appended; a known one is replaced.
    if (Render(*item, IndexOf(name)) >= 0 && FOnPictureDrawn)
      FOnPictureDrawn(*item);
    break;
  }
  if (FQueueNext < FQueue.size())
    return true;
  FQueue.clear();
  FQueueNext = 0;
  return false;
}

// Renders a missing picture on the spot. The list stays null whenever -1 is returned. With small
// pictures of 48, a request for 32 or 48 gets the small list and one for 64 the large.
int TThumbnailsManager::GetThumbnail(project::TBRProjectItem &item, int size, const TThumbnailList **list) {
  *list = nullptr;
  if (!HasPicture(item) || !FProject || item.Project != FProject)
    return -1;
  int index = IndexOf(item.GetName());
  if (index < 0)
    index = Render(item, -1);
  if (index < 0)
    return -1;
  *list = FSmall.Size >= size ? &FSmall : &FLarge;
  return index;
}

void TThumbnailsManager::UpdateItem(project::TBRProjectItem &item) {
  const int index = IndexOf(item.GetName());
  // Items never rendered are left alone; GetThumbnail draws them when they are first needed.
  if (index >= 0)
    Render(item, index);
}

void TThumbnailsManager::ItemRenamed(const std::string &oldName, project::TBRProjectItem &item) {
  const auto it = FIndex.find(Upper(oldName));
  if (it == FIndex.end())
    return;
  // Copied before erase, which invalidates the iterator. The picture stays where it is and only
  // its key changes.
  const int index = it->second.second;
  FIndex.erase(it);
  FIndex[Upper(item.GetName())] = {item.GetName(), index};
  FItems[&item] = Upper(item.GetName());
}

// For callers that no longer know the old name: the item already bears the new one, and FItems
// still holds the former key. A change of case alone gives the same key and returns early.
void TThumbnailsManager::ItemRenamed(project::TBRProjectItem &item) {
  const auto it = FItems.find(&item);
  if (it == FItems.end() || it->second == Upper(item.GetName()))
    return;
  const auto entry = FIndex.find(it->second);
  if (entry == FIndex.end())
    return;
  const int index = entry->second.second;
  FIndex.erase(entry);
  FIndex[Upper(item.GetName())] = {item.GetName(), index};
  it->second = Upper(item.GetName());
}

// Drops only the pointer, so a later item at the same address cannot be taken for this one. The
// picture stays filed under its name.
void TThumbnailsManager::ItemRemoved(project::TBRProjectItem &item) { FItems.erase(&item); }

bool TThumbnailsManager::Draw(QPainter &painter, const QRect &rect, project::TBRProjectItem &item, bool ghosted) {
  const TThumbnailList *list = nullptr;
  // The target's width chooses the list, and drawImage then scales the picture to the rectangle.
  const int index = GetThumbnail(item, rect.width(), &list);
  if (index < 0 || !list)
    return false;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect, list->Images[size_t(index)]);
  // A half-transparent white over the picture makes it look faded.
  if (ghosted)
    painter.fillRect(rect, QColor(255, 255, 255, 128));
  painter.restore();
  return true;
}

TThumbnailsManager &ThumbnailsManager() {
  // Built on the first call, when the constructor already reads the stored thumbnail size from the
  // configuration.
  static TThumbnailsManager manager;
  return manager;
}

} // namespace bravel::shell
