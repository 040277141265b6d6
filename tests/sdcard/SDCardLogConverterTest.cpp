// Downloaded card logs become block logs that the log reader reads back packet by packet, and trigger
// logs of the downloaded bytes; the saved-log store remembers them per card.
#include "sdcard/SDCardLogConverter.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAPacket.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "sdcard/SDCardSavedLogManager.h"
#include "tests/support/BlockLogReadBack.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

namespace {
using Bytes = std::vector<unsigned char>;

// Points the work and the config folder at one temporary folder, so the logs written and the
// saved-log database both land where the tests look. dir is declared before scope, so it is built
// first and outlives it.
struct Folders
{
    Folders()
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        DirHelper::SetPath(DH_CONFIG, dir.path());
    }
    wxArrayString files(const wxString& pattern) const
    {
        wxArrayString found;
        // wxDIR_FILES without wxDIR_DIRS keeps the search in the top folder; files in subfolders
        // are not counted.
        wxDir::GetAllFiles(dir.path(), &found, pattern, wxDIR_FILES);
        found.Sort();
        return found;
    }
    TempDir dir;
    DirHelper::Scope scope;
};

// Joins a log's sectors into one buffer, as a download would deliver them. The end sector belongs
// to the log, so a log with start equal to end still gives 512 bytes.
Bytes sectorsOf(const SimSdCard& card, const SimSdCard::Log& log)
{
    Bytes out;
    for (unsigned s = log.start; s <= log.end; ++s)
    {
        const Bytes one = card.sector(s);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// The serial number and version differ on purpose from those of the simulated card: a header or
// file name taken from the connected ECU instead of the card's own records would fail the checks.
FirmwareInfo connectedEcu()
{
    FirmwareInfo info;
    info.setSerialNumber("v7.1_u000001");
    info.setFirmwareVersion("1.2.0");
    return info;
}
} // namespace

TEST(SDCardLogConverter, TriggerLogBecomesABlockLogAndATriggerLog)
{
    Folders folders;
    SimSdCard card;
    card.addTriggerLog(40);
    const SimSdCard::Log log = card.logs()[0];
    const Bytes data = sectorsOf(card, log);
    FirmwareInfo info = connectedEcu();
    SDCardLogConverter converter(&info, nullptr, nullptr);
    // The position counts from 0 while the file name counts from 1 with three digits, so 2 appears
    // as "-003-".
    converter.setPosition(2);
    ASSERT_TRUE(converter.SaveTFDataToFile(data.data(), static_cast<unsigned>(data.size())));

    // Named after the card's serial number and the log's place in the list.
    const wxString block = converter.getBlockLogPath();
    EXPECT_TRUE(wxFileName(block).GetFullName().StartsWith("v7.1_u054321-003-SDCard-")) << block;
    EXPECT_TRUE(block.EndsWith(".quorlog"));
    EXPECT_EQ(folders.files("*.part").size(), 0u);

    StringHash header;
    const std::vector<VEZAPacket> packets = blockLogPackets(block, &header);
    EXPECT_EQ(header["SerialNumber"], SimSdCard::serialText());
    EXPECT_EQ(header["Version"], "1.1.96");
    EXPECT_EQ(header["CompilationTime"], SimSdCard::compileTime());
    EXPECT_EQ(header["Signature"], SimSdCard::signature());
    // Compared in upper case, so the case of the hex digits does not matter.
    EXPECT_EQ(header["CompileOptions"].Upper(), "1234ABCD");

    // The 22 EEPROM packets first (the records came before the first sample), then one realtime packet
    // per realtime frame and a GPS packet per GPS fix, counted together.
    ASSERT_EQ(packets.size(), 22u + log.records.size() + log.gpsFrames.size());
    const Bytes eeprom = SimSdCard::eepromImage();
    // Each packet is an index byte and 192 bytes of the image, 193 in all. 22 packets hold 4224
    // bytes but the image has 4096, so the last one, starting at 4032, carries 64 image bytes and
    // then 128 zeros.
    for (unsigned k = 0; k < 22; ++k)
    {
        ASSERT_EQ(packets[k].getType(), 160);
        ASSERT_EQ(packets[k].size(), 193);
        EXPECT_EQ(packets[k].data()[0], k);
        for (unsigned i = 0; i < 192; ++i)
        {
            const unsigned at = k * 192 + i;
            ASSERT_EQ(packets[k].data()[1 + i], at < 4096 ? eeprom[at] : 0) << at;
        }
    }
    // Each kind has its own counter, so the packets may interleave freely while the records must
    // still come in the order they were logged.
    size_t record = 0, gps = 0;
    for (size_t i = 22; i < packets.size(); ++i)
    {
        const VEZAPacket& p = packets[i];
        ASSERT_EQ(p.getType(), 7);
        // The header is a running counter shared by both kinds. It starts at 0 after the EEPROM
        // packets and wraps after 255.
        EXPECT_EQ(p.getHeader(), static_cast<unsigned char>(i - 22));
        if (p.getSubType() == 1)
        {
            const Bytes& body = log.records[record++];
            // Three bytes precede the body and the two CRC bytes follow it, low byte first.
            ASSERT_EQ(p.size(), body.size() + 2 + 3);
            EXPECT_TRUE(std::equal(body.begin(), body.end(), p.data() + 3));
            const uint16_t crc = SimTriggerFrameEcu::crc(body);
            EXPECT_EQ(p.data()[3 + body.size()], crc & 0xFF);
        }
        else
        {
            ASSERT_EQ(p.getSubType(), 32);
            ++gps;
            const unsigned char* g = p.data() + 3;
            EXPECT_EQ(g[8] << 16 | g[9] << 8 | g[10], 11234); // 123.45 m
            EXPECT_EQ(g[11] << 8 | g[12], 123);               // 12.3 knots
            EXPECT_EQ(g[13], 0xFF);
            // Big-endian, like the other multi-byte GPS fields. gps has already been incremented
            // here, so the first fix expects 48071238 and each later one 5 more.
            EXPECT_EQ(g[0] << 24 | g[1] << 16 | g[2] << 8 | g[3], 4807 * 10000 + 1234 + 5 * gps - 1);
            // Three numbers packed into 16 bits: 13 from bit 11 up, 12 in bits 7 to 10 and 11 in
            // the low seven bits, which gives the bytes 0x6E and 0x0B.
            EXPECT_EQ(g[14] << 8 | g[15], 13 << 11 | 12 << 7 | 11);
        }
    }
    // The loop only checks packets that are present; these totals prove that neither kind took the
    // place of the other.
    EXPECT_EQ(record, log.records.size());
    EXPECT_EQ(gps, log.gpsFrames.size());

    // The trigger log is the header block and the downloaded bytes.
    const std::string trigger = TempDir::read(converter.getTriggerLogPath());
    ASSERT_EQ(trigger.size(), 512 + data.size());
    EXPECT_EQ(memcmp(data.data(), trigger.data() + 512, data.size()), 0);
    EXPECT_NE(trigger.find("SerialNumber"), std::string::npos);
    EXPECT_TRUE(
        wxFileName(converter.getTriggerLogPath()).GetFullName().StartsWith("v7.1_u054321-003-SDCard-"));
}

// A sector of this format holds equal-sized records in its first 511 bytes and their size in the
// last byte. Only whole records become packets.
TEST(SDCardLogConverter, BlockRecordSectors)
{
    Folders folders;
    FirmwareInfo info = connectedEcu();
    struct Case
    {
        unsigned char size;
        size_t packets;
    };
    // The packet count is 511 / size rounded down: 100 gives 5 and leaves 11 bytes unused, 69
    // gives 7. Size 0 gives none, and neither does 253, because the three extra bytes would make a
    // packet of 256; 252 gives the largest, 255.
    for (const Case& c : {Case{0, 0}, Case{100, 5}, Case{1, 511}, Case{69, 7}, Case{252, 2}, Case{253, 0}})
    {
        Bytes sector(512);
        // The pattern repeats only after 256 bytes, so a record cut at a slightly wrong offset
        // does not compare equal.
        for (size_t i = 0; i < 511; ++i)
            sector[i] = static_cast<unsigned char>(i * 3 + 1);
        sector[511] = c.size;
        SDCardLogConverter converter(&info, nullptr, nullptr);
        const bool saved = converter.SaveDataToFile(sector.data(), 512);
        EXPECT_EQ(saved, c.packets > 0) << int(c.size);
        if (!saved)
            continue;
        const std::vector<VEZAPacket> packets = blockLogPackets(converter.getBlockLogPath());
        ASSERT_EQ(packets.size(), c.packets) << int(c.size);
        EXPECT_EQ(packets[0].size(), c.size + 3);
        // For size 1 the last of 511 packets has number 510, which wraps to 254.
        EXPECT_EQ(packets.back().getHeader(), static_cast<unsigned char>((c.packets - 1) & 0xFF));
        // Checking the last record also checks the step between records: for size 100 it must hold
        // bytes 400 to 499.
        EXPECT_TRUE(std::equal(sector.begin() + (c.packets - 1) * c.size, sector.begin() + c.packets * c.size,
                               packets.back().data() + 3));
        EXPECT_TRUE(converter.getTriggerLogPath().empty());
    }
    // A log without records leaves no file behind.
    EXPECT_EQ(folders.files("*.quorlog").size(), 4u);
    EXPECT_EQ(folders.files("*.part").size(), 0u);
}

TEST(SDCardLogConverter, FrameLimitsIdentityRecordsAndEmptyLogs)
{
    Folders folders;
    FirmwareInfo info = connectedEcu();
    auto sectorOf = [](const std::vector<Bytes>& bodies) {
        Bytes sector;
        for (const Bytes& body : bodies)
        {
            const Bytes wire = SimTriggerFrameEcu::wire(body);
            sector.insert(sector.end(), wire.begin(), wire.end());
        }
        // Rounds up to whole sectors and fills with zeros: 513 bytes become 1024, while 512 stay
        // 512.
        sector.resize(((sector.size() + 511) / 512) * 512, 0);
        return sector;
    };
    // Builds a body from the wanted frame size: 252 means 249 filler bytes, the closing 32 and two
    // CRC bytes that are not part of the body.
    auto realtime = [](size_t frameBytes) {
        Bytes body(frameBytes - 3, 0x11); // the frame holds the body, then two CRC bytes
        body.push_back(32);
        return body;
    };
    {
        // Frames of 252 bytes give packets of 255; 253 bytes give none.
        const Bytes data = sectorOf({realtime(252), realtime(253)});
        SDCardLogConverter converter(&info, nullptr, nullptr);
        ASSERT_TRUE(converter.SaveTFDataToFile(data.data(), static_cast<unsigned>(data.size())));
        const std::vector<VEZAPacket> packets = blockLogPackets(converter.getBlockLogPath());
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].size(), 255);
    }
    {
        // Identity records: options after the first 0 byte as hex, or zeros; the version from "v1.2.3".
        SDCardLogConverter converter(&info, nullptr, nullptr);
        IntArray options;
        // The byte before 114 selects the kind of identity record: 4 for the options here, 5 for
        // the signature below. The last two zeros fill the place of the CRC and do not count as
        // the 0 byte that ends the text.
        for (int b : {int('x'), int('y'), 4, 114, 0, 0})
            options.Add(b);
        converter.fillLogHeader(options);
        EXPECT_EQ(StringHash(converter.getCardHeader())["comp_opt"], "00000000");
        IntArray signature;
        for (char c : std::string("Quor v1.12.3x"))
            signature.Add(c);
        for (int b : {0, 5, 114, 0, 0})
            signature.Add(b);
        converter.fillLogHeader(signature);
        EXPECT_EQ(StringHash(converter.getCardHeader())["signature"], "Quor v1.12.3x");
        EXPECT_EQ(StringHash(converter.getCardHeader())["version"], "1.12.3");
        IntArray plain;
        for (char c : std::string("no version"))
            plain.Add(c);
        for (int b : {5, 114, 0, 0})
            plain.Add(b);
        // A fresh converter is needed, since the first one already holds a version from the
        // signature before.
        SDCardLogConverter other(&info, nullptr, nullptr);
        other.fillLogHeader(plain);
        EXPECT_EQ(StringHash(other.getCardHeader()).count("version"), 0u);
        // EEPROM bytes past the image are dropped.
        IntArray eeprom;
        for (int i = 0; i < 10; ++i)
            eeprom.Add(0xA0 + i);
        // The address follows the data, high byte first: 0x0FFC is 4092. Of the ten bytes, four
        // fit at 4092 to 4095 and the other six fall past the end.
        for (int b : {0x0F, 0xFC, 117})
            eeprom.Add(b);
        eeprom.Add(0), eeprom.Add(0);
        other.fillEeprom(eeprom);
        EXPECT_EQ(other.getEeprom()[4092], 0xA0);
        EXPECT_EQ(other.getEeprom()[4095], 0xA3);
    }
    {
        // Nothing to convert: no file, nothing reported as saved.
        SDCardLogConverter converter(&info, nullptr, nullptr);
        EXPECT_FALSE(converter.SaveTFDataToFile(nullptr, 0));
        // A well-formed frame that carries only identity gives no packet, so it must not produce a
        // log either.
        const Bytes identityOnly = sectorOf({{'a', 'b', 3, 114}});
        EXPECT_FALSE(
            converter.SaveTFDataToFile(identityOnly.data(), static_cast<unsigned>(identityOnly.size())));
        EXPECT_TRUE(converter.getBlockLogPath().empty());
        // The one log is from the 252-byte frame at the top of this test.
        EXPECT_EQ(folders.files("*.quorlog").size(), 1u);
    }
    // A card's serial text cannot lead the file out of the folder.
    EXPECT_EQ(SDCardLogConverter::fileNamePart("../../etc/v1"), ".._.._etc_v1");
    // Replacing separators would leave ".." as it is, and that names the parent folder, so it gets
    // a fixed name instead.
    EXPECT_EQ(SDCardLogConverter::fileNamePart(".."), "UNKNOWN");
}

