/*
 * Binds one log record at a time and gives derived classes the readers and helpers to evaluate
 * formulas on it. init points the buffers at the record's realtime and GPS packets and replays the
 * configuration snapshot in force there; the page readers then take their bytes from these and
 * throw InvalidDataSource when a source is absent. previous rebinds the buffers to an earlier
 * record for one call, while mRtIdx keeps the record asked for and mBufferRtIdx tells which one is
 * shown. Functions with state replay earlier records in order through the same binding, and the
 * memo keeps results apart by mBufferRtIdx.
 */
#include "compiled/IniFileBase.h"

#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "common/QuorMatrixHelper.h"
#include "common/RPNFunctions.h"
#include "compiled/DefinesConverter.h"
#include "data/STDataModel.h"

#include <cmath>
#include <set>

namespace inifiles {

namespace {
constexpr double Pi = 3.141592653589793;
// The configuration pages as the scalar and bit readers see them.
constexpr unsigned char ConfigReadableLength = 255;

// The file names loaded into the table-file store of the formula evaluator, which both ways share.
std::set<wxString>& loadedTables()
{
    // One set for the whole process. Names are only added, so a table file changed on disk is not
    // read again through table.
    static std::set<wxString> names;
    return names;
}
} // namespace

// One call site of a function with state, fed through the formula evaluator's own GPS functions so both
// ways agree, and its result at every record it has been fed.
struct IniFileBase::RunningSite
{
    // A site number must belong to one call of one function. Two functions sharing a number would
    // share results, whose index is the record number.
    ExpressionFvGetGPSDistance distance;
    ExpressionFvGetGPSCourse course;
    double total = 0;
    std::vector<double> results;
    /// Whether the call's arguments could be computed at the record: an item that fails there fails again.
    std::vector<char> computed;
};

IniFileBase::IniFileBase(QUORLogBuffer* log, const STDataModelSerial* model, unsigned build)
    : mFwBuild(build), mLogBuffer(log)
{
    if (model)
    {
        mConfigModel = std::make_unique<STDataModelSerial>(*model);
        // Emptied so that no value of the caller's configuration shows through before
        // setConfigModel loads the snapshot of a record.
        mConfigModel->clear();
    }
}

IniFileBase::~IniFileBase() = default;

void IniFileBase::reinit(const BoolHash& defines)
{
    // Remembered values may come from variants chosen for the old define set. The bit field is
    // then set before the two mapping calls, so that they can select by it. Those calls are pure
    // virtual here, so this method must not run from the base constructor.
    memoClear();
    mDefinesBitField = getDefinesBitField(defines);
    mapDependentFunctions();
    mapDependentArrayFunctions();
}

uint32_t IniFileBase::getDefinesBitField(const BoolHash& defines)
{
    return DefinesConverter().convert(defines);
}

bool IniFileBase::init(unsigned rtidx)
{
    // Checked before anything changes, so a refused index leaves the earlier binding whole. It
    // also ensures that mRtIdx is 0 or above only when there is a log.
    if (!mLogBuffer || rtidx >= mLogBuffer->getHistoryCount(QUORLogBuffer::CLASS_REALTIME))
        return false;
    memoClear();
    mRtIdx = static_cast<int>(rtidx);
    setBuffers(rtidx);
    return true;
}

void IniFileBase::reset()
{
    // mStIndex is left alone together with the loaded model, so binding a record of the same
    // snapshot again need not replay it.
    memoClear();
    mRtIdx = -1;
    mPrevRtIdx = -1;
    resetBuffers();
}

void IniFileBase::setBuffers(unsigned rtidx)
{
    // Clearing first means a record without a realtime packet leaves mBufferRtIdx at -1, and no
    // packet of the last record stays bound. mRtIdx is not touched, which lets previous and
    // runInOrder show other records through this method.
    resetBuffers();
    VEZAPacket* packet = mLogBuffer->getPacketByType(rtidx, QUORLogBuffer::CLASS_REALTIME);
    if (!packet)
        return;
    mBufferRtIdx = static_cast<int>(rtidx);
    set(packet);
    int gpsIndex = -1;
    // A record may have no GPS packet; the realtime items still work then.
    if (VEZAPacket* gps = mLogBuffer->getGPSData(rtidx, &gpsIndex))
        set(gps);
    setConfigModel(rtidx);
}

// Realtime offsets count from behind the three header bytes, so offset 14 is packet byte 17, while
// GPS offsets count from the packet's first byte.
void IniFileBase::set(const VEZAPacket* packet)
{
    const int subtype = packet->getSubType();
    const int size = packet->size();
    // Only a packet whose payload holds its header is bound: a shorter one leaves nothing to read, and
    // its length would wrap below zero.
    if (subtype >= 1 && subtype <= 3 && size >= 3)
        mRtBuffer = PageBuffer(packet->data() + 3, static_cast<unsigned char>(size - 3));
    else if (subtype == 32 && size > 0)
        mGpsBuffer = PageBuffer(packet->data(), static_cast<unsigned char>(size));
}

void IniFileBase::setConfigModel(unsigned rtidx)
{
    if (!mConfigModel)
        return;
    const int snapshot = mLogBuffer->getSTIndexByRTIdx(rtidx);
    // Neighbouring records often share a snapshot, and replaying its packets for each record would
    // be costly when runInOrder walks the log.
    if (snapshot == mStIndex)
        return;
    mStIndex = snapshot;
    // The model must be empty before the replay, or values from the snapshot loaded before would
    // remain wherever the new packets do not overwrite them.
    mConfigModel->clear();
    std::vector<VEZAPacket*> packets;
    mLogBuffer->getSTData(rtidx, packets);
    for (const VEZAPacket* p : packets)
        if (p)
            mConfigModel->process(*p, nullptr);
}

void IniFileBase::resetBuffers()
{
    mRtBuffer = PageBuffer();
    mGpsBuffer = PageBuffer();
    mBufferRtIdx = -1;
}

// Walks back to the nearest record at least DELTA_TIME_MIN away that has a realtime packet. With
// times 10.0, 9.9 and 9.75 the second is too close, and the third is taken with a delta of 0.25.
// The outcome is kept until mPrevRtIdx is put back to -1.
void IniFileBase::calcPrevRtIdxAndDeltaTime()
{
    if (mPrevRtIdx != -1 || mRtIdx < 0)
        return;
    const double t0 = mLogBuffer->getPacketTime(static_cast<unsigned>(mRtIdx));
    // Set before the search so that a failed one is remembered and not repeated by each dt or
    // previous on this record.
    mPrevRtIdx = -2;
    for (int i = mRtIdx; i >= 0 && i > mRtIdx - PREVIOUS_SEARCH_RECORDS; --i)
    {
        // The absolute difference also accepts an earlier record whose time is later, as after a
        // clock change.
        const double d = std::fabs(mLogBuffer->getPacketTime(static_cast<unsigned>(i)) - t0);
        if (d < DELTA_TIME_MIN)
            continue;
        mDeltaTime = d;
        if (mLogBuffer->getPacketByType(static_cast<unsigned>(i), QUORLogBuffer::CLASS_REALTIME))
        {
            mPrevRtIdx = i;
            return;
        }
    }
}

// When no earlier record is found the buffers stay empty, so an item reading packet data fails
// instead of returning the current record's value.
void IniFileBase::setPreviousBuffers()
{
    calcPrevRtIdxAndDeltaTime();
    resetBuffers();
    if (mPrevRtIdx >= 0)
        setBuffers(static_cast<unsigned>(mPrevRtIdx));
}

void IniFileBase::setCurrentBuffers()
{
    resetBuffers();
    if (mRtIdx >= 0)
        setBuffers(static_cast<unsigned>(mRtIdx));
}

// Throwing instead of returning zero lets callers tell a missing source from a real zero;
// runInOrder depends on this to mark a record as not computed.
PageBuffer IniFileBase::getPageBuffer(int page)
{
    if (page == PAGE_GPS || page == PAGE_REALTIME)
    {
        const PageBuffer& buffer = page == PAGE_GPS ? mGpsBuffer : mRtBuffer;
        if (!buffer.isValid())
            throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_VEZA_PACKET);
        return buffer;
    }
    if (!mConfigModel)
        throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_CONFIG);
    return PageBuffer(mConfigModel->getRawBuffer(page), ConfigReadableLength);
}

