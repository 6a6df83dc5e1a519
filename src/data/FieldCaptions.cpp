/*
 * Translates between the captions of the windows and the columns of Records, using the country
 * setting and the header row's extra-field captions. FieldCaptionList builds what a window offers,
 * and ColumnForCaption turns a chosen caption back into a target. CaptionForColumn reverses this
 * by trying the list's captions through ColumnForCaption, so both directions follow the same
 * rules. A caption written differently in the lists and in the translation would no longer find
 * its column.
 */
#include "data/FieldCaptions.h"

#include "core/AppState.h"
#include "data/Card.h"
#include "data/Contact.h"
#include "data/RecordOperations.h"
#include "engine/TrimBlanks.h"

namespace qb {

namespace {

// Relies on the extra fields standing last in the card's order. An unknown column has a negative
// index and so does not count as extra.
bool isExtraColumn(const char* column) {
    return cardIndexOfColumn(QLatin1String(column)) >= Contact::ExtraField1;
}

// The caption of a data column as the windows write it: "_" read as blanks.
QString captionOfColumn(const char* column) {
    return QString::fromLatin1(column).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QStringList captions(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* c : list)
        out << QString::fromLatin1(c);
    return out;
}

} // namespace

// The country is compared exactly, so "uk" gets the captions of the last return and not those of
// "UK".
CountryCaptions countryCaptions(const QString& country, CaptionUse use) {
    if (country == QLatin1String("UK"))
        return {QStringLiteral("Town"), QStringLiteral("County"), QStringLiteral("Postcode")};
    if (country == QLatin1String("USA"))
        return {use == CaptionUse::FixedImport ? QStringLiteral("Suburb") : QStringLiteral("City"),
                QStringLiteral("State"), QStringLiteral("Zipcode")};
    return {use == CaptionUse::MainWindow ? QStringLiteral("City") : QStringLiteral("Suburb"),
            QStringLiteral("State"), QStringLiteral("Postcode")};
}

QString SpacesToUnderscores(const QString& text) {
    return trimBlanks(text).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// n counts from 1, whereas header.XF and header.XFL count from 0, hence the n - 1 in the loops
// below.
QString ExtraFieldColumnName(int n) {
    return Contact::column(Contact::extraField(n));
}

bool ExtraFieldInUse(const QString& caption) {
    return !caption.isEmpty() && caption != NotUsed;
}

QStringList ExtraFieldCaptionsInUse(const HeaderRow& header) {
    QStringList list;
    for (const QString& caption : header.XF)
        if (ExtraFieldInUse(caption))
            list << caption;
    return list;
}

QString ExtraFieldColumnForCaption(const QString& caption, const HeaderRow& header) {
    if (!ExtraFieldInUse(caption))
        return QString();
    for (int n = 1; n <= 10; ++n)
        if (header.XF[n - 1] == caption)
            return ExtraFieldColumnName(n);
    return QString();
}

// A caption made up of punctuation and blanks alone gives an empty key.
QString CaptionKey(const QString& caption) {
    QString key;
    key.reserve(caption.size());
    for (const QChar c : caption.toCaseFolded())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

QString EmailFieldColumn(const HeaderRow& header) {
    for (int n = 1; n <= 10; ++n) {
        const QString& caption = header.XF[n - 1];
        if (!ExtraFieldInUse(caption))
            continue;
        const QString key = CaptionKey(caption);
        // The whole key must be equal: "Work E-mail" becomes "workemail" and is not taken for the
        // e-mail field.
        if (key == QLatin1String("email") || key == QLatin1String("emailaddress"))
            return ExtraFieldColumnName(n);
    }
    return QString();
}

QStringList FieldCaptionList(CaptionList list, const QString& country, const HeaderRow& header) {
    const CountryCaptions cc = countryCaptions(
        country, list == CaptionList::FixedImport ? CaptionUse::FixedImport : CaptionUse::Dialogs);
    const QStringList names = captions({"Title", "First Name", "Surname", "Initials"});
    const QStringList address = captions({"Address Line 1", "Address Line 2", "Address Line 3"});
    // Country stands first here so that it follows the postcode in the lists that put town before
    // phones.
    const QStringList phones = captions(
        {"Country", "Telephone", "Fax", "Mobile Telephone", "Company Name", "Company Telephone"});
    const QStringList extras = ExtraFieldCaptionsInUse(header);
    const QStringList town{cc.suburb, cc.state, cc.postcode};

    QStringList out;
    switch (list) {
    case CaptionList::DelimitedImport:
    case CaptionList::FixedImport:
        out << names << FullnameCaption << address << town << phones << QStringLiteral("Comments")
            << extras
            << (list == CaptionList::DelimitedImport ? DiscardFieldCaption : DiscardCaption);
        break;
    case CaptionList::Export:
        out << names << FullnameCaption << address << town << phones << extras;
        break;
    case CaptionList::Report:
        out << QStringLiteral("Full Name") << QStringLiteral("Full Address") << names << address
            << town << phones << extras;
        break;
    // This list and the next name Suburb, State and Postcode literally, so the country setting
    // does not change them.
    case CaptionList::ReportSort:
        out << captions({"Surname", "Company Name"}) << address
            << captions({"Suburb", "State", "Postcode", "Country"}) << extras;
        break;
    case CaptionList::DisplayFields:
        out << captions({"Full Name", "Company Name", "Telephone", "Fax", "Company Telephone"})
            << address << captions({"Suburb", "State", "Postcode", "Country"}) << extras;
        break;
    }
    return out;
}

FieldTarget ColumnForCaption(const QString& caption, CaptionRules rules, const QString& country,
                             const HeaderRow& header) {
    QString name = caption;
    // The two translations cannot chain, since neither yields a name the other looks for. With
    // Delimited rules and "USA", "Zipcode" becomes "Postcode" and "Town" stays as it is.
    if (rules == CaptionRules::Fixed || country == QLatin1String("USA")) {
        if (name == QLatin1String("City"))
            name = QStringLiteral("Suburb");
        else if (name == QLatin1String("Zipcode"))
            name = QStringLiteral("Postcode");
    }
    if (rules == CaptionRules::Fixed || country == QLatin1String("UK")) {
        if (name == QLatin1String("Town"))
            name = QStringLiteral("Suburb");
        else if (name == QLatin1String("County"))
            name = QStringLiteral("State");
    }

    FieldTarget target;
    // Extra fields are asked before the built-in columns, so an extra field captioned "Fax"
    // receives that caption instead of the Fax column.
    QString extra = ExtraFieldColumnForCaption(name, header);
    // An extra field captioned exactly "E-mail" has been found by now; this step also accepts
    // other spellings, such as "Email Address".
    if (extra.isEmpty() && name == EmailCaption)
        extra = EmailFieldColumn(header);
    if (!extra.isEmpty()) {
        target.kind = FieldTarget::Kind::Column;
        target.column = extra;
        return target;
    }
    if (rules == CaptionRules::Fixed)
        name = SpacesToUnderscores(name);
    if (name == FullnameCaption) {
        target.kind = FieldTarget::Kind::FullName;
        return target;
    }
    // Fixed rules also reach an extra field by its column name, "Extra Field 3" becoming
    // "Extra_Field_3". Delimited rules leave those columns out, so there an extra field is found
    // only through its caption.
    for (const CardField& field : cardFields()) {
        const bool matches =
            rules == CaptionRules::Fixed
                ? name == QLatin1String(field.column)
                : !isExtraColumn(field.column) && name == captionOfColumn(field.column);
        if (matches) {
            target.kind = FieldTarget::Kind::Column;
            target.column = QString::fromLatin1(field.column);
            return target;
        }
    }
    // Nothing matched, so the kind is still None; the discard entries end here too.
    return target;
}

QString CaptionForColumn(const QString& column, const QString& country, const HeaderRow& header) {
    for (const QString& caption : FieldCaptionList(CaptionList::DelimitedImport, country, header)) {
        const FieldTarget t = ColumnForCaption(caption, CaptionRules::Delimited, country, header);
        // A full-name target has no column, so it is recognised by the caller passing
        // FullnameCaption as the column.
        if ((t.isColumn() && t.column == column) || (t.isFullName() && column == FullnameCaption))
            return caption;
    }
    return QString();
}

int ColumnWidth(const QString& column, const HeaderRow& header) {
    // Extra fields are settled first because their lengths are set per database in the header and
    // not in the card's field table.
    for (int n = 1; n <= 10; ++n)
        if (column == ExtraFieldColumnName(n))
            return header.XFL[n - 1];
    if (column == QLatin1String("Locked_Flag"))
        return 10;
    const int index = cardIndexOfColumn(column);
    return index < 0 ? 0 : cardFields()[index].maxLength;
}

int ImportedColumnWidth(const QString& column, const HeaderRow& header) {
    if (column == Contact::column(Contact::Initials))
        return 3;
    // Handled before ColumnWidth, whose 0 for Comments means no limit and would not serve as a
    // length to cut to.
    if (column == Contact::column(Contact::Comments))
        return 5000;
    return ColumnWidth(column, header);
}

} // namespace qb
