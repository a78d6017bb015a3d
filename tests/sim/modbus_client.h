#pragma once

#include <modbus.h>

#include <memory>

// A libmodbus context, closed and freed when it goes.
struct ModbusClientDeleter {
    void operator()(modbus_t* context) const {
        modbus_close(context);
        modbus_free(context);
    }
};
using ModbusClient = std::unique_ptr<modbus_t, ModbusClientDeleter>;
