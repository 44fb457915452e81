// Initial conditions and the initial-profile files.
#include "init/initial_conditions.hpp"

#include "state/constants.hpp"
#include "structures/water_density.hpp"

namespace kx {

namespace {

// Values kt..kb of a run that is contiguous in its first index, starting at `first_of_kt`.
Section<double> layer_run(double& first_of_kt, int kt, int kb) {
    // An inverted range gives a null section of length zero, so the caller still issues its read
    // but no element is written.
    if (kb < kt) return Section<double>{nullptr, 0, 1};
    // Both ends count, so kt = 3 and kb = 7 give five values. The stride of 1 is right only while
    // the layer is the first index of the array passed in.
    return Section<double>{&first_of_kt, kb - kt + 1, 1};
}

// A value that a density argument floors at zero; not-a-number counts as zero.
double floored(double x) {
    // Any comparison with not-a-number is false and so selects 0.0; turning the test round to x <
    // 0.0 would let it through.
    return x > 0.0 ? x : 0.0;
}

// One block of a profile file into layers kt..kb of a column (kb < kt reads an empty block).
void read_block(RecordReader& reader, int unit, Section<double> values) {
    reader.read(unit, kProfileBlockLayout, values);
}

// Reads the vertical-profile file of water body w whole: the title record, then the blocks of
// temperature, constituents, epiphyton groups and sediment that ask for it, each for layers KT
// to the deepest bottom layer of the water body.
void read_vertical_profiles(Model& m, UnitTable& units, RecordReader& reader, int w) {
    const int unit = m.VERT_PROFILE_UNIT(w);
    const int KT = m.KT(w);
    // Blocks run to one common depth, so their length does not vary by segment; shallower columns
    // later use just the part down to their own bottom layer.
    const int KBMAX = m.SPREADSHEET_MAX_LAYER(w);
    // The unit stays open on return; set_initial_conditions closes it once the water body is
    // finished.
    units.open(unit, m.VERT_PROFILE_FILE(w).trimmed(), FileStatus::Old);
    reader.read(unit, "(A1)");  // title
    if (m.TEMP_VERT_IC(w))
        read_block(reader, unit, layer_run(m.VERT_PROFILE_TEMP(KT, w), KT, KBMAX));
    // With constituents off the file is read for temperature alone: epiphyton and sediment blocks
    // are skipped too, whatever their flags say.
    if (!m.CONSTITUENTS_ON) return;
    // This walks the constituent numbers, not the active list, so a flagged but inactive
    // constituent still consumes its block and the later blocks stay aligned.
    for (int jc = 1; jc <= m.CONSTITUENT_COUNT; ++jc)
        if (m.CONST_VERT_IC(jc, w))
            read_block(reader, unit, layer_run(m.VERT_PROFILE_CONC(KT, jc, w), KT, KBMAX));
    for (int je = 1; je <= m.EPIPHYTON_GROUP_COUNT; ++je)
        if (m.EPI_VERT_IC(w, je))
            read_block(reader, unit, layer_run(m.VERT_PROFILE_EPI(KT, w, je), KT, KBMAX));
    if (m.SED_VERT_IC(w))
        read_block(reader, unit, layer_run(m.VERT_PROFILE_SEDIMENT(KT, w), KT, KBMAX));
}

// Calls f(jb, i) for every active segment of every branch of water body w.
template <typename F>
void for_active_segments(Model& m, int w, F&& f) {
    for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
        // The current branch and segment are shared model state, set before f runs and left at the
        // last values visited when the loops end.
        m.CURRENT_BRANCH = jb;
        for (int i = m.BRANCH_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb); ++i) {
            m.CURRENT_SEGMENT = i;
            f(jb, i);
        }
    }
}

