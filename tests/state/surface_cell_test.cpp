// The width of a surface cell: its area over its thickness, and the width of the layer holding
// the surface where the thickness is 0 (the limit of the quotient), never 0/0.
#include "state/surface_cell.hpp"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(SurfaceCellWidth, is_the_area_over_the_thickness_and_the_layer_width_without_thickness) {
    const struct {
        double area, thickness, layer_width, width;
    } cases[] = {{12.0, 0.5, 30.0, 24.0}, {36.0, 1.5, 30.0, 24.0}, {0.0, 0.0, 17.5, 17.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(surface_cell_width(c.area, c.thickness, c.layer_width), c.width)
            << c.area << " " << c.thickness;
}

}  // namespace
}  // namespace kx
