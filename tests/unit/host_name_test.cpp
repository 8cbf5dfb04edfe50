// Guards which starts may share a process: the same environment in any order
// and whatever only tells how a start came about lead to the same host; any
// difference in what the whole process decides once (display, language,
// scale, folders, proxy, the program's build) leads to another.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_name.h"

namespace vantor {
namespace {

// The baseline start as "NAME=value" entries: some shape the whole process (display, language,
// folders), others only record how this start came about (startup id, activation token, PWD,
// SHLVL).
const std::vector<std::string> kDesktop = {"HOME=/home/ann",
                                           "DISPLAY=:0",
                                           "LANG=en_GB.UTF-8",
                                           "XDG_DATA_HOME=/d",
                                           "PATH=/usr/bin:/bin",
                                           "DBUS_SESSION_BUS_ADDRESS=unix:path=/b",
                                           "PWD=/home/ann",
                                           "TERM=xterm",
                                           "DESKTOP_STARTUP_ID=launcher-1",
                                           "XDG_ACTIVATION_TOKEN=t1",
                                           "SHLVL=1"};

// Takes the environment by value and appends, so kDesktop is never changed; add with without first
// to replace a variable rather than list it twice.
std::vector<std::string> with(std::vector<std::string> environment, const std::string& variable) {
    environment.push_back(variable);
    return environment;
}

std::vector<std::string> without(std::vector<std::string> environment, const std::string& name) {
    // rfind at position 0 is a prefix test, and the "=" keeps removing "PATH" from also removing a
    // variable such as "PATHX".
    std::erase_if(environment, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    return environment;
}

TEST(HostBusName, IsAValidBusNameOfTheProgram) {
    const auto name = host_bus_name(kDesktop, "build 1");
    EXPECT_TRUE(name.starts_with("org.vantor.Host.h")) << name;
    // The name is the fixed prefix plus exactly 16 characters, whatever the environment.
    EXPECT_EQ(name.size(), std::string("org.vantor.Host.h").size() + 16);
    // g_dbus_is_name confirms the result can be claimed on the bus as it stands.
    EXPECT_TRUE(g_dbus_is_name(name.c_str()));
}

struct SameCase {
    const char* name;
    std::vector<std::string> environment;
};

TEST(HostBusName, StartsThatOnlyCameAboutDifferentlyShareAHost) {
    const auto host = host_bus_name(kDesktop, "build 1");
    // The same entries in reverse order must give the same name, so the order of the environment
    // never counts.
    std::vector<std::string> reversed(kDesktop.rbegin(), kDesktop.rend());
    const SameCase cases[] = {
        {"OtherOrder", reversed},
        {"OtherLaunchToken", with(without(kDesktop, "DESKTOP_STARTUP_ID"), "DESKTOP_STARTUP_ID=2")},
        {"OtherActivationToken",
         with(without(kDesktop, "XDG_ACTIVATION_TOKEN"), "XDG_ACTIVATION_TOKEN=t2")},
        {"OtherWorkingFolder", with(without(kDesktop, "PWD"), "PWD=/tmp")},
        {"FromItsDesktopEntry", with(with(kDesktop, "GIO_LAUNCHED_DESKTOP_FILE=/a/mail.desktop"),
                                     "GIO_LAUNCHED_DESKTOP_FILE_PID=4242")},
        {"FromATerminal", with(with(kDesktop, "COLUMNS=80"), "SSH_AUTH_SOCK=/run/a")},
    };
    // Each case changes only how the start came about, or adds variables that do not shape the
    // process, and must give exactly the host of the baseline.
    for (const auto& c : cases)
        EXPECT_EQ(host_bus_name(c.environment, "build 1"), host) << c.name;
}

TEST(HostBusName, AnythingTheProcessDecidesOnceLeadsToAnotherHost) {
    const auto host = host_bus_name(kDesktop, "build 1");
    // Each case adds or changes one variable that shapes the whole process; the last adds a bare
    // name with no "=", which must still count.
    const SameCase cases[] = {
        {"Scale", with(kDesktop, "GDK_SCALE=2")},
        {"Language", with(without(kDesktop, "LANG"), "LANG=de_DE.UTF-8")},
        {"LanguageList", with(kDesktop, "LANGUAGE=fr")},
        {"Display", with(without(kDesktop, "DISPLAY"), "DISPLAY=:1")},
        {"Wayland", with(kDesktop, "WAYLAND_DISPLAY=wayland-0")},
        {"DataFolder", with(without(kDesktop, "XDG_DATA_HOME"), "XDG_DATA_HOME=/e")},
        {"Theme", with(kDesktop, "GTK_THEME=Adwaita:dark")},
        {"EngineSwitch", with(kDesktop, "WEBKIT_DISABLE_COMPOSITING_MODE=1")},
        {"Proxy", with(kDesktop, "https_proxy=http://proxy:3128")},
        {"Home", with(without(kDesktop, "HOME"), "HOME=/home/bob")},
        {"Libraries", with(kDesktop, "LD_LIBRARY_PATH=/opt/lib")},
        {"NoValueAtAll", with(kDesktop, "GDK_BACKEND")},
    };
    for (const auto& c : cases)
        EXPECT_NE(host_bus_name(c.environment, "build 1"), host) << c.name;
    // The build string enters the name too, so two builds never share a host even with identical
    // environments.
    EXPECT_NE(host_bus_name(kDesktop, "build 2"), host) << "another build of the program";
}

}  // namespace
}  // namespace vantor
