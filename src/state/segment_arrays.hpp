// Model state: per-segment arrays. Segment geometry from the bathymetry and derived from it, the
// surface cell of each segment (which follows the water surface), the saved copies that make a
// rejected step repeatable, the terms of the water-surface equation, the flows and sources of the
// step, wind and surface heat exchange, ice, the shading description and the output point lists.
// Segment numbers are global over the grid, boundary segments included.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/constants.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct SegmentArrays {
    // ---- Geometry of the segment (SEGMENT_COUNT) ----
    Array<double, 1> SEGMENT_LENGTH;            // length of the segment [m]
    Array<double, 1> ELWS;                      // water-surface elevation [m]
    Array<double, 1> SEGMENT_ORIENTATION;       // orientation of the segment [rad]
    Array<double, 1> SEGMENT_FRICTION;          // bottom friction: Manning's n [s m-1/3] or Chezy coefficient [m1/2 s-1]
    Array<double, 1> SEGMENT_CENTRE_DISTANCE;   // distance between the centres of segments I and I+1 [m]
    Array<double, 1> PRESSURE_GRADIENT_FACTOR;  // 0.5 / (1000 x SEGMENT_CENTRE_DISTANCE) [m2 kg-1]
    Array<int, 1> SEGMENT_BOTTOM_LAYER;         // lowest active layer [-]
    Array<int, 1> SEGMENT_START_BOTTOM;         // SEGMENT_BOTTOM_LAYER at the end of the geometry set-up [-]
    Array<int, 1> INTERFACE_BOTTOM_LAYER;       // bottom layer of face I: min of the two bottoms [-]
    Array<int, 1> SEGMENT_SURFACE_LAYER;        // layer that holds the water surface of the segment [-]
    Array<std::uint8_t, 1> SEGMENT_ONE_LAYER;   // the column has a single active layer

    // ---- Surface cell of the segment ----
    Array<double, 1> Z;                        // water-surface deviation from the top of the surface layer, positive down [m]
    Array<double, 1> SURFACE_THICKNESS_NEW;    // surface-layer thickness after the solution [m]
    Array<double, 1> SURFACE_THICKNESS_OLD;    // surface-layer thickness at the start of the step [m]
    Array<double, 1> SURFACE_LOWER_SPACING;    // 0.5 x (surface-layer thickness + thickness of the layer below) [m]
    Array<double, 1> SURFACE_CELL_AUX;         // mean width of the surface cell [m]
    Array<double, 1> SURFACE_CELL_AREA_NEW;    // cross-section area of the surface cell after the solution [m2]
    Array<double, 1> SURFACE_CELL_AREA_OLD;    // cross-section area of the surface cell at the start of the step [m2]
    Array<double, 1> SURFACE_CELL_VOLUME;      // SURFACE_CELL_AREA_OLD x SEGMENT_LENGTH [m3]
    Array<double, 1> SURFACE_FACE_AREA_NEW;    // area of the surface layer's part of face I after the solution [m2]
    Array<double, 1> SURFACE_FACE_AREA_OLD;    // area of the surface layer's part of face I at the start of the step [m2]
    Array<double, 1> SURFACE_FACE_THICKNESS;   // surface-layer thickness at face I [m]

    // ---- Saved copies of a step start ----
    Array<double, 1> SEGMENT_RESTART_REAL;       // saved Z [m]
    Array<int, 1> SEGMENT_RESTART_INT;           // saved SEGMENT_SURFACE_LAYER [-]
    Array<double, 1> SAVED_SURF_LOWER_SPACING;   // saved SURFACE_LOWER_SPACING [m]
    Array<double, 1> SAVED_SURF_FACE_THICK;      // saved SURFACE_FACE_THICKNESS [m]
    Array<double, 1> SAVED_SURFACE_CELL_AUX;     // saved SURFACE_CELL_AUX [m]

    // ---- Water-surface equation ----
    Array<double, 1> WS_VOLUME_TERM;      // volume term of segment I [m3]
    Array<double, 1> WS_FACE_TERM;        // face term of the equation [m2]
    Array<double, 1> WS_SEGMENT_TERM;     // segment term of the equation [m2]
    Array<double, 1> WS_LOWER_COEF;       // coefficient of Z(I-1) [m2]
    Array<double, 1> WS_DIAGONAL;         // coefficient of Z(I) [m2]
    Array<double, 1> WS_UPPER_COEF;       // coefficient of Z(I+1) [m2]
    Array<double, 1> WS_SWEEP_DIAGONAL;   // diagonal after elimination [m2]
    Array<double, 1> WS_SWEEP_RHS;        // right-hand side divided by the swept diagonal [m]
    Array<double, 1> FACE_VELOCITY_FLOW;  // flow through face I summed from the layer velocities [m3 s-1]
    Array<double, 1> COLUMN_SOURCE_SUM;   // sum of the cell volume sources of the column [m3 s-1]

    // ---- Flows and sources of the step ----
    Array<double, 1> Q;                        // horizontal flow through the segment [m3 s-1]
    Array<double, 1> DIST_TRIB_INFLOW;         // distributed-tributary flow shared to the segment [m3 s-1]
    Array<double, 1> PR;                       // precipitation inflow of the surface cell [m3 s-1]
    Array<double, 1> SEGMENT_EVAPORATION;      // evaporation from the surface cell [m3 s-1]
    Array<double, 1> SEDIMENT_OXYGEN_DEMAND;   // bottom oxygen demand (read per day, held per second) [g m-2 s-1]
    Array<double, 1> SEGMENT_REAERATION_RATE;  // reaeration rate of the segment [s-1]

    // ---- Wind and surface heat exchange ----
    Array<double, 1> WIND_SHELTERING;           // wind-sheltering coefficient 0..1 [-]
    Array<double, 1> WIND_SPEED_10M;            // wind speed at 10 m over the segment [m s-1]
    Array<double, 1> WIND_DRAG_COEFF;           // wind drag coefficient [-]
    Array<double, 1> WIND_FETCH;                // fetch of the wind over the segment this step [m]
    Array<double, 1> WIND_FETCH_SEEN;           // fetch of the kept wave-period power (NaN: none yet) [m]
    Array<double, 1> WIND_FETCH_POWER;          // its power in the wave period [m^0.233]
    Array<double, 1> WIND_STRESS_ALONG;         // kinematic wind stress along the segment [m2 s-2]
    Array<double, 1> WIND_STRESS_ACROSS;        // kinematic wind stress across the segment [m2 s-2]
    Array<double, 1> WIND_ICE_FACTOR;           // 1, or 0 while the segment carries ice [-]
    Array<double, 1> SHADE;                     // shade factor 0..1, 1 = no shade [-]
    Array<std::uint8_t, 1> SEGMENT_DYNAMIC_SHADE;  // the shade is computed each step (SHADE_FILE_VALUE < 0)
    Array<double, 1> SEGMENT_SHORTWAVE;         // short-wave radiation reaching the surface [W m-2]
    Array<double, 1> ET;                        // equilibrium temperature [degC]
    Array<double, 1> CSHE;                      // coefficient of surface heat exchange, over the heat capacity [m s-1]
    Array<double, 1> NET_SURFACE_HEAT_FLUX;     // net heat flux through the water or ice surface [W m-2]
    Array<double, 1> BACK_RADIATION_FLUX;       // long-wave back radiation [W m-2]
    Array<double, 1> EVAP_HEAT_FLUX;            // evaporative heat flux [W m-2]
    Array<double, 1> CONDUCTION_HEAT_FLUX;      // conductive heat flux [W m-2]

    // ---- Ice ----
    Array<double, 1> ICETH;                        // ice thickness [m]
    Array<std::uint8_t, 1> SEGMENT_ICE_COVERED;    // the segment carries an ice cover
    Array<std::uint8_t, 1> SEGMENT_COLD_COLUMN;    // every layer is at or below the ice-formation temperature

    // ---- Shading description: one record of 29 values per segment ----
    Array<double, 1> SHADE_FILE_VALUE;             // fixed shade factor; negative selects dynamic shading [-]
    Array<double, 1> VEG_TOP_ELEV_LEFT;            // top elevation of the left shading obstacle [m]
    Array<double, 1> VEG_TOP_ELEV_RIGHT;           // top elevation of the right shading obstacle [m]
    Array<double, 1> VEG_DISTANCE_LEFT;            // distance of the left obstacle from the centre line [m]
    Array<double, 1> VEG_DISTANCE_RIGHT;           // distance of the right obstacle from the centre line [m]
    Array<double, 1> VEG_DENSITY_LEFT_IN_PERIOD;   // light removed by the left shadow inside the vegetation period [-]
    Array<double, 1> VEG_DENSITY_LEFT;             // light removed by the left shadow at other times [-]
    Array<double, 1> VEG_DENSITY_RIGHT_IN_PERIOD;  // light removed by the right shadow inside the period [-]
    Array<double, 1> VEG_DENSITY_RIGHT;            // light removed by the right shadow at other times [-]
    Array<double, 2> TOPO_SHADE_ANGLE;             // horizon angle towards each of 18 directions (SEGMENT_COUNT x 18) [rad]
    Array<double, 1> VEG_PERIOD_START_DAY;         // day of the year after which the in-period densities apply [day]
    Array<double, 1> VEG_PERIOD_END_DAY;           // last day of the year on which they apply [day]
    Array<double, 1> SHADE_SECTOR_DIRECTION;       // direction of each horizon angle, (k-1) x PI/9 (18) [rad]

    // ---- Output points (LAYER_COUNT x SEGMENT_COUNT entries) ----
    Array<int, 1> TIME_SERIES_SEGMENT;     // segment of each time-series point [-]
    Array<double, 1> TIME_SERIES_DEPTH;    // depth of each time-series point below the water surface [m]
    Array<int, 1> OUTFLOW_FILE_SEGMENT;    // segments that get outflow files [-]
    Array<Text<8>, 1> SPREADSHEET_SEG_NAME;  // spreadsheet column names "Seg_" + segment number (SEGMENT_COUNT) [-]

    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_segment_arrays(const Dimensions& d);
};

}  // namespace kx
