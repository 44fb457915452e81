// Effective width of a surface cell: its area over its thickness, written once for the routines
// that rebuild the surface cells.
#pragma once

namespace kx {

// Width of a surface cell of area `area` [m2] and thickness `thickness` [m]. A surface that lies
// exactly at the bottom of the surface layer (a head boundary column whose imposed surface sits on
// a layer boundary) leaves a thickness of 0; the width is then `surface_width` [m], that of the
// layer holding the surface (the limit of the quotient when that layer is the surface layer),
// instead of 0/0.
inline double surface_cell_width(double area, double thickness, double surface_width) {
    return thickness != 0.0 ? area / thickness : surface_width;
}

}  // namespace kx
