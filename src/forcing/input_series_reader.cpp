// InputSeriesReader: opening the time-varying input files, advancing them by date and
// interpolating them to the current day.
#include "forcing/input_series_reader.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

// The next unit of the counter. The units follow the output units in order and pass over the
// fixed unit of "culvert.wrn", so that no warning is ever written into an input file.
int take_unit(int& counter) {
    if (counter == CULVERT_WARNING_UNIT) ++counter;
    return counter++;
}

constexpr double kMeasuredSolarFactor = 0.94;  // share of measured short-wave radiation kept
constexpr double kNoNextInputDay = 1.0e10;     // start of the search for the next input day
const Text<8> kCrestControlWord("     ZGT");   // gate word: the gate file gives the crest elevation
const Text<8> kAgeName("AGE     ");            // constituent without head concentration records

// NEXT_INPUT_UPDATE_DAY := min(it, next_day); a day that is not a number leaves it unchanged.
inline void bound_next_day(double& next_input_day, double next_day) {
    if (next_day < next_input_day) next_input_day = next_day;
}

std::string file_name(const Text<72>& t) {
    return t.trimmed();
}

constexpr RecordShape kOne = RecordShape::OneLine;
constexpr RecordShape kWrap = RecordShape::Wrapped;

SeriesInterpolation interpolation(bool interpolated) {
    return interpolated ? SeriesInterpolation::Linear : SeriesInterpolation::Step;
}

// One quantity of a file kind: the current values, the copies of the record in effect (null
// where the quantity is not interpolated) and the next copies.
template <int N>
struct Quantity {
    Array<double, N>& current;
    Array<double, N>* prev;
    Array<double, N>& next;
};

// A one-line record of the day and one value.
DatedSeries& one_value_record(DatedSeries& f, double& current, double* prev, double& next,
                              SeriesInterpolation how) {
    f.begin_record(kOne);
    f.read_and_fill(&current, prev, &next, 1, how);
    return f;
}

// A one-line record of the day and the values of the selected constituents of an item.
void selected_record(DatedSeries& f, const Quantity<2>& q, const Array<int, 2>& list, int count,
                     int item, SeriesInterpolation how) {
    f.begin_record(kOne);
    for (int k = 1; k <= count; ++k) {
        const int c = list(k, item);
        f.read_and_fill(&q.current(c, item), q.prev ? &(*q.prev)(c, item) : nullptr,
                        &q.next(c, item), 1, how);
    }
}

// The files of a branch, in the order they are opened (which numbers their units) and in the
// order they are advanced (which decides the file a run names when several end at once).
using BranchFiles = DatedSeriesList InputSeriesReader::*;
constexpr BranchFiles kBranchFilesInOpeningOrder[] = {
    &InputSeriesReader::inflow_files,         &InputSeriesReader::inflow_temp_files,
    &InputSeriesReader::inflow_conc_files,    &InputSeriesReader::outflow_files,
    &InputSeriesReader::precip_files,         &InputSeriesReader::precip_temp_files,
    &InputSeriesReader::precip_conc_files,    &InputSeriesReader::dist_trib_files,
    &InputSeriesReader::dist_trib_temp_files, &InputSeriesReader::dist_trib_conc_files,
    &InputSeriesReader::up_head_files,        &InputSeriesReader::up_head_temp_files,
    &InputSeriesReader::up_head_conc_files,   &InputSeriesReader::dn_head_files,
    &InputSeriesReader::dn_head_temp_files,   &InputSeriesReader::dn_head_conc_files};
constexpr BranchFiles kBranchFilesInAdvanceOrder[] = {
    &InputSeriesReader::inflow_files,         &InputSeriesReader::inflow_temp_files,
    &InputSeriesReader::inflow_conc_files,    &InputSeriesReader::outflow_files,
    &InputSeriesReader::dist_trib_files,      &InputSeriesReader::dist_trib_temp_files,
    &InputSeriesReader::dist_trib_conc_files, &InputSeriesReader::precip_files,
    &InputSeriesReader::precip_temp_files,    &InputSeriesReader::precip_conc_files,
    &InputSeriesReader::up_head_files,        &InputSeriesReader::up_head_temp_files,
    &InputSeriesReader::up_head_conc_files,   &InputSeriesReader::dn_head_files,
    &InputSeriesReader::dn_head_temp_files,   &InputSeriesReader::dn_head_conc_files};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

