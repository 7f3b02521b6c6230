// SPDX-License-Identifier: LicenseRef-Proprietary
// A small line editor for a terminal in raw mode: cursor left and right,
// backspace and delete, home and end, history with up and down.
#pragma once

#include <string>
#include <vector>

namespace console {

class LineEditor {
public:
    explicit LineEditor(int fd);
    ~LineEditor();

    // Reads one line; false at end of input (Ctrl-D on an empty line).
    bool read_line(const std::string &prompt, std::string &line);

private:
    bool raw_on();
    void raw_off();
    void redraw(const std::string &prompt, const std::string &buf, size_t cursor);
    int read_byte();

    int fd_;
    bool raw_ = false;
    std::vector<std::string> history_;
    struct Saved;
    Saved *saved_;
};

}  // namespace console
