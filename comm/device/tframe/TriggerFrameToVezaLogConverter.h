// Converts a recorded stream of trigger-frame answers (ECU details, page list, pages, then realtime and
// GPS answers) into a block log that the program can replay: the identity from the details, the pages
// as page packets, every later realtime or GPS answer as a realtime packet.
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/Observable.h"
#include "firmware/id/FirmwareInfo.h"

#include <functional>
#include <memory>

class MTConfigData;

class TriggerFrameToVezaLogConverter : public Observable
{
public:
    /// Loads the ECU description of a firmware into the converter's own description.
    using DescriptionLoader = std::function<void(const FirmwareInfo&, MTConfigData&)>;

    /// Details bits; all four make 15.
    enum Detail
    {
        DETAIL_COMPILATION_TIME = 1,
        DETAIL_SERIAL_NUMBER = 2,
        DETAIL_SIGNATURE = 4,
        DETAIL_CODE_VERSION = 8
    };
    static constexpr int GpsPayloadLength = 21;
    /// Assumed average frame size of the progress estimate.
    static constexpr int AverageFrameBytes = 75;

    /// Without a loader the description is parsed with MTConfigHelper::parseMTConfigData.
    explicit TriggerFrameToVezaLogConverter(DescriptionLoader loader = DescriptionLoader());
    ~TriggerFrameToVezaLogConverter() override;

    /// The whole conversion; returns the output name, empty when the file could not be read. The
    /// observers are told the progress on the calling thread.
    wxString convert(const wxString& fileName);
    bool isAllEcuDetailsReceived() const { return m_details == 15; }
    const wxString& getOutputName() const { return m_outputName; }
    const FirmwareInfo& getFirmwareInfo() const { return m_info; }
    /// Closes the output: its last block is written.
    void close();

    void processTriggerFramePacket(const TriggerFrameEx& frame);

private:
    void processEcuDetailsPacket(const TriggerFrameEx& frame);
    void processPagesInfoPacket(const TriggerFrameEx& frame);
    void processPagePacket(const TriggerFrameEx& frame);
    void processRealtimePacket(const TriggerFrameEx& frame);
    void processGpsPacket(const TriggerFrameEx& frame);
    void initVezaLogger();

    int m_state = 0;
    int m_details = 0;
    int m_nextPageIndex = 0;
    IntArray m_pageFlags;
    wxString m_inputName;
    VEZAFileLogger m_logger{VEZAFileLogger::DEFAULT_BLOCK_SIZE};
    FirmwareInfo m_info;
    std::unique_ptr<MTConfigData> m_description;
    std::unique_ptr<VEZAPacketFactory> m_factory;
    unsigned char m_gpsPacket[GpsPayloadLength] = {};
    wxString m_outputName;
    DescriptionLoader m_loader;
};
