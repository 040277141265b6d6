// Firmware version parsing and order, the device identity derived from serial numbers and option bits,
// and the device-text tables.
#include "common/TxData.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"

#include <gtest/gtest.h>

namespace {

// The flag stored under a name; fails the test when the name is missing.
bool flag(const BoolHash& params, const char* name)
{
    const auto it = params.find(name);
    EXPECT_TRUE(it != params.end()) << name;
    // EXPECT_TRUE does not leave the function, so the end iterator must be ruled out again before
    // it is read.
    return it != params.end() && it->second;
}

} // namespace

TEST(FirmwareVersion, ParsesLikeTheDeviceTexts)
{
    // Missing, empty or unreadable parts count as 0, so "1..3" gives 1.0.3 and "a.b.c" gives
    // 0.0.0. A part ends at the first character that is no digit, which turns "23-beta" into 23; a
    // fourth part is dropped, a leading blank is skipped and a minus sign is kept.
    struct Case
    {
        const char* text;
        int major, minor, patch;
    } cases[] = {
        {"1.2.23", 1, 2, 23}, {"1.2", 1, 2, 0},          {"1..3", 1, 0, 3},     {"1.2.23.4", 1, 2, 23},
        {"", 0, 0, 0},        {"1.2.23-beta", 1, 2, 23}, {" 12.3.4", 12, 3, 4}, {"a.b.c", 0, 0, 0},
        {"1.2.", 1, 2, 0},    {"-1.2.3", -1, 2, 3},
    };
    for (const auto& c : cases)
    {
        FirmwareVersion v(c.text);
        EXPECT_EQ(v, FirmwareVersion(c.major, c.minor, c.patch)) << c.text;
    }
}

TEST(FirmwareVersion, OrdersByNumberNotText)
{
    // A comparison as text would put 1.2.9 above 1.2.23.
    EXPECT_LT(FirmwareVersion("1.2.9"), FirmwareVersion("1.2.23"));
    EXPECT_EQ(FirmwareVersion("1.2"), FirmwareVersion("1.2.0"));
    EXPECT_GT(FirmwareVersion(2, 0, 0), FirmwareVersion(1, 9, 99));
    EXPECT_LE(FirmwareVersion(1, 2, 3), FirmwareVersion(1, 2, 3));

    FirmwareVersionHash hash;
    // Looking up a missing key with the index operator inserts a default version, which the count
    // of 1 then shows. Use find() or count() where the table must not grow.
    EXPECT_EQ(hash["never"], FirmwareVersion());
    EXPECT_EQ(hash.count("never"), 1u);
}

TEST(FirmwareInfo, SerialNumberGivesDeviceBootTypeAndNumber)
{
    // The letter after "vx_" selects the boot type, and BOOT_HEX remains when there is none or it
    // is not a known one. For the "r2." serials the number decides, with the border between 3071
    // and 3072. The number is -1 when there is no number part and 0 when that part does not begin
    // with digits, as in "vx_abc".
    struct Case
    {
        const char* serial;
        int device;
        int bootType;
        long number;
        const char* stored;
    } cases[] = {
        {"vx_u001234", ECUInfo::DEVICE_K7, ECUInfo::BOOT_UHEX, 1234, "vx_u001234"},
        {"vx", ECUInfo::DEVICE_K7, ECUInfo::BOOT_HEX, -1, "vx"},
        {"vx_v12", ECUInfo::DEVICE_K7, ECUInfo::BOOT_VHEX, 12, "vx_v12"},
        {"vx_s1", ECUInfo::DEVICE_K7, ECUInfo::BOOT_SHEX, 1, "vx_s1"},
        {"vx_l1", ECUInfo::DEVICE_K7, ECUInfo::BOOT_LHEX, 1, "vx_l1"},
        {"r2.1_3071", ECUInfo::DEVICE_ZELTA, ECUInfo::BOOT_CHEX, 3071, "r2.1_3071"},
        {"r2.2_3072", ECUInfo::DEVICE_ZELTA, ECUInfo::BOOT_CHEX2, 3072, "r2.2_3072"},
        {"  xyz  ", ECUInfo::DEVICE_K7, ECUInfo::BOOT_HEX, -1, "UNKNOWN"},
        {"vx_abc", ECUInfo::DEVICE_K7, ECUInfo::BOOT_HEX, 0, "vx_abc"},
    };
    for (const auto& c : cases)
    {
        FirmwareInfo info;
        info.setSerialNumber(c.serial);
        EXPECT_EQ(info.getDevice(), c.device) << c.serial;
        EXPECT_EQ(info.getBootType(), c.bootType) << c.serial;
        EXPECT_EQ(info.getSerialNumberAsLong(), c.number) << c.serial;
        EXPECT_EQ(info.getSerialNumber(), c.stored) << c.serial;
        // The raw text keeps even the blanks around "xyz", whose normalised form is "UNKNOWN".
        EXPECT_EQ(info.getSerialNumberRaw(), c.serial);
    }
}

