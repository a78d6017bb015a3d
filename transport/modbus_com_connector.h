#pragma once

#include <functional>
#include <string>

#include "transport/i_connector.h"

// A serial port in raw 8N1 with DTR and RTS raised. A write returns once its bytes have left
// the port. Reads end after about one millisecond per requested byte when nothing comes, or
// once the line has been quiet for 2 ms after some bytes came, so that callers can build
// their own pacing on short reads.
class ModbusComConnector : public IConnector {
public:
    // Maps a port number to a device path; an empty result means the default
    // "/dev/ttyS{N-1}".
    using PortResolver = std::function<std::string(int port)>;

    explicit ModbusComConnector(PortResolver resolver = {});
    ~ModbusComConnector() override;
    ModbusComConnector(const ModbusComConnector&) = delete;
    ModbusComConnector& operator=(const ModbusComConnector&) = delete;

    // Opens the port for this connector alone; false when it is already open, missing,
    // in use by another opener or refuses the line settings.
    bool Open(int32_t port, int32_t baud);

    void Close() override;
    bool Write(uint8_t unit, const uint8_t* data, int32_t length) override;
    bool Read(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received) override;
    bool ReadWaiting(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received,
                     int waitMs) override;
    void PurgeInput() override;

    // The device path that port number N names for this connector.
    std::string DevicePath(int32_t port) const;

private:
    bool Configure(int32_t baud) const;

    PortResolver resolver_;
    int fd_ = -1;
};
