// tarvik-sim: the simulated instrument as a program, for the demo and for scripts.
#include <csignal>
#include <iostream>
#include <optional>

#include "sim/rtu_endpoint.h"
#include "sim/sim_options.h"
#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"
#include "text/program_version.h"

namespace {

// sigwait takes a pending signal out of the set without running a handler, and it needs the
// signals to be blocked already. The result serves as the exit code: 0 after a stop signal, 1 if
// the wait itself fails.
int WaitForStopSignal(const sigset_t& signals) {
    int signal = 0;
    return sigwait(&signals, &signal) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (AsksForVersion({argv + 1, argv + argc})) {
        std::cout << VersionLine("tarvik-sim") << "\n";
        return 0;
    }
    const auto parsed = sim::ParseSimOptions({argv + 1, argv + argc});
    // A command line that cannot be used ends with 2, a link that fails to start with 1, so a
    // script can tell the two apart.
    if (!parsed.error.empty()) {
        std::cerr << "tarvik-sim: " << parsed.error << "\n" << sim::SimUsage();
        return 2;
    }
    const sim::SimOptions& options = parsed.options;
    if (options.help) {
        std::cout << sim::SimUsage();
        return 0;
    }
    // Blocked before any thread starts, so that only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The instrument is declared before the endpoints and so destroyed after them: they serve
    // through its server until they are gone.
    sim::SimulatedInstrument instrument(options);
    std::optional<sim::TcpEndpoint> tcp;
    if (options.tcpPort) {
        tcp.emplace(instrument.Server(), *options.tcpPort, sim::AnswerPacingOf(options, false));
        if (!tcp->Start()) {
            std::cerr << "tarvik-sim: cannot listen on port " << *options.tcpPort << "\n";
            return 1;
        }
        // std::endl flushes, so a script reading through a pipe gets the address before main
        // blocks in sigwait.
        std::cout << "tcp 127.0.0.1:" << tcp->Port() << std::endl;
    }
    std::optional<sim::RtuEndpoint> rtu;
    if (options.rtu) {
        rtu.emplace(instrument.Server(), options.quietGap, sim::AnswerPacingOf(options, true));
        if (!rtu->Start()) {
            std::cerr << "tarvik-sim: cannot open a pseudo-terminal\n";
            return 1;
        }
        std::cout << "rtu " << rtu->SlavePath() << std::endl;
    }
    return WaitForStopSignal(signals);
}
