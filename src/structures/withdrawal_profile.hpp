// Withdrawal profile: the layers an outflow draws from. From the density profile of the column
// and the flow, it finds the vertical withdrawal zone of a point sink or a line sink (its edges lie
// where the distance from the structure reaches the selective-withdrawal thickness set by the
// local buoyancy frequency) and spreads the flow over the zone's layers in proportion to a
// parabolic velocity shape times the layer's face area.
//
// Two entries share one scratch column: the outlet entry for the structures at a branch's
// downstream end (called by the time loop per structure with a positive flow) and the lateral
// entry for withdrawals and structures drawing at any segment.
#pragma once

#include "common/array.hpp"

namespace kx {

struct Model;

class WithdrawalProfile {
  public:
    enum class Kind { Outlet, Lateral };

    // One column as the zone computation sees it. The views are columns of the cell arrays of
    // segment I (layer K at index K).
    struct Column {
        int KT = 0;                    // surface layer
        int KB = 0;                    // bottom layer of the segment
        View<double, 1> EL;            // top elevation of each layer at the segment centre [m]
        View<double, 1> RHO;           // density of each layer [kg m-3]
        View<double, 1> AREA;          // face area of each layer below the surface [m2]
        double surface_face_area = 0;  // face area of the surface layer [m2]
        double face_offset = 0;        // drop from the segment centre to the face it draws at [m]
        double surface = 0;            // water surface the withdrawal refers to [m]
    };

    // The outflow being placed.
    struct Sink {
        double elevation = 0;    // centre-line elevation [m]
        int top_layer = 0;       // highest layer it may draw from
        int bottom_layer = 0;    // lowest layer it may draw from
        double flow = 0;         // [m3 s-1]
        bool point_sink = true;  // false: a line sink of the given width (outlets only)
        double width = 0;        // [m]
    };

    // The zone found: layers top..bottom carry the weights in weights(); `layer` is the layer the
    // withdrawal draws at. weight_sum is the sum of the weights over the zone (always > 0).
    struct Zone {
        int top = 0;
        int bottom = 0;
        int layer = 0;
        double weight_sum = 0;
    };

    // Sizes the scratch column to LAYER_COUNT; called once at start-up, before any other entry.
    void allocate(const Model& m);
    void allocate(int layer_count);

    // Spreads QSTR(j, CURRENT_BRANCH) over the layers of segment CURRENT_LAST_SEGMENT: writes
    // STRUCT_LAYER_OUTFLOW (zero outside the zone) and adds it to QOUT(:, CURRENT_BRANCH). For the
    // structure index MAX_STRUCT_PER_BRANCH it also sets HORIZONTAL_VELOCITY to 0 at that segment
    // in every layer whose QOUT is exactly 0.
    void outlet_withdrawal_profile(Model& m, int j);

    // Spreads QWD(j) over the layers of segment CURRENT_SEGMENT: zeroes QSW(:, j), fills it over
    // the zone and sets OUTFLOW_ZONE_TOP(j) and OUTFLOW_ZONE_BOTTOM(j).
    void lateral_withdrawal_profile(Model& m, int j);

    // The zone and the layer weights of one outflow from one column. When the limits leave no
    // layer in the zone (a top limit below the bottom limit), or no layer of the zone carries
    // weight (zero face areas), the whole outflow is drawn from the layer of the withdrawal, so no
    // flow is ever lost.
    Zone withdrawal_zone(Kind kind, const Column& c, const Sink& s);

    // The velocity-shape weight of each layer of the last zone, zero outside it.
    const Array<double, 1>& weights() const { return WITHDRAWAL_LAYER_WEIGHT; }

  private:
    static Column column_of(Model& m, int I, int KT);

    Array<double, 1> WITHDRAWAL_LAYER_WEIGHT;  // weight of each layer of the zone [m2]
};

}  // namespace kx
