// A source that does not exist under the name the options give is often
// beside it under a near name: typed in another case, saved without the
// service description's closing dash, with a space for an underscore, or
// with a letter off. The compile only says the file is missing; the
// commands add where the near file is and how to read it.
#pragma once

#include <string>
#include <vector>

#include "model/diagnostics.h"

namespace scenario::tool {

// Among `names` (the files of the folder), those near `wanted`, nearest
// first: equal but for case, dashes, underscores and blanks, or one or two
// letters off. Never `wanted` itself, the crew documents, or a file that is
// not text.
std::vector<std::string> near_names(const std::string& wanted, const std::vector<std::string>& names);

// To each diagnostic that says the line description or the service
// description of LINE/TRAIN in `folder` does not exist, adds a note for the
// nearest file of `names`: the options that read it, or the name to give it.
void note_near_names(Diagnostics& diagnostics, const std::string& folder, const std::string& line,
                     const std::string& train, const std::vector<std::string>& names);

// The same, with the files the folder holds on disk.
void note_near_names(Diagnostics& diagnostics, const std::string& folder, const std::string& line,
                     const std::string& train);

}  // namespace scenario::tool
