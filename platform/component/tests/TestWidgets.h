// Registered test classes with a property of every kind, shared by the
// component model's tests and the streaming tests of foundation.
#pragma once

#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::component::testing {

// Supplies a component that has properties of many kinds, a nested font, a collection of rows and
// two properties it streams itself, and enters them all in the registry. RegisterTestWidgets must
// run before the first TWidget is made, because the constructor looks up the row class there.
// After that, streams and tests reach the fields through the registered accessors, while Data and
// Numbers go through DefineProperties. Initial field values and registered defaults have to agree,
// since a value equal to its default is not written and a reader keeps what the new object started
// with.
enum class TAlign { alNone, alTop, alClient };
// Unscoped so that the values serve directly as bit numbers: 1 << akLeft | 1 << akBottom is 1 | 8,
// that is 9. The order must match the names registered for the set.
enum TAnchor { akLeft, akTop, akRight, akBottom };

// Lives inside a widget and is streamed through dotted names such as Font.Size. Name and Size have
// no registered default, so they are written even at their initial values.
class TFont : public TPersistent {
public:
  const std::string &Name() const { return FName; }
  void SetName(const std::string &name) { FName = name; }
  int Size() const { return FSize; }
  void SetSize(int size) { FSize = size; }
  int64_t Style() const { return FStyle; }
  void SetStyle(int64_t style) { FStyle = style; }

private:
  std::string FName = "Sans";
  int FSize = 8;
  int64_t FStyle = 0;
};

// Value starts at 0, the default registered for it, so a row left untouched writes neither
// property and still reads back equal.
class TRowItem : public TCollectionItem {
public:
  const std::string &Caption() const { return FCaption; }
  void SetCaption(const std::string &caption) { FCaption = caption; }
  int Value() const { return FValue; }
  void SetValue(int value) { FValue = value; }

private:
  std::string FCaption;
  int FValue = 0;
};

// A component with one property of each kind, a binary property and a list
// of numbers written by its own writers. Counts its live instances.
class TWidget : public TComponent {
public:
  // Tests compare this before and after a failed read to find components that were not freed. The
  // count goes up in the constructor and down in the destructor.
  static inline int Live = 0;
  explicit TWidget(TComponent *owner);
  ~TWidget() override { --Live; }

  int Left() const { return FLeft; }
  void SetLeft(int v) { FLeft = v; }
  int64_t Big() const { return FBig; }
  void SetBig(int64_t v) { FBig = v; }
  long double Ratio() const { return FRatio; }
  void SetRatio(long double v) { FRatio = v; }
  float Scale() const { return FScale; }
  void SetScale(float v) { FScale = v; }
  // In ten-thousandths, so 15000 stands for 1.5.
  int64_t Price() const { return FPrice; }
  void SetPrice(int64_t v) { FPrice = v; }
  double Stamp() const { return FStamp; }
  void SetStamp(double v) { FStamp = v; }
  const std::string &Caption() const { return FCaption; }
  void SetCaption(const std::string &v) { FCaption = v; }
  const std::string &Wide() const { return FWide; }
  void SetWide(const std::string &v) { FWide = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign v) { FAlign = v; }
  int64_t Anchors() const { return FAnchors; }
  void SetAnchors(int64_t v) { FAnchors = v; }
  // There is no setter: a reader fills the font already inside the widget. The cast lets a const
  // getter hand out that writable object, which the widget keeps owning.
  TFont *Font() const { return const_cast<TFont *>(&FFont); }
  TCollection *Rows() const { return const_cast<TCollection *>(&FRows); }
  // A plain reference: the widget neither owns its buddy nor frees it.
  TWidget *Buddy() const { return FBuddy; }
  void SetBuddy(TWidget *v) { FBuddy = v; }
  const std::string &OnClick() const { return FOnClick; }
  void SetOnClick(const std::string &v) { FOnClick = v; }
  const std::string &Hint() const { return FHint; }
  void SetHint(const std::string &v) { FHint = v; }
  // The text "-" marks a hint that must not be written; a copy then keeps its empty one.
  bool HintStored() const { return FHint != "-"; }