// The state values of a new run: temperature, constituents, epiphyton, sediment, branch totals,
// ice and vertical viscosity of water body w. Longitudinal blocks are read in loop order.
void set_new_run_values(Model& m, RecordReader& reader, int w) {
    const int KT = m.KT(w);
    const int lunit = m.LONG_PROFILE_UNIT(w);
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto wet_run = [&](double& first, int i) { return layer_run(first, KT, KB(i)); };

    // Temperature
    for_active_segments(m, w, [&](int, int i) {
        // The longitudinal block goes straight into the state array. The uniform and vertical
        // choices are tested afterwards and independently, so if several flags are set the
        // vertical profile wins, then the uniform value.
        if (m.TEMP_LONG_IC(w)) read_block(reader, lunit, wet_run(m.T2(KT, i), i));
        for (int k = KT; k <= KB(i); ++k) {
            if (m.TEMP_UNIFORM_IC(w)) m.T2(k, i) = m.INITIAL_TEMP(w);
            if (m.TEMP_VERT_IC(w)) m.T2(k, i) = m.VERT_PROFILE_TEMP(k, w);
            m.TEMPERATURE(k, i) = m.T2(k, i);
        }
    });

    // Active constituents, in list order
    for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n) {
        const int jc = m.ACTIVE_CONST_LIST(n);
        m.CURRENT_CONSTITUENT = jc;
        for_active_segments(m, w, [&](int, int i) {
            if (m.CONST_LONG_IC(jc, w))
                read_block(reader, lunit, wet_run(m.CONSTITUENT_CONC(KT, i, jc), i));
            for (int k = KT; k <= KB(i); ++k) {
                if (m.CONST_UNIFORM_IC(jc, w)) m.CONSTITUENT_CONC(k, i, jc) = m.INITIAL_CONC(jc, w);
                if (m.CONST_VERT_IC(jc, w))
                    m.CONSTITUENT_CONC(k, i, jc) = m.VERT_PROFILE_CONC(k, jc, w);
                // The new and old copies start equal to the current concentration, whichever
                // source filled it.
                m.CONSTITUENT_CONC_NEW(k, i, jc) = m.CONSTITUENT_CONC(k, i, jc);
                m.CONSTITUENT_CONC_OLD(k, i, jc) = m.CONSTITUENT_CONC(k, i, jc);
            }
        });
    }

    // Epiphyton: per branch, per computed group, per segment
    for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
        m.CURRENT_BRANCH = jb;
        for (int je = 1; je <= m.EPIPHYTON_GROUP_COUNT; ++je) {
            // A group that is not computed takes no longitudinal block, whereas
            // read_vertical_profiles reads a flagged group's block even when its computation is
            // off.
            if (!m.EPIPHYTON_CALC_ON(w, je)) continue;
            for (int i = m.BRANCH_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb); ++i) {
                m.CURRENT_SEGMENT = i;
                if (m.EPI_LONG_IC(w, je))
                    read_block(reader, lunit, wet_run(m.EPI_BIOMASS(KT, i, je), i));
                for (int k = KT; k <= KB(i); ++k) {
                    if (m.EPI_UNIFORM_IC(w, je))
                        m.EPI_BIOMASS(k, i, je) = m.INITIAL_EPIPHYTON(w, je);
                    if (m.EPI_VERT_IC(w, je))
                        m.EPI_BIOMASS(k, i, je) = m.VERT_PROFILE_EPI(k, w, je);
                }
                // The conversion needs the biomass of the whole column, because it fills every
                // layer of the segment in one call.
                epiphyton_concentration(m, w, je, i);
            }
        }
    }

    // Sediment, per area as given, per volume in the state
    if (m.SEDIMENT_CALC_ON(w)) {
        for_active_segments(m, w, [&](int, int i) {
            if (m.SED_LONG_IC(w)) read_block(reader, lunit, wet_run(m.SEDIMENT(KT, i), i));
            for (int k = KT; k <= KB(i); ++k) {
                if (m.SED_UNIFORM_IC(w)) m.SEDIMENT(k, i) = m.INITIAL_SEDIMENT(w);
                if (m.SED_VERT_IC(w)) m.SEDIMENT(k, i) = m.VERT_PROFILE_SEDIMENT(k, w);
            }
            // The surface layer is divided by the segment's own surface thickness, the layers
            // below by their grid thickness. An areal value of 10 becomes 20 in a surface layer
            // 0.5 thick and 5 in a layer 2.0 thick.
            m.SEDIMENT(KT, i) = m.SEDIMENT(KT, i) / m.SURFACE_THICKNESS_OLD(i);
            for (int k = KT + 1; k <= KB(i); ++k)
                m.SEDIMENT(k, i) = m.SEDIMENT(k, i) / m.LAYER_THICKNESS(k, w);
        });
    }
    // The factor applies after the conversion to volume and outside the sediment switch, over all
    // layers and the full segment span, inactive cells included.
    const int first = m.BRANCH_INPUT_UP_SEGMENT(m.WB_FIRST_BRANCH(w));
    const int last = m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(w));
    for (int i = first; i <= last; ++i)
        for (int k = 1; k <= m.LAYER_COUNT; ++k)
            m.SEDIMENT(k, i) = m.SEDIMENT(k, i) * m.SEDIMENT_INITIAL_FACTOR(w);

    // Heat and mass content of every branch, ice, vertical viscosity
    for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
        m.CURRENT_BRANCH = jb;
        const int CUS = m.BRANCH_UP_SEGMENT(jb);
        const int DS = m.BRANCH_DOWN_SEGMENT(jb);
        for (int i = CUS; i <= DS; ++i) {
            const double L = m.SEGMENT_LENGTH(i);
            if (m.ENERGY_BALANCE_ON(w)) {
                // Each term is cell volume times temperature, with no density or heat capacity in
                // it. The surface cell has its own area array, so it is summed apart from the
                // layers below.
                double heat = m.SURFACE_CELL_AREA_OLD(i) * L * m.TEMPERATURE(KT, i);
                for (int k = KT + 1; k <= KB(i); ++k)
                    heat += L * m.TEMPERATURE(k, i) * m.CELL_AREA(k, i);
                m.BRANCH_HEAT_CONTENT(jb) += heat;
            }
            for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n) {
                const int jc = m.ACTIVE_CONST_LIST(n);
                double mass = m.SURFACE_CELL_AREA_OLD(i) * L * m.CONSTITUENT_CONC(KT, i, jc);
                for (int k = KT + 1; k <= KB(i); ++k)
                    mass += m.CELL_AREA(k, i) * L * m.CONSTITUENT_CONC(k, i, jc);
                m.CMBRT(jc, jb) += mass;
            }
        }
        if (m.ICE_CALC_ON(w)) {
            for (int i = CUS; i <= DS; ++i) {
                m.ICETH(i) = m.INITIAL_ICE_THICKNESS(w);
                m.SEGMENT_ICE_COVERED(i) = m.ICETH(i) > 0.0;
            }
        }
        // A head boundary at either end adds one face to the range. With CUS = 2 and DS = 10 the
        // faces are 2 to 9 without head boundaries and 1 to 10 with both.
        const int first_face = m.BRANCH_UP_HEAD_BC(jb) ? CUS - 1 : CUS;
        const int last_face = m.BRANCH_DN_HEAD_BC(jb) ? DS : DS - 1;
        for (int i = first_face; i <= last_face; ++i)
            for (int k = KT; k <= m.INTERFACE_BOTTOM_LAYER(i) - 1; ++k)
                m.VERTICAL_VISCOSITY(k, i) =
                    m.INTERNAL_WEIR_CELL(k, i) ? 0.0 : MIN_VERTICAL_VISCOSITY;
    }
}

}  // namespace

