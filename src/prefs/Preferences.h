#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace qb {

// The values behind the preferences dialog, kept apart from its widgets.

// "Name Format": four characters "1" or "0" for Surname, Initials, Forename
// and Title, in that order ("1111" shows them all).
struct NameParts {
    bool title = true;
    bool forename = true;
    bool initials = true;
    bool surname = true;
};
NameParts nameFormatParts(const QString& nameFormat);
QString nameFormatText(const NameParts& parts);
// "Example:" followed by a blank and a sample word ("Mr", "John", "L",
// "Smith") for each part shown, in the order Title, Forename, Initials,
// Surname.
QString nameExample(const NameParts& parts);

// "Address Format": the layout "1", "2" or "3", then "1" or "0" for
// "Include Country if possible", "Include Company name if possible" and
// "Enable ToolTips".
struct AddressOptions {
    int layout = 1;
    bool country = true;
    bool company = true;
    bool tooltips = false;
};
AddressOptions addressFormatOptions(const QString& addressFormat);
QString addressFormatText(const AddressOptions& options);

// "Printer Characteristics": font name, size and orientation, written
// "Courier,12,Portrait".
struct PrinterCharacteristics {
    QString font;
    QString size;
    bool landscape = false;
};
PrinterCharacteristics parsePrinterCharacteristics(const QString& text);
QString printerCharacteristicsText(const PrinterCharacteristics& p);

// The sort choices offered: "Surname", "Company_Name", "Postcode", then the
// caption of every extra field in use. `captions` are XF1 to XF10.
QStringList sortChoices(const std::array<QString, 10>& captions);
// The choice shown for a stored "Sort Sequence" ("Extra_Field_n" shows its
// caption; a field this database does not use shows the setting itself) and
// the setting stored for a choice (an extra field's caption, first match,
// becomes "Extra_Field_n").
QString sortChoiceFor(const QString& sortSequence, const std::array<QString, 10>& captions);
QString sortSequenceFor(const QString& choice, const std::array<QString, 10>& captions);

// The same for the three list columns: "Extra Field n" is shown as its
// caption when the field is in use, as itself otherwise.
QStringList displayFieldChoices(const std::array<QString, 10>& captions);
QString displayChoiceFor(const QString& displayField, const std::array<QString, 10>& captions);
QString displayFieldFor(const QString& choice, const std::array<QString, 10>& captions);

// The font sizes listed for a font: from 5 to 20, each size whose text height
// differs from the last height that changed (starting with the height at 4).
// An empty result means the caller lists the printer's current size.
QList<int> distinctFontSizes(const std::function<double(int size)>& textHeightAt);

} // namespace qb
