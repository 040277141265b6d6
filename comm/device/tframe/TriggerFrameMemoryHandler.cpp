/*
 * Turns the data model's commands into trigger frames on the link's queue and keeps the reads
 * still waiting for an answer in m_pending, oldest first. Each read answer is matched against that
 * list, whatever was expected before it is written off as lost, and the bytes go to the owner as
 * posted events. Page reads end in finishRead, which sends the stop marker and the report of lost
 * pages; raw and section SRAM reads take themselves off the list. Requests must be answered in the
 * order they were queued, because the matching relies on it. Both factories have to be set before
 * commands can be carried out in full.
 */
#include "comm/device/tframe/TriggerFrameMemoryHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/link/MulticastManager.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/TriggerFrame.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

#include <typeinfo>

const char* const TriggerFramePagesLost = "PagesLost";

namespace {
// The markers sit above the 16 address bits, so an SRAM key and an EEPROM key never coincide, and
// no valid key is negative, which leaves -1 free for "none".
constexpr int SramKey = 0x10000;
constexpr int EepromKey = 0x20000;
constexpr int EepromBlockBytes = 16;

void logRed(const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
    // The text goes in as an argument, not as the format, so a percent sign in an ECU answer or a
    // frame dump is printed as it is.
    Logger::logf(LOG_MESSAGE, "%s", text);
}
} // namespace

// The packet factories are not known yet here: until the trigger-frame factory is set, commands
// are refused with a log line, and until the VEZA factory is set, page answers produce no packets.
TriggerFrameMemoryHandler::TriggerFrameMemoryHandler(wxEvtHandler* owner,
                                                     TriggerFrameCommunicationController* queue,
                                                     VEZADescriptor* descriptor)
    : m_queue(queue), m_owner(owner), m_descriptor(descriptor)
{
}

// The address is read from the end of the body, since the data before it varies in length: the
// last element is skipped and the two before it are the high and low byte. A body ending in 12 34
// xx gives 0x11234.
int TriggerFrameMemoryHandler::answerKey(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const size_t n = body.size();
    if (frame.getType() == TriggerFrameEx::SRAM_READ_RESPONSE && n >= 3)
        return SramKey | ((body[n - 3] & 0xFF) << 8) | (body[n - 2] & 0xFF);
    return -1;
}

// Built so that an SRAM request and its answer yield the same number: a request whose body ends in
// 12 34 and a count also gives 0x11234. An EEPROM request has one block byte before its last
// element, so block 05 gives 0x20005.
int TriggerFrameMemoryHandler::requestKey(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const size_t n = body.size();
    if (frame.getType() == TriggerFrameEx::SRAM_READ_REQUEST && n >= 3)
        return SramKey | ((body[n - 3] & 0xFF) << 8) | (body[n - 2] & 0xFF);
    if (frame.getType() == TriggerFrameEx::EEPROM_READ_REQUEST && n >= 2)
        return EepromKey | (body[n - 2] & 0xFF);
    return -1;
}

wxString TriggerFrameMemoryHandler::eepromAnswerProblem(const TriggerFrameEx& answer, int block)
{
    // The block is the answer's first 64 data bytes. The ECU may give an address back after them: the
    // block as asked (one byte), or two bytes naming it as a word, as an SRAM-style page address (FF and
    // the block) or as the byte address of its first byte. Only such a short tail is an address to check;
    // a longer answer is a longer read whose first 64 bytes are the block.
    const IntArray& body = answer.getData();
    // The last body element is not data. An empty body gives -1 here and fails the length check
    // below, so the tail is never read out of range.
    const int data = static_cast<int>(body.size()) - 1;
    if (!answer.isOK() || data < VEZAPacketFactory::EEPROM_PAGE_BYTES)
        return wxString::Format("it is shorter than the %d bytes of the block",
                                VEZAPacketFactory::EEPROM_PAGE_BYTES);
    const size_t tail = VEZAPacketFactory::EEPROM_PAGE_BYTES;
    if (data == VEZAPacketFactory::EEPROM_PAGE_BYTES + 1 && (body[tail] & 0xFF) != block)
        return wxString::Format("it names block %02x, not the block %02x asked for", body[tail] & 0xFF,
                                block);
    // For block 02 the tails 00 02, FF 02 and 00 20 all pass, the last because 2 * 16 is 0x20; a
    // tail of 00 03 is reported as a wrong address.
    if (data == VEZAPacketFactory::EEPROM_PAGE_BYTES + 2)
    {
        const int address = ((body[tail] & 0xFF) << 8) | (body[tail + 1] & 0xFF);
        if (address != block && address != (0xFF00 | block) && address != block * EepromBlockBytes)
            return wxString::Format("it names address %02x %02x, not the block %02x asked for", address >> 8,
                                    address & 0xFF, block);
    }
    return wxString();
}

