#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace qb::test {

// The top-level widget of type T whose objectName is `name` (the program's
// windows, which are no one's children), null when there is none.
template <class T = QWidget> T* topLevelWidget(const QString& name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() != name)
            continue;
        if (auto* found = qobject_cast<T*>(w))
            return found;
    }
    return nullptr;
}

} // namespace qb::test
