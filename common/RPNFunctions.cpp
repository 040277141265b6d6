#include "common/RPNFunctions.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "common/QuorMatrix.h"
#include "common/QuorMatrixHelper.h"
#include "common/TableFile.h"
#include "common/VariableData.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {
// Recursive: a source answering a table request may itself evaluate formulas that interpolate.
std::recursive_mutex& staticVariablesLock()
{
    static std::recursive_mutex lock;
    return lock;
}
VariableData* g_staticVariables = nullptr;

/// Table files once loaded, by the name used in the formula. One lock guards look-up and load, so two
/// threads never read the same file into the store at once.
struct TableStore
{
    std::mutex lock;
    std::unordered_map<wxString, std::vector<double>, wxStringHash, wxStringEqual> tables;
};

TableStore& tableStore()
{
    static TableStore store;
    return store;
}

bool loadTableLocked(TableStore& store, const wxString& fileName)
{
    std::vector<double> values;
    switch (TableFile::read(fileName, values))
    {
    case TableFile::Result::Ok:
        store.tables[fileName] = std::move(values);
        return true;
    case TableFile::Result::Refused:
        Logger::log(LOG_ERROR, "ExpressionFvTable::doRead() - refused table file name: " + fileName);
        return false;
    case TableFile::Result::TooLarge:
        Logger::log(LOG_ERROR, "ExpressionFvTable::doRead() - table file too large: " + fileName);
        return false;
    case TableFile::Result::Unreadable:
        break;
    }
    return false;
}

double getLocked(TableStore& store, const wxString& fileName, int index)
{
    auto it = store.tables.find(fileName);
    if (it == store.tables.end())
    {
        Logger::log(LOG_ERROR, "table not found!");
        return -1;
    }
    if (index < 0 || size_t(index) >= it->second.size())
    {
        Logger::log(LOG_ERROR, "invalid key!");
        return -1;
    }
    return it->second[size_t(index)];
}

const wxString interpolateMismatch = "function interpolate2d parameter mismatch";

constexpr double DegToRad = 0.017453292519943295;
constexpr double EarthRadiusMetres = 6376.5 * 1000;
} // namespace

void RPNStaticVariables::set(VariableData* source)
{
    std::lock_guard<std::recursive_mutex> guard(staticVariablesLock());
    g_staticVariables = source;
}

bool RPNStaticVariables::isSet()
{
    std::lock_guard<std::recursive_mutex> guard(staticVariablesLock());
    return g_staticVariables != nullptr;
}

bool RPNStaticVariables::with(const std::function<void(VariableData&)>& use)
{
    std::lock_guard<std::recursive_mutex> guard(staticVariablesLock());
    if (!g_staticVariables)
    {
        return false;
    }
    use(*g_staticVariables);
    return true;
}

bool ExpressionFvTable::isSafeFileName(const wxString& fileName)
{
    if (fileName.empty() || fileName.Contains("..") || fileName.Contains("/") || fileName.Contains("\\"))
    {
        return false;
    }
    return fileName.Find(wxUniChar(0)) == wxNOT_FOUND;
}

void ExpressionFvTable::clearTables()
{
    TableStore& store = tableStore();
    std::lock_guard<std::mutex> guard(store.lock);
    store.tables.clear();
}

bool ExpressionFvTable::doRead(const wxString& fileName)
{
    TableStore& store = tableStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return loadTableLocked(store, fileName);
}

double ExpressionFvTable::get(const wxString& fileName, int index)
{
    TableStore& store = tableStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return getLocked(store, fileName, index);
}

void ExpressionFvTable::interpret(RPNStack& stack)
{
    RPNStackItem file = stack.pop();
    RPNStackItem index = stack.pop();
    if (file.isNumber() || !index.isNumber())
    {
        stack.pushNumber(0);
        return;
    }
    TableStore& store = tableStore();
    std::lock_guard<std::mutex> guard(store.lock);
    const wxString& name = file.getString();
    if (store.tables.find(name) == store.tables.end() && !loadTableLocked(store, name))
    {
        Logger::log(LOG_ERROR, "file read error!");
        return;
    }
    stack.pushNumber(getLocked(store, name, RPNInt::toInt32(index.getNumber())));
}

