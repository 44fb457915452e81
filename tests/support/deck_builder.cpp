// Rendering of a deck description into the fixed-column records of the control file.
#include "support/deck_builder.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

namespace kx::test {

namespace {

std::string right8(std::string s, std::string_view what) {
    if (s.size() > 8) throw std::invalid_argument(std::string(what) + " \"" + s + "\" needs more than 8 columns");
    return std::string(8 - s.size(), ' ') + s;
}

std::vector<std::string> ints(const std::vector<int>& v) {
    std::vector<std::string> f;
    for (int x : v) f.push_back(int_field(x));
    return f;
}

std::vector<std::string> reals(const std::vector<double>& v) {
    std::vector<std::string> f;
    for (double x : v) f.push_back(real_field(x));
    return f;
}

std::vector<std::string> words(const std::vector<std::string>& v) {
    std::vector<std::string> f;
    for (const auto& x : v) f.push_back(word_field(x));
    return f;
}

std::string label(std::string_view prefix, std::size_t i) { return std::string(prefix) + std::to_string(i + 1); }

}  // namespace

std::string int_field(int v) { return right8(std::to_string(v), "integer"); }

std::string real_field(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));
    // A point decides the value of a real field: make sure there is one.
    if (digits.find('.') != std::string_view::npos) return right8(std::string(digits), "real");
    const auto e = std::min(digits.find('e'), digits.size());
    std::string s(digits.substr(0, e));
    s += '.';
    s += digits.substr(e);
    return right8(s, "real");
}

std::string word_field(std::string_view w) {
    std::string s(w.substr(0, std::min<std::size_t>(w.size(), 8)));
    s.resize(8, ' ');
    return s;
}

// ---- ControlFile ----------------------------------------------------------------------------

void ControlFile::card(std::string_view name) {
    cards_[std::string(name)] = size() + 1;
    records_.push_back(std::string(name));
    records_.push_back("        ---------");
}

void ControlFile::record(std::string_view label, const std::vector<std::string>& fields) {
    std::string r = word_field(label);
    for (const auto& f : fields) r += f;
    records_.push_back(std::move(r));
}

void ControlFile::list(std::string_view label, const std::vector<std::string>& fields) {
    if (fields.empty()) {
        record(label, {});
        return;
    }
    for (std::size_t i = 0; i < fields.size(); i += 9) {
        const auto last = std::min(fields.size(), i + 9);
        record(i == 0 ? label : std::string_view(), std::vector<std::string>(fields.begin() + i, fields.begin() + last));
    }
}

void ControlFile::raw(std::string_view text) { records_.emplace_back(text); }

int ControlFile::data_record(std::string_view card, int k) const {
    auto it = cards_.find(card);
    if (it == cards_.end()) throw std::out_of_range("the control file holds no card \"" + std::string(card) + "\"");
    return it->second + 1 + k;
}

std::string& ControlFile::at(int record_number) { return records_.at(static_cast<std::size_t>(record_number - 1)); }

void ControlFile::set_field(int record_number, int field, std::string_view text) {
    std::string& r = at(record_number);
    const std::size_t first = 8 + 8 * static_cast<std::size_t>(field - 1);
    if (r.size() < first + 8) r.resize(first + 8, ' ');
    r.replace(first, 8, word_field(text));
}

void ControlFile::truncate(int count) {
    if (count < size()) records_.resize(static_cast<std::size_t>(count));
}

std::string ControlFile::text() const {
    std::string t;
    for (const auto& r : records_) {
        t += r;
        t += '\n';
    }
    return t;
}

// ---- Deck -----------------------------------------------------------------------------------

Deck::Deck() : title{"Deck written by the test deck builder"}, water_bodies(1), branches(1) {}

int Deck::segment_count() const {
    if (dimensions.segment_count) return *dimensions.segment_count;
    int last = 0;
    for (const auto& b : branches) last = std::max(last, b.down_segment);
    return last + 1;
}

int Deck::max_struct_per_branch() const {
    if (dimensions.max_struct_per_branch) return *dimensions.max_struct_per_branch;
    std::size_t most = 1;
    for (const auto& b : branches) most = std::max(most, b.outlets.size());
    return static_cast<int>(most);
}

