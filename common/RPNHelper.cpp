#include "common/RPNHelper.h"

#include "common/RPNParser.h"

#include <mutex>

namespace {
std::mutex& parserLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

RPNParser& RPNHelper::getParser()
{
    static RPNParser parser;
    return parser;
}

void RPNHelper::setUsedStatic(UsedStaticSymbolsIF& manager)
{
    // The parser is shared by the whole program and serves one caller at a time.
    std::lock_guard<std::mutex> guard(parserLock());
    RPNParser& parser = getParser();
    manager.forEachSymbolExpression([&](const wxString& expression) {
        StringHashSet names = parser.getVariables(expression);
        manager.setUsedStatic(names);
    });
}
