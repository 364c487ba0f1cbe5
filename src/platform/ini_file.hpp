// IniStorage over real files in a save folder, keeping every section and key it does not know.
#pragma once

#include <memory>
#include <string>

#include "platform/services.hpp"

namespace sumfall::platform {

// Files live in `folder` (created when a file is first stored). Values are read as numbers
// (surrounding quotes allowed); whole numbers are written without a decimal part. Storing
// writes a temporary file beside the real one and renames it over, so a failed store leaves
// the old file whole.
class IniFile : public IniStorage {
public:
    explicit IniFile(std::string folder);
    ~IniFile() override;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void open(std::string_view file) override;
    double read_real(std::string_view section, std::string_view key, double fallback) override;
    void write_real(std::string_view section, std::string_view key, double value) override;
    bool close() override;

    const std::string& folder() const { return folder_; }

private:
    struct Impl;
    std::string folder_;
    std::unique_ptr<Impl> impl_;
};

// The text a number is written as: "101", "-3", "0.25".
std::string ini_number_text(double value);

}  // namespace sumfall::platform
