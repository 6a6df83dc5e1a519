#pragma once

#include <QString>

namespace qb {

// What the program's file chooser (DialogHost::chooseFile) is asked for.
struct FileChoiceRequest {
    // The files shown: "Description(pattern)" entries joined by "|"
    // ("Quillbox Database(QUILLBOX.MDB)"), "" for every file.
    QString typeList;
    // The folder it opens in.
    QString folder;
    // Its title.
    QString caption;
};

} // namespace qb
