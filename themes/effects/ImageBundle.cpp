/*
 * Collects the images of a document, packs them onto shared sheets and writes the files together
 * with an index. TControlStyleData holds the items and the bundle; its Generate runs the bundle's
 * Generate and then gives each item its own copies of the results. The bundle sorts its images so
 * that those able to share a sheet are neighbours, JoinSheet places them one by one, and
 * WriteSheet draws and writes each finished run. Images that point at a source then take over its
 * place. Offsets and file names are therefore settled only once Generate has run, and
 * FilesUpToDate checks those same names on disk.
 */
#include "themes/effects/ImageBundle.h"

#include "themes/effects/ImageEffect.h"
#include "themes/effects/ImageFiles.h"
#include "themes/effects/Messages.h"

#include "runtime/catalog/CatalogCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace bravel::themes::effects {

namespace fs = std::filesystem;

namespace {

// Repeat modes of bundle images.
constexpr int RepeatNone = 0, RepeatX = 2, RepeatY = 3;
// Sheets stop at these sizes: the stacking direction of repeating sheets,
// the rows of mixed sheets, the pixels of one mixed image.
constexpr int MaxSheetExtent = 1024;
constexpr int MaxMixedRows = 512;
// This is 256 x 256 pixels. An image of exactly that size may still join, because JoinSheet
// refuses only larger ones.
constexpr int64_t MaxMixedPixels = 65536;

std::string Lower(std::string text) {
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int CompareText(const std::string &a, const std::string &b) {
  const std::string x = Lower(a), y = Lower(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool SameText(const std::string &a, const std::string &b) { return CompareText(a, b) == 0; }

// The extension of a name (from its last "." after the last separator).
std::string ExtOf(const std::string &name) {
  // A dot before the last separator belongs to a folder: "v1.2\ok" has no extension, while
  // "v1\ok.png" has ".png".
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  return name.substr(dot);
}

std::string WithoutExt(const std::string &name) { return name.substr(0, name.size() - ExtOf(name).size()); }

std::string ChangeExt(const std::string &name, const std::string &ext) { return WithoutExt(name) + ext; }

// A stored relative name ("\" between folders) as a path below the folder.
std::string FullPath(const std::string &folder, const std::string &relativeName) {
  // An empty relative name gives the folder itself, which Generate uses for images without a
  // theme.
  std::string relative = relativeName;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::string base = folder;
  if (!base.empty() && base.back() != '/')
    base += '/';
  return base + relative;
}

// Writes the file only when its bytes change: an unchanged build leaves the
// files (and their times, which the resources' digest reads) as they were.
void WriteChangedFile(const std::string &path, const std::string &bytes) {
  // The sizes are compared first, so a file of another length is replaced without being read. A
  // failed size query counts as a change.
  std::error_code error;
  if (fs::is_regular_file(path, error) && fs::file_size(path, error) == bytes.size() && !error)
    try {
      if (rtl::ReadFileBytes(path) == bytes)
        return;
    } catch (const std::exception &) {
      // An unreadable file is written again.
    }
  rtl::WriteFileBytes(path, bytes);
}

std::string ThemePrefix(const std::string &theme) { return theme.empty() ? std::string() : theme + "\\"; }

// The last-write time of a file as a local date-time; false when missing.
bool FileDate(const std::string &fileName, rtl::TDateTime &date) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0)
    return false;
  struct tm local {};
  if (!localtime_r(&info.st_mtime, &local))
    return false;
  // The offset from UTC is added in seconds before the conversion. A TDateTime counts days, so the
  // nanoseconds become a fraction of a day: half a second adds about 0.0000058.
  date = rtl::UnixToDateTime(int64_t(info.st_mtime) + local.tm_gmtoff) +
         double(info.st_mtim.tv_nsec) / 1e9 / 86400.0;
  return true;
}

// Writes a 32-bit bitmap as a BMP (bottom-up rows, alpha kept in the
// fourth byte) or as an icon whose one image is a PNG.
std::string BmpBytes(const TBitmap32 &bitmap) {
  // The pixels start after 14 bytes of file header and 40 of info header, hence 54. A 2 x 2 bitmap
  // has 16 pixel bytes and makes a file of 70. Rows of four-byte pixels need no padding.
  const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
  const uint32_t pixels = w * h * 4;
  std::string out;
  auto u16 = [&](uint32_t v) { out += char(v & 255), out += char((v >> 8) & 255); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM";
  u32(54 + pixels), u32(0), u32(54);
  u32(40), u32(w), u32(h), u16(1), u16(32), u32(0), u32(pixels), u32(3780), u32(3780), u32(0), u32(0);
  for (int y = bitmap.Height() - 1; y >= 0; --y)
    for (int x = 0; x < bitmap.Width(); ++x)
      u32(bitmap.Pixel(x, y));
  return out;
}

std::string IcoBytes(const TBitmap32 &bitmap) {
  const std::string png = Bitmap32ToPng(bitmap);
  std::string out;
  auto u16 = [&](uint32_t v) { out += char(v & 255), out += char((v >> 8) & 255); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The 6 bytes of header and the 16 of the single directory entry put the PNG at offset 22.
  u16(0), u16(1), u16(1);
  // The size fields hold one byte each, and 0 stands for 256. Larger sizes are written as 0 too;
  // the PNG carries the real ones.
  out += char(bitmap.Width() >= 256 ? 0 : bitmap.Width());
  out += char(bitmap.Height() >= 256 ? 0 : bitmap.Height());
  out += char(0), out += char(0);
  u16(1), u16(32), u32(uint32_t(png.size())), u32(22);
  return out + png;
}

// Where the packing of one sheet stands.
struct TSheetCursor {
  // The next free place on the sheet. RowHeight is the tallest image in the current row of a mixed
  // sheet and tells how far a wrap moves down.
  int X = 0, Y = 0, RowHeight = 0;
};

// Whether the image may join the sheet whose last image is last; on
// joining, its bundle offsets are set and the cursor moves (only for an
// image with a bitmap). A row wrap of a mixed sheet happens first.
bool JoinSheet(const TImageBundleObject *last, TImageBundleObject &image, TSheetCursor &cursor) {
  if (last) {
    // Comparing with the last image is enough, since the images on one sheet have equal sharing
    // keys.
    if (last->Standalone || !ShareSheetKeys(*last, image))
      return false;
    const bool sameName = SameText(image.ImageName, last->ImageName);
    switch (image.ImageRepeat) {
    case RepeatX:
      // The limit ends a sheet only where a new image name starts, so the states and slices of one
      // picture stay together even beyond it. With the cursor at 1000, a new name 24 pixels high
      // is refused, as the sum reaches 1024.
      if (!sameName && cursor.Y + image.Height >= MaxSheetExtent)
        return false;
      break;
    case RepeatY:
      if (!sameName && cursor.X + image.Width >= MaxSheetExtent)
        return false;
      break;
    default:
      // The wrap may move the cursor for an image that is refused right after. Generate resets the
      // cursor on a refusal, so the next sheet is not affected.
      if (cursor.X + image.Width >= MaxSheetExtent) {
        cursor.Y += cursor.RowHeight + 1;
        cursor.X = 0;
        cursor.RowHeight = 0;
      }
      if (!sameName && (cursor.Y + image.Height >= MaxMixedRows ||
                        int64_t(image.Width) * int64_t(image.Height) > MaxMixedPixels))
        return false;
      break;
    }
  }
  // Copies and the whole entries of sliced effects have no bitmap: they join the run but take no
  // room on the sheet.
  if (!image.Bitmap)
    return true;
  // One free pixel separates neighbours. Two repeat-x images 10 and 20 pixels high get the offsets
  // 0 and 11, and the cursor ends at 32.
  switch (image.ImageRepeat) {
  case RepeatX:
    image.BundleOffsetY = cursor.Y;
    cursor.Y += image.Height + 1;
    break;
  case RepeatY:
    image.BundleOffsetX = cursor.X;
    cursor.X += image.Width + 1;
    break;
  default:
    image.BundleOffsetX = cursor.X;
    image.BundleOffsetY = cursor.Y;
    cursor.X += image.Width + 1;
    cursor.RowHeight = std::max(cursor.RowHeight, image.Height);
    break;
  }
  return true;
}

} // namespace

std::string TImageBundleObject::ComputeBackgroundPosition() const {
  if (Standalone)
    return JoinPositionText(PositionX, PositionY, "%");
  // The sheet is shifted left and up to bring the image into view: the offsets 11 and 0 give
  // "-11px 0px".
  return std::to_string(-BundleOffsetX) + "px " + std::to_string(-BundleOffsetY) + "px";
}

// The bitmap is duplicated and Source cleared, so the result does not depend on the bundle's
// images. The entry's values are taken as they stand, so call this after the bundle has settled
// them.
void TImageBundleObject::AssignFrom(const TImageBundleObject &other) {
  static_cast<runtime::TImageBundleEntry &>(*this) = other;
  Bitmap = other.Bitmap ? std::make_unique<TBitmap32>(*other.Bitmap) : nullptr;
  Key = other.Key;
  Source = nullptr;
}

// The sharing keys in order: group, extension, theme, standalone, own
// picture, repeat, and the width of repeat-x or height of repeat-y images.
static int CompareSharing(const TImageBundleObject &a, const TImageBundleObject &b) {
  if (a.GroupIndex != b.GroupIndex)
    return a.GroupIndex < b.GroupIndex ? -1 : 1;
  if (int c = CompareText(ExtOf(a.ImageName), ExtOf(b.ImageName)))
    return c;
  if (int c = CompareText(a.Theme, b.Theme))
    return c;
  // False sorts first, which puts images that can be packed ahead of the standalone ones of the
  // same group, extension and theme.
  if (a.Standalone != b.Standalone)
    return a.Standalone ? 1 : -1;
  if (a.HasImage != b.HasImage)
    return a.HasImage ? 1 : -1;
  if (a.ImageRepeat != b.ImageRepeat)
    return a.ImageRepeat < b.ImageRepeat ? -1 : 1;
  // Repeat-x images are stacked on top of each other and tiled sideways, so all must be as wide as
  // the sheet. A narrower one would show a gap at each repetition. The height of repeat-y images
  // matters for the same reason.
  if (a.ImageRepeat == RepeatX && a.Width != b.Width)
    return a.Width < b.Width ? -1 : 1;
  if (a.ImageRepeat == RepeatY && a.Height != b.Height)
    return a.Height < b.Height ? -1 : 1;
  return 0;
}

bool ShareSheetKeys(const TImageBundleObject &a, const TImageBundleObject &b) { return CompareSharing(a, b) == 0; }

bool ImageBundleLess(const TImageBundleObject &a, const TImageBundleObject &b) {
  // The sharing keys must lead, because Generate compares an image only with its predecessor. The
  // name follows, since JoinSheet keeps equal names on one sheet.
  if (int c = CompareSharing(a, b))
    return c < 0;
  if (int c = CompareText(a.ImageName, b.ImageName))
    return c < 0;
  if (int c = CompareText(a.RuntimeState, b.RuntimeState))
    return c < 0;
  // Repeating images are not ordered by size; the stable sort leaves ties in the order they were
  // added.
  const bool repeats = a.ImageRepeat == RepeatX || a.ImageRepeat == RepeatY;
  if (!repeats && a.Height != b.Height)
    return a.Height < b.Height;
  if (!repeats && a.Width != b.Width)
    return a.Width < b.Width;
  return false;
}

// Each image is allocated on its own, so the returned reference and the pointers kept in
// GeneratedImages and Source stay valid while the list grows or is sorted. With takeOwnership the
// bitmap must come from new and belongs to the bundle afterwards; without it a duplicate is made
// and the caller keeps the original.
TImageBundleObject &TImageBundle::AddImage(TControlStyleDataItem *item, const std::string &theme, bool takeOwnership,
                                           int repeat, const std::string &sliceName, const std::string &state,
                                           const std::string &imageName, TBitmap32 *bitmap) {
  auto object = std::make_unique<TImageBundleObject>();
  object->Theme = theme;
  object->ImageRepeat = repeat;
  object->SliceName = sliceName;
  object->RuntimeState = state;
  object->ImageName = imageName;
  if (bitmap) {
    object->Bitmap = takeOwnership ? std::unique_ptr<TBitmap32>(bitmap) : std::make_unique<TBitmap32>(*bitmap);
    object->Width = bitmap->Width();
    object->Height = bitmap->Height();
  }
  Images.push_back(std::move(object));
  if (item)
    item->GeneratedImages.push_back(Images.back().get());
  return *Images.back();
}

// The match is exact, case included. Copies carry the key of their source and are found as well,
// so a caller must look at Source to reach the original.
bool TImageBundle::FindByKey(const std::string &key, std::vector<TImageBundleObject *> &found) const {
  found.clear();
  for (const auto &image : Images)
    if (image->Key == key)
      found.push_back(image.get());
  return !found.empty();
}

std::string TImageBundle::IndexFileName(const std::string &document) {
  // The last extension is replaced: "Main.page" gives "ImageBundle_Main.dat".
  return "ImageBundle_" + ChangeExt(document, ".dat");
}

std::string TImageBundle::SingleImageFileName(const TImageBundleObject &image) const {
  // Folders are folded into the name here: "icons\ok.png" becomes "icons_ok.png".
  if (image.HasImage) {
    std::string name = image.ImageName;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    return name;
  }
  // The picture's folders stay out of the name: every file of a theme lies
  // in its one folder.
  std::string base = image.Source ? image.Source->ImageName : image.ImageName;
  if (const size_t slash = base.find_last_of("/\\"); slash != std::string::npos)
    base.erase(0, slash + 1);
  // For the document "Main", the picture "icons\ok.png", slice "B3" and state "Hover", the name
  // grows to "Main_ok_B3_Hover" before the extension is added. Slice and state keep the files of
  // one picture apart.
  std::string name = Document + "_" + WithoutExt(base);
  if (!image.SliceName.empty())
    name += "_" + image.SliceName;
  if (!image.RuntimeState.empty())
    name += "_" + image.RuntimeState;
  return ForceImageExt(name + ExtOf(image.ImageName), true);
}

// The number comes from one counter for all repeat modes and themes, so sheets of a Generate run
// do not overwrite each other.
std::string TImageBundle::SheetFileName(const TImageBundleObject &first, int n) const {
  std::string name = "ImageBundle_" + Document;
  switch (first.ImageRepeat) {
  case RepeatX:
    name += "_repeatX" + std::to_string(n);
    break;
  case RepeatY:
    name += "_repeatY_" + std::to_string(n);
    break;
  default:
    name += "_norepeat_" + std::to_string(n);
    break;
  }
  return ForceImageExt(name + ExtOf(first.ImageName), true);
}

void TImageBundle::WriteImageFile(const TBitmap32 &bitmap, TOutputList *output, const std::string &relativeName,
                                  const std::string &buildFolder) const {
  LockImageEffects();
  // The lock covers encoding and writing. The catch-all releases it before passing the exception
  // on, so a failed write does not leave it held.
  try {
    std::string ext = Lower(ExtOf(relativeName));
    std::string relative = relativeName;
    if (ext.empty()) {
      ext = DefaultImageExt;
      relative += ext;
    }
    // A name with an extension that is not an image format writes no file and adds nothing to the
    // output list.
    if (IsImageFileExt(ext)) {
      const std::string path = FullPath(buildFolder, relative);
      std::string bytes;
      if (ext == ".png")
        bytes = Bitmap32ToPng(bitmap);
      else if (ext == ".gif")
        bytes = Bitmap32ToGif(bitmap);
      else if (ext == ".jpg" || ext == ".jpeg")
        bytes = Bitmap32ToJpeg(bitmap);
      else
        bytes = ext == ".bmp" ? BmpBytes(bitmap) : IcoBytes(bitmap);
      WriteChangedFile(path, bytes);
      if (output)
        output->push_back(relative + "=" + path);
    }
  } catch (...) {
    UnlockImageEffects();
    throw;
  }
  UnlockImageEffects();
}

void TImageBundle::WriteSheet(const std::vector<TImageBundleObject *> &sheet, TOutputList *output,
                              const std::string &buildFolder, int &sheetNumber) {
  std::vector<TImageBundleObject *> drawn;
  for (TImageBundleObject *image : sheet)
    if (image->Bitmap)
      drawn.push_back(image);
  // A run made only of images without bitmaps produces no file and uses up no number. Generate's
  // final call may also pass an empty run.
  if (drawn.empty())
    return;
  // With IE6Support, each drawn image with a PNG name is also written as a file of its own,
  // recorded in FileName, in addition to its place on the sheet.
  if (IE6Support)
    for (TImageBundleObject *image : drawn) {
      const std::string single = SingleImageFileName(*image);
      if (Lower(ExtOf(single)) != ".png")
        continue;
      image->FileName = single;
      WriteImageFile(*image->Bitmap, output, ThemePrefix(image->Theme) + single, buildFolder);
    }
  // The furthest right and bottom edges give the size, without the gap after the last image: the
  // offsets 0 and 11 with heights 10 and 20 make a sheet 31 high.
  int width = 0, height = 0;
  for (const TImageBundleObject *image : drawn) {
    width = std::max(width, image->BundleOffsetX + image->Width);
    height = std::max(height, image->BundleOffsetY + image->Height);
  }
  const TImageBundleObject &first = *drawn.front();
  // A lone image goes by its own name. The sheet number is raised only after a shared sheet has
  // been written.
  const std::string name = drawn.size() == 1 ? SingleImageFileName(first) : SheetFileName(first, sheetNumber + 1);
  for (TImageBundleObject *image : drawn) {
    image->BundleFileName = name;
    image->BundleWidth = width;
    image->BundleHeight = height;
  }
  const std::string relative = ThemePrefix(first.Theme) + name;
  if (drawn.size() == 1) {
    if (!first.HasImage)
      WriteImageFile(*first.Bitmap, output, relative, buildFolder);
    return;
  }
  TBitmap32 bundle(width, height);
  for (const TImageBundleObject *image : drawn) {
    // The draw mode is changed on a duplicate, so the image's own bitmap keeps its settings.
    TBitmap32 copy(*image->Bitmap);
    copy.SetDrawMode(raster::TDrawMode::dmOpaque);
    copy.DrawTo(bundle, image->BundleOffsetX, image->BundleOffsetY);
  }
  WriteImageFile(bundle, output, relative, buildFolder);
  ++sheetNumber;
}

// A theme (a folder below the build folder) or document name (part of file
// names) stays one plain name: no folder separators, no "." or "..".
static void CheckBundleFolderName(const std::string &name) {
  // The explicit length brings the NUL character into the set, where a plain literal would end. An
  // empty name passes; as a theme it means the build folder itself.
  const bool bad = name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
  if (bad)
    throw rtl::Exception(msg::InvalidBundleFolderName + name);
}

void TImageBundle::Generate(TOutputList *output, const std::string &document, const std::string &buildFolder) {
  // All names are checked before the first folder or file is made, so a bad one stops the run with
  // nothing written.
  CheckBundleFolderName(document);
  for (const auto &image : Images)
    CheckBundleFolderName(image->Theme);
  Document = document;
  std::stable_sort(Images.begin(), Images.end(),
                   [](const auto &a, const auto &b) { return ImageBundleLess(*a, *b); });
  for (const auto &image : Images)
    fs::create_directories(FullPath(buildFolder, image->Theme));
  int sheetNumber = 0;
  std::vector<TImageBundleObject *> sheet;
  TSheetCursor cursor;
  for (const auto &image : Images) {
    if (JoinSheet(sheet.empty() ? nullptr : sheet.back(), *image, cursor)) {
      sheet.push_back(image.get());
      continue;
    }
    // A refused image closes the current run. The cursor starts over before the image is placed,
    // this time without a predecessor, so it cannot be refused again.
    WriteSheet(sheet, output, buildFolder, sheetNumber);
    sheet.clear();
    cursor = {};
    JoinSheet(nullptr, *image, cursor);
    sheet.push_back(image.get());
  }
  // The last run has no refused image after it that would close it.
  WriteSheet(sheet, output, buildFolder, sheetNumber);
  // This has to wait until all sheets are done, because sorting can put a copy ahead of its
  // source.
  for (const auto &image : Images)
    if (const TImageBundleObject *source = image->Source) {
      image->BundleOffsetX = source->BundleOffsetX;
      image->BundleOffsetY = source->BundleOffsetY;
      image->BundleWidth = source->BundleWidth;
      image->BundleHeight = source->BundleHeight;
      image->FileName = source->FileName;
      image->BundleFileName = source->BundleFileName;
      image->Standalone = source->Standalone;
      image->HasImage = source->HasImage;
    }
  const std::string index = FullPath(buildFolder, IndexFileName(document));
  if (Images.empty()) {
    // Without images an index from an earlier run would be out of date, so it is removed. An
    // error, such as no index being there, is ignored.
    std::error_code error;
    fs::remove(index, error);
    return;
  }
  // Written last, since Record reads the final places of the copies too.
  WriteChangedFile(index, runtime::EncodeImageBundle(Record()));
  if (output)
    output->push_back(IndexFileName(document) + "=" + index);
}

runtime::TImageBundleRecord TImageBundle::Record() const {
  runtime::TImageBundleRecord record;
  record.Document = Document;
  record.IE6Support = IE6Support;
  for (const auto &image : Images) {
    // Only the entry part is taken; the bitmap, key and source pointer are not stored. The
    // position text is computed at this point from the settled offsets.
    runtime::TImageBundleEntry entry = *image;
    entry.BackgroundPosition = image->ComputeBackgroundPosition();
    record.Images.push_back(std::move(entry));
  }
  return record;
}

bool TImageBundle::FilesUpToDate(const std::string &document, const std::string &buildFolder, rtl::TDateTime time,
                                 TOutputList *output) const {
  if (Images.empty())
    return true;
  const std::string index = FullPath(buildFolder, IndexFileName(document));
  rtl::TDateTime date = 0;
  if (!FileDate(index, date) || date < time)
    return false;
  std::vector<std::string> expected;
  // Images on one sheet have the same file name, so a path is listed once. Empty names, which were
  // never assigned, are skipped.
  auto expect = [&](const TImageBundleObject &image, const std::string &name) {
    if (name.empty())
      return;
    const std::string relative = ThemePrefix(image.Theme) + name;
    if (std::find(expected.begin(), expected.end(), relative) == expected.end())
      expected.push_back(relative);
  };
  for (const auto &image : Images) {
    // WriteSheet writes no sheet file for a lone image with HasImage set, so none is expected
    // here.
    if (!image->HasImage)
      expect(*image, image->BundleFileName);
    if (IE6Support && !(image->HasImage && Lower(ExtOf(image->FileName)) != ".png"))
      expect(*image, image->FileName);
  }
  for (const std::string &relative : expected)
    if (!FileDate(FullPath(buildFolder, relative), date) || date < time)
      return false;
  // Filled only after all files have passed, so a false result leaves the list as it was.
  if (output) {
    output->push_back(IndexFileName(document) + "=" + index);
    for (const std::string &relative : expected)
      output->push_back(relative + "=" + FullPath(buildFolder, relative));
  }
  return true;
}

std::string TControlStyleDataItem::ItemName(const std::string &controlClass, const std::string &style) {
  // "TButton" with no style or with "default" in any case gives "TButton"; with "Flat" it gives
  // "TButton_Flat".
  if (style.empty() || SameText(style, "Default"))
    return controlClass;
  return controlClass + "_" + style;
}

TControlStyleData::TControlStyleData(std::string name, TOutputList *output)
    : FName(std::move(name)), FOutput(output), FCreationTime(rtl::Now()) {}

TImageBundle &TControlStyleData::Bundle() {
  // Made on first use; later calls return the same bundle.
  if (!FBundle)
    FBundle = CreateBundle();
  return *FBundle;
}

void TControlStyleData::Setup(const std::string &name, TOutputList *output, bool ie6Support,
                              const std::string &resourceFolder, const std::string &buildFolder) {
  FName = name;
  FOutput = output;
  Bundle().IE6Support = ie6Support;
  FResourceFolder = resourceFolder;
  FBuildFolder = buildFolder;
}

// Class and style are compared without case, the state exactly. Without create, a missing item
// gives nullptr. The returned pointer remains owned by this object.
TControlStyleDataItem *TControlStyleData::FindItem(const std::string &controlClass, const std::string &style,
                                                   bool create, const std::string &state) {
  for (const auto &item : FItems)
    if (SameText(item->ControlClass, controlClass) && SameText(item->Style, style) && item->RuntimeState == state)
      return item.get();
  if (!create)
    return nullptr;
  // Theme is not set on the new item, although GenerateImages selects items by it.
  auto item = std::make_unique<TControlStyleDataItem>();
  item->ControlClass = controlClass;
  item->Style = style;
  item->RuntimeState = state;
  item->Name = TControlStyleDataItem::ItemName(controlClass, style);
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

void TControlStyleData::Generate() {
  // The bundle must be generated first: the copies below take over file names and offsets that do
  // not exist before. Clearing Images keeps a second run from doubling them.
  Bundle().Generate(FOutput, FName, FBuildFolder);
  for (const auto &item : FItems) {
    item->Images.clear();
    for (const TImageBundleObject *image : item->GeneratedImages) {
      auto copy = std::make_unique<TImageBundleObject>();
      copy->AssignFrom(*image);
      item->Images.push_back(std::move(copy));
    }
  }
}

bool TControlStyleData::IsUpToDate(rtl::TDateTime time) {
  // The files are looked at only if this object is itself no older than the given time, so a stale
  // one adds nothing to the output list.
  return FCreationTime >= time && Bundle().FilesUpToDate(FName, FBuildFolder, time, FOutput);
}

} // namespace bravel::themes::effects
