// Watches the folders that vantor-webapp writes, so the Web Apps window
// follows changes made while it is open. A burst of changes (one operation
// replaces several files) is told once, after the folders have been quiet
// for a moment.
#pragma once

#include <giomm/file.h>
#include <giomm/filemonitor.h>
#include <glibmm/main.h>
#include <sigc++/signal.h>

#include <string>
#include <vector>

namespace vantor {

class FolderWatch {
  public:
    struct Folder {
        std::string path;
        std::string prefix;  // only names that begin so count; empty: every name
    };
    explicit FolderWatch(const std::vector<Folder>& folders);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    sigc::signal<void()>& signal_changed() { return changed_; }

  private:
    void on_change(const Glib::RefPtr<Gio::File>& file, const std::string& prefix);

    std::vector<Glib::RefPtr<Gio::FileMonitor>> monitors_;
    sigc::connection quiet_;
    sigc::signal<void()> changed_;
};

}  // namespace vantor
