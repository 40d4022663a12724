/*
 * Gives the tests a scratch folder that deletes itself, whole-file reads and writes, and a way to
 * run a built program in a chosen folder. The program's standard output and error go to two files
 * inside a private TempDir, which are read back once it exits. run_program wraps run_executable
 * and passes both captured streams to expect_registered_codes, which extracts codes with
 * printed_codes and records a test failure for each one find_code does not know. FaultyFileSystem
 * forwards to an inner file system, but one counter is shared by write, rename, remove, link and
 * write_at. The call whose count equals fail_at_ returns an injected IoError instead.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows_text.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "model/code_registry.h"

namespace scenario::testing {

namespace fs = std::filesystem;

// On Windows each attempt builds a name from the process id, the tick count modulo 100000 and a
// static counter, then tries to create that folder. create_directory reports true only when it
// made a new folder, so a name already in use is skipped. On other systems mkdtemp chooses the
// name and creates the folder in one step.
TempDir::TempDir() {
#ifdef _WIN32
  // A new name until one is free: creating the folder is the test.
  static unsigned counter = 0;
  const fs::path base = fs::temp_directory_path();
  // The counter grows on every attempt, so two tries in the same tick and process still give
  // different names. After 1000 names that are all taken, the constructor throws.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = "scenario-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount64() % 100000) + "-" + std::to_string(++counter);
    std::error_code ec;
    if (fs::create_directory(base / name, ec)) {
      // With forward slashes, as the tests join names to it.
      path_ = (base / name).generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
#else
  // mkdtemp rewrites the trailing XXXXXX in the string's own buffer, so once it succeeds pattern
  // holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "scenario-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

// Every error goes to ec and is ignored, so the destructor never throws; an iterator error simply
// ends the loop. Adding owner_all before removing lets remove_all delete files and enter folders
// that a test made read-only.
TempDir::~TempDir() {
  std::error_code ec;
  // Give back write permission to anything a test made read-only.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The root folder is handled on its own, because the recursive iterator yields only what is
  // inside it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// Binary mode keeps \r\n exactly as written, which the tests compare byte for byte. Streaming
// rdbuf copies the whole file. A path that cannot be opened throws.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& data) {
  // trunc replaces any earlier content. A path that cannot be opened throws.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << data;
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  // The throwing form of directory_iterator is used, so a missing folder raises an exception.
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  // The names are sorted so that tests can compare them with a fixed vector, whatever order the
  // file system lists them in.
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32

namespace {

// One argument of a command line as the C run time splits it again.
std::wstring quoted(const std::wstring& arg) {
  // A non-empty argument with no blank, tab or quote passes unchanged. An empty argument becomes
  // "" so that it still counts as one argument.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  // Backslashes are held back until the next character. Before a quote, each one is doubled and
  // one more is added to escape the quote; before anything else they stay as they are. Example:
  // a\"b (a, backslash, quote, b) gives 2*1+1 = 3 backslashes before the quote, so the result is
  // "a\\\"b".
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

using windows::wide;

HANDLE inheritable_file(const std::string& path) {
  // bInheritHandle TRUE lets the child receive the handle when CreateProcessW is called with
  // inheritance on. CREATE_ALWAYS creates the capture file or truncates it. On failure the
  // function returns INVALID_HANDLE_VALUE.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult run_executable(const std::string& exe, const std::vector<std::string>& args,
                             const std::string& cwd) {
  TempDir capture;
  const std::string out_path = capture.file("out");
  const std::string err_path = capture.file("err");
  // The command line joins the quoted program and its quoted arguments with blanks. The child
  // receives the parent's stdin and the two capture files as stdout and stderr.
  std::wstring command = quoted(wide(exe));
  for (const auto& a : args) command += L" " + quoted(wide(a));
  HANDLE out = inheritable_file(out_path), err = inheritable_file(err_path);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot capture");
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring folder = wide(cwd);
  // The inherit flag must be TRUE, or the handles in start would not reach the child. The parent
  // closes its own copies right after the call, so only the child holds the capture files open for
  // writing.
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &start, &process);
  ::CloseHandle(out);
  ::CloseHandle(err);
  // The handles are already closed at this point, so a failed start throws without leaving them
  // open.
  if (!started) throw std::runtime_error("cannot start " + exe);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ProcessResult result;
  result.status = static_cast<int>(code);
  // The capture files are read only after the wait, once the child has ended and no longer writes
  // to them.
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

#else

ProcessResult run_executable(const std::string& exe, const std::vector<std::string>& args,
                             const std::string& cwd) {
  TempDir capture;
  const std::string out_path = capture.file("out");
  const std::string err_path = capture.file("err");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child opens the capture files, changes folder and replaces stdout and stderr. A failed
  // open or chdir, or a failed execv, ends the child with status 127, which the parent reports
  // like any other exit status.
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // argv[0] is the program path itself, and the list ends with a null pointer as execv requires.
    // The const_cast only fits the char* signature.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ProcessResult result;
  // A normal exit gives its own status. Death by a signal gives 128 plus the signal number, as
  // shells report it: SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

#endif

std::string program_path(const std::string& program) {
  // The folder comes from the macro SCENARIO_BIN_DIR. For example, scenario-tool becomes
  // <bin>/scenario-tool.exe on Windows and <bin>/scenario-tool elsewhere.
  return std::string(SCENARIO_BIN_DIR) + "/" + program + kExecutableSuffix;
}

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd) {
  ProcessResult result = run_executable(program_path(program), args, cwd);
  // what is the program and its arguments joined with blanks, for example "scenario-tool check
  // --json", so a failure names the command that printed the code. The result is returned whatever
  // the check finds.
  std::string what = program;
  for (const auto& a : args) what += " " + a;
  expect_registered_codes(what, result.out);
  expect_registered_codes(what, result.err);
  return result;
}

std::vector<std::string> printed_codes(const std::string& text) {
  auto is_code = [](std::string_view c) {
    // A code is a non-empty run of ASCII letters, digits and hyphens, with no hyphen at either
    // end. E15 and unknown-keyword pass; -x and "a b" do not.
    if (c.empty() || c.front() == '-' || c.back() == '-') return false;
    return std::all_of(c.begin(), c.end(), [](char x) {
      return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || (x >= '0' && x <= '9') || x == '-';
    });
  };
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    // Lines are split on \n and a trailing \r is dropped, so output with CRLF endings matches too.
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // "FILE:LINE:COL: severity: message [CODE]", or without the place.
    auto says = [&line](std::string_view severity) {
      // The severity counts either at the very start of the line or just after a ": " that ends
      // the place prefix.
      const std::string s = std::string(severity) + ": ";
      return line.rfind(s, 0) == 0 || line.find(": " + s) != std::string_view::npos;
    };
    if (line.size() > 2 && line.back() == ']' && (says("error") || says("warning") || says("note"))) {
      // The code sits in the last '[' of the line, which must follow a blank with some non-blank
      // text before it, so "[E1]" or "  [E1]" alone gives nothing. "f:2:1: error: x [E15]" gives
      // E15.
      const size_t open = line.rfind('[');
      if (open != std::string_view::npos && open > 0 && line[open - 1] == ' ' &&
          line.find_first_not_of(' ') < open - 1) {
        const std::string_view c = line.substr(open + 1, line.size() - open - 2);
        if (is_code(c)) out.emplace_back(c);
      }
    }
    start = end + 1;
  }
  // {"code": "CODE", ...}, with or without the blank, in a JSON document
  // only: a help text that shows the form ("code": "EN") prints no code.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || (text[first] != '{' && text[first] != '[')) return out;
  // Each "code": key is found by searching the text, not by parsing. The value starts at 7, the
  // length of "code":, after any blanks. A value that is not a string is skipped, and an unclosed
  // string ends the scan.
  for (size_t at = text.find("\"code\":"); at != std::string::npos; at = text.find("\"code\":", at + 1)) {
    size_t v = at + 7;
    while (v < text.size() && text[v] == ' ') ++v;
    if (v >= text.size() || text[v] != '"') continue;
    const size_t close = text.find('"', v + 1);
    if (close == std::string::npos) break;
    const std::string_view c(text.data() + v + 1, close - v - 1);
    if (is_code(c)) out.emplace_back(c);
  }
  return out;
}

void expect_registered_codes(const std::string& what, const std::string& text) {
  // ADD_FAILURE is non-fatal, so every unknown code is reported and the test carries on. A code
  // printed twice is reported twice.
  for (const std::string& c : printed_codes(text)) {
    if (find_code(c) == nullptr) {
      ADD_FAILURE() << what << " printed the code '" << c
                    << "', which has no entry in the code registry (src/model/code_registry.cc)";
    }
  }
}

bool FaultyFileSystem::fails(const std::string& path, std::optional<IoError>* error) {
  // count_ is raised before the comparison, so the first changing call has count 1, and fail_at_ 0
  // never matches. Only the one call whose count equals fail_at_ fails; every later call goes
  // through to inner_ again.
  if (++count_ != fail_at_) return false;
  *error = IoError{path, "injected failure", false};
  return true;
}

std::optional<IoError> FaultyFileSystem::read(const std::string& path, std::string* data) {
  // Reads are not counted and never fail here.
  return inner_.read(path, data);
}

std::optional<IoError> FaultyFileSystem::write(const std::string& path, std::string_view data) {
  std::optional<IoError> error;
  if (fails(path, &error)) return error;
  return inner_.write(path, data);
}

std::optional<IoError> FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  std::optional<IoError> error;
  // A failed rename reports its target path.
  if (fails(to, &error)) return error;
  return inner_.rename(from, to);
}

std::optional<IoError> FaultyFileSystem::remove(const std::string& path) {
  std::optional<IoError> error;
  if (fails(path, &error)) return error;
  return inner_.remove(path);
}

}  // namespace scenario::testing

namespace scenario::testing {

std::optional<IoError> FaultyFileSystem::link(const std::string& from, const std::string& to) {
  std::optional<IoError> error;
  // A failed link reports its source path, not its target.
  if (fails(from, &error)) return error;
  return inner_.link(from, to);
}

std::optional<IoError> FaultyFileSystem::write_at(const std::string& path, uint64_t offset,
                                                  std::string_view data) {
  std::optional<IoError> error;
  // A positioned write counts as one change, the same as a whole write.
  if (fails(path, &error)) return error;
  return inner_.write_at(path, offset, data);
}

}  // namespace scenario::testing
