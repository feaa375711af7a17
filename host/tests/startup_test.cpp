// Which window the user sees first, and when closing the gate ends the application.
#include "startup.h"

#include <gtest/gtest.h>

#include "password_hasher.h"
#include "test_support.h"

namespace veyra {
namespace {

using testing::FakeWindowHost;
using Calls = std::vector<std::string>;

// The record is passed in directly, so no settings file is needed. Both paths lie in a folder that
// does not exist, which keeps these tests off any real settings or attempt record.
AccessLock lock_with(SecurityConfig record) {
  return AccessLock("/nonexistent/security-settings.json", std::move(record),
                    PinThrottle("/nonexistent/pin-attempts.json"));
}

TEST(WindowsMadeAtStart, TheGateOnlyWithAPinTheMainWindowAlwaysShownWithoutOne) {
  struct Case {
    const char* name;
    SecurityConfig record;
    bool gate;
  };
  // What counts is whether pin_hash is present, not whether it could ever verify. Text that is no
  // usable hash therefore still brings up the gate, and a recovery key without a PIN does not.
  const Case cases[] = {
      {"no settings", {}, false},
      {"a recovery key alone", {std::nullopt, hash_secret("KEY")}, false},
      {"a PIN", {hash_secret("1234"), std::nullopt}, true},
      {"a PIN hash that can never verify", {std::string("not a hash"), std::nullopt}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AccessLock lock = lock_with(c.record);
    EXPECT_EQ(created_at_start(lock, "pin"), c.gate);
    EXPECT_TRUE(created_at_start(lock, "main"));
    // The main window is shown at start exactly when there is no gate; the gate never is here
    // (it is created visible).
    EXPECT_EQ(shown_at_start(lock, "main"), !c.gate);
    EXPECT_FALSE(shown_at_start(lock, "pin"));
  }
}

TEST(StartupDecision, WithoutAPinShowsMainThenClosesTheGate) {
  // A recovery key alone is no PIN.
  for (const SecurityConfig& record : {SecurityConfig{}, SecurityConfig{std::nullopt, hash_secret("KEY")}}) {
    FakeWindowHost windows;
    AccessLock lock = lock_with(record);
    run_startup_decision(lock, windows);
    EXPECT_EQ(windows.calls, (Calls{"show main", "close pin"}));
    // The fake notes at each close whether main was visible. The order matters: closing the gate
    // while main exists but is hidden is the case in which the application ends.
    EXPECT_EQ(windows.main_visible_at_close, std::vector<bool>{true});
    EXPECT_TRUE(lock.unlocked());
  }
}

TEST(StartupDecision, WithAPinShowsOnlyTheGate) {
  // Any text in pin_hash counts as a PIN, even one that can never verify.
  for (const std::string& pin_hash : {hash_secret("1234"), std::string("not a hash")}) {
    FakeWindowHost windows;
    AccessLock lock = lock_with({pin_hash, std::nullopt});
    run_startup_decision(lock, windows);
    EXPECT_EQ(windows.calls, Calls{"show pin"});
    // Showing the gate must leave the lock shut, also for a hash that no PIN can match.
    EXPECT_FALSE(lock.unlocked());
  }
}

TEST(StartupDecision, MissingWindowsAreSkipped) {
  struct Case {
    bool pin;
    std::set<std::string> windows;
    Calls expected;
  };
  // With a PIN and no gate window, nothing is called at all: a missing gate must not lead to main
  // being shown instead.
  const Case cases[] = {
      {false, {"pin"}, {"close pin"}},
      {false, {"main"}, {"show main"}},
      {false, {}, {}},
      {true, {"main"}, {}},
      {true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pin " << c.pin << ", windows " << ::testing::PrintToString(c.windows));
    FakeWindowHost windows;
    windows.windows = c.windows;
    AccessLock lock = lock_with(c.pin ? SecurityConfig{hash_secret("1234"), std::nullopt} : SecurityConfig{});
    EXPECT_NO_THROW(run_startup_decision(lock, windows));
    EXPECT_EQ(windows.calls, c.expected);
  }
}

TEST(StartupDecision, AWindowThatCannotBeShownOrClosedFailsStartUp) {
  {
    FakeWindowHost windows;
    windows.failing_show = {"main"};
    // The exception has to leave run_startup_decision. Were it swallowed there, start-up would go
    // on with no window shown.
    EXPECT_THROW(run_startup_decision(lock_with({}), windows), std::runtime_error);
    EXPECT_TRUE(windows.calls.empty());  // the gate is not closed after a failed show
  }
  {
    FakeWindowHost windows;
    // Here main can be shown and only the close fails, which must count as a failed start just the
    // same.
    windows.failing_close = {"pin"};
    EXPECT_THROW(run_startup_decision(lock_with({}), windows), std::runtime_error);
  }
  {
    FakeWindowHost windows;
    windows.failing_show = {"pin"};
    EXPECT_THROW(run_startup_decision(lock_with({hash_secret("1234"), std::nullopt}), windows), std::runtime_error);
  }
}

TEST(GateCloseRule, EndsTheApplicationOnlyWhenMainExistsAndIsHiddenOrUnknown) {
  struct Case {
    const char* name;
    bool main_exists;
    bool main_visible;
    bool visibility_throws;
    bool ends;
  };
  // With main hidden, closing the gate would leave the application running with nothing on screen,
  // so it ends. Visibility that cannot be read is treated as hidden. Without a main window the
  // rule does not apply.
  const Case cases[] = {
      {"main hidden", true, false, false, true},
      {"main visible", true, true, false, false},
      {"main visibility unknown", true, false, true, true},
      {"no main window", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindowHost windows;
    // The fake starts with both windows present, so this takes main away.
    if (!c.main_exists) windows.windows = {"pin"};
    if (c.main_visible) windows.visible = {"main"};
    if (c.visibility_throws) windows.failing_visibility = {"main"};
    // When the visibility query throws, the rule has to deal with it and still return an answer;
    // an exception getting out would fail the test.
    EXPECT_EQ(gate_close_ends_application(windows), c.ends);
    EXPECT_TRUE(windows.calls.empty());  // the rule only decides; the shell ends the application
  }
}

TEST(GateCloseRule, AfterStartUpWithoutAPinClosingTheGateDoesNotEndTheApplication) {
  FakeWindowHost windows;
  run_startup_decision(lock_with({}), windows);
  // The start-up decision has already shown main in the same fake, and the rule reads that state
  // back.
  EXPECT_FALSE(gate_close_ends_application(windows));
}

TEST(GateCloseRule, WhileLockedClosingTheGateEndsTheApplication) {
  FakeWindowHost windows;
  run_startup_decision(lock_with({hash_secret("1234"), std::nullopt}), windows);
  // With a PIN the decision shows the gate and leaves main hidden, so this is the "main hidden"
  // case above, reached through a real start.
  EXPECT_TRUE(gate_close_ends_application(windows));
}

}  // namespace
}  // namespace veyra
