// Feeds arbitrary bytes to every response recognizer; the first bytes pick the parameters (lengths,
// literal, pattern) and the rest is the answer.
#include "comm/packets/Recognizers.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, because the initializer's destructor shuts wxWidgets down again: a local one would
    // undo the start on return.
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two parameter bytes and at least one more, so size - 2 below cannot wrap.
    if (size < 3)
        return 0;
    const unsigned n = data[0];
    // At most 31, cut to the bytes left: with size 6 and data[1] = 40, 40 % 32 = 8 becomes 4 and
    // the answer is empty.
    const size_t patternLength = data[1] % 32 < size - 2 ? data[1] % 32 : size - 2;
    // ISO 8859-1 turns each byte into one character, so no input fails to convert.
    const wxString pattern(reinterpret_cast<const char*>(data + 2), wxConvISO8859_1, patternLength);
    const uint8_t* answer = data + 2 + patternLength;
    const size_t answerLength = size - 2 - patternLength;

    std::vector<std::unique_ptr<IRecognizer>> recognizers;
    recognizers.emplace_back(new LengthRecognizer(n));
    recognizers.emplace_back(new RangeRecognizer(n / 2, n));
    // The same bounds swapped: n = 9 gives 9 and 4.
    recognizers.emplace_back(new RangeRecognizer(n, n / 2));
    if (!pattern.empty())
        recognizers.emplace_back(new StringRecognizer(pattern));
    recognizers.emplace_back(new FirmwareVersionRecognizer());
    recognizers.emplace_back(new SerialRecognizer(n));
    recognizers.emplace_back(new RegExRecognizer(pattern));
    recognizers.emplace_back(new RegExpRecognizerFsm(pattern));
    recognizers.emplace_back(new AIMRecognizer());
    recognizers.emplace_back(new ResponseRecognizer(1, new TxData("x"), new RangeRecognizer(1, n), n));
    for (auto& recognizer : recognizers)
    {
        for (size_t i = 0; i < answerLength; ++i)
        {
            recognizer->feed(static_cast<char>(answer[i]));
            // Takes the data after bytes 64, 128 and so on, then feeds on; the caller deletes what
            // it gets.
            if (i % 64 == 63)
                delete recognizer->getReceivedData();
        }
        delete recognizer->getReceivedData();
        // A recognizer must also take input again after a reset.
        recognizer->reset();
        recognizer->feed('1');
        delete recognizer->getReceivedData();
    }
    return 0;
}
