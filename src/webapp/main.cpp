// vantor-webapp: makes, changes, shows, lists, removes, exports and imports
// the web apps of Vantor. Each subcommand is one row of the table below; what
// it does is in web_apps.h, which the Web Apps window goes through too.
#include <algorithm>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "icon_image.h"
#include "web_apps.h"

namespace vantor {
namespace {

// A finished outcome goes to standard output, as "message: launcher" when it names a launcher and
// as the bare message otherwise, and an empty message prints nothing; a failed one goes to
// standard error after the command's name. Either way its status becomes the exit status.
int report(const Outcome& outcome) {
    if (outcome.done()) {
        if (!outcome.launcher.empty()) {
            std::cout << outcome.message << ": " << outcome.launcher << "\n";
        } else if (!outcome.message.empty()) {
            std::cout << outcome.message << "\n";
        }
    } else {
        std::cerr << "vantor-webapp: " << outcome.message << "\n";
    }
    return outcome.status;
}

// Where --force would have made it.
Outcome or_force(Outcome outcome) {
    // Only an outcome that says the name is taken gets the hint, so other failures keep their own
    // message unchanged.
    if (outcome.name_taken) outcome.message += "; --force replaces it";
    return outcome;
}

// The icon file an option names, as PNG; a refused one is reported.
bool read_icon_option(const Invocation& invocation, std::optional<std::string>& png) {
    const auto file = invocation.value("--icon");
    // Without --icon this succeeds and leaves png untouched.
    if (!file) return true;
    const auto icon = read_icon_file(*file);
    // The refusal is reported here, so callers return kBadInput without reporting it a second
    // time.
    if (!icon) {
        report({kBadInput, icon.problem});
        return false;
    }
    png = icon.png();
    return true;
}

int run_add(const Invocation& invocation) {
    // NAME and ADDRESS are the two arguments the add row of the table declares; the empty icon
    // slot is filled by read_icon_option just below.
    AddRequest request{invocation.arguments[0],
                       invocation.arguments[1],
                       std::nullopt,
                       invocation.has("--force"),
                       invocation.value("--share-sign-in-with"),
                       invocation.values("--keep-in-app")};
    if (!read_icon_option(invocation, request.icon_png)) return kBadInput;
    return report(or_force(add_web_app(WebAppPlaces::from_environment(), request)));
}

int run_set(const Invocation& invocation) {
    // Options are checked before any file is read, so a bare "set NAME" changes nothing and exits
    // with kBadInput.
    if (invocation.options.empty())
        return report({kBadInput,
                       "set changes nothing without an option; see vantor-webapp "
                       "set --help"});
    // Both options set request.sign_in, so together they are refused here rather than the later
    // one silently winning.
    if (invocation.has("--share-sign-in-with") && invocation.has("--own-sign-in"))
        return report({kBadInput, "--share-sign-in-with and --own-sign-in exclude each other"});
    ChangeRequest request;
    request.name = invocation.arguments[0];
    request.new_name = invocation.value("--name");
    request.address = invocation.value("--address");
    std::optional<std::string> icon;
    if (!read_icon_option(invocation, icon)) return kBadInput;
    // The icon is marked Given only when --icon named a file that was read; otherwise the request
    // leaves it as it is.
    if (icon) {
        request.icon = ChangeRequest::Icon::Given;
        request.icon_png = *icon;
    }
    if (const auto other = invocation.value("--share-sign-in-with")) {
        request.sign_in = ChangeRequest::SignIn::Shared;
        request.share_sign_in_with = *other;
    }
    // Reached with --share-sign-in-with absent, since both together were refused above, so this
    // never overrides Shared.
    if (invocation.has("--own-sign-in")) request.sign_in = ChangeRequest::SignIn::Own;
    request.open_in_browser = invocation.values("--open-in-browser");
    request.keep_in_app = invocation.values("--keep-in-app");
    return report(change_web_app(WebAppPlaces::from_environment(), request));
}

int run_show(const Invocation& invocation) {
    const auto details = web_app_details(WebAppPlaces::from_environment(), invocation.arguments[0]);
    // Each value is printed as a word, a tab and the value, one per line, so that scripts can
    // split them.
    if (!details.outcome.done()) return report(details.outcome);
    std::cout << "address\t" << details.address << "\n";
    for (const auto& site : details.kept_sites)
        std::cout << "keep-in-app\t" << site << "\n";
    if (details.shares_sign_in_with)
        std::cout << "share-sign-in-with\t" << *details.shares_sign_in_with << "\n";
    return kDone;
}

int run_list(const Invocation&) {
    Status status = kDone;
    // A web app whose files cannot be read is still listed with its name and address; its problem
    // goes to standard error and the exit status becomes kFailed. For example, three web apps with
    // one unreadable give three lines, one error and exit status 1.
    for (const auto& web_app : web_apps(WebAppPlaces::from_environment())) {
        if (!web_app.problem.empty()) {
            report({kFailed, web_app.problem});
            status = kFailed;
        }
        std::cout << web_app.name << "\t" << web_app.address << "\n";
    }
    return status;
}

int run_remove(const Invocation& invocation) {
    return report(remove_web_app(WebAppPlaces::from_environment(), invocation.arguments[0],
                                 invocation.has("--purge")));
}

int run_export(const Invocation& invocation) {
    const auto& name = invocation.arguments[0];
    const auto exported = export_web_app(WebAppPlaces::from_environment(), name);
    if (!exported.outcome.done()) return report(exported.outcome);
    // Without a file, or with "-", the file's text goes to standard output.
    if (invocation.arguments.size() < 2 || invocation.arguments[1] == "-") {
        std::cout << exported.text;
        return kDone;
    }
    const auto& file = invocation.arguments[1];
    const auto written = write_web_app_file(file, exported.text);
    // A failed write reports its own outcome; the success message names both the web app and the
    // file.
    if (!written.done()) return report(written);
    return report({kDone, "Exported the web app \"" + name + "\" to " + file});
}

int run_import(const Invocation& invocation) {
    return report(or_force(import_web_app(WebAppPlaces::from_environment(), invocation.arguments[0],
                                          invocation.value("--name"), invocation.has("--force"))));
}

using Value = OptionSpec::Value;

// Options that add and set share.
const OptionSpec kIcon{"--icon", Value::Required, "FILE"};
// Shared by add and set, like kIcon and kKeepInApp, so both describe these options in the same
// words.
const OptionSpec kShareSignIn{"--share-sign-in-with", Value::Required, "OTHER"};
// A site whose pages stay in the web app's window, links to it included.
const OptionSpec kKeepInApp{"--keep-in-app", Value::Required, "SITE", true};

// Each row gives a subcommand's name, its usage words, the bounds on how many arguments it takes
// (export's 1 and 2 match "NAME [FILE]"), its options, its summary and the function that runs it.
const std::vector<Subcommand> kSubcommands = {
    {"add",
     "NAME ADDRESS",
     2,
     2,
     {kIcon, {"--force"}, kShareSignIn, kKeepInApp},
     "Makes the web app NAME that opens ADDRESS, with a launcher in the desktop's list.",
     &run_add},
    {"set",
     "NAME",
     1,
     1,
     {{"--name", Value::Required, "NEW_NAME"},
      {"--address", Value::Required, "ADDRESS"},
      kIcon,
      kShareSignIn,
      {"--own-sign-in"},
      kKeepInApp,
      {"--open-in-browser", Value::Required, "SITE", true}},
     "Changes the web app NAME: its name (its settings and sign-in go along), address, "
     "icon, sign-in or the sites whose pages stay in its window.",
     &run_set},
    {"show",
     "NAME",
     1,
     1,
     {},
     "Shows the address of the web app NAME, the sites it keeps in its window and whose "
     "sign-in it shares.",
     &run_show},
    {"list", "", 0, 0, {}, "Lists the web apps made here, each with its address.", &run_list},
    {"remove",
     "NAME",
     1,
     1,
     {{"--purge"}},
     "Removes the web app's launcher; --purge also its settings, web data and cache.",
     &run_remove},
    {"export",
     "NAME [FILE]",
     1,
     2,
     {},
     "Writes the web app NAME as one file (standard output without FILE): its name, address, "
     "icon and settings, never its sign-in.",
     &run_export},
    {"import",
     "FILE",
     1,
     1,
     {{"--name", Value::Required, "NAME"}, {"--force"}},
     "Makes the web app that FILE, written by export, describes.",
     &run_import},
};

}  // namespace
}  // namespace vantor

