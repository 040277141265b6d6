// IniFileBase: the runtime of every compiled firmware description: binding to one record of a log (its
// realtime and GPS packets and the configuration in force), the typed page readers, and the helpers the
// generated formulas call (interpolation, table files, GPS geometry, time, previous record, sums).
#pragma once

#include "common/Containers.h"
#include "common/QuorMatrix.h"
#include "compiled/IniFileException.h"
#include "compiled/PageBuffer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QUORLogBuffer;
class STDataModelSerial;
class VEZAPacket;
class ExpressionFvGetGPSDistance;
class ExpressionFvGetGPSCourse;

namespace inifiles {

class IniFileBase
{
public:
    /// Least time distance between a record and the record `dt` and `previous` measure from, seconds.
    static constexpr double DELTA_TIME_MIN = 0.2;
    /// How many records the search for that previous record looks back at most: a log whose times stand
    /// still or are missing would otherwise have every record search the whole log before it.
    static constexpr int PREVIOUS_SEARCH_RECORDS = 2000;
    /// Page numbers of the record's own packets; 0 and up are configuration pages.
    static constexpr int PAGE_REALTIME = -1;
    static constexpr int PAGE_GPS = -2;

    /// Borrows the log; keeps a private, cleared copy of the model (none when `model` is null, and then
    /// every configuration read fails with DATA_SOURCE_CONFIG).
    IniFileBase(QUORLogBuffer* log, const STDataModelSerial* model, unsigned build);
    virtual ~IniFileBase();
    IniFileBase(const IniFileBase&) = delete;
    IniFileBase& operator=(const IniFileBase&) = delete;

    /// Computes the named values of record `rtidx` into `values`; an index past the log does nothing.
    virtual void calculate(unsigned rtidx, DoubleHash& values) = 0;
    /// The value of a scalar item; InvalidSymbol for a name the description has not as a scalar.
    virtual double call(const wxString& name) = 0;
    /// The value of an array item; InvalidSymbol for a name the description has not as an array.
    virtual QuorMatrix<double> callArrayFunction(const wxString& name) = 0;
    virtual double fw_major() = 0;
    virtual double fw_minor() = 0;
    virtual void mapDependentFunctions() = 0;
    virtual void mapDependentArrayFunctions() = 0;
    /// True when the description holds every item of its firmware; the log history uses only such a one.
    virtual bool isComplete() const { return true; }

    /// Takes another define set and selects the variants of the define-dependent items for it.
    void reinit(const BoolHash& defines);
    static uint32_t getDefinesBitField(const BoolHash& defines);
    uint32_t getDefinesBits() const { return mDefinesBitField; }
    const std::vector<Int2IntHash>& getDefinesTestCases() const { return mDefinesTestCases; }

    // Record binding.
    /// Binds record `rtidx`; false, and nothing changed, for an index past the log's records.
    bool init(unsigned rtidx);
    /// Unbinds the record; the loaded configuration snapshot stays.
    void reset();

    // Readers. Page -1 is the record's realtime data (after its three header bytes), -2 its GPS packet,
    // 0 and up the configuration pages (255 readable bytes for the scalar and bit readers).
    PageBuffer getPageBuffer(int page);
    double scalar(int page, int offset, int width, bool isSigned, bool isFloat, double scale,
                  double translate);
    double scalar_raw(int page, int offset, int width, bool isSigned, bool isFloat);
    double scalar_u08(int page, int offset, double scale, double translate);
    double scalar_u16(int page, int offset, double scale, double translate);
    double scalar_u24(int page, int offset, double scale, double translate);
    double scalar_u32(int page, int offset, double scale, double translate);
    double scalar_s08(int page, int offset, double scale, double translate);
    double scalar_s16(int page, int offset, double scale, double translate);
    double scalar_s24(int page, int offset, double scale, double translate);
    double scalar_s32(int page, int offset, double scale, double translate);
    double scalar_f32(int page, int offset, double scale, double translate);
    /// Bits bitLo..bitHi (inclusive) of the byte, shifted down; `bitOffset` is the description's and
    /// does not enter the value.
    double bits_u08(int page, int offset, int bitLo, int bitHi, int bitOffset);
    QuorMatrix<double> array_u08(int page, int offset, int rows, int cols, double scale, double translate);
    QuorMatrix<unsigned char> array_u08_raw(int page, int offset, int rows, int cols);