void ExpressionFvFloor::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    if (x.isNumber())
    {
        stack.pushNumber(std::floor(x.getNumber()));
    }
}

void ExpressionFvSum::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    if (x.isNumber())
    {
        stack.pushNumber(add(x.getNumber()));
    }
}

void ExpressionFvLog2::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    if (!x.isNumber())
    {
        throw ExpError::VariableException("function log2 parameter mismatch");
    }
    stack.pushNumber(compute(x.getNumber()));
}

double ExpressionFvLog2::compute(double v)
{
    if (v < 0)
    {
        throw ExpError::VariableException("function log2 parameter is negative");
    }
    if (v == 0)
    {
        throw ExpError::VariableException("function log2 parameter is zero");
    }
    return std::log(v) / 0.6931471805599453;
}

void ExpressionFvLn::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    if (!x.isNumber())
    {
        throw ExpError::VariableException("ln parameter mismatch");
    }
    stack.pushNumber(compute(x.getNumber()));
}

double ExpressionFvLn::compute(double v)
{
    if (v < 0)
    {
        throw ExpError::VariableException("function ln: parameter is negative");
    }
    if (v == 0)
    {
        throw ExpError::VariableException("function ln: parameter can not be zero");
    }
    return std::log(v);
}

void ExpressionFvExp::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    if (!x.isNumber())
    {
        throw ExpError::VariableException("exp parameter mismatch");
    }
    stack.pushNumber(compute(x.getNumber()));
}

double ExpressionFvExp::compute(double x)
{
    return std::exp(x);
}

void ExpressionFvInterpolate::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    RPNStackItem y2 = stack.pop();
    RPNStackItem y1 = stack.pop();
    RPNStackItem x2 = stack.pop();
    RPNStackItem x1 = stack.pop();
    if (!x.isNumber() || !y2.isNumber() || !y1.isNumber() || !x2.isNumber() || !x1.isNumber())
    {
        throw ExpError::VariableException(interpolateMismatch);
    }
    stack.pushNumber(compute(x1.getNumber(), x2.getNumber(), y1.getNumber(), y2.getNumber(), x.getNumber()));
}

double ExpressionFvInterpolate::compute(double x1, double x2, double y1, double y2, double x)
{
    // Two points on one x give the first point's value wherever x lies.
    if (x1 == x2)
    {
        return y1;
    }
    return Math::linearInterpolation2D(x1, y1, x2, y2, x);
}

void ExpressionFvInterpolate2D::interpret(RPNStack& stack)
{
    RPNStackItem x = stack.pop();
    RPNStackItem curveName = stack.pop();
    RPNStackItem axisName = stack.pop();
    if (!x.isNumber() || curveName.isNumber() || axisName.isNumber())
    {
        throw ExpError::VariableException(interpolateMismatch);
    }
    double result = 0;
    bool haveSource = RPNStaticVariables::with([&](VariableData& source) {
        QuorMatrix<double> curve(0.0);
        QuorMatrix<double> axis(0.0);
        if (!source.getValue(curveName.getString(), curve))
        {
            throw ExpError::VariableException("variable not found : " + curveName.getString());
        }
        if (!source.getValue(axisName.getString(), axis))
        {
            throw ExpError::VariableException("variable not found : " + axisName.getString());
        }
        result = QuorMatrixHelper::interpolate(curve, axis, x.getNumber());
    });
    if (!haveSource)
    {
        Logger::log(
            LOG_MESSAGE,
            "-----ExpressionFvInterpolate2D::interpret() - QuorDeskHelper::staticVariables is NULL!!!");
        return;
    }
    stack.pushNumber(result);
}

