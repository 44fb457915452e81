// InputSeriesReader: opening the time-varying input files, advancing them by date and
// interpolating them to the current day.
#include "forcing/input_series_reader.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "common/text.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

constexpr double kMeasuredSolarFactor = 0.94;  // share of measured short-wave radiation kept
constexpr double kNoNextInputDay = 1.0e10;     // start of the search for the next input day
const Text<8> kCrestControlWord("     ZGT");   // gate word: the gate file gives the crest elevation
const Text<8> kAgeName("AGE     ");            // constituent without head concentration records

// Makes the record in effect current for as long as the next record's day is at or before
// `jday` (a day that is not a number ends the loop): the previous-record day takes the next
// one's, `copy` moves the next copies into the current values (and the copies of the record in
// effect), `read` reads the following record into the next copies.
template <typename Copy, typename Read>
inline void advance_file(double& next_day, double* prev_day, double jday, Copy&& copy,
                         Read&& read) {
    while (next_day <= jday) {
        if (prev_day) *prev_day = next_day;
        copy();
        read();
    }
}

// NEXT_INPUT_UPDATE_DAY := min(it, next_day); a day that is not a number leaves it unchanged.
inline void bound_next_day(double& next_input_day, double next_day) {
    if (next_day < next_input_day) next_input_day = next_day;
}

std::string file_name(const Text<72>& t) {
    return t.trimmed();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

void InputSeriesReader::open_input_series(Model& m, UnitTable& units) {
    if (opened_) throw std::logic_error("open_input_series: the input series are already open");
    opened_ = true;
    reader_.emplace(units);
    allocate(m);

    // Concentration-file flags.
    for (int j = 1; j <= m.TRIB_COUNT; ++j)
        TRIB_CONC_ON(j) = m.CONSTITUENTS_ON && m.TRIB_CONST_COUNT(j) > 0;
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
        INFLOW_CONC_ON(jb) = m.CONSTITUENTS_ON && m.BRANCH_IN_CONST_COUNT(jb) > 0;
        DIST_TRIB_CONC_ON(jb) = m.CONSTITUENTS_ON && m.DIST_TRIB_CONST_COUNT(jb) > 0;
        PRECIP_CONC_ON(jb) = m.CONSTITUENTS_ON && m.PRECIP_CONST_COUNT(jb) > 0;
    }
    for (int g = 1; g <= m.GATE_COUNT; ++g)
        gate_sets_crest_(g) = m.GATE_CONTROL_WORD(g) == kCrestControlWord;
    for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
        age_constituent_(c) = m.CONSTITUENT_TYPED_NAME(c) == kAgeName;

    open_files(m, units);
    copy_first_records(m);
    read_second_records(m);

    for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
        m.SEGMENT_DYNAMIC_SHADE(i) = m.SHADE_FILE_VALUE(i) < 0.0;

    m.CURRENT_WB = m.WB_COUNT + 1;
    m.CURRENT_BRANCH = m.BRANCH_COUNT + 1;
    m.CURRENT_SEGMENT = m.SEGMENT_COUNT + 1;
    m.CURRENT_CONSTITUENT = m.CONSTITUENT_COUNT + 1;
}

void InputSeriesReader::allocate(const Model& m) {
    const int nwb = m.WB_COUNT, nb = m.BRANCH_COUNT, nt = m.TRIB_COUNT, nc = m.CONSTITUENT_COUNT;
    const int nl = m.LAYER_COUNT, ns = m.MAX_STRUCT_PER_BRANCH;

    TRIB_CONC_ON.allocate(nt);
    for (auto* a : {&INFLOW_CONC_ON, &DIST_TRIB_CONC_ON, &PRECIP_CONC_ON}) a->allocate(nb);

    for (auto* a : {&MET_UNIT, &EXTINCTION_UNIT}) a->allocate(nwb);
    for (auto* a : {&TRIB_FLOW_UNIT, &TRIB_TEMP_UNIT, &TRIB_CONC_UNIT}) a->allocate(nt);
    for (auto* a : {&INFLOW_UNIT, &INFLOW_TEMP_UNIT, &INFLOW_CONC_UNIT, &OUTFLOW_UNIT, &PRECIP_UNIT,
                    &PRECIP_TEMP_UNIT, &PRECIP_CONC_UNIT, &DIST_TRIB_UNIT, &DIST_TRIB_TEMP_UNIT,
                    &DIST_TRIB_CONC_UNIT, &UP_HEAD_UNIT, &UP_HEAD_TEMP_UNIT, &UP_HEAD_CONC_UNIT,
                    &DN_HEAD_UNIT, &DN_HEAD_TEMP_UNIT, &DN_HEAD_CONC_UNIT})
        a->allocate(nb);

    SHELTER_NEXT_DAY = 0.0;
    for (auto* a : {&MET_PREV_DAY, &MET_NEXT_DAY, &EXTINCTION_PREV_DAY, &EXTINCTION_NEXT_DAY})
        a->allocate(nwb);
    for (auto* a : {&TRIB_FLOW_PREV_DAY, &TRIB_FLOW_NEXT_DAY, &TRIB_TEMP_PREV_DAY,
                    &TRIB_TEMP_NEXT_DAY, &TRIB_CONC_PREV_DAY, &TRIB_CONC_NEXT_DAY})
        a->allocate(nt);
    for (auto* a : {&INFLOW_PREV_DAY,         &INFLOW_NEXT_DAY,         &INFLOW_TEMP_PREV_DAY,
                    &INFLOW_TEMP_NEXT_DAY,    &INFLOW_CONC_PREV_DAY,    &INFLOW_CONC_NEXT_DAY,
                    &OUTFLOW_PREV_DAY,        &OUTFLOW_NEXT_DAY,        &PRECIP_PREV_DAY,
                    &PRECIP_NEXT_DAY,         &PRECIP_TEMP_PREV_DAY,    &PRECIP_TEMP_NEXT_DAY,
                    &PRECIP_CONC_PREV_DAY,    &PRECIP_CONC_NEXT_DAY,    &DIST_TRIB_PREV_DAY,
                    &DIST_TRIB_NEXT_DAY,      &DIST_TRIB_TEMP_PREV_DAY, &DIST_TRIB_TEMP_NEXT_DAY,
                    &DIST_TRIB_CONC_PREV_DAY, &DIST_TRIB_CONC_NEXT_DAY, &UP_HEAD_PREV_DAY,
                    &UP_HEAD_NEXT_DAY,        &UP_HEAD_TEMP_PREV_DAY,   &UP_HEAD_TEMP_NEXT_DAY,
                    &UP_HEAD_CONC_PREV_DAY,   &UP_HEAD_CONC_NEXT_DAY,   &DN_HEAD_PREV_DAY,
                    &DN_HEAD_NEXT_DAY,        &DN_HEAD_TEMP_PREV_DAY,   &DN_HEAD_TEMP_NEXT_DAY,
                    &DN_HEAD_CONC_PREV_DAY,   &DN_HEAD_CONC_NEXT_DAY})
        a->allocate(nb);

    WIND_SHELTERING_NEXT.allocate(m.SEGMENT_COUNT);
    for (auto* a : {&TAIR_NEXT, &TAIR_PREV, &TDEW_NEXT, &TDEW_PREV, &WIND_SPEED_NEXT,
                    &WIND_SPEED_PREV, &PHI_NEXT, &PHI_PREV, &CLOUD_NEXT, &CLOUD_PREV, &SRON_NEXT,
                    &SRON_PREV, &WATER_EXTINCTION_NEXT, &WATER_EXTINCTION_PREV})
        a->allocate(nwb);
    QWD_NEXT.allocate(m.WITHDRAWAL_COUNT);
    QWD_PREV.allocate(m.WITHDRAWAL_COUNT);
    for (auto* a : {&QTR_NEXT, &QTR_PREV, &TTR_NEXT, &TTR_PREV}) a->allocate(nt);
    CTR_NEXT.allocate(nc, nt);
    CTR_PREV.allocate(nc, nt);
    for (auto* a : {&QIN_NEXT, &QIN_PREV, &TIN_NEXT, &TIN_PREV, &PRECIP_RATE_NEXT,
                    &PRECIP_TEMP_NEXT, &QDTR_NEXT, &QDTR_PREV, &TDTR_NEXT, &TDTR_PREV, &ELUH_NEXT,
                    &ELUH_PREV, &ELDH_NEXT, &ELDH_PREV})
        a->allocate(nb);
    for (auto* a : {&CIN_NEXT, &CIN_PREV, &PRECIP_CONC_NEXT, &CDT_NEXT, &CDT_PREV})
        a->allocate(nc, nb);
    QSTR_NEXT.allocate(ns, nb);
    QSTR_PREV.allocate(ns, nb);
    for (auto* a : {&UP_TEMP_PROFILE_NEXT, &UP_TEMP_PROFILE_PREV, &DN_TEMP_PROFILE_NEXT,
                    &DN_TEMP_PROFILE_PREV})
        a->allocate(nl, nb);
    for (auto* a : {&UP_CONC_PROFILE_NEXT, &UP_CONC_PROFILE_PREV, &DN_CONC_PROFILE_NEXT,
                    &DN_CONC_PROFILE_PREV})
        a->allocate(nl, nc, nb);
    GATE_OPENING_NEXT.allocate(m.GATE_COUNT);

    met_files_.size(nwb);
    extinction_files_.size(nwb);
    for (Files* f : {&trib_flow_files_, &trib_temp_files_, &trib_conc_files_}) f->size(nt);
    for (Files* f :
         {&inflow_files_, &inflow_temp_files_, &inflow_conc_files_, &outflow_files_, &precip_files_,
          &precip_temp_files_, &precip_conc_files_, &dist_trib_files_, &dist_trib_temp_files_,
          &dist_trib_conc_files_, &up_head_files_, &up_head_temp_files_, &up_head_conc_files_,
          &dn_head_files_, &dn_head_temp_files_, &dn_head_conc_files_})
        f->size(nb);

    gate_sets_crest_.allocate(m.GATE_COUNT);
    age_constituent_.allocate(nc);
}