void InputSeriesReader::open_input_series(Model& m, UnitTable& units) {
    if (opened_) throw std::logic_error("open_input_series: the input series are already open");
    opened_ = true;
    reader_.emplace(units);
    units_ = &units;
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

    naming_series_end(m, units, [&] {
        open_files(m, units);
        copy_first_records(m);
        read_second_records(m);
    });
    warn_of_short_series(m, units);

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

    met_files.resize(nwb);
    extinction_files.resize(nwb);
    for (DatedSeriesList* f : {&trib_flow_files, &trib_temp_files, &trib_conc_files}) f->resize(nt);
    for (BranchFiles kind : kBranchFilesInOpeningOrder) (this->*kind).resize(nb);

    gate_sets_crest_.allocate(m.GATE_COUNT);
    age_constituent_.allocate(nc);
}

// Opens every file of the run in the order that numbers the units, plans its records and reads
// its first data record: the day into the next-record day and the day of the record in effect,
// the values into the next copies.
void InputSeriesReader::open_files(Model& m, UnitTable& units) {
    RecordReader& rd = *reader_;
    next_unit_ = m.NEXT_FILE_UNIT;
    const int u = take_unit(next_unit_);
    const int shade_unit = take_unit(next_unit_);

    // 1. Wind sheltering and shade.
    shelter_file.open(units, rd, u, file_name(m.WIND_SHELTER_FILE));
    series_.push_back(&shelter_file);
    shelter_file.begin_record(kWrap);
    if (m.SEGMENT_COUNT > 0)
        shelter_file.read_and_fill(&m.WIND_SHELTERING(1), nullptr, &WIND_SHELTERING_NEXT(1),
                                   m.SEGMENT_COUNT, SeriesInterpolation::Step);
    shelter_file.read_first(rd);
    read_shade_file(m, units, shade_unit);

    // 2. Meteorology and light extinction of every water body.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) open_met_files(m, units, jw);

    // 3. Withdrawals.
    if (m.WITHDRAWAL_COUNT > 0) {
        DatedSeries& f = open_next(withdrawal_file, units, m.WITHDRAWAL_FILE);
        f.begin_record(kWrap);
        f.read_values(&QWD_NEXT(1), m.WITHDRAWAL_COUNT);
        for (int j = 1; j <= m.WITHDRAWAL_COUNT; ++j)
            f.fill(&m.QWD(j), &QWD_PREV(j), &QWD_NEXT(j), 1, interpolation(m.WITHDRAWAL_INTERP(j)));
        f.read_first(rd);
    }

    // 4. Tributaries.
    if (m.INFLOW_ITEMS_PRESENT)
        for (int j = 1; j <= m.TRIB_COUNT; ++j) open_tributary_files(m, units, j);

    // 5. The files of every branch, water body by water body.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw)
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb)
            open_branch_files(m, units, jw, jb);

    // 6. Gates: the record in effect sets the gates (see set_gates_current).
    if (m.GATES_PRESENT) {
        DatedSeries& f = open_next(gate_file, units, m.GATE_FILE);
        f.begin_record(kOne);
        if (m.GATE_COUNT > 0) f.read_values(&GATE_OPENING_NEXT(1), m.GATE_COUNT);
        f.read_first(rd);
    }
}

DatedSeries& InputSeriesReader::open_next(DatedSeries& s, UnitTable& units, const Text<72>& name) {
    s.open(units, *reader_, take_unit(next_unit_), file_name(name));
    series_.push_back(&s);
    return s;
}