  std::string Data;
  std::vector<int64_t> Numbers;
  int LoadedCalls = 0;
  // Run at the end of Loaded, when set.
  std::function<void()> OnLoaded;

  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCalls;
    // Runs last because the hook may delete the widget's children; by then the base class has
    // finished and the call is counted.
    if (OnLoaded)
      OnLoaded();
  }

  void DefineProperties(TFiler &filer) override {
    // The reader sizes the string from the stream before filling it, so zero bytes inside the data
    // survive. Empty data is not written at all, and a reader then leaves Data as it was.
    filer.DefineBinaryProperty(
        "Data", [this](rtl::TStream &s) { Data.assign(size_t(s.Size()), '\0'); s.ReadBuffer(Data.data(), int32_t(Data.size())); },
        [this](rtl::TStream &s) { s.WriteBuffer(Data.data(), int32_t(Data.size())); }, !Data.empty());
    filer.DefineProperty(
        "Numbers",
        [this](TBinaryReader &r) {
          // Replaces the numbers rather than adding to them when the target already holds some.
          Numbers.clear();
          // The reader stands at the kind byte here, so it is taken first and anything but a list
          // is refused.
          if (r.ReadKindByte() != uint8_t(TValueKind::vaList))
            throw rtl::EReadError("list expected");
          while (!r.EndOfList())
            Numbers.push_back(r.ReadInteger());
          // EndOfList only looks at the end mark. It has to be consumed here, or the reader would
          // take it for the end of the widget's properties.
          r.ReadListEnd();
        },
        [this](TBinaryWriter &w) {
          // The kind byte opens the list and the end mark closes it, just as the reading side
          // expects. Each number carries its own kind byte, so no count is needed.
          w.WriteKind(TValueKind::vaList);
          for (int64_t n : Numbers)
            w.WriteInteger(n);
          w.WriteListEnd();
        },
        !Numbers.empty());
  }

private:
  int FLeft = 0;
  int64_t FBig = 0;
  long double FRatio = 0;
  float FScale = 0;
  int64_t FPrice = 0;
  double FStamp = 0;
  std::string FCaption;
  std::string FWide;
  // Must stay equal to the default registered for Visible, which is 1. Otherwise an unwritten
  // value would read back as the opposite.
  bool FVisible = true;
  TAlign FAlign = TAlign::alNone;
  int64_t FAnchors = 0;
  TFont FFont;
  TCollection FRows;
  TWidget *FBuddy = nullptr;
  std::string FOnClick;
  std::string FHint;
};