TEST(FirmwareInfo, ZeltaSerialNumberFromItsAnswer)
{
    // "r2.1" then NUL padding, then the big-endian number 0x01010100 + 3100 in bytes 8..11.
    const unsigned int coded = 0x01010100u + 3100u;
    // The sum is 0x01010D1C, so the last four bytes are 01 01 0D 1C. Taking the offset off again
    // gives 3100, which is joined to the text before the padding as "r2.1_3100".
    unsigned char bytes[12] = {'r',
                               '2',
                               '.',
                               '1',
                               0,
                               0,
                               0,
                               0,
                               static_cast<unsigned char>(coded >> 24),
                               static_cast<unsigned char>(coded >> 16),
                               static_cast<unsigned char>(coded >> 8),
                               static_cast<unsigned char>(coded)};
    TxData reply(bytes, sizeof bytes);
    FirmwareInfo info;
    info.setZeltaSerialNumber(&reply);
    EXPECT_EQ(info.getSerialNumber(), "r2.1_3100");
    EXPECT_EQ(info.getDevice(), ECUInfo::DEVICE_ZELTA);
    // The prefix is r2.1 and the type still BOOT_CHEX2, because 3100 is above 3071.
    EXPECT_EQ(info.getBootType(), ECUInfo::BOOT_CHEX2);
    EXPECT_FALSE(info.isZeltaDevelBootloader());

    // The number is unchanged, so it is the r2.2 prefix that makes the difference to
    // isZeltaDevelBootloader().
    info.setSerialNumber("r2.2_3100");
    EXPECT_TRUE(info.isZeltaDevelBootloader());
}

TEST(FirmwareInfo, OptionBitsAndSignatureMarkers)
{
    FirmwareInfo info;
    // Empty options give an empty table, not one filled with false flags.
    info.setFirmwareCompileOptions("");
    EXPECT_TRUE(info.getDetectedParams().empty());
    EXPECT_EQ(info.getCompileOptions(), "");

    // The two numbers after "kpa=" are separate: the 4 sets KPAUNIT_4, while the 2 leaves
    // KPACONFRES_4 false.
    info.setSignature("build 12x12 kpa=4,2");
    // The text is read as hexadecimal: 0x201 has bits 9 and 0 set, which give the two true option
    // flags below. Unset bits are listed too, as false: twelve option flags and four signature
    // markers make the 16 entries.
    info.setFirmwareCompileOptions("00000201");
    const BoolHash& p = info.getDetectedParams();
    EXPECT_EQ(p.size(), 16u);
    EXPECT_TRUE(flag(p, "PS2KEYBOARD"));
    EXPECT_TRUE(flag(p, "A340E"));
    EXPECT_FALSE(flag(p, "N2O_RETARD"));
    EXPECT_FALSE(flag(p, "WOODGAS_CONTROLLER"));
    EXPECT_TRUE(flag(p, "12X12"));
    EXPECT_TRUE(flag(p, "HIGHBOOST"));
    EXPECT_TRUE(flag(p, "KPAUNIT_4"));
    EXPECT_FALSE(flag(p, "KPACONFRES_4"));
    EXPECT_EQ(info.getCompileOptions(), "00000201");

    // A wrong-length options answer keeps the bits and leaves only the four signature markers.
    info.setFirmwareOptions(wxString('x', 25));
    EXPECT_EQ(info.getFirmwareOptions(), 0x201);
    EXPECT_EQ(info.getDetectedParams().size(), 4u);

    // A well-formed answer has 26 characters, and the option bits are its last two, high byte
    // first: 0x02 and 0x01 make 0x201.
    wxString answer(' ', 26);
    answer[24] = wxUniChar(0x02);
    answer[25] = wxUniChar(0x01);
    info.setFirmwareOptions(answer);
    EXPECT_EQ(info.getFirmwareOptions(), 0x201);
    EXPECT_TRUE(info.isPs2());

    // Forced entries are laid over the detected ones: EXTRA is new, and A340E, which the bits had
    // set, becomes false.
    BoolHash forced;
    forced["EXTRA"] = true;
    forced["A340E"] = false;
    info.forceParams(forced);
    EXPECT_TRUE(flag(info.getDetectedParams(), "EXTRA"));
    EXPECT_FALSE(flag(info.getDetectedParams(), "A340E"));
}

