// What every window of a launch name shares about where its pages' links go:
// the app's own address, whose site is the app's; the sites the user keeps
// in the app's window and the user's lasting answers for outside programs,
// both in the launch name's settings file (link_settings.h); the well-known
// identity providers, from a file installed beside the program and read aside
// the first time a link to another site needs them; and the links the user
// activates in the pages (link_activations.h). The navigation policy of each
// window decides with these.
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings_file.h"
#include "sign_in.h"
#include "web/link_activations.h"

namespace vantor {

class SiteChoices : public sigc::trackable {
  public:
    // settings: the launch name's settings file, read already; providers_file:
    // the list of identity providers (sign_in.h says how it reads).
    SiteChoices(SettingsFile& settings, std::string providers_file);
    ~SiteChoices();
    SiteChoices(const SiteChoices&) = delete;
    SiteChoices& operator=(const SiteChoices&) = delete;

    // The address the app shows, as its view loads it; empty for none.
    const std::string& app_address() const { return app_address_; }
    void set_app_address(std::string uri);
    // The app's address changed: which pages are the app's may have too.
    sigc::signal<void()>& signal_app_address_changed() { return app_address_changed_; }

    // What lets a page of another site into the window: the kept sites, the
    // identity providers once they are known, and how SAML requests inflate.
    const InAppSites& in_app_sites() const { return in_app_; }
    bool providers_known() const { return in_app_.providers != nullptr; }
    // Calls done once the providers are known: at once when they are. The
    // first call starts reading them aside; a file that cannot be read names
    // none (and says so once, on standard error).
    void when_providers_known(sigc::slot<void()> done);

    // Keeps links to the site in the app's window from now on: in this run at
    // once, and in the settings file for the runs to come. False, with the
    // reason, when the file could not take it.
    bool keep_site(const std::string& site, std::string& error);

    // The user's lasting answer for links of the scheme: true to open them in
    // the desktop's program, false never to; nullopt to ask.
    std::optional<bool> scheme_answer(const std::string& scheme) const;
    // Keeps the answer, as keep_site() keeps a site.
    bool remember_scheme_answer(const std::string& scheme, bool open, std::string& error);

    LinkActivations& activations() { return activations_; }

  private:
    // Takes the file as it stands now, so that a change written next keeps
    // what another copy of the launch name or vantor-webapp wrote meanwhile.
    bool read_again(std::string& error);
    void on_providers_read(const std::string& text);

    SettingsFile& settings_;
    std::string providers_file_;
    std::string app_address_;
    IdentityProviders providers_;
    InAppSites in_app_;
    bool reading_providers_ = false;
    std::vector<sigc::slot<void()>> waiting_for_providers_;
    std::map<std::string, bool> answers_of_this_run_;
    LinkActivations activations_;
    sigc::signal<void()> app_address_changed_;
};

}  // namespace vantor