double IniFileBase::scalar_raw(int page, int offset, int width, bool isSigned, bool isFloat)
{
    const PageBuffer buffer = getPageBuffer(page);
    // The float flag wins over sign and width.
    if (isFloat)
        return buffer.getFloatValue(offset);
    return isSigned ? static_cast<double>(buffer.getSignedValue(offset, width))
                    : static_cast<double>(buffer.getUnsignedValue(offset, width));
}

double IniFileBase::scalar(int page, int offset, int width, bool isSigned, bool isFloat, double scale,
                           double translate)
{
    const double raw = scalar_raw(page, offset, width, isSigned, isFloat);
    // Translate is added before scaling: raw 100 with translate -40 and scale 0.5 gives 30. A
    // float is taken as stored, without either.
    return isFloat ? raw : (raw + translate) * scale;
}

// This and the readers after it only fix width and sign for scalar, the digits in the name being
// the bits read.
double IniFileBase::scalar_u08(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 1, false, false, scale, translate);
}
double IniFileBase::scalar_u16(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 2, false, false, scale, translate);
}
double IniFileBase::scalar_u24(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 3, false, false, scale, translate);
}
double IniFileBase::scalar_u32(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 4, false, false, scale, translate);
}
double IniFileBase::scalar_s08(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 1, true, false, scale, translate);
}
double IniFileBase::scalar_s16(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 2, true, false, scale, translate);
}
double IniFileBase::scalar_s24(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 3, true, false, scale, translate);
}
double IniFileBase::scalar_s32(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 4, true, false, scale, translate);
}
double IniFileBase::scalar_f32(int page, int offset, double scale, double translate)
{
    return scalar(page, offset, 4, false, true, scale, translate);
}

