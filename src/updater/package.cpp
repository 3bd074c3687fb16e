/*
 * Unpacks a package held in memory into a string through libarchive, without touching the disk.
 * The first header must describe the expected file, its data is then read under a running size
 * limit, and a further header read must report the end of the archive. Bytes are returned once
 * that end has been reached, so a package that fails late yields an error and no partial content.
 */
#include "updater/package.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace app_lib::updater {
namespace {

// Lets the unique_ptr release the reader on the many early returns.
struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

Error package_error(std::string_view what) { return Error{"the update package " + std::string(what)}; }

}  // namespace

Result<std::string> unpack_executable(std::string_view package, std::uint64_t max_bytes) {
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return package_error("cannot be read");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK)
    return package_error("is not a gzip-compressed tar archive");
  archive_entry* entry = nullptr;
  if (archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
    return package_error("is not a gzip-compressed tar archive");
  // libarchive counts its final pass-through stage as a filter: gzip around a tar gives 2, a bare
  // tar 1, and gzip applied twice 3.
  if (archive_filter_count(reader.get()) != 2 || archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
    return package_error("is not gzip-compressed");
  const char* name = archive_entry_pathname(entry);
  // The match is exact, so "./ruvo" is refused as well.
  if (!name || std::string_view(name) != kExecutableMember)
    return package_error("holds something else than the one file `ruvo`");
  if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
    return package_error("holds a `ruvo` that is not a regular file");
  // A declared size over the limit is refused before any data is unpacked; the loop below still
  // counts what really arrives.
  if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > max_bytes)
    return package_error("unpacks to more than the size limit");

  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const la_ssize_t count = archive_read_data(reader.get(), buffer, sizeof buffer);
    if (count < 0) return package_error("is damaged or truncated");
    if (count == 0) break;
    // Checked before appending, so `bytes` never grows past `max_bytes`; a total exactly equal to
    // it is accepted.
    if (bytes.size() + static_cast<std::size_t>(count) > max_bytes)
      return package_error("unpacks to more than the size limit");
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  const int next = archive_read_next_header(reader.get(), &entry);
  if (next == ARCHIVE_OK) return package_error("holds more than the one file `ruvo`");
  if (next != ARCHIVE_EOF) return package_error("is damaged or truncated");
  if (bytes.empty()) return package_error("holds an empty `ruvo`");
  return bytes;
}

}  // namespace app_lib::updater
