// Edits, the button editor, labels, check boxes and option buttons.
#include "controls/TextControls.h"
#include "controls/StandardEffects.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace bravel::controls {

using namespace component;

namespace {

// Implements text edits, the composite edit with a button, labels, check boxes and option buttons.
// An in-place edit enters through FinishInplaceEdit, which refuses unwanted characters and passes
// labels and edits to their own versions, where text and rich text format are stored together. The
// geometry methods start from the control's size, take off the border and then any padding, mostly
// in units, while label measuring works in pixels. The node classes turn stored attributes into
// setup lines. Registration publishes the properties and connects the classes to their nodes.
const TDFMObjectClass EditObject = DFMObjectClass<TEditObject>("TEditObject");
const TDFMObjectClass LabelObject = DFMObjectClass<TLabelObject>("TLabelObject");
const TDFMObjectClass CheckBoxObject = DFMObjectClass<TCheckBoxObject>("TCheckBoxObject");
const TDFMObjectClass RadioButtonObject = DFMObjectClass<TRadioButtonObject>("TRadioButtonObject");
constexpr const char *KeyEvents[] = {"OnKeyDown", "OnKeyUp"};
constexpr const char *ChangeEvents[] = {"OnChange"};
constexpr const char *MoveEvents[] = {"OnMouseMove"};

// The rectangle is in units and the padding in pixels, so each side is converted before it is
// taken off.
TRect DeflateByPadding(TRect r, const TBRPadding &padding) {
  return TRect{r.Left + PixelsToUnits(padding.Left()), r.Top + PixelsToUnits(padding.Top()),
               r.Right - PixelsToUnits(padding.Right()), r.Bottom - PixelsToUnits(padding.Bottom())};
}

} // namespace

// A stored format ends in ",#" and a hash of the text it was made for. It is returned whole, mark
// included, only when that hash fits the given text; a format without a mark, or one left over
// from a different text, gives an empty string.
std::string ValidRichTextFormat(const std::string &stored, const std::string &text) {
  const size_t mark = stored.find(",#");
  if (mark == std::string::npos)
    return {};
  return stored.substr(mark + 2) == foundation::NameHashHex(text) ? stored : std::string();
}

// Produces the form ValidRichTextFormat accepts. A format that already has its mark must not get a
// second one: the check compares everything after the first ",#", so a doubled mark would never
// match.
std::string EditorRichTextFormat(const TInplaceEditor &editor) {
  const std::string format = editor.RichTextFormat();
  // The rich edit writes its format tied to its text already; text
  // without formatting of its own has none.
  if (format.empty() || format.find(",#") != std::string::npos)
    return format;
  return format + ",#" + foundation::NameHashHex(editor.PlainText());
}

// Moves the editor's text into the control and returns true only if something changed. Text with a
// control character other than tab, CR or LF is refused before anything is altered.
bool FinishInplaceEdit(TBRControl &control, const TInplaceEditor &editor) {
  const std::string text = editor.PlainText();
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t')
      return false;
  // Labels and edits take their own path because they also store a rich text format; other
  // controls take just the caption.
  if (auto *label = dynamic_cast<TWebLabel *>(&control))
    return label->FinishInplaceEdit(editor);
  if (auto *edit = dynamic_cast<TWebEdit *>(&control))
    return edit->FinishInplaceEdit(editor);
  if (control.Caption() == text)
    return false;
  control.SetCaption(text);
  return true;
}

// ---- TWebEdit

bool TWebEdit::FinishInplaceEdit(const TInplaceEditor &editor) {
  const std::string text = editor.PlainText(), format = EditorRichTextFormat(editor);
  // The format is compared too, so a change of formatting alone counts as an edit.
  if (text == Text() && format == RichTextFormat())
    return false;
  // Text and format are stored as a pair, since the format carries the hash of this very text.
  SetText(text);
  SetRichTextFormat(format);
  return true;
}

TWebEdit::TWebEdit(TComponent *owner) : TWebControl(owner) {
  // Widths and heights are set in units, so the pixel size of a new edit is converted.
  SetWidth(PixelsToUnits(140));
  SetHeight(PixelsToUnits(20));
}

