// trevix-tool route ROOT PATH --kind event|normal: the map's route of the recording at PATH and
// the trigger markers of the card's event or normal list, as the map builds them when the whole
// list is loaded (the recording's index is its place in the list); a marker entry without a
// point prints as null. The card is listed as the viewer's scan lists it.
#include "app/RecordingKind.h"
#include "catalogue/MgrDBSearch.h"
#include "catalogue/SearchListRows.h"
#include "mapctrl/MapRoute.h"
#include "mapctrl/TriggerMarkers.h"
#include "platform/CardPath.h"
#include "recorder/DriveRecInfo.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace trevix::tool {
namespace {

constexpr const char* kUsage = "usage: trevix-tool route ROOT PATH --kind event|normal\n";

// The recordings of one list: the path each loads from, and the one PATH belongs to.
struct ListRecordings {
    std::vector<std::string> firstPaths;
    std::optional<int> selected;
};

// PATH's place in the list: the same text, or another spelling of the same file.
std::optional<int> PlaceOf(const std::vector<std::string>& paths, const std::string& path) {
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (EqualsNoCase(paths[i], path))
            return static_cast<int>(i);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::error_code error;
        if (std::filesystem::equivalent(paths[i], path, error))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

ListRecordings EventRecordings(const ScanLists& lists, const std::string& path) {
    return {lists.event, PlaceOf(lists.event, path)};
}

// A normal list's recording is a row, loaded from the row's first file.
ListRecordings NormalRecordings(const ScanLists& lists, const std::string& path) {
    const NormalList rows = BuildNormalRows(lists.normal, lists.normalSummaries);
    ListRecordings result;
    for (const NormalRow& row : rows.rows)
        result.firstPaths.push_back(lists.normal[row.firstFile]);
    if (const std::optional<int> file = PlaceOf(lists.normal, path))
        result.selected = rows.groupOfFile[static_cast<std::size_t>(*file)];
    return result;
}

// A recording that fails to load stays in the list without files, as a loaded list keeps its
// places.
std::unique_ptr<CDriveRecInfo> Load(const std::string& path, const ScanLists& lists, bool event,
                                    bool& loaded) {
    auto recording = std::make_unique<CDriveRecInfo>();
    loaded = LoadRecordingNow(*recording, path, event, lists.normal);
    if (!loaded)
        recording = std::make_unique<CDriveRecInfo>();
    return recording;
}

void WritePoint(JsonWriter& json, const MapPoint& point) {
    json.BeginObject()
        .Field("evtLgIdx", point.evtLgIdx)
        .Field("frmIdx", point.frmIdx)
        .Field("lat", point.latitude)
        .Field("lng", point.longitude)
        .Field("evtType", static_cast<int>(point.evtType))
        .EndObject();
}

int RunRoute(std::span<const std::string> args) {
    const std::vector<std::string> words = Positionals(args, {"--kind"});
    const std::string kind = OptionValue(args, "--kind");
    if (words.size() != 2 || (kind != "event" && kind != "normal")) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const bool event = kind == "event";
    const std::string& path = words[1];

    NullSearchView fileLists;
    NullLoadingView loading;
    NullViewerHost host;
    NullLoadedRecordings none;
    CMgrDBSearch search(fileLists, loading, host, none);
    if (!search.SelectAndScan(words[0], nullptr)) {
        std::fprintf(stderr, "trevix-tool route: %s is no recorder folder\n", words[0].c_str());
        return 1;
    }
    const ScanLists& lists = search.LastScan();
    const ListRecordings list =
        event ? EventRecordings(lists, path) : NormalRecordings(lists, path);
    if (!list.selected) {
        std::fprintf(stderr, "trevix-tool route: %s is not in the card's %s list\n", path.c_str(),
                     kind.c_str());
        return 1;
    }

    std::vector<std::unique_ptr<CDriveRecInfo>> recordings;
    std::vector<MapRecording> views;
    bool selectedLoaded = false;
    for (std::size_t i = 0; i < list.firstPaths.size(); ++i) {
        bool loaded = false;
        recordings.push_back(Load(list.firstPaths[i], lists, event, loaded));
        views.push_back(MapRecordingOf(*recordings.back()));
        if (static_cast<int>(i) == *list.selected)
            selectedLoaded = loaded;
    }
    if (!selectedLoaded) {
        std::fprintf(stderr, "trevix-tool route: %s cannot be loaded\n", path.c_str());
        return 1;
    }

    const int loadedKind = event ? kLoadedEvent : kLoadedNormal;
    const std::vector<MapPoint> route =
        BuildRoute(loadedKind, *list.selected, views[static_cast<std::size_t>(*list.selected)])
            .value_or(std::vector<MapPoint>{});
    JsonWriter json;
    json.BeginObject().Key("route").BeginArray();
    for (const MapPoint& point : route)
        WritePoint(json, point);
    json.EndArray().Key("markers").BeginArray();
    for (const CInfoMapObject& entry : BuildTriggerMarkers(loadedKind, views)) {
        if (entry.point)
            WritePoint(json, *entry.point);
        else
            json.Null();
    }
    json.EndArray().EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

const CommandRegistration registration("route", "route ROOT PATH --kind event|normal", RunRoute);

} // namespace
} // namespace trevix::tool
