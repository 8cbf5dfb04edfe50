/*
 * Carries out queued file changes as one step, in three phases. The public calls only queue a
 * Change. apply() first stages every change: new content is written under a hidden name beside its
 * place, an existing file gets a second hard-linked name, files to remove are renamed aside, and
 * missing folders are made and remembered. It then renames each staged file into place. A failure
 * in either phase calls roll_back(), which undoes the changes in reverse order and removes the
 * folders it made. Only after every rename has worked are the backups and set-aside removals
 * deleted, so a failure there keeps the changes and yields LeftoversRemain.
 */
#include "file_changes.h"

#include <fcntl.h>
#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files.h"
#include "glib_ptr.h"

namespace vantor {

namespace {

std::string folder_of(const std::string& path) {
    return GText(g_path_get_dirname(path.c_str())).get();
}

std::string failure(const std::string& what, const std::string& path, int error_number) {
    return "cannot " + what + " " + path + ": " + g_strerror(error_number);
}

// The nftw callback. With FTW_DEPTH, entries come before the folder holding them, so ::remove
// finds each folder empty. Returning -1 stops the walk.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path) == 0 ? 0 : -1;
}

// Deletes a folder and what it holds, depth first; links are removed, never
// followed.
bool delete_tree(const std::string& path) {
    struct stat info {};
    // A path already gone counts as deleted; any other lstat failure does not.
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    // A link, even one to a folder, is removed as itself and not followed.
    if (!S_ISDIR(info.st_mode)) return ::remove(path.c_str()) == 0;
    // FTW_PHYS reports links without following them; 16 is the most descriptors nftw keeps open at
    // once.
    return nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

}  // namespace

void FileChanges::write(std::string path, std::string bytes, int mode) {
    changes_.push_back(
        {Change::Kind::Write, std::move(path), std::move(bytes), mode, {}, {}, false});
}

void FileChanges::link(std::string path, std::string target) {
    changes_.push_back({Change::Kind::Link, std::move(path), std::move(target), 0, {}, {}, false});
}

void FileChanges::remove(std::string path) {
    changes_.push_back({Change::Kind::Remove, std::move(path), {}, 0, {}, {}, false});
}

void FileChanges::remove_tree(std::string path) {
    changes_.push_back({Change::Kind::RemoveTree, std::move(path), {}, 0, {}, {}, false});
}

void FileChanges::move(std::string from, std::string to) {
    // Like every kind, path holds the name that is changed (here the destination); the source goes
    // in content.
    changes_.push_back({Change::Kind::Move, std::move(to), std::move(from), 0, {}, {}, false});
}

// For example, pid 4242 on its third call for "/d/x.desktop" gives "/d/.vantor-webapp.4242.3". The
// aside name sits in the same folder, so the later rename stays in one file system.
std::string FileChanges::aside_name(const std::string& path) {
    // Hidden, so that neither the desktop nor the list of web apps counts it,
    // and made of this process alone, so that it names no one else's file.
    return folder_of(path) + "/.vantor-webapp." + std::to_string(getpid()) + "." +
           std::to_string(++names_used_);
}

bool FileChanges::make_folder(const std::string& folder, std::string& error) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = failure("make the folder", folder, ENOTDIR);
        return false;
    }
    if (errno != ENOENT) {
        error = failure("reach the folder", folder, errno);
        return false;
    }
    // Missing parents are made first, so made_folders_ lists parents before children: for "/a/b/c"
    // with only "/a" present, it gets "/a/b", then "/a/b/c".
    const auto parent = folder_of(folder);
    // parent != folder stops the recursion at the root, whose dirname is itself.
    if (parent != folder && !make_folder(parent, error)) return false;
    if (g_mkdir(folder.c_str(), kPrivateFolderMode) != 0) {
        error = failure("make the folder", folder, errno);
        return false;
    }
    made_folders_.push_back(folder);
    return true;
}

