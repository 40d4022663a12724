// One check of a scenario's two sources, as `scenario-tool check` makes it:
// the compile's reading with every problem reported, then the timetable and
// the crew documents kept beside the sources. The language server runs the
// same check on the texts being edited, through an overlay of the files.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/diagnostics.h"
#include "model/model.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"

namespace scenario::lsp {

struct CheckRun {
  stato_compilazione state;  // the compile state the reading left
  Diagnostics diagnostics;   // every problem, in the order met, policy applied
  std::optional<IoError> io_error;
  std::string running_times = "null";  // JSON, "null" when not computed
};

// Checks DIR/LINE_linea.txt and DIR/LINE_TRAIN-.txt.
CheckRun check_scenario(FileSystem& fs, const std::string& folder, const std::string& line,
                        const std::string& train, const WarningPolicy& policy);

// Reads from `texts` (path -> Windows-1252 bytes) where it holds the path,
// from the file system below otherwise; writes go nowhere.
class OverlayFileSystem final : public ForwardingFileSystem {
 public:
  explicit OverlayFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}
  std::optional<IoError> read(const std::string& path, std::string* data) override;
  std::optional<IoError> write(const std::string& path, std::string_view data) override;
  std::optional<IoError> rename(const std::string& from, const std::string& to) override;
  std::optional<IoError> remove(const std::string& path) override;
  std::optional<IoError> link(const std::string& from, const std::string& to) override;
  std::optional<IoError> write_at(const std::string& path, uint64_t offset, std::string_view data) override;

  std::map<std::string, std::string> texts;
};

// The scenario a file belongs to: its folder and the two names.
struct ScenarioPair {
  std::string folder;
  std::string line;
  std::string train;  // empty when no service description was found
};

// Which files a folder holds (names only).
using FolderLister = std::function<std::vector<std::string>(const std::string& folder)>;
FolderLister disk_lister();

// Finds the pair of `path` by name in its folder: for "LINE_linea.txt" the
// first "LINE_TRAIN-.txt" beside it (an open one first), for
// "LINE_TRAIN-.txt" the LINE whose "LINE_linea.txt" is there. `open` names
// files held by the editor, which count as present.
std::optional<ScenarioPair> find_pair(const std::string& path, const std::vector<std::string>& open,
                                      const FolderLister& list);

// The folder and name of a path.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);

}  // namespace scenario::lsp
