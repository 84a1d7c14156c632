/*
 * Turns map points and route commands into ScriptCall values for the page: each call names a page
 * function and carries its arguments already written as text.
 */
#include "mapctrl/MapScriptCalls.h"

#include <charconv>

namespace trevix {

std::string DegreesText(double degrees) {
    // Room for the longest fixed form of a double (309 digits, sign, point, six decimals).
    char text[330];
    // std::to_chars ignores the locale, so the separator is always a point, and there are six
    // decimals; 35.5, for example, becomes "35.500000".
    const auto result =
        std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::string IndexText(int index) {
    return std::to_string(index);
}

std::vector<std::string> PointArguments(const MapPoint& point) {
    // This order must match what addRoute and addSingleRoute read.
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

ScriptCall AddSingleRouteCall(const MapPoint& point, bool withSpeed) {
    ScriptCall call{std::string(kScriptAddSingleRoute), PointArguments(point)};
    // The speed goes last, as a sixth argument, and only when asked for.
    if (withSpeed)
        call.arguments.push_back(IndexText(point.speedKmh));
    return call;
}

ScriptCall DrawRouteCall(int recordingIndex) {
    return {std::string(kScriptDrawRoute), {IndexText(recordingIndex)}};
}

ScriptCall ClearRouteCall() {
    return {std::string(kScriptClearRoute), {}};
}

} // namespace trevix