bool FileChanges::stage(Change& change, std::string& error) {
    switch (change.kind) {
        case Change::Kind::Write:
        case Change::Kind::Link: {
            if (!make_folder(folder_of(change.path), error)) return false;
            change.staged = aside_name(change.path);
            if (change.kind == Change::Kind::Write) {
                std::string reason;
                if (!write_file_atomically(change.staged, change.content, change.mode, &reason)) {
                    error = "cannot write " + change.path + ": " + reason;
                    change.staged.clear();
                    return false;
                }
            } else if (symlink(change.content.c_str(), change.staged.c_str()) != 0) {
                error = failure("make the link", change.path, errno);
                change.staged.clear();
                return false;
            }
            // A second name for the file the new one replaces, so that it can
            // come back should a later change fail.
            if (path_exists(change.path)) {
                change.backup = aside_name(change.path);
                // The hard link keeps the old content reachable after the rename takes over its
                // name.
                if (::link(change.path.c_str(), change.backup.c_str()) != 0) {
                    error = failure("replace", change.path, errno);
                    change.backup.clear();
                    return false;
                }
            }
            return true;
        }
        case Change::Kind::Move:
            // Nothing moves yet: a rename is undone as easily as it is made.
            if (!path_exists(change.content)) return true;
            // The destination must be free, since rename would silently replace it.
            if (path_exists(change.path)) {
                error = failure("move " + change.content + " to", change.path, EEXIST);
                return false;
            }
            if (!make_folder(folder_of(change.path), error)) return false;
            // For a Move, the staged name is the source itself, so the commit loop renames it onto
            // path.
            change.staged = change.content;
            return true;
        case Change::Kind::Remove:
        case Change::Kind::RemoveTree:
            if (!path_exists(change.path)) return true;
            // Moved aside rather than deleted, so roll_back can rename it back until apply has
            // finished.
            change.staged = aside_name(change.path);
            if (rename(change.path.c_str(), change.staged.c_str()) != 0) {
                error = failure("remove", change.path, errno);
                change.staged.clear();
                return false;
            }
            return true;
    }
    return false;
}

FileChanges::Outcome FileChanges::apply(std::string& error) {
    for (auto& change : changes_) {
        // A failed stage rolls back the earlier ones too, including files already moved aside. The
        // queue is kept, since only a finished apply clears it.
        if (!stage(change, error)) {
            roll_back();
            return Outcome::NotApplied;
        }
    }
    for (auto& change : changes_) {
        const bool replaces = change.kind == Change::Kind::Write ||
                              change.kind == Change::Kind::Link ||
                              change.kind == Change::Kind::Move;
        // Removals were done while staging; a Move whose source was missing has nothing staged.
        if (!replaces || change.staged.empty()) continue;
        if (rename(change.staged.c_str(), change.path.c_str()) != 0) {
            error = change.kind == Change::Kind::Move
                        ? failure("move " + change.content + " to", change.path, errno)
                        : failure("write", change.path, errno);
            roll_back();
            return Outcome::NotApplied;
        }
        // Tells roll_back that the new file now sits at path.
        change.committed = true;
    }
    // Every change has taken effect; what was replaced or removed goes for good.
    bool deleted = true;
    for (auto& change : changes_) {
        if (!change.backup.empty()) g_unlink(change.backup.c_str());
        const bool removes =
            change.kind == Change::Kind::Remove || change.kind == Change::Kind::RemoveTree;
        // A deletion failure does not undo anything: the changes are in place, and only the
        // leftovers remain.
        if (removes && !change.staged.empty() && !delete_tree(change.staged)) {
            error = failure("delete everything in", change.staged, errno);
            deleted = false;
        }
    }
    changes_.clear();
    made_folders_.clear();
    return deleted ? Outcome::Applied : Outcome::LeftoversRemain;
}

void FileChanges::roll_back() {
    // Reverse order, so a later change to the same path is undone before an earlier one.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        auto& change = *it;
        switch (change.kind) {
            case Change::Kind::Write:
            case Change::Kind::Link:
                if (change.committed) {
                    if (!change.backup.empty()) {
                        // Renaming the backup over the new file restores the old one.
                        rename(change.backup.c_str(), change.path.c_str());
                    } else {
                        g_unlink(change.path.c_str());
                    }
                } else {
                    // Before the commit, the original still holds its name; the backup is only a
                    // second name and can simply go.
                    if (!change.staged.empty()) g_unlink(change.staged.c_str());
                    if (!change.backup.empty()) g_unlink(change.backup.c_str());
                }
                break;
            case Change::Kind::Remove:
            case Change::Kind::RemoveTree:
                if (!change.staged.empty()) rename(change.staged.c_str(), change.path.c_str());
                break;
            case Change::Kind::Move:
                if (change.committed) rename(change.path.c_str(), change.content.c_str());
                break;
        }
        change.staged.clear();
        change.backup.clear();
        change.committed = false;
    }
    // Deepest first, the reverse of the order make_folder recorded. g_rmdir takes away only empty
    // folders.
    for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it)
        g_rmdir(it->c_str());
    made_folders_.clear();
}

}  // namespace vantor
