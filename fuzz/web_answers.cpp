// Feeds arbitrary bytes as the whole answer of a web server on the loopback to the fetch of the maker's
// services, into memory and into a download folder: the state is one of the six, a saved answer lands in the
// folder under the name its header gives and nowhere else, and no temp file stays behind.
#include "fuzz/FuzzFiles.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include <wx/dir.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {
/// Answers every connection with the current input, whatever was asked, and closes it.
class RawServer
{
public:
    RawServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listen, 8) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            abort();
        m_port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return m_port; }
    void setAnswer(std::string answer)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answer = std::move(answer);
    }

private:
    void serve()
    {
        for (;;)
        {
            const int peer = accept(m_listen, nullptr, nullptr);
            if (peer < 0)
                continue;
            // The request up to its blank line; its content does not matter.
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
            {
                const ssize_t got = recv(peer, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                answer = m_answer;
            }
            for (size_t sent = 0; sent < answer.size();)
            {
                const ssize_t put = send(peer, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += static_cast<size_t>(put);
            }
            shutdown(peer, SHUT_RDWR);
            close(peer);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::mutex m_lock;
    std::string m_answer;
};

RawServer* server = nullptr;
wxString folder;

size_t filesIn(const wxString& path)
{
    wxDir dir(path);
    wxString name;
    size_t count = 0;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        ++count;
    return count;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    server = new RawServer();
    folder = fuzzfiles::folder("downloads") + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses memory or folder; the rest is the answer.
    const bool toFolder = (data[0] & 1) != 0;
    server->setAnswer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    HttpClient client;
    client.setTimeoutSeconds(2);
    client.setMaxBody(1u << 20);
    URLDesc desc;
    desc.m_host = wxString::Format("http://127.0.0.1:%d/service", server->port());
    desc.m_useProxy = false;
    wxString text;
    bool cancelled = true;
    const int state = WebUpdates::Fetch(client, desc, toFolder, folder, text, cancelled);
    if (state < WebUpdates::STATE_OK || state > WebUpdates::STATE_SETTING_REFUSED || cancelled)
        abort();
    if (toFolder && state == WebUpdates::STATE_OK)
    {
        // The saved answer is a file right in the folder, under a name of its own.
        const wxString name = text.Mid(folder.length());
        if (!text.StartsWith(folder) || name.empty() || name.find('/') != wxString::npos ||
            !wxFileExists(text))
            abort();
        wxRemoveFile(text);
    }
    if (filesIn(folder) != 0)
        abort();
    return 0;
}