// Registers everything once and returns the widget's class; later calls return the same one.
// Enumerations and the font and row classes come first because the widget's properties refer to
// them.
inline const TClassInfo &RegisterTestWidgets() {
  RegisterComponentClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *done = registry.FindClass("TWidget"))
    return *done;
  const TClassInfo &persistent = *registry.FindClass("TPersistent");
  const TEnumInfo &align = registry.RegisterEnum("TAlign", {"alNone", "alTop", "alClient"});
  const TEnumInfo &anchor = registry.RegisterEnum("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
  const TEnumInfo &fontStyle = registry.RegisterEnum("TFontStyle", {"fsBold", "fsItalic"});

  // No factory is given, as fonts are made only as members of a widget.
  TClassInfo &font = registry.Register<TFont>("TFont", &persistent, nullptr);
  AddProperty(font, "Name", TPropertyKind::pkString, &TFont::Name, &TFont::SetName);
  AddProperty(font, "Size", TPropertyKind::pkInteger, &TFont::Size, &TFont::SetSize);
  TPropertyInfo &style = AddProperty(font, "Style", TPropertyKind::pkSet, &TFont::Style, &TFont::SetStyle, &fontStyle);
  // Default is left at its initial value, so an empty style set is not written.
  style.HasDefault = true;

  // The owner is ignored: a row belongs to the collection whose Add creates it.
  TClassInfo &row = registry.Register<TRowItem>("TRowItem", registry.FindClass("TCollectionItem"),
                                                [](TComponent *) -> TPersistent * { return new TRowItem; });
  AddProperty(row, "Caption", TPropertyKind::pkString, &TRowItem::Caption, &TRowItem::SetCaption);
  AddProperty(row, "Value", TPropertyKind::pkInteger, &TRowItem::Value, &TRowItem::SetValue).HasDefault = true;

  TClassInfo &widget = registry.Register<TWidget>("TWidget", registry.FindClass("TComponent"),
                                                  [](TComponent *owner) -> TPersistent * { return new TWidget(owner); });
  AddProperty(widget, "Left", TPropertyKind::pkInteger, &TWidget::Left, &TWidget::SetLeft).HasDefault = true;
  AddProperty(widget, "Big", TPropertyKind::pkInt64, &TWidget::Big, &TWidget::SetBig).HasDefault = true;
  AddProperty(widget, "Ratio", TPropertyKind::pkFloat, &TWidget::Ratio, &TWidget::SetRatio);
  AddProperty(widget, "Scale", TPropertyKind::pkSingle, &TWidget::Scale, &TWidget::SetScale);
  AddProperty(widget, "Price", TPropertyKind::pkCurrency, &TWidget::Price, &TWidget::SetPrice);
  AddProperty(widget, "Stamp", TPropertyKind::pkDateTime, &TWidget::Stamp, &TWidget::SetStamp);
  AddProperty(widget, "Caption", TPropertyKind::pkString, &TWidget::Caption, &TWidget::SetCaption);
  AddProperty(widget, "Wide", TPropertyKind::pkWideString, &TWidget::Wide, &TWidget::SetWide);
  TPropertyInfo &visible = AddProperty(widget, "Visible", TPropertyKind::pkBoolean, &TWidget::Visible, &TWidget::SetVisible);
  visible.HasDefault = true;
  // The only default here that is not zero, so it must be set along with the flag.
  visible.Default = 1;
  AddProperty(widget, "Align", TPropertyKind::pkEnum, &TWidget::Align, &TWidget::SetAlign, &align).HasDefault = true;
  AddProperty(widget, "Anchors", TPropertyKind::pkSet, &TWidget::Anchors, &TWidget::SetAnchors, &anchor).HasDefault = true;
  AddObjectProperty(widget, "Font", font, &TWidget::Font);
  // The class given is that of the rows, not of the collection holding them.
  AddObjectProperty(widget, "Rows", row, &TWidget::Rows);
  TPropertyInfo &buddy = AddProperty(widget, "Buddy", TPropertyKind::pkComponent, &TWidget::Buddy, &TWidget::SetBuddy);
  buddy.Class = &widget;
  AddProperty(widget, "OnClick", TPropertyKind::pkMethod, &TWidget::OnClick, &TWidget::SetOnClick);
  // Stored is asked about the instance being written, so the same property can be written for one
  // widget and left out for another.
  AddProperty(widget, "Hint", TPropertyKind::pkString, &TWidget::Hint, &TWidget::SetHint).Stored =
      [](const TPersistent &o) { return static_cast<const TWidget &>(o).HintStored(); };
  // Sets a value that tests can read back as proof of the call; the second argument is not used.
  widget.AddMethod("WidgetClick", [](TPersistent &self, TPersistent *) { static_cast<TWidget &>(self).SetLeft(-1); });
  return widget;
}

// The lookup result is dereferenced at once, so TRowItem must be registered before any widget is
// constructed. RegisterTestWidgets sees to that.
inline TWidget::TWidget(TComponent *owner) : TComponent(owner), FRows(*TClassRegistry::Instance().FindClass("TRowItem")) {
  ++Live;
}

} // namespace bravel::component::testing
