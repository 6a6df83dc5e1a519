/*
 * Builds, reads and renumbers layout entries as plain text; the offsets 8 and 11 used here count
 * on a two-digit position.
 */
#include "data/LayoutEntries.h"

namespace qb {

namespace {

QString positionText(int position) {
    return QStringLiteral("Field ") + QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

} // namespace

QString LayoutEntryText(int position, const QString& caption) {
    return positionText(position) + QStringLiteral(" - ") + caption;
}

QString LayoutEntryCaption(const QString& entry) {
    // The prefix has no dash before the separator, so a caption such as "Smith-Jones" stays whole.
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : entry.mid(dash + 1).trimmed();
}

void AddToLayout(QStringList& layout, const QStringList& captions, const QString& repeatable) {
    for (const QString& caption : captions) {
        bool held = false;
        // A null QString equals an empty one, so the null test keeps empty captions from counting
        // as repeatable.
        if (repeatable.isNull() || caption != repeatable) {
            for (const QString& entry : layout) {
                if (entry.mid(11) == caption) {
                    held = true;
                    break;
                }
            }
        }
        if (!held)
            layout << LayoutEntryText(int(layout.size()) + 1, caption);
    }
}

void RemoveFromLayout(QStringList& layout, int index) {
    if (index < 0 || index >= layout.size())
        return;
    layout.removeAt(index);
    // The text from offset 8 on is kept: "Field 03 - Surname" becomes "Field 02 - Surname".
    for (int i = 0; i < layout.size(); ++i)
        layout[i] = positionText(i + 1) + layout[i].mid(8);
}

} // namespace qb
