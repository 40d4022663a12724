/*
 * Parses a command's arguments into command_options and checks them against a command_spec.
 * parse_options sorts each argument into an option with a value, a switch or a positional.
 * read_command calls it, then either prints the help or the first fault found, or lets the command
 * go on. The command_options accessors read what parse_options filled in, and make_folder turns a
 * failure of make_folders into a single message.
 */
#include "tool_support.h"

#include <algorithm>
#include <iostream>

#include "platform/file_system.h"

namespace scenario::tool {

bool command_options::has(const std::string& a_switch) const {
  return std::find(switches.begin(), switches.end(), a_switch) != switches.end();
}

// values is a map, so when an option is given twice, the later value is the one returned here.
std::string command_options::value(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

// Reads in_order rather than values, so repeated options keep every value in the order given.
std::vector<std::string> command_options::values_of(const std::string& name) const {
  std::vector<std::string> all;
  for (const auto& [n, v] : in_order) {
    if (n == name) all.push_back(v);
  }
  return all;
}

std::optional<std::string> parse_options(const args_t& args, const std::vector<std::string>& with_value,
                                         const std::vector<std::string>& switches, command_options* out) {
  auto contains = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help is only recorded; parsing goes on, and a later fault still prevents the help from being
    // printed.
    if (a == "--help" || a == "-h") {
      out->help = true;
      continue;
    }
    // A lone "-" and any argument not starting with '-' are positionals.
    if (a.size() < 2 || a[0] != '-') {
      out->positionals.push_back(a);
      continue;
    }
    const size_t equals = a.find('=');
    // Without '=', substr to npos keeps the whole argument as the name.
    const std::string name = a.substr(0, equals);
    if (contains(with_value, name)) {
      if (equals != std::string::npos) {
        out->values[name] = a.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even if it starts with '-', e.g. "--out --force"
        // sets --out to "--force".
        out->values[name] = args[++i];
      } else {
        return "option " + name + " needs a value";
      }
      out->in_order.emplace_back(name, out->values[name]);
    } else if (contains(switches, a)) {
      out->switches.push_back(a);
    } else {
      return "unknown option '" + a + "'";
    }
  }
  return std::nullopt;
}

std::optional<int> read_command(const command_spec& spec, const args_t& args, command_options* out) {
  const std::string prefix = std::string("scenario-tool ") + spec.name + ": ";
  std::optional<std::string> fault = parse_options(args, spec.with_value, spec.switches, out);
  // Help is printed only when parsing succeeded; a parse fault takes precedence.
  if (!fault && out->help) {
    std::cout << spec.help;
    return 0;
  }
  // Only the first positional is named in the message.
  if (!fault && !out->positionals.empty()) fault = "unexpected argument '" + out->positionals.front() + "'";
  for (const std::string& required : spec.required) {
    // An option given with an empty value, such as "--out=", counts as missing; once a fault is
    // set, later checks leave it unchanged.
    if (!fault && out->value(required).empty()) fault = required + " is required";
  }
  if (!fault) return std::nullopt;
  std::cerr << prefix << *fault << "\n\n" << spec.help;
  return kUsage;
}

std::optional<std::string> make_folder(const std::string& path) {
  // The reason comes from make_folders; the path is put in front of it so the message names which
  // folder failed.
  if (const auto error = make_folders(path)) return path + ": " + error->reason;
  return std::nullopt;
}

}  // namespace scenario::tool