// Meteorology: air and dew-point temperature, wind speed and direction, cloud cover and, where
// the file gives it, short-wave radiation (kept at 0.94 of its value); then light extinction.
void InputSeriesReader::open_met_files(Model& m, UnitTable& units, int jw) {
    RecordReader& rd = *reader_;
    const SeriesInterpolation how = interpolation(m.MET_INTERP(jw));
    DatedSeries& f = open_next(met_files(jw), units, m.MET_FILE(jw));
    f.begin_record(kOne);
    f.read_and_fill(&m.TAIR(jw), &TAIR_PREV(jw), &TAIR_NEXT(jw), 1, how);
    f.read_and_fill(&m.TDEW(jw), &TDEW_PREV(jw), &TDEW_NEXT(jw), 1, how);
    f.read_and_fill(&m.WIND_SPEED(jw), &WIND_SPEED_PREV(jw), &WIND_SPEED_NEXT(jw), 1, how);
    f.read_and_fill(&m.PHI(jw), &PHI_PREV(jw), &PHI_NEXT(jw), 1,
                    m.MET_INTERP(jw) ? SeriesInterpolation::Direction : SeriesInterpolation::Step);
    f.read_and_fill(&m.CLOUD(jw), &CLOUD_PREV(jw), &CLOUD_NEXT(jw), 1, how);
    if (m.SOLAR_FROM_MET_FILE(jw)) {
        f.read_and_fill(&m.SRON(jw), &SRON_PREV(jw), &SRON_NEXT(jw), 1, how);
        f.scale_after_read(&SRON_NEXT(jw), kMeasuredSolarFactor);
    }
    f.read_first(rd);

    if (m.EXTINCTION_FROM_FILE(jw)) {
        DatedSeries& e = open_next(extinction_files(jw), units, m.EXTINCTION_FILE(jw));
        e.begin_record(kOne);
        e.read_and_fill(&m.WATER_EXTINCTION(jw), &WATER_EXTINCTION_PREV(jw),
                        &WATER_EXTINCTION_NEXT(jw), 1, interpolation(m.EXTINCTION_INTERP(jw)));
        e.read_first(rd);
    }
}

// A tributary: flow, temperature and, with constituents, the selected concentrations.
void InputSeriesReader::open_tributary_files(Model& m, UnitTable& units, int j) {
    RecordReader& rd = *reader_;
    const SeriesInterpolation how = interpolation(m.TRIB_INTERP(j));
    one_value_record(open_next(trib_flow_files(j), units, m.TRIB_FLOW_FILE(j)), m.QTR(j),
                     &QTR_PREV(j), QTR_NEXT(j), how)
        .read_first(rd);
    one_value_record(open_next(trib_temp_files(j), units, m.TRIB_TEMP_FILE(j)), m.TTR(j),
                     &TTR_PREV(j), TTR_NEXT(j), how)
        .read_first(rd);
    if (TRIB_CONC_ON(j)) {
        DatedSeries& f = open_next(trib_conc_files(j), units, m.TRIB_CONC_FILE(j));
        selected_record(f, {m.CTR, &CTR_PREV, CTR_NEXT}, m.TRIB_CONST_LIST, m.TRIB_CONST_COUNT(j),
                        j, how);
        f.read_first(rd);
    }
}

