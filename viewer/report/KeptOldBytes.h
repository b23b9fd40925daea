#pragma once

#include <string>
#include <vector>

// A copy of the old bytes of a file that is written over in place, kept in
// a folder of the user's that a boot keeps: the user data folder's
// "old-bytes". It is made as "sorvi-old-<name>-XXXXXX.part", with a note
// beside it ("<copy>.file") that holds the file's whole path, and loses
// ".part" once whole; it goes once the new bytes are on the disk. A copy
// that a kill or a crash left whole is offered at the next start. The
// process that uses a copy holds it locked, so that another run of the
// program leaves it be.
class KeptOldBytes {
public:
    // The folder of the copies; empty without a user data folder.
    static std::string folder();

    // A whole copy that no running program holds, and the file it belongs to
    // (empty where its note is gone).
    struct Left {
        std::string copy;
        std::string file;
    };
    // The copies left by earlier runs. Unfinished ones, whose files were
    // never written over, go, as do notes without a copy.
    static std::vector<Left> left();

    KeptOldBytes() = default;
    // Closes the copy, which stays unless dropped.
    ~KeptOldBytes();
    KeptOldBytes(const KeptOldBytes&) = delete;
    KeptOldBytes& operator=(const KeptOldBytes&) = delete;

    // A new unfinished copy (0600) for the file, with its note on the disk;
    // false with errno set.
    bool make(const std::string& file);
    // An existing whole copy, to be read; false with errno set, EWOULDBLOCK
    // where a running program holds it.
    bool take(const Left& left);
    // Names the copy whole, once its bytes are on the disk, and brings the
    // name to the disk with its folder.
    bool nameWhole();
    // Removes the copy and its note.
    void drop();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string notePath() const;
    void close();

    int fd_ = -1;
    std::string path_;
};
