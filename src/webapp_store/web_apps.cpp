#include "web_apps.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "address.h"
#include "file_changes.h"
#include "files.h"
#include "glib_ptr.h"
#include "icon_image.h"
#include "launch_name.h"
#include "link_settings.h"
#include "preference_lines.h"
#include "settings_file.h"
#include "shared_sign_in.h"
#include "site.h"
#include "web_app.h"
#include "web_app_file.h"

namespace vantor {

namespace {

// The picture of the program that stands for a web app whose site gave no icon yet.
constexpr const char* kProgramPicture = "vntr064@3x.png";
// A web-app file holds a few lines and one icon of at most 256 pixels a side.
constexpr std::size_t kLargestWebAppFile = std::size_t{4} << 20;

Outcome refused(std::string message, Status status = kBadInput) {
    return {status, std::move(message)};
}

Outcome quoted_name_taken(const std::string& name) {
    Outcome taken(kBadInput, "a web app named \"" + name + "\" exists already");
    taken.name_taken = true;
    return taken;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Finds the vantor executable beside the running one (the build tree, or an
// install with both in one folder) or in the program folder that an install
// puts it in, relative to the running executable's folder. Gives the real
// file, so a link made to it keeps working whatever link led here.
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

// The icon a desktop entry shows; empty when there is no such entry.
std::string entry_icon_of(const std::string& path) {
    const GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return {};
    const GText icon(g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP,
                                           G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
    return icon ? icon.get() : "";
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

// Carries the changes out; says what failed, and nothing on success.
std::optional<Outcome> apply(FileChanges& changes) {
    std::string error;
    switch (changes.apply(error)) {
        case FileChanges::Outcome::Applied:
            return std::nullopt;
        case FileChanges::Outcome::NotApplied:
            return refused(error + "; nothing was changed", kFailed);
        case FileChanges::Outcome::LeftoversRemain:
            return refused(error + "; delete it by hand", kFailed);
    }
    return refused(error, kFailed);
}

bool same_folder(std::string_view one, std::string_view other) {
    return web_data_folder_name(one) == web_data_folder_name(other);
}

// The names of the web apps made here: the links in their folder. Names that
// begin with "." are changes in progress, no web apps.
std::vector<std::string> web_app_names(const WebAppPlaces& places) {
    std::vector<std::string> names;
    if (GDir* folder = g_dir_open(places.user.links_dir.c_str(), 0, nullptr)) {
        while (const gchar* entry = g_dir_read_name(folder)) {
            const std::string name = entry;
            if (name.front() == '.') continue;
            if (g_file_test(path_in(places.user.links_dir, name).c_str(), G_FILE_TEST_IS_SYMLINK))
                names.push_back(name);
        }
        g_dir_close(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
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

// A web app made here under exactly this name.
bool is_web_app(const WebAppPlaces& places, const std::string& name) {
    return holds_link_named(places.user.links_dir, name);
}

// The sites the user named, as the program keeps them; the first text that
// names none is refused.
std::optional<Outcome> named_sites(const std::vector<std::string>& given,
                                   std::vector<std::string>& sites) {
    for (const auto& text : given) {
        if (auto problem = kept_site_problem(text)) return refused(std::move(*problem));
        sites.push_back(*named_site(text));
    }
    return std::nullopt;
}

std::string sites_text(const std::vector<std::string>& sites) {
    std::string text;
    for (const auto& site : sites)
        text += (text.empty() ? "" : ", ") + site;
    return text.empty() ? "no other site" : text;
}

// The settings file of a launch name, read; a damaged one is an outcome.
std::optional<Outcome> read_settings(SettingsFile& settings) {
    if (settings.read() != SettingsFile::State::Damaged) return std::nullopt;
    return refused("cannot read " + settings.path() + " (" + settings.problem() +
                       "); it is left as it is: repair or remove it first",
                   kFailed);
}

// The lines of a preferences file; the header alone when there is none.
std::optional<Outcome> read_preferences(const std::string& path, std::vector<std::string>& lines,
                                        bool* existed = nullptr) {
    const auto file = read_regular_file(path, kLargestPreferencesFile);
    if (file.outcome == FileText::Outcome::Unreadable)
        return refused("cannot read " + path + ": " + file.error, kFailed);
    if (existed != nullptr) *existed = file.outcome == FileText::Outcome::Read;
    lines = file.outcome == FileText::Outcome::Read
                ? split_lines(file.text)
                : std::vector<std::string>{std::string(kPrefsHeader)};
    return std::nullopt;
}

// The names of the launch names whose settings share the sign-in of `name`,
// as the web apps call them (the settings file's own name for one that is no
// web app any more).
std::vector<std::string> signing_in_with(const WebAppPlaces& places, const std::string& name) {
    std::map<std::string, std::string> web_app_of_folder;
    for (const auto& web_app : web_app_names(places))
        web_app_of_folder.emplace(web_data_folder_name(web_app), web_app);
    std::vector<std::string> users;
    GDir* folder = g_dir_open(places.user.settings_dir.c_str(), 0, nullptr);
    if (folder == nullptr) return users;
    while (const gchar* entry = g_dir_read_name(folder)) {
        const std::string file_name = entry;
        if (file_name.front() == '.' || !file_name.ends_with(".ini")) continue;
        const auto stem = file_name.substr(0, file_name.size() - 4);
        SettingsFile settings(path_in(places.user.settings_dir, file_name));
        if (settings.read() != SettingsFile::State::Read) continue;
        const auto shared = shared_sign_in(settings, stem);
        if (!shared || !same_folder(*shared, name) || same_folder(stem, name)) continue;
        const auto known = web_app_of_folder.find(stem);
        users.push_back(known != web_app_of_folder.end() ? known->second : stem);
    }
    g_dir_close(folder);
    std::sort(users.begin(), users.end());
    return users;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += quoted(names[i]);
    }
    return text;
}

// Whether the web app `name` may sign in with `other`, and with whose web
// data it then does: other's own, or those other signs in with. Web apps
// sign in with the web data of a web app that signs in on its own, never
// along a chain.
std::optional<Outcome> sign_in_target(const WebAppPlaces& places, const std::string& name,
                                      const std::string& other, std::string& target) {
    if (const auto problem = web_app_name_problem(other, places.user.links_dir))
        return refused("cannot share the sign-in of " + quoted(other) + ": " + *problem);
    if (same_folder(other, name)) return refused("a web app cannot share its sign-in with itself");
    if (!is_web_app(places, other))
        return refused("there is no web app named " + quoted(other) + " to share the sign-in of");
    SettingsFile settings(LaunchFiles(places.user, other).settings);
    if (auto failed = read_settings(settings)) return failed;
    target = shared_sign_in(settings, other).value_or(other);
    if (same_folder(target, name))
        return refused(quoted(other) + " signs in with the sign-in of " + quoted(name) +
                       " already");
    const auto users = signing_in_with(places, name);
    if (!users.empty())
        return refused(listed(users) + (users.size() == 1 ? " signs" : " sign") +
                       " in with the sign-in of " + quoted(name) +
                       ", which therefore cannot share another's");
    return std::nullopt;
}

// What the desktop entry shows: the given icon, else the site's, else the
// program's picture, else the icon theme's.
std::string launcher_icon(const WebAppPlaces& places, const LaunchFiles& files, bool given,
                          bool site_icon) {
    if (given) return files.given_icon;
    if (site_icon) return files.site_icon;
    const auto picture = places.program_picture();
    return path_exists(picture) ? picture : "vantor";
}

// What every way of making a web app shares: add, import.
struct MakeRequest {
    AddRequest add;
    // Settings groups to write as they are (an imported file's).
    std::vector<WebAppFile::Group> settings;
    std::string made_from;  // "from FILE", for the message
};

Outcome make_web_app(const WebAppPlaces& places, const MakeRequest& make) {
    const auto& request = make.add;
    const auto& name = request.name;
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return refused(*problem);
    const auto address = web_app_address(request.address);
    if (!address.problem.empty()) return refused(address.problem);
    std::vector<std::string> kept;
    if (auto failed = named_sites(request.keep_in_app, kept)) return *failed;

    const LaunchFiles files(places.user, name);
    const bool entry_exists = path_exists(files.desktop_entry);
    if (entry_exists && !entry_starts(files.desktop_entry, files.link))
        return refused("the desktop entry " + files.desktop_entry +
                       " belongs to another application; choose another name");
    if ((entry_exists || path_exists(files.link)) && !request.force) return quoted_name_taken(name);
    std::string signs_in_with;
    if (request.share_sign_in_with) {
        if (auto failed = sign_in_target(places, name, *request.share_sign_in_with, signs_in_with))
            return *failed;
    }
    if (places.program.empty())
        return refused("cannot find the vantor program beside this command", kFailed);

    std::vector<std::string> lines;
    if (auto failed = read_preferences(files.preferences, lines)) return *failed;
    place_record(lines, name, LineKind::Address, address_line(address.uri, name));

    FileChanges changes;
    changes.write(files.preferences, join_lines(lines), kPrivateFileMode);

    SettingsFile settings(files.settings);
    const bool settings_damaged = settings.read() == SettingsFile::State::Damaged;
    const auto settings_before = settings.text_of_file();
    for (const auto& group : make.settings) {
        if (group.name == kSignInGroup) continue;  // the request says, checked above
        settings.remove_group(group.name);
        for (const auto& [key, value] : group.values) {
            if (!is_scheme_answer(group.name, key)) settings.set_value(group.name, key, value);
        }
    }
    if (!signs_in_with.empty()) {
        settings.set_text(kSignInGroup, kSharedWithKey, signs_in_with);
    } else {
        settings.remove(kSignInGroup, kSharedWithKey);
    }
    for (const auto& site : kept)
        keep_site(settings, site);
    if (settings.text_of_file() != settings_before) {
        if (settings_damaged) {
            std::string error;
            settings.write(error);  // refuses, and says why
            return refused(error, kFailed);
        }
        changes.write(files.settings, settings.text_of_file(), kPrivateFileMode);
    }

    if (request.icon_png) {
        changes.write(files.given_icon, *request.icon_png, kSharedFileMode);
    } else {
        // An icon given to an earlier web app of this name is no longer shown.
        changes.remove(files.given_icon);
    }
    const auto icon =
        launcher_icon(places, files, request.icon_png.has_value(), path_exists(files.site_icon));
    changes.write(files.desktop_entry,
                  desktop_entry_text({name, address.uri, files.link, icon, name}), kSharedFileMode);
    // Last: with the link the web app is there.
    changes.link(files.link, places.program);
    if (auto failed = apply(changes)) return *failed;
    update_desktop_database(places.user.applications_dir);
    std::string message = "Made the web app " + quoted(name) + " for " + address.uri;
    if (!make.made_from.empty()) message += " " + make.made_from;
    if (!signs_in_with.empty()) message += ", signed in as " + quoted(signs_in_with);
    Outcome made(kDone, message);
    made.launcher = files.desktop_entry;
    return made;
}

}  // namespace

WebAppPlaces WebAppPlaces::from_environment() {
    return {UserPlaces::of_user(), find_program()};
}

std::string WebAppPlaces::program_picture() const {
    if (program.empty()) return {};
    return path_in(GText(g_path_get_dirname(program.c_str())).get(), kProgramPicture);
}

std::optional<std::string> kept_site_problem(const std::string& text) {
    if (named_site(text)) return std::nullopt;
    return quoted(text) + " names no web site; give a host name or an address, such as example.org";
}

Outcome add_web_app(const WebAppPlaces& places, const AddRequest& request) {
    return make_web_app(places, {request, {}, {}});
}

Outcome change_web_app(const WebAppPlaces& places, const ChangeRequest& request) {
    const auto& name = request.name;
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return refused(*problem);
    if (!is_web_app(places, name)) return refused("there is no web app named " + quoted(name));
    const std::string new_name = request.new_name.value_or(name);
    const bool renamed = new_name != name;
    const bool moved = renamed && !same_folder(name, new_name);
    const LaunchFiles old_files(places.user, name);
    const LaunchFiles files(places.user, new_name);
    if (renamed) {
        if (const auto problem = web_app_name_problem(new_name, places.user.links_dir))
            return refused(*problem);
        const bool same_entry = files.desktop_entry == old_files.desktop_entry;
        if (!same_entry && path_exists(files.desktop_entry) &&
            !entry_starts(files.desktop_entry, files.link))
            return refused("the desktop entry " + files.desktop_entry +
                           " belongs to another application; choose another name");
        if (path_exists(files.link) || (!same_entry && path_exists(files.desktop_entry)))
            return quoted_name_taken(new_name);
    }
    std::optional<WebAppAddress> address;
    if (request.address) {
        address = web_app_address(*request.address);
        if (!address->problem.empty()) return refused(address->problem);
    }
    std::string signs_in_with;
    if (request.sign_in == ChangeRequest::SignIn::Shared) {
        if (auto failed = sign_in_target(places, name, request.share_sign_in_with, signs_in_with))
            return *failed;
    }
    std::vector<std::string> kept, freed;
    if (auto failed = named_sites(request.open_in_browser, freed)) return *failed;
    if (auto failed = named_sites(request.keep_in_app, kept)) return *failed;
    const bool sites_changed = !request.open_in_browser.empty() || !request.keep_in_app.empty();
    if (places.program.empty())
        return refused("cannot find the vantor program beside this command", kFailed);

    // The records move to the new name; in a file of its own when the new
    // name has another.
    std::vector<std::string> old_lines;
    if (auto failed = read_preferences(old_files.preferences, old_lines)) return *failed;
    const auto records = find_records(old_lines, name);
    std::optional<std::string> uri = address ? std::optional(address->uri) : records.address;
    std::vector<std::string> lines;
    bool new_file_existed = false;
    if (moved) {
        if (auto failed = read_preferences(files.preferences, lines, &new_file_existed))
            return *failed;
        const auto theirs = find_records(lines, new_name);
        if (theirs.address || theirs.password || path_exists(files.settings) ||
            path_exists(files.web_data) || path_exists(files.web_cache))
            return refused(quoted(new_name) +
                           " has settings or web data of its own already; remove them first "
                           "(vantor-webapp remove " +
                           quoted(new_name) + " --purge)");
        for (const auto& line : old_lines) {
            if (line_kind(line, name) == LineKind::Window) lines.push_back(line);
        }
    } else {
        lines = old_lines;
    }
    if (renamed) {
        remove_record(lines, name, LineKind::Address);
        remove_record(lines, name, LineKind::Password);
    }
    if (uri) place_record(lines, new_name, LineKind::Address, address_line(*uri, new_name));
    if (records.password)
        place_record(lines, new_name, LineKind::Password,
                     password_line(*records.password, new_name));

    FileChanges changes;
    // First to go: without its link the web app is no longer listed.
    if (renamed) {
        changes.remove(old_files.link);
        if (files.desktop_entry != old_files.desktop_entry) changes.remove(old_files.desktop_entry);
    }
    if (moved) {
        if (purge_records(old_lines, name)) {
            changes.remove(old_files.preferences);
        } else {
            changes.write(old_files.preferences, join_lines(old_lines), kPrivateFileMode);
        }
    }
    if (lines != old_lines || moved)
        changes.write(files.preferences, join_lines(lines), kPrivateFileMode);

    SettingsFile settings(old_files.settings);
    if (auto failed = read_settings(settings)) return *failed;
    const auto settings_before = settings.text_of_file();
    if (request.sign_in == ChangeRequest::SignIn::Shared)
        settings.set_text(kSignInGroup, kSharedWithKey, signs_in_with);
    if (request.sign_in == ChangeRequest::SignIn::Own)
        settings.remove(kSignInGroup, kSharedWithKey);
    for (const auto& site : freed)
        forget_site(settings, site);
    for (const auto& site : kept)
        keep_site(settings, site);
    if (moved) {
        if (settings.state() == SettingsFile::State::Read || !settings.text_of_file().empty())
            changes.write(files.settings, settings.text_of_file(), kPrivateFileMode);
        changes.remove(old_files.settings);
        changes.move(old_files.web_data, files.web_data);
        changes.move(old_files.web_cache, files.web_cache);
        // The web apps that signed in with the old name sign in with the new.
        for (const auto& user : signing_in_with(places, name)) {
            SettingsFile theirs(LaunchFiles(places.user, user).settings);
            if (auto failed = read_settings(theirs)) return *failed;
            theirs.set_text(kSignInGroup, kSharedWithKey, new_name);
            changes.write(theirs.path(), theirs.text_of_file(), kPrivateFileMode);
        }
    } else if (settings.text_of_file() != settings_before) {
        changes.write(files.settings, settings.text_of_file(), kPrivateFileMode);
    }

    bool given = path_exists(old_files.given_icon);
    switch (request.icon) {
        case ChangeRequest::Icon::Keep:
            if (given && files.given_icon != old_files.given_icon)
                changes.move(old_files.given_icon, files.given_icon);
            break;
        case ChangeRequest::Icon::Default:
            changes.remove(old_files.given_icon);
            given = false;
            break;
        case ChangeRequest::Icon::Given:
            if (files.given_icon != old_files.given_icon) changes.remove(old_files.given_icon);
            changes.write(files.given_icon, request.icon_png, kSharedFileMode);
            given = true;
            break;
    }
    const auto icon = launcher_icon(places, files, given, path_exists(old_files.site_icon));
    changes.write(files.desktop_entry,
                  desktop_entry_text({new_name, uri.value_or(""), files.link, icon, new_name}),
                  kSharedFileMode);
    if (renamed) changes.link(files.link, places.program);
    if (auto failed = apply(changes)) return *failed;
    update_desktop_database(places.user.applications_dir);
    const auto keeps = "keeps " + sites_text(kept_sites(settings)) + " in its window";
    // A change of the kept sites alone says which it keeps now.
    const bool more_changed = renamed || request.address ||
                              request.icon != ChangeRequest::Icon::Keep ||
                              request.sign_in != ChangeRequest::SignIn::Keep;
    if (sites_changed && !more_changed) return {kDone, "The web app " + quoted(name) + " " + keeps};
    std::string message = renamed ? "Renamed the web app " + quoted(name) + " to " +
                                        quoted(new_name) + "; its settings and sign-in went along"
                                  : "Changed the web app " + quoted(name);
    if (sites_changed) message += "; it " + keeps;
    return {kDone, message};
}

std::vector<WebAppSummary> web_apps(const WebAppPlaces& places) {
    std::vector<WebAppSummary> found;
    for (const auto& name : web_app_names(places)) {
        const LaunchFiles files(places.user, name);
        WebAppSummary web_app{name, {}, {}, {}, {}};
        const auto settings = read_regular_file(files.preferences, kLargestPreferencesFile);
        if (settings.outcome == FileText::Outcome::Unreadable)
            web_app.problem = "cannot read " + files.preferences + ": " + settings.error;
        // Without a stored address the program opens what its name reads as.
        auto address = find_records(split_lines(settings.text), name).address;
        if (!address) {
            const auto target = resolve_address(name);
            address = target.kind == Target::Kind::Uri ? target.uri : "(no address set)";
        }
        web_app.address = *address;
        if (entry_starts(files.desktop_entry, files.link))
            web_app.icon = entry_icon_of(files.desktop_entry);
        if (web_app.icon.empty()) web_app.icon = launcher_icon(places, files, false, false);
        SettingsFile own(files.settings);
        if (own.read() == SettingsFile::State::Damaged && web_app.problem.empty())
            web_app.problem = "cannot read " + own.path() + ": " + own.problem();
        web_app.shares_sign_in_with = shared_sign_in(own, name);
        web_app.kept_sites = kept_sites(own);
        found.push_back(std::move(web_app));
    }
    return found;
}

WebAppDetails web_app_details(const WebAppPlaces& places, const std::string& name) {
    WebAppDetails details;
    if (const auto problem = web_app_name_problem(name, places.user.links_dir)) {
        details.outcome = refused(*problem);
        return details;
    }
    if (!is_web_app(places, name)) {
        details.outcome = refused("there is no web app named " + quoted(name));
        return details;
    }
    const LaunchFiles files(places.user, name);
    std::vector<std::string> lines;
    if (auto failed = read_preferences(files.preferences, lines)) {
        details.outcome = *failed;
        return details;
    }
    // Without a stored address the program opens what its name reads as.
    if (const auto address = find_records(lines, name).address) {
        details.address = *address;
    } else {
        const auto target = resolve_address(name);
        details.address = target.kind == Target::Kind::Uri ? target.uri : "(no address set)";
    }
    SettingsFile settings(files.settings);
    if (auto failed = read_settings(settings)) {
        details.outcome = *failed;
        return details;
    }
    details.kept_sites = kept_sites(settings);
    details.shares_sign_in_with = shared_sign_in(settings, name);
    return details;
}

Outcome remove_web_app(const WebAppPlaces& places, const std::string& name, bool purge) {
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return refused(*problem);
    const LaunchFiles files(places.user, name);
    // A web app made here under exactly this name: its link, or its desktop
    // entry, which starts exactly that link. Another name that shares its
    // application id (its entry's and icon's file names) or its folders (its
    // letter case) is not this one, and nothing of it is touched.
    const bool has_link = is_web_app(places, name);
    const bool has_entry =
        path_exists(files.desktop_entry) && entry_starts(files.desktop_entry, files.link);
    if (!has_link && !has_entry) return refused("there is no web app named " + quoted(name));
    if (purge) {
        for (const auto& other : web_app_names(places)) {
            if (other == name) continue;
            const LaunchFiles theirs(places.user, other);
            if (theirs.preferences == files.preferences || theirs.settings == files.settings ||
                theirs.web_data == files.web_data || theirs.web_cache == files.web_cache)
                return refused("the web app " + quoted(other) +
                               " shares the settings and web data of " + quoted(name) +
                               "; --purge would take them from it too");
        }
    }

    FileChanges changes;
    // First to go: without its link the web app is no longer listed.
    if (has_link) changes.remove(files.link);
    if (has_entry) {
        changes.remove(files.desktop_entry);
        // The icon given to this web app is the one its own entry shows.
        if (entry_icon_of(files.desktop_entry) == files.given_icon && path_exists(files.given_icon))
            changes.remove(files.given_icon);
    }

    std::vector<std::string> users;
    std::optional<std::string> shared;
    if (purge) {
        std::vector<std::string> lines;
        bool existed = false;
        if (auto failed = read_preferences(files.preferences, lines, &existed)) return *failed;
        if (existed) {
            const auto found = find_records(lines, name);
            if (purge_records(lines, name)) {
                changes.remove(files.preferences);
            } else if (found.address || found.password) {
                changes.write(files.preferences, join_lines(lines), kPrivateFileMode);
            }
        }
        // A damaged settings file goes too; it reads as naming no sign-in.
        SettingsFile settings(files.settings);
        settings.read();
        shared = shared_sign_in(settings, name);
        if (path_exists(files.settings)) changes.remove(files.settings);
        // Web data that another web app signs in with stays for it.
        users = signing_in_with(places, name);
        if (users.empty()) {
            for (const auto* folder : {&files.web_data, &files.web_cache}) {
                if (path_exists(*folder)) changes.remove_tree(*folder);
            }
        }
    }

    if (auto failed = apply(changes)) return *failed;
    update_desktop_database(places.user.applications_dir);
    std::string message = "Removed the web app " + quoted(name);
    if (!purge) {
        message += "; its settings and web data stay";
    } else if (!users.empty()) {
        message += " with its settings; its sign-in and web data stay, since " + listed(users) +
                   (users.size() == 1 ? " signs" : " sign") + " in with them";
    } else {
        message += " with its settings and web data";
        if (shared) message += "; the sign-in it shared stays with " + quoted(*shared);
    }
    return {kDone, message};
}

ExportedWebApp export_web_app(const WebAppPlaces& places, const std::string& name) {
    if (const auto problem = web_app_name_problem(name, places.user.links_dir))
        return {refused(*problem), {}};
    if (!is_web_app(places, name))
        return {refused("there is no web app named " + quoted(name)), {}};
    const LaunchFiles files(places.user, name);
    std::vector<std::string> lines;
    if (auto failed = read_preferences(files.preferences, lines)) return {*failed, {}};
    WebAppFile file;
    file.name = name;
    if (const auto address = find_records(lines, name).address) {
        file.address = *address;
    } else {
        const auto target = resolve_address(name);
        if (target.kind != Target::Kind::Uri)
            return {refused(quoted(name) + " has no address set to export"), {}};
        file.address = target.uri;
    }
    // The icon the launcher shows, when it is the web app's own.
    for (const auto* path : {&files.given_icon, &files.site_icon}) {
        const auto bytes = read_regular_file(*path, kLargestIconBytes);
        if (bytes.outcome != FileText::Outcome::Read) continue;
        if (const auto icon = decode_icon(bytes.text, IconKinds::PngOnly)) {
            file.icon_png = icon.png();
            break;
        }
    }
    SettingsFile settings(files.settings);
    if (auto failed = read_settings(settings)) return {*failed, {}};
    for (const auto& group : settings.groups()) {
        WebAppFile::Group carried{group, {}};
        for (const auto& key : settings.keys(group)) {
            if (const auto value = settings.value(group, key))
                carried.values.emplace_back(key, *value);
        }
        if (!carried.values.empty()) file.settings.push_back(std::move(carried));
    }
    return {{kDone, "Exported the web app " + quoted(name)}, web_app_file_text(file)};
}

Outcome write_web_app_file(const std::string& path, const std::string& text) {
    std::string reason;
    if (!write_file_atomically(path, text, kSharedFileMode, &reason))
        return refused("cannot write " + path + ": " + reason, kFailed);
    return {};
}

Outcome import_web_app(const WebAppPlaces& places, const std::string& path,
                       const std::optional<std::string>& name, bool force) {
    const auto text = read_regular_file(path, kLargestWebAppFile);
    if (text.outcome == FileText::Outcome::Missing)
        return refused("cannot read " + path + ": " + g_strerror(ENOENT));
    if (text.outcome == FileText::Outcome::Unreadable)
        return refused("cannot read " + path + ": " + text.error);
    const auto read = read_web_app_file(text.text);
    if (!read.file) return refused(path + ": " + read.problem);
    const auto& file = *read.file;

    MakeRequest make{{name.value_or(file.name), file.address, std::nullopt, force, std::nullopt},
                     file.settings,
                     "from " + path};
    if (!name) {
        if (const auto problem = web_app_name_problem(file.name, places.user.links_dir))
            return refused(path + ": Name is refused: " + *problem);
    }
    if (const auto address = web_app_address(file.address); !address.problem.empty())
        return refused(path + ": Address is refused: " + address.problem);
    if (!file.icon_png.empty()) {
        const auto icon = decode_icon(file.icon_png, IconKinds::PngOnly);
        if (!icon) return refused(path + ": Icon " + icon.problem);
        make.add.icon_png = icon.png();
    }
    for (const auto& group : file.settings) {
        if (group.name != kSignInGroup) continue;
        SettingsFile parsed("");
        for (const auto& [key, value] : group.values)
            parsed.set_value(group.name, key, value);
        if (const auto other = shared_sign_in(parsed, make.add.name)) {
            std::string target;
            if (auto failed = sign_in_target(places, make.add.name, *other, target)) {
                failed->message = path + ": SharedWith in [SignIn] is refused: " + failed->message;
                return *failed;
            }
            make.add.share_sign_in_with = other;
        }
    }
    return make_web_app(places, make);
}

}  // namespace vantor
