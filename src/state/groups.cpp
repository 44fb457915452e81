/*
 * Gives the coefficient arrays of each group kind one common length, so that a single group number
 * indexes them together. Double arrays that share a length are sized through lists of member
 * addresses, the others singly. derive_counts has to run first, since EPIPHYTON_SLOT_COUNT is 0
 * until then.
 */
#include "state/groups.hpp"

namespace kx {

void GroupArrays::allocate_groups(const Dimensions& d) {
    const int A = d.ALGAL_GROUP_COUNT;
    // A new algal coefficient of type double has to be added to this list as well as to the
    // struct, or it is not sized with the others.
    for (Array<double, 1>* a :
         {&ALGAL_LOWER_TEMP, &ALGAL_LOW_OPT_TEMP, &ALGAL_HIGH_OPT_TEMP, &ALGAL_UPPER_TEMP,
          &ALGAL_LOWER_TEMP_FRAC, &ALGAL_LOW_OPT_FRAC, &ALGAL_HIGH_OPT_FRAC, &ALGAL_UPPER_TEMP_FRAC,
          &ALGAL_GROWTH_RATE, &ALGAL_RESP_RATE, &ALGAL_EXCRETION_RATE, &ALGAL_MORTALITY_RATE,
          &ALGAL_SETTLING, &ALGAL_LIGHT_SAT, &ALGAL_P_HALF_SAT, &ALGAL_N_HALF_SAT,
          &ALGAL_SI_HALF_SAT, &ALGAL_NH4_PREF_HALF_SAT, &ALGAL_P_FRACTION, &ALGAL_N_FRACTION,
          &ALGAL_C_FRACTION, &ALGAL_SI_FRACTION, &ALGAL_POM_FRACTION, &ALGAL_RESP_O2_RATIO,
          &ALGAL_GROWTH_O2_RATIO, &ALGAL_EXTINCTION, &ALGAL_CHLA_RATIO, &ZOO_ALGAL_PREFERENCE}) {
        a->allocate(A);
    }
    // Sized apart because the list above holds pointers to arrays of double only.
    ALGAL_NH4_PREF_FORMULA.allocate(A);
    ALGAL_LIMIT_OUTPUT.allocate(A);

    // A run without epiphyton still has one slot: the epiphyton cards hold one group's values.
    const int E = d.EPIPHYTON_SLOT_COUNT;
    for (Array<double, 1>* a :
         {&EPI_LOWER_TEMP, &EPI_LOW_OPT_TEMP, &EPI_HIGH_OPT_TEMP, &EPI_UPPER_TEMP,
          &EPI_LOWER_TEMP_FRAC, &EPI_LOW_OPT_FRAC, &EPI_HIGH_OPT_FRAC, &EPI_UPPER_TEMP_FRAC,
          &EPI_GROWTH_RATE, &EPI_RESP_RATE, &EPI_EXCRETION_RATE, &EPI_MORTALITY_RATE,
          &EPI_LOSS_RATE, &EPI_LIGHT_SAT, &EPI_P_HALF_SAT, &EPI_N_HALF_SAT, &EPI_SI_HALF_SAT,
          &EPI_NH4_PREF_HALF_SAT, &EPI_P_FRACTION, &EPI_N_FRACTION, &EPI_C_FRACTION,
          &EPI_SI_FRACTION, &EPI_POM_FRACTION, &EPI_RESP_O2_RATIO, &EPI_GROWTH_O2_RATIO,
          &EPI_BIOMASS_HALF_SAT, &EPI_CARD_REAL5}) {
        // E is 1 for zero or one epiphyton group and 3 for three, so index 1 exists in each of
        // these arrays.
        a->allocate(E);
    }
    EPI_NH4_PREF_FORMULA.allocate(E);
    TIME_SERIES_EPI_TEXT.allocate(E);

    for (Array<double, 1>* a : {&CBOD_DECAY_RATE, &CBOD_TEMP_COEFF, &CBOD_O2_FACTOR, &CBOD_P_RATIO,
                                &CBOD_N_RATIO, &CBOD_C_RATIO}) {
        // Without BOD groups the length is 0; there is no spare slot as there is for epiphyton.
        a->allocate(d.BOD_GROUP_COUNT);
    }

    for (Array<double, 1>* a : {&GENERIC_ZERO_ORDER_RATE, &GENERIC_FIRST_ORDER_RATE,
                                &GENERIC_TEMP_COEFF, &GENERIC_SETTLING}) {
        a->allocate(d.GENERIC_COUNT);
    }

    SOLIDS_SETTLING.allocate(d.SOLIDS_GROUP_COUNT);
}

}  // namespace kx
