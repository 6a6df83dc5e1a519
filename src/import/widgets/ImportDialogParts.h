#pragma once

#include <QString>

class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace qb {

// Small pieces the import windows share: the fixed dialog frame centred on
// the screen, and named labels, buttons and lists at fixed places.
namespace importui {

// Fixed border, title, optionally no close box; modal; the program's dialog font.
void setUpDialog(QDialog* dialog, const char* name, const QString& caption, bool closeBox);
void centreOnScreen(QDialog* dialog);
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
              int h = 18);
QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y,
                    int w = 96, int h = 26);
QListWidget* list(QWidget* parent, const char* name, int x, int y, int w, int h);

} // namespace importui
} // namespace qb
