/*
 * Turns a pane's state into an OSD plan: a style chosen by layout and a list of anchored texts.
 * BuildOsd adds the texts in a fixed order: camera name at the top left, frame counter at the
 * bottom right, three G-value lines at the bottom left, the time stamp near the bottom centre (not
 * in the thumbnail layout), the phase text at the top right, and the debug texts last. A text that
 * comes out empty is dropped, and the others keep their order. Each text comes from a helper here,
 * with localised labels through Lang.
 */
#include "playback/PaneOsd.h"

#include "app/Lang.h"
#include "recorder/Vocabulary.h"

#include <algorithm>
#include <cstdio>

namespace trevix {

namespace {

// The debug texts sit at y = 20 whatever the layout's margin.
constexpr int kDebugLineTop = 20;

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[128];
    // snprintf returns the untruncated length. It is capped at 127 so that the string never reads
    // past the written part of the buffer.
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length < 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(std::min<int>(length, sizeof buffer - 1)));
}

std::string PhaseLabel(std::uint8_t phase) {
    switch (phase) {
    case kPhaseNormal:
        return Lang("GUI", "RecNormal", "NOR");
    case kPhasePre:
        return Lang("GUI", "RecPre", "PRE");
    case kPhasePost:
        return Lang("GUI", "RecPost", "POST");
    // Every phase other than 1-3, including 0, is labelled as memo.
    default:
        return Lang("GUI", "RecMemo", "MEMO");
    }
}

// Quad and single layouts use the pane index as the channel, the thumbnail layout the panel's
// channel, and the log layout its preview channel.
int OsdChannel(const OsdContext& context) {
    switch (context.layout) {
    case PaneLayout::Thumbnail:
        return context.channel;
    case PaneLayout::Log:
        return context.logPreviewChannel;
    case PaneLayout::Quad:
    case PaneLayout::Single:
        break;
    }
    return context.pane;
}

} // namespace

OsdStyle OsdStyleFor(PaneLayout layout) {
    switch (layout) {
    case PaneLayout::Single:
        // Fields in order: font index, margin, line step, value column.
        return {4, 5, 18, 65};
    case PaneLayout::Quad:
        return {2, 5, 14, 50};
    case PaneLayout::Thumbnail:
    case PaneLayout::Log:
        break;
    }
    // The thumbnail and log layouts share the smallest style.
    return {1, 3, 14, 45};
}

std::string OsdCameraName(const OsdContext& context) {
    const int channel = OsdChannel(context);
    if (channel < 0 || channel > 3)
        return {};
    return CameraName(channel);
}

std::string OsdPhaseText(const PaneStatus& status, PaneLayout layout, bool memoLoaded) {
    // A loaded Memo list overrides the phase and event entirely.
    if (memoLoaded)
        return Lang("GUI", "RecMemo", "MEMO");
    const std::string label = PhaseLabel(status.phase);
    if (status.phase == kPhaseNormal)
        return "[" + label + "]";
    const std::uint8_t code = status.frame.eventCode;
    // Trace: phase 2 in the quad layout gives "<event name> [PRE]", while the thumbnail layout
    // gives only "[PRE]".
    if (UsesExtendedEventName(code) && layout != PaneLayout::Thumbnail)
        return EventNameEx(status.eventCodeEx) + " [" + label + "]";
    if (layout != PaneLayout::Thumbnail)
        return EventName(code) + " [" + label + "]";
    return "[" + label + "]";
}

std::string OsdTimeStamp(const SYSTEMTIME& time) {
    // Milliseconds are truncated to hundredths: 987 ms shows ".98".
    return Format("%d.%.2d.%.2d  %.2d:%.2d:%.2d .%.2d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond, time.wMilliseconds / 10);
}

std::string FrameTypeLetter(std::uint8_t frameType) {
    switch (frameType) {
    case kFrameTypeJpeg:
        return "J";
    case kFrameTypeIntra:
        return "I";
    case kFrameTypePredicted:
        return "P";
    case kFrameTypePredictedKey:
        return "Pk";
    default:
        return "?";
    }
}

OsdPlan BuildOsd(const PaneStatus& status, const OsdContext& context, QSize client) {
    OsdPlan plan;
    plan.style = OsdStyleFor(context.layout);
    plan.client = client;
    // thumbCurrent -1 matches no pane, so the colour stays the default.
    if (context.layout == PaneLayout::Thumbnail && context.pane == context.thumbCurrent)
        plan.colour = kOsdCurrentThumbColour;
    const PaneFrame& frame = status.frame;
    const int m = plan.style.margin;
    const int s = plan.style.lineStep;
    const int left = 0;
    const int top = 0;
    const int right = client.width();
    const int bottom = client.height();
    // Texts are dropped when empty, so callers need not check each helper's result.
    auto add = [&plan](std::string text, int x, int y, OsdAnchor anchor, bool slides = false) {
        if (!text.empty())
            plan.texts.push_back({std::move(text), x, y, anchor, slides});
    };

    add(OsdCameraName(context), left + m, top + m, OsdAnchor::LeftTop);
    // frameIndex is zero-based: index 0 of 120 shows "1/120".
    add(Format("%d/%d", frame.frameIndex + 1, frame.frameCount), right - m, bottom - m,
        OsdAnchor::RightBaseline);
    // Z is shown less 1.0, so a reading of 1.00 shows 0.00.
    const double values[3] = {frame.gX, frame.gY, frame.gZ - 1.0};
    const char* const labels[3] = {"X:", "Y:", "Z:"};
    for (int line = 0; line < 3; ++line) {
        const int baseline = bottom - m - (2 - line) * s;
        add(labels[line], left + 2, baseline, OsdAnchor::LeftBaseline);
        add(Format("%.2f", values[line]), left + 2 + plan.style.valueColumn, baseline,
            OsdAnchor::RightBaseline, true);
    }
    if (context.layout != PaneLayout::Thumbnail) {
        // The stamp starts left of centre: single layout, width 640 gives x = 220.
        const int shift = context.layout == PaneLayout::Single ? 100 : 80;
        add(OsdTimeStamp(frame.time), (left + right) / 2 - shift, bottom - m,
            OsdAnchor::LeftBaseline, true);
    }
    add(OsdPhaseText(status, context.layout, context.memoLoaded), right - m, top + m,
        OsdAnchor::RightTop);
    if (context.debug) {
        // An upper-case K marks the accelerated path. Size is whole thousands, so 45678 bytes of
        // an intra frame give "45k-I".
        add(Format(context.accelerated ? "%dK-%s" : "%dk-%s", frame.frameSize / 1000,
                   FrameTypeLetter(frame.frameType).c_str()),
            left + m, kDebugLineTop, OsdAnchor::LeftTop);
        add(Format("%d km/h", context.speedKmh), right - m, kDebugLineTop, OsdAnchor::RightTop);
    }
    return plan;
}

} // namespace trevix
