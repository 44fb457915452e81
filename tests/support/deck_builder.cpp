// Rendering of a deck description into the fixed-column records of the control file.
#include "support/deck_builder.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "common/text.hpp"

namespace kx::test {

namespace {

// Pads on the left so the text ends in the last column of the field: "12" becomes six blanks and
// 12. Text longer than 8 characters throws instead of being cut, because a number that lost digits
// would still read as a number, and an uncut one would push every later field of the record out of
// its columns. The argument `what` serves the error message alone.
std::string right8(std::string s, std::string_view what) {
    if (s.size() > 8) throw std::invalid_argument(std::string(what) + " \"" + s + "\" needs more than 8 columns");
    return std::string(8 - s.size(), ' ') + s;
}

// Like reals and words below, keeps the order of the input and gives one 8-character field per
// value. That fixed width is what lets ControlFile::record join fields by plain concatenation and
// still land each one in its columns. An empty vector gives no fields.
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

// Callers pass a zero-based index while the labels count from 1, so label("WB ", 0) gives "WB 1".
// ControlFile::record sends the result through word_field, so a prefix and number that together
// exceed 8 characters would lose their last digits.
std::string label(std::string_view prefix, std::size_t i) { return std::string(prefix) + std::to_string(i + 1); }

using Text8 = kx::Text<8>;

}  // namespace

// The sign takes a column too, so the values that fit run from -9999999 to 99999999; beyond that
// right8 throws.
std::string int_field(int v) { return right8(std::to_string(v), "integer"); }

// Writes the shortest decimal text that reads back as the same double, then makes it fit 8
// columns. A value such as 0.123456789 needs 11 characters and throws in right8; nothing is
// rounded here, so deck values must be chosen with few enough digits.
std::string real_field(double v) {
    char buf[64];
    // Without a format argument to_chars picks the shorter of fixed and scientific notation, so an
    // exponent can turn up for round values: 100000.0 comes out as "1e+05". The shortest form of a
    // double is far below 64 characters, which is why the error code of the result is not
    // consulted.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));
    // A point decides the value of a real field: make sure there is one.
    if (digits.find('.') != std::string_view::npos) return right8(std::string(digits), "real");
    // The point has to go in front of an exponent, not at the end. With no 'e', find returns npos
    // and min turns it into the full length, so "5" becomes "5." with an empty tail; with one,
    // "1e+05" is split after the 1 and becomes "1.e+05".
    const auto e = std::min(digits.find('e'), digits.size());
    std::string s(digits.substr(0, e));
    s += '.';
    s += digits.substr(e);
    return right8(s, "real");
}

// Left-aligns, in contrast to the numeric fields, and cuts silently at 8 characters instead of
// throwing. An empty word becomes 8 blanks, which is how unlabelled records keep their first field
// column at 9.
std::string word_field(std::string_view w) {
    std::string s(w.substr(0, std::min<std::size_t>(w.size(), 8)));
    s.resize(8, ' ');
    return s;
}

// ---- ControlFile ----------------------------------------------------------------------------

void ControlFile::card(std::string_view name) {
    // Remembers the 1-based number the name record is about to get, so this must run before the
    // push_back below. Using the same card name twice moves the entry to the later card, and
    // data_record then no longer finds the first one; card names therefore have to be unique
    // within a file.
    cards_[std::string(name)] = size() + 1;
    records_.push_back(std::string(name));
    records_.push_back("        ---------");
}

// The label fills columns 1-8 and field n starts at column 8n + 1. Fields are appended as they
// are, with no check of their width and no wrapping: titles and file names rely on this to run
// past 8 columns, while any other caller must pass fields of exactly 8 characters or the following
// ones shift.
void ControlFile::record(std::string_view label, const std::vector<std::string>& fields) {
    std::string r = word_field(label);
    for (const auto& f : fields) r += f;
    records_.push_back(std::move(r));
}

// Splits a list over records of at most 9 fields, so no list record extends past column 80. Use
// record instead where a card must hold all of its fields on one line, whatever their number.
void ControlFile::list(std::string_view label, const std::vector<std::string>& fields) {
    // An empty list still produces one record, holding just the label. Without it the loop below
    // would write nothing and the card would have no data record, so data_record(card, 1) would
    // point into the next card.
    if (fields.empty()) {
        record(label, {});
        return;
    }
    // Only the first record carries the label; the following ones start with 8 blanks so that
    // their values line up under the first. Twenty values give records of 9, 9 and 2 fields,
    // starting at i = 0, 9 and 18.
    for (std::size_t i = 0; i < fields.size(); i += 9) {
        const auto last = std::min(fields.size(), i + 9);
        record(i == 0 ? label : std::string_view(), std::vector<std::string>(fields.begin() + i, fields.begin() + last));
    }
}

// Adds a line exactly as given, without label, padding or an entry in cards_, so data_record
// cannot find it by name.
void ControlFile::raw(std::string_view text) { records_.emplace_back(text); }

// Gives the 1-based record number of data record k of a card, with k counting from 1. A card whose
// name stands in record 20 has its ruler line in 21, so k = 1 gives 20 + 1 + 1 = 22. Neither k nor
// the end of the card is checked: a k that is too large leads into the following card. The result
// is meant for at and set_field.
int ControlFile::data_record(std::string_view card, int k) const {
    auto it = cards_.find(card);
    if (it == cards_.end()) throw std::out_of_range("the control file holds no card \"" + std::string(card) + "\"");
    return it->second + 1 + k;
}

// Record numbers count from 1, as data_record returns them. The conversion to an unsigned index
// turns 0 or a negative number into a huge one, so the vector's own range check throws for those
// as well as for numbers past the end. The reference becomes invalid once more records are added.
std::string& ControlFile::at(int record_number) { return records_.at(static_cast<std::size_t>(record_number - 1)); }

// Overwrites one 8-column field of a finished record, with fields counted from 1 after the label:
// field 3 starts at offset 8 + 16 = 24, that is column 25. The text is placed by word_field, so it
// is left-aligned and cut at 8 characters, and no check is made that it forms a valid number; a
// caller can put any text into a numeric field.
void ControlFile::set_field(int record_number, int field, std::string_view text) {
    std::string& r = at(record_number);
    const std::size_t first = 8 + 8 * static_cast<std::size_t>(field - 1);
    // A record may end before the wanted field, for instance the label-only record of an empty
    // list. Blanks fill the gap, since replace would throw for a start beyond the end of the
    // string.
    if (r.size() < first + 8) r.resize(first + 8, ' ');
    r.replace(first, 8, word_field(text));
}

// Keeps the first `count` records and does nothing when the file is already that short, so it can
// never lengthen the file with empty records. The card positions are left alone: data_record still
// answers for a card that was cut off, and at then throws for the number it gives.
void ControlFile::truncate(int count) {
    if (count < size()) records_.resize(static_cast<std::size_t>(count));
}

// Each record ends with a newline, the last one too; a file without records gives an empty string.
// Trailing blanks of a record are kept.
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

// An explicit value in dimensions wins, even when it disagrees with the branches, so that a deck
// can state a dimension of its own. Otherwise it is the highest down_segment plus one for the
// boundary segment after it: branches ending at 5 and 12 give 13. The order of the branches does
// not matter.
int Deck::segment_count() const {
    if (dimensions.segment_count) return *dimensions.segment_count;
    int last = 0;
    for (const auto& b : branches) last = std::max(last, b.down_segment);
    return last + 1;
}

// Unless set explicitly, the largest number of outlets on any branch, and at least 1 even when no
// branch has an outlet.
int Deck::max_struct_per_branch() const {
    if (dimensions.max_struct_per_branch) return *dimensions.max_struct_per_branch;
    std::size_t most = 1;
    for (const auto& b : branches) most = std::max(most, b.outlets.size());
    return static_cast<int>(most);
}

// Unless set explicitly, the length of the longest of the lists compared here, and at least 2. A
// deck with one time-step window and no output dates gives 2; giving one water body five snapshot
// dates raises it to 5. A new output block with dates has to be added to this comparison as well
// as to the cards in control_file.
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

// Builds the whole control file in memory, and the order of the statements is the order of the
// records. Counts are derived from the vectors they describe, so adding a gate or a branch to the
// deck changes both the dimension record and the cards. To produce an inconsistent or damaged
// file, change the returned ControlFile; the deck itself stays untouched.
ControlFile Deck::control_file() const {
    ControlFile f;
    const auto nwb = water_bodies.size();
    const auto nbr = branches.size();

    // Title and dimension records.
    f.raw("kx control file");
    f.raw("");
    f.raw("TITLE C ...............................TITLE......................................");
    // The title block has ten records whatever the deck holds: missing lines are written as blank
    // records and lines after the tenth are dropped. This keeps the position of everything after
    // it independent of the title.
    for (std::size_t i = 0; i < 10; ++i) f.record("", {i < title.size() ? title[i] : std::string()});
    f.card("grid dimensions");
    f.record("", ints({static_cast<int>(nwb), static_cast<int>(nbr), segment_count(), layer_count}));
    f.card("item dimensions");
    // The casts are needed because a braced list of int does not accept the vectors' unsigned
    // sizes without one. The order of these counts is fixed by their position in the record, not
    // by any label.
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
    // The windows are stored as one object each but written as three parallel lists, so the values
    // are first spread over three vectors. They have equal length by construction, and that length
    // is the count written in the card above.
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
    // The order of the fields is their meaning, here and in the cards that follow: seven integers,
    // then the slope as eighth field in columns 65-72. Inserting a member in the middle moves all
    // later fields.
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
    // Turns the outlets of a branch sideways: each card holds one property, and each branch gets a
    // list with that property for its outlets in order. The n-th value therefore belongs to the
    // same outlet in all of these cards. A branch without outlets still gets a record with just
    // its label, which keeps the records in step with the branches.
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
    // Shared by pipes, spillways, gates and the pump outlet, so that these end cards have one
    // layout. A change here changes all of them.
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
    // Two integers, seven reals and a word make ten fields, one more than a list puts on a line.
    // This works because per_item writes through record, which does not wrap.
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
    // Fifteen rows, one per printed field, with a word for each water body. The highest label,
    // "HPRWBC15", fills the 8 label columns exactly, so a three-digit row number would be cut.
    // Rows beyond the end of a water body's hydro_print are written as OFF, so a deck lists only
    // as many as it needs.
    for (std::size_t k = 0; k < 15; ++k) {
        F values;
        for (const auto& w : water_bodies) values.push_back(word_field(k < w.hydro_print.size() ? w.hydro_print[k] : OFF));
        f.list(label("HPRWBC", k), values);
    }
    // Describes one kind of output by a pointer to the WaterBody member that holds it and the
    // names of its cards, so that the loop below can write the same cards for every kind. The
    // expression w.*bc.block picks the member for a given water body.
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
    // All cards of one kind are finished before the next kind starts. The control record states
    // how many dates and, where there is a segment list, how many segments follow; these come from
    // the vectors, so they agree with the lists. The number of intervals is not written, and a
    // deck should give as many intervals as dates.
    for (const auto& bc : blocks) {
        per_wb(bc.control, [&](const WaterBody& w) {
            const OutputBlock& b = w.*bc.block;
            F r{word_field(b.word), int_field(static_cast<int>(b.dates.size()))};
            if (bc.segments) r.push_back(int_field(static_cast<int>(b.segments.size())));
            return r;
        });
        f.card(bc.dates);
        // A water body without dates still gets a labelled empty record, so each of these cards
        // has at least one record per water body.
        for (std::size_t i = 0; i < nwb; ++i) f.list(label("WB ", i), reals((water_bodies[i].*bc.block).dates));
        f.card(bc.intervals);
        for (std::size_t i = 0; i < nwb; ++i) f.list(label("WB ", i), reals((water_bodies[i].*bc.block).intervals));
        if (bc.segments) {
            f.card(bc.segments);
            for (std::size_t i = 0; i < nwb; ++i) f.list(label("WB ", i), ints((water_bodies[i].*bc.block).segments));
        }
    }

    f.card("time-series control");
    // Word, number of dates and number of segments, followed by the four lists. The depths have no
    // count of their own in this record.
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
    // The count sits between the two words here, unlike in the output blocks, where the word comes
    // first and just counts follow.
    f.record("", {word_field(restart.out_word), int_field(static_cast<int>(restart.dates.size())), word_field(restart.in_word)});
    f.card("restart dates");
    f.list("RSOD", reals(restart.dates));
    f.card("restart intervals");
    f.list("RSOF", reals(restart.intervals));

    f.card("constituent control");
    f.record("", {word_field(constituent_control.constituents), word_field(constituent_control.limiting_factor),
                  int_field(constituent_control.kinetics_update_interval)});

    // These two calls continue the same ControlFile and must stay in this order, since a record's
    // place in the file is decided by when it is appended.
    append_constituent_cards(f);
    append_file_name_cards(f);
    return f;
}

// Appends the water-quality cards. The rows for constituents follow the order of constituent_at,
// positions 1 to constituent_count, so the n-th row of each such card is the same constituent.
// Group cards are sized by the group counts of the deck and not by the vectors of group data;
// groups without data fall back to default-constructed values.
void Deck::append_constituent_cards(ControlFile& f) const {
    using F = std::vector<std::string>;
    const std::size_t nwb = water_bodies.size(), nbr = branches.size(), ntr = tributaries.size();
    const int C = constituent_count();
    std::vector<ConstituentSettings> cs;
    for (int c = 1; c <= C; ++c) cs.push_back(constituent_at(c));

    f.card("constituent names");
    // Written with raw and not record, so the name starts in column 1 and the active word in
    // column 9 with no separate label. The name is the one from the settings, which may differ
    // from the key in `constituents`.
    for (const auto& c : cs) f.raw(word_field(c.name) + word_field(c.active));

    // The name, nine words from column 9, then nine words a record from column 1.
    f.card("derived-constituent words");
    const auto derived = derived_names();
    for (std::size_t k = 0; k < derived.size(); ++k) {
        std::string r = word_field(derived[k]);
        for (std::size_t w = 0; w < nwb; ++w) {
            // ControlFile::list cannot be used here because it would put 8 blanks in front of
            // continuation lines. With 10 water bodies, w = 9 writes out the name and nine words,
            // clears the line, and word 10 then starts in column 1. The test w > 0 keeps the name
            // from being written on a line of its own.
            if (w > 0 && w % 9 == 0) {
                f.raw(r);
                r.clear();
            }
            r += word_field(k < water_bodies[w].derived_print.size() ? water_bodies[w].derived_print[k] : OFF);
        }
        // Writes the last, possibly partly filled, line. It is never just an empty remainder,
        // because a line is flushed only when another word is about to be added.
        f.raw(r);
    }
    f.card("kinetic-flux words");
    // A fixed number of rows, "KF1" to "KF79", independent of how many words the deck gives.
    // Missing words become OFF, and words after the 79th are not written.
    for (std::size_t k = 0; k < 79; ++k) {
        F v;
        for (const auto& w : water_bodies) v.push_back(word_field(k < w.flux_print.size() ? w.flux_print[k] : OFF));
        f.list(label("KF", k), v);
    }

    // One wrapped list per constituent, with `items` values: water bodies, branches or
    // tributaries, depending on the card. With no tributaries `items` is 0, and each constituent
    // still gets a record carrying its name, so the number of records does not fall to zero.
    auto per_constituent = [&](std::string_view card, std::size_t items, auto value_of) {
        f.card(card);
        for (std::size_t c = 0; c < cs.size(); ++c) {
            F v;
            for (std::size_t i = 0; i < items; ++i) v.push_back(value_of(cs[c], i));
            f.list(word_field(cs[c].name), v);
        }
    };
    // The entry for item i wins if the per-item vector is long enough, otherwise the general word
    // applies. With per = {ON} and a general word OFF, the first item gets ON and all later ones
    // OFF. It follows that an override for the third item alone also needs entries for the first
    // two.
    auto pick = [](const std::vector<std::string>& per, const std::string& all, std::size_t i) {
        return word_field(i < per.size() ? per[i] : all);
    };
    per_constituent("initial concentrations", nwb, [](const ConstituentSettings& c, std::size_t i) {
        return real_field(i < c.initial_per_wb.size() ? c.initial_per_wb[i] : c.initial);
    });
    per_constituent("constituent output words", nwb,
                    [&](const ConstituentSettings& c, std::size_t i) { return pick(c.output_per_wb, c.output, i); });
    per_constituent("branch inflow constituent words", nbr, [&](const ConstituentSettings& c, std::size_t i) {
        return pick(c.inflow_per_branch, c.inflow, i);
    });
    per_constituent("tributary constituent words", ntr, [&](const ConstituentSettings& c, std::size_t i) {
        return pick(c.tributary_per_trib, c.tributary, i);
    });
    per_constituent("distributed-tributary constituent words", nbr, [&](const ConstituentSettings& c, std::size_t i) {
        return pick(c.dist_trib_per_branch, c.dist_trib, i);
    });
    per_constituent("precipitation constituent words", nbr, [&](const ConstituentSettings& c, std::size_t i) {
        return pick(c.precip_per_branch, c.precip, i);
    });

    auto per_wb = [&](std::string_view card, auto fields_of) {
        f.card(card);
        for (std::size_t i = 0; i < nwb; ++i) f.record(label("WB ", i), fields_of(water_bodies[i].wq));
    };
    // One record per group; one ignored record when there is none.
    auto per_group = [&](std::string_view card, std::string_view prefix, int n, auto fields_of) {
        f.card(card);
        if (n <= 0) f.record("", {});
        for (int i = 0; i < n; ++i) f.record(label(prefix, static_cast<std::size_t>(i)), fields_of(i));
    };
    // Puts an integer field in the middle of a row of reals; `at` is the zero-based index it will
    // have, and later fields move right by one. In the algal composition, at = 6 makes it the
    // seventh of nine fields, just before nh4_pref_half_sat. `at` must not exceed the number of
    // fields. The row is taken by value, so the caller's copy is unchanged.
    auto with_int = [](F r, std::size_t at, int v) {
        r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), int_field(v));
        return r;
    };
    // At least one epiphyton slot is written even when the deck has no epiphyton groups. It is
    // used by the per_slot cards and the epiphyton oxygen card; the other epiphyton cards go by
    // the real count and write a blank record for zero groups.
    const int E = std::max(1, epiphyton_group_count);

    per_wb("light extinction", [](const WaterQuality& q) {
        F r = reals({q.water_extinction, q.inorganic_extinction, q.organic_extinction, q.surface_absorption});
        r.push_back(word_field(q.extinction_from_file));
        r.push_back(word_field(q.extinction_interp));
        return r;
    });
    {
        F v;
        for (int a = 0; a < algal_group_count; ++a) v.push_back(real_field(algal(a).extinction));
        f.card("algal extinction");
        f.list("EXA", v);
    }
    per_group("generic constituent rates", "CG", generic_count, [&](int i) {
        const GenericConstituent g = i < static_cast<int>(generics.size()) ? generics[static_cast<std::size_t>(i)] : GenericConstituent{};
        return reals({g.temp_coeff, g.zero_order_rate, g.first_order_rate, g.settling});
    });
    {
        F v;
        // The number of values follows solids_group_count; groups without an entry in
        // solids_settling get 1.0, and surplus entries are ignored.
        for (int i = 0; i < solids_group_count; ++i)
            v.push_back(real_field(i < static_cast<int>(solids_settling.size()) ? solids_settling[static_cast<std::size_t>(i)] : 1.0));
        f.card("suspended-solids settling");
        f.list("SSS", v);
    }
    per_group("algal rates", "ALG", algal_group_count, [&](int i) {
        const AlgalGroup a = algal(i);
        return reals({a.growth, a.resp, a.excretion, a.mortality, a.settling, a.p_half_sat, a.n_half_sat,
                      a.si_half_sat, a.light_sat});
    });
    per_group("algal temperature rates", "ALG", algal_group_count, [&](int i) {
        const AlgalGroup a = algal(i);
        return reals({a.lower_temp, a.low_opt_temp, a.high_opt_temp, a.upper_temp, a.lower_frac, a.low_opt_frac,
                      a.high_opt_frac, a.upper_frac});
    });
    per_group("algal composition", "ALG", algal_group_count, [&](int i) {
        const AlgalGroup a = algal(i);
        return with_int(reals({a.p_fraction, a.n_fraction, a.c_fraction, a.si_fraction, a.chla_ratio,
                               a.pom_fraction, a.nh4_pref_half_sat, a.zoo_preference}),
                        6, a.nh4_pref_formula);
    });

    // Per epiphyton slot, one list of one value per water body; the slots follow each other.
    auto per_slot = [&](std::string_view card, auto value_of) {
        f.card(card);
        for (int e = 0; e < E; ++e) {
            F v(nwb, value_of(epiphyte(e)));
            f.list(label("EPI", static_cast<std::size_t>(e)), v);
        }
    };
    per_slot("epiphyton computation words", [](const EpiphytonGroup& g) { return word_field(g.calc); });
    per_slot("epiphyton output words", [](const EpiphytonGroup& g) { return word_field(g.print); });
    per_slot("initial epiphyton", [](const EpiphytonGroup& g) { return real_field(g.initial); });
    per_group("epiphyton rates", "EPI", epiphyton_group_count, [&](int i) {
        const EpiphytonGroup g = epiphyte(i);
        return reals({g.growth, g.resp, g.excretion, g.mortality, g.loss, g.p_half_sat, g.n_half_sat, g.si_half_sat});
    });
    per_group("epiphyton light and crowding", "EPI", epiphyton_group_count, [&](int i) {
        const EpiphytonGroup g = epiphyte(i);
        return with_int(reals({g.light_sat, g.biomass_half_sat, g.nh4_pref_half_sat}), 2, g.nh4_pref_formula);
    });
    per_group("epiphyton temperature rates", "EPI", epiphyton_group_count, [&](int i) {
        const EpiphytonGroup g = epiphyte(i);
        return reals({g.lower_temp, g.low_opt_temp, g.high_opt_temp, g.upper_temp, g.lower_frac, g.low_opt_frac,
                      g.high_opt_frac, g.upper_frac});
    });
    per_group("epiphyton composition", "EPI", epiphyton_group_count, [&](int i) {
        const EpiphytonGroup g = epiphyte(i);
        return reals({g.p_fraction, g.n_fraction, g.c_fraction, g.si_fraction, g.real5, g.pom_fraction});
    });

    const Zooplankton& z = zooplankton;
    f.card("zooplankton rates");
    f.record("ZOO", reals({z.max_grazing, z.respiration, z.mortality, z.assim_efficiency, z.grazing_half_sat,
                           z.pom_preference, z.food_threshold, z.min_conc}));
    f.card("zooplankton composition");
    f.record("ZOO", reals({z.p_fraction, z.n_fraction, z.c_fraction, z.settling}));
    f.card("zooplankton temperature rates");
    f.record("ZOO", reals({z.rise_temp_low, z.rise_temp_high, z.fall_temp_low, z.fall_temp_high, z.rise_mult_low,
                           z.rise_mult_high, z.fall_mult_low, z.fall_mult_high}));

    per_wb("dissolved organic matter", [](const WaterQuality& q) { return reals({q.ldom_decay, q.rdom_decay, q.ldom_to_rdom}); });
    per_wb("particulate organic matter", [](const WaterQuality& q) {
        return reals({q.lpom_decay, q.rpom_decay, q.lpom_to_rpom, q.pom_settling});
    });
    per_wb("organic-matter composition", [](const WaterQuality& q) {
        return reals({q.om_p_fraction, q.om_n_fraction, q.om_c_fraction, q.om_si_fraction});
    });
    per_wb("organic-matter temperature rates", [](const WaterQuality& q) {
        return reals({q.om_lower_temp, q.om_opt_temp, q.om_lower_frac, q.om_opt_frac});
    });
    // Same fallback as algal and epiphyte, so per_group may ask for more groups than `bod`
    // describes.
    auto bod_group = [&](int i) { return i < static_cast<int>(bod.size()) ? bod[static_cast<std::size_t>(i)] : BodGroup{}; };
    per_group("CBOD rates", "BOD", bod_group_count, [&](int i) {
        const BodGroup b = bod_group(i);
        return reals({b.decay, b.temp_coeff, b.o2_factor});
    });
    per_group("CBOD composition", "BOD", bod_group_count, [&](int i) {
        const BodGroup b = bod_group(i);
        return reals({b.p_ratio, b.n_ratio, b.c_ratio});
    });
    per_wb("phosphorus", [](const WaterQuality& q) { return reals({q.po4_sod_release, q.po4_partition}); });
    per_wb("ammonium", [](const WaterQuality& q) { return reals({q.nh4_sod_release, q.nh4_decay}); });
    per_wb("ammonium temperature rates", [](const WaterQuality& q) {
        return reals({q.nh4_lower_temp, q.nh4_opt_temp, q.nh4_lower_frac, q.nh4_opt_frac});
    });
    per_wb("nitrate", [](const WaterQuality& q) { return reals({q.no3_decay, q.no3_sediment_uptake}); });
    per_wb("nitrate temperature rates", [](const WaterQuality& q) {
        return reals({q.no3_lower_temp, q.no3_opt_temp, q.no3_lower_frac, q.no3_opt_frac});
    });
    per_wb("silica", [](const WaterQuality& q) {
        return reals({q.dsi_sod_release, q.pbsi_settling, q.pbsi_decay, q.dsi_partition});
    });
    per_wb("iron", [](const WaterQuality& q) { return reals({q.fe_sod_release, q.fe_settling}); });
    per_wb("inorganic carbon", [](const WaterQuality& q) { return reals({q.tic_sod_release}); });
    per_wb("oxygen ratios", [](const WaterQuality& q) { return reals({q.nh4_o2_ratio, q.om_o2_ratio}); });
    per_group("algal oxygen", "ALG", algal_group_count, [&](int i) {
        const AlgalGroup a = algal(i);
        return reals({a.resp_o2, a.growth_o2});
    });
    // Passes E and not epiphyton_group_count, so this card has a labelled record with real values
    // even without epiphyton groups, where the other per_group cards would have a blank one.
    per_group("epiphyton oxygen", "EPI", E, [&](int i) {
        const EpiphytonGroup g = epiphyte(i);
        return reals({g.resp_o2, g.growth_o2});
    });
    f.card("oxygen limits");
    f.record("O2LIM", reals({anoxic_do_limit, zoo_resp_o2_ratio}));
    per_wb("sediment", [](const WaterQuality& q) {
        F r = words({q.sediment_calc, q.sediment_print});
        for (auto& x : reals({q.sediment_initial, q.sediment_decay, q.sod_factor, q.sediment_initial_factor}))
            r.push_back(x);
        return r;
    });
    per_wb("sediment temperature rates", [](const WaterQuality& q) {
        return reals({q.sed_lower_temp, q.sed_opt_temp, q.sed_lower_frac, q.sed_opt_frac});
    });
    {
        F v;
        // One value for every segment, boundary segments included, because the loop runs to
        // segment_count and not over the branches. An explicit segment count in dimensions
        // therefore lengthens or shortens this list too. Segments without an entry get 0.5.
        for (int i = 0; i < segment_count(); ++i)
            v.push_back(real_field(i < static_cast<int>(sediment_oxygen_demand.size())
                                       ? sediment_oxygen_demand[static_cast<std::size_t>(i)]
                                       : 0.5));
        f.card("sediment oxygen demand");
        f.list("SOD", v);
    }
    per_wb("reaeration", [](const WaterQuality& q) {
        F r{word_field(q.reaeration_type), int_field(q.reaeration_equation)};
        for (auto& x : reals({q.reaeration_a, q.reaeration_b, q.reaeration_c, q.reaeration_d})) r.push_back(x);
        return r;
    });
}

