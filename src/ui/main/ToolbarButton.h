#pragma once

#include "ui/main/ToolbarPictures.h"

#include <QWidget>

namespace qb {

// One toolbar button: the hot area (objectName as the toolbar names it,
// "Image6_1" ...) showing the button up, and over it the hidden picture of
// the button held down ("Image6_0" ..., "Image18"), shown while the button is
// pressed. The held-down picture lets the mouse through to the hot area.
//
// The button itself only draws; what a press does is the toolbar's.
class ToolbarButton : public QWidget {
    Q_OBJECT
public:
    ToolbarButton(ToolId id, const QString& hotArea, const QString& pressedPicture,
                  QWidget* parent = nullptr);

    ToolId id() const { return id_; }
    QWidget* pressedPicture() const { return pressed_; }
    // Shows or hides the held-down picture; a shown picture is painted at
    // once.
    void setPressed(bool pressed);
    bool isPressed() const;
    // Whether the button works in the shown view (greyed when not).
    void setAvailable(bool available);
    bool isAvailable() const { return available_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ToolId id_;
    QWidget* pressed_;
    bool available_ = true;
};

} // namespace qb