// Opens every file of the run in the order that numbers the units, plans its records and reads
// its first data record: the day into the next-record day (and from there into the
// previous-record day where the kind keeps one), the values into the next copies.
void InputSeriesReader::open_files(Model& m, UnitTable& units) {
    RecordReader& rd = *reader_;
    // The units follow the output units in order, passing over the fixed unit of "culvert.wrn",
    // so that no warning is ever written into an input file.
    int counter = m.NEXT_FILE_UNIT;
    auto take_unit = [&counter] {
        if (counter == CULVERT_WARNING_UNIT) ++counter;
        return counter++;
    };
    const int u = take_unit();
    const int shade_unit = take_unit();
    constexpr RecordShape kOne = RecordShape::OneLine;
    constexpr RecordShape kWrap = RecordShape::Wrapped;

    // Opens one file on the next unit and notes the unit; the caller plans its records.
    auto open_next = [&](InputSeriesFile& f, int& unit_slot, const Text<72>& name) {
        unit_slot = take_unit();
        f.open(units, rd, unit_slot, file_name(name));
    };
    auto first_read = [&](InputSeriesFile& f, double& next_day, double* prev_day) {
        if (!f.reads()) return;
        f.read(rd);
        if (prev_day) *prev_day = next_day;
    };
    // A one-line record of the day and the values of the selected constituents of an item.
    auto plan_selected = [&](InputSeriesFile& f, double& day, Array<double, 2>& next,
                             const Array<int, 2>& list, int count, int item) {
        f.begin_record(kOne, day);
        for (int k = 1; k <= count; ++k) f.add_value(next(list(k, item), item));
    };
    // The head files of a branch: elevation, temperature profile and, with constituents, one
    // concentration record per active constituent that has records.
    auto open_head = [&](int jb, int seg, Files& ef, Files& tf, Files& cf, Array<int, 1>& eu,
                         Array<int, 1>& tu, Array<int, 1>& cu, const Array<Text<72>, 1>& en,
                         const Array<Text<72>, 1>& tn, const Array<Text<72>, 1>& cn,
                         Array<double, 1>& e_next_day, Array<double, 1>& e_prev_day,
                         Array<double, 1>& t_next_day, Array<double, 1>& t_prev_day,
                         Array<double, 1>& c_next_day, Array<double, 1>& c_prev_day,
                         Array<double, 1>& elev_next, Array<double, 2>& temp_next,
                         Array<double, 3>& conc_next) {
        const int kb = m.SEGMENT_BOTTOM_LAYER(seg);
        const int n = kb - 1;  // layers 2..KB
        open_next(ef(jb), eu(jb), en(jb));
        ef(jb).begin_record(kOne, e_next_day(jb));
        ef(jb).add_value(elev_next(jb));
        first_read(ef(jb), e_next_day(jb), &e_prev_day(jb));

        open_next(tf(jb), tu(jb), tn(jb));
        tf(jb).begin_record(kWrap, t_next_day(jb));
        if (n > 0) tf(jb).add_values(&temp_next(2, jb), n);
        first_read(tf(jb), t_next_day(jb), &t_prev_day(jb));

        if (m.CONSTITUENTS_ON) {
            open_next(cf(jb), cu(jb), cn(jb));
            for (int i = 1; i <= m.ACTIVE_CONSTITUENT_COUNT; ++i) {
                const int c = m.ACTIVE_CONST_LIST(i);
                if (age_constituent_(c)) continue;
                cf(jb).begin_record(kWrap, c_next_day(jb));
                if (n > 0) cf(jb).add_values(&conc_next(2, c, jb), n);
            }
            first_read(cf(jb), c_next_day(jb), &c_prev_day(jb));
        }
    };

    // 1. Wind sheltering and shade.
    SHELTER_UNIT = u;
    shelter_file_.open(units, rd, u, file_name(m.WIND_SHELTER_FILE));
    shelter_file_.begin_record(kWrap, SHELTER_NEXT_DAY);
    shelter_file_.add_values(m.SEGMENT_COUNT > 0 ? &WIND_SHELTERING_NEXT(1) : nullptr,
                             m.SEGMENT_COUNT);
    first_read(shelter_file_, SHELTER_NEXT_DAY, nullptr);
    read_shade_file(m, units, shade_unit);

    // 2. Meteorology and light extinction of every water body.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        InputSeriesFile& f = met_files_(jw);
        open_next(f, MET_UNIT(jw), m.MET_FILE(jw));
        f.begin_record(kOne, MET_NEXT_DAY(jw));
        for (Array<double, 1>* a :
             {&TAIR_NEXT, &TDEW_NEXT, &WIND_SPEED_NEXT, &PHI_NEXT, &CLOUD_NEXT})
            f.add_value((*a)(jw));
        if (m.SOLAR_FROM_MET_FILE(jw)) f.add_value(SRON_NEXT(jw));
        if (f.reads()) {
            read_met(m, jw);
            MET_PREV_DAY(jw) = MET_NEXT_DAY(jw);
        }
        if (m.EXTINCTION_FROM_FILE(jw)) {
            InputSeriesFile& e = extinction_files_(jw);
            open_next(e, EXTINCTION_UNIT(jw), m.EXTINCTION_FILE(jw));
            e.begin_record(kOne, EXTINCTION_NEXT_DAY(jw));
            e.add_value(WATER_EXTINCTION_NEXT(jw));
            first_read(e, EXTINCTION_NEXT_DAY(jw), &EXTINCTION_PREV_DAY(jw));
        }
    }

    // 3. Withdrawals.
    if (m.WITHDRAWAL_COUNT > 0) {
        open_next(withdrawal_file_, WITHDRAWAL_UNIT, m.WITHDRAWAL_FILE);
        withdrawal_file_.begin_record(kWrap, WITHDRAWAL_NEXT_DAY);
        withdrawal_file_.add_values(&QWD_NEXT(1), m.WITHDRAWAL_COUNT);
        first_read(withdrawal_file_, WITHDRAWAL_NEXT_DAY, &WITHDRAWAL_PREV_DAY);
    }

    // 4. Tributaries: flow, temperature, concentrations.
    if (m.INFLOW_ITEMS_PRESENT) {
        for (int j = 1; j <= m.TRIB_COUNT; ++j) {
            open_next(trib_flow_files_(j), TRIB_FLOW_UNIT(j), m.TRIB_FLOW_FILE(j));
            trib_flow_files_(j).begin_record(kOne, TRIB_FLOW_NEXT_DAY(j));
            trib_flow_files_(j).add_value(QTR_NEXT(j));
            first_read(trib_flow_files_(j), TRIB_FLOW_NEXT_DAY(j), &TRIB_FLOW_PREV_DAY(j));

            open_next(trib_temp_files_(j), TRIB_TEMP_UNIT(j), m.TRIB_TEMP_FILE(j));
            trib_temp_files_(j).begin_record(kOne, TRIB_TEMP_NEXT_DAY(j));
            trib_temp_files_(j).add_value(TTR_NEXT(j));
            first_read(trib_temp_files_(j), TRIB_TEMP_NEXT_DAY(j), &TRIB_TEMP_PREV_DAY(j));

            if (TRIB_CONC_ON(j)) {
                open_next(trib_conc_files_(j), TRIB_CONC_UNIT(j), m.TRIB_CONC_FILE(j));
                plan_selected(trib_conc_files_(j), TRIB_CONC_NEXT_DAY(j), CTR_NEXT,
                              m.TRIB_CONST_LIST, m.TRIB_CONST_COUNT(j), j);
                first_read(trib_conc_files_(j), TRIB_CONC_NEXT_DAY(j), &TRIB_CONC_PREV_DAY(j));
            }
        }
    }

    // 5. The files of every branch, water body by water body.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            if (m.BRANCH_UP_FLOW_BC(jb) && !m.BRANCH_UP_FROM_BRANCH(jb)) {
                open_next(inflow_files_(jb), INFLOW_UNIT(jb), m.BRANCH_INFLOW_FILE(jb));
                inflow_files_(jb).begin_record(kOne, INFLOW_NEXT_DAY(jb));
                inflow_files_(jb).add_value(QIN_NEXT(jb));
                first_read(inflow_files_(jb), INFLOW_NEXT_DAY(jb), &INFLOW_PREV_DAY(jb));

                open_next(inflow_temp_files_(jb), INFLOW_TEMP_UNIT(jb),
                          m.BRANCH_INFLOW_TEMP_FILE(jb));
                inflow_temp_files_(jb).begin_record(kOne, INFLOW_TEMP_NEXT_DAY(jb));
                inflow_temp_files_(jb).add_value(TIN_NEXT(jb));
                first_read(inflow_temp_files_(jb), INFLOW_TEMP_NEXT_DAY(jb),
                           &INFLOW_TEMP_PREV_DAY(jb));

                if (INFLOW_CONC_ON(jb)) {
                    open_next(inflow_conc_files_(jb), INFLOW_CONC_UNIT(jb),
                              m.BRANCH_INFLOW_CONC_FILE(jb));
                    plan_selected(inflow_conc_files_(jb), INFLOW_CONC_NEXT_DAY(jb), CIN_NEXT,
                                  m.BRANCH_IN_CONST_LIST, m.BRANCH_IN_CONST_COUNT(jb), jb);
                    first_read(inflow_conc_files_(jb), INFLOW_CONC_NEXT_DAY(jb),
                               &INFLOW_CONC_PREV_DAY(jb));
                }
            }
            if (m.BRANCH_DN_FLOW_BC(jb) && m.BRANCH_STRUCT_COUNT(jb) > 0) {
                open_next(outflow_files_(jb), OUTFLOW_UNIT(jb), m.BRANCH_OUTFLOW_FILE(jb));
                outflow_files_(jb).begin_record(kWrap, OUTFLOW_NEXT_DAY(jb));
                outflow_files_(jb).add_values(&QSTR_NEXT(1, jb), m.BRANCH_STRUCT_COUNT(jb));
                first_read(outflow_files_(jb), OUTFLOW_NEXT_DAY(jb), &OUTFLOW_PREV_DAY(jb));
            }
            if (m.PRECIPITATION_ON(jw)) {
                open_next(precip_files_(jb), PRECIP_UNIT(jb), m.PRECIP_FILE(jb));
                precip_files_(jb).begin_record(kOne, PRECIP_NEXT_DAY(jb));
                precip_files_(jb).add_value(PRECIP_RATE_NEXT(jb));
                first_read(precip_files_(jb), PRECIP_NEXT_DAY(jb), &PRECIP_PREV_DAY(jb));

                open_next(precip_temp_files_(jb), PRECIP_TEMP_UNIT(jb), m.PRECIP_TEMP_FILE(jb));
                precip_temp_files_(jb).begin_record(kOne, PRECIP_TEMP_NEXT_DAY(jb));
                precip_temp_files_(jb).add_value(PRECIP_TEMP_NEXT(jb));
                first_read(precip_temp_files_(jb), PRECIP_TEMP_NEXT_DAY(jb),
                           &PRECIP_TEMP_PREV_DAY(jb));

                if (PRECIP_CONC_ON(jb)) {
                    open_next(precip_conc_files_(jb), PRECIP_CONC_UNIT(jb), m.PRECIP_CONC_FILE(jb));
                    plan_selected(precip_conc_files_(jb), PRECIP_CONC_NEXT_DAY(jb),
                                  PRECIP_CONC_NEXT, m.PRECIP_CONST_LIST, m.PRECIP_CONST_COUNT(jb),
                                  jb);
                    first_read(precip_conc_files_(jb), PRECIP_CONC_NEXT_DAY(jb),
                               &PRECIP_CONC_PREV_DAY(jb));
                }
            }
            if (m.BRANCH_DIST_TRIB_ON(jb)) {
                open_next(dist_trib_files_(jb), DIST_TRIB_UNIT(jb), m.DIST_TRIB_FLOW_FILE(jb));
                dist_trib_files_(jb).begin_record(kOne, DIST_TRIB_NEXT_DAY(jb));
                dist_trib_files_(jb).add_value(QDTR_NEXT(jb));
                first_read(dist_trib_files_(jb), DIST_TRIB_NEXT_DAY(jb), &DIST_TRIB_PREV_DAY(jb));

                open_next(dist_trib_temp_files_(jb), DIST_TRIB_TEMP_UNIT(jb),
                          m.DIST_TRIB_TEMP_FILE(jb));
                dist_trib_temp_files_(jb).begin_record(kOne, DIST_TRIB_TEMP_NEXT_DAY(jb));
                dist_trib_temp_files_(jb).add_value(TDTR_NEXT(jb));
                first_read(dist_trib_temp_files_(jb), DIST_TRIB_TEMP_NEXT_DAY(jb),
                           &DIST_TRIB_TEMP_PREV_DAY(jb));

                if (DIST_TRIB_CONC_ON(jb)) {
                    open_next(dist_trib_conc_files_(jb), DIST_TRIB_CONC_UNIT(jb),
                              m.DIST_TRIB_CONC_FILE(jb));
                    plan_selected(dist_trib_conc_files_(jb), DIST_TRIB_CONC_NEXT_DAY(jb), CDT_NEXT,
                                  m.DIST_TRIB_CONST_LIST, m.DIST_TRIB_CONST_COUNT(jb), jb);
                    first_read(dist_trib_conc_files_(jb), DIST_TRIB_CONC_NEXT_DAY(jb),
                               &DIST_TRIB_CONC_PREV_DAY(jb));
                }
            }
            if (m.BRANCH_UP_EXTERNAL_HEAD(jb))
                open_head(jb, m.BRANCH_INPUT_UP_SEGMENT(jb), up_head_files_, up_head_temp_files_,
                          up_head_conc_files_, UP_HEAD_UNIT, UP_HEAD_TEMP_UNIT, UP_HEAD_CONC_UNIT,
                          m.UP_HEAD_ELEV_FILE, m.UP_HEAD_TEMP_FILE, m.UP_HEAD_CONC_FILE,
                          UP_HEAD_NEXT_DAY, UP_HEAD_PREV_DAY, UP_HEAD_TEMP_NEXT_DAY,
                          UP_HEAD_TEMP_PREV_DAY, UP_HEAD_CONC_NEXT_DAY, UP_HEAD_CONC_PREV_DAY,
                          ELUH_NEXT, UP_TEMP_PROFILE_NEXT, UP_CONC_PROFILE_NEXT);
            if (m.BRANCH_DN_EXTERNAL_HEAD(jb))
                open_head(jb, m.BRANCH_DOWN_SEGMENT(jb), dn_head_files_, dn_head_temp_files_,
                          dn_head_conc_files_, DN_HEAD_UNIT, DN_HEAD_TEMP_UNIT, DN_HEAD_CONC_UNIT,
                          m.DN_HEAD_ELEV_FILE, m.DN_HEAD_TEMP_FILE, m.DN_HEAD_CONC_FILE,
                          DN_HEAD_NEXT_DAY, DN_HEAD_PREV_DAY, DN_HEAD_TEMP_NEXT_DAY,
                          DN_HEAD_TEMP_PREV_DAY, DN_HEAD_CONC_NEXT_DAY, DN_HEAD_CONC_PREV_DAY,
                          ELDH_NEXT, DN_TEMP_PROFILE_NEXT, DN_CONC_PROFILE_NEXT);
        }
    }

    // 6. Gates.
    if (m.GATES_PRESENT) {
        open_next(gate_file_, GATE_UNIT, m.GATE_FILE);
        gate_file_.begin_record(kOne, GATE_NEXT_DAY);
        gate_file_.add_values(m.GATE_COUNT > 0 ? &GATE_OPENING_NEXT(1) : nullptr, m.GATE_COUNT);
        first_read(gate_file_, GATE_NEXT_DAY, nullptr);
    }
}

