// SPDX-License-Identifier: LicenseRef-Proprietary
// The parsers zorvctl reads the module's texts with, and the verdicts it
// draws from the VLAN listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zorvctl/board_info.h"
#include "zorvctl/sfp_identity.h"
#include "zorvctl/text.h"
#include "zorvctl/vlan_listing.h"

namespace {

using zorvctl::VlanFault;

// Must stay defined before kSwitched12, which is built from it: objects at namespace scope in one
// file are initialised in the order of their definitions. A listing without this line is refused,
// so the texts below that are meant to parse begin with it.
const std::string kHeader = "  vid   portmap\n";
// The k71 layout after load with eth1 and eth2 switched.
const std::string kSwitched12 =
    kHeader +
    " 4088  U-----U-\n 4089  -U----U-\n 4090  --U---U-\n 4091  ---U--U-\n"
    " 4092  ----U-U-\n 4093  -----UU-\n 4094  -UU---U-\n";

// The row count is compared only where ok is true; the 0 in the refused cases is a filler.
struct ParseCase {
    const char *what;
    std::string text;
    bool ok;
    unsigned rows;
};

// A good row is 16 characters: the id right-aligned in five, two spaces, eight member characters
// and the newline. The rows with a blank id and with one space after the id are also 16 characters
// long (the latter through its second newline), so a parser that only counted characters would
// take them. Ids must rise strictly, which is why a repeated id is refused just as a falling one
// is.
TEST(VlanListing, ParsesTheModulesTextAndNothingElse) {
    const ParseCase cases[] = {
        {"header only", kHeader, true, 0},
        {"k71 after load, two switched", kSwitched12, true, 7},
        {"low id, tagged members", kHeader + "    0  --T---T-\n  100  --U---T-\n", true, 2},
        {"no header", " 4088  U-----U-\n", false, 0},
        {"empty", "", false, 0},
        {"row cut short", kHeader + " 4088  U-----U", false, 0},
        {"row without its newline", kHeader + " 4088  U-----U-", false, 0},
        {"unknown member character", kHeader + " 4088  X-----U-\n", false, 0},
        {"ids not ascending", kHeader + " 4090  --U---U-\n 4089  -U----U-\n", false, 0},
        {"id repeated", kHeader + " 4090  --U---U-\n 4090  --U---U-\n", false, 0},
        {"id above 4095", kHeader + " 4096  --U---U-\n", false, 0},
        {"blank id", kHeader + "       --U---U-\n", false, 0},
        {"one space after the id", kHeader + " 4088 U-----U-\n\n", false, 0},
    };
    for (const ParseCase &c : cases) {
        // A fresh listing for each case, so that no rows counted in an earlier case can make a
        // later one pass.
        zorvctl::VlanListing l;
        EXPECT_EQ(zorvctl::parse_vlan_listing(c.text.data(), c.text.size(), l), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(l.count, c.rows) << c.what;
        }
    }
}

TEST(VlanListing, AFullPageIsParsedAndKnownFull) {
    std::string text = kHeader;
    char row[32];
    // Ids run from 1 up to the row limit, each one above the last, so nothing but the number of
    // rows is put to the test. A row takes 16 characters and a terminator, well within the buffer.
    for (unsigned v = 0; v < zorvctl::kListingMaxRows; ++v) {
        snprintf(row, sizeof row, "%5u  --T---T-\n", v + 1);
        text += row;
    }
    zorvctl::VlanListing l;
    ASSERT_TRUE(zorvctl::parse_vlan_listing(text.data(), text.size(), l));
    EXPECT_TRUE(l.full());
    // The row is well formed, and its id is in order as long as the row limit is below 4094. The
    // refusal then comes from the count alone: a listing at the limit parses and reports itself
    // full, and one row more is an error, not a silent cut.
    text += " 4094  ------U-\n";  // one row more than a page holds
    EXPECT_FALSE(zorvctl::parse_vlan_listing(text.data(), text.size(), l));
}

// Parses a text that the calling test takes to be valid. The check is an EXPECT because gtest's
// ASSERT macros return without a value and cannot be used in a function that returns one; after a
// failure the caller still goes on with whatever the parser left in the listing.
zorvctl::VlanListing listing(const std::string &text) {
    zorvctl::VlanListing l;
    EXPECT_TRUE(zorvctl::parse_vlan_listing(text.data(), text.size(), l)) << text;
    return l;
}

// A table that does not answer repeats one entry for every id from 0 on;
// the same row at other ids is a table that answers: every port tagged in
// its own VLANs and 4094 lists identical rows at ids such as 100 and 200.
TEST(VlanListing, OnlyOneEntryRepeatedFromIdZeroIsASilentTable) {
    // Uniform needs three things at once: more than one row, ids that run 0, 1, 2 without a gap,
    // and identical members. Each None case breaks just one of them. A single row at 0 repeats
    // nothing, so it counts as an answer.
    const struct {
        const char *what;
        std::string rows;
        VlanFault fault;
    } cases[] = {
        {"no row", "", VlanFault::Empty},
        {"one entry at 0, 1, 2", "    0  --T---T-\n    1  --T---T-\n    2  --T---T-\n",
         VlanFault::Uniform},
        {"identical rows at 100 and 200", "  100  --T---T-\n  200  --T---T-\n", VlanFault::None},
        {"identical rows from 1", "    1  --T---T-\n    2  --T---T-\n    3  --T---T-\n",
         VlanFault::None},
        {"from 0 with a gap", "    0  --T---T-\n    1  --T---T-\n    3  --T---T-\n",
         VlanFault::None},
        {"from 0, one row differs", "    0  --T---T-\n    1  --T---T-\n    2  --U---T-\n",
         VlanFault::None},
        {"a single row at 0", "    0  --T---T-\n", VlanFault::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zorvctl::silent_table(listing(kHeader + c.rows)), c.fault) << c.what;
}

// The port is to be in pvid and, tagged, in each of vids. The last field is compared only when a
// fault is expected, so its 0 beside None means nothing.
struct AssignCase {
    const char *what;
    std::string text;
    unsigned port, pvid;
    std::vector<unsigned> vids;
    VlanFault fault;
    unsigned vid;  // where the fault shows
};

// Member characters are indexed by port from the left, with the CPU at index 6: in "--U---T-" port
// 2 is untagged and the CPU tagged. In the pvid the port may be listed as U or T, but in a further
// VLAN only T will do, and the CPU must be T in both. Port 2 must also be gone from 4094, unless
// 4094 is itself the pvid.
TEST(VlanListing, AnAssignmentTookOnlyWhenEveryRowShowsIt) {
    // Port 2 is a member of 4090 here and the CPU is untagged in these rows, yet cases that
    // include them expect None. Rows outside the assignment, other than 4094, must not raise a
    // fault.
    const std::string platform = " 4088  U-----U-\n 4089  -U----U-\n 4090  --U---U-\n";
    // The listing a table that does not answer gives: its data registers
    // hold one entry, so every id from 0 reads as that entry.
    std::string uniform = kHeader;
    char row[32];
    // Five rows, ids 0 to 4, show port 3 untagged and the CPU tagged, as a good pvid row would.
    // The case asks for pvid 310, which has no row, and expects Uniform: a silent table is
    // reported ahead of a missing entry. The header-only case expects Empty ahead of NoEntry in
    // the same way.
    for (unsigned v = 0; v < 5; ++v) {
        snprintf(row, sizeof row, "%5u  ---U--T-\n", v);
        uniform += row;
    }
    const AssignCase cases[] = {
        {"pvid and two tagged",
         kHeader + "  100  --U---T-\n  200  --T---T-\n  300  --T---T-\n" + platform +
             " 4094  -U----U-\n",
         2,
         100,
         {200, 300},
         VlanFault::None,
         0},
        {"pvid where the port was tagged before",
         kHeader + "  100  --T---T-\n" + platform,
         2,
         100,
         {},
         VlanFault::None,
         0},
        {"pvid 4094 keeps the port in 4094",
         kHeader + platform + " 4094  -UU---T-\n",
         2,
         4094,
         {},
         VlanFault::None,
         0},
        {"every row listed alike, at ids not from 0",
         kHeader + "  100  --T---T-\n  200  --T---T-\n",
         2,
         100,
         {200},
         VlanFault::None,
         0},
        {"empty listing", kHeader, 2, 100, {}, VlanFault::Empty, 100},
        {"one entry for every id", uniform, 3, 310, {}, VlanFault::Uniform, 310},
        {"pvid missing", kHeader + platform, 2, 100, {}, VlanFault::NoEntry, 100},
        {"port not in the pvid",
         kHeader + "  100  -U----T-\n" + platform,
         2,
         100,
         {},
         VlanFault::PortMissing,
         100},
        {"cpu untagged in the pvid",
         kHeader + "  100  --U---U-\n" + platform,
         2,
         100,
         {},
         VlanFault::CpuNotTagged,
         100},
        {"further vid missing",
         kHeader + "  100  --U---T-\n  200  --T---T-\n" + platform,
         2,
         100,
         {200, 300},
         VlanFault::NoEntry,
         300},
        {"port untagged in a further vid",
         kHeader + "  100  --U---T-\n  200  --U---T-\n" + platform,
         2,
         100,
         {200},
         VlanFault::PortNotTagged,
         200},
        {"cpu untagged in a further vid",
         kHeader + "  100  --U---T-\n  200  --T---U-\n" + platform,
         2,
         100,
         {200},
         VlanFault::CpuNotTagged,
         200},
        {"port still in 4094",
         kHeader + "  100  --U---T-\n" + platform + " 4094  -UU---U-\n",
         2,
         100,
         {},
         VlanFault::PortStays,
         4094},
    };
    for (const AssignCase &c : cases) {
        zorvctl::VlanListing l = listing(c.text);
        // For an empty vector data() may be null; the count of 0 passed with it says there is
        // nothing to read.
        zorvctl::VlanVerdict v = zorvctl::check_assignment(l, c.port, c.pvid, c.vids.data(),
                                                           static_cast<unsigned>(c.vids.size()));
        EXPECT_EQ(v.fault, c.fault) << c.what;
        if (c.fault != VlanFault::None) {
            EXPECT_EQ(v.vid, c.vid) << c.what;
        }
    }
}

// Bit n of mask stands for port n being switched: 0x6 is binary 110, ports 1 and 2. The expected
// vid and port are compared only where a fault is expected, and the port not for UserVlanLeft,
// which concerns a whole VLAN.
struct ResetCase {
    const char *what;
    std::string text;
    unsigned mask;
    VlanFault fault;
    unsigned vid, port;
};

// Port n has its own VLAN 4088 + n, so ports 0 to 5 take 4088 to 4093, and a missing row 4091 is
// reported with port 3. In 4094 the members must match the mask both ways: under 0x6 a row without
// port 2 is PortMissing, while under 0x2 a row that has port 2 is PortStays. When 4094 itself is
// missing or the listing is empty, the port reported is 6, the CPU's index.
TEST(VlanListing, AResetTookOnlyWhenTheLayoutIsBackForTheSwitchedPorts) {
    const ResetCase cases[] = {
        {"layout for eth1,eth2", kSwitched12, 0x6, VlanFault::None, 0, 0},
        {"a user vlan left", kHeader + "  100  --U---T-\n" + kSwitched12.substr(kHeader.size()),
         0x6, VlanFault::UserVlanLeft, 100, 0},
        {"eth2 not in 4094",
         kHeader + " 4088  U-----U-\n 4089  -U----U-\n 4090  --U---U-\n 4091  ---U--U-\n"
                   " 4092  ----U-U-\n 4093  -----UU-\n 4094  -U----U-\n",
         0x6, VlanFault::PortMissing, 4094, 2},
        {"eth3 in 4094 though not switched", kSwitched12, 0x2, VlanFault::PortStays, 4094, 2},
        {"own vlan of eth3 missing",
         kHeader + " 4088  U-----U-\n 4089  -U----U-\n 4090  --U---U-\n"
                   " 4092  ----U-U-\n 4093  -----UU-\n 4094  -UU---U-\n",
         0x6, VlanFault::NoEntry, 4091, 3},
        {"4094 missing",
         kHeader + " 4088  U-----U-\n 4089  -U----U-\n 4090  --U---U-\n 4091  ---U--U-\n"
                   " 4092  ----U-U-\n 4093  -----UU-\n",
         0x6, VlanFault::NoEntry, 4094, 6},
        {"empty: the table did not answer", kHeader, 0x6, VlanFault::Empty, 4094, 6},
    };
    for (const ResetCase &c : cases) {
        // The 6 is the number of ports, 0 to 5, which leaves out the CPU's column.
        zorvctl::VlanVerdict v = zorvctl::check_reset(listing(c.text), 6, c.mask);
        EXPECT_EQ(v.fault, c.fault) << c.what;
        if (c.fault != VlanFault::None) {
            EXPECT_EQ(v.vid, c.vid) << c.what;
            if (c.fault != VlanFault::UserVlanLeft) {
                EXPECT_EQ(v.port, c.port) << c.what;
            }
        }
    }
}

// Shared by the tests of three number parsers. The value is compared only for accepted texts.
struct NumberCase {
    const char *text;
    bool ok;
    long value;
};

// The limit of 7 is itself allowed: 7 passes and 8 does not. A leading zero does no harm, so 07
// reads as 7, but a sign, a space or a trailing letter refuses the whole text instead of ending
// the number early.
TEST(Numbers, ArgumentsAreDigitsWithinTheirRange) {
    const NumberCase uint_cases[] = {
        {"0", true, 0},   {"7", true, 7},   {"8", false, 0},  {"10", false, 0}, {"", false, 0},
        {"+1", false, 0}, {"-1", false, 0}, {"1x", false, 0}, {" 1", false, 0}, {"07", true, 7},
    };
    for (const NumberCase &c : uint_cases) {
        // No case expects 99, so a parser that reports success without storing a result fails the
        // comparison.
        unsigned long v = 99;
        EXPECT_EQ(zorvctl::parse_uint(c.text, 7, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(static_cast<long>(v), c.value) << c.text;
        }
    }
    // The largest 32-bit value and the one after it. Where unsigned long has 32 bits, the second
    // would wrap to 0 if the parser multiplied and added before checking the limit.
    unsigned long v;
    EXPECT_TRUE(zorvctl::parse_uint("4294967295", 4294967295ul, v));
    EXPECT_FALSE(zorvctl::parse_uint("4294967296", 4294967295ul, v));
    // The range is not symmetric: -2147483648 is accepted while 2147483648 is not. The lowest
    // value is written as -2147483647L - 1 because 2147483648 does not fit a 32-bit long, and the
    // minus sign is applied only after the constant is read.
    const NumberCase int_cases[] = {
        {"2147483647", true, 2147483647L},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647L - 1},
        {"-2147483649", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"-7", true, -7},
    };
    for (const NumberCase &c : int_cases) {
        long value = 99;
        EXPECT_EQ(zorvctl::parse_int32(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The newline may be absent, as in "6", but there may be at most one and nothing may stand before
// it except the number. A newline alone is refused because it holds no digit.
TEST(Numbers, AFileHoldsOneNumberAndANewline) {
    const NumberCase cases[] = {
        {"0\n", true, 0},    {"-1\n", true, -1}, {"25616\n", true, 25616},
        {"6", true, 6},      {"", false, 0},     {"\n", false, 0},
        {"1\n\n", false, 0}, {"1 \n", false, 0}, {"x\n", false, 0},
    };
    for (const NumberCase &c : cases) {
        long value = 99;
        EXPECT_EQ(zorvctl::parse_file_number(c.text, value), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// sfp_data of a module whose fields hold the given texts, as the module
// prints it (text fields up to their width, trailing padding included).
std::string sfp_text(const std::string &vendor, const std::string &oui, const std::string &part,
                     const std::string &rev, const std::string &serial, const std::string &date) {
    // The values go in unchanged: nothing is padded, cut or escaped, so a case can pass a field
    // that is too long or holds a line end. The connector is LC throughout; cases that need
    // another one write out their text.
    return "connector=LC\nvendor=" + vendor + "\noui=" + oui + "\npart=" + part + "\nrev=" + rev +
           "\nserial=" + serial + "\ndate=" + date + "\n";
}

// Where the result is not Fields, the values are left empty and the loop over them compares
// nothing.
struct SfpCase {
    const char *what;
    std::string text;
    zorvctl::SfpParse result;
    std::vector<std::string> values;  // connector to date, for Fields
};

// A label may turn up inside a value, so the parser cannot simply split at the first match; the
// field widths decide. With part "\nrev=A" and rev "B", splitting at the first "\nrev=" would
// leave the revision as "A\nrev=B", seven bytes where four are allowed, so only the second split
// stands. If no split fits, the result is NotIdentity; if more than one does, Ambiguous.
TEST(SfpIdentity, FieldsAreRecoveredByTheirWidthsOrNotAtAll) {
    using zorvctl::SfpParse;
    // Each text field is padded to its full width: 16 bytes for vendor, part and serial, 4 for the
    // revision, 8 for the date. The last case uses this text again with a line added, so that the
    // extra line is the only thing wrong with it.
    const std::string gigabit = sfp_text("OPTIWAVE        ", "00-17-6A", "OW-SX85-1G      ", "A   ",
                                         "OW21120045      ", "21120300");
    const SfpCase cases[] = {
        {"padding dropped",
         gigabit,
         SfpParse::Fields,
         {"LC", "OPTIWAVE", "00-17-6A", "OW-SX85-1G", "A", "OW21120045", "21120300"}},
        {"empty cage",
         "connector=Unknown\nvendor=\noui=00-00-00\npart=\nrev=\nserial=\ndate=\n",
         SfpParse::Fields,
         {"Unknown", "", "00-00-00", "", "", "", ""}},
        {"a line end inside the vendor",
         sfp_text("AC\nME", "00-1B-21", "FX", "A", "S1", "2024"),
         SfpParse::Fields,
         {"LC", "AC\nME", "00-1B-21", "FX", "A", "S1", "2024"}},
        // The first "\noui=" is the vendor's own text: an OUI ending in
        // "\nXX" is no OUI, so only the full 16 bytes of vendor read.
        {"the vendor holds an oui line",
         sfp_text("\noui=11-22-33\nXX", "AB-CD-EF", "P", "R", "S", "D"),
         SfpParse::Fields,
         {"LC", "\noui=11-22-33\nXX", "AB-CD-EF", "P", "R", "S", "D"}},
        {"the part holds a rev line",
         sfp_text("V", "00-00-01", "\nrev=A", "B", "S", "D"),
         SfpParse::Fields,
         {"LC", "V", "00-00-01", "\nrev=A", "B", "S", "D"}},
        // A date of 8 bytes: "\ndate=" and it would be 15.
        {"the serial holds a date line",
         sfp_text("V", "00-00-01", "P", "R", "\ndate=", "20240101"),
         SfpParse::Fields,
         {"LC", "V", "00-00-01", "P", "R", "\ndate=", "20240101"}},
        // Serial "S\ndate=D" with date "E", or serial "S" with date
        // "D\ndate=E": both fit the widths, the same text either way.
        {"two readings",
         sfp_text("V", "00-00-01", "P", "R", "S\ndate=D", "E"),
         SfpParse::Ambiguous,
         {}},
        {"a revision longer than its 4 bytes",
         sfp_text("V", "00-00-01", "P", "ABCDE", "S", "D"),
         SfpParse::NotIdentity,
         {}},
        {"a vendor longer than its 16 bytes",
         sfp_text("0123456789abcdefX", "00-00-01", "P", "R", "S", "D"),
         SfpParse::NotIdentity,
         {}},
        {"an oui not in upper-case hex",
         sfp_text("V", "00-1b-21", "P", "R", "S", "D"),
         SfpParse::NotIdentity,
         {}},
        {"cut", "connector=LC\nvendor=\n", SfpParse::NotIdentity, {}},
        {"out of order",
         "connector=LC\noui=00-00-00\nvendor=\npart=\nrev=\nserial=\ndate=\n",
         SfpParse::NotIdentity,
         {}},
        {"no final newline",
         "connector=Unknown\nvendor=\noui=00-00-00\npart=\nrev=\nserial=\ndate=",
         SfpParse::NotIdentity,
         {}},
        {"a line after the date", gigabit + "x=1\n", SfpParse::NotIdentity, {}},
    };
    for (const SfpCase &c : cases) {
        zorvctl::SfpIdentity id;
        // An ASSERT, because the values mean something only if the result is the expected one; a
        // mismatch ends the test, later cases included.
        ASSERT_EQ(zorvctl::parse_sfp_identity(c.text.c_str(), id), c.result) << c.what;
        for (size_t f = 0; f < c.values.size(); ++f)
            EXPECT_EQ(id.value[f], c.values[f]) << c.what << ", " << zorvctl::kSfpKeys[f];
    }
}

// Each label is padded to 21 characters, so the value starts at the 22nd: "processor_id:" is 13
// characters and eight spaces, "board_serial_number:" is 20 and one.
TEST(BoardInfo, ValuesStartInColumn22) {
    zorvctl::BoardInfo info;
    std::string text =
        "processor_id:        0x01992f\nboard_type:          21001\nboard_serial_number: A B  \n"
        "zorv_r1:             2\nzorv_r2:             3\ncurr_kern_idx:       1\n"
        "mac_addr_base:       00:1c:7e:10:20:30\n";
    ASSERT_TRUE(zorvctl::parse_board_info(text.c_str(), info));
    EXPECT_STREQ(info.value[2], "A B  ");  // a serial keeps its spaces
    EXPECT_STREQ(zorvctl::variant_name(info), "k72");
    // Takes out the five characters of the serial and leaves the label with its space, so the line
    // is still well formed. Since info is used again, the second parse must also replace the
    // serial stored by the first.
    std::string empty_serial = text;
    empty_serial.replace(empty_serial.find("A B  "), 5, "");
    ASSERT_TRUE(zorvctl::parse_board_info(empty_serial.c_str(), info));
    EXPECT_STREQ(info.value[2], "");
    // The cut falls just after a newline, so six complete lines remain, and it is the missing
    // seventh that is refused.
    std::string six_lines = text.substr(0, text.rfind("mac_addr_base"));
    EXPECT_FALSE(zorvctl::parse_board_info(six_lines.c_str(), info));
    std::string unpadded = text;
    // Replaces the 21-character label with one of 14, so the value starts in column 15; the parser
    // must refuse this and not search for the value after the colon.
    unpadded.replace(0, 21, "processor_id: ");
    EXPECT_FALSE(zorvctl::parse_board_info(unpadded.c_str(), info));
}

}  // namespace
