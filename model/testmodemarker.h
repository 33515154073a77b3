#pragma once

#include <QLatin1String>

// Values of the test-mode marker in "config.cfg" ("testMode" element, "mode" attribute),
// shared by the designer, Dokari and Velanto.
namespace TestModeMarker {
inline constexpr QLatin1String Test("80081");
inline constexpr QLatin1String Production("18008");
} // namespace TestModeMarker
