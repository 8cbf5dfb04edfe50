// Guards what the settings file keeps about links: kept sites come back as
// sites, each once, whatever way the user or a hand edit wrote them; a site
// goes with every way it was written; an answer for a scheme replaces the
// other one, and a scheme on both lists is not opened; what else the group
// holds stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_settings.h"

namespace vantor {
namespace {

using Sites = std::vector<std::string>;

TEST(LinkSettings, KeepsSitesOnceAndForgetsThemWhateverTheirSpelling) {
    SettingsFile file("/nonexistent/settings.ini");
    file.set_list(kLinksGroup, "KeepInApp",
                  {"Docs.Example.ORG", "https://login.example.org/x", "not a site", "mailto:x"});
    file.set_text(kLinksGroup, "Other", "kept as it is");
    EXPECT_EQ(kept_sites(file), Sites{"example.org"});

    EXPECT_FALSE(keep_site(file, "example.org")) << "kept already";
    EXPECT_TRUE(keep_site(file, "127.0.0.1"));
    EXPECT_EQ(kept_sites(file), (Sites{"example.org", "127.0.0.1"}));

    EXPECT_TRUE(forget_site(file, "example.org"));
    EXPECT_EQ(kept_sites(file), Sites{"127.0.0.1"});
    EXPECT_EQ(file.list(kLinksGroup, "KeepInApp"), (Sites{"not a site", "mailto:x", "127.0.0.1"}));
    EXPECT_FALSE(forget_site(file, "example.org"));
    EXPECT_EQ(file.text(kLinksGroup, "Other"), "kept as it is");
}

TEST(LinkSettings, OneAnswerPerSchemeAndNeverWhenInDoubt) {
    SettingsFile file("/nonexistent/settings.ini");
    EXPECT_EQ(scheme_answer(file, "vnc"), std::nullopt);
    set_scheme_answer(file, "VNC", true);
    EXPECT_EQ(scheme_answer(file, "vnc"), true);
    set_scheme_answer(file, "vnc", false);
    EXPECT_EQ(scheme_answer(file, "vnc"), false);
    EXPECT_EQ(file.list(kLinksGroup, "SchemesOpened"), Sites{});
    set_scheme_answer(file, "mailto", true);
    EXPECT_EQ(scheme_answer(file, "mailto"), true);

    file.set_list(kLinksGroup, "SchemesOpened", {"mailto", "tel"});
    file.set_list(kLinksGroup, "SchemesRefused", {"tel"});
    EXPECT_EQ(scheme_answer(file, "tel"), false) << "on both lists: not opened";
}

}  // namespace
}  // namespace vantor
