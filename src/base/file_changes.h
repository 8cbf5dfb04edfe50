// Changes to several files that the vantor-webapp command makes as one: either
// all of them take effect or none does. Every new file is written in full
// beside its place first (atomically, with its mode), every file to go is moved
// aside; only when all of that worked do the new files take their places. A
// failure on the way puts every file back as it was and says which file and
// why.
#pragma once

#include <string>
#include <vector>

namespace vantor {

class FileChanges {
  public:
    // A file with these bytes and this mode; missing folders are made (0700).
    void write(std::string path, std::string bytes, int mode);
    // A symbolic link to target.
    void link(std::string path, std::string target);
    // Takes a file or link away; nothing happens when there is none.
    void remove(std::string path);
    // Takes a folder away with everything in it, never following a link out
    // of it; nothing happens when there is none.
    void remove_tree(std::string path);
    // Gives a file or folder a new name in the same file system; nothing
    // happens when there is none. Refused when the new name is taken.
    void move(std::string from, std::string to);

    bool empty() const { return changes_.empty(); }

    enum class Outcome {
        Applied,
        NotApplied,       // every file is as it was before
        LeftoversRemain,  // applied, but part of what was removed could not be deleted
    };
    // Carries the changes out; error says which file failed and why. Once all
    // changes took effect, what was replaced or removed is deleted for good.
    Outcome apply(std::string& error);

  private:
    struct Change {
        enum class Kind { Write, Link, Remove, RemoveTree, Move } kind;
        std::string path;
        std::string content;  // the bytes, the link's target, or where a move starts
        int mode = 0;
        std::string staged;  // the new file beside its place, or the old one moved aside
        std::string backup;  // a second name of the file a new one replaces
        bool committed = false;
    };

    bool stage(Change& change, std::string& error);
    bool make_folder(const std::string& folder, std::string& error);
    void roll_back();
    std::string aside_name(const std::string& path);

    std::vector<Change> changes_;
    std::vector<std::string> made_folders_;
    int names_used_ = 0;
};

}  // namespace vantor
