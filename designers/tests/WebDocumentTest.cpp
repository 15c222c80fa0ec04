// The web design document: column rules, renames, the design's links and
// bands.
#include "designers/WebDocument.h"

#include "controls/Band.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/Startup.h"

#include <gtest/gtest.h>

namespace bravel::designers {
namespace {

class TFakeFrame : public TWebDocumentFrame {
public:
  bool DetailBandSize(int32_t &width, int32_t &height) const override {
    width = 50000;
    height = 20000;
    return true;
  }
  void RearrangeBands(bool, bool) override { ++Rearranged; }
  void Relayout() override { ++Relayouts; }
  int Rearranged = 0;
  int Relayouts = 0;
};

TEST(TWebDocument, StartsWithItsDefaults) {
  const TWebDocument document;
  EXPECT_EQ(document.ColumnSpacing(), 10000);
  EXPECT_EQ(document.GetPageSize(), 10);
  EXPECT_EQ(document.ColumnCount(), 1);
  EXPECT_TRUE(document.ColumnSameAsDetail());
  EXPECT_EQ(document.ColumnLayout(), TDocumentColumnLayout::clDownThenAcross);
  EXPECT_EQ(document.GroupKeepTogether(), TDocumentGroupKeepTogether::rktPerPage);
}

TEST(TWebDocument, ColumnSizeFollowsTheDetailBandUntilSetByHand) {
  struct TCase {
    const char *Name;
    void (TWebDocument::*Set)(int32_t);
    int32_t Value;
    bool Follows;
  };
  const TCase cases[] = {
      {"same width", &TWebDocument::SetColumnWidth, 0, true},
      {"other width", &TWebDocument::SetColumnWidth, 100, false},
      {"same height", &TWebDocument::SetColumnHeight, 0, true},
      {"other height", &TWebDocument::SetColumnHeight, 7, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TWebDocument document;
    (document.*c.Set)(c.Value);
    EXPECT_EQ(document.ColumnSameAsDetail(), c.Follows);
  }

  TFakeFrame frame;
  TWebDocument document;
  document.SetFrame(&frame);
  document.SetColumnWidth(100);
  document.SetColumnHeight(200);
  document.SetColumnSameAsDetail(true);
  EXPECT_EQ(document.ColumnWidth(), 50000);
  EXPECT_EQ(document.ColumnHeight(), 20000);
  EXPECT_TRUE(document.ColumnSameAsDetail());
  // Off changes nothing else.
  document.SetColumnSameAsDetail(false);
  EXPECT_EQ(document.ColumnWidth(), 50000);
  // While loading the stored size stays.
  document.SetColumnWidth(1);
  document.SetLoading(true);
  document.SetColumnSameAsDetail(true);
  EXPECT_EQ(document.ColumnWidth(), 1);
  document.SetLoading(false);
  // A layout change takes the detail band's size again.
  document.LayoutChanged();
  EXPECT_EQ(document.ColumnWidth(), 50000);
}

TEST(TWebDocument, FrameHooksRunOutsideLoading) {
  TFakeFrame frame;
  TWebDocument document;
  document.SetFrame(&frame);
  document.SizeChanged();
  document.ColorChanged();
  document.SetLoading(true);
  document.SizeChanged();
  document.ColorChanged();
  EXPECT_EQ(frame.Rearranged, 1);
  EXPECT_EQ(frame.Relayouts, 1);
}

TEST(TWebDocument, RenamesItsDataSourceIgnoringCase) {
  struct TCase {
    const char *Stored;
    const char *Expected;
  };
  for (const TCase &c : {TCase{"Customers", "Clients"}, TCase{"CUSTOMERS", "Clients"}, TCase{"Orders", "Orders"}}) {
    SCOPED_TRACE(c.Stored);
    TWebDocument document;
    document.SetDataSource(c.Stored);
    document.RenameDataSource("customers", "Clients");
    EXPECT_EQ(document.DataSource(), c.Expected);
  }
}

TEST(TWebDocument, DesignQueriesAndHyperlinkRenames) {
  controls::Initialize({});
  auto root = std::make_unique<controls::TBRWinContainer>();
  root->SetName("Orders");
  auto *band = new controls::TWebBand(root.get());
  band->SetName("Detail");
  band->SetParentControl(root.get());
  auto *inBand = new controls::TWebButton(root.get());
  inBand->SetName("Button1");
  inBand->SetParentControl(band);
  inBand->SetHyperLink("Invoices/[id]");
  auto *onRoot = new controls::TWebButton(root.get());
  onRoot->SetName("Button2");
  onRoot->SetParentControl(root.get());
  onRoot->SetHyperLink("Customers");

  TWebDocument document;
  document.SetRoot(root.get());
  EXPECT_EQ(document.GetHyperLinks(), "Invoices/[id],Customers");
  EXPECT_EQ(document.GetHTMLHeaders(), "");
  document.RenameHyperLinks("invoices", "Bills");
  EXPECT_EQ(inBand->HyperLink(), "Bills/[id]");
  EXPECT_EQ(onRoot->HyperLink(), "Customers");
  document.RenameHyperLinks("Customers", "");
  EXPECT_EQ(document.GetHyperLinks(), "Bills/[id]");

  EXPECT_EQ(BandOfComponent(inBand), band);
  EXPECT_EQ(BandOfComponent(band), band);

  int right = 0;
  int bottom = 0;
  TWebDocument::GetClientRect(211667, 105833, right, bottom);
  EXPECT_EQ(right, 800);
  EXPECT_EQ(bottom, 400);
}

} // namespace
} // namespace bravel::designers
