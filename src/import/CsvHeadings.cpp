#include "import/CsvHeadings.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"

#include <QRegularExpression>
#include <array>

namespace qb {

namespace {

struct Known {
    const char* column;
    std::initializer_list<const char*> headings;
};

// Headings by the column they fill, the likeliest first.
const Known knownHeadings[] = {
    {"Title", {"Name Prefix", "Prefix", "Title"}},
    {"First_Name", {"Given Name", "First Name"}},
    {"Surname", {"Family Name", "Last Name", "Surname"}},
    {"Initials", {"Initials"}},
    {"Company_Name",
     {"Organization 1 - Name", "Organization Name", "Company", "Organization", "Organisation"}},
    {"Comments", {"Notes", "Note"}},
    {"Telephone", {"Home Phone", "Primary Phone", "Phone", "Other Phone"}},
    {"Company_Telephone", {"Business Phone", "Work Phone", "Company Main Phone"}},
    {"Mobile_Telephone", {"Mobile Phone", "Mobile Number", "Home Mobile", "Mobile"}},
    {"Fax", {"Business Fax", "Fax Number", "Home Fax", "Fax", "Other Fax"}},
};

const char* const wholeNameHeadings[] = {"Name", "Display Name", "Full Name", "File As"};

// The address slots in the column order of the record.
constexpr std::array<const char*, 7> addressColumns{
    "Address_Line_1", "Address_Line_2", "Address_Line_3", "Suburb", "State", "Postcode", "Country"};
using AddressGroup = std::array<std::initializer_list<const char*>, 7>;
const AddressGroup addressGroups[] = {
    // Business or work (Outlook, Roundcube, Thunderbird).
    {{{"Business Street", "Work Address", "Business Address"},
      {"Business Street 2", "Work Address 2"},
      {"Business Street 3"},
      {"Business City", "Work City"},
      {"Business State", "Work State"},
      {"Business Postal Code", "Work Zip", "Work ZipCode"},
      {"Business Country/Region", "Work Country", "Business Country"}}},
    // Home.
    {{{"Home Street", "Home Address"},
      {"Home Street 2", "Home Address 2"},
      {"Home Street 3"},
      {"Home City"},
      {"Home State"},
      {"Home Postal Code", "Home Zip", "Home ZipCode"},
      {"Home Country/Region", "Home Country"}}},
    // Google's first address.
    {{{"Address 1 - Street"},
      {"Address 1 - Extended Address"},
      {},
      {"Address 1 - City"},
      {"Address 1 - Region"},
      {"Address 1 - Postal Code"},
      {"Address 1 - Country"}}},
};

class Proposal {
public:
    Proposal(const QStringList& headings, const QString& country, const HeaderRow& header)
        : headings_(headings), country_(country), header_(header),
          captions_(FieldCaptionList(CaptionList::DelimitedImport, country, header)),
          out_(headings.size(), DiscardFieldCaption) {
        captions_.removeAll(DiscardFieldCaption);
    }

    int find(const char* heading) const {
        for (qsizetype i = 0; i < headings_.size(); ++i)
            if (headings_[i].compare(QLatin1String(heading), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    bool open(int index) const { return index >= 0 && out_[index] == DiscardFieldCaption; }
    bool columnTaken(const QString& column) const { return taken_.contains(column); }

    bool assign(int index, const QString& column) {
        if (!open(index) || columnTaken(column))
            return false;
        const QString caption = CaptionForColumn(column, country_, header_);
        if (caption.isEmpty())
            return false;
        out_[index] = caption;
        taken_ << column;
        return true;
    }
    // A heading that is a caption of the list takes it.
    void captionsAsTheyStand() {
        for (qsizetype i = 0; i < headings_.size(); ++i) {
            if (!captions_.contains(headings_[i]))
                continue;
            const FieldTarget t =
                ColumnForCaption(headings_[i], CaptionRules::Delimited, country_, header_);
            assign(int(i), t.isFullName() ? FullnameCaption : t.column);
        }
    }

    const QStringList& result() const { return out_; }

private:
    const QStringList& headings_;
    QString country_;
    const HeaderRow& header_;
    QStringList captions_;
    QStringList out_;
    QStringList taken_;
};

// The column a Google telephone type stands for.
QString columnOfPhoneType(const QString& type) {
    const QString t = type.trimmed().toLower();
    if (t.contains(QLatin1String("fax")))
        return QStringLiteral("Fax");
    if (t.contains(QLatin1String("mobile")) || t.contains(QLatin1String("cell")))
        return QStringLiteral("Mobile_Telephone");
    if (t.contains(QLatin1String("work")) || t.contains(QLatin1String("business")))
        return QStringLiteral("Company_Telephone");
    if (t.contains(QLatin1String("pager")))
        return QString();
    return QStringLiteral("Telephone");
}

} // namespace

QStringList ProposeCsvCaptions(const QStringList& headings, const QStringList& firstRow,
                               const QString& country, const HeaderRow& header) {
    Proposal p(headings, country, header);
    p.captionsAsTheyStand();

    for (const Known& k : knownHeadings)
        for (const char* h : k.headings)
            if (p.assign(p.find(h), QLatin1String(k.column)))
                break;

    // Google's numbered telephones, by the type in the first record.
    static const QRegularExpression phoneValue(QStringLiteral("^Phone (\\d+) - Value$"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const QRegularExpressionMatch m = phoneValue.match(headings[i]);
        if (!m.hasMatch())
            continue;
        const QString number = m.captured(1);
        int typeIndex = p.find(qPrintable(QStringLiteral("Phone %1 - Type").arg(number)));
        if (typeIndex < 0)
            typeIndex = p.find(qPrintable(QStringLiteral("Phone %1 - Label").arg(number)));
        const QString type = typeIndex >= 0 ? firstRow.value(typeIndex) : QString();
        const QString column = columnOfPhoneType(type);
        if (!column.isEmpty())
            p.assign(int(i), column);
    }

    // One address: the group that comes first in the file.
    const AddressGroup* chosen = nullptr;
    int chosenAt = int(headings.size());
    for (const AddressGroup& group : addressGroups) {
        for (const auto& slot : group)
            for (const char* h : slot) {
                const int at = p.find(h);
                if (at >= 0 && at < chosenAt) {
                    chosenAt = at;
                    chosen = &group;
                }
            }
    }
    if (chosen) {
        for (size_t s = 0; s < addressColumns.size(); ++s)
            for (const char* h : (*chosen)[s])
                if (p.assign(p.find(h), QLatin1String(addressColumns[s])))
                    break;
    }

    if (!p.columnTaken(QStringLiteral("First_Name")) && !p.columnTaken(QStringLiteral("Surname")))
        for (const char* h : wholeNameHeadings)
            if (p.assign(p.find(h), FullnameCaption))
                break;
    return p.result();
}

} // namespace qb