wxString TriggerFrameMemoryHandler::describeNotUnderstood(const TriggerFrameEx& request,
                                                          const TriggerFrameEx& answer,
                                                          const wxString& problem)
{
    // Eight bytes are enough to recognise an answer; the dots show that more followed, and the
    // full length is given in the sentence anyway.
    constexpr size_t FirstBytes = 8;
    const IntArray& body = answer.getData();
    wxString first;
    for (size_t i = 0; i < body.size() && i < FirstBytes; ++i)
        first += wxString::Format(i ? " %02x" : "%02x", body[i] & 0xFF);
    if (body.size() > FirstBytes)
        first += " ...";
    wxString asked = request.toString();
    asked.Trim();
    return wxString::Format("to %s (%s) it answered %s of %d bytes (%s): %s",
                            TriggerFrame::getTypeAsString(request.getType()), asked,
                            TriggerFrame::getTypeAsString(answer.getType()), static_cast<int>(body.size()),
                            first, problem);
}

void TriggerFrameMemoryHandler::queueFrame(const TriggerFrameExPtr& frame, bool dropOnLinkLoss,
                                           bool windowBurn)
{
    if (!m_queue || !frame)
        return;
    // The queue tries a frame once only. A second try for a page is decided in onRequestDropped,
    // which also has to move the page to the end of its read.
    TriggerFrameRequest request(frame, RequestTimeoutMs, RequestTryCount);
    request.dropOnLinkLoss = dropOnLinkLoss;
    request.windowBurn = windowBurn;
    m_queue->request(request);
}

// The command is only borrowed by the overload below and is destroyed when this call returns, so
// nothing queued may keep a pointer to it.
void TriggerFrameMemoryHandler::request(std::unique_ptr<QuorCommand> command)
{
    request(command.get());
}

