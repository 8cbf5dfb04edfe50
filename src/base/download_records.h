// The partial files that a launch name's running downloads write into the
// download folder, recorded in its web data folder while they run. A copy of
// the program that is killed leaves its partial files behind, and its record
// says which they are: a later start takes those away, and nothing else (no
// file of the user's, whatever its name), and never those of a copy that
// still runs. Each running copy keeps a record file of its own, locked while
// the copy lives; the lock goes with the process however it ends, so a
// record no one holds is one whose copy has gone.
#pragma once

#include <string>
#include <vector>

namespace vantor {

class DownloadRecords {
  public:
    // Records are kept in folder, one file per running copy, made at the
    // first download. working_suffix is what the web engine adds to a
    // partial file's name for the file it writes into before renaming it.
    DownloadRecords(std::string folder, std::string working_suffix);
    // This copy's record goes: its downloads have ended or been taken away.
    ~DownloadRecords();
    DownloadRecords(const DownloadRecords&) = delete;
    DownloadRecords& operator=(const DownloadRecords&) = delete;

    // A download writes to this partial file from now on, or no longer.
    void add(const std::string& partial_path);
    void remove(const std::string& partial_path);

    // Takes away the partial files recorded by copies that no longer run
    // (only names that partial_file_name() gives, only regular files), with
    // their records. Gives the files taken away. Blocks on the file system:
    // run it aside.
    static std::vector<std::string> clean_up(const std::string& folder,
                                             const std::string& working_suffix);

  private:
    bool open_own_record();
    void write_record();

    std::string folder_;
    std::string working_suffix_;
    std::string record_path_;
    int record_ = -1;  // the locked record file, once made
    std::vector<std::string> partial_paths_;
};

}  // namespace vantor
