// The "Configure Effects" dialog and the effects clipboard.
#include "themes/gui/EffectOptions.h"

#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"

#include "platform/rtl/SysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <sstream>

namespace bravel::themes::gui {

using effects::TImageEffect;
using V = TParamValue;

// A key never set and a key holding an empty text look the same to the caller; PastePage treats
// both as nothing to paste.
std::string TEffectsClipboard::Get(const std::string &key) const {
  const auto found = FItems.find(key);
  return found == FItems.end() ? std::string() : found->second;
}

// One clipboard for the whole program, made at first use. It outlives the dialogs, so a page
// copied in one can be pasted in a later one.
TEffectsClipboard &EffectsClipboard() {
  static TEffectsClipboard clipboard;
  return clipboard;
}

// Writes a header line with the transform's name, then one line per parameter as name, kind letter
// and value, such as "Radius=I:5". ReadTransformationText depends on this exact layout, so the two
// must change together.
std::string TransformationText(TGraphicTransformation &t) {
  std::string text = "Transform=" + t.Transform() + "\n";
  TTransformationParameters &parameters = *t.Parameters();
  for (int i = 0; i < parameters.Count(); ++i) {
    const TParamValue &value = parameters.Value(i);
    // E marks a value of any other kind; reading it back gives a default-made TParamValue.
    const char kind = value.Kind == V::TKind::Integer ? 'I' : value.Kind == V::TKind::Boolean ? 'B'
                                                     : value.Kind == V::TKind::Text  ? 'T'
                                                                                    : 'E';
    text += parameters.Param(i)->ParamName() + "=" + kind + ":" + value.AsText() + "\n";
  }
  return text;
}

// Applies the lines one by one, so parameters read before a malformed line stay changed although
// the result is false. Names the transformation lacks are passed over, and parameters missing from
// the text keep their values.
bool ReadTransformationText(const std::string &text, TGraphicTransformation &t) {
  std::istringstream lines(text);
  std::string line;
  // The header must match exactly, which keeps the text of one transform from being read into
  // another.
  if (!std::getline(lines, line) || line != "Transform=" + t.Transform())
    return false;
  TTransformationParameters &parameters = *t.Parameters();
  while (std::getline(lines, line)) {
    // For "Radius=I:5" eq is 6, the kind letter is at 7, the colon at 8 and the value starts at 9.
    // A line that ends right after the colon is valid and carries an empty value.
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.size() < eq + 3 || line[eq + 2] != ':')
      return false;
    const std::string name = line.substr(0, eq), value = line.substr(eq + 3);
    TParamValue read;
    switch (line[eq + 1]) {
    case 'I':
      // A value without leading digits reads as 0.
      read = V::OfInteger(std::strtoll(value.c_str(), nullptr, 10));
      break;
    case 'B':
      read = V::OfBoolean(value == "True" || value == "1");
      break;
    case 'T':
      read = V::OfText(value);
      break;
    default:
      break;
    }
    for (int i = 0; i < parameters.Count(); ++i)
      if (parameters.Param(i)->ParamName() == name)
        parameters.SetValue(i, read);
  }
  return true;
}

