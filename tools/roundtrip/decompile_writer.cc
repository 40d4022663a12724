// The two sources as text, from their rows: the sections and keywords of
// the exported scenario, one row a line.
#include <string>

#include "model/formats.h"
#include "roundtrip/decompile.h"

namespace scenario::roundtrip {

namespace {

void riga(std::string& out, const std::string& testo) {
  out += testo;
  out += "\r\n";
}

std::string numbers(std::initializer_list<int32_t> v) {
  std::string out;
  for (int32_t x : v) {
    out += ", ";
    out += std::to_string(x);
  }
  return out;
}

template <size_t N>
std::string numbers(const std::array<int32_t, N>& v) {
  std::string out;
  for (int32_t x : v) {
    out += ", ";
    out += std::to_string(x);
  }
  return out;
}

// A text value as the field reader gives it back: quoted when it holds a
// comma, begins with a quote or a blank, or ends with a blank.
std::string text_field(const std::string& t) {
  const bool quoted = t.find(',') != std::string::npos ||
                     (!t.empty() && (t.front() == '"' || t.front() == ' ' || t.front() == '\t' ||
                                     t.back() == ' ' || t.back() == '\t'));
  return quoted ? "\"" + t + "\"" : t;
}

using K = formats::Keyword;

// A row's keyword as the table of the formats writes it.
std::string kw(formats::Keyword k) { return std::string(formats::entry(k).keyword); }

}  // namespace

std::string line_description_text(const source_rows& s) {
  std::string out;
  riga(out, "[generale]");
  riga(out, kw(K::lunghezza_percorso) + numbers({s.lunghezza}));
  const K zone[3] = {K::progressiva_uno, K::progressiva_due, K::progressiva_tre};
  const K sfondi[3] = {K::sfondo_uno, K::sfondo_due, K::sfondo_tre};
  for (size_t i = 0; i < 3; ++i) {
    if (!s.progressive[i]) continue;
    const auto& z = *s.progressive[i];
    riga(out, kw(zone[i]) +
                  numbers({z.inizio, z.scostamento, z.flag}));
  }
  for (size_t i = 0; i < 3; ++i) {
    if (s.sfondi[i] != 0) riga(out, kw(sfondi[i]) + numbers({s.sfondi[i]}));
  }
  if (s.ripetizione_codici != 0) {
    // The table writes the row with 4 codes; the digit names the count.
    std::string r = kw(K::ripetizione_segnali);
    r.replace(r.find('4'), 1, std::to_string(s.ripetizione_codici));
    riga(out, r +
                  numbers({s.ripetizione_inizio, s.ripetizione_fine}));
  }
  riga(out, "[curve]");
  for (const auto& c : s.curve) {
    riga(out, std::string(formats::entry(K::curva).words[0]) + (c.sinistra ? "s" : "d") + std::to_string(c.classe) +
                  numbers({c.inizio, c.lunghezza}));
  }
  riga(out, "[pendenze]");
  for (const auto& p : s.pendenze) riga(out, kw(K::pendenza) + numbers({p.posizione, p.valore}));
  riga(out, "[montagne]");
  for (const auto& m : s.montagne) riga(out, kw(K::montagna) + numbers({m.inizio, m.fine, m.tipo}));
  // The sections of the exported line: the maximum-speed boards under
  // "[cartelli]", the text boards under "[indicazioni]".
  riga(out, "[cartelli]");
  for (const auto& b : s.indicatori) {
    riga(out, kw(K::indicatori_v) + numbers({b.posizione}) + numbers(b.valori));
  }
  riga(out, "[indicazioni]");
  for (const auto& c : s.cartelli) {
    riga(out, kw(K::cartello_indicatore) + numbers({c.posizione}) + ", " + text_field(c.testo));
  }
  riga(out, "[fine]");
  return out;
}

std::string service_description_text(const source_rows& s) {
  std::string out;
  riga(out, "[generale]");
  if (s.vetture != 0) riga(out, kw(K::vetture) + numbers({s.vetture}));
  if (s.massa_frenata != 0) riga(out, kw(K::massa_frenata) + numbers({s.massa_frenata}));
  if (s.sabbia != 0) riga(out, kw(K::sabbia) + numbers({s.sabbia}));
  if (s.orologio != std::array<int32_t, 3>{}) riga(out, kw(K::orologio) + numbers(s.orologio));
  riga(out, "[aderenze]");
  for (const auto& a : s.aderenze) riga(out, kw(K::aderenza) + numbers({a.posizione, a.valore}));
  riga(out, "[vel_limite]");
  for (const auto& v : s.velocita) riga(out, kw(K::velocita) + numbers({v.posizione, v.valore}));
  auto stazione = [&](const riga_stazione& st) {
    riga(out, kw(K::stazione) + numbers(st.valori) + ", " + text_field(st.nome));
  };
  auto segnale = [&](const riga_segnale& sg) { riga(out, kw(K::segnale) + numbers(sg.valori)); };
  riga(out, "[stazioni]");
  if (s.ordine.empty()) {
    for (const auto& st : s.stazioni) stazione(st);
  } else {
    // Stations and signals interleaved: the order decides which approach
    // mark a shared cell keeps.
    for (const auto& o : s.ordine) {
      if (o.stazione) {
        stazione(s.stazioni[o.indice]);
      } else {
        segnale(s.segnali[o.indice]);
      }
    }
  }
  riga(out, "[rallentamenti]");
  for (const auto& r : s.rallentamenti) riga(out, kw(K::rallentamento) + numbers(r.valori));
  riga(out, "[segnali]");
  if (s.ordine.empty()) {
    for (const auto& sg : s.segnali) segnale(sg);
  }
  // The exported service has no speed-board points; where there are some,
  // they have a section of their own before the closing ones.
  if (!s.abbattimenti.empty()) {
    riga(out, "[abbattimenti]");
    for (const auto& a : s.abbattimenti) riga(out, kw(K::abbattimento) + numbers({a.posizione, a.valore}));
  }
  riga(out, "[codici]");
  riga(out, "[fine]");
  return out;
}

}  // namespace scenario::roundtrip
