// IniFile: SimpleIni in UTF-8 mode over one file at a time, stored atomically on close.
#include "platform/ini_file.hpp"

#include "platform/numbers.hpp"

// Header-only use: narrow chars holding UTF-8 need no converter library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <system_error>

namespace sumfall::platform {

namespace fs = std::filesystem;

// --- the real file system ----------------------------------------------------------------

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// The rest of an open file; nothing, and `why`, when a read fails.
std::optional<std::string> read_all(int fd, std::string& why) {
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            return text;
        else if (errno != EINTR) {
            why = last_error().message();
            return std::nullopt;
        }
    }
}

class PosixFileSystem : public FileSystem {
public:
    std::optional<std::string> read(const fs::path& file, std::string& why) override {
        why.clear();
        // Not blocking: a FIFO in the file's place must not hold the game.
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT && errno != ENOTDIR) why = last_error().message();
            return std::nullopt;
        }
        std::optional<std::string> text;
        struct stat st = {};
        if (::fstat(fd, &st) != 0)
            why = last_error().message();
        else if (S_ISDIR(st.st_mode))
            why = std::make_error_code(std::errc::is_a_directory).message();
        else if (!S_ISREG(st.st_mode))
            why = "not a regular file";
        else
            text = read_all(fd, why);
        ::close(fd);
        return text;
    }

    fs::path resolve(const fs::path& file) override {
        // As the system follows links; a loop is left as it is, and fails to be read.
        fs::path at = file;
        for (int hop = 0; hop < 40; ++hop) {
            std::error_code ec;
            if (!fs::is_symlink(at, ec)) return at;
            const fs::path to = fs::read_symlink(at, ec);
            if (ec) return at;
            at = to.is_absolute() ? to : at.parent_path() / to;
        }
        return at;
    }

    std::error_code check_writable(const fs::path& file) override {
        if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return {};
        return errno == ENOENT || errno == ENOTDIR ? std::error_code{} : last_error();
    }

    std::error_code take_mode(const fs::path& file, const fs::path& temporary) override {
        struct stat old = {}, made = {};
        if (::stat(file.c_str(), &old) != 0)
            return errno == ENOENT || errno == ENOTDIR ? std::error_code{} : last_error();
        if (::stat(temporary.c_str(), &made) != 0) return last_error();
        // Only root may give a file away; a group of the player's own is theirs to keep.
        if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) &&
            ::chown(temporary.c_str(), old.st_uid, old.st_gid) != 0) {
            if (errno != EPERM) return last_error();
            if (old.st_gid != made.st_gid &&
                ::chown(temporary.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0 &&
                errno != EPERM)
                return last_error();
        }
        // After the owner: a change of owner may clear mode bits.
        if (::chmod(temporary.c_str(), old.st_mode & 0777) != 0) return last_error();
        return {};
    }

    std::error_code make_folder(const fs::path& folder) override {
        if (folder.empty()) return {};
        std::error_code ec;
        fs::create_directories(folder, ec);
        std::error_code is_folder_error;
        if (fs::is_directory(folder, is_folder_error)) return {};
        if (ec) return ec;
        return is_folder_error ? is_folder_error : std::make_error_code(std::errc::not_a_directory);
    }

    std::error_code make_temporary(const fs::path& file, fs::path& temporary) override {
        static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        // O_EXCL makes the name ours even when another store drew the same suffix.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string suffix = ".tmp-";
            for (int i = 0; i < 10; ++i) suffix += digits[random_() % 36];
            fs::path candidate = file;
            candidate += suffix;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                temporary = std::move(candidate);
                return {};
            }
            if (errno != EEXIST) return last_error();
        }
        return std::make_error_code(std::errc::file_exists);
    }

    std::error_code write_synced(const fs::path& file, std::string_view text) override {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return last_error();
        std::error_code ec;
        std::size_t done = 0;
        while (!ec && done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                ec = n < 0 ? last_error() : std::make_error_code(std::errc::io_error);
        }
        if (!ec && ::fsync(fd) != 0) ec = last_error();
        // A failed close can be the first report of a failed write.
        if (::close(fd) != 0 && !ec) ec = last_error();
        return ec;
    }

    std::error_code rename(const fs::path& from, const fs::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : last_error();
    }

    std::error_code sync_folder(const fs::path& folder) override {
        const int fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return last_error();
        std::error_code ec;
        if (::fsync(fd) != 0) ec = last_error();
        ::close(fd);
        return ec;
    }

    void remove(const fs::path& file) override { ::unlink(file.c_str()); }

    std::vector<std::string> list(const fs::path& folder) override {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }

private:
    std::random_device random_;
};

}  // namespace

