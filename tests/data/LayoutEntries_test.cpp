/*
 * Checks the numbered entries of a field layout, a plain QStringList that is changed in place. An
 * entry's text carries its position, index plus one in two digits, so adding continues the numbers
 * and removing has to rewrite those that follow.
 */
#include "data/LayoutEntries.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(LayoutEntries, EntryTextAndCaption) {
    EXPECT_EQ(LayoutEntryText(3, QStringLiteral("Surname")), QStringLiteral("Field 03 - Surname"));
    EXPECT_EQ(LayoutEntryText(12, QStringLiteral("Fax")), QStringLiteral("Field 12 - Fax"));
    EXPECT_EQ(LayoutEntryCaption(QStringLiteral("Field 03 - Surname")), QStringLiteral("Surname"));
    // Everything after the first "-": a caption may hold a dash itself.
    EXPECT_EQ(LayoutEntryCaption(QStringLiteral("Field 01 - E-Mail")), QStringLiteral("E-Mail"));
    EXPECT_EQ(LayoutEntryCaption(QStringLiteral("no dash")), QString());
}

TEST(LayoutEntries, AddingSkipsCaptionsTheLayoutHoldsExceptTheRepeatableOne) {
    QStringList layout;
    AddToLayout(layout, {QStringLiteral("Surname"), QStringLiteral("Title")});
    // Surname is passed over since entry 1 holds it; the third argument names the one caption that
    // may come again, so the next call still adds it as entry 4.
    AddToLayout(layout, {QStringLiteral("Surname"), QStringLiteral("{Discard Field}")},
                QStringLiteral("{Discard Field}"));
    AddToLayout(layout, {QStringLiteral("{Discard Field}")}, QStringLiteral("{Discard Field}"));
    EXPECT_EQ(layout,
              (QStringList{QStringLiteral("Field 01 - Surname"), QStringLiteral("Field 02 - Title"),
                           QStringLiteral("Field 03 - {Discard Field}"),
                           QStringLiteral("Field 04 - {Discard Field}")}));
}

TEST(LayoutEntries, RemovingRenumbersTheRest) {
    QStringList layout;
    AddToLayout(layout,
                {QStringLiteral("Title"), QStringLiteral("Surname"), QStringLiteral("Fax")});
    // The index counts from 0: 1 takes out Surname, and Fax moves from 03 to 02.
    RemoveFromLayout(layout, 1);
    EXPECT_EQ(layout,
              (QStringList{QStringLiteral("Field 01 - Title"), QStringLiteral("Field 02 - Fax")}));
    RemoveFromLayout(layout, 5); // nothing selected there: nothing happens
    EXPECT_EQ(layout.size(), 2);
}

} // namespace
} // namespace qb
