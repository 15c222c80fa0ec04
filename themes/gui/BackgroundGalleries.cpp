// The design tab's background galleries.
#include "themes/gui/BackgroundGalleries.h"

#include "themes/gui/Messages.h"

#include "foundation/Dispatcher.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "themes/ColorModels.h"
#include "themes/Themes.h"
#include "themes/effects/ImageEffect.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "project/ProjectServices.h"
#include "runtime/catalog/BackgroundPlacement.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <thread>
#include <tuple>

namespace bravel::themes::gui {

// Runs the drop-down galleries for the background's fill colour, gradient, texture and glare. They
// reach the background through callbacks: hovering writes a preview, leaving puts the former value
// back, and a click writes the choice with its flag set to true. Texture and glare thumbnails are
// rendered one after another on a worker thread, which hands each picture to the main thread,
// where it is cached and shown. Closing, reopening or destroying an image gallery stops its run
// first, because the run reports to that gallery.
TBackgroundColorPicker::TBackgroundColorPicker(TGalleryClock &clock)
    : TColorPickerController("rgiBackgroundColor", clock) {}

void TBackgroundColorPicker::Popup() {
  Invalidate();
  int64_t color = themes::NoColor;
  // Without a readable colour the picker opens on NoColor and its "no colour" choice is off.
  FNoColorEnabled = ReadColor && ReadColor(color);
  // ColorChanged checks this flag. Without it, showing the current colour at opening would be
  // written back as if the user had chosen it.
  FLoading = true;
  try {
    SetColor(int32_t(color));
  } catch (...) {
    // Lowered on failure too, or later choices would be taken for loading and not written.
    FLoading = false;
    throw;
  }
  FLoading = false;
  UpdateItems();
}

void TBackgroundColorPicker::PreviewHotItem() {
  const TGalleryItem *item = FindItem(HotItem());
  int64_t current = 0;
  if (!item || !WriteColor || !ReadColor || !ReadColor(current))
    return;
  // Saved at the first preview alone: going from red to blue must still lead back to the colour
  // before red.
  if (!FPreviewing)
    FSaved = current;
  FPreviewing = true;
  WriteColor(ItemColor(*item), false);
}

void TBackgroundColorPicker::RestoreValues() {
  if (!FPreviewing)
    return;
  // Cleared before the write, so a call that comes back here from the callback finds nothing left
  // to undo.
  FPreviewing = false;
  if (WriteColor)
    WriteColor(FSaved, false);
}

void TBackgroundColorPicker::ItemClick(const std::string &key) {
  if (SelectLock() > 0)
    return;
  const TGalleryItem *found = FindItem(key);
  if (!found)
    return;
  // The colour is read before the put-back runs the callback, so nothing below depends on the item
  // still being in the list.
  const int32_t color = ItemColor(*found);
  RestoreValues();
  SetColor(color);
}

void TBackgroundColorPicker::ColorChanged() {
  TColorPickerController::ColorChanged();
  int64_t current = 0;
  if (FLoading || !WriteColor || !ReadColor || !ReadColor(current))
    return;
  // After ItemClick this does nothing, as the preview is already undone. It matters when the
  // colour came another way while a preview was showing.
  RestoreValues();
  WriteColor(GetColor(), true);
}

TBackgroundGradientGallery::TBackgroundGradientGallery(TGalleryClock &clock)
    : TRibbonGalleryController("Gradient", clock) {}

TBackgroundGradientGallery::~TBackgroundGradientGallery() = default;

namespace {

const std::string GradientName = effects::GalleryTransformName(effects::TEffectGalleryKind::egGradient);

effects::TEffectGalleryContext GradientContext(int32_t color) {
  effects::TEffectGalleryContext context;
  // The presets need a real colour: none counts as white, and a theme colour is resolved to RGB.
  context.EffectColor = color == themes::NoColor ? 0xFFFFFF : int32_t(themes::ColorToRGB(color));
  context.ColorBrightness =
      TAdobeColors::RoundHalfUp(TAdobeColors::ColorToHsb(context.EffectColor).Brightness * 255);
  return context;
}

} // namespace

void ApplyGradientPreset(effects::TImageEffect &effect, const effects::TEffectPreset &preset) {
  // Serves the application's effect and the scratch effect of the thumbnails alike. The indexes
  // and values of a preset run in parallel.
  if (preset.Remove)
    effect.RemoveTransform(GradientName);
  else
    effect.SetTransformParams(GradientName, preset.Indexes, preset.Values);
  effect.Changed();
}

QImage RenderEffectPicture(effects::TImageEffect &effect, int width, int height, int32_t color) {
  // Size and colour are written into the effect passed in, so it should be a scratch one and not
  // the application's. Both have to be set before Changed and Render.
  effect.SetClientRect({0, 0, width, height});
  effect.OwnProperties().SetValue("Color", std::to_string(color));
  effect.Changed();
  effect.Render();
  const raster::TBitmap32 &drawn = effect.RenderBitmap();
  QImage picture(width, height, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, and the rendered bitmap may be smaller than the picture;
  // what it does not cover stays transparent.
  picture.fill(Qt::transparent);
  for (int y = 0; y < height && y < drawn.Height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
    for (int x = 0; x < width && x < drawn.Width(); ++x)
      line[x] = drawn.Pixel(x, y);
  }
  return picture;
}

void TBackgroundGradientGallery::UpdateItems() {
  // The program's end empties no gallery.
  if (foundation::MainWindowClosing())
    return;
  effects::TImageEffect *effect = Effect ? Effect(false) : nullptr;
  const int32_t color = BackgroundColor ? BackgroundColor() : 0xFFFFFF;
  const effects::TEffectGalleryContext context = GradientContext(color);
  const auto groups = effects::EffectGalleryGroups(effects::TEffectGalleryKind::egGradient, context);
  int selectedGroup = -1, selectedItem = -1;
  if (!effects::SelectCurrentPreset(effects::TEffectGalleryKind::egGradient,
                                    effect ? effect->FindTransform(GradientName) : nullptr, context, groups,
                                    selectedGroup, selectedItem))
    selectedGroup = -1;
  // Without a gradient the "none" item is the one shown.
  if (!effect || !effect->FindTransform(GradientName))
    selectedGroup = selectedItem = 0;
  FGroups.clear();
  FPresets.clear();
  FPictures.clear();
  // One scratch effect draws the thumbnails, so the application's effect is not touched by filling
  // the list.
  effects::TImageEffect preview;
  for (size_t g = 0; g < groups.size(); ++g) {
    // A hidden group is left out, yet g goes on counting, so keys and the selected group keep the
    // numbers of the full list: with group 1 hidden the next key is "Gradient2_0".
    if (!groups[g].Visible)
      continue;
    TGalleryGroup group;
    group.Caption = groups[g].Caption;
    group.HeaderVisible = g > 0;
    for (size_t i = 0; i < groups[g].Items.size(); ++i) {
      TGalleryItem item;
      item.Key = "Gradient" + std::to_string(g) + "_" + std::to_string(i);
      item.Caption = groups[g].Items[i].Caption;
      item.Selected = int(g) == selectedGroup && int(i) == selectedItem;
      // The position in FPresets, which runs on through the groups. With one item in the first
      // group, the second group starts at 1. PresetOf looks presets up by it.
      item.Value = int(FPresets.size());
      FPresets.push_back(groups[g].Items[i]);
      ApplyGradientPreset(preview, FPresets.back());
      FPictures[item.Key] = RenderEffectPicture(preview, 44, 40, color);
      group.Items.push_back(item);
    }
    FGroups.push_back(std::move(group));
  }
  FItemsStale = false;
}

const effects::TEffectPreset *TBackgroundGradientGallery::PresetOf(const std::string &key) const {
  const TGalleryItem *item = FindItem(key);
  // Points into FPresets, so it holds until UpdateItems rebuilds the list. An unknown key gives
  // null.
  return item && item->Value >= 0 && size_t(item->Value) < FPresets.size() ? &FPresets[size_t(item->Value)] : nullptr;
}

const QImage *TBackgroundGradientGallery::ItemPicture(const std::string &key) const {
  const auto found = FPictures.find(key);
  return found == FPictures.end() ? nullptr : &found->second;
}

void TBackgroundGradientGallery::PreviewHotItem() {
  const effects::TEffectPreset *preset = PresetOf(HotItem());
  if (!preset || !Effect || !Effect(true))
    return;
  // Effect(true) above made sure there is an effect; this fetches it.
  effects::TImageEffect *effect = Effect(false);
  if (!FPreviewing) {
    // A copy can be left over when the effect was gone at the last put-back. An empty FSaved tells
    // RestoreValues that there was nothing but the gradient to remove.
    FSaved.reset();
    if (!effect->IsEmpty()) {
      FSaved = std::make_unique<effects::TImageEffect>();
      FSaved->Assign(*effect);
    }
  }
  FPreviewing = true;
  ApplyGradientPreset(*effect, *preset);
  if (EffectChanged)
    EffectChanged(false);
}

void TBackgroundGradientGallery::RestoreValues() {
  if (!FPreviewing)
    return;
  FPreviewing = false;
  effects::TImageEffect *effect = Effect ? Effect(false) : nullptr;
  if (!effect)
    return;
  if (FSaved)
    effect->Assign(*FSaved);
  else
    effect->RemoveTransform(GradientName);
  effect->Changed();
  FSaved.reset();
  if (EffectChanged)
    EffectChanged(false);
}

void TBackgroundGradientGallery::ItemClick(const std::string &key) {
  if (SelectLock() > 0)
    return;
  const effects::TEffectPreset *preset = PresetOf(key);
  if (!preset || !Effect || !Effect(true))
    return;
  // A copy, because the pointer leads into FPresets, and putting the preview back runs a callback
  // that might rebuild that list.
  const effects::TEffectPreset chosen = *preset;
  RestoreValues();
  // Restoring may have dropped an effect left empty.
  effects::TImageEffect *effect = Effect(true);
  if (!effect)
    return;
  ApplyGradientPreset(*effect, chosen);
  SelectItem(key);
  if (EffectChanged)
    EffectChanged(true);
}

namespace {

int Lightness(uint32_t rgb) {
  // Red is in the lowest byte: 0x0000FF is pure red. QRgb has red and blue the other way round, so
  // these values must not be passed to Qt unconverted.
  const int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int((rgb >> 16) & 0xFF);
  // Midway between the strongest and the weakest channel: red 255, green 255, blue 0 gives 127.
  return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

QColor QtColor(uint32_t rgb) { return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)); }

} // namespace

QImage RenderBackgroundThumbnail(const std::string &file, const std::string &repeat, uint32_t rgb) {
  constexpr int Width = 44, Height = 40;
  // No colour, or one lighter than 200, is replaced by a middle grey: 0xF0F0F0 has lightness 240
  // and is replaced, 0xC8C8C8 has exactly 200 and stays.
  if (rgb == uint32_t(themes::NoColor) || Lightness(rgb) > 200)
    rgb = 0x808080;
  QImage picture(Width, Height, QImage::Format_ARGB32);
  picture.fill(QtColor(rgb));
  QPainter painter(&picture);
  QImage source;
  // With no file, or one that does not load, the ground and its frame remain; the "none" item is
  // drawn that way.
  if (!file.empty() && source.load(QString::fromStdString(file)) && source.width() > 0 && source.height() > 0) {
    int w = 0, h = 0;
    // The longer side is fitted: 200 by 100 becomes 44 by 22, 100 by 200 becomes 20 by 40. A 1000
    // by 5 strip would round to height 0, and the tiling below would then step by 0 and not end,
    // hence the minimum of 1.
    if (source.height() < source.width()) {
      w = Width;
      h = std::max(1, int(std::lround(double(source.height()) * Width / source.width())));
    } else {
      h = Height;
      w = std::max(1, int(std::lround(double(source.width()) * Height / source.height())));
    }
    const QImage scaled = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Just the three named values limit the tiling; "repeat", an empty text or an unknown one
    // tiles both ways.
    const bool across = repeat != "repeat-y" && repeat != "no-repeat";
    const bool down = repeat != "repeat-x" && repeat != "no-repeat";
    // The first copy is drawn in each case. A 44 by 22 tile repeated downwards lands at y 0 and
    // 22.
    for (int y = 0; y == 0 || (down && y < Height); y += h)
      for (int x = 0; x == 0 || (across && x < Width); x += w)
        painter.drawImage(x, y, scaled);
  }
  // The frame: the colour darkened by half its lightness.
  QColor frame = QtColor(rgb).toHsl();
  // For the grey 0x808080, lightness 128 becomes 64.
  frame.setHsl(frame.hslHue(), frame.hslSaturation(), std::clamp(frame.lightness() - frame.lightness() * 50 / 100, 0, 255));
  painter.setPen(frame);
  painter.drawRect(0, 0, Width - 1, Height - 1);
  return picture;
}

// One renderer thread's shared state: the main thread stops it through
// Stopped; the thread checks it before each name, after rendering and in
// the hand-over, so nothing it renders after a stop is kept.
struct TBackgroundThumbnails::TRun {
  // The thread and its hand-overs share ownership of the run, so both flags stay readable after
  // Close has let go of it.
  std::atomic<bool> Stopped{false}, Done{false};
};

namespace {

class TThumbnailHandOver : public foundation::TMainThreadAction {
public:
  explicit TThumbnailHandOver(std::function<void()> work) : FWork(std::move(work)) {}
  void Execute() override { FWork(); }

private:
  std::function<void()> FWork;
};

} // namespace

TBackgroundThumbnails::TBackgroundThumbnails(THandOver handOver) : FHandOver(std::move(handOver)) {
  if (!FHandOver)
    FHandOver = [](std::function<void()> work) {
      // The action is a local of the worker, so it must have been executed by the time the call
      // returns.
      TThumbnailHandOver action(std::move(work));
      foundation::RunInMainThread(action);
    };
}

// A std::thread that is still joinable ends the program when destroyed, so the run is stopped and
// joined here.
TBackgroundThumbnails::~TBackgroundThumbnails() { Close(); }

void TBackgroundThumbnails::Open(const std::vector<std::pair<std::string, std::string>> &files,
                                 const std::map<std::string, std::string> &repeats, uint32_t rgb,
                                 std::function<void(const std::string &, const QImage &)> shown) {
  // The former thread must be joined before the cache is changed and before FThread is assigned
  // again; assigning over a running std::thread ends the program.
  Close();
  // Pictures made on another colour are made again.
  if (rgb != FColor)
    FPictures.clear();
  FColor = rgb;
  std::vector<std::tuple<std::string, std::string, std::string>> work;
  for (const auto &[name, file] : files) {
    // Pictures made on the same colour are kept, so a gallery closed halfway renders just the rest
    // when it is opened again.
    if (FPictures.count(name))
      continue;
    const auto repeat = repeats.find(name);
    work.emplace_back(name, file, repeat == repeats.end() ? std::string("repeat") : repeat->second);
  }
  // With everything cached no thread starts and the callback is not called; Picture already has
  // the images.
  if (work.empty())
    return;
  auto run = std::make_shared<TRun>();
  FRun = run;
  // The thread owns copies of everything it reads; it reaches this object
  // only through hand-overs that check the run is still the current one.
  FThread = std::thread([this, run, work = std::move(work), rgb, shown = std::move(shown), handOver = FHandOver,
               before = BeforeRender] {
    for (const auto &[name, file, repeat] : work) {
      if (run->Stopped)
        break;
      if (before)
        before(name);
      // Checked again because the hook may take its time, and a stop may have come meanwhile.
      if (run->Stopped)
        break;
      QImage picture = RenderBackgroundThumbnail(file, repeat, rgb);
      if (run->Stopped)
        break;
      // The worker itself does not touch the cache; it is filled inside the hand-over, which by
      // default runs in the main thread, so no lock is needed.
      handOver([this, run, name, picture, shown] {
        if (run->Stopped)
          return;
        FPictures[name] = picture;
        FLog.push_back(name);
        if (shown)
          shown(name, picture);
      });
    }
    // Set once the last hand-over has returned; Close stops serving hand-overs as soon as it sees
    // this.
    run->Done = true;
  });
}

void TBackgroundThumbnails::Close() {
  if (FRun)
    FRun->Stopped = true;
  if (FThread.joinable()) {
    if (OnStop)
      OnStop();
    // The thread may be handing a picture over and waiting for the main
    // thread: keep running handed-over work (a stopped run's do nothing)
    // until it has left its loop.
    if (foundation::IsMainThread())
      while (FRun && !FRun->Done) {
        // The wait is short because the thread's end sends no message; Done has to be looked at
        // again after each millisecond.
        foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                    foundation::MainThreadActionMessage, std::chrono::milliseconds(1));
        foundation::ProcessPendingActions();
      }
    // Off the main thread the loop above is skipped, and this simply waits for the thread.
    FThread.join();
  }
  FRun.reset();
}

