#include "lib/open_paths.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/utf8.hpp"

namespace app_lib {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "scheme:" at the start, as URLs have and plain paths do not.
std::optional<std::string> scheme_of(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return lower(text.substr(0, i));
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode_segment(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size()) {
      const int high = hex_value(segment[i + 1]);
      const int low = hex_value(segment[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(segment[i]);
  }
  return out;
}

// An absolute path with its "." components and repeated separators dropped, and each ".." taking the
// path before it to its parent as the file system does: through the real folder when that path
// exists (a symbolic link's target, not the folder holding the link), as text when it does not. So
// "../notes.md" typed in a folder reached through a link names the file any other program opens there.
std::string without_dot_components(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      char resolved[PATH_MAX];
      if (!out.empty() && ::realpath(out.c_str(), resolved)) out = resolved;
      const auto slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
    } else if (!part.empty() && part != ".") {
      out.append("/").append(part);
    }
    start = end + 1;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

std::optional<std::string> file_url_to_path(std::string_view url) {
  const auto scheme = scheme_of(url);
  if (!scheme || *scheme != "file") return std::nullopt;
  std::string_view rest = url.substr(5);
  if (!rest.starts_with("/")) return std::nullopt;  // no hierarchical path
  // "file:/path", a path with no authority, is the same file as "file:///path".
  if (rest.starts_with("//")) rest.remove_prefix(2);
  const auto end = rest.find_first_of("?#");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  const auto slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && lower(host) != "localhost") return std::nullopt;
  std::string_view path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  // As URL parsers do, "." and ".." segments (also percent-escaped) are resolved, never passed on;
  // one that ends the path leaves an empty last segment.
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto next = path.find('/', start);
    const auto segment = path.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    const std::string raw = lower(segment);
    const bool last = next == std::string_view::npos;
    if (raw == ".." || raw == ".%2e" || raw == "%2e." || raw == "%2e%2e") {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (raw == "." || raw == "%2e") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(decode_segment(segment));
    }
    if (last) break;
    start = next + 1;
  }
  std::string bytes = "/";
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) bytes.push_back('/');
    bytes.append(segments[i].data(), segments[i].size());
  }
  return support::decode_lossy(bytes);
}

std::vector<std::string> open_paths_from_arguments(const std::vector<std::string>& arguments,
                                                   std::string_view working_folder) {
  std::vector<std::string> paths;
  for (const auto& argument : arguments) {
    if (argument.empty()) continue;
    if (scheme_of(argument)) {
      if (auto path = file_url_to_path(argument)) paths.push_back(std::move(*path));
      continue;
    }
    const std::string path = argument.front() == '/' ? argument : std::string(working_folder) + "/" + argument;
    paths.push_back(support::decode_lossy(without_dot_components(path)));
  }
  return paths;
}

}  // namespace app_lib