TEST(FirmwareInfo, ProhibitWordPacksTheVersion)
{
    FirmwareInfo info;
    info.setFirmwareVersion("1.2.23");
    int word = 0;
    info.getProhibit(word);
    // The low byte is the patch number: 23 is 0x17, and further down 200 is 0xC8.
    EXPECT_EQ(word, 0x0517);
    info.setFirmwareCompileOptions("1");
    info.getProhibit(word);
    // Options of 1 add 0x8000 and leave the version part of the word alone.
    EXPECT_EQ(word, 0x8517);

    FirmwareInfo other;
    // The explicit length of 12 carries the NUL and the four characters after it into the string;
    // without it the literal would end at the NUL and there would be nothing to cut off.
    other.setFirmwareVersion(wxString("9.9.200\0junk", 12));
    EXPECT_EQ(other.getFirmwareVersionText(), "9.9.200");
    other.getProhibit(word);
    EXPECT_EQ(word, 0x04C8);
}

TEST(FirmwareInfo, EmptinessValidityAndIdentity)
{
    // Being empty and being valid are not opposites, and both depend on the device. A zelta with
    // only a compilation time is empty and still valid, a modbus device with a version is empty
    // and not valid, and a k7 changes from empty to valid once its version is set.
    FirmwareInfo zelta;
    zelta.setDevice(ECUInfo::DEVICE_ZELTA);
    zelta.setCompilationTime("Jan 1 2020");
    EXPECT_TRUE(zelta.isEmpty());
    EXPECT_TRUE(zelta.isValid());

    FirmwareInfo modbus;
    modbus.setDevice(ECUInfo::DEVICE_MODBUS);
    modbus.setFirmwareVersion("1.0.0");
    EXPECT_TRUE(modbus.isEmpty());
    EXPECT_FALSE(modbus.isValid());

    FirmwareInfo k7;
    k7.setDevice(ECUInfo::DEVICE_K7);
    EXPECT_TRUE(k7.isEmpty());
    k7.setFirmwareVersion("1.2.23");
    EXPECT_FALSE(k7.isEmpty());
    EXPECT_TRUE(k7.isValid());

    // The copy is independent: giving it a signature makes the two differ and leaves the source's
    // signature empty.
    FirmwareInfo copy = k7;
    EXPECT_TRUE(copy.isIdentical(k7));
    copy.setSignature("kpa=2,2");
    EXPECT_FALSE(copy.isIdentical(k7));
    EXPECT_EQ(k7.getSignature(), "");
}

TEST(ECUInfo, DisplayTexts)
{
    // 17 is a gap inside the table and -1 lies outside it; both read "UNKNOWN", while 18 has a
    // name again.
    EXPECT_EQ(ECUInfo::getStateAsString(17), "UNKNOWN");
    EXPECT_EQ(ECUInfo::getStateAsString(-1), "UNKNOWN");
    EXPECT_EQ(ECUInfo::getStateAsString(18), "TRIGGER_FRAME");
    EXPECT_EQ(ECUInfo::getDeviceAsString(4), "UNKNOWN");
    EXPECT_EQ(ECUInfo::getDeviceAsString(5), "UNKNOWN");
    EXPECT_EQ(ECUInfo::getDeviceAsString(-2), "Init");
    // Boot states are passed as characters, '5' and not 5.
    EXPECT_EQ(ECUInfo::getBootStateAsString('5'), "From Fw");
    EXPECT_EQ(ECUInfo::getBootStateAsString('6'), "From Fw");
    EXPECT_EQ(ECUInfo::getBootStateAsString('1'), "unknown");
    // 8 and -1 lie outside the table and read "BOOT_INVALID"; 7 is an entry of its own, named
    // "BOOT_UNKNOWN".
    EXPECT_EQ(ECUInfo::getBootTypeAsString(8), "BOOT_INVALID");
    EXPECT_EQ(ECUInfo::getBootTypeAsString(-1), "BOOT_INVALID");
    EXPECT_EQ(ECUInfo::getBootTypeAsString(7), "BOOT_UNKNOWN");
}
