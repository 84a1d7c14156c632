// Controls of the dialogs laid out by hand: each made with its object name and place, and owned
// by its parent widget from the moment it is made.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

namespace trevix {

template <typename Widget, typename... Args>
Widget* Child(QWidget* parent, const char* name, QRect place, Args&&... args) {
    auto widget = std::make_unique<Widget>(std::forward<Args>(args)...);
    widget->setParent(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget.release(); // owned by parent
}

} // namespace trevix
