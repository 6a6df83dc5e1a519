#include "setup/widgets/NetLocnDialog.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/FileChoice.h"
#include "core/Hourglass.h"
#include "data/CreateAddressDatabase.h"
#include "data/EnterDatabaseFolder.h"
#include "data/OpenAddressDatabase.h"
#include "widgets/ScreenCentre.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace qb {

NetLocnDialog::NetLocnDialog(AppState& state, DialogHost& dialogs, QWidget* parent)
    : QDialog(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Net_Locn"));
    setWindowTitle(QStringLiteral("Network Drive Location"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);

    auto* label1 =
        new QLabel(QStringLiteral("Please enter the network drive letter and path which"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(12, 10, 376, 16);
    auto* label2 =
        new QLabel(QStringLiteral("contains the Quillbox database file QUILLBOX.MDB"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(12, 27, 376, 16);

    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(12, 50, 376, 22);
    text1_->installEventFilter(this);

    auto button = [&](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 86, 110, 26);
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    QPushButton* command1 = button("Command1", QStringLiteral("&Create New"), 12);
    QPushButton* command3 = button("Command3", QStringLiteral("&Browse..."), 145);
    QPushButton* command2 = button("Command2", QStringLiteral("&Quit"), 278);
    connect(command1, &QPushButton::clicked, this, &NetLocnDialog::createNew);
    connect(command3, &QPushButton::clicked, this, &NetLocnDialog::browse);
    connect(command2, &QPushButton::clicked, this, &NetLocnDialog::quit);
    setTabOrder(text1_, command1);
    setTabOrder(command1, command3);
    setTabOrder(command3, command2);

    setFixedSize(400, 124);
    centreOnScreen(*this);

    text1_->setText(state_.DatabaseFolder);
    text1_->selectAll();
    text1_->setFocus();
}

bool NetLocnDialog::run(AppState& state, DialogHost& dialogs, QWidget* parent) {
    NetLocnDialog dialog(state, dialogs, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool NetLocnDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_) {
        if (event->type() == QEvent::FocusIn) {
            // The whole text is selected whenever the box gets the focus
            // (after the click that focused it has placed the cursor).
            QTimer::singleShot(0, text1_, [box = text1_] { box->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter chooses no button here: no control of this dialog
                // answers Alt+O, so the key is swallowed with the short
                // sound of a refused action.
                state_.prompter->beep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NetLocnDialog::quit() {
    QDialog::reject();
}

void NetLocnDialog::reject() {
    // The close box and Escape quit.
    quit();
}

void NetLocnDialog::browse() {
    try {
        QString path = dialogs_.chooseFile(
            state_, {QStringLiteral("Quillbox Database(QUILLBOX.MDB)"), state_.DatabaseFolder,
                     QStringLiteral("Set Quillbox Database Location")});
        if (!path.isEmpty()) {
            if (path.right(12).toUpper() == QLatin1String("QUILLBOX.MDB"))
                path.chop(12);
            text1_->setText(path);
        }
    } catch (const std::exception&) {
        // A failed chooser leaves the box as it was.
    }
    text1_->setFocus();
}

void NetLocnDialog::restoreFolder(const QString& folder) {
    state_.DatabaseFolder = folder;
    text1_->setText(folder);
    text1_->selectAll();
    text1_->setFocus();
}

void NetLocnDialog::createNew() {
    // The folder typed must exist: it becomes the current folder of the
    // program.
    const QString remembered = state_.DatabaseFolder;
    if (!enterDatabaseFolder(state_, text1_->text())) {
        restoreFolder(remembered);
        return;
    }

    // Create the database there (an existing one is kept and used).
    if (CreateAddressDatabase(state_, dialogs_) == CreateOutcome::Failed) {
        restoreFolder(remembered);
        return;
    }

    // Open it. When that does not succeed the dialog stays open on the
    // folder it was shown with.
    if (!OpenAddressDatabase(state_, dialogs_)) {
        restoreFolder(remembered);
        return;
    }

    // Remember the folder; a failure is told and the folder is used all the
    // same.
    state_.settingsStore.write(SettingKey::NetworkPath32,
                               [this](Settings& s) { s.NetworkPath32 = state_.DatabaseFolder; });

    accept();
}

} // namespace qb
