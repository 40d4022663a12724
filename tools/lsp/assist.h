// Hover and completion: what the table of the formats says of a row and of
// each value, what the last check computed at a row's position, and what
// may be written where the cursor stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/scenario_check.h"
#include "lsp/text.h"

namespace scenario::lsp {

// Which source a file is, by its name.
enum class SourceKind { line, service, other };
SourceKind source_kind(const std::string& path);

// The hover at `at` in a document (UTF-8 text): Markdown and the range of
// the field it speaks of; nothing where there is nothing to say. `run` is
// the last check of the document's scenario (may be null), `path` its file.
struct HoverText {
  std::string markdown;
  Range range;
};
std::optional<HoverText> hover(std::string_view text, SourceKind kind, Position at, const CheckRun* run,
                               const std::string& path);

// The completion items at `at`: at a row's start the keywords of its section
// (with a snippet per keyword, a placeholder for each value named as the
// table names it) and the section headers; where a station's name goes, the
// names of the stations written in the file.
nlohmann::json completion(std::string_view text, SourceKind kind, Position at);

}  // namespace scenario::lsp