void ExpressionFvInterpolate3D::interpret(RPNStack& stack)
{
    RPNStackItem y = stack.pop();
    RPNStackItem x = stack.pop();
    RPNStackItem tableName = stack.pop();
    RPNStackItem yAxisName = stack.pop();
    RPNStackItem xAxisName = stack.pop();
    if (!x.isNumber() || !y.isNumber() || tableName.isNumber() || yAxisName.isNumber() ||
        xAxisName.isNumber())
    {
        throw ExpError::VariableException(interpolateMismatch);
    }
    double result = 0;
    bool haveSource = RPNStaticVariables::with([&](VariableData& source) {
        QuorMatrix<double> xAxis(0.0);
        QuorMatrix<double> yAxis(0.0);
        QuorMatrix<double> table(0.0);
        const RPNStackItem* names[] = {&xAxisName, &yAxisName, &tableName};
        QuorMatrix<double>* targets[] = {&xAxis, &yAxis, &table};
        for (int i = 0; i < 3; ++i)
        {
            if (!source.getValue(names[i]->getString(), *targets[i]))
            {
                throw ExpError::VariableException("variable not found : " + names[i]->getString());
            }
        }
        result = QuorMatrixHelper::interpolate3D(xAxis, yAxis, table, x.getNumber(), y.getNumber());
    });
    if (!haveSource)
    {
        Logger::log(
            LOG_MESSAGE,
            "-----ExpressionFvInterpolate3D::interpret() - QuorDeskHelper::staticVariables is NULL!!!");
        return;
    }
    stack.pushNumber(result);
}

void ExpressionFvSwitchCase8::interpret(RPNStack& stack)
{
    RPNStackItem items[9];
    bool allNumbers = true;
    for (int i = 8; i >= 0; --i)
    {
        items[i] = stack.pop();
        allNumbers = allNumbers && items[i].isNumber();
    }
    if (!allNumbers)
    {
        throw ExpError::VariableException("function switchCase8 parameter mismatch");
    }
    double args[9];
    for (int i = 0; i < 9; ++i)
    {
        args[i] = items[i].getNumber();
    }
    stack.pushNumber(compute(args));
}

double ExpressionFvSwitchCase8::compute(const double* args)
{
    int32_t selector = RPNInt::toInt32(args[0]);
    if (selector < 0 || selector > 7)
    {
        throw ExpError::VariableException(
            wxString::Format("function switchCase8 invalid selection: %d", selector));
    }
    return args[1 + selector];
}

void ExpressionFvGetGPSDistance::interpret(RPNStack& stack)
{
    RPNStackItem lonItem = stack.pop();
    RPNStackItem latItem = stack.pop();
    if (!latItem.isNumber() || !lonItem.isNumber())
    {
        return;
    }
    stack.pushNumber(next(latItem.getNumber(), lonItem.getNumber()));
}

double ExpressionFvGetGPSDistance::next(double lat, double lon)
{
    if (m_havePrevious && lat == m_prevLat && lon == m_prevLon)
    {
        return 0;
    }
    double distance = 0;
    if (m_havePrevious)
    {
        double phi1 = m_prevLat * DegToRad;
        double phi2 = lat * DegToRad;
        double dPhi = phi2 - phi1;
        double dLambda = (lon - m_prevLon) * DegToRad;
        double a = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                   std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
        distance = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * EarthRadiusMetres;
    }
    m_prevLat = lat;
    m_prevLon = lon;
    m_havePrevious = true;
    return distance;
}

void ExpressionFvGetGPSCourse::interpret(RPNStack& stack)
{
    RPNStackItem lonItem = stack.pop();
    RPNStackItem latItem = stack.pop();
    if (!latItem.isNumber() || !lonItem.isNumber())
    {
        return;
    }
    stack.pushNumber(next(latItem.getNumber(), lonItem.getNumber()));
}

double ExpressionFvGetGPSCourse::next(double lat, double lon)
{
    if (m_havePrevious && lat == m_prevLat && lon == m_prevLon)
    {
        return m_lastCourse;
    }
    if (m_havePrevious)
    {
        const double pi = 3.141592653589793;
        double phi1 = m_prevLat * pi / 180;
        double phi2 = lat * pi / 180;
        double dLambda = (lon - m_prevLon) * pi / 180;
        double theta = std::fmod(std::atan2(std::cos(phi1) * dLambda, phi2 - phi1), 6.283185307179586);
        double degrees = theta * 180 / pi;
        m_lastCourse = degrees < 0 ? degrees + 360 : degrees;
    }
    m_prevLat = lat;
    m_prevLon = lon;
    m_havePrevious = true;
    return m_lastCourse;
}
