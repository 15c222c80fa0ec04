// The images a document's control styles need in the browser, packed into
// a few sprite sheets: the bundle of generated images, their packing and
// file names, the sheet and single-image files, the bundle index file and
// its freshness check; and the style data of one document (the items of
// its control classes, styles and run-time states).
#pragma once

#include "themes/raster/Bitmap32.h"
#include "runtime/catalog/CatalogRecords.h"
#include "platform/rtl/DateTime.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::themes::effects {

using raster::TBitmap32;

class TControlStyleDataItem;

// Lines "resource name=full path" of every file a build step wrote.
using TOutputList = std::vector<std::string>;

// One generated image. The published values are the bundle index file's;
// the bitmap, the effect's signature key and the object it was copied
// from (an identical earlier effect) are not stored.
class TImageBundleObject : public runtime::TImageBundleEntry {
public:
  std::unique_ptr<TBitmap32> Bitmap;
  std::string Key;
  const TImageBundleObject *Source = nullptr;

  // Standalone: PositionX and PositionY as percentages ("0" for a missing
  // one, empty when both are); otherwise the negated bundle offsets in
  // pixels.
  std::string ComputeBackgroundPosition() const;
  // The values and bitmap of another object (a copy keeps no source).
  void AssignFrom(const TImageBundleObject &other);
};

// The images of one document and the files made of them. Used by one
// build step at a time; files are written under the image-effect lock.
class TImageBundle {
public:
  TImageBundle() = default;
  virtual ~TImageBundle() = default;
  TImageBundle(const TImageBundle &) = delete;
  TImageBundle &operator=(const TImageBundle &) = delete;

  std::string Document;
  bool IE6Support = true;
  std::vector<std::unique_ptr<TImageBundleObject>> Images;

  // Appends an image of the item (which lists it among its generated
  // images when given): the bitmap is taken (takeOwnership) or copied; a
  // null bitmap stays null. Width and Height come from the bitmap.
  TImageBundleObject &AddImage(TControlStyleDataItem *item, const std::string &theme, bool takeOwnership,
                               int repeat, const std::string &sliceName, const std::string &state,
                               const std::string &imageName, TBitmap32 *bitmap);
  // Every object whose key equals the key; true when any.
  bool FindByKey(const std::string &key, std::vector<TImageBundleObject *> &found) const;

  // Sorts and packs the images, writes the sheets (and with IE6 support the
  // single images) below the build folder in the images' theme folders,
  // then the bundle index file ("ImageBundle_" + document with ".dat");
  // a document without images deletes its index file instead.
  void Generate(TOutputList *output, const std::string &document, const std::string &buildFolder);
  // The index file and every sheet and single image exist and are at least
  // as new as the time; when they are, each is listed in the output.
  bool FilesUpToDate(const std::string &document, const std::string &buildFolder, rtl::TDateTime time,
                     TOutputList *output) const;
  // Writes the bitmap to the build folder under the relative name ("\"
  // separates folders) by its extension (".png" without one): PNG with
  // alpha, GIF, JPEG of quality 100, BMP, or an icon holding a PNG; any
  // other extension writes nothing. Lists "relative name=full path".
  void WriteImageFile(const TBitmap32 &bitmap, TOutputList *output, const std::string &relativeName,
                      const std::string &buildFolder) const;

  // The record the index file holds.
  runtime::TImageBundleRecord Record() const;
  static std::string IndexFileName(const std::string &document);

protected:
  // The file of one image alone, and of a sheet (n counts the sheets of
  // several images from 1).
  virtual std::string SingleImageFileName(const TImageBundleObject &image) const;
  virtual std::string SheetFileName(const TImageBundleObject &first, int n) const;

private:
  void WriteSheet(const std::vector<TImageBundleObject *> &sheet, TOutputList *output, const std::string &buildFolder,
                  int &sheetNumber);
};

// Sorting and sharing of bundle images: the images in sheet order, and
// whether two may share a sheet.
bool ImageBundleLess(const TImageBundleObject &a, const TImageBundleObject &b);
bool ShareSheetKeys(const TImageBundleObject &a, const TImageBundleObject &b);

// The values of one control class, style and run-time state as the
// browser side uses them (CSS-ready texts), and the images its effect made.
class TControlStyleDataItem {
public:
  std::string Name, Theme, ControlClass, Style, RuntimeState;
  std::string Color, BorderColor, BorderStyle, BorderSides, BorderWidth;
  std::string FontName, FontSize, FontStyle, FontColor, Cursor;
  // Made by the effect, held by the bundle.
  std::vector<TImageBundleObject *> GeneratedImages;
  // Copies with their final placement, owned.
  std::vector<std::unique_ptr<TImageBundleObject>> Images;

  // The class name, "_" and the style; the class alone for an empty or
  // "Default" style.
  static std::string ItemName(const std::string &controlClass, const std::string &style);
};

// The style data of one document (a form or page, "System_Styles" or
// "Navigator_Styles"): its items and their image bundle. Lives for one
// build step; a copy is kept between builds.
class TControlStyleData {
public:
  TControlStyleData(std::string name, TOutputList *output);
  virtual ~TControlStyleData() = default;

  void Setup(const std::string &name, TOutputList *output, bool ie6Support, const std::string &resourceFolder,
             const std::string &buildFolder);
  // Class and style ignoring case, the state exactly; with create, a new
  // item when none matches.
  TControlStyleDataItem *FindItem(const std::string &controlClass, const std::string &style, bool create,
                                  const std::string &state);
  // The bundle writes its files, then every item keeps copies of its images.
  void Generate();
  // Made at or after the time, and the bundle's files are up to date.
  bool IsUpToDate(rtl::TDateTime time);

  const std::string &Name() const { return FName; }
  rtl::TDateTime CreationTime() const { return FCreationTime; }
  void SetCreationTime(rtl::TDateTime time) { FCreationTime = time; }
  // Made on first use through CreateBundle.
  TImageBundle &Bundle();
  std::vector<std::unique_ptr<TControlStyleDataItem>> &Items() { return FItems; }

protected:
  virtual std::unique_ptr<TImageBundle> CreateBundle() const { return std::make_unique<TImageBundle>(); }

private:
  std::string FName, FResourceFolder, FBuildFolder;
  TOutputList *FOutput = nullptr;
  rtl::TDateTime FCreationTime = 0;
  std::unique_ptr<TImageBundle> FBundle;
  std::vector<std::unique_ptr<TControlStyleDataItem>> FItems;
};

} // namespace bravel::themes::effects
