// Commits items of every kind into a folder store and a Firebird store
// through check-out, editor flush and check-in, and checks them back in a
// later run.
//
//   bravel_itemcheck write <work folder> [items per kind]
//   bravel_itemcheck verify <work folder> [items per kind]
//   bravel_itemcheck keys <work folder>      (stored keys of the .bvs, sorted)
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "tools/itemcheck/ItemContent.h"

using namespace bravel;
using namespace bravel::itemcheck;

namespace {

// Fills both stores with computed content in one run and compares them with the same computation
// in another. Expected values are not saved anywhere: both runs derive them from kind and index,
// so verify needs the item count that write was given. Every mismatch goes through Fail, which
// raises this shared counter and lets the run go on; main turns the counter into the exit code.
// The keys mode only reads the Firebird store.
int Failures = 0;

void Fail(const std::string &store, const std::string &item, const std::string &what) {
  // The counter rises before the comparison, so 20 messages are printed at most while the total in
  // main still covers the rest.
  if (++Failures <= 20)
    std::fprintf(stderr, "%s: %s: %s differs\n", store.c_str(), item.c_str(), what.c_str());
}

// Builds the expected bytes by serializing a fresh record that holds only the width, so the
// comparison does not depend on a hand-written copy of the XML layout.
std::string ExpectedConfigStream(const TItemContent &content) {
  database::TStorageRecord record("", "", nullptr, "utf-8", true, database::smReadWrite);
  record.Config()->WriteString("Layout", "Width", content.Width);
  // Must precede SaveToStream, which writes the document as it stands at that moment.
  record.Config()->Document().SetEncoding("utf-8");
  foundation::TBRMemoryStream stream;
  record.Config()->SaveToStream(stream);
  return std::string(stream.Bytes());
}

// Upper case and sorting make the result independent of letter case and listing order. Duplicates
// stay in, so a key stored twice still shows up as a difference.
std::vector<std::string> StoredKeys(TBRProject &project) {
  rtl::TStringList packages, keys;
  project.Store()->ListStoredItems(packages, keys);
  std::vector<std::string> list;
  for (int i = 0; i < keys.Count(); ++i)
    list.push_back(rtl::UpperCase(keys[i]));
  std::sort(list.begin(), list.end());
  return list;
}

void Write(const std::string &work, int count) {
  CreateStores(work);
  for (bool bvs : {false, true}) {
    std::unique_ptr<TBRProject> project = OpenStore(work, bvs);
    for (int kind : StoredKinds)
      for (int i = 0; i < count; ++i) {
        TBRProjectItem &item = project->AddItem(std::make_unique<TStoredItem>(project.get(), ItemName(kind, i),
                                                                              uint8_t(kind)));
        item.SetUnsaved(true);
        // A failed save is counted and the next item is tried, so one run reports more than the
        // first problem.
        if (!SaveThroughEditor(item, kind, i))
          Fail(bvs ? "bvs" : "bvp", item.GetName(), "save");
      }
  }
}

void Verify(const std::string &work, int count) {
  for (bool bvs : {false, true}) {
    const std::string store = bvs ? "bvs" : "bvp";
    std::unique_ptr<TBRProject> project = OpenStore(work, bvs);
    std::vector<std::string> expectedKeys;
    for (int kind : StoredKinds)
      for (int i = 0; i < count; ++i)
        expectedKeys.push_back(rtl::UpperCase(project::MakeStorageKey(kind, ItemName(kind, i))));
    // The folder store also lists its own project file, here as "STORES.BVP"; the Firebird store
    // has no such entry.
    if (!bvs)
      expectedKeys.push_back(rtl::UpperCase(std::filesystem::path(BvpFile(work)).filename().string()));
    std::sort(expectedKeys.begin(), expectedKeys.end());
    // Missing, surplus and doubled keys all end in this one difference, reported under "*" because
    // it belongs to no single item.
    if (StoredKeys(*project) != expectedKeys)
      Fail(store, "*", "list of stored keys");
    for (int kind : StoredKinds)
      for (int i = 0; i < count; ++i) {
        TBRProjectItem &item = project->AddItem(std::make_unique<TStoredItem>(project.get(), ItemName(kind, i),
                                                                              uint8_t(kind)));
        const TItemContent expected(kind, i);
        const std::string name = item.GetName();
        // Without a check-out there is no record to compare or check in, so the item counts as one
        // difference and is skipped.
        if (!item.Data->CheckOut(false, true)) {
          Fail(store, name, "check-out");
          continue;
        }
        for (int field = 1; field <= 9; ++field)
          if (item.Data->GetField(field) != expected.Fields[field])
            Fail(store, name, "field " + std::to_string(field));
        if (item.Data->GetDescription() != expected.Description)
          Fail(store, name, "description");
        if (item.Data->GetHeader()->ReadString("FastLookup", "Caption", "") != expected.Caption)
          Fail(store, name, "header");
        if (item.Data->GetConfig()->ReadString("Layout", "Width", "") != expected.Width)
          Fail(store, name, "configuration");
        // Stream 0 is the serialized configuration, which TItemContent leaves unset in Streams;
        // its expected bytes therefore come from ExpectedConfigStream.
        if (std::string(item.Data->GetEditStream(0)->Bytes()) != ExpectedConfigStream(expected))
          Fail(store, name, "stream 0");
        for (int s = 1; s < 5; ++s)
          if (std::string(item.Data->GetEditStream(s)->Bytes()) != expected.Streams[s])
            Fail(store, name, "stream " + std::to_string(s));
        // Reached after differences as well, since Fail only counts, so each successful check-out
        // gets its check-in.
        item.Data->CheckIn(false);
      }
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s write|verify|keys <work folder> [items per kind]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], work = argv[2];
  // The default of 200 gives 1600 items per store, as StoredKinds has eight entries.
  const int count = argc > 3 ? std::atoi(argv[3]) : 200;
  try {
    // Sets the engine folders and registers the drivers, so it has to come before any mode opens a
    // store.
    UseEngine(work);
    if (mode == "write")
      Write(work, count);
    else if (mode == "verify")
      Verify(work, count);
    else if (mode == "keys") {
      // StoredKeys returns its own strings, so the printed list does not depend on the temporary
      // project opened for this call.
      for (const std::string &key : StoredKeys(*OpenStore(work, true)))
        std::printf("%s\n", key.c_str());
    } else {
      std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
      return 2;
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  if (Failures)
    std::fprintf(stderr, "%d differences\n", Failures);
  return Failures ? 1 : 0;
}
