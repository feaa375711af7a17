// Which windows start-up makes, the start-up decision and the gate's close rule.
#pragma once

#include <string_view>

#include "access_lock.h"
#include "window_host.h"

namespace veyra {

// Whether the window `label` is made at start. The gate only with a PIN set: it is shown
// at start or never in this run (a PIN set later locks the next start), so without a PIN
// its window, view and page would be made only to be closed again.
bool created_at_start(const AccessLock& lock, std::string_view label);

// Whether the start-up decision will show the window `label` (the main window without a PIN),
// so its page may be drawn off the screen before the window appears.
bool shown_at_start(const AccessLock& lock, std::string_view label);

// Without a PIN: show the main window, then close the gate. With one: show the gate.
// A window that does not exist is skipped. Throws std::runtime_error when a window
// cannot be shown or closed.
void run_startup_decision(const AccessLock& lock, WindowHost& windows);

// Called when the gate is asked to close. True when the application must end
// (exit code 0): the main window exists and is hidden, or its visibility is unknown.
bool gate_close_ends_application(WindowHost& windows);

}  // namespace veyra
