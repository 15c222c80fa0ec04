// The designer's records of a form's or report's bands and grouping levels:
// names, display texts, the controls that show a band on the surface, and
// the group settings kept in the item's settings file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/WebControl.h"

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::controls {
class TWebDocumentCaptionPanel;
class TWebBandPanel;
class TWebDocumentPanelResizer;
} // namespace bravel::controls

namespace bravel::designers {

// The controls are the design surface's, never owned here.
class TDocumentBand {
public:
  TDocumentBand(controls::TBandType kind, std::string displayText, std::string name);

  // No band panel, or its band holds no controls.
  bool IsEmpty() const;
  // Name, display text and the controls; not the kind.
  void CopyFrom(const TDocumentBand &other);
  // Keys "Name" and "DisplayText" of the section.
  void SaveTo(const std::string &section, foundation::TXMLIniFile &file) const;
  // The same keys; the current values are the defaults.
  void LoadFrom(const std::string &section, foundation::TXMLIniFile &file);

  controls::TBandType Kind;
  std::string Name;
  std::string DisplayText;
  controls::TWebDocumentCaptionPanel *CaptionPanel = nullptr;
  controls::TWebBandPanel *BandPanel = nullptr;
  controls::TWebDocumentPanelResizer *Resizer = nullptr;
};

// The band kinds of a grouping level: levels 1 to 9 their own, any other
// number those of level 0.
controls::TBandType GroupHeaderKind(int32_t number);
controls::TBandType GroupFooterKind(int32_t number);

// One grouping level (0 next to the detail band, 9 outermost).
class TDocumentGroup {
public:
  explicit TDocumentGroup(int32_t number);

  // The bands' display texts follow: text + " Header", text + " Footer".
  void SetDataField(const std::string &text);
  void CopyFrom(const TDocumentGroup &other);
  std::unique_ptr<TDocumentGroup> Clone() const;
  // Section "DocumentGroup" + number with its "Header" and "Footer"
  // sections, erased first so that older keys do not survive.
  void SaveTo(foundation::TXMLIniFile &file) const;
  // Nothing without the section. The display texts follow the stored data
  // field; older files kept "ShowHeader" and "ShowFooter" apart: either
  // shows both bands.
  void LoadFrom(foundation::TXMLIniFile &file);

  int32_t Number;
  TDocumentBand Header;
  TDocumentBand Footer;
  uint8_t SortStyle = 0;
  bool ShowHeaderFooter = false;
  uint8_t KeepTogether = 0;
  std::string DataField;
};

} // namespace bravel::designers