// Queues the command's frames first, then does what its kind needs: a write is acknowledged, a
// read of pages leaves an entry in m_pending for its answers, and other commands, such as a burn,
// end after the queueing.
void TriggerFrameMemoryHandler::request(const QuorCommand* command)
{
    if (!m_tfFactory)
    {
        logRed("m_tfFactory is NULL!");
        return;
    }
    if (!command)
        return;
    const bool readAll = dynamic_cast<const ReadAllPageCommand*>(command) != nullptr;
    if (readAll)
    {
        // The new read brings every page: a read of all pages before it ends here, so that none of its
        // answers still on the way is taken for a page of this one.
        giveUp([](const TFMemoryHandlerRequest& read) {
            return read.kind == TFMemoryHandlerRequest::READ_ALL_PAGES;
        });
        // Counted up after the old read is given up and before the new one is recorded, so the
        // first read of all pages has number 1 and 0 stays free for reads of one page.
        ++m_allPagesRead;
    }
    const TriggerFrameList frames = m_tfFactory->create(command);
    // A burn that is to be dropped on link loss is not marked as a window burn; the two flags are
    // never both set for a frame queued here.
    const bool windowBurn = !command->dropOnLinkLoss && dynamic_cast<const BurnCommand*>(command) != nullptr;
    for (const TriggerFrameExPtr& frame : frames)
        queueFrame(frame, command->dropOnLinkLoss, windowBurn);
    // The exact type is compared, so a command class derived from WritePageCommand does not take
    // this branch, whereas the casts for reads and burns accept derived classes too.
    if (typeid(*command) == typeid(WritePageCommand))
    {
        // The acknowledgement is made here as soon as the frames are queued; it does not mean that
        // the ECU has taken the write.
        sendAckPacket();
        // A write of page 30 goes to the EEPROM: the page is read back from there, so that the screen
        // shows what the ECU then holds.
        const auto* write = static_cast<const WritePageCommand*>(command);
        // The read back is queued behind the write's own frames, so it asks for the page after the
        // write has been sent. Without any write frame there is nothing to check.
        if (write->page == static_cast<unsigned>(TriggerFrameFactory::EEPROM_PAGE) && !frames.empty())
            readBack(TriggerFrameFactory::EEPROM_PAGE, command->dropOnLinkLoss);
        return;
    }
    // A command that is both kinds counts as a read of all pages, so the two flags exclude each
    // other.
    const bool readOne = !readAll && dynamic_cast<const ReadPageCommand*>(command) != nullptr;
    if (!readAll && !readOne)
        return;
    // The expected pages come from the same lists as the frames just queued.
    const std::vector<int> pages = m_tfFactory->pagesRead(command);
    if (pages.empty())
    {
        if (readOne)
            Logger::logf(LOG_MESSAGE, "Page doesn't exist: %d",
                         static_cast<const ReadPageCommand*>(command)->page);
        return;
    }
    TFMemoryHandlerRequest read;
    read.kind = readAll ? TFMemoryHandlerRequest::READ_ALL_PAGES : TFMemoryHandlerRequest::READ_PAGE;
    read.generation = readAll ? m_allPagesRead : 0;
    read.pageIds.assign(pages.begin(), pages.end());
    read.asked.assign(frames.begin(), frames.end());
    // pageIds, asked and retried are parallel lists and must keep the same length, as popPage
    // removes one entry from each. A page without a frame gets a null request, which the matching
    // skips.
    read.asked.resize(pages.size());
    read.retried.assign(pages.size(), false);
    m_pending.push_back(read);
}

void TriggerFrameMemoryHandler::readBack(int page, bool dropOnLinkLoss)
{
    const ReadPageCommand command(page);
    const TriggerFrameList frames = m_tfFactory->create(&command);
    // The entry below expects one page from one request, so any other number of frames means no
    // read back; the write itself is already queued.
    if (frames.size() != 1)
        return;
    queueFrame(frames.front(), dropOnLinkLoss);
    TFMemoryHandlerRequest read;
    read.kind = TFMemoryHandlerRequest::READ_PAGE;
    read.quiet = true;
    read.pageIds.push_back(page);
    read.asked.push_back(frames.front());
    read.retried.push_back(false);
    m_pending.push_back(read);
}

// Takes only two frame types and ignores the others. A control frame gets its acknowledgement at
// once, while an SRAM read is recorded with its receiver; dropOnLinkLoss is used for the control
// frame alone.
void TriggerFrameMemoryHandler::request(const TriggerFrameExPtr& frame, wxEvtHandler* receiver,
                                        bool dropOnLinkLoss)
{
    if (!frame)
        return;
    switch (frame->getType())
    {
    case TriggerFrameEx::EEPROM_CONTROL_REQUEST:
        queueFrame(frame, dropOnLinkLoss);
        sendAckPacket();
        break;
    case TriggerFrameEx::SRAM_READ_REQUEST: {
        const IntArray& body = frame->getData();
        TFMemoryHandlerRequest read;
        read.kind = TFMemoryHandlerRequest::READ_SRAM;
        read.receiver = receiver;
        // A body too short for an address leaves -1. Combined with the SRAM marker that is still
        // -1, which equals no valid answer key, so such a read can only be matched by its request.
        read.address =
            body.size() >= 3 ? ((body[body.size() - 3] & 0xFF) << 8) | (body[body.size() - 2] & 0xFF) : -1;
        read.asked.push_back(frame);
        m_pending.push_back(read);
        queueFrame(frame);
        break;
    }
    default:
        break;
    }
}

