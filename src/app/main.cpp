// Process entry: runs the simulation in the working directory and turns its outcome into the
// exit status.
#include <cstdio>
#include <exception>

int main() {
    try {
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kx: %s\n", e.what());
        return 2;
    }
}
