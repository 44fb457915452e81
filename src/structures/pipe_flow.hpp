// Pipe-flow driver: once per time step, the mean flow through every pipe (culvert) from the
// water levels at its two ends. For each pipe it takes the levels of the end segments (-1.0 m
// when the pipe discharges out of the model), decides whether the pipe flows at all, chooses the
// levels the culvert solver sees (the water levels, or critical depth at the lower end), and
// advances the solver over the step in sub-steps bounded by a velocity Courant number of 0.8.
// The time loop calls pipe_flows in the structure-flow phase, before the hydrodynamics, and
// distributes PIPE_FLOW at the two ends of every pipe.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/array.hpp"

namespace kx {

struct Model;
class CulvertSolver;
class UnitTable;

// A pipe sub-step that is not a finite number of seconds (a failed culvert solution gives a NaN
// velocity): the run stops with this error instead of looping for ever.
class PipeFlowError : public std::runtime_error {
  public:
    explicit PipeFlowError(const std::string& what) : std::runtime_error(what) {}
};

// The pipe solver's state (PIPE_NODE_TABLE_1..4, PIPE_SOLVER_SAVE, PIPE_LAST_FLOW): saved into
// the SAVED_ arrays before a step's pipe flows, restored from them when the step is rejected, so
// that the step is taken again from the same state.
void save_pipe_state(Model& m);
void restore_pipe_state(Model& m);

class PipeFlow {
  public:
    // Sizes the per-pipe arrays and sets every pipe to its first solution; also sets the last
    // flow of every pipe in the model state to the starting flow.
    void allocate(Model& m);

    // Sets PIPE_FLOW(j) of every pipe to its mean flow over the step DLT [m3 s-1], positive from
    // the upstream to the downstream segment, and PIPE_LAST_FLOW(j) to the same value. NIT is the
    // count of accepted steps (0 on the first step of a new run, which takes ten sub-steps of
    // 0.1 DLT per pipe); JDAY is the current day, written in the solver's warnings. Reads Z, KT,
    // LAYER_TOP_ELEVATION, the branch slopes, SEGMENT_LENGTH, BRANCH_INPUT_UP_SEGMENT, DLT and the
    // pipe cards and links; advances the solver's node state (PIPE_NODE_TABLE_1..4,
    // PIPE_SOLVER_SAVE), which the caller saves before the call to restore on a rejected step.
    // `units` carries "culvert.wrn". Throws PipeFlowError when a sub-step is not finite.
    void pipe_flows(Model& m, CulvertSolver& culvert, UnitTable& units, int NIT, double JDAY);

    static constexpr double STARTING_FLOW =
        0.01;  // first-solution flow and velocity [m3 s-1, m s-1]

    Array<std::uint8_t, 1> PIPE_FIRST_SOLUTION;   // the culvert solver has not yet solved the pipe
    Array<std::uint8_t, 1> PIPE_RESTART_PROFILE;  // restart the depths from the straight profile
    Array<double, 1> PIPE_MAX_VELOCITY;  // largest node velocity of the last solution [m s-1]

    // Values of the pipe being solved, set at the start of each pipe's turn.
    double CURRENT_PIPE_DIAMETER = 0.0;     // [m]
    double CURRENT_PIPE_LENGTH = 0.0;       // [m]
    double CURRENT_PIPE_MANNING_N = 0.0;    // Manning roughness [s m-1/3]
    double CURRENT_PIPE_LOSS_COEF = 0.0;    // summed minor-loss coefficient [-]
    double CURRENT_PIPE_UP_INVERT = 0.0;    // upstream invert elevation [m]
    double CURRENT_PIPE_DOWN_INVERT = 0.0;  // downstream invert elevation [m]
};

}  // namespace kx
