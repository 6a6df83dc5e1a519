/*
 * Converts between compact setting texts and the values a preferences dialog works with, without
 * widgets or stored state. Most functions come in pairs, one reading a setting and one writing it
 * back, so a change to the order of characters or the separators must be made in both. Text that
 * does not fit the expected form gives a fallback value instead of an error. Extra fields are
 * stored by number but shown by caption, and the captions array joins the two, with index 0
 * holding field 1.
 */
#include "prefs/Preferences.h"

#include "core/AppState.h"
#include "core/NumericValue.h"
#include "data/Contact.h"

namespace qb {

namespace {

// A missing character counts as on, because mid gives an empty string past the end. A name format
// of "10" therefore shows the surname, hides the initials and shows the forename and title.
bool on(const QString& text, int index) {
    return text.mid(index, 1) != QLatin1String("0");
}

QChar flag(bool b) {
    return b ? QLatin1Char('1') : QLatin1Char('0');
}

// The caption of the first extra field in use that equals `text`, as its
// number 1..10; 0 when none does.
int extraFieldNumber(const QString& text, const std::array<QString, 10>& captions) {
    for (int n = 0; n < 10; ++n) {
        if (captions[n] != NotUsed && captions[n] == text)
            return n + 1;
    }
    return 0;
}

// The field number of "prefix n" (n from 1 to 10), 0 otherwise.
int suffixNumber(const QString& text, const QString& prefix) {
    // With the prefix "Extra_Field_", "Extra_Field_3" gives 3, while "Extra_Field_11" is out of
    // range and gives 0. The prefix is matched in either case.
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = text.mid(prefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= 10 ? n : 0;
}

// Whether an extra field's caption names a field in use.
bool inUse(const QString& caption) {
    return caption != NotUsed && !caption.trimmed().isEmpty();
}

void appendCaptions(QStringList& list, const std::array<QString, 10>& captions) {
    for (const QString& c : captions) {
        if (inUse(c))
            list << c;
    }
}

} // namespace

NameParts nameFormatParts(const QString& nameFormat) {
    NameParts p;
    p.surname = on(nameFormat, 0);
    p.initials = on(nameFormat, 1);
    p.forename = on(nameFormat, 2);
    p.title = on(nameFormat, 3);
    return p;
}

// The order must match the positions nameFormatParts reads: everything but the initials gives
// "1011".
QString nameFormatText(const NameParts& p) {
    return QString() + flag(p.surname) + flag(p.initials) + flag(p.forename) + flag(p.title);
}

QString nameExample(const NameParts& p) {
    QString text = QStringLiteral("Example:");
    if (p.title)
        text += QStringLiteral(" Mr");
    if (p.forename)
        text += QStringLiteral(" John");
    if (p.initials)
        text += QStringLiteral(" L");
    if (p.surname)
        text += QStringLiteral(" Smith");
    return text;
}

// A first character other than "2" or "3" gives layout 1, so the layout stays within 1 to 3. The
// flags need an exact "1", so a missing one is off, unlike in the name format. "2101" means layout
// 2, country on, company off and tooltips on.
AddressOptions addressFormatOptions(const QString& addressFormat) {
    AddressOptions o;
    const QString first = addressFormat.left(1);
    if (first == QLatin1String("2"))
        o.layout = 2;
    else if (first == QLatin1String("3"))
        o.layout = 3;
    o.country = addressFormat.mid(1, 1) == QLatin1String("1");
    o.company = addressFormat.mid(2, 1) == QLatin1String("1");
    o.tooltips = addressFormat.mid(3, 1) == QLatin1String("1");
    return o;
}

QString addressFormatText(const AddressOptions& o) {
    return QString::number(o.layout) + flag(o.country) + flag(o.company) + flag(o.tooltips);
}

PrinterCharacteristics parsePrinterCharacteristics(const QString& text) {
    PrinterCharacteristics p;
    const int first = text.indexOf(QLatin1Char(','));
    // Text without a comma is taken as a font name alone; the size stays empty and the orientation
    // portrait.
    if (first < 0) {
        p.font = text;
        return p;
    }
    p.font = text.left(first);
    const int second = text.indexOf(QLatin1Char(','), first + 1);
    const QString size = second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    p.size = QString::number(numericValue(size));
    // With a second comma, anything other than exactly "Portrait" after it counts as landscape;
    // without one, as in "Courier,12", the page is portrait.
    p.landscape = second >= 0 && text.mid(second + 1) != QLatin1String("Portrait");
    return p;
}

QString printerCharacteristicsText(const PrinterCharacteristics& p) {
    return p.font + QLatin1Char(',') + p.size + QLatin1Char(',') +
           (p.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

QStringList sortChoices(const std::array<QString, 10>& captions) {
    QStringList list =
        Contact::columns({Contact::Surname, Contact::CompanyName, Contact::Postcode});
    appendCaptions(list, captions);
    return list;
}

QString sortChoiceFor(const QString& sortSequence, const std::array<QString, 10>& captions) {
    // "Extra_Field_4" is looked up as captions[3]. When that field is not in use the setting
    // itself is returned, so it can still be shown and kept.
    const int n = suffixNumber(sortSequence, QStringLiteral("Extra_Field_"));
    return n && inUse(captions[n - 1]) ? captions[n - 1] : sortSequence;
}

QString sortSequenceFor(const QString& choice, const std::array<QString, 10>& captions) {
    const int n = extraFieldNumber(choice, captions);
    return n ? Contact::column(Contact::extraField(n)) : choice;
}

QStringList displayFieldChoices(const std::array<QString, 10>& captions) {
    QStringList list{QStringLiteral("Full Name"),
                     QStringLiteral("Company Name"),
                     QStringLiteral("Telephone"),
                     QStringLiteral("Fax"),
                     QStringLiteral("Company Telephone"),
                     QStringLiteral("Address Line 1"),
                     QStringLiteral("Address Line 2"),
                     QStringLiteral("Address Line 3"),
                     QStringLiteral("Suburb"),
                     QStringLiteral("State"),
                     QStringLiteral("Postcode"),
                     QStringLiteral("Country")};
    appendCaptions(list, captions);
    return list;
}

QString displayChoiceFor(const QString& displayField, const std::array<QString, 10>& captions) {
    const int n = suffixNumber(displayField, QStringLiteral("Extra Field "));
    return n && inUse(captions[n - 1]) ? captions[n - 1] : displayField;
}

QString displayFieldFor(const QString& choice, const std::array<QString, 10>& captions) {
    const int n = extraFieldNumber(choice, captions);
    return n ? QStringLiteral("Extra Field %1").arg(n) : choice;
}

QList<int> distinctFontSizes(const std::function<double(int size)>& textHeightAt) {
    QList<int> sizes;
    // The height at size 4 is only the starting point and is not listed. If sizes 4 and 5 measure
    // 7, sizes 6 and 7 measure 9 and size 8 measures 12, the list begins with 6 and 8.
    double last = textHeightAt(4);
    for (int s = 5; s <= 20; ++s) {
        const double h = textHeightAt(s);
        if (h != last) {
            last = h;
            sizes << s;
        }
    }
    return sizes;
}

} // namespace qb