namespace {

// The file-name cards in file order: card name, how many records, the default name pattern
// ("#" stands for the item number).
enum class Per { Run, WaterBody, Branch, Tributary };
// `card` is both the name written to the control file and the key for file_name and
// Deck::file_names. `per` decides how many records the card gets and how they are labelled.
struct NameCard {
    const char* card;
    Per per;
    const char* pattern;
};
// file_name takes the first entry with a matching card, so names must be unique here. Each pattern
// used per water body, branch or tributary contains "#"; without it all items would share one name
// and their files would replace each other in input_files. A new entry appears in the control file
// at its place in this table.
constexpr NameCard kNameCards[] = {
    {"restart file name", Per::Run, "rsi.npt"},
    {"withdrawal file name", Per::Run, "qwd.npt"},
    {"gate file name", Per::Run, "gate.npt"},
    {"wind-sheltering file name", Per::Run, "wsc.npt"},
    {"shade file name", Per::Run, "shade.npt"},
    {"bathymetry file names", Per::WaterBody, "bth_wb#.npt"},
    {"meteorology file names", Per::WaterBody, "met_wb#.npt"},
    {"light-extinction file names", Per::WaterBody, "ext_wb#.npt"},
    {"vertical-profile file names", Per::WaterBody, "vpr_wb#.npt"},
    {"longitudinal-profile file names", Per::WaterBody, "lpr_wb#.npt"},
    {"branch inflow file names", Per::Branch, "qin_br#.npt"},
    {"branch inflow temperature file names", Per::Branch, "tin_br#.npt"},
    {"branch inflow concentration file names", Per::Branch, "cin_br#.npt"},
    {"branch outflow file names", Per::Branch, "qot_br#.npt"},
    {"tributary inflow file names", Per::Tributary, "qtr_tr#.npt"},
    {"tributary temperature file names", Per::Tributary, "ttr_tr#.npt"},
    {"tributary concentration file names", Per::Tributary, "ctr_tr#.npt"},
    {"distributed-tributary inflow file names", Per::Branch, "qdt_br#.npt"},
    {"distributed-tributary temperature file names", Per::Branch, "tdt_br#.npt"},
    {"distributed-tributary concentration file names", Per::Branch, "cdt_br#.npt"},
    {"precipitation file names", Per::Branch, "pre_br#.npt"},
    {"precipitation temperature file names", Per::Branch, "tpr_br#.npt"},
    {"precipitation concentration file names", Per::Branch, "cpr_br#.npt"},
    {"upstream-head elevation file names", Per::Branch, "euh_br#.npt"},
    {"upstream-head temperature file names", Per::Branch, "tuh_br#.npt"},
    {"upstream-head concentration file names", Per::Branch, "cuh_br#.npt"},
    {"downstream-head elevation file names", Per::Branch, "edh_br#.npt"},
    {"downstream-head temperature file names", Per::Branch, "tdh_br#.npt"},
    {"downstream-head concentration file names", Per::Branch, "cdh_br#.npt"},
    {"snapshot file names", Per::WaterBody, "snp_wb#.opt"},
    {"profile file names", Per::WaterBody, "prf_wb#.opt"},
    {"velocity-plot file names", Per::WaterBody, "vpl_wb#.opt"},
    {"block-plot file names", Per::WaterBody, "cpl_wb#.opt"},
    {"spreadsheet file names", Per::WaterBody, "spr_wb#.opt"},
    {"kinetic-flux file names", Per::WaterBody, "kfl_wb#.opt"},
    {"time-series file name", Per::Run, "tsr.opt"},
    {"last file name", Per::Run, "unused.npt"},
};

}  // namespace

