// The partition size dialog against a stand-in drive: resizes of two-LUN and shared drives
// with and without a password (sizes, both partitions formatted and labelled, the program
// copied, password and hint back, the progress in order), a wrong password at OK, and a
// resize the drive fails, which ends the program with the drive still protected.
#include "app/MyAppUtil.h"
#include "emulator/FaultPlan.h"
#include "tests/app/AppSteps.h"
#include "tests/sdk/flows/LunFileSystem.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/flows/DialogFlowFixture.h"
#include "ui/MyConfigSizeDlg.h"
#include "ui/MyEditDlg.h"
#include "ui/piImageSlider.h"
#include "ui/piPwdEdit.h"

#include <QApplication>
#include <QProgressBar>

#include <cstring>
#include <filesystem>

namespace {

const QString kPassword = QStringLiteral("Size-pa55");
const QString kHint = QStringLiteral("size hint");
const QString kWarning = QStringLiteral(
    "Formatting / Resizing is about to take place.All data will be destroyed. Press cancel if you do not wish to "
    "continue.");
const QString kDone = QStringLiteral("Configure size successfully!");

// The 64 MiB stand-in drive shows 16 MB public and 47 MB secure; its 1 MB unit counts as
// 15 MB. The slider half way gives 45 MB secure and 18 MB public.
constexpr int kSliderStep = 1024;
constexpr std::uint32_t kPublicMB = 18;
constexpr std::uint32_t kPublicMBBefore = 16;

class ResizeFlow : public DialogFlowFixture {
protected:
    // The progress the size dialog traced: 10 at the start, the timer's steps one by one,
    // then the completion's values `tail`.
    static void ExpectProgress(const QString& trace, const QList<int>& tail)
    {
        const QList<int> values = ProgressValues(trace);
        ASSERT_GT(values.size(), tail.size());
        EXPECT_EQ(values.front(), 10);
        const qsizetype timerEnd = values.size() - tail.size();
        for (qsizetype i = 1; i < timerEnd; ++i) {
            EXPECT_EQ(values[i], values[i - 1] + 1) << "timer step " << i;
        }
        EXPECT_EQ(values.mid(timerEnd), tail);
    }

    // The partition on `lun` formatted with its label, and the program copied onto it when
    // `programThere`.
    void ExpectFormatted(const std::string& serial, std::uint8_t lun, const char* label, bool programThere)
    {
        const LunFileSystem fs = InspectLun(store(), serial, lun);
        ASSERT_TRUE(fs.partitioned) << label;
        EXPECT_EQ(fs.fsck.exitCode, 0) << label << ": " << fs.fsck.output;
        EXPECT_EQ(fs.label, label);
        EXPECT_EQ(fs.directory.find("corvane-lock") != std::string::npos, programThere) << label << ":\n"
                                                                                       << fs.directory;
    }
};

// In the size dialog: the slider half way, the password typed, OK.
AppStep ChooseAndResize(const QString& password)
{
    return In("MyConfigSizeDlg", [password](QWidget* w) {
        auto* dlg = qobject_cast<MyConfigSizeDlg*>(w);
        dlg->_slider->setValue(kSliderStep);
        if (dlg->_pwdEdit->isVisible()) {
            Type(dlg->_pwdEdit, password);
        }
        Click(w, "OK");
    });
}

TEST_F(ResizeFlow, ADriveWithAPasswordGetsItAndItsHintBackLocked)
{
    // A two-LUN drive shows its public side on LUN 1; a shared drive shows its public side
    // on LUN 0 while locked and its secure side there while open. The program goes onto the
    // public side, and onto the secure side of a shared drive.
    const struct {
        std::uint8_t type;
        std::uint8_t publicLun;
        bool programOnSecure;
    } cases[] = {{7, 1, false}, {8, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type));
        const std::string serial =
            MakeDrive("SN-RESIZE" + std::to_string(c.type), c.type, kPassword.toStdString(), kHint.toStdString());
        bool lockedAfter = false;
        const TracedRun traced = Run(serial,
                                     {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Configure Size"),
                                      OkOn(kWarning), ChooseAndResize(kPassword), OkOn(kDone),
                                      In("MyLockerDlg",
                                         [&](QWidget* w) {
                                             lockedAfter = State(serial).security == emulator::kStateLocked;
                                             QMetaObject::invokeMethod(w, "reject");
                                         })},
                                     {kPassword, kHint});
        EXPECT_TRUE(lockedAfter);
        EXPECT_EQ(State(serial).publicSectors, kPublicMB * 2048u);
        EXPECT_TRUE(HasPassword(serial, kPassword.toStdString()));
        EXPECT_EQ(Hint(serial), kHint.toStdString());
        ExpectProgress(traced.trace, {60, 70, 80, 90, 100});

        ExpectFormatted(serial, c.publicLun, "PUBLIC", true);
        store().modifyState(serial, [](emulator::ControllerState& s) { s.security = emulator::kStateOpen; });
        ExpectFormatted(serial, 0, "SECURE", c.programOnSecure);
    }
}

TEST_F(ResizeFlow, ATwoLunDriveWithoutAPasswordStaysWithoutOne)
{
    const std::string serial = MakeDrive("SN-RESIZE7N", 7);
    const TracedRun traced = Run(serial, {Through("MyEditDlg", "Configure Size"), OkOn(kWarning),
                                          ChooseAndResize({}), OkOn(kDone), Leave("MyEditDlg")});
    EXPECT_EQ(State(serial).publicSectors, kPublicMB * 2048u);
    EXPECT_FALSE(State(serial).passwordSet());
    ExpectProgress(traced.trace, {60, 70, 80, 90, 100});
    ExpectFormatted(serial, 1, "PUBLIC", true);
    ExpectFormatted(serial, 0, "SECURE", false);
}

