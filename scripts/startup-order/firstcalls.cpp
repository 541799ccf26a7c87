// Linked only into the instrumented programs that scripts/startup-order.sh builds: keeps the address of each
// function the program calls, at its first call, until a second after the first paint of a widget of the
// program's first top-level window; then writes them, one a line in first-call order and relative to the
// program's load address, to the file named by KL_STARTUP_ORDER_FILE and ends the program. Compiled without
// instrumentation itself.

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kSlots = std::size_t(1) << 20;
constexpr int kSettleMilliseconds = 1000;

void* g_seen[kSlots];
void* g_order[kSlots];
std::size_t g_count = 0;
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
std::atomic<bool> g_recording { true };
bool g_watching = false;
thread_local bool t_inside = false;

void remember(void* function)
{
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(function) >> 4) * 0x9E3779B97F4A7C15ull >> 44;
    while (g_seen[slot] && g_seen[slot] != function)
        slot = (slot + 1) & (kSlots - 1);
    if (!g_seen[slot] && g_count < kSlots - 1) {
        g_seen[slot] = function;
        g_order[g_count++] = function;
    }
}

std::uintptr_t programLoadAddress()
{
    std::uintptr_t address = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* result) {
            *static_cast<std::uintptr_t*>(result) = info->dlpi_addr;
            return 1;
        },
        &address);
    return address;
}

[[noreturn]] void writeAndEnd()
{
    g_recording = false;
    while (g_lock.test_and_set(std::memory_order_acquire)) { }
    const char* path = std::getenv("KL_STARTUP_ORDER_FILE");
    FILE* out = path ? std::fopen(path, "w") : nullptr;
    if (!out)
        _exit(2);
    const std::uintptr_t base = programLoadAddress();
    for (std::size_t i = 0; i < g_count; ++i)
        std::fprintf(out, "%lx\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(g_order[i]) - base));
    std::fclose(out);
    _exit(0);
}

// Sees the first paint of a widget whose top-level parent is a main window.
class FirstPaintWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && topLevel(watched)->inherits("QMainWindow")) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(kSettleMilliseconds, [] { writeAndEnd(); });
        }
        return false;
    }

private:
    static QObject* topLevel(QObject* object)
    {
        while (object->parent())
            object = object->parent();
        return object;
    }
};

void watchForFirstPaint()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (g_watching || !application || QThread::currentThread() != application->thread())
        return;
    g_watching = true;
    application->installEventFilter(new FirstPaintWatch);
}

} // namespace

extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_enter(void* function, void*)
{
    // Qt's inline functions this file calls may be instrumented copies from elsewhere in the program
    if (t_inside || !g_recording.load(std::memory_order_relaxed))
        return;
    t_inside = true;
    while (g_lock.test_and_set(std::memory_order_acquire)) { }
    remember(function);
    g_lock.clear(std::memory_order_release);
    watchForFirstPaint();
    t_inside = false;
}

extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_exit(void*, void*) { }