// The shade file: three header lines, then one line per segment whose columns 1-8 are ignored
// and whose 29 fields are the segment's shading description. SHADE starts as the fixed value.
void InputSeriesReader::read_shade_file(Model& m, UnitTable& units, int unit) {
    RecordReader& rd = *reader_;
    units.open(unit, file_name(m.SHADE_FILE), FileStatus::Old);
    rd.read(unit, kSeriesHeaderLayout);
    const Layout& line = parse_layout(kShadeLineLayout);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        const std::array<ReadItem, 12> items{
            detail::make_read_item(m.SHADE_FILE_VALUE(i)),
            detail::make_read_item(m.VEG_TOP_ELEV_LEFT(i)),
            detail::make_read_item(m.VEG_TOP_ELEV_RIGHT(i)),
            detail::make_read_item(m.VEG_DISTANCE_LEFT(i)),
            detail::make_read_item(m.VEG_DISTANCE_RIGHT(i)),
            detail::make_read_item(m.VEG_DENSITY_LEFT_IN_PERIOD(i)),
            detail::make_read_item(m.VEG_DENSITY_LEFT(i)),
            detail::make_read_item(m.VEG_DENSITY_RIGHT_IN_PERIOD(i)),
            detail::make_read_item(m.VEG_DENSITY_RIGHT(i)),
            detail::make_read_item(row(m.TOPO_SHADE_ANGLE, i, 1, 18)),
            detail::make_read_item(m.VEG_PERIOD_START_DAY(i)),
            detail::make_read_item(m.VEG_PERIOD_END_DAY(i))};
        rd.execute(unit, line, items.data(), items.size(), true);
        m.SHADE(i) = m.SHADE_FILE_VALUE(i);
    }
}