void TriggerFrameMemoryHandler::readSramSection(const std::vector<SramReadPart>& parts)
{
    if (parts.empty())
        return;
    // Starts at 2 for the address bytes ahead of the data: parts of 100 and 50 bytes make a
    // section of 152.
    int total = 2;
    for (const SramReadPart& part : parts)
    {
        if (part.size < 0 || part.size > 255 || part.address < 0 || part.address > 0xFFFF)
            total = MaxSectionLength + 1;
        total += part.size;
    }
    if (total > MaxSectionLength)
    {
        logRed(wxString::Format("SRAM section of %d bytes does not fit one packet", total));
        return;
    }
    TFMemoryHandlerRequest read;
    read.kind = TFMemoryHandlerRequest::READ_SRAM_SECTION;
    read.parts.assign(parts.begin(), parts.end());
    // Only the first part's address is sent with the section, high byte first: 0x1234 is stored as
    // 12 34. The data of all parts follows from offset 2 without gaps, in the order of the parts.
    read.data[0] = static_cast<unsigned char>(parts.front().address >> 8);
    read.data[1] = static_cast<unsigned char>(parts.front().address);
    read.length = 2;
    for (const SramReadPart& part : parts)
    {
        const unsigned char count = static_cast<unsigned char>(part.size);
        read.asked.push_back(
            std::make_shared<TriggerFrameEx>(TriggerFrameEx::SRAM_READ_REQUEST, part.address, &count, 1));
    }
    m_pending.push_back(read);
    // The very frames recorded in the read are queued, not copies, because an answer is later
    // matched by comparing these pointers.
    for (const TriggerFrameExPtr& frame : m_pending.back().asked)
        queueFrame(frame);
}

// Places an answer with the oldest read whose request it belongs to: by the identity of the
// request when the link names it, else by address. EEPROM answers take their own way, as their
// address cannot be relied on.
void TriggerFrameMemoryHandler::onReceiveTriggerFrame(const TriggerFrameExPtr& frame,
                                                      const TriggerFrameExPtr& answered)
{
    if (!frame)
        return;
    const int type = frame->getType();
    if (type == TriggerFrameEx::EEPROM_READ_RESPONSE)
    {
        onEepromAnswer(frame, answered);
        return;
    }
    if (type != TriggerFrameEx::SRAM_READ_RESPONSE)
        return;
    const int key = answerKey(*frame);
    if (key < 0)
    {
        logRed("Invalid TriggerFrame size!");
        return;
    }
    // Find the oldest read that expects this answer.
    for (size_t r = 0; r < m_pending.size(); ++r)
    {
        TFMemoryHandlerRequest& read = m_pending[r];
        switch (read.kind)
        {
        case TFMemoryHandlerRequest::READ_PAGE:
        case TFMemoryHandlerRequest::READ_ALL_PAGES:
            for (size_t i = 0; i < read.pageIds.size(); ++i)
            {
                if (!read.asked[i] ||
                    (answered ? read.asked[i] != answered : requestKey(*read.asked[i]) != key))
                    continue;
                // After this the matched read is the first in the list and the matched page the
                // first in that read, which is what the handlers called next take for granted.
                dropStale(r, i);
                handlePageAnswer(m_pending.front(), frame);
                return;
            }
            break;
        case TFMemoryHandlerRequest::READ_SRAM:
            // Without a named request the address decides, so of two waiting reads of the same
            // address the older one gets the answer.
            if (answered ? !read.asked.empty() && read.asked.front() == answered
                         : (SramKey | read.address) == key)
            {
                dropStale(r, 0);
                handleReadSRAMRequest(m_pending.front(), *frame);
                return;
            }
            break;
        case TFMemoryHandlerRequest::READ_SRAM_SECTION:
            // Only the first part still missing is compared, since the parts of a section are
            // answered one after another and each is removed once its data is in.
            if (!read.parts.empty() && (answered ? !read.asked.empty() && read.asked.front() == answered
                                                 : (SramKey | read.parts.front().address) == key))
            {
                dropStale(r, 0);
                handleSramReadRealtimeRequest(m_pending.front(), *frame);
                return;
            }
            break;
        default:
            break;
        }
    }
    if (answered)
    {
        // It answers a request of a read given up (by a newer read of the pages, or when the link went):
        // whatever it carries, it is not an answer of the reads that wait now.
        Logger::log(LOG_MESSAGE,
                    "Answer to a read given up before, dropped: " + frame->toString().Left(24).Trim());
        return;
    }
    // Kept so that, when a later answer shows that pages are missing, the report can say what the
    // ECU sent in their place.
    m_unplaced =
        "it answered " + TriggerFrame::getTypeAsString(type) +
        wxString::Format(" of %d bytes that no read asked for: ", static_cast<int>(frame->getData().size())) +
        frame->toString().Left(24).Trim();
    logRed(m_pending.empty() ? wxString("Read answer without a pending read: ") + frame->toString()
                             : "Read answer not understood: " + m_unplaced);
}

