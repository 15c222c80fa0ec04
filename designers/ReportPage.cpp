// Report page settings.
#include "designers/ReportPage.h"

#include <cmath>
#include <utility>

namespace bravel::designers {

namespace {

int32_t Millimetres(double value) { return int32_t(std::lround(value * 1000)); }
int32_t Inches(double value) { return int32_t(std::lround(value * 25400)); }

} // namespace

bool PortraitPageSize(TReportPageType type, int32_t &width, int32_t &height) {
  switch (type) {
  case TReportPageType::psA2:
    width = Millimetres(420), height = Millimetres(594);
    return true;
  case TReportPageType::psA3:
    width = Millimetres(297), height = Millimetres(420);
    return true;
  case TReportPageType::psA4:
    width = Millimetres(210), height = Millimetres(297);
    return true;
  case TReportPageType::psA5:
    width = Millimetres(148), height = Millimetres(210);
    return true;
  case TReportPageType::psLetter:
    width = Inches(8.5), height = Inches(11);
    return true;
  case TReportPageType::psLedger:
    width = Inches(11), height = Inches(17);
    return true;
  case TReportPageType::psFolio:
    width = Inches(8.5), height = Inches(13);
    return true;
  case TReportPageType::psExecutive:
    width = Inches(7.25), height = Inches(10.5);
    return true;
  case TReportPageType::psLegal:
    width = Inches(8.5), height = Inches(14);
    return true;
  case TReportPageType::psB2:
    width = Millimetres(500), height = Millimetres(707);
    return true;
  case TReportPageType::psB3:
    width = Millimetres(353), height = Millimetres(500);
    return true;
  case TReportPageType::psB4:
    width = Millimetres(250), height = Millimetres(353);
    return true;
  case TReportPageType::psB5:
    width = Millimetres(176), height = Millimetres(250);
    return true;
  case TReportPageType::psC2:
    width = Millimetres(458), height = Millimetres(648);
    return true;
  case TReportPageType::psC3:
    width = Millimetres(324), height = Millimetres(458);
    return true;
  case TReportPageType::psC4:
    width = Millimetres(229), height = Millimetres(324);
    return true;
  case TReportPageType::psC5:
    width = Millimetres(162), height = Millimetres(229);
    return true;
  case TReportPageType::psCustom:
    return false;
  }
  return false;
}

TReportPageSettings::TReportPageSettings() { PortraitPageSize(FPageSize, FPageWidth, FPageHeight); }

void TReportPageSettings::SetPageSize(TReportPageType value) {
  FPageSize = value;
  PortraitPageSize(value, FPageWidth, FPageHeight);
}

void TReportPageSettings::SetPageWidth(int32_t value) {
  FPageWidth = value;
  if (!Loading)
    FPageSize = TReportPageType::psCustom;
}

void TReportPageSettings::SetPageHeight(int32_t value) {
  FPageHeight = value;
  if (!Loading)
    FPageSize = TReportPageType::psCustom;
}

void TReportPageSettings::SetPageOrientation(TReportPageOrientation value) {
  if (value == FOrientation)
    return;
  FOrientation = value;
  if (!Loading)
    std::swap(FPageWidth, FPageHeight);
}

} // namespace bravel::designers
