// A package settings dialog library for the tests: its export, of the type
// PackageSettingsDialog.h declares, answers 42.
extern "C" __attribute__((visibility("default"))) int ShowChartSettings(void) { return 42; }