void CloseGalleryThumbnails() {
  GalleryThumbnails(false).Close();
  GalleryThumbnails(true).Close();
}

bool TBackgroundThumbnails::Loading() const { return FRun && !FRun->Done; }

const QImage *TBackgroundThumbnails::Picture(const std::string &name) const {
  const auto found = FPictures.find(name);
  // Pictures added later do not move the others in a map, so the pointer holds until a new colour
  // clears the cache.
  return found == FPictures.end() ? nullptr : &found->second;
}

TBackgroundThumbnails &GalleryThumbnails(bool glare) {
  // One cache per kind for the whole program: galleries come and go with their dialog, and the
  // next one on the same colour finds the pictures ready.
  static TBackgroundThumbnails textures, glares;
  return glare ? glares : textures;
}

// ---------------------------------------------------------------------------
// The texture and glare galleries

std::string ThumbnailGroupName(const std::string &name) { return name.substr(0, name.find('_')); }

bool ThumbnailBefore(const std::string &a, const std::string &b) {
  const std::string la = rtl::LowerCase(a), lb = rtl::LowerCase(b);
  const auto has = [](const std::string &text, const char *part) { return text.find(part) != std::string::npos; };
  // "Wood_Top" comes before "Wood_Bottom", although the alphabet has it the other way round.
  if (has(la, "top") && has(lb, "bottom"))
    return true;
  if (has(la, "bottom") && has(lb, "top"))
    return false;
  return la < lb;
}

