/*
 * Converts a loaded recording and GPS fixes into the map's types: a view of the recording's
 * channel file lists, a point built from a fix, and the packed indices of a normal-list point.
 */
#include "mapctrl/MapPoint.h"

#include "control/StatusGlyphs.h"
#include "playback/MgrPlayControl.h"
#include "recorder/DriveRecInfo.h"

namespace trevix {

std::span<const CInfoVdxFile> MapRecording::KeyFiles() const {
    // A key channel outside 0 to 3 yields no files rather than an out-of-range read.
    if (keyChannel < 0 || keyChannel >= static_cast<int>(channels.size()))
        return {};
    return channels[static_cast<std::size_t>(keyChannel)];
}

MapRecording MapRecordingOf(const CDriveRecInfo& recording) {
    MapRecording view;
    for (std::size_t channel = 0; channel < view.channels.size(); ++channel)
        view.channels[channel] = recording.Channels()[channel].m_arrFiles;
    view.keyChannel = recording.KeyChannel();
    view.beginMs = recording.BeginMs();
    view.endMs = recording.EndMs();
    return view;
}

MapPoint PointOfFix(const GPSINFO& fix, int evtLgIdx, int frmIdx, std::uint8_t evtType) {
    return MapPoint{evtLgIdx,          frmIdx,  FixLatitude(fix),
                    FixLongitude(fix), evtType, GpsFixSpeedKmh(fix)};
}

std::optional<int> PackedNormalIndex(int high, int low) {
    constexpr int kMax = 0xFFFF;
    // Each index must lie between 0 and 65535; anything else would not survive packing into 16
    // bits.
    if (high < 0 || high > kMax || low < 0 || low > kMax)
        return std::nullopt;
    // The recording/channel and the file/frame pairs pack alike.
    return PackNormalDrive(high, low);
}

} // namespace trevix