namespace {

// True while a dialog from ShowEffectOptions exists; it keeps a second one from opening.
bool GOpen = false;

// A numeric value: a track bar with a spin box beside it (the two follow
// each other; a typed number is clamped when the box is left).
struct TNumber {
  // The widgets belong to their Qt parents. TNumber just points at them, so it can be copied
  // freely into the pages' lambdas.
  QSlider *Bar = nullptr;
  QSpinBox *Box = nullptr;
  int Value() const { return Box->value(); }
  // Blocks both widgets' signals, so setting a number from code writes nothing to the effects.
  // Each widget clamps the value to its own range.
  void Set(int v) const {
    const QSignalBlocker a(Bar), b(Box);
    Bar->setValue(v);
    Box->setValue(v);
  }
};

// The object names repeat between pages (Radius is on three of them), so a widget has to be looked
// up within its page.
TNumber AddNumber(QFormLayout &form, QWidget *page, const char *caption, const QString &name, int min, int max,
                  const std::function<void()> &changed) {
  auto *row = new QWidget(page);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  TNumber number;
  number.Bar = new QSlider(Qt::Horizontal, row);
  number.Bar->setObjectName("tb" + name);
  number.Bar->setRange(min, max);
  number.Box = new QSpinBox(row);
  number.Box->setObjectName("edt" + name);
  number.Box->setRange(min, max);
  layout->addWidget(number.Bar, 1);
  layout->addWidget(number.Box);
  // The box's signals are blocked while it follows the bar, and the reverse below. Without that
  // one movement would come back through the other widget and call changed twice.
  QObject::connect(number.Bar, &QSlider::valueChanged, number.Box, [number, changed](int v) {
    const QSignalBlocker block(number.Box);
    number.Box->setValue(v);
    changed();
  });
  QObject::connect(number.Box, &QSpinBox::valueChanged, number.Bar, [number, changed](int v) {
    const QSignalBlocker block(number.Bar);
    number.Bar->setValue(v);
    changed();
  });
  form.addRow(caption, row);
  return number;
}

// Reports when Enter is pressed or the field loses focus, not at each keystroke, so half-typed
// colours are not written.
QLineEdit *AddText(QFormLayout &form, QWidget *page, const char *caption, const QString &name,
                   const std::function<void()> &changed) {
  auto *edit = new QLineEdit(page);
  edit->setObjectName("edt" + name);
  QObject::connect(edit, &QLineEdit::editingFinished, edit, changed);
  form.addRow(caption, edit);
  return edit;
}

// A null transformation, meaning the effect does not have it yet, gives the fallback.
int IntOf(TGraphicTransformation *t, int index, int fallback) {
  return t ? effects::ParamIntDef(*t, index, fallback) : fallback;
}

// Unlike IntOf, a text that exists but is empty also gives the fallback.
std::string TextOf(TGraphicTransformation *t, int index, const std::string &fallback) {
  if (!t)
    return fallback;
  const std::string text = effects::ParamText(*t, index);
  return text.empty() ? fallback : text;
}

} // namespace

// The result serves both as the page's object name and as its key in the effects clipboard, so
// each kind of page has its own clipboard entry.
std::string TEffectOptionsDialog::PageClassName(TEffectPageKind kind) {
  switch (kind) {
  case TEffectPageKind::epGradient:
    return "TGradientOptForm";
  case TEffectPageKind::epRoundCorners:
    return "TRoundCornersOptForm";
  case TEffectPageKind::epGlow:
    return "TGlowOptForm";
  case TEffectPageKind::epShadow:
    return "TShadowOptForm";
  case TEffectPageKind::epReflection:
    return "TReflectionOptForm";
  case TEffectPageKind::epTransparency:
    return "TTransparencyOptForm";
  }
  return {};
}

std::string TEffectOptionsDialog::PageCaption(TEffectPageKind kind) {
  switch (kind) {
  case TEffectPageKind::epGradient:
    return "Gradient";
  case TEffectPageKind::epRoundCorners:
    return "Corners";
  case TEffectPageKind::epGlow:
    return "Glow";
  case TEffectPageKind::epShadow:
    return "Shadow";
  case TEffectPageKind::epReflection:
    return "Reflection";
  case TEffectPageKind::epTransparency:
    return "Transparency";
  }
  return {};
}

// The transparency page has no transformation. Its empty name makes copying store an empty text
// and pasting do nothing.
std::string TEffectOptionsDialog::PageTransform(TEffectPageKind kind) {
  switch (kind) {
  case TEffectPageKind::epGradient:
    return "GradientTransform";
  case TEffectPageKind::epRoundCorners:
    return "RoundCornersTransform";
  case TEffectPageKind::epGlow:
    return "OuterGlowTransform";
  case TEffectPageKind::epShadow:
    return "ShadowTransform";
  case TEffectPageKind::epReflection:
    return "ReflectionTransform";
  case TEffectPageKind::epTransparency:
    return {};
  }
  return {};
}

