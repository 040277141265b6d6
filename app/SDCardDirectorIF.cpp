/*
 * Keeps one replaceable maker function and creates directors through it, so that callers need not
 * know the implementing class.
 */
#include "app/SDCardDirectorIF.h"

namespace {
SDCardDirectorIF::Maker& sdCardMaker()
{
    // Constructed on first use, so SetMaker works even during static initialisation.
    static SDCardDirectorIF::Maker maker;
    return maker;
}
} // namespace

SDCardDirectorIF::Maker SDCardDirectorIF::SetMaker(Maker maker)
{
    Maker previous = std::move(sdCardMaker());
    sdCardMaker() = std::move(maker);
    return previous;
}

std::unique_ptr<SDCardDirectorIF> SDCardDirectorIF::Create(wxWindow* parent, QuorDeviceController* device)
{
    return sdCardMaker() ? sdCardMaker()(parent, device) : nullptr;
}
