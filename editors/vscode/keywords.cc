// Prints the row keywords of the two scenario text files as the readers match
// them, one entry a line, for the editor grammar's generator:
//
//   FILE <TAB> CASE <TAB> WORD [<TAB> WORD]
//
// FILE is "line" or "service", CASE "any" or "exact"; a keyword field is the
// entry's when it contains every WORD.
#include <cstdio>
#include <string>

#include "model/formats.h"

int main() {
  namespace f = scenario::formats;
  std::string out;
  for (const f::Entry& e : f::entries()) {
    out += e.file == f::File::line ? "line" : "service";
    out += e.match == f::Case::any ? "\tany" : "\texact";
    for (std::size_t i = 0; i < f::word_count(e); ++i) {
      out += '\t';
      out += e.words[i];
    }
    out += '\n';
  }
  return std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
