// The workspace state shared by every workspace, document, viewer and search command.
#pragma once

#include <atomic>
#include <cstdint>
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

// The turns of the folder searches, which run one at a time in the order they arrive: a search
// that arrives while an older one runs or waits makes the older one stop, and so does closing.
class SearchTurns {
 public:
  // A search has arrived (before it waits for its turn).
  void arrive() { arrived_.fetch_add(1); }
  // A search starts: its turn, the number of searches that arrived up to it. A search run without
  // arriving first takes the next number.
  std::uint64_t start() {
    const std::uint64_t turn = started_.fetch_add(1) + 1;
    std::uint64_t arrived = arrived_.load();
    while (arrived < turn && !arrived_.compare_exchange_weak(arrived, turn)) {
    }
    return turn;
  }
  // Whether the search of `turn` should stop: a newer one has arrived, or the program is closing.
  bool stopped(std::uint64_t turn) const {
    return closing_.load(std::memory_order_relaxed) || arrived_.load(std::memory_order_relaxed) > turn;
  }
  // Every search stops at once, from now on until reopen().
  void close() { closing_ = true; }
  void reopen() { closing_ = false; }

 private:
  std::atomic<std::uint64_t> arrived_{0};
  std::atomic<std::uint64_t> started_{0};
  std::atomic<bool> closing_{false};
};

// Three independently locked fields, a lock held only to read or replace its value, never two at
// once, `root_dir` taken first where a command needs both; and the searches' turns.
struct RuvoState {
  Locked<std::optional<std::string>> root_dir;     // canonical folder
  Locked<std::optional<std::string>> opened_file;  // canonical file admitted besides or instead of the root
  Locked<std::vector<std::string>> pending_open_paths;
  SearchTurns searches;
};

}  // namespace app_lib::ruvo
