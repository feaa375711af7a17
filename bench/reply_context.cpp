// What a late reply of the command bridge costs: a script context made for the one reply,
// its answer's value built in it, and the context dropped right after (host/src/gtk/bridge.cpp
// does this for every reply that comes after a file dialog). Compared with building the
// value in one context kept for the whole run, and repeated so that a leak would show in the
// process's resident memory.
//
//   cmake --build build --target veyra-bench-reply-context && build/veyra-bench-reply-context [runs]
//
// Prints median, min and max of the time per reply for a small answer ("true") and for a
// large one (a 1 MB statement as the bridge sends it), and the resident memory before and
// after. Run by hand, never as a test.
#include <jsc/jsc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Figures {
  double median, min, max;
};

Figures summarize(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

// One reply's value: the JSON text as a string value in `context`, dropped at once (the
// bridge hands it to WebKit, which copies it for the page).
void build_value(JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  g_object_unref(value);
}

Figures own_context_each_time(const std::string& text, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    JSCContext* context = jsc_context_new();
    build_value(context, text);
    g_object_unref(context);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return summarize(ms);
}

Figures one_kept_context(const std::string& text, int runs) {
  JSCContext* context = jsc_context_new();
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    build_value(context, text);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  g_object_unref(context);
  return summarize(ms);
}

void print(const char* what, const Figures& f) {
  std::printf("%-44s median %7.3f ms  (min %7.3f, max %7.3f)\n", what, f.median, f.min, f.max);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 200;
  const std::string small = "true";
  std::string large = "{\"format\":\"csv\",\"fileName\":\"extrato.csv\",\"encoding\":\"utf-8\",\"text\":\"";
  while (large.size() < 1'000'000) large += "05/03/2025;Padaria S\\u00e3o Jo\\u00e3o;-12,50\\n";
  large += "\"}";

  own_context_each_time(small, 5);  // the library's own first-use set-up is not counted
  const long before = resident_kib();
  print("own context per reply, small answer", own_context_each_time(small, runs));
  print("own context per reply, 1 MB answer", own_context_each_time(large, runs));
  const long after = resident_kib();
  print("one kept context, small answer", one_kept_context(small, runs));
  print("one kept context, 1 MB answer", one_kept_context(large, runs));
  std::printf("resident memory around the %d + %d replies with their own context: %ld KiB -> %ld KiB\n", runs, runs,
              before, after);
  return 0;
}
