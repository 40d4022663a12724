// What the two scenario text files are, written once: every row keyword of
// the line and the service description with the values it takes, in order,
// each value's name, unit, the range its stored field keeps unchanged, how
// it is stored and what it means to an author; and the object codes of a
// route cell with the words each part of the toolkit names them by.
//
// The readers match their keywords through these entries, `explain` prints
// them, the format documents' value tables are generated from them, and the
// tests check every other user against them. The data is constexpr: reading
// it costs nothing at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::formats {

// The file a row belongs to.
enum class File : uint8_t { line, service };
// Where in its file a row is read: the line description's general section or
// its lists, or the service description (after its "[generale]").
enum class Section : uint8_t { general, lists, service };
// How the keyword field is compared with the row's words.
enum class Case : uint8_t { any, exact };

// What the range of a value is measured against.
enum class Range : uint8_t {
  fixed,    // lo .. hi
  shared,   // a part of a stored form: the whole form must lie in lo .. hi
  route,    // a position on the route: 0 .. 50·P − 100
  station,  // a station's position: 0 .. 50·P − 800
  text,     // a text field, at most 65535 bytes
};

// How a value not refused by the reader is kept in its stored field, when
// that can differ from what was written.
enum class Store : uint8_t {
  as_written,   // kept as written, or refused
  low8,         // the low 8 bits
  low16,        // the low 16 bits, signed
  gradient,     // gradient + 100 in 8 bits
  speed,        // km/h / 5 rounded to the nearest (halves to even), in 8 bits
  tunnel_kind,  // above 10: kind - 10 (and markers); the low 8 bits
};

struct Value {
  std::string_view name;  // as the rows and the recorders call it
  std::string_view unit;  // "m", "km/h", "" when it has none
  Range range = Range::fixed;
  int64_t lo = 0, hi = 0;   // the range, for Range::fixed
  std::string_view stored;  // where and how it is stored
  std::string_view meaning; // what it means to an author
  // The reader refuses a value outside lo .. hi (fault 25, or its own).
  bool checked = false;
  Store store = Store::as_written;
};

// The row keywords, in the order of the table below.
enum class Keyword : uint8_t {
  lunghezza_percorso,
  progressiva_uno,
  progressiva_due,
  progressiva_tre,
  sfondo_uno,
  sfondo_due,
  sfondo_tre,
  ripetizione_segnali,
  pendenza,
  curva,
  montagna,
  indicatori_v,
  cartello_indicatore,
  massa_frenata,
  vetture,
  velocita,
  aderenza,
  orologio,
  sabbia,
  segnale,
  rallentamento,
  abbattimento,
  stazione,
};

struct Entry {
  Keyword id;
  File file;
  Section section;
  std::string_view keyword;  // as an author writes it ("lunghezza percorso")
  // The keyword field matches when it contains every one of these words.
  std::array<std::string_view, 2> words;
  Case match;
  // The spellings an unknown keyword field is compared with for a "did you
  // mean" (lower case, without digits).
  std::array<std::string_view, 2> hints;
  std::span<const Value> values;
  std::string_view effect;  // what the row does
  // The fault numbers the row can give and why, as the format documents'
  // keyword tables show them; empty when it gives none of its own.
  std::string_view faults = {};
};

