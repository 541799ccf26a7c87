// Start-up under a desktop session, pair by pair against a peer desktop database program (the Debian package
// sqlitebrowser): each repetition starts both programs, in turn and in alternating order, in one session of
// Xvfb, a session bus and openbox, with the same environment and a home folder of each one's own that its
// first start (not counted) filled. Each is timed from its process start to the first paint into its main
// window; its memory is its peak resident size a second after that. The time of the repetition is ours; the
// counters carry both programs' figures and their ratios, whose medians are the ones to read.

#include "firstpaint.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace startbench;

constexpr const char* kPeerProgram = "/usr/bin/sqlitebrowser";

struct PairSetup
{
    std::unique_ptr<DesktopSession> session;
    std::string ourHome, peerHome;

    ~PairSetup()
    {
        session.reset();
        std::filesystem::remove_all(ourHome);
        std::filesystem::remove_all(peerHome);
    }
};

std::string makeHome(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

StartFigures startOurs(PairSetup& setup)
{
    return measureStart(*setup.session, { KELVARA_PROGRAM }, setup.session->environment(setup.ourHome));
}

StartFigures startPeer(PairSetup& setup)
{
    return measureStart(*setup.session, { kPeerProgram }, setup.session->environment(setup.peerHome));
}

void BM_DesktopStartAgainstPeer(benchmark::State& state)
{
    if (access(kPeerProgram, X_OK) != 0) {
        state.SkipWithError("the peer program /usr/bin/sqlitebrowser is not installed");
        return;
    }
    static PairSetup setup;
    if (!setup.session) {
        setup.session = std::make_unique<DesktopSession>();
        setup.ourHome = makeHome("klbench-ours");
        setup.peerHome = makeHome("klbench-peer");
        if (setup.session->error().empty()) {
            startOurs(setup);
            startPeer(setup);
        }
    }
    if (!setup.session->error().empty()) {
        state.SkipWithError(setup.session->error().c_str());
        return;
    }
    static int pair = 0;
    const bool peerFirst = pair++ % 2 == 0;
    StartFigures ours, peer;
    for (auto _ : state) {
        if (peerFirst)
            peer = startPeer(setup);
        ours = startOurs(setup);
        if (!peerFirst)
            peer = startPeer(setup);
        if (!ours.error.empty() || !peer.error.empty()) {
            state.SkipWithError((ours.error.empty() ? peer.error : ours.error).c_str());
            return;
        }
        state.SetIterationTime(ours.seconds);
    }
    state.counters["ours_ms"] = ours.seconds * 1000;
    state.counters["peer_ms"] = peer.seconds * 1000;
    state.counters["time_ratio"] = ours.seconds / peer.seconds;
    state.counters["ours_MB"] = ours.peakMegabytes;
    state.counters["peer_MB"] = peer.peakMegabytes;
    state.counters["memory_ratio"] = ours.peakMegabytes / peer.peakMegabytes;
}

BENCHMARK(BM_DesktopStartAgainstPeer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace
