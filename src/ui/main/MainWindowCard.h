#pragma once

#include "data/Card.h"

#include <array>

class QLabel;
class QWidget;

namespace qb {

class MainWindow;

// The card over the main window's widgets: the 27 record boxes and the
// hidden label `Label22`. The record operations read and fill it; its hooks
// reach the rest of the window.
class MainWindowCard : public Card {
public:
    MainWindowCard(MainWindow& window, const std::array<QWidget*, CardFieldCount>& boxes,
                   QLabel* label22);

    QString text(int index) const override;
    void setText(int index, const QString& text) override;
    QString Label22() const override;
    void setLabel22(const QString& number) override;

    void focusFirstBox() override;
    void HighlightAlphabetTab(int tab) override;
    void recordDeleted() override;

private:
    MainWindow& window_;
    std::array<QWidget*, CardFieldCount> boxes_;
    QLabel* label22_;
};

} // namespace qb
