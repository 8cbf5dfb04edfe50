// Guards the command line of vantor-webapp, which every subcommand shares: a
// table row says which arguments and options a subcommand takes, and the one
// parser reads "--name value", "--name=value", options with an optional value,
// "--" before a word that begins with "-", and refuses everything else with a
// reason. The usage lines come from the same rows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"

namespace vantor {
namespace {

using Value = OptionSpec::Value;

const Subcommand kAdd{
    "add", "NAME ADDRESS", 2, 2, {{"--icon", Value::Required, "FILE"}, {"--force"}}, "", nullptr};
const Subcommand kReset{"permissions", "NAME", 1, 1, {{"--reset", Value::Optional, "ORIGIN"}}, "",
                        nullptr};

struct ParseCase {
    const char* name;
    const Subcommand* subcommand;
    std::vector<std::string> words;
    std::vector<std::string> arguments;
    std::map<std::string, std::optional<std::string>, std::less<>> options;
    std::string error;  // a piece of the message; empty when the words are taken
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseInvocation : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseInvocation, ReadsWhatTheRowAllowsAndRefusesTheRest) {
    const auto& c = GetParam();
    try {
        const auto invocation = parse_invocation(*c.subcommand, c.words);
        EXPECT_EQ(c.error, "") << "taken, though refusal was expected";
        EXPECT_EQ(invocation.arguments, c.arguments);
        EXPECT_EQ(invocation.options, c.options);
    } catch (const UsageError& error) {
        ASSERT_NE(c.error, "") << error.what();
        EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, ParseInvocation,
    testing::Values(
        ParseCase{
            "Arguments", &kAdd, {"Mail", "mail.example.org"}, {"Mail", "mail.example.org"}, {}, ""},
        ParseCase{"OptionsAnywhere",
                  &kAdd,
                  {"--force", "Mail", "--icon", "m.png", "x.org"},
                  {"Mail", "x.org"},
                  {{"--icon", "m.png"}, {"--force", std::nullopt}},
                  ""},
        ParseCase{"ValueAfterEquals",
                  &kAdd,
                  {"Mail", "x.org", "--icon=a=b.png"},
                  {"Mail", "x.org"},
                  {{"--icon", "a=b.png"}},
                  ""},
        ParseCase{
            "DashesEndOptions", &kAdd, {"--", "-Mail", "--force"}, {"-Mail", "--force"}, {}, ""},
        ParseCase{"LoneDashIsAnArgument", &kAdd, {"-", "x.org"}, {"-", "x.org"}, {}, ""},
        ParseCase{"EmptyWordIsAnArgument", &kAdd, {"", "x.org"}, {"", "x.org"}, {}, ""},
        ParseCase{"OptionalValueGiven",
                  &kReset,
                  {"Mail", "--reset", "https://x.org"},
                  {"Mail"},
                  {{"--reset", "https://x.org"}},
                  ""},
        ParseCase{"OptionalValueLeftOut",
                  &kReset,
                  {"--reset", "--", "Mail"},
                  {"Mail"},
                  {{"--reset", std::nullopt}},
                  ""},
        ParseCase{"OptionalValueLeftOutAtTheEnd",
                  &kReset,
                  {"Mail", "--reset"},
                  {"Mail"},
                  {{"--reset", std::nullopt}},
                  ""},
        ParseCase{"UnknownOption",
                  &kAdd,
                  {"Mail", "x.org", "--colour"},
                  {},
                  {},
                  "add has no option --colour"},
        ParseCase{"SingleDashOption", &kAdd, {"Mail", "x.org", "-f"}, {}, {}, "no option -f"},
        ParseCase{
            "MissingValue", &kAdd, {"Mail", "x.org", "--icon"}, {}, {}, "--icon needs a FILE"},
        ParseCase{"ValueForAFlag",
                  &kAdd,
                  {"Mail", "x.org", "--force=yes"},
                  {},
                  {},
                  "--force takes no value"},
        ParseCase{"TooFewArguments",
                  &kAdd,
                  {"Mail"},
                  {},
                  {},
                  "usage: vantor-webapp add NAME ADDRESS [--icon FILE] [--force]"},
        ParseCase{"TooManyArguments", &kAdd, {"Mail", "x.org", "y.org"}, {}, {}, "usage"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ParseInvocation, KeepsEveryValueOfAnOptionThatRepeatsInOrder) {
    const Subcommand set{"set", "NAME", 1, 1, {{"--keep-in-app", Value::Required, "SITE", true}},
                         "",    nullptr};
    const std::vector<std::string> words{"--keep-in-app", "a.example", "Mail",
                                         "--keep-in-app=b.example"};
    const auto invocation = parse_invocation(set, words);
    EXPECT_EQ(invocation.arguments, std::vector<std::string>{"Mail"});
    EXPECT_EQ(invocation.values("--keep-in-app"),
              (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(invocation.values("--icon"), std::vector<std::string>{});
    EXPECT_EQ(usage_line(set), "set NAME [--keep-in-app SITE]...");
}

TEST(UsageLine, ShowsArgumentsAndEveryKindOfOption) {
    EXPECT_EQ(usage_line(kAdd), "add NAME ADDRESS [--icon FILE] [--force]");
    EXPECT_EQ(usage_line(kReset), "permissions NAME [--reset [ORIGIN]]");
}

}  // namespace
}  // namespace vantor
