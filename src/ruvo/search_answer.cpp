/*
 * Writes a search response as JSON text into one string sized up front. The helpers nest as the
 * data does, response to files to lines to ranges, and in each list a comma goes before every
 * element but the first, so an empty list comes out as [].
 */
#include "ruvo/search_answer.hpp"

#include "core/json_text.hpp"

namespace app_lib::ruvo {
namespace {

void append_line(std::string& out, const SearchLine& line) {
  out.append("{\"line\":");
  append_json_number(out, line.line);
  out.append(",\"text\":");
  append_json_string(out, line.text);
  out.append(",\"ranges\":[");
  for (std::size_t i = 0; i < line.ranges.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('[');
    append_json_number(out, line.ranges[i].first);
    out.push_back(',');
    append_json_number(out, line.ranges[i].second);
    out.push_back(']');
  }
  out.push_back(']');
  // The key is left out when there is no value, rather than written as null.
  if (line.text_start) {
    out.append(",\"textStart\":");
    append_json_number(out, *line.text_start);
  }
  out.push_back('}');
}

void append_file(std::string& out, const SearchFileResult& file) {
  out.append("{\"path\":");
  append_json_string(out, file.path);
  out.append(",\"lines\":[");
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_line(out, file.lines[i]);
  }
  out.append("]}");
}

// About the length of the text, so that it is seldom moved while it grows.
std::size_t estimated_length(const SearchResponse& response) {
  // A path of 10 bytes with one line of 20 bytes and one range gives 64 + 34 + 72 = 170. Escapes
  // are not counted, so the string may still grow past this.
  std::size_t length = 64;
  for (const SearchFileResult& file : response.files) {
    length += file.path.size() + 24;
    for (const SearchLine& line : file.lines) length += line.text.size() + 40 + line.ranges.size() * 12;
  }
  return length;
}

}  // namespace

std::string search_answer_json(const SearchResponse& response) {
  std::string out;
  out.reserve(estimated_length(response));
  out.append("{\"files\":[");
  for (std::size_t i = 0; i < response.files.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_file(out, response.files[i]);
  }
  out.append("],\"matchCount\":");
  append_json_number(out, response.match_count);
  out.append(",\"truncated\":");
  out.append(response.truncated ? "true" : "false");
  out.append(",\"incomplete\":");
  out.append(response.incomplete ? "true" : "false");
  out.push_back('}');
  return out;
}

}  // namespace app_lib::ruvo
