// SPDX-License-Identifier: LicenseRef-Proprietary
// modinfo on the running kernel: the module record read from the .ko's
// .modinfo section, in either ELF class, the first of each field, the
// board model left out of the dependencies, and nothing taken from
// outside the section.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/module_record.h"

namespace console {
namespace {

void put(std::string &image, size_t at, uint64_t v, unsigned bytes) {
    if (image.size() < at + bytes) image.resize(at + bytes, '\0');
    for (unsigned i = 0; i < bytes; ++i) image[at + i] = static_cast<char>(v >> (8 * i));
}

struct Section {
    std::string name, bytes;
};

// A relocatable ELF image of the given class holding `sections`, then its
// section-name table; section 0 is the null one.
std::string elf(bool wide, const std::vector<Section> &sections) {
    std::string image(wide ? 64 : 52, '\0');
    image.replace(0, 4,
                  "\x7f"
                  "ELF");
    image[4] = wide ? 2 : 1;
    image[5] = 1;  // little-endian
    std::string names(1, '\0');
    std::vector<std::pair<size_t, size_t>> placed;  // offset, size
    std::vector<size_t> name_at;
    for (const Section &s : sections) {
        name_at.push_back(names.size());
        names += s.name + '\0';
        placed.push_back({image.size(), s.bytes.size()});
        image += s.bytes;
    }
    name_at.push_back(names.size());
    names += std::string(".shstrtab") + '\0';
    placed.push_back({image.size(), names.size()});
    image += names;
    const size_t shoff = image.size(), entsize = wide ? 64 : 40;
    const size_t count = placed.size() + 1;
    image.resize(shoff + count * entsize, '\0');
    for (size_t i = 0; i < placed.size(); ++i) {
        const size_t h = shoff + (i + 1) * entsize;
        put(image, h, name_at[i], 4);
        put(image, h + (wide ? 0x18 : 0x10), placed[i].first, wide ? 8 : 4);
        put(image, h + (wide ? 0x20 : 0x14), placed[i].second, wide ? 8 : 4);
    }
    put(image, wide ? 0x28 : 0x20, shoff, wide ? 8 : 4);
    put(image, wide ? 0x3a : 0x2e, entsize, 2);
    put(image, wide ? 0x3c : 0x30, count, 2);
    put(image, wide ? 0x3e : 0x32, count - 1, 2);
    return image;
}

const std::string kRecord =
    std::string("license=Proprietary\0", 20) + std::string("parm=debug:verbose log\0", 23) +
    std::string("depends=zorv_board\0", 19) + std::string("vermagic=6.1.0 SMP mod_unload \0", 31) +
    std::string("name=zorv_platform\0", 19) + std::string("license=GPL\0", 12) +
    std::string("parm=quiet:no log\0", 18);

TEST(ModuleRecord, TheSectionsFieldsInEitherClass) {
    for (bool wide : {false, true}) {
        // A string outside the section that looks like a field is not one.
        const std::string image = elf(wide, {{".text", std::string("name=decoy\0", 11)},
                                             {".modinfo", kRecord},
                                             {".data", std::string("license=decoy\0", 14)}});
        ModuleInfo info;
        ASSERT_TRUE(read_module_record(image, "zorv_board", info)) << wide;
        EXPECT_EQ("zorv_platform", info.name) << wide;
        EXPECT_EQ("Proprietary", info.license) << wide;  // the first of two
        EXPECT_EQ("6.1.0 SMP mod_unload ", info.vermagic) << wide;
        EXPECT_EQ("", info.depends) << wide;
        EXPECT_EQ((std::vector<std::string>{"debug:verbose log", "quiet:no log"}), info.parameters)
            << wide;
    }
}

TEST(ModuleRecord, OnlyTheHiddenDependencyIsLeftOut) {
    struct Case {
        std::string depends, kept;
    };
    const Case cases[] = {{"zorv_board", ""},
                          {"zorv_board,other", "other"},
                          {"first,zorv_board,last", "first,last"},
                          {"zorv_boardx", "zorv_boardx"},
                          {"", ""}};
    for (const Case &c : cases) {
        ModuleInfo info;
        const std::string rec = "depends=" + c.depends + '\0';
        ASSERT_TRUE(read_module_record(elf(false, {{".modinfo", rec}}), "zorv_board", info));
        EXPECT_EQ(c.kept, info.depends) << c.depends;
    }
}

TEST(ModuleRecord, NoRecordWithoutItsSection) {
    ModuleInfo info;
    EXPECT_FALSE(read_module_record(elf(true, {{".text", "name=x"}}), "zorv_board", info));
    EXPECT_FALSE(read_module_record("not an image at all", "zorv_board", info));
    // Cut inside the section headers: refused, not read past the end.
    const std::string whole = elf(true, {{".modinfo", kRecord}});
    EXPECT_FALSE(read_module_record(whole.substr(0, whole.size() - 50), "zorv_board", info));
}

}  // namespace
}  // namespace console
