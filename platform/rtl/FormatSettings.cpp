// The invariant format settings that stored numbers and dates are written in.
#include "platform/rtl/FormatSettings.h"

namespace bravel::rtl {

const TFormatSettings &TFormatSettings::Invariant() {
  // The member defaults are the invariant form.
  static const TFormatSettings invariant;
  return invariant;
}

} // namespace bravel::rtl
