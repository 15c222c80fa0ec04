// The generated layout of a new form or report.
#include "project/DocumentLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "database/DataTypeManager.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::project {

namespace {

// Lays out the controls of a new form or report through a TDocumentBuilder, from one
// TWizardControlInfo per field. Default picks control classes by field kind, and the choice
// methods turn them into text and back. GenerateDocumentControls then builds either columns across
// the bands or label and value rows in the detail band. Both layouts place controls provisionally,
// read back the sizes the builder gave them and then align them, so creation has to come before
// measuring. AddBandCaption separately fills a header or footer band.
std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Names of one generation run: a second use gets 2 appended, and so on.
class TNames {
public:
  // Counting ignores case, so "Cell_Name" followed by "cell_name" gives "Cell_Name" and
  // "cell_name2". The counts last as long as the object, which each layout run creates anew.
  std::string Take(const std::string &name) {
    const int uses = ++FUses[rtl::LowerCase(name)];
    return uses == 1 ? name : name + std::to_string(uses);
  }

private:
  std::map<std::string, int> FUses;
};

using TControl = TDocumentBuilder::TControl;

bool IsClass(const std::string &className, const char *name) { return rtl::LowerCase(className) == rtl::LowerCase(name); }

// A control of the choice: placed, sized by its class and flags, bound to
// the field.
TControl MakeControl(TDocumentBuilder &builder, TNames &names, TLayoutBand band, const std::string &className,
                     const std::string &name, int left, int top, bool narrow, bool multiline, bool hyperlink,
                     const std::string &field) {
  // The builder may return no control, for which this function returns null; callers have to test
  // the result.
  TControl control = builder.CreateControl(band, className, names.Take(name));
  if (!control)
    return nullptr;
  int l, t, width, height;
  // Read for the height alone: a control that is neither multiline nor one of the tall classes
  // keeps the height it was created with. Width and position are replaced.
  builder.GetBounds(control, l, t, width, height);
  // 113 pixels for narrow controls and 189 for others.
  width = MicrometresToPixels(narrow ? 30000 : 50000);
  const bool label = builder.IsLabel(control);
  if (label && hyperlink && builder.HasProperty(control, "IsHyperlink"))
    builder.SetProperty(control, "IsHyperlink", "True");
  if (multiline) {
    height = MicrometresToPixels(15000);
    // Labels wrap their text but are not given MultiLine, even if they have such a property.
    if (!label && builder.HasProperty(control, "MultiLine"))
      builder.SetProperty(control, "MultiLine", "True");
    if (builder.HasProperty(control, "WordWrap"))
      builder.SetProperty(control, "WordWrap", "True");
  }
  // Comes after the multiline step, so for these classes the 189 pixels replace the 57 set there.
  if (IsClass(className, "ListBox") || IsClass(className, "Flash") || IsClass(className, "Image"))
    height = MicrometresToPixels(50000);
  builder.SetBounds(control, left, top, width, height);
  if (builder.HasProperty(control, "DataField"))
    builder.SetProperty(control, "DataField", field);
  builder.SetProperty(control, builder.HasProperty(control, "Text") ? "Text" : "Caption", field);
  return control;
}

TControl MakeLabel(TDocumentBuilder &builder, TNames &names, TLayoutBand band, const std::string &name, int left,
                   int top, int width, const std::string &caption) {
  TControl label = builder.CreateControl(band, "TextLabel", names.Take(name));
  if (!label)
    return nullptr;
  int l, t, w, height;
  builder.GetBounds(label, l, t, w, height);
  builder.SetBounds(label, left, top, width, height);
  builder.SetProperty(label, "Caption", caption);
  // The width passed in is provisional, as sizing to the caption may change it. Callers therefore
  // read the bounds again.
  builder.AutoSizeControl(label);
  return label;
}

// Builds one column per entry, with a heading, a detail cell and an optional edit control at the
// same left position. Each column is first created and measured, then its controls are all set to
// the widest width found.
void Continuous(TDocumentBuilder &builder, const std::vector<TWizardControlInfo> &entries, bool editable) {
  TNames names;
  const bool header = builder.HasBand(lbDocumentHeader);
  for (TLayoutBand band : {lbDocumentHeader, lbDetail, lbEditable})
    if (builder.HasBand(band) && (band != lbEditable || editable))
      builder.SetBandLayout(band, 2);
  int x = 2, labelHeight = 0, controlHeight = 0, editHeight = 0;
  for (const TWizardControlInfo &entry : entries) {
    // x starts at 2, so the first column begins at 6. If it is 113 wide, x becomes 115 and the
    // next column begins at 119, exactly where the first ends.
    const int left = x + 4, top = 1;
    std::vector<TControl> column;
    TControl label = nullptr;
    if (header) {
      label = MakeLabel(builder, names, lbDocumentHeader, "Column_" + entry.FieldName, left, top,
                        MicrometresToPixels(30000), entry.FieldName);
      if (label)
        builder.SetColumnLook(label);
    }
    TControl cell = MakeControl(builder, names, lbDetail, entry.ControlType, "Cell_" + entry.FieldName, left, top,
                                entry.Narrow, entry.Multiline, entry.IsHyperlink, entry.FieldName);
    if (cell) {
      if (builder.IsLabel(cell))
        builder.SetColumnLook(cell);
      else
        builder.SetProperty(cell, "Enabled", "False");
      // Controls that could not be created stay out of column, so the loops below need no null
      // tests.
      column.push_back(cell);
    }
    TControl edit = nullptr;
    // An empty EditType, as Default leaves it for pictures and hyperlinks, means the field gets no
    // edit control.
    if (editable && !entry.EditType.empty() && builder.HasBand(lbEditable)) {
      edit = MakeControl(builder, names, lbEditable, entry.EditType, "Edit_" + entry.FieldName, left, top,
                         entry.EditNarrow, entry.EditMultiline, false, entry.FieldName);
      if (edit) {
        builder.ApplyStyle(edit, "Simple");
        builder.SetBorderSides(edit, 4);
        column.push_back(edit);
      }
    }
    int width = 0, l, t, w, h;
    if (label) {
      builder.GetBounds(label, l, t, w, h);
      width = w;
      labelHeight = std::max(labelHeight, h);
    }
    for (TControl control : column) {
      builder.GetBounds(control, l, t, w, h);
      width = std::max(width, w);
    }
    // A second pass is needed because the final width is known only after the whole column has
    // been measured. Heights are kept and feed the band heights.
    for (TControl control : column) {
      builder.GetBounds(control, l, t, w, h);
      builder.SetBounds(control, l, t, width, h);
      (control == edit ? editHeight : controlHeight) = std::max(control == edit ? editHeight : controlHeight, h);
    }
    if (label) {
      builder.GetBounds(label, l, t, w, h);
      builder.SetBounds(label, l, t, width, h);
    }
    x += width;
  }
  if (header)
    builder.SetBandHeight(lbDocumentHeader, labelHeight);
  // Detail and editable bands get the same height, the larger of the two, so a row does not change
  // size between them.
  builder.SetBandHeight(lbDetail, std::max(controlHeight, editHeight));
  if (editable && builder.HasBand(lbEditable))
    builder.SetBandHeight(lbEditable, std::max(controlHeight, editHeight));
  builder.SetContentWidth(x + 2);
}

// Stacks the entries in the detail band, label on the left and value on the right. One TNames
// covers the run, so repeated fields still get distinct control names.
void Single(TDocumentBuilder &builder, const std::vector<TWizardControlInfo> &entries) {
  TNames names;
  int y = MicrometresToPixels(5000);
  std::vector<TControl> values;
  int widestLabel = 0;
  for (const TWizardControlInfo &entry : entries) {
    TControl label = MakeLabel(builder, names, lbDetail, "Label_" + entry.FieldName, MicrometresToPixels(5000), y,
                               MicrometresToPixels(30000), entry.FieldName);
    int l, t, w, h;
    if (label) {
      builder.GetBounds(label, l, t, w, h);
      widestLabel = std::max(widestLabel, w);
    }
    TControl control = MakeControl(builder, names, lbDetail, entry.ControlType, "Control_" + entry.FieldName,
                                   MicrometresToPixels(45000), y, entry.Narrow, entry.Multiline, entry.IsHyperlink,
                                   entry.FieldName);
    if (control) {
      builder.GetBounds(control, l, t, w, h);
      // The value's height sets the step to the next row: a multiline value of 57 at y 19 puts the
      // next row at 19 + 57 + 11 = 87.
      y += h + MicrometresToPixels(3000);
      values.push_back(control);
    }
  }
  // The values move right of the widest label.
  const int left = widestLabel + 20 + MicrometresToPixels(5000);
  for (TControl control : values) {
    int l, t, w, h;
    builder.GetBounds(control, l, t, w, h);
    builder.SetBounds(control, left, t, w, h);
  }
  builder.SetBandHeight(lbDetail, y);
}

} // namespace

