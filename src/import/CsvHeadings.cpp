/*
 * Builds an import mapping from a CSV heading row by running matching passes from the most certain
 * to the least. Every pass works on one Proposal, in which each heading starts as discarded and
 * each record column may be given out once, so an earlier pass wins both the heading and the
 * column. The program's own captions go first, then known headings, the e-mail field, numbered
 * telephones and one address group. The whole-name pass must come last because it depends on
 * whether a first name or surname has been placed.
 */
#include "import/CsvHeadings.h"

#include "core/AppState.h"
#include "data/Contact.h"
#include "data/FieldCaptions.h"

#include <QRegularExpression>
#include <array>

namespace qb {

namespace {

// The list does not own its strings: it points to an array that lives as long as the table it is
// written in. A Known filled from a temporary list would be left pointing at nothing.
struct Known {
    Contact::Field field;
    std::initializer_list<const char*> headings;
};

// Headings by the column they fill, the likeliest first. Headings are
// matched by CaptionKey: letter case, blanks and punctuation do not count.
const Known knownHeadings[] = {
    {Contact::Title, {"Name Prefix", "Prefix", "Title", "Salutation"}},
    {Contact::FirstName, {"Given Name", "First Name", "Forename", "First"}},
    {Contact::Surname, {"Family Name", "Last Name", "Surname", "Last"}},
    {Contact::Initials, {"Initials"}},
    {Contact::CompanyName,
     {"Organization 1 - Name", "Organization Name", "Company", "Company Name", "Organization",
      "Organisation", "Business Name"}},
    {Contact::Comments, {"Notes", "Note", "Comments", "Comment"}},
    {Contact::Telephone,
     {"Home Phone", "Primary Phone", "Phone", "Telephone", "Phone Number", "Home Telephone",
      "Other Phone"}},
    {Contact::CompanyTelephone,
     {"Business Phone", "Work Phone", "Company Main Phone", "Office Phone", "Business Telephone",
      "Work Telephone"}},
    {Contact::MobileTelephone,
     {"Mobile Phone", "Mobile Number", "Home Mobile", "Mobile", "Cell Phone", "Cellphone", "Cell"}},
    {Contact::Fax, {"Business Fax", "Fax Number", "Home Fax", "Fax", "Work Fax", "Other Fax"}},
};

// E-mail headings, for the e-mail field when the database has one.
const char* const emailHeadings[] = {
    "E-mail Address", "E-mail 1 - Value", "Email",      "E-mail",         "Email Address",
    "Primary Email",  "Email Home",       "Email Work", "Personal Email", "Home Email",
    "Work Email",     "Business Email",   "Email Other"};

const char* const wholeNameHeadings[] = {"Name", "Display Name", "Full Name", "File As",
                                         "Contact Name"};

// The address slots in the column order of the record.
constexpr std::array<Contact::Field, 7> addressFields{
    Contact::AddressLine1, Contact::AddressLine2, Contact::AddressLine3, Contact::Suburb,
    Contact::State,        Contact::Postcode,     Contact::Country};
using AddressGroup = std::array<std::initializer_list<const char*>, 7>;
// Position ties each inner list to addressFields: the fourth list fills Suburb, the sixth
// Postcode. A kind of address with no headings for a slot still needs its empty list, or the later
// slots would shift to the wrong columns.
const AddressGroup addressGroups[] = {
    // Business or work (Outlook, Roundcube, Thunderbird, Apple).
    {{{"Business Street", "Work Address", "Business Address", "Work Street"},
      {"Business Street 2", "Work Address 2", "Work Street 2"},
      {"Business Street 3", "Work Address 3", "Work Street 3"},
      {"Business City", "Work City"},
      {"Business State", "Work State", "Business Region", "Work Region"},
      {"Business Postal Code", "Work Zip", "Work ZipCode", "Business Zip", "Work Postal Code",
       "Business Postcode", "Work Postcode"},
      {"Business Country/Region", "Work Country", "Business Country", "Work Country/Region"}}},
    // Home.
    {{{"Home Street", "Home Address"},
      {"Home Street 2", "Home Address 2"},
      {"Home Street 3", "Home Address 3"},
      {"Home City"},
      {"Home State", "Home Region"},
      {"Home Postal Code", "Home Zip", "Home ZipCode", "Home Postcode"},
      {"Home Country/Region", "Home Country"}}},
    // Google's first address.
    {{{"Address 1 - Street", "Address 1 - Formatted"},
      {"Address 1 - Extended Address"},
      {},
      {"Address 1 - City"},
      {"Address 1 - Region"},
      {"Address 1 - Postal Code"},
      {"Address 1 - Country"}}},
    // An address without a kind (Apple, mailing lists, address-book sites).
    {{{"Street", "Street Address", "Address", "Address 1", "Address Line 1", "Street 1",
       "Mailing Street", "Postal Address"},
      {"Street 2", "Street Address 2", "Address 2", "Address Line 2"},
      {"Street 3", "Street Address 3", "Address 3", "Address Line 3"},
      {"City", "Town", "Suburb", "Locality", "Town/City"},
      {"State", "Region", "Province", "County", "State/Province"},
      {"Postal Code", "ZIP", "Zip Code", "Postcode", "Post Code", "ZIP/Postal Code"},
      {"Country", "Country/Region"}}},
    // Outlook's other address.
    {{{"Other Street", "Other Address"},
      {"Other Street 2", "Other Address 2"},
      {"Other Street 3", "Other Address 3"},
      {"Other City"},
      {"Other State"},
      {"Other Postal Code", "Other Zip", "Other ZipCode"},
      {"Other Country/Region", "Other Country"}}},
};

// Holds the mapping while it is built. keys_ and out_ run parallel to the headings, so one index
// serves all three; out_ holds captions, while taken_ holds record columns. A heading is open as
// long as its entry in out_ is the discard caption.
class Proposal {
public:
    // Headings and header are kept by reference, so both must outlive the object.
    Proposal(const QStringList& headings, const QString& country, const HeaderRow& header)
        : headings_(headings), country_(country), header_(header),
          captions_(FieldCaptionList(CaptionList::DelimitedImport, country, header)),
          out_(headings.size(), DiscardFieldCaption) {
        // The discard caption is the mark of an open heading, so it must not be among the captions
        // tried for assignment.
        captions_.removeAll(DiscardFieldCaption);
        for (const QString& h : headings)
            keys_ << CaptionKey(h);
    }

