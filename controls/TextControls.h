// The text edit with its part edit and the button editor, the text label
// with its part labels, the check box and the option button, and their
// form-description nodes.
#pragma once

#include "controls/Button.h"
#include "controls/DFMObject.h"
#include "controls/InplaceEditor.h"
#include "controls/WebControl.h"

#include <string>
#include <vector>

namespace bravel::controls {

enum class TCharCase : uint8_t { ccNoChange, ccLowerCase, ccUpperCase };
enum class TTextAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter, taJustify };

// A stored rich text format is valid only for the text it was made for: it
// reads back only when the part after its first ",#" is the text's
// NameHashHex; otherwise it reads empty.
std::string ValidRichTextFormat(const std::string &stored, const std::string &text);

// The rich text format an editor leaves: its format tied to its text (an
// editor's format that carries its text's hash already is kept as it is;
// none stays none).
std::string EditorRichTextFormat(const TInplaceEditor &editor);

// The designer's in-place edit of a control ended: a label or an edit
// finishes it itself, any other control takes the editor's text as its
// caption. Text with control characters other than line breaks and tabs is
// refused (nothing changes). True when something changed.
bool FinishInplaceEdit(TBRControl &control, const TInplaceEditor &editor);

// An input box (single-line, multi-line, password or masked); run-time
// classes TextEdit and MaskEdit. Main thread.
class TWebEdit : public TWebControl {
public:
  explicit TWebEdit(component::TComponent *owner);

  bool CaptionFollowsName() const override { return false; }
  // The text never follows the name.
  void SetName(const std::string &newName) override;
  bool IsPassword() const { return FIsPassword; }
  void SetIsPassword(bool value) { FIsPassword = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value) { FMaxLength = value; }
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value);
  // True only while MultiLine.
  bool WordWrap() const { return FWordWrap && FMultiLine; }
  void SetWordWrap(bool value);
  std::string RichTextFormat() const { return ValidRichTextFormat(FRichTextFormat, Text()); }
  void SetRichTextFormat(const std::string &value) { FRichTextFormat = value; }
  // The designer's in-place edit ended: when the editor's text or its rich
  // text format (tied to the text by ",#" and the text's NameHashHex)
  // differs, both are taken; true when something changed.
  bool FinishInplaceEdit(const TInplaceEditor &editor);
  bool SelectOnFocus() const { return FSelectOnFocus; }
  void SetSelectOnFocus(bool value) { FSelectOnFocus = value; }
  const std::string &Mask() const { return FMask; }
  void SetMask(const std::string &value) { FMask = value; }
  TCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TCharCase value) { FCharCase = value; }
  const std::string &EmptyChar() const { return FEmptyChar; }
  void SetEmptyChar(const std::string &value) { FEmptyChar = value; }
  const std::string &MaskEmptyChar() const { return FMaskEmptyChar; }
  void SetMaskEmptyChar(const std::string &value) { FMaskEmptyChar = value; }
  const std::string &EmptyText() const { return FEmptyText; }
  void SetEmptyText(const std::string &value) { FEmptyText = value; }
  const std::string &Format() const { return FFormat; }
  void SetFormat(const std::string &value) { FFormat = value; }
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }

  // The text as painted: a single-line edit shows CR LF as "##".
  std::string DisplayText() const;
  // The scroll bar of a multi-line edit (internal units) for a scroll-bar
  // width in pixels.
  TRect ScrollBarRect(int scrollBarPixels) const;
  // Where the text is drawn (internal units).
  TRect TextRect(int scrollBarPixels) const;

  bool AllowImageEffects() const override { return true; }
  // The designer may edit the text on the surface.
  bool SupportsInplaceEdit() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  uint8_t GetStyleStoredBounds() const override { return 1; }
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  std::vector<std::string> GetRuntimeStates() const override;

private:
  bool FIsPassword = false, FReadOnly = false, FMultiLine = false, FWordWrap = false, FSelectOnFocus = true;
  int FMaxLength = -1;
  std::string FRichTextFormat, FMask, FEmptyChar = " ", FMaskEmptyChar = "_", FEmptyText, FFormat, FDataField;
  TCharCase FCharCase = TCharCase::ccNoChange;
};

class TextEdit : public TWebEdit {
public:
  using TWebEdit::TWebEdit;
};
class MaskEdit : public TWebEdit {
public:
  using TWebEdit::TWebEdit;
};

// An edit without frame, a part of composite controls.
class TPartEdit : public TWebEdit {
public:
  explicit TPartEdit(component::TComponent *owner);
  bool AllowImageEffects() const override { return false; }
  void SetDefaultThemedValues() override;
};

// An edit part and a square button part side by side; the base of the
// combo box. Main thread.
class TButtonEditor : public TCompositeControl {
public:
  explicit TButtonEditor(component::TComponent *owner);
  TPartEdit *EditPart() const { return dynamic_cast<TPartEdit *>(LivePart(FEditPart)); }
  TPartButton *ButtonPart() const { return dynamic_cast<TPartButton *>(LivePart(FButtonPart)); }
  std::string Text() const override;
  void SetText(const std::string &value) override;
  int TabOrder() const;
  void SetTabOrder(int value);
  uint8_t GetStyleStoredBounds() const override { return 1; }
  std::vector<std::string> GetRuntimeStates() const override;

protected:
  // Makes the two parts; descendants call it from their constructors.
  void CreateEditorParts(const component::TClassInfo &editClass, const component::TClassInfo &buttonClass);
  virtual void EditTextChanged() {}
  void ArrangeParts() override;

private:
  TBRControl *FEditPart = nullptr;
  TBRControl *FButtonPart = nullptr;
};

