// The codes of the crew documents' checks (`check`, `documents --verify`,
// the timetable's feasibility): their entries in the code registry, for
// `--allow`.
#pragma once

#include <span>
#include <string_view>

#include "model/code_registry.h"

namespace scenario::crew {

using CrewCode = CodeEntry;

// The registry's entries of the crew documents' checks, in its order.
std::span<const CrewCode> crew_codes();
// Null when `code` is not a code of these checks.
const CrewCode* find_crew_code(std::string_view code);

}  // namespace scenario::crew
