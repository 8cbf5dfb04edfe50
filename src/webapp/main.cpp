// vantor-webapp: makes, changes, shows, lists and removes the web apps of
// Vantor. Each subcommand is one row of the table below.
#include <algorithm>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "web_apps.h"

namespace vantor {
namespace {

int run_add(const Invocation& invocation) {
    AddRequest request{invocation.arguments[0], invocation.arguments[1], invocation.value("--icon"),
                       invocation.has("--force"), invocation.values("--keep-in-app")};
    return add_web_app(WebAppPlaces::from_environment(), request, std::cout, std::cerr);
}

int run_set(const Invocation& invocation) {
    if (invocation.options.empty()) {
        std::cerr << "vantor-webapp: set changes nothing without an option; see vantor-webapp "
                     "set --help\n";
        return kBadInput;
    }
    SetRequest request{invocation.arguments[0], invocation.values("--keep-in-app"),
                       invocation.values("--open-in-browser")};
    return set_web_app(WebAppPlaces::from_environment(), request, std::cout, std::cerr);
}

int run_show(const Invocation& invocation) {
    return show_web_app(WebAppPlaces::from_environment(), invocation.arguments[0], std::cout,
                        std::cerr);
}

int run_list(const Invocation&) {
    return list_web_apps(WebAppPlaces::from_environment(), std::cout, std::cerr);
}

int run_remove(const Invocation& invocation) {
    return remove_web_app(WebAppPlaces::from_environment(), invocation.arguments[0],
                          invocation.has("--purge"), std::cout, std::cerr);
}

using Value = OptionSpec::Value;

// A site whose pages stay in the web app's window, links to it included.
const OptionSpec kKeepInApp{"--keep-in-app", Value::Required, "SITE", true};

const std::vector<Subcommand> kSubcommands = {
    {"add",
     "NAME ADDRESS",
     2,
     2,
     {{"--icon", Value::Required, "FILE"}, {"--force"}, kKeepInApp},
     "Makes the web app NAME that opens ADDRESS, with a launcher in the desktop's list.",
     &run_add},
    {"set",
     "NAME",
     1,
     1,
     {kKeepInApp, {"--open-in-browser", Value::Required, "SITE", true}},
     "Changes the settings of the web app NAME: the sites whose pages stay in its window.",
     &run_set},
    {"show",
     "NAME",
     1,
     1,
     {},
     "Shows the address of the web app NAME and the sites it keeps in its window.",
     &run_show},
    {"list", "", 0, 0, {}, "Lists the web apps made here, each with its address.", &run_list},
    {"remove",
     "NAME",
     1,
     1,
     {{"--purge"}},
     "Removes the web app's launcher; --purge also its settings, web data and cache.",
     &run_remove},
};

}  // namespace
}  // namespace vantor

int main(int argc, char** argv) {
    using namespace vantor;
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    const char* program = "vantor-webapp";
    if (words.empty()) {
        std::cerr << program << ": a command is missing; see vantor-webapp --help\n";
        return kBadInput;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        std::cout << usage_text(program, kSubcommands);
        return kDone;
    }
    for (const auto& subcommand : kSubcommands) {
        if (words[0] != subcommand.name) continue;
        const std::span<const std::string> rest(words.begin() + 1, words.end());
        for (const auto& word : rest) {
            if (word == "--") break;
            if (word == "--help" || word == "-h") {
                std::cout << "Usage: " << program << " " << usage_line(subcommand) << "\n"
                          << subcommand.summary << "\n";
                return kDone;
            }
        }
        try {
            return subcommand.run(parse_invocation(subcommand, rest));
        } catch (const UsageError& error) {
            std::cerr << program << ": " << error.what() << "\n";
            return kBadInput;
        }
    }
    std::cerr << program << ": there is no command \"" << words[0]
              << "\"; see vantor-webapp --help\n";
    return kBadInput;
}
