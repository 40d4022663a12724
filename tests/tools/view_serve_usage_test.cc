// scenario-tool view --serve refuses bad usage and missing sources before it
// listens on any port. Run on every system with the server; the serving
// itself is tested in view_serve_test.cc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace scenario::testing {
namespace {

TEST(ViewServe, RefusesBadUsageAndMissingSources) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"view", "--serve", "--dir", dir.path(), "--line", "L", "--train", "T", "--port", "x"}, 64, "--port takes"},
      {{"view", "--serve", "--dir", dir.path(), "--line", "L", "--train", "T", "--out", "a.html"}, 64, "do not go together"},
      {{"view", "--dir", dir.path(), "--line", "L", "--train", "T", "--out", "a.html", "--port", "1"}, 64, "--port goes with --serve"},
      {{"view", "--dir", dir.path(), "--line", "L", "--train", "T"}, 64, "--out is required"},
      {{"view", "--serve", "--dir", dir.path(), "--line", "L", "--train", "T", "--port", "0"}, 1, "are not both in"},
  };
  for (const auto& c : cases) {
    const auto r = run_program("scenario-tool", c.args);
    EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace scenario::testing