// Puts the text back if the inherited SetName changed the caption, so renaming an edit never
// alters what it holds.
void TWebEdit::SetName(const std::string &newName) {
  const std::string text = Caption();
  TWebControl::SetName(newName);
  if (Caption() != text)
    SetCaption(text);
}

void TWebEdit::SetReadOnly(bool value) {
  if (value == FReadOnly)
    return;
  FReadOnly = value;
  Invalidate();
}

void TWebEdit::SetMultiLine(bool value) {
  FMultiLine = value;
  Invalidate();
}

void TWebEdit::SetWordWrap(bool value) {
  FWordWrap = value;
  Invalidate();
}

// A single-line edit shows each CR LF pair as "##", so "a\r\nb" appears as "a##b". A CR or LF
// standing alone is copied as it is, and a multi-line edit returns its text unchanged.
std::string TWebEdit::DisplayText() const {
  if (FMultiLine)
    return Text();
  std::string shown;
  const std::string &text = Text();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      shown += "##";
      // Steps over the LF; the loop's own increment only accounts for the CR.
      ++i;
      continue;
    }
    shown += text[i];
  }
  return shown;
}

// Gives the scroll bar's place at the right edge in units, inside whichever border sides are
// present and one pixel smaller all round. In pixels, a control 100 wide with a 17 pixel bar and a
// right border of 1 puts the bar at 82 to 99, and the result spans 83 to 98.
TRect TWebEdit::ScrollBarRect(int scrollBarPixels) const {
  const int w = PixelsToUnits(scrollBarPixels);
  TRect r{Width() - w, 0, 0, Height()};
  if (BorderStyle() != THTMLBorderStyle::bsNone) {
    const THTMLBorderSides sides = BorderSides();
    if (sides & bsRight)
      r.Left -= BorderWidth();
    if (sides & bsTop)
      r.Top += BorderWidth();
    if (sides & bsBottom)
      r.Bottom -= BorderWidth();
  }
  // The right edge is set only now, because the left edge may have moved inwards by the border.
  r.Right = r.Left + w;
  const int one = PixelsToUnits(1);
  return TRect{r.Left + one, r.Top + one, r.Right - one, r.Bottom - one};
}

TRect TWebEdit::TextRect(int scrollBarPixels) const {
  TRect r = DeflateByPadding(DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(),
                                             BorderWidth()),
                             *Padding());
  // The scroll bar's left edge replaces the right edge worked out above, so the right padding has
  // no effect in a multi-line edit.
  if (FMultiLine)
    r.Right = ScrollBarRect(scrollBarPixels).Left;
  return r;
}

// SetBounds takes pixels, unlike SetWidth and SetHeight, so nothing is converted here.
void TWebEdit::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 140, 24); }

void TWebEdit::SetDefaultThemedValues() {
  TWebControl::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  // Themed values are text, and the border width is in units, so one pixel is converted and then
  // written as a string.
  list.SetValue("BorderWidth", std::to_string(PixelsToUnits(1)));
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsSingle));
  list.EndUpdate();
}

std::vector<std::string> TWebEdit::GetRuntimeStates() const {
  std::vector<std::string> states = TWebControl::GetRuntimeStates();
  // Adds to the inherited states instead of replacing them.
  states.insert(states.end(), {"Focused", "Empty"});
  return states;
}

// The edit is a part of a composite control, so it cannot be selected by itself in the designer.
TPartEdit::TPartEdit(TComponent *owner) : TWebEdit(owner) { SetCanBeSelectedAtDesignTime(false); }

void TPartEdit::SetDefaultThemedValues() {
  TWebEdit::SetDefaultThemedValues();
  // Set after the inherited defaults, which give an edit a single border. The composite control
  // lays its parts out inside a border of its own.
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(clNone);
}

// ---- TButtonEditor

TButtonEditor::TButtonEditor(TComponent *owner) : TCompositeControl(owner) {
  SetShadowCopyRequired(true);
  SetWidth(PixelsToUnits(140));
  SetHeight(PixelsToUnits(20));
}

// Creates both parts, empties their captions and arranges them. The part pointers are used
// straight after CreatePart, so both must have been filled by then; the size set in the
// constructor has no parts to act on until this has run.
void TButtonEditor::CreateEditorParts(const TClassInfo &editClass, const TClassInfo &buttonClass) {
  CreatePart(editClass, &FEditPart, "EditPart");
  CreatePart(buttonClass, &FButtonPart, "ButtonPart");
  FEditPart->SetCaption({});
  FButtonPart->SetCaption({});
  ArrangePartsGuarded();
}

