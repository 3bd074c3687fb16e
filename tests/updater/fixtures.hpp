// Test fixtures of the updater: a scratch folder, minisign key pairs and signatures made by the real
// minisign tool or directly with libsodium, and tar archives written with libarchive.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base64.hpp"

namespace app_lib::updater::testing {

// Owns a fresh folder under the system's temporary directory for the lifetime of the object.
// Copying is disabled because two owners would both delete the same folder.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvo-updater-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminating NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = ::mkdtemp(name.data());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    // Replaces existing content. The temporary stream is closed at the end of the statement, so
    // the bytes are in the file before the caller goes on. Parent folders are not created.
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  std::string path_;
};

inline std::string encode(const std::string& bytes) {
  return support::base64_encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Text that is not valid base64 gives an empty string, so a caller cannot tell it from encoded
// empty input.
inline std::string decode(const std::string& text) {
  const auto bytes = support::base64_decode(text);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A key pair of the real minisign tool in `scratch`: answers the public key file's text.
inline std::string minisign_keys(const Scratch& scratch, const std::string& name) {
  // -W creates the key without a password, which would otherwise be asked for and stall the test;
  // -f overwrites existing files. Paths stand in single quotes and must not contain one
  // themselves.
  const std::string command = "minisign -G -W -f -p '" + scratch.file(name + ".pub") + "' -s '" +
                              scratch.file(name + ".key") + "' >/dev/null 2>&1";
  // Empty when the tool is missing or fails; its own output is discarded.
  if (std::system(command.c_str()) != 0) return {};
  return scratch.read(name + ".pub");
}

// The signature file's text that the real minisign tool writes for `file` (legacy form on request).
inline std::string minisign_sign(const Scratch& scratch, const std::string& key, const std::string& file,
                                 const std::string& trusted_comment, bool legacy = false) {
  // Expects minisign_keys to have written the secret key under the same `key` name. The trusted
  // comment is also placed in single quotes, so it must not contain one. The result lands beside
  // the signed file with .minisig appended.
  const std::string command = std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" +
                              scratch.file(key + ".key") + "' -m '" + scratch.file(file) + "' -x '" +
                              scratch.file(file + ".minisig") + "' -t '" + trusted_comment + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return scratch.read(file + ".minisig");
}

// A key pair made with libsodium, and minisign signatures by it, written out in the file format.
struct SodiumKey {
  // Random per key and copied into both the public key and its signatures, which is how a
  // signature is matched to its key.
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

  SodiumKey() {
    // sodium_init answers 1 when the library is already initialized, so only a negative value is a
    // failure. It has to run before the random bytes and the keys are made.
    if (sodium_init() < 0) std::abort();
    randombytes_buf(id.data(), id.size());
    crypto_sign_keypair(pk.data(), sk.data());
  }
  std::string public_file() const {
    // The encoded record is the tag, the id and the key: 2 + 8 + 32 = 42 bytes, or 56 base64
    // characters.
    const std::string key = std::string("Ed") + std::string(id.begin(), id.end()) + std::string(pk.begin(), pk.end());
    return "untrusted comment: test key\n" + encode(key) + "\n";
  }
  // Builds the four lines of a signature file. With 'D' the signature covers a 64-byte hash of the
  // message; any other letter signs the message itself. The letter is also written into the tag,
  // so 'd' gives the legacy "Ed" form, and an unknown letter gives a tag that matches neither
  // form.
  std::string sign(const std::string& message, const std::string& trusted_comment, char algorithm = 'D') const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    if (algorithm == 'D') {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
      crypto_generichash(hash.data(), hash.size(), data, message.size(), nullptr, 0);
      crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), sk.data());
    } else {
      crypto_sign_detached(signature.data(), nullptr, data, message.size(), sk.data());
    }
    // The second signature covers the first one's 64 raw bytes followed by the comment text,
    // without the "trusted comment: " label. Changing either part therefore invalidates it.
    std::string global_message(signature.begin(), signature.end());
    global_message += trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), sk.data());
    // Tag, id and signature make 2 + 8 + 64 = 74 bytes before encoding.
    const std::string line = std::string("E") + algorithm + std::string(id.begin(), id.end()) +
                             std::string(signature.begin(), signature.end());
    return "untrusted comment: signature from test key\n" + encode(line) + "\ntrusted comment: " +
           trusted_comment + "\n" + encode(std::string(global.begin(), global.end())) + "\n";
  }
};

// One member of a test archive.
struct Member {
  // Lets tests write a regular file as just a name and its content; links and other types need the
  // later arguments.
  Member(std::string name_, std::string content_, unsigned type_ = AE_IFREG, std::string link_ = {},
         bool hardlink_ = false)
      : name(std::move(name_)), content(std::move(content_)), type(type_), link(std::move(link_)),
        hardlink(hardlink_) {}
  std::string name;
  std::string content;
  unsigned type = AE_IFREG;
  std::string link;  // symlink target, or the hard link's source when `hardlink`
  // Takes precedence over `type`: make_archive then writes a link entry and ignores `content`.
  bool hardlink = false;
};

// A tar archive of `members`, gzip-compressed unless `gzip` is false.
inline std::string make_archive(const std::vector<Member>& members, bool gzip = true) {
  archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  if (gzip) archive_write_add_filter_gzip(writer);
  // The whole archive must fit into these 8 MiB, since the memory writer does not grow the buffer.
  std::vector<char> buffer(8u << 20);
  size_t used = 0;
  // A last block size of 1 asks for no padding after the archive's end. Format, filter and block
  // size are set before the writer is opened.
  archive_write_set_bytes_in_last_block(writer, 1);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& m : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, m.name.c_str());
    archive_entry_set_filetype(entry, m.type);
    archive_entry_set_perm(entry, 0755);
    if (m.hardlink) archive_entry_set_hardlink(entry, m.link.c_str());
    else if (m.type == AE_IFLNK) archive_entry_set_symlink(entry, m.link.c_str());
    // The size in the header must match the data written after it. Only regular files that are not
    // hard links carry data, so links and folders declare 0.
    archive_entry_set_size(entry, m.type == AE_IFREG && !m.hardlink ? static_cast<la_int64_t>(m.content.size()) : 0);
    archive_write_header(writer, entry);
    if (m.type == AE_IFREG && !m.hardlink) archive_write_data(writer, m.content.data(), m.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive and flushes the compressor, so `used` is final only
  // after this call.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

}  // namespace app_lib::updater::testing
