#include <algorithm>

#include "compiler/chainage_sort.h"
#include "compiler/kilometre_posts.h"
#include "model/formats.h"
#include "roundtrip/decompile_parts.h"

namespace scenario::roundtrip::detail {

void general_rows(const route_view& v, source_rows& s) {
  const auto& t = v.t;
  const int32_t P = v.P;
  Diagnostics* diag = v.diag;
  const std::string& file_sim = v.file_sim;
  // Route length.
  s.lunghezza = t[riga_treno].fine;
  // The length is kept only if it is non-negative, within the format's bound for the route length
  // keyword, and gives the route file's last cell P. Otherwise it is derived back from P, clamped
  // at zero.
  if (s.lunghezza < 0 || s.lunghezza > formats::entry(formats::Keyword::lunghezza_percorso).values[0].hi ||
      celle_da_lunghezza(s.lunghezza) != P) {
    const int32_t da_celle = std::max(0, 50 * P - punti_da_lunghezza(0));
    diag->push_back(warning("decompile-mismatch", file_sim,
                            "row 84: route length " + std::to_string(s.lunghezza) +
                                " m does not give the route file's " + std::to_string(P + 1) +
                                " cells; " + std::to_string(da_celle) + " m is written"));
    s.lunghezza = da_celle;
  }
  const auto& d = v.d;
  // Only reported: the track plan's last point is checked against the one the possibly corrected
  // length gives, and nothing is changed.
  if (d.matrice && d.matrice->ultimo() != punti_da_lunghezza(s.lunghezza)) {
    diag->push_back(warning(
        "decompile-mismatch", v.file_linea,
        "the track plan has points 0 .. " + std::to_string(d.matrice->ultimo()) +
            ", the route length gives 0 .. " + std::to_string(punti_da_lunghezza(s.lunghezza))));
  }

  // Chainage rows: the arrangement of "tre", "due", "uno" that the sort
  // turns into the stored rows 81, 82, 83, rows of three zeros left out.
  {
    righe_chilometriche stored{};
    for (size_t i = 0; i < 3; ++i) {
      const record_sim& r = t[static_cast<size_t>(riga_progressiva_tre) + i];
      stored[i] = {r.inizio, r.fine, r.progressiva};
    }
    // Asks for the rows that the compile's sort turns into the stored zones; when there are none,
    // the stored rows are used as they are.
    std::optional<righe_chilometriche> chosen = progressive_da_scrivere(stored);
    if (!chosen) {
      diag->push_back(
          warning("decompile-mismatch", file_sim,
                  "rows 81 to 83: no three chainage rows sort into the stored kilometre "
                  "zones; they are written as stored"));
      chosen = stored;
      // In that fallback, each zone whose third value is 1 has aggiunta_zona_decrescente taken off
      // its end, and the subtraction wraps in unsigned arithmetic.
      for (auto& zona : *chosen) {
        if (zona[2] == 1) {
          zona[1] = static_cast<int32_t>(static_cast<uint32_t>(zona[1]) -
                                      static_cast<uint32_t>(aggiunta_zona_decrescente));
        }
      }
    }
    // Row 81 is read from "tre", 82 from "due", 83 from "uno".
    for (size_t i = 0; i < 3; ++i) {
      // The order is reversed, so progressive[0] takes the third stored zone; an all-zero zone
      // leaves its entry unset.
      const riga_chilometrica& zona = (*chosen)[2 - i];
      if (zona == riga_chilometrica{}) continue;
      s.progressive[i] = riga_progressiva{zona[0], zona[1], zona[2]};
    }
  }

  // The background triple takes the start, then the chainage, then the end, which is not the
  // record's field order.
  s.sfondi = {t[riga_linea].inizio, t[riga_linea].progressiva, t[riga_linea].fine};

  // Signal repetition.
  {
    const record_sim& r = t[riga_ripetizione];
    s.ripetizione_inizio = r.inizio;
    s.ripetizione_fine = r.fine;
    // With a repetition end, only 4 and 9 are kept as code counts, so a stored 7 becomes 4 with a
    // warning.
    if (r.fine != 0) {
      s.ripetizione_codici = r.progressiva == 9 ? 9 : 4;
      if (r.progressiva != 4 && r.progressiva != 9) {
        diag->push_back(warning("decompile-mismatch", file_sim,
                                "row 86: code count " + std::to_string(r.progressiva) +
                                    " is neither 4 nor 9; 4 is written"));
      }
    } else {
      // Without an end, a start alone implies 4 codes, and neither gives 0.
      s.ripetizione_codici = r.inizio != 0 ? 4 : 0;
      if (r.progressiva != 0) {
        diag->push_back(
            warning("decompile-mismatch", file_sim,
                    "row 86: a code count without a repetition end cannot be produced"));
      }
    }
  }
}

void train_rows(const route_view& v, source_rows& s) {
  const auto& t = v.t;
  // The braked mass and the car count come from the train row; the sand and the clock come from
  // the repetition row's integer fields.
  s.massa_frenata = t[riga_treno].inizio;
  s.vetture = t[riga_treno].progressiva;
  s.sabbia = t[riga_ripetizione].i1;
  s.orologio = {t[riga_ripetizione].i3, t[riga_ripetizione].i4, t[riga_ripetizione].i5};
}

void unfilled_table_rows(const route_view& v, const std::string& nome_linea,
                         const std::string& nome_treno, size_t text_boards) {
  const auto& t = v.t;
  Diagnostics* diag = v.diag;
  const std::string& file_sim = v.file_sim;
  // Row 0 holds values when its text, type, chainage or timetable is set. Only the 81st text board
  // fills it, so with fewer boards it cannot be produced.
  if (!t[0].testo.empty() || t[0].tipo || t[0].progressiva || t[0].orario) {
    if (text_boards < 81) {
      diag->push_back(warning("decompile-mismatch", file_sim,
                              "row 0 holds values, but only the 81st text board fills it"));
    }
  }
  // The names are compared exactly, so any difference in case or spacing is reported as well.
  if (t[riga_linea].testo != nome_linea) {
    diag->push_back(warning("decompile-mismatch", file_sim,
                            "row 85 names the line \"" + t[riga_linea].testo +
                                "\", the files are named for \"" + nome_linea + "\""));
  }
  if (t[riga_ripetizione].testo != nome_treno) {
    diag->push_back(warning("decompile-mismatch", file_sim,
                            "row 86 names the train \"" + t[riga_ripetizione].testo +
                                "\", the files are named for \"" + nome_treno + "\""));
  }
}

}  // namespace scenario::roundtrip::detail
