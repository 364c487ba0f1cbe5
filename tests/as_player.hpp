// Running a part of a test as a player without root's rights, who meets a file's mode bits as
// root never does: as "nobody" in a child process when the tests run as root.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sumfall::test {

struct Player {
    bool drop = false;  // root: become uid and gid in a child
    uid_t uid = 0;
    gid_t gid = 0;
};

// Who to run as: ourselves when not root, "nobody" when root; nothing when root has no one to
// become.
inline std::optional<Player> player() {
    if (::geteuid() != 0) return Player{};
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) return std::nullopt;
    return Player{true, nobody->pw_uid, nobody->pw_gid};
}

// Gives `path` and everything under it to the player, so it holds them as a player holds the
// save folder.
inline void hand_over(const Player& p, const std::filesystem::path& path) {
    if (!p.drop) return;
    auto give = [&](const std::filesystem::path& at) { (void)::lchown(at.c_str(), p.uid, p.gid); };
    give(path);
    if (std::filesystem::is_directory(path))
        for (const auto& e : std::filesystem::recursive_directory_iterator(path)) give(e.path());
}

// In a child process: takes the player's rights for good. False when that fails.
inline bool become(const Player& p) {
    if (!p.drop) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(p.gid) == 0 && ::setuid(p.uid) == 0 &&
           ::geteuid() == p.uid;
}

// Runs `part` as the player and gives back what it returned; in a child when rights are
// dropped, so the test process keeps its own. "become failed" when the child could not.
inline std::string run_as(const Player& p, const std::function<std::string()>& part) {
    if (!p.drop) return part();
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return "no child";
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        const std::string out = become(p) ? part() : "become failed";
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(pipe_fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // no exit handlers: they belong to the test process
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

}  // namespace sumfall::test
