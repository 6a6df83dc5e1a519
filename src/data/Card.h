#pragma once

#include <QString>
#include <array>

namespace qb {

// One record box of the card: the column it shows, its widget name and its
// maximum length (0: no limit; extra fields take theirs from the Header row).
struct CardField {
    const char* column;
    const char* box;
    int maxLength;
};

constexpr int CardFieldCount = 27;

// The 27 boxes in box order: Text2 ... Text18, then Text23 ... Text32.
// (Company_Telephone is Text16 and Company_Name Text17.)
const std::array<CardField, CardFieldCount>& cardFields();
// Index into cardFields() of a box name ("Text4") or column ("Surname"), -1 if none.
int cardIndexOfBox(const QString& box);
int cardIndexOfColumn(const QString& column);
// "Title, First_Name, ..." for the 27 record boxes in card order, for SQL.
QString cardColumns();

// The record being edited: the texts of the 27 boxes and the hidden label
// Label22 holding the shown record's number ("" for a new record). The main
// window implements it over its widgets; MemoryCard keeps the texts in memory
// for the record operations run without a screen.
//
// The hooks below let record operations reach the rest of the window; the
// defaults do nothing.
class Card {
public:
    virtual ~Card() = default;
    virtual QString text(int index) const = 0;
    virtual void setText(int index, const QString& text) = 0;
    virtual QString Label22() const = 0;
    virtual void setLabel22(const QString& number) = 0;

    QString textOf(const QString& column) const { return text(cardIndexOfColumn(column)); }
    void clear();

    // Focuses the first box of the visible panel.
    virtual void focusFirstBox() {}
    // Colours the alphabet tabs for tab index 0..26 (26 is "Other").
    virtual void HighlightAlphabetTab(int /*tab*/) {}
    // Called after a delete: the record list, when visible, selects its
    // first line (or none when it is empty).
    virtual void recordDeleted() {}
};

class MemoryCard : public Card {
public:
    QString text(int index) const override { return texts_.at(index); }
    void setText(int index, const QString& text) override { texts_.at(index) = text; }
    QString Label22() const override { return label22_; }
    void setLabel22(const QString& number) override { label22_ = number; }

private:
    std::array<QString, CardFieldCount> texts_;
    QString label22_;
};

} // namespace qb
