// IniFile: SimpleIni in UTF-8 mode over one file at a time, stored atomically on close.
#include "platform/ini_file.hpp"

// Header-only use: narrow chars holding UTF-8 need no converter library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sumfall::platform {

namespace fs = std::filesystem;

// --- the real file system ----------------------------------------------------------------

namespace {

class PosixFileSystem : public FileSystem {
public:
    std::optional<std::string> read(const fs::path& file) override {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return std::move(text).str();
    }

    bool make_folder(const fs::path& folder) override {
        if (folder.empty()) return true;
        std::error_code ec;
        fs::create_directories(folder, ec);
        return fs::is_directory(folder, ec);
    }

    bool write_synced(const fs::path& file, std::string_view text) override {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = true;
        std::size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                ok = false;
        }
        ok = ok && ::fsync(fd) == 0;
        // A failed close can be the first report of a failed write.
        ok = ::close(fd) == 0 && ok;
        return ok;
    }

    bool rename(const fs::path& from, const fs::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    bool sync_folder(const fs::path& folder) override {
        const int fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }

    void remove(const fs::path& file) override { ::unlink(file.c_str()); }
};

}  // namespace

std::unique_ptr<FileSystem> real_file_system() { return std::make_unique<PosixFileSystem>(); }

// --- IniFile -------------------------------------------------------------------------------

struct IniFile::Impl {
    std::unique_ptr<FileSystem> files;
    CSimpleIniA ini{true};  // UTF-8, one value per key
    fs::path path;
    bool is_open = false;
    bool dirty = false;
};

IniFile::IniFile(std::string folder) : IniFile(std::move(folder), real_file_system()) {}

IniFile::IniFile(std::string folder, std::unique_ptr<FileSystem> files)
    : folder_(std::move(folder)), impl_(std::make_unique<Impl>()) {
    impl_->files = std::move(files);
}

IniFile::~IniFile() = default;

void IniFile::open(std::string_view file) {
    impl_->ini.Reset();
    impl_->path = fs::path(folder_.empty() ? "." : folder_) / fs::path(std::string(file));
    impl_->is_open = true;
    impl_->dirty = false;
    // A missing or unreadable file opens empty; what it held is only replaced if we store later.
    if (auto text = impl_->files->read(impl_->path)) {
        if (impl_->ini.LoadData(text->data(), text->size()) < 0) impl_->ini.Reset();
    }
}

namespace {
std::string_view trim_blanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<double> ini_number_value(std::string_view text) {
    text = trim_blanks(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = trim_blanks(text.substr(1, text.size() - 2));
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (err != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double IniFile::read_real(std::string_view section, std::string_view key, double fallback) {
    if (!impl_->is_open) return fallback;
    const char* raw = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
    if (!raw) return fallback;
    return ini_number_value(raw).value_or(fallback);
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
    FileSystem& files = *impl_->files;
    const fs::path folder = impl_->path.parent_path();
    fs::path temp = impl_->path;
    temp += ".tmp";
    if (!files.make_folder(folder)) return false;
    if (!files.write_synced(temp, text) || !files.rename(temp, impl_->path)) {
        files.remove(temp);
        return false;
    }
    // The new file is in place; without the folder's flush a power cut could still undo it.
    return files.sync_folder(folder);
}

std::string ini_number_text(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    auto [end, err] = std::to_chars(buf, buf + sizeof buf, value);
    return err == std::errc{} ? std::string(buf, end) : std::string("0");
}

}  // namespace sumfall::platform