double IniFileBase::bits_u08(int page, int offset, int bitLo, int bitHi, int bitOffset)
{
    // Read before the range check, so a missing source throws even when the bit range is invalid.
    const uint32_t b = getPageBuffer(page).getUnsignedValue(offset, 1);
    if (bitLo < 0 || bitHi < bitLo || bitHi > 31)
        return 0.0;
    const uint32_t width = static_cast<uint32_t>(bitHi - bitLo + 1);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. Bits 2 to 3 of 0x6C
    // give (0x6C >> 2) & 3 = 3.
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return static_cast<double>((b >> bitLo) & mask);
}

QuorMatrix<double> IniFileBase::array_u08(int page, int offset, int rows, int cols, double scale,
                                          double translate)
{
    // Arrays come from the configuration model directly, not through getPageBuffer, so
    // ConfigReadableLength does not limit them.
    if (!mConfigModel)
        throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_CONFIG);
    return mConfigModel->getValue(page, offset, rows, cols, scale, translate);
}

QuorMatrix<unsigned char> IniFileBase::array_u08_raw(int page, int offset, int rows, int cols)
{
    if (!mConfigModel)
        throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_CONFIG);
    return mConfigModel->getRawValue(page, offset, rows, cols);
}

double IniFileBase::interpolate(double x1, double x2, double y1, double y2, double x)
{
    return ExpressionFvInterpolate::compute(x1, x2, y1, y2, x);
}

double IniFileBase::interpolate2d(const QuorMatrix<double>& bins, const QuorMatrix<double>& values, double x)
{
    // The helper takes the values first and the bins second, the reverse of this method. Both have
    // the same type, so a mix-up would still compile.
    return QuorMatrixHelper::interpolate(values, bins, x);
}

double IniFileBase::interpolate3d(const QuorMatrix<double>& xBins, const QuorMatrix<double>& yBins,
                                  const QuorMatrix<double>& table, double x, double y)
{
    return QuorMatrixHelper::interpolate3D(xBins, yBins, table, x, y);
}

double IniFileBase::switchCase8(double selector, double v0, double v1, double v2, double v3, double v4,
                                double v5, double v6, double v7)
{
    // Truncation makes 2.9 select v2 and -0.5 select v0. All eight arguments are computed by the
    // caller whichever is chosen.
    const int32_t index = RPNInt::toInt32(selector);
    const double values[] = {v0, v1, v2, v3, v4, v5, v6, v7};
    return index >= 0 && index <= 7 ? values[index] : 0.0;
}

