// Acting on a modal dialog that a command opens with exec(): a timer waits for it.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace trevix::test {

// Runs act on the modal dialog of type Dialog once it is shown; the timer is owned by owner.
template <typename Dialog>
void WhenModal(QObject& owner, std::function<void(Dialog&)> act) {
    auto* timer = new QTimer(&owner); // owned by owner
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start(20);
}

} // namespace trevix::test
