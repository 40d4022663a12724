#include <algorithm>
#include <sstream>

#include "compiler/kilometre_posts.h"
#include "model/binary_reader.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

namespace {

// Labels a table row for the warning text; the three chainage rows share one label, and any row
// not listed counts as a station or text row.
const char* row_role(int r) {
  switch (r) {
    case 0: return "row 0";
    case riga_progressiva_tre:
    case riga_progressiva_due:
    case riga_progressiva_uno: return "kilometre zone row";
    case riga_treno: return "train row";
    case riga_linea: return "line and header row";
    case riga_ripetizione: return "repetition and clock row";
    default: return "station or text row";
  }
}

// One warning per row of the table that differs, naming its fields.
// The fields of one record or cell that differ, as "NAME A in the file, B
// from the sources, ...".
class differing_fields {
 public:
  // u is always the file's value and v the sources'. The unary plus promotes character-sized
  // fields, so a uint8_t prints as a number rather than as a raw byte.
  template <class T>
  void compare(const char* nome, const T& u, const T& v) {
    if (u == v) return;
    std::ostringstream o;
    o << +u << " in the file, " << +v << " from the sources";
    add(std::string(nome) + " " + o.str());
  }
  // Entries are joined with commas, so an empty text means that no field differed, which the
  // callers test.
  void add(const std::string& difference) {
    text_ += (text_.empty() ? "" : ", ") + difference;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

// Each row is compared on its own and gets at most one warning that lists all of its differing
// fields.
void compare_tables(const std::array<record_sim, righe_tabella_sim>& a,
                    const std::array<record_sim, righe_tabella_sim>& b, const std::string& file,
                    Diagnostics* diag) {
  for (int r = 0; r < righe_tabella_sim; ++r) {
    const record_sim& x = a[static_cast<size_t>(r)];
    const record_sim& y = b[static_cast<size_t>(r)];
    differing_fields differing;
    differing.compare("tipo", x.tipo, y.tipo);
    differing.compare("inizio", x.inizio, y.inizio);
    differing.compare("fine", x.fine, y.fine);
    differing.compare("progressiva", x.progressiva, y.progressiva);
    differing.compare("b1", x.b1, y.b1);
    if (x.testo != y.testo) {
      differing.add("testo \"" + x.testo + "\" in the file, \"" + y.testo + "\" from the sources");
    }
    differing.compare("i1", x.i1, y.i1);
    differing.compare("i2", x.i2, y.i2);
    differing.compare("i3", x.i3, y.i3);
    differing.compare("i4", x.i4, y.i4);
    differing.compare("i5", x.i5, y.i5);
    differing.compare("b2", x.b2, y.b2);
    differing.compare("b3", x.b3, y.b3);
    differing.compare("b4", x.b4, y.b4);
    differing.compare("b5", x.b5, y.b5);
    differing.compare("orario", x.orario, y.orario);
    if (!differing.text().empty()) {
      diag->push_back(warning("decompile-mismatch", file,
                              "row " + std::to_string(r) + " (" + row_role(r) +
                                  ") cannot be produced: " + differing.text()));
    }
  }
}

void compare_cells(const std::vector<cella>& a, const std::vector<cella>& b,
                   const std::array<record_sim, righe_tabella_sim>& tabella, const std::string& file,
                   Diagnostics* diag) {
  // The kilometre posts are built from the file's table, so the positions in the messages follow
  // the file's chainage.
  const chilometrica posti(tabella);
  // A size mismatch is reported once, and then only the cells both vectors share are compared.
  if (a.size() != b.size()) {
    diag->push_back(warning("decompile-mismatch", file,
                            std::to_string(a.size()) + " cells in the file, " +
                                std::to_string(b.size()) + " from the sources"));
  }
  const size_t n = std::min(a.size(), b.size());
  // One warning per stretch of neighbouring cells that differ in the same
  // way (a tunnel of another kind is one warning, not one per cell).
  constexpr size_t max_warnings = 200;
  size_t counted = 0;
  size_t da = 0;
  std::string stretch;  // the differences of the stretch that ends at the cell before
  // Emits the open stretch from cell da to a_cella inclusive, if it holds differences. Because
  // cells are 50 m apart, cells 10 .. 12 report 500 .. 600 m with 500 as the position. counted
  // keeps rising past the cap so that the summary can count the stretches it dropped.
  auto close_run = [&](size_t a_cella) {
    if (stretch.empty()) return;
    if (++counted > max_warnings) return;
    const int32_t m0 = static_cast<int32_t>(50 * da);
    const int32_t m1 = static_cast<int32_t>(50 * a_cella);
    std::string dove;
    if (a_cella == da) {
      dove = "cell " + std::to_string(da) + " (km " + testo_post(posti.post(m0)) + ", " +
             std::to_string(m0) + " m)";
    } else {
      dove = "cells " + std::to_string(da) + " .. " + std::to_string(a_cella) + " (km " +
             testo_post(posti.post(m0)) + " .. " + testo_post(posti.post(m1)) + ", " +
             std::to_string(m0) + " .. " + std::to_string(m1) + " m)";
    }
    diag->push_back(
        warning("decompile-mismatch", file, dove + " cannot be produced: " + stretch, m0));
  };
  for (size_t c = 0; c < n; ++c) {
    const cella& x = a[c];
    const cella& y = b[c];
    differing_fields differing;
    differing.compare("tipo", x.tipo, y.tipo);
    differing.compare("dato1", x.dato1, y.dato1);
    differing.compare("dato2", x.dato2, y.dato2);
    differing.compare("dato3", x.dato3, y.dato3);
    differing.compare("dato4", x.dato4, y.dato4);
    differing.compare("tempo", x.tempo, y.tempo);
    differing.compare("avvicinamento", x.avvicinamento, y.avvicinamento);
    differing.compare("galleria", x.galleria, y.galleria);
    differing.compare("velocita", x.velocita, y.velocita);
    differing.compare("pendenza", x.pendenza, y.pendenza);
    differing.compare("aderenza", x.aderenza, y.aderenza);
    const std::string& campi = differing.text();
    // A cell that differs exactly as the previous one extends the stretch. Any other cell ends it
    // and opens a new one; a new stretch with no differences is ignored by close_run.
    if (campi == stretch && !campi.empty()) continue;
    if (c > 0) close_run(c - 1);
    stretch = campi;
    da = c;
  }
  // Flushes the stretch that is still open at the last compared cell.
  if (n > 0) close_run(n - 1);
  if (counted > max_warnings) {
    diag->push_back(warning("decompile-mismatch", file,
                            std::to_string(counted - max_warnings) + " more stretches of cells differ"));
  }
}

void compare_plans(const std::string& a, const std::string& b, const std::string& file,
                   Diagnostics* diag) {
  matrice_punti x, y;
  // When either read returns true or the last point indexes differ, the points are not compared,
  // and only the two byte sizes are reported.
  if (leggi_matrice_linea(a, &x) || leggi_matrice_linea(b, &y) || x.ultimo() != y.ultimo()) {
    diag->push_back(warning("decompile-mismatch", file,
                            "the track plan from the sources has another size (" +
                                std::to_string(b.size()) + " bytes, the file " +
                                std::to_string(a.size()) + ")"));
    return;
  }
  int32_t runs = 0;
  for (int32_t i = 0; i <= x.ultimo(); ++i) {
    // The coordinates are compared bit for bit, so -0.0 against 0.0 counts as a difference.
    const bool same = x.tipo(i) == y.tipo(i) && same_bits(x.x(i), y.x(i)) &&
                        same_bits(x.y(i), y.y(i));
    if (same) continue;
    int32_t j = i;
    // Extends j over the following points that also differ, so that one warning covers the whole
    // run i .. j.
    while (j + 1 <= x.ultimo() &&
           !(x.tipo(j + 1) == y.tipo(j + 1) && same_bits(x.x(j + 1), y.x(j + 1)) &&
             same_bits(x.y(j + 1), y.y(j + 1)))) {
      ++j;
    }
    // Only the first 50 runs are reported, with the point index as the position; no count of the
    // rest follows.
    if (++runs <= 50) {
      diag->push_back(warning("decompile-mismatch", file,
                              "track plan points " + std::to_string(i) + " .. " +
                                  std::to_string(j) + " cannot be produced",
                              i));
    }
    // The loop's increment then resumes at j + 1, which either matches or lies past the end.
    i = j;
  }
}

}  // namespace scenario::roundtrip::detail
