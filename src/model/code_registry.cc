/*
 * Builds the table of the program's diagnostic codes once, and looks codes up in it. make_registry
 * lists every code with its severity, family, title, long explanation, any rows placed before the
 * example, the faulty example row, a corrected row or nullopt, and a remedy. code_registry keeps
 * that list in a function-local static. Every lookup and filter scans it in that order: find_code
 * by exact spelling, find_code_as_typed by spelling folded to lower case with an "e" added before
 * a leading digit, and compile_warning_codes by family and severity. family_name gives the label
 * of each family.
 */
#include "model/code_registry.h"

#include <algorithm>
#include <cctype>

namespace scenario {

namespace {

using P = ExamplePlace;

// Rows that several examples share.
#define SIGNAL_ROW(pos) "segnale, " pos ", 2, 2, 3, 0, 0, 2, 2, 1, 0, 0"
// The arguments are joined to the fixed text by string-literal concatenation, so pos, length and
// name must be string literals. pos becomes the first value and length the third, the values that
// E8 and E9 check for multiples of 50 and 100.
#define STATION_ROW(pos, length, name) \
  "stazione, " pos ", 4, " length ", 0, 0, 0, 0, 0, 0, 5, 1, 1, 60, 7, 4, 0, " name
// Expands, for example, SLOW_DOWN_ROW("5000", "300", "1") to "rallentamento, 5000, 40, 300, 0, 1,
// 40". advance lands in the fifth value, which E20 describes as f_ta.
#define SLOW_DOWN_ROW(pos, length, advance) "rallentamento, " pos ", 40, " length ", 0, " advance ", 40"

// Builds a new vector on each call; code_registry calls it once and keeps the result. The order of
// the entries is the order in which lookups find a code and compile_warning_codes lists it.
std::vector<CodeEntry> make_registry() {
  // Each brace group is one entry, laid out positionally. Where the example is set up by earlier
  // rows, they come in the list before the faulty row. For E10, that list adds a third value, 77,
  // next to a row holding {p}, and the text says 77 boards leave room for one station, so the
  // second station is the one refused. An entry whose corrected row is std::nullopt has no fixed
  // example. Entries written {}, {}, std::nullopt carry no example rows at all.
  return {
      {"E1", Severity::kError, CodeFamily::kCompile, "route length above 1,000,000 m",
       "The \"lunghezza percorso\" entry of the line description gives a route longer than "
       "1,000,000 m. The route is not sized, nothing after the entry is read, and there is "
       "nothing to write.",
       {},
       {P::kLineGeneral, "lunghezza percorso, 1200000"},
       ExampleRow{P::kLineGeneral, "lunghezza percorso, 36000"},
       "Give the length in metres, at most 1000000."},
      {"E2", Severity::kError, CodeFamily::kCompile, "a chainage row's start or offset is not a multiple of 50",
       "One of the \"progressiva chilometrica\" entries of the line description has a start or "
       "an offset that is not a whole number of 50 m cells. The check is made after the service "
       "description has been read, so the files are read to their end first.",
       {},
       {P::kLineGeneral, "progressiva chilometrica uno, 0, 36020, 1"},
       ExampleRow{P::kLineGeneral, "progressiva chilometrica uno, 0, 36000, 1"},
       "Round the start and the offset to a multiple of 50."},
      {"E3", Severity::kError, CodeFamily::kCompile, "signal-repetition start is not a multiple of 50",
       "The first value of the \"ripetizione segnali\" entry, where the cab repeats the signals "
       "from, is not a multiple of 50. Reading stops there.",
       {},
       {P::kLineGeneral, "ripetizione segnali 4 codici, 1020, 30000"},
       ExampleRow{P::kLineGeneral, "ripetizione segnali 4 codici, 1000, 30000"},
       "Round the start to a multiple of 50."},
      {"E4", Severity::kError, CodeFamily::kCompile, "signal-repetition end is not a multiple of 50",
       "The second value of the \"ripetizione segnali\" entry, where the repetition ends, is not "
       "a multiple of 50. Reading stops there.",
       {},
       {P::kLineGeneral, "ripetizione segnali 4 codici, 1000, 30010"},
       ExampleRow{P::kLineGeneral, "ripetizione segnali 4 codici, 1000, 30000"},
       "Round the end to a multiple of 50; an end of 0 turns the repetition off."},
      {"E5", Severity::kError, CodeFamily::kCompile, "signal-repetition entry names neither 4 nor 9 codes",
       "The keyword field of the \"ripetizione segnali\" entry must hold the digit 4 or the "
       "digit 9, the number of codes the cab repeats. It holds neither. Reading stops there.",
       {},
       {P::kLineGeneral, "ripetizione segnali codici, 1000, 30000"},
       ExampleRow{P::kLineGeneral, "ripetizione segnali 4 codici, 1000, 30000"},
       "Write \"ripetizione segnali 4 codici\" or \"ripetizione segnali 9 codici\"."},
      {"E6", Severity::kError, CodeFamily::kCompile, "text board on an occupied cell",
       "A \"cartello_indicatore\" entry puts its board in the cell after the cell of its "
       "position, and that cell already holds another object (a speed indicator board, another "
       "text board). A cell holds one object; only a tunnel marker may be replaced. Reading "
       "stops there.",
       {{P::kLineLists, "indicatori_vmax, 2000, 90, 95, 95, 2, , , , 0"}},
       {P::kLineLists, "cartello_indicatore, 2000, (STAZIONE)(NORD    )"},
       ExampleRow{P::kLineLists, "cartello_indicatore, 2200, (STAZIONE)(NORD    )"},
       "Move one of the two objects to a position at least 50 m away from the other."},
      {"E7", Severity::kError, CodeFamily::kCompile, "abbattimento on an occupied cell",
       "An \"abbattimento\" entry goes in the cell of its position (with no cell added), and "
       "that cell already holds an object, here the signal written before it. Reading stops "
       "there.",
       {{P::kService, SIGNAL_ROW("2950")}},
       {P::kService, "abbattimento, 3000, 60"},
       ExampleRow{P::kService, "abbattimento, 3100, 60"},
       "Move the speed-board point to a free cell, 50 m or more from the other object's "
       "cell."},
      {"E8", Severity::kError, CodeFamily::kCompile, "station position is not a multiple of 50",
       "The first value of a \"stazione\" entry, the station's position, is not a multiple "
       "of 50. Reading stops there.",
       {},
       {P::kService, STATION_ROW("1025", "400", "NORD")},
       ExampleRow{P::kService, STATION_ROW("1000", "400", "NORD")},
       "Round the position to a multiple of 50."},
      {"E9", Severity::kError, CodeFamily::kCompile, "station length is not a multiple of 100",
       "The third value of a \"stazione\" entry, the length of its stop area, is not a "
       "multiple of 100. Reading stops there.",
       {},
       {P::kService, STATION_ROW("1000", "450", "NORD")},
       ExampleRow{P::kService, STATION_ROW("1000", "400", "NORD")},
       "Round the length to a multiple of 100."},
      {"E10", Severity::kError, CodeFamily::kCompile, "the station rows reach the text-board rows",
       "Stations fill the scenario table from row 1 up, the line's text boards from row 80 "
       "down; with k text boards at most 78 - k stations fit. This station is one too many. "
       "Reading stops there.",
       {{P::kLineLists, "cartello_indicatore, {p}, (BIVIO)", 77},
        {P::kService, STATION_ROW("20000", "400", "NORD")}},
       {P::kService, STATION_ROW("21000", "400", "SUD")},
       std::nullopt,
       "Remove text boards or stations until the stations and the boards together are at "
       "most 78."},
      {"E11", Severity::kError, CodeFamily::kCompile, "no free cell for the speed board before a signal in front of a slow-down warning board",
       "After reading, the compile puts a 180 km/h speed board in the cell before every signal "
       "that stands within 1 km in front of a slow-down warning board, or in the cell before "
       "that. Here both cells before the signal are taken (by two other signals), so the board "
       "cannot be placed. The rules go on to the end of the route.",
       {{P::kService, SLOW_DOWN_ROW("5000", "300", "0")},
        {P::kService, SIGNAL_ROW("3350")},
        {P::kService, SIGNAL_ROW("3400")}},
       {P::kService, SIGNAL_ROW("3450")},
       ExampleRow{P::kService, SIGNAL_ROW("3550")},
       "Leave one of the two cells (100 m) before such a signal free."},
      {"E12", Severity::kError, CodeFamily::kCompile, "no free cell for a speed board in front of a slow-down start",
       "After reading, the compile puts three 180 km/h speed boards in front of every "
       "slow-down start, each in the first free cell of a window of three: 250 to 350 m, 550 to "
       "650 m and 900 to 1000 m before it. Here the three cells of one window are all taken "
       "(by signals). The other windows still get their board.",
       {{P::kService, SIGNAL_ROW("4650")},
        {P::kService, SIGNAL_ROW("4700")},
        {P::kService, SIGNAL_ROW("4750")}},
       {P::kService, SLOW_DOWN_ROW("5000", "300", "0")},
       ExampleRow{P::kService, SLOW_DOWN_ROW("5500", "300", "0")},
       "Move the slow-down, or the objects in front of it, so that each window keeps a free "
       "cell."},
      {"E13", Severity::kError, CodeFamily::kCompile, "no free cell for a speed board in a slow stretch or before the signal after it",
       "After reading, the compile puts a 180 km/h speed board every 400 m through a slow-down "
       "below 110 km/h (in the cell due, or the one before or after it), and one before the "
       "first signal within 600 m after the slow-down's end. Here the cell due and both its "
       "neighbours are taken (by three signals). The rules go on to the end of the route.",
       {{P::kService, SIGNAL_ROW("5350")},
        {P::kService, SIGNAL_ROW("5400")},
        {P::kService, SIGNAL_ROW("5450")}},
       {P::kService, SLOW_DOWN_ROW("5000", "1000", "0")},
       ExampleRow{P::kService, SLOW_DOWN_ROW("5000", "300", "0")},
       "Leave room inside the slow stretch: no three taken cells in a row where a board is "
       "due, and a free cell just before the first signal after it."},
      {"E15", Severity::kError, CodeFamily::kCompile, "position beyond the end of the route",
       "The row's first position lies too close to the end of the route or beyond it: it may "
       "be at most 50 P - 100, where P is the last cell of the route (route length + 7000 m, in "
       "cells of 50 m); for a station, its position + 800 m must stay within the route. The "
       "rest of the file is skipped; after a row of the line description the service "
       "description is still read.",
       {},
       {P::kLineLists, "pendenza, 43000, 0"},
       ExampleRow{P::kLineLists, "pendenza, 35000, 0"},
       "Check the position against the route length of the line description, or lengthen the "
       "route."},
      {"E16", Severity::kError, CodeFamily::kCompile, "signal on an occupied cell",
       "A \"segnale\" entry puts its signal in the cell after the cell of its position, and "
       "that cell already holds an object (here a speed-board point). Reading stops there.",
       {{P::kService, "abbattimento, 2750, 60"}},
       {P::kService, SIGNAL_ROW("2700")},
       ExampleRow{P::kService, SIGNAL_ROW("2800")},
       "Move the signal or the other object so that they fall in different cells (50 m "
       "apart)."},
      {"E17", Severity::kError, CodeFamily::kCompile, "slow-down warning cell is occupied",
       "A slow-down that starts beyond 1500 m has a warning board 1200 m before its start, and "
       "that cell already holds an object (here a signal). Reading stops there.",
       {{P::kService, SIGNAL_ROW("3800")}},
       {P::kService, SLOW_DOWN_ROW("5000", "300", "0")},
       ExampleRow{P::kService, SLOW_DOWN_ROW("5200", "300", "0")},
       "Move the slow-down or the object 1200 m before it."},
      {"E18", Severity::kError, CodeFamily::kCompile, "slow-down start cell is occupied",
       "The cell after the cell of the slow-down's position, where its start mark goes, "
       "already holds an object (here a signal). Reading stops there.",
       {{P::kService, SIGNAL_ROW("5000")}},
       {P::kService, SLOW_DOWN_ROW("5000", "300", "0")},
       ExampleRow{P::kService, SLOW_DOWN_ROW("5100", "300", "0")},
       "Move the slow-down's start or the object on it."},
      {"E19", Severity::kError, CodeFamily::kCompile, "slow-down end cell is occupied",
       "The cell of the slow-down's end (its position plus its length, one cell on), where its "
       "end mark goes, already holds an object (here a signal). Reading stops there.",
       {{P::kService, SIGNAL_ROW("5300")}},
       {P::kService, SLOW_DOWN_ROW("5000", "300", "0")},
       ExampleRow{P::kService, SLOW_DOWN_ROW("5000", "400", "0")},
       "Change the slow-down's length, or move the object at its end."},
      {"E20", Severity::kError, CodeFamily::kCompile, "one of the four cells before a slow-down warning is occupied",
       "When the fifth value of a slow-down (f_ta) is not 0, the four cells before its warning "
       "board get advance marks; one of them already holds an object (here a signal). The "
       "start, end and warning marks are already placed. Reading stops there.",
       {{P::kService, SIGNAL_ROW("3700")}},
       {P::kService, SLOW_DOWN_ROW("5000", "300", "1")},
       ExampleRow{P::kService, SLOW_DOWN_ROW("5400", "300", "1")},
       "Keep the 200 m before the warning board (1200 m before the start) free, or set f_ta "
       "to 0."},
      {"E21", Severity::kError, CodeFamily::kCompile, "indicator board on an occupied cell",
       "An \"indicatori_vmax\" entry puts its board in the cell after the cell of its "
       "position, and that cell already holds an object (here a text board). Reading stops "
       "there.",
       {{P::kLineLists, "cartello_indicatore, 2000, (STAZIONE)(NORD    )"}},
       {P::kLineLists, "indicatori_vmax, 2000, 90, 95, 95, 2, , , , 0"},
       ExampleRow{P::kLineLists, "indicatori_vmax, 2200, 90, 95, 95, 2, , , , 0"},
       "Move one of the two boards to a position at least 50 m away from the other."},
      {"E22", Severity::kError, CodeFamily::kCompile, "station begins less than 350 m after the previous one ends",
       "Stations must come in ascending position, each stop area starting at least 350 m after "
       "the previous station's stop area ends. Here the first station's area ends at 1200 m "
       "and the second one's starts at 1300 m. Reading stops there.",
       {{P::kService, STATION_ROW("1000", "400", "NORD")}},
       {P::kService, STATION_ROW("1500", "400", "SUD")},
       ExampleRow{P::kService, STATION_ROW("1800", "400", "SUD")},
       "Move the station further on, shorten a stop area, or put the rows in ascending "
       "order."},
      {"E24", Severity::kError, CodeFamily::kCompile, "station stop point would fall in cell 1 or before",
       "A station's stop point goes in the cell before the end of its stop area; it must lie "
       "beyond cell 1 (beyond 100 m). Reading stops there.",
       {},
       {P::kService, STATION_ROW("0", "100", "NORD")},
       ExampleRow{P::kService, STATION_ROW("500", "400", "NORD")},
       "Place the first station further from the start of the route."},
      {"E25", Severity::kError, CodeFamily::kCompile, "a value that cannot be read or placed",
       "A value of the row cannot be used: it is not a whole number (a decimal point, a "
       "letter), it is too large for a field that is checked (most fields take 32 bits; one-byte "
       "station fields 0 to 255, the clock and sand -32768 to 32767; other narrow fields keep "
       "their low bits, with the warning value-not-kept), the row is cut short by the end of "
       "the file, a position is negative, the line description gives no route length, there "
       "are more than 80 tunnels or 81 text boards, a curve runs past the end of the track "
       "plan, or the service description does not exist or is empty. Reading stops there; the "
       "message names the value and the reason.",
       {},
       {P::kService, "sabbia, 70000"},
       ExampleRow{P::kService, "sabbia, 0"},
       "Write the value as a whole number within its field's range, and finish the row."},
      {"E101", Severity::kError, CodeFamily::kCompile, "line description file not found",
       "There is no file named LINE_linea.txt (the line name, an underscore, \"linea.txt\") "
       "in the folder. Nothing is read and nothing is written.",
       {},
       {P::kLineFileName, "Nord-linea.txt"},
       ExampleRow{P::kLineFileName, "Nord_linea.txt"},
       "Check the folder, the line name and the file's name: an underscore before "
       "\"linea.txt\"."},
      {"E102", Severity::kError, CodeFamily::kCompile, "no [generale] entry in the line description",
       "The line description is read from its \"[generale]\" field on; the file has none "
       "(here the header is misspelt), so nothing of it is read.",
       {},
       {P::kLineHeader, "[general]"},
       ExampleRow{P::kLineHeader, "[generale]"},
       "Begin the file with the line \"[generale]\"."},
      {"E103", Severity::kError, CodeFamily::kCompile, "curve without a class digit 1 to 6, or track plan beyond point 1,000,000",
       "A curve keyword names its class with a digit 1 to 6 and its hand with a letter "
       "(\"curvad4\": class 4, right hand; \"curvas3\": class 3, left hand). This one has no "
       "digit. The same fault is reported when the track plan would pass point 1,000,000. "
       "Reading stops there.",
       {},
       {P::kLineLists, "curvad, 2000, 600"},
       ExampleRow{P::kLineLists, "curvad3, 2000, 600"},
       "Add the class digit to the keyword."},
      {"E1250", Severity::kError, CodeFamily::kCompile,
       "a header slot of the scenario table or of cell 1 is already filled",
       "After reading and the derivation rules, the compile stamps 610 into row 85 of the "
       "scenario table and 5121 into cell 1 of the route. One of the two places already holds "
       "a value: a point object placed in cell 1 (a text board or a signal given at 0 m goes "
       "there) fills it. The compile stops with \" Errore n. 1250\" and writes nothing.",
       {}, {}, std::nullopt,
       "Move the object so that it does not land in cell 1: 100 m or more from the start of "
       "the route."},
      {"E1251", Severity::kError, CodeFamily::kCompile,
       "an integrity-code slot of the scenario table or of cell 1 is already filled",
       "After the stamps, the compile stores the two integrity codes in row 85 of the scenario "
       "table and in cell 1 of the route. One of the two places already holds a value, which "
       "only an object in cell 1 can have put there. The compile stops with \" Errore n. "
       "1251\" and writes nothing.",
       {}, {}, std::nullopt,
       "Move the object so that it does not land in cell 1: 100 m or more from the start of "
       "the route."},
      {"unknown-keyword", Severity::kWarning, CodeFamily::kCompile, "a field that matches no keyword",
       "A field where a keyword is expected holds no keyword and is not a section header. The "
       "compile passes over such a field without a word, and the values after it are read as "
       "keyword fields that match nothing, so a misspelt keyword drops its whole row. The "
       "warning names a near keyword when there is one.",
       {},
       {P::kService, "velocia, 800, 110"},
       ExampleRow{P::kService, "velocita, 800, 110"},
       "Correct the keyword (see the tables of keywords in the format documents)."},
      {"leftover-values", Severity::kWarning, CodeFamily::kCompile, "values left over on a row",
       "The row holds more fields than its keyword takes. The extra fields are read as keyword "
       "fields and dropped: a decimal comma (\"112,5\" reads as 112, then 5), or a name with "
       "an unquoted comma (only the part before the comma is kept).",
       {},
       {P::kService, "velocita, 800, 112,5"},
       ExampleRow{P::kService, "velocita, 800, 110"},
       "Write whole numbers, and quote a text that holds a comma: \"PORTO, CENTRALE\"."},
      {"value-not-kept", Severity::kWarning, CodeFamily::kCompile, "a value stored otherwise than written",
       "The value is not refused, but its stored field cannot hold it as written: the field keeps "
       "its low bits, or a scale (a speed is stored in fifths of km/h, rounded), so the simulator "
       "reads another value. A gradient of 200 is stored as -56, a speed of 72 km/h as 70. "
       "`scenario-tool explain KEYWORD` gives each value's range and stored form.",
       {},
       {P::kLineLists, "pendenza, 4000, 200"},
       ExampleRow{P::kLineLists, "pendenza, 4000, 20"},
       "Write a value within the range the message gives (for a speed, a multiple of 5)."},
      {"beyond-route-end", Severity::kWarning, CodeFamily::kCompile, "a row beyond the route's length, in the run-off",
       "The cells and the track plan go on for 7000 m after the route's length (the run-off), so a "
       "row may stand there without a fault; but the route ends at its length, and what stands or "
       "runs beyond it is not part of the journey. A row with a position beyond the length, and a "
       "curve, tunnel, slow-down or stop area that runs past it, is told: the first of a file with a "
       "note at the route length, the later ones counted in it (a length written in kilometres puts "
       "every row there).",
       {},
       {P::kService, "velocita, 40000, 80"},
       ExampleRow{P::kService, "velocita, 30000, 80"},
       "Move the row within the route, or make the route longer (\"lunghezza percorso\")."},
      {"no-speed-at-start", Severity::kWarning, CodeFamily::kCompile, "no speed limit from 0 m",
       "Every cell before the first \"velocita\" row has a speed limit of 0 km/h, so the train "
       "cannot leave the start of the route. (Told by `scenario-tool check` and `compile`.)",
       {},
       {},
       std::nullopt,
       "Begin the speed rows with one at 0 m."},
      {"zero-speed", Severity::kWarning, CodeFamily::kCompile, "a speed limit of 0 km/h",
       "A speed limit of 0 km/h (or one that rounds to 0 in its stored fifths) holds the train "
       "where it is: the stretch from the row to the next speed row cannot be run.",
       {},
       {P::kService, "velocita, 2000, 0"},
       ExampleRow{P::kService, "velocita, 2000, 30"},
       "Give the stretch a speed the train can run at."},
      {"no-general-section", Severity::kError, CodeFamily::kCompile, "no [generale] in the service description",
       "Reading starts at the field \"[generale]\". The service description has none, so "
       "nothing of it is read: the scenario gets no stations, speed 0 and adhesion 0. The "
       "simulator cannot use such a scenario, so `scenario-tool compile` does not write it "
       "(unless --write-faulty); it has no fault number of its own.",
       {},
       {P::kServiceHeader, "[general]"},
       ExampleRow{P::kServiceHeader, "[generale]"},
       "Begin the file with the line \"[generale]\"."},
      {"service-without-stations", Severity::kError, CodeFamily::kCompile, "no station in the service description",
       "The service description places no station: the scenario has no timetable and no "
       "stop. The simulator cannot use it, so `scenario-tool compile` does not write it "
       "(unless --write-faulty); it has no fault number of its own. A station row written "
       "before \"[generale]\" is not read.",
       {},
       {},
       std::nullopt,
       "Write the \"stazione\" rows after \"[generale]\"."},
      {"lists-never-start", Severity::kWarning, CodeFamily::kCompile, "the general section is never closed",
       "The general section of the line description ends at the first field that holds both "
       "\"[\" and \"]\". Here the header that should close it is written without brackets, so "
       "the list entries after it are read as general entries, which they do not match: the "
       "curves, gradients, tunnels and boards are dropped.",
       {},
       {P::kListsHeader, "curve"},
       ExampleRow{P::kListsHeader, "[curve]"},
       "Close the general section with a header in brackets, such as \"[curve]\"."},
      {"position-backwards", Severity::kWarning, CodeFamily::kCompile, "a position before the previous row's",
       "Gradient, speed and adhesion rows, curves and stations take effect in the order of "
       "the rows: each fills the cells from where the previous one stopped. A row whose "
       "position lies before the previous row's squeezes a whole stretch into one cell.",
       {{P::kLineLists, "pendenza, 20000, 5"}},
       {P::kLineLists, "pendenza, 7000, 0"},
       ExampleRow{P::kLineLists, "pendenza, 25000, 0"},
       "Write these rows in ascending position."},
      {"tunnel-reversed", Severity::kWarning, CodeFamily::kCompile, "a tunnel whose end is not after its start",
       "A \"montagna\" entry takes its start, then its end. Written end first, the tunnel marks "
       "no cell at all.",
       {},
       {P::kLineLists, "montagna, 3800, 3000, 11"},
       ExampleRow{P::kLineLists, "montagna, 3000, 3800, 11"},
       "Give the start first, then the end."},
      {"utf8-text", Severity::kWarning, CodeFamily::kCompile, "text in UTF-8",
       "The compiler copies texts byte for byte; the simulator reads them as Windows-1252. "
       "This text is not valid Windows-1252 but is valid UTF-8, so a name such as CITT\xC3\x80 "
       "would show as CITT\xC3\x83\xE2\x82\xAC.",
       {},
       {P::kService, STATION_ROW("20000", "400", "CITT\xC3\x80")},
       ExampleRow{P::kService, STATION_ROW("20000", "400", "CITT\xC3\x80"), 1, true},
       "Save the file in Windows-1252."},
      {"overwritten-object", Severity::kWarning, CodeFamily::kCompile, "a station's marks overwrite an earlier object",
       "A station's stop point, and its four approach marks, are written whatever the cell "
       "held. Here the stop point of the station falls on the cell of the signal written "
       "before it, which is lost.",
       {{P::kService, SIGNAL_ROW("1100")}},
       {P::kService, STATION_ROW("1000", "400", "NORD")},
       ExampleRow{P::kService, STATION_ROW("3000", "400", "NORD")},
       "Move the station or the object so that the stop point (the cell before the end of "
       "the stop area) and the four cells before it are free."},
      {"keyword-case", Severity::kWarning, CodeFamily::kCompile, "a keyword in a case the reader does not accept",
       "The kilometre-post, background and signal-repetition keywords of the general section "
       "must be written in lower case; the other keywords may be written in any case. This one "
       "is in capitals and is passed over.",
       {},
       {P::kLineGeneral, "PROGRESSIVA CHILOMETRICA UNO, 0, 36000, 1"},
       ExampleRow{P::kLineGeneral, "progressiva chilometrica uno, 0, 36000, 1"},
       "Write the keyword in lower case."},
      {"card-absent", Severity::kNote, CodeFamily::kCrewDocuments, "no timetable card beside the sources",
       "The check looks for the timetable card beside the two sources and found none.",
       {}, {}, std::nullopt,
       "Write one with `scenario-tool documents`, or ignore the note when the card is kept elsewhere."},
      {"card-missing-station", Severity::kWarning, CodeFamily::kCrewDocuments, "a station of the service has no row on the card",
       "Every station of the service description, timed or not, has a row on the card, in order.",
       {}, {}, std::nullopt,
       "Add the station's row, or let `scenario-tool documents` write the card again."},
      {"card-extra-station", Severity::kWarning, CodeFamily::kCrewDocuments, "a card row with a stop time names no station",
       "A row with a stop time stands where the service description has no station (with only a "
     "passing time it is a note: a junction or a former station).",
       {}, {}, std::nullopt,
       "Remove the row, or add the station to the service description."},
      {"card-name", Severity::kWarning, CodeFamily::kCrewDocuments, "the row at a station's post names another place",
       "The card row at the station's kilometre post gives another name than the service "
     "description.",
       {}, {}, std::nullopt,
       "Write the name as the service description has it."},
      {"card-time", Severity::kWarning, CodeFamily::kCrewDocuments, "a station's arrival or departure differs from the service",
       "The times on the card row are not the station's times in the service description, or a "
     "station without a time has stop times on the card.",
       {}, {}, std::nullopt,
       "Copy the times from the service description (hours and minutes)."},
      {"card-post", Severity::kWarning, CodeFamily::kCrewDocuments, "a station's post is more than 100 m off",
       "The kilometre post on the card is more than 100 m from the post of the station's position "
     "through the chainage zones of the line description.",
       {}, {}, std::nullopt,
       "Write the post that `scenario-tool documents` gives for the station."},
      {"card-speed", Severity::kWarning, CodeFamily::kCrewDocuments, "a speed that is not the limit in force",
       "A speed on the card is not the limit in force within 100 m of its post, or the limit "
     "changes where no card row gives the new speed.",
       {}, {}, std::nullopt,
       "Give each change of the limit its row, with the speed of the service description."},
      {"order-absent", Severity::kNote, CodeFamily::kCrewDocuments, "no slow-down order beside the sources",
       "The check looks for the slow-down order beside the two sources and found none.",
       {}, {}, std::nullopt,
       "Write one with `scenario-tool documents`, or ignore the note when there is no slow-down."},
      {"order-unknown-slowdown", Severity::kWarning, CodeFamily::kCrewDocuments, "a slow-down that is not in the service",
       "A row of the order names a slow-down that the service description does not place.",
       {}, {}, std::nullopt,
       "Remove the row, or add the \"rallentamento\" row to the service description."},
      {"order-missing-slowdown", Severity::kWarning, CodeFamily::kCrewDocuments, "a slow-down of the service with no row",
       "The service description places a slow-down that the order does not list.",
       {}, {}, std::nullopt,
       "Add its row, or let `scenario-tool documents` write the order again."},
      {"order-speed", Severity::kWarning, CodeFamily::kCrewDocuments, "a slow-down's speed differs",
       "The order gives another speed than the slow-down's row.",
       {}, {}, std::nullopt,
       "Write the row's speed."},
      {"order-length", Severity::kWarning, CodeFamily::kCrewDocuments, "a slow-down's length differs",
       "The order gives another length than the slow-down's row.",
       {}, {}, std::nullopt,
       "Write the row's length."},
      {"order-stations", Severity::kWarning, CodeFamily::kCrewDocuments, "a slow-down's pair of stations differs",
       "The order names other stations than those on either side of the slow-down.",
       {}, {}, std::nullopt,
       "Name the stations before and after the slow-down's position."},
      {"name-cut", Severity::kWarning, CodeFamily::kCrewDocuments, "a station name longer than the timetable card shows",
       "The timetable card gives a station's name 28 columns in its table, and the first and the last timed station 22 in its header boxes (\"da:\", \"a:\"). A longer name is cut there; the scenario keeps it whole.",
       {}, {}, std::nullopt,
       "Shorten the name, or accept the cut on the card."},
      {"timetable-backwards", Severity::kWarning, CodeFamily::kCrewDocuments, "times go backwards",
       "A station is reached before the previous timed station is left.",
       {}, {}, std::nullopt,
       "Put the times of the service description in order."},
      {"timetable-infeasible", Severity::kError, CodeFamily::kCrewDocuments, "a stretch cannot be run in its scheduled time",
       "Even at the speed limits all the way, the train needs longer for the stretch than the "
     "timetable gives it.",
       {}, {}, std::nullopt,
       "Give the stretch more time, or raise the limits on it."},
      {"timetable-tight", Severity::kNote, CodeFamily::kCrewDocuments, "a stretch scheduled tighter than the estimate",
       "With acceleration and braking (0.5 m/s² unless --acceleration and --braking say otherwise) "
     "the stretch needs longer than scheduled.",
       {}, {}, std::nullopt,
       "Give the stretch a minute more, or check the limits on it."},
      {"names-differ", Severity::kWarning, CodeFamily::kDrawing, "the files name another line or train",
       "Rows 85 and 86 of the scenario table hold the line and train names of the compile that wrote the files, and they are not the names the command was given. The drawing is made all the same.",
       {}, {}, std::nullopt,
       "Give the names the files were compiled with (--line, --train), or compile the sources again."},
      {"no-stamps", Severity::kWarning, CodeFamily::kDrawing, "the header stamps 610 and 5121 are missing",
       "A finished compile writes 610 into row 85 of the scenario table and 5121 into cell 1 of the route file. One of them is missing: these files were not written by a finished compile.",
       {}, {}, std::nullopt,
       "Compile the sources again with `scenario-tool compile`."},
      {"integrity-codes", Severity::kWarning, CodeFamily::kDrawing, "the integrity codes do not match the names",
       "The two integrity codes, in row 85 of the scenario table and in cell 1 of the route file, follow from the line and train names in the table. Here they do not: the files were changed after the compile, or come from different compiles.",
       {}, {}, std::nullopt,
       "Compile the sources again, so that both files come from the same compile."},
      {"no-stations", Severity::kWarning, CodeFamily::kDrawing, "the route has no stations",
       "The scenario table holds no station: the service description was not read to its end (a fault stopped it), or holds none.",
       {}, {}, std::nullopt,
       "Correct the faults the compile reports in the service description, or add its stations."},
      {"no-route", Severity::kError, CodeFamily::kDrawing, "nothing to draw: no route length",
       "The line description gave no route length, so the compile sized no route and there is nothing to draw.",
       {}, {}, std::nullopt,
       "Give the line description its \"lunghezza percorso\" entry."},
      {"stale-files", Severity::kWarning, CodeFamily::kDrawing, "the binary files are not what the sources compile to now",
       "The folder holds both the text sources and the binary files, and the sources compile to other bytes than the files hold: the files come from an older compile or from other sources. The drawing shows the binary files; the places of rows are those of the sources.",
       {}, {}, std::nullopt,
       "Compile the sources again with `scenario-tool compile`."},
      {"no-sources", Severity::kError, CodeFamily::kView, "the text sources are not in the folder",
       "The page follows the two text sources of the line and the train in its folder, and one of them is not there. The last route that compiled without faults stays drawn, when there is one.",
       {}, {}, std::nullopt,
       "Check the folder and the names given with --line and --train."},
      {"last-good-route", Severity::kNote, CodeFamily::kView, "the route drawn is the last one that compiled without faults",
       "The sources now give faults (they are listed beside the note), or are missing: the page keeps drawing the last route that compiled without a fault.",
       {}, {}, std::nullopt,
       "Correct the faults; the page draws the new route as soon as the sources compile without one."},
      {"decompile-unreadable", Severity::kError, CodeFamily::kDecompile, "a binary file that cannot be read",
       "The file is not a scenario table, route file or track plan as the compile writes them: at the byte named it is cut short or holds what the layout does not allow. Nothing is written back.",
       {}, {}, std::nullopt,
       "Give the files as the compile wrote them; copy them again when they were cut short."},
      {"decompile-mismatch", Severity::kWarning, CodeFamily::kDecompile, "a value that no source row gives",
       "A value of the binary files cannot come from any text sources (a route length that does not give the route file's cells, an object code no row places, chainage rows that no sort gives), or the sources written back do not compile to the same bytes. The message names the row, cell or point; the nearest sources are written.",
       {}, {}, std::nullopt,
       "Compare the written sources, compiled, with the files (`scenario-tool diff`): the value was changed after the compile or by another program."},
      {"decompile-unsupported", Severity::kWarning, CodeFamily::kDecompile, "objects that the rows written back do not give",
       "Rows that cover each other (tunnels that overlap, a station's stop point over a slow-down's marks, a tunnel marker outside any tunnel) leave cells that no rows written one after another give back. The nearest sources are written.",
       {}, {}, std::nullopt,
       "Edit the written sources at the place named, or keep the author's own sources."},
      {"decompile-track-plan", Severity::kWarning, CodeFamily::kDecompile, "track plan points that follow no curve class",
       "Points of the track plan follow neither a straight step nor any of the six curve classes; the nearest curve is written for each.",
       {}, {}, std::nullopt,
       "Check the curves written back near the point named."},
      {"decompile-fault", Severity::kWarning, CodeFamily::kDecompile, "the written sources compile with a fault",
       "The sources written back were compiled to check them, and the compile reported a fault; the message gives it.",
       {}, {}, std::nullopt,
       "Correct the row the fault names in the written sources."},
      {"no-track-plan", Severity::kWarning, CodeFamily::kDecompile, "no track plan beside the binary files",
       "Without the track plan file the curves cannot be recovered and none is written; the sources give back the scenario table and the route file when compiled without a track plan.",
       {}, {}, std::nullopt,
       "Put the track plan file beside the other two, or compile the written sources with --no-track-plan."},
      {"diff-input", Severity::kError, CodeFamily::kDiff, "a side of the comparison cannot be read",
       "A side is read from its binary files, or, where they are missing, compiled from its text sources. Here a file cannot be read, the sources are missing too, or they give no binary files; the message names the file.",
       {}, {}, std::nullopt,
       "Check the folder and the names given for that side."},
      {"diff-compile-fault", Severity::kError, CodeFamily::kDiff, "a side's sources compile with a fault",
       "A side given by its text sources is compiled in memory before the comparison. When that compile records a fault, the fault is printed at its row and nothing is compared: files built with a fault would make every difference doubtful.",
       {}, {}, std::nullopt,
       "Correct the fault (`scenario-tool check` lists every one), then compare again."},
  };
}

#undef SIGNAL_ROW
#undef STATION_ROW
#undef SLOW_DOWN_ROW

// Lower-cases byte by byte through std::tolower in the current C locale. Each char goes through
// unsigned char first, because passing a negative char value to tolower is undefined. Bytes of a
// multi-byte character are folded, or not, one at a time.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Gives each family the label shown beside its codes. The drawing family shares the word "view"
// with kView but keeps its own label.
std::string_view family_name(CodeFamily f) {
  switch (f) {
    // The compile family has an empty label, just like an out-of-range value below.
    case CodeFamily::kCompile: return "";
    case CodeFamily::kCrewDocuments: return "crew documents";
    case CodeFamily::kDrawing: return "plot and view";
    case CodeFamily::kView: return "view";
    case CodeFamily::kDecompile: return "decompile";
    case CodeFamily::kDiff: return "diff";
  }
  // Reached only by a CodeFamily value outside the six enumerators, for example one cast from an
  // integer; it gets the same empty label as the compile family.
  return "";
}

const std::vector<CodeEntry>& code_registry() {
  // A function-local static is built once, on the first call; since C++11 that first build is also
  // safe under concurrent first calls. The entries then live until the program ends, so the
  // pointers and string_views handed out by the functions below stay valid.
  static const std::vector<CodeEntry> all = make_registry();
  return all;
}

// Exact, case-sensitive match: "e7" finds nothing, only "E7" does. The first entry with the code
// wins, and an unknown code gives nullptr.
const CodeEntry* find_code(std::string_view code) {
  for (const CodeEntry& e : code_registry()) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

const CodeEntry* find_code_as_typed(std::string_view typed) {
  // Both sides are lowered, so the match ignores case. A user may type "e16", "E16" or "16" for
  // E16, and "Unknown-Keyword" for unknown-keyword.
  std::string wanted = lower(typed);
  // A leading digit means a numeric fault number, so "e" is put in front: "1250" becomes "e1250".
  // The named codes begin with a letter and are left as typed. An empty input stays empty and
  // matches no entry, since every code in the table has text.
  if (!wanted.empty() && std::isdigit(static_cast<unsigned char>(wanted[0]))) wanted = "e" + wanted;
  for (const CodeEntry& e : code_registry()) {
    // Lowers each entry's code on every pass; the table is small, so no folded copy is kept.
    if (lower(e.code) == wanted) return &e;
  }
  return nullptr;
}

// Collects the compile family's warnings in registry order, from unknown-keyword to keyword-case;
// the table holds twelve of them. Compile errors and the other families' warnings are left out.
// The views refer to the codes held by the static registry.
std::vector<std::string_view> compile_warning_codes() {
  std::vector<std::string_view> out;
  for (const CodeEntry& e : code_registry()) {
    if (e.family == CodeFamily::kCompile && e.severity == Severity::kWarning) out.push_back(e.code);
  }
  return out;
}

}  // namespace scenario
