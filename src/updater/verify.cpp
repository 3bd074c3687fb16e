/*
 * Accepts a package once its signature holds and the signed comment names the offered version. The
 * signature comes first because it is what vouches for the comment. Versions compare by
 * precedence, so "1.2.0+a" matches "1.2.0", and a comment without a version field is refused
 * because empty text does not parse.
 */
#include "updater/verify.hpp"

#include <string>

#include "updater/version.hpp"

namespace app_lib::updater {

Status verify_package(const PublicKey& key, std::string_view signature_text, std::string_view offered_version,
                      std::string_view package) {
  auto signature = parse_signature(signature_text);
  if (!signature) return std::move(signature).take_error();
  if (auto status = verify_signature(key, signature.value(), package); !status) return status;
  const std::string signed_version = trusted_comment_field(signature.value().trusted_comment, "version");
  const auto signed_parsed = parse_version(signed_version);
  const auto offered = parse_version(offered_version);
  if (!signed_parsed || !offered || compare_versions(*signed_parsed, *offered) != 0)
    return Error{"the update's signature is for another version than " + std::string(offered_version)};
  return ok_status();
}

}  // namespace app_lib::updater
