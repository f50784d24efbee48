#pragma once
// Catches the diagnostic trace (standard output) while it lives, then passes it on to the
// real standard output, so a test can read what the program traced.

#include <QString>
#include <QStringList>

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Stops catching (once) and returns everything traced since construction.
    QString Stop();

private:
    int _saved = -1;   // the real standard output
    int _file = -1;    // where the trace goes meanwhile
    QString _text;
};

// The values of the size dialog's progress trace lines, in the order they were traced.
QList<int> ProgressValues(const QString& trace);