std::unique_ptr<FileSystem> real_file_system() { return std::make_unique<PosixFileSystem>(); }

// --- IniFile -------------------------------------------------------------------------------

struct IniFile::Impl {
    std::unique_ptr<FileSystem> files;
    CSimpleIniA ini{true};  // UTF-8, one value per key, names in any letter case
    fs::path path;          // as opened, in the save folder
    fs::path target;        // the file a store replaces: where a link in its place leads
    bool is_open = false;
    bool dirty = false;
    std::string error;
    std::string read_error;  // why the open file exists but could not be read
    // Files that existed but could not be read, with why: never stored over, for their
    // progress is only there.
    std::map<fs::path, std::string> unread;

    bool fail(std::string_view step, std::error_code ec) {
        error = std::string(step) + ": " + ec.message();
        return false;
    }
    void name_section_exactly(const std::string& section);
    void name_key_exactly(const std::string& section, const std::string& key);
};

namespace {

bool same_ignoring_case(const char* a, std::string_view b) {
    // As SimpleIni compares names: ASCII letters only.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return !a[i] && i == b.size();
}

std::optional<std::string> copy_of(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}
const char* c_str(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

// A section found in another letter case is stored afresh under the exact name, with its keys
// and comments, so that the file holds the name the game writes.
void IniFile::Impl::name_section_exactly(const std::string& section) {
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& entry : sections) {
        if (!same_ignoring_case(entry.pItem, section) || section == entry.pItem) continue;
        struct Key {
            std::string name, value;
            std::optional<std::string> comment;
        };
        const std::string old_name = entry.pItem;
        const std::optional<std::string> comment = copy_of(entry.pComment);
        CSimpleIniA::TNamesDepend names;
        ini.GetAllKeys(old_name.c_str(), names);
        names.sort(CSimpleIniA::Entry::LoadOrder());
        std::vector<Key> keys;
        for (const auto& k : names)
            keys.push_back(
                {k.pItem, ini.GetValue(old_name.c_str(), k.pItem, ""), copy_of(k.pComment)});
        ini.Delete(old_name.c_str(), nullptr);
        ini.SetValue(section.c_str(), nullptr, nullptr, c_str(comment));
        for (const Key& k : keys)
            ini.SetValue(section.c_str(), k.name.c_str(), k.value.c_str(), c_str(k.comment));
        return;
    }
}

void IniFile::Impl::name_key_exactly(const std::string& section, const std::string& key) {
    CSimpleIniA::TNamesDepend names;
    ini.GetAllKeys(section.c_str(), names);
    for (const auto& k : names) {
        if (!same_ignoring_case(k.pItem, key) || key == k.pItem) continue;
        const std::optional<std::string> comment = copy_of(k.pComment);
        const std::string old_name = k.pItem;
        const std::string value = ini.GetValue(section.c_str(), old_name.c_str(), "");
        ini.Delete(section.c_str(), old_name.c_str());
        ini.SetValue(section.c_str(), key.c_str(), value.c_str(), c_str(comment));
        return;
    }
}

IniFile::IniFile(std::string folder) : IniFile(std::move(folder), real_file_system()) {}

IniFile::IniFile(std::string folder, std::unique_ptr<FileSystem> files)
    : folder_(std::move(folder)), impl_(std::make_unique<Impl>()) {
    impl_->files = std::move(files);
}

IniFile::~IniFile() = default;

void IniFile::open(std::string_view file) {
    impl_->ini.Reset();
    impl_->path = fs::path(folder_.empty() ? "." : folder_) / fs::path(std::string(file));
    impl_->target = impl_->files->resolve(impl_->path);
    impl_->is_open = true;
    impl_->dirty = false;
    // A missing or unreadable file opens empty; one that exists is never replaced by what a
    // game that could not read it holds, even once it reads again.
    std::string why;
    if (auto bytes = impl_->files->read(impl_->target, why)) {
        const std::string text = ini_readable_text(*bytes);
        if (impl_->ini.LoadData(text.data(), text.size()) < 0) impl_->ini.Reset();
    } else if (!why.empty()) {
        impl_->unread.emplace(impl_->target, why);
    }
    const auto unread = impl_->unread.find(impl_->target);
    impl_->read_error = unread == impl_->unread.end() ? std::string() : unread->second;
}

std::string ini_readable_text(std::string_view bytes) {
    // SimpleIni stops at a NUL, lets an unclosed "[" reach into the next line (the name takes
    // in a line break and the file grows at every store) and adds blank lines for a "[]" at
    // every store: none of these reaches it.
    // A byte-order mark opens a line of a file that was joined from two as well as the first.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::string text;
    text.reserve(bytes.size() + 16);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end =
            std::min(bytes.find_first_of(std::string_view("\r\n\0", 3), start), bytes.size());
        std::string_view line = bytes.substr(start, end - start);
        while (line.substr(0, bom.size()) == bom) line.remove_prefix(bom.size());
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '[') {
            // A header with no "]" or no name; the name without it would be the file's top.
            const std::size_t close = line.find(']', first);
            if (close == std::string_view::npos ||
                line.find_first_not_of(" \t", first + 1) == close)
                text += "; ";
        }
        text += line;
        if (end < bytes.size()) text += bytes[end] == '\0' ? '\n' : bytes[end];
        start = end + 1;
    }
    return text;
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
    return number_value(text);
}

