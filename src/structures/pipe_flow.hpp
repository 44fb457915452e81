// Pipe-flow driver: once per time step, the mean flow through every pipe (culvert) from the
// water levels at its two ends. This header holds the component's per-pipe switches and
// velocities and its allocation entry, called last of the start-up allocations; the flow
// computation is added with the structure flows.
#pragma once

#include <cstdint>

#include "common/array.hpp"

namespace kx {

struct Model;

class PipeFlow {
public:
    // Sizes the per-pipe arrays and sets every pipe to its first solution; also sets the last
    // flow of every pipe in the model state to the starting flow.
    void allocate(Model& m);

    static constexpr double STARTING_FLOW = 0.01;  // first-solution flow and velocity [m3 s-1, m s-1]

    Array<std::uint8_t, 1> PIPE_FIRST_SOLUTION;   // the culvert solver has not yet solved the pipe
    Array<std::uint8_t, 1> PIPE_RESTART_PROFILE;  // restart the depths from the straight profile
    Array<double, 1> PIPE_MAX_VELOCITY;           // largest node velocity of the last solution [m s-1]

    // Values of the pipe being solved, set at the start of each pipe's turn.
    double CURRENT_PIPE_DIAMETER = 0.0;     // [m]
    double CURRENT_PIPE_LENGTH = 0.0;       // [m]
    double CURRENT_PIPE_MANNING_N = 0.0;    // Manning roughness [s m-1/3]
    double CURRENT_PIPE_LOSS_COEF = 0.0;    // summed minor-loss coefficient [-]
    double CURRENT_PIPE_UP_INVERT = 0.0;    // upstream invert elevation [m]
    double CURRENT_PIPE_DOWN_INVERT = 0.0;  // downstream invert elevation [m]
};

}  // namespace kx