std::vector<std::string> ListBackgroundPictures(const std::string &folder, std::vector<std::string> &skipped) {
  namespace fs = std::filesystem;
  std::vector<std::string> pictures;
  std::error_code error;
  // A folder that is missing or cannot be read sets the error code and throws nothing; what was
  // listed up to then is returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!rtl::SameText(it->path().extension().string(), ".png"))
      continue;
    std::error_code statusError;
    // The entry itself, then what a link leads to.
    const bool link = it->is_symlink(statusError);
    const fs::file_status status = fs::status(it->path(), statusError);
    // A regular file is probed without loading the picture. A link that leads nowhere stays
    // unreadable and is reported as skipped, while a folder called "x.png" is passed over
    // silently.
    bool readable = false;
    if (fs::is_regular_file(status))
      readable = QImageReader(QString::fromStdString(it->path().string())).canRead();
    else if (!link || fs::exists(status))
      continue;
    // Usable pictures go by their name without extension, as the background stores them; skipped
    // ones keep it for the notice.
    if (readable)
      pictures.push_back(it->path().stem().string());
    else
      skipped.push_back(it->path().filename().string());
  }
  return pictures;
}

std::string SkippedPicturesNotice(bool glare, const std::vector<std::string> &skipped) {
  if (skipped.empty())
    return {};
  std::vector<std::string> names = skipped;
  // A folder is listed in no fixed order; sorted, the same files give the same notice.
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string &name : names)
    list += (list.empty() ? "" : ", ") + name;
  return rtl::Format(msg::BackgroundPicturesSkipped, glare ? "glare" : "texture", list);
}