// Gives the name for the zero-based item `index` of a card. A name set in file_names wins; if that
// vector is too short for the index, the pattern applies, so index 1 of "branch inflow file names"
// gives "qin_br2.npt". An unknown card throws. The control file and the written files both get
// their names from here, which keeps them in agreement.
std::string Deck::file_name(std::string_view card, std::size_t index) const {
    auto it = file_names.find(card);
    if (it != file_names.end() && index < it->second.size()) return it->second[index];
    for (const NameCard& n : kNameCards) {
        if (card != n.card) continue;
        std::string s = n.pattern;
        const auto hash = s.find('#');
        if (hash != std::string::npos) s.replace(hash, 1, std::to_string(index + 1));
        return s;
    }
    throw std::out_of_range("no file-name card \"" + std::string(card) + "\"");
}

// Writes one name per item. The name goes in from column 9 at its full length, without padding or
// cutting, because record does not check widths. A card with zero items, such as the tributary
// cards of a deck without tributaries, gets one blank record.
void Deck::append_file_name_cards(ControlFile& f) const {
    for (const NameCard& n : kNameCards) {
        std::size_t count = 1;
        const char* prefix = "";
        switch (n.per) {
            case Per::Run: break;
            case Per::WaterBody: count = water_bodies.size(); prefix = "WB "; break;
            case Per::Branch: count = branches.size(); prefix = "BR "; break;
            case Per::Tributary: count = tributaries.size(); prefix = "TR "; break;
        }
        f.card(n.card);
        if (count == 0) f.record("", {});
        for (std::size_t i = 0; i < count; ++i)
            f.record(n.per == Per::Run ? std::string() : label(prefix, i), {file_name(n.card, i)});
    }
}

