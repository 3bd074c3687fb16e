// The one document read and the one safe document write of the workspace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace app_lib::ruvo {

inline constexpr std::uint64_t MAX_DOCUMENT_BYTES = 2097152;
inline constexpr std::uint64_t MAX_BINARY_BYTES = 52428800;

// The bytes of a file of at most `limit` bytes, at a canonical `path`: no symbolic link is followed,
// and one met (the tree changed since the path was checked) fails the read with ELOOP. The size is
// the opened file's own, and no more than `limit` + 1 bytes are ever read, so a file growing
// meanwhile is still refused. Errors: "readFailed: " + system error text, "tooLarge: <size> >
// <limit> bytes".
Result<std::string> read_file_bytes(const std::string& path, std::uint64_t limit);
// The same bytes read into `buffer`, whose memory serves the next read too; the view is of it.
// Links are followed: the walk that hands out the paths has already left them out.
Result<std::string_view> read_file_into(const std::string& path, std::uint64_t limit, std::string& buffer);

// A text document of at most MAX_DOCUMENT_BYTES, invalid UTF-8 replaced by U+FFFD (a byte-order
// mark stays as U+FEFF). Errors as read_file_bytes.
Result<std::string> read_document(const std::string& path);

// Replaces the file with exactly these bytes (created when missing). `path` is canonical: no
// symbolic link is followed on the way or at its end, and one met (the tree changed since the path
// was checked) fails the save with ELOOP. A regular file is written to a hidden temporary file
// beside it, locked while it is written, that takes over its group, permission bits and the
// extended attributes (ACLs among them) it can take, and is renamed over it, so a failure leaves
// the original intact. The save fails where writing the file in place would (a file the user may
// not write is never replaced). The file is written in place instead when a rename would change
// what it is: several hard links, another owner, a group the new file cannot be given, a folder
// that refuses new files, or not a regular file (a FIFO or device never blocks the write). In place,
// the room for the new text is taken before the old text is touched, so a full disk leaves it whole.
// Error: "writeFailed: " + system error text.
Status write_document(const std::string& path, std::string_view content);

}  // namespace app_lib::ruvo
