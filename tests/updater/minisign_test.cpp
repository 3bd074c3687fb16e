/*
 * Checks key parsing, trusted-comment lookup and package verification. The first tests hand key
 * texts and comment strings straight to the parsers. The later ones verify a package, first with
 * signatures from the minisign tool, then with signatures made in the test, where comment and
 * algorithm can be chosen per case. The editing helpers change one line of a good signature text,
 * so the expected message shows which check refused it.
 */
#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "updater/verify.hpp"

namespace app_lib::updater {
namespace {

using testing::decode;
using testing::encode;
using testing::Scratch;
using testing::SodiumKey;

// The explicit length carries the string past its embedded zero byte; without it the text would
// end after 13 bytes. The 32 bytes are the 31 written characters plus the literal's closing zero,
// so a larger count would read past the literal.
const std::string kPackage = std::string("package bytes\0\x01\x02 of the release", 32);

// Replaces the signature file's line `index` (0-based) by what `edit` makes of it.
std::string edit_line(const std::string& text, std::size_t index, const std::function<std::string(std::string)>& edit) {
  // Lines are split without their newline and each gets one back, so the result ends in a newline
  // even if the input did not. An index past the last line throws from `at`.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.at(index) = edit(lines.at(index));
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Changes only the second byte of the decoded signature line, the one that tells the prehashed
// form 'D' from the legacy form 'd'. Key id and signature bytes stay as they were signed.
std::string with_algorithm(const std::string& signature_text, char algorithm) {
  return edit_line(signature_text, 1, [&](std::string line) {
    std::string bytes = decode(line);
    bytes[1] = algorithm;
    return encode(bytes);
  });
}

TEST(Minisign, PublicKeyForms) {
  const SodiumKey key;
  const std::string file = key.public_file();
  // A minisign public key is 42 bytes (2 for the algorithm, 8 for the key id, 32 for the key),
  // which base64 turns into 42 / 3 * 4 = 56 characters. The cut leaves out the newline.
  const std::string key_line = file.substr(file.find('\n') + 1, 56);
  for (const std::string& form : {file, encode(file), key_line, encode(file) + "\n"}) {
    const auto parsed = parse_public_key(form);
    ASSERT_TRUE(parsed.ok()) << form << ": " << parsed.error();
    EXPECT_TRUE(std::equal(key.pk.begin(), key.pk.end(), parsed.value().key.begin()));
    EXPECT_TRUE(std::equal(key.id.begin(), key.id.end(), parsed.value().key_id.begin()));
  }
  EXPECT_FALSE(parse_public_key("not a key").ok());
  // "Xd" plus 40 bytes makes 42, the length of a real key, so length cannot be the reason for the
  // refusal; the leading algorithm bytes differ.
  EXPECT_FALSE(parse_public_key(encode("untrusted comment: x\n" + encode("Xd" + std::string(40, 'a')) + "\n")).ok());
}

TEST(Minisign, TrustedCommentFields) {
  EXPECT_EQ(trusted_comment_field("version:1.2.3", "version"), "1.2.3");
  EXPECT_EQ(trusted_comment_field("timestamp:17\tversion:1.2.3\tfile:p", "version"), "1.2.3");
  // Only a tab separates fields. With a space the whole text is one field that starts with
  // "timestamp:", so no version is found.
  EXPECT_EQ(trusted_comment_field("timestamp:17 version:1.2.3", "version"), "");
  // The name must match from the start of a field, not just somewhere inside it.
  EXPECT_EQ(trusted_comment_field("myversion:1.2.3", "version"), "");
}

// Signatures made by the real minisign tool, in both forms, checked as the updater checks a package.
TEST(Minisign, SignaturesOfTheMinisignTool) {
  Scratch scratch;
  const std::string pub = testing::minisign_keys(scratch, "release");
  const std::string other_pub = testing::minisign_keys(scratch, "other");
  ASSERT_FALSE(pub.empty()) << "minisign could not make a key pair";
  scratch.write("pkg.tar.gz", kPackage);
  const std::string prehashed = testing::minisign_sign(scratch, "release", "pkg.tar.gz", "version:1.2.3");
  const std::string legacy = testing::minisign_sign(scratch, "release", "pkg.tar.gz", "version:1.2.3", true);
  ASSERT_FALSE(prehashed.empty());
  ASSERT_FALSE(legacy.empty());
  const auto key = parse_public_key(encode(pub)).value();
  const auto other = parse_public_key(other_pub).value();
  EXPECT_TRUE(parse_signature(prehashed).value().prehashed);
  EXPECT_FALSE(parse_signature(legacy).value().prehashed);

  std::string flipped = kPackage;
  // Turns the 'k' of "package" (0x6b) into 'j' (0x6a): one bit differs and the length stays the
  // same.
  flipped[3] ^= 0x01;
  // The edited comment claims 9.0.0 while 1.2.3 is offered, yet the expected message is about the
  // comment's signature: the version in a comment counts only once that signature holds.
  // Relabelling 'D' as 'd' leaves the signature bytes intact but has them checked against the
  // wrong form of the message.
  const struct {
    const char* name;
    const PublicKey* key;
    std::string signature;
    std::string package;
    std::string error;  // empty: accepted
  } cases[] = {
      {"prehashed", &key, prehashed, kPackage, ""},
      {"legacy", &key, legacy, kPackage, ""},
      {"flipped byte, prehashed", &key, prehashed, flipped, "the update's signature does not match"},
      {"flipped byte, legacy", &key, legacy, flipped, "the update's signature does not match"},
      {"foreign key", &other, prehashed, kPackage, "the update is signed with another key"},
      {"edited trusted comment", &key, edit_line(prehashed, 2, [](std::string) { return "trusted comment: version:9.0.0"; }),
       kPackage, "the update's trusted comment does not match its signature"},
      {"prehashed relabelled legacy", &key, with_algorithm(prehashed, 'd'), kPackage,
       "the update's signature does not match"},
      {"unknown algorithm", &key, with_algorithm(prehashed, 'X'), kPackage,
       "the update signature uses an unknown algorithm"},
      {"not a signature", &key, "hello", kPackage, "the update signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    const auto status = verify_package(*c.key, c.signature, "1.2.3", c.package);
    if (c.error.empty()) {
      EXPECT_TRUE(status.ok()) << c.name << ": " << status.error();
    } else {
      ASSERT_FALSE(status.ok()) << c.name;
      EXPECT_EQ(status.error(), c.error) << c.name;
    }
  }
}

// Signatures written with libsodium in the test, for the version rule of the trusted comment.
TEST(Minisign, TrustedCommentMustNameTheOfferedVersion) {
  const SodiumKey signer;
  const auto key = parse_public_key(signer.public_file()).value();
  // Versions are compared by precedence, not as text: 1.2.3+build.7 satisfies an offer of 1.2.3,
  // while 1.2.3-rc.1 ranks below it and does not.
  const struct {
    const char* name;
    std::string comment;
    char algorithm;
    const char* offered;
    bool accepted;
  } cases[] = {
      {"exact version", "version:1.2.3", 'D', "1.2.3", true},
      {"legacy form", "version:1.2.3", 'd', "1.2.3", true},
      {"among other fields", "timestamp:1700000000\tversion:1.2.3\tfile:ruvo.tar.gz", 'D', "1.2.3", true},
      {"same precedence, other build", "version:1.2.3+build.7", 'D', "1.2.3", true},
      {"older package offered as newer", "version:1.2.2", 'D', "1.2.3", false},
      {"pre-release of the offer", "version:1.2.3-rc.1", 'D', "1.2.3", false},
      {"no version field", "timestamp:1700000000\tfile:ruvo.tar.gz", 'D', "1.2.3", false},
      {"version not a semantic version", "version:latest", 'D', "1.2.3", false},
  };
  for (const auto& c : cases) {
    const auto status = verify_package(key, signer.sign(kPackage, c.comment, c.algorithm), c.offered, kPackage);
    // The error is read only for a refused package, because this check can also fail on an
    // accepted one, which has no error to print.
    EXPECT_EQ(status.ok(), c.accepted) << c.name << (status.ok() ? "" : ": " + status.error());
    if (!c.accepted) {
      // A missing field, an unreadable version and a different version all end in this same
      // message, which names the offered version.
      EXPECT_EQ(status.error(), std::string("the update's signature is for another version than ") + c.offered);
    }
  }
}

TEST(Minisign, LegacyFormIsCapped) {
  const SodiumKey signer;
  const auto key = parse_public_key(signer.public_file()).value();
  // One byte over the limit is the smallest message that must be refused. Its signature is
  // genuine, so only the size can be the cause.
  const std::string large(kLegacyMessageLimit + 1, 'x');
  const auto status = verify_signature(key, parse_signature(signer.sign(large, "version:1.0.0", 'd')).value(), large);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "the update is too large for its signature form");
}

}  // namespace
}  // namespace app_lib::updater
