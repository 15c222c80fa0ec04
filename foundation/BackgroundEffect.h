// A background effect held by a designed object (the application object's
// gradient band): the holder keeps and stores it through this face, the
// effects library makes and draws it. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bravel::component {
class TComponent;
}

namespace bravel::foundation {

// The pixels of a drawn band: Height() rows of Width() 32-bit colours (red
// in the low byte), one row after the other.
class TEffectPixels {
public:
  TEffectPixels() = default;
  TEffectPixels(int width, int height, const uint32_t *pixels) : FWidth(width), FHeight(height), FPixels(pixels) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  const uint32_t *ScanLine(int y) const { return FPixels + size_t(y) * size_t(FWidth); }
  uint32_t Pixel(int x, int y) const { return ScanLine(y)[x]; }

private:
  int FWidth = 0, FHeight = 0;
  const uint32_t *FPixels = nullptr;
};

class TBackgroundEffect {
public:
  virtual ~TBackgroundEffect() = default;
  // The effect as a component: streamed as its holder's child.
  virtual component::TComponent &EffectComponent() = 0;
  // Without transformations (an empty effect is neither stored nor drawn).
  virtual bool IsEmpty() const = 0;
  // After its transformations changed.
  virtual void Changed() = 0;
  // Takes the other effect's transformations and settings.
  virtual void AssignEffect(const TBackgroundEffect &source) = 0;
  // The holder's name + "_Background"; empty without a holder.
  virtual std::string GetNamePath() const = 0;
  // Draws the band width wide and height high (each up to the effects'
  // largest side) over the colour; the pixels stay valid until it draws
  // again or goes.
  virtual const TEffectPixels &RenderBand(int width, int height, int64_t color) = 0;
  // The last band drawn, as PNG bytes.
  virtual const std::string &ExportPng() = 0;
};

// An object that holds one background effect: an effect made for it (or
// read from a stream as its child), a component it owns, becomes its
// effect in place of the one it held.
class TBackgroundEffectHolder {
public:
  virtual ~TBackgroundEffectHolder() = default;
  virtual void AdoptEffect(TBackgroundEffect &effect) = 0;
};

// The class name of the holder's effect in streams and in the class registry.
inline constexpr const char *BackgroundEffectClassName = "TVappImageEffect";

} // namespace bravel::foundation
