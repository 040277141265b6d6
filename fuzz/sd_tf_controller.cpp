// The trigger-frame SD-card controller on any sequence of card answers, as the link hands them over:
// the first byte picks the operation, then each answer is a response code, an ECU state and a flag for
// a block whose 514 bytes follow. The link under it has no port: its requests only queue, so it lives for
// one input, and what it and the controller post goes with their owners at the end of the input.
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "common/DeviceEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "fuzz/FuzzFiles.h"

#include <wx/event.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::quietStart();
    if (size < 1)
        return 0;
    static VEZADescriptor descriptor;
    static TriggerFramePageStore store;
    wxEvtHandler linkOwner;
    wxEvtHandler owner;
    TriggerFrameController link(&linkOwner, &descriptor, &store, nullptr);
    SDCardControllerTF controller(&owner, &link);
    MMCFilesDesc file;
    file.m_startIdx = 256;
    file.m_endIdx = data[0] & 0x80 ? 0 : 256 + data[0] % 40;
    file.m_stopIdx = 256 + data[0] % 50;
    file.m_dataType = (data[0] & 1) + 1;
    file.m_readBlockCount = 7;
    SDStaticInfo::setDirty(true);
    // The operations that read the card's bytes (start and erase poll with waits of their own).
    switch (data[0] % 5)
    {
    case 0:
        controller.search();
        break;
    case 1:
        controller.download(file);
        break;
    case 2:
        controller.createSummary(file);
        break;
    case 3:
        controller.getFwVersion();
        break;
    default:
        controller.getStatus();
        break;
    }
    size_t at = 1;
    while (at + 3 <= size && controller.isBusy())
    {
        TriggerFrameSDCardEvent answer(0);
        answer.setResponse(static_cast<signed char>(data[at]) % 9);
        answer.setECUState(data[at + 1] % 7);
        const bool withBlock = data[at + 2] & 1;
        at += 3;
        if (withBlock)
        {
            auto block =
                std::make_shared<std::vector<unsigned char>>(data + at, data + std::min(size, at + 514));
            at += block->size();
            answer.setBlock(block);
        }
        if (data[at - 1] == 0xEE)
        {
            GeneralEvent timeout(0);
            timeout.SetString("TIMEOUT");
            controller.ProcessEvent(timeout);
        }
        else
        {
            controller.ProcessEvent(answer);
        }
    }
    return 0;
}
