// One piece of work run on a thread of its own, whose result comes back on the host's loop:
// the loop never waits on a slow disk.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "main_loop.h"

namespace veyra {

class BackgroundTask {
 public:
  using Work = std::function<nlohmann::json()>;
  using Done = std::function<void(nlohmann::json)>;

  // `work` runs on a new thread and must touch nothing the loop's thread uses; `done` runs
  // once on `loop` with its result (or with {"error": "folder-unusable"} when it threw), never
  // from inside this constructor. `done` may destroy this task.
  BackgroundTask(MainLoop& loop, Work work, Done done);
  // Waits for the work to end; `done` then does not run.
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

 private:
  void finished();

  int wake_fd_;
  Done done_;
  std::mutex result_mutex_;
  nlohmann::json result_;
  std::thread thread_;
  std::unique_ptr<LoopWatch> watch_;
};

}  // namespace veyra
