// SPDX-License-Identifier: LicenseRef-Proprietary
// ls, tree, cat, echo: the control tree and /proc as a shell user sees them.
#include <cerrno>
#include <cstdio>

#include "tools/console.h"
#include "tools/paths.h"

namespace console {
namespace {

// The mask starts at the owner's read bit and moves right in step with the letters, so 0644 with
// kind '-' gives "-rw-r--r--". Bits above 0777 are not shown.
std::string mode_string(char kind, unsigned mode) {
    std::string s(1, kind);
    const char *bits = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) s += (mode & (0400u >> i)) ? bits[i] : '-';
    return s;
}

// At least four digits, and the mask allows no more than four: 0644 prints as "0644", not "644".
std::string octal(unsigned mode) {
    char buf[16];
    snprintf(buf, sizeof buf, "%04o", mode & 07777);
    return buf;
}

// Avoids a double slash below the root: "/" and "proc" give "/proc". The result is also used as a
// key into c.nodes, where "//proc" would not match.
std::string join_path(const std::string &dir, const std::string &name) {
    return dir.empty() || dir.back() != '/' ? dir + "/" + name : dir + name;
}

// 'd' directory, 'c' a device node the console made, '-' a file.
char kind_of(Console &c, const std::string &path, bool is_dir) {
    if (is_dir) return 'd';
    return c.nodes.count(path) ? 'c' : '-';
}

// The mode of a path, taken from its parent's listing.
bool lookup(Console &c, const std::string &path, DirEntry &entry) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    std::string name = path.substr(slash + 1);
    if (!c.backend().is_dir(parent)) return false;
    for (const DirEntry &e : c.backend().ls(parent)) {
        if (e.name == name) {
            entry = e;
            return true;
        }
    }
    return false;
}

int ls(Console &c, const CommandLine &line) {
    bool long_form = false;
    std::vector<std::string> paths;
    for (size_t i = 1; i < line.words.size(); ++i) {
        if (line.words[i] == "-l")
            long_form = true;
        else if (line.words[i].size() > 1 && line.words[i][0] == '-') {
            c.err("ls: unrecognized option '" + line.words[i] + "'");
            return 2;
        } else
            paths.push_back(line.words[i]);
    }
    if (paths.empty()) paths.push_back(".");
    int status = 0;
    for (size_t p = 0; p < paths.size(); ++p) {
        const std::string &given = paths[p];
        std::string path = resolve_path(given);
        std::string text;
        if (!c.backend().exists(path)) {
            c.err("ls: " + given + ": No such file or directory");
            status = 1;
            continue;
        }
        if (!c.backend().is_dir(path)) {
            DirEntry e{given, false, 0};
            if (long_form && lookup(c, path, e))
                text += mode_string(kind_of(c, path, false), e.mode) + " ";
            c.out(text + given + "\n");
            continue;
        }
        if (paths.size() > 1) text += (p ? "\n" : "") + given + ":\n";
        for (const DirEntry &e : c.backend().ls(path)) {
            if (long_form)
                text += mode_string(kind_of(c, join_path(path, e.name), e.is_dir), e.mode) + " ";
            text += e.name + "\n";
        }
        c.out(text);
    }
    return status;
}

// File text for the tree: control characters and bytes above 0x7E as \xNN.
std::string printable(const std::string &line) {
    std::string s;
    // The bytes are taken as unsigned, since a negative char would be widened and print as more
    // than two hex digits. A tab becomes \x09; a backslash in the text is passed on unchanged.
    for (unsigned char ch : line) {
        if (ch >= 0x20 && ch < 0x7F) {
            s += static_cast<char>(ch);
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", ch);
            s += buf;
        }
    }
    return s;
}

constexpr int kNameWidth = 16;