// Turns biomass per area into concentration: the surface it grows on, per unit length, times
// biomass, divided by the cell's cross-section. That surface is the two sides plus the bed exposed
// where the next layer is narrower. Widths 10 over 8, thickness 1 and area 10 give (10 - 8 + 2) /
// 10, or 0.4 times the biomass. Biomass, surface thickness and cell areas must be set first.
void epiphyton_concentration(Model& m, int w, int je, int i) {
    const int KT = m.KT(w);
    const int KB = m.SEGMENT_BOTTOM_LAYER(i);
    if (KB < KT) return;
    auto& B = m.CELL_WIDTH;
    auto& E = m.EPI_BIOMASS;
    auto& C = m.EPI_CONCENTRATION;
    const double th = m.SURFACE_THICKNESS_OLD(i);
    // The top width comes from the segment's own surface layer, which is held separately from the
    // water body's KT.
    const int KTI = m.SEGMENT_SURFACE_LAYER(i);
    // A single layer has no narrower layer beneath it, so its whole width counts as bed.
    if (m.SEGMENT_ONE_LAYER(i)) {
        C(KT, i, je) = (2.0 * th + B(KTI, i)) * E(KT, i, je) / m.SURFACE_CELL_AREA_OLD(i);
        return;
    }
    C(KT, i, je) =
        (B(KTI, i) - B(KT + 1, i) + 2.0 * th) * E(KT, i, je) / m.SURFACE_CELL_AREA_OLD(i);
    // The bottom layer is left out because it has no layer below to subtract; with KB = KT + 1
    // this loop does nothing.
    for (int k = KT + 1; k < KB; ++k)
        C(k, i, je) = (B(k, i) - B(k + 1, i) + 2.0 * m.LAYER_THICKNESS(k, w)) * E(k, i, je) /
                      m.CELL_AREA(k, i);
    // In the bottom layer the full width is bed: width 8, thickness 1 and area 8 give (2 + 8) / 8,
    // or 1.25 times the biomass.
    C(KB, i, je) = (2.0 * m.LAYER_THICKNESS(KB, w) + B(KB, i)) * E(KB, i, je) / m.CELL_AREA(KB, i);
}

