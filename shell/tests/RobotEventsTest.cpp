/*
 * Checks how change events travel from TRobotEvent::Send through the shared robot event manager to
 * the robots that handle their kind. The fixture creates the standard robots and records
 * deliveries through the manager's observer as "name:kind", and the tests compare that record with
 * what they sent. The manager is global state, so the teardown frees it after each test.
 * Broadcasting is off at the start, so a test either sends BroadcastOn first or forces its events.
 */
#include "shell/RobotEvents.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ServiceRegistry.h"
#include "project/ItemKinds.h"
#include "project/MiscProject.h"

namespace bravel::shell {
namespace {

class RobotEventsTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateRobots();
    RobotEventManager().SetObserver([this](const TRobot &robot, const TRobotEvent &event) {
      FSeen.push_back(std::string(robot.Name()) + ":" + std::to_string(event.Kind));
    });
  }
  void TearDown() override { FreeRobotEventManager(); }

  static void Send(uint16_t kind, bool forced = false) {
    TRobotEvent::Send(std::make_unique<TTableChangeEvent>(kind, nullptr, "Customers", "Clients"), forced);
  }

  std::vector<std::string> FSeen;
};

TEST_F(RobotEventsTest, EventsReachTheRobotsThatHandleThemInRegistrationOrder) {
  const auto &robots = RobotEventManager().Robots();
  ASSERT_EQ(robots.size(), 5u);
  const char *order[] = {"TEnvironmentRobot", "TBackgroundCompilerRobot", "TPanelCleanerRobot",
                         "TRelationshipUpdaterRobot", "TDependencyUpdaterRobot"};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_STREQ(robots[i]->Name(), order[i]);

  // Without this switch the unforced events below would be dropped. ItemClosed then reaches the
  // first three robots as 5230 and ColumnRenamed the last two as 5234; BroadcastOn itself leaves
  // no entry.
  Send(rk::BroadcastOn);
  Send(rk::ItemClosed);
  Send(rk::ColumnRenamed);
  Send(rk::CloseRefused); // nobody handles it
  EXPECT_EQ(FSeen, (std::vector<std::string>{"TEnvironmentRobot:5230", "TBackgroundCompilerRobot:5230",
                                             "TPanelCleanerRobot:5230", "TRelationshipUpdaterRobot:5234",
                                             "TDependencyUpdaterRobot:5234"}));
}

TEST_F(RobotEventsTest, BroadcastingOffStopsAllButForcedEvents) {
  EXPECT_FALSE(RobotEventManager().Broadcasting());
  Send(rk::ItemRenamed);
  EXPECT_TRUE(FSeen.empty());
  Send(rk::ItemRenamed, true);
  // The unforced event was dropped, not kept for later, so these three entries come from the
  // forced one alone.
  EXPECT_EQ(FSeen.size(), 3u);
  Send(rk::BroadcastOn);
  EXPECT_TRUE(RobotEventManager().Broadcasting());
  Send(rk::BroadcastOff, true); // the switches reach nobody, forced or not
  EXPECT_FALSE(RobotEventManager().Broadcasting());
  EXPECT_EQ(FSeen.size(), 3u);
}

TEST_F(RobotEventsTest, AFailingReactionEndsTheDispatch) {
  class TFailingRobot : public TRobot {
  public:
    TFailingRobot() {
      On({rk::ColumnRenamed}, [](TRobotEvent &) { throw std::runtime_error("reaction failed"); });
    }
    const char *Name() const override { return "TFailingRobot"; }
  };
  // Robots register themselves on construction and the manager owns them, so a bare new is enough.
  // Freeing the fixture's robots first leaves only the two made here, and the observer has to be
  // set again on the new manager.
  FreeRobotEventManager();
  new TFailingRobot;
  new TDependencyUpdaterRobot;
  auto *same = RobotEventManager().Robots().front().get();
  RobotEventManager().Register(same); // registered once only
  EXPECT_EQ(RobotEventManager().Robots().size(), 2u);
  RobotEventManager().SetObserver([this](const TRobot &robot, const TRobotEvent &event) {
    FSeen.push_back(std::string(robot.Name()) + ":" + std::to_string(event.Kind));
  });
  // The observer runs before the reaction, so the failing robot is still recorded.
  // TDependencyUpdaterRobot handles ColumnRenamed too, but it comes second and is not reached.
  EXPECT_THROW(Send(rk::ColumnRenamed, true), std::runtime_error);
  EXPECT_EQ(FSeen, (std::vector<std::string>{"TFailingRobot:5234"}));
}

TEST_F(RobotEventsTest, ThePanelCleanerClearsPanelsOnlyWhenTheProjectCloses) {
  struct TCountingPanels : TProjectPanels {
    int Cleared = 0;
    void ClearPanels() override { ++Cleared; }
  } panels;
  // Declared after panels, so the registration ends before the object it refers to is destroyed.
  foundation::TScopedService<TProjectPanels> registered(panels);
  const int &cleared = panels.Cleared;
  Send(rk::BroadcastOn);
  TRobotEvent::Send(std::make_unique<TProjectItemChangeEvent>(rk::ItemClosed, nullptr, nullptr));
  project::TBRLooseFileItem table(nullptr, "Customers", project::ikTable);
  TRobotEvent::Send(std::make_unique<TProjectItemChangeEvent>(rk::ItemClosed, nullptr, &table));
  EXPECT_EQ(cleared, 0);
  project::TBRLooseFileItem app(nullptr, "App", project::ikProject);
  TRobotEvent::Send(std::make_unique<TProjectItemChangeEvent>(rk::ItemClosed, nullptr, &app));
  EXPECT_EQ(cleared, 1);
}

} // namespace
} // namespace bravel::shell
