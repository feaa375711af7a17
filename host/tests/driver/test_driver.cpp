// The application with a control line on standard input, for end-to-end tests and
// benchmarks. It is the same shell as the shipped executable, plus:
//   - every page records when its first script ran (window.__driverDocumentStart, epoch ms);
//   - every page records the Content-Security-Policy violations it meets
//     (window.__driverCspViolations: directive and blocked address of each);
//   - "eval <label> <body>" on standard input runs <body> as an async function in that
//     window's page and prints "OK <json>" or "ERR <message>" on one line of stdout;
//     "call <label> <JSON string>" does the same with the body given as a JSON string, so
//     that it may span lines without the page having to eval it (its policy forbids eval);
//   - VEYRA_DRIVER_PROBE_SCRIPT=<file> adds that file's script to every page, at its start
//     (benchmarks use it to note when the page reaches each stage of its start).
// It prints "READY" once the start-up decision has run.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "gtk/shell.h"

namespace {

using veyra::gtk_shell::OwnedError;
using veyra::gtk_shell::OwnedString;
using veyra::gtk_shell::Ref;
using veyra::gtk_shell::Shell;

void reply(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void evaluate(Shell& shell, const std::string& label, const std::string& body) {
  WebKitWebView* view = shell.view(label);
  if (!view) return reply("ERR no window " + label);
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        // The result's value lives in WebKit's shared script context: it is read here and
        // dropped before this callback returns, so nothing of the engine outlives the call.
        GError* failure = nullptr;
        const auto value = Ref<JSCValue>::adopt(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &failure));
        if (!value) {
          const OwnedError error(failure);
          return reply("ERR " + one_line(error->message));
        }
        const OwnedString json(jsc_value_is_undefined(value.get()) ? nullptr : jsc_value_to_json(value.get(), 0));
        reply(std::string("OK ") + (json ? json.get() : "null"));
      },
      nullptr);
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (condition & (G_IO_HUP | G_IO_ERR)) return G_SOURCE_REMOVE;
  char* raw = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &raw, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL || !raw)
    return G_SOURCE_CONTINUE;
  std::string line(raw, length);
  g_free(raw);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();

  if (line.rfind("eval ", 0) == 0) {
    const auto space = line.find(' ', 5);
    if (space == std::string::npos) return reply("ERR usage: eval <label> <body>"), G_SOURCE_CONTINUE;
    evaluate(shell, line.substr(5, space - 5), line.substr(space + 1));
  } else if (line.rfind("call ", 0) == 0) {
    const auto space = line.find(' ', 5);
    const auto body =
        space == std::string::npos ? nlohmann::json() : nlohmann::json::parse(line.substr(space + 1), nullptr, false);
    if (!body.is_string()) return reply("ERR usage: call <label> <JSON string>"), G_SOURCE_CONTINUE;
    evaluate(shell, line.substr(5, space - 5), body.get<std::string>());
  } else if (!line.empty()) {
    reply("ERR unknown request");
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  veyra::gtk_shell::ShellOptions options;
  options.extra_user_script =
      "window.__driverDocumentStart = performance.timeOrigin + performance.now();"
      "window.__driverCspViolations = [];"
      "document.addEventListener('securitypolicyviolation', (event) => window.__driverCspViolations.push("
      "{ directive: event.effectiveDirective, blocked: event.blockedURI }));";
  if (const char* probe = std::getenv("VEYRA_DRIVER_PROBE_SCRIPT")) {
    std::ifstream file(probe);
    if (!file) {
      std::cerr << "cannot read VEYRA_DRIVER_PROBE_SCRIPT " << probe << "\n";
      return 2;
    }
    options.extra_user_script += "\n" + std::string(std::istreambuf_iterator<char>(file), {});
  }
  options.on_started = [](Shell& shell) {
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, &shell);
    g_io_channel_unref(input);
    reply("READY");
  };
  return veyra::gtk_shell::run(argc, argv, options);
}
