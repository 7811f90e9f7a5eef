#pragma once
// Float properties of shared materials that the window's renderer reads.

namespace tessaro {

// On a widget's material: blurs what lies behind the widget, by that strength (the spacing of the blur's
// taps in reference pixels; 0 or less: no blur).
inline constexpr char kBlurSize[] = "_Size";

} // namespace tessaro