// Meteorology: one record, with the measured short-wave radiation kept at 0.94 of its value.
void InputSeriesReader::read_met(Model& m, int jw) {
    met_files_(jw).read(*reader_);
    if (m.SOLAR_FROM_MET_FILE(jw)) SRON_NEXT(jw) *= kMeasuredSolarFactor;
}

// The gate record in effect: a "     ZGT" gate takes its value as the crest elevation with an
// opening and opening exponents of 1; every other gate takes it as its opening.
void InputSeriesReader::set_gates_current(Model& m) {
    for (int g = 1; g <= m.GATE_COUNT; ++g) {
        const double v = GATE_OPENING_NEXT(g);
        if (gate_sets_crest_(g)) {
            m.GATE_CREST_ELEV(g) = v;
            m.GATE_OPENING(g) = 1.0;
            m.GATE_FREE_OPEN_EXP(g) = 1.0;
            m.GATE_SUBM_OPEN_EXP(g) = 1.0;
        } else {
            m.GATE_OPENING(g) = v;
        }
    }
}

// The first record of every kind becomes current and the record in effect. Whole columns are
// copied here, so entries that no record fills start at 0.
void InputSeriesReader::copy_first_records(Model& m) {
    Array<double, 2>& QSTR = m.QSTR;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.WIND_SHELTERING(i) = WIND_SHELTERING_NEXT(i);

    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.TAIR(jw) = TAIR_PREV(jw) = TAIR_NEXT(jw);
        m.TDEW(jw) = TDEW_PREV(jw) = TDEW_NEXT(jw);
        m.WIND_SPEED(jw) = WIND_SPEED_PREV(jw) = WIND_SPEED_NEXT(jw);
        m.PHI(jw) = PHI_PREV(jw) = PHI_NEXT(jw);
        m.CLOUD(jw) = CLOUD_PREV(jw) = CLOUD_NEXT(jw);
        if (m.SOLAR_FROM_MET_FILE(jw)) m.SRON(jw) = SRON_PREV(jw) = SRON_NEXT(jw);
        if (m.EXTINCTION_FROM_FILE(jw))
            m.WATER_EXTINCTION(jw) = WATER_EXTINCTION_PREV(jw) = WATER_EXTINCTION_NEXT(jw);
    }
    for (int j = 1; j <= m.WITHDRAWAL_COUNT; ++j) m.QWD(j) = QWD_PREV(j) = QWD_NEXT(j);
    if (m.INFLOW_ITEMS_PRESENT) {
        for (int j = 1; j <= m.TRIB_COUNT; ++j) {
            m.QTR(j) = QTR_PREV(j) = QTR_NEXT(j);
            m.TTR(j) = TTR_PREV(j) = TTR_NEXT(j);
            for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                m.CTR(c, j) = CTR_PREV(c, j) = CTR_NEXT(c, j);
        }
    }
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            if (m.BRANCH_UP_FLOW_BC(jb)) {  // also a branch fed from another: it starts at 0
                m.QIN(jb) = m.BRANCH_IN_FLOW_SERIES(jb) = QIN_PREV(jb) = QIN_NEXT(jb);
                m.TIN(jb) = m.BRANCH_IN_TEMP_SERIES(jb) = TIN_PREV(jb) = TIN_NEXT(jb);
                for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                    m.CIN(c, jb) = m.BRANCH_IN_CONC_SERIES(c, jb) = CIN_PREV(c, jb) =
                        CIN_NEXT(c, jb);
            }
            if (outflow_files_.open(jb)) {
                for (int s = 1; s <= m.MAX_STRUCT_PER_BRANCH; ++s)
                    QSTR(s, jb) = QSTR_PREV(s, jb) = QSTR_NEXT(s, jb);
            }
            if (m.PRECIPITATION_ON(jw)) {
                m.PRECIP_RATE(jb) = PRECIP_RATE_NEXT(jb);
                m.PRECIP_TEMP(jb) = PRECIP_TEMP_NEXT(jb);
                for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                    m.PRECIP_CONC(c, jb) = PRECIP_CONC_NEXT(c, jb);
            }
            if (m.BRANCH_DIST_TRIB_ON(jb)) {
                m.QDTR(jb) = QDTR_PREV(jb) = QDTR_NEXT(jb);
                m.TDTR(jb) = TDTR_PREV(jb) = TDTR_NEXT(jb);
                for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                    m.CDT(c, jb) = CDT_PREV(c, jb) = CDT_NEXT(c, jb);
            }
            if (m.BRANCH_UP_EXTERNAL_HEAD(jb)) {
                m.ELUH(jb) = ELUH_PREV(jb) = ELUH_NEXT(jb);
                for (int k = 1; k <= m.LAYER_COUNT; ++k)
                    m.UP_HEAD_TEMP_PROFILE(k, jb) = UP_TEMP_PROFILE_PREV(k, jb) =
                        UP_TEMP_PROFILE_NEXT(k, jb);
                if (m.CONSTITUENTS_ON) {
                    for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                        for (int k = 1; k <= m.LAYER_COUNT; ++k)
                            m.UP_HEAD_CONC_PROFILE(k, c, jb) = UP_CONC_PROFILE_PREV(k, c, jb) =
                                UP_CONC_PROFILE_NEXT(k, c, jb);
                }
            }
            if (m.BRANCH_DN_EXTERNAL_HEAD(jb)) {
                m.ELDH(jb) = ELDH_PREV(jb) = ELDH_NEXT(jb);
                for (int k = 1; k <= m.LAYER_COUNT; ++k)
                    m.DN_HEAD_TEMP_PROFILE(k, jb) = DN_TEMP_PROFILE_PREV(k, jb) =
                        DN_TEMP_PROFILE_NEXT(k, jb);
                if (m.CONSTITUENTS_ON) {
                    for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                        for (int k = 1; k <= m.LAYER_COUNT; ++k)
                            m.DN_HEAD_CONC_PROFILE(k, c, jb) = DN_CONC_PROFILE_PREV(k, c, jb) =
                                DN_CONC_PROFILE_NEXT(k, c, jb);
                }
            }
        }
    }
    if (m.GATES_PRESENT) set_gates_current(m);
}

