/*
 * Runs the settings managers on temporary config files and checks what they load, save and fall
 * back to. A manager's load fills a config object from keys and its save writes them back; the
 * round trips then open a second ConfigFile on the same path, so the values checked do not come
 * from the first one's memory. The managers move the ConfigFile's current group and differ in
 * where they leave it, so several tests pin getPath() after a call. The Modbus helper takes no
 * file and is fed through ConfigHelper2's config instead.
 */
#include "config/CommunicationConfig.h"
#include "config/ConfigFile.h"
#include "config/DeviceSettings.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

TEST(ConfigMgrCommunication, EmptyFileGivesDefaults)
{
    TempDir dir;
    ConfigFile cfg(dir.file("v7azu.cfg"));
    CommunicationConfig c;
    ConfigMgrCommunication(&cfg).load(&c);
    EXPECT_EQ(c.mode, "SERIAL");
    EXPECT_EQ(c.port, "COM2");
    EXPECT_EQ(c.timeout, 10);
    EXPECT_EQ(c.rterrorcount, 3);
    EXPECT_EQ(c.preferredBaudrate, 19200);
    EXPECT_EQ(c.serialBaudrate, 19200);
    EXPECT_EQ(c.sdcardBaudrate, 115200);
    EXPECT_EQ(c.comm_enabled, 1);
    // 8448 is 0x2100, the value that malformed addresses fall back to as well.
    EXPECT_EQ(c.modbusRealtimeAddress, 8448);
    EXPECT_EQ(c.modbusRealtimeLength, 11);
    EXPECT_TRUE(c.modbusPlcIds.empty());
    EXPECT_FALSE(c.useFixedBaudrate);
}

TEST(ConfigMgrCommunication, StoredTextsConvert)
{
    struct Case
    {
        const char* file;
        // Leading digits are enough here: "25ms" gives 25, while empty text or "abc" gives 0.
        int rtDelay;
        // Text without a number gives the default 10; " -4" is taken as -4, so neither the blank
        // nor the sign is refused.
        int timeout;
        // Read as hex, with or without 0x: "0x2300" is 8960. Trailing junk voids the whole text,
        // so "21zz" gives the default 8448 and not 0x21.
        int address;
        // Bad entries are dropped one by one and the rest keep their order: from "1,2,,300,x,
        // 7,247,3a" the blank, 300, x and 3a go, and " 7" counts as 7. 0 is accepted.
        std::vector<int> plcs;
    } cases[] = {
        {"rtDelay=25ms\ntimeout=abc\n[communication/modbus]\nModbusRealtimeAddress=0x2300\n"
         "ModbusPlcsIds=1,2,,300,x, 7,247,3a\n",
         25,
         10,
         8960,
         {1, 2, 7, 247}},
        {"rtDelay=\ntimeout= -4\n[communication/modbus]\nModbusRealtimeAddress=21zz\n", 0, -4, 8448, {}},
        {"rtDelay=abc\n[communication/modbus]\nModbusRealtimeAddress=\nModbusPlcsIds=0\n", 0, 10, 8448, {0}},
        {"[communication/modbus]\nModbusRealtimeAddress=2100\n", 0, 10, 8448, {}},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        ConfigFile cfg(dir.write("v7azu.cfg", c.file));
        CommunicationConfig comm;
        ConfigMgrCommunication(&cfg).load(&comm);
        EXPECT_EQ(comm.rtDelay, c.rtDelay) << c.file;
        EXPECT_EQ(comm.timeout, c.timeout) << c.file;
        EXPECT_EQ(comm.modbusRealtimeAddress, c.address) << c.file;
        EXPECT_EQ(comm.modbusPlcIds, c.plcs) << c.file;
    }
}

