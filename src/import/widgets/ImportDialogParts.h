#pragma once

#include "import/TextImport.h"

#include <QString>

class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace qb {

// Small pieces the import windows share: the fixed dialog frame, the count
// label's progress, and named labels, buttons and lists at fixed places.
namespace importui {

// Fixed border, title, optionally no close box; modal; the program's dialog font.
void setUpDialog(QDialog* dialog, const char* name, const QString& caption, bool closeBox);
// The progress of an import shown in `count`: the running count painted at
// once every ten records, window events let through between records.
ImportProgress countingProgress(QLabel* count);
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
              int h = 18);
QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y,
                    int w = 96, int h = 26);
QListWidget* list(QWidget* parent, const char* name, int x, int y, int w, int h);

} // namespace importui
} // namespace qb
