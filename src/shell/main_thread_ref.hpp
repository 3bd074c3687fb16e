// A reference to a GObject that belongs to the main thread, carried through other threads: wherever
// the holder is dropped, the object's reference is released on the main thread.
#pragma once

#include <glib-object.h>

#include <utility>

#include "shell/main_thread.hpp"

namespace app_lib::shell {

template <typename T>
class MainThreadRef {
 public:
  // Takes a reference of its own on `borrowed`; call it on the main thread.
  explicit MainThreadRef(T* borrowed) : ptr_(borrowed) {
    if (ptr_) g_object_ref(ptr_);
  }
  MainThreadRef(const MainThreadRef&) = delete;
  MainThreadRef& operator=(const MainThreadRef&) = delete;
  MainThreadRef(MainThreadRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  MainThreadRef& operator=(MainThreadRef&&) = delete;
  // On the main thread the reference goes at once; elsewhere the release is queued for the main loop
  // (and never happens if that loop has ended: a leak at exit rather than WebKit touched off its thread).
  ~MainThreadRef() {
    if (!ptr_) return;
    run_on_main([object = ptr_] { g_object_unref(object); });
  }

  // Only on the main thread.
  T* get() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace app_lib::shell
