/*
 * Sends standard output into an unlinked temporary file from construction until Stop. Stop then
 * copies what was caught back to the real standard output and keeps it as text. ProgressValues
 * pulls the size dialog's progress numbers out of such text.
 */
#include "tests/ui/flows/TraceCapture.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TraceCapture::TraceCapture()
{
    char path[] = "/tmp/trace-XXXXXX";
    // Unlinked at once, so the file disappears when its last descriptor closes.
    _file = ::mkstemp(path);
    ::unlink(path);
    // Flushed first so that output buffered before the capture reaches the real output and not the
    // file.
    std::fflush(stdout);
    _saved = ::dup(STDOUT_FILENO);
    ::dup2(_file, STDOUT_FILENO);
}

TraceCapture::~TraceCapture()
{
    Stop();
}

QString TraceCapture::Stop()
{
    // Already stopped, so the destructor's call and any later call return the kept text.
    if (_saved < 0) {
        return _text;
    }
    std::fflush(stdout);
    ::dup2(_saved, STDOUT_FILENO);
    ::close(_saved);
    _saved = -1;

    std::string bytes;
    char chunk[4096];
    ::lseek(_file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(_file, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(_file);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    _text = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return _text;
}

QList<int> ProgressValues(const QString& trace)
{
    // A line "MyConfigSizeDlg(60) MyConfigSizeDlg::_OnSetProgress" yields 60; being static, the
    // pattern is compiled only once.
    static const QRegularExpression line(QStringLiteral("MyConfigSizeDlg\\((\\d+)\\) MyConfigSizeDlg::_OnSetProgress"));
    QList<int> values;
    for (auto it = line.globalMatch(trace); it.hasNext();) {
        values << it.next().captured(1).toInt();
    }
    return values;
}
