/*
 * Derives the update platform key and ELF identity from the compile-time target, then screens
 * downloaded bytes against that identity before they replace the running executable. One
 * preprocessor branch fixes both the manifest's name for the processor and its ELF number, so the
 * two stay paired. The screening reads a few header fields and does not parse the rest of the
 * file.
 */
#include "updater/machine.hpp"

#include <elf.h>

#include <bit>
#include <cstddef>
#include <string>

namespace app_lib::updater {
namespace {

#if defined(__x86_64__)
constexpr std::string_view kMachineName = "x86_64";
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::string_view kMachineName = "aarch64";
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::string_view kMachineName = "i686";
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr std::string_view kMachineName = "armv7";
constexpr unsigned kMachine = EM_ARM;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::string_view kMachineName = "riscv64";
constexpr unsigned kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr std::string_view kMachineName = "ppc64le";
constexpr unsigned kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr std::string_view kMachineName = "s390x";
constexpr unsigned kMachine = EM_S390;
#else
#error "the updater does not know this machine's platform key"
#endif

constexpr std::string_view kPlatformPrefix = "linux-";

Error refused(const std::string& detail) { return Error{"the update cannot be started on this machine: " + detail}; }

// Combines two header bytes in the file's own byte order: 3E 00 in a little-endian file gives
// 0x003E, 62, which is EM_X86_64. The casts to unsigned char keep bytes from 0x80 up from being
// sign-extended.
unsigned read_half(std::string_view bytes, std::size_t offset, unsigned char data) {
  const auto low = static_cast<unsigned char>(bytes[offset]);
  const auto high = static_cast<unsigned char>(bytes[offset + 1]);
  return data == ELFDATA2LSB ? low | (high << 8U) : (low << 8U) | high;
}

}  // namespace

// The string is static because the returned view must outlive the call.
std::string_view platform_key() {
  static const std::string key = std::string(kPlatformPrefix) + std::string(kMachineName);
  return key;
}

ElfTarget build_target() {
  return {kMachine,
          sizeof(void*) == 8 ? static_cast<unsigned char>(ELFCLASS64) : static_cast<unsigned char>(ELFCLASS32),
          std::endian::native == std::endian::little ? static_cast<unsigned char>(ELFDATA2LSB)
                                                     : static_cast<unsigned char>(ELFDATA2MSB)};
}

Status check_startable(std::string_view bytes, const ElfTarget& target) {
  if (bytes.starts_with("#!")) return ok_status();
  // Requiring a whole 32-bit header (52 bytes) keeps the fixed-offset reads below within bounds.
  if (bytes.size() < sizeof(Elf32_Ehdr) || !bytes.starts_with(std::string_view(ELFMAG, SELFMAG)))
    return refused("it is not an executable file");
  const auto elf_class = static_cast<unsigned char>(bytes[EI_CLASS]);
  const auto data = static_cast<unsigned char>(bytes[EI_DATA]);
  if (elf_class != target.elf_class || data != target.data)
    return refused("it is built for a machine with another word size or byte order");
  // Both ELF classes place these two fields at offsets 16 and 18, so the 32-bit layout serves
  // 64-bit files too.
  const std::size_t type_offset = offsetof(Elf32_Ehdr, e_type);
  const std::size_t machine_offset = offsetof(Elf32_Ehdr, e_machine);
  const unsigned type = read_half(bytes, type_offset, data);
  // Position-independent executables carry ET_DYN, so accepting ET_EXEC alone would refuse them.
  if (type != ET_EXEC && type != ET_DYN) return refused("it is not an executable file");
  if (read_half(bytes, machine_offset, data) != target.machine)
    return refused("it is built for another kind of processor");
  return ok_status();
}

}  // namespace app_lib::updater
