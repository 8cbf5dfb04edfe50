#include "web_apps.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "address.h"
#include "file_changes.h"
#include "files.h"
#include "glib_ptr.h"
#include "icon_file.h"
#include "launch_name.h"
#include "link_settings.h"
#include "preference_lines.h"
#include "settings_file.h"
#include "site.h"
#include "web_app.h"

namespace vantor {

namespace {

// The picture of the program that stands for a web app whose site gave no icon yet.
constexpr const char* kProgramPicture = "vntr064@3x.png";

Status say(std::ostream& errors, const std::string& message, Status status) {
    errors << "vantor-webapp: " << message << "\n";
    return status;
}

// Finds the vantor executable beside this command (the build tree, or an
// install with both in one folder) or in the program folder that an install
// puts it in, relative to the command's own folder. Gives the real file, so a
// link made to it keeps working whatever link led here.
std::string find_program() {
    GText self(g_file_read_link("/proc/self/exe", nullptr));
    if (!self) return {};
    GText folder(g_path_get_dirname(self.get()));
    for (const char* relative : {".", VANTOR_PROGRAM_DIR_FROM_BIN}) {
        GText candidate(g_build_filename(folder.get(), relative, "vantor", nullptr));
        if (!g_file_test(candidate.get(), G_FILE_TEST_IS_REGULAR) ||
            !g_file_test(candidate.get(), G_FILE_TEST_IS_EXECUTABLE))
            continue;
        std::unique_ptr<char, decltype(&std::free)> real(realpath(candidate.get(), nullptr),
                                                         &std::free);
        if (real) return real.get();
    }
    return {};
}

// Whether the desktop entry at path starts this link: entries of other
// programs, or of another name with the same application id, are left alone.
bool entry_starts(const std::string& path, const std::string& link) {
    const GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr))
        return false;
    const GText exec(g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP,
                                           G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
    return exec && exec.get() == desktop_exec_value(link);
}

// The desktop's list of applications follows its folder at once; the cache of
// which entry opens which kind of file is brought up to date where its tool is
// installed. Without the tool nothing is missing for a web app.
void update_desktop_database(const std::string& folder) {
    GText tool(g_find_program_in_path("update-desktop-database"));
    if (!tool) return;
    const gchar* argv[] = {tool.get(), "-q", folder.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                 GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Carries the changes out; tells the user what failed, and nothing on success.
std::optional<Status> apply(FileChanges& changes, std::ostream& errors) {
    std::string error;
    switch (changes.apply(error)) {
        case FileChanges::Outcome::Applied:
            return std::nullopt;
        case FileChanges::Outcome::NotApplied:
            return say(errors, error + "; nothing was changed", kFailed);
        case FileChanges::Outcome::LeftoversRemain:
            return say(errors, error + "; delete it by hand", kFailed);
    }
    return kFailed;
}

// Whether the folder holds an entry of exactly this name (letter case
// included, whatever the file system makes of case) that is a link.
bool holds_link_named(const std::string& folder, const std::string& name) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (dir == nullptr) return false;
    bool found = false;
    while (const gchar* entry = g_dir_read_name(dir)) {
        if (name == entry) {
            found = g_file_test(path_in(folder, name).c_str(), G_FILE_TEST_IS_SYMLINK);
            break;
        }
    }
    g_dir_close(dir);
    return found;
}

// The names of the web apps made here, as list_web_apps() finds them.
std::vector<std::string> web_app_names(const std::string& links_dir) {
    std::vector<std::string> names;
    if (GDir* folder = g_dir_open(links_dir.c_str(), 0, nullptr)) {
        while (const gchar* entry = g_dir_read_name(folder)) {
            const std::string name = entry;
            if (name.front() == '.') continue;  // a change in progress, not a web app
            if (g_file_test(path_in(links_dir, name).c_str(), G_FILE_TEST_IS_SYMLINK))
                names.push_back(name);
        }
        g_dir_close(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The Icon value of a desktop entry; empty when it has none.
std::string entry_icon(const std::string& path) {
    const GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return {};
    const GText icon(g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP,
                                           G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
    return icon ? icon.get() : "";
}

// The sites the user named, as the program keeps them; the text of the first
// that names none in problem.
std::vector<std::string> named_sites(const std::vector<std::string>& given,
                                     std::optional<std::string>& problem) {
    std::vector<std::string> sites;
    for (const auto& text : given) {
        const auto site = named_site(text);
        if (!site) {
            problem = "\"" + text +
                      "\" names no web site; give a host name or an address, such as example.org";
            return {};
        }
        sites.push_back(*site);
    }
    return sites;
}

// The web app's settings file as it is now; nullopt, with the user told,
// when it is there but cannot be read.
std::optional<SettingsFile> read_settings(const LaunchFiles& files, std::ostream& errors) {
    SettingsFile settings(files.settings);
    if (settings.read() == SettingsFile::State::Damaged) {
        say(errors,
            "cannot read " + files.settings + " (" + settings.problem() +
                "); it is left as it is: repair or remove it first",
            kFailed);
        return std::nullopt;
    }
    return settings;
}

// The address the web app opens: its record, or what its name reads as.
// unreadable says why its preferences file could not be read, if it could not.
std::string address_of(const LaunchFiles& files, const std::string& name,
                       std::optional<std::string>& unreadable) {
    const auto prefs = read_regular_file(files.preferences, kLargestPreferencesFile);
    if (prefs.outcome == FileText::Outcome::Unreadable)
        unreadable = "cannot read " + files.preferences + ": " + prefs.error;
    if (const auto address = find_records(split_lines(prefs.text), name).address) return *address;
    const auto target = resolve_address(name);
    return target.kind == Target::Kind::Uri ? target.uri : "(no address set)";
}

std::string sites_text(const std::vector<std::string>& sites) {
    std::string text;
    for (const auto& site : sites)
        text += (text.empty() ? "" : ", ") + site;
    return text.empty() ? "no other site" : text;
}

}  // namespace

WebAppPlaces WebAppPlaces::from_environment() {
    return {UserPlaces::of_user(), find_program()};
}

Status add_web_app(const WebAppPlaces& places, const AddRequest& request, std::ostream& out,
                   std::ostream& errors) {
    const auto& name = request.name;
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return say(errors, *problem, kBadInput);
    const auto address = web_app_address(request.address);
    if (!address.problem.empty()) return say(errors, address.problem, kBadInput);
    IconImage icon;
    if (request.icon_file) {
        icon = read_icon_file(*request.icon_file);
        if (!icon.problem.empty()) return say(errors, icon.problem, kBadInput);
    }
    std::optional<std::string> site_problem;
    const auto kept = named_sites(request.keep_in_app, site_problem);
    if (site_problem) return say(errors, *site_problem, kBadInput);

    const LaunchFiles files(places.user, name);
    const bool entry_exists = path_exists(files.desktop_entry);
    if (entry_exists && !entry_starts(files.desktop_entry, files.link))
        return say(errors,
                   "the desktop entry " + files.desktop_entry +
                       " belongs to another application; choose another name",
                   kBadInput);
    if ((entry_exists || path_exists(files.link)) && !request.force)
        return say(errors, "a web app named \"" + name + "\" exists already; --force replaces it",
                   kBadInput);
    if (places.program.empty())
        return say(errors, "cannot find the vantor program beside this command", kFailed);

    const auto settings = read_regular_file(files.preferences, kLargestPreferencesFile);
    if (settings.outcome == FileText::Outcome::Unreadable)
        return say(errors, "cannot read " + files.preferences + ": " + settings.error, kFailed);
    auto lines = settings.outcome == FileText::Outcome::Read
                     ? split_lines(settings.text)
                     : std::vector<std::string>{std::string(kPrefsHeader)};
    place_record(lines, name, LineKind::Address, address_line(address.uri, name));

    FileChanges changes;
    changes.write(files.preferences, join_lines(lines), kPrivateFileMode);
    if (!kept.empty()) {
        auto settings = read_settings(files, errors);
        if (!settings) return kFailed;
        bool changed = false;
        for (const auto& site : kept)
            changed = keep_site(*settings, site) || changed;
        if (changed) changes.write(files.settings, settings->text_of_file(), kPrivateFileMode);
    }
    changes.link(files.link, places.program);
    std::string entry_icon;
    if (request.icon_file) {
        changes.write(files.given_icon, icon.png, kSharedFileMode);
        entry_icon = files.given_icon;
    } else {
        // An icon given to an earlier web app of this name is no longer shown.
        changes.remove(files.given_icon);
        const auto picture =
            path_in(GText(g_path_get_dirname(places.program.c_str())).get(), kProgramPicture);
        entry_icon = path_exists(files.site_icon) ? files.site_icon
                     : path_exists(picture)       ? picture
                                                  : "vantor";
    }
    changes.write(files.desktop_entry,
                  desktop_entry_text({name, address.uri, files.link, entry_icon, name}),
                  kSharedFileMode);
    if (const auto failed = apply(changes, errors)) return *failed;
    update_desktop_database(places.user.applications_dir);
    out << "Made the web app \"" << name << "\" for " << address.uri << ": " << files.desktop_entry
        << "\n";
    return kDone;
}

Status list_web_apps(const WebAppPlaces& places, std::ostream& out, std::ostream& errors) {
    const auto names = web_app_names(places.user.links_dir);
    bool all_read = true;
    for (const auto& name : names) {
        const LaunchFiles files(places.user, name);
        std::optional<std::string> unreadable;
        const auto address = address_of(files, name, unreadable);
        if (unreadable) {
            say(errors, *unreadable, kFailed);
            all_read = false;
        }
        out << name << "\t" << address << "\n";
    }
    return all_read ? kDone : kFailed;
}

Status set_web_app(const WebAppPlaces& places, const SetRequest& request, std::ostream& out,
                   std::ostream& errors) {
    const auto& name = request.name;
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return say(errors, *problem, kBadInput);
    std::optional<std::string> problem;
    const auto kept = named_sites(request.keep_in_app, problem);
    const auto freed = named_sites(request.open_in_browser, problem);
    if (problem) return say(errors, *problem, kBadInput);
    const LaunchFiles files(places.user, name);
    if (!path_exists(files.link))
        return say(errors, "there is no web app named \"" + name + "\"", kBadInput);

    auto settings = read_settings(files, errors);
    if (!settings) return kFailed;
    bool changed = false;
    for (const auto& site : freed)
        changed = forget_site(*settings, site) || changed;
    for (const auto& site : kept)
        changed = keep_site(*settings, site) || changed;
    std::string error;
    if (changed && !settings->write(error)) return say(errors, error, kFailed);
    out << "The web app \"" << name << "\" keeps " << sites_text(kept_sites(*settings))
        << " in its window\n";
    return kDone;
}

Status show_web_app(const WebAppPlaces& places, const std::string& name, std::ostream& out,
                    std::ostream& errors) {
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return say(errors, *problem, kBadInput);
    const LaunchFiles files(places.user, name);
    if (!path_exists(files.link))
        return say(errors, "there is no web app named \"" + name + "\"", kBadInput);
    std::optional<std::string> unreadable;
    const auto address = address_of(files, name, unreadable);
    if (unreadable) return say(errors, *unreadable, kFailed);
    const auto settings = read_settings(files, errors);
    if (!settings) return kFailed;
    out << "address\t" << address << "\n";
    for (const auto& site : kept_sites(*settings))
        out << "keep-in-app\t" << site << "\n";
    return kDone;
}

Status remove_web_app(const WebAppPlaces& places, const std::string& name, bool purge,
                      std::ostream& out, std::ostream& errors) {
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return say(errors, *problem, kBadInput);
    const LaunchFiles files(places.user, name);
    // A web app the command made under exactly this name: its link, or its
    // desktop entry, which starts exactly that link. Another name that shares
    // its application id (its entry's and icon's file names) or its folders
    // (its letter case) is not this one, and nothing of it is touched.
    const bool has_link = holds_link_named(places.user.links_dir, name);
    const bool has_entry =
        path_exists(files.desktop_entry) && entry_starts(files.desktop_entry, files.link);
    if (!has_link && !has_entry)
        return say(errors, "there is no web app named \"" + name + "\"", kBadInput);

    if (purge) {
        for (const auto& other : web_app_names(places.user.links_dir)) {
            if (other == name) continue;
            const LaunchFiles theirs(places.user, other);
            if (theirs.preferences == files.preferences || theirs.settings == files.settings ||
                theirs.web_data == files.web_data || theirs.web_cache == files.web_cache)
                return say(errors,
                           "the web app \"" + other + "\" shares the settings and web data of \"" +
                               name + "\"; --purge would take them from it too",
                           kBadInput);
        }
    }

    FileChanges changes;
    if (has_link) changes.remove(files.link);
    if (has_entry) {
        changes.remove(files.desktop_entry);
        // The icon given to this web app is the one its own entry shows.
        if (entry_icon(files.desktop_entry) == files.given_icon && path_exists(files.given_icon))
            changes.remove(files.given_icon);
    }
    if (purge) {
        const auto settings = read_regular_file(files.preferences, kLargestPreferencesFile);
        if (settings.outcome == FileText::Outcome::Unreadable)
            return say(errors, "cannot read " + files.preferences + ": " + settings.error, kFailed);
        if (settings.outcome == FileText::Outcome::Read) {
            auto lines = split_lines(settings.text);
            const auto found = find_records(lines, name);
            if (purge_records(lines, name)) {
                changes.remove(files.preferences);
            } else if (found.address || found.password) {
                changes.write(files.preferences, join_lines(lines), kPrivateFileMode);
            }
        }
        if (path_exists(files.settings)) changes.remove(files.settings);
        for (const auto* folder : {&files.web_data, &files.web_cache}) {
            if (path_exists(*folder)) changes.remove_tree(*folder);
        }
    }

    if (const auto failed = apply(changes, errors)) return *failed;
    update_desktop_database(places.user.applications_dir);
    out << "Removed the web app \"" << name << "\""
        << (purge ? " with its settings and web data" : "; its settings and web data stay") << "\n";
    return kDone;
}

}  // namespace vantor
