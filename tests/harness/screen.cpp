/*
 * Replays a byte stream on a grid of cells and turns the final grid into text. One pass over the
 * bytes moves a cursor, fills cells and obeys escape sequences; a second joins the cells into
 * trimmed rows. The framing step expects that text, since it splits on the line end closing each
 * row.
 */
#include "screen.h"
#include "wait.h"

#include <algorithm>
#include <vector>

std::string screen_of(const std::string &seen, std::size_t columns,
                      std::size_t rows) {
  using Row = std::vector<std::string>; // a UTF-8 character a cell
  std::vector<Row> screen(rows, Row(columns, " "));
  std::size_t y = 0, x = 0;
  bool wrap = false; // the last column was written: the next character wraps
  auto line_feed = [&] {
    if (y + 1 < rows) {
      ++y;
      return;
    }
    // At the foot the cursor row stays put and the grid moves up, so the top row is lost for good.
    screen.erase(screen.begin());
    screen.emplace_back(columns, " ");
  };
  for (std::size_t k = 0; k < seen.size(); ++k) {
    char c = seen[k];
    if (c == '\r' || c == '\n') {
      if (c == '\r')
        x = 0;
      else
        line_feed();
      wrap = false;
      continue;
    }
    if (c == '\b') { // the erase's echo moves back
      x = x > 0 ? x - 1 : 0;
      wrap = false;
      continue;
    }
    if (c == '\033' && k + 1 < seen.size() && seen[k + 1] == '[') {
      std::size_t end = k + 2;
      while (end < seen.size() && (seen[end] < '@' || seen[end] > '~')) ++end;
      // A sequence cut off by the end of the stream has no final byte, so playing stops there.
      if (end == seen.size()) break;
      std::string p = seen.substr(k + 2, end - k - 2);
      auto number = [](const std::string &digits) {
        return static_cast<std::size_t>(std::stoul(digits));
      };
      // A missing parameter counts as 1, and so does a private one such as "?25", on which stoul
      // would throw. For "12;5" stoul stops at the semicolon and gives 12.
      std::size_t n = p.empty() || p[0] == '?' ? 1 : number(p);
      std::size_t semicolon = p.find(';');
      switch (seen[end]) {
      case 'H':
        y = std::min(rows, n) - 1;
        x = semicolon == std::string::npos
                ? 0
                : std::min(columns, number(p.substr(semicolon + 1))) - 1;
        break;
      case 'C':
        x = std::min(columns - 1, x + n);
        break;
      case 'D':
        x = n > x ? 0 : x - n;
        break;
      case 'A':
        y = n > y ? 0 : y - n;
        break;
      case 'B':
        y = std::min(rows - 1, y + n);
        break;
      case 'K':
        for (std::size_t at = x; at < columns; ++at) screen[y][at] = " ";
        break;
      case 'J':
        if (p == "2")
          for (Row &r : screen) r.assign(columns, " ");
        break;
      }
      wrap = false;
      k = end;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) continue; // shows nothing
    std::size_t size = 1;
    while (k + size < seen.size() &&
           (static_cast<unsigned char>(seen[k + size]) & 0xC0) == 0x80)
      ++size;
    // Wrapping waits for the next character: 80 characters and then "\r\n" on 80 columns move down
    // one row, not two.
    if (wrap) {
      x = 0;
      line_feed();
      wrap = false;
    }
    screen[y][x] = seen.substr(k, size);
    k += size - 1;
    if (x + 1 < columns)
      ++x;
    else
      wrap = true;
  }
  std::vector<std::string> lines;
  for (const Row &r : screen) {
    std::string line;
    for (const std::string &cell : r) line += cell;
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, leaving an empty line.
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

std::string framed(const std::string &screen) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t end; (end = screen.find('\n', at)) != std::string::npos;
       at = end + 1)
    out += "  |" + printable(screen.substr(at, end - at)) + "\n";
  return out.empty() ? "  (nothing)\n" : out;
}
