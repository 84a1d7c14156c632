#include "mapctrl/ui/ZVHtmlView.h"

#include <QWebEngineSettings>

namespace trevix {

CZVHtmlView::CZVHtmlView(QWidget* parent) : QWebEngineView(parent) {
    // The map page only shows the map: no context menu, no page history of its own.
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWebEngineView::loadFinished, this, &CZVHtmlView::OnLoadFinished);
}

bool CZVHtmlView::ScriptsEnabled() const {
    return settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
}

void CZVHtmlView::SetScriptsEnabled(bool enabled) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

void CZVHtmlView::OnLoadFinished(bool ok) {
    if (url().toString().compare(QStringLiteral("about:blank"), Qt::CaseInsensitive) == 0)
        return;
    if (loadHandler_)
        loadHandler_(ok);
}

} // namespace trevix
