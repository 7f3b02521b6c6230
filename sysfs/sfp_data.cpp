// SPDX-License-Identifier: LicenseRef-Proprietary
// eth5/sfp_data: the identity of the SFP module in the cage, rendered from
// the copy of its serial-ID memory that the port monitor publishes. No bus
// access: an empty cage renders the all-zero copy.
#include "platform/string.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {

// Positions in the serial-ID memory (A0h).
constexpr int kConnectorByte = 2;
constexpr int kVendorName = 20;
constexpr int kVendorNameLen = 16;
constexpr int kVendorOui = 37;
constexpr int kVendorPart = 40;
constexpr int kVendorPartLen = 16;
constexpr int kVendorRev = 56;
constexpr int kVendorRevLen = 4;
constexpr int kVendorSerial = 68;
constexpr int kVendorSerialLen = 16;
constexpr int kDateCode = 84;
constexpr int kDateCodeLen = 8;
constexpr int kLongestField = 16;

// Connector codes 1 to 7, indexed by code - 1; the codes between are not
// told apart.
constexpr const char *kConnectorNames[] = {"SC",      "Unknown", "Unknown", "Unknown",
                                           "Unknown", "Unknown", "LC"};
constexpr const char *kConnectorUnknown = "Unknown";

const char *connector_name(u8 code) {
    const u8 index = static_cast<u8>(code - 1);
    return index < ZK_ARRAY_SIZE(kConnectorNames) ? kConnectorNames[index] : kConnectorUnknown;
}

// A text field as a string: up to its first NUL, or all of it when it has
// none (short values are space-padded and print with their spaces).
const char *field_text(char (&scratch)[kLongestField + 1], const u8 *eeprom, int at, int len) {
    zk_memcpy(scratch, eeprom + at, static_cast<zk_size_t>(len));
    scratch[len] = '\0';
    return scratch;
}

struct text_field {
    const char *key;
    int at;
    int len;
};

constexpr text_field kVendorField = {"vendor", kVendorName, kVendorNameLen};
constexpr text_field kLaterFields[] = {
    {"part", kVendorPart, kVendorPartLen},
    {"rev", kVendorRev, kVendorRevLen},
    {"serial", kVendorSerial, kVendorSerialLen},
    {"date", kDateCode, kDateCodeLen},
};

// Each line goes right after the previous one; the first negative
// formatter result ends the text and is the read's result.
struct text_out {
    char *page;
    zk_ssize_t used;

    char *end() { return page + used; }
    zk_size_t room() const { return ZK_PAGE_SIZE - static_cast<zk_size_t>(used); }
    bool add(int n) {
        if (n < 0) {
            used = n;
            return false;
        }
        used += n;
        return true;
    }
    bool text(const text_field &f, const u8 *eeprom, char (&scratch)[kLongestField + 1]) {
        return add(zk_scnprintf(end(), room(), "%s=%s\n", f.key,
                                field_text(scratch, eeprom, f.at, f.len)));
    }
};

zk_ssize_t sfp_data_sh(zk_kobject *obj, char *page) {
    const u8 *e = to_intf(obj)->sfp_eeprom;
    char scratch[kLongestField + 1];  // reused for every text field
    text_out out = {page, 0};
    if (!out.add(zk_scnprintf(out.end(), out.room(), "connector=%s\n",
                              connector_name(e[kConnectorByte]))))
        return out.used;
    if (!out.text(kVendorField, e, scratch)) return out.used;
    if (!out.add(zk_scnprintf(out.end(), out.room(), "oui=%02X-%02X-%02X\n", e[kVendorOui],
                              e[kVendorOui + 1], e[kVendorOui + 2])))
        return out.used;
    for (const text_field &f : kLaterFields)
        if (!out.text(f, e, scratch)) return out.used;
    return out.used;
}

}  // namespace

plat_sysfs_attr _attr_sfp_data = {{"sfp_data", 0444}, sfp_data_sh, nullptr};

}  // namespace zorv
