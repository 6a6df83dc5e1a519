#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace qb {

class AppState;

// The identification window "Ident": a splash at start-up (ReplyFlag "0" when
// it loads: 3500 twips high, no button, SplashDone set, and set again by its
// 3000 ms timer) and the About box otherwise (4100 twips high with "&OK").
class IdentWindow : public QDialog {
    Q_OBJECT
public:
    explicit IdentWindow(AppState& state, QWidget* parent = nullptr);
    bool aboutMode() const { return aboutMode_; }

    // "&About Quillbox": ReplyFlag "1" before, shown modally, "" after.
    static void showAbout(AppState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setIdentText();

    AppState& state_;
    bool aboutMode_;
    QLabel* label1_;
    QPushButton* command1_;
    QTimer* timer1_;
};

} // namespace qb
