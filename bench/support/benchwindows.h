#pragma once

#include <functional>

// What the benchmarks of the program's windows share.
namespace bench {

// Runs the benchmarks the command line names with the program's windows at hand: offscreen, on fresh settings kept
// with every file the windows write in a temporary home; `setUp` sets further options before they run.
int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {});

} // namespace bench
