#pragma once

#include <QString>

namespace qb::lookupbus {

// Where the lookup service of a running program is found on the user's
// session bus: the service name is this prefix and the program's executable
// name (letters, digits, "_" and "-" kept, anything else made "_"), the
// object is the main window's "/Form1", and its interface offers
// Execute(command) and Request(item) for the item "Text19".
inline const QString ServicePrefix = QStringLiteral("org.quillbox.");
inline const QString ObjectPath = QStringLiteral("/Form1");
inline const QString Interface = QStringLiteral("org.quillbox.Form1");
inline const QString Item = QStringLiteral("Text19");
inline const QString DefaultApplication = QStringLiteral("quillbox");

inline QString serviceName(const QString& applicationName) {
    QString element;
    for (QChar c : applicationName) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        element += ok ? c : QLatin1Char('_');
    }
    // An element of a bus name may not begin with a digit.
    if (element.isEmpty() || element.at(0).isDigit())
        element.prepend(QLatin1Char('_'));
    return ServicePrefix + element;
}

} // namespace qb::lookupbus
