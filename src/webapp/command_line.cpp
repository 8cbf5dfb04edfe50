/*
 * Reads the words after a subcommand's name against that subcommand's table row, filling an
 * Invocation with plain arguments, each option's last value and every value of an option that
 * repeats. The usage line built from the same row is embedded in the UsageError messages, so the
 * errors and the help text stay in step with the table. Invocation's accessors only read the maps
 * that parse_invocation filled.
 */
#include "command_line.h"

namespace vantor {

namespace {

// Exact match on the whole name, so "--icon=x" must be cut at '=' before the lookup; nullptr means
// the option is unknown.
const OptionSpec* find_option(const Subcommand& subcommand, std::string_view name) {
    for (const auto& option : subcommand.options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

// Gives nullopt both for an option not given and for one given without a value; has() tells these
// apart.
std::optional<std::string> Invocation::value(std::string_view option) const {
    const auto found = options.find(option);
    return found == options.end() ? std::nullopt : found->second;
}

std::vector<std::string> Invocation::values(std::string_view option) const {
    const auto found = repeated.find(option);
    return found == repeated.end() ? std::vector<std::string>{} : found->second;
}

Invocation parse_invocation(const Subcommand& subcommand, std::span<const std::string> words) {
    const std::string name(subcommand.name);
    Invocation invocation;
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& word = words[i];
        // A lone "-", an empty word and every word after "--" count as arguments.
        if (options_ended || word == "-" || word.empty() || word.front() != '-') {
            invocation.arguments.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        const auto equals = word.find('=');
        const auto option_name = word.substr(0, equals);
        const auto* option = find_option(subcommand, option_name);
        if (option == nullptr)
            throw UsageError(name + " has no option " + option_name +
                             "; usage: " + usage_line(subcommand));
        std::optional<std::string> value;
        if (equals != std::string::npos) {
            if (option->value == OptionSpec::Value::None)
                throw UsageError(option_name + " takes no value");
            value = word.substr(equals + 1);
        } else if (option->value == OptionSpec::Value::Required) {
            // A required value takes the next word even when it begins with '-', so "--icon
            // --force" gives icon the value "--force".
            if (i + 1 >= words.size())
                throw UsageError(option_name + " needs a " + std::string(option->placeholder));
            value = words[++i];
        } else if (option->value == OptionSpec::Value::Optional && i + 1 < words.size() &&
                   !words[i + 1].starts_with('-')) {
            // An optional value comes only from a next word not starting with '-', so a following
            // ADDRESS is taken as that value, not as an argument.
            value = words[++i];
        }
        // Only values actually given are collected; for "--tag a --tag b", repeated holds {a, b}
        // and options keeps only "b".
        if (option->repeats && value) invocation.repeated[option_name].push_back(*value);
        invocation.options[option_name] = std::move(value);
    }
    // Counted once every word is read, so a missing argument is reported at the end, with the
    // whole usage line.
    const auto count = invocation.arguments.size();
    if (count < subcommand.min_arguments || count > subcommand.max_arguments)
        throw UsageError("usage: vantor-webapp " + usage_line(subcommand));
    return invocation;
}

std::string usage_line(const Subcommand& subcommand) {
    std::string line(subcommand.name);
    if (!subcommand.arguments.empty()) line.append(" ").append(subcommand.arguments);
    for (const auto& option : subcommand.options) {
        line.append(" [").append(option.name);
        if (option.value == OptionSpec::Value::Required)
            line.append(" ").append(option.placeholder);
        // An optional value shows as "[--name [PLACEHOLDER]]"; a repeating option then gets "..."
        // after its bracket.
        if (option.value == OptionSpec::Value::Optional)
            line.append(" [").append(option.placeholder).append("]");
        line += "]";
        if (option.repeats) line += "...";
    }
    return line;
}

std::string usage_text(std::string_view program, std::span<const Subcommand> subcommands) {
    std::string text = "Usage: " + std::string(program) + " COMMAND [ARGUMENTS]\n";
    text +=
        "Makes web apps of Vantor: each one a name of its own in the desktop's list of\n"
        "applications that opens one web address in a window of its own.\n\nCommands:\n";
    for (const auto& subcommand : subcommands) {
        text += "  " + usage_line(subcommand) + "\n";
        text += "      " + std::string(subcommand.summary) + "\n";
    }
    text += "\nSee the manual page vantor-webapp(1) for the details.\n";
    return text;
}

}  // namespace vantor