// The text lives only in the edit part, as its caption, so before the parts exist it reads as
// empty.
std::string TButtonEditor::Text() const { return EditPart() ? EditPart()->Caption() : std::string(); }

void TButtonEditor::SetText(const std::string &value) {
  if (TPartEdit *edit = EditPart())
    edit->SetCaption(value);
  // Called even when there is no edit part or the value is the same as before.
  EditTextChanged();
}

// Passed on to the edit part like the text; without one it reads as 0, and setting it does
// nothing.
int TButtonEditor::TabOrder() const { return EditPart() ? EditPart()->TabOrder() : 0; }

void TButtonEditor::SetTabOrder(int value) {
  if (TPartEdit *edit = EditPart())
    edit->SetTabOrder(value);
}

std::vector<std::string> TButtonEditor::GetRuntimeStates() const {
  std::vector<std::string> states = TCompositeControl::GetRuntimeStates();
  states.push_back("Focused");
  return states;
}

void TButtonEditor::ArrangeParts() {
  TBRControl *edit = EditPart();
  TBRControl *button = ButtonPart();
  // The control can be sized before its parts are created, so missing parts are a normal case.
  if (!edit || !button)
    return;
  const TButtonEditorLayout layout =
      LayoutButtonEditor(TBRControl::Width(), TBRControl::Height(), BorderStyle(), BorderSides(),
                         UnitsToPixels(BorderWidth()));
  // The layout is computed in pixels, which is why the border width was converted, and SetBounds
  // takes the result as it is.
  edit->SetBounds(layout.Edit.Left, layout.Edit.Top, RectWidth(layout.Edit), RectHeight(layout.Edit));
  button->SetBounds(layout.Button.Left, layout.Button.Top, RectWidth(layout.Button), RectHeight(layout.Button));
}

// ---- TWebLabel

bool TWebLabel::FinishInplaceEdit(const TInplaceEditor &editor) {
  const std::string text = editor.PlainText(), format = EditorRichTextFormat(editor);
  // Equal text with a new format still counts as a change; only when both match is the label left
  // alone.
  if (text == Caption() && format == RichTextFormat())
    return false;
  SetCaption(text);
  SetRichTextFormat(format);
  return true;
}

TWebLabel::TWebLabel(TComponent *owner) : TWebControl(owner) {
  SetModuleName({});
  SetWidth(PixelsToUnits(94));
  SetHeight(PixelsToUnits(17));
}

// Either value records that the property was set, which makes it stored and stops Loaded from
// clearing the colour. Transparency itself is just the colour clNone, so false leaves the current
// colour in place.
void TWebLabel::SetTransparent(bool value) {
  FTransparentSet = true;
  if (value)
    SetColor(clNone);
}

// The caption shows the field's name in the design: "City" gives the caption "City", and clearing
// the field brings back the control's name.
void TWebLabel::SetDataField(const std::string &value) {
  SetCaption(value.empty() ? Name() : value);
  FDataField = value;
}

void TWebLabel::SetWordWrap(bool value) {
  if (value == FWordWrap)
    return;
  FWordWrap = value;
  Invalidate();
}

void TWebLabel::SetAlignment(TTextAlignment value) {
  if (value == FAlignment)
    return;
  FAlignment = value;
  Invalidate();
}

void TWebLabel::SetCanGrow(TCanGrow value) {
  // Scroll is not kept for a label on a report; it turns into Yes.
  if (value == TCanGrow::Scroll && foundation::IsReportControl(this))
    value = TCanGrow::Yes;
  FCanGrow = value;
}

void TWebLabel::SetLetterSpacing(int value) {
  if (value == FLetterSpacing)
    return;
  FLetterSpacing = value;
  Invalidate();
}

// Takes off the border, then one pixel on each side, then the padding. The single pixels left and
// right are the 2 that MeasureWith adds to the text width.
TRect TWebLabel::TextRect() const {
  const TRect r = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  const int one = PixelsToUnits(1);
  return DeflateByPadding(TRect{r.Left + one, r.Top + one, r.Right - one, r.Bottom - one}, *Padding());
}

