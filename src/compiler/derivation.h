// The route derivation rules: speed boards of 180 around slow-downs.
#pragma once

#include <cstdint>

#include "model/model.h"

namespace scenario {

// The speed of the boards the rules place, and the most a board that they
// lower keeps.
inline constexpr int16_t velocita_cartello_derivato = 180;

// One ascending pass over cells 1 .. P − 2 of a sized route.
void deriva_percorso(stato_compilazione& s);

}  // namespace scenario