namespace detail {
inline constexpr int64_t i8min = 0, u8max = 255, i16min = -32768, i16max = 32767;
inline constexpr int64_t i32min = -2147483648LL, i32max = 2147483647LL;

inline constexpr Value lunghezza[] = {
    {"lunghezza", "m", Range::fixed, 0, 1000000,
     "row 84 `fine` (32 bits); sizes the route: cells 0 .. P, track-plan points 0 .. L, with "
     "L = lunghezza + 7000 and P = L / 50 rounded",
     "the route length", true},
};
#define SCENARIO_ZONA(riga)                                                                        \
  {"start", "m", Range::fixed, i32min, i32max,                                                     \
   "row " riga " `inizio` (32 bits); a multiple of 50; the three zones are then ordered by "       \
   "decreasing start",                                                                             \
   "the route position where this kilometre-post zone begins"},                                   \
      {"offset", "m", Range::fixed, i32min, i32max,                                                \
       "row " riga " `fine` (32 bits); a multiple of 50; 100 is added when the flag is 1",         \
       "stored as row " riga " `fine`, read by the simulator"},                                    \
      {"flag", "", Range::fixed, i32min, i32max, "row " riga " `progressiva` (32 bits)",           \
       "1 asks for 100 to be added to the offset when the zones are ordered"}
inline constexpr Value zona_uno[] = {SCENARIO_ZONA("83")};
inline constexpr Value zona_due[] = {SCENARIO_ZONA("82")};
inline constexpr Value zona_tre[] = {SCENARIO_ZONA("81")};
#undef SCENARIO_ZONA
inline constexpr Value sfondo_uno[] = {{"sfondo", "", Range::fixed, i32min, i32max, "row 85 `inizio` (32 bits)",
                                        "background one: stored as row 85 `inizio`, read by the simulator"}};
inline constexpr Value sfondo_due[] = {
    {"sfondo", "", Range::fixed, i32min, i32max, "row 85 `progressiva` (32 bits)",
     "background two: stored as row 85 `progressiva`, read by the simulator"}};
inline constexpr Value sfondo_tre[] = {{"sfondo", "", Range::fixed, i32min, i32max, "row 85 `fine` (32 bits)",
                                        "background three: stored as row 85 `fine`, read by the simulator"}};
inline constexpr Value ripetizione[] = {
    {"inizio", "m", Range::fixed, i32min, i32max, "row 86 `inizio` (32 bits); a multiple of 50",
     "the start of the stretch where signals are repeated in the cab"},
    {"fine", "m", Range::fixed, i32min, i32max,
     "row 86 `fine` (32 bits); a multiple of 50; an end of 0 stores 0 codes",
     "the end of that stretch; 0 turns the repetition off"},
};
inline constexpr Value pendenza[] = {
    {"posizione", "m", Range::route, 0, 0, "fills the cells from the cell of posizione / 50 on",
     "where the gradient begins"},
    {"gradient", "", Range::fixed, -100, 155,
     "`pendenza` of each cell = gradient + 100 (low 8 bits); 100 is level",
     "the gradient in force from posizione on", false, Store::gradient},
};
inline constexpr Value curva[] = {
    {"start", "m", Range::route, 0, 0, "track-plan points; straight track up to start (not stored in a cell)",
     "where the curve begins"},
    {"length", "m", Range::fixed, 0, 1000000,
     "the track-plan points start .. start + length turn by the curvature per metre",
     "the length of the curve"},
};
inline constexpr Value montagna[] = {
    {"inizio", "m", Range::route, 0, 0, "`montagna_inizio`; the tunnel kind from the cell of inizio / 50",
     "the start of the tunnel"},
    {"fine", "m", Range::fixed, i32min, i32max,
     "`montagna_fine`; the tunnel kind up to the cell of fine / 50 - 1", "the end of the tunnel"},
    {"tipo", "", Range::fixed, 0, 265,
     "`galleria` of each cell (low 8 bits); above 10: tipo - 10, and a tunnel marker (object 11) on every "
     "fourth free cell; 3 when it starts 150 m or less after the previous tunnel ends",
     "the tunnel kind", false, Store::tunnel_kind},
};
#define SCENARIO_LATO(nome, dato, forma)                                                          \
  {nome, "", Range::shared, i16min, i16max, "`" dato "` of the board's cell = " forma " (16 bits)", \
   "stored as `" dato "` of the board's cell, read by the simulator"}
inline constexpr Value indicatori_v[] = {
    {"posizione", "m", Range::route, 0, 0, "the cell of posizione / 50 + 1 gets object 6",
     "where the board stands"},
    SCENARIO_LATO("vas", "dato1", "near(vad / 5 + vas * 20)"),
    SCENARIO_LATO("vbs", "dato2", "near(vbd / 5 + vbs * 20)"),
    SCENARIO_LATO("vcs", "dato3", "near(vcd / 5 + vcs * 20)"),
    SCENARIO_LATO("strisces", "dato4", "strisces * 10 + strisced"),
    SCENARIO_LATO("vad", "dato1", "near(vad / 5 + vas * 20)"),
    SCENARIO_LATO("vbd", "dato2", "near(vbd / 5 + vbs * 20)"),
    SCENARIO_LATO("vcd", "dato3", "near(vcd / 5 + vcs * 20)"),
    SCENARIO_LATO("strisced", "dato4", "strisces * 10 + strisced"),
};
#undef SCENARIO_LATO
inline constexpr Value cartello[] = {
    {"posizione", "m", Range::route, 0, 0,
     "the cell of posizione / 50 + 1 gets object 14, `dato1` = the text's row", "where the board stands"},
    {"testo", "", Range::text, 0, 0, "`testo` of the next text row of the scenario table (80, 79, ...)",
     "the board's text, stored as written"},
};
inline constexpr Value massa_frenata[] = {
    {"percentuale", "%", Range::fixed, i32min, i32max, "row 84 `inizio` (32 bits)",
     "the percentage of braked mass"}};
inline constexpr Value vetture[] = {
    {"vetture", "", Range::fixed, i32min, i32max, "row 84 `progressiva` (32 bits)", "the number of cars"}};
inline constexpr Value velocita[] = {
    {"x", "m", Range::route, 0, 0, "fills the cells from the cell of x / 50 on", "where the speed limit begins"},
    {"v", "km/h", Range::fixed, 0, 1275,
     "`velocita` of each cell = v / 5 rounded (8 bits); multiples of 5 are kept exactly",
     "the speed limit from x on", false, Store::speed},
};
inline constexpr Value aderenza[] = {
    {"x", "m", Range::route, 0, 0, "fills the cells from the cell of x / 50 on", "where the adhesion value begins"},
    {"a", "", Range::fixed, 0, 255, "`aderenza` of each cell (low 8 bits)", "the adhesion value from x on", false,
     Store::low8},
};
inline constexpr Value orologio[] = {
    {"hours", "h", Range::fixed, i16min, i16max, "row 86 `i3` (16 bits)", "the clock at the start: hours", true},
    {"minutes", "min", Range::fixed, i16min, i16max, "row 86 `i4` (16 bits)", "the clock at the start: minutes", true},
    {"seconds", "s", Range::fixed, i16min, i16max, "row 86 `i5` (16 bits)", "the clock at the start: seconds", true},
};
inline constexpr Value sabbia[] = {
    {"sabbia", "", Range::fixed, i16min, i16max, "row 86 `i1` (16 bits)", "the sand value", true}};
#define SCENARIO_COPPIA(nome, dato, forma)                                                     \
  {nome, "", Range::shared, i16min, i16max, "`" dato "` of the signal's cell = " forma " (16 bits)", \
   "stored as `" dato "` of the signal's cell, read by the simulator"}
inline constexpr Value segnale[] = {
    {"posizione", "m", Range::route, 0, 0, "the cell of posizione / 50 + 1 gets object 1",
     "where the signal stands"},
    {"sx", "", Range::shared, i16min, i16max,
     "`dato4` = rapp * 10 + sx * 3 + dx (16 bits); approach marks (sx * 3 + dx) * 10 + k, k = 1 .. 4, in the "
     "cells 2k before the signal (8 bits); the cell keeps tempo only when sx is 2",
     "stored as `dato4` of the signal's cell and in its approach marks, read by the simulator"},
    SCENARIO_COPPIA("s1", "dato1", "s1 * 10 + d1"),
    SCENARIO_COPPIA("s2", "dato2", "s2 * 10 + d2"),
    SCENARIO_COPPIA("s3", "dato3", "s3 * 10 + d3"),
    SCENARIO_COPPIA("rapp", "dato4", "rapp * 10 + sx * 3 + dx"),
    {"dx", "", Range::shared, i16min, i16max,
     "`dato4` = rapp * 10 + sx * 3 + dx (16 bits); approach marks (sx * 3 + dx) * 10 + k (8 bits)",
     "stored as `dato4` of the signal's cell and in its approach marks, read by the simulator"},
    SCENARIO_COPPIA("d1", "dato1", "s1 * 10 + d1"),
    SCENARIO_COPPIA("d2", "dato2", "s2 * 10 + d2"),
    SCENARIO_COPPIA("d3", "dato3", "s3 * 10 + d3"),
    {"tempo", "", Range::fixed, 0, 255,
     "`tempo` of the signal's cell (low 8 bits) when sx is 2, 1 .. 100 stored as 101; otherwise 0",
     "stored as `tempo` of the signal's cell, read by the simulator", false, Store::low8},
};
#undef SCENARIO_COPPIA
inline constexpr Value rallentamento[] = {
    {"x", "m", Range::route, 0, 0,
     "start (object 3) in the cell of x / 50 + 1; when x > 1500, a warning board (object 4) 1200 m before it",
     "where the slow-down begins"},
    {"v", "km/h", Range::fixed, i16min, i16max, "`dato1` of the start, end and warning cells (16 bits)",
     "the speed of the slow-down", false, Store::low16},
    {"l", "m", Range::fixed, i32min, i32max, "end (object 2) in the cell of (x + l) / 50 + 1",
     "the length of the slow-down"},
    {"f_tt", "", Range::fixed, i16min, i16max, "`dato3` of the start and end cells (16 bits)",
     "stored as `dato3` of the start and end cells, read by the simulator", false, Store::low16},
    {"f_ta", "", Range::fixed, i32min, i32max,
     "not stored; when not 0 and x > 1500, the four cells before the warning board get advance marks "
     "(object 5) numbered 1 .. 4",
     "not 0: advance marks before the warning board"},
    {"d_v", "", Range::fixed, i16min, i16max,
     "when not 0: `dato2` of the start, end and warning cells (16 bits), and the advance marks number "
     "their `dato2` too",
     "stored as `dato2` of the slow-down's cells, read by the simulator", false, Store::low16},
};
inline constexpr Value abbattimento[] = {
    {"x", "m", Range::route, 0, 0, "the cell of x / 50 (no extra cell)", "where the board stands"},
    {"w", "km/h", Range::fixed, 0, i16max,
     "above 0: object 12 with `dato1` = w (low 16 bits); 0 or below: object 13",
     "the board's speed; 0 or below places a board without a speed", false, Store::low16},
};
#define SCENARIO_CAMPO(nome, campo, lo, hi, bit)                                             \
  {nome, "", Range::fixed, lo, hi, "row `" campo "` (" bit " bits)",                         \
   "stored as `" campo "` of the station's row, read by the simulator", true}
inline constexpr Value stazione[] = {
    {"p", "m", Range::station, 0, 0, "row `progressiva` (32 bits); a multiple of 50",
     "the station's position"},
    {"tipo", "", Range::fixed, 0, u8max, "row `tipo` (8 bits)",
     "the station kind: 5 and 6, 7 and 8 set the stop area their own way; 25 and above get no stop point",
     true},
    {"L", "m", Range::fixed, 0, i32max, "not stored; a multiple of 100; sets the stop area `inizio` .. `fine`",
     "the length of the stop area"},
    SCENARIO_CAMPO("b1", "b1", i8min, u8max, "8"),
    {"b5", "", Range::fixed, 0, u8max,
     "row `b5` (8 bits); 0 for the first station and for a length below 600 m",
     "stored as `b5` of the station's row, read by the simulator", true},
    {"b4", "", Range::fixed, 0, u8max,
     "row `b4` (8 bits); 0 for the first station and for kinds 5 to 8; not 0 moves the stop area's end "
     "50 m on",
     "stored as `b4` of the station's row, read by the simulator", true},
    SCENARIO_CAMPO("i1", "i1", i16min, i16max, "16"),
    SCENARIO_CAMPO("i2", "i2", i16min, i16max, "16"),
    SCENARIO_CAMPO("b2", "b2", i8min, u8max, "8"),
    SCENARIO_CAMPO("i3", "i3", i16min, i16max, "16"),
    SCENARIO_CAMPO("i4", "i4", i16min, i16max, "16"),
    SCENARIO_CAMPO("i5", "i5", i16min, i16max, "16"),
    SCENARIO_CAMPO("b3", "b3", i8min, u8max, "8"),
    {"hours", "h", Range::fixed, i32min, i32max,
     "row `orario` = (hours * 60 + minutes) * 60 + seconds, seconds since midnight (32 bits)",
     "the station's time: hours"},
    {"minutes", "min", Range::fixed, i32min, i32max, "row `orario`, as hours", "the station's time: minutes"},
    {"seconds", "s", Range::fixed, i32min, i32max, "row `orario`, as hours", "the station's time: seconds"},
    {"testo", "", Range::text, 0, 0, "row `testo`", "the station's name"},
};
#undef SCENARIO_CAMPO
}  // namespace detail

