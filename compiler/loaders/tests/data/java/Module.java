// outside-check: skip (members at package level and initialization sections).
// A Java unit: package header with attributes, imports, sections.
package Module;
["uk=interface Impl"]
import Helpers;
import System;
import Helpers;
import Tools.Extra;
final int Limit = 10;
private final String Name = "a""b";
boolean Ready;
initialization {
  Ready = true;
}
finalization {
  Ready = false;
}
