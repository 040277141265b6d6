#include "comm/device/tframe/TriggerFrameToVezaLogConverter.h"

#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "comm/packets/TriggerFrameReceiver.h"
#include "common/Logger.h"
#include "common/Version.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/filename.h>
#include <wx/wfstream.h>

namespace {
void logGreen(const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(0, 255, 0));
    Logger::logf(LOG_MESSAGE, "%s", text);
}

int word(const IntArray& v, size_t i)
{
    return ((v[i] & 0xFF) << 8) | (v[i + 1] & 0xFF);
}
} // namespace

TriggerFrameToVezaLogConverter::TriggerFrameToVezaLogConverter(DescriptionLoader loader)
    : m_description(std::make_unique<MTConfigData>()),
      m_factory(std::make_unique<VEZAPacketFactory>(&m_description->getVEZADescriptor())),
      m_loader(std::move(loader))
{
}

TriggerFrameToVezaLogConverter::~TriggerFrameToVezaLogConverter()
{
    close();
}

void TriggerFrameToVezaLogConverter::close()
{
    if (m_logger.isLogEnabled())
        m_logger.enableLog(false);
}

wxString TriggerFrameToVezaLogConverter::convert(const wxString& fileName)
{
    m_outputName.clear();
    wxFileInputStream input(fileName);
    if (!input.IsOk())
        return m_outputName;
    const wxFileOffset length = input.GetLength();
    m_inputName = fileName;
    const int total = static_cast<int>(std::max<wxFileOffset>(length, 0) / AverageFrameBytes);
    TriggerFrameFSMCRC receiver;
    int frames = 0;
    unsigned char buffer[4096];
    while (!input.Eof())
    {
        input.Read(buffer, sizeof buffer);
        const size_t got = input.LastRead();
        if (got == 0)
            break;
        for (size_t i = 0; i < got; ++i)
        {
            if (!receiver.parse(buffer[i]))
                continue;
            processTriggerFramePacket(TriggerFrameEx(receiver.getFrame(), true));
            ++frames;
            notifyObservers(frames, total);
        }
    }
    if (total == 0)
        notifyObservers(1, 1);
    else
        notifyObservers(total, total);
    return m_outputName;
}

void TriggerFrameToVezaLogConverter::processTriggerFramePacket(const TriggerFrameEx& frame)
{
    const int type = frame.getType();
    switch (m_state)
    {
    case 0:
        if (type == TriggerFrameEx::READ_ECU_DETAILS_RESPONSE)
            processEcuDetailsPacket(frame);
        break;
    case 1:
        if (type == TriggerFrameEx::GET_PAGE_LEN_CRC_RESPONSE)
            processPagesInfoPacket(frame);
        break;
    case 2:
        if (type == TriggerFrameEx::SRAM_READ_RESPONSE)
        {
            processPagePacket(frame);
        }
        else if (type == TriggerFrameEx::READ_REALTIME_RESPONSE)
        {
            m_state = 3;
            processRealtimePacket(frame);
        }
        else if (type == 48)
        {
            m_state = 3;
            processGpsPacket(frame);
        }
        break;
    case 3:
        if (type == TriggerFrameEx::READ_REALTIME_RESPONSE)
            processRealtimePacket(frame);
        else if (type == 48)
            processGpsPacket(frame);
        break;
    default:
        break;
    }
}

void TriggerFrameToVezaLogConverter::processEcuDetailsPacket(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    if (body.size() <= 2)
    {
        Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
        Logger::logf(LOG_MESSAGE, "Invalid TriggerFrame size!");
        return;
    }
    const int subtype = body[body.size() - 2];
    const wxString text = FirmwareInfoHandler::getDataAsString(frame);
    switch (subtype)
    {
    case 2:
        logGreen("COMPILATION_TIME: >" + text + "<");
        m_info.setCompilationTime(text);
        m_details |= DETAIL_COMPILATION_TIME;
        break;
    case 3:
        logGreen("SERIAL_NUMBER: >" + text + "<");
        m_info.setSerialNumber(text);
        m_details |= DETAIL_SERIAL_NUMBER;
        break;
    case 4:
        logGreen("SIGNATURE: >" + text + "<");
        applyFirmwareSignature(m_info, text, false);
        m_details |= DETAIL_SIGNATURE;
        break;
    case 5:
        logGreen("MTCODEVER: >" + text + "<");
        m_info.setSignature(text);
        m_details |= DETAIL_CODE_VERSION;
        break;
    default:
        return;
    }
    if (!isAllEcuDetailsReceived())
        return;
    initVezaLogger();
    if (m_loader)
        m_loader(m_info, *m_description);
    else
        MTConfigHelper::parseMTConfigData(m_info, m_description.get(), true);
    m_state = 1;
}

