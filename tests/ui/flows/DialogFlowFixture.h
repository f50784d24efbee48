#pragma once
// The whole program run in this process on a stand-in drive, its dialogs answered the way a
// user answers them, with the trace caught and the drive read afterwards.

#include "tests/app/AppFlowFixture.h"
#include "tests/ui/flows/TraceCapture.h"
#include "ui/MyHintDlg.h"

#include <QLabel>
#include <QLineEdit>


#include <span>
#include <string>
#include <vector>

struct TracedRun {
    AppRun run;
    QString trace;
};

class DialogFlowFixture : public AppFlowFixture {
protected:
    // Runs the program for the drive `serial` with `steps`. Neither `secrets` (the passwords
    // and hints the steps type) nor any of them may show up in the trace.
    TracedRun Run(const std::string& serial, std::vector<AppStep> steps, const QStringList& secrets = {})
    {
        TracedRun traced;
        {
            TraceCapture capture;
            traced.run = RunProgram({program, serial}, std::move(steps));
            traced.trace = capture.Stop();
        }
        for (const QString& secret : secrets) {
            EXPECT_FALSE(traced.trace.contains(secret)) << "the trace shows \"" << secret.toStdString() << "\"";
        }
        EXPECT_TRUE(traced.run.problems.isEmpty()) << Describe(traced.run);
        return traced;
    }
};

// In a window of class `window`: types each text into its field (in order), then clicks the
// button with `toolTip`. `fields` picks the window's fields.
template <typename Dlg>
AppStep Fill(const char* window, std::function<std::vector<QLineEdit*>(Dlg*)> fields, QStringList texts,
             const QString& toolTip)
{
    return In(window, [fields, texts, toolTip](QWidget* w) {
        auto* dlg = qobject_cast<Dlg*>(w);
        ASSERT_NE(dlg, nullptr);
        const std::vector<QLineEdit*> edits = fields(dlg);
        for (std::size_t i = 0; i < edits.size() && i < static_cast<std::size_t>(texts.size()); ++i) {
            Type(edits[i], texts[static_cast<qsizetype>(i)]);
        }
        Click(w, toolTip);
    });
}

// A message box whose text must be `text`, answered with OK.
inline AppStep OkOn(const QString& text)
{
    return In("MyHintDlg", [text](QWidget* w) {
        auto* box = qobject_cast<MyHintDlg*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->_msgLabel->text(), text);
        Click(w, QStringLiteral("OK"));
    });
}

// In a window of class `window`: clicks the button with `toolTip`. The windows the click
// opens are answered by the next steps while the click runs; when it returns and the window
// is still up (nothing closed the chain), the user leaves it. `stayed`, when given, tells
// whether it was still up.
inline AppStep Through(const char* window, const QString& toolTip, bool* stayed = nullptr)
{
    return In(window, [toolTip, stayed](QWidget* w) {
        Click(w, toolTip);
        if (stayed != nullptr) {
            *stayed = w->isVisible();
        }
        if (w->isVisible()) {
            QMetaObject::invokeMethod(w, "reject");
        }
    });
}
