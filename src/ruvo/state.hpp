// The workspace state shared by every workspace, document, viewer and search command.
#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace app_lib::ruvo {

// The error of a lock that an earlier holder left by a fault; it stays for the life of the process.
inline Error lock_poisoned() { return Error{"lockPoisoned"}; }

// A value under its own mutex. A holder that leaves by an escaping exception poisons the lock:
// every later lock() answers "lockPoisoned".
template <typename T>
class Locked {
 public:
  class Guard {
   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    friend class Locked;
    explicit Guard(Locked& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Locked* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Result<Guard> lock() {
    Guard guard(*this);
    if (poisoned_) return lock_poisoned();
    return Result<Guard>(std::move(guard));
  }
  // A copy of the value taken under the lock.
  Result<T> copy() {
    auto guard = lock();
    if (!guard.ok()) return std::move(guard).take_error();
    return T(*guard.value());
  }
  // Replaces the value under the lock.
  Status replace(T value) {
    auto guard = lock();
    if (!guard.ok()) return std::move(guard).take_error();
    *guard.value() = std::move(value);
    return ok_status();
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // read and written with mutex_ held
  T value_{};
};

// Three independently locked fields; a lock is held only to read or replace its value, never two
// at once, `root_dir` taken first where a command needs both.
struct RuvoState {
  Locked<std::optional<std::string>> root_dir;     // canonical folder
  Locked<std::optional<std::string>> opened_file;  // canonical file admitted besides or instead of the root
  Locked<std::vector<std::string>> pending_open_paths;
};

}  // namespace app_lib::ruvo
