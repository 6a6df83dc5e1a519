/*
 * Registers the built-in resources once, from a global function because Q_INIT_RESOURCE cannot
 * expand inside a namespace.
 */
#include "help/widgets/HelpResources.h"

#include <QtGlobal>

static void registerQuillboxResources() {
    Q_INIT_RESOURCE(quillbox);
}

namespace qb {

void initHelpResources() {
    static const bool done = [] {
        registerQuillboxResources();
        return true;
    }();
    (void)done;
}

} // namespace qb
