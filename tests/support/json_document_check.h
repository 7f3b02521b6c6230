// SPDX-License-Identifier: LicenseRef-Proprietary
// Whether a text is exactly one JSON document (RFC 8259), strictly: one
// value with only white space around it; strings of valid UTF-8 with no
// raw control character and only the standard escapes (\uXXXX with four
// hex digits, surrogates in pairs); numbers in the grammar's form; no key
// twice in one object (keys compared as written). On failure, *why says
// what and at which byte.
//
// It checks only: no values are built, so it runs on whatever a program
// printed, at any size, without a parser library.
#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace zorv_test {

// A recursive-descent parser that walks the text once with a single cursor, at_. ok() builds a
// checker on the stack and runs document(), which calls value(); that picks a routine by the next
// byte, and object() and array() call value() again for their contents. Each routine starts with
// the cursor on its first byte and, on success, leaves it just past its last. The first failure
// passes up as false with the cursor left where it stopped, which gives the byte offset in the
// message.
class JsonDocumentCheck {
public:
    // *why is written only on failure; on success the caller's string keeps its old content.
    static bool ok(const std::string &text, std::string *why = nullptr) {
        JsonDocumentCheck c(text);
        const bool good = c.document();
        if (!good && why) *why = c.why_ + " at byte " + std::to_string(c.at_);
        return good;
    }

private:
    // Bounds the recursion, and so the stack used on hostile nesting. The outermost value has
    // depth 0, so 65 nested arrays pass if the innermost is empty, while an element inside it
    // would be at depth 65 and fails.
    static constexpr int kMaxDepth = 64;

    explicit JsonDocumentCheck(const std::string &t) : t_(t) {}

    // Keeps the first reason given, the one nearest the fault; a later call while unwinding cannot
    // replace it. Returning false lets callers fail and return in one statement.
    bool fail(const char *why) {
        if (why_.empty()) why_ = why;
        return false;
    }
    bool end() const { return at_ >= t_.size(); }
    // Yields 0 at the end of the text, which matches no byte the grammar looks for, so callers can
    // test the next byte without a bounds check.
    unsigned char peek() const { return end() ? 0 : static_cast<unsigned char>(t_[at_]); }
    void space() {
        while (!end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    bool literal(const char *word) {
        for (const char *w = word; *w; ++w, ++at_)
            if (end() || t_[at_] != *w) return fail("a bad literal");
        return true;
    }

    bool document() {
        space();
        if (!value(0)) return false;
        space();
        return end() || fail("text after the document");
    }

    bool value(int depth) {
        if (depth > kMaxDepth) return fail("nested too deep");
        switch (peek()) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            std::string ignored;
            return string(&ignored);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            // Anything else lands here too, the end of the text and stray punctuation included,
            // and is refused for want of a digit.
            return number();
        }
    }

    bool object(int depth) {
        ++at_;
        space();
        if (peek() == '}') return ++at_, true;
        std::set<std::string> keys;
        for (;;) {
            space();
            if (peek() != '"') return fail("an object key that is not a string");
            std::string key;
            if (!string(&key)) return false;
            if (!keys.insert(key).second) return fail("a key given twice");
            space();
            if (peek() != ':') return fail("no colon after a key");
            ++at_;
            space();
            if (!value(depth + 1)) return false;
            space();
            if (peek() == '}') return ++at_, true;
            if (peek() != ',') return fail("no comma or brace after a member");
            // The loop now insists on another key, so a comma right before the closing brace
            // fails.
            ++at_;
        }
    }

    bool array(int depth) {
        ++at_;
        space();
        if (peek() == ']') return ++at_, true;
        for (;;) {
            space();
            if (!value(depth + 1)) return false;
            space();
            if (peek() == ']') return ++at_, true;
            if (peek() != ',') return fail("no comma or bracket after an element");
            ++at_;
        }
    }

    bool digits() {
        if (peek() < '0' || peek() > '9') return fail("a digit expected");
        while (peek() >= '0' && peek() <= '9') ++at_;
        return true;
    }

    bool number() {
        if (peek() == '-') ++at_;
        // A leading zero is the whole integer part: for 012 the cursor stops after the 0, and the
        // caller then rejects the 1 as unexpected text.
        if (peek() == '0') {
            ++at_;
        } else if (!digits()) {
            return fail("not a value");
        }
        if (peek() == '.') {
            ++at_;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digits()) return false;
        }
        return true;
    }

    // Returns the value of four hex digits, or -1 with the cursor on the first bad one. 00e9 gives
    // 0, 0, 14, then 14 * 16 + 9 = 233.
    int hex4() {
        int v = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            const unsigned char c = peek();
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // One UTF-8 sequence starting at a byte of 0x80 or more.
    bool utf8() {
        const unsigned char c = peek();
        int more;
        unsigned cp;
        // C0 and C1 could only start overlong forms, and F5 upwards only code points above 10FFFF,
        // so they are refused as first bytes.
        if (c >= 0xC2 && c <= 0xDF)
            more = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3, cp = c & 0x07;
        else
            return fail("a byte that does not start UTF-8");
        ++at_;
        for (int i = 0; i < more; ++i, ++at_) {
            if ((peek() & 0xC0) != 0x80) return fail("a cut UTF-8 sequence");
            cp = cp << 6 | (peek() & 0x3F);
        }
        // Smallest code point that needs each count of continuation bytes. E0 80 80 decodes to 0,
        // below 0x800, so it is overlong; ED A0 80 decodes to D800, a surrogate.
        const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return fail("an overlong or out-of-range UTF-8 sequence");
        return true;
    }

    // The key's text is kept for the duplicate check, escapes as written.
    bool string(std::string *raw) {
        const size_t start = ++at_;
        for (;;) {
            // Must come before the control character test, since peek() gives 0 at the end as it
            // does for a raw NUL.
            if (end()) return fail("an unterminated string");
            const unsigned char c = peek();
            if (c == '"') break;
            if (c < 0x20) return fail("a raw control character in a string");
            if (c >= 0x80) {
                if (!utf8()) return false;
                // utf8() has already moved past the sequence.
                continue;
            }
            ++at_;
            if (c != '\\') continue;
            const unsigned char e = peek();
            // Consuming the escaped character here keeps an escaped quote from ending the string.
            ++at_;
            if (e == 'u') {
                const int u = hex4();
                if (u < 0) return fail("a bad \\u escape");
                if (u >= 0xDC00 && u <= 0xDFFF) return fail("a lone low surrogate");
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (peek() != '\\') return fail("a lone high surrogate");
                    ++at_;
                    if (peek() != 'u') return fail("a lone high surrogate");
                    ++at_;
                    const int low = hex4();
                    // The -1 of a bad hex digit is below DC00, so it is caught here as well.
                    if (low < 0xDC00 || low > 0xDFFF) return fail("a lone high surrogate");
                }
            } else if (!(e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' ||
                         e == 'r' || e == 't')) {
                return fail("an unknown escape");
            }
        }
        *raw = t_.substr(start, at_ - start);
        ++at_;
        return true;
    }

    // A reference, not a copy: the text must outlive the checker, which holds because ok() keeps
    // the checker local to the call.
    const std::string &t_;
    size_t at_ = 0;
    std::string why_;
};

}  // namespace zorv_test
