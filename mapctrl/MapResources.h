// The map page and what it loads besides Leaflet, built into the program: the page for the map
// type, its script, and the three marker icons, drawn in the pixel sizes the page places them
// by.
#pragma once

#include <string>

namespace trevix {

// MapType 2 takes the page with the second map provider's start view and marker rules; every
// other value the default page.
inline constexpr int kSecondProviderMapType = 2;

std::string MapPageText(int mapType);
std::string MapPageScript();

struct MapIconPictures {
    std::string arrow;  // 18 x 25: where the car is
    std::string camera; // 19 x 15: a recording's trigger
    std::string node;   // 7 x 7: a node of the route
};
// PNG files of the three icons.
MapIconPictures DrawMapIcons();

} // namespace trevix