    // The first heading that reads as `heading`, -1 when none does.
    int find(const QString& heading) const { return int(keys_.indexOf(CaptionKey(heading))); }
    int find(const char* heading) const { return find(QString::fromLatin1(heading)); }
    // Accepts the -1 of a failed find, so callers can pass a search result straight to assign
    // without checking it.
    bool open(int index) const { return index >= 0 && out_[index] == DiscardFieldCaption; }
    bool columnTaken(const QString& column) const { return taken_.contains(column); }

    // Changes nothing unless it succeeds, and the result tells the caller whether to try its next
    // heading. Refused are a missing heading, one already mapped and a column already given out.
    bool assign(int index, const QString& column) {
        if (!open(index) || columnTaken(column))
            return false;
        // The result lists captions, not columns. A column for which the country and header yield
        // no caption cannot be proposed, and the heading stays open for later passes.
        const QString caption = CaptionForColumn(column, country_, header_);
        if (caption.isEmpty())
            return false;
        out_[index] = caption;
        taken_ << column;
        return true;
    }
    // A heading that reads as a caption of the list takes it: exactly equal
    // captions first, then those equal but for case, blanks and punctuation
    // ("Full Name" is left to the whole-name headings).
    void captionsAsTheyStand() {
        // With headings "SURNAME" and "Surname" and a caption "Surname", a loose search alone
        // would stop at the first. The exact pass takes the second, and the loose pass is then
        // refused because the column is taken.
        for (const bool exact : {true, false})
            for (const QString& caption : std::as_const(captions_)) {
                const FieldTarget t =
                    ColumnForCaption(caption, CaptionRules::Delimited, country_, header_);
                if (t.isFullName() && !exact)
                    continue;
                // Both searches give the first match or -1, so of several equal headings the later
                // ones stay open here.
                const int at = exact ? int(headings_.indexOf(caption)) : find(caption);
                assign(at, t.isFullName() ? FullnameCaption : t.column);
            }
    }

