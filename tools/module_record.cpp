// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/module_record.h"

#include <cstdint>
#include <cstring>

namespace console {

namespace {

uint64_t le(const std::string &image, uint64_t at, unsigned bytes, bool *ok) {
    if (at + bytes > image.size()) {
        *ok = false;
        return 0;
    }
    uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(image[at + i])) << (8 * i);
    return v;
}

// The .modinfo section's bytes, or false.
bool modinfo_section(const std::string &image, std::string &section) {
    if (image.size() < 16 || image.compare(0, 4,
                                           "\x7f"
                                           "ELF") != 0)
        return false;
    const bool wide = image[4] == 2;
    if (image[5] != 1) return false;  // little-endian only
    bool ok = true;
    const uint64_t shoff = le(image, wide ? 0x28 : 0x20, wide ? 8 : 4, &ok);
    const uint64_t shentsize = le(image, wide ? 0x3a : 0x2e, 2, &ok);
    const uint64_t shnum = le(image, wide ? 0x3c : 0x30, 2, &ok);
    const uint64_t shstrndx = le(image, wide ? 0x3e : 0x32, 2, &ok);
    if (!ok || shstrndx >= shnum) return false;
    // Offsets of sh_name, sh_offset and sh_size in a section header.
    const unsigned off_at = wide ? 0x18 : 0x10, size_at = wide ? 0x20 : 0x14;
    const unsigned word = wide ? 8 : 4;
    const uint64_t names = le(image, shoff + shstrndx * shentsize + off_at, word, &ok);
    for (uint64_t i = 0; ok && i < shnum; ++i) {
        const uint64_t header = shoff + i * shentsize;
        const uint64_t name = names + le(image, header, 4, &ok);
        if (!ok || name >= image.size()) return false;
        if (std::strncmp(image.c_str() + name, ".modinfo", image.size() - name) != 0) continue;
        const uint64_t at = le(image, header + off_at, word, &ok);
        const uint64_t size = le(image, header + size_at, word, &ok);
        if (!ok || at > image.size() || size > image.size() - at) return false;
        section = image.substr(at, size);
        return true;
    }
    return false;
}

}  // namespace

bool read_module_record(const std::string &image, const std::string &hidden, ModuleInfo &info) {
    std::string section;
    if (!modinfo_section(image, section)) return false;
    info = ModuleInfo();
    bool seen_name = false, seen_license = false, seen_vermagic = false, seen_depends = false;
    const auto first = [](bool &seen, std::string &field, const std::string &value) {
        if (!seen) field = value;
        seen = true;
    };
    size_t at = 0;
    while (at < section.size()) {
        size_t end = section.find('\0', at);
        if (end == std::string::npos) end = section.size();
        const std::string entry = section.substr(at, end - at);
        at = end + 1;
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (key == "name")
            first(seen_name, info.name, value);
        else if (key == "license")
            first(seen_license, info.license, value);
        else if (key == "vermagic")
            first(seen_vermagic, info.vermagic, value);
        else if (key == "depends")
            first(seen_depends, info.depends, value);
        else if (key == "parm")
            info.parameters.push_back(value);
    }
    // The dependency list without the hidden one.
    std::string kept;
    size_t from = 0;
    while (from <= info.depends.size() && !info.depends.empty()) {
        size_t comma = info.depends.find(',', from);
        if (comma == std::string::npos) comma = info.depends.size();
        const std::string dep = info.depends.substr(from, comma - from);
        if (!dep.empty() && dep != hidden) kept += (kept.empty() ? "" : ",") + dep;
        from = comma + 1;
    }
    info.depends = kept;
    return true;
}

}  // namespace console
