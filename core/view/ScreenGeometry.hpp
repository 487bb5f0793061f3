#ifndef PARLO_CORE_VIEW_SCREENGEOMETRY_HPP
#define PARLO_CORE_VIEW_SCREENGEOMETRY_HPP

namespace parlo {

// Where the floating windows go, in device-independent pixels with the y axis pointing down (the
// desktop's own coordinates).
struct ScreenSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace parlo

#endif
