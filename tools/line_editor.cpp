// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/line_editor.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace console {
namespace {

// Reads a line from a terminal one byte at a time, echoing and editing it itself while the
// terminal is in raw mode. read_line saves and switches the mode through raw_on, turns each key
// into a change of the buffer, cursor or history position, redraws the whole line, and restores
// the mode before it returns. Commands therefore run with the terminal in its former mode. When
// the mode cannot be switched, it falls back to plain reading up to a newline.
constexpr char kCtrlA = 0x01, kCtrlB = 0x02, kCtrlC = 0x03, kCtrlD = 0x04, kCtrlE = 0x05,
               kCtrlF = 0x06;
constexpr char kCtrlK = 0x0B, kCtrlL = 0x0C, kCtrlN = 0x0E, kCtrlP = 0x10, kCtrlU = 0x15;
constexpr char kBackspace = 0x08, kDelete = 0x7F, kEscape = 0x1B;
constexpr size_t kHistoryMax = 500;

void write_all(int fd, const std::string &s) {
    size_t done = 0;
    // write may take just a part of the text, so the loop goes on from where it stopped; an error
    // drops the rest.
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

// Defined here so that the header needs no termios.h.
struct LineEditor::Saved {
    termios mode;
};

LineEditor::LineEditor(int fd) : fd_(fd), saved_(new Saved) {}

LineEditor::~LineEditor() {
    // Must come before the delete, since it reads the saved mode.
    raw_off();
    delete saved_;
}

bool LineEditor::raw_on() {
    if (tcgetattr(fd_, &saved_->mode) != 0) return false;
    termios raw = saved_->mode;
    // Without ICRNL the Enter key arrives as '\r', which read_line accepts as well as '\n'.
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    // ISIG off makes Ctrl-C arrive as byte 0x03 instead of raising a signal; ICANON off delivers
    // bytes before Enter is pressed.
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    // Together with VTIME 0, read blocks until one byte is there.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) return false;
    raw_ = true;
    return true;
}

void LineEditor::raw_off() {
    // raw_ guards against writing back a mode that was not saved; a second call does nothing.
    if (raw_) tcsetattr(fd_, TCSADRAIN, &saved_->mode);
    raw_ = false;
}

int LineEditor::read_byte() {
    unsigned char ch;
    ssize_t n = read(fd_, &ch, 1);
    // Bytes come back as 0 to 255, so -1 is free to mean end of input or an error.
    return n == 1 ? ch : -1;
}

void LineEditor::redraw(const std::string &prompt, const std::string &buf, size_t cursor) {
    // The trailing erase removes what a longer earlier line left on the right.
    std::string s = "\r" + prompt + buf + "\x1b[K";
    // With "hello" and cursor 2 the terminal cursor moves 3 to the left. At the end of the line
    // nothing is sent, as terminals take a move of 0 as 1.
    if (cursor < buf.size()) s += "\x1b[" + std::to_string(buf.size() - cursor) + "D";
    write_all(STDOUT_FILENO, s);
}

bool LineEditor::read_line(const std::string &prompt, std::string &line) {
    // The prompt is written past stdio, so buffered output has to go out first.
    fflush(stdout);
    if (!raw_on()) {
        // Not a terminal after all: plain line input.
        write_all(STDOUT_FILENO, prompt);
        line.clear();
        int ch;
        while ((ch = read_byte()) >= 0 && ch != '\n') line += static_cast<char>(ch);
        // A last line without a newline still counts as a line.
        return ch >= 0 || !line.empty();
    }
    std::string buf;
    size_t cursor = 0;
    size_t hist = history_.size();  // history_.size() is the line being typed
    std::string typed;  // kept while browsing the history
    redraw(prompt, buf, cursor);
    bool got_line = true;
    for (;;) {
        int ch = read_byte();
        if (ch < 0) {
            // Text typed before the input ended is handed out as a line; the end is then reported
            // by the next call.
            got_line = !buf.empty();
            break;
        }
        if (ch == '\r' || ch == '\n') break;
        if (ch == kCtrlD) {
            if (buf.empty()) {
                got_line = false;
                break;
            }
            // On a line with text Ctrl-D deletes the character under the cursor.
            if (cursor < buf.size()) buf.erase(cursor, 1);
        } else if (ch == kCtrlC) {
            write_all(STDOUT_FILENO, "^C\r\n");
            // Ctrl-C drops the text but stays in the loop, back at the newest history position.
            buf.clear();
            cursor = 0;
            hist = history_.size();
        } else if (ch == kDelete || ch == kBackspace) {
            if (cursor > 0) buf.erase(--cursor, 1);
        } else if (ch == kCtrlA) {
            cursor = 0;
        } else if (ch == kCtrlE) {
            cursor = buf.size();
        } else if (ch == kCtrlB) {
            if (cursor > 0) --cursor;
        } else if (ch == kCtrlF) {
            if (cursor < buf.size()) ++cursor;
        } else if (ch == kCtrlK) {
            buf.erase(cursor);
        } else if (ch == kCtrlU) {
            buf.erase(0, cursor);
            cursor = 0;
        } else if (ch == kCtrlL) {
            write_all(STDOUT_FILENO, "\x1b[H\x1b[2J");
        } else if (ch == kCtrlP || ch == kCtrlN || ch == kEscape) {
            // Escape sequences: ESC [ A/B/C/D/H/F, ESC [ 1~ 3~ 4~ 7~ 8~, ESC O H/F.
            char key = ch == kCtrlP ? 'A' : ch == kCtrlN ? 'B' : 0;
            if (ch == kEscape) {
                int a = read_byte();
                int b = read_byte();
                // Numbered keys carry one more byte: ESC [ 3 ~ is delete and becomes 'X'. Other
                // sequences use their last letter as the key.
                if (a == '[' && b >= '0' && b <= '9') {
                    int t = read_byte();
                    if (t == '~')
                        key = b == '1' || b == '7'   ? 'H'
                              : b == '4' || b == '8' ? 'F'
                              : b == '3'             ? 'X'
                                                     : 0;
                } else if (a == '[' || a == 'O') {
                    key = static_cast<char>(b);
                }
            }
            switch (key) {
            case 'A':
            case 'B':
                if (key == 'A' && hist > 0) {
                    // The unfinished line is saved just when leaving the bottom position. With two
                    // entries, up shows history_[1] and down brings typed back; edits made to a
                    // recalled entry are lost on moving away.
                    if (hist == history_.size()) typed = buf;
                    buf = history_[--hist];
                } else if (key == 'B' && hist < history_.size()) {
                    ++hist;
                    buf = hist == history_.size() ? typed : history_[hist];
                }
                cursor = buf.size();
                break;
            case 'C':
                if (cursor < buf.size()) ++cursor;
                break;
            case 'D':
                if (cursor > 0) --cursor;
                break;
            case 'H':
                cursor = 0;
                break;
            case 'F':
                cursor = buf.size();
                break;
            case 'X':
                if (cursor < buf.size()) buf.erase(cursor, 1);
                break;
            default:
                break;
            }
        } else if (static_cast<unsigned char>(ch) >= 0x20) {
            buf.insert(cursor++, 1, static_cast<char>(ch));
        }
        redraw(prompt, buf, cursor);
    }
    write_all(STDOUT_FILENO, "\r\n");
    raw_off();
    line = buf;
    // Empty lines and a repeat of the newest entry are not stored.
    if (got_line && !buf.empty() && (history_.empty() || history_.back() != buf)) {
        history_.push_back(buf);
        if (history_.size() > kHistoryMax) history_.erase(history_.begin());
    }
    return got_line;
}

}  // namespace console
