// Times the toolbar's search box while a user types into it quickly, on a
// database of generated contacts:
//   search_typing_bench [RECORDS]   (default 100000)
// The real main window is opened on the file and its list built; then 20
// characters are typed into the search box 30 ms apart, each keystroke
// searching the index anew and dropping the search before. A 1 ms timer
// watches the window meanwhile: the longest wait between its ticks is the
// longest the window went without answering (target: under 50 ms). Also
// timed: each keystroke until the list shows its final narrowing.
#include "core/AppState.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordList.h"
#include "data/RecordOperations.h"
#include "support/BenchListWindow.h"
#include "support/BenchTools.h"
#include "ui/WidgetDialogHost.h"
#include "ui/main/ListSearchBox.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordListPanes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qb;
using namespace qb::bench;

namespace {

// Runs window events for ms milliseconds.
void runEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void typeKey(QWidget* box, QChar c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &release);
}

} // namespace

int main(int argc, char** argv) {
    return runOnGeneratedContacts(
        argc, argv, "search_typing_bench", [&](const QString& file, const QString& folder, int) {
            PrintingPrompter prompter;
            AppState state(prompter);
            state.DatabaseFolder = folder + QLatin1Char('/');
            state.UserLockName = QStringLiteral("bench");
            useListSettings(state);
            WidgetDialogHost dialogs;
            MainWindow window(state, dialogs);
            if (!OpenAddressDatabase(state, dialogs)) {
                std::fprintf(stderr, "could not open %s\n", qPrintable(file));
                return 1;
            }
            window.recordOperations().ShowCurrentRecord();
            window.show();
            QElapsedTimer build;
            build.start();
            window.recordList().RebuildList();
            std::printf("list built: %lld ms, %d lines\n", build.elapsed(),
                        window.findChild<RecordListPanes*>()->lineCount());

            auto* box = window.findChild<ListSearchBox*>(QStringLiteral("SearchBox"));
            auto* panes = window.findChild<RecordListPanes*>();
            box->setFocus();
            runEventsFor(200);

            for (const QString& text :
                 {QStringLiteral("margaret smith lane"), QStringLiteral("0412 555 019 street")}) {
                box->clear();
                runEventsFor(100);
                QElapsedTimer clock;
                qint64 lastTick = -1;
                qint64 longest = 0;
                QTimer watch;
                watch.setInterval(1);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    const qint64 now = clock.elapsed();
                    if (lastTick >= 0)
                        longest = std::max(longest, now - lastTick);
                    lastTick = now;
                });
                std::vector<qint64> settle;
                clock.start();
                watch.start();
                for (const QChar c : text) {
                    const qint64 typed = clock.elapsed();
                    typeKey(box, c);
                    while (box->searching())
                        QApplication::processEvents(QEventLoop::AllEvents, 1);
                    settle.push_back(clock.elapsed() - typed);
                    while (clock.elapsed() < typed + 30)
                        QApplication::processEvents(QEventLoop::AllEvents, 1);
                }
                runEventsFor(100);
                watch.stop();
                std::sort(settle.begin(), settle.end());
                std::printf("typed \"%s\" (%lld characters, 30 ms apart): longest wait of a 1 ms "
                            "timer %lld ms; a keystroke to its final list: median %lld ms, "
                            "longest %lld ms; %d lines left\n",
                            qPrintable(text), qint64(text.size()), longest,
                            settle[settle.size() / 2], settle.back(), panes->lineCount());
            }
            return 0;
        });
}
