// Monitor options: the configuration sections, "Monitor.txt" with the
// application's settings event, and the filter's check list.
#include "debug/MonitorOptions.h"
#include "debug/MonitorRouting.h"

#include "foundation/XMLIniFile.h"
#include "foundation/tests/ScratchFolder.h"
#include "runtime/server/RuntimeApi.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace bravel::debug;
using bravel::foundation::testing::ReadTextFile;
using bravel::foundation::testing::TScratchFolder;

TEST(TMonitorOptions, KeepsItsSectionsAndDefaults) {
  auto settings = bravel::foundation::OpenXMLIniFile("", "Configuration", false);
  TMonitorOptions defaults;
  // Loading from settings without the sections gives the defaults: SQL off, the other three
  // monitors on.
  defaults.Load(*settings);
  EXPECT_FALSE(defaults.SQLEnabled);
  EXPECT_TRUE(defaults.HTTPEnabled);
  EXPECT_TRUE(defaults.SOAPEnabled);
  EXPECT_TRUE(defaults.JSONEnabled);

  TMonitorOptions options;
  options.SQLEnabled = true;
  options.SQLDesignerEnabled = true;
  options.HTTPHeadersOnly = true;
  options.JSONEnabled = false;
  options.SQLFilter = {"SELECT=true", "INSERT=false"};
  // Save must clear the filter section first: only two lines are written now, and an old Line5
  // left behind could be read back as a filter.
  settings->WriteString("MonitorSQLFilter", "Line5", "stale");
  options.Save(*settings);
  EXPECT_FALSE(settings->ValueExists("MonitorSQLFilter", "Line5"));
  EXPECT_EQ(settings->ReadString("MonitorOptions", "SQLDesignerEnabled", ""), "1");

  TMonitorOptions loaded;
  // Load replaces the filter lines already held and doesn't add to them.
  loaded.SQLFilter = {"old=true"};
  loaded.Load(*settings);
  EXPECT_EQ(loaded.SQLFilter, options.SQLFilter);
  EXPECT_TRUE(loaded.SQLEnabled);
  EXPECT_TRUE(loaded.SQLDesignerEnabled);
  EXPECT_TRUE(loaded.HTTPHeadersOnly);
  EXPECT_FALSE(loaded.JSONEnabled);
  EXPECT_TRUE(loaded.HTTPEnabled);
}

TEST(TMonitorOptions, ApplyWritesMonitorTxtAndSignalsTheApplication) {
  TScratchFolder project;
  TMonitorOptions options;
  options.SQLEnabled = true;
  options.SQLFilter = {"SELECT=true"};
  // Using the test's own process id makes Apply signal the very event created here.
  const uint32_t pid = uint32_t(getpid());
  const std::string name = GetMonitorSettingsEventName(pid);
  int handle = -1;
  ASSERT_EQ(brv_event_create(name.data(), name.size(), &handle), BRV_OK);
  ASSERT_TRUE(options.Apply(project.Path(), pid));
  // Five switches, one per line and starting with SQLEnabled, then the filter lines and an empty
  // line, with CR LF endings throughout.
  EXPECT_EQ(ReadTextFile(project / "Monitor.txt"), "True\r\nTrue\r\nFalse\r\nTrue\r\nTrue\r\nSELECT=true\r\n\r\n");
  EXPECT_EQ(brv_event_wait_any(&handle, 1, 0), 0);
  // The name is removed as well as the handle closed, so that the next Apply finds no event.
  brv_event_close(handle);
  brv_event_remove(name.data(), name.size());
  // Without the event the file is still written; without the folder not.
  options.SQLEnabled = false;
  EXPECT_TRUE(options.Apply(project.Path(), pid));
  EXPECT_EQ(ReadTextFile(project / "Monitor.txt").substr(0, 7), "False\r\n");
  EXPECT_FALSE(options.Apply(project / "missing", pid));
}

TEST(TMonitorOptions, FilterLinesBecomeTheCheckListAndBack) {
  TMonitorOptions options;
  // The line without "=" is dropped, so five lines give four items. Spaces and case around "true"
  // don't matter, and any other value, such as "yes", counts as unchecked. The first "=" splits:
  // "A=b=true" has the name A and the value "b=true", which isn't true.
  options.SQLFilter = {" SELECT = TRUE ", "INSERT=false", "no separator", "UPDATE=yes", "A=b=true"};
  const std::vector<TMonitorFilterItem> items = options.FilterItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Name, "SELECT");
  EXPECT_TRUE(items[0].Checked);
  EXPECT_FALSE(items[1].Checked);
  EXPECT_FALSE(items[2].Checked);
  EXPECT_EQ(items[3].Name, "A");
  // Writing back normalizes the lines: "UPDATE=yes" returns as "UPDATE=false", and the dropped
  // line stays lost.
  options.FilterFromItems(items);
  EXPECT_EQ(options.SQLFilter,
            (std::vector<std::string>{"SELECT=true", "INSERT=false", "UPDATE=false", "A=false"}));

  TMonitorOptions empty;
  empty.SQLDesignerEnabled = true;
  bool designer = false;
  std::string text;
  empty.InitSQLMonitorFilter("SELECT=true\r\nDELETE=false\r\n", designer, text);
  EXPECT_TRUE(designer);
  EXPECT_EQ(text, "SELECT=true\r\nDELETE=false\r\n");
  // The offered text fills the filter only while it is empty. The first call put two lines there,
  // so "OTHER=true" is ignored.
  empty.InitSQLMonitorFilter("OTHER=true", designer, text);
  EXPECT_EQ(empty.SQLFilter.size(), 2u);
}
