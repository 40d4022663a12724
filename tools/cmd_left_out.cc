// The commands a build was configured without: each says what was left out
// and why, and ends with the status of a command this program cannot run.
#include <iostream>

#include "commands.h"

namespace scenario::tool {

#ifdef SCENARIO_LSP_LEFT_OUT
int cmd_lsp(const args_t&) {
  std::cerr << "scenario-tool lsp: this build has no language server: " SCENARIO_LSP_LEFT_OUT "\n";
  return kUsage;
}
#endif

}  // namespace scenario::tool