// The second data record of every file: its day into the next-record day, its values into the
// next copies.
void InputSeriesReader::read_second_records(Model& m) {
    RecordReader& rd = *reader_;
    auto second = [&](const InputSeriesFile& f) {
        if (f.reads()) f.read(rd);
    };
    second(shelter_file_);
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        if (met_files_(jw).reads()) read_met(m, jw);
        second(extinction_files_(jw));
    }
    second(withdrawal_file_);
    for (const Files* kind : {&trib_flow_files_, &trib_temp_files_, &trib_conc_files_})
        for (const InputSeriesFile& f : kind->f) second(f);
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
        for (Files* kind :
             {&inflow_files_, &inflow_temp_files_, &inflow_conc_files_, &outflow_files_,
              &precip_files_, &precip_temp_files_, &precip_conc_files_, &dist_trib_files_,
              &dist_trib_temp_files_, &dist_trib_conc_files_, &up_head_files_, &up_head_temp_files_,
              &up_head_conc_files_, &dn_head_files_, &dn_head_temp_files_, &dn_head_conc_files_})
            second((*kind)(jb));
    }
    second(gate_file_);
}

// ---------------------------------------------------------------------------------------------
// Advancing by date

void InputSeriesReader::advance_input_series(Model& m, double& next_input_day) {
    RecordReader& rd = *reader_;
    const double jday = m.JDAY;
    Array<double, 2>& QSTR = m.QSTR;
    next_input_day = kNoNextInputDay;

    // Wind sheltering: a step function that does not bound the step.
    if (shelter_file_.reads())
        advance_file(
            SHELTER_NEXT_DAY, nullptr, jday,
            [&] {
                for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
                    m.WIND_SHELTERING(i) = WIND_SHELTERING_NEXT(i);
            },
            [&] { shelter_file_.read(rd); });

    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (met_files_(jw).reads()) {
            const bool solar = m.SOLAR_FROM_MET_FILE(jw);
            advance_file(
                MET_NEXT_DAY(jw), &MET_PREV_DAY(jw), jday,
                [&] {
                    m.TAIR(jw) = TAIR_PREV(jw) = TAIR_NEXT(jw);
                    m.TDEW(jw) = TDEW_PREV(jw) = TDEW_NEXT(jw);
                    m.WIND_SPEED(jw) = WIND_SPEED_PREV(jw) = WIND_SPEED_NEXT(jw);
                    m.PHI(jw) = PHI_PREV(jw) = PHI_NEXT(jw);
                    m.CLOUD(jw) = CLOUD_PREV(jw) = CLOUD_NEXT(jw);
                    if (solar) m.SRON(jw) = SRON_PREV(jw) = SRON_NEXT(jw);
                },
                [&] { read_met(m, jw); });
            bound_next_day(next_input_day, MET_NEXT_DAY(jw));
        }
        // Light extinction does not bound the step either.
        if (extinction_files_(jw).reads())
            advance_file(
                EXTINCTION_NEXT_DAY(jw), &EXTINCTION_PREV_DAY(jw), jday,
                [&] {
                    m.WATER_EXTINCTION(jw) = WATER_EXTINCTION_PREV(jw) = WATER_EXTINCTION_NEXT(jw);
                },
                [&] { extinction_files_(jw).read(rd); });
    }

    if (withdrawal_file_.reads()) {
        advance_file(
            WITHDRAWAL_NEXT_DAY, &WITHDRAWAL_PREV_DAY, jday,
            [&] {
                for (int j = 1; j <= m.WITHDRAWAL_COUNT; ++j) m.QWD(j) = QWD_PREV(j) = QWD_NEXT(j);
            },
            [&] { withdrawal_file_.read(rd); });
        bound_next_day(next_input_day, WITHDRAWAL_NEXT_DAY);
    }

    for (int j = 1; j <= m.TRIB_COUNT; ++j) {
        if (trib_flow_files_(j).reads()) {
            advance_file(
                TRIB_FLOW_NEXT_DAY(j), &TRIB_FLOW_PREV_DAY(j), jday,
                [&] { m.QTR(j) = QTR_PREV(j) = QTR_NEXT(j); },
                [&] { trib_flow_files_(j).read(rd); });
            bound_next_day(next_input_day, TRIB_FLOW_NEXT_DAY(j));
        }
        if (trib_temp_files_(j).reads()) {
            advance_file(
                TRIB_TEMP_NEXT_DAY(j), &TRIB_TEMP_PREV_DAY(j), jday,
                [&] { m.TTR(j) = TTR_PREV(j) = TTR_NEXT(j); },
                [&] { trib_temp_files_(j).read(rd); });
            bound_next_day(next_input_day, TRIB_TEMP_NEXT_DAY(j));
        }
        if (trib_conc_files_(j).reads()) {
            advance_file(
                TRIB_CONC_NEXT_DAY(j), &TRIB_CONC_PREV_DAY(j), jday,
                [&] {
                    for (int k = 1; k <= m.TRIB_CONST_COUNT(j); ++k) {
                        const int c = m.TRIB_CONST_LIST(k, j);
                        m.CTR(c, j) = CTR_PREV(c, j) = CTR_NEXT(c, j);
                    }
                },
                [&] { trib_conc_files_(j).read(rd); });
            bound_next_day(next_input_day, TRIB_CONC_NEXT_DAY(j));
        }
    }

    // A one-value series of a branch: current (and, with `series`, a second current array) and
    // the copy of the record in effect take the next copy.
    auto advance_scalar = [&](const InputSeriesFile& f, double& next_day, double* prev_day,
                              double& current, double* prev, const double& next) {
        if (!f.reads()) return;
        advance_file(
            next_day, prev_day, jday,
            [&] {
                current = next;
                if (prev) *prev = next;
            },
            [&] { f.read(rd); });
        bound_next_day(next_input_day, next_day);
    };
    // The selected constituents of a branch's concentration file.
    auto advance_selected = [&](const InputSeriesFile& f, double& next_day, double* prev_day,
                                Array<double, 2>& current, Array<double, 2>* prev,
                                const Array<double, 2>& next, const Array<int, 2>& list, int count,
                                int jb) {
        if (!f.reads()) return;
        advance_file(
            next_day, prev_day, jday,
            [&] {
                for (int k = 1; k <= count; ++k) {
                    const int c = list(k, jb);
                    current(c, jb) = next(c, jb);
                    if (prev) (*prev)(c, jb) = next(c, jb);
                }
            },
            [&] { f.read(rd); });
        bound_next_day(next_input_day, next_day);
    };
    // A head profile: layers 2..LAYER_COUNT - 1 of one column.
    auto copy_profile = [&](double* current, double* prev, const double* next) {
        for (int k = 2; k <= m.LAYER_COUNT - 1; ++k) current[k - 1] = prev[k - 1] = next[k - 1];
    };
    auto advance_head = [&](int jb, const InputSeriesFile& ef, const InputSeriesFile& tf,
                            const InputSeriesFile& cf, double& e_next_day, double& e_prev_day,
                            double& t_next_day, double& t_prev_day, double& c_next_day,
                            double& c_prev_day, double& elev, double& elev_prev,
                            const double& elev_next, Array<double, 2>& temp,
                            Array<double, 2>& temp_prev, Array<double, 2>& temp_next,
                            Array<double, 3>& conc, Array<double, 3>& conc_prev,
                            Array<double, 3>& conc_next) {
        advance_scalar(ef, e_next_day, &e_prev_day, elev, &elev_prev, elev_next);
        if (tf.reads()) {
            advance_file(
                t_next_day, &t_prev_day, jday,
                [&] { copy_profile(&temp(1, jb), &temp_prev(1, jb), &temp_next(1, jb)); },
                [&] { tf.read(rd); });
            bound_next_day(next_input_day, t_next_day);
        }
        if (cf.reads()) {
            advance_file(
                c_next_day, &c_prev_day, jday,
                [&] {
                    for (int i = 1; i <= m.ACTIVE_CONSTITUENT_COUNT; ++i) {
                        const int c = m.ACTIVE_CONST_LIST(i);
                        copy_profile(&conc(1, c, jb), &conc_prev(1, c, jb), &conc_next(1, c, jb));
                    }
                },
                [&] { cf.read(rd); });
            bound_next_day(next_input_day, c_next_day);
        }
    };

    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            m.CURRENT_BRANCH = jb;
            advance_scalar(inflow_files_(jb), INFLOW_NEXT_DAY(jb), &INFLOW_PREV_DAY(jb),
                           m.BRANCH_IN_FLOW_SERIES(jb), &QIN_PREV(jb), QIN_NEXT(jb));
            advance_scalar(inflow_temp_files_(jb), INFLOW_TEMP_NEXT_DAY(jb),
                           &INFLOW_TEMP_PREV_DAY(jb), m.BRANCH_IN_TEMP_SERIES(jb), &TIN_PREV(jb),
                           TIN_NEXT(jb));
            advance_selected(inflow_conc_files_(jb), INFLOW_CONC_NEXT_DAY(jb),
                             &INFLOW_CONC_PREV_DAY(jb), m.BRANCH_IN_CONC_SERIES, &CIN_PREV,
                             CIN_NEXT, m.BRANCH_IN_CONST_LIST, m.BRANCH_IN_CONST_COUNT(jb), jb);
            if (outflow_files_(jb).reads()) {
                advance_file(
                    OUTFLOW_NEXT_DAY(jb), &OUTFLOW_PREV_DAY(jb), jday,
                    [&] {
                        for (int s = 1; s <= m.BRANCH_STRUCT_COUNT(jb); ++s)
                            QSTR(s, jb) = QSTR_PREV(s, jb) = QSTR_NEXT(s, jb);
                    },
                    [&] { outflow_files_(jb).read(rd); });
                bound_next_day(next_input_day, OUTFLOW_NEXT_DAY(jb));
            }
            advance_scalar(dist_trib_files_(jb), DIST_TRIB_NEXT_DAY(jb), &DIST_TRIB_PREV_DAY(jb),
                           m.QDTR(jb), &QDTR_PREV(jb), QDTR_NEXT(jb));
            advance_scalar(dist_trib_temp_files_(jb), DIST_TRIB_TEMP_NEXT_DAY(jb),
                           &DIST_TRIB_TEMP_PREV_DAY(jb), m.TDTR(jb), &TDTR_PREV(jb), TDTR_NEXT(jb));
            advance_selected(dist_trib_conc_files_(jb), DIST_TRIB_CONC_NEXT_DAY(jb),
                             &DIST_TRIB_CONC_PREV_DAY(jb), m.CDT, &CDT_PREV, CDT_NEXT,
                             m.DIST_TRIB_CONST_LIST, m.DIST_TRIB_CONST_COUNT(jb), jb);
            advance_scalar(precip_files_(jb), PRECIP_NEXT_DAY(jb), &PRECIP_PREV_DAY(jb),
                           m.PRECIP_RATE(jb), nullptr, PRECIP_RATE_NEXT(jb));
            advance_scalar(precip_temp_files_(jb), PRECIP_TEMP_NEXT_DAY(jb),
                           &PRECIP_TEMP_PREV_DAY(jb), m.PRECIP_TEMP(jb), nullptr,
                           PRECIP_TEMP_NEXT(jb));
            advance_selected(precip_conc_files_(jb), PRECIP_CONC_NEXT_DAY(jb),
                             &PRECIP_CONC_PREV_DAY(jb), m.PRECIP_CONC, nullptr, PRECIP_CONC_NEXT,
                             m.PRECIP_CONST_LIST, m.PRECIP_CONST_COUNT(jb), jb);
            advance_head(jb, up_head_files_(jb), up_head_temp_files_(jb), up_head_conc_files_(jb),
                         UP_HEAD_NEXT_DAY(jb), UP_HEAD_PREV_DAY(jb), UP_HEAD_TEMP_NEXT_DAY(jb),
                         UP_HEAD_TEMP_PREV_DAY(jb), UP_HEAD_CONC_NEXT_DAY(jb),
                         UP_HEAD_CONC_PREV_DAY(jb), m.ELUH(jb), ELUH_PREV(jb), ELUH_NEXT(jb),
                         m.UP_HEAD_TEMP_PROFILE, UP_TEMP_PROFILE_PREV, UP_TEMP_PROFILE_NEXT,
                         m.UP_HEAD_CONC_PROFILE, UP_CONC_PROFILE_PREV, UP_CONC_PROFILE_NEXT);
            advance_head(jb, dn_head_files_(jb), dn_head_temp_files_(jb), dn_head_conc_files_(jb),
                         DN_HEAD_NEXT_DAY(jb), DN_HEAD_PREV_DAY(jb), DN_HEAD_TEMP_NEXT_DAY(jb),
                         DN_HEAD_TEMP_PREV_DAY(jb), DN_HEAD_CONC_NEXT_DAY(jb),
                         DN_HEAD_CONC_PREV_DAY(jb), m.ELDH(jb), ELDH_PREV(jb), ELDH_NEXT(jb),
                         m.DN_HEAD_TEMP_PROFILE, DN_TEMP_PROFILE_PREV, DN_TEMP_PROFILE_NEXT,
                         m.DN_HEAD_CONC_PROFILE, DN_CONC_PROFILE_PREV, DN_CONC_PROFILE_NEXT);
        }
    }

    if (gate_file_.reads()) {
        advance_file(
            GATE_NEXT_DAY, nullptr, jday, [&] { set_gates_current(m); },
            [&] { gate_file_.read(rd); });
        bound_next_day(next_input_day, GATE_NEXT_DAY);
    }

    apply_switch_offs(m);
    m.CURRENT_WB = m.WB_COUNT + 1;
    m.CURRENT_BRANCH = m.WB_COUNT > 0 ? m.WB_LAST_BRANCH(m.WB_COUNT) + 1 : 1;
}

