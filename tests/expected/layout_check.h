// What a report laid out at a terminal must be, checked on what the screen
// shows after the clear.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layout {

// The pieces of `text` between any of the bytes of `separators`, empty
// pieces left out.
inline std::vector<std::string> split(const std::string &text,
                                      const std::string &separators) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (separators.find(c) == std::string::npos) {
      piece += c;
    } else if (!piece.empty()) {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The lines of `screen`, each ended by `line_end`; the last one must be.
inline std::vector<std::string> lines_of(const std::string &screen,
                                         const std::string &line_end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = screen.find(line_end, at)) != std::string::npos;
       at = end + line_end.size())
    lines.push_back(screen.substr(at, end - at));
  EXPECT_EQ(at, screen.size()) << "the run ends with a line end";
  return lines;
}

// Checks that `screen` shows `reports` (running text, one after another)
// laid out to `width`: every line fits, or holds one word alone; the words
// are those of the reports, whole and in order; a line is broken only where
// the next word would not fit; every report starts a line, and the screen
// ends with a line end. `characters` counts the characters of
// a line; `opening` is the first word of each report, found nowhere else.
inline void expect_laid_out(const std::string &screen,
                            const std::vector<std::string> &reports,
                            std::size_t width,
                            std::size_t (*characters)(const std::string &),
                            const std::string &line_end,
                            const std::string &opening) {
  std::vector<std::string> lines = lines_of(screen, line_end);
  std::size_t openings = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string &line = lines[k];
    SCOPED_TRACE("line \"" + line + "\"");
    // A line broken at blanks (at most two in the reports) had no room left
    // for the next word.
    const std::string next = k + 1 < lines.size() ? lines[k + 1] : "";
    bool broken = !next.empty() && next[0] != ' ' && next != opening &&
                  next.rfind(opening + " ", 0) != 0;
    if (broken) {
      std::string word = next.substr(0, next.find(' '));
      EXPECT_GT(characters(line) + 2 + characters(word), width) << "room left";
    }
    if (characters(line) > width) {
      EXPECT_EQ(line.find(' '), std::string::npos) << "a word alone";
    }
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "no blank at the end";
    if (line == opening || line.rfind(opening + " ", 0) == 0) ++openings;
  }
  EXPECT_EQ(openings, reports.size()) << "each report starts a line";
  std::string all;
  for (const std::string &r : reports) all += r + "\n";
  EXPECT_EQ(split(screen, " \r\n"), split(all, " \r\n"));
}

inline std::size_t bytes(const std::string &text) {
  return text.size();
}

// The characters of UTF-8 text: every byte that is no continuation byte.
inline std::size_t utf8_characters(const std::string &text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

} // namespace layout