double IniFileBase::table(double x, const wxString& name)
{
    // A name is recorded only after a successful read, so a file that fails is tried, and logged,
    // again at the next call.
    if (!loadedTables().count(name))
    {
        if (!ExpressionFvTable::doRead(name))
        {
            Logger::log(LOG_ERROR, "file read error!");
            return 0.0;
        }
        loadedTables().insert(name);
    }
    return ExpressionFvTable::get(name, RPNInt::toInt32(x));
}

double IniFileBase::calculateDistance(double lat1, double lon1, double lat2, double lon2)
{
    // A fresh object has no earlier fix: the first next only sets the starting point, and the
    // second measures from it.
    ExpressionFvGetGPSDistance measure;
    measure.next(lat1, lon1);
    return measure.next(lat2, lon2);
}

double IniFileBase::getCourse(double lat1, double lon1, double lat2, double lon2)
{
    ExpressionFvGetGPSCourse measure;
    measure.next(lat1, lon1);
    return measure.next(lat2, lon2);
}

double IniFileBase::degreesToRadians(double d)
{
    return d * Pi / 180;
}

double IniFileBase::radiansToDegrees(double r)
{
    return r * 180 / Pi;
}

double IniFileBase::ln(double x)
{
    // Zero gives minus infinity and a negative number NaN, with no exception.
    return std::log(x);
}

IniFileBase::RunningSite& IniFileBase::runningSite(int site)
{
    // The lookup creates an empty entry for a new site. If a site was fed 80 records and the log
    // now has 40, it is dropped and fed again from record 0.
    std::unique_ptr<RunningSite>& entry = mRunningSites[site];
    // A log cut shorter (another log in the same buffer) invalidates what the site has been fed.
    if (entry && mLogBuffer &&
        entry->results.size() > mLogBuffer->getHistoryCount(QUORLogBuffer::CLASS_REALTIME))
        entry.reset();
    if (!entry)
        entry = std::make_unique<RunningSite>();
    return *entry;
}

// The size of site.results is the next record to feed. A record already fed is answered from the
// stored results, so asking again does not advance the state.
double IniFileBase::runInOrder(RunningSite& site, const std::function<double(RunningSite&)>& feed)
{
    // The record shown, not mRtIdx: inside previous the result wanted is that of the earlier
    // record.
    const int record = mBufferRtIdx;
    if (record < 0)
        throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_VEZA_PACKET);
    const auto feedBound = [&] {
        double result = 0;
        bool ok = true;
        try
        {
            result = feed(site);
        }
        catch (...)
        {
            // Failures are swallowed here so that one bad record does not stop the pass. The entry
            // is still pushed, which keeps each result at its record's index.
            ok = false;
        }
        site.results.push_back(result);
        site.computed.push_back(ok ? 1 : 0);
    };
    if (site.results.size() < static_cast<size_t>(record))
    {
        // Feed the records before in order, each bound as if it were asked for, then bind back.
        const int savedRtIdx = mRtIdx;
        const int savedPrevRtIdx = mPrevRtIdx;
        const double savedDeltaTime = mDeltaTime;
        // If records 0 to 4 are fed and 8 is asked for, this feeds 5, 6 and 7; record 8 follows
        // below, once it is bound again.
        for (int j = static_cast<int>(site.results.size()); j < record; ++j)
        {
            mRtIdx = j;
            // Makes dt and previous inside the arguments search from record j instead of reusing
            // another record's answer.
            mPrevRtIdx = -1;
            setBuffers(static_cast<unsigned>(j));
            if (mBufferRtIdx == j)
                feedBound();
            else
            {
                // A record without a realtime packet gets a placeholder, since skipping it would
                // shift all later results by one.
                site.results.push_back(0);
                site.computed.push_back(0);
            }
        }
        mRtIdx = savedRtIdx;
        mPrevRtIdx = savedPrevRtIdx;
        mDeltaTime = savedDeltaTime;
        // Binds the record that was shown on entry, which inside previous differs from the
        // restored mRtIdx.
        setBuffers(static_cast<unsigned>(record));
    }
    if (site.results.size() == static_cast<size_t>(record))
        feedBound();
    if (!site.computed[static_cast<size_t>(record)])
    {
        // The arguments fail at this record: computing them again gives the caller the same failure.
        feed(*std::make_unique<RunningSite>());
        // Reached only if the arguments can be computed this time; there is still no stored result
        // to return.
        throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_VEZA_PACKET);
    }
    return site.results[static_cast<size_t>(record)];
}