void TriggerFrameToVezaLogConverter::processPagesInfoPacket(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const size_t k = (body.size() - 1) / 3;
    for (size_t i = 2 * k; i < 3 * k; ++i)
        m_pageFlags.push_back(body[i]);
    m_state = 2;
}

void TriggerFrameToVezaLogConverter::processPagePacket(const TriggerFrameEx& frame)
{
    int index = m_nextPageIndex;
    while (index < static_cast<int>(m_pageFlags.size()) && m_pageFlags[static_cast<size_t>(index)] == 0)
        ++index;
    if (index >= static_cast<int>(m_pageFlags.size()))
        return;
    m_nextPageIndex = index + 1;
    const int page = m_description->getVEZADescriptor().getQdPageNo(index);
    VEZAPacketList packets = m_factory->create(&frame, page);
    for (VEZAPacket* packet : packets)
    {
        m_logger.process(*packet);
        delete packet;
    }
}

void TriggerFrameToVezaLogConverter::processRealtimePacket(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const size_t data = body.size() - 1;
    if (data > static_cast<size_t>(VEZAPacket::VEZA_MAX_INT_DATA))
    {
        // The one-byte VEZA length cannot carry it; a cut record would replay as wrong values.
        Logger::log(LOG_ERROR, wxString::Format("Realtime answer of %u bytes skipped", unsigned(data)));
        return;
    }
    m_logger.process(VEZAPacket(0, 7, 1, static_cast<unsigned char>(data), body));
}

void TriggerFrameToVezaLogConverter::processGpsPacket(const TriggerFrameEx& frame)
{
    const IntArray& v = frame.getData();
    if (v.size() < 18)
        return;
    unsigned char* p = m_gpsPacket;
    p[0] = 0;
    p[1] = 0;
    p[2] = 32;
    const unsigned latitude = static_cast<unsigned>(word(v, 0)) * 10000u + static_cast<unsigned>(word(v, 2));
    const unsigned longitude = static_cast<unsigned>(word(v, 4)) * 10000u + static_cast<unsigned>(word(v, 6));
    const unsigned altitude = static_cast<unsigned>((word(v, 8) * 100 + (v[10] & 0xFF)) / 10 + 10000);
    const unsigned speed = static_cast<unsigned>((v[11] & 0xFF) * 10 + (v[12] & 0xFF));
    for (int i = 0; i < 4; ++i)
    {
        p[3 + i] = static_cast<unsigned char>(latitude >> (24 - 8 * i));
        p[7 + i] = static_cast<unsigned char>(longitude >> (24 - 8 * i));
    }
    p[11] = static_cast<unsigned char>(altitude >> 16);
    p[12] = static_cast<unsigned char>(altitude >> 8);
    p[13] = static_cast<unsigned char>(altitude);
    p[14] = static_cast<unsigned char>(speed >> 8);
    p[15] = static_cast<unsigned char>(speed);
    p[16] = 0xFF;
    for (int i = 0; i < 4; ++i)
        p[17 + i] = static_cast<unsigned char>(v[static_cast<size_t>(13 + i)]);
    m_logger.process(VEZAPacket(0, 7, GpsPayloadLength, m_gpsPacket, 0));
}

void TriggerFrameToVezaLogConverter::initVezaLogger()
{
    const wxFileName input(m_inputName);
    wxString serial = m_info.getSerialNumber();
    // The serial number comes from the recording: it names a file, so it must not name a folder.
    serial.Replace("/", "_");
    serial.Replace("\\", "_");
    serial.Replace("..", "_");
    m_outputName = input.GetPathWithSep() + serial + "-" + input.GetName() + ".quorlog";
    QuorlogHeaderFields fields;
    fields.creator = wxString(QuorVersion::Name) + " " + QuorVersion::Text;
    fields.version = m_info.getFirmwareVersionText();
    fields.serialNumber = m_info.getSerialNumber();
    fields.compilationTime = m_info.getCompilationTime();
    fields.signature = m_info.getSignature();
    fields.compileOptions = m_info.getCompileOptions();
    m_logger.setHeader(fields.toText(2, false, wxDateTime::Now()));
    m_logger.setFile(m_outputName);
    m_logger.setSaveSDCard(true);
    m_logger.enableLog(true);
}
