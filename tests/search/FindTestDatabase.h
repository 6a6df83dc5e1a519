#pragma once

#include "core/AppState.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "support/TestEnv.h"

#include <QStringList>

namespace qb::test {

// One contact as the search tests store it; empty texts are stored as null,
// as imports from other databases leave them.
struct Contact {
    int number = 0;
    QString title{}, firstName{}, surname{}, company{};
    QString address1{}, address2{}, address3{}, suburb{}, state{}, postcode{};
    QString telephone{}, companyTelephone{}, mobile{};
};

// A real address database in the test's folder, opened with the main
// recordset in surname order as the program opens it.
class FindTestDatabase : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        state.DatabaseFolder = dbFolder();
        auto db = Database::create(dbPath());
        createAddressSchema(*db, {});
        state.db = std::move(db);
        openMainRecordset();
    }
    void TearDown() override {
        state.mainRs.reset();
        state.db.reset();
        TestEnv::TearDown();
    }

    void openMainRecordset() {
        state.mainRs.reset();
        state.mainRs =
            state.db->OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY Surname"));
    }

    // Stores the contacts (numbering those without a number after the
    // highest so far) and reopens the main recordset.
    void add(const QList<Contact>& contacts) {
        state.db->BeginTrans();
        for (Contact c : contacts) {
            if (c.number == 0)
                c.number = ++lastNumber;
            lastNumber = std::max(lastNumber, c.number);
            auto value = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
            state.db->Execute(
                QStringLiteral("INSERT INTO Records (Record_Number, Title, First_Name, Surname, "
                               "Company_Name, Address_Line_1, Address_Line_2, Address_Line_3, "
                               "Suburb, State, Postcode, Telephone, Company_Telephone, "
                               "Mobile_Telephone) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {c.number, value(c.title), value(c.firstName), value(c.surname), value(c.company),
                 value(c.address1), value(c.address2), value(c.address3), value(c.suburb),
                 value(c.state), value(c.postcode), value(c.telephone), value(c.companyTelephone),
                 value(c.mobile)});
        }
        state.db->CommitTrans();
        state.header.Record_Count += contacts.size();
        openMainRecordset();
    }

    AppState state{prompter};
    int lastNumber = 0;
};

} // namespace qb::test