TEST(ConfigMgrCommunication, SaveWritesKeysAndLeavesSerialGroupCurrent)
{
    TempDir dir;
    wxString path = dir.write("v7azu.cfg", "[communication/modbus]\nModbusDeviceId=9\n");
    ConfigFile cfg(path);
    CommunicationConfig c;
    c.port = "/dev/ttyUSB0";
    c.comm_enabled = 0;
    c.useFixedBaudrate = true;
    c.tcpIp = "10.0.0.2";
    c.sdcardBaudrate = 57600;
    // Differs from the 9 already in the file, to show below that save does not write this key.
    c.modbusDeviceId = 3;
    ConfigMgrCommunication mgr(&cfg);
    // A group no manager uses, so that a load which failed to restore the caller's group would
    // show.
    cfg.setPath("/elsewhere");
    CommunicationConfig untouched;
    mgr.load(&untouched);
    EXPECT_EQ(cfg.getPath(), "/elsewhere");
    ASSERT_TRUE(mgr.save(&c));
    // Unlike load, save does not restore the group: a caller using relative keys afterwards must
    // set its path again.
    EXPECT_EQ(cfg.getPath(), "/communication/serial");

    ConfigFile reread(path);
    CommunicationConfig back;
    ConfigMgrCommunication(&reread).load(&back);
    EXPECT_EQ(back.port, "/dev/ttyUSB0");
    EXPECT_EQ(back.comm_enabled, 0);
    EXPECT_TRUE(back.useFixedBaudrate);
    EXPECT_EQ(back.tcpIp, "10.0.0.2");
    EXPECT_EQ(back.sdcardBaudrate, 57600);
    EXPECT_EQ(back.modbusDeviceId, 9);
    // Fields the test never set are written too, with their defaults.
    EXPECT_EQ(reread.getValue("/", "aimfallbacktime", ""), "10");
    EXPECT_EQ(reread.getValue("/communication/tcp", "useTelnet", ""), "0");

    // An object of another type is refused by the return value, as null is.
    wxObject wrong;
    EXPECT_FALSE(mgr.save(&wrong));
    EXPECT_FALSE(mgr.save(nullptr));
}

TEST(ConfigMgrQuorDeviceController, RoundTripAndDefaults)
{
    TempDir dir;
    wxString path = dir.file("v7azu.cfg");
    ConfigFile cfg(path);
    QuorDeviceControllerConfig c;
    ConfigMgrQuorDeviceController(&cfg).load(&c);
    EXPECT_EQ(c.protocol, "VEZA");
    EXPECT_EQ(c.readRealtime, "VEZA_RT_MT_EXT");
    c.protocol = "MEGATUNE";
    c.timeout = 40;
    ASSERT_TRUE(ConfigMgrQuorDeviceController(&cfg).save(&c));
    EXPECT_EQ(cfg.getPath(), "/communication/serial");
    ConfigFile reread(path);
    QuorDeviceControllerConfig back;
    ConfigMgrQuorDeviceController(&reread).load(&back);
    EXPECT_EQ(back.protocol, "MEGATUNE");
    EXPECT_EQ(back.timeout, 40);
}

TEST(SerialConfigMgr, GroupsDefaultsAndSave)
{
    TempDir dir;
    wxString path = dir.write("v7azu.cfg", "comm_enabled=1\n");
    ConfigFile cfg(path);
    SerialConfig root;
    SerialConfigMgr(&cfg, "/").load(&root);
    // No port is stored, and the default depends on the manager: COM1 here, COM2 from
    // ConfigMgrCommunication on the same file.
    EXPECT_EQ(root.getPortName(), "COM1");
    CommunicationConfig comm;
    ConfigMgrCommunication(&cfg).load(&comm);
    EXPECT_EQ(comm.port, "COM2");

    SerialConfig gps;
    SerialConfigMgr gpsMgr(&cfg, "/gps");
    gpsMgr.load(&gps);
    EXPECT_EQ(gps.getBaudRate(), 9600);
    EXPECT_TRUE(gps.enabled);
    gps.setPortName("/dev/ttyACM0");
    gps.setBaudRate(4800);
    // The default is true, so reading back false proves the key was stored.
    gps.enabled = false;
    ASSERT_TRUE(gpsMgr.save(&gps));
    // This save ends at the root, not in the group it wrote.
    EXPECT_EQ(cfg.getPath(), "");
    ConfigFile reread(path);
    SerialConfig back;
    SerialConfigMgr(&reread, "/gps").load(&back);
    EXPECT_EQ(back.getPortName(), "/dev/ttyACM0");
    EXPECT_EQ(back.getBaudRate(), 4800);
    EXPECT_FALSE(back.enabled);
}

