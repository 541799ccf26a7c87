#pragma once

#include <QtGlobal>

namespace platform::win {

// The CPU time the calling thread has used, in microseconds, as CLOCK_THREAD_CPUTIME_ID gives it but cheaper:
// that clock is a system call, which a virtual machine makes expensive for code that reads it on every database
// call. Each thread watches a software perf event whose mapped page changes its sequence number whenever the thread
// is switched out and in again; while it stays unchanged the thread has run all along, so its CPU time has grown
// as much as the steady clock (read in user space). The kernel's clock is read again at each switch and at least
// every few milliseconds, which bounds the drift. Where the kernel refuses the event (a sandbox, a strict
// perf_event_paranoid) every reading is the kernel's.
class ThreadCpuClock
{
public:
    static qint64 nowMicroseconds();
};

} // namespace platform::win
