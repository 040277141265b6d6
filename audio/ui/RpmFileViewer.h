// RpmFileViewer: the rpm file player as a viewer of the audio controller's realtime data manager: each
// notification plays the next value of its RpmFromFile.
#pragma once

#include "audio/RpmFromFile.h"
#include "audio/ui/SparkTester.h"

class RpmFileViewer : public RTSignalViewerBase
{
public:
    explicit RpmFileViewer(std::function<void(int)> setRpm) : m_reader(std::move(setRpm)) {}
    void refresh(DoubleHash*) override { m_reader.refresh(); }
    RpmFromFile& reader() { return m_reader; }

private:
    RpmFromFile m_reader;
};