bool TriggerFrameMemoryHandler::findPageRequest(const std::function<bool(const TriggerFrameEx&)>& matches,
                                                size_t& readIndex, size_t& itemIndex) const
{
    for (size_t r = 0; r < m_pending.size(); ++r)
    {
        const TFMemoryHandlerRequest& read = m_pending[r];
        if (read.kind != TFMemoryHandlerRequest::READ_PAGE &&
            read.kind != TFMemoryHandlerRequest::READ_ALL_PAGES)
            continue;
        for (size_t i = 0; i < read.pageIds.size(); ++i)
            if (read.asked[i] && matches(*read.asked[i]))
            {
                readIndex = r;
                itemIndex = i;
                return true;
            }
    }
    return false;
}

void TriggerFrameMemoryHandler::onEepromAnswer(const TriggerFrameExPtr& frame,
                                               const TriggerFrameExPtr& answered)
{
    // One request is in flight at a time, so an EEPROM answer answers the oldest EEPROM read still
    // expected: it is taken by its type and length, whatever address the ECU gives back.
    size_t r = 0;
    size_t i = 0;
    if (!findPageRequest(
            [&answered](const TriggerFrameEx& request) {
                if (answered)
                    return &request == answered.get();
                const int key = requestKey(request);
                // The sign has to be checked first: -1 has every bit set and would pass the test
                // for the EEPROM marker.
                return key >= 0 && (key & EepromKey) != 0;
            },
            r, i))
    {
        if (answered)
        {
            Logger::log(LOG_MESSAGE, "EEPROM answer to a read given up before, dropped: " +
                                         frame->toString().Left(24).Trim());
            return;
        }
        logRed("Read answer without a pending read: " + frame->toString());
        return;
    }
    // Copied, so that the request stays alive for the error text: the read's own entry for it is
    // removed further down.
    const TriggerFrameExPtr request = m_pending[r].asked[i];
    const int block = requestKey(*request) & 0xFF;
    dropStale(r, i);
    TFMemoryHandlerRequest& current = m_pending.front();
    const wxString problem = eepromAnswerProblem(*frame, block);
    if (problem.empty())
    {
        handlePageAnswer(current, frame);
        return;
    }
    // A page answered in a form that cannot be understood counts as lost and is not asked for
    // again; the second try is kept for requests that the queue dropped.
    current.notUnderstood = describeNotUnderstood(*request, *frame, problem);
    logRed(wxString::Format("Page %d not understood: ", current.pageIds.front()) + current.notUnderstood);
    current.popPage();
    ++current.lost;
    // The call removes the read that current refers to, so nothing may touch current afterwards.
    if (current.pageIds.empty())
        finishRead();
}

