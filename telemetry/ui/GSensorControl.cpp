/*
 * Qt widget that frames the G-sensor graph. It holds the loaded samples, owns a child graph widget
 * placed inside its rounded panel, and paints the axis labels to the left of the graph and three
 * time labels below it. Every load path goes through Show, which replaces the samples, resets the
 * current index and hands them to the graph; Select then moves the graph's cursor. Cursor drags
 * and releases come back from the graph as x positions, are mapped to sample indices and passed to
 * the listener. Drag seeks are queued and dropped once a release has happened since.
 */
#include "telemetry/ui/GSensorControl.h"

#include "app/RecordingKind.h"
#include "app/ui/UiFonts.h"
#include "recorder/DriveRecInfo.h"
#include "telemetry/GSensorSamples.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <array>
#include <memory>

namespace trevix {
namespace {

constexpr int kAxisLabelGap = 3; // right edge of the axis labels, left of the graph
constexpr int kTimeLabelGap = 5; // below the graph
constexpr int kFirstTimeCentre = 30;

} // namespace

const QColor CGSensorControl::kTimeLabelColour(255, 255, 0);

// The graph widget has this widget as its Qt parent, which deletes it; only the raw pointer is
// kept after release. It gets the scale and colours before any samples.
CGSensorControl::CGSensorControl(IGraphListener& listener, QWidget* parent)
    : QWidget(parent), listener_(listener), panel_(palette().window().color()) {
    setObjectName("GSensor Control");
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto graph = std::make_unique<CGSensorGraph>(static_cast<IGraphMouse&>(*this), this);
    graph_ = graph.release(); // owned by this window
    graph_->SetScale(scale_);
    graph_->SetColours(colours_);
}

void CGSensorControl::LoadEvent(const CDriveRecInfo& recording, int recordingIndex,
                                std::int64_t currentMs) {
    recordingIndex_ = recordingIndex;
    // Any mode other than Normal is drawn as an event recording.
    const int mode = recording.Mode() == kLoadedNormal ? kLoadedNormal : kLoadedEvent;
    Show(EventGraphSamples(recording), mode, GraphChannel(recording), false);
    // The cursor starts at the sample at or before the current time, or at no sample (-1) when
    // that time precedes the first sample.
    Select(FindByTime(currentMs, true), true);
}

void CGSensorControl::LoadList(std::vector<GSensorSample> samples, int mode, int drawnChannel) {
    Show(std::move(samples), mode, drawnChannel, false);
    Select(-1, true);
}

void CGSensorControl::LoadWindow(std::span<const GSensorSample> window, int cursor) {
    // Log windows are drawn without a single channel (-1), and the cursor starts at the given
    // index within the window.
    Show(std::vector<GSensorSample>(window.begin(), window.end()), kLoadedLog, -1, true);
    Select(cursor, true);
}

// No Select follows, so the current index stays at the -1 that Show set and the cursor is not
// moved.
void CGSensorControl::LoadNormalWindow(std::span<const GSensorSample> window, int drawnChannel) {
    Show(std::vector<GSensorSample>(window.begin(), window.end()), kLoadedNormal, drawnChannel,
         true);
}

// The graph's fourth flag is set only for a windowed log list. Only the label strip below the
// graph is repainted, since that is where the time labels change.
void CGSensorControl::Show(std::vector<GSensorSample> samples, int mode, int drawnChannel,
                           bool windowed) {
    samples_ = std::move(samples);
    mode_ = mode;
    drawnChannel_ = drawnChannel;
    windowed_ = windowed;
    current_ = -1;
    const bool normalOrEvent = mode == kLoadedEvent || mode == kLoadedNormal;
    graph_->SetPicture(samples_, drawnChannel, normalOrEvent, mode == kLoadedLog && windowed,
                       windowed);
    update(0, height() - kLabelStrip, width(), kLabelStrip);
}

// Does nothing when already empty; otherwise it keeps the mode but drops the channel and the
// cursor.
void CGSensorControl::Clear() {
    if (samples_.empty())
        return;
    Show({}, mode_, -1, false);
    Select(-1, true);
}

// current_ is updated every time, but the cursor moves only when notify is set and no drag is
// under way, so a drag is not pulled back. An index outside the samples puts the cursor at x 0.
void CGSensorControl::Select(int index, bool notify) {
    current_ = index;
    if (!notify || graph_->Dragging())
        return;
    const bool inside = index >= 0 && index < static_cast<int>(samples_.size());
    graph_->MoveCursorTo(
        inside ? graph_->Axis().XOf(samples_[static_cast<std::size_t>(index)].timeMs) : 0);
}

int CGSensorControl::FindByTime(std::int64_t ms, bool exact) const {
    return trevix::FindByTime(samples_, ms, exact);
}

void CGSensorControl::SetColours(QColor panel, QColor graphBackground, QColor label) {
    panel_ = panel;
    colours_.background = graphBackground;
    colours_.label = label;
    graph_->SetColours(colours_);
    update();
}

void CGSensorControl::ZoomIn() {
    if (scale_.ZoomIn())
        ScaleChanged();
}

void CGSensorControl::ZoomOut() {
    if (scale_.ZoomOut())
        ScaleChanged();
}

void CGSensorControl::SetScale(int scale) {
    scale_.SetScale(scale);
    ScaleChanged();
}

void CGSensorControl::ScaleChanged() {
    graph_->SetScale(scale_);
    update();
}

// Width and height are floored at 0 for a small widget, and the height is adjusted to the scale's
// number of bands.
QRect CGSensorControl::GraphRect() const {
    const int graphHeight = height() - kGraphTop - kGraphBottom;
    return QRect(kGraphLeft, kGraphTop, std::max(width() - kGraphLeft - kGraphRight, 0),
                 std::max(AdjustedGraphHeight(graphHeight, scale_.Bands()), 0));
}

// Rounds the corners by masking the widget with the polygon of a rounded outline.
void CGSensorControl::resizeEvent(QResizeEvent*) {
    graph_->setGeometry(GraphRect());
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerSize / 2.0, kCornerSize / 2.0);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CGSensorControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), panel_);
    const QRect graph = graph_->geometry();
    const TimeLabels times = GraphTimeLabels(samples_);
    // The three time labels share the graph's width.
    const std::array<QString, 3> timeTexts = {QString::fromStdString(times.first),
                                              QString::fromStdString(times.middle),
                                              QString::fromStdString(times.last)};
    // The font is chosen so that each of the three time texts fits a third of the graph's width,
    // less 4 pixels.
    const QFont font = FontFitting(UiFonts::Get(0), timeTexts, graph.width() / 3 - 4);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int clientTop = graph.top() + CGSensorGraph::kBorder;
    const int lineHeight = metrics.height();

    painter.setPen(colours_.label);
    const GraphGeometry& geometry = graph_->Geometry();
    // Axis labels are right-aligned against the graph's left edge and vertically centred on their
    // y, measured inside the graph's border.
    for (const AxisLabel& label : AxisLabels(scale_, geometry)) {
        const QRect box(0, clientTop + label.y - lineHeight / 2, graph.left() - kAxisLabelGap,
                        lineHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(label.text));
    }

    painter.setPen(kTimeLabelColour);
    const int top = graph.bottom() + 1 + kTimeLabelGap;
    const auto centred = [&](const std::string& text, int centre) {
        const QString shown = QString::fromStdString(text);
        const int width = metrics.horizontalAdvance(shown) + 2;
        // Kept inside the control when the font is wider than the space left of the graph.
        const int left = std::max(centre - width / 2, 0);
        painter.drawText(QRect(left, top, width, lineHeight), Qt::AlignCenter, shown);
    };
    // The first label is centred 30 pixels into the graph and the middle one at its centre; the
    // last is right-aligned to the graph's right edge instead of being centred.
    centred(times.first, graph.left() + kFirstTimeCentre);
    centred(times.middle, graph.center().x());
    const QString last = QString::fromStdString(times.last);
    const int lastWidth = metrics.horizontalAdvance(last) + 2;
    painter.drawText(QRect(graph.right() + 1 - lastWidth, top, lastWidth, lineHeight),
                     Qt::AlignRight | Qt::AlignTop, last);
}