    const QStringList& result() const { return out_; }

private:
    const QStringList& headings_;
    QString country_;
    const HeaderRow& header_;
    QStringList captions_;
    QStringList keys_; // CaptionKey of each heading
    QStringList out_;
    QStringList taken_;
};

// The column a Google telephone type stands for.
QString columnOfPhoneType(const QString& type) {
    const QString t = type.trimmed().toLower();
    if (t.contains(QLatin1String("fax")))
        return Contact::column(Contact::Fax);
    if (t.contains(QLatin1String("mobile")) || t.contains(QLatin1String("cell")))
        return Contact::column(Contact::MobileTelephone);
    if (t.contains(QLatin1String("work")) || t.contains(QLatin1String("business")))
        return Contact::column(Contact::CompanyTelephone);
    // An empty name tells the caller to leave a pager number discarded.
    if (t.contains(QLatin1String("pager")))
        return QString();
    return Contact::column(Contact::Telephone);
}

} // namespace

QStringList ProposeCsvCaptions(const QStringList& headings, const QStringList& firstRow,
                               const QString& country, const HeaderRow& header) {
    Proposal p(headings, country, header);
    p.captionsAsTheyStand();

    // The first listed heading that can be assigned ends the search for its field. If "Home Phone"
    // and "Other Phone" are both open, the telephone goes to "Home Phone" and the other stays
    // discarded.
    for (const Known& k : knownHeadings)
        for (const char* h : k.headings)
            if (p.assign(p.find(h), Contact::column(k.field)))
                break;

    const QString emailColumn = EmailFieldColumn(header);
    if (!emailColumn.isEmpty())
        for (const char* h : emailHeadings)
            if (p.assign(p.find(h), emailColumn))
                break;

    // Google's numbered telephones, by the type in the first record.
    static const QRegularExpression phoneValue(QStringLiteral("^phone(\\d+)value$"));
    // This pass goes through the file's headings rather than a fixed list, since the numbers are
    // not known beforehand. When two numbers have the same type, the one further left gets the
    // column and the other is refused.
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const QRegularExpressionMatch m = phoneValue.match(CaptionKey(headings[i]));
        if (!m.hasMatch())
            continue;
        const QString number = m.captured(1);
        int typeIndex = p.find(QStringLiteral("Phone %1 - Type").arg(number));
        if (typeIndex < 0)
            typeIndex = p.find(QStringLiteral("Phone %1 - Label").arg(number));
        // Without a type column, or with a first record too short to reach it, the type is empty
        // and the number counts as an ordinary telephone. For "Phone 2 - Value", a "Phone 2 -
        // Type" of "Mobile" selects the mobile column.
        const QString type = typeIndex >= 0 ? firstRow.value(typeIndex) : QString();
        const QString column = columnOfPhoneType(type);
        if (!column.isEmpty())
            p.assign(int(i), column);
    }

    // One address: the group that comes first in the file.
    const AddressGroup* chosen = nullptr;
    // Starting one past the last heading lets any open match win the first comparison.
    int chosenAt = int(headings.size());
    for (const AddressGroup& group : addressGroups) {
        for (const auto& slot : group)
            for (const char* h : slot) {
                const int at = p.find(h);
                // Headings mapped by earlier passes do not count. With an open "Home City" at
                // index 3 and "Business Street" at index 5, the home group is chosen, although its
                // street is not what was found.
                if (p.open(at) && at < chosenAt) {
                    chosenAt = at;
                    chosen = &group;
                }
            }
    }
    if (chosen) {
        // Slots come only from the chosen group, so parts of two addresses are not mixed by this
        // pass. A column already filled from a caption is refused by assign and keeps its earlier
        // heading.
        for (size_t s = 0; s < addressFields.size(); ++s)
            for (const char* h : (*chosen)[s])
                if (p.assign(p.find(h), Contact::column(addressFields[s])))
                    break;
    }

    // Either half of a name is enough to rule out the whole-name headings, which would otherwise
    // supply the same name a second time.
    if (!p.columnTaken(Contact::column(Contact::FirstName)) &&
        !p.columnTaken(Contact::column(Contact::Surname)))
        for (const char* h : wholeNameHeadings)
            if (p.assign(p.find(h), FullnameCaption))
                break;
    return p.result();
}

} // namespace qb
