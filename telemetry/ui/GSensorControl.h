// The G-sensor control ("GSensor Control"): owns the samples of the graph, its vertical scale and
// colours, and draws the axis labels and the times under the graph. It turns what the mouse does
// on the graph into sample indices for the window that holds it.
#pragma once

#include "telemetry/GSensorPlot.h"
#include "telemetry/GSensorSample.h"
#include "telemetry/ui/GSensorGraph.h"
#include "telemetry/ui/GraphListener.h"
#include "telemetry/ui/TelemetryCommands.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

namespace trevix {

class CDriveRecInfo;

class CGSensorControl : public QWidget, public IGraphCommands, private IGraphMouse {
    Q_OBJECT
public:
    // The graph's place: 30 pixels in from the left, 4 from the top, 10 from the right and 20
    // from the bottom, which holds the time labels.
    static constexpr int kGraphLeft = 30;
    static constexpr int kGraphTop = 4;
    static constexpr int kGraphRight = 10;
    static constexpr int kGraphBottom = 20;
    static constexpr int kCornerSize = 13;
    static constexpr int kLabelStrip = 18;
    static const QColor kTimeLabelColour;

    explicit CGSensorControl(IGraphListener& listener, QWidget* parent = nullptr);

    // The samples of a recording (every picture of every channel; the key channel's are drawn),
    // with the sample of currentMs selected.
    void LoadEvent(const CDriveRecInfo& recording, int recordingIndex, std::int64_t currentMs);
    // A whole list (kLoadedNormal or kLoadedLog): nothing selected. drawnChannel limits the curves
    // to one channel's samples.
    void LoadList(std::vector<GSensorSample> samples, int mode, int drawnChannel = -1);
    // A window cut out of the log list, with the cursor on sample cursor.
    void LoadWindow(std::span<const GSensorSample> window, int cursor);
    // A window cut out of a long Normal list; nothing selected.
    void LoadNormalWindow(std::span<const GSensorSample> window, int drawnChannel);
    // Empties the control; nothing happens when it holds no samples.
    void Clear();

    // Makes index current; with notify the cursor goes to its sample (to x = 0 for an index
    // outside the samples) unless the user is dragging it.
    void Select(int index, bool notify);
    int Current() const { return current_; }
    int Mode() const { return mode_; }
    int RecordingIndex() const { return recordingIndex_; }
    bool Windowed() const { return windowed_; }
    std::span<const GSensorSample> Samples() const { return samples_; }
    int FindByTime(std::int64_t ms, bool exact) const;
    void SetColours(QColor panel, QColor graphBackground, QColor label);
    // Ends a drag of the cursor without a seek.
    void CancelDrag() { graph_->CancelDrag(); }

    // IGraphCommands
    void ZoomIn() override;
    void ZoomOut() override;
    void SetScale(int scale) override;
    void ClearSamples() override { Clear(); }

    const GraphScale& Scale() const { return scale_; }
    CGSensorGraph& Graph() const { return *graph_; }
    // The graph's place in the control for the current size, its height made a whole multiple
    // of the bands (taken when the control is sized).
    QRect GraphRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IGraphMouse
    void OnGraphPressed() override;
    void OnCursorDragged(int x) override;
    void OnCursorReleased(int x) override;
    void OnCursorRightClick() override;

    void Show(std::vector<GSensorSample> samples, int mode, int drawnChannel, bool windowed);
    void ScaleChanged();
    // The sample under a pixel column of the graph, clamped to the last sample.
    int SampleAtX(int x) const;

    IGraphListener& listener_;
    CGSensorGraph* graph_ = nullptr; // owned by this window
    std::vector<GSensorSample> samples_;
    int mode_ = 0;
    int current_ = -1;
    int recordingIndex_ = -1;
    int drawnChannel_ = -1;
    bool windowed_ = false;
    GraphScale scale_;
    QColor panel_;
    GraphColours colours_;
    // Counts releases, so that drag positions still queued when the drag ended are dropped.
    int releases_ = 0;
};

} // namespace trevix
