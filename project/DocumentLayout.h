// The layout the form and report wizards give a new document: one control
// per data-source field (the choice of TWizardControlInfo), in columns
// (continuous forms) or label/value pairs down the detail band (single
// forms and reports), and a caption label or navigation bar in the header
// and footer bands. The rules are here; the designer that holds the open
// document makes the controls through TDocumentBuilder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bravel::project {

// One generated control per field.
struct TWizardControlInfo {
  std::string FieldName;
  // Run-time class of the detail band's control ("TextLabel", "TextEdit",
  // "CheckBox", "DateTimeEdit", "Image", ...).
  std::string ControlType;
  // Class of the editable band's control; empty for none.
  std::string EditType;
  bool EditMultiline = false, EditNarrow = false;
  bool IsHyperlink = false, Multiline = false, Narrow = false;

  // The default choice for a field kind (the database layer's field kind);
  // labels: continuous forms and reports.
  static TWizardControlInfo Default(const std::string &fieldName, int fieldKind, bool labels);
  // "Hyperlink", else the type, with " (Multiline)".
  std::string DetailChoice() const;
  std::string EditChoice() const;
  void SetDetailChoice(const std::string &text);
  void SetEditChoice(const std::string &text);
};

// Lengths are in micrometres, as documents store them; the builder works in
// whole pixels (96 per inch).
int MicrometresToPixels(int micrometres);

enum TLayoutBand : uint8_t { lbDetail, lbEditable, lbDocumentHeader, lbDocumentFooter, lbPageHeader, lbPageFooter };

// The open document as the layout sees it. A control is an opaque handle;
// nullptr for a class the control registry does not know. Main thread.
class TDocumentBuilder {
public:
  using TControl = void *;
  virtual ~TDocumentBuilder() = default;
  virtual bool HasBand(TLayoutBand band) = 0;
  // A control of the class in the band, with the class's default style,
  // named (the name made unique in the document by the builder).
  virtual TControl CreateControl(TLayoutBand band, const std::string &className, const std::string &name) = 0;
  virtual void SetBounds(TControl control, int left, int top, int width, int height) = 0;
  virtual void GetBounds(TControl control, int &left, int &top, int &width, int &height) = 0;
  virtual void AutoSizeControl(TControl control) = 0;
  // A published property by name; nothing when the class has none.
  virtual bool HasProperty(TControl control, const std::string &name) = 0;
  virtual void SetProperty(TControl control, const std::string &name, const std::string &value) = 0;
  virtual bool IsLabel(TControl control) = 0;
  // The column look of the continuous layout: padding 4 and 2, a single
  // border of one pixel on the sides 4, colour "Colors.Color4".
  virtual void SetColumnLook(TControl control) = 0;
  virtual void ApplyStyle(TControl control, const std::string &style) = 0;
  virtual void SetBorderSides(TControl control, int sides) = 0;
  virtual void SetFontStyle(TControl control, bool bold, bool italic) = 0;
  virtual void SetBandHeight(TLayoutBand band, int height) = 0;
  virtual int BandHeight(TLayoutBand band) = 0;
  virtual void SetBandLayout(TLayoutBand band, int layout) = 0;
  virtual void SetNavigationBar(TLayoutBand band, const std::string &description) = 0;
  virtual void SetContentWidth(int width) = 0;
};

// Generates the controls of the entries (the layout brackets are the
// caller's). continuous: columns (forms in view mode 1 or 2); editable:
// also the editable band's edit controls.
void GenerateDocumentControls(TDocumentBuilder &builder, const std::vector<TWizardControlInfo> &controls,
                              bool continuous, bool editable);
// A header or footer band's caption: height 0, then a navigation bar
// (10000 µm) and a label (15000 µm) "TextLabel_<Band>" when asked.
void AddBandCaption(TDocumentBuilder &builder, TLayoutBand band, bool withNavigationBar,
                    const std::string &navigationBar, const std::string &caption, bool withLabel);

} // namespace bravel::project
