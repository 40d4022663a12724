// Orders the three chainage rows 81 to 83 by decreasing start and adjusts
// the offsets of the rows flagged 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/model.h"

namespace scenario {

void progressive_ordina(stato_compilazione& s);

// One chainage row as the line description writes it: start, offset, flag.
using riga_chilometrica = std::array<int32_t, 3>;
// Rows 81, 82, 83: what "tre", "due" and "uno" wrote before the sort, or
// what the sort left there.
using righe_chilometriche = std::array<riga_chilometrica, 3>;

// The sort on the values alone: rows 81 to 83 as read, as the sort leaves
// them.
righe_chilometriche progressive_ordinate(const righe_chilometriche& lette);

// The way back: the rows 81 to 83 that the sort turns into `ordinate`, or
// none when no arrangement of them does. Of the arrangements that do, the
// one an author writes: the zones named from "uno" (row 83) on, in the
// order of their starts along the route, rows of three zeros (rows an
// author leaves out) in the last names.
std::optional<righe_chilometriche> progressive_da_scrivere(const righe_chilometriche& ordinate);

}  // namespace scenario
