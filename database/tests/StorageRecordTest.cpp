// Storage records: slots and attributes, saving through a storage, copying
// between encodings, and the XML, sectioned text and raw file forms.
#include "database/StorageRecord.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

namespace bravel::database {
namespace {

using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::WriteTextFile;

// The path ends in a slash, so the tests append a bare file name such as "Orders.Bfr" to it.
const std::string Records = std::string(BRAVEL_TEST_DATA) + "/records/";

std::string DataText(const TStorageRecord &record, int index) {
  return record.Data(index) ? std::string(record.Data(index)->Bytes()) : std::string("<none>");
}

// Builds a record with no database behind it, so these tests reach content through files and
// streams. The mode matters even to loading: a writable record reads past the header of a text
// form when asked for the header alone.
std::unique_ptr<TStorageRecord> NewRecord(uint8_t mode = smReadWrite, const std::string &encoding = "windows-1252") {
  return std::make_unique<TStorageRecord>("", "", nullptr, encoding, true, mode);
}

// Field 3 holds the attributes, each in square brackets. Lookup ignores case but removal compares
// the exact spelling, so a caller that removes an attribute must know how it was written.
TEST(TStorageRecord, AttributesAreFoundWithoutCaseButRemovedOnlyAsWritten) {
  auto record = NewRecord();
  record->SetField(3, "[HIDDEN]");
  EXPECT_TRUE(record->HasAttribute("hidden"));
  // The attribute is already there as "[HIDDEN]", so setting it in another case must not add a
  // second entry.
  record->SetAttribute("hidden", true);
  EXPECT_EQ(record->Field(3), "[HIDDEN]");
  // The spelling differs from the stored one, so nothing is removed, although HasAttribute would
  // still say the attribute is there.
  record->SetAttribute("hidden", false);
  EXPECT_EQ(record->Field(3), "[HIDDEN]");
  record->SetAttribute("Shared", true);
  // This spelling matches the stored one, so "[HIDDEN]" goes and the newly added "[Shared]" is all
  // that stays.
  record->SetAttribute("HIDDEN", false);
  EXPECT_EQ(record->Field(3), "[Shared]");
}

TEST(TStorageRecord, TheTextFormReadsEverySectionExactly) {
  auto record = NewRecord();
  ASSERT_TRUE(record->LoadFromFile(Records + "Orders.Bfr", false));
  EXPECT_TRUE(record->ContentLoaded);
  EXPECT_EQ(record->Description, "Order entry form");
  EXPECT_EQ(record->Field(1), "1");
  EXPECT_EQ(record->Field(3), "[HIDDEN][Shared]");
  EXPECT_EQ(record->Field(10), "slot ten");
  // The code holds "]]>" inside "Index[1]]>0" as well as angle brackets and quotes. The text form
  // has to hand all of them over untouched, since in an XML form the same characters would need
  // care.
  EXPECT_EQ(DataText(*record, sdServerCode), "procedure TOrders.Button1Click(Sender: TObject);\r\nbegin\r\n"
                                             "  if Items[Index[1]]>0 then\r\n    ShowMessage('<done>');\r\nend;\r\n");
  EXPECT_EQ(DataText(*record, sdBrowserCode), "function Orders_Click() {\r\n  var s = \"]]>\";\r\n}\r\n");
  EXPECT_TRUE(record->IsDataEmpty(sdProperties)) << "a visual section of blank lines";
  // The config stream is itself an XML document with the root brn:config, so it is parsed again
  // here instead of being compared as text.
  foundation::TXMLIniFile config("", "brn:config", true);
  config.LoadFromStream(*record->Data(sdConfig));
  // The expected value has a plain ampersand and plain quotes, which shows that XML escapes are
  // resolved once on reading and not left in the value.
  EXPECT_EQ(config.ReadString("Settings", "Caption", ""), "Orders & \"Returns\"");
}

TEST(TStorageRecord, XMLAndTextFormsOfOneItemReadTheSame) {
  TScratchFolder folder;
  // The golden of the text file is its XML form; give it an item extension.
  std::filesystem::copy_file(Records + "Orders.Bfr.golden", folder / "Orders.Bfr");
  // Both records start with the same mode and encoding, so any difference found below comes from
  // the form of the file.
  auto text = NewRecord(), xml = NewRecord();
  ASSERT_TRUE(text->LoadFromFile(Records + "Orders.Bfr", false));
  ASSERT_TRUE(xml->LoadFromFile(folder / "Orders.Bfr", false));
  // Goes through every data stream, including those neither form fills. DataText keeps a null
  // stream distinct from an empty one, so both forms must agree on that too.
  for (int index = 0; index < StorageDataCount; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(DataText(*xml, index), DataText(*text, index));
  }
  for (int slot = 0; slot < StorageSlotCount; ++slot)
    EXPECT_EQ(xml->Field(slot), text->Field(slot)) << slot;
  EXPECT_EQ(xml->Description, text->Description);
}

TEST(TStorageRecord, TheXMLFormKeepsItsEncodingPropertiesAndTheEdgesOfCode) {
  auto record = NewRecord();
  ASSERT_TRUE(record->LoadFromFile(Records + "Invoices.Bfr", false));
  // NewRecord starts the record as windows-1252, so this value can only have come from the file.
  EXPECT_EQ(record->GetEncoding(), "utf-8");
  EXPECT_EQ(record->Description, "Invoice form \xc3\xa9t\xc3\xa9");
  // The line breaks at both ends belong to the content and must survive, as must a "]]>" in the
  // middle of the data.
  EXPECT_EQ(DataText(*record, sdDesigner), "\r\ngrid=8;snap=1]]>\r\n\r\n");
  // The 81 characters are 38 of the declaration, 2 of the line break and 41 of the root tag up to
  // the name of its second attribute. What follows in the stream is not compared.
  EXPECT_EQ(DataText(*record, sdProperties).substr(0, 81),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<brn:object brn:class=\"TWebForm\" brn:name");
}

// A CDATA section cannot contain its own end mark, so the writer has to divide such code over
// several sections and the reader has to join them without losing or adding a character.
TEST(TStorageRecord, CodeHoldingTheCDataEndIsSplitAndReadsBackIdentical) {
  TScratchFolder folder;
  // The end mark stands in the middle of a line, before a line break, and wedged between further
  // brackets and a further ">". The last case catches a split that drops or doubles a bracket.
  const std::string code = "a]]>b]]>\r\n  ]]]]>>end";
  auto record = NewRecord();
  record->Data(sdServerCode)->WriteText(code);
  // Here the data is nothing but the end mark, so no ordinary text surrounds the split.
  record->Data(sdDesigner)->WriteText("]]>");
  record->SaveToFile(folder / "Unit.Bkd", false);
  std::string written = ReadTextFile(folder / "Unit.Bkd");
  EXPECT_NE(written.find("<brn:server>"), std::string::npos);
  auto back = NewRecord();
  ASSERT_TRUE(back->LoadFromFile(folder / "Unit.Bkd", false));
  EXPECT_EQ(DataText(*back, sdServerCode), code);
  EXPECT_EQ(DataText(*back, sdDesigner), "]]>");
  // This stream was never written to, so saving and loading must not put anything into it, not
  // even a line break.
  EXPECT_TRUE(back->IsDataEmpty(sdBrowserCode));
}

// The record that saves has not read the content, so the rest of the file must be carried over
// from what is on disk. Invoices covers the XML form and Orders the sectioned text form.
TEST(TStorageRecord, AHeaderOnlySaveKeepsTheRestOfTheFile) {
  for (const char *source : {"Invoices.Bfr", "Orders.Bfr"}) {
    SCOPED_TRACE(source);
    TScratchFolder folder;
    const std::string file = folder / "Item.Bfr";
    std::filesystem::copy_file(Records + source, file);
    // Reads the content before the file is changed, as the measure for the comparison at the end.
    auto full = NewRecord();
    ASSERT_TRUE(full->LoadFromFile(file, false));

    // The record is read-only because a writable one would load the content of the text form too,
    // and the check on ContentLoaded would fail. The read-only mode does not stop SaveToFile from
    // writing.
    auto header = NewRecord(smReadOnly);
    ASSERT_TRUE(header->LoadFromFile(file, true));
    EXPECT_FALSE(header->ContentLoaded);
    header->Description = "Changed";
    header->SaveToFile(file, true);

    // A fresh record makes sure that the values come from the saved file and not from the memory
    // of the record that wrote it.
    auto after = NewRecord();
    ASSERT_TRUE(after->LoadFromFile(file, false));
    EXPECT_EQ(after->Description, "Changed");
    for (int index = 0; index < StorageDataCount; ++index)
      EXPECT_EQ(DataText(*after, index), DataText(*full, index)) << index;
  }
}

// Both cases ask for the header alone. Only the read-only record may stop there; the writable one
// goes on and reads the content, and ContentLoaded must report which of the two happened.
TEST(TStorageRecord, TheTextFormStopsAfterTheHeaderOnlyForReadOnlyHeaderReads) {
  struct TCase {
    uint8_t Mode;
    bool Content;
  };
  for (const TCase c : {TCase{smReadOnly, false}, TCase{smReadWrite, true}}) {
    SCOPED_TRACE(int(c.Mode));
    auto record = NewRecord(c.Mode);
    ASSERT_TRUE(record->LoadFromFile(Records + "Orders.Bfr", true));
    EXPECT_EQ(record->ContentLoaded, c.Content);
    // Checks the stream itself as well as the flag, so that ContentLoaded cannot claim content
    // that is not there or hide content that is.
    EXPECT_EQ(record->IsDataEmpty(sdServerCode), !c.Content);
  }
  // A section that runs to the end of the file unclosed is no error: the load succeeds, the header
  // values read before it stay, and the open section leaves its stream empty.
  auto unfinished = NewRecord();
  EXPECT_TRUE(unfinished->LoadFromFile(Records + "Customers.Bqr", false));
  EXPECT_EQ(unfinished->Field(5), "2");
  EXPECT_TRUE(unfinished->IsDataEmpty(sdServerCode)) << "a section without an end marker is dropped";
}

TEST(TStorageRecord, VisualPropertiesNeedTheComponentConverter) {
  TScratchFolder folder;
  // A marker line is 80 characters long: two slashes and 78 more. The title lines keep that
  // length, HEADER with 34 + 6 + 38 and VISUAL PROPERTIES with 29 + 17 + 32.
  const std::string end = "//" + std::string(78, '~');
  const std::string header = "//" + std::string(34, '~') + "HEADER" + std::string(38, '~');
  const std::string visual = "//" + std::string(29, '~') + "VISUAL PROPERTIES" + std::string(32, '~');
  WriteTextFile(folder / "F.Bfr", header + "\r\n[General]\r\n" + end + "\r\n" + visual +
                                      "\r\n{\r\nobject F: TWebForm\r\nend\r\n" + end + "\r\n");
  // No converter is registered yet, so a file with visual properties must raise an error instead
  // of loading without them.
  auto record = NewRecord();
  try {
    record->LoadFromFile(folder / "F.Bfr", false);
    ADD_FAILURE() << "read without a converter";
  } catch (const rtl::Exception &error) {
    EXPECT_NE(error.Message().find("no component description converter"), std::string::npos);
  }
  // This converter writes only the size of the text it was given, which lets the test see exactly
  // how much of the section reaches a converter, and the encoding passed with it.
  struct TSizeConverter : TVisualPropertiesConverter {
    void Convert(const std::string &text, const std::string &encoding, rtl::TStream &xml) override {
      xml.WriteText("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\r\n<brn:object brn:text=\"" +
                    std::to_string(text.size()) + "\" />\r\n");
    }
  } sizes;
  bool loaded = false;
  {
    // The registration lasts until the end of this block, and the converter it refers to is
    // declared outside, so the reference stays valid for as long as it can be used.
    foundation::TScopedService<TVisualPropertiesConverter> registered(sizes);
    loaded = record->LoadFromFile(folder / "F.Bfr", false);
  }
  ASSERT_TRUE(loaded);
  // The 25 characters are "object F: TWebForm" with 18, "end" with 3 and two line breaks with 2
  // each. The opening brace and the marker lines are therefore not passed to the converter.
  EXPECT_EQ(DataText(*record, sdProperties),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<brn:object brn:text=\"25\" />\r\n");
}

// Runs the real converter and compares its result with the same conversion done by hand, from
// object text to binary to XML. Both paths must give identical bytes.
TEST(TStorageRecord, VisualPropertiesReadThroughTheComponentConverter) {
  TScratchFolder folder;
  const std::string end = "//" + std::string(78, '~');
  const std::string header = "//" + std::string(34, '~') + "HEADER" + std::string(38, '~');
  const std::string visual = "//" + std::string(29, '~') + "VISUAL PROPERTIES" + std::string(32, '~');
  const std::string description = "object F: TWebForm\r\n  Zoom = 1.5\r\n  Title = 'Orders'\r\nend\r\n";
  // The file has a blank line after the brace that the description lacks. The expected XML is made
  // without it, so the blank line must not change what the record reads.
  WriteTextFile(folder / "F.Bfr", header + "\r\n[General]\r\n" + end + "\r\n" + visual + "\r\n{\r\n\r\n" + description +
                                      end + "\r\n");
  rtl::TStringStream text(description), binary, xml;
  foundation::ObjectTextToBinaryEx(text, binary);
  // Writing left the position at the end of the stream, so without this step the XML conversion
  // would start where there is nothing left to read.
  binary.SetPosition(0);
  foundation::ComponentStreamToXMLStream(binary, xml, "windows-1252");
  // Stops early if the expected text itself lacks the encoding, as the final comparison would
  // otherwise prove nothing about it.
  ASSERT_NE(xml.DataString().find("encoding=\"windows-1252\""), std::string::npos) << xml.DataString();

  const foundation::TStartupStep converter = ComponentDescriptionConverterStep();
  converter.Install();
  auto record = NewRecord();
  // The result is kept and checked only after Uninstall, because a failing ASSERT returns from the
  // test at once and would leave the converter installed for the tests after it.
  const bool loaded = record->LoadFromFile(folder / "F.Bfr", false);
  converter.Uninstall();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(DataText(*record, sdProperties), xml.DataString());
}

TEST(TStorageRecord, RawFilesAreReadAndWrittenAsBytesExceptDatabaseFiles) {
  TScratchFolder folder;
  auto record = NewRecord();
  ASSERT_TRUE(record->LoadFromFile(Records + "site.js", false));
  record->SaveToFile(folder / "site.js", false);
  EXPECT_EQ(ReadTextFile(folder / "site.js"), ReadTextFile(Records + "site.js"));
  // Saving to these two extensions writes no file and raises nothing. The second name is in
  // capitals, so the extension is compared without regard to case.
  for (const char *name : {"app.bvd", "app.BVR"}) {
    record->SaveToFile(folder / name, false);
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  }
  // A file that does not exist gives false, not an exception, unlike a damaged one.
  EXPECT_FALSE(record->LoadFromFile(folder / "missing.js", false));
}

// A damaged item file's error names the file: the build and the project
// view show which item to mend.
TEST(TStorageRecord, ADamagedItemFileNamesItself) {
  TScratchFolder folder;
  // The first text breaks off inside an open CDATA section under the usual root. The second is cut
  // off with two elements open under a root that no item file uses.
  for (const char *damaged :
       {"<?xml version=\"1.0\"?>\n<brn:BravelFile xmlns:brn=\"http://www.bravel.dev/palvo\"><brn:server><![CDATA[unit",
        "<?xml version=\"1.0\"?>\n<a><b>"}) {
    SCOPED_TRACE(damaged);
    const std::string file = folder / "Orders.Bfr";
    WriteTextFile(file, damaged);
    auto record = NewRecord();
    try {
      record->LoadFromFile(file, false);
      ADD_FAILURE() << "a damaged file loads";
    } catch (const rtl::Exception &error) {
      // Searching backwards from position 0 can match only at the very start, so this asks that
      // the message begin with the path, a colon and a space.
      EXPECT_EQ(error.Message().rfind(file + ": ", 0), 0u) << error.Message();
    }
  }
}

// Item files, raw files and the theme-marker upgrade of a file being read
// all save through the seam: a failure leaves the old file and is raised,
// never passed over.
TEST(TStorageRecord, SavesThatFailKeepTheOldFileAndSaySo) {
  // Source is the file loaded into the record, Target the name saved to, and Upgrade marks the
  // case where reading the file is what triggers the save.
  struct TCase {
    const char *Name;
    const char *Source;
    const char *Target;
    bool Upgrade;
  };
  const TCase cases[] = {
      {"item file", "Orders.Bfr", "Orders.Bfr", false},
      {"raw file", "site.js", "site.js", false},
      {"upgraded theme markers", "site.js", "site.js", true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TScratchFolder folder;
    const std::string file = folder / c.Target;
    auto record = NewRecord();
    ASSERT_TRUE(record->LoadFromFile(Records + c.Source, false));
    // The byte 1 in the old text is the marker that makes a mere load rewrite the file. The other
    // cases only need some content that differs from what they save.
    const std::string old = c.Upgrade ? "theme \x01 marker" : "old";
    WriteTextFile(file, old);
    // In the upgrade case the save happens inside LoadFromFile, so its failure must come out of a
    // call that looks like plain reading.
    auto save = [&] {
      if (c.Upgrade)
        NewRecord()->LoadFromFile(file, false);
      else
        record->SaveToFile(file, false);
    };
    // The callback runs for each failed save and checks the state left behind. The checks after
    // the loop expect the new content, so the loop must end with a save that succeeds.
    const int failures = rtl::RunSaveFaultLoop(save, [&](const std::string &message) {
      EXPECT_EQ(message, "Cannot create file \"" + file + "\". Input/output error");
      EXPECT_EQ(ReadTextFile(file), old);
      // One directory entry means that a failed save leaves no temporary file beside the old one.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    });
    // Without a lower bound the test would pass even if no save had failed and the callback had
    // never run.
    EXPECT_GE(failures, 3);
    // The upgrade turns the byte 1 into "#Theme#". A raw file is expected with the whole text of
    // its source, while for an item file the start of the XML declaration is enough.
    const std::string saved = c.Upgrade                            ? "theme #Theme# marker"
                              : std::string(c.Source) == "site.js" ? ReadTextFile(Records + c.Source)
                                                                   : "<?xml version=\"1.0\"";
    // Cuts the file to the length of the expected text, so this is a comparison of the beginning
    // only.
    EXPECT_EQ(ReadTextFile(file).substr(0, saved.size()), saved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  }
}

TEST(TStorageRecord, MultiFileItemsReadTheirCompanionFiles) {
  TScratchFolder folder;
  WriteTextFile(folder / "Orders.Bfr", "form");
  WriteTextFile(folder / "Orders.Cmp", "compiled");
  WriteTextFile(folder / "Orders.Dbm", "debug");
  auto record = NewRecord();
  // Old content in a stream must be replaced by the load, not added to.
  record->Data(sdProperties)->WriteText("stale");
  ASSERT_TRUE(record->LoadFromFile(folder / "Orders.Bfr", false));
  EXPECT_TRUE(record->ContentLoaded);
  // The item file fills stream 0, the .Cmp file stream 1 and the .Dbm file stream 3. Stream 2 has
  // no companion file in this folder and must come out empty, not null.
  EXPECT_EQ(DataText(*record, 0), "form");
  EXPECT_EQ(DataText(*record, 1), "compiled");
  EXPECT_EQ(DataText(*record, 2), "");
  EXPECT_EQ(DataText(*record, 3), "debug");
}

TEST(TStorageRecord, CopyingContentConvertsBetweenEncodings) {
  auto source = NewRecord(smReadWrite, "utf-8");
  auto target = NewRecord(smReadWrite, "iso-8859-1");
  // The last letter is the two bytes C3 A9 in UTF-8 and the single byte E9 in ISO 8859-1, so a
  // plain copy of the bytes would fail the comparison below.
  source->Data(sdServerCode)->WriteText("caf\xc3\xa9");
  source->SetField(10, "ten");
  source->Description = "d";
  source->CopyContentTo(*target);
  EXPECT_EQ(DataText(*target, sdServerCode), "caf\xe9");
  EXPECT_EQ(target->Field(10), "ten");
  EXPECT_EQ(target->Description, "d");
}

// Moving the content of a loaded record leaves the target as copying it
// does, header settings included, for every file form and both kinds of
// target.
TEST(TStorageRecord, MovingContentGivesWhatCopyingGives) {
  for (const char *file : {"Orders.Bfr", "Invoices.Bfr", "Customers.Bqr"})
    for (bool detached : {true, false}) {
      SCOPED_TRACE(std::string(file) + (detached ? " into a detached record" : " into a full record"));
      // Two records are loaded from the same file because moving takes the content out of its
      // source, which could then no longer serve for the copy.
      auto copied = NewRecord(smReadOnly), moved = NewRecord(smReadOnly);
      ASSERT_TRUE(copied->LoadFromFile(Records + file, false));
      ASSERT_TRUE(moved->LoadFromFile(Records + file, false));
      // The full target starts as utf-8 while the sources start as windows-1252, so the header's
      // encoding has to be handled alike by both ways.
      auto copyTarget = detached ? TStorageRecord::CreateDetached() : NewRecord(smReadOnly, "utf-8");
      auto moveTarget = detached ? TStorageRecord::CreateDetached() : NewRecord(smReadOnly, "utf-8");
      copied->CopyContentTo(*copyTarget);
      moved->MoveContentTo(*moveTarget);

      EXPECT_EQ(moveTarget->HeaderIni()->GetText(), copyTarget->HeaderIni()->GetText());
      EXPECT_EQ(moveTarget->HeaderIni()->Document().Encoding(), copyTarget->HeaderIni()->Document().Encoding());
      // Requires at least one section in the header, since two empty headers would also be equal
      // to each other.
      rtl::TStringList sections;
      moveTarget->HeaderIni()->ReadSections(sections);
      EXPECT_GT(sections.Count(), 0);
      EXPECT_EQ(moveTarget->Description, copyTarget->Description);
      EXPECT_EQ(moveTarget->Created, copyTarget->Created);
      EXPECT_EQ(moveTarget->Modified, copyTarget->Modified);
      EXPECT_EQ(moveTarget->Size, copyTarget->Size);
      for (int slot = 0; slot < StorageSlotCount; ++slot)
        EXPECT_EQ(moveTarget->Field(slot), copyTarget->Field(slot)) << slot;
      for (int index = 0; index < StorageDataCount; ++index)
        EXPECT_EQ(DataText(*moveTarget, index), DataText(*copyTarget, index)) << index;
    }
}

// The header stream of a record read from a file is the file's header
// written after a declaration, whether the record writes it while reading
// (writable) or when first asked (read-only), and the header settings read
// it back as they are.
TEST(TStorageRecord, TheHeaderStreamHoldsTheHeaderWhateverTheMode) {
  for (const char *file : {"Orders.Bfr", "Invoices.Bfr", "Customers.Bqr"})
    for (bool headerOnly : {true, false}) {
      SCOPED_TRACE(std::string(file) + (headerOnly ? " header only" : " whole"));
      auto writable = NewRecord(smReadWrite), readOnly = NewRecord(smReadOnly);
      ASSERT_TRUE(writable->LoadFromFile(Records + file, headerOnly));
      ASSERT_TRUE(readOnly->LoadFromFile(Records + file, headerOnly));
      // Takes its own copy of the text, which stays valid whatever later calls do to the stream.
      const std::string header(writable->Header()->Bytes());
      EXPECT_EQ(header.rfind("<?xml version=\"1.0\" encoding=\"" + writable->GetEncoding() + "\"?>\r\n<brn:header", 0),
                0u)
          << header;
      EXPECT_EQ(readOnly->Header()->Bytes(), header);
      // The stream must stand at its start although it has just been written, as the load below
      // reads it without moving the position first.
      EXPECT_EQ(readOnly->Header()->Position(), 0);
      foundation::TXMLIniFile reread("", "brn:header", true);
      reread.LoadFromStream(*readOnly->Header());
      EXPECT_EQ(reread.GetText(), readOnly->HeaderIni()->GetText());

      // Moving is tried on a further record, because the header of the read-only one is still
      // needed for the comparison.
      auto target = TStorageRecord::CreateDetached();
      auto moved = NewRecord(smReadOnly);
      ASSERT_TRUE(moved->LoadFromFile(Records + file, headerOnly));
      moved->MoveContentTo(*target);
      EXPECT_EQ(target->HeaderIni()->GetText(), readOnly->HeaderIni()->GetText());
      EXPECT_EQ(moved->Header()->Size(), 0) << "the header went with its settings";
    }
}

// A damaged file may hold a content element twice; the record reads what
// they hold into one stream and writes it once, so the file it wrote reads
// and writes the same again.
TEST(TStorageRecord, AnElementHeldTwiceIsWrittenOnce) {
  TScratchFolder folder;
  WriteTextFile(folder / "Twice.Bfr",
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<brn:BravelFile>\r\n"
                "  <brn:header><brn:section brn:name=\"General\" Description=\"first\" /></brn:header>\r\n"
                "  <brn:header><brn:section brn:name=\"General\" Description=\"second\" /></brn:header>\r\n"
                "  <brn:designer>\r\n<![CDATA[grid=8]]>\r\n  </brn:designer>\r\n"
                "  <brn:designer>\r\n<![CDATA[;snap=1]]>\r\n  </brn:designer>\r\n</brn:BravelFile>\r\n");
  auto record = NewRecord();
  ASSERT_TRUE(record->LoadFromFile(folder / "Twice.Bfr", false));
  // Of two headers the first one wins for a setting that both hold.
  EXPECT_EQ(record->Description, "first");
  // Designer data is joined in file order instead: "grid=8" and ";snap=1" make one text, and the
  // line breaks around the CDATA sections do not get in.
  EXPECT_EQ(DataText(*record, sdDesigner), "grid=8;snap=1");
  record->SaveToFile(folder / "Once.Bfr", false);
  const std::string once = ReadTextFile(folder / "Once.Bfr");
  // The tags are searched without their closing bracket, so they are found with or without
  // attributes. End tags begin with "</" and are not counted.
  for (const char *tag : {"<brn:header", "<brn:designer"}) {
    const size_t first = once.find(tag);
    ASSERT_NE(first, std::string::npos) << tag;
    EXPECT_EQ(once.find(tag, first + 1), std::string::npos) << tag << " written twice:\n" << once;
  }
  auto again = NewRecord();
  ASSERT_TRUE(again->LoadFromFile(folder / "Once.Bfr", false));
  EXPECT_EQ(again->Description, "first");
  EXPECT_EQ(DataText(*again, sdDesigner), "grid=8;snap=1");
  // Saving what was saved before must give the same bytes, so repeated saves neither grow nor
  // reorder the file.
  again->SaveToFile(folder / "Again.Bfr", false);
  EXPECT_EQ(ReadTextFile(folder / "Again.Bfr"), once);
}

// Settings sections given as XML under another root keep their values
// when the record is saved: the file's elements keep their own names.
TEST(TStorageRecord, SettingsUnderAnotherRootAreSavedUnderTheRecordsElements) {
  TScratchFolder folder;
  const std::string end = "//" + std::string(78, '~') + "\r\n";
  // The header settings sit under the root r and the config settings under c, where a saved record
  // uses brn:header and brn:config. Only the root names differ; the sections inside have the usual
  // form.
  WriteTextFile(folder / "Other.Bfr",
                "//" + std::string(34, '~') + "HEADER" + std::string(38, '~') + "\r\n" +
                    "<?xml version=\"1.0\"?>\r\n<r><brn:section brn:name=\"General\" Description=\"kept\" /></r>\r\n" +
                    end + "//" + std::string(34, '~') + "CONFIG" + std::string(38, '~') + "\r\n{\r\n" +
                    "<?xml version=\"1.0\"?>\r\n<c><brn:section brn:name=\"Layout\" Width=\"640\" /></c>\r\n" + end);
  auto record = NewRecord();
  ASSERT_TRUE(record->LoadFromFile(folder / "Other.Bfr", false));
  EXPECT_EQ(record->Description, "kept");
  record->SaveToFile(folder / "Saved.Bfr", false);
  auto again = NewRecord();
  ASSERT_TRUE(again->LoadFromFile(folder / "Saved.Bfr", false)) << ReadTextFile(folder / "Saved.Bfr");
  EXPECT_EQ(again->Description, "kept");
  // The settings are parsed from the data stream before they are read, so the value checked is the
  // one that went through the saved file.
  again->Config()->LoadFromStream(*again->Data(sdConfig));
  EXPECT_EQ(again->Config()->ReadString("Layout", "Width", ""), "640");
}

// A storage that keeps records in memory, made by its driver on connect.
class TMemoryStorage : public TStorageImplementation {
public:
  using TStorageImplementation::TStorageImplementation;
  // Finds the header by key alone and leaves the record untouched when there is none. The stream
  // is emptied first so that no tail of a longer old header remains, and rewound so that the next
  // reader starts at the beginning.
  bool Load(const std::string &, const std::string &key, TStorageRecord &record) override {
    auto it = Headers.find(key);
    if (it == Headers.end())
      return false;
    record.Header()->Clear();
    record.Header()->WriteText(it->second);
    record.Header()->SetPosition(0);
    return true;
  }
  // Keeps the header only, replacing an earlier one under the same key. Data streams are not
  // stored, so this storage suits tests of header settings.
  void Save(const std::string &, const std::string &key, TStorageRecord &record) override {
    Headers[key] = std::string(record.Header()->Bytes());
  }
  bool Exists(const std::string &, const std::string &key) override { return Headers.count(key) != 0; }
  void Delete(const std::string &, const std::string &key) override { Headers.erase(key); }
  // Renaming and listing do nothing here, so a test that needs either has to extend this class.
  void Rename(const std::string &, const std::string &, const std::string &) override {}
  void List(rtl::TStrings &, rtl::TStrings &) override {}

  // Shared by every instance, so the stored headers outlive a single storage and a test can reach
  // them without one. For the same reason a test must clear the map before it starts.
  static inline std::map<std::string, std::string> Headers;
};

class TStoringDriver : public testing::TRecordingDriver {
public:
  using TRecordingDriver::TRecordingDriver;
  // Ownership of the new storage passes to the driver, and FreeStorage gives it up by setting
  // null.
  void CreateStorage() override { SetStorage(std::make_unique<TMemoryStorage>(this, "BRN$RESOURCES", false)); }
  void FreeStorage() override { SetStorage(nullptr); }
};

TEST(TStorageRecord, SavesGoThroughTheStorageExceptForReadOnlyRecords) {
  testing::TRecordingServices services;
  testing::TRecordingDriverScope drivers;
  // Takes the place of the Firebird driver. This has to happen before the database below is made,
  // so that its records are kept in the memory storage.
  RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TStoringDriver>(db); });
  TMemoryStorage::Headers.clear();
  TDatabase db(testing::RecordingAddress(), false, "BRN$RESOURCES", "BVD", false, false, false, "");

  TStorageRecord readOnly("", "TBL:Orders", &db, "windows-1252", false, smReadOnly);
  readOnly.HeaderIni()->WriteString("General", "Description", "x");
  // Saving a read-only record is silently skipped: no exception is expected, and the storage must
  // not know the key afterwards.
  readOnly.Save();
  EXPECT_FALSE(db.StoredItemExists("", "TBL:Orders"));

  // Uses the same key and settings as before, so the mode is what decides whether the record is
  // stored.
  TStorageRecord writable("", "TBL:Orders", &db, "windows-1252", false, smReadWrite);
  writable.HeaderIni()->WriteString("General", "Description", "kept");
  writable.Save();
  EXPECT_TRUE(db.StoredItemExists("", "TBL:Orders"));
  // A separate record has nothing in memory, so the description it shows must have come back
  // through the storage.
  TStorageRecord loaded("", "TBL:Orders", &db, "windows-1252", false, smReadOnly);
  loaded.Load();
  EXPECT_EQ(loaded.HeaderIni()->ReadString("General", "Description", ""), "kept");
}

} // namespace
} // namespace bravel::database
