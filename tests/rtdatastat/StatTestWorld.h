// A log world with the tables of the statistics tests: an 8 x 4 byte table with its axes in the
// configuration page, on the same registry and configuration managers as the log.
#pragma once
#include "tests/support/LogWorld.h"

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

namespace stattest {

class StatWorld : public lhtest::LogWorld
{
public:
    StatWorld()
    {
        ecuModel = std::make_unique<STDataModelSerial>(configSymbols, &layout);
        ecu.setModel(ecuModel.get());
        ecu.setDeviceModel(ecuModel.get());
    }
    ~StatWorld()
    {
        ecu.setModel(nullptr);
        ecu.setDeviceModel(nullptr);
    }

    /// A configuration array of cols x rows bytes at the offset of page 1.
    Symbol* array(const wxString& name, int cols, int rows, int offset, double scale = 1.0)
    {
        Symbol* s = Symbol::createArray(name, cols, rows, 1, offset);
        s->setFormat(scale, 0, 0, 255, 0);
        registry.addSymbol(s);
        configSymbols[name] = s;
        return s;
    }

    /// Writes element values (element order) into both configurations.
    void fill(Symbol* s, const std::vector<double>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            const unsigned row = static_cast<unsigned>(i / s->m_shape[0]);
            const unsigned col = static_cast<unsigned>(i % s->m_shape[0]);
            image.setModelData(*s, row, col, values[i]);
            ecuModel->setModelData(*s, row, col, values[i]);
        }
    }

    std::unique_ptr<STDataModelSerial> ecuModel;
    STDataMgrFacade ecu;
};

} // namespace stattest
