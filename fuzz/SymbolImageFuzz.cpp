// Fuzz target of the symbol-table image reader: the input is read as an
// image into a table holding a few names of its own. A damaged image raises
// rtl::EReadError and leaves the table as it was; an image that was read
// writes back the same bytes, every handle the image can name answers as
// valid or raises ESymbolError, and interning and releasing go on working.
#include "foundation/SymbolTable.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace bravel;
using namespace bravel::foundation;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "symbol image fuzz: %s\n", what);
  std::abort();
}

std::string Image(TSymbolTable &table) {
  rtl::TStringStream stream;
  table.SaveToStream(stream);
  return stream.DataString();
}

// A valid handle names something; an invalid one raises, never crashes.
void Probe(TSymbolTable &table, TSymbol symbol) {
  if (table.IsValidSymbol(symbol)) {
    (void)table.GetName(symbol);
    (void)table.CaseInsensitiveHash(symbol);
    (void)table.SymbolIs(symbol, "Probe");
    return;
  }
  try {
    (void)table.GetName(symbol);
    Check((symbol & SymbolKindMask) == 0, "an invalid hashed or long handle was named");
  } catch (const ESymbolError &) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  TSymbolTable table;
  const TSymbol kept = table.Intern("KeptName");
  const std::string before = Image(table);
  rtl::TStringStream stream(input);
  try {
    table.LoadFromStream(stream);
  } catch (const rtl::EReadError &) {
    Check(Image(table) == before, "a damaged image changed the table");
    Check(table.GetName(kept) == "KeptName", "a damaged image lost a name");
    return 0;
  }

  const std::string image = Image(table);
  TSymbolTable again;
  rtl::TStringStream reread(image);
  try {
    again.LoadFromStream(reread);
  } catch (const rtl::EReadError &) {
    Check(false, "a written image could not be read back");
  }
  Check(Image(again) == image, "a written image did not read back to the same bytes");

  const int32_t records = table.Hash().RecordCount();
  for (int32_t i = 0; i < records + 2; ++i) {
    Probe(table, HashedSymbolFlag | uint32_t(i));
    Probe(table, LongSymbolFlag | uint32_t(i));
  }
  // Handles taken from the input's bytes, whatever they are.
  for (size_t at = 0; at + 4 <= size && at < 4096; at += 4) {
    uint32_t symbol;
    std::memcpy(&symbol, data + at, 4);
    Probe(table, symbol);
  }
  // The table goes on working: a new name, a released one, a reused slot.
  const TSymbol added = table.Intern("AddedAfterLoad");
  Check(table.GetName(added) == "AddedAfterLoad", "a name added after the load reads back wrong");
  const TSymbol longName = table.Intern(std::string(80, 'L'));
  table.ReleaseSymbol(added);
  table.ReleaseSymbol(longName);
  const TSymbol reused = table.Intern("ReusedAfterLoad");
  Check(table.GetName(reused) == "ReusedAfterLoad", "a reused slot reads back wrong");
  return 0;
}
