// The map page's script calls as texts: which function is called with which arguments when the
// route and the markers are drawn and the map is centred. Numbers are written in the C form
// whatever the user's locale ("%f" for degrees, "%d" for indices), since the page reads them as
// JavaScript numbers.
#pragma once

#include "mapctrl/MapPoint.h"
#include "mapctrl/TriggerMarkers.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

inline constexpr std::string_view kScriptInitialize = "initialize";
inline constexpr std::string_view kScriptMoveCenter = "doMoveCenter";
inline constexpr std::string_view kScriptAddRoute = "addRoute";
inline constexpr std::string_view kScriptAddSingleRoute = "addSingleRoute";
inline constexpr std::string_view kScriptDrawRoute = "drawRoute";
inline constexpr std::string_view kScriptClearRoute = "clearRoute";
inline constexpr std::string_view kScriptNoData = "noData";

struct ScriptCall {
    std::string function;
    std::vector<std::string> arguments;

    friend bool operator==(const ScriptCall&, const ScriptCall&) = default;
};

// "%f" and "%d" in the C locale.
std::string DegreesText(double degrees);
std::string IndexText(int index);

// lat, lng, evtLgIdx, frmIdx, evtType: the arguments of addRoute and addSingleRoute.
std::vector<std::string> PointArguments(const MapPoint& point);

ScriptCall MoveCenterCall(int evtLgIdx, double latitude, double longitude);
ScriptCall AddRouteCall(const MapPoint& point);
// withSpeed: the point's speed in km/h follows, for a route coloured by speed.
ScriptCall AddSingleRouteCall(const MapPoint& point, bool withSpeed = false);
ScriptCall DrawRouteCall(int recordingIndex);
ScriptCall ClearRouteCall();

} // namespace trevix