// Works in pixels. Width and height come in as the current size, which limits wrapping, and only
// the ones to be adjusted are changed. A text 50 wide with a border of 1 on both sides and padding
// of 3 on both sides gives 50 + 2 + 2 + 6 = 60.
void TWebLabel::MeasureWith(const TMeasure &measure, bool adjustWidth, bool adjustHeight, int &width,
                            int &height) const {
  const int border = UnitsToPixels(BorderWidth());
  const TRect r = DeflateByBorder(TRect{0, 0, width, height}, BorderStyle(), BorderSides(), border);
  int textWidth = 0, textHeight = 0;
  measure(Caption(), FWordWrap, RectWidth(r), textWidth, textHeight);
  if (adjustWidth)
    width = textWidth + 2;
  if (adjustHeight)
    height = textHeight;
  if (BorderStyle() != THTMLBorderStyle::bsNone) {
    // Shrinking an empty rectangle by a negative border makes it grow by exactly the sides that
    // exist: a border of 1 all round gives -1 to 1, which is 2 in width and in height.
    const TRect grown = DeflateByBorder(TRect{}, BorderStyle(), BorderSides(), -border);
    if (adjustWidth)
      width += RectWidth(grown);
    if (adjustHeight)
      height += RectHeight(grown);
  }
  const TBRPadding &padding = *Padding();
  if (adjustWidth)
    width += padding.Left() + padding.Right();
  if (adjustHeight)
    height += padding.Top() + padding.Bottom();
}

// Supplies MeasureWith with a measure that breaks lines only at CR LF and ignores the wrap flag
// and the available width. The widest line gives the width and the sum of the lines the height.
// Without a text measure the size is left unchanged.
void TWebLabel::MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) {
  TTextMeasure *measureLine = GetTextMeasure();
  if (!measureLine)
    return;
  const TBRFont &font = *Font();
  MeasureWith(
      [&](const std::string &text, bool, int, int &textWidth, int &textHeight) {
        textWidth = textHeight = 0;
        size_t start = 0;
        for (;;) {
          const size_t end = text.find("\r\n", start);
          // The last line has no CR LF after it, so npos is passed on as the length and takes the
          // rest. For "ab\r\ncde" the pieces are "ab" from 0 and "cde" from 4.
          const TPoint size = measureLine->Measure(font, text.substr(start, end == std::string::npos ? end : end - start));
          textWidth = std::max(textWidth, size.X);
          textHeight += size.Y;
          // Tested after measuring, so an empty caption or an empty last line still adds its
          // height.
          if (end == std::string::npos)
            break;
          start = end + 2;
        }
      },
      adjustWidth, adjustHeight, width, height);
}

void TWebLabel::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 200, 30); }

void TWebLabel::SetDefaultThemedValues() {
  TWebControl::SetDefaultThemedValues();
  // Comes after the inherited defaults, so a themed label starts without a background colour.
  SetColor(clNone);
}

void TWebLabel::Loaded() {
  TWebControl::Loaded();
  // A label read without a Transparent value becomes transparent, whatever colour was read for it.
  if (!FTransparentSet && Color() != clNone)
    SetColor(clNone);
  if (FIsHyperlink) {
    // Older designs kept the link in the caption, after a "#".
    FIsHyperlink = false;
    // Copied because SetCaption below changes the caption before the part after the "#" is read.
    // The flag is already cleared, so the conversion happens once.
    const std::string caption = Caption();
    const size_t hash = caption.find('#');
    if (hash != std::string::npos) {
      // "Home#page" becomes the caption "Home" with the link "page". Only the first "#" divides,
      // so any later one stays in the link.
      SetCaption(caption.substr(0, hash));
      SetHyperLink(caption.substr(hash + 1));
    } else if (!caption.empty()) {
      // Without a "#" the whole caption is the link and also remains as the visible text.
      SetHyperLink(caption);
    }
  }
}

// ---- check box and option button

TWebCheckBox::TWebCheckBox(TComponent *owner) : TWebControl(owner) {
  SetWidth(PixelsToUnits(113));
  SetHeight(PixelsToUnits(19));
}

void TWebCheckBox::SetChecked(bool value) {
  if (value == FChecked)
    return;
  FChecked = value;
  Invalidate();
}

