// A report's page settings: paper size, orientation and margins, in
// micrometres. No Qt; the report document keeps one.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::foundation {
class TXMLIniFile;
}
namespace bravel::component {
class TFiler;
}

namespace bravel::designers {

enum class TPageHeaderFooterOption : uint8_t {
  poAllPages,
  poNotWithReportHeader,
  poNotWithReportFooter,
  poNotWithReportHeaderFooter
};
enum class TReportPageOrientation : uint8_t { poPortrait, poLandscape };
enum class TReportPageType : uint8_t {
  psA2,
  psA3,
  psA4,
  psA5,
  psLetter,
  psLedger,
  psFolio,
  psExecutive,
  psLegal,
  psB2,
  psB3,
  psB4,
  psB5,
  psC2,
  psC3,
  psC4,
  psC5,
  psCustom
};

// "psA2" ... "psCustom"; "poPortrait", "poLandscape"; "poAllPages" ...
std::string PageTypeName(TReportPageType type);
std::string PageOrientationName(TReportPageOrientation value);
std::string HeaderFooterOptionName(TPageHeaderFooterOption value);
// The value of a name (ignoring case); false for any other text.
bool PageTypeFromName(const std::string &name, TReportPageType &type);
bool PageOrientationFromName(const std::string &name, TReportPageOrientation &value);
bool HeaderFooterOptionFromName(const std::string &name, TPageHeaderFooterOption &value);

// The portrait size of a paper size in µm; false for psCustom.
bool PortraitPageSize(TReportPageType type, int32_t &width, int32_t &height);

// While Loading the stored values are taken as they are: a width or height
// leaves the paper size alone and an orientation swaps nothing.
class TReportPageSettings {
public:
  TReportPageSettings();

  TReportPageType PageSize() const { return FPageSize; }
  // Every size but psCustom sets the portrait width and height, whatever
  // the orientation.
  void SetPageSize(TReportPageType value);
  int32_t PageWidth() const { return FPageWidth; }
  int32_t PageHeight() const { return FPageHeight; }
  // Outside loading the paper size becomes psCustom.
  void SetPageWidth(int32_t value);
  void SetPageHeight(int32_t value);
  TReportPageOrientation PageOrientation() const { return FOrientation; }
  // Outside loading a change swaps width and height.
  void SetPageOrientation(TReportPageOrientation value);

  TPageHeaderFooterOption PageHeaderOption = TPageHeaderFooterOption::poAllPages;
  TPageHeaderFooterOption PageFooterOption = TPageHeaderFooterOption::poAllPages;
  int32_t LeftMargin = 20000, TopMargin = 20000, RightMargin = 20000, BottomMargin = 20000;
  bool Loading = false;

private:
  TReportPageType FPageSize = TReportPageType::psA4;
  TReportPageOrientation FOrientation = TReportPageOrientation::poPortrait;
  int32_t FPageWidth = 0, FPageHeight = 0;
};

// The width between the margins (µm); 0 when the margins leave none.
int32_t PrintableWidth(const TReportPageSettings &settings);

// The settings in the report's settings file, section "ReportPage", keys
// named like the settings (names for the choices, µm for lengths).
void SaveReportPage(const TReportPageSettings &settings, foundation::TXMLIniFile &file);
// Read as stored (a custom width keeps the stored paper size); a value
// that does not read keeps the current one. False without the section.
bool LoadReportPage(TReportPageSettings &settings, foundation::TXMLIniFile &file);

// The settings as properties of the report's design root, named like the
// run time's report properties, so that the design is the template the
// served report prints with. Written only when stored; a read sets stored.
// The caller sets Loading around a read.
void DefineReportPageProperties(component::TFiler &filer, TReportPageSettings &settings, bool &stored);

} // namespace bravel::designers