TEST(ConfigMgrAudio, MalformedRateGivesDefault)
{
    for (auto c : std::vector<std::pair<const char*, long>>{{"abc", 44100}, {"48000", 48000}})
    {
        TempDir dir;
        ConfigFile cfg(dir.write("v7azu.cfg", std::string("[audio]\nsampleRate=") + c.first + "\n"));
        AudioConfig audio;
        ConfigMgrAudio(&cfg).load(&audio);
        EXPECT_EQ(audio.sampleRate, c.second);
        // This load leaves its own group current, where ConfigMgrCommunication's load restores the
        // earlier one.
        EXPECT_EQ(cfg.getPath(), "/audio");
    }
}

TEST(ModbusConfigHelper, PageAndSafeDeviceFolder)
{
    struct Case
    {
        const char* address;
        // The page is the address's second-lowest byte: 0x2300 gives 0x23, which is 35. "12345" is
        // hex too, and 0x12345 also gives 0x23, the higher digit being cut off; "zz" falls back to
        // 0x2100, page 33.
        int page;
    } pages[] = {{"0x2300", 35}, {"12345", 0x23}, {"zz", 33}};
    for (const auto& c : pages)
    {
        ConfigFolders folders;
        ConfigHelper2::getConfig(0)->write("/communication/modbus/ModbusRealtimeAddress",
                                           wxString(c.address));
        EXPECT_EQ(ModbusConfigHelper::getRealTimePageNo(), c.page) << c.address;
    }
    // Fresh folders with no device name stored, which gives the folder "default".
    ConfigFolders folders;
    EXPECT_EQ(ModbusConfigHelper::getModbusDeviceDir(), folders.config("modbus/default/"));
    // Each slash becomes an underscore, so the name stays a single folder below modbus/. A bare
    // ".." has no slash to replace and would mean the parent, so it becomes "_".
    const char* names[][2] = {{"pump", "pump"}, {"../../etc", ".._.._etc"}, {"..", "_"}, {"a/b", "a_b"}};
    for (const auto& n : names)
    {
        ConfigHelper2::getConfig(0)->write("/communication/modbus/ModbusDeviceName", wxString(n[0]));
        EXPECT_EQ(ModbusConfigHelper::getModbusDeviceDir(), folders.config("modbus/") + n[1] + "/") << n[0];
    }
}

TEST(LogSearchHistoryHelper, LoadAndSave)
{
    TempDir dir;
    wxString path = dir.file("v7azu.cfg");
    ConfigFile cfg(path);
    wxArrayString list;
    list.Add("rpm > 3000");
    list.Add("");
    // History is stored as one text joined with ";", so an entry holding ";" comes back as two:
    // three entries saved, four loaded. The blank after the ";" is kept, and so is the empty
    // entry.
    list.Add("map < 50; tps > 10");
    ASSERT_TRUE(LogSearchHistoryHelper::Save("/MultiGraph", list, &cfg));
    ConfigFile reread(path);
    wxArrayString back;
    // Load replaces the list: "old" must not be among the four entries.
    back.Add("old");
    EXPECT_TRUE(LogSearchHistoryHelper::Load("/MultiGraph", back, &reread));
    EXPECT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0], "rpm > 3000");
    EXPECT_EQ(back[1], "");
    EXPECT_EQ(back[2], "map < 50");
    EXPECT_EQ(back[3], " tps > 10");
    // An empty list, or one holding just an empty text, is not saved, and the stored history stays
    // as it was.
    EXPECT_FALSE(LogSearchHistoryHelper::Save("/MultiGraph", wxArrayString(), &reread));
    wxArrayString single;
    single.Add("");
    EXPECT_FALSE(LogSearchHistoryHelper::Save("/MultiGraph", single, &reread));
    EXPECT_EQ(reread.getValue("/MultiGraph", "history", ""), "rpm > 3000;;map < 50; tps > 10");
    ConfigFile empty(dir.file("other.cfg"));
    EXPECT_FALSE(LogSearchHistoryHelper::Load("/MultiGraph", back, &empty));
    // A load that finds no history still empties the caller's list.
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(LogSearchHistoryHelper::Load("/MultiGraph", back, nullptr));
}
