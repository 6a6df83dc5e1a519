#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qb::test {

// Acts on a modal dialog that code under test is about to show with exec():
// once the dialog whose objectName is `name` is the active modal widget,
// `action` runs on it from the dialog's own event loop (it may click a button
// that closes the dialog or opens the next one). Fails the test when no such
// dialog appears within `timeoutMs`, ending any other modal dialog then up.
inline void whenModal(const QString& name, std::function<void(QWidget*)> action,
                      int timeoutMs = 10000) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(w);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no modal dialog " << name.toStdString() << " appeared";
            // Whatever dialog is up instead is ended, so the test goes on.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        }
    });
    timer->start();
}

} // namespace qb::test
