#pragma once

#include <QWidget>

namespace qb {

class AppState;

// The mini window "Abook": a small frameless window that stands in for the
// hidden main window. Image2 (top left) drags it, Image1 (top right) closes the
// program, Image3 (lower part) brings the main window back; Image4 is the
// picture of the restore area held down.
class MiniWindow : public QWidget {
    Q_OBJECT
public:
    explicit MiniWindow(AppState& state, QWidget* parent = nullptr);

    // Applies "Always On Top" (1 keeps the window above other windows).
    void applyAlwaysOnTop();

    // Position in twips, as the settings store it.
    double topTwips() const;
    double leftTwips() const;

signals:
    // The restore area is released: show the main window.
    void restoreRequested();
    // The close button is clicked: close the main window.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* area(const char* name, const QRect& geometry);

    AppState& state_;
    QWidget* image1_;
    QWidget* image2_;
    QWidget* image3_;
    QWidget* image4_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace qb