// Static text: plain or rich, bound to a field, a hyperlink, growing in
// reports; run-time class TextLabel. Main thread.
class TWebLabel : public TWebControl {
public:
  explicit TWebLabel(component::TComponent *owner);

  bool Transparent() const { return Color() == clNone; }
  void SetTransparent(bool value);
  bool TransparentSet() const { return FTransparentSet; }
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TTextAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TTextAlignment value);
  TCanGrow CanGrow() const { return FCanGrow; }
  // Inside a report Scroll is stored as Yes.
  void SetCanGrow(TCanGrow value);
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  const std::string &Format() const { return FFormat; }
  void SetFormat(const std::string &value) { FFormat = value; }
  std::string RichTextFormat() const { return ValidRichTextFormat(FRichTextFormat, Caption()); }
  void SetRichTextFormat(const std::string &value) { FRichTextFormat = value; }
  // As the edit's, with the caption for the text.
  bool FinishInplaceEdit(const TInplaceEditor &editor);
  bool IsHyperlink() const { return FIsHyperlink; }
  void SetIsHyperlink(bool value) { FIsHyperlink = value; }
  int LetterSpacing() const { return FLetterSpacing; }
  void SetLetterSpacing(int value);

  // Where the caption is drawn (internal units).
  TRect TextRect() const;
  // Auto-size in pixels with a measure of the caption inside a width.
  using TMeasure = std::function<void(const std::string &text, bool wordWrap, int width, int &textWidth,
                                      int &textHeight)>;
  void MeasureWith(const TMeasure &measure, bool adjustWidth, bool adjustHeight, int &width, int &height) const;
  // Through the installed one-line text measure (GetTextMeasure), line by
  // line; nothing without one.
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;

  bool AllowImageEffects() const override { return true; }
  // The designer may edit the text on the surface.
  bool SupportsInplaceEdit() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  uint8_t GetStyleStoredBounds() const override { return 2; }
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  void Loaded() override;

private:
  std::string FDataField, FFormat, FRichTextFormat;
  bool FWordWrap = false, FCanShrink = false, FIsHyperlink = false, FTransparentSet = false;
  TTextAlignment FAlignment = TTextAlignment::taLeftJustify;
  TCanGrow FCanGrow = TCanGrow::No;
  int FLetterSpacing = 0;
};

class TextLabel : public TWebLabel {
public:
  using TWebLabel::TWebLabel;
};
// A label that is a part of a composite control.
class TPartLabel : public TWebLabel {
public:
  using TWebLabel::TWebLabel;
};
class TPartLabelNoEffects : public TPartLabel {
public:
  using TPartLabel::TPartLabel;
  bool AllowImageEffects() const override { return false; }
};

// The check box and the option button: a caption with a 13-pixel glyph at
// its left. Checking an option button unchecks the other option buttons of
// its container. Main thread.
class TWebCheckBox : public TWebControl {
public:
  explicit TWebCheckBox(component::TComponent *owner);
  bool SupportsInplaceEdit() const override { return true; }
  bool Checked() const { return FChecked; }
  virtual void SetChecked(bool value);
  bool Transparent() const { return Color() == clNone; }
  TCanGrow CanGrow() const { return FCanGrow; }
  void SetCanGrow(TCanGrow value);
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value) { FWordWrap = value; }
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  // The glyph and the caption (internal units).
  TRect GlyphRect() const;
  TRect CaptionRect() const;
  virtual bool IsRadio() const { return false; }
  void SetDefaultThemedValues() override;

protected:
  bool FChecked = false;

private:
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = false, FWordWrap = false;
  std::string FDataField;
};

class CheckBox : public TWebCheckBox {
public:
  using TWebCheckBox::TWebCheckBox;
};

class TWebRadioButton : public TWebCheckBox {
public:
  using TWebCheckBox::TWebCheckBox;
  void SetChecked(bool value) override;
  bool IsRadio() const override { return true; }
};

class OptionButton : public TWebRadioButton {
public:
  using TWebRadioButton::TWebRadioButton;
};

// SetupTextEditAttrs(ispassword,MaxLength,MultiLine,SelectOnFocus,Format,
// Mask,EmptyText,CharCase,EmptyChar,MaskEmptyChar), for TextEdit and
// MaskEdit alike.
class TEditObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
class TPartEditObject : public TEditObject {
public:
  bool IsCompositePart() const override { return true; }
  void WriteSetupCode(std::vector<std::string> &, std::string_view) const override {}
};
// SetupTextLabelAttrs(CanGrow,CanShrink).
class TLabelObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
class TPartLabelObject : public TDFMObject {
public:
  bool IsCompositePart() const override { return true; }
};
// SetupCheckBoxAttrs / SetupOptionButtonAttrs(Checked,CanGrow,CanShrink).
class TCheckBoxObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
class TRadioButtonObject : public TCheckBoxObject {};

// Registers the edits, the button editor, the labels, the check box and
// the option button. Part of start-up; repeating it does nothing.
void RegisterTextControlClasses();

} // namespace bravel::controls
