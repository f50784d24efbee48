#pragma once

#include <QString>

class QTranslator;

// The catalog file asked for first for a locale name such as "fr_FR".
QString CatalogFileName(const QString& localeName);

// Loads the catalog for `localeName` into `translator`. A locale without its own catalog
// falls back by cutting the name at its last '_' or '.', so it ends at the default
// catalog :/lang/TessmorQt.qm. Returns false only if no catalog could be loaded at all;
// translator.filePath() then tells which file was taken.
bool LoadCatalog(QTranslator& translator, const QString& localeName);