// Builds one page per kind, each with its controls, a load function and a write function. Pages,
// list rows, loaders and FKinds are filled in the same order, so one index serves all four. The
// lambdas capture the dialog and belong to it or its widgets.
TEffectOptionsDialog::TEffectOptionsDialog(QWidget *parent, TEffectOptionsTarget target,
                                           const std::vector<TEffectPageKind> &pages, int initialPage)
    : QDialog(parent), FTarget(std::move(target)), FKinds(pages) {
  setObjectName("EffectOptions");
  setWindowTitle("Configure Effects");
  resize(500, 475);
  auto *outer = new QVBoxLayout(this);
  auto *row = new QHBoxLayout();
  outer->addLayout(row, 1);
  FList = new QListWidget(this);
  FList->setObjectName("lstPages");
  FList->setMaximumWidth(130);
  FStack = new QStackedWidget(this);
  row->addWidget(FList);
  row->addWidget(FStack, 1);
  for (TEffectPageKind kind : pages) {
    auto *page = new QWidget(FStack);
    page->setObjectName(QString::fromStdString(PageClassName(kind)));
    auto *form = new QFormLayout(page);
    const std::string transform = PageTransform(kind);
    // Loading runs with the counter up: control changes then write nothing.
    auto loading = std::make_shared<int>(0);
    // Writes the page's values into every selected effect.
    auto write = std::make_shared<std::function<void()>>();
    // The controls are connected before the page's write function exists. Copies of this lambda
    // share the pointer to it and so see it once it is assigned; until then a signal does nothing.
    // FChanged is set before the write, and the target's Changed runs once after all effects are
    // written.
    const auto changed = [this, loading, write] {
      if (*loading > 0 || !*write)
        return;
      FChanged = true;
      (*write)();
      if (FTarget.Changed)
        FTarget.Changed();
    };
    // With several effects selected, the page shows the first one's values. Null means no effects,
    // no transformation for this page, or one the first effect does not have.
    const auto first = [this, transform]() -> TGraphicTransformation * {
      return FTarget.Effects.empty() || transform.empty() ? nullptr : FTarget.Effects.front()->FindTransform(transform);
    };
    // Indexes and values pair up by position. Every selected effect gets the same values, so a
    // change to one control also levels the page's other values across the selection.
    const auto setParams = [this, transform](const std::vector<int> &indexes, const std::vector<V> &values) {
      for (size_t i = 0; i < FTarget.Effects.size(); ++i)
        WriteParams(i, transform, indexes, values);
    };
    std::function<void()> load;
    switch (kind) {
    case TEffectPageKind::epGradient: {
      auto *mode = new QComboBox(page);
      mode->setObjectName("cmbMode");
      mode->addItems({"Single Color(Light)", "Single Color(Dark)", "Custom"});
      form->addRow("Colors", mode);
      const TNumber depth = AddNumber(*form, page, "Depth", "Depth", 0, 255, changed);
      const TNumber start = AddNumber(*form, page, "Start opacity", "StartOpacity", 0, 255, changed);
      const TNumber end = AddNumber(*form, page, "End opacity", "EndOpacity", 0, 255, changed);
      QLineEdit *startColor = AddText(*form, page, "Start color", "StartColor", changed);
      QLineEdit *endColor = AddText(*form, page, "End color", "EndColor", changed);
      QObject::connect(mode, &QComboBox::currentIndexChanged, page, changed);
      load = [=, this] {
        TGraphicTransformation *t = first();
        // Parameter 5 picks the mode: 1 is light, 2 is dark and anything else shows as custom. A
        // missing transformation counts as 1. Writing reverses this: row 0 gives 1, row 1 gives 2
        // and custom gives 0.
        const int source = IntOf(t, 5, 1);
        mode->setCurrentIndex(source == 1 ? 0 : source == 2 ? 1 : 2);
        depth.Set(IntOf(t, 6, 64));
        start.Set(IntOf(t, 1, 0));
        end.Set(IntOf(t, 3, 100));
        startColor->setText(QString::fromStdString(TextOf(t, 0, "")));
        endColor->setText(QString::fromStdString(TextOf(t, 2, "")));
      };
      *write = [=, this] {
        // No control shows the direction. It is read from the first effect, or taken as 1, and
        // written back with the rest so that an edit here keeps it.
        const int direction = IntOf(first(), 4, 1);
        if (mode->currentIndex() == 2) {
          setParams({4, 5, 1, 3, 0, 2}, {V::OfInteger(direction), V::OfInteger(0), V::OfInteger(start.Value()),
                                         V::OfInteger(end.Value()), V::OfText(startColor->text().toStdString()),
                                         V::OfText(endColor->text().toStdString())});
          return;
        }
        // In the single colour modes parameter 0 is the effect's own colour, which can differ
        // between effects, so setParams with its shared values will not do. The opacities and the
        // end colour are not written in this branch.
        for (size_t i = 0; i < FTarget.Effects.size(); ++i)
          WriteParams(i, transform, {4, 6, 5, 0},
                      {V::OfInteger(direction), V::OfInteger(depth.Value()), V::OfInteger(mode->currentIndex() + 1),
                       V::OfText(std::to_string(FTarget.Effects[i]->GetColor()))});
      };
      break;
    }
    case TEffectPageKind::epRoundCorners: {
      auto *pixels = new QRadioButton("Radius (Pixels)", page);
      pixels->setObjectName("rbPixels");
      auto *percent = new QRadioButton("Radius (Percents)", page);
      percent->setObjectName("rbPercents");
      form->addRow(pixels);
      form->addRow(percent);
      const TNumber radius = AddNumber(*form, page, "Radius", "Radius", 0, 200, changed);
      const char *names[4] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
      std::vector<QCheckBox *> boxes;
      for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(names[i], page);
        box->setObjectName(QString("chk") + names[i]);
        QObject::connect(box, &QCheckBox::toggled, page, changed);
        form->addRow(box);
        boxes.push_back(box);
      }
      // Only one of the two radio buttons is connected. They exclude each other, so any switch
      // toggles this one too, and connecting both would write twice.
      QObject::connect(pixels, &QRadioButton::toggled, page, changed);
      load = [=, this] {
        TGraphicTransformation *t = first();
        const bool fixed = t && effects::ParamBool(*t, 2);
        pixels->setChecked(fixed);
        percent->setChecked(!fixed);
        radius.Set(IntOf(t, 0, 30));
        // Without a transformation all four corners are ticked, as 15 has all four bits set. Bit i
        // belongs to box i: a mask of 5 ticks TopLeft and BottomRight.
        const int mask = t ? effects::CornerMaskOf(*t) : 15;
        for (int i = 0; i < 4; ++i)
          boxes[size_t(i)]->setChecked(mask & (1 << i));
      };
      *write = [=, this] {
        int mask = 0;
        for (int i = 0; i < 4; ++i)
          if (boxes[size_t(i)]->isChecked())
            mask |= 1 << i;
        // The mask built here is in the order of the boxes. It passes through SwapCornerBits
        // before it goes into parameter 4, while loading takes it from CornerMaskOf ready for the
        // boxes.
        setParams({0, 2, 4}, {V::OfInteger(radius.Value()), V::OfBoolean(pixels->isChecked()),
                              V::OfInteger(effects::SwapCornerBits(mask))});
      };
      break;
    }
    case TEffectPageKind::epGlow: {
      QLineEdit *color = AddText(*form, page, "Color", "Color", changed);
      const TNumber radius = AddNumber(*form, page, "Radius", "Radius", 0, 50, changed);
      const TNumber transparency = AddNumber(*form, page, "Transparency", "Transparency", 0, 255, changed);
      // Without a glow the page shows these defaults but stores nothing. The first change to any
      // control then writes all three values, including the defaults left untouched.
      load = [=, this] {
        TGraphicTransformation *t = first();
        color->setText(QString::fromStdString(TextOf(t, 1, "#Theme#Colors.Color4")));
        radius.Set(IntOf(t, 0, 5));
        transparency.Set(IntOf(t, 2, 80));
      };
      *write = [=, this] {
        setParams({0, 1, 2}, {V::OfInteger(radius.Value()), V::OfText(color->text().toStdString()),
                              V::OfInteger(transparency.Value())});
      };
      break;
    }
    case TEffectPageKind::epShadow: {
      QLineEdit *color = AddText(*form, page, "Color", "Color", changed);
      const TNumber radius = AddNumber(*form, page, "Blur", "Radius", 0, 50, changed);
      const TNumber angle = AddNumber(*form, page, "Angle", "Angle", 0, 360, changed);
      const TNumber distance = AddNumber(*form, page, "Distance", "Distance", 0, 50, changed);
      const TNumber size = AddNumber(*form, page, "Size", "Size", 0, 50, changed);
      const TNumber transparency = AddNumber(*form, page, "Transparency", "Transparency", 0, 255, changed);
      load = [=, this] {
        TGraphicTransformation *t = first();
        color->setText(QString::fromStdString(TextOf(t, 1, "#Theme#Colors.Color0")));
        radius.Set(IntOf(t, 0, 4));
        angle.Set(IntOf(t, 3, 45));
        distance.Set(IntOf(t, 4, 5));
        size.Set(IntOf(t, 6, 1));
        transparency.Set(IntOf(t, 2, 128));
      };
      *write = [=, this] {
        // Parameter 5 has no control on this page. Its value is taken from the first effect, false
        // without one, and goes to every selected effect with the other values.
        const bool inner = first() && effects::ParamBool(*first(), 5);
        setParams({0, 3, 4, 5, 6, 2, 1},
                  {V::OfInteger(radius.Value()), V::OfInteger(angle.Value()), V::OfInteger(distance.Value()),
                   V::OfBoolean(inner), V::OfInteger(size.Value()), V::OfInteger(transparency.Value()),
                   V::OfText(color->text().toStdString())});
      };
      break;
    }
    case TEffectPageKind::epReflection: {
      auto *orientation = new QComboBox(page);
      orientation->setObjectName("cmbOrientation");
      orientation->addItems({"Left", "Top", "Right", "Bottom"});
      form->addRow("Orientation", orientation);
      QObject::connect(orientation, &QComboBox::currentIndexChanged, page, changed);
      const TNumber offset = AddNumber(*form, page, "Offset", "Offset", 0, 100, changed);
      const TNumber depth = AddNumber(*form, page, "Depth", "Depth", 0, 100, changed);
      const TNumber transparency = AddNumber(*form, page, "Transparency", "Transparency", 0, 255, changed);
      load = [=, this] {
        TGraphicTransformation *t = first();
        // Without a reflection the orientation is left as it stands, whereas the numbers go to
        // their defaults. The clamp keeps a stored value outside 0..3 from selecting no row at
        // all.
        if (t)
          orientation->setCurrentIndex(std::clamp(effects::ParamInt(*t, 0), 0, 3));
        offset.Set(IntOf(t, 1, 4));
        depth.Set(IntOf(t, 2, 50));
        transparency.Set(IntOf(t, 3, 128));
      };
      *write = [=, this] {
        setParams({1, 0, 2, 3}, {V::OfInteger(offset.Value()), V::OfInteger(orientation->currentIndex()),
                                 V::OfInteger(depth.Value()), V::OfInteger(transparency.Value())});
      };
      break;
    }
    // Opacity is not a transformation parameter, so this page goes past WriteParams to the
    // target's own callbacks. Either may be empty: without a getter the opacity counts as 100,
    // without a setter nothing is stored.
    case TEffectPageKind::epTransparency: {
      const TNumber level = AddNumber(*form, page, "Transparent ... Opaque", "Transparency", 0, 100, changed);
      load = [=, this] { level.Set(100 - (FTarget.GetOpacity ? FTarget.GetOpacity() : 100)); };
      *write = [=, this] {
        if (FTarget.SetOpacity)
          FTarget.SetOpacity(100 - level.Value());
      };
      break;
    }
    }
    // The counter is up only while load runs, so the control signals it sets off find it above 0
    // and write nothing. Call a page's loader through this list, never the bare load.
    FLoaders.push_back([loading, load] {
      ++*loading;
      load();
      --*loading;
    });
    FStack->addWidget(page);
    FList->addItem(QString::fromStdString(PageCaption(kind)));
  }
  connect(FList, &QListWidget::currentRowChanged, this, [this](int row) { ShowPage(row); });
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Cancel closes the dialog with a rejected result and nothing more: values are written as they
  // change, and this class keeps no earlier copy of them.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  // Comes last because ShowPage needs the loaders and the list. An index out of range, including
  // the negative one for no choice, shows the first page.
  ShowPage(initialPage >= 0 && initialPage < int(pages.size()) ? initialPage : 0);
}

