/*
 * Tests piPwdEdit, a line edit in password echo mode. Its validator accepts printable ASCII from
 * '!' to '~' at any length, including empty, and rejects space, tab, DEL and non-ASCII letters.
 * Typed characters outside that set are dropped while the rest are kept.
 */
#include "ui/piPwdEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QValidator>

namespace {

TEST(PwdEditTest, AcceptsPrintableAsciiWithoutSpaceOnly)
{
    piPwdEdit edit;
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    // The 200-character case shows the validator sets no length limit of its own. DEL (0x7f) and
    // the accented letter fall outside the accepted range.
    const struct {
        QString text;
        QValidator::State expected;
    } cases[] = {
        {"", QValidator::Acceptable},
        {"!", QValidator::Acceptable},
        {"~", QValidator::Acceptable},
        {"Pa55w0rd!#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", QValidator::Acceptable},
        {QString(200, 'x'), QValidator::Acceptable},
        {" ", QValidator::Invalid},
        {"pass word", QValidator::Invalid},
        {"tab\there", QValidator::Invalid},
        {QString("del") + QChar(0x7f), QValidator::Invalid},
        {QString::fromUtf8("caf\xc3\xa9"), QValidator::Invalid},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        int pos = 0;
        // validate takes a mutable text and cursor position, hence the local copies.
        EXPECT_EQ(edit.validator()->validate(text, pos), c.expected) << text.toStdString();
    }
}

TEST(PwdEditTest, RefusesSpacesAndAccentsAsTheyAreTyped)
{
    piPwdEdit edit;
    // The space in "ab c" and the accented key are refused, yet the later "!" is still typed,
    // giving "abc!".
    QTest::keyClicks(&edit, "ab c");
    // A key that types an accented letter.
    QKeyEvent accent(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
    QApplication::sendEvent(&edit, &accent);
    QTest::keyClicks(&edit, "!");
    EXPECT_EQ(edit.text(), QString("abc!"));
}

}  // namespace