double IniFileBase::getGpsDistance(int site, const FixSource& fix)
{
    return runInOrder(runningSite(site), [&fix](RunningSite& s) {
        // The fix is computed before the state is touched. If it fails, the next distance is
        // measured from the last fix that worked.
        const GpsFix at = fix();
        return s.distance.next(at.latitude, at.longitude);
    });
}

double IniFileBase::getGpsCourse(int site, const FixSource& fix)
{
    return runInOrder(runningSite(site), [&fix](RunningSite& s) {
        const GpsFix at = fix();
        return s.course.next(at.latitude, at.longitude);
    });
}

double IniFileBase::sum(int site, const ValueSource& x)
{
    return runInOrder(runningSite(site), [&x](RunningSite& s) {
        // When x throws, nothing is added: 2, a failure and then 3 give 2, a failure and 5.
        s.total += x();
        return s.total;
    });
}

double IniFileBase::time()
{
    // An unbound record gives -1 here, whereas dt throws when it has nothing to measure from.
    if (mRtIdx < 0 || !mLogBuffer)
        return -1.0;
    return mLogBuffer->getPacketTime(static_cast<unsigned>(mRtIdx));
}

double IniFileBase::dt()
{
    calcPrevRtIdxAndDeltaTime();
    // The first record of a log has no earlier one, so dt fails there instead of returning 0.
    if (mPrevRtIdx < 0)
        throw InvalidDataSource(InvalidDataSource::DATA_SOURCE_VEZA_PACKET);
    return mDeltaTime;
}

double IniFileBase::rtidx()
{
    return mRtIdx;
}

double IniFileBase::fw_build()
{
    return mFwBuild;
}

double IniFileBase::previous(const wxString& name)
{
    setPreviousBuffers();
    try
    {
        const double v = call(name);
        setCurrentBuffers();
        return v;
    }
    catch (...)
    {
        // The current record must be bound again on failure too, or the caller's further reads
        // would come from the earlier record.
        setCurrentBuffers();
        throw;
    }
}

double IniFileBase::invalidFunction()
{
    return 0.0;
}

QuorMatrix<double> IniFileBase::invalidArrayFunction()
{
    return QuorMatrix<double>(0.0);
}

bool IniFileBase::memoGet(unsigned item, double& value)
{
    // Looking up by the shown record keeps an item's value inside previous apart from its value at
    // the current record. A stored value counts only if its stamp equals the slot's generation.
    for (const MemoSlot& slot : mMemo)
        if (slot.record == mBufferRtIdx)
        {
            if (item < slot.stamps.size() && slot.stamps[item] == slot.generation)
            {
                value = slot.values[item];
                return true;
            }
            return false;
        }
    return false;
}

void IniFileBase::memoPut(unsigned item, double value)
{
    MemoSlot* slot = nullptr;
    for (MemoSlot& s : mMemo)
        if (s.record == mBufferRtIdx)
            slot = &s;
    if (!slot)
    {
        slot = &mMemo[mMemoNext];
        // The two slots are replaced in turn, which leaves room for the current record and the one
        // before it.
        mMemoNext ^= 1;
        slot->record = mBufferRtIdx;
        // Raising the generation makes all old stamps stale at once, without clearing the vectors.
        ++slot->generation;
    }
    if (item >= slot->stamps.size())
    {
        // New stamps are 0 while generations start at 1, so an item not yet stored does not pass
        // as remembered.
        slot->stamps.resize(item + 1, 0);
        slot->values.resize(item + 1, 0.0);
    }
    slot->stamps[item] = slot->generation;
    slot->values[item] = value;
}

void IniFileBase::memoClear()
{
    for (MemoSlot& slot : mMemo)
    {
        // mBufferRtIdx is -1 or a record number, so -3 matches neither and the slot is not found
        // until memoPut takes it again.
        slot.record = -3;
        ++slot.generation;
    }
}

} // namespace inifiles
