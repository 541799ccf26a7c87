// Cold start of the program to its main window shown, and back to exit, on the offscreen platform: each
// iteration starts the built program in a private home folder and waits for it to end. The program closes
// its window as soon as it has been shown (an environment switch only this benchmark sets), so the close
// with its saving of layout, settings and SQL index files is part of every run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run
{
    bool ok = false;
    double seconds = 0;
    long peakKilobytes = 0;
};

std::string makeHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "klbench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

Run runProgram(const std::string& home)
{
    std::vector<std::string> env = { "QT_QPA_PLATFORM=offscreen", "KELVARA_BENCH_EXIT_AFTER_SHOW=1", "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
        "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + home };
    if (const char* lang = std::getenv("LANG"))
        env.push_back(std::string("LANG=") + lang);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = KELVARA_PROGRAM;
    char* argv[] = { program, nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    Run run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        rusage usage {};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.peakKilobytes = usage.ru_maxrss;
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Argument 0: a fresh home every time (the first start ever); 1: one home whose settings the earlier runs
// wrote (an everyday start).
void BM_StartToMainWindowAndExit(benchmark::State& state)
{
    const bool reuseHome = state.range(0) == 1;
    std::string home = makeHome();
    if (reuseHome)
        runProgram(home);
    long peak = 0;
    for (auto _ : state) {
        if (!reuseHome) {
            std::filesystem::remove_all(home);
            home = makeHome();
        }
        const Run run = runProgram(home);
        if (!run.ok) {
            state.SkipWithError("the program did not end normally");
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKilobytes);
    }
    std::filesystem::remove_all(home);
    state.counters["peak_MB"] = double(peak) / 1024.0;
}

BENCHMARK(BM_StartToMainWindowAndExit)
    ->ArgName("settings_present")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
