// Platform layer: clocks, floating-point environment and console (see platform.hpp).
#include "common/platform.hpp"

#include <cerrno>
#include <cfenv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#include "common/io_error.hpp"

namespace kx {

namespace {

// Guards the installed clock, which set_clock exchanges and local_date_time and cpu_time copy
// from. No clock function is called while it is held.
std::mutex clock_lock;

// Built on the first call, so there is no dependence on the order of static initialisation between
// files. It hands out a reference to shared state: callers hold clock_lock for as long as they use
// it.
Clock& installed_clock() {
    static Clock c = default_clock();
    return c;
}

}  // namespace

LocalDateTime system_local_time() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm tm{};
#if defined(_POSIX_C_SOURCE) || defined(__unix__) || defined(__APPLE__)
    localtime_r(&secs, &tm);
#else
    tm = *std::localtime(&secs);
#endif
    // to_time_t may round; take the hundredths from the time since that whole second.
    auto frac = now - system_clock::from_time_t(secs);
    // Had 12.960 s been rounded up to 13, the difference would be -40 ms and the hundredths -4;
    // zero keeps them in range.
    if (frac < system_clock::duration::zero()) frac = system_clock::duration::zero();
    LocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // Truncates, so 999 ms gives 99 and never carries into a second already taken.
    t.hundredths = static_cast<int>(duration_cast<milliseconds>(frac).count() / 10 % 100);
    return t;
}

double process_cpu_seconds() {
    // std::clock counts the processor time of the process: user and system time together.
    const std::clock_t c = std::clock();
    // std::clock returns -1 when the processor time is not available.
    if (c == static_cast<std::clock_t>(-1)) return 0.0;
    return static_cast<double>(c) / CLOCKS_PER_SEC;
}

Clock default_clock() {
    return Clock{system_local_time, process_cpu_seconds};
}

Clock fixed_clock(const LocalDateTime& t, double cpu_seconds) {
    // Both values are captured by copy, since the clock may outlive the referenced t.
    return Clock{[t] { return t; }, [cpu_seconds] { return cpu_seconds; }};
}

Clock set_clock(Clock c) {
    // Calling an empty std::function throws, so the gaps are filled before the clock becomes
    // visible to readers.
    if (!c.local_time) c.local_time = system_local_time;
    if (!c.cpu_seconds) c.cpu_seconds = process_cpu_seconds;
    std::lock_guard<std::mutex> guard(clock_lock);
    return std::exchange(installed_clock(), std::move(c));
}

LocalDateTime local_date_time() {
    std::function<LocalDateTime()> f;
    {
        std::lock_guard<std::mutex> guard(clock_lock);
        // Copied under the lock and called after it: a clock function that itself reads or sets
        // the clock would otherwise deadlock on this non-recursive mutex.
        f = installed_clock().local_time;
    }
    return f();
}

double cpu_time() {
    std::function<double()> f;
    {
        std::lock_guard<std::mutex> guard(clock_lock);
        f = installed_clock().cpu_seconds;
    }
    return f();
}

bool setup_floating_point() {
    // The default environment has every exception masked and rounds to nearest.
    bool ok = std::fesetenv(FE_DFL_ENV) == 0;
    // The call stands left of && so that it runs even when fesetenv failed.
    ok = std::fesetround(FE_TONEAREST) == 0 && ok;
    std::feclearexcept(FE_ALL_EXCEPT);
    return ok && std::fegetround() == FE_TONEAREST;
}

void ignore_file_size_signal() {
    // The signal is POSIX; elsewhere a write beyond a size limit fails without one.
#if defined(_POSIX_C_SOURCE) || defined(__unix__) || defined(__APPLE__)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string working_directory_problem() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    (void)here;
    return ec ? "the working directory no longer exists (" + ec.message() + ")" : std::string();
}

void console_line(std::string_view text) {
    // Short-circuiting stops at the first failing step; the flush brings out errors that buffering
    // would otherwise delay.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0)
        throw IoError(IoErrorKind::WriteFailure, 0, "standard output", 0, 0, 0, {},
                      std::strerror(errno));
}

void console_flush() {
    if (std::fflush(stdout) != 0)
        throw IoError(IoErrorKind::WriteFailure, 0, "standard output", 0, 0, 0, {},
                      std::strerror(errno));
}

}  // namespace kx
