// The "Configure Effects" dialog: one page per image-effect transform
// (gradient, round corners, glow, shadow, reflection) and the transparency
// page, each writing its values into every selected effect as soon as one
// changes; and the effects clipboard the pages copy to and paste from.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include "themes/GraphicTransforms.h"

class QListWidget;
class QStackedWidget;

namespace bravel::themes::effects {
class TImageEffect;
}

namespace bravel::themes::gui {

// The process-wide effects clipboard: one text per page class name
// ("TGradientOptForm", ...); a missing key reads as empty.
class TEffectsClipboard {
public:
  void Set(const std::string &key, const std::string &value) { FItems[key] = value; }
  std::string Get(const std::string &key) const;

private:
  std::map<std::string, std::string> FItems;
};
TEffectsClipboard &EffectsClipboard();

// A transformation's parameters as text ("Transform=NAME", then one
// "NAME=KIND:VALUE" line each) and back; false when the text is not one.
std::string TransformationText(TGraphicTransformation &t);
bool ReadTransformationText(const std::string &text, TGraphicTransformation &t);

// The pages, in the dialog's order; the transparency page has no transform.
enum class TEffectPageKind { epGradient, epRoundCorners, epGlow, epShadow, epReflection, epTransparency };

struct TEffectOptionsTarget {
  // The image effects of the selected controls, in selection order.
  std::vector<effects::TImageEffect *> Effects;
  // The opacity of the selection (transparency page): read and write.
  std::function<int()> GetOpacity;
  std::function<void(int)> SetOpacity;
  // The transformation that keeps effect i's values of a transform, made
  // when missing (a control's effect shows its style item's; without the
  // function the effect's own), and the notice after it was written.
  std::function<TGraphicTransformation *(size_t index, const std::string &transform)> Writable;
  std::function<void(size_t index)> Written;
  // Told after every change written into the effects (the designer
  // repaints).
  std::function<void()> Changed;
};

class TEffectOptionsDialog : public QDialog {
public:
  TEffectOptionsDialog(QWidget *parent, TEffectOptionsTarget target, const std::vector<TEffectPageKind> &pages,
                       int initialPage);
  // The page's class name (the clipboard key) and caption.
  static std::string PageClassName(TEffectPageKind kind);
  static std::string PageCaption(TEffectPageKind kind);
  static std::string PageTransform(TEffectPageKind kind);
  int PageCount() const;
  QWidget *Page(int index) const;
  void ShowPage(int index);
  // Ctrl+Shift+C and Ctrl+Shift+V on the page shown.
  void CopyPage();
  void PastePage();
  bool Changed() const { return FChanged; }

private:
  void WriteParams(size_t index, const std::string &transform, const std::vector<int> &indexes,
                   const std::vector<TParamValue> &values);

  TEffectOptionsTarget FTarget;
  QListWidget *FList = nullptr;
  QStackedWidget *FStack = nullptr;
  std::vector<TEffectPageKind> FKinds;
  std::vector<std::function<void()>> FLoaders;
  bool FChanged = false;
};

// The dialog run over the target: true when it closed with OK. A second
// run while one is open answers false at once. The caller snapshots the
// controls and restores them when this answers false.
bool ShowEffectOptions(QWidget *parent, TEffectOptionsTarget target, bool transparency, int initialPage = -1);
bool EffectOptionsOpen();

} // namespace bravel::themes::gui
