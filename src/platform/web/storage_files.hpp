// data.ini and its kin as items of the page's local storage, under the INI code's own file
// operations. Header-only and free of the browser, so native tests run it with the real INI
// code over a storage of their own.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ini_file.hpp"

namespace sumfall::platform::web {

// The key-value storage under the files: the browser's local storage on the page.
class ItemStorage {
public:
    virtual ~ItemStorage() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // False when the browser refuses the item (the page's quota, storage turned off).
    virtual bool set(const std::string& key, const std::string& text) = 0;
};

// A file is the item named by its path ("sumfall/data.ini"). The INI code's temporary file
// stays in memory; its rename over the file is the one call that stores it, whole, and a
// refusal is the store's error, the old item left as it was.
class StorageFiles final : public FileSystem {
public:
    explicit StorageFiles(std::unique_ptr<ItemStorage> items) : items_(std::move(items)) {}

    // An item is there or not: local storage has no file that exists but cannot be read.
    std::optional<std::string> read(const std::filesystem::path& file, std::string& why) override {
        why.clear();
        return items_->get(file.generic_string());
    }
    std::error_code make_folder(const std::filesystem::path&) override { return {}; }
    std::error_code make_temporary(const std::filesystem::path& file,
                                   std::filesystem::path& temporary) override {
        temporary = file;
        temporary += ".tmp-" + std::to_string(++temporaries_);
        pending_[temporary.generic_string()];
        return {};
    }
    std::error_code write_synced(const std::filesystem::path& file,
                                 std::string_view text) override {
        pending_[file.generic_string()] = std::string(text);
        return {};
    }
    std::error_code rename(const std::filesystem::path& from,
                           const std::filesystem::path& to) override {
        auto it = pending_.find(from.generic_string());
        if (it == pending_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
        const bool stored = items_->set(to.generic_string(), it->second);
        pending_.erase(it);
        return stored ? std::error_code{} : std::make_error_code(std::errc::no_space_on_device);
    }
    std::error_code sync_folder(const std::filesystem::path&) override { return {}; }
    void remove(const std::filesystem::path& file) override {
        pending_.erase(file.generic_string());
    }
    // Temporary files never reach the storage, so none is ever left behind.
    std::vector<std::string> list(const std::filesystem::path&) override { return {}; }

private:
    std::unique_ptr<ItemStorage> items_;
    std::map<std::string, std::string> pending_;
    unsigned long temporaries_ = 0;
};

}  // namespace sumfall::platform::web
