// IniFile: SimpleIni in UTF-8 mode over one file at a time, stored atomically on close.
#include "platform/ini_file.hpp"

// Header-only use: narrow chars holding UTF-8 need no converter library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sumfall::platform {

namespace fs = std::filesystem;

struct IniFile::Impl {
    CSimpleIniA ini{true};  // UTF-8, one value per key
    fs::path path;
    bool is_open = false;
    bool dirty = false;
};

IniFile::IniFile(std::string folder) : folder_(std::move(folder)), impl_(std::make_unique<Impl>()) {}

IniFile::~IniFile() = default;

void IniFile::open(std::string_view file) {
    impl_->ini.Reset();
    impl_->path = fs::path(folder_.empty() ? "." : folder_) / fs::path(std::string(file));
    impl_->is_open = true;
    impl_->dirty = false;
    // A missing or unreadable file opens empty; what it holds is only lost if we store later.
    std::error_code ec;
    if (fs::is_regular_file(impl_->path, ec)) impl_->ini.LoadFile(impl_->path.c_str());
}

namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}
}  // namespace

double IniFile::read_real(std::string_view section, std::string_view key, double fallback) {
    if (!impl_->is_open) return fallback;
    const char* raw = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
    if (!raw) return fallback;
    std::string_view text = trimmed(raw);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (err != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return fallback;
    return v;
}

void IniFile::write_real(std::string_view section, std::string_view key, double value) {
    if (!impl_->is_open) return;
    impl_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                        ini_number_text(value).c_str());
    impl_->dirty = true;
}

bool IniFile::close() {
    if (!impl_->is_open) return true;
    impl_->is_open = false;
    if (!impl_->dirty) return true;
    impl_->dirty = false;

    std::string text;
    if (impl_->ini.Save(text) < 0) return false;
    std::error_code ec;
    if (auto dir = impl_->path.parent_path(); !dir.empty()) fs::create_directories(dir, ec);
    fs::path temp = impl_->path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, impl_->path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::string ini_number_text(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    auto [end, err] = std::to_chars(buf, buf + sizeof buf, value);
    return err == std::errc{} ? std::string(buf, end) : std::string("0");
}

}  // namespace sumfall::platform