// The files of one branch: its inflow, the outflows of its structures, its precipitation, its
// distributed tributary and its head boundaries, as the branch has them.
void InputSeriesReader::open_branch_files(Model& m, UnitTable& units, int jw, int jb) {
    RecordReader& rd = *reader_;
    if (m.BRANCH_UP_FLOW_BC(jb) && !m.BRANCH_UP_FROM_BRANCH(jb)) {
        const SeriesInterpolation how = interpolation(m.BRANCH_INFLOW_INTERP(jb));
        one_value_record(open_next(inflow_files(jb), units, m.BRANCH_INFLOW_FILE(jb)),
                         m.BRANCH_IN_FLOW_SERIES(jb), &QIN_PREV(jb), QIN_NEXT(jb), how)
            .read_first(rd);
        one_value_record(open_next(inflow_temp_files(jb), units, m.BRANCH_INFLOW_TEMP_FILE(jb)),
                         m.BRANCH_IN_TEMP_SERIES(jb), &TIN_PREV(jb), TIN_NEXT(jb), how)
            .read_first(rd);
        if (INFLOW_CONC_ON(jb)) {
            DatedSeries& f = open_next(inflow_conc_files(jb), units, m.BRANCH_INFLOW_CONC_FILE(jb));
            selected_record(f, {m.BRANCH_IN_CONC_SERIES, &CIN_PREV, CIN_NEXT},
                            m.BRANCH_IN_CONST_LIST, m.BRANCH_IN_CONST_COUNT(jb), jb, how);
            f.read_first(rd);
        }
    }
    if (m.BRANCH_DN_FLOW_BC(jb) && m.BRANCH_STRUCT_COUNT(jb) > 0) {
        DatedSeries& f = open_next(outflow_files(jb), units, m.BRANCH_OUTFLOW_FILE(jb));
        f.begin_record(kWrap);
        f.read_values(&QSTR_NEXT(1, jb), m.BRANCH_STRUCT_COUNT(jb));
        for (int s = 1; s <= m.BRANCH_STRUCT_COUNT(jb); ++s)
            f.fill(&m.QSTR(s, jb), &QSTR_PREV(s, jb), &QSTR_NEXT(s, jb), 1,
                   interpolation(m.STRUCT_INTERP(s, jb)));
        f.read_first(rd);
    }
    if (m.PRECIPITATION_ON(jw)) {  // precipitation holds each record until the next
        constexpr SeriesInterpolation how = SeriesInterpolation::Step;
        one_value_record(open_next(precip_files(jb), units, m.PRECIP_FILE(jb)), m.PRECIP_RATE(jb),
                         nullptr, PRECIP_RATE_NEXT(jb), how)
            .read_first(rd);
        one_value_record(open_next(precip_temp_files(jb), units, m.PRECIP_TEMP_FILE(jb)),
                         m.PRECIP_TEMP(jb), nullptr, PRECIP_TEMP_NEXT(jb), how)
            .read_first(rd);
        if (PRECIP_CONC_ON(jb)) {
            DatedSeries& f = open_next(precip_conc_files(jb), units, m.PRECIP_CONC_FILE(jb));
            selected_record(f, {m.PRECIP_CONC, nullptr, PRECIP_CONC_NEXT}, m.PRECIP_CONST_LIST,
                            m.PRECIP_CONST_COUNT(jb), jb, how);
            f.read_first(rd);
        }
    }
    if (m.BRANCH_DIST_TRIB_ON(jb)) {
        const SeriesInterpolation how = interpolation(m.DIST_TRIB_INTERP(jb));
        one_value_record(open_next(dist_trib_files(jb), units, m.DIST_TRIB_FLOW_FILE(jb)),
                         m.QDTR(jb), &QDTR_PREV(jb), QDTR_NEXT(jb), how)
            .read_first(rd);
        one_value_record(open_next(dist_trib_temp_files(jb), units, m.DIST_TRIB_TEMP_FILE(jb)),
                         m.TDTR(jb), &TDTR_PREV(jb), TDTR_NEXT(jb), how)
            .read_first(rd);
        if (DIST_TRIB_CONC_ON(jb)) {
            DatedSeries& f = open_next(dist_trib_conc_files(jb), units, m.DIST_TRIB_CONC_FILE(jb));
            selected_record(f, {m.CDT, &CDT_PREV, CDT_NEXT}, m.DIST_TRIB_CONST_LIST,
                            m.DIST_TRIB_CONST_COUNT(jb), jb, how);
            f.read_first(rd);
        }
    }
    if (m.BRANCH_UP_EXTERNAL_HEAD(jb)) open_head_files(m, units, jb, true);
    if (m.BRANCH_DN_EXTERNAL_HEAD(jb)) open_head_files(m, units, jb, false);
}