void TWebCheckBox::SetCanGrow(TCanGrow value) {
  // As with labels, Scroll becomes Yes on a report.
  if (value == TCanGrow::Scroll && foundation::IsReportControl(this))
    value = TCanGrow::Yes;
  FCanGrow = value;
}

// A square of 13 by 13 pixels, set 2 pixels in from the inner left and top edges of the border. It
// keeps its size even in a smaller control.
TRect TWebCheckBox::GlyphRect() const {
  TRect r = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  r.Left += PixelsToUnits(2);
  r.Top += PixelsToUnits(2);
  return TRect{r.Left, r.Top, r.Left + PixelsToUnits(13), r.Top + PixelsToUnits(13)};
}

TRect TWebCheckBox::CaptionRect() const {
  TRect r = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  // The glyph ends at 2 + 13 = 15 pixels, so starting at 18 leaves 3 pixels between it and the
  // caption. Change this together with GlyphRect.
  r.Left += PixelsToUnits(18);
  r.Top += PixelsToUnits(2);
  return r;
}

void TWebCheckBox::SetDefaultThemedValues() {
  TWebControl::SetDefaultThemedValues();
  SetColor(clNone);
}

// Checking one option button unchecks the others that are direct children of the same parent;
// buttons in other containers are unaffected. The calls on the others pass false and so never
// reach the loop again. Unchecking a button selects no other, so a group may have none checked.
void TWebRadioButton::SetChecked(bool value) {
  if (value != FChecked) {
    FChecked = value;
    auto *parent = dynamic_cast<TControlList *>(DesignParent());
    if (value && parent)
      for (TBRControl *child : parent->Children())
        if (auto *other = dynamic_cast<TWebRadioButton *>(child); other && other != this)
          other->SetChecked(false);
  }
  // Runs even when the value did not change, unlike the check box.
  Invalidate();
}

// ---- nodes

void TEditObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The procedure name is built from the class name, so a TextEdit calls SetupTextEditAttrs. A
  // MaskEdit has no procedure name of its own here and uses the same one.
  std::string method = ClassName();
  if (rtl::SameText(method, "MaskEdit"))
    method = "TextEdit";
  // The arguments are positional, so their order must be kept. Fallbacks for text carry their own
  // quotes because they go into the line as code.
  lines.push_back(SetupLine(indentation,
                            {AttributeOr(*this, "ispassword", "false"), AttributeOr(*this, "MaxLength", "-1"),
                             AttributeOr(*this, "MultiLine", "false"), AttributeOr(*this, "SelectOnFocus", "true"),
                             AttributeOr(*this, "Format", "''"), AttributeOr(*this, "Mask", "''"),
                             AttributeOr(*this, "EmptyText", "''"), AttributeOr(*this, "CharCase", "ccNoChange"),
                             AttributeOr(*this, "EmptyChar", "' '"), AttributeOr(*this, "MaskEmptyChar", "'_'")},
                            "Setup" + method + "Attrs"));
}

void TLabelObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // No is the label's default and may be absent from the node, so the fallback has to be No as
  // well.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "CanGrow", "No"),
                                          AttributeIsTrue(*this, "CanShrink") ? "True" : "False"}));
}

void TCheckBoxObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The check box has its Checked state ahead of the two arguments a label writes.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "Checked", "false"), AttributeOr(*this, "CanGrow", "No"),
                                          AttributeIsTrue(*this, "CanShrink") ? "True" : "False"}));
}

// ---- registration

