/*
 * Gives the crew documents' checks their share of the code registry: crew_codes takes, once, the
 * run of registry entries of the crew-documents family, and find_crew_code looks a code up in the
 * whole registry and keeps it only when it is of that family.
 */
#include "crew/codes.h"

#include <algorithm>

namespace scenario::crew {

namespace {

bool of_crew(const CodeEntry& e) { return e.family == CodeFamily::kCrewDocuments; }

}  // namespace

std::span<const CrewCode> crew_codes() {
  // The registry keeps a family's entries together.
  static const std::span<const CrewCode> block = [] {
    const auto& all = code_registry();
    const auto first = std::find_if(all.begin(), all.end(), of_crew);
    const auto last = std::find_if_not(first, all.end(), of_crew);
    return std::span<const CrewCode>(all).subspan(static_cast<size_t>(first - all.begin()),
                                                  static_cast<size_t>(last - first));
  }();
  return block;
}

const CrewCode* find_crew_code(std::string_view code) {
  const CodeEntry* e = find_code(code);
  return e != nullptr && of_crew(*e) ? e : nullptr;
}

}  // namespace scenario::crew