void set_initial_conditions(Model& m, TransportSolver& transport, UnitTable& units,
                            RecordReader& reader) {
    transport.transport_grid_weights(m);
    auto& KB = m.SEGMENT_BOTTOM_LAYER;

    for (int w = 1; w <= m.WB_COUNT; ++w) {
        m.CURRENT_WB = w;
        const int KT = m.KT(w);
        m.CURRENT_SURFACE_LAYER = KT;

        // The profile tables must be filled before set_new_run_values copies from them. A
        // restarted run reads this file as well, though it does not use the values here.
        if (m.VERT_PROFILE_USED(w)) read_vertical_profiles(m, units, reader, w);
        if (m.LONG_PROFILE_USED(w)) {
            units.open(m.LONG_PROFILE_UNIT(w), m.LONG_PROFILE_FILE(w).trimmed(), FileStatus::Old);
            // Reading the title leaves the file at its first block; set_new_run_values then takes
            // the blocks one after another, so its loop order is the file's order.
            reader.read(m.LONG_PROFILE_UNIT(w), "(A1)");  // title
        }

        if (!m.RESTART_IN_ON) {
            set_new_run_values(m, reader, w);
        } else {
            // The restart file carries the biomass; the concentrations follow from it.
            for (int je = 1; je <= m.EPIPHYTON_GROUP_COUNT; ++je)
                if (m.EPIPHYTON_CALC_ON(w, je))
                    for_active_segments(m, w,
                                        [&](int, int i) { epiphyton_concentration(m, w, je, i); });
        }

        // Densities and horizontal diffusivities, in both kinds of run.
        for_active_segments(m, w, [&](int, int i) {
            for (int k = KT; k <= KB(i); ++k) {
                // The sum starts from the suspended solids already held and adds each solids
                // group. The unfloored total is stored; flooring affects just the density
                // argument.
                double tss = m.TOTAL_SUSPENDED_SOLIDS(k, i);
                for (int js = 1; js <= m.SOLIDS_GROUP_COUNT; ++js) tss += m.SOLIDS_CONC(k, i, js);
                m.TOTAL_SUSPENDED_SOLIDS(k, i) = tss;
                m.CELL_DENSITY(k, i) = water_density(
                    m, m.TEMPERATURE(k, i), floored(m.DISSOLVED_SOLIDS_CONC(k, i)), floored(tss));
            }
        });
        for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
            m.CURRENT_BRANCH = jb;
            // Only faces between two active segments of the branch are set, so the last segment is
            // left out and a one-segment branch sets none.
            for (int i = m.BRANCH_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb) - 1; ++i)
                for (int k = KT; k <= m.INTERFACE_BOTTOM_LAYER(i); ++k)
                    m.HORIZ_DIFFUSIVITY(k, i) =
                        m.INTERNAL_WEIR_CELL(k, i) ? 0.0 : m.HORIZ_EDDY_DIFFUSIVITY(w);
        }

        // The files are closed per water body, after their last read.
        if (m.VERT_PROFILE_USED(w)) units.close(m.VERT_PROFILE_UNIT(w));
        if (m.LONG_PROFILE_USED(w)) units.close(m.LONG_PROFILE_UNIT(w));
    }
}

}  // namespace kx
