/*
 * Draws the track plan into a matrice_punti, one point per metre, each computed from the two
 * points before it. inizia places points 0 and 1. dritto_fino and curva_fino then extend the plan
 * to a target point through prolunga_fino, which keeps prossimo_ and the cap at
 * ultimo_punto_ammesso. termina finishes straight. The calls must come in that order: inizia
 * first, then the extensions in rising order, then termina. passo and classe_del_passo are static,
 * with no plan state: passo makes one step, and classe_del_passo finds the class that made a given
 * step.
 */
#include "compiler/track_plan.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace scenario {

namespace {

// One step of a curve: a point on from the last two, turned by k. The order
// of the operations is part of the plan's bytes. (Straight on is
// matrice_punti::prolunga_dritto.)
struct curva_di {
  // Signed change of heading per metre; a negative k bends to the other side.
  double k;
  // Worked example: from (0, 0), (0, 1) with k = 0.001, dx = 0 and dy = 1, so x = 0 + (0 + 0.001)
  // = 0.001 and y = 1 + (1 − 0) = 2; the next point is (0.001, 2).
  void operator()(double x0, double y0, double x1, double y1, double& x, double& y) const {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    x = x1 + (dx + k * dy);
    y = y1 + (dy - k * dx);
  }
};

// Index classe − 1: class 1 is 0.0001 per metre, class 6 is 0.003.
constexpr std::array<double, 6> curvature{0.0001, 0.0002, 0.0004, 0.001, 0.002, 0.003};

}  // namespace

// Class 0 (straight) and every negative class give nullopt here, so callers pass the magnitude and
// apply the side themselves, as passo does.
std::optional<double> tracciato::curvatura(int classe) {
  if (classe < 1 || classe > static_cast<int>(curvature.size())) return std::nullopt;
  return curvature[static_cast<size_t>(classe - 1)];
}

void tracciato::passo(double x0, double y0, double x1, double y1, int classe, double& x, double& y) {
  if (classe == 0) {
    x = x1 + (x1 - x0);
    y = y1 + (y1 - y0);
    return;
  }
  // |classe| must be 1 .. 6 here, because curvatura's result is dereferenced without a check.
  const double k = *curvatura(classe < 0 ? -classe : classe);
  curva_di{classe < 0 ? -k : k}(x0, y0, x1, y1, x, y);
}

std::optional<int> tracciato::classe_del_passo(double x0, double y0, double x1, double y1, double x,
                                               double y) {
  // Compares the bit patterns rather than using ==, so 0.0 and −0.0 count as different. A point
  // therefore matches only when a class reproduces it bit for bit.
  const auto uguale = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  double xc = 0, yc = 0;
  passo(x0, y0, x1, y1, 0, xc, yc);
  // Straight is tried first, so a step that several classes reproduce is reported as 0. For
  // example, when the two previous points coincide (dx = dy = 0), every class gives the same
  // point.
  if (uguale(xc, x) && uguale(yc, y)) return 0;
  for (int c = 1; c <= static_cast<int>(curvature.size()); ++c) {
    // The tries go 1, −1, 2, −2, … 6, −6, so the smallest magnitude wins, and the positive sign
    // wins over the negative.
    for (int classe : {c, -c}) {
      passo(x0, y0, x1, y1, classe, xc, yc);
      if (uguale(xc, x) && uguale(yc, y)) return classe;
    }
  }
  // Reached when none of the 13 candidate steps gives the exact bits.
  return std::nullopt;
}

void tracciato::inizia() {
  // Calling inizia again restarts the plan: prossimo_ goes back to 2, so later extensions
  // overwrite from point 2 on.
  m_.imposta_intero(0, 0, 0);
  m_.imposta_intero(1, 0, 1);
  prossimo_ = 2;
}

template <class Estendi>
bool tracciato::prolunga_fino(int32_t fino, Estendi estendi) {
  // The target is already computed: nothing is drawn, and the result is true even if the plan
  // earlier ran past the cap.
  if (prossimo_ > fino) return true;
  // Up to the last point allowed, or one point when already past it.
  const int32_t a = std::min(fino, std::max(prossimo_, ultimo_punto_ammesso));
  estendi(prossimo_, a);
  prossimo_ = a + 1;
  // True while the next point is still within the cap.
  return prossimo_ <= ultimo_punto_ammesso;
}

bool tracciato::dritto_fino(int32_t fino) {
  // Straight segments are left to matrice_punti::prolunga_dritto rather than computed with
  // curva_di{0}, which may differ in its last bits.
  return prolunga_fino(fino, [this](int32_t da, int32_t a) { m_.prolunga_dritto(da, a); });
}
bool tracciato::curva_fino(int32_t fino, double k) {
  // k is captured by value for the whole segment; its sign picks the side.
  return prolunga_fino(fino, [this, k](int32_t da, int32_t a) { m_.prolunga(da, a, curva_di{k}); });
}

void tracciato::termina() {
  // m_.ultimo() is the plan's last index L. Points L − 1 and L are never computed here.
  const int32_t l = m_.ultimo();
  // Runs only when points below L − 1 are still missing. Example: L = 1000 and prossimo_ = 600
  // draw points 600 .. 998 and leave prossimo_ = 999. A plan already past that point is left as it
  // is.
  if (prossimo_ <= l - 2) {
    m_.prolunga_dritto(prossimo_, l - 2);
    prossimo_ = l - 1;
  }
}

}  // namespace scenario
