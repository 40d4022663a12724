// The small scenario of the language server's tests, in a folder as an
// author keeps it: a line description with a misspelt keyword and a
// reversed tunnel, a service description with a decimal comma.
#pragma once

#include <initializer_list>
#include <string>

// In a namespace of their own: other fixtures name their files alike.
namespace scenario::testing::lsp_scenario {

inline std::string crlf(std::initializer_list<std::string> lines) {
  std::string t;
  for (const auto& r : lines) t += r + "\r\n";
  return t;
}

inline const std::string kLine = "Val_Prova";
inline const std::string kTrain = "R 7";
inline const std::string kLineFile = "Val_Prova_linea.txt";
inline const std::string kServiceFile = "Val_Prova_R 7-.txt";

inline const std::string kLineText = crlf({"[generale]", "lunghezza percorso, 6000", "[curve]",
                                           "pendanza, 0, 0",  // 3: misspelt
                                           "pendenza, 700, 3", "montagna, 2500, 2000, 11",  // 5: reversed
                                           "[fine]"});
inline const std::string kServiceText = crlf({"[generale]", "velocita, 0, 30", "aderenza, 0, 100",
                                              "velocita, 500, 12,5",  // 3: decimal comma
                                              "stazione, 1000, 4, 400,0,0,0,0,0,0,5,1,1,60,6,31,0, PRIMA",
                                              "stazione, 3000, 4, 400,0,0,0,0,0,0,5,1,1,60,7,10,0, SECONDA",
                                              "segnale, 2000, 2,2,3,0,0,2,2,1,0,0", "[fine]"});

}  // namespace scenario::testing::lsp_scenario
