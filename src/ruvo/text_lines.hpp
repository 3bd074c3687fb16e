// The lines of a text found where they are needed, as `split_lines` splits them, without
// splitting the whole text: for a search that looks at a few lines of a long text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace app_lib::ruvo {

// One line: its 0-based index and byte offsets into the text.
struct TextLine {
  std::size_t index = 0;
  std::size_t start = 0;
  std::size_t end = 0;   // before the "\n" (and a "\r" before it) that ends the line
  std::size_t next = 0;  // where the next line starts, or the text's size after the last line
};

class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  std::string_view of(const TextLine& line) const { return text_.substr(line.start, line.end - line.start); }

  // The line that holds byte `pos` (its "\n" included), or nothing when `pos` is past the text.
  // Calls ask for ascending positions: the lines between two of them are counted, not split.
  std::optional<TextLine> at(std::size_t pos);
  // The first line, or nothing for an empty text.
  std::optional<TextLine> first() const;
  // The line after `line`, or nothing after the last.
  std::optional<TextLine> after(const TextLine& line) const;
  // The line before `line` (not the first).
  TextLine before(const TextLine& line) const;

 private:
  // The line that starts at `start`.
  TextLine starting(std::size_t index, std::size_t start) const;

  std::string_view text_;
  // A line start met so far (the last one at or before the positions asked for) and its index.
  std::size_t known_start_ = 0;
  std::size_t known_index_ = 0;
};

// The number of "\n" bytes in `text`.
std::size_t count_newlines(std::string_view text);

}  // namespace app_lib::ruvo
