#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A password or hint on its way to the SDK: the text in the local 8-bit encoding, handed
// over with its byte length and no terminator, and wiped when it goes out of scope.
class SdkText {
public:
    explicit SdkText(const QString& text);
    ~SdkText();
    SdkText(const SdkText&) = delete;
    SdkText& operator=(const SdkText&) = delete;

    const char* data() const { return _bytes.constData(); }
    std::uint32_t length() const { return static_cast<std::uint32_t>(_bytes.size()); }
    const QByteArray& bytes() const { return _bytes; }

private:
    QByteArray _bytes;
};
