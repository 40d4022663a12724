// The step of the track plan and its way back: over every class, each hand
// and steps in many headings and lengths, the class found from a step's
// point is the class that made it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "compiler/track_plan.h"

namespace scenario {
namespace {

TEST(PlanStep, TheClassOfAStepIsTheClassThatMadeIt) {
  // Points 1 and 0 of a step: at the plan's start, far along a route, a
  // step lengthened by curve metres, and headings all round.
  const struct {
    double x1, y1, lunghezza;
  } starts[] = {{0, 1, 1}, {2500.25, -730000.5, 1}, {-99999.75, 12.5, 1.0004}, {5e5, 5e5, 1.00000001}};
  for (const auto& st : starts) {
    for (int h = 0; h < 24; ++h) {
      const double a = h * (2 * std::numbers::pi / 24);
      const double x0 = st.x1 - st.lunghezza * std::sin(a);
      const double y0 = st.y1 - st.lunghezza * std::cos(a);
      for (int classe = -6; classe <= 6; ++classe) {
        double x = 0, y = 0;
        tracciato::passo(x0, y0, st.x1, st.y1, classe, x, y);
        EXPECT_EQ(tracciato::classe_del_passo(x0, y0, st.x1, st.y1, x, y), std::optional<int>(classe))
            << "class " << classe << ", heading " << h << ", from (" << st.x1 << ", " << st.y1 << ")";
      }
    }
  }
  // A point no class gives.
  EXPECT_EQ(tracciato::classe_del_passo(0, 0, 0, 1, 0.5, 2), std::nullopt);
}

}  // namespace
}  // namespace scenario
