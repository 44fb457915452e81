// Named views alias the slabs of the state arrays they are bound to.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <numeric>

#include "state/file_units.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

// A small model: 4 layers, 8 segments, generic 2, solids 1, algae 3, epiphyton 2, BOD 1.
std::unique_ptr<Model> small_model(int generic = 2, int solids = 1, int algae = 3, int bod = 1) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = 2;
    m->BRANCH_COUNT = 2;
    m->SEGMENT_COUNT = 8;
    m->LAYER_COUNT = 4;
    m->GENERIC_COUNT = generic;
    m->SOLIDS_GROUP_COUNT = solids;
    m->ALGAL_GROUP_COUNT = algae;
    m->EPIPHYTON_GROUP_COUNT = 2;
    m->BOD_GROUP_COUNT = bod;
    m->MAX_DATE_ENTRIES = 3;
    // With the default groups the positions are: dissolved solids 1, generic 2 and 3, solids 4,
    // PO4 to RPOM 5 to 14, BOD 15, algae 16 to 18, then DO, TIC, alkalinity and zooplankton at 19
    // to 22. Tests below that write positions as plain numbers rely on this.
    derive_counts(*m);
    m->allocate_state();
    return m;
}

// Fills every element of an array with its own storage position, 1, 2, 3 ...
template <typename A>
void number_elements(A& a) {
    // No two elements of the array are equal and none is 0, so a view bound to the wrong slab, or
    // stepping through it wrongly, reads a different number instead of matching by chance.
    std::iota(a.begin(), a.end(), 1.0);
}

TEST(NamedViews, po4_view_and_constituent_array_share_their_cells) {
    auto m = small_model();
    // Written once through the view and once through the array, since a view holding its own copy
    // would pass a check in one direction only if the copy happened to be refreshed.
    m->PO4_CONC(3, 7) = 0.125;
    EXPECT_EQ(m->CONSTITUENT_CONC(3, 7, m->PO4_INDEX), 0.125);
    m->CONSTITUENT_CONC(2, 5, m->PO4_INDEX) = 4.5;
    EXPECT_EQ(m->PO4_CONC(2, 5), 4.5);
    // Nothing else changed: the neighbouring constituents keep their zeros.
    EXPECT_EQ(m->CONSTITUENT_CONC(3, 7, m->PO4_INDEX - 1), 0.0);
    // PO4 is at 5, so the planes looked at are 4, the solids group, and 6, NH4. A slab offset that
    // is one off would show up here.
    EXPECT_EQ(m->CONSTITUENT_CONC(3, 7, m->PO4_INDEX + 1), 0.0);
}

TEST(NamedViews, every_single_constituent_view_is_its_plane) {
    auto m = small_model();
    number_elements(m->CONSTITUENT_CONC);
    number_elements(m->CONSTITUENT_KIN_RATE);
    const struct {
        const char* name;
        View<double, 2>* conc;
        // The loop below tests this pointer before it reads a rate, so a constituent without a
        // rate view still has its concentrations compared.
        View<double, 2>* rate;  // null where the constituent has no rate view
        int index;
    } planes[] = {
        {"dissolved solids", &m->DISSOLVED_SOLIDS_CONC, nullptr, 1},
        {"PO4", &m->PO4_CONC, &m->PO4_KIN_RATE, m->PO4_INDEX},
        {"NH4", &m->NH4_CONC, &m->NH4_KIN_RATE, m->NH4_INDEX},
        {"NO3", &m->NO3_CONC, &m->NO3_KIN_RATE, m->NO3_INDEX},
        {"DSi", &m->DSI_CONC, &m->DSI_KIN_RATE, m->DSI_INDEX},
        {"PBSi", &m->PBSI_CONC, &m->PBSI_KIN_RATE, m->PBSI_INDEX},
        {"Fe", &m->FE_CONC, &m->FE_KIN_RATE, m->FE_INDEX},
        {"LDOM", &m->LDOM_CONC, &m->LDOM_KIN_RATE, m->LDOM_INDEX},
        {"RDOM", &m->RDOM_CONC, &m->RDOM_KIN_RATE, m->RDOM_INDEX},
        {"LPOM", &m->LPOM_CONC, &m->LPOM_KIN_RATE, m->LPOM_INDEX},
        {"RPOM", &m->RPOM_CONC, &m->RPOM_KIN_RATE, m->RPOM_INDEX},
        {"DO", &m->DO_CONC, &m->DO_KIN_RATE, m->DO_INDEX},
        {"TIC", &m->TIC_CONC, &m->TIC_KIN_RATE, m->TIC_INDEX},
        {"alkalinity", &m->ALKALINITY_CONC, nullptr, m->ALKALINITY_INDEX},
        {"zooplankton", &m->ZOOPLANKTON_CONC, &m->ZOOPLANKTON_KIN_RATE, m->ZOOPLANKTON_INDEX},
    };
    for (const auto& p : planes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.conc->extent(1), 4);
        EXPECT_EQ(p.conc->extent(2), 8);
        // Compares the full plane of 4 x 8 cells, so a wrong stride is found as well as a wrong
        // starting plane.
        for (int i = 1; i <= 8; ++i) {
            for (int k = 1; k <= 4; ++k) {
                EXPECT_EQ((*p.conc)(k, i), m->CONSTITUENT_CONC(k, i, p.index));
                if (p.rate) {
                    EXPECT_EQ((*p.rate)(k, i), m->CONSTITUENT_KIN_RATE(k, i, p.index));
                }
            }
        }
    }
}

TEST(NamedViews, group_blocks_cover_exactly_their_groups) {
    auto m = small_model();
    const struct {
        const char* name;
        View<double, 3>* conc;
        View<double, 3>* rate;
        // Position of the first member in the constituent array and the number of members. They
        // are written out as numbers rather than taken from the derived indices, so an error in
        // the derivation cannot hide itself.
        int first, count;
    } groups[] = {
        {"generic", &m->GENERIC_CONC, &m->GENERIC_KIN_RATE, 2, 2},
        {"solids", &m->SOLIDS_CONC, &m->SOLIDS_KIN_RATE, 4, 1},
        {"BOD", &m->BOD_CONC, &m->BOD_KIN_RATE, 15, 1},
        {"algae", &m->ALGAE_CONC, &m->ALGAE_KIN_RATE, 16, 3},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.name);
        ASSERT_EQ(g.conc->extent(3), g.count);
        ASSERT_EQ(g.rate->extent(3), g.count);
        // Clears what the previous group wrote; otherwise its ones would still be there when this
        // group's outside positions are expected to be 0.
        m->CONSTITUENT_CONC.fill(0.0);
        for (double& x : *g.conc) x = 1.0;
        for (int c = 1; c <= m->CONSTITUENT_COUNT; ++c) {
            const bool inside = c >= g.first && c < g.first + g.count;
            // Cells (4, 8) and (1, 1) are the last and the first of a plane. Together they show
            // that the block reaches both ends of its range and does not spill into the planes
            // next to it.
            EXPECT_EQ(m->CONSTITUENT_CONC(4, 8, c), inside ? 1.0 : 0.0) << "position " << c;
            EXPECT_EQ(m->CONSTITUENT_CONC(1, 1, c), inside ? 1.0 : 0.0) << "position " << c;
        }
        // Group member j is position first + j - 1.
        (*g.rate)(2, 3, g.count) = 7.0;
        // For the algae this is 16 + 3 - 1 = 18, the last member of the block.
        EXPECT_EQ(m->CONSTITUENT_KIN_RATE(2, 3, g.first + g.count - 1), 7.0);
    }
}

TEST(NamedViews, empty_groups_give_empty_views) {
    auto m = small_model(0, 0, 0, 0);
    EXPECT_EQ(m->CONSTITUENT_COUNT, 15);
    // An empty group has no plane to bind to, so its views must report extent 0 and loops over
    // them do nothing. The two algal process terms depend on the same group count and are empty as
    // well.
    for (View<double, 3>* v : {&m->GENERIC_CONC, &m->SOLIDS_CONC, &m->BOD_CONC, &m->ALGAE_CONC,
                               &m->GENERIC_KIN_RATE, &m->SOLIDS_KIN_RATE, &m->BOD_KIN_RATE,
                               &m->ALGAE_KIN_RATE, &m->ALGAL_GROWTH_TERM, &m->ALGAL_SETTLING_OUT}) {
        EXPECT_EQ(v->extent(3), 0);
        EXPECT_EQ(v->size(), 0u);
    }
    // PO4 then sits right after dissolved solids.
    m->PO4_CONC(1, 1) = 3.0;
    EXPECT_EQ(m->CONSTITUENT_CONC(1, 1, 2), 3.0);
}

