// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/sfp_identity.h"

#include "zorvctl/escape_bytes.h"

namespace zorvctl {

const char *const kSfpKeys[kSfpFields] = {"connector", "vendor", "oui", "part",
                                          "rev",       "serial", "date"};
const usize kSfpWidths[kSfpFields] = {31, 16, 8, 16, 4, 16, 8};

namespace {

constexpr unsigned kConnector = 0;
constexpr unsigned kOui = 2;

bool is_upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "HH-HH-HH": the three OUI bytes as the module prints them.
bool is_oui(const char *v, usize n) {
    if (n != 8) return false;
    for (usize i = 0; i < n; ++i)
        if (i % 3 == 2 ? v[i] != '-' : !is_upper_hex(v[i])) return false;
    return true;
}

// "KEY=" at p: where its value starts, or nullptr.
const char *after_key(const char *p, unsigned f) {
    if (!starts_with(p, kSfpKeys[f])) return nullptr;
    p += str_len(kSfpKeys[f]);
    return *p == '=' ? p + 1 : nullptr;
}

// The readings of the text from field f's value at p on, counted up to
// two; with keep, the first one's values go into id.
unsigned readings(const char *p, unsigned f, SfpIdentity &id, bool keep) {
    unsigned count = 0;
    for (usize n = 0; n <= kSfpWidths[f]; ++n) {
        if (n > 0 && p[n - 1] == '\0') break;
        // The connector's name is the module's own text, never a newline.
        if (f == kConnector && n > 0 && p[n - 1] == '\n') break;
        if (p[n] != '\n') continue;
        if (f == kOui && !is_oui(p, n)) continue;
        bool first = keep && count == 0;
        unsigned here = 0;
        if (f + 1 == kSfpFields)
            here = p[n + 1] == '\0' ? 1 : 0;
        else if (const char *next = after_key(p + n + 1, f + 1))
            here = readings(next, f + 1, id, first);
        if (here && first) {
            usize kept = n;
            while (kept && p[kept - 1] == ' ') --kept;  // the memory's padding
            mem_copy(id.value[f], p, kept);
            id.value[f][kept] = '\0';
        }
        count += here;
        if (count >= 2) break;
    }
    return count;
}

}  // namespace

SfpParse parse_sfp_identity(const char *text, SfpIdentity &id) {
    const char *p = after_key(text, 0);
    unsigned n = p ? readings(p, 0, id, true) : 0;
    if (n != 1) {
        for (auto &v : id.value) v[0] = '\0';
        return n == 0 ? SfpParse::NotIdentity : SfpParse::Ambiguous;
    }
    return SfpParse::Fields;
}

void text_sfp_identity(Text &t, const SfpIdentity &id, const char *indent) {
    for (unsigned f = 0; f < kSfpFields; ++f) {
        t.add(indent);
        if (id.value[f][0])
            t.cell(kSfpKeys[f], 11);
        else
            t.add(kSfpKeys[f]);
        escape_bytes(t, id.value[f]);
        t.ch('\n');
    }
}

void json_sfp_identity(Json &j, const SfpIdentity &id) {
    j.obj();
    for (unsigned f = 0; f < kSfpFields; ++f) j.key(kSfpKeys[f]).str(id.value[f]);
    j.end_obj();
}

}  // namespace zorvctl
