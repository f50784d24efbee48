/*
 * Registers the resource tree in a function-local static initialiser, so it runs once.
 */
#include "resources/EmbeddedResources.h"

#include <QtGlobal>

void InitResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(corvane);
        return true;
    }();
    (void)registered;
}
