// The machine this build runs on: the platform key it reads from a release manifest, and whether the
// bytes of an unpacked executable can be started here.
#pragma once

#include <string_view>

#include "core/result.hpp"

namespace app_lib::updater {

// "linux-" and the machine the build was compiled for ("x86_64", "aarch64", ...).
std::string_view platform_key();

// The ELF machine number (EM_*) and class (ELFCLASS32/64) of this build.
struct ElfTarget {
  unsigned machine;
  unsigned char elf_class;
  unsigned char data;  // ELFDATA2LSB or ELFDATA2MSB
};
ElfTarget build_target();

// Refuses what this machine cannot start as `target`: an ELF file of another machine, class or byte
// order, or of a kind that is not executable, and anything that is neither an ELF file nor a script
// starting with "#!".
Status check_startable(std::string_view bytes, const ElfTarget& target = build_target());

}  // namespace app_lib::updater