// ---- Constituents -------------------------------------------------------------------------

int Deck::constituent_count() const {
    // Must equal the length of constituent_names, which has 15 fixed names: "TDS", ten from "PO4"
    // to "RPOM" and four from "DO" to "ZOO". One group of each of the four kinds gives 19. If a
    // fixed name is added there without raising the 15, the last constituent drops out of the
    // cards; if the 15 is too high, constituent_at throws.
    return generic_count + solids_group_count + algal_group_count + bod_group_count + 15;
}

// The order here sets the order of all constituent rows, of the values in concentration files and
// of the records in the graph file. Note that the CBOD groups come before the algal groups,
// although the group dimensions list them the other way round.
std::vector<std::string> Deck::constituent_names() const {
    std::vector<std::string> n{"TDS"};
    for (int i = 1; i <= generic_count; ++i) n.push_back("GEN" + std::to_string(i));
    for (int i = 1; i <= solids_group_count; ++i) n.push_back("ISS" + std::to_string(i));
    for (const char* c : {"PO4", "NH4", "NO3", "DSI", "PBSI", "FE", "LDOM", "RDOM", "LPOM", "RPOM"}) n.emplace_back(c);
    for (int i = 1; i <= bod_group_count; ++i) n.push_back("CBOD" + std::to_string(i));
    for (int i = 1; i <= algal_group_count; ++i) n.push_back("ALG" + std::to_string(i));
    for (const char* c : {"DO", "TIC", "ALK", "ZOO"}) n.emplace_back(c);
    return n;
}

