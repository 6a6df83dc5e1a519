#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace qb {

class PrintSurface;

// Opens a fresh surface for one printout; documentName names the job (and the
// PDF file). The window layer installs the Qt printer form; tests install a
// recording surface.
using PrintSurfaceFactory =
    std::function<std::unique_ptr<PrintSurface>(const QString& documentName)>;

} // namespace qb
