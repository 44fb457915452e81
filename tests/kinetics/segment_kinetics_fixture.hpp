// Base of the test fixtures that work on segment 2 of a small model: six segments, six layers,
// one group of each kind, the kinetics allocated, and the current indices set for a branch of
// segment 2 alone with surface layer 2. Everything else is zero until the fixture sets it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "init/init_model.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx::test {

class SegmentKinetics : public ::testing::Test {
protected:
    void SetUp() override {
        SmallCounts c;
        c.segments = 6;
        c.layers = 6;
        m = small_model(c);
        kin.allocate(*m);
        Model& s = *m;
        s.CURRENT_WB = 1;
        s.CURRENT_BRANCH = 1;
        s.CURRENT_SURFACE_LAYER = 2;
        s.CURRENT_FIRST_SEGMENT = 2;
        s.CURRENT_LAST_SEGMENT = 2;
        s.SEGMENT_SURFACE_LAYER(2) = 2;
    }
    std::unique_ptr<Model> m;
    WaterQualityKinetics kin;
};

}  // namespace kx::test