// Positions count from 1; 0 or a position past the end throws. The standard name is the key into
// `constituents`, so settings are looked up under "GEN1" even if they carry another name of their
// own. A constituent without settings gets the defaults, and an empty name is filled with the
// standard one. Returns a copy, so changing it does not change the deck.
ConstituentSettings Deck::constituent_at(int position) const {
    const std::string name = constituent_names().at(static_cast<std::size_t>(position - 1));
    auto it = constituents.find(name);
    ConstituentSettings c = it == constituents.end() ? ConstituentSettings{} : it->second;
    if (c.name.empty()) c.name = name;
    return c;
}

// The order ties these names to the words in WaterBody::derived_print, whose k-th entry belongs to
// the k-th name, and to the derived records of the graph file.
std::vector<std::string> Deck::derived_names() const {
    return {"DOC", "POC", "TOC", "DON", "PON", "TON", "TKN", "TN", "DOP", "POP", "TOP", "TP",
            "APR", "CHLA", "ATOT", "%DO", "TOTSS", "TSS", "CBODU", "PH", "CO2", "HCO3", "CO3"};
}

// Returns defaults for an index outside `algae`, since algal_group_count may be larger than the
// number of groups described.
AlgalGroup Deck::algal(int i) const {
    return i >= 0 && i < static_cast<int>(algae.size()) ? algae[static_cast<std::size_t>(i)] : AlgalGroup{};
}

EpiphytonGroup Deck::epiphyte(int i) const {
    return i >= 0 && i < static_cast<int>(epiphyton.size()) ? epiphyton[static_cast<std::size_t>(i)] : EpiphytonGroup{};
}

// ---- Bathymetry and "graph.npt" -------------------------------------------------------------

