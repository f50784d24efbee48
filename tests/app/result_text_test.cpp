// Result codes to the texts the user reads.
#include "app/MyAppUtil.h"
#include "resources/Catalog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Pairs a result code with the exact English text expected for it.
struct Case {
    int code;
    const char16_t* text;
};

TEST(ResultText, EveryKindOfRowAndUnknownCodes)
{
    // Codes 21 and 22 share one row. A code with no row gives "Unknown error" and the code in
    // lower-case hex without padding: 48 gives 30, 63 gives 3f, 101 gives 65, and 0 gives 0.
    const Case cases[] = {
        {19, u"Drive Letter not found"},
        {21, u"Get drive info error"},
        {22, u"Get drive info error"},
        {38, u"CD Owner\u2019s Security Session is not opened."},
        {50, u"The device had been used by another program"},
        {56, u"Wrong password"},
        {80, u"Host's Public Key does not match the CD Owner's Public Key"},
        {85, u"Hardware problem during the operation \n(the status of accessed page is unknown)"},
        {93, u"The device is unready"},
        // No row: the unknown text, a blank, the code in lower-case hexadecimal.
        {48, u"Unknown error 30"},
        {63, u"Unknown error 3f"},
        {42, u"Error Terminate Secure Session"},
        {0, u"Unknown error 0"},
        {101, u"Unknown error 65"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultText(c.code).toStdU16String(), std::u16string(c.text)) << "code " << c.code;
    }
}

TEST(ResultText, GoesThroughTheLoadedCatalog)
{
    int argc = 1;
    char name[] = "result_text_test";
    char* argv[] = {name, nullptr};
    // A QCoreApplication must exist before a translator can be installed.
    QCoreApplication app(argc, argv);
    QTranslator french;
    // LoadCatalog fills the translator from the built-in catalog for fr_FR and must succeed.
    ASSERT_TRUE(LoadCatalog(french, QStringLiteral("fr_FR")));
    QCoreApplication::installTranslator(&french);
    const QString wrong = ResultText(56);
    const QString unknown = ResultText(48);
    // Both texts are taken while the French catalog is installed. The translator is then removed
    // before the checks.
    QCoreApplication::removeTranslator(&french);
    EXPECT_NE(wrong, QStringLiteral("Wrong password"));
    EXPECT_FALSE(wrong.isEmpty());
    // The unknown-code text is translated, but the hex code at its end stays the same.
    EXPECT_TRUE(unknown.endsWith(QStringLiteral(" 30")));
    EXPECT_NE(unknown, QStringLiteral("Unknown error 30"));
    // A row the catalog does not carry stays in English.
    EXPECT_EQ(ResultText(24), QStringLiteral("No hidden area"));
}

}  // namespace