TEST(NamedViews, hydrodynamic_field_views_are_the_planes_of_the_field_list) {
    auto m = small_model();
    number_elements(m->HYDRO_FIELDS);
    // The order of this list is the claim under test: entry f - 1 has to be the view of plane f,
    // because the C++ array counts from 0 and the planes from 1.
    View<double, 2>* fields[] = {
        &m->STEP_LIMIT_COUNT,       &m->HORIZONTAL_VELOCITY,     &m->VERTICAL_VELOCITY,
        &m->TEMPERATURE,            &m->CELL_DENSITY,            &m->VERTICAL_VISCOSITY,
        &m->VERTICAL_SHEAR_SQ,      &m->CELL_TOP_SHEAR,          &m->INTERNAL_SHEAR,
        &m->MOMENTUM_ADVECTION_X,   &m->MOMENTUM_DISPERSION_X,   &m->HORIZ_PRESSURE_GRADIENT,
        &m->MOMENTUM_ADVECTION_Z,   &m->HORIZ_PRESSURE_GRAD_NEW, &m->SLOPE_GRAVITY_FORCE,
    };
    // Stops the build when a field is added to the state without a view here, which would
    // otherwise leave the new plane unchecked or read past the end of the list.
    static_assert(std::size(fields) == HYDRO_FIELD_COUNT);
    for (int f = 1; f <= HYDRO_FIELD_COUNT; ++f) {
        SCOPED_TRACE(f);
        const View<double, 2>& v = *fields[f - 1];
        EXPECT_EQ(v(1, 1), m->HYDRO_FIELDS(1, 1, f));
        EXPECT_EQ(v(4, 8), m->HYDRO_FIELDS(4, 8, f));
        // The two corner cells cannot reveal exchanged indices: in a 4 x 8 plane (4, 8) has offset
        // 31 whichever index runs fastest. Cell (3, 2) has offset 6 one way and 17 the other.
        EXPECT_EQ(v(3, 2), m->HYDRO_FIELDS(3, 2, f));
    }
    m->TEMPERATURE(2, 6) = 18.5;
    EXPECT_EQ(m->HYDRO_FIELDS(2, 6, 4), 18.5);
}

TEST(NamedViews, derived_and_flux_views_follow_their_slab_numbers) {
    auto m = small_model();
    number_elements(m->DERIVED_VALUES);
    number_elements(m->KINETIC_FLUX);
    // Asserted rather than expected, because the loops below index the lists of views up to these
    // counts.
    ASSERT_EQ(m->DERIVED_VALUE_VIEW.extent(1), DERIVED_COUNT);
    ASSERT_EQ(m->KINETIC_FLUX_VIEW.extent(1), FLUX_COUNT);
    for (int k = 1; k <= DERIVED_COUNT; ++k) {
        // The first call picks view k from the list, the second picks the cell inside it.
        EXPECT_EQ(m->DERIVED_VALUE_VIEW(k)(3, 5), m->DERIVED_VALUES(3, 5, k)) << k;
    }
    for (int k = 1; k <= FLUX_COUNT; ++k) {
        EXPECT_EQ(m->KINETIC_FLUX_VIEW(k)(4, 2), m->KINETIC_FLUX(4, 2, k)) << k;
    }
    // These named views must agree with fixed slab numbers, so renumbering the derived values
    // means changing the binding and these lines together.
    EXPECT_EQ(m->TOTAL_SUSPENDED_SOLIDS(1, 1), m->DERIVED_VALUES(1, 1, 18));
    EXPECT_EQ(m->PH_VALUE(1, 1), m->DERIVED_VALUES(1, 1, 20));
    EXPECT_EQ(m->CO2_CONC(1, 1), m->DERIVED_VALUES(1, 1, 21));
    EXPECT_EQ(m->HCO3_CONC(1, 1), m->DERIVED_VALUES(1, 1, 22));
    EXPECT_EQ(m->CO3_CONC(1, 1), m->DERIVED_VALUES(1, 1, 23));
}

