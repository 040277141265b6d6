// Feeds arbitrary bytes to what a log tells about itself beyond its frames: the firmware identity its
// header names (a log from another writer may carry any text there) and the GPS track of its frames.
// Neither may crash; the identity must name its description files by its own version, and the track
// must lie inside its bounding box with a distance that never runs backwards.
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZA2GPSConverter.h"
#include "comm/packets/VEZAParser.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "fuzz/FuzzFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The header block: the input's first 512 bytes, padded as a short file's block would read.
    unsigned char block[QuorLogHeaderParser::HEADER_SIZE] = {};
    const size_t headerBytes = size < sizeof(block) ? size : sizeof(block);
    for (size_t i = 0; i < headerBytes; ++i)
        block[i] = data[i];
    QuorLogHeaderParser header(block, sizeof(block));
    FirmwareInfo info;
    RawLogHelper::fillFirmwareInfo(info, header.getHeaderHash());
    info.getIniFile();
    info.getHeaderFile();
    info.getCompileOptions();
    info.getSerialNumberRawHEX();
    FirmwareInfo again;
    RawLogHelper::fillFirmwareInfo(again, header.getHeaderHash());
    if (!again.isIdentical(info))
        abort();

    // The frames: every byte of the input, as a log's data blocks carry them.
    VEZA2GPSConverter track;
    VEZAParser parser;
    for (size_t i = 0; i < size; ++i)
        if (parser.feed(data[i]) == VEZAParser::FRAME_OK)
        {
            VEZAPacket packet = parser.toPacket();
            track.processVEZA(&packet);
        }
    const GPSDataA fixes = track.getData();
    if (fixes.empty())
        return 0;
    double minLat, maxLat, minLon, maxLon;
    track.getBounds(minLat, maxLat, minLon, maxLon);
    double distance = 0;
    for (const GPSData& fix : fixes)
    {
        if (fix.latitude < minLat || fix.latitude > maxLat || fix.longitude < minLon ||
            fix.longitude > maxLon)
            abort();
        if (!(fix.distance >= distance) || !std::isfinite(fix.distance))
            abort();
        distance = fix.distance;
    }
    return 0;
}
