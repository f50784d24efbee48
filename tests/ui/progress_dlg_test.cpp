/*
 * Tests MyProgressDlg with small MyProgressThread subclasses that override run. On construction
 * the dialog registers itself in the worker's _dlg. Its bar never goes back, a timer nudges it
 * forward, and it refuses to close until _OnFinished has run. A worker's ShowHintAndWait question
 * is answered through a modal MyHintDlg, which the tests drive with WhenModal callbacks from
 * ModalDriver while exec runs. Workers that run are joined with wait before their results are
 * read.
 */
#include "ui/MyProgressDlg.h"
#include "tests/ui/ModalDriver.h"
#include "ui/MyHintDlg.h"
#include "ui/MyProgressThread.h"
#include "ui/piImageButton.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QTest>

namespace {

// Never started: for tests of the dialog alone.
class IdleWorker : public MyProgressThread {
protected:
    // IdleWorker's run does nothing and the worker is never started, so these tests call the
    // dialog's slots directly.
    void run() override {}
};

// Asks one question, then finishes with a closing message when the answer was OK.
class AskingWorker : public MyProgressThread {
public:
    // Waiting here joins the thread before the object is destroyed, even when an expectation fails
    // early.
    ~AskingWorker() override { wait(); }
    int answer = -1;

protected:
    void run() override
    {
        // OK answers 1. Any other answer passes an empty message to Finish, so no closing box
        // appears.
        answer = ShowHintAndWait(true, "Continue?");
        Finish(answer == 1 ? "Done" : "");
    }
};

// Emits nothing until released, then finishes without a message.
class SilentWorker : public MyProgressThread {
public:
    // The semaphore is released before wait; otherwise a thread parked in acquire would never end
    // and wait would block for ever.
    ~SilentWorker() override
    {
        release.release();
        wait();
    }
    QSemaphore release;

protected:
    void run() override
    {
        // Blocks until the test's watcher sees the dialog's timer stop.
        release.acquire();
        Finish(QString());
    }
};

TEST(ProgressDlgTest, BarNeverMovesBack)
{
    IdleWorker worker;
    MyProgressDlg dlg(&worker);
    EXPECT_EQ(worker._dlg, &dlg);
    // 50 is taken, the lower 20 is ignored, and a repeated 50 changes nothing. One timer tick then
    // adds exactly one, giving 51.
    dlg._OnSetProgress(50);
    dlg._OnSetProgress(20);
    EXPECT_EQ(dlg._progressBar->value(), 50);
    dlg._OnSetProgress(50);
    EXPECT_EQ(dlg._progressBar->value(), 50);
    dlg._OnTimerProgress();
    EXPECT_EQ(dlg._progressBar->value(), 51);
}

TEST(ProgressDlgTest, IgnoresCloseAndEscapeUntilTheWorkerHasFinished)
{
    IdleWorker worker;
    MyProgressDlg dlg(&worker);
    dlg.show();
    // Both close and Escape are refused while the worker has not finished.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    // An empty finishing message ends the dialog at once, accepted and with the bar at its
    // maximum.
    dlg._OnFinished(QString());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg._progressBar->value(), dlg._progressBar->maximum());
}

TEST(ProgressDlgTest, WorkerAsksAQuestionAndFinishes)
{
    enum Act { ClickOk, ClickCancel, Escape };
    const struct {
        Act act;
        int answer;
    } cases[] = {{ClickOk, 1}, {ClickCancel, 0}, {Escape, 0}};
    for (const auto& c : cases) {
        AskingWorker worker;
        MyProgressDlg dlg(&worker);
        dlg._msgLabel->setText("Formatting......");
        QString question;
        QString closing;
        int barWhileClosing = -1;
        // Runs when the first MyHintDlg turns modal. Child button 0 is taken as OK and 1 as
        // Cancel; Escape is expected to answer 0, like Cancel.
        WhenModal<MyHintDlg>([&, act = c.act](MyHintDlg* box) {
            question = box->_msgLabel->text();
            if (act == Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                QTest::mouseClick(box->findChildren<piImageButton*>()[act == ClickOk ? 0 : 1], Qt::LeftButton);
            }
            if (act == ClickOk) {
                // Registered only for OK, because only then does AskingWorker pass "Done" to
                // Finish and raise a second box.
                WhenModal<MyHintDlg>([&](MyHintDlg* last) {
                    closing = last->_msgLabel->text();
                    barWhileClosing = dlg._progressBar->value();
                    QTest::mouseClick(last->findChildren<piImageButton*>()[0], Qt::LeftButton);
                });
            }
        });
        dlg.Start(0, 100, 1000);
        // exec gives 1 in every case, even Cancel. The answer to the question travels separately,
        // in _hintResult and the worker's answer.
        EXPECT_EQ(dlg.exec(), 1);
        // Joined before answer is read so the worker thread has finished writing it.
        worker.wait();
        EXPECT_EQ(question, QString("Continue?"));
        EXPECT_EQ(worker.answer, c.answer) << "case " << c.act;
        EXPECT_EQ(dlg._hintResult, c.answer);
        if (c.act == ClickOk) {
            EXPECT_EQ(closing, QString("Done"));
            EXPECT_EQ(barWhileClosing, 100) << "the bar is full while the closing message shows";
        }
    }
}

TEST(ProgressDlgTest, TimerCreepsToTheMaximumWhenTheWorkerEmitsNothing)
{
    SilentWorker worker;
    MyProgressDlg dlg(&worker);
    QList<int> seen;
    QTimer watch;
    // Polls every millisecond and records each new bar value. Once the dialog's timer has stopped,
    // it stops polling and frees the worker so it can finish.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != dlg._progressBar->value()) {
            seen.append(dlg._progressBar->value());
        }
        if (!dlg._timer.isActive()) {
            watch.stop();
            worker.release.release();
        }
    });
    dlg.Start(1, 5, 5);
    watch.start(1);
    EXPECT_EQ(dlg.exec(), 1);
    worker.wait();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 5) << "the timer stops itself at the maximum";
    // Each recorded value must be strictly greater than the one before it.
    for (qsizetype i = 1; i < seen.size(); ++i) {
        EXPECT_GT(seen[i], seen[i - 1]);
    }
}

TEST(ProgressThreadTest, AQuestionWithoutADialogIsAnsweredWithZero)
{
    // No dialog is attached, so ShowHintAndWait must return 0 instead of blocking; the 5000 ms
    // wait bounds a hang.
    class Lonely : public MyProgressThread {
    public:
        int answer = -1;

    protected:
        void run() override { answer = ShowHintAndWait(false, "Anyone?"); }
    } worker;
    worker.start();
    ASSERT_TRUE(worker.wait(5000));
    EXPECT_EQ(worker.answer, 0);
}

}  // namespace
