// A function of one argument that is taken again only when the argument changes. The same
// argument gives the same bits, so a run of equal arguments (an exponent at its floor, the same
// wind over every segment) costs one call. Meant for functions that give one value for +0 and
// -0 (exp, pow of a positive exponent), which compare equal.
#pragma once

#include <limits>

namespace kx {

template <typename Function>
class LastArgument {
  public:
    explicit LastArgument(Function f) : f_(f) {}

    double operator()(double x) {
        // A NaN argument never equals the last one, so it is always passed on.
        if (!(x == last_x_)) {
            last_x_ = x;
            last_y_ = f_(x);
        }
        return last_y_;
    }

  private:
    Function f_;
    double last_x_ = std::numeric_limits<double>::quiet_NaN();
    double last_y_ = 0.0;
};

}  // namespace kx
