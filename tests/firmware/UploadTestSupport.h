// Helpers of the configuration upload tests: the folders of the upload fixture (description, firmware
// header, default configuration, fixed filters, rules file of firmware 1.1.90, the simulated ECU's),
// configuration text built from a table of scalar values, and the simulated ECU with its description and
// link settings that the uploads over a pty run against.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "config/CommunicationConfig.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/firmware/FirmwareTestSupport.h"
#include "tests/support/SimK7Ecu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The scalars of the fixture's firmware header in page order (236 bytes on page 5).
inline std::vector<std::string> uploadScalarNames()
{
    std::vector<std::string> names = {"rpm_limit",  "kpa_conf",   "prohibit_config", "prohibit_h",
                                      "prohibit_l", "spark_lock", "ign_out[0]",      "ign_out[1]",
                                      "ign_out[2]", "ign_out[3]"};
    for (int i = 0; i < 226; ++i)
    {
        char name[16];
        snprintf(name, sizeof name, "cal_%03d", i);
        names.push_back(name);
    }
    return names;
}

/// Page offset of a scalar of the fixture's header.
inline int uploadScalarOffset(const std::string& name)
{
    const std::vector<std::string> names = uploadScalarNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

constexpr int UploadMapPage = 1;
constexpr int UploadScalarPage = 5;
constexpr int UploadMapBytes = 80;     // j 8x8, j_r 8, j_k 8
constexpr int UploadScalarBytes = 240; // 236 members, a few spare

/// Every folder the upload reads, pointed at the fixture for the scope.
struct UploadFolders
{
    UploadFolders()
        : config(DH_CONFIG, firmwareTestData("upload/config")),
          projects(DH_PROJECTS, firmwareTestData("upload/projects")),
          descriptions(DH_FW_DESC, firmwareTestData("upload/projects")),
          defaults(DH_DEFAULT_FW_CONFIGS, firmwareTestData("upload/defaultfirmwareconfigs"))
    {
    }
    DirHelper::Scope scope;
    ScopedFolder config, projects, descriptions, defaults;
};

/// A configuration text of firmware 1.1.90: every scalar of the header with `base` + its offset (low
/// byte), overridden by `values`; names mapped to -1 are left out. With `map` the 8 x 8 map "j" (cell
/// value `mapBase` + row) and its axes follow.
inline std::string uploadConfigText(const std::string& serial, const std::map<std::string, int>& values,
                                    bool allScalars = true, bool map = true, int mapBase = 0x60,
                                    int base = 0x20)
{
    std::string text = "#Version: 1.1.90\n#SerialNumber: " + serial + "\n";
    const std::vector<std::string> names = uploadScalarNames();
    char line[64];
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto found = values.find(names[i]);
        if (!allScalars && found == values.end())
            continue;
        const int value = found != values.end() ? found->second : ((base + static_cast<int>(i)) & 0xFF);
        if (value < 0)
            continue;
        snprintf(line, sizeof line, "%s=%02X\n", names[i].c_str(), value);
        text += line;
    }
    if (map)
    {
        for (int r = 0; r < 8; ++r)
        {
            snprintf(line, sizeof line, "j[%d]=", r);
            text += line;
            for (int c = 0; c < 8; ++c)
            {
                snprintf(line, sizeof line, "%s%02X", c ? " " : "", (mapBase + r) & 0xFF);
                text += line;
            }
            text += "\n";
        }
        text += "j[r]=0A 0F 14 19 1E 23 28 2D\nj[k]=14 1E 28 32 3C 46 50 5A\n";
    }
    return text;
}

/// The simulated ECU's pages: the map (program page 1) and the scalars (program page 5).
constexpr int UploadEcuMapIndex = 0;
constexpr int UploadEcuScalarIndex = 1;

/// What the ECU holds at the start: the image of uploadConfigText(serial, {}) with the prohibit bytes of
/// firmware 1.1.90, so that a whole file of it verifies.
inline std::vector<unsigned char> uploadInitialMap()
{
    std::vector<unsigned char> bytes(UploadMapBytes);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            bytes[static_cast<size_t>(r * 8 + c)] = static_cast<unsigned char>(0x60 + r);
    const unsigned char axes[16] = {0x0A, 0x0F, 0x14, 0x19, 0x1E, 0x23, 0x28, 0x2D,
                                    0x14, 0x1E, 0x28, 0x32, 0x3C, 0x46, 0x50, 0x5A};
    std::copy(axes, axes + 16, bytes.begin() + 64);
    return bytes;
}

inline std::vector<unsigned char> uploadInitialScalars()
{
    std::vector<unsigned char> bytes(UploadScalarBytes);
    for (int i = 0; i < 236; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(0x20 + i);
    bytes[static_cast<size_t>(uploadScalarOffset("prohibit_h"))] = 0x04;
    bytes[static_cast<size_t>(uploadScalarOffset("prohibit_l"))] = 0xDA;
    return bytes;
}

/// The description of the two pages as the simulated ECU serves them.
inline std::unique_ptr<VEZADescriptor> uploadDescriptor()
{
    auto descriptor = std::make_unique<VEZADescriptor>();
    descriptor->addPage(UploadMapPage, "0xE1", "0xD1", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_VE", 0, UploadMapBytes, "t1");
    descriptor->addVEZATableToPage(UploadMapPage, "VEZA_TABLE_VE");
    descriptor->addQd2EcuId(UploadMapPage, UploadEcuMapIndex);
    descriptor->addPage(UploadScalarPage, "0xE5", "0xD5", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_IGN", 0, UploadScalarBytes, "t5");
    descriptor->addVEZATableToPage(UploadScalarPage, "VEZA_TABLE_IGN");
    descriptor->addQd2EcuId(UploadScalarPage, UploadEcuScalarIndex);
    descriptor->m_burnCommand = "B";
    return descriptor;
}

/// The ECU's two pages with their burn command, and the link settings of the uploads: the serial port
/// `port` found at 9600 baud, moved to 57600, a 100 ms answer time-out and three realtime errors.
inline void prepareUploadLink(SimK7Ecu& ecu, CommunicationConfig& config, const wxString& port)
{
    ecu.addPage(0xE1, 0xD1, uploadInitialMap());
    ecu.addPage(0xE5, 0xD5, uploadInitialScalars());
    ecu.setBurnCommand('B');
    config.mode = "SERIAL";
    config.port = port;
    config.serialBaudrate = 9600;
    config.preferredBaudrate = 57600;
    config.timeout = 100;
    config.rterrorcount = 3;
}
