// Owners of GLib and GObject references: one unref or free when the holder goes.
#pragma once

#include <glib-object.h>

#include <utility>

namespace app_lib::shell {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  explicit GObjectPtr(T* owned) : ptr_(owned) {}
  static GObjectPtr ref(T* borrowed) {
    if (borrowed) g_object_ref(borrowed);
    return GObjectPtr(borrowed);
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.ptr_, nullptr));
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset(T* owned = nullptr) {
    if (ptr_) g_object_unref(ptr_);
    ptr_ = owned;
  }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

// g_free memory.
class GCharPtr {
 public:
  explicit GCharPtr(gchar* owned) : ptr_(owned) {}
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  ~GCharPtr() { g_free(ptr_); }
  const gchar* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  gchar* ptr_;
};

// A GBytes reference.
class GBytesPtr {
 public:
  explicit GBytesPtr(GBytes* owned) : ptr_(owned) {}
  GBytesPtr(const GBytesPtr&) = delete;
  GBytesPtr& operator=(const GBytesPtr&) = delete;
  ~GBytesPtr() {
    if (ptr_) g_bytes_unref(ptr_);
  }
  GBytes* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  GBytes* ptr_;
};

}  // namespace app_lib::shell
