// The base protocol's framing: each message is a header block ("Content-Length:
// N", other fields ignored, each line ended by CR LF, the block by an empty
// line) followed by N bytes of JSON. Bytes are fed as they arrive; complete
// messages are taken out one by one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scenario::lsp {

// Longest message body accepted, and longest header block.
inline constexpr std::size_t kMaxBody = std::size_t{64} << 20;
inline constexpr std::size_t kMaxHeader = 8192;

class MessageReader {
 public:
  enum class Kind {
    kNone,     // more bytes are needed
    kMessage,  // `out` holds a message's body
    kFault,    // a header block was malformed and dropped; `out` says why
  };

  void feed(std::string_view bytes);
  Kind next(std::string& out);
  // Bytes received and not yet taken.
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

// A message framed for sending.
std::string frame(std::string_view body);

}  // namespace scenario::lsp
