/*
 * Checks the translation catalogs that LoadCatalog picks: which resource file each locale loads,
 * that the default file is byte for byte the US English one, and how each catalog answers the keys
 * in kKeys. Every test loads its own QTranslator and looks keys up through Translate, so keys must
 * be stored under the "QObject" context to be found.
 */
#include "resources/Catalog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTranslator>

namespace {

// Every text the program shows, as the code passes it to tr().
const char* const kKeys[] = {
    " Successfully!", "Cancel", "Change Password", "Change Password error", "Change password successfully!", "Close",
    "Configure Size", "Configure size fail!\n\nError code = ", "Configure size successfully!",
    "Default password: 9748", "Device Error", "Device not found", "Device removed!", "Device reset finished!",
    "Disable Password", "Disable password successfully!", "Drive Letter not found", "Enter Password",
    "Error in reading hidden area", "Error in writing hidden area", "Exit",
    "Formatting / Resizing is about to take place.All data will be destroyed. Press cancel if you do not wish to "
    "continue.",
    "Formatting......", "Get Capacity error", "Get Hint error!", "Get drive info error", "Hint", "Hint:",
    "If next password fails, the disk will be formatted.",
    "If you disable password, the secure data will be not protected.Do you want to continue?",
    "If you like your partition(s) to be convert to NTFS format (capacity > 13GB only), Please remove device from USB "
    "port and re-plug in again then press OK. Otherwise, press Cancel.",
    "If you like your partition(s) to be convert to NTFS format (capacity > 13GB only), press OK. Otherwise, press "
    "Cancel",
    "Input parameter error", "Locker Application already running", "Login", "Login error", "Logout", "Logout error",
    "Multi devices are detected!", "New Password", "OK", "Old Password", "Partition is already login",
    "Partition is already logout", "Password error please try again. Error time:", "Password was existed",
    "Password was not existed", "Please confirm new password!", "Please enter new password",
    "Please enter new password!", "Please enter old password!", "Please enter password!", "Public",
    "Reached the maximum number of wrong password, the device will be reset now! Do not unplug the device before "
    "completion. The format may be corrupted.",
    "Retype Password", "Secure", "Set Password", "Set new password successfully!", "Set password error", "Setting",
    "The device had been used by another program", "The device is unready", "Unknown error", "Wrong password"};

// QTranslator::translate returns an empty string when the catalog has no entry for the key, which
// is how the tests below tell a missing key from one that translates to its own text.
QString Translate(const QTranslator& catalog, const char* key)
{
    return catalog.translate("QObject", key);
}

// Locales with a catalog of their own load it, and the rest load the default file; fr_CA is
// expected to load the default, not the fr_FR catalog.
TEST(CatalogTest, LocaleFindsItsCatalogOrFallsBackToTheDefault)
{
    const struct {
        const char* locale;
        const char* file;
    } cases[] = {
        {"en_US", ":/lang/TessmorQt.en_US.qm"}, {"fr_FR", ":/lang/TessmorQt.fr_FR.qm"},
        {"zh_TW", ":/lang/TessmorQt.zh_TW.qm"}, {"zh_CN", ":/lang/TessmorQt.zh_CN.qm"},
        {"de_DE", ":/lang/TessmorQt.qm"},       {"fr_CA", ":/lang/TessmorQt.qm"},
        {"C", ":/lang/TessmorQt.qm"},
    };
    for (const auto& c : cases) {
        QTranslator catalog;
        // Stops at the first locale that fails to load, since its filePath would then tell
        // nothing.
        ASSERT_TRUE(LoadCatalog(catalog, c.locale)) << c.locale;
        EXPECT_EQ(catalog.filePath(), QString(c.file)) << c.locale;
    }
}

// Comparing bytes rather than lookups covers every entry, including any outside kKeys.
TEST(CatalogTest, DefaultCatalogIsTheUsEnglishOne)
{
    QFile fallback(":/lang/TessmorQt.qm");
    QFile english(":/lang/TessmorQt.en_US.qm");
    ASSERT_TRUE(fallback.open(QIODevice::ReadOnly));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    EXPECT_EQ(fallback.readAll(), english.readAll());
}

// differing.value(key, key) falls back to the key itself, so every key outside the table must
// translate to exactly its own text, e.g. "OK" to "OK".
TEST(CatalogTest, EnglishTranslatesThreeKeysToOtherTexts)
{
    QTranslator catalog;
    ASSERT_TRUE(LoadCatalog(catalog, "en_US"));
    // The third entry is the key at index 31 of kKeys, whose English text only adds a trailing
    // period.
    const QHash<QString, QString> differing = {
        {"Locker Application already running", "The Application is already running"},
        {"Password error please try again. Error time:", "Password error please try again.\nError time: "},
        {kKeys[31], QString(kKeys[31]) + "."},
    };
    for (const char* key : kKeys) {
        EXPECT_EQ(Translate(catalog, key), differing.value(key, key)) << key;
    }
}

// Each non-English catalog must give every key a non-empty text that differs from the key, except
// the French words in sameInFrench.
TEST(CatalogTest, OtherLanguagesTranslateEveryEntry)
{
    // Words that French writes as English does.
    const QSet<QString> sameInFrench = {"OK", "Public"};
    for (const char* locale : {"fr_FR", "zh_TW", "zh_CN"}) {
        QTranslator catalog;
        ASSERT_TRUE(LoadCatalog(catalog, locale));
        const bool french = QString(locale) == "fr_FR";
        for (const char* key : kKeys) {
            QString lookup = key;
            // The French catalog holds these two entries under other keys.
            if (french && lookup == " Successfully!") {
                lookup = "Successfully!";
            } else if (french && lookup == "Configure size fail!\n\nError code = ") {
                lookup = "Configure size fail!  Error code =";
            }
            // translate takes a const char*; the temporary QByteArray lives until the end of this
            // full expression, so the pointer stays valid for the call.
            const QString text = Translate(catalog, lookup.toUtf8().constData());
            EXPECT_FALSE(text.isEmpty()) << locale << ": " << key;
            // Tested against the original key; the remapped French keys aren't in sameInFrench, so
            // the result is the same as testing lookup.
            if (!(french && sameInFrench.contains(key))) {
                EXPECT_NE(text, lookup) << locale << ": " << key;
            }
        }
    }
}

// Records keys no catalog holds: the double-spaced configure-size message is absent from all four,
// and " Successfully!" is absent only from French, which stores it without the leading space;
// comparing isEmpty with the locale test checks both directions.
TEST(CatalogTest, KeysTheCodeUsesButNoCatalogHolds)
{
    for (const char* locale : {"en_US", "fr_FR", "zh_TW", "zh_CN"}) {
        QTranslator catalog;
        ASSERT_TRUE(LoadCatalog(catalog, locale));
        EXPECT_TRUE(Translate(catalog, "Configure size fail!  Error code = ").isEmpty()) << locale;
        EXPECT_EQ(Translate(catalog, " Successfully!").isEmpty(), QString(locale) == "fr_FR") << locale;
    }
}

}  // namespace
