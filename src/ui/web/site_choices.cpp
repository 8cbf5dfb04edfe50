/*
 * Holds the state that links are judged by for one launch name: the kept sites and scheme answers
 * backed by the settings file, and the identity-provider list, read once on a background thread
 * and handed to the waiting callers. Changes are applied in memory first and the file is then
 * re-read and written, so a write that fails still leaves this run's choice in force.
 */
#include "web/site_choices.h"

#include <glib.h>

#include <algorithm>

#include "background.h"
#include "files.h"
#include "inflate.h"
#include "link_settings.h"

namespace vantor {

namespace {

// The list names a few dozen hosts; a far larger file is something else.
constexpr std::size_t kLargestProviderList = 256 * 1024;
// A SAML request is a few kilobytes of XML; one that inflates to far more is
// not read to its end.
constexpr std::size_t kLargestSamlRequest = 256 * 1024;

}  // namespace

SiteChoices::SiteChoices(SettingsFile& settings, std::string providers_file)
    : settings_(settings), providers_file_(std::move(providers_file)) {
    in_app_.kept = kept_sites(settings_);
    // Inflation is capped so that a small deflated request cannot expand without limit.
    in_app_.inflate = [](std::string_view deflated) {
        return inflate_raw(deflated, kLargestSamlRequest);
    };
}

SiteChoices::~SiteChoices() = default;

void SiteChoices::set_app_address(std::string uri) {
    if (uri == app_address_) return;
    app_address_ = std::move(uri);
    app_address_changed_.emit();
}

void SiteChoices::when_providers_known(sigc::slot<void()> done) {
    if (providers_known()) {
        done();
        return;
    }
    waiting_for_providers_.push_back(std::move(done));
    // Callers arriving while the read is under way only queue their callback; one read serves them
    // all.
    if (reading_providers_) return;
    reading_providers_ = true;
    run_in_background<std::string>(
        [path = providers_file_] {
            const auto file = read_regular_file(path, kLargestProviderList);
            if (file.outcome != FileText::Outcome::Read) {
                g_warning(
                    "The list of identity providers %s cannot be read (%s); sign-ins "
                    "stay in the window by their address alone.",
                    path.c_str(), file.error.empty() ? "it is missing" : file.error.c_str());
            }
            // The warning does not stop the reply, so on_providers_read still runs and the waiters
            // are still called.
            return file.text;
        },
        sigc::mem_fun(*this, &SiteChoices::on_providers_read));
}

void SiteChoices::on_providers_read(const std::string& text) {
    providers_ = IdentityProviders::parse(text);
    // Setting the pointer is what providers_known() tests, so it comes after providers_ is filled.
    in_app_.providers = &providers_;
    // exchange empties the list before the calls, so a callback that asks again is answered at
    // once rather than touching the list being walked.
    for (auto& done : std::exchange(waiting_for_providers_, {}))
        done();
}

bool SiteChoices::read_again(std::string& error) {
    if (settings_.read() == SettingsFile::State::Damaged) {
        error = "cannot read " + settings_.path() + " (" + settings_.problem() +
                "); it is left as it is";
        return false;
    }
    // Merges without duplicates: sites kept elsewhere are added, and none already in memory are
    // dropped.
    for (auto& site : kept_sites(settings_)) {
        if (std::find(in_app_.kept.begin(), in_app_.kept.end(), site) == in_app_.kept.end())
            in_app_.kept.push_back(std::move(site));
    }
    return true;
}

bool SiteChoices::keep_site(const std::string& site, std::string& error) {
    if (std::find(in_app_.kept.begin(), in_app_.kept.end(), site) == in_app_.kept.end())
        in_app_.kept.push_back(site);
    if (!read_again(error)) return false;
    // A false return from the settings helper skips the write and still counts as success.
    if (!vantor::keep_site(settings_, site)) return true;
    return settings_.write(error);
}

std::optional<bool> SiteChoices::scheme_answer(const std::string& scheme) const {
    // This run's answers take precedence over the file, so a choice that failed to save still
    // holds until the process ends.
    if (const auto found = answers_of_this_run_.find(scheme); found != answers_of_this_run_.end())
        return found->second;
    return vantor::scheme_answer(settings_, scheme);
}

bool SiteChoices::remember_scheme_answer(const std::string& scheme, bool open, std::string& error) {
    answers_of_this_run_[scheme] = open;
    if (!read_again(error)) return false;
    set_scheme_answer(settings_, scheme, open);
    return settings_.write(error);
}

}  // namespace vantor
