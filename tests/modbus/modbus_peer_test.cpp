// The master against libmodbus as an independent Modbus server, over loopback TCP and over
// RTU on a pair of pseudo-terminals joined like a null-modem cable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "modbus/modbus_master.h"
#include "tests/transport/link_peers.h"

namespace {

using S = ModbusStatus;

constexpr int kMapStart = 0x0800;
constexpr int kMapSize = 16;
constexpr uint8_t kUnit = 1;
const ModbusTiming kQuick{10, 5, 1, 50, {}};

// A libmodbus server on its own thread with registers from kMapStart on. It checks a stop
// flag whenever its wait for a request times out.
class LibmodbusPeer {
public:
    // For TCP, listenFd is accepted on first; for RTU the context is connected already.
    LibmodbusPeer(modbus_t* ctx, int listenFd) : ctx_(ctx), listenFd_(listenFd) {
        mapping =
            modbus_mapping_new_start_address(0, 0, 0, 0, kMapStart, kMapSize, kMapStart, kMapSize);
        modbus_set_slave(ctx_, kUnit);
        modbus_set_indication_timeout(ctx_, 0, 20000);
        mapping->tab_input_registers[0] = 0x0002;
        mapping->tab_input_registers[1] = 0x0001;
        thread_ = std::thread([this] { Run(); });
    }
    ~LibmodbusPeer() {
        Stop();
        modbus_mapping_free(mapping);
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
    LibmodbusPeer(const LibmodbusPeer&) = delete;
    LibmodbusPeer& operator=(const LibmodbusPeer&) = delete;

    // After Stop the mapping may be read.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    modbus_mapping_t* mapping = nullptr;

private:
    bool Accept() {
        pollfd p{listenFd_, POLLIN, 0};
        while (!stop_) {
            if (poll(&p, 1, 20) == 1) {
                return modbus_set_socket(ctx_, accept(listenFd_, nullptr, nullptr)) == 0;
            }
        }
        return false;
    }

    void Run() {
        if (listenFd_ >= 0 && !Accept()) {
            return;
        }
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!stop_) {
            const int rc = modbus_receive(ctx_, query);
            if (rc > 0) {
                modbus_reply(ctx_, query, rc, mapping);
            } else if (rc < 0 && errno != ETIMEDOUT && errno < MODBUS_ENOBASE) {
                return;  // the link is gone
            }
        }
    }

    modbus_t* ctx_;
    int listenFd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Copies bytes between the masters of two pseudo-terminals until destroyed.
class PtyBridge {
public:
    PtyBridge() : thread_([this] { Run(); }) {}
    ~PtyBridge() {
        stop_ = true;
        thread_.join();
    }
    PtyBridge(const PtyBridge&) = delete;
    PtyBridge& operator=(const PtyBridge&) = delete;

    PtyPair a;
    PtyPair b;

private:
    void Run() {
        pollfd p[2] = {{a.Master(), POLLIN, 0}, {b.Master(), POLLIN, 0}};
        uint8_t buffer[512];
        while (!stop_) {
            if (poll(p, 2, 20) <= 0) {
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if ((p[i].revents & POLLIN) == 0) {
                    continue;
                }
                const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (void)write(p[1 - i].fd, buffer, static_cast<size_t>(n));
                }
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Reads with function 4, writes with 6 and 16, and meets the server's exception.
void ExerciseAndVerify(ModbusMaster& master, LibmodbusPeer& peer) {
    uint32_t clock = 0;
    ASSERT_TRUE(master.ReadDateTime(kUnit, clock, true));
    EXPECT_EQ(clock, 0x00010002U);

    const uint8_t* data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(master.Transact(kUnit, 4, kMapStart + kMapSize, 1, data, length, true),
              S::IllegalDataAddress);

    const uint16_t single = 0xBEEF;
    data = reinterpret_cast<const uint8_t*>(&single);
    EXPECT_EQ(master.Transact(kUnit, 6, kMapStart + 5, 1, data, length, true), S::Success);
    ASSERT_TRUE(master.WriteDateTime(kUnit, 0xA1B2C3D4, true));

    peer.Stop();
    EXPECT_EQ(peer.mapping->tab_registers[5], 0xBEEF);
    EXPECT_EQ(peer.mapping->tab_registers[0], 0xC3D4);  // low register first
    EXPECT_EQ(peer.mapping->tab_registers[1], 0xA1B2);
}

TEST(ModbusMasterWithLibmodbus, Tcp) {
    LoopbackListener listener;
    LibmodbusPeer peer(modbus_new_tcp("127.0.0.1", listener.Port()), listener.Fd());
    ModbusMaster master;
    master.SetTiming(kQuick);
    ASSERT_TRUE(master.OpenTcp(kUnit, kLoopback, listener.Port()));
    ExerciseAndVerify(master, peer);
}

TEST(ModbusMasterWithLibmodbus, Rtu) {
    PtyBridge cable;
    modbus_t* ctx = modbus_new_rtu(cable.a.SlavePath().c_str(), 115200, 'N', 8, 1);
    ASSERT_EQ(modbus_connect(ctx), 0);
    LibmodbusPeer peer(ctx, -1);
    ModbusMaster master;
    master.SetTiming(kQuick);
    master.SetPortResolver([&](int) { return cable.b.SlavePath(); });
    ASSERT_TRUE(master.OpenSerial(1, 115200));
    ExerciseAndVerify(master, peer);
}

}  // namespace
