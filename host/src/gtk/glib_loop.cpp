#include "glib_loop.h"

#include <glib-unix.h>
#include <glib.h>

#include <utility>

namespace veyra::gtk_shell {
namespace {

// One source attached to the default context. Destroying the handle destroys the source, which
// is harmless once it has ended by itself; GLib keeps a callback that is running alive until it
// returns, so a callback may drop its own handle.
class GlibWatch final : public LoopWatch {
 public:
  explicit GlibWatch(GSource* source) : source_(source) { g_source_attach(source_, nullptr); }
  ~GlibWatch() override {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  GlibWatch(const GlibWatch&) = delete;
  GlibWatch& operator=(const GlibWatch&) = delete;

 private:
  GSource* source_;
};

template <typename Function>
void delete_function(gpointer data) {
  delete static_cast<Function*>(data);
}

}  // namespace

std::unique_ptr<LoopWatch> GlibMainLoop::watch_readable(int fd, std::function<void()> ready) {
  using Function = std::function<void()>;
  GSource* source = g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
  g_source_set_callback(source, G_SOURCE_FUNC(+[](int, GIOCondition, gpointer data) -> gboolean {
                          (*static_cast<Function*>(data))();
                          return G_SOURCE_CONTINUE;
                        }),
                        new Function(std::move(ready)), delete_function<Function>);
  return std::make_unique<GlibWatch>(source);
}

std::unique_ptr<LoopWatch> GlibMainLoop::watch_child(pid_t pid, std::function<void(int)> ended) {
  using Function = std::function<void(int)>;
  GSource* source = g_child_watch_source_new(pid);
  g_source_set_callback(
      source, G_SOURCE_FUNC(+[](GPid, gint status, gpointer data) { (*static_cast<Function*>(data))(status); }),
      new Function(std::move(ended)), delete_function<Function>);
  return std::make_unique<GlibWatch>(source);
}

std::unique_ptr<LoopWatch> GlibMainLoop::after(std::chrono::milliseconds delay, std::function<void()> due) {
  using Function = std::function<void()>;
  GSource* source = g_timeout_source_new(static_cast<guint>(delay.count()));
  g_source_set_callback(
      source,
      +[](gpointer data) -> gboolean {
        (*static_cast<Function*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Function(std::move(due)), delete_function<Function>);
  return std::make_unique<GlibWatch>(source);
}

}  // namespace veyra::gtk_shell
