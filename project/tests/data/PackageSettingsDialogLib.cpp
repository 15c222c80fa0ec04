// A package settings dialog library for the tests: its export answers 42.
#include "project/PackageSettingsDialog.h"

extern "C" __attribute__((visibility("default"))) int ShowChartSettings(void) { return 42; }
