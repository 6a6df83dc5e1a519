#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace qb {

// The field list and the layout list of the delimited import and the export,
// with the buttons between them: `List1` (the fields, several selectable at
// once), "Add ->", "<- Remove", "Remove All" and `List2` (the layout, one
// entry selectable; entries "Field 01 - Surname" ...). "Add ->" appends the
// selected fields in list order (a field the layout holds is skipped, except
// the repeatable one) and clears their selection; "<- Remove" removes the
// selected entry and numbers the rest anew; "Remove All" empties the layout.
//
// The buttons' names differ between the two dialogs and are given.
class LayoutListEditor : public QWidget {
    Q_OBJECT
public:
    struct ButtonNames {
        QString add;       // "Add ->"
        QString remove;    // "<- Remove"
        QString removeAll; // "Remove All"
    };
    explicit LayoutListEditor(const ButtonNames& names, QWidget* parent = nullptr);

    // Fills the field list.
    void setFields(const QStringList& captions);
    // A caption that may stand in the layout any number of times.
    void setRepeatableCaption(const QString& caption) { repeatable_ = caption; }

    // A warning shown after an entry of the layout list, in red, whenever the
    // layout is shown: given the entry's 0-based position and its caption,
    // it returns the text, "" for none. The warning is no part of the entry.
    using EntryWarning = std::function<QString(int position, const QString& caption)>;
    void setEntryWarning(const EntryWarning& warning);

    // Puts a layout in place of the one shown (a proposed layout).
    void setLayoutEntries(const QStringList& entries) { setLayout(entries, -1); }
    // The layout entries in order, and their captions.
    QStringList layout() const;
    QStringList layoutCaptions() const;

    QListWidget* fieldList() const { return list1_; }
    QListWidget* layoutList() const { return list2_; }

    void addSelected();
    void removeSelected();
    void removeAll();

private:
    void setLayout(const QStringList& entries, int selectRow);

    QListWidget* list1_ = nullptr;
    QListWidget* list2_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* removeAll_ = nullptr;
    QString repeatable_;
    EntryWarning warning_;
};

} // namespace qb
