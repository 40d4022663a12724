/*
 * Splits an incoming byte stream into base-protocol messages. feed appends bytes to buffer_, and
 * next scans from start_ for a header block, reads its Content-Length and hands out the body once
 * all of it has arrived. start_ marks how much of the buffer has been taken, so repeated calls
 * walk forward without copying. A malformed block is skipped with a fault, so reading goes on at
 * the following bytes.
 */
#include "lsp/message_reader.h"

#include <cctype>
#include <optional>

namespace scenario::lsp {

// Erasing only once the taken part is at least half the buffer keeps the cost of shifting
// proportional to the bytes fed; a buffer never read from is not touched.
void MessageReader::feed(std::string_view bytes) {
  // Drop what was taken before the buffer grows again.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

namespace {

// Header names compare byte by byte without regard to ASCII case, so "content-length" matches.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

MessageReader::Kind MessageReader::next(std::string& out) {
  const std::string_view pending = std::string_view(buffer_).substr(start_);
  const std::size_t end = pending.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (pending.size() > kMaxHeader) {
      // No end of header in sight: drop everything but a tail that may
      // begin the next block's end.
      start_ = buffer_.size() - 3;
      out = "a header block longer than " + std::to_string(kMaxHeader) + " bytes";
      return Kind::kFault;
    }
    return Kind::kNone;
  }
  const std::string_view header = pending.substr(0, end);
  const std::size_t body_start = end + 4;
  std::optional<std::size_t> length;
  std::string fault;
  std::size_t line_start = 0;
  // The <= makes the text after the last CR LF a line too; an empty header block is one empty
  // line, which has no colon and is a fault.
  while (line_start <= header.size()) {
    std::size_t line_end = header.find("\r\n", line_start);
    if (line_end == std::string_view::npos) line_end = header.size();
    const std::string_view line = header.substr(line_start, line_end - line_start);
    line_start = line_end + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      fault = "a header line without ':'";
      continue;
    }
    if (!same_name(trim(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = trim(line.substr(colon + 1));
    std::size_t n = 0;
    // At most 12 digits keeps n far below overflow before the kMaxBody test; a later valid
    // Content-Length replaces an earlier one's value.
    bool ok = !value.empty() && value.size() <= 12;
    for (char c : value) {
      if (c < '0' || c > '9') ok = false;
      if (ok) n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!ok) {
      fault = "Content-Length is not a number";
    } else if (n > kMaxBody) {
      fault = "Content-Length beyond " + std::to_string(kMaxBody) + " bytes";
    } else {
      length = n;
    }
  }
  if (fault.empty() && !length) fault = "no Content-Length";
  if (!fault.empty()) {
    // On a fault the header block is skipped but no body, its length being unknown; the bytes
    // after it are read as the next header block.
    start_ += body_start;
    out = fault;
    return Kind::kFault;
  }
  // With the body incomplete start_ stays put, so the header is parsed again once more bytes
  // arrive.
  if (pending.size() - body_start < *length) return Kind::kNone;
  out.assign(pending.substr(body_start, *length));
  start_ += body_start + *length;
  return Kind::kMessage;
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace scenario::lsp
