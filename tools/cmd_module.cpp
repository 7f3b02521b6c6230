// SPDX-License-Identifier: LicenseRef-Proprietary
// load, unload, modinfo: the module loader as insmod, rmmod and modinfo show it.
#include <cstdio>

#include "tools/console.h"

namespace console {
namespace {

int load(Console &c, const CommandLine &line) {
    if (line.words.size() != 1) return usage_error(c, "load");
    int rc = c.backend().load();
    // A positive init result is the loader's warning, not a failure: the
    // module stays loaded (the warning is in the kernel log).
    if (rc < 0) {
        c.errno_err("insmod: can't insert 'zorv_platform.ko'", rc);
        return 1;
    }
    return 0;
}

int unload(Console &c, const CommandLine &line) {
    if (line.words.size() != 1) return usage_error(c, "unload");
    int rc = c.backend().unload();
    if (rc < 0) {
        c.errno_err("rmmod: can't unload module 'zorv_platform'", rc);
        return 1;
    }
    return 0;
}

void field(std::string &text, const std::string &key, const std::string &value) {
    char buf[32];
    snprintf(buf, sizeof buf, "%-16s", (key + ":").c_str());
    text += buf + value + "\n";
}

int modinfo(Console &c, const CommandLine &line) {
    if (line.words.size() != 1) return usage_error(c, "modinfo");
    ModuleInfo info = c.backend().modinfo();
    std::string text;
    field(text, "name", info.name);
    field(text, "license", info.license);
    field(text, "vermagic", info.vermagic);
    field(text, "depends", info.depends);
    for (const std::string &p : info.parameters) field(text, "parm", p);
    c.out(text);
    return 0;
}

}  // namespace

void register_module_commands(Console &c) {
    c.add({"load", "", "load the module (insmod)", load});
    c.add({"unload", "", "unload the module (rmmod)", unload});
    c.add({"modinfo", "", "show the module record", modinfo});
}

}  // namespace console
