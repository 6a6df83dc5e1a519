/*
 * Starts the application object and enters the event loop unless startup fails or has already
 * ended the program.
 */
#include "ui/main/QuillboxApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quillbox"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
    // Closing the last window does not by itself end the event loop.
    app.setQuitOnLastWindowClosed(false);

    qb::QuillboxApp quillbox;
    if (!quillbox.start() || quillbox.ended())
        return quillbox.exitCode();
    return app.exec();
}
