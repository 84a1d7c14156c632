#include "mapctrl/MapScriptCalls.h"

#include <charconv>

namespace trevix {

std::string DegreesText(double degrees) {
    // Room for the longest fixed form of a double (309 digits, sign, point, six decimals).
    char text[330];
    const auto result =
        std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::string IndexText(int index) {
    return std::to_string(index);
}

std::vector<std::string> PointArguments(const MapPoint& point) {
    return {DegreesText(point.latitude), DegreesText(point.longitude), IndexText(point.evtLgIdx),
            IndexText(point.frmIdx), IndexText(point.evtType)};
}

ScriptCall MoveCenterCall(int evtLgIdx, double latitude, double longitude) {
    return {std::string(kScriptMoveCenter),
            {DegreesText(latitude), DegreesText(longitude), IndexText(evtLgIdx), "0"}};
}

ScriptCall AddRouteCall(const MapPoint& point) {
    return {std::string(kScriptAddRoute), PointArguments(point)};
}

ScriptCall AddSingleRouteCall(const MapPoint& point) {
    return {std::string(kScriptAddSingleRoute), PointArguments(point)};
}

ScriptCall DrawRouteCall(int recordingIndex) {
    return {std::string(kScriptDrawRoute), {IndexText(recordingIndex)}};
}

ScriptCall ClearRouteCall() {
    return {std::string(kScriptClearRoute), {}};
}

std::vector<ScriptCall> RouteCalls(std::span<const MapPoint> route, int recordingIndex) {
    std::vector<ScriptCall> calls;
    calls.reserve(route.size() + 2);
    calls.push_back(ClearRouteCall());
    for (const MapPoint& point : route)
        calls.push_back(AddSingleRouteCall(point));
    calls.push_back(DrawRouteCall(recordingIndex));
    return calls;
}

std::vector<ScriptCall> MarkerCalls(std::span<const CInfoMapObject> markers) {
    std::vector<ScriptCall> calls;
    for (const CInfoMapObject& entry : markers)
        if (entry.point)
            calls.push_back(AddRouteCall(*entry.point));
    return calls;
}

} // namespace trevix
