// IniStorage over real files in a save folder, stored atomically, keeping what it does not know.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/services.hpp"

namespace sumfall::platform {

// The few file operations a store needs, so a test can make any of them fail. Each returns
// what went wrong, or an empty error_code.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The whole file, or nothing when it is missing or cannot be read: then `why` is empty if
    // the file does not exist, else the reason it exists but cannot be read.
    virtual std::optional<std::string> read(const std::filesystem::path& file,
                                            std::string& why) = 0;
    // The file a store of `file` replaces: where a symbolic link leads, else `file` itself.
    virtual std::filesystem::path resolve(const std::filesystem::path& file) { return file; }
    // Why this game may not write into `file`; empty when it may, or when there is no file.
    virtual std::error_code check_writable(const std::filesystem::path&) { return {}; }
    // Gives `temporary` the mode of `file`, and its owner where this game may, when there is
    // such a file.
    virtual std::error_code take_mode(const std::filesystem::path& /*file*/,
                                      const std::filesystem::path& /*temporary*/) {
        return {};
    }
    // Creates the folder and its parents when they are missing.
    virtual std::error_code make_folder(const std::filesystem::path& folder) = 0;
    // Creates a new, empty file of this store's own beside `file`: "<file>.tmp-" and a suffix
    // that no other file in the folder has, so that two stores never write the same file.
    virtual std::error_code make_temporary(const std::filesystem::path& file,
                                           std::filesystem::path& temporary) = 0;
    // Writes `text` to `file` (truncated) and flushes it to the disk.
    virtual std::error_code write_synced(const std::filesystem::path& file,
                                         std::string_view text) = 0;
    // Replaces `to` by `from` in one step.
    virtual std::error_code rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
    // Flushes the folder's entries (the rename) to the disk.
    virtual std::error_code sync_folder(const std::filesystem::path& folder) = 0;
    virtual void remove(const std::filesystem::path& file) = 0;
    // The names of the folder's entries; empty when it cannot be listed.
    virtual std::vector<std::string> list(const std::filesystem::path& folder) = 0;
};

// The real file system through POSIX calls.
std::unique_ptr<FileSystem> real_file_system();

// Files live in `folder` (created when a file is first stored).
//
// Reading is tolerant: a UTF-8 byte-order mark at the start of any line, CRLF, CR or LF line ends,
// blanks around "=", values quoted or not, integers or reals, section and key names in any letter
// case. The whole file is read: a NUL byte ends its line, not the file, and a line that opens a
// section without closing or naming it is kept as a comment. A value that is not a finite number
// reads as missing; a file that cannot be read opens empty.
//
// The file is the player's: one that exists but could not be read is never stored over by
// this IniFile, and one this game may not write (read-only) is a failed store. A symbolic
// link is followed, the store replacing the file it leads to; the new file keeps the old
// one's mode, and its owner where the game may set it.
//
// Storing never loses the previous file: the text goes to a temporary file of its own in the
// same folder, is flushed to the disk, renamed over the file, and the folder is flushed too.
// When any step fails the old file stays whole, close() reports false and error() says why.
// Sections and keys that were not written are stored as they were read; the ones written get
// the letter case they were written with. Storing what was just read gives the same bytes
// again.
class IniFile : public IniStorage {
public:
    explicit IniFile(std::string folder);
    IniFile(std::string folder, std::unique_ptr<FileSystem> files);
    ~IniFile() override;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void open(std::string_view file) override;
    double read_real(std::string_view section, std::string_view key, double fallback) override;
    void write_real(std::string_view section, std::string_view key, double value) override;
    bool close() override;
    std::string error() const override;
    std::string read_error() const override;

    // Removes the temporary files that a store of `file` killed midway left behind, beside it
    // or beside the file a link in its place leads to. Only for the one game that holds the
    // folder: another one's store may be under way.
    void remove_leftovers(std::string_view file);

private:
    struct Impl;
    std::string folder_;
    std::unique_ptr<Impl> impl_;
};

// The text the store gets from a file's bytes: NUL bytes end their line, and a line that
// opens a section without closing or naming it becomes a comment.
std::string ini_readable_text(std::string_view bytes);

// The text a number is written as: "101", "-3", "0.25".
std::string ini_number_text(double value);

// A stored value as a number: surrounding blanks and one pair of quotes are allowed, and a
// leading "+". Nothing when it is not a finite number.
std::optional<double> ini_number_value(std::string_view text);

}  // namespace sumfall::platform
