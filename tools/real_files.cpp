// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/real_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace console {

// Thin wrappers over the POSIX file calls that give callers C++ strings and vectors. The functions
// share no state, and each closes the descriptor or directory stream it opened before it returns.
// Failures in the two file functions come back as negative errno values, while the directory
// listing has no error channel and just comes back empty. When a read fails part way, the bytes
// gathered so far are still returned, so callers must look at *rc and not at the text.
std::string read_whole_file(const std::string &path, long *rc) {
    *rc = 0;
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        *rc = -errno;
        return text;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *rc = -errno;
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

long write_once(const std::string &path, const std::string &data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return -errno;
    const ssize_t n = ::write(fd, data.data(), data.size());
    // Taken before close(), which may overwrite errno. A short write is not retried and shows as a
    // smaller count.
    const long rc = n < 0 ? -errno : static_cast<long>(n);
    ::close(fd);
    return rc;
}

std::vector<DirEntry> list_in_creation_order(const std::string &dir,
                                             const std::function<bool(const std::string &)> &skip) {
    struct Found {
        DirEntry entry;
        ino_t ino;
    };
    std::vector<Found> found;
    DIR *d = ::opendir(dir.c_str());
    if (!d) return {};
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || skip(name)) continue;
        struct stat st;
        const std::string path = dir + (dir.empty() || dir.back() != '/' ? "/" : "") + name;
        // lstat does not follow links, so a symlink to a directory is listed as a non-directory.
        if (::lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
        found.push_back(
            {{name, S_ISDIR(st.st_mode), static_cast<unsigned>(st.st_mode & 07777)}, st.st_ino});
    }
    ::closedir(d);
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.ino < b.ino; });
    std::vector<DirEntry> out;
    for (const Found &f : found) out.push_back(f.entry);
    return out;
}

}  // namespace console