// Makes the matched page the first one expected. If pages 5, 6 and 7 are waiting and the answer is
// for 7, itemIndex is 2: pages 5 and 6 are removed, lost grows by 2 and 7 is left in front.
void TriggerFrameMemoryHandler::dropStale(size_t readIndex, size_t itemIndex)
{
    // Answers come in the order the requests went out; whatever is expected before the answer that
    // just matched will not come any more (its request ended with an error answer).
    for (size_t r = 0; r < readIndex; ++r)
    {
        TFMemoryHandlerRequest& read = m_pending.front();
        logRed(wxString::Format("Memory read of kind %d lost its answer", read.kind));
        // All pages the read still had are counted before finishRead, which reports the number.
        // Raw and section reads have no pages and end here with a log line only.
        read.lost += static_cast<int>(read.pageIds.size());
        // The first explanation stands; a later stray answer does not replace it.
        if (read.notUnderstood.empty())
            read.notUnderstood = m_unplaced;
        finishRead();
    }
    TFMemoryHandlerRequest& read = m_pending.front();
    for (size_t i = 0; i < itemIndex && !read.pageIds.empty(); ++i)
    {
        logRed(wxString::Format("Page answer missing: %d", read.pageIds.front()));
        read.popPage();
        ++read.lost;
        if (read.notUnderstood.empty())
            read.notUnderstood = m_unplaced;
    }
}

// Finds the page by what the request asks for and either queues it once more or gives it up.
// Writes, control frames and raw or section reads are left alone, as only reads of pages have a
// second try.
void TriggerFrameMemoryHandler::onRequestDropped(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    const int type = frame->getType();
    if (type != TriggerFrameEx::SRAM_READ_REQUEST && type != TriggerFrameEx::EEPROM_READ_REQUEST)
        return;
    const int key = requestKey(*frame);
    size_t r = 0;
    size_t i = 0;
    if (!findPageRequest([key](const TriggerFrameEx& request) { return requestKey(request) == key; }, r, i))
        return;
    TFMemoryHandlerRequest& read = m_pending[r];
    const int page = read.pageIds[i];
    const bool retried = read.retried[i];
    // The page leaves all three lists at the same index, otherwise pages and requests would no
    // longer belong together.
    read.pageIds.erase(read.pageIds.begin() + static_cast<long>(i));
    read.asked.erase(read.asked.begin() + static_cast<long>(i));
    read.retried.erase(read.retried.begin() + static_cast<long>(i));
    if (retried)
    {
        logRed(wxString::Format("Page %d could not be read", page));
        ++read.lost;
        // The read need not be the oldest, so its index is passed on.
        if (read.pageIds.empty())
            finishRead(r);
    }
    else
    {
        // Asked again at the end of the queue; it is expected last now.
        read.pageIds.push_back(page);
        read.asked.push_back(frame);
        // Marks the second try, so another failure of this page ends it. Moving the entry to the
        // end keeps the order of expectation equal to the order of sending, and without that
        // dropStale would write the page off at the next answer.
        read.retried.push_back(true);
        queueFrame(frame);
    }
}

void TriggerFrameMemoryHandler::handlePageAnswer(TFMemoryHandlerRequest& read, const TriggerFrameExPtr& frame)
{
    const int pageId = read.pageIds.front();
    if (m_relay)
    {
        // Peers get the page under the ECU's own page id, or under a fixed address for the EEPROM
        // page; without a descriptor the key is -1.
        const int key = frame->getType() == TriggerFrameEx::EEPROM_READ_RESPONSE
                            ? TriggerFrameFactory::EEPROM_PAGE_READ_ADDRESS
                            : (m_descriptor ? m_descriptor->getEcuPageId(pageId) : -1);
        m_relay->add(std::make_shared<TriggerFrameEx>(*frame), key);
    }
    if (read.kind == TFMemoryHandlerRequest::READ_PAGE)
    {
        if (!read.quiet)
            sendRefreshStartEvent();
        sendInputEvents(*frame, pageId);
        read.pageIds.clear();
        read.asked.clear();
        read.retried.clear();
        // Tells finishRead whether a stop marker is due; a quiet read sent no start marker and so
        // must not send a stop.
        read.started = !read.quiet;
        finishRead();
        return;
    }
    // The start marker goes out with the first page that arrives, not with the request, so a read
    // that loses every page sends neither marker.
    if (!read.started)
    {
        sendRefreshStartEvent();
        read.started = true;
    }
    sendInputEvents(*frame, pageId);
    // Only a read of all pages feeds the syncing; its number goes along so that pages of a
    // replaced read can be told from those of the current one.
    if (m_syncing)
        sendSyncingEvent(frame, pageId, read.generation);
    read.popPage();
    if (read.pageIds.empty())
        finishRead();
}

