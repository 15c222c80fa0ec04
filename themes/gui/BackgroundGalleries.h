// The design tab's background galleries: the fill colour of the
// application's background and the thumbnails of its texture and glare
// pictures.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "themes/effects/EffectGalleries.h"
#include "themes/gui/GalleryControllers.h"

namespace bravel::themes::effects {
class TImageEffect;
}

namespace bravel::themes::gui {

// "Fill Color": the colour pickers' items over the application background's
// colour instead of the selected controls. The item the mouse rests on is
// shown behind the design (200 ms after the first hover of a burst); 200 ms
// after the mouse left, the colour from before the previews comes back; a
// click, "No Color" or "More Colors..." keeps the colour. A theme colour is
// kept as its value (the background stores a colour number). The shell
// gives it the background through the two members. Main thread only.
class TBackgroundColorPicker : public TColorPickerController {
public:
  explicit TBackgroundColorPicker(TGalleryClock &clock = QtGalleryClock());

  // The background's colour; false without a background (nothing to edit).
  std::function<bool(int64_t &color)> ReadColor;
  // Shows the colour; keep: the colour stays (stored and announced).
  std::function<void(int64_t color, bool keep)> WriteColor;

  // Takes the background's colour without writing it back.
  void Popup() override;
  void MouseEnter() override {}
  void PreviewHotItem() override;
  void RestoreValues() override;
  void ItemClick(const std::string &key) override;
  void ColorChanged() override;

private:
  bool FLoading = false, FPreviewing = false;
  int64_t FSaved = 0;
};

// "Gradient": the gradient presets ("No Gradient", "Lighter Variations",
// "Darker Variations") over the application background's effect, each
// drawn as a 44 x 40 thumbnail on the background colour; a group the
// colour cannot be made lighter or darker by is left out. The item the
// mouse rests on is shown (200 ms after the first hover); 200 ms after the
// mouse left, the effect from before the previews comes back; a click
// keeps the preset ("No Gradient" takes the gradient away). The shell
// gives it the effect through the members. Main thread only.
class TBackgroundGradientGallery : public TRibbonGalleryController {
public:
  explicit TBackgroundGradientGallery(TGalleryClock &clock = QtGalleryClock());
  ~TBackgroundGradientGallery() override;

  // The background's effect, made when create is set; nullptr: nothing to
  // edit.
  std::function<effects::TImageEffect *(bool create)> Effect;
  // The background colour the gradients start from (a colour number).
  std::function<int32_t()> BackgroundColor;
  // The effect changed and is shown; keep: the change stays (stored and
  // announced).
  std::function<void(bool keep)> EffectChanged;

  void UpdateItems() override;
  void PreviewHotItem() override;
  void RestoreValues() override;
  void ItemClick(const std::string &key) override;
  const QImage *ItemPicture(const std::string &key) const override;

private:
  const effects::TEffectPreset *PresetOf(const std::string &key) const;
  std::vector<effects::TEffectPreset> FPresets;
  std::map<std::string, QImage> FPictures;
  bool FPreviewing = false;
  // The effect from before the previews (none when there was none).
  std::unique_ptr<effects::TImageEffect> FSaved;
};

// An effect drawn alone at the given size over a colour (a colour number).
QImage RenderEffectPicture(effects::TImageEffect &effect, int width, int height, int32_t color);

// Writes a gradient preset into an effect (the transformation made when
// missing); a removing preset takes the gradient away.
void ApplyGradientPreset(effects::TImageEffect &effect, const effects::TEffectPreset &preset);

// A texture's or glare's thumbnail, 44 x 40: the background colour (grey
// when there is none or it is lighter than 200, so that light pictures
// show) framed a shade darker, the picture fitted (a landscape one 44
// wide, else 40 high) and tiled from the top-left corner as its repeat
// style says ("repeat", "repeat-x", "repeat-y", "no-repeat"); at least one
// tile. A picture that cannot be read leaves the plain frame. Any thread.
QImage RenderBackgroundThumbnail(const std::string &file, const std::string &repeat, uint32_t rgb);

// The thumbnails of one picture gallery (textures or glares). Open queues
// the names it has no picture of yet and renders them one after the other
// on a thread of its own; each picture is handed to the main thread
// (HandOver) and kept there, and Shown runs for it. Close stops the thread
// cooperatively and waits for its end (the picture it renders is not
// kept; a picture handed over before and arriving after is dropped); the
// names still pending are queued again by the next Open. Main thread,
// except the renderer's own thread.
class TBackgroundThumbnails {
public:
  // Runs the work on the main thread; the program's goes through the
  // dispatcher (RunInMainThread), a test queues it and runs it itself.
  using THandOver = std::function<void(std::function<void()> work)>;
  explicit TBackgroundThumbnails(THandOver handOver = {});
  ~TBackgroundThumbnails();

