// Format, for authors: docs/formats/service-description.md
// The service description reader: the train, its profiles, stations,
// signals, slow-downs and speed boards, read after the line description.
#pragma once

#include <array>
#include <cstdint>

#include "compiler/row_reader.h"

namespace scenario {

// A station's approach marks: 80 + k on the cell of fine / 50 − k − 1,
// k = 1 .. 4, where that lies above cell 1, `fine` being the end of its
// stop area; none for the types 5 and 6 and from 25 up. The marks hold
// the cell and the mark, the first of them k = 1.
struct segno_stazione {
  int64_t cella = 0;
  uint8_t valore = 0;
};
struct segni_stazione {
  std::array<segno_stazione, 4> segni{};
  int quanti = 0;
};
segni_stazione segni_avvicinamento_stazione(int32_t tipo, int32_t fine);

// Reads the service description into the route the line reader sized.
// Runs after the line reader has finished, normally or with error 15.
void leggi_treno(lettura& l);

}  // namespace scenario
