// Holds a save folder for one running game, so that a second game cannot undo its progress.
#pragma once

#include <string>

namespace sumfall::platform {

// An advisory lock on the file "sumfall.lock" in a save folder (made when missing), held
// until the object goes. A platform without folders (the browser's storage) needs none.
class FolderLock {
public:
    enum class Status {
        held,         // this game holds the folder
        busy,         // another game holds it
        unavailable,  // no lock can be taken there (no folder, no lock file, no locking)
    };

    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Status status() const { return status_; }

private:
    int fd_ = -1;
    Status status_ = Status::unavailable;
};

}  // namespace sumfall::platform