// The per-water-body switches of the control file, applied after all files.
void InputSeriesReader::apply_switch_offs(Model& m) {
    Array<double, 2>& QSTR = m.QSTR;
    bool any_inflow_off = false;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        const bool inflow_off = m.INFLOW_OFF(jw);
        const bool outflow_off = m.OUTFLOW_OFF(jw);
        any_inflow_off = any_inflow_off || inflow_off;
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            if (inflow_off) {
                m.QIN(jb) = m.BRANCH_IN_FLOW_SERIES(jb) = QIN_PREV(jb) = QIN_NEXT(jb) = 0.0;
                m.QDTR(jb) = QDTR_PREV(jb) = QDTR_NEXT(jb) = 0.0;
                m.PRECIP_RATE(jb) = PRECIP_RATE_NEXT(jb) = 0.0;
            }
            if (outflow_off) {
                for (int s = 1; s <= m.MAX_STRUCT_PER_BRANCH; ++s)
                    QSTR(s, jb) = QSTR_PREV(s, jb) = QSTR_NEXT(s, jb) = 0.0;
            }
        }
        if (m.WIND_OFF(jw)) m.WIND_SPEED(jw) = WIND_SPEED_PREV(jw) = WIND_SPEED_NEXT(jw) = 0.0;
        if (m.SOLAR_FROM_MET_FILE(jw) && m.HEAT_EXCHANGE_OFF(jw))
            m.SRON(jw) = SRON_PREV(jw) = SRON_NEXT(jw) = 0.0;
    }
    // One water body with its inflows off stops every tributary and withdrawal of the run.
    if (any_inflow_off) {
        for (double& q : m.QTR) q = 0.0;
        for (double& q : QTR_PREV) q = 0.0;
        for (double& q : QTR_NEXT) q = 0.0;
        for (double& q : m.QWD) q = 0.0;
        for (double& q : QWD_PREV) q = 0.0;
        for (double& q : QWD_NEXT) q = 0.0;
    }
}