TEST_F(ResizeFlow, ASharedDriveWithoutAPasswordOnlyGetsItsPublicSideFilled)
{
    // Without a password the dispatch loop asks for one first; the settings window is
    // driven directly on the device the shell selected.
    const std::string serial = MakeDrive("SN-RESIZE8N", 8);
    int argc = 1;
    char name[] = "resize-flow";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    g_app.Reset();
    ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
    int failed = 0;
    ASSERT_EQ(_UpdateDevice(&failed), 0);
    // The program file the copy takes, as the start-up records it.
    const std::filesystem::path programFile(program);
    std::strcpy(g_app.appFilePath, programFile.parent_path().c_str());
    std::strcpy(g_app.appFile, programFile.filename().c_str());
    QStringList messages;
    QString trace;
    {
        TraceCapture capture;
        MyEditDlg settings;
        settings.UpdateCapacity();
        WhenModal<MyHintDlg>([&messages](MyHintDlg* warning) {
            messages << warning->_msgLabel->text();
            WhenModal<MyConfigSizeDlg>([&messages](MyConfigSizeDlg* sizes) {
                EXPECT_TRUE(sizes->_pwdEdit->isVisible());
                sizes->_slider->setValue(kSliderStep);
                WhenModal<MyHintDlg>([&messages](MyHintDlg* done) {
                    messages << done->_msgLabel->text();
                    Click(done, "OK");
                });
                Click(sizes, "OK");
            });
            Click(warning, "OK");
        });
        settings._OnConfigSize();
        EXPECT_EQ(settings.result(), QDialog::Accepted);
        trace = capture.Stop();
    }
    EXPECT_EQ(g_app._deviceChanged, 1);
    UDV_CloseAPI();
    g_app.Reset();

    EXPECT_EQ(messages, QStringList({kWarning, kDone}));
    EXPECT_EQ(State(serial).publicSectors, kPublicMB * 2048u);
    EXPECT_FALSE(State(serial).passwordSet());
    ExpectProgress(trace, {60, 70, 90, 100});
    ExpectFormatted(serial, 0, "PUBLIC", true);
}

TEST_F(ResizeFlow, AWrongPasswordAtOkIsCountedAndTheDialogLetsTheUserTryAgain)
{
    const std::string serial = MakeDrive("SN-RESIZEWRONG", 7, kPassword.toStdString(), kHint.toStdString());
    struct {
        bool visible = false, password = false, ok = false, cancel = false, slider = true, bar = false;
    } after;
    bool settingsStayed = false;
    Run(serial,
        {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Configure Size", &settingsStayed), OkOn(kWarning),
         In("MyConfigSizeDlg",
            [&after](QWidget* w) {
                auto* dlg = qobject_cast<MyConfigSizeDlg*>(w);
                dlg->_slider->setValue(kSliderStep);
                Type(dlg->_pwdEdit, "Not-it");
                Click(w, "OK");
                after = {dlg->isVisible(),          dlg->_pwdEdit->isEnabled(), dlg->_okBtn->isEnabled(),
                         dlg->_cancelBtn->isEnabled(), dlg->_slider->isEnabled(), dlg->_progressBar->isVisible()};
                Click(w, "Cancel");
            }),
         OkOn("Password error please try again.\nError time: 1/6")},
        {kPassword, "Not-it"});
    EXPECT_TRUE(after.visible);
    EXPECT_TRUE(after.password && after.ok && after.cancel) << "password, OK and Cancel usable again";
    EXPECT_FALSE(after.slider) << "the slider stays off";
    EXPECT_TRUE(after.bar);
    EXPECT_TRUE(settingsStayed);
    EXPECT_EQ(State(serial).publicSectors, kPublicMBBefore * 2048u);
    EXPECT_TRUE(HasPassword(serial, kPassword.toStdString()));
    EXPECT_EQ(State(serial).failCount, 1);
}

TEST_F(ResizeFlow, AFailedResizeEndsTheProgramWithTheDriveStillProtected)
{
    for (std::uint8_t type : {std::uint8_t{7}, std::uint8_t{8}}) {
        SCOPED_TRACE(testing::Message() << "type " << int(type));
        const std::string serial =
            MakeDrive("SN-RESIZEFAIL" + std::to_string(type), type, kPassword.toStdString(), kHint.toStdString());
        // A write fails while the resize formats the partitions; nothing before it writes
        // sectors, so the password comes off first.
        emulator::FaultRule fault;
        fault.action = emulator::FaultAction::CheckCondition;
        fault.opcode = 0x2A;
        store().addFault(serial, fault);
        QString failure;
        const TracedRun traced =
            Run(serial,
                {Through("MyLockerDlg", "Setting"), Through("MyEditDlg", "Configure Size"), OkOn(kWarning),
                 ChooseAndResize(kPassword), In("MyHintDlg", [&failure](QWidget* w) {
                     failure = qobject_cast<MyHintDlg*>(w)->_msgLabel->text();
                     Click(w, "OK");
                 })},
                {kPassword, kHint});
        EXPECT_TRUE(failure.startsWith("Configure size fail!  Error code = ")) << failure.toStdString();
        EXPECT_NE(failure.mid(35).toInt(), 0) << failure.toStdString();
        EXPECT_EQ(traced.run.exitStatus, 1) << Describe(traced.run);
        EXPECT_TRUE(HasPassword(serial, kPassword.toStdString()));
        EXPECT_EQ(Hint(serial), kHint.toStdString());
        EXPECT_EQ(State(serial).security, emulator::kStateLocked);
    }
}

}  // namespace
