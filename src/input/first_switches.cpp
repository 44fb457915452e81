/*
 * Turns option words and initial values already held in the model into the 0/1 switches that
 * choose where each starting value comes from. Each number is classified by initial_source, and
 * the result is spread over a uniform, a vertical and a longitudinal switch, of which at most one
 * is set. While a water body is processed, two local flags gather the profile requests of
 * temperature, sediment, epiphyton and constituents, and they are stored at the end of its pass.
 * The words, counts and initial values must therefore be in place before derive_first_switches
 * runs.
 */
#include "input/first_switches.hpp"

namespace kx {

namespace {

constexpr const char* kOn = "      ON";

std::uint8_t flag(bool b) { return b ? 1 : 0; }

}  // namespace

InitialSource initial_source(double value) {
    // Exact comparisons: NaN satisfies none of them.
    if (value >= 0.0) return InitialSource::Uniform;
    // A value such as -0.5 fails all three tests and ends as None, while -0.0 compares equal to
    // zero and counts as Uniform.
    if (value == -1.0) return InitialSource::Vertical;
    if (value < -1.0) return InitialSource::Longitudinal;
    return InitialSource::None;
}

void derive_first_switches(Model& m) {
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.VERT_PROFILE_USED(jw) = 0;
        m.LONG_PROFILE_USED(jw) = 0;
    }
    m.RESTART_IN_ON = m.RESTART_IN_WORD == kOn;
    m.CONSTITUENTS_ON = m.CONSTITUENTS_WORD == kOn;

    // The index is a model field, so it stands at WB_COUNT + 1 once the loop ends.
    for (m.CURRENT_WB = 1; m.CURRENT_WB <= m.WB_COUNT; ++m.CURRENT_WB) {
        const int jw = m.CURRENT_WB;
        bool vertical = false;
        bool longitudinal = false;

        const InitialSource t = initial_source(m.INITIAL_TEMP(jw));
        m.TEMP_UNIFORM_IC(jw) = flag(t == InitialSource::Uniform);
        m.TEMP_VERT_IC(jw) = flag(t == InitialSource::Vertical);
        m.TEMP_LONG_IC(jw) = flag(t == InitialSource::Longitudinal);
        vertical |= t == InitialSource::Vertical;
        longitudinal |= t == InitialSource::Longitudinal;

        const bool sediment_on = m.SEDIMENT_CALC_WORD(jw) == kOn;
        // Forcing None when the computation is off keeps a leftover -1 from requesting a profile
        // file.
        const InitialSource s =
            sediment_on ? initial_source(m.INITIAL_SEDIMENT(jw)) : InitialSource::None;
        m.SED_UNIFORM_IC(jw) = flag(s == InitialSource::Uniform);
        m.SED_VERT_IC(jw) = flag(s == InitialSource::Vertical);
        m.SED_LONG_IC(jw) = flag(s == InitialSource::Longitudinal);
        vertical |= s == InitialSource::Vertical;
        longitudinal |= s == InitialSource::Longitudinal;

        for (int k = 1; k <= m.EPIPHYTON_SLOT_COUNT; ++k) {
            const bool epi_on = m.EPIPHYTON_CALC_WORD(jw, k) == kOn;
            const InitialSource e =
                epi_on ? initial_source(m.INITIAL_EPIPHYTON(jw, k)) : InitialSource::None;
            m.EPI_UNIFORM_IC(jw, k) = flag(e == InitialSource::Uniform);
            m.EPI_VERT_IC(jw, k) = flag(e == InitialSource::Vertical);
            m.EPI_LONG_IC(jw, k) = flag(e == InitialSource::Longitudinal);
            vertical |= e == InitialSource::Vertical;
            longitudinal |= e == InitialSource::Longitudinal;
        }

        for (m.CURRENT_CONSTITUENT = 1; m.CURRENT_CONSTITUENT <= m.CONSTITUENT_COUNT;
             ++m.CURRENT_CONSTITUENT) {
            const int jc = m.CURRENT_CONSTITUENT;
            const bool active = m.CONST_ACTIVE_WORD(jc) == kOn;
            const InitialSource c = initial_source(m.INITIAL_CONC(jc, jw));
            m.CONST_UNIFORM_IC(jc, jw) = flag(c == InitialSource::Uniform);
            // For an inactive constituent, 5.0 still sets the uniform switch, but -1.0 leaves all
            // three at 0.
            m.CONST_VERT_IC(jc, jw) = flag(active && c == InitialSource::Vertical);
            m.CONST_LONG_IC(jc, jw) = flag(active && c == InitialSource::Longitudinal);
            vertical |= m.CONST_VERT_IC(jc, jw) != 0;
            longitudinal |= m.CONST_LONG_IC(jc, jw) != 0;
        }

        // Temperature at -1 and sediment at -2, with sediment on, set both flags.
        m.VERT_PROFILE_USED(jw) = flag(vertical);
        m.LONG_PROFILE_USED(jw) = flag(longitudinal);
    }
}

}  // namespace kx