void NoticeSkippedPictures(bool glare, const std::vector<std::string> &skipped) {
  if (const std::string notice = SkippedPicturesNotice(glare, skipped); !notice.empty())
    project::ProjectServices().WriteOutput(notice);
}

namespace {

// The display name of a picture: "Wood_Dark" as "Wood (Dark)".
std::string DisplayName(const std::string &name) {
  const size_t underscore = name.find('_');
  if (underscore == std::string::npos)
    return name;
  const std::string rest = name.substr(underscore + 1);
  return name.substr(0, underscore) + (rest.empty() ? std::string() : " (" + rest + ")");
}

uint32_t ThumbnailColor(int64_t color) {
  // NoColor is passed on unconverted, because RenderBackgroundThumbnail compares with the same
  // value to choose its grey.
  return color == themes::NoColor ? uint32_t(themes::NoColor) : themes::ColorToRGB(int32_t(color));
}

} // namespace

TBackgroundImageGallery::TBackgroundImageGallery(bool glare, TGalleryClock &clock)
    : TRibbonGalleryController(glare ? "Glare" : "Texture", clock),
      Folder(glare ? foundation::GlaresFolder() : foundation::TexturesFolder()), Thumbnails(&GalleryThumbnails(glare)),
      FGlare(glare) {}

