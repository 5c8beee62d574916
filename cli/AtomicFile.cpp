#include "cli/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace charart::cli {

namespace {

std::string Reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// The file a path finally names: the target of a symbolic link, the path itself otherwise.
std::string FinalPath(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;  // a dangling link: rename replaces the link itself
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

mode_t NewFileMode(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        return info.st_mode & 07777;  // keep the mode of the file being replaced
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::string& path,
                                               std::span<const uint8_t> bytes) {
    if (path.empty())
        return "no file name";
    const std::string target = FinalPath(path);
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return target + " is a directory";

    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        return target + " names a directory";
    std::string pattern =
        (slash == std::string::npos ? std::string() : directory) + "." + name + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');

    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return Reason("cannot create a file in " + directory, errno);
    const auto fail = [&](const std::string& what) {
        const int error = errno;
        close(fd);
        unlink(temporary.data());
        return Reason(what, error);
    };
    if (fchmod(fd, NewFileMode(target)) != 0)
        return fail("cannot set the mode of " + target);
    if (!WriteAll(fd, bytes))
        return fail("cannot write " + target);
    if (fsync(fd) != 0)
        return fail("cannot write " + target);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.data());
        return Reason("cannot write " + target, error);
    }
    if (rename(temporary.data(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.data());
        return Reason("cannot replace " + target, error);
    }
    return std::nullopt;
}

}  // namespace charart::cli