// Every row keyword, the line description's general section first, then its
// lists, then the service description.
inline constexpr Entry kEntries[] = {
    {Keyword::lunghezza_percorso, File::line, Section::general, "lunghezza percorso", {"lunghezza", "percorso"},
     Case::any, {"lunghezza percorso", ""}, detail::lunghezza,
     "The route length. It sizes the route: 50 m cells 0 .. P and track-plan points 0 .. L, where L = length + "
     "7000 and P = L / 50 rounded to the nearest whole number, halves to even.",
     "1 above 1,000,000; 25 when negative. Without this entry the lists cannot be read (25)."},
    {Keyword::progressiva_uno, File::line, Section::general, "progressiva chilometrica uno",
     {"progressiva", "uno"}, Case::exact, {"progressiva chilometrica uno", ""}, detail::zona_uno,
     "Kilometre-post zone one (row 83 until the zones are ordered).",
     "2 (checked after the service description) when start or offset is not a multiple of 50"},
    {Keyword::progressiva_due, File::line, Section::general, "progressiva chilometrica due",
     {"progressiva", "due"}, Case::exact, {"progressiva chilometrica due", ""}, detail::zona_due,
     "Kilometre-post zone two (row 82 until the zones are ordered).",
     "2 as for zone one"},
    {Keyword::progressiva_tre, File::line, Section::general, "progressiva chilometrica tre",
     {"progressiva", "tre"}, Case::exact, {"progressiva chilometrica tre", ""}, detail::zona_tre,
     "Kilometre-post zone three (row 81 until the zones are ordered).",
     "2 as for zone one"},
    {Keyword::sfondo_uno, File::line, Section::general, "sfondo uno", {"sfondo", "uno"}, Case::exact,
     {"sfondo uno", ""}, detail::sfondo_uno, "Background one."},
    {Keyword::sfondo_due, File::line, Section::general, "sfondo due", {"sfondo", "due"}, Case::exact,
     {"sfondo due", ""}, detail::sfondo_due, "Background two."},
    {Keyword::sfondo_tre, File::line, Section::general, "sfondo tre", {"sfondo", "tre"}, Case::exact,
     {"sfondo tre", ""}, detail::sfondo_tre, "Background three."},
    {Keyword::ripetizione_segnali, File::line, Section::general, "ripetizione segnali 4 codici",
     {"ripetizione", "segnali"}, Case::exact, {"ripetizione segnali codici", ""}, detail::ripetizione,
     "The stretch where signals are repeated in the cab; the keyword field names 4 or 9 codes, stored in row "
     "86 `progressiva`.",
     "3 start, 4 end not a multiple of 50; 5 neither `4` nor `9` in the keyword field"},
    {Keyword::pendenza, File::line, Section::lists, "pendenza", {"pendenza", ""}, Case::any, {"pendenza", ""},
     detail::pendenza, "A gradient, in force from its position on.",
     "15 position beyond the route"},
    {Keyword::curva, File::line, Section::lists, "curvad4", {"curva", ""}, Case::any, {"curvad", "curvas"},
     detail::curva,
     "A curve of the track plan; the keyword names its class by a digit 1 to 6 and its hand by a letter (an "
     "s: left, otherwise right). Read only when the track plan is built.",
     "15; 103 no class digit, or the plan passing point 1,000,000; 25 negative start or length, or a curve running past point L"},
    {Keyword::montagna, File::line, Section::lists, "montagna", {"montagna", ""}, Case::any, {"montagna", ""},
     detail::montagna, "A tunnel.",
     "15; 25 negative start, or more than 80 tunnels"},
    {Keyword::indicatori_v, File::line, Section::lists, "indicatori_vmax", {"indicatori_v", ""}, Case::any,
     {"indicatori_vmax", ""}, detail::indicatori_v, "A maximum-speed indicator board (object 6).",
     "15; 21 its cell is taken; 25 negative position, or a value that does not fit 16 bits"},
    {Keyword::cartello_indicatore, File::line, Section::lists, "cartello_indicatore", {"indicat", "cartello"},
     Case::any, {"cartello_indicatore", ""}, detail::cartello, "A text board (object 14).",
     "15; 6 its cell is taken; 25 negative position, or more than 81 text boards"},
    {Keyword::massa_frenata, File::service, Section::service, "percentuale massa frenata", {"frenata", "massa"},
     Case::any, {"percentuale massa frenata", ""}, detail::massa_frenata, "The percentage of braked mass."},
    {Keyword::vetture, File::service, Section::service, "numero vetture", {"vetture", ""}, Case::any,
     {"numero vetture", ""}, detail::vetture, "The number of cars."},
    {Keyword::velocita, File::service, Section::service, "velocita", {"velocit", ""}, Case::any,
     {"velocita", ""}, detail::velocita, "A speed limit, in force from its position on.",
     "15; 25 speed / 5 outside 0 .. 255"},
    {Keyword::aderenza, File::service, Section::service, "aderenza", {"aderenza", ""}, Case::any,
     {"aderenza", ""}, detail::aderenza, "An adhesion value, in force from its position on.",
     "15"},
    {Keyword::orologio, File::service, Section::service, "orologio", {"orologio", ""}, Case::any,
     {"orologio", ""}, detail::orologio, "The clock at the start.",
     "25 a value beyond 16 bits"},
    {Keyword::sabbia, File::service, Section::service, "sabbia", {"sabbia", ""}, Case::any, {"sabbia", ""},
     detail::sabbia, "The sand value.",
     "25 beyond 16 bits"},
    {Keyword::segnale, File::service, Section::service, "segnale", {"segnale", ""}, Case::any, {"segnale", ""},
     detail::segnale, "A signal (object 1).",
     "15, 16, 25"},
    {Keyword::rallentamento, File::service, Section::service, "rallentamento", {"rallentamento", ""}, Case::any,
     {"rallentamento", ""}, detail::rallentamento, "A slow-down (objects 2 to 5).",
     "15, 17, 18, 19, 20, 25"},
    {Keyword::abbattimento, File::service, Section::service, "abbattimento", {"abbattimento", ""}, Case::any,
     {"abbattimento", ""}, detail::abbattimento, "A speed board (object 12) or a board without a speed (13).",
     "15, 7, 25"},
    {Keyword::stazione, File::service, Section::service, "stazione", {"stazione", ""}, Case::any,
     {"stazione", ""}, detail::stazione,
     "A station or stop point: a row of the scenario table, its stop point (object 10) and approach marks.",
     "15, 8, 9, 10, 22, 24, 25"},
};

