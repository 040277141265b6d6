#include "tests/support/WebTestServer.h"

#include <wx/tokenzr.h>

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QUOR_TEST_SUPPORT_DIR
#error "QUOR_TEST_SUPPORT_DIR names the folder of the test support files"
#endif

WebTestServer::WebTestServer()
{
    int out[2];
    int in[2];
    if (pipe(out) != 0)
        return;
    if (pipe(in) != 0)
    {
        close(out[0]);
        close(out[1]);
        return;
    }
    const std::string script = std::string(QUOR_TEST_SUPPORT_DIR) + "/web_test_server.py";
    const std::string work(m_work.path().fn_str());
    m_pid = fork();
    if (m_pid == 0)
    {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execlp("python3", "python3", script.c_str(), work.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    if (m_pid < 0)
    {
        close(out[0]);
        return;
    }
    // Certificates are made first; a loaded machine may take a while.
    std::string line;
    for (int waited = 0; waited < 60000 && line.find('\n') == std::string::npos;)
    {
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        waited += 200;
        if (ready <= 0)
            continue;
        char buffer[512];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, size_t(got));
    }
    close(out[0]);
    wxStringTokenizer words(wxString::FromUTF8(line.substr(0, line.find('\n'))), " ");
    long port = 0;
    long securePort = 0;
    if (!words.GetNextToken().ToLong(&port) || !words.GetNextToken().ToLong(&securePort))
        return;
    m_caFile = words.GetNextToken();
    m_otherCaFile = words.GetNextToken();
    m_port = int(port);
    m_securePort = int(securePort);
}

WebTestServer::~WebTestServer()
{
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

wxString WebTestServer::base() const
{
    return wxString::Format("http://127.0.0.1:%d", m_port);
}

wxString WebTestServer::secureBase() const
{
    return wxString::Format("https://127.0.0.1:%d", m_securePort);
}
