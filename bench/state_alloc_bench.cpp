// Allocation of the whole model state for one water body, 3 branches, 200 segments, 60 layers
// and 30 constituents (12 generic, 3 algal groups): prints the bytes of all arrays and the time
// one allocation pass takes.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "state/model.hpp"

namespace {

// Bytes handed out by operator new while counting is on: the storage of every array.
std::size_t g_bytes = 0;
bool g_counting = false;

}  // namespace

void* operator new(std::size_t n) {
    if (g_counting) g_bytes += n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void set_dimensions(kx::Model& m) {
    m.WB_COUNT = 1;
    m.BRANCH_COUNT = 3;
    m.SEGMENT_COUNT = 200;
    m.LAYER_COUNT = 60;
    m.TRIB_COUNT = 2;
    m.MAX_STRUCT_PER_BRANCH = 2;
    m.WITHDRAWAL_COUNT = 1;
    m.GENERIC_COUNT = 12;
    m.ALGAL_GROUP_COUNT = 3;
    m.EPIPHYTON_GROUP_COUNT = 1;
    m.MAX_DATE_ENTRIES = 20;
}

}  // namespace

int main() {
    constexpr int kRepeats = 20;
    double best = 1e300;
    std::size_t bytes = 0;
    int constituents = 0;
    for (int r = 0; r < kRepeats; ++r) {
        auto m = std::make_unique<kx::Model>();
        set_dimensions(*m);
        g_bytes = 0;
        g_counting = true;
        const auto t0 = std::chrono::steady_clock::now();
        m->allocate_state();
        const auto t1 = std::chrono::steady_clock::now();
        g_counting = false;
        bytes = g_bytes;
        constituents = m->CONSTITUENT_COUNT;
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("model state: 1 water body, 3 branches, 200 segments, 60 layers, %d constituents\n",
                constituents);
    std::printf("bytes of all arrays: %zu (%.1f MiB)\n", bytes, bytes / (1024.0 * 1024.0));
    std::printf("allocation time (best of %d): %.3f ms\n", kRepeats, best);
    return 0;
}