namespace {

// Records of up to 10 fields of 8 columns from column 1.
void tens(ControlFile& f, const std::vector<double>& v) {
    // No label and no blank lead-in, unlike the control file lists: 12 values give one line of 80
    // columns and one of 16.
    for (std::size_t i = 0; i < v.size(); i += 10) {
        std::string r;
        for (std::size_t j = i; j < std::min(v.size(), i + 10); ++j) r += real_field(v[j]);
        f.raw(r);
    }
    // Keeps one line for the block even if it has no values, as the loop writes none in that case.
    if (v.empty()) f.raw("");
}

// Both ends of a branch count as inside; boundary segments next to a branch do not, which is what
// gives them zero widths by default.
bool is_branch_segment(const std::vector<Branch>& branches, int i) {
    for (const auto& b : branches)
        if (i >= b.up_segment && i <= b.down_segment) return true;
    return false;
}

// Fills up with blanks to n characters, and also cuts a longer string to n, so the columns after
// it stay in place.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

// Gives exactly layer_count values, with index k - 1 for layer k. Layers the water body does not
// describe are 1.0 thick and surplus values are dropped. Throws for a water body that does not
// exist.
std::vector<double> Deck::layer_thickness(std::size_t wb) const {
    const auto& h = water_bodies.at(wb).layer_thickness;
    std::vector<double> t(static_cast<std::size_t>(layer_count), 1.0);
    for (std::size_t k = 0; k < t.size() && k < h.size(); ++k) t[k] = h[k];
    return t;
}

// Gives layer_count widths for a segment numbered from 1, with index k - 1 for layer k. Widths
// given for the segment are cut or filled with zeros to that length. Otherwise a segment inside a
// branch gets default_width in all layers but the first and last, and any other segment gets
// zeros: with 10 layers, layers 2 to 9 are open.
std::vector<double> Deck::widths(int segment) const {
    const auto i = static_cast<std::size_t>(segment - 1);
    if (i < segments.size() && !segments[i].widths.empty()) {
        std::vector<double> w = segments[i].widths;
        w.resize(static_cast<std::size_t>(layer_count), 0.0);
        return w;
    }
    std::vector<double> w(static_cast<std::size_t>(layer_count), 0.0);
    if (is_branch_segment(branches, segment))
        for (int k = 2; k <= layer_count - 1; ++k) w[static_cast<std::size_t>(k - 1)] = default_width;
    return w;
}

// The last layer of the unbroken run of positive widths that starts at layer 2. A zero width ends
// the run, so open layers below a gap do not count. The default widths with 10 layers give 9. The
// result is 0 when layer 2 itself is closed, as in a boundary segment.
int Deck::bottom_layer(int segment) const {
    const auto w = widths(segment);
    int kb = 0;
    for (int k = 2; k <= layer_count && w[static_cast<std::size_t>(k - 1)] > 0; ++k) kb = k;
    return kb;
}

// Covers the segments from one before the first branch to one after the last branch of the water
// body, so the boundary segments at both ends are included. first_branch and last_branch count
// from 1, and the segments of the branches between them must lie in that range. Branch numbers
// outside the deck throw.
ControlFile Deck::bathymetry_file(std::size_t wb) const {
    const WaterBody& w = water_bodies.at(wb);
    const int U = branches.at(static_cast<std::size_t>(w.first_branch - 1)).up_segment - 1;
    const int D = branches.at(static_cast<std::size_t>(w.last_branch - 1)).down_segment + 1;
    const auto h = layer_thickness(wb);
    // The default surface: half a layer below the top of layer 2.
    double top2 = w.bottom_elevation;
    // Adds up layers 2 to layer_count - 1 from the bottom elevation. With a bottom at 0, ten
    // layers and thickness 1.0 the sum is 8, and the default surface below becomes 8 - 0.5 = 7.5.
    for (int k = 2; k <= layer_count - 1; ++k) top2 += h[static_cast<std::size_t>(k - 1)];
    const double default_elws = top2 - 0.5 * h[1];

    std::vector<double> length, elws, orientation, friction;
    for (int i = U; i <= D; ++i) {
        const auto idx = static_cast<std::size_t>(i - 1);
        // Segments without geometry use a default one. An elevation is used only if it was set, so
        // a segment may have a length or friction of its own and still take the default surface.
        const SegmentGeometry g = idx < segments.size() ? segments[idx] : SegmentGeometry{};
        length.push_back(g.length);
        elws.push_back(g.elws.value_or(default_elws));
        orientation.push_back(g.orientation);
        friction.push_back(g.friction);
    }
    ControlFile f;
    f.raw("Bathymetry of water body " + std::to_string(wb + 1));
    // The first four blocks have one value per segment from U to D, while the thicknesses have one
    // per layer. The table holds pointers to the vectors, which have to be filled before this
    // point and outlive the loop.
    const std::pair<const char*, const std::vector<double>*> blocks[] = {
        {"Segment lengths [m]", &length}, {"Water-surface elevations [m]", &elws},
        {"Segment orientations [rad]", &orientation}, {"Bottom friction", &friction}, {"Layer thicknesses [m]", &h}};
    for (const auto& [title, values] : blocks) {
        f.raw(title);
        f.raw("");
        tens(f, *values);
    }
    for (int i = U; i <= D; ++i) {
        f.raw("Layer widths of segment " + std::to_string(i) + " [m]");
        f.raw("");
        tens(f, widths(i));
    }
    return f;
}

// Writes three groups of records, each behind a title line and blank lines. Constituents and
// derived constituents follow the order of constituent_names and derived_names, so the records
// correspond by position to the rows in the control file. Names come from the standard list here;
// a name set in the constituent settings has no effect.
ControlFile Deck::graph_file() const {
    static const std::map<std::string, std::string, std::less<>> long_names = {
        {"TDS", "Total dissolved solids, mg/l"}, {"PO4", "Phosphate, mg/l"}, {"NH4", "Ammonium, mg/l"},
        {"NO3", "Nitrate-nitrite, mg/l"}, {"DSI", "Dissolved silica, mg/l"},
        {"PBSI", "Particulate biogenic silica, mg/l"}, {"FE", "Total iron, mg/l"},
        {"LDOM", "Labile DOM, mg/l"}, {"RDOM", "Refractory DOM, mg/l"}, {"LPOM", "Labile POM, mg/l"},
        {"RPOM", "Refractory POM, mg/l"}, {"DO", "Dissolved oxygen, mg/l"},
        {"TIC", "Inorganic carbon, mg/l"}, {"ALK", "Alkalinity, mg/l"}, {"ZOO", "Zooplankton, mg/l"}};
    auto record = [](std::string name, double mult, std::size_t gap) {
        return padded(std::move(name), 43) + std::string(gap, ' ');
        (void)mult;
    };
    ControlFile f;
    f.raw("Constituents: long name (label, unit), output multiplier, two reals, a word");
    f.raw("");
    f.raw("");
    for (const std::string& n : constituent_names()) {
        auto it = long_names.find(n);
        // The numbered groups, such as "GEN1" or "ALG2", have no entry in the table and get their
        // short name with the unit: "GEN1, mg/l".
        std::string name = it != long_names.end() ? it->second : n + ", mg/l";
        f.raw(record(name, 1.0, 2) + real_field(1.0) + real_field(0.0) + real_field(0.0) + word_field(OFF));
    }
    f.raw("Hydrodynamic fields: name, format, two reals, a word");
    f.raw("");
    // Must stay parallel to `formats` below: entry k of both goes into the same record. The gap of
    // 1 and the 9-column format give 43 + 1 + 9 = 53 columns; in the other two groups the gap of 2
    // and the 8-column multiplier give 43 + 2 + 8 = 53. The two reals and the word thus stand in
    // the same columns throughout, from column 54.
    const char* fields[15] = {"Limiting time step count, -", "Horizontal velocity, m/s", "Vertical velocity, m/s",
                              "Temperature, C", "Density, kg/m^3", "Vertical eddy viscosity, m^2/s",
                              "Vertical shear squared, 1/s^2", "Top shear, N/m", "Internal shear, N/m",
                              "Longitudinal momentum advection, N/m", "Longitudinal momentum dispersion, N/m",
                              "Horizontal pressure gradient, N/m", "Vertical momentum advection, N/m",
                              "Horizontal pressure gradient (new), N/m", "Slope gravity force, N/m"};
    const char* formats[15] = {"(F10.0)", "(F10.4)", "(E10.3)", "(F10.2)", "(F10.3)", "(E10.3)", "(E10.3)",
                               "(E10.3)", "(E10.3)", "(E10.3)", "(E10.3)", "(E10.3)", "(E10.3)", "(E10.3)",
                               "(E10.3)"};
    for (int k = 0; k < 15; ++k)
        f.raw(record(fields[k], 1.0, 1) + padded(formats[k], 9) + real_field(0.0) + real_field(0.0) + word_field(OFF));
    f.raw("Derived constituents: long name, output multiplier, two reals, a word");
    f.raw("");
    for (const std::string& n : derived_names())
        f.raw(record(n + ", mg/l", 1.0, 2) + real_field(1.0) + real_field(0.0) + real_field(0.0) + word_field(OFF));
    return f;
}

// ---- Time-varying input files ---------------------------------------------------------------

namespace {

std::string header(std::string_view title) { return std::string(title) + "\n\n\n"; }

// One-line records: the day in columns 1-8, the values after it.
std::string one_line(const Series& s) {
    // All values of a record stay on one line however many there are, so this is for series whose
    // line is not split; use wrapped for those that are.
    std::string t;
    for (const auto& r : s) {
        t += real_field(r.day);
        for (double v : r.values) t += real_field(v);
        t += '\n';
    }
    return t;
}

// Wrapped records: the day and up to 9 values, then 9 values a line from column 9.
std::string wrapped_record(double day, const std::vector<double>& values) {
    std::string t = real_field(day);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The day occupies columns 1-8 of the first line, so continuation lines begin with 8
        // blanks to line up the values. The test on i > 0 avoids a break right after the day. Ten
        // values give the day with nine values and a second line with one; exactly nine give no
        // second line.
        if (i > 0 && i % 9 == 0) t += "\n        ";
        t += real_field(values[i]);
    }
    return t + '\n';
}

std::string wrapped(const Series& s) {
    std::string t;
    for (const auto& r : s) t += wrapped_record(r.day, r.values);
    return t;
}

}  // namespace