void tree_dir(Console &c, const std::string &path, int depth, std::string &text) {
    std::string indent(2 * depth, ' ');
    for (const DirEntry &e : c.backend().ls(path)) {
        std::string child = join_path(path, e.name);
        if (e.is_dir) {
            text += indent + e.name + "/\n";
            tree_dir(c, child, depth + 1, text);
            continue;
        }
        char head[96];
        snprintf(head, sizeof head, "%s%s %-*s", indent.c_str(), octal(e.mode).c_str(), kNameWidth,
                 e.name.c_str());
        std::string prefix = head;
        auto node = c.nodes.find(child);
        if (node != c.nodes.end()) {
            // A device node is not read: its driver decides what a read means.
            text += prefix + "character device " + std::to_string(node->second.first) + ", " +
                    std::to_string(node->second.second) + "\n";
            continue;
        }
        if (!(e.mode & 0444)) {
            while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
            text += prefix + "\n";
            continue;
        }
        long rc = 0;
        std::string content = c.backend().cat(child, &rc);
        if (rc < 0) {
            text += prefix + "(error: " + strerror_text(rc) + ")\n";
            continue;
        }
        if (content.empty()) {
            text += prefix + "(empty)\n";
            continue;
        }
        std::string pad(prefix.size(), ' ');
        size_t start = 0;
        bool first = true;
        while (start < content.size()) {
            size_t nl = content.find('\n', start);
            bool last_line = nl == std::string::npos;
            std::string one = content.substr(start, last_line ? std::string::npos : nl - start);
            text += (first ? prefix : pad) + printable(one);
            text += last_line ? " (no newline at end)\n" : "\n";
            first = false;
            start = last_line ? content.size() : nl + 1;
        }
    }
}

int tree(Console &c, const CommandLine &line) {
    if (line.words.size() > 2) return usage_error(c, "tree");
    std::string given = line.words.size() == 2 ? line.words[1] : kModuleDir;
    std::string path = resolve_path(given);
    if (!c.backend().is_dir(path)) {
        c.err("tree: " + given +
              (c.backend().exists(path) ? ": Not a directory" : ": No such file or directory"));
        return 1;
    }
    std::string text = path + "\n";
    tree_dir(c, path, 1, text);
    c.out_as_is(text);
    return 0;
}

int cat(Console &c, const CommandLine &line) {
    if (line.words.size() < 2) return usage_error(c, "cat");
    int status = 0;
    for (size_t i = 1; i < line.words.size(); ++i) {
        long rc = 0;
        std::string content = c.backend().cat(resolve_path(line.words[i]), &rc);
        if (rc < 0) {
            c.errno_err("cat: " + line.words[i], rc);
            status = 1;
            continue;
        }
        c.out_as_is(content);
    }
    return status;
}

// What the shell reports depends on where the write failed: opening the
// file (mode, missing file) or the write itself.
bool is_open_error(long rc) {
    return rc == -EACCES || rc == -ENOENT || rc == -EISDIR || rc == -ENOTDIR || rc == -EROFS ||
           rc == -EPERM;
}

int echo(Console &c, const CommandLine &line) {
    size_t first = 1;
    bool newline = true;
    if (line.words.size() > 1 && line.words[1] == "-n") {
        newline = false;
        first = 2;
    }
    std::string text;
    for (size_t i = first; i < line.words.size(); ++i) {
        if (i > first) text += ' ';
        text += line.words[i];
    }
    if (newline) text += '\n';
    if (!line.redirect) {
        c.out_as_is(text);  // the words as given, as a shell's echo prints them
        return 0;
    }
    const std::string &given = line.redirect_to;
    std::string path = resolve_path(given);
    size_t done = 0;
    do {
        // A short write is continued with the rest, as the shell's echo does.
        long rc = c.backend().write(path, text.substr(done));
        if (rc < 0) {
            if (is_open_error(rc) && done == 0)
                c.errno_err("sh: " + given, rc);
            else
                c.errno_err("sh: echo: write error", rc);
            return 1;
        }
        if (rc == 0 && !text.empty()) {
            c.err("sh: echo: write error: No space left on device");
            return 1;
        }
        done += static_cast<size_t>(rc);
    } while (done < text.size());
    return 0;
}

}  // namespace

void register_fs_commands(Console &c) {
    c.add({"ls", "[-l] [PATH...]", "list a directory (modes with -l)", ls});
    c.add({"tree", "[DIR]", "the whole control tree with modes and file contents", tree});
    c.add({"cat", "FILE...", "print files", cat});
    c.add({"echo", "[-n] TEXT... [> FILE]", "print text, or write it to a file", echo});
}

}  // namespace console
