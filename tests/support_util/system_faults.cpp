/*
 * Interposes close, readdir and readdir64 and injects errors for chosen paths. Arming fills one of
 * two slots, and the wrappers compare the path behind their descriptor with that slot before they
 * answer. The slots are shared by all threads and guarded by one mutex.
 */
#include "support_util/system_faults.hpp"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>

namespace test_util {
namespace {

struct Fault {
  std::string path;
  int error = 0;
  int entries_left = 0;
};

std::mutex faults_lock;
std::optional<Fault> close_fault;
std::optional<Fault> listing_fault;

// Answers the path the kernel holds for the descriptor, or an empty string on failure. Armed paths
// are compared with it as text, so they must be absolute and free of symbolic links. readlink adds
// no terminating NUL, hence the explicit length.
std::string path_of_descriptor(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

template <typename Function>
Function* next_definition(const char* name) {
  // RTLD_NEXT skips the wrapper itself; an ordinary lookup could find it again and recurse without
  // end.
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// The error to answer for this read of the folder, or 0 for a real read.
int listing_error(DIR* dir) {
  std::lock_guard<std::mutex> hold(faults_lock);
  if (!listing_fault || path_of_descriptor(dirfd(dir)) != listing_fault->path) return 0;
  // With 2 entries armed, two reads pass and count down to 0; the third and later ones get the
  // error.
  if (listing_fault->entries_left > 0) {
    --listing_fault->entries_left;
    return 0;
  }
  return listing_fault->error;
}

}  // namespace

void fail_close_of(const std::string& path, int error) {
  std::lock_guard<std::mutex> hold(faults_lock);
  close_fault = Fault{path, error, 0};
}

void fail_listing_of(const std::string& path, int entries, int error) {
  std::lock_guard<std::mutex> hold(faults_lock);
  // Replaces any listing fault armed before, along with its remaining count.
  listing_fault = Fault{path, error, entries};
}

void clear_system_faults() {
  std::lock_guard<std::mutex> hold(faults_lock);
  close_fault.reset();
  listing_fault.reset();
}

}  // namespace test_util

extern "C" int close(int fd) {
  static auto* const real = test_util::next_definition<int(int)>("close");
  int error = 0;
  {
    std::lock_guard<std::mutex> hold(test_util::faults_lock);
    // The path has to be looked up before the real close, which removes the descriptor's link
    // under /proc.
    if (test_util::close_fault && test_util::path_of_descriptor(fd) == test_util::close_fault->path) {
      error = test_util::close_fault->error;
      // Disarmed on first match, so a later close of the same path succeeds.
      test_util::close_fault.reset();
    }
  }
  // Runs even when an error is due, so the descriptor is not leaked. errno is set afterwards
  // because this call may change it.
  const int result = real(fd);
  if (error == 0) return result;
  errno = error;
  return -1;
}

namespace test_util {
namespace {

// A read of the folder: the armed error, or the C library's own read.
template <typename Entry>
Entry* read_entry(DIR* dir, Entry* (*real)(DIR*)) {
  if (const int error = listing_error(dir)) {
    // readdir also returns null at the end of a folder; only errno tells the two apart.
    errno = error;
    return nullptr;
  }
  return real(dir);
}

}  // namespace
}  // namespace test_util

extern "C" dirent* readdir(DIR* dir) {
  static auto* const real = test_util::next_definition<dirent*(DIR*)>("readdir");
  return test_util::read_entry(dir, real);
}

// Programs built with 64-bit file offsets may call this name instead of readdir, so both need a
// wrapper.
extern "C" dirent64* readdir64(DIR* dir) {
  static auto* const real = test_util::next_definition<dirent64*(DIR*)>("readdir64");
  return test_util::read_entry(dir, real);
}