void TriggerFrameMemoryHandler::finishRead(size_t index)
{
    // A copy, because the entry is erased before its counts and texts are used. References callers
    // hold to this read are invalid once the method returns.
    const TFMemoryHandlerRequest read = m_pending[index];
    m_pending.erase(m_pending.begin() + static_cast<long>(index));
    const bool pages =
        read.kind == TFMemoryHandlerRequest::READ_PAGE || read.kind == TFMemoryHandlerRequest::READ_ALL_PAGES;
    if (pages)
        m_unplaced.clear();
    if (pages && read.started)
        sendRefreshStopEvent();
    // Posted after the stop marker to the same owner, so the owner sees the refresh end before it
    // learns of missing pages.
    if (pages && read.lost > 0 && m_owner)
    {
        GeneralEvent event(static_cast<int>(read.generation));
        event.SetString(TriggerFramePagesLost);
        event.SetInt(read.lost);
        if (!read.notUnderstood.empty())
        {
            wxVariantHash values;
            values["notUnderstood"] = read.notUnderstood;
            event.SetValues(values);
        }
        m_owner->AddPendingEvent(event);
    }
}

void TriggerFrameMemoryHandler::handleReadSRAMRequest(TFMemoryHandlerRequest& read,
                                                      const TriggerFrameEx& frame)
{
    // Fetched before the entry is removed, because read is that first entry. It is null when the
    // receiver has been destroyed meanwhile, and the answer is then discarded.
    wxEvtHandler* receiver = read.receiver.get();
    m_pending.pop_front();
    if (!receiver)
        return;
    const IntArray& body = frame.getData();
    // The whole body is handed on, including the address and the last element behind the data, and
    // the event's int is that full length. The array leaves with the event and is not freed here.
    auto* bytes = new unsigned char[body.size()];
    for (size_t i = 0; i < body.size(); ++i)
        bytes[i] = static_cast<unsigned char>(body[i]);
    GeneralEvent event(0);
    event.SetInt(static_cast<int>(body.size()));
    event.SetClientData(bytes);
    receiver->AddPendingEvent(event);
}

// Collects a section over several answers. With parts of 4 and 2 bytes the answers have 7 and 5
// elements, three of each being no data, so length goes from 2 to 6 to 8 and the packet is sent
// with 8 bytes.
void TriggerFrameMemoryHandler::handleSramReadRealtimeRequest(TFMemoryHandlerRequest& read,
                                                              const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const int n = static_cast<int>(body.size());
    if (n <= 2)
        return;
    const int count = n - 3;
    // The answer's own length decides how much is copied, not the size asked for, so the room is
    // checked before each copy. An answer too long ends the whole section without a packet.
    if (read.length + count > MaxSectionLength)
    {
        logRed("SRAM section answer longer than asked for");
        m_pending.pop_front();
        return;
    }
    for (int i = 0; i < count; ++i)
        read.data[read.length + i] = static_cast<unsigned char>(body[static_cast<size_t>(i)]);
    read.length += count;
    // The part and its request go together, so that the next answer is compared with the next
    // part.
    read.parts.pop_front();
    if (!read.asked.empty())
        read.asked.pop_front();
    if (!read.parts.empty())
        return;
    // The packet is built from the read's buffer, so it has to be posted before the entry is
    // removed.
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_READ_MEMORY, static_cast<unsigned char>(read.length),
                              read.data, 0));
    m_pending.pop_front();
}