// Returns file contents keyed by file name, and includes just the files the deck's settings call
// for. Names come from file_name, as in the control file. If two cards are given the same name,
// the later assignment replaces the earlier text.
std::map<std::string, std::string> Deck::input_files() const {
    std::map<std::string, std::string> files;
    const int S = segment_count();
    const bool constituents_on = constituent_control.constituents == std::string(ON);
    const int C = constituent_count();
    std::vector<ConstituentSettings> cs;
    for (int c = 1; c <= C; ++c) cs.push_back(constituent_at(c));

    // A series as given, or records on the start day and after the end day with `values`.
    auto series = [&](const Series& given, std::vector<double> values) {
        // A given series is used unchanged, without checking that its number of values or its days
        // suit the deck. The default holds the same values on all three days, so it stays constant
        // over the run; for end_day 10 the last two records are for days 11 and 12.
        if (!given.empty()) return given;
        return Series{{start_day, values}, {end_day + 1.0, values}, {end_day + 2.0, values}};
    };
    // Collects the concentrations of the constituents whose word is ON, in constituent order. This
    // is the column order of a concentration file, and it matches the words written to the control
    // file because both use the same override rule.
    auto selected = [&](auto word_of) {
        std::vector<double> v;
        for (const auto& c : cs)
            if (word_of(c) == std::string(ON)) v.push_back(c.concentration);
        return v;
    };
    auto pick = [](const std::vector<std::string>& per, const std::string& all, std::size_t i) {
        return i < per.size() ? per[i] : all;
    };

    files[file_name("wind-sheltering file name")] =
        header("Wind-sheltering coefficients") + wrapped(series(wind_shelter, std::vector<double>(static_cast<std::size_t>(S), 1.0)));
    {
        std::string t = header("Shade: fixed shade, vegetation, horizon angles, switching days");
        for (int i = 1; i <= S; ++i) {
            const auto idx = static_cast<std::size_t>(i - 1);
            // Each segment gets 29 values. One without shade data has 1.0 in the first field and
            // zeros in the other 28; shorter data is filled with zeros and longer data is cut. The
            // line is built here and not by wrapped_record, because it starts with a segment label
            // instead of a day and is not split.
            std::vector<double> v = idx < shade.size() ? shade[idx] : std::vector<double>{1.0};
            v.resize(29, 0.0);
            std::string r = word_field("SEG " + std::to_string(i));
            for (double x : v) r += real_field(x);
            t += r + '\n';
        }
        files[file_name("shade file name")] = t;
    }
    for (std::size_t j = 0; j < water_bodies.size(); ++j) {
        const WaterBody& w = water_bodies[j];
        // Five default values, in the order given in the header text. The sixth is added just when
        // the water body's solar word is ON, so a met series supplied by the deck has to follow
        // the same rule for its number of values.
        std::vector<double> met{15.0, 8.0, 2.0, 0.0, 5.0};
        if (w.solar == std::string(ON)) met.push_back(200.0);
        files[file_name("meteorology file names", j)] =
            header("Meteorology: air and dew-point temperature, wind speed and direction, cloud cover") +
            one_line(series(w.met, met));
        // The default series repeats the constant from the water-quality settings, so switching to
        // the file without supplying a series leaves the extinction as it was.
        if (w.wq.extinction_from_file == std::string(ON))
            files[file_name("light-extinction file names", j)] =
                header("Light extinction of the water") + one_line(series(w.extinction, {w.wq.water_extinction}));
    }
    if (!withdrawals.empty())
        files[file_name("withdrawal file name")] =
            header("Withdrawal flows") + wrapped(series(withdrawal, std::vector<double>(withdrawals.size(), 1.0)));
    for (std::size_t t = 0; t < tributaries.size(); ++t) {
        const Tributary& tr = tributaries[t];
        files[file_name("tributary inflow file names", t)] = header("Tributary inflow") + one_line(series(tr.flow, {1.0}));
        files[file_name("tributary temperature file names", t)] =
            header("Tributary temperature") + one_line(series(tr.temp, {12.0}));
        const auto v = selected([&](const ConstituentSettings& c) { return pick(c.tributary_per_trib, c.tributary, t); });
        // Needs constituents switched on and at least one word ON for this tributary; otherwise
        // there would be no columns to write. A series in tr.conc does not bring the file about on
        // its own.
        if (constituents_on && !v.empty())
            files[file_name("tributary concentration file names", t)] =
                header("Tributary concentrations") + one_line(series(tr.conc, v));
    }
    std::vector<double> head_conc;
    // Head boundaries go by the active word, not by inflow words, and leave out a constituent
    // named "AGE". The comparison uses the name from the settings, since no standard name is "AGE"
    // but one can be renamed to it.
    for (const auto& c : cs)
        if (c.active == std::string(ON) && !(Text8(c.name) == "AGE     ")) head_conc.push_back(c.concentration);
    for (std::size_t b = 0; b < branches.size(); ++b) {
        const Branch& br = branches[b];
        const WaterBody* wb = nullptr;
        // Finds the water body that contains branch b + 1, as branch numbers count from 1. If
        // ranges overlap the last match is kept, and wb stays null if none matches, so the uses
        // below test it.
        for (const auto& w : water_bodies)
            if (static_cast<int>(b) + 1 >= w.first_branch && static_cast<int>(b) + 1 <= w.last_branch) wb = &w;
        // A join of 0 calls for inflow files and -1, further down, for head files at the upstream
        // end. Any other value gets neither.
        if (br.up_join == 0) {
            files[file_name("branch inflow file names", b)] = header("Branch inflow") + one_line(series(br.inflow, {5.0}));
            files[file_name("branch inflow temperature file names", b)] =
                header("Branch inflow temperature") + one_line(series(br.inflow_temp, {12.0}));
            const auto v = selected([&](const ConstituentSettings& c) { return pick(c.inflow_per_branch, c.inflow, b); });
            if (constituents_on && !v.empty())
                files[file_name("branch inflow concentration file names", b)] =
                    header("Branch inflow concentrations") + one_line(series(br.inflow_conc, v));
        }
        if (br.down_join == 0 && !br.outlets.empty())
            files[file_name("branch outflow file names", b)] =
                header("Outflows of the outlet structures") +
                wrapped(series(br.outflow, std::vector<double>(br.outlets.size(), 5.0 / static_cast<double>(br.outlets.size()))));
        // The precipitation word belongs to the water body, while the files are per branch, so one
        // ON yields files for each of its branches.
        if (wb && wb->precipitation == std::string(ON)) {
            files[file_name("precipitation file names", b)] = header("Precipitation rate") + one_line(series(br.precip, {0.0}));
            files[file_name("precipitation temperature file names", b)] =
                header("Precipitation temperature") + one_line(series(br.precip_temp, {10.0}));
            const auto v = selected([&](const ConstituentSettings& c) { return pick(c.precip_per_branch, c.precip, b); });
            if (constituents_on && !v.empty())
                files[file_name("precipitation concentration file names", b)] =
                    header("Precipitation concentrations") + one_line(series(br.precip_conc, v));
        }
        // Switched per branch by its own word, independently of the joins, so a branch may have
        // these files as well as inflow or head files.
        if (br.dist_trib == std::string(ON)) {
            files[file_name("distributed-tributary inflow file names", b)] =
                header("Distributed-tributary inflow") + one_line(series(br.dist_trib_flow, {0.5}));
            files[file_name("distributed-tributary temperature file names", b)] =
                header("Distributed-tributary temperature") + one_line(series(br.dist_trib_temp, {12.0}));
            const auto v =
                selected([&](const ConstituentSettings& c) { return pick(c.dist_trib_per_branch, c.dist_trib, b); });
            if (constituents_on && !v.empty())
                files[file_name("distributed-tributary concentration file names", b)] =
                    header("Distributed-tributary concentrations") + one_line(series(br.dist_trib_conc, v));
        }
        // Head boundaries: the elevation, then the profiles of layers 2 to the bottom layer of the
        // boundary's segment; a concentration record per active constituent but "AGE", each
        // value holding for every layer.
        auto head = [&](int segment, const char* elev_card, const char* temp_card, const char* conc_card,
                        const Series& elev, const Series& temp, const Series& conc, double elws) {
            // Layers 2 to the bottom layer: a bottom layer of 9 gives 8 values. A closed segment
            // has bottom layer 0, and the max turns the resulting -1 into 0 so that the vector
            // size stays valid.
            const int layers = std::max(0, bottom_layer(segment) - 1);
            files[file_name(elev_card, b)] = header("Head elevation") + one_line(series(elev, {elws}));
            std::string t = header("Head temperature profile");
            for (const auto& r : series(temp, {12.0})) {
                // A record may give a single temperature, which is repeated for all layers, or a
                // full profile with one value per layer. Any other number of values falls back to
                // repeating the first one, and an empty record gives zeros.
                std::vector<double> v(static_cast<std::size_t>(layers), r.values.empty() ? 0.0 : r.values[0]);
                if (r.values.size() == v.size()) v = r.values;
                t += wrapped_record(r.day, v);
            }
            files[file_name(temp_card, b)] = t;
            if (constituents_on) {
                std::string c = header("Head concentration profiles");
                // Each day yields one wrapped record per constituent, all starting with that same
                // day. The default takes its values from head_conc; a given series must list its
                // values in that same order.
                for (const auto& r : series(conc, head_conc))
                    for (std::size_t k = 0; k < r.values.size(); ++k)
                        c += wrapped_record(r.day, std::vector<double>(static_cast<std::size_t>(layers), r.values[k]));
                files[file_name(conc_card, b)] = c;
            }
        };
        // Default head elevation at mid-depth, counting layers 2 to layer_count - 1 as 1.0 thick:
        // ten layers put it 4.0 above the bottom. The deck's layer_thickness is not consulted, so
        // a deck with other thicknesses should supply its own head series.
        const double elws = wb ? wb->bottom_elevation + 0.5 * (layer_count - 2) : 0.0;
        if (br.up_join == -1)
            head(br.up_segment, "upstream-head elevation file names", "upstream-head temperature file names",
                 "upstream-head concentration file names", br.up_head, br.up_head_temp, br.up_head_conc, elws);
        if (br.down_join == -1)
            head(br.down_segment, "downstream-head elevation file names", "downstream-head temperature file names",
                 "downstream-head concentration file names", br.dn_head, br.dn_head_temp, br.dn_head_conc, elws);
    }
    // One opening per gate, all 1.0 by default. A deck without gates gets no file, although the
    // control file still names one.
    if (!gates.empty())
        files[file_name("gate file name")] = header("Gate openings") + one_line(series(gate, std::vector<double>(gates.size(), 1.0)));
    return files;
}

// Takes the ControlFile as an argument so that a changed copy can be written, for example after
// set_field or truncate. The directory must exist, as opening a stream does not create it. Binary
// mode keeps the line ends as plain "\n" on every platform, and an existing file is replaced.
void write_control_file(const std::filesystem::path& dir, const ControlFile& file) {
    std::ofstream out(dir / "kx_con.npt", std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + (dir / "kx_con.npt").string());
    out << file.text();
}

namespace {

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out << text;
}

}  // namespace

// Writes the control file, one bathymetry file per water body, "graph.npt" and the input files.
// The control file is rendered afresh from the deck, so a changed ControlFile has to be written
// with write_control_file after this call, or it would be overwritten. A name that occurs twice
// leaves the text written last.
void Deck::write(const std::filesystem::path& dir) const {
    write_control_file(dir, control_file());
    for (std::size_t j = 0; j < water_bodies.size(); ++j)
        write_text(dir / file_name("bathymetry file names", j), bathymetry_file(j).text());
    write_text(dir / "graph.npt", graph_file().text());
    for (const auto& [name, text] : input_files()) write_text(dir / name, text);
}

}  // namespace kx::test
