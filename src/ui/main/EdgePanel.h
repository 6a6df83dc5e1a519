#pragma once

#include <QWidget>

namespace qb {

// A grey panel of the main window with thin edge lines: the card picture
// (`Image1`, shadowed on its right and bottom) and the toolbar strip
// (`Image100`, a grey and a white line along its top).
class EdgePanel : public QWidget {
    Q_OBJECT
public:
    enum class Style { Card, Toolbar };
    EdgePanel(const QString& objectName, Style style, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
};

} // namespace qb