int main(int argc, char** argv) {
    using namespace vantor;
    // Starting at min(argc, 1) skips the program's own name and gives an empty list, not a read
    // past argv, when argc is 0.
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    const char* program = "vantor-webapp";
    if (words.empty()) {
        std::cerr << program << ": a command is missing; see vantor-webapp --help\n";
        return kBadInput;
    }
    // Help for the whole command is recognised only as the first word.
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        std::cout << usage_text(program, kSubcommands);
        return kDone;
    }
    for (const auto& subcommand : kSubcommands) {
        if (words[0] != subcommand.name) continue;
        const std::span<const std::string> rest(words.begin() + 1, words.end());
        // Help is looked for before parsing, so "add --help" prints usage even without NAME and
        // ADDRESS; the search stops at "--" so that a word after it is left to parse_invocation.
        for (const auto& word : rest) {
            if (word == "--") break;
            if (word == "--help" || word == "-h") {
                std::cout << "Usage: " << program << " " << usage_line(subcommand) << "\n"
                          << subcommand.summary << "\n";
                return kDone;
            }
        }
        try {
            // A usage error, such as a wrong number of arguments, is printed after the command's
            // name and exits with kBadInput; the run functions never see it.
            return subcommand.run(parse_invocation(subcommand, rest));
        } catch (const UsageError& error) {
            std::cerr << program << ": " << error.what() << "\n";
            return kBadInput;
        }
    }
    // Reached only when no row of kSubcommands has the first word as its name.
    std::cerr << program << ": there is no command \"" << words[0]
              << "\"; see vantor-webapp --help\n";
    return kBadInput;
}