// The run's callback holds this gallery's address, so it must have ended before the members go.
TBackgroundImageGallery::~TBackgroundImageGallery() { StopThumbnails(); }

const std::string &TBackgroundImageGallery::NoneKey() const {
  static const std::string texture = "NoTexture", glare = "NoGlare";
  return FGlare ? glare : texture;
}

std::string TBackgroundImageGallery::NameOf(const std::string &key) const {
  const TGalleryItem *item = FindItem(key);
  // Empty for the "none" item and for an unknown key alike, so callers that must tell them apart
  // ask FindItem first.
  return item && item->Value >= 0 && size_t(item->Value) < FNames.size() ? FNames[size_t(item->Value)] : std::string();
}

// Closes the set this gallery opened, even if Thumbnails was exchanged since; a gallery that
// opened none stops none.
void TBackgroundImageGallery::StopThumbnails() {
  // Pictures still pending stay so and are rendered at the next opening.
  if (FOpenedOn)
    FOpenedOn->Close();
  FOpenedOn = nullptr;
}

void TBackgroundImageGallery::Popup() {
  FPreviewing = false;
  // Taken at the opening and not at the first preview, so leaving the items returns to this name
  // however many were hovered.
  FRemembered = CurrentName ? CurrentName() : std::string();
  UpdateItems();
}

