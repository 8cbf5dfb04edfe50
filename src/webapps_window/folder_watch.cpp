#include "folder_watch.h"

namespace vantor {

namespace {

// How long the folders stay quiet before a change is told.
constexpr unsigned kQuietMilliseconds = 150;

}  // namespace

FolderWatch::FolderWatch(const std::vector<Folder>& folders) {
    for (const auto& folder : folders) {
        // A folder that does not exist yet is watched for its making.
        auto monitor = Gio::File::create_for_path(folder.path)->monitor_directory();
        monitor->signal_changed().connect(
            [this, prefix = folder.prefix](const Glib::RefPtr<Gio::File>& file,
                                           const Glib::RefPtr<Gio::File>&,
                                           Gio::FileMonitorEvent) { on_change(file, prefix); });
        monitors_.push_back(monitor);
    }
}

FolderWatch::~FolderWatch() {
    quiet_.disconnect();
    for (const auto& monitor : monitors_)
        monitor->cancel();
}

void FolderWatch::on_change(const Glib::RefPtr<Gio::File>& file, const std::string& prefix) {
    if (!prefix.empty() && !file->get_basename().starts_with(prefix)) return;
    quiet_.disconnect();
    quiet_ = Glib::signal_timeout().connect(
        [this] {
            changed_.emit();
            return false;
        },
        kQuietMilliseconds);
}

}  // namespace vantor
