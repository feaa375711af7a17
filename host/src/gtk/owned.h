// Owning handles for what this layer gets from GLib, GTK and WebKit. Each gives back what
// it holds when it goes out of scope, so no exit path can leak a reference or give one
// back twice.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <utility>

namespace veyra::gtk_shell {

// Deleter that hands the pointer to a C release function.
template <auto Release>
struct Releaser {
  template <typename T>
  void operator()(T* pointer) const {
    Release(pointer);
  }
};

// Sole owner of one C object, string or list.
template <typename T, auto Release>
using Unique = std::unique_ptr<T, Releaser<Release>>;

using OwnedString = Unique<char, g_free>;
using OwnedError = Unique<GError, g_error_free>;
using OwnedBytes = Unique<GBytes, g_bytes_unref>;

inline void destroy_widget(gpointer widget) { gtk_widget_destroy(GTK_WIDGET(widget)); }
// A top-level window this code made: GTK keeps it alive until it is destroyed.
template <typename T = GtkWidget>
using OwnedWidget = Unique<T, destroy_widget>;

inline void free_object_list(GList* list) { g_list_free_full(list, g_object_unref); }
// A list holding one reference to each of its objects.
using OwnedObjectList = Unique<GList, free_object_list>;

// One reference to a reference-counted object. Copies take references of their own, so a
// handle may travel inside a std::function.
template <typename T, auto AddRef, auto Release>
class Counted {
 public:
  Counted() = default;
  // Takes over a reference the caller already owns (a "new" or "transfer full" result).
  static Counted adopt(T* object) {
    Counted handle;
    handle.object_ = object;
    return handle;
  }
  // Takes a reference of its own to an object borrowed from elsewhere.
  static Counted share(T* object) {
    if (object) AddRef(object);
    return adopt(object);
  }

  Counted(const Counted& other) : object_(other.object_) {
    if (object_) AddRef(object_);
  }
  Counted(Counted&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Counted& operator=(Counted other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Counted() {
    if (object_) Release(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

template <typename T>
using Ref = Counted<T, g_object_ref, g_object_unref>;

// A main-loop source this code added: removed when the handle goes, unless it has ended
// by itself first.
class OwnedSource {
 public:
  OwnedSource() = default;
  OwnedSource(const OwnedSource&) = delete;
  OwnedSource& operator=(const OwnedSource&) = delete;
  ~OwnedSource() { remove(); }

  void set(guint id) {
    remove();
    id_ = id;
  }
  void remove() {
    if (id_) g_source_remove(std::exchange(id_, 0));
  }
  // For the source's own function when it returns G_SOURCE_REMOVE.
  void forget() { id_ = 0; }
  explicit operator bool() const { return id_ != 0; }

 private:
  guint id_ = 0;
};

}  // namespace veyra::gtk_shell
