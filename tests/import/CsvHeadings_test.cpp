// The mapping proposed for the headings of other address books' CSV files.
#include "import/CsvHeadings.h"

#include "core/AppState.h"
#include "data/FieldCaptions.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Numbers in `extras` count from 1 while the arrays count from 0, so {3, "Email Address"} fills
// XF[2] and XFL[2]. A number must be at least 1 and lie within the arrays, as it is used as an
// index unchecked.
HeaderRow headerWithExtras(std::initializer_list<std::pair<int, const char*>> extras) {
    HeaderRow header;
    // Fields missing from `extras` have to read as NotUsed; with an empty list the whole header
    // does, which gives the cases without an e-mail field.
    header.XF.fill(NotUsed);
    for (const auto& [n, caption] : extras) {
        header.XF[n - 1] = QString::fromUtf8(caption);
        header.XFL[n - 1] = 50;
    }
    return header;
}

// A one-letter name keeps each list of proposed captions readable against its headings; it marks a
// column that is left out of the import.
const QString D = DiscardFieldCaption;

TEST(CsvHeadings, UsualHeadingsOfAddressBooksInEnglish) {
    // The two headers differ only in their extra fields. "Job Title" and the e-mail headings find
    // a caption with the first and are discarded with the second.
    const HeaderRow withEmail = headerWithExtras({{1, "E-mail"}, {2, "Job Title"}});
    const HeaderRow withoutEmail = headerWithExtras({});
    const struct {
        const char* what;
        const char* country;
        // A reference member may bind to the temporary that headerWithExtras returns, because
        // brace initialization of the aggregate extends its life to that of `cases`. Building the
        // entry through a constructor or a function would leave the reference dangling.
        const HeaderRow& header;
        QStringList headings;
        // Empty where the headings alone decide. The Google case needs it: "Mobile" under "Phone 1
        // - Type" sends "Phone 1 - Value" to "Mobile Telephone". Its six cells stand against
        // twelve headings, so a row may be shorter than the heading row.
        QStringList firstRow;
        // One caption per heading, in the same order. A caption is given once: "State" at the
        // front takes it, so "Home State" later gets D, while "Home Street" still makes the home
        // address the chosen group.
        QStringList proposed;
    } cases[] = {
        {"whole name, street, postcode, city and two e-mail columns",
         "Australia",
         withEmail,
         {"Name", "Street", "Postal Code", "City", "E-mail Address", "E-mail 1 - Value"},
         {},
         {"Fullname", "Address Line 1", "Postcode", "Suburb", "E-mail", D}},
        {"Outlook, business address",
         "Australia",
         withEmail,
         {"First Name", "Last Name", "Company", "Job Title", "Business Street", "Business City",
          "Business State", "Business Postal Code", "Business Country/Region", "Business Phone",
          "Mobile Phone", "Home Phone", "Business Fax", "E-mail Address", "Notes"},
         {},
         {"First Name", "Surname", "Company Name", "Job Title", "Address Line 1", "Suburb", "State",
          "Postcode", "Country", "Company Telephone", "Mobile Telephone", "Telephone", "Fax",
          "E-mail", "Comments"}},
        {"Google, telephone placed by its type",
         "Australia",
         withEmail,
         {"Given Name", "Family Name", "E-mail 1 - Type", "E-mail 1 - Value", "Phone 1 - Type",
          "Phone 1 - Value", "Address 1 - Street", "Address 1 - City", "Address 1 - Region",
          "Address 1 - Postal Code", "Address 1 - Country", "Organization 1 - Name"},
         {"Ann", "Lee", "* Home", "ann@example.com", "Mobile", "0400 111 222"},
         {"First Name", "Surname", D, "E-mail", D, "Mobile Telephone", "Address Line 1", "Suburb",
          "State", "Postcode", "Country", "Company Name"}},
        {"letter case, blanks and punctuation do not count",
         "Australia",
         withEmail,
         {"FIRST NAME", "last_name", "e-mail", "zip code", "street address", "town", "province",
          "country / region", "home phone", "JOB-TITLE"},
         {},
         {"First Name", "Surname", "E-mail", "Postcode", "Address Line 1", "Suburb", "State",
          "Country", "Telephone", "Job Title"}},
        {"e-mail columns are dropped without an e-mail field",
         "Australia",
         withoutEmail,
         {"Email", "Street", "ZIP", "Job Title"},
         {},
         {D, "Address Line 1", "Postcode", D}},
        {"e-mail field under another spelling",
         "Australia",
         headerWithExtras({{3, "Email Address"}}),
         {"Primary Email", "Secondary Email"},
         {},
         {"Email Address", D}},
        {"country captions in the USA",
         "USA",
         withoutEmail,
         {"Street", "City", "State", "ZIP"},
         {},
         {"Address Line 1", "City", "State", "Zipcode"}},
        {"country captions in the UK",
         "UK",
         withoutEmail,
         {"Address 1", "Address 2", "Town", "County", "Postcode", "Country"},
         {},
         {"Address Line 1", "Address Line 2", "Town", "County", "Postcode", "Country"}},
        {"one address: the group met first in the file",
         "Australia",
         withoutEmail,
         {"Home Street", "Home City", "Business Street", "Business City"},
         {},
         {"Address Line 1", "Suburb", D, D}},
        {"a heading that took a caption does not choose the address group",
         "Australia",
         withoutEmail,
         {"State", "Home Street", "Home City", "Home State"},
         {},
         {"State", "Address Line 1", "Suburb", D}},
        {"a whole name only without first name and surname",
         "Australia",
         withoutEmail,
         {"Full Name", "Given Name", "Cell Phone"},
         {},
         {D, "First Name", "Mobile Telephone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the trace
        // above says which case failed.
        EXPECT_EQ(
            ProposeCsvCaptions(c.headings, c.firstRow, QString::fromUtf8(c.country), c.header),
            c.proposed);
    }
}

} // namespace
} // namespace qb
