#include "comm/link/CommunicationLogger.h"

#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "config/SettingsText.h"

#include <wx/filefn.h>

const int idLogTimer = wxNewId();

bool CharactersTextFile::OnRead(const wxMBConv&)
{
    // A byte that is no UTF-8 changes only itself: the earlier records are written back byte for byte.
    std::string bytes;
    if (!AtomicFile::readAll(GetName(), bytes, 64 << 20))
        return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    const wxString text = SettingsText::decode(bytes);
    size_t start = 0;
    while (start < text.length())
    {
        size_t end = text.find('\n', start);
        const bool last = end == wxString::npos;
        if (last)
            end = text.length();
        wxString line = text.substr(start, end - start);
        wxTextFileType type = last ? wxTextFileType_None : wxTextFileType_Unix;
        if (line.EndsWith("\r"))
        {
            line.RemoveLast();
            type = wxTextFileType_Dos;
        }
        AddLine(line, type);
        start = end + 1;
    }
    return true;
}

CommunicationLogger::CommunicationLogger(CommunicationBase* inner, const wxString& fileName)
    : CommunicationBase(PORT_KIND_OTHER), m_inner(inner), m_fileName(fileName), m_timer(this, idLogTimer)
{
    m_fileReady =
        wxFileExists(m_fileName) ? m_textFile.Open(m_fileName, wxConvUTF8) : m_textFile.Create(m_fileName);
    Bind(wxEVT_TIMER, &CommunicationLogger::OnTimer, this, idLogTimer);
}

CommunicationLogger::~CommunicationLogger()
{
    m_timer.Stop();
    delete m_inner;
    Logger::log(LOG_MESSAGE, "CommunicationLogger DTOR");
    if (m_fileReady)
        m_textFile.Write(wxTextFileType_Dos, SettingsText::conversion());
}

wxString CommunicationLogger::render(const unsigned char* data, unsigned length)
{
    wxString text;
    for (unsigned i = 0; i < length; ++i)
    {
        if (data[i] < 0x20)
            text << wxString::Format("<%02X>", data[i]);
        else
            text << wxUniChar(data[i]);
    }
    return text;
}

void CommunicationLogger::endReadLine()
{
    if (m_readLine.empty())
        return;
    m_textFile.AddLine("[R] - " + m_readLine);
    m_textFile.AddLine(wxEmptyString);
    m_readLine.clear();
}

int CommunicationLogger::Read(unsigned char* buffer, unsigned max)
{
    const int n = m_inner->Read(buffer, max);
    for (int i = 0; i < n; ++i)
    {
        const wxString byte = render(buffer + i, 1);
        if (m_readLine.length() + byte.length() >= MaxReadLine)
            endReadLine();
        m_readLine << byte;
    }
    return n;
}

int CommunicationLogger::SendString(const unsigned char* data, unsigned length)
{
    endReadLine();
    m_textFile.AddLine("[W] - " + render(data, length));
    m_textFile.AddLine(wxEmptyString);
    return m_inner->SendString(data, length);
}

void CommunicationLogger::close()
{
    m_textFile.AddLine("[CLOSED]");
    if (m_fileReady)
        m_textFile.Write(wxTextFileType_Dos, SettingsText::conversion());
    m_inner->close();
}

void CommunicationLogger::OnTimer(wxTimerEvent&)
{
    if (m_fileReady)
        m_textFile.Write(wxTextFileType_Dos, SettingsText::conversion());
}
