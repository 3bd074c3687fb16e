/*
 * Exercises replacing an installed executable, from the folder check to the refusal of files built
 * for another machine. Every test works in its own scratch folder, where a file named "ruvo" plays
 * the installed program. Fake ELF headers derived from build_target() stand for the update.
 * Besides the returned status, the tests look at the folder's contents, so a leftover temporary
 * file counts as a failure.
 */
#include "updater/install.hpp"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <set>

#include "fixtures.hpp"
#include "updater/machine.hpp"

namespace app_lib::updater {
namespace {

using testing::Scratch;

// Lists direct children only. Comparing the set with {"ruvo"} reveals both a missing executable
// and any extra file.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The first bytes of an ELF executable for `target` (its header, then a little code that is never run).
std::string elf_executable(const ElfTarget& target, unsigned type = ET_DYN) {
  // The 64-bit header serves for both word sizes: the identification bytes, e_type at offset 16
  // and e_machine at offset 18 have the same place in the 32-bit layout.
  std::string bytes(sizeof(Elf64_Ehdr), '\0');
  bytes.replace(0, SELFMAG, ELFMAG);
  bytes[EI_CLASS] = static_cast<char>(target.elf_class);
  bytes[EI_DATA] = static_cast<char>(target.data);
  bytes[EI_VERSION] = EV_CURRENT;
  // Writes a 16-bit field in the target's byte order, whatever the host's is. EM_X86_64 is 62, or
  // 0x3E: little-endian gives 3E 00, big-endian 00 3E.
  const auto put_half = [&](std::size_t offset, unsigned value) {
    const bool little = target.data == ELFDATA2LSB;
    bytes[offset + (little ? 0 : 1)] = static_cast<char>(value & 0xffU);
    bytes[offset + (little ? 1 : 0)] = static_cast<char>(value >> 8U);
  };
  put_half(offsetof(Elf64_Ehdr, e_type), type);
  put_half(offsetof(Elf64_Ehdr, e_machine), target.machine);
  return bytes + "new executable";
}

TEST(Install, ReplacesTheExecutableWithAnExecutableFile) {
  Scratch scratch;
  scratch.write("ruvo", "old");
  ::chmod(scratch.file("ruvo").c_str(), 0700);
  ASSERT_TRUE(check_install_folder(scratch.file("ruvo")).ok());
  const std::string bytes = elf_executable(build_target());
  const auto status = install_executable(scratch.file("ruvo"), bytes);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(scratch.read("ruvo"), bytes);
  struct stat info {};
  ASSERT_EQ(::stat(scratch.file("ruvo").c_str(), &info), 0);
  // The old file was set to 0700, so 0755 shows that the mode is not taken over from it.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"ruvo"});
}

TEST(Install, FailedRenameLeavesTheFolderAsItWas) {
  Scratch scratch;
  std::filesystem::create_directories(scratch.file("ruvo/inside"));  // a folder cannot be renamed over
  const auto status = install_executable(scratch.file("ruvo"), elf_executable(build_target()));
  ASSERT_FALSE(status.ok());
  // rfind with position 0 tests for a prefix only, which leaves the system's reason after it open.
  EXPECT_EQ(status.error().rfind("the update could not be installed: ", 0), 0u) << status.error();
  EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"ruvo"});
  EXPECT_TRUE(std::filesystem::is_directory(scratch.file("ruvo/inside")));
}

// What this machine cannot start is refused before anything is written: the installed executable and
// its folder stay as they were.
TEST(Install, RefusesAnExecutableThisMachineCannotStart) {
  const ElfTarget here = build_target();
  const auto byte = [](int value) { return static_cast<unsigned char>(value); };
  // Each of the three foreign targets differs from this machine in a single field, so a refusal
  // can be traced to that field.
  const ElfTarget other_machine{here.machine == EM_AARCH64 ? unsigned{EM_X86_64} : unsigned{EM_AARCH64}, here.elf_class,
                                here.data};
  const ElfTarget other_class{here.machine, byte(here.elf_class == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64), here.data};
  const ElfTarget other_order{here.machine, here.elf_class, byte(here.data == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB)};
  const std::string prefix = "the update cannot be started on this machine: ";
  // The script row shows that a file need not be ELF to be accepted. The truncated row keeps 18
  // bytes, which hold the identification and e_type but end just before e_machine.
  const struct {
    const char* name;
    std::string bytes;
    std::string error;  // empty: installed
  } cases[] = {
      {"this machine's executable", elf_executable(here), ""},
      {"a script", "#!/bin/sh\nexit 0\n", ""},
      {"another processor", elf_executable(other_machine), prefix + "it is built for another kind of processor"},
      {"another word size", elf_executable(other_class),
       prefix + "it is built for a machine with another word size or byte order"},
      {"another byte order", elf_executable(other_order),
       prefix + "it is built for a machine with another word size or byte order"},
      {"a relocatable object", elf_executable(here, ET_REL), prefix + "it is not an executable file"},
      {"no ELF file", "MZ not an executable", prefix + "it is not an executable file"},
      {"a truncated header", elf_executable(here).substr(0, 18), prefix + "it is not an executable file"},
  };
  for (const auto& c : cases) {
    // A new folder per row, so one row's installed file cannot hide another's failure.
    Scratch scratch;
    scratch.write("ruvo", "old");
    const auto status = install_executable(scratch.file("ruvo"), c.bytes);
    EXPECT_EQ(status.ok() ? std::string() : status.error(), c.error) << c.name;
    // An accepted update must be there byte for byte; a refused one must leave "old" in place.
    EXPECT_EQ(scratch.read("ruvo"), c.error.empty() ? c.bytes : "old") << c.name;
    EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"ruvo"}) << c.name;
  }
}

TEST(Machine, ThePlatformKeyNamesTheBuildsMachine) {
#if defined(__x86_64__)
  EXPECT_EQ(platform_key(), "linux-x86_64");
#elif defined(__aarch64__)
  EXPECT_EQ(platform_key(), "linux-aarch64");
#endif
  // Also covers builds for processors that neither branch above names.
  EXPECT_TRUE(platform_key().starts_with("linux-"));
}

// Run as an unprivileged user when the tests run as root, where permissions do not bind.
TEST(Install, UnwritableFolderIsReportedBeforeAnything) {
  Scratch scratch;
  scratch.write("ruvo", "old");
  const bool root = ::geteuid() == 0;
  // Without root, the folder is made read-only for its owner. As root the mode stays 0700 from
  // mkdtemp, which already shuts out the unprivileged child.
  if (!root) ::chmod(scratch.path().c_str(), 0555);
  // Dropping the ids cannot be undone, so it happens in a child and the test process keeps its
  // rights.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child leaves through _exit on each path. A normal return would run the Scratch destructor
  // here and also continue the test run in a second process.
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Exit value 3 marks a failed drop, 1 an unexpected answer and 0 success.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const auto status = check_install_folder(scratch.file("ruvo"));
    const bool clear = !status.ok() && status.error() ==
                                           "the application's folder cannot be written, so the update cannot be "
                                           "installed: Permission denied (os error 13)";
    ::_exit(clear ? 0 : 1);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ::chmod(scratch.path().c_str(), 0700);
  // A failure here ends the test, so the folder is made writable again beforehand; otherwise the
  // destructor could not remove the file in it.
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 0);
  EXPECT_EQ(scratch.read("ruvo"), "old");
}

}  // namespace
}  // namespace app_lib::updater
