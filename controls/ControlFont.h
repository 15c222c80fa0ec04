// The small objects that hang off a control and keep their values in its
// style items: the font (with the platform font it keeps in step), the
// margins, the padding and the icon.
#pragma once

#include "controls/ControlStyle.h"
#include "platform/component/Persistent.h"

#include <functional>
#include <memory>
#include <string>

namespace bravel::controls {

class TBRControl;

// What text is measured and painted with: the platform font's record. The
// painting side builds its own font from it whenever it changes.
struct TFontData {
  int PixelsPerInch = 96;
  int Height = -11; // negative: character height in pixels
  std::string Name = "Tahoma";
  TFontStyles Style = 0;
  int Color = 0;
  bool operator==(const TFontData &) const = default;
};

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// A control's font. Its values live in the font part of the control's
// current style item; a font without such an owner keeps its own store.
// Main thread only; the owner frees it.
class TBRFont : public component::TPersistent {
public:
  explicit TBRFont(TBRControl *owner = nullptr);
  ~TBRFont() override;

  TBRControl *Owner() const { return FOwner; }
  // The store that reads and writes go to (created on first use when the
  // font has no owner with a style item).
  themes::TThemedProperties &GetThemedProperties() const;
  bool StoresOwnProperties() const;

  // The colour resolved to a number (a theme colour in the control's
  // theme).
  int Color() const;
  void SetColor(int value);
  // The colour as stored: a number, or a theme colour reference
  // ("#Theme#Colors.Color3") that is resolved whenever it is read.
  std::string ColorText() const;
  // A theme colour ("Colors.Color3", with or without "#Theme#") is kept as
  // its reference; anything else as SetColor of its number.
  void SetColorText(const std::string &text);
  int Height() const { return FData.Height; }
  void SetHeight(int value);
  std::string Name() const;
  void SetName(const std::string &value);
  int Size() const;
  // The platform size only; the themed size stays (see SetSizeStored).
  void SetSize(int value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles value);
  void SetScale(int value) { FScale = value; }
  int Scale() const { return FScale; }

  // The platform record; a theme colour is resolved again on each read,
  // so that it follows the theme the control is drawn in.
  const TFontData &Data() const;
  int PlatformSize() const;
  void SetPlatformSize(int size);
  // Called once per change of the platform record.
  std::function<void()> OnChange;
  void LockChange() { ++FChangeLockCount; }
  void UnlockChange();
  void Assign(const TBRFont &source);
  // Own store only: "Properties".
  void DefineProperties(component::TFiler &filer) override;

private:
  friend void ApplyFontData(TBRFont &, int, TFontStyles, const std::string &);
  friend void SyncVCLFont(TBRFont &);
  friend void SetSizeStored(TBRFont &, int);
  void Changed();
  std::string Themed(std::string_view name) const;
  void SetThemed(std::string_view name, const std::string &value);

  TBRControl *FOwner;
  mutable std::unique_ptr<TBRFontThemedProperties> FOwnStore;
  mutable TFontData FData;
  int FScale = 100;
  int FChangeLockCount = 0;
};

// Sets the platform record's height from the size, its style and its face
// name (cut to 31 characters) in one step: one change notification.
void ApplyFontData(TBRFont &font, int size, TFontStyles style, const std::string &name);
// Puts the themed size, style, name and colour into the platform record.
void SyncVCLFont(TBRFont &font);
// The size a user picks: the platform size and the themed size together.
void SetSizeStored(TBRFont &font, int size);

// A control's margins in design pixels (negative allowed), kept in its
// default style item as "MarginsLeft" ... "MarginsBottom". Without a
// control they are plain numbers.
class TBRMargins : public component::TPersistent {
public:
  explicit TBRMargins(TBRControl *control = nullptr);
  int Left() const { return GetMargin(0); }
  int Top() const { return GetMargin(1); }
  int Right() const { return GetMargin(2); }
  int Bottom() const { return GetMargin(3); }
  void SetLeft(int v) { SetMargin(0, v); }
  void SetTop(int v) { SetMargin(1, v); }
  void SetRight(int v) { SetMargin(2, v); }
  void SetBottom(int v) { SetMargin(3, v); }
  int GetMargin(int index) const;
  // Writes without comparing; OnChange follows unless locked.
  void SetMargin(int index, int value);
  // Copies the four values with one OnChange at the end.
  void Assign(const TBRMargins &source);
  void LockChange() { ++FChangeLockCount; }
  void UnlockChange();
  virtual std::string GetPrefix() const { return "Margins"; }
  TBRControl *Control() const { return FControl; }
  std::function<void()> OnChange;

private:
  void Change();
  TBRControl *FControl;
  int FLoose[4] = {0, 0, 0, 0};
  int FChangeLockCount = 0;
};

class TBRPadding : public TBRMargins {
public:
  using TBRMargins::TBRMargins;
  std::string GetPrefix() const override { return "Padding"; }
};

// The icon of a web control: its values live in the icon part of the
// control's current style item, or in its own store without a control.
class TControlIcon : public component::TPersistent {
public:
  explicit TControlIcon(TBRControl *control = nullptr);
  ~TControlIcon() override;
  themes::TThemedProperties &GetThemedProperties() const;
  bool StoresOwnProperties() const;
  virtual std::string GetPartName() const { return "Icon"; }

  TVerticalAlignment VertAlign() const;
  void SetVertAlign(TVerticalAlignment value);
  TAlignment HorzAlign() const;
  void SetHorzAlign(TAlignment value);
  int HorzMargin() const;
  void SetHorzMargin(int value);
  int VertMargin() const;
  void SetVertMargin(int value);
  virtual std::string GetPicture() const;
  virtual void SetPicture(const std::string &value);
  void Assign(const TControlIcon &source);
  void DefineProperties(component::TFiler &filer) override;

  std::function<void(TControlIcon &)> OnChange;
  virtual void Changed();
  TBRControl *Control() const { return FControl; }

private:
  TBRControl *FControl;
  mutable std::unique_ptr<TControlIconThemedProperties> FOwnStore;
};

} // namespace bravel::controls
