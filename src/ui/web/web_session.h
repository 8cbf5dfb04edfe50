// The web session of one launch name: its own cookies, storage and cache (or
// those of the web app it shares its sign-in with, as its settings file says;
// in folders private to the user), its sites' permission answers, the
// notifications, downloads and icons of its pages, its settings file (read
// once, as the session starts), what its windows share about where links go,
// and the making of its views. Nothing is shared with WebKit's default
// context, nor with another launch name but a shared sign-in. Web content runs
// in WebKit's sandbox wherever the system can make one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gobject_ptr.h"
#include "places.h"
#include "settings_file.h"
#include "web/engine_types.h"

namespace vantor {

class CaptureWatch;
class Downloads;
class PermissionPolicy;
class SiteChoices;
class SiteIcons;
class WebNotifications;
class WebView;

class WebSession {
  public:
    using OpenUri = std::function<void(const std::string& uri)>;
    // Web data and cache go into the launch name's folders (files); downloads
    // into download_dir; notices appear under app_name; the program's own
    // files are in resource_dir; open_uri opens a downloaded file or its
    // folder.
    WebSession(LaunchFiles files, std::string download_dir, std::string app_name,
               const std::string& resource_dir, OpenUri open_uri);
    ~WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    // A view of its own in this session, its notifications shown on the desktop.
    std::unique_ptr<WebView> new_view();
    // A view for a window that a page of opener asked for: the same session,
    // and window.opener kept.
    std::unique_ptr<WebView> related_view(WebView& opener);

    // What the sites were allowed and denied, shared by every page.
    PermissionPolicy& permission_policy() { return *permission_policy_; }
    // The downloads of every page.
    Downloads& downloads() { return *downloads_; }
    // Where the links of every page go: the app's address, the sites kept in
    // its window, the answers for outside programs.
    SiteChoices& site_choices() { return *site_choices_; }
    // The launch name's settings beyond its preferences file, as read at the
    // start and changed since.
    SettingsFile& settings() { return settings_; }
    const SettingsFile& settings() const { return settings_; }
    // The name the app goes by (the launch name).
    const std::string& app_name() const { return app_name_; }
    // What the pages capture (camera, microphone, screen), together.
    CaptureWatch& capture() { return *capture_; }

    const LaunchFiles& files() const { return files_; }
    bool sandboxed() const { return sandboxed_; }
    // The engine's context, for the classes of this folder and tests.
    WebKitWebContext* context() const { return context_.get(); }

  private:
    // Reads the settings file, points the files at the shared sign-in's web
    // data when it names one, and makes the web data folders private.
    const LaunchFiles& read_settings();
    // Every view of the session shows its page's notifications through here;
    // made at the first notification.
    WebNotifications& notifications();
    void attach(WebView& view);

    LaunchFiles files_;
    std::string app_name_;
    SettingsFile settings_;
    GObjectPtr<WebKitWebsiteDataManager> data_manager_;
    GObjectPtr<WebKitWebContext> context_;
    bool sandboxed_ = false;
    // Before the views, which use them until they go.
    std::unique_ptr<PermissionPolicy> permission_policy_;
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<SiteChoices> site_choices_;
    std::unique_ptr<CaptureWatch> capture_;
    std::unique_ptr<WebNotifications> notifications_;
    std::unique_ptr<SiteIcons> site_icons_;
};

}  // namespace vantor
