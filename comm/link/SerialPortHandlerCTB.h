// The second serial transport of the ECU port: the same POSIX port layer, opened by the configuration's
// narrow port name, limited to six baud rates, drained by reading, without traffic logging.
#pragma once

#include "comm/link/SerialPortHandlerSFile.h"

class SerialPortHandlerCTB : public SerialPortTransport
{
public:
    /// Borrows the configuration; a rate outside the six it knows becomes 19200.
    explicit SerialPortHandlerCTB(SerialConfig* config);
    ~SerialPortHandlerCTB() override;

    /// Keeps 4800, 9600, 38400, 57600 and 115200; any other rate becomes 19200.
    void setBaudRate(int rate) override;
    /// Drains the input by reading: the bytes drained, or -1 when 64 reads of 8 all came back full.
    int clear() override;

protected:
    wxString deviceName() const override;
};