  // files: name -> picture file; repeat: the style each name's placement
  // code gives. rgb: the background colour the pictures lie on.
  void Open(const std::vector<std::pair<std::string, std::string>> &files, const std::map<std::string, std::string> &repeats,
            uint32_t rgb, std::function<void(const std::string &name, const QImage &picture)> shown);
  void Close();
  bool Loading() const;
  // Whether a renderer thread exists that Close has not ended yet.
  bool Running() const { return FThread.joinable(); }
  const QImage *Picture(const std::string &name) const;
  // The names rendered, in the order their pictures were kept.
  const std::vector<std::string> &Log() const { return FLog; }
  // Runs on the renderer's thread before each name (tests hold it there).
  std::function<void(const std::string &name)> BeforeRender;
  // Runs on the main thread when Close has stopped a thread, before it
  // waits for its end (tests let a held renderer go).
  std::function<void()> OnStop;

private:
  struct TRun;
  THandOver FHandOver;
  std::shared_ptr<TRun> FRun;
  std::thread FThread;
  uint32_t FColor = 0;
  std::map<std::string, QImage> FPictures;
  std::vector<std::string> FLog;
};

// How the picture galleries group and order their names: the part before
// the first "_" names the group ("Wood_Dark" in "Wood"); a name holding
// "top" comes before one holding "bottom", else the order ignores case.
std::string ThumbnailGroupName(const std::string &name);
bool ThumbnailBefore(const std::string &a, const std::string &b);

// The "*.png" pictures of a folder by name (without the extension, in the
// folder's order). An entry that is listed but missing (a link to nothing)
// or cannot be read as a picture is left out and its file name added to
// skipped; folders and other kinds of entry are not pictures.
std::vector<std::string> ListBackgroundPictures(const std::string &folder, std::vector<std::string> &skipped);
// The one notice a listing gives for all the pictures it left out; empty
// when it left none out.
std::string SkippedPicturesNotice(bool glare, const std::vector<std::string> &skipped);
// Gives that notice in the Output panel (nothing when none were left out).
void NoticeSkippedPictures(bool glare, const std::vector<std::string> &skipped);

// "Texture" or "Glare": "No Texture" ("No Glare") and the readable "*.png"
// pictures of Folder (those left out told in one notice), grouped by the part of their names before "_", each shown as
// its thumbnail on the background colour (rendered on the thumbnails'
// thread while the drop-down is open; a placeholder until then; closing
// the drop-down stops the rendering, the next opening renders only what
// is missing). The item the mouse rests on is shown (200 ms after the
// first hover); 200 ms after the mouse left, the name from when the
// drop-down opened comes back; a click keeps the name. An item's key is
// its picture's name ("NoTexture", "NoGlare" for none). Main thread only.
class TBackgroundImageGallery : public TRibbonGalleryController {
public:
  explicit TBackgroundImageGallery(bool glare, TGalleryClock &clock = QtGalleryClock());
  ~TBackgroundImageGallery() override;

  bool Glare() const { return FGlare; }
  // The key of the "none" item.
  const std::string &NoneKey() const;
  // The picture name an item stands for ("" for none).
  std::string NameOf(const std::string &key) const;

  // Where the pictures are listed from (ending in "/").
  std::string Folder;
  // The background colour the thumbnails lie on (a colour number, NoColor
  // for none).
  std::function<int64_t()> BackgroundColor;
  // The name chosen now; shows a name (keep: it was clicked).
  std::function<std::string()> CurrentName;
  std::function<void(const std::string &name, bool keep)> ShowName;
  // A thumbnail arrived for the item of that key.
  std::function<void(const std::string &key, const QImage &picture)> PictureShown;
  // The renderer (the process's texture or glare thumbnails unless set).
  TBackgroundThumbnails *Thumbnails;
  // Told once per opening when pictures of the folder were left out
  // (missing or unreadable); the Output panel unless set.
  std::function<void(const std::string &text)> Notice;

  void Popup() override;
  void CloseUp() override;
  void UpdateItems() override;
  void PreviewHotItem() override;
  void RestoreValues() override;
  void ItemClick(const std::string &key) override;
  const QImage *ItemPicture(const std::string &key) const override;

private:
  void StopThumbnails();
  bool FGlare;
  std::vector<std::string> FNames;
  std::string FRemembered;
  bool FPreviewing = false;
  QImage FPlaceholder, FNonePicture;
  TBackgroundThumbnails *FOpenedOn = nullptr;
};

// The design tab's texture and glare galleries' thumbnails (made on first
// use, kept for the process).
TBackgroundThumbnails &GalleryThumbnails(bool glare);
// Ends both galleries' renderer threads (the program's end).
void CloseGalleryThumbnails();

} // namespace bravel::themes::gui
