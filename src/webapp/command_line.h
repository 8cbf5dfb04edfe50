// The command line of vantor-webapp: subcommands described by one table row
// each (name, arguments, options, summary, what runs it), read into an
// Invocation by one parser, and the usage text made from the same table.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

struct OptionSpec {
    enum class Value { None, Required, Optional };
    std::string_view name;  // "--icon"
    Value value = Value::None;
    std::string_view placeholder = {};  // "FILE", shown in the usage
    bool repeats = false;               // may be given more than once, each value counting
};

// What the user asked of one subcommand.
struct Invocation {
    std::vector<std::string> arguments;
    // Options given, by name; the value is empty for an option without one.
    // For an option given more than once, the last value.
    std::map<std::string, std::optional<std::string>, std::less<>> options;
    // The values of an option that repeats, in the order given.
    std::map<std::string, std::vector<std::string>, std::less<>> repeated;

    bool has(std::string_view option) const { return options.count(option) > 0; }
    std::optional<std::string> value(std::string_view option) const;
    std::vector<std::string> values(std::string_view option) const;
};

struct Subcommand {
    std::string_view name;
    std::string_view arguments;  // as the usage shows them: "NAME ADDRESS"
    std::size_t min_arguments;
    std::size_t max_arguments;
    std::vector<OptionSpec> options;
    std::string_view summary;
    int (*run)(const Invocation& invocation);
};

// A command line the table does not allow; what() says why, for the user.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the words after the subcommand's name. "--" ends the options, so a
// following word that begins with "-" is an argument; "--name=value" and
// "--name value" both give a value. Throws UsageError.
Invocation parse_invocation(const Subcommand& subcommand, std::span<const std::string> words);

// One subcommand's line of usage: "add NAME ADDRESS [--icon FILE] [--force]";
// an option that repeats shows "..." after it.
std::string usage_line(const Subcommand& subcommand);

// The whole usage text, listing every subcommand with its summary.
std::string usage_text(std::string_view program, std::span<const Subcommand> subcommands);

}  // namespace vantor