TEST(NamedViews, a_process_term_view_writes_only_its_component) {
    auto m = small_model();
    m->ALGAL_MORTALITY_TERM(3, 6, 2) = 1.5;
    double sum = 0.0;
    // All elements start at 0 after allocation, so a total equal to the single value written shows
    // that no other component, group or cell was touched.
    for (double x : m->ALGAL_PROCESS_TERMS) sum += x;
    EXPECT_EQ(m->ALGAL_PROCESS_TERMS(3, 6, 2, 4), 1.5);
    EXPECT_EQ(sum, 1.5);
    EXPECT_EQ(m->ALGAL_MORTALITY_TERM.extent(3), 3);

    // From here on the zeros are gone: the arrays are numbered so that each term can be told from
    // its neighbours. This has to come after the sum above.
    number_elements(m->ALGAL_PROCESS_TERMS);
    number_elements(m->EPI_PROCESS_TERMS);
    number_elements(m->ZOO_PROCESS_TERMS);
    // As with the hydrodynamic fields, the place in each list is the component number, the last
    // index of the process array: mortality is fourth for the algae, matching the 4 used above.
    View<double, 3>* algal[] = {&m->ALGAL_GROWTH_TERM,    &m->ALGAL_RESP_TERM,
                                &m->ALGAL_EXCRETION_TERM, &m->ALGAL_MORTALITY_TERM,
                                &m->ALGAL_SETTLING_IN,    &m->ALGAL_SETTLING_OUT};
    View<double, 3>* epi[] = {&m->EPI_GROWTH_TERM, &m->EPI_RESP_TERM, &m->EPI_EXCRETION_TERM,
                              &m->EPI_MORTALITY_TERM, &m->EPI_LOSS_TERM};
    View<double, 2>* zoo[] = {&m->ZOO_GRAZING_TERM, &m->ZOO_RESP_TERM, &m->ZOO_MORTALITY_TERM,
                              &m->ZOO_SETTLING_TERM};
    for (int t = 1; t <= 6; ++t) EXPECT_EQ((*algal[t - 1])(2, 7, 3), m->ALGAL_PROCESS_TERMS(2, 7, 3, t));
    for (int t = 1; t <= 5; ++t) EXPECT_EQ((*epi[t - 1])(4, 1, 2), m->EPI_PROCESS_TERMS(4, 1, 2, t));
    for (int t = 1; t <= 4; ++t) EXPECT_EQ((*zoo[t - 1])(1, 8), m->ZOO_PROCESS_TERMS(1, 8, t));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(NamedViews, allocation_derives_the_layout_it_binds_to) {
    Model m;
    // The water-body and branch counts are left unset, as the constituent arrays checked here need
    // only segments, layers and groups.
    m.SEGMENT_COUNT = 3;
    m.LAYER_COUNT = 3;
    m.ALGAL_GROUP_COUNT = 2;
    m.allocate_state();  // without an explicit derive_counts
    EXPECT_EQ(m.CONSTITUENT_COUNT, 17);
    EXPECT_EQ(m.CONSTITUENT_CONC.extent(3), 17);
    m.ZOOPLANKTON_CONC(3, 3) = 2.0;
    // Zooplankton is bound to plane 17 = 2 algae + 15, which can only be right if the counts were
    // derived before the views were bound.
    EXPECT_EQ(m.CONSTITUENT_CONC(3, 3, 17), 2.0);
    EXPECT_EQ(m.ALGAE_CONC.extent(3), 2);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(NamedViews, output_unit_views_are_the_columns_of_the_unit_table) {
    Model m;
    m.WB_COUNT = 2;
    m.BRANCH_COUNT = 2;
    m.SEGMENT_COUNT = 10;
    m.LAYER_COUNT = 4;
    // The order of these three calls is fixed: the unit tables must exist before they are filled,
    // and the output units continue from the counter that the first numbering leaves at 47.
    m.allocate_state();
    number_first_units(m);
    number_output_units(m);
    // Two water bodies: the table starts at 47 and is numbered column by column.
    View<int, 1>* columns[] = {&m.SNAPSHOT_UNIT,     &m.PROFILE_UNIT,     &m.VECTOR_PLOT_UNIT,
                               &m.CONTOUR_PLOT_UNIT, &m.SPREADSHEET_UNIT, &m.FLUX_OUTPUT_UNIT};
    // The table has seven columns, but only the six listed above are compared. With two water
    // bodies column k starts at 47 + 2(k - 1), so the sixth holds 57 and 58.
    for (int k = 1; k <= 6; ++k) {
        ASSERT_EQ(columns[k - 1]->extent(1), 2);
        EXPECT_EQ((*columns[k - 1])(1), 47 + 2 * (k - 1)) << "column " << k;
        EXPECT_EQ((*columns[k - 1])(2), 48 + 2 * (k - 1)) << "column " << k;
    }
    // A value outside the numbered range, written through the view, shows that the view refers to
    // the table and does not hold a copy made at numbering time.
    m.SNAPSHOT_UNIT(2) = 99;
    EXPECT_EQ(m.OUTPUT_UNIT_TABLE(2, 1), 99);
}

}  // namespace
}  // namespace kx