    // Helpers of the formulas.
    static double interpolate(double x1, double x2, double y1, double y2, double x);
    static double interpolate2d(const QuorMatrix<double>& bins, const QuorMatrix<double>& values, double x);
    static double interpolate3d(const QuorMatrix<double>& xBins, const QuorMatrix<double>& yBins,
                                const QuorMatrix<double>& table, double x, double y);
    /// The value numbered by the selector truncated toward zero, 0 to 7; 0.0 for any other selector.
    static double switchCase8(double selector, double v0, double v1, double v2, double v3, double v4,
                              double v5, double v6, double v7);
    /// Value number x of the table file `name` in the config folder; 0.0 when the file cannot be read.
    static double table(double x, const wxString& name);
    static double calculateDistance(double lat1, double lon1, double lat2, double lon2);
    static double getCourse(double lat1, double lon1, double lat2, double lon2);
    static double degreesToRadians(double d);
    static double radiansToDegrees(double r);
    static double ln(double x);

    /// A GPS position as a formula gives it.
    struct GpsFix
    {
        double latitude = 0;
        double longitude = 0;
    };
    using FixSource = std::function<GpsFix()>;
    using ValueSource = std::function<double()>;

    // The formula functions that keep state from record to record give, for every record, what one pass
    // over the log from its first record gives: each call site is fed every record once, in record order,
    // whatever order the records are asked in and however often. `fix` and `x` are the call's arguments,
    // computed at whichever record the site is being fed.
    /// Metres from the fix the site saw at the record before (0 for its first fix and for an unmoved fix).
    double getGpsDistance(int site, const FixSource& fix);
    /// Course from the fix the site saw at the record before, degrees 0 to below 360; unmoved, the last
    /// course.
    double getGpsCourse(int site, const FixSource& fix);
    /// The total of `x` over the log's records up to the bound one.
    double sum(int site, const ValueSource& x);

    double time();
    double dt();
    double rtidx();
    double fw_build();
    /// The value of item `name` at the previous record (at least DELTA_TIME_MIN back).
    double previous(const wxString& name);
    double invalidFunction();
    QuorMatrix<double> invalidArrayFunction();

protected:
    /// Remembered results of the side-effect-free formula items for the bound record (the current record and
    /// the one before it), so that an item used by many others is computed once per record; binding another
    /// record, reset and reinit forget them.
    bool memoGet(unsigned item, double& value);
    void memoPut(unsigned item, double value);
    void memoClear();

    void setBuffers(unsigned rtidx);
    void set(const VEZAPacket* packet);
    void setConfigModel(unsigned rtidx);
    void resetBuffers();
    void calcPrevRtIdxAndDeltaTime();
    void setPreviousBuffers();
    void setCurrentBuffers();

    uint32_t mDefinesBitField = 0;
    std::vector<Int2IntHash> mDefinesTestCases;
    uint32_t mFwBuild;
    QUORLogBuffer* mLogBuffer;
    std::unique_ptr<STDataModelSerial> mConfigModel;
    PageBuffer mRtBuffer;
    PageBuffer mGpsBuffer;
    int mRtIdx = -1;
    /// -1 not yet searched, -2 searched and none found.
    int mPrevRtIdx = -1;
    int mStIndex = -1;
    double mDeltaTime = 0;
    /// The record whose packets the buffers show (the bound record or, inside `previous`, the one before).
    int mBufferRtIdx = -1;

private:
    struct MemoSlot
    {
        int record = -3;
        unsigned generation = 1;
        std::vector<double> values;
        std::vector<unsigned> stamps;
    };
    MemoSlot mMemo[2];
    unsigned mMemoNext = 0;

    struct RunningSite;
    RunningSite& runningSite(int site);
    /// The site's result at the record whose buffers are bound, feeding it first every record it has not
    /// seen up to that one; `feed` computes the call's arguments at the bound record and feeds them.
    double runInOrder(RunningSite& site, const std::function<double(RunningSite&)>& feed);
    std::map<int, std::unique_ptr<RunningSite>> mRunningSites;
};

} // namespace inifiles