// Writes one effect in one of two ways. Without a Writable callback the effect sets its own
// parameters and is told it changed. With one, the callback supplies the transformation to write
// into, and Written reports the effect afterwards.
void TEffectOptionsDialog::WriteParams(size_t index, const std::string &transform, const std::vector<int> &indexes,
                                       const std::vector<TParamValue> &values) {
  TImageEffect *effect = FTarget.Effects[index];
  if (!FTarget.Writable) {
    effect->SetTransformParams(transform, indexes, values);
    effect->Changed();
    return;
  }
  TGraphicTransformation *t = FTarget.Writable(index, transform);
  // A null from Writable skips this effect alone; the caller goes on with the next.
  if (!t)
    return;
  // Stops at the shorter list and passes over indexes the transformation does not have, so a
  // transformation with fewer parameters takes what fits.
  for (size_t i = 0; i < indexes.size() && i < values.size(); ++i)
    if (indexes[i] >= 0 && indexes[i] < t->Parameters()->Count())
      t->Parameters()->SetValue(indexes[i], values[i]);
  if (FTarget.Written)
    FTarget.Written(index);
}

int TEffectOptionsDialog::PageCount() const { return FStack->count(); }
QWidget *TEffectOptionsDialog::Page(int index) const { return FStack->widget(index); }

