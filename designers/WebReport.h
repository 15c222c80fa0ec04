// The report's design document (`TWebReport`): its page beside the web
// document's settings.
#pragma once

#include "designers/ReportPage.h"
#include "designers/WebDocument.h"

namespace bravel::designers {

// The document of a report's design: what a report adds to the web
// document. The report's design surface holds one while the editor lives.
// Main thread only.
class TWebReport : public TWebDocument {
public:
  // Paper, orientation and margins; the surface is as wide as the page
  // between its margins.
  TReportPageSettings Page;
  // The page was chosen or read (from the design's root or the record):
  // it is stored with the report.
  bool PageChosen = false;
};

} // namespace bravel::designers
