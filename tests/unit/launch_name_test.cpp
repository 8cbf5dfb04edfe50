// Guards the launch name that tells copies of the program apart, taken from the
// executable's path in every path notation, and the preferences file name and
// web data folder name built from it, which must never leave their folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "launch_name.h"

namespace vantor {
namespace {

using namespace std::string_literals;

// One case shared by all three suites below: a label, the input given to the function under test,
// and its exact result.
struct NameCase {
    const char* name;
    std::string input;
    std::string expected;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

// Gives gtest each case's label as the name of the generated test.
std::string case_name(const testing::TestParamInfo<NameCase>& info) {
    return info.param.name;
}

class LaunchNameFromPath : public testing::TestWithParam<NameCase> {};

TEST_P(LaunchNameFromPath, IsTheComponentThePathNames) {
    EXPECT_EQ(launch_name(GetParam().input), GetParam().expected);
}

// Traced: in a colon path ".app" or ".debug" ends the name, and in a backslash path ".exe" does;
// the name runs back to the separator before the marker. In a slash path these colon markers are
// not used and the last component is taken, so "/opt/apps/" gives the empty text after its final
// slash; with neither kind of separator the whole text is the name.
INSTANTIATE_TEST_SUITE_P(
    PathForms, LaunchNameFromPath,
    testing::Values(
        NameCase{"BundleInColonPath", "Disk:Applications:Vantor.app:Contents:MacOS:Vantor",
                 "Vantor"},
        NameCase{"WindowsExecutable", "C:\\Program Files\\Vantor\\Vantor.exe", "Vantor"},
        NameCase{"DebugComponentInColonPath", "Disk:Users:me:Vantor.debug:Vantor", "Vantor"},
        NameCase{"PosixPath", "/opt/vantor/Vantor", "Vantor"},
        NameCase{"PosixBundlePathHasNoColonMarker",
                 "/Applications/Vantor.app/Contents/MacOS/Vantor", "Vantor"},
        NameCase{"PosixDebugNameHasNoColonMarker", "/build/Vantor.debug", "Vantor.debug"},
        NameCase{"PosixDottedName", "/opt/apps/intranet.example.com", "intranet.example.com"},
        NameCase{"NoMarkerNoSlashGivesWholeText", "Vantor", "Vantor"},
        NameCase{"ColonPathWithoutMarkerGivesWholeText", "Disk:Apps:Vantor", "Disk:Apps:Vantor"},
        NameCase{"EmptyPath", "", ""}, NameCase{"PosixPathEndingInSlash", "/opt/apps/", ""}),
    case_name);

// The first ".app" wins even when another bundle follows, and ".app" wins over an earlier ".exe",
// ".exe" over ".debug". Markers are found even inside a longer word, as in ".executables"; with no
// backslash before ".exe" the whole text up to it is the name, and a marker right after a
// separator gives the empty name.
INSTANTIATE_TEST_SUITE_P(
    MarkerOrder, LaunchNameFromPath,
    testing::Values(
        NameCase{"FirstBundleCounts",
                 "Disk:Apps:Tools.app:Contents:Resources:Vantor.app:Contents:MacOS:Vantor",
                 "Tools"},
        NameCase{"BundleBeforeExe", "Disk:Apps:Setup.exe.d:Vantor.app:Contents:MacOS:Vantor",
                 "Vantor"},
        NameCase{"ExeBeforeDebug", "C:\\Builds\\Vantor.debug:1\\Vantor.exe", "Vantor"},
        NameCase{"WindowsDebugExecutable", "C:\\Apps\\Vantor.debug.exe", "Vantor.debug"},
        NameCase{"DebugBundle", "Disk:Apps:Vantor.debug.app:Contents:MacOS:Vantor", "Vantor.debug"},
        NameCase{"ExeInsideThePath", "C:\\x.exe.d\\Vantor", "x"},
        NameCase{"ExeInsidePosixFolderName", "/home/me/app.executables/Vantor", "/home/me/app"},
        NameCase{"ExeWithoutBackslashGivesWholeHead", "/opt/tools/vantor.exe", "/opt/tools/vantor"},
        NameCase{"BundleRightAfterSeparator", "Disk:Apps:.app:Contents:MacOS:Vantor", ""},
        NameCase{"ExeRightAfterBackslash", "C:\\Apps\\.exe", ""},
        NameCase{"DebugRightAfterSeparator", "Disk:Users:.debug:Vantor", ""}),
    case_name);

// Markers match in any letter case, but the name keeps its own case, its blanks, even at either
// end, and its non-ASCII letters.
INSTANTIATE_TEST_SUITE_P(
    CaseAndBlanks, LaunchNameFromPath,
    testing::Values(
        NameCase{"CapitalMarkerAndNameKept", "C:\\APPS\\VANTOR.EXE", "VANTOR"},
        NameCase{"MixedCaseBundleMarker", "Disk:Apps:Vantor.App:Contents:MacOS:x", "Vantor"},
        NameCase{"CapitalDebugMarker", "Disk:Users:Vantor.DEBUG:Vantor", "Vantor"},
        NameCase{"InnerSpaceKept", "C:\\Apps\\My Vantor.exe", "My Vantor"},
        NameCase{"OuterSpacesKept", "C:\\Apps\\ My Vantor .exe", " My Vantor "},
        NameCase{"PosixOuterSpacesKept", "/opt/apps/ Vantor ", " Vantor "},
        NameCase{"NonAsciiWindowsName", "C:\\Programme\\Vantör Büro.exe", "Vantör Büro"},
        NameCase{"NonAsciiColonName", "Disk:Programme:Vantör.app:Contents:MacOS:x", "Vantör"},
        NameCase{"NonAsciiPosixName", "/opt/ünï/Vantör", "Vantör"}),
    case_name);

class PrefsFileNameOf : public testing::TestWithParam<NameCase> {};

TEST_P(PrefsFileNameOf, IsLowerCasedAndStaysInItsFolder) {
    // Traced for "PORTAL": lower-cased to "portal", prefixed and given its extension as
    // "vntr_portal.ini", the same file for any casing.
    const auto file = preferences_file_name(GetParam().input);
    EXPECT_EQ(file, GetParam().expected);
    // A slash or NUL in the launch name becomes "_", so the file name can never point outside its
    // folder or end early.
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_EQ(file.find('\0'), std::string::npos);
}

// "../../etc/Passwd" keeps its dots but loses its slashes, giving one file name in the folder;
// invalid UTF-8 bytes are kept while ASCII letters are still lower-cased.
INSTANTIATE_TEST_SUITE_P(
    LaunchNames, PrefsFileNameOf,
    testing::Values(NameCase{"Plain", "Portal", "vntr_portal.ini"},
                    NameCase{"CapitalsShareTheFile", "PORTAL", "vntr_portal.ini"},
                    NameCase{"DottedName", "Intranet.Example.com", "vntr_intranet.example.com.ini"},
                    NameCase{"BlanksKept", " My Portal ", "vntr_ my portal .ini"},
                    NameCase{"NonAsciiLowerCased", "VANTÖR Ä", "vntr_vantör ä.ini"},
                    NameCase{"EmptyName", "", "vntr_.ini"},
                    NameCase{"SlashesReplaced", "/opt/tools/vantor", "vntr__opt_tools_vantor.ini"},
                    NameCase{"ParentFolderCannotBeReached", "../../etc/Passwd",
                             "vntr_.._.._etc_passwd.ini"},
                    NameCase{"NulReplaced", "Ab\0Cd"s, "vntr_ab_cd.ini"},
                    NameCase{"NulReplacedNonAsciiStillLowerCased", "ÄB\0Ö"s, "vntr_äb_ö.ini"},
                    NameCase{"InvalidUtf8KeptAsciiLowerCased", "AB\xff", "vntr_ab\xff.ini"}),
    case_name);

class WebDataFolderNameOf : public testing::TestWithParam<NameCase> {};

TEST_P(WebDataFolderNameOf, IsOneFolderBelowTheBase) {
    // The folder name is the lower-cased launch name with slash and NUL replaced by "_", so it is
    // always one folder below the base.
    const auto folder = web_data_folder_name(GetParam().input);
    EXPECT_EQ(folder, GetParam().expected);
    EXPECT_EQ(folder.find('/'), std::string::npos);
    EXPECT_EQ(folder.find('\0'), std::string::npos);
}

// Names that would mean the base itself or its parent change: "" and "." become "_", ".." becomes
// "__", while "..." is an ordinary name and stays; "../x" becomes ".._x", a single folder.
INSTANTIATE_TEST_SUITE_P(
    LaunchNames, WebDataFolderNameOf,
    testing::Values(NameCase{"Plain", "Portal", "portal"},
                    NameCase{"CapitalsShareTheFolder", "PORTAL", "portal"},
                    NameCase{"NonAsciiLowerCased", "VANTÖR", "vantör"},
                    NameCase{"EmptyName", "", "_"}, NameCase{"CurrentFolder", ".", "_"},
                    NameCase{"ParentFolder", "..", "__"},
                    NameCase{"ThreeDotsAreAName", "...", "..."}, NameCase{"Slash", "/", "_"},
                    NameCase{"Path", "/opt/tools/Vantor", "_opt_tools_vantor"},
                    NameCase{"ParentThenName", "../x", ".._x"}, NameCase{"Nul", "\0"s, "_"}),
    case_name);

}  // namespace
}  // namespace vantor
