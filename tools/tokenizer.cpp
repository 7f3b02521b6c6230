// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/tokenizer.h"

namespace console {
namespace {

// Turns console text into a list of commands in one left-to-right scan. Characters collect in a
// word buffer; a blank, a separator or a redirection sign ends the word, and a separator also ends
// the command and stores it with its own source text. Two local lambdas share that state by
// reference with the main loop. The first syntax error stops the scan, and the commands completed
// before it stay in the result beside the error text.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (is_blank(s[b]) || s[b] == '\n')) ++b;
    while (e > b && (is_blank(s[e - 1]) || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

}  // namespace

TokenizeResult tokenize(const std::string &text) {
    TokenizeResult result;
    CommandLine cur;
    std::string word;
    bool in_word = false;  // a word has started (even an empty quoted one)
    bool want_target = false;  // the next word is a redirection target
    size_t cmd_start = 0;

    // Files the finished word as the redirection target or as an argument. The in_word flag
    // decides whether there is a word, not the buffer's length, so '' still yields an empty
    // argument.
    auto end_word = [&]() -> bool {
        if (!in_word) return true;
        if (want_target) {
            cur.redirect_to = word;
            want_target = false;
        } else {
            cur.words.push_back(word);
        }
        word.clear();
        in_word = false;
        return true;
    };
    // Fails only while a '>' still waits for its target. A command with neither words nor a
    // redirection, as between the separators of "a;;b", is dropped, yet cmd_start still moves past
    // the separator.
    auto end_command = [&](size_t end) -> bool {
        end_word();
        if (want_target) {
            result.error = "syntax error: no file after '>'";
            return false;
        }
        cur.source = trim(text.substr(cmd_start, end - cmd_start));
        if (!cur.words.empty() || cur.redirect) result.commands.push_back(cur);
        cur = CommandLine();
        cmd_start = end + 1;
        return true;
    };

    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (is_blank(c)) {
            end_word();
            ++i;
        } else if (c == ';' || c == '\n') {
            if (!end_command(i)) return result;
            ++i;
        } else if (c == '#' && !in_word) {
            // A comment runs to the end of the line.
            size_t nl = text.find('\n', i);
            if (!end_command(i)) return result;
            if (nl == std::string::npos) {
                cmd_start = n;
                i = n;
            } else {
                // end_command left cmd_start just after the '#'; without this step the next
                // command's source would begin with the comment's text.
                cmd_start = nl + 1;
                i = nl + 1;
            }
        } else if (c == '>') {
            end_word();
            if (want_target || cur.redirect) {
                result.error = "syntax error: unexpected '>'";
                return result;
            }
            cur.redirect = true;
            want_target = true;
            ++i;
            if (i < n && text[i] == '>') ++i;  // '>>': sysfs files have no end to append to
        } else if (c == '\'') {
            size_t close = text.find('\'', i + 1);
            if (close == std::string::npos) {
                result.error = "syntax error: unterminated quoted string";
                return result;
            }
            word += text.substr(i + 1, close - i - 1);
            in_word = true;
            i = close + 1;
        } else if (c == '"') {
            in_word = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char d = text[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // In double quotes a backslash disappears only before these characters: \" adds a
                // bare quote, while \t keeps both the backslash and the t.
                if (d == '\\' && i + 1 < n &&
                    (text[i + 1] == '"' || text[i + 1] == '\\' || text[i + 1] == '$' ||
                     text[i + 1] == '`' || text[i + 1] == '\n')) {
                    if (text[i + 1] != '\n') word += text[i + 1];
                    i += 2;
                    continue;
                }
                word += d;
                ++i;
            }
            if (!closed) {
                result.error = "syntax error: unterminated quoted string";
                return result;
            }
        } else if (c == '\\') {
            if (i + 1 < n) {
                if (text[i + 1] != '\n') {  // backslash-newline joins lines
                    word += text[i + 1];
                    in_word = true;
                }
                i += 2;
            } else {
                ++i;  // a lone trailing backslash is dropped
            }
        } else {
            word += c;
            in_word = true;
            ++i;
        }
    }
    // After a trailing separator cmd_start equals n, which substr accepts as an empty piece. The
    // return value can be ignored because a failure has already set result.error.
    end_command(n);
    return result;
}

}  // namespace console
