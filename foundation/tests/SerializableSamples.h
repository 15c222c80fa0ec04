// Small serialisable objects shared by the serializer tests.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Serializer.h"

namespace bravel::foundation::samples {

// Gives the serializer tests two objects with one field each, a text and a 32-bit integer, whose
// SaveTo and LoadFrom use the same name, so that what one writes the other finds again.
class TAddress : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TAddress, TSerializable)

public:
  std::string City;
  void SaveTo(TSerializer &s) override { s.WriteText("City", City); }
  void LoadFrom(TSerializer &s) override { City = s.ReadText("City"); }
};

class TLine : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TLine, TSerializable)

public:
  int32_t Qty = 0;
  void SaveTo(TSerializer &s) override { s.WriteInteger("Qty", Qty); }
  void LoadFrom(TSerializer &s) override { s.ReadInteger("Qty", Qty); }
};

} // namespace bravel::foundation::samples