// The files of a head boundary: the elevation, the temperature profile and, with constituents,
// one concentration record per active constituent that has records. The records fill layers
// 2..KB of the boundary segment; layers 2..LAYER_COUNT - 1 become current and are interpolated.
void InputSeriesReader::open_head_files(Model& m, UnitTable& units, int jb, bool upstream) {
    RecordReader& rd = *reader_;
    const int seg = upstream ? m.BRANCH_INPUT_UP_SEGMENT(jb) : m.BRANCH_DOWN_SEGMENT(jb);
    DatedSeries& elev_file = upstream ? up_head_files(jb) : dn_head_files(jb);
    DatedSeries& temp_file = upstream ? up_head_temp_files(jb) : dn_head_temp_files(jb);
    DatedSeries& conc_file = upstream ? up_head_conc_files(jb) : dn_head_conc_files(jb);
    const Quantity<1> elev = upstream ? Quantity<1>{m.ELUH, &ELUH_PREV, ELUH_NEXT}
                                      : Quantity<1>{m.ELDH, &ELDH_PREV, ELDH_NEXT};
    const Quantity<2> temp =
        upstream ? Quantity<2>{m.UP_HEAD_TEMP_PROFILE, &UP_TEMP_PROFILE_PREV, UP_TEMP_PROFILE_NEXT}
                 : Quantity<2>{m.DN_HEAD_TEMP_PROFILE, &DN_TEMP_PROFILE_PREV, DN_TEMP_PROFILE_NEXT};
    const Quantity<3> conc =
        upstream ? Quantity<3>{m.UP_HEAD_CONC_PROFILE, &UP_CONC_PROFILE_PREV, UP_CONC_PROFILE_NEXT}
                 : Quantity<3>{m.DN_HEAD_CONC_PROFILE, &DN_CONC_PROFILE_PREV, DN_CONC_PROFILE_NEXT};
    const SeriesInterpolation how = interpolation(m.HEAD_INTERP(jb));
    const int read_layers = m.SEGMENT_BOTTOM_LAYER(seg) - 1;  // layers 2..KB
    const int current_layers = m.LAYER_COUNT - 2;             // layers 2..LAYER_COUNT - 1

    one_value_record(
        open_next(elev_file, units, upstream ? m.UP_HEAD_ELEV_FILE(jb) : m.DN_HEAD_ELEV_FILE(jb)),
        elev.current(jb), &(*elev.prev)(jb), elev.next(jb), how)
        .read_first(rd);

    open_next(temp_file, units, upstream ? m.UP_HEAD_TEMP_FILE(jb) : m.DN_HEAD_TEMP_FILE(jb));
    temp_file.begin_record(kWrap);
    if (read_layers > 0) temp_file.read_values(&temp.next(2, jb), read_layers);
    if (current_layers > 0)
        temp_file.fill(&temp.current(2, jb), &(*temp.prev)(2, jb), &temp.next(2, jb),
                       current_layers, how);
    temp_file.read_first(rd);

    if (!m.CONSTITUENTS_ON) return;
    open_next(conc_file, units, upstream ? m.UP_HEAD_CONC_FILE(jb) : m.DN_HEAD_CONC_FILE(jb));
    for (int i = 1; i <= m.ACTIVE_CONSTITUENT_COUNT; ++i) {
        const int c = m.ACTIVE_CONST_LIST(i);
        if (!age_constituent_(c)) {
            conc_file.begin_record(kWrap);
            if (read_layers > 0) conc_file.read_values(&conc.next(2, c, jb), read_layers);
        }
        if (current_layers > 0)
            conc_file.fill(&conc.current(2, c, jb), &(*conc.prev)(2, c, jb), &conc.next(2, c, jb),
                           current_layers, how);
    }
    conc_file.read_first(rd);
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
            if (outflow_files(jb).is_open()) {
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
    shelter_file.read_next(rd);
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        met_files(jw).read_next(rd);
        extinction_files(jw).read_next(rd);
    }
    withdrawal_file.read_next(rd);
    for (DatedSeriesList* kind : {&trib_flow_files, &trib_temp_files, &trib_conc_files})
        for (int j = 1; j <= kind->size(); ++j) (*kind)(j).read_next(rd);
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
        for (BranchFiles kind : kBranchFilesInOpeningOrder) (this->*kind)(jb).read_next(rd);
    gate_file.read_next(rd);
}

// ---------------------------------------------------------------------------------------------
// Advancing by date

void InputSeriesReader::advance_input_series(Model& m, double& next_input_day) {
    RecordReader& rd = *reader_;
    const double jday = m.JDAY;
    next_input_day = kNoNextInputDay;
    naming_series_end(m, *units_, [&] {
        // A file whose next-record day bounds the step.
        auto advance_bounding = [&](DatedSeries& f) {
            if (!f.reads()) return;
            f.advance(rd, jday);
            bound_next_day(next_input_day, f.next_day);
        };

        shelter_file.advance(rd, jday);  // a step function that does not bound the step
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
            m.CURRENT_WB = jw;
            advance_bounding(met_files(jw));
            extinction_files(jw).advance(rd, jday);  // light extinction does not bound the step
        }
        advance_bounding(withdrawal_file);
        for (int j = 1; j <= m.TRIB_COUNT; ++j) {
            advance_bounding(trib_flow_files(j));
            advance_bounding(trib_temp_files(j));
            advance_bounding(trib_conc_files(j));
        }
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
            m.CURRENT_WB = jw;
            for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
                m.CURRENT_BRANCH = jb;
                for (BranchFiles kind : kBranchFilesInAdvanceOrder) advance_bounding((this->*kind)(jb));
            }
        }
        if (gate_file.reads()) {
            gate_file.advance(rd, jday, [&] { set_gates_current(m); });
            bound_next_day(next_input_day, gate_file.next_day);
        }
    });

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
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        met_files(jw).interpolate(jday);
        extinction_files(jw).interpolate(jday);
    }
    withdrawal_file.interpolate(jday);
    for (int j = 1; j <= m.TRIB_COUNT; ++j) {
        trib_flow_files(j).interpolate(jday);
        trib_temp_files(j).interpolate(jday);
        trib_conc_files(j).interpolate(jday);
    }
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
        m.CURRENT_BRANCH = jb;
        for (BranchFiles kind : kBranchFilesInOpeningOrder) (this->*kind)(jb).interpolate(jday);
    }
    m.CURRENT_WB = m.WB_COUNT + 1;
    m.CURRENT_BRANCH = m.BRANCH_COUNT + 1;
}

