// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/sfp_identity.h"

namespace zorvctl {

// Splits the SFP text into its seven values and prints them as lines or as JSON. The order of
// kSfpKeys drives all three functions: the parser demands the keys in that order, and each index
// also selects the slot in SfpIdentity. The two printers expect an identity that
// parse_sfp_identity filled completely.
const char *const kSfpKeys[kSfpFields] = {"connector", "vendor", "oui", "part",
                                          "rev",       "serial", "date"};

namespace {

// Where "\nKEY=" next starts in text, or nullptr.
const char *find_line(const char *text, const char *key) {
    for (const char *p = text; *p; ++p) {
        if (*p != '\n') continue;
        const char *k = key, *q = p + 1;
        while (*k && *q == *k) ++k, ++q;
        if (!*k && *q == '=') return p;
    }
    return nullptr;
}

}  // namespace

bool parse_sfp_identity(const char *text, SfpIdentity &id) {
    const char *p = text;
    for (unsigned f = 0; f < kSfpFields; ++f) {
        if (!starts_with(p, kSfpKeys[f]) || p[str_len(kSfpKeys[f])] != '=') return false;
        p += str_len(kSfpKeys[f]) + 1;
        const char *end;
        if (f + 1 < kSfpFields) {
            // The search needs the newline, the key and the '=' together, so a value holding a
            // newline and even the word "vendor" is not cut short.
            end = find_line(p - 1, kSfpKeys[f + 1]);
            if (!end) return false;
        } else {
            end = p + str_len(p);
            // The last value has no following key, so only the text's final newline ends it; an
            // empty rest fails before end[-1] is read.
            if (end == p || end[-1] != '\n') return false;
            --end;
        }
        usize n = static_cast<usize>(end - p);
        while (n && p[n - 1] == ' ') --n;
        // At most 31 bytes are kept, which leaves room for the NUL.
        if (n >= sizeof id.value[f]) n = sizeof id.value[f] - 1;
        mem_copy(id.value[f], p, n);
        id.value[f][n] = '\0';
        p = end + 1;
    }
    return *p == '\0';
}

void text_sfp_identity(Text &t, const SfpIdentity &id, const char *indent) {
    for (unsigned f = 0; f < kSfpFields; ++f) {
        t.add(indent);
        if (id.value[f][0])
            t.cell(kSfpKeys[f], 11);
        else
            t.add(kSfpKeys[f]);
        for (const char *v = id.value[f]; *v; ++v) {
            unsigned char c = static_cast<unsigned char>(*v);
            if (c >= 0x20 && c < 0x7f)
                t.ch(*v);
            else
                t.add("\\x").hex(c, 2);
        }
        t.ch('\n');
    }
}

void json_sfp_identity(Json &j, const SfpIdentity &id) {
    j.obj();
    for (unsigned f = 0; f < kSfpFields; ++f) j.key(kSfpKeys[f]).str(id.value[f]);
    j.end_obj();
}

}  // namespace zorvctl