namespace {

void PublishHyperlink(TClassInfo &cls) {
  AddProperty(cls, "HyperLink", TPropertyKind::pkString, &TBRControl::HyperLink, &TBRControl::SetHyperLink);
  AddProperty(cls, "HyperlinkTarget", TPropertyKind::pkString, &TBRControl::HyperlinkTarget,
              &TBRControl::SetHyperlinkTarget);
  AddProperty(cls, "HyperlinkTitle", TPropertyKind::pkString, &TBRControl::HyperlinkTitle,
              &TBRControl::SetHyperlinkTitle);
}

// Publishes what check boxes and option buttons share. TWebRadioButton is registered directly
// under TWebControl, so it inherits none of this from the check box's class info and needs its own
// call. DataField and WordWrap are added afterwards for the check box alone.
template <class T> void PublishCheckFamily(TClassInfo &cls, const TEnumInfo *canGrow) {
  AddProperty(cls, "Caption", TPropertyKind::pkWideString, &TBRControl::Caption, &TBRControl::SetCaption);
  AddProperty(cls, "Hint", TPropertyKind::pkWideString, &T::Hint, &T::SetHint);
  AddProperty(cls, "TabOrder", TPropertyKind::pkInteger, &T::TabOrder, &T::SetTabOrder).HasDefault = true;
  AddProperty(cls, "Checked", TPropertyKind::pkBoolean, &TWebCheckBox::Checked, &TWebCheckBox::SetChecked).HasDefault = true;
  PublishBorderProperties(cls);
  // A new control holds Yes: the value is always written, so that No reads
  // back as No.
  AddProperty(cls, "CanGrow", TPropertyKind::pkEnum, &T::CanGrow, &T::SetCanGrow, canGrow);
  AddProperty(cls, "CanShrink", TPropertyKind::pkBoolean, &T::CanShrink, &T::SetCanShrink).HasDefault = true;
  PublishEvents<T>(cls, DOMEvents);
  PublishEvents<T>(cls, KeyEvents);
  PublishEvents<T>(cls, PushEvents);
  PublishEvents<T>(cls, PrintEvents);
}

} // namespace

