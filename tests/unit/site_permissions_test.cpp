// Guards the rules of the answers that sites were given: which site an address
// belongs to (answers must never carry over to another scheme, host or port),
// the words that ask the user, and the file that keeps the answers: read as
// written by hand, refused when it is no key file, and rewritten without
// losing what the program does not own.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "site_permissions.h"

namespace vantor {
namespace {

struct OriginCase {
    const char* name;
    std::string address;
    std::string origin;
    std::string site;  // how the user sees it
    friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }
};

class SiteOfAddress : public testing::TestWithParam<OriginCase> {};

TEST_P(SiteOfAddress, IsSchemeHostAndPort) {
    const auto& c = GetParam();
    EXPECT_EQ(site_origin(c.address), c.origin);
    if (!c.origin.empty()) {
        EXPECT_EQ(site_name(c.origin), c.site);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SiteOfAddress,
    testing::Values(
        OriginCase{"PathQueryAndFragmentDropped", "https://mail.example.org/inbox?id=3#top",
                   "https://mail.example.org", "mail.example.org"},
        OriginCase{"SchemeAndHostLowerCased", "HTTPS://Mail.Example.ORG/Inbox",
                   "https://mail.example.org", "mail.example.org"},
        OriginCase{"OwnPortOfHttpsDropped", "https://example.org:443/", "https://example.org",
                   "example.org"},
        OriginCase{"OwnPortOfHttpDropped", "http://example.org:80/", "http://example.org",
                   "example.org"},
        OriginCase{"HttpsOnHttpPortKept", "https://example.org:80/", "https://example.org:80",
                   "example.org:80"},
        OriginCase{"OtherPortKept", "http://127.0.0.1:8080/app", "http://127.0.0.1:8080",
                   "127.0.0.1:8080"},
        OriginCase{"UserAndPasswordAreNoPartOfTheSite", "https://me:secret@example.org/",
                   "https://example.org", "example.org"},
        OriginCase{"Ipv6HostInBrackets", "http://[::1]:8080/x", "http://[::1]:8080", "[::1]:8080"},
        OriginCase{"InternationalHostInAsciiForm",
                   "https://b\xc3\xbc"
                   "cher.example/",
                   "https://xn--bcher-kva.example", "xn--bcher-kva.example"},
        OriginCase{"AboutBlankHasNoSite", "about:blank", "", ""},
        OriginCase{"DataHasNoSite", "data:text/html,<p>x", "", ""},
        OriginCase{"FileHasNoSite", "file:///home/me/page.html", "", ""},
        OriginCase{"OtherSchemeHasNoSite", "ftp://example.org/", "", ""},
        OriginCase{"NoAddress", "", "", ""}, OriginCase{"NotAnAddress", "mail example", "", ""},
        OriginCase{"NoHost", "http:///path", "", ""},
        OriginCase{"EncodedControlCharacterInHost", "http://exa%0Ample.org/", "", ""},
        OriginCase{"EncodedBlankInHost", "http://exa%20mple.org/", "", ""},
        OriginCase{"NulInAddress", std::string("http://a.org\0.evil.org/", 23), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuestionCase {
    const char* name;
    std::vector<Permission> kinds;
    std::string question;
    friend void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }
};

class QuestionToTheUser : public testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionToTheUser, NamesTheSiteAndWhatItWants) {
    EXPECT_EQ(permission_question("mail.example.org", GetParam().kinds), GetParam().question);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QuestionToTheUser,
    testing::Values(
        QuestionCase{"Notifications",
                     {Permission::Notifications},
                     "mail.example.org wants to show notifications"},
        QuestionCase{"Camera", {Permission::Camera}, "mail.example.org wants to use your camera"},
        QuestionCase{"Microphone",
                     {Permission::Microphone},
                     "mail.example.org wants to use your microphone"},
        QuestionCase{"CameraAndMicrophoneInEitherOrder",
                     {Permission::Microphone, Permission::Camera},
                     "mail.example.org wants to use your camera and microphone"},
        QuestionCase{
            "Location", {Permission::Location}, "mail.example.org wants to know your location"},
        QuestionCase{"Screen", {Permission::Screen}, "mail.example.org wants to share your screen"},
        QuestionCase{"ScreenAndMicrophone",
                     {Permission::Screen, Permission::Microphone},
                     "mail.example.org wants to use your microphone and share your screen"},
        QuestionCase{"ThreeThings",
                     {Permission::Location, Permission::Notifications, Permission::Camera},
                     "mail.example.org wants to show notifications, use your camera and know "
                     "your location"},
        QuestionCase{"Downloads",
                     {Permission::Downloads},
                     "mail.example.org wants to download several files"},
        QuestionCase{"Nothing", {}, "mail.example.org asks for a permission"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionToTheUser, IsRefusedWithBlockForDownloadsAloneAsBrowsersWordIt) {
    EXPECT_EQ(refusal_word({Permission::Downloads}), "Block");
    EXPECT_EQ(refusal_word({Permission::Location}), "Deny");
    EXPECT_EQ(refusal_word({Permission::Camera, Permission::Microphone}), "Deny");
}

struct NoticeCase {
    const char* name;
    const char* site;
    std::vector<Permission> kinds;
    const char* notice;
    friend void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }
};

class CaptureNotice : public testing::TestWithParam<NoticeCase> {};

TEST_P(CaptureNotice, NamesWhatIsCapturedInPlainWords) {
    EXPECT_EQ(capture_notice(GetParam().site, GetParam().kinds), GetParam().notice);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CaptureNotice,
    testing::Values(
        NoticeCase{"Camera",
                   "meet.example.org",
                   {Permission::Camera},
                   "meet.example.org is using your camera"},
        NoticeCase{"MicrophoneAndCameraInEitherOrder",
                   "meet.example.org",
                   {Permission::Microphone, Permission::Camera},
                   "meet.example.org is using your camera and microphone"},
        NoticeCase{"Screen",
                   "127.0.0.1:8080",
                   {Permission::Screen},
                   "127.0.0.1:8080 is sharing your screen"},
        NoticeCase{"All",
                   "meet.example.org",
                   {Permission::Screen, Permission::Microphone, Permission::Camera},
                   "meet.example.org is using your camera and microphone and sharing your screen"},
        NoticeCase{"OtherKindsAreNotCaptures",
                   "meet.example.org",
                   {Permission::Location, Permission::Microphone, Permission::Notifications,
                    Permission::Downloads},
                   "meet.example.org is using your microphone"},
        NoticeCase{
            "PageWithoutASite", "", {Permission::Screen}, "This page is sharing your screen"},
        NoticeCase{"Nothing", "meet.example.org", {}, "meet.example.org captures nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PermissionKeys, EveryKindHasItsOwnKeyAndNothingElseIsAKind) {
    std::vector<std::string_view> keys;
    for (const auto kind : kPermissions) {
        const auto key = permission_key(kind);
        EXPECT_EQ(permission_named(key), kind) << key;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << key;
        keys.push_back(key);
    }
    for (const char* other : {"", "Camera", "clipboard", "camera "})
        EXPECT_EQ(permission_named(other), std::nullopt) << other;
}

// A file as a person might have edited it: comments, letter case, a value the
// program does not know, a key and a site it does not own.
constexpr const char* kHandWritten =
    "# kept by hand\n"
    "[https://mail.example.org]\n"
    "notifications=allow\n"
    "camera = Deny\n"
    "microphone=maybe\n"
    "location=\xff\xfe\n"
    "theme=dark\n"
    "\n"
    "[http://127.0.0.1:8080]\n"
    "location=DENY\n"
    "notifications=deny\n"
    "\n"
    "[not a site]\n"
    "screen=allow\n";

TEST(SiteAnswersFile, ReadsEachSiteAndKindAsWritten) {
    const auto answers = SiteAnswers::parse(kHandWritten);
    ASSERT_TRUE(answers.has_value());
    const struct {
        const char* origin;
        Permission kind;
        Answer expected;
    } cases[] = {
        {"https://mail.example.org", Permission::Notifications, Answer::Allow},
        {"https://mail.example.org", Permission::Camera, Answer::Deny},
        {"https://mail.example.org", Permission::Microphone, Answer::Undecided},  // "maybe"
        {"https://mail.example.org", Permission::Location, Answer::Undecided},    // no text
        {"http://127.0.0.1:8080", Permission::Location, Answer::Deny},
        {"http://mail.example.org", Permission::Notifications, Answer::Undecided},  // scheme
        {"https://mail.example.org:8443", Permission::Camera, Answer::Undecided},   // port
        {"http://127.0.0.1", Permission::Location, Answer::Undecided},
        {"", Permission::Screen, Answer::Undecided},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answers->answer(c.origin, c.kind), c.expected)
            << c.origin << " " << permission_key(c.kind);
    }
    EXPECT_EQ(answers->sites(Permission::Notifications, Answer::Allow),
              std::vector<std::string>{"https://mail.example.org"});
    EXPECT_EQ(answers->sites(Permission::Notifications, Answer::Deny),
              std::vector<std::string>{"http://127.0.0.1:8080"});
    EXPECT_EQ(answers->entries().size(), 5u);
}

TEST(SiteAnswersFile, ATextThatIsNoKeyFileIsRefused) {
    for (const char* text : {
             "notifications=allow\n",                  // a key before any site
             "[https://a.org\nnotifications=allow\n",  // a site line never closed
             "[https://a.org]\njust words\n",          // a line that is no key
             "\x89PNG\r\n\x1a\n",
         }) {
        EXPECT_FALSE(SiteAnswers::parse(text).has_value()) << text;
    }
    const auto empty = SiteAnswers::parse("");
    ASSERT_TRUE(empty.has_value()) << "an empty file decides nothing";
    EXPECT_TRUE(empty->entries().empty());
}

TEST(SiteAnswersFile, ChangesKeepWhatTheProgramDoesNotOwn) {
    auto answers = SiteAnswers::parse(kHandWritten);
    ASSERT_TRUE(answers.has_value());
    answers->set("https://mail.example.org", Permission::Microphone, Answer::Allow);
    answers->set("https://new.example.org", Permission::Location, Answer::Deny);
    answers->set("http://127.0.0.1:8080", Permission::Location, Answer::Undecided);
    answers->set("http://127.0.0.1:8080", Permission::Notifications, Answer::Undecided);

    const auto text = answers->text();
    for (const char* kept : {"# kept by hand", "theme=dark", "[not a site]", "camera=Deny"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
    }
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << "a site with nothing left goes";

    auto again = SiteAnswers::parse(text);
    ASSERT_TRUE(again.has_value()) << text;
    EXPECT_EQ(again->answer("https://mail.example.org", Permission::Microphone), Answer::Allow);
    EXPECT_EQ(again->answer("https://mail.example.org", Permission::Camera), Answer::Deny);
    EXPECT_EQ(again->answer("https://new.example.org", Permission::Location), Answer::Deny);

    again->forget("https://mail.example.org");
    EXPECT_EQ(again->answer("https://mail.example.org", Permission::Notifications),
              Answer::Undecided);
    EXPECT_EQ(again->text().find("theme=dark"), std::string::npos)
        << "forgetting a site forgets all of it";
}

TEST(SiteAnswersFile, AnIpv6SiteReadsBackAsTheSameSite) {
    SiteAnswers answers;
    answers.set("http://[::1]:8080", Permission::Camera, Answer::Allow);
    const auto again = SiteAnswers::parse(answers.text());
    ASSERT_TRUE(again.has_value()) << answers.text();
    EXPECT_EQ(again->answer("http://[::1]:8080", Permission::Camera), Answer::Allow);
    ASSERT_EQ(again->entries().size(), 1u);
    EXPECT_EQ(again->entries().front().origin, "http://[::1]:8080");
}

TEST(SiteAnswersFile, ANewFileSaysHowToForget) {
    SiteAnswers answers;
    answers.set("https://mail.example.org", Permission::Notifications, Answer::Allow);
    const auto text = answers.text();
    EXPECT_EQ(text.rfind('#', 0), 0u) << text;
    EXPECT_NE(text.find("Delete this file"), std::string::npos) << text;
    EXPECT_NE(text.find("[https://mail.example.org]\nnotifications=allow\n"), std::string::npos)
        << text;
}

}  // namespace
}  // namespace vantor
