#pragma once

#include <QWidget>

namespace qb {

// One of the three side tabs on the left edge of the card (`Label2`,
// `Label3`, `Label4`). The selected tab shows its tab picture and its edge
// line in the card's grey, so it opens into the card; the others show the
// white edge of the card. The tab's caption is written upwards.
class SideTab : public QWidget {
    Q_OBJECT
public:
    SideTab(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString caption() const { return caption_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    bool selected_ = false;
};

} // namespace qb