int Deck::max_date_entries() const {
    if (dimensions.max_date_entries) return *dimensions.max_date_entries;
    std::size_t most = std::max<std::size_t>(2, windows.size());
    for (const auto& w : water_bodies)
        for (const OutputBlock* b : {&w.snapshot, &w.screen, &w.profile, &w.spreadsheet, &w.vector_plot,
                                     &w.contour_plot, &w.flux})
            most = std::max(most, b->dates.size());
    most = std::max({most, time_series.dates.size(), outflow_files.dates.size(), outflow_files.segments.size(),
                     restart.dates.size()});
    return static_cast<int>(most);
}

ControlFile Deck::control_file() const {
    ControlFile f;
    const auto nwb = water_bodies.size();
    const auto nbr = branches.size();

    // Title and dimension records.
    f.raw("kx control file");
    f.raw("");
    f.raw("TITLE C ...............................TITLE......................................");
    for (std::size_t i = 0; i < 10; ++i) f.record("", {i < title.size() ? title[i] : std::string()});
    f.card("grid dimensions");
    f.record("", ints({static_cast<int>(nwb), static_cast<int>(nbr), segment_count(), layer_count}));
    f.card("item dimensions");
    f.record("", ints({static_cast<int>(tributaries.size()), max_struct_per_branch(),
                       static_cast<int>(internal_weirs.size()), static_cast<int>(withdrawals.size()),
                       static_cast<int>(gates.size()), static_cast<int>(spillways.size()),
                       static_cast<int>(pipes.size()), static_cast<int>(pumps.size())}));
    f.card("group dimensions");
    f.record("", ints({generic_count, solids_group_count, algal_group_count, epiphyton_group_count, bod_group_count}));
    f.card("date dimension");
    f.record("", ints({max_date_entries()}));

    // Time control.
    f.card("time control");
    f.record("", {real_field(start_day), real_field(end_day), int_field(year)});
    f.card("time-step control");
    f.record("", {int_field(static_cast<int>(windows.size())), real_field(min_dlt)});
    std::vector<double> starts, maxes, fractions;
    for (const auto& w : windows) {
        starts.push_back(w.start_day);
        maxes.push_back(w.max_dlt);
        fractions.push_back(w.fraction);
    }
    f.card("time-step window start days");
    f.list("DLTD", reals(starts));
    f.card("time-step window maximum steps");
    f.list("DLTMAX", reals(maxes));
    f.card("time-step window fractions");
    f.list("DLTF", reals(fractions));

    // Water bodies and branches.
    auto per_wb = [&](std::string_view card, auto fields_of) {
        f.card(card);
        for (std::size_t i = 0; i < nwb; ++i) f.record(label("WB ", i), fields_of(water_bodies[i]));
    };
    auto per_branch = [&](std::string_view card, auto fields_of) {
        f.card(card);
        for (std::size_t i = 0; i < nbr; ++i) f.record(label("BR ", i), fields_of(branches[i]));
    };
    using F = std::vector<std::string>;
    per_wb("time-step limit card", [](const WaterBody& w) { return F{word_field(w.viscous_limit), word_field(w.celerity_limit)}; });
    per_branch("branch card", [](const Branch& b) {
        F r = ints({b.up_segment, b.down_segment, b.up_join, b.down_join, b.int5, b.int6, b.min_layers});
        r.push_back(real_field(b.slope));
        return r;
    });
    per_wb("water-body card", [](const WaterBody& w) {
        F r = reals({w.latitude, w.longitude, w.bottom_elevation});
        for (auto& s : ints({w.first_branch, w.last_branch, w.downstream_branch})) r.push_back(s);
        return r;
    });
    per_wb("initial-condition card", [](const WaterBody& w) {
        return F{real_field(w.initial_temp), real_field(w.initial_ice_thickness), word_field(w.water_type)};
    });
    per_wb("calculation-option card", [](const WaterBody& w) {
        return words({w.volume_balance, w.energy_balance, w.mass_balance, w.solids_density, w.evaporation, w.precipitation});
    });
    per_wb("flows-off card", [](const WaterBody& w) {
        return words({w.wind_off, w.inflow_off, w.outflow_off, w.heat_exchange});
    });
    per_branch("branch interpolation card", [](const Branch& b) {
        return words({b.inflow_interp, b.dist_trib_interp, b.head_interp});
    });
    per_wb("heat-exchange card", [](const WaterBody& w) {
        F r = words({w.heat_method, w.solar, w.evap_wind, w.met_interp, w.wind_profile});
        for (auto& s : reals({w.evap_wind_const, w.evap_wind_coef, w.evap_wind_exp, w.wind_height})) r.push_back(s);
        return r;
    });
    per_wb("ice card", [](const WaterBody& w) {
        F r = words({w.ice_calc, w.ice_method});
        for (auto& s : reals({w.ice_albedo, w.ice_water_heat_coef, w.ice_surface_solar_frac, w.ice_extinction,
                              w.ice_cover_min_thick, w.ice_form_temp}))
            r.push_back(s);
        return r;
    });
    per_wb("transport card", [](const WaterBody& w) {
        return F{word_field(w.transport_scheme), real_field(w.vertical_implicit_weight)};
    });
    per_wb("hydraulic-coefficient card", [](const WaterBody& w) {
        F r = reals({w.horiz_eddy_viscosity, w.horiz_eddy_diffusivity, w.sed_heat_exch_coef, w.sed_temp,
                     w.interface_friction, w.sed_solar_frac});
        r.push_back(word_field(w.friction));
        return r;
    });
    per_wb("vertical eddy-viscosity card", [](const WaterBody& w) {
        return F{word_field(w.eddy_viscosity), word_field(w.vert_implicit), real_field(w.turb_ref_viscosity)};
    });

    // Outlet structures: the count per branch, then one list per branch for each property.
    per_branch("structures per branch", [](const Branch& b) { return F{int_field(static_cast<int>(b.outlets.size()))}; });
    auto outlet_lists = [&](std::string_view card, auto field_of) {
        f.card(card);
        for (std::size_t i = 0; i < nbr; ++i) {
            F values;
            for (const auto& s : branches[i].outlets) values.push_back(field_of(s));
            f.list(label("BR ", i), values);
        }
    };
    outlet_lists("structure interpolation words", [](const OutletStructure& s) { return word_field(s.interp); });
    outlet_lists("structure top layers", [](const OutletStructure& s) { return int_field(s.top_layer); });
    outlet_lists("structure bottom layers", [](const OutletStructure& s) { return int_field(s.bottom_layer); });
    outlet_lists("structure sink types", [](const OutletStructure& s) { return word_field(s.sink); });
    outlet_lists("structure elevations", [](const OutletStructure& s) { return real_field(s.elevation); });
    outlet_lists("structure widths", [](const OutletStructure& s) { return real_field(s.width); });

    // Two-ended structures: one record per item, one (ignored) record when there are none.
    auto per_item = [&](std::string_view card, std::string_view prefix, const auto& items, auto fields_of) {
        f.card(card);
        if (items.empty()) f.record("", {});
        for (std::size_t i = 0; i < items.size(); ++i) f.record(label(prefix, i), fields_of(items[i]));
    };
    auto end_fields = [](const StructureEnd& e) {
        return F{word_field(e.placement), real_field(e.inflow_top_elev), real_field(e.inflow_bot_elev),
                 int_field(e.top_layer), int_field(e.bottom_layer)};
    };
    auto gas_fields = [](const GasTransfer& g) {
        return F{word_field(g.word), int_field(g.equation), real_field(g.coef1), real_field(g.coef2), real_field(g.coef3)};
    };
    per_item("pipe card", "PI ", pipes, [](const Pipe& p) {
        F r = ints({p.up_segment, p.down_segment});
        for (auto& s : reals({p.up_invert, p.down_invert, p.diameter, p.length, p.real5, p.real6})) r.push_back(s);
        r.push_back(word_field(p.position));
        return r;
    });
    per_item("pipe upstream-end card", "PI ", pipes, [&](const Pipe& p) { return end_fields(p.up); });
    per_item("pipe downstream-end card", "PI ", pipes, [&](const Pipe& p) { return end_fields(p.down); });
    per_item("spillway card", "SP ", spillways, [](const Spillway& s) {
        F r = ints({s.up_segment, s.down_segment});
        for (auto& x : reals({s.crest, s.free_coef, s.free_exp, s.subm_coef, s.subm_exp})) r.push_back(x);
        r.push_back(word_field(s.position));
        return r;
    });
    per_item("spillway upstream-end card", "SP ", spillways, [&](const Spillway& s) { return end_fields(s.up); });
    per_item("spillway downstream-end card", "SP ", spillways, [&](const Spillway& s) { return end_fields(s.down); });
    per_item("spillway gas-transfer card", "SP ", spillways, [&](const Spillway& s) { return gas_fields(s.gas); });
    per_item("gate card", "GT ", gates, [](const Gate& g) {
        F r = ints({g.up_segment, g.down_segment});
        for (auto& x : reals({g.crest, g.free_coef, g.free_head_exp, g.free_open_exp, g.subm_coef, g.subm_head_exp,
                              g.subm_open_exp}))
            r.push_back(x);
        r.push_back(word_field(g.position));  // the tenth field: columns 81-88
        return r;
    });
    per_item("gate weir card", "GT ", gates, [](const Gate& g) {
        F r = reals({g.free_weir_coef, g.free_weir_exp, g.subm_weir_coef, g.subm_weir_exp});
        r.push_back(word_field(g.control));
        return r;
    });
    per_item("gate upstream-end card", "GT ", gates, [&](const Gate& g) { return end_fields(g.up); });
    per_item("gate downstream-end card", "GT ", gates, [&](const Gate& g) { return end_fields(g.down); });
    per_item("gate gas-transfer card", "GT ", gates, [&](const Gate& g) { return gas_fields(g.gas); });
    per_item("pump card", "PU ", pumps, [](const Pump& p) {
        F r = ints({p.up_segment, p.down_segment});
        for (auto& x : reals({p.intake, p.start_day, p.end_day, p.on_elev, p.off_elev, p.flow})) r.push_back(x);
        r.push_back(word_field(p.position));
        return r;
    });
    per_item("pump outlet card", "PU ", pumps, [&](const Pump& p) { return end_fields(p.outlet); });

    // Lists of internal weirs, withdrawals and tributaries.
    auto item_list = [&](std::string_view card, std::string_view lab, const auto& items, auto field_of) {
        f.card(card);
        F values;
        for (const auto& it : items) values.push_back(field_of(it));
        f.list(lab, values);
    };
    item_list("internal weir segments", "IWR", internal_weirs, [](const InternalWeir& w) { return int_field(w.segment); });
    item_list("internal weir top layers", "KTWR", internal_weirs, [](const InternalWeir& w) { return int_field(w.top_layer); });
    item_list("internal weir bottom layers", "KBWR", internal_weirs, [](const InternalWeir& w) { return int_field(w.bottom_layer); });
    item_list("withdrawal interpolation words", "WDIC", withdrawals, [](const Withdrawal& w) { return word_field(w.interp); });
    item_list("withdrawal segments", "IWD", withdrawals, [](const Withdrawal& w) { return int_field(w.segment); });
    item_list("withdrawal elevations", "EWD", withdrawals, [](const Withdrawal& w) { return real_field(w.elevation); });
    item_list("withdrawal top layers", "KTWD", withdrawals, [](const Withdrawal& w) { return int_field(w.top_layer); });
    item_list("withdrawal bottom layers", "KBWD", withdrawals, [](const Withdrawal& w) { return int_field(w.bottom_layer); });
    item_list("tributary placement words", "TRC", tributaries, [](const Tributary& t) { return word_field(t.placement); });
    item_list("tributary interpolation words", "TRIC", tributaries, [](const Tributary& t) { return word_field(t.interp); });
    item_list("tributary segments", "ITR", tributaries, [](const Tributary& t) { return int_field(t.segment); });
    item_list("tributary top elevations", "ELTRT", tributaries, [](const Tributary& t) { return real_field(t.top_elev); });
    item_list("tributary bottom elevations", "ELTRB", tributaries, [](const Tributary& t) { return real_field(t.bottom_elev); });

    per_branch("distributed-tributary card", [](const Branch& b) { return F{word_field(b.dist_trib)}; });
    f.card("outflow link");
    f.record("", ints({link.source_branch, link.source_top_layer, link.source_bot_layer, link.target_branch,
                       link.target_top_layer, link.target_bot_layer}));
    f.card("printer card");
    f.record("", {word_field(printer)});

    // Output control.
    f.card("hydrodynamic print words");
    for (std::size_t k = 0; k < 15; ++k) {
        F values;
        for (const auto& w : water_bodies) values.push_back(word_field(k < w.hydro_print.size() ? w.hydro_print[k] : OFF));
        f.list(label("HPRWBC", k), values);
    }
    struct BlockCards {
        OutputBlock WaterBody::*block;
        const char* control;
        const char* dates;
        const char* intervals;
        const char* segments;  // nullptr: the block has no segment list
    };
    const BlockCards blocks[] = {
        {&WaterBody::snapshot, "snapshot control", "snapshot dates", "snapshot intervals", "snapshot segments"},
        {&WaterBody::screen, "console-line control", "console-line dates", "console-line intervals", nullptr},
        {&WaterBody::profile, "profile control", "profile dates", "profile intervals", "profile segments"},
        {&WaterBody::spreadsheet, "spreadsheet control", "spreadsheet dates", "spreadsheet intervals", "spreadsheet segments"},
        {&WaterBody::vector_plot, "velocity-plot control", "velocity-plot dates", "velocity-plot intervals", nullptr},
        {&WaterBody::contour_plot, "block-plot control", "block-plot dates", "block-plot intervals", nullptr},
        {&WaterBody::flux, "kinetic-flux control", "kinetic-flux dates", "kinetic-flux intervals", nullptr},
    };
    for (const auto& bc : blocks) {
        per_wb(bc.control, [&](const WaterBody& w) {
            const OutputBlock& b = w.*bc.block;
            F r{word_field(b.word), int_field(static_cast<int>(b.dates.size()))};
            if (bc.segments) r.push_back(int_field(static_cast<int>(b.segments.size())));
            return r;
        });
        f.card(bc.dates);
        for (std::size_t i = 0; i < nwb; ++i) f.list(label("WB ", i), reals((water_bodies[i].*bc.block).dates));
        f.card(bc.intervals);
        for (std::size_t i = 0; i < nwb; ++i) f.list(label("WB ", i), reals((water_bodies[i].*bc.block).intervals));
        if (bc.segments) {
            f.card(bc.segments);
            for (std::size_t i = 0; i < nwb; ++i) f.list(label("WB ", i), ints((water_bodies[i].*bc.block).segments));
        }
    }

    f.card("time-series control");
    f.record("", {word_field(time_series.word), int_field(static_cast<int>(time_series.dates.size())),
                  int_field(static_cast<int>(time_series.segments.size()))});
    f.card("time-series dates");
    f.list("TSRD", reals(time_series.dates));
    f.card("time-series intervals");
    f.list("TSRF", reals(time_series.intervals));
    f.card("time-series segments");
    f.list("ITSR", ints(time_series.segments));
    f.card("time-series depths");
    f.list("ETSR", reals(time_series.depths));

    f.card("outflow-file control");
    f.record("", {word_field(outflow_files.word), int_field(static_cast<int>(outflow_files.dates.size())),
                  int_field(static_cast<int>(outflow_files.segments.size()))});
    f.card("outflow-file dates");
    f.list("WDOD", reals(outflow_files.dates));
    f.card("outflow-file intervals");
    f.list("WDOF", reals(outflow_files.intervals));
    f.card("outflow-file segments");
    f.list("IWDO", ints(outflow_files.segments));

    f.card("restart control");
    f.record("", {word_field(restart.out_word), int_field(static_cast<int>(restart.dates.size())), word_field(restart.in_word)});
    f.card("restart dates");
    f.list("RSOD", reals(restart.dates));
    f.card("restart intervals");
    f.list("RSOF", reals(restart.intervals));

    f.card("constituent control");
    f.record("", {word_field(constituent_control.constituents), word_field(constituent_control.limiting_factor),
                  int_field(constituent_control.kinetics_update_interval)});
    return f;
}

void write_control_file(const std::filesystem::path& dir, const ControlFile& file) {
    std::ofstream out(dir / "kx_con.npt", std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + (dir / "kx_con.npt").string());
    out << file.text();
}

void Deck::write(const std::filesystem::path& dir) const { write_control_file(dir, control_file()); }

}  // namespace kx::test
