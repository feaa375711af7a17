/*
 * Derives from the PIN state and the window labels which windows are made and shown at start, and
 * whether closing the gate ends the application.
 */
#include "startup.h"

#include <stdexcept>

#include "app_config.h"

namespace veyra {

bool created_at_start(const AccessLock& lock, std::string_view label) {
  return label != config::kGateLabel || lock.pin_set();
}

bool shown_at_start(const AccessLock& lock, std::string_view label) {
  return label == config::kMainLabel && !lock.pin_set();
}

void run_startup_decision(const AccessLock& lock, WindowHost& windows) {
  if (!lock.pin_set()) {
    if (windows.exists(config::kMainLabel)) windows.show(config::kMainLabel);
    // The main window must already be visible here: gate_close_ends_application answers true while
    // it exists but is hidden.
    if (windows.exists(config::kGateLabel)) windows.close(config::kGateLabel);
  } else if (windows.exists(config::kGateLabel)) {
    windows.show(config::kGateLabel);
  }
}

bool gate_close_ends_application(WindowHost& windows) {
  if (!windows.exists(config::kMainLabel)) return false;
  try {
    return !windows.is_visible(config::kMainLabel);
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace veyra