TEST(SDCardLogConverter, AFailedWriteIsNoSave)
{
    Folders folders;
    SimSdCard card;
    card.addTriggerLog(10);
    const Bytes data = sectorsOf(card, card.logs()[0]);
    FirmwareInfo info = connectedEcu();
    SDCardLogConverter converter(&info, nullptr, nullptr);
    // Makes the write stage fail until the end of the test. It is set up after the input is ready,
    // so only the save is affected.
    AtomicFile::ScopedFault fault([](AtomicFile::Stage stage) { return stage == AtomicFile::STAGE_WRITE; });
    EXPECT_FALSE(converter.SaveTFDataToFile(data.data(), static_cast<unsigned>(data.size())));
    EXPECT_EQ(folders.files("*.triggerlog").size(), 0u);
}

TEST(SDCardSavedLogManager, RemembersSavedLogsPerCard)
{
    Folders folders;
    const wxArrayInt card = [] {
        wxArrayInt a;
        for (int s : {256, 300, 400, 500, 600, 700})
            a.Add(s);
        return a;
    }();
    EXPECT_EQ(SDCardSavedLogManager::createHash(card).length(), 32u);
    // MD5 of "00000256000003000000040000000500" + "00000600".
    EXPECT_EQ(SDCardSavedLogManager::createHash(card), "5dd0bf9ff990ee450640fd2a7391d365");
    {
        SDCardSavedLogManager store(card);
        EXPECT_TRUE(store.getSavedIds()->empty());
        EXPECT_TRUE(store.saveFile(1));
        // Saving a log again succeeds and adds no second entry; the list below repeats 1 once
        // more, so three ids remain: 1, 3 and 4.
        EXPECT_TRUE(store.saveFile(1));
        wxArrayInt more;
        more.Add(3), more.Add(4), more.Add(1);
        EXPECT_TRUE(store.saveFile(more));
    }
    // The first store is gone by now, so these ids must come from the database.
    SDCardSavedLogManager again(card);
    wxArrayInt saved = *again.getSavedIds();
    saved.Sort([](int* a, int* b) { return *a - *b; });
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(saved[2], 4);

    // Logs appended to the card keep its identity; an erased card (other first logs) has none saved;
    // a card of four logs has no identity.
    wxArrayInt appended(card);
    appended.Add(900);
    EXPECT_EQ(SDCardSavedLogManager(appended).getSavedIds()->size(), 3u);
    wxArrayInt erased(card);
    erased[0] = 257;
    EXPECT_TRUE(SDCardSavedLogManager(erased).getSavedIds()->empty());
    wxArrayInt four(card);
    // Removes 600 and 700, which leaves one log fewer than the hash needs.
    four.RemoveAt(4, 2);
    SDCardSavedLogManager small(four);
    EXPECT_FALSE(small.saveFile(0));
    EXPECT_TRUE(small.getSavedIds()->empty());
}

TEST(SDCardSavedLogManager, ADamagedDatabaseGreysNothing)
{
    Folders folders;
    folders.dir.write("sdcardlogs.db", std::string(4096, 'x'));
    wxArrayInt card;
    // Five logs are enough for an identity, so the refusals below come from the unreadable
    // database and not from a short list.
    for (int s : {256, 300, 400, 500, 600})
        card.Add(s);
    SDCardSavedLogManager store(card);
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.saveFile(0));
    // The list must exist even when the database did not open, since callers dereference it
    // without a check.
    EXPECT_TRUE(store.getSavedIds()->empty());
}