// Registers the enums and base classes first, then the concrete classes built on them, and
// connects the five placeable controls to their nodes last. The button classes are registered up
// front.
void RegisterTextControlClasses() {
  RegisterButtonClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (registry.FindClass("TextEdit")) {
    // TextEdit stands for all five controls, which are registered together. This list must match
    // the one at the end of the function, or a repeated start-up would give different entries.
    if (!WebControlFactory().FindByClass(*registry.FindClass("TextEdit"))) {
      WebControlFactory().RegisterControl(*registry.FindClass("TextEdit"), &EditObject, true, false, dkForms);
      WebControlFactory().RegisterControl(*registry.FindClass("MaskEdit"), &EditObject, true, false, dkForms);
      WebControlFactory().RegisterControl(*registry.FindClass("TextLabel"), &LabelObject, true, false,
                                          dkForms | dkReports);
      WebControlFactory().RegisterControl(*registry.FindClass("CheckBox"), &CheckBoxObject, true, false, dkForms);
      WebControlFactory().RegisterControl(*registry.FindClass("OptionButton"), &RadioButtonObject, true, false,
                                          dkForms);
    }
    return;
  }
  const TClassInfo &web = *registry.FindClass("TWebControl");
  const TEnumInfo *canGrow = registry.FindEnum("TCanGrow");
  const TEnumInfo &charCase = registry.RegisterEnum("TCharCase", {"ccNoChange", "ccLowerCase", "ccUpperCase"});
  const TEnumInfo &textAlignment =
      registry.RegisterEnum("TTextAlignment", {"taLeftJustify", "taRightJustify", "taCenter", "taJustify"});

  RegisterStandardEffectClasses();
  // Registered without a factory, as it serves only as the base of TextEdit, MaskEdit and
  // TPartEdit, which have one each.
  TClassInfo &edit = registry.Register<TWebEdit>("TWebEdit", &web, nullptr);
  // Text and caption are the same value for an edit; it is merely published under the name Text.
  AddProperty(edit, "Text", TPropertyKind::pkWideString, &TBRControl::Caption, &TBRControl::SetCaption);
  AddProperty(edit, "IsPassword", TPropertyKind::pkBoolean, &TWebEdit::IsPassword, &TWebEdit::SetIsPassword)
      .HasDefault = true;
  AddProperty(edit, "ReadOnly", TPropertyKind::pkBoolean, &TWebEdit::ReadOnly, &TWebEdit::SetReadOnly).HasDefault =
      true;
  AddProperty(edit, "MaxLength", TPropertyKind::pkInteger, &TWebEdit::MaxLength, &TWebEdit::SetMaxLength);
  AddProperty(edit, "TabOrder", TPropertyKind::pkInteger, &TWebEdit::TabOrder, &TWebEdit::SetTabOrder).HasDefault =
      true;
  AddProperty(edit, "DataField", TPropertyKind::pkString, &TWebEdit::DataField, &TWebEdit::SetDataField);
  AddProperty(edit, "MultiLine", TPropertyKind::pkBoolean, &TWebEdit::MultiLine, &TWebEdit::SetMultiLine);
  AddProperty(edit, "RichTextFormat", TPropertyKind::pkString, &TWebEdit::RichTextFormat,
              &TWebEdit::SetRichTextFormat);
  AddProperty(edit, "WordWrap", TPropertyKind::pkBoolean, &TWebEdit::WordWrap, &TWebEdit::SetWordWrap);
  AddProperty(edit, "SelectOnFocus", TPropertyKind::pkBoolean, &TWebEdit::SelectOnFocus, &TWebEdit::SetSelectOnFocus);
  PublishBorderProperties(edit);
  AddProperty(edit, "Mask", TPropertyKind::pkString, &TWebEdit::Mask, &TWebEdit::SetMask);
  AddProperty(edit, "CharCase", TPropertyKind::pkEnum, &TWebEdit::CharCase, &TWebEdit::SetCharCase, &charCase);
  AddProperty(edit, "EmptyChar", TPropertyKind::pkString, &TWebEdit::EmptyChar, &TWebEdit::SetEmptyChar);
  AddProperty(edit, "MaskEmptyChar", TPropertyKind::pkString, &TWebEdit::MaskEmptyChar, &TWebEdit::SetMaskEmptyChar);
  AddProperty(edit, "EmptyText", TPropertyKind::pkString, &TWebEdit::EmptyText, &TWebEdit::SetEmptyText);
  AddProperty(edit, "Format", TPropertyKind::pkString, &TWebEdit::Format, &TWebEdit::SetFormat);
  PublishEvents<TWebEdit>(edit, DOMEvents);
  PublishEvents<TWebEdit>(edit, KeyEvents);
  PublishEvents<TWebEdit>(edit, ChangeEvents);
  PublishEvents<TWebEdit>(edit, PushEvents);
  PublishEvents<TWebEdit>(edit, PrintEvents);
  const TClassInfo &textEdit = registry.Register<TextEdit>("TextEdit", &edit, ControlFactory<TextEdit>());
  const TClassInfo &maskEdit = registry.Register<MaskEdit>("MaskEdit", &edit, ControlFactory<MaskEdit>());
  // Gets a class entry but no control factory entry, because it is created as a part of another
  // control and not placed by itself.
  registry.Register<TPartEdit>("TPartEdit", &edit, ControlFactory<TPartEdit>());

  TClassInfo &editor =
      registry.Register<TButtonEditor>("TButtonEditor", registry.FindClass("TCompositeControl"), nullptr);
  // Never stored: the number belongs to the edit part, and this property only passes it on.
  AddProperty(editor, "TabOrder", TPropertyKind::pkInteger, &TButtonEditor::TabOrder, &TButtonEditor::SetTabOrder)
      .Stored = [](const TPersistent &) { return false; };

  TClassInfo &label = registry.Register<TWebLabel>("TWebLabel", &web, nullptr);
  AddProperty(label, "Caption", TPropertyKind::pkWideString, &TBRControl::Caption, &TBRControl::SetCaption);
  AddProperty(label, "Hint", TPropertyKind::pkWideString, &TWebLabel::Hint, &TWebLabel::SetHint);
  AddProperty(label, "DataField", TPropertyKind::pkString, &TWebLabel::DataField, &TWebLabel::SetDataField);
  AddProperty(label, "WordWrap", TPropertyKind::pkBoolean, &TWebLabel::WordWrap, &TWebLabel::SetWordWrap);
  AddProperty(label, "Alignment", TPropertyKind::pkEnum, &TWebLabel::Alignment, &TWebLabel::SetAlignment,
              &textAlignment);
  // Written once set, so that a label stored without it loads transparent.
  AddProperty(label, "Transparent", TPropertyKind::pkBoolean, &TWebLabel::Transparent, &TWebLabel::SetTransparent)
      .Stored = [](const TPersistent &o) { return static_cast<const TWebLabel &>(o).TransparentSet(); };
  AddProperty(label, "TabOrder", TPropertyKind::pkInteger, &TWebLabel::TabOrder, &TWebLabel::SetTabOrder).HasDefault =
      true;
  PublishBorderProperties(label);
  TPropertyInfo &grow =
      AddProperty(label, "CanGrow", TPropertyKind::pkEnum, &TWebLabel::CanGrow, &TWebLabel::SetCanGrow, canGrow);
  grow.HasDefault = true;
  // The default is given as the enum's integer value and must stay the same as the fallback in
  // TLabelObject.
  grow.Default = int64_t(TCanGrow::No);
  AddProperty(label, "CanShrink", TPropertyKind::pkBoolean, &TWebLabel::CanShrink, &TWebLabel::SetCanShrink)
      .HasDefault = true;
  PublishHyperlink(label);
  AddProperty(label, "Format", TPropertyKind::pkString, &TWebLabel::Format, &TWebLabel::SetFormat);
  AddProperty(label, "RichTextFormat", TPropertyKind::pkString, &TWebLabel::RichTextFormat,
              &TWebLabel::SetRichTextFormat);
  AddProperty(label, "IsHyperlink", TPropertyKind::pkBoolean, &TWebLabel::IsHyperlink, &TWebLabel::SetIsHyperlink)
      .HasDefault = true;
  AddProperty(label, "LetterSpacing", TPropertyKind::pkInteger, &TWebLabel::LetterSpacing,
              &TWebLabel::SetLetterSpacing)
      .HasDefault = true;
  PublishEvents<TWebLabel>(label, DOMEvents);
  PublishEvents<TWebLabel>(label, MoveEvents);
  PublishEvents<TWebLabel>(label, PushEvents);
  PublishEvents<TWebLabel>(label, GrowEvents);
  PublishEvents<TWebLabel>(label, PrintEvents);
  const TClassInfo &textLabel = registry.Register<TextLabel>("TextLabel", &label, ControlFactory<TextLabel>());
  // The part labels have class entries and factories but, like TPartEdit, no control factory
  // entry.
  TClassInfo &partLabel = registry.Register<TPartLabel>("TPartLabel", &label, ControlFactory<TPartLabel>());
  registry.Register<TPartLabelNoEffects>("TPartLabelNoEffects", &partLabel, ControlFactory<TPartLabelNoEffects>());

  TClassInfo &check = registry.Register<TWebCheckBox>("TWebCheckBox", &web, nullptr);
  PublishCheckFamily<TWebCheckBox>(check, canGrow);
  AddProperty(check, "DataField", TPropertyKind::pkString, &TWebCheckBox::DataField, &TWebCheckBox::SetDataField);
  AddProperty(check, "WordWrap", TPropertyKind::pkBoolean, &TWebCheckBox::WordWrap, &TWebCheckBox::SetWordWrap)
      .HasDefault = true;
  const TClassInfo &checkBox = registry.Register<CheckBox>("CheckBox", &check, ControlFactory<CheckBox>());
  TClassInfo &radio = registry.Register<TWebRadioButton>("TWebRadioButton", &web, nullptr);
  PublishCheckFamily<TWebRadioButton>(radio, canGrow);
  const TClassInfo &optionButton =
      registry.Register<OptionButton>("OptionButton", &radio, ControlFactory<OptionButton>());

  HideProperties("TextEdit", {"Lines", "RichTextFormat"});
  HideProperties("TWebLabel", {"WantReturns"});
  HideProperties("TextLabel", {"RichTextFormat", "IsHyperlink"});
  // Only a check box on a report wraps its caption.
  SetPropertyFilter("TWebCheckBox", [](const TBRControl &control, std::string_view name) {
    // Returning true leaves the property out, so WordWrap is offered only for a check box on a
    // report.
    return rtl::SameText(name, "WordWrap") && !foundation::IsReportControl(&control);
  });
  WebControlFactory().RegisterControl(textEdit, &EditObject, true, false, dkForms);
  WebControlFactory().RegisterControl(maskEdit, &EditObject, true, false, dkForms);
  // The label is the one control here that is also registered for reports.
  WebControlFactory().RegisterControl(textLabel, &LabelObject, true, false, dkForms | dkReports);
  WebControlFactory().RegisterControl(checkBox, &CheckBoxObject, true, false, dkForms);
  WebControlFactory().RegisterControl(optionButton, &RadioButtonObject, true, false, dkForms);
}

} // namespace bravel::controls
