// Faults of system calls that no real fixture produces on demand: a delayed write error reported
// by close() (a full quota, a network file system) and a folder listing cut short by an error.
// Linked into a test executable, the wrappers stand in for the C library's close() and readdir()
// for the whole process and behave exactly like them until a fault is armed.
#pragma once

#include <string>

namespace test_util {

// The next close() of a descriptor open on the file `path` closes it and then fails with `error`.
void fail_close_of(const std::string& path, int error);

// Listing the folder `path` yields `entries` entries ("." and ".." included) and then fails with
// `error`, at every later read as well.
void fail_listing_of(const std::string& path, int entries, int error);

// Disarms every fault.
void clear_system_faults();

}  // namespace test_util
