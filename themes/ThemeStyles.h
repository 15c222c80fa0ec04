// A theme's style and effect parts: named control styles per run-time state
// with their look-up and fallbacks, the effects of those styles, renaming
// and deleting styles, and saving a control's look as a theme style.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "themes/ControlStyles.h"
#include "themes/Themes.h"

namespace bravel::themes {

namespace raster {
class TBitmap32;
struct TRect;
} // namespace raster

class TControlStyleItem;

// A design-time control as the style operations see it; the web controls
// implement it. Main thread only.
class TThemedControl {
public:
  virtual ~TThemedControl() = default;
  // The style class: the class name, after the container classes that keep
  // their own styles (each followed by ":"), with "-" and the identifier.
  virtual std::string StyleClassName() const = 0;
  // The class names of the control's class and its ancestors, own first,
  // each without "T" (as styles name them).
  virtual std::vector<std::string> ClassNames() const = 0;
  virtual TControlStyles &Styles() = 0;
  virtual bool IsDesignTimeControl() const { return true; }
  virtual std::vector<TThemedControl *> ChildControls() const { return {}; }
  virtual std::string ShownState() const { return {}; }
  virtual void SetShownState(const std::string &) {}
  virtual void ClearDisplayState() {}
  // Gives itself and its children the state items the theme style defines.
  virtual void AddThemeStateItems(TDesignTheme &) {}
  // Adds the position and size values the control keeps in its styles.
  virtual void AddStyleGeometry(TControlStyleItem &) {}
  // Registered with the web control factory as a system control.
  virtual bool IsSystemControlClass() const { return false; }
};

// Modal results the deletion question answers with.
enum : int { mrYes = 6, mrNo = 7, mrCancel = 2, mrNoToAll = 9, mrYesToAll = 10 };

// What the style operations ask of the environment; the program registers
// its own at start-up (foundation/ServiceRegistry.h). Without it, and where
// it keeps these answers: no users, every question answered Yes, no waiting
// window, the style dialog confirmed as it is. Main thread.
class TThemeStyleServices {
public:
  virtual ~TThemeStyleServices() = default;
  // The project's forms and widgets that use a style.
  virtual std::vector<std::string> FindStyleUsers(const std::string &qualifiedName, bool packageCheck) {
    (void)qualifiedName, (void)packageCheck;
    return {};
  }
  // Shows the warning; the answer is a modal result (6 Yes, 7 No, 2 Cancel,
  // 9 No to all, 10 Yes to all). allButtons offers the "to all" buttons.
  virtual int AskDeleteStyle(const std::string &text, bool allButtons) {
    (void)text, (void)allButtons;
    return mrYes;
  }
  virtual bool ShowWaitMessage(const std::string &text) {
    (void)text;
    return false;
  }
  virtual void HideWaitMessage(bool shown) { (void)shown; }
  // The control style dialog; may change the name and the system flag.
  virtual bool EditStyle(TThemedControl &control, std::string &name, bool &system) {
    (void)control, (void)name, (void)system;
    return true;
  }
};
// The registered services, else the answers of none.
TThemeStyleServices &ThemeStyleServices();

// The "Styles" section: named control styles per state.
class TStyleTheme : public TPersistentTheme {
public:
  TStyleTheme(component::TComponent *theme, foundation::TXMLIniFile *file);
  ~TStyleTheme() override;

  TControlStyles *ControlStyles() const { return FStyles.get(); }
  TControlStyleItem *Item(int index) const;

  TControlStyleItem *FindStyle(const std::string &className, const std::string &style, bool create,
                               const std::string &state);
  TControlStyleItem *FindStyleWithFallback(const std::string &className, const std::string &style,
                                           const std::string &state);
  TControlStyleItem *FindStyleByReference(std::string &reference, const std::string &state, bool exact);
  TControlStyleItem *FindThemeStyleForClass(const std::string &className, const std::string &style,
                                            const std::string &state);
  void DeleteStyles(const std::string &className, const std::string &style);
  void RenameStyle(const std::string &className, const std::string &oldStyle, const std::string &newStyle);
  void ListStylesOfClass(const std::string &className, rtl::TStrings &styles) const;
  void ListStatesOfStyle(const TThemedControl &control, const std::string &reference,
                         std::vector<std::string> &states) const;
  TControlStyleItem *CreateStyleFromControl(TThemedControl &control, const std::string &styleName, bool system,
                                            TStyleItem &controlItem);
  void SaveControlStylesAsThemeStyle(TThemedControl &control, const std::string &styleName, bool linkStates,
                                     bool system);
  bool CreateControlStyle(TThemedControl &control, std::string &styleName, bool ask);
  void SaveControlTreeAsStyle(TThemedControl &control, const std::string &styleName, bool recursive);
  std::string MakeUniqueStyleName(const TThemedControl &control);
  void Merge(TStyleTheme &source, bool merge);
  void AssignFrom(TTheme &part) override;
  // Orders the items by class, style and state (ignoring case).
  void SortItems();
  void Save() override;
  bool ReadValue(std::string_view reference, std::string &value, const TThemedProperties *asking,
                 const std::string &state) override;

private:
  // The first item of (class, style, state), all ignoring case; the index
  // is rebuilt when the collection has changed.
  TControlStyleItem *Lookup(std::string_view className, std::string_view style, std::string_view state);
  void RebuildIndex();

  std::unique_ptr<TControlStyles> FStyles;
  std::unordered_map<std::string, TControlStyleItem *> FIndex;
  std::string FKey;
  uint64_t FIndexVersion = 0;
  int FIndexCount = -1;
};

// The "Effects" section: the transformations of styles per state.
class TEffectTheme : public TPersistentTheme {
public:
  TEffectTheme(component::TComponent *theme, foundation::TXMLIniFile *file);
  ~TEffectTheme() override;

  TControlEffects *Effects() const { return FEffects.get(); }
  TControlEffectEx *FindEffect(const std::string &className, const std::string &style, bool create,
                               const std::string &state);
  void DeleteEffects(const std::string &className, const std::string &style);
  void RenameEffects(const std::string &className, const std::string &oldStyle, const std::string &newStyle);
  void Merge(TEffectTheme &source, bool merge);
  void AssignFrom(TTheme &part) override;
  // Draws the part's preview into the rectangle of the bitmap through the
  // installed painter; nothing without one.
  void PaintThumbnail(raster::TBitmap32 &bitmap, const raster::TRect &rect);

private:
  std::unique_ptr<TControlEffects> FEffects;
};

// Draws an effect theme's preview: the image control's registration
// installs it at start-up (the preview is a sample image control), and
// takes it away again at shut-down. Main thread.
using TEffectThumbnailPainter =
    std::function<void(TEffectTheme &effects, raster::TBitmap32 &bitmap, const raster::TRect &rect)>;
void SetEffectThumbnailPainter(TEffectThumbnailPainter painter);

// The style item a reference of class, "." and style names in the given or
// the current theme, exact match.
TControlStyleItem *FindThemeStyle(const std::string &reference, TDesignTheme *theme, const std::string &state);
void DeleteStyle(TDesignTheme &theme, const std::string &className, const std::string &style);
void RenameThemeStyle(TDesignTheme &theme, const std::string &className, const std::string &oldStyle,
                      const std::string &newStyle);
bool DeleteThemeStyles(const std::vector<std::string> &qualifiedNames, bool packageCheck, bool noQuestions);
void CopyStylePictures(TDesignTheme &theme, const std::string &sourceBaseName);
bool IsSystemControlClass(const TThemedControl &control);

} // namespace bravel::themes
