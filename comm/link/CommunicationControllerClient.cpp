#include "comm/link/CommunicationControllerClient.h"

#include "common/Logger.h"

#include <typeinfo>

void CommunicationControllerClient::request(std::unique_ptr<QuorCommand> command)
{
    if (command)
        Logger::log(LOG_WARNING, wxString("request refused: this client carries out no requests (") +
                                     typeid(*this).name() + ")");
}
