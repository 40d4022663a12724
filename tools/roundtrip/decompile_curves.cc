#include <cmath>

#include "compiler/track_plan.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

// Curves from the heading change of each step: every point 2 .. L − 2 is
// either straight on from the two before it or turned by one of the twelve
// curvatures; runs of one curvature are one curve row each.
std::vector<riga_curva> curves_from(const matrice_punti& m, const std::string& file,
                                    Diagnostics* diag) {
  std::vector<riga_curva> out;
  const int32_t L = m.ultimo();
  int current = 0;  // 0 straight, 1..6 right, -1..-6 left
  int32_t run_start = 0;
  int32_t unmatched_points = 0;
  int32_t first_unmatched = -1;
  auto close_run = [&](int32_t fine_esclusa) {
    if (current != 0) {
      riga_curva r;
      r.inizio = run_start - 1;
      r.lunghezza = fine_esclusa - run_start;
      r.classe = current > 0 ? current : -current;
      r.sinistra = current < 0;
      out.push_back(r);
    }
  };
  for (int32_t i = 2; i <= L - 2; ++i) {
    if (m.tipo(i) != tipo_elemento::doppio || m.tipo(i - 1) == tipo_elemento::vuoto ||
        m.tipo(i - 2) == tipo_elemento::vuoto) {
      continue;
    }
    const double x0 = m.x(i - 2), y0 = m.y(i - 2), x1 = m.x(i - 1), y1 = m.y(i - 1);
    const double xi = m.x(i), yi = m.y(i);
    int found = 0;
    if (const auto classe = tracciato::classe_del_passo(x0, y0, x1, y1, xi, yi)) {
      found = *classe;
    } else {
      // The nearest step, straight on where it is as near as any curve.
      const auto errore = [&](int classe) {
        double x = 0, y = 0;
        tracciato::passo(x0, y0, x1, y1, classe, x, y);
        return std::abs(x - xi) + std::abs(y - yi);
      };
      double migliore = -1;
      int nearest = 0;
      for (int c = 1; tracciato::curvatura(c); ++c) {
        for (int classe : {c, -c}) {
          if (migliore < 0 || errore(classe) < migliore) {
            migliore = errore(classe);
            nearest = classe;
          }
        }
      }
      found = errore(0) <= migliore ? 0 : nearest;
      if (unmatched_points++ == 0) first_unmatched = i;
    }
    if (found != current) {
      close_run(i);
      current = found;
      run_start = i;
    }
  }
  close_run(L - 1);
  if (unmatched_points > 0) {
    diag->push_back(warning("decompile-track-plan", file,
                            std::to_string(unmatched_points) +
                                " track plan point(s) follow neither a straight step nor any curve "
                                "class, the first at point " +
                                std::to_string(first_unmatched) +
                                "; the nearest curve is written for each"));
  }
  return out;
}

}  // namespace scenario::roundtrip::detail
