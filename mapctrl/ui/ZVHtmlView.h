// The map window's browser view: shows the map page and reports each finished load of a real
// page (the blank start document is not reported).
#pragma once

#include <QWebEngineView>

#include <functional>

namespace trevix {

class CZVHtmlView : public QWebEngineView {
    Q_OBJECT
public:
    using LoadHandler = std::function<void(bool ok)>;

    explicit CZVHtmlView(QWidget* parent = nullptr);

    // Called on every finished load of a page other than "about:blank".
    void SetLoadHandler(LoadHandler handler) { loadHandler_ = std::move(handler); }
    // The web engine's JavaScript setting.
    bool ScriptsEnabled() const;
    void SetScriptsEnabled(bool enabled);

private:
    void OnLoadFinished(bool ok);

    LoadHandler loadHandler_;
};

} // namespace trevix
