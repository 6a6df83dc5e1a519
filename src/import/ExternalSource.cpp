#include "import/ExternalSource.h"

#include "import/AccessSource.h"
#include "import/DbfSource.h"
#include "import/ParadoxSource.h"
#include "import/ReaderErrors.h"

namespace qb {

std::unique_ptr<ExternalSource> OpenExternalSource(ExternalFormat format, const QString& path) {
    switch (format) {
    case ExternalFormat::FoxPro20:
    case ExternalFormat::FoxPro25:
    case ExternalFormat::DBase3:
    case ExternalFormat::DBase4:
        // One reader for the four: the version byte of the file itself says
        // which dialect it is, and a .dbf file offered under the neighbouring
        // format (every ".DBF" name suggests dBASE IV) still reads right.
        return std::make_unique<DbfSource>(path);
    case ExternalFormat::Access:
        return std::make_unique<AccessSource>(path);
    case ExternalFormat::Paradox:
        return std::make_unique<ParadoxSource>(path);
    }
    throw readerCannotOpen(path, QStringLiteral("the format is unknown"));
}

} // namespace qb
