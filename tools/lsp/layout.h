// The layout of the scenario sources as `scenario-tool export` writes them:
// every row's values after its keyword, numbers right-aligned in the
// columns of that row kind, texts after one blank, lines ended by CR LF.
// Only blanks before values and line ends change, so the compile reads the
// same fields from the laid-out text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scenario::lsp {

// The text laid out; a text already laid out comes back unchanged. Lines
// before the "[generale]" line are kept as written.
std::string lay_out(std::string_view text);

// The embedded scenario's two sources as the one-shot run writes them. Their
// rows give the layout its columns; `scenario-tool export` writes them laid
// out, so that an exported scenario is its own layout.
enum class Source { line, service };
const std::string& embedded_source(Source s);

// The section headers of a source as exported, in file order, each once
// ("[generale]", "[curve]", ...).
const std::vector<std::string>& exported_headers(Source s);

}  // namespace scenario::lsp
