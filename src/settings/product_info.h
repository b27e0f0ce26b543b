#pragma once

namespace lumidrop {

inline constexpr const char* kProductName = "Lumidrop";
inline constexpr const char* kProductVersion = "0.1.0";
inline constexpr const char* kReleaseDate = "26/12/16";  // yy/mm/dd
// The maker's web address; empty until there is one, and the home-page button then opens the
// manual instead of an address that does not exist.
inline constexpr const char* kMakerHomePage = "";

}  // namespace lumidrop