// Loads the page each time it is shown, so it reflects what the effects hold now and not what its
// controls held when last visible.
void TEffectOptionsDialog::ShowPage(int index) {
  if (index < 0 || index >= FStack->count())
    return;
  FLoaders[size_t(index)]();
  FStack->setCurrentIndex(index);
  // Without the block, selecting the row would emit currentRowChanged and enter ShowPage again.
  const QSignalBlocker block(FList);
  FList->setCurrentRow(index);
}

// Copies from the first effect only. When that effect lacks the transformation an empty text
// replaces the earlier copy, and a later paste of this page does nothing.
void TEffectOptionsDialog::CopyPage() {
  const int index = FStack->currentIndex();
  if (index < 0)
    return;
  const std::string transform = PageTransform(FKinds[size_t(index)]);
  TGraphicTransformation *t =
      FTarget.Effects.empty() || transform.empty() ? nullptr : FTarget.Effects.front()->FindTransform(transform);
  EffectsClipboard().Set(PageClassName(FKinds[size_t(index)]), t ? TransformationText(*t) : std::string());
}

void TEffectOptionsDialog::PastePage() {
  const int index = FStack->currentIndex();
  if (index < 0)
    return;
  const std::string transform = PageTransform(FKinds[size_t(index)]);
  const std::string text = EffectsClipboard().Get(PageClassName(FKinds[size_t(index)]));
  if (text.empty() || transform.empty())
    return;
  // A paste that fails on one effect keeps those already pasted.
  for (size_t i = 0; i < FTarget.Effects.size(); ++i) {
    // Without Writable, SetTransformParams is called with empty lists: it sets no values and is
    // used for the transformation it returns, which the text is then read into.
    TGraphicTransformation *t = FTarget.Writable ? FTarget.Writable(i, transform)
                                                 : FTarget.Effects[i]->SetTransformParams(transform, {}, {});
    if (!t || !ReadTransformationText(text, *t))
      break;
    // Effects are reported one at a time after a successful read, so the one that stopped the loop
    // is not reported.
    if (FTarget.Written)
      FTarget.Written(i);
    else
      FTarget.Effects[i]->Changed();
    FChanged = true;
  }
  if (FTarget.Changed)
    FTarget.Changed();
  // The controls still show the values from before the paste; reloading brings them in line
  // without writing.
  FLoaders[size_t(index)]();
}