constexpr const Entry& entry(Keyword k) { return kEntries[static_cast<std::size_t>(k)]; }
constexpr std::span<const Entry> entries() { return kEntries; }
// The entries of one section, in table order.
constexpr std::span<const Entry> entries_of(Section s) {
  std::size_t a = 0;
  while (a < std::size(kEntries) && kEntries[a].section != s) ++a;
  std::size_t b = a;
  while (b < std::size(kEntries) && kEntries[b].section == s) ++b;
  return std::span<const Entry>(kEntries).subspan(a, b - a);
}
// The "did you mean" spellings of one section, in table order.
template <Section S>
constexpr auto hints_of() {
  constexpr std::size_t n = [] {
    std::size_t k = 0;
    for (const Entry& e : entries_of(S)) k += e.hints[1].empty() ? 1 : 2;
    return k;
  }();
  std::array<std::string_view, n> out{};
  std::size_t i = 0;
  for (const Entry& e : entries_of(S)) {
    for (std::string_view h : e.hints) {
      if (!h.empty()) out[i++] = h;
    }
  }
  return out;
}

std::string_view file_name(File f);      // "line description", "service description"
std::string_view section_name(Section s);

// The number of words an entry needs (1 or 2).
constexpr std::size_t word_count(const Entry& e) { return e.words[1].empty() ? 1 : 2; }

