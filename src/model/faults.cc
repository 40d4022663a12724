/*
 * Turns a fault number into its code, "E" plus the digits, and looks that code up for its title.
 */
#include "model/faults.h"

#include "model/code_registry.h"

namespace scenario {

std::string_view testo_errore(int32_t numero) {
  const CodeEntry* e = find_code(codice_errore(numero));
  return e != nullptr ? e->title : "unknown fault";
}

std::string codice_errore(int32_t numero) { return "E" + std::to_string(numero); }

}  // namespace scenario
