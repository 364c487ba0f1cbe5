// IniStorage over real files in a save folder, stored atomically, keeping what it does not know.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.hpp"

namespace sumfall::platform {

// The few file operations a store needs, so a test can make any of them fail.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The whole file, or nothing when it is missing or cannot be read.
    virtual std::optional<std::string> read(const std::filesystem::path& file) = 0;
    // Creates the folder and its parents when they are missing.
    virtual bool make_folder(const std::filesystem::path& folder) = 0;
    // Writes `text` to `file` (created or truncated) and flushes it to the disk.
    virtual bool write_synced(const std::filesystem::path& file, std::string_view text) = 0;
    // Replaces `to` by `from` in one step.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Flushes the folder's entries (the rename) to the disk.
    virtual bool sync_folder(const std::filesystem::path& folder) = 0;
    virtual void remove(const std::filesystem::path& file) = 0;
};

// The real file system through POSIX calls.
std::unique_ptr<FileSystem> real_file_system();

// Files live in `folder` (created when a file is first stored).
//
// Reading is tolerant: a UTF-8 byte-order mark, CRLF or LF line ends, blanks around "=",
// values quoted or not, integers or reals. A value that is not a finite number reads as
// missing; a file that cannot be read opens empty.
//
// Storing never loses the previous file: the text goes to "<file>.tmp" in the same folder,
// is flushed to the disk, renamed over the file, and the folder is flushed too. When any step
// fails the old file stays whole and close() reports false. Sections and keys that were not
// written are stored as they were read.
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


private:
    struct Impl;
    std::string folder_;
    std::unique_ptr<Impl> impl_;
};

// The text a number is written as: "101", "-3", "0.25".
std::string ini_number_text(double value);

// A stored value as a number: surrounding blanks and one pair of quotes are allowed, and a
// leading "+". Nothing when it is not a finite number.
std::optional<double> ini_number_value(std::string_view text);

}  // namespace sumfall::platform
