// What the print command reaches of the viewer beyond what the AVI export does: the screen
// images the report pages print (taken when the command starts), the log sample shown with the
// loaded log's samples, the graph's zoom, the card's car-pulse setting and recorder model, and
// the printer dialogs. The main panel implements it.
#pragma once

#include "export/PrintPage.h"
#include "export/ui/AviExportHost.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace trevix {

// The screen images a print job keeps: the G-sensor graph area, the map window and, for a log,
// the log view.
struct PrintScreenImages {
    QImage graph;
    QImage logView;
    QImage map; // null when the map window could not be taken
};

class IPrintHost : public IAviExportHost {
public:
    // The loaded list kind (1 event, 2 normal, 3 memo, 4 log).
    virtual int LoadedKind() const = 0;
    virtual PrintScreenImages CaptureScreens() = 0;
    // The graph's zoom as its scale shows it.
    virtual std::string GraphZoom() const = 0;
    // The loaded log's samples in time order (empty without a log) and the one shown.
    virtual std::vector<LogSample> LogSamples() const = 0;
    virtual std::optional<LogSample> ShownLogSample() const = 0;
    virtual PrintCardFacts CardFacts() const = 0;
    // The recorder folder of the loaded recordings (its logs give the pictures' GPS times).
    virtual std::string CardRoot() const = 0;
    // The printer dialogs; true when the user chose OK. Tests answer them without a window.
    virtual bool RunPrintDialog(QPrinter& printer, QWidget* parent) = 0;
    virtual bool RunPageSetupDialog(QPrinter& printer, QWidget* parent) = 0;
    // The file a PDF is saved to; nothing when cancelled.
    virtual std::optional<QString> ChoosePdfFile(const QString& title, const QString& start) = 0;
};

} // namespace trevix
