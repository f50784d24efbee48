/*
 * Parses the parameter texts of the format and convert tools into a FormatRequest. tokens splits
 * the text at unquoted blanks, the first token must name a drive, and each later token must be a
 * known switch given at most once. Both parsers reset the request first and succeed only when
 * /FS:NTFS appeared.
 */
#include "platform/host/SystemToolParameters.h"

#include <cctype>
#include <utility>
#include <vector>

#include "platform/host/Utf16.h"

namespace platform {
namespace {

// Splits at blanks; a double quote starts or ends a part that keeps its blanks. false for an
// unbalanced quote.
bool tokens(const std::string& text, std::vector<std::string>& out)
{
    out.clear();
    std::string current;
    bool quoted = false, any = false;
    for (char c : text) {
        // Quotes toggle inside a token and are dropped: /V:"MY DATA" gives the single token /V:MY
        // DATA. A lone "" gives an empty token, because it sets any.
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        out.push_back(current);
    return !quoted;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool driveToken(const std::string& t, char& letter)
{
    // Accepts exactly two characters, a letter and then a colon, so "c:" yields 'C'.
    if (t.size() != 2 || t[1] != ':' || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    return true;
}

// UTF-16 length of a label; -1 when it is not UTF-8 or holds a control character.
int labelLength(const std::string& s)
{
    const std::u16string units = utf16FromUtf8(s);
    for (char16_t c : units)
        if (c < 0x20 || c == 0x7F || c == u'\uFFFD')
            return -1;
    return static_cast<int>(units.size());
}

bool clusterSize(const std::string& text, std::uint32_t& bytes)
{
    std::string digits = upper(text);
    std::uint32_t scale = 1;
    if (!digits.empty() && digits.back() == 'K') {
        scale = 1024;
        digits.pop_back();
    }
    // At most six digits keeps stoull and the scaling far from overflow; "64K" becomes 64 × 1024 =
    // 65536, the upper limit.
    if (digits.empty() || digits.size() > 6)
        return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const std::uint64_t value = std::stoull(digits) * scale;
    // value & (value − 1) is zero only for powers of two, so 4096 passes and 1000 fails.
    if (value < 512 || value > 65536 || (value & (value - 1)) != 0)
        return false;
    bytes = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

bool parseFormatParameters(const std::string& text, FormatRequest& out)
{
    out = FormatRequest{};
    std::vector<std::string> parts;
    if (!tokens(text, parts) || parts.empty() || !driveToken(parts[0], out.letter))
        return false;
    bool fs = false, label = false, cluster = false, quick = false, dismount = false, backup = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        const std::string u = upper(p);
        // Gives true the first time a switch is seen and false on a repeat, so a switch given
        // twice is refused.
        auto once = [](bool& seen) { return !std::exchange(seen, true); };
        if (u == "/FS:NTFS") {
            if (!once(fs))
                return false;
        } else if (u.rfind("/V:", 0) == 0) {
            // The label comes from the original token and keeps its case; only the switch name is
            // matched in upper case.
            out.label = p.substr(3);
            const int length = labelLength(out.label);
            if (!once(label) || length < 0 || length > 32)
                return false;
        } else if (u.rfind("/A:", 0) == 0) {
            if (!once(cluster) || !clusterSize(p.substr(3), out.clusterBytes))
                return false;
        } else if (u == "/Q") {
            if (!once(quick))
                return false;
        } else if (u == "/X") {
            if (!once(dismount))
                return false;
        } else if (u == "/BACKUP") {
            // /BACKUP is accepted once but sets nothing in the request.
            if (!once(backup))
                return false;
        } else {
            return false;
        }
    }
    out.quick = quick;
    out.forceDismount = dismount;
    // Without /FS:NTFS the text is refused, even when every switch was valid.
    return fs;
}

bool parseConvertParameters(const std::string& text, FormatRequest& out)
{
    out = FormatRequest{};
    out.convert = true;
    std::vector<std::string> parts;
    if (!tokens(text, parts) || parts.empty() || !driveToken(parts[0], out.letter))
        return false;
    bool fs = false, dismount = false, verbose = false, security = false, chkdsk = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string u = upper(parts[i]);
        bool* seen = u == "/FS:NTFS" ? &fs : u == "/X" ? &dismount : u == "/V" ? &verbose
                   : u == "/NOSECURITY" ? &security : u == "/NOCHKDSK" ? &chkdsk : nullptr;
        if (!seen || std::exchange(*seen, true))
            return false;
    }
    // A fresh format of the partition: quick, no label.
    out.quick = true;
    out.forceDismount = dismount;
    return fs;
}

}  // namespace platform
