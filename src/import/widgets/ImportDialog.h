#pragma once

#include "import/ExternalSource.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qb {

class DialogHost;
class RecordOperations;

// "Import Data" (Import): the user names the source file and its format; the
// dialog proves the file can be read and hands over to Import_Fixed,
// Import_Delimited, Import_Csv or Import_External, closing when that one has
// closed. A
// vCard file is imported at once (RunVCardImport), as it needs no layout.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // Opens an external database. The program sets it to OpenExternalSource;
    // unset, the external formats are refused with a message.
    using SourceOpener =
        std::function<std::unique_ptr<ExternalSource>(ExternalFormat, const QString& path)>;

    ImportDialog(RecordOperations& ops, DialogHost& dialogs, QWidget* parent = nullptr);

    // "&Import Data": shows the dialog modally.
    static void run(RecordOperations& ops, DialogHost& dialogs, QWidget* parent = nullptr);

    // The format list in order, as Combo1 offers it.
    static QStringList formats();

    SourceOpener openSource;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formatFromFileName();
    void browse();
    void ok();
    bool openExternal(ExternalFormat format);
    void refuse(const QString& message);

    RecordOperations& ops_;
    DialogHost& dialogs_;
    QLineEdit* text1_;
    QComboBox* combo1_;
    QPushButton* command2_;
};

} // namespace qb
