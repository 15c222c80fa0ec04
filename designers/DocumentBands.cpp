// Band and group records of the document designers.
#include "designers/DocumentBands.h"

#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "foundation/XMLIniFile.h"

namespace bravel::designers {

TDocumentBand::TDocumentBand(controls::TBandType kind, std::string displayText, std::string name)
    : Kind(kind), Name(std::move(name)), DisplayText(std::move(displayText)) {}

bool TDocumentBand::IsEmpty() const {
  return !BandPanel || !BandPanel->Band() || BandPanel->Band()->GetChildCount() == 0;
}

void TDocumentBand::CopyFrom(const TDocumentBand &other) {
  Name = other.Name;
  DisplayText = other.DisplayText;
  CaptionPanel = other.CaptionPanel;
  BandPanel = other.BandPanel;
  Resizer = other.Resizer;
}

void TDocumentBand::SaveTo(const std::string &section, foundation::TXMLIniFile &file) const {
  file.WriteString(section, "Name", Name);
  file.WriteString(section, "DisplayText", DisplayText);
}

void TDocumentBand::LoadFrom(const std::string &section, foundation::TXMLIniFile &file) {
  Name = file.ReadString(section, "Name", Name);
  DisplayText = file.ReadString(section, "DisplayText", DisplayText);
}

controls::TBandType GroupHeaderKind(int32_t number) {
  return number >= 1 && number <= 9 ? controls::TBandType(controls::btGroupHeader0 - number)
                                    : controls::btGroupHeader0;
}

controls::TBandType GroupFooterKind(int32_t number) {
  return number >= 1 && number <= 9 ? controls::TBandType(controls::btGroupFooter0 + number)
                                    : controls::btGroupFooter0;
}

TDocumentGroup::TDocumentGroup(int32_t number)
    : Number(number), Header(GroupHeaderKind(number), "", "GHeader" + std::to_string(number)),
      Footer(GroupFooterKind(number), "", "GFooter" + std::to_string(number)) {
  SetDataField("");
}

void TDocumentGroup::SetDataField(const std::string &text) {
  DataField = text;
  Header.DisplayText = text + " Header";
  Footer.DisplayText = text + " Footer";
}

void TDocumentGroup::CopyFrom(const TDocumentGroup &other) {
  Number = other.Number;
  Header.CopyFrom(other.Header);
  Footer.CopyFrom(other.Footer);
  SetDataField(other.DataField);
  SortStyle = other.SortStyle;
  ShowHeaderFooter = other.ShowHeaderFooter;
  KeepTogether = other.KeepTogether;
}

std::unique_ptr<TDocumentGroup> TDocumentGroup::Clone() const {
  auto group = std::make_unique<TDocumentGroup>(Number);
  group->CopyFrom(*this);
  return group;
}

void TDocumentGroup::SaveTo(foundation::TXMLIniFile &file) const {
  const std::string section = "DocumentGroup" + std::to_string(Number);
  file.EraseSection(section);
  file.EraseSection(section + "Header");
  file.EraseSection(section + "Footer");
  Header.SaveTo(section + "Header", file);
  Footer.SaveTo(section + "Footer", file);
  file.WriteString(section, "DataField", DataField);
  file.WriteInteger(section, "SortStyle", SortStyle);
  file.WriteBool(section, "ShowHeaderFooter", ShowHeaderFooter);
  file.WriteInteger(section, "KeepTogether", KeepTogether);
}

void TDocumentGroup::LoadFrom(foundation::TXMLIniFile &file) {
  const std::string section = "DocumentGroup" + std::to_string(Number);
  if (!file.SectionExists(section))
    return;
  Header.LoadFrom(section + "Header", file);
  Footer.LoadFrom(section + "Footer", file);
  SetDataField(file.ReadString(section, "DataField", DataField));
  SortStyle = uint8_t(file.ReadInteger(section, "SortStyle", SortStyle));
  bool show = false;
  for (const char *key : {"ShowHeader", "ShowFooter", "ShowHeaderFooter"})
    if (!show)
      show = file.ReadBool(section, key, ShowHeaderFooter);
  ShowHeaderFooter = show;
  KeepTogether = uint8_t(file.ReadInteger(section, "KeepTogether", KeepTogether));
}

} // namespace bravel::designers