// True when the keyword field `field` matches `e` as the reader matches it
// (containment, in the entry's case mode).
bool matches(std::string_view field, const Entry& e);
// The entries a text names: those it matches as a keyword field would, in any
// case, or else those that have it as one of their words. Empty when it names
// none.
std::vector<const Entry*> find(std::string_view text);

// The stored forms that can differ from what was written; the compiler
// stores through these, and the warnings that tell an author so read them
// back.
constexpr uint8_t low8(int64_t v) { return static_cast<uint8_t>(v & 0xFF); }
constexpr int16_t low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
// A cell's gradient byte.
constexpr uint8_t gradient_byte(int64_t gradient) { return low8(gradient + 100); }
// A cell's speed byte (its fifth, rounded), or -1 when it does not fit.
int32_t speed_byte(int64_t kmh);
// The value `written` of value `i` of a row of `e` as the simulator reads it
// back, in the value's own unit, when that differs from what was written;
// nothing when it is kept (or refused by the reader). `row` holds the row's
// values as read. (A signal's short waits, 1 .. 100, all stored as 101, and
// its tempo dropped unless sx is 2, are the signal's own rules, written in
// its stored form, not told.)
std::optional<int64_t> stored_differently(const Entry& e, std::size_t i, std::span<const int32_t> row);

