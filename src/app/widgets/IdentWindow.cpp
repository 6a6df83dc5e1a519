/*
 * Builds and paints a frameless window that serves as splash or About box. The constructor reads
 * ReplyFlag once to choose the mode, which fixes the height and whether the button shows; later
 * changes to the flag do not alter the window. It reports back through the shared AppState:
 * SplashDone from the constructor and the timer, ReplyFlag from the button and showAbout(). The
 * background, icon and titles are drawn in paintEvent(), with the version label and the button as
 * child widgets on top.
 */
#include "app/widgets/IdentWindow.h"

#include "core/AppState.h"
#include "core/Twips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace qb {

namespace {
// At 15 twips to a pixel, with fractions cut off, the window is 380 pixels wide and 233 or 273
// high.
constexpr int WidthTwips = 5700;
constexpr int StartupHeightTwips = 3500;
constexpr int AboutHeightTwips = 4100;
} // namespace

IdentWindow::IdentWindow(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool), state_(state),
      aboutMode_(state.ReplyFlag != QLatin1String("0")) {
    setObjectName(QStringLiteral("Ident"));
    setWindowTitle(QStringLiteral("Quillbox"));
    // A splash sets this to true again further down; an About box leaves it false until the timer
    // first fires.
    state_.SplashDone = false;

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(9);
    label1_->setFont(f);
    label1_->setStyleSheet(QStringLiteral("color: #f4f1e8; background: transparent;"));

    command1_ = new QPushButton(QStringLiteral("&OK"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, [this] {
        state_.ReplyFlag.clear();
        close();
    });

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(3000);
    connect(timer1_, &QTimer::timeout, this, [this] { state_.SplashDone = true; });
    // The timer is not single-shot, so it goes on setting the flag every three seconds while the
    // window exists and events are processed.
    timer1_->start();

    const int w = twipsToPixels(WidthTwips);
    const int h = twipsToPixels(aboutMode_ ? AboutHeightTwips : StartupHeightTwips);
    setFixedSize(w, h);
    // Without a primary screen the window keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.x() + (r.width() - w) / 2, r.y() + (r.height() - h) / 2);
    }
    if (aboutMode_) {
        command1_->show();
    } else {
        command1_->hide();
        state_.SplashDone = true;
    }
    label1_->setGeometry(w - 170, 10, 160, 20);
    // In the About box this puts the button at x (380 - 90) / 2 = 145 and y 273 - 38 = 235,
    // leaving 10 pixels below it.
    command1_->setGeometry((w - 90) / 2, h - 38, 90, 28);
    setIdentText();
}

void IdentWindow::setIdentText() {
    label1_->setText(
        QStringLiteral("v%1.%2 (32 bit)").arg(state_.versionMajor).arg(state_.versionMinor));
}

void IdentWindow::showAbout(AppState& state, QWidget* parent) {
    // Must be set before the window is constructed, since the constructor takes the mode from it.
    state.ReplyFlag = QStringLiteral("1");
    IdentWindow about(state, parent);
    about.exec();
    // Cleared here as well because the dialog can be closed without the button, for example with
    // Escape.
    state.ReplyFlag.clear();
}

void IdentWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, QColor(0x2f, 0x5d, 0x8a));
    bg.setColorAt(1, QColor(0x1c, 0x3a, 0x58));
    p.fillRect(r, bg);
    p.setPen(QPen(QColor(0xe1, 0xa7, 0x30), 3));
    // An outlined rectangle reaches one pixel past its width and height, hence 2 off the right and
    // bottom against 1 off the left and top.
    p.drawRect(r.adjusted(1, 1, -2, -2));

    const int iconSize = 96;
    // Centred on the splash height in both modes, so the icon stays at y (233 - 96) / 2 = 68 and
    // the About box gains its extra room at the bottom.
    QIcon(QStringLiteral(":/icons/quillbox.svg"))
        .paint(&p,
               QRect(28, (twipsToPixels(StartupHeightTwips) - iconSize) / 2, iconSize, iconSize));

    QFont title = font();
    title.setPointSizeF(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xf4, 0xf1, 0xe8));
    p.drawText(QRect(140, 70, r.width() - 150, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quillbox"));
    QFont sub = font();
    sub.setPointSizeF(10);
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe2, 0xee));
    p.drawText(QRect(142, 120, r.width() - 150, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Shared name and address book"));
    p.drawText(QRect(142, 142, r.width() - 150, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("for the office network"));
}

} // namespace qb