double IniFile::read_real(std::string_view section, std::string_view key, double fallback) {
    if (!impl_->is_open) return fallback;
    const char* raw = impl_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
    if (!raw) return fallback;
    return ini_number_value(raw).value_or(fallback);
}

void IniFile::write_real(std::string_view section, std::string_view key, double value) {
    if (!impl_->is_open) return;
    const std::string s(section), k(key);
    impl_->name_section_exactly(s);
    impl_->name_key_exactly(s, k);
    impl_->ini.SetValue(s.c_str(), k.c_str(), ini_number_text(value).c_str());
    impl_->dirty = true;
}

namespace {
// The text to store: the one that reading back and storing again gives unchanged. SimpleIni's
// own text can still move a note between the top of the file and its first section, or drop
// a line it cannot read; a round or two more settles it.
bool stable_text(const CSimpleIniA& ini, std::string& text) {
    if (ini.Save(text) < 0) return false;
    for (int round = 0; round < 3; ++round) {
        CSimpleIniA again(true);
        const std::string readable = ini_readable_text(text);
        std::string next;
        if (again.LoadData(readable.data(), readable.size()) < 0 || again.Save(next) < 0)
            return false;
        if (next == text) return true;
        text = std::move(next);
    }
    return true;
}
}  // namespace

bool IniFile::close() {
    if (!impl_->is_open) return true;
    impl_->is_open = false;
    if (!impl_->dirty) return true;
    impl_->dirty = false;
    impl_->error.clear();

    if (!impl_->read_error.empty()) {
        impl_->error = "not stored over, as it could not be read: " + impl_->read_error;
        return false;
    }
    std::string text;
    if (!stable_text(impl_->ini, text)) {
        impl_->error = "the text could not be made";
        return false;
    }
    FileSystem& files = *impl_->files;
    const fs::path& target = impl_->target;
    if (auto ec = files.check_writable(target)) return impl_->fail("the file is read-only", ec);
    // Beside the file a link leads to, so that the rename stays within one folder.
    const fs::path folder = target.parent_path();
    if (auto ec = files.make_folder(folder)) return impl_->fail("cannot make the folder", ec);
    fs::path temp;
    if (auto ec = files.make_temporary(target, temp))
        return impl_->fail("cannot make a temporary file", ec);
    if (auto ec = files.write_synced(temp, text)) {
        files.remove(temp);
        return impl_->fail("cannot write the new file", ec);
    }
    if (auto ec = files.take_mode(target, temp)) {
        files.remove(temp);
        return impl_->fail("cannot give the new file the old one's mode", ec);
    }
    if (auto ec = files.rename(temp, target)) {
        files.remove(temp);
        return impl_->fail("cannot put the new file in place", ec);
    }
    // The new file is in place; without the folder's flush a power cut could still undo it.
    if (auto ec = files.sync_folder(folder))
        return impl_->fail("the new file is in place, but flushing the folder failed", ec);
    return true;
}

std::string IniFile::error() const { return impl_->error; }

std::string IniFile::read_error() const { return impl_->read_error; }

void IniFile::remove_leftovers(std::string_view file) {
    // Beside the file itself, and beside where a link in its place leads.
    const fs::path in_folder = fs::path(folder_.empty() ? "." : folder_) / std::string(file);
    std::vector<fs::path> places{in_folder};
    // Stores go only over a file that could be read, so only a regular one has any.
    std::error_code ec;
    if (fs::path target = impl_->files->resolve(in_folder);
        target != in_folder && fs::is_regular_file(target, ec))
        places.push_back(std::move(target));
    for (const fs::path& at : places) {
        const std::string tmp = at.filename().string() + ".tmp";  // the name stores once shared
        const fs::path folder = at.parent_path();
        for (const std::string& entry : impl_->files->list(folder))
            if (entry == tmp || entry.rfind(tmp + "-", 0) == 0)
                impl_->files->remove(folder / entry);
    }
}

std::string ini_number_text(double value) {
    std::string text = number_text(value);
    return text.empty() ? "0" : text;
}

}  // namespace sumfall::platform