// The range of a value in words ("0 .. 255", "0 .. 50·P − 100 (on the route)").
std::string range_text(const Value& v);
// What `scenario-tool explain KEYWORD` prints for one entry.
std::string explanation(const Entry& e);
// The generated value tables of one file's format document, in Markdown,
// starting with its marker line.
std::string values_markdown(File f);
// The first line of the generated value section of a format document.
std::string_view values_marker(File f);
// The generated keyword table of one section (the keyword field's words, the
// case, the values, what the row does, its faults), starting with its marker
// line; what `scenario-tool explain --keywords FILE` prints, a blank line
// between sections.
std::string keywords_markdown(Section s);
std::string_view keywords_marker(Section s);

// Object codes of a route cell's `tipo`, with the words each user names them
// by.
struct ObjectKind {
  uint8_t code;
  std::string_view name;     // the enumerator of oggetto::codice
  std::string_view words;    // in the compile's messages ("signal")
  std::string_view dump;     // in `scenario-tool dump` ("slow-down end")
  std::string_view picture;  // the drawing's kind it is shown as; empty: not drawn
  std::string_view placed_by;  // the row keyword that places it; empty: none
};

inline constexpr ObjectKind kObjectKinds[] = {
    {0, "nulla", "nothing", "nothing", "", ""},
    {1, "segnale", "signal", "signal", "signal", "segnale"},
    {2, "fine_rallentamento", "end of a slow-down", "slow-down end", "slowdown", "rallentamento"},
    {3, "inizio_rallentamento", "start of a slow-down", "slow-down start", "slowdown", "rallentamento"},
    {4, "avviso_rallentamento", "slow-down warning board", "slow-down warning board", "warning-board",
     "rallentamento"},
    {5, "preavviso_rallentamento", "mark before a slow-down warning board", "slow-down advance mark",
     "advance-mark", "rallentamento"},
    {6, "indicatore_v_max", "maximum-speed indicator board", "speed indicator board", "speed-indicator",
     "indicatori_vmax"},
    {10, "arresto_stazione", "station stop point", "station stop point", "station", "stazione"},
    {11, "marcatore_galleria", "tunnel marker", "tunnel marker", "tunnel", "montagna"},
    {12, "cartello_velocita", "speed board", "speed board", "abbattimento", "abbattimento"},
    {13, "cartello_senza_velocita", "board without a speed", "board without speed", "abbattimento",
     "abbattimento"},
    {14, "cartello_indicatore", "text board", "text board", "text-board", "cartello_indicatore"},
};

constexpr std::span<const ObjectKind> object_kinds() { return kObjectKinds; }
// The kind of a code; nullptr for a code no object has.
constexpr const ObjectKind* object_kind(uint8_t code) {
  for (const ObjectKind& k : kObjectKinds) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

}  // namespace scenario::formats