// ---------------------------------------------------------------------------------------------
// Files that end before the end day

namespace {

std::string day_text(double day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", day);
    return buf;
}

std::string named_where(const UnitTable& units, const std::string& file) {
    const std::string origin = units.file_origin(file);
    return origin.empty() ? std::string() : " (" + origin + ")";
}

// The day of the last record of a file whose last record takes `lines` lines: the first 8
// columns of its first line. Reads the end of the file only. False when the file has fewer
// lines or the field does not convert.
bool last_record_day(const std::string& file, int lines, double& day) {
    std::FILE* fp = std::fopen(file.c_str(), "rb");
    if (!fp) return false;
    std::string tail;
    long size = 0;
    if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
    // Read back from the end until the tail holds the lines wanted (and the end of the line
    // before them), or the whole file.
    for (long want = 4096; size > 0; want *= 4) {
        const long from = want < size ? size - want : 0;
        tail.assign(static_cast<std::size_t>(size - from), '\0');
        if (std::fseek(fp, from, SEEK_SET) != 0 ||
            std::fread(tail.data(), 1, tail.size(), fp) != tail.size()) {
            std::fclose(fp);
            return false;
        }
        long newlines = 0;
        for (char c : tail) newlines += c == '\n';
        if (from == 0 || newlines > lines + 1) break;
    }
    std::fclose(fp);
    // The lines of the tail; a last line without its newline is a line, a final CR is not part of
    // its line.
    std::vector<std::string_view> v;
    std::string_view t(tail);
    while (!t.empty()) {
        const std::size_t nl = t.find('\n');
        std::string_view line = t.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        v.push_back(line);
        if (nl == std::string_view::npos) break;
        t.remove_prefix(nl + 1);
    }
    if (static_cast<long>(v.size()) < lines + 1) return false;  // the header lines come first
    const std::string_view first = v[v.size() - static_cast<std::size_t>(lines)];
    return convert_real_field(first.substr(0, 8), 0, day);
}

}  // namespace

IoError InputSeriesReader::series_end_error(const Model& m, const UnitTable& units, const IoError& e) const {
    std::string reason = e.reason();
    for (const DatedSeries* s : series_) {
        if (s->file().unit() != e.unit()) continue;
        reason += "; the run reached day " + day_text(m.JDAY) + " and the file's last record is dated " +
                  day_text(s->prev_day) + ", before the end day " + day_text(m.END_DAY) +
                  named_where(units, e.file());
        break;
    }
    return IoError(e.kind(), e.unit(), e.file(), e.record(), e.first_column(), e.last_column(), e.field(), reason);
}

void InputSeriesReader::warn_of_short_series(Model& m, UnitTable& units) const {
    for (const DatedSeries* s : series_) {
        if (!s->reads()) continue;
        const std::string file = units.file_name(s->file().unit());
        double last = 0.0;
        if (!last_record_day(file, s->file().lines_of_last_record(), last) || !(last < m.END_DAY)) continue;
        write(units, WARNING_FILE_UNIT, "(A)",
              "Input file \"" + file + "\"" + named_where(units, file) + " ends with a record dated " +
                  day_text(last) + ", before the end day " + day_text(m.END_DAY) +
                  ": the run stops when it reaches that day");
        ++m.WARNING_COUNT;
        m.KEEP_WARNINGS = true;
    }
}

}  // namespace kx