bool TriggerFrameMemoryHandler::hasPendingSectionRead() const
{
    for (const TFMemoryHandlerRequest& read : m_pending)
        if (read.kind == TFMemoryHandlerRequest::READ_SRAM_SECTION)
            return true;
    return false;
}

void TriggerFrameMemoryHandler::cleanup()
{
    // Only what a read of all pages asked is taken back from the queue: the road back to "connected" reads
    // every page anew.
    giveUp([](const TFMemoryHandlerRequest& read) {
        return read.kind == TFMemoryHandlerRequest::READ_ALL_PAGES;
    });
    // The other reads are forgotten without any event. Their requests are not withdrawn from the
    // queue; an answer that still comes and names its request is logged and dropped.
    m_pending.clear();
}

void TriggerFrameMemoryHandler::giveUp(const std::function<bool(const TFMemoryHandlerRequest&)>& which)
{
    std::vector<TriggerFrameExPtr> unsent;
    for (auto it = m_pending.begin(); it != m_pending.end();)
    {
        if (!which(*it))
        {
            ++it;
            continue;
        }
        // Only a read that has sent its start marker is owed a stop; no report of lost pages is
        // made for a read given up.
        if (it->kind == TFMemoryHandlerRequest::READ_ALL_PAGES && it->started)
            sendRefreshStopEvent();
        // Holds the requests not answered yet, taken over before the entry goes. One of them may
        // already be on its way, so fewer may be withdrawn from the queue than are listed here.
        unsent.insert(unsent.end(), it->asked.begin(), it->asked.end());
        it = m_pending.erase(it);
    }
    if (!m_queue || unsent.empty())
        return;
    if (const size_t dropped = m_queue->dropQueued(unsent))
        Logger::logf(LOG_MESSAGE, "%d read request(s) of reads given up are not sent",
                     static_cast<int>(dropped));
}

// One answer may become several packets. The factory hands them over as plain pointers, and each
// is deleted here once its event is posted.
void TriggerFrameMemoryHandler::sendInputEvents(const TriggerFrameEx& frame, int pageId)
{
    if (!m_vezaFactory)
        return;
    VEZAPacketList packets = m_vezaFactory->create(&frame, pageId);
    for (VEZAPacket* packet : packets)
    {
        sendInputEvent(*packet);
        delete packet;
    }
}

// AddPendingEvent queues a clone of the event, so the owner handles it later from its event loop
// and not inside this call.
void TriggerFrameMemoryHandler::sendInputEvent(const VEZAPacket& packet)
{
    if (!m_owner)
        return;
    InputEvent event(0);
    event.SetPacket(packet);
    m_owner->AddPendingEvent(event);
}

void TriggerFrameMemoryHandler::sendAckPacket()
{
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_ACK, 0, nullptr, 0));
}

// Each start marker is followed by exactly one stop for the same read, from finishRead or, when
// the read is given up, from giveUp.
void TriggerFrameMemoryHandler::sendRefreshStartEvent()
{
    const unsigned char marker = 2;
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &marker, 0));
}

void TriggerFrameMemoryHandler::sendRefreshStopEvent()
{
    const unsigned char marker = 3;
    sendInputEvent(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &marker, 0));
}

void TriggerFrameMemoryHandler::sendSyncingEvent(const TriggerFrameExPtr& frame, int pageId,
                                                 unsigned generation)
{
    if (!m_owner)
        return;
    TriggerFrameSyncingEvent event(static_cast<int>(generation));
    // The event gets its own copy of the frame, so the receiver shares no frame object with the
    // link or the relay.
    event.SetFrame(std::make_shared<TriggerFrameEx>(*frame));
    event.SetPageIndex(pageId);
    m_owner->AddPendingEvent(event);
}