void TBackgroundImageGallery::CloseUp() { StopThumbnails(); }

void TBackgroundImageGallery::UpdateItems() {
  // The running thread reports to the items that are about to be rebuilt, so it is stopped first.
  StopThumbnails();
  // The program's end empties no gallery and renders nothing more.
  if (foundation::MainWindowClosing())
    return;
  std::vector<std::string> skipped;
  std::vector<std::string> pictures = ListBackgroundPictures(Folder, skipped);
  if (const std::string notice = SkippedPicturesNotice(FGlare, skipped); !notice.empty()) {
    if (Notice)
      Notice(notice);
    else
      project::ProjectServices().WriteOutput(notice);
  }
  // Stable: the order can run in a circle ("z_top" before "a_bottom",
  // that before "b", "b" before "z_top"); merging never reads out of range.
  std::stable_sort(pictures.begin(), pictures.end(), ThumbnailBefore);
  const int64_t color = BackgroundColor ? BackgroundColor() : int64_t(themes::NoColor);
  const uint32_t rgb = ThumbnailColor(color);
  const std::string current = CurrentName ? CurrentName() : std::string();
  // Loaded once and then kept; when the file is missing a plain light picture of the thumbnails'
  // size takes its place.
  if (FPlaceholder.isNull() && !FPlaceholder.load(QString::fromStdString(foundation::ButtonsFolder() + "Ribbon_Loading.png"))) {
    FPlaceholder = QImage(44, 40, QImage::Format_ARGB32);
    FPlaceholder.fill(QColor(0xF0, 0xF0, 0xF0));
  }
  // Drawn at once, since there is no file to load.
  FNonePicture = RenderBackgroundThumbnail({}, {}, rgb);
  FGroups.clear();
  // Slot 0 is the empty name of the "none" item, so the first picture gets Value 1.
  FNames.assign(1, std::string());
  const std::string kind = FGlare ? "Glare" : "Texture";
  TGalleryGroup none;
  none.Caption = "No " + kind;
  // The item says it already.
  none.HeaderVisible = false;
  none.Items.push_back({});
  none.Items.back().Key = NoneKey();
  none.Items.back().Caption = none.Caption;
  none.Items.back().Selected = current.empty();
  FGroups.push_back(std::move(none));
  std::vector<std::pair<std::string, std::string>> files;
  std::map<std::string, std::string> repeats;
  for (const std::string &name : pictures) {
    const std::string group = ThumbnailGroupName(name);
    // A new group starts whenever the part before the underscore differs from the previous
    // picture's. The size check keeps the first picture out of the "none" group, whatever its
    // name.
    if (FGroups.size() == 1 || !rtl::SameText(FGroups.back().Caption, group)) {
      FGroups.push_back({});
      FGroups.back().Caption = group;
    }
    TGalleryItem item;
    item.Key = name;
    item.Caption = DisplayName(name);
    // Case does not matter here: a stored "wood_dark" marks the picture "Wood_Dark".
    item.Selected = !current.empty() && rtl::SameText(current, name);
    item.Value = int(FNames.size());
    FNames.push_back(name);
    FGroups.back().Items.push_back(std::move(item));
    files.emplace_back(name, Folder + name + ".png");
    repeats[name] = runtime::PlacementOfPictureName(name, FGlare).RepeatStyle;
  }
  FItemsStale = false;
  if (!Thumbnails)
    return;
  // Noted before the thread starts, so StopThumbnails can end this run whenever it is called.
  FOpenedOn = Thumbnails;
  Thumbnails->Open(files, repeats, rgb, [this](const std::string &name, const QImage &picture) {
    if (PictureShown)
      PictureShown(name, picture);
  });
}

