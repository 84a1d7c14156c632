// The text panel of the log layout: log file number, recorder and GPS clocks, position, GPS and
// car-pulse speeds of the selected log sample. Created hidden with the name "LogInfo"; it paints
// everything itself and takes no input.
#pragma once

#include "recorder/FrameInfo.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

namespace trevix {

class CPaneLogInfo final : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor kBackground{50, 50, 50};
    static constexpr QColor kTextColour{200, 200, 200};
    static constexpr int kFont = 2;

    // carPulseSpeed: km/h of a raw car-pulse count by the card's car-pulse type.
    explicit CPaneLogInfo(std::function<int(int)> carPulseSpeed, QWidget* parent = nullptr);

    // Shows sample, which comes from the log file titled fileTitle, and repaints.
    void ShowSample(const LogSample& sample, std::string fileTitle);
    // Shows the placeholders and repaints.
    void ShowNoData();
    bool HasNoData() const { return noData_; }

    // The pane's picture at its current size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<int(int)> carPulseSpeed_;
    std::string fileTitle_;
    LogSample sample_;
    // Until the first sample arrives the pane shows the empty sample, not the placeholders.
    bool noData_ = false;
};

} // namespace trevix
