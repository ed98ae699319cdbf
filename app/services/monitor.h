#pragma once

#include "value.h"

#include <cstdint>

namespace velto {

class ReplyFields;

// A monitor's rectangle on the virtual desktop (desktop pixels) and its scale (effective dots
// per inch / 96), used to place and size a recording.
class Monitor {
public:
    // Reads "x", "y", "w", "h" (integers) and "scale" (a number); throws ReplyError otherwise.
    explicit Monitor(const channel::Value& map);
    // The same keys, read from a larger record such as the "capture" reply.
    explicit Monitor(const ReplyFields& fields);

    int64_t x() const { return x_; }
    int64_t y() const { return y_; }
    int64_t w() const { return w_; }
    int64_t h() const { return h_; }
    double scale() const { return scale_; }

private:
    int64_t x_, y_, w_, h_;
    double scale_;
};

}  // namespace velto