// Assumes 96 pixels to the inch of 25400 micrometres and rounds to the nearest pixel: 5000 gives
// 18.9 and so 19.
int MicrometresToPixels(int micrometres) { return int(std::lround(micrometres * 96.0 / 25400.0)); }

// labels asks for display-only text in the detail control; the edit control is chosen regardless
// of it. The range tests depend on the order of the field kind constants, so a kind inserted
// within a range takes on that range's controls.
TWizardControlInfo TWizardControlInfo::Default(const std::string &fieldName, int fieldKind, bool labels) {
  TWizardControlInfo info;
  info.FieldName = fieldName;
  const std::string plain = labels ? "TextLabel" : "TextEdit";
  if (fieldKind == database::gdtYesNo) {
    info.ControlType = info.EditType = "CheckBox";
  } else if (fieldKind >= database::gdtInteger && fieldKind <= database::gdtCurrency) {
    info.ControlType = plain;
    info.Narrow = true;
    info.EditType = "TextEdit";
    info.EditNarrow = true;
  } else if (fieldKind >= database::gdtDate && fieldKind <= database::gdtTimeFloat) {
    info.ControlType = labels ? "TextLabel" : "DateTimeEdit";
    info.EditType = "DateTimeEdit";
  } else if (fieldKind == database::gdtHyperLink ||
             (fieldKind >= database::gdtMultiMedia && fieldKind <= database::gdtLinkedDocument)) {
    // EditType stays empty, which keeps the field out of the editable band. The picture branch
    // does the same.
    info.ControlType = "TextLabel";
    info.IsHyperlink = true;
  } else if (fieldKind == database::gdtMemo) {
    info.ControlType = plain;
    info.Multiline = true;
    info.EditType = "TextEdit";
    info.EditMultiline = true;
  } else if (fieldKind == database::gdtPicture || fieldKind == database::gdtLinkedPicture) {
    info.ControlType = "Image";
  } else {
    info.ControlType = plain;
    info.EditType = "TextEdit";
  }
  return info;
}