void CGSensorControl::OnGraphPressed() {
    listener_.OnGraphPressed();
}

// Log lists map x to a time non-exactly, so an x left of the first sample gives 0 instead of -1;
// the result is capped at the last index.
int CGSensorControl::SampleAtX(int x) const {
    if (samples_.empty())
        return -1;
    const int index = FindByTime(graph_->Axis().TimeAt(x), mode_ != kLoadedLog);
    return std::min(index, static_cast<int>(samples_.size()) - 1);
}

// A drag onto the current sample sends nothing. Otherwise the seek is queued with the release
// count at drag time; if a release arrives before it runs, the stale seek is dropped so that it
// cannot override the release's final seek.
void CGSensorControl::OnCursorDragged(int x) {
    const int index = SampleAtX(x);
    if (index == current_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, index, releases = releases_] {
            if (releases == releases_)
                listener_.OnGraphSeek(index, false);
        },
        Qt::QueuedConnection);
}

// Counting the release first cancels any drag seeks still queued; the release's seek is then sent
// at once and marked final.
void CGSensorControl::OnCursorReleased(int x) {
    ++releases_;
    listener_.OnGraphSeek(SampleAtX(x), true);
}

// The listener is called later from the event loop, not from inside the mouse handling.
void CGSensorControl::OnCursorRightClick() {
    QMetaObject::invokeMethod(
        this, [this] { listener_.OnGraphGotoFirst(); }, Qt::QueuedConnection);
}

} // namespace trevix
