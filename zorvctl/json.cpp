// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/json.h"

namespace zorvctl {

// Writes JSON straight into a Text, with no tree kept in memory. Values and keys alike pass
// through value_start(), which puts a comma before them unless they come first in their container
// or directly follow a key. first_ holds that state for each open level and after_key_ links key()
// to its value, so in {"a":1,"b":2} the comma comes from the second key() call. Callers have to
// balance their opening and closing calls.
void Json::value_start() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ > 0) {
        if (!first_[depth_ - 1]) t_.ch(',');
        first_[depth_ - 1] = false;
    }
}

Json &Json::obj() {
    value_start();
    t_.ch('{');
    if (depth_ < kMaxDepth) first_[depth_++] = true;
    return *this;
}

Json &Json::end_obj() {
    t_.ch('}');
    if (depth_) --depth_;
    return *this;
}

Json &Json::arr() {
    value_start();
    t_.ch('[');
    if (depth_ < kMaxDepth) first_[depth_++] = true;
    return *this;
}

Json &Json::end_arr() {
    t_.ch(']');
    if (depth_) --depth_;
    return *this;
}

Json &Json::key(const char *k) {
    value_start();
    quote(k, str_len(k));
    t_.ch(':');
    // Set last, because value_start() above would take the flag for a finished key and leave out
    // the comma.
    after_key_ = true;
    return *this;
}

Json &Json::str(const char *s) { return str(s, str_len(s)); }

Json &Json::str(const char *s, usize n) {
    value_start();
    quote(s, n);
    return *this;
}

void Json::quote(const char *s, usize n) {
    t_.ch('"');
    for (usize i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            t_.ch('\\').ch(static_cast<char>(c));
        } else if (c == '\n') {
            t_.add("\\n");
        } else if (c < 0x20 || c >= 0x7f) {
            // Bytes outside printable ASCII (an SFP module's text fields can
            // hold anything) are kept as code points U+0000 to U+00FF.
            t_.add("\\u00").hex(c, 2);
        } else {
            t_.ch(static_cast<char>(c));
        }
    }
    t_.ch('"');
}

Json &Json::num(long v) {
    value_start();
    t_.num(v);
    return *this;
}

Json &Json::boolean(bool b) {
    value_start();
    t_.add(b ? "true" : "false");
    return *this;
}

Json &Json::null() {
    value_start();
    t_.add("null");
    return *this;
}

}  // namespace zorvctl
