// The search panel of the log layout: a GPS speed threshold and thresholds for the three
// G-sensor axes with their ticks, the skinned search button and the result list. A result row
// that becomes selected is reported to the listener, which selects that sample everywhere.
// Created hidden with the name "LogSearch".
//
// Every control carries its id in the property "controlId" and in its object name: "Button1096",
// "Check1101", "Check1102", "Check1" to "Check3", "Edit1097" to "Edit1100", "List1095".
#pragma once

#include "app/ui/Skin.h"
#include "telemetry/LogSearch.h"
#include "telemetry/LogSearchLinks.h"

#include <QWidget>

#include <array>
#include <filesystem>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace trevix {

class CZVButton;

class CPaneLogSearch final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchButton = 1096;
    static constexpr int kSpeedCheck = 1101;
    static constexpr int kGSensorCheck = 1102;
    static constexpr int kXCheck = 1;
    static constexpr int kYCheck = 2;
    static constexpr int kZCheck = 3;
    static constexpr int kSpeedEdit = 1097;
    static constexpr int kXEdit = 1098;
    static constexpr int kYEdit = 1099;
    static constexpr int kZEdit = 1100;
    static constexpr int kResultList = 1095;
    static constexpr int kSkinSearchButton = 32;
    static constexpr int kListTop = 150;
    static constexpr int kSampleColumn = 2; // hidden: the sample's index in its log file
    static constexpr QColor kBackground{50, 50, 50};
    static constexpr QColor kTextColour{200, 200, 200};
    static constexpr int kFont = 2;

    CPaneLogSearch(ILogSearchSource& source, ILogSearchListener& listener,
                   QWidget* parent = nullptr);
    ~CPaneLogSearch() override;
    CPaneLogSearch(const CPaneLogSearch&) = delete;
    CPaneLogSearch& operator=(const CPaneLogSearch&) = delete;

    // Gives the search button its picture and place from the skin description ("trevix.dsc");
    // until then it has neither. False when the description cannot be read.
    bool LoadSkin(const std::filesystem::path& skinDescription);

    // The search button's command: fills empty edits, reads the thresholds and ticks, and lists
    // every sample of the loaded log list that meets them.
    void Search();
    void ClearResults();

    CZVButton& SearchButton() const { return *button_; }
    // controlId: one of the ids above (another gives the first box or edit).
    QCheckBox& CheckBox(int controlId) const;
    QLineEdit& Edit(int controlId) const;
    QTableWidget& ResultList() const { return *list_; }
    // The conditions the controls hold now (empty edits read as 0).
    LogSearchConditions Conditions() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CreateResultList();
    void OnSelectionChanged();

    ILogSearchSource& source_;
    ILogSearchListener& listener_;
    CSkin skin_;
    CZVButton* button_ = nullptr; // children: owned by the panel
    std::array<QCheckBox*, 5> checks_{};
    std::array<QLineEdit*, 4> edits_{};
    QTableWidget* list_ = nullptr;
};

} // namespace trevix
