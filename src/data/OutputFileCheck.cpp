/*
 * Decides whether a typed output path can be written, and words what the user is told once writing
 * has ended. The check goes from the name to an existing file to the folder and stops at the first
 * obstacle. The other functions supply the file name, the addition to a success message and the
 * failure message.
 */
#include "data/OutputFileCheck.h"

#include "core/Prompter.h"
#include "data/ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

QString outputFileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

OutputFileCheck checkOutputFile(Prompter& prompter, const QString& path) {
    // A path ending in "/" has an empty name part; a name made of blanks is refused too.
    if (path.trimmed().isEmpty() || outputFileName(path).trimmed().isEmpty()) {
        prompter.notify(outputtext::NoFileName);
        return OutputFileCheck::NoFileName;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        // stat follows symbolic links, so a link to a regular file passes, while a folder or a
        // device is refused.
        if (!S_ISREG(st.st_mode)) {
            prompter.notify(outputtext::CannotOpen);
            return OutputFileCheck::CannotOpen;
        }
        const Answer a = prompter.ask(path + outputtext::AlreadyExists + QLatin1Char('\n') +
                                          outputtext::Overwrite,
                                      Buttons::YesNo, Icon::Question);
        if (a != Answer::Yes)
            return OutputFileCheck::Declined;
    } else if (errno != ENOENT) {
        // Only ENOENT counts as a free name. A missing folder gives it as well, which the folder
        // test below catches.
        prompter.notify(outputtext::CannotOpen);
        return OutputFileCheck::CannotOpen;
    }
    // The file is written under a temporary name in its folder and renamed:
    // the folder itself must exist and take new files.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat dir {};
    // Making or renaming an entry takes both write and search permission on the folder, even when
    // the file already exists.
    if (::stat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) ||
        ::access(folder.constData(), W_OK | X_OK) != 0) {
        prompter.notify(outputtext::CannotOpen);
        return OutputFileCheck::CannotOpen;
    }
    return OutputFileCheck::Go;
}

QString lossyValuesNote(int values) {
    if (values <= 0)
        return QString();
    return QStringLiteral("\n\n%1 %2 Characters That Cannot Be Written In This File;\n"
                          "Each Of Them Was Written As \"?\".")
        .arg(values)
        .arg(values == 1 ? QStringLiteral("Value Held") : QStringLiteral("Values Held"));
}

void reportUnfinishedFile(Prompter& prompter, int number, const QString& description,
                          const QString& routine, const QString& path) {
    // Judged by the final name, which tells an existing file from a new one only while the run has
    // not put its own file there.
    const QString what = QFileInfo::exists(path)
                             ? outputFileName(path) + QStringLiteral(" Was Left As It Was.")
                             : QStringLiteral("No File Was Written.");
    prompter.ask(errorMessageText(number, description, routine) + QStringLiteral("\n\n") + what,
                 Buttons::Ok, Icon::Exclamation);
}

} // namespace qb
