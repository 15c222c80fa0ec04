// The run-time serialiser (Pascal units over the run time's engines) next to
// foundation's C++ serializer: the same graph of shapes written into an XML
// document, turned into text, read back and rebuilt.
#include "foundation/Serializer.h"
#include "foundation/XMLDocument.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <string>

namespace {

using namespace bravel::foundation;

// Each benchmark calls a function that takes a shape count, does the whole round trip and returns
// how many shapes came back; any other number than ShapeCount is reported as an error. The C++
// function is written out here, while the Pascal one is looked up in a shared library at run time.
// Building the shapes is part of the timed work.
constexpr int ShapeCount = 100000;

// SaveTo and LoadFrom must use the same field name. The derived classes call the base version
// first and then handle their own field, so Name is kept for circles and squares too.
class TBenchShape : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TBenchShape, TSerializable)

public:
  std::string Name;
  void SaveTo(TSerializer &s) override { s.WriteText("Name", Name); }
  void LoadFrom(TSerializer &s) override { Name = s.ReadText("Name"); }
};

class TBenchCircle : public TBenchShape {
  BRAVEL_SERIALIZABLE_CLASS(TBenchCircle, TBenchShape)

public:
  double Radius = 0;
  void SaveTo(TSerializer &s) override {
    TBenchShape::SaveTo(s);
    s.WriteDouble("Radius", Radius);
  }
  void LoadFrom(TSerializer &s) override {
    TBenchShape::LoadFrom(s);
    s.ReadDouble("Radius", Radius);
  }
};

class TBenchSquare : public TBenchShape {
  BRAVEL_SERIALIZABLE_CLASS(TBenchSquare, TBenchShape)

public:
  int32_t Side = 0;
  void SaveTo(TSerializer &s) override {
    TBenchShape::SaveTo(s);
    s.WriteInteger("Side", Side);
  }
  void LoadFrom(TSerializer &s) override {
    TBenchShape::LoadFrom(s);
    s.ReadInteger("Side", Side);
  }
};

int FoundationRoundTrip(int count) {
  TSerializableList shapes(&TBenchShape::StaticClass(), true), back(&TBenchShape::StaticClass(), true);
  for (int i = 0; i < count; ++i) {
    // Odd numbers become squares and even ones circles: 3 gives "square 3" with Side 3, 4 gives
    // "circle 4" with Radius 2.0.
    if (i % 2) {
      auto *square = new TBenchSquare;
      square->Name = "square " + std::to_string(i);
      square->Side = i;
      shapes.Add(square);
    } else {
      auto *circle = new TBenchCircle;
      circle->Name = "circle " + std::to_string(i);
      circle->Radius = i * 0.5;
      shapes.Add(circle);
    }
  }
  // The second document starts empty and is filled from the first one's text alone, so the shapes
  // in back have really passed through XML. The "Shape" name must match in the write and the read.
  TXMLDocument document("Shapes"), read("Shapes");
  document.WriteTypedList("Shape", shapes);
  read.LoadFromXML(document.AsXML());
  read.ReadTypedList("Shape", back);
  // Only the number of shapes is checked by the callers, not their field values.
  return back.Count();
}

using TRoundTrip = int (*)(int);

// The library is loaded once and a failure is remembered as null too. RTLD_NOW resolves its
// symbols at loading, so an unresolved one shows up here and not in the timed loop.
TRoundTrip PascalRoundTrip() {
  static TRoundTrip function = [] {
    void *library = dlopen(BRAVEL_RTBENCH_LIBRARY, RTLD_NOW);
    return library ? reinterpret_cast<TRoundTrip>(dlsym(library, "rt_serialize_round_trip")) : nullptr;
  }();
  return function;
}

void BM_RoundTrip_PascalUnits(benchmark::State &state) {
  const TRoundTrip roundTrip = PascalRoundTrip();
  if (!roundTrip) {
    state.SkipWithError("cannot load " BRAVEL_RTBENCH_LIBRARY);
    return;
  }
  for (auto _ : state)
    if (roundTrip(ShapeCount) != ShapeCount)
      state.SkipWithError("round trip lost shapes");
  state.SetItemsProcessed(state.iterations() * ShapeCount);
}

void BM_RoundTrip_Foundation(benchmark::State &state) {
  // Done ahead of the loop and so not timed. The benchmark library may call this function several
  // times while it settles the iteration count, which repeats the registration with the same names
  // and classes.
  RegisterSerializable("TBenchShape", TBenchShape::StaticClass());
  RegisterSerializable("TBenchCircle", TBenchCircle::StaticClass());
  RegisterSerializable("TBenchSquare", TBenchSquare::StaticClass());
  for (auto _ : state)
    if (FoundationRoundTrip(ShapeCount) != ShapeCount)
      state.SkipWithError("round trip lost shapes");
  state.SetItemsProcessed(state.iterations() * ShapeCount);
}

BENCHMARK(BM_RoundTrip_PascalUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip_Foundation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
