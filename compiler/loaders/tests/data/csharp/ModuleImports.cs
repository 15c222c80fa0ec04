// outside-check: skip (an "imports" statement, a dotted import and members at namespace level).
// Import statements: one module each, the unit's public flag from the
// last statement, implicit units accepted silently, a dotted name refused.
imports Helpers;
using System;
imports Helpers;
using Tools.Extra;
using Tools;
namespace moduleimports {
  bool Ready;
  initialization {
    Ready = true;
  }
  finalization {
    Ready = false;
  }
}
["uk=interface Impl", "ma = static"]