bool EffectOptionsOpen() { return GOpen; }

// False covers a dialog already open, an empty selection, no page to offer, and Cancel. The flag
// and the selection are tested first, because the code below reads the front effect.
bool ShowEffectOptions(QWidget *parent, TEffectOptionsTarget target, bool transparency, int initialPage) {
  if (GOpen || target.Effects.empty())
    return false;
  std::vector<TEffectPageKind> pages;
  for (TEffectPageKind kind : {TEffectPageKind::epGradient, TEffectPageKind::epRoundCorners, TEffectPageKind::epGlow,
                               TEffectPageKind::epShadow, TEffectPageKind::epReflection}) {
    const std::string transform = TEffectOptionsDialog::PageTransform(kind);
    // A page is offered when every selected effect accepts its transform.
    bool offered = true;
    for (TImageEffect *effect : target.Effects)
      offered = offered && effect->AcceptsTransform(transform);
    if (offered)
      pages.push_back(kind);
  }
  // Added last and on the caller's word alone, since no effect is asked about it.
  if (transparency)
    pages.push_back(TEffectPageKind::epTransparency);
  if (pages.empty())
    return false;
  // Without a page asked for: the page of the first transformation.
  if (initialPage < 0 && target.Effects.front()->Transformations().Count() > 0) {
    const std::string name = target.Effects.front()->Transformations().Item(0)->Transform();
    // With the pages gradient, glow and shadow and a first transformation named ShadowTransform,
    // the dialog opens on index 2. Without a match the index stays negative and the constructor
    // falls back to page 0.
    for (size_t i = 0; i < pages.size(); ++i)
      if (rtl::SameText(TEffectOptionsDialog::PageTransform(pages[i]), name))
        initialPage = int(i);
  }
  GOpen = true;
  // Clears the flag on every way out, an exception included. It is declared before the dialog and
  // so destroyed after it, which keeps the flag up until the dialog is gone.
  struct TClose {
    ~TClose() { GOpen = false; }
  } close;
  // The target is moved into the dialog, so everything that needs its effects has to come before
  // this line.
  TEffectOptionsDialog dialog(parent, std::move(target), pages, initialPage);
  // The effects clipboard's keys; only Shift+Ctrl without Alt counts.
  class TKeys : public QObject {
  public:
    // The dialog is the parent and deletes the filter, so the reference it holds cannot outlive
    // the dialog.
    explicit TKeys(TEffectOptionsDialog &d) : QObject(&d), FDialog(d) {}
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() != QEvent::KeyPress)
        return false;
      auto *key = static_cast<QKeyEvent *>(event);
      if (key->modifiers() != (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
      if (key->key() == Qt::Key_C)
        FDialog.CopyPage();
      else if (key->key() == Qt::Key_V)
        FDialog.PastePage();
      else
        return false;
      // True ends the event here, so a text field in focus does not act on the same keys as well.
      return true;
    }

  private:
    TEffectOptionsDialog &FDialog;
  };
  auto *keys = new TKeys(dialog);
  // Key presses go to the widget in focus first, so the filter sits on each child as well as on
  // the dialog. It covers the children that exist now; a widget added later would need it
  // installed too.
  for (QWidget *child : dialog.findChildren<QWidget *>())
    child->installEventFilter(keys);
  dialog.installEventFilter(keys);
  return dialog.exec() == QDialog::Accepted;
}

} // namespace bravel::themes::gui