const QImage *TBackgroundImageGallery::ItemPicture(const std::string &key) const {
  if (key == NoneKey())
    return &FNonePicture;
  if (!FindItem(key))
    return nullptr;
  const QImage *picture = Thumbnails ? Thumbnails->Picture(key) : nullptr;
  // Until its thumbnail has been handed over, an item shows the placeholder.
  return picture ? picture : &FPlaceholder;
}

void TBackgroundImageGallery::PreviewHotItem() {
  if (!FindItem(HotItem()) || !ShowName)
    return;
  FPreviewing = true;
  // For the "none" item the name is empty, which previews the background without a picture.
  ShowName(NameOf(HotItem()), false);
}

void TBackgroundImageGallery::RestoreValues() {
  if (!FPreviewing)
    return;
  FPreviewing = false;
  if (ShowName)
    ShowName(FRemembered, false);
}

void TBackgroundImageGallery::ItemClick(const std::string &key) {
  if (SelectLock() > 0 || !FindItem(key))
    return;
  // No put-back before the choice: its name simply replaces the previewed one. It also becomes the
  // remembered name, so a later hover returns to it.
  FPreviewing = false;
  FRemembered = NameOf(key);
  SelectItem(key);
  if (ShowName)
    ShowName(FRemembered, true);
}

} // namespace bravel::themes::gui
