// Whole components to and from XML streams and files, and collections read
// from their XML element.
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/component/ComponentReader.h"
#include "platform/component/tests/TestWidgets.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::foundation {
namespace {

using component::testing::TRowItem;
using component::testing::TWidget;

// Writes whole components to XML streams and files, reads them into fresh widgets and compares
// both sides by their binary stream, so that one string comparison covers the properties, rows and
// children together. One helper fills a form with values that are hard to carry, and the other
// produces the binary bytes. The last test reads a collection straight from a parsed XML element.
std::string Binary(component::TComponent &root) {
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, root);
  return std::string(stream.Bytes());
}

void Fill(TWidget &form) {
  form.SetName("Form1");
  // Does not fit in 32 bits, so a narrowed integer would show in the comparison.
  form.SetBig(-9000000000);
  form.SetRatio(2.5L);
  form.SetPrice(-15000);
  form.SetCaption("It's <b>");
  form.SetWide("\xE4\xB8\xAD");
  form.SetAnchors(3);
  static_cast<TRowItem *>(form.Rows()->Add())->SetCaption("one");
  // The second row has nothing set, so an item without changes must survive as well.
  form.Rows()->Add();
  form.Data = "\x01\x02";
  form.Numbers = {3, 1, 2};
  auto *button = new TWidget(&form);
  button->SetName("Button1");
  button->SetBuddy(&form);
}

TEST(ComponentToXMLStream, ComponentReadsBackFromItsXML) {
  component::testing::RegisterTestWidgets();
  TWidget form(nullptr);
  Fill(form);
  for (const char *charset : {"", "utf-8"}) {
    SCOPED_TRACE(charset);
    rtl::TMemoryStream xml;
    ComponentToXMLStream(form, xml, charset);
    // Writing leaves the position at the end, and the load would find nothing to read without
    // this.
    xml.SetPosition(0);
    TWidget copy(nullptr);
    LoadComponentFromXMLStream(copy, xml);
    EXPECT_EQ(Binary(copy), Binary(form));
  }
}

TEST(SaveComponentToXMLFile, FileReadsBackAndLoadingTwiceKeepsOneChild) {
  component::testing::RegisterTestWidgets();
  testing::TScratchFolder folder;
  TWidget form(nullptr);
  Fill(form);
  SaveComponentToXMLFile(form, folder / "form.xml", "");
  TWidget copy(nullptr);
  LoadComponentFromXMLFile(copy, folder / "form.xml");
  LoadComponentFromXMLFile(copy, folder / "form.xml");
  // The second load must reuse the Button1 made by the first; creating it again would give 2.
  EXPECT_EQ(copy.ComponentCount(), 1);
  EXPECT_EQ(Binary(copy), Binary(form));
  EXPECT_THROW(LoadComponentFromXMLFile(copy, folder / "missing.xml"), rtl::EFOpenError);
}

TEST(ReadCollectionFromXML, ItemsComeFromTheCollectionElement) {
  component::testing::RegisterTestWidgets();
  TXMLDocument document("");
  document.LoadFromXML("<Rows brn:type=\"collection\">"
                       "<item Caption=\"'one'\" Value=\"1\"/>"
                       "<item order=\"4\"><Caption>'t&lt;wo'</Caption></item>"
                       "</Rows>");
  TWidget widget(nullptr);
  widget.Rows()->Add();
  ReadCollectionFromXML(*widget.Rows(), document, "");
  // The row added beforehand does not stay beside the two that were read, and order="4" leaves no
  // gap.
  ASSERT_EQ(widget.Rows()->Count(), 2);
  EXPECT_EQ(static_cast<TRowItem *>(widget.Rows()->Items(0))->Value(), 1);
  EXPECT_EQ(static_cast<TRowItem *>(widget.Rows()->Items(1))->Caption(), "t<wo");
}

} // namespace
} // namespace bravel::foundation
