// The small platform layer of the run: process CPU time, local date and time, the floating-point
// set-up and the console.
//
// Date, time and CPU time are read through one replaceable clock, so that tests can fix the
// values the reports print (the run banner, the end-of-run lines). The process's own clock is
// in place until something installs another.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kx {

// Local calendar date and wall-clock time.
struct LocalDateTime {
    int year = 0;        // four digits
    int month = 0;       // 1..12
    int day = 0;         // 1..31
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..60
    int hundredths = 0;  // 0..99
};

// Where the run reads the time from.
struct Clock {
    std::function<LocalDateTime()> local_time;  // local date and time now
    std::function<double()> cpu_seconds;        // CPU time of the process so far [s]
};

// The process's own clock: the system's local time and the process CPU time (user + system).
LocalDateTime system_local_time();
double process_cpu_seconds();
Clock default_clock();

// A clock that always gives the same date, time and CPU time (tests).
Clock fixed_clock(const LocalDateTime& t, double cpu_seconds = 0.0);

// Installs the clock that local_date_time() and cpu_time() read; returns the previous one.
// A clock with an empty member falls back to the system for that member.
Clock set_clock(Clock c);

LocalDateTime local_date_time();  // through the installed clock
double cpu_time();                // through the installed clock [s]

// Installs a clock for the lifetime of the object and restores the previous one afterwards.
class ScopedClock {
  public:
    explicit ScopedClock(Clock c) : previous_(set_clock(std::move(c))) {}
    ~ScopedClock() { set_clock(std::move(previous_)); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock previous_;
};

// Double precision with rounding to nearest and every floating-point exception masked, so that
// an overflow or an invalid operation gives an infinity or a NaN instead of a trap. Called once
// at the start of main. Returns false when the environment could not be set.
bool setup_floating_point();

// Ignores the signal of a file-size limit (SIGXFSZ), so that a write beyond the limit fails with
// its error and is reported as an IoError instead of killing the process without a message.
// Called once at the start of main.
void ignore_file_size_signal();

// The reason the working directory cannot be used (it was removed during the run), or an
// empty string when it can.
std::string working_directory_problem();

// Writes one line (the newline is added) to standard output and flushes it. A failed write
// throws IoError (write failure, unit 0, file "standard output").
void console_line(std::string_view text);
void console_flush();

}  // namespace kx
