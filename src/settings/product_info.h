#pragma once

namespace lumidrop {

inline constexpr const char* kProductName = "Lumidrop";
inline constexpr const char* kProductVersion = "0.1.0";
inline constexpr const char* kReleaseDate = "26/12/16";  // yy/mm/dd
inline constexpr const char* kMakerHomePage = "https://www.quillet.example/lumidrop/";

}  // namespace lumidrop