// A hyperlink is a TextLabel with a flag, so it is shown under a name of its own. SetDetailChoice
// reads this text back, and the suffix must stay in step with what it looks for.
std::string TWizardControlInfo::DetailChoice() const {
  return (IsHyperlink ? std::string("Hyperlink") : ControlType) + (Multiline ? " (Multiline)" : "");
}

std::string TWizardControlInfo::EditChoice() const { return EditType + (EditMultiline ? " (Multiline)" : ""); }

// "TextEdit (Multiline)" gives the class TextEdit with Multiline set; the suffix is found without
// regard to case. Narrow keeps its earlier value.
void TWizardControlInfo::SetDetailChoice(const std::string &text) {
  const size_t multiline = rtl::LowerCase(text).find("(multiline)");
  IsHyperlink = rtl::LowerCase(Trim(text)) == "hyperlink";
  if (IsHyperlink) {
    ControlType = "TextLabel";
    Multiline = false;
  } else if (multiline != std::string::npos) {
    ControlType = Trim(text.substr(0, multiline));
    Multiline = true;
  } else {
    ControlType = text;
    Multiline = false;
  }
}

// Reads what EditChoice writes. An empty text leaves no edit class, so Continuous creates no edit
// control for the field.
void TWizardControlInfo::SetEditChoice(const std::string &text) {
  const size_t multiline = rtl::LowerCase(text).find("(multiline)");
  if (multiline != std::string::npos) {
    EditType = Trim(text.substr(0, multiline));
    EditMultiline = true;
  } else {
    EditType = text;
    EditMultiline = false;
  }
}

void GenerateDocumentControls(TDocumentBuilder &builder, const std::vector<TWizardControlInfo> &controls,
                              bool continuous, bool editable) {
  // editable matters just for the continuous layout; the single layout ignores it.
  if (continuous)
    Continuous(builder, controls, editable);
  else
    Single(builder, controls);
}

// Sets the band's height from its contents: 38 pixels for a navigation bar and 57 for a label, 95
// for both. With neither, the band ends up with height 0. A band the document lacks is skipped.
void AddBandCaption(TDocumentBuilder &builder, TLayoutBand band, bool withNavigationBar,
                    const std::string &navigationBar, const std::string &caption, bool withLabel) {
  if (!builder.HasBand(band))
    return;
  int height = 0;
  builder.SetBandHeight(band, 0);
  if (withNavigationBar) {
    height += MicrometresToPixels(10000);
    builder.SetNavigationBar(band, navigationBar);
  }
  if (withLabel) {
    height += MicrometresToPixels(15000);
    // Indexed by the numeric value of band, so the order here must follow TLayoutBand; the first
    // two slots have no caption name.
    static const char *const names[] = {"", "", "TextLabel_DocumentHeader", "TextLabel_DocumentFooter",
                                        "TextLabel_PageHeader", "TextLabel_PageFooter"};
    const int labelHeight = MicrometresToPixels(5000);
    TControl label = builder.CreateControl(band, "TextLabel", names[band]);
    if (label) {
      // Measured from the bottom: with both parts the label's top is 95 - 19 - 19 = 57, below the
      // navigation bar's 38 pixels; without the bar it is 19.
      builder.SetBounds(label, MicrometresToPixels(5000), height - labelHeight - MicrometresToPixels(5000),
                        MicrometresToPixels(100000), labelHeight);
      if (builder.HasProperty(label, "Alignment"))
        builder.SetProperty(label, "Alignment", "taLeftJustify");
      const bool header = band == lbDocumentHeader || band == lbPageHeader;
      // Headers and footers get opposite values for the two style flags.
      builder.SetFontStyle(label, header, !header);
      builder.SetProperty(label, "Caption", caption);
    }
  }
  builder.SetBandHeight(band, height);
}

} // namespace bravel::project