// ---------------------------------------------------------------------------------------------
// Interpolation to the current day

void InputSeriesReader::interpolate_input_series(Model& m) {
    const double jday = m.JDAY;
    Array<double, 2>& QSTR = m.QSTR;

    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (m.MET_INTERP(jw)) {
            const double r = series_weight(MET_PREV_DAY(jw), MET_NEXT_DAY(jw), jday);
            m.TDEW(jw) = series_value(r, TDEW_PREV(jw), TDEW_NEXT(jw));
            m.WIND_SPEED(jw) = series_value(r, WIND_SPEED_PREV(jw), WIND_SPEED_NEXT(jw));
            m.PHI(jw) = series_direction(r, PHI_PREV(jw), PHI_NEXT(jw), PI);
            m.TAIR(jw) = series_value(r, TAIR_PREV(jw), TAIR_NEXT(jw));
            m.CLOUD(jw) = series_value(r, CLOUD_PREV(jw), CLOUD_NEXT(jw));
            if (m.SOLAR_FROM_MET_FILE(jw))
                m.SRON(jw) = series_value(r, SRON_PREV(jw), SRON_NEXT(jw));
        }
        if (m.EXTINCTION_INTERP(jw) && m.EXTINCTION_FROM_FILE(jw)) {
            const double r = series_weight(EXTINCTION_PREV_DAY(jw), EXTINCTION_NEXT_DAY(jw), jday);
            m.WATER_EXTINCTION(jw) =
                series_value(r, WATER_EXTINCTION_PREV(jw), WATER_EXTINCTION_NEXT(jw));
        }
    }

    if (m.WITHDRAWAL_COUNT > 0) {
        const double r = series_weight(WITHDRAWAL_PREV_DAY, WITHDRAWAL_NEXT_DAY, jday);
        for (int j = 1; j <= m.WITHDRAWAL_COUNT; ++j)
            if (m.WITHDRAWAL_INTERP(j)) m.QWD(j) = series_value(r, QWD_PREV(j), QWD_NEXT(j));
    }

    for (int j = 1; j <= m.TRIB_COUNT; ++j) {
        if (!m.TRIB_INTERP(j)) continue;
        m.QTR(j) = series_value(series_weight(TRIB_FLOW_PREV_DAY(j), TRIB_FLOW_NEXT_DAY(j), jday),
                                QTR_PREV(j), QTR_NEXT(j));
        m.TTR(j) = series_value(series_weight(TRIB_TEMP_PREV_DAY(j), TRIB_TEMP_NEXT_DAY(j), jday),
                                TTR_PREV(j), TTR_NEXT(j));
        if (TRIB_CONC_ON(j)) {
            const double r = series_weight(TRIB_CONC_PREV_DAY(j), TRIB_CONC_NEXT_DAY(j), jday);
            for (int k = 1; k <= m.TRIB_CONST_COUNT(j); ++k) {
                const int c = m.TRIB_CONST_LIST(k, j);
                m.CTR(c, j) = series_value(r, CTR_PREV(c, j), CTR_NEXT(c, j));
            }
        }
    }

    auto interpolate_profile = [&](double r, double* current, const double* prev,
                                   const double* next) {
        for (int k = 2; k <= m.LAYER_COUNT - 1; ++k)
            current[k - 1] = series_value(r, prev[k - 1], next[k - 1]);
    };
    auto interpolate_head =
        [&](int jb, double e_prev_day, double e_next_day, double t_prev_day, double t_next_day,
            double c_prev_day, double c_next_day, double& elev, double elev_prev, double elev_next,
            Array<double, 2>& temp, Array<double, 2>& temp_prev, Array<double, 2>& temp_next,
            Array<double, 3>& conc, Array<double, 3>& conc_prev, Array<double, 3>& conc_next) {
            elev = series_value(series_weight(e_prev_day, e_next_day, jday), elev_prev, elev_next);
            const double rt = series_weight(t_prev_day, t_next_day, jday);
            interpolate_profile(rt, &temp(1, jb), &temp_prev(1, jb), &temp_next(1, jb));
            if (m.CONSTITUENTS_ON) {
                const double rc = series_weight(c_prev_day, c_next_day, jday);
                for (int i = 1; i <= m.ACTIVE_CONSTITUENT_COUNT; ++i) {
                    const int c = m.ACTIVE_CONST_LIST(i);
                    interpolate_profile(rc, &conc(1, c, jb), &conc_prev(1, c, jb),
                                        &conc_next(1, c, jb));
                }
            }
        };

    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
        m.CURRENT_BRANCH = jb;
        if (m.BRANCH_UP_FLOW_BC(jb) && !m.BRANCH_UP_FROM_BRANCH(jb) && m.BRANCH_INFLOW_INTERP(jb)) {
            m.BRANCH_IN_FLOW_SERIES(jb) =
                series_value(series_weight(INFLOW_PREV_DAY(jb), INFLOW_NEXT_DAY(jb), jday),
                             QIN_PREV(jb), QIN_NEXT(jb));
            m.BRANCH_IN_TEMP_SERIES(jb) = series_value(
                series_weight(INFLOW_TEMP_PREV_DAY(jb), INFLOW_TEMP_NEXT_DAY(jb), jday),
                TIN_PREV(jb), TIN_NEXT(jb));
            if (INFLOW_CONC_ON(jb)) {
                const double r =
                    series_weight(INFLOW_CONC_PREV_DAY(jb), INFLOW_CONC_NEXT_DAY(jb), jday);
                for (int k = 1; k <= m.BRANCH_IN_CONST_COUNT(jb); ++k) {
                    const int c = m.BRANCH_IN_CONST_LIST(k, jb);
                    m.BRANCH_IN_CONC_SERIES(c, jb) =
                        series_value(r, CIN_PREV(c, jb), CIN_NEXT(c, jb));
                }
            }
        }
        if (m.BRANCH_DN_FLOW_BC(jb) && m.BRANCH_STRUCT_COUNT(jb) > 0) {
            const double r = series_weight(OUTFLOW_PREV_DAY(jb), OUTFLOW_NEXT_DAY(jb), jday);
            for (int s = 1; s <= m.BRANCH_STRUCT_COUNT(jb); ++s)
                if (m.STRUCT_INTERP(s, jb))
                    QSTR(s, jb) = series_value(r, QSTR_PREV(s, jb), QSTR_NEXT(s, jb));
        }
        if (m.BRANCH_DIST_TRIB_ON(jb) && m.DIST_TRIB_INTERP(jb)) {
            m.QDTR(jb) =
                series_value(series_weight(DIST_TRIB_PREV_DAY(jb), DIST_TRIB_NEXT_DAY(jb), jday),
                             QDTR_PREV(jb), QDTR_NEXT(jb));
            m.TDTR(jb) = series_value(
                series_weight(DIST_TRIB_TEMP_PREV_DAY(jb), DIST_TRIB_TEMP_NEXT_DAY(jb), jday),
                TDTR_PREV(jb), TDTR_NEXT(jb));
            if (DIST_TRIB_CONC_ON(jb)) {
                const double r =
                    series_weight(DIST_TRIB_CONC_PREV_DAY(jb), DIST_TRIB_CONC_NEXT_DAY(jb), jday);
                for (int k = 1; k <= m.DIST_TRIB_CONST_COUNT(jb); ++k) {
                    const int c = m.DIST_TRIB_CONST_LIST(k, jb);
                    m.CDT(c, jb) = series_value(r, CDT_PREV(c, jb), CDT_NEXT(c, jb));
                }
            }
        }
        if (m.BRANCH_UP_EXTERNAL_HEAD(jb) && m.HEAD_INTERP(jb))
            interpolate_head(jb, UP_HEAD_PREV_DAY(jb), UP_HEAD_NEXT_DAY(jb),
                             UP_HEAD_TEMP_PREV_DAY(jb), UP_HEAD_TEMP_NEXT_DAY(jb),
                             UP_HEAD_CONC_PREV_DAY(jb), UP_HEAD_CONC_NEXT_DAY(jb), m.ELUH(jb),
                             ELUH_PREV(jb), ELUH_NEXT(jb), m.UP_HEAD_TEMP_PROFILE,
                             UP_TEMP_PROFILE_PREV, UP_TEMP_PROFILE_NEXT, m.UP_HEAD_CONC_PROFILE,
                             UP_CONC_PROFILE_PREV, UP_CONC_PROFILE_NEXT);
        if (m.BRANCH_DN_EXTERNAL_HEAD(jb) && m.HEAD_INTERP(jb))
            interpolate_head(jb, DN_HEAD_PREV_DAY(jb), DN_HEAD_NEXT_DAY(jb),
                             DN_HEAD_TEMP_PREV_DAY(jb), DN_HEAD_TEMP_NEXT_DAY(jb),
                             DN_HEAD_CONC_PREV_DAY(jb), DN_HEAD_CONC_NEXT_DAY(jb), m.ELDH(jb),
                             ELDH_PREV(jb), ELDH_NEXT(jb), m.DN_HEAD_TEMP_PROFILE,
                             DN_TEMP_PROFILE_PREV, DN_TEMP_PROFILE_NEXT, m.DN_HEAD_CONC_PROFILE,
                             DN_CONC_PROFILE_PREV, DN_CONC_PROFILE_NEXT);
    }
    m.CURRENT_WB = m.WB_COUNT + 1;
    m.CURRENT_BRANCH = m.BRANCH_COUNT + 1;
}

}  // namespace kx
