#include "resources/Catalog.h"

#include "resources/EmbeddedResources.h"

#include <QTranslator>

QString CatalogFileName(const QString& localeName)
{
    return QStringLiteral(":/lang/TessmorQt.") + localeName + QStringLiteral(".qm");
}

bool LoadCatalog(QTranslator& translator, const QString& localeName)
{
    InitResources();
    // QTranslator's own search does the cutting back: it tries the name, then strips the
    // part after the last '_' or '.' and tries again, with and without the ".qm" suffix.
    return translator.load(CatalogFileName(localeName));
}
