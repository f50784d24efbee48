/*
 * Checks a proposed FAT volume label rule by rule and returns the message of the first rule it
 * breaks, or an empty string.
 */
#include "tools/udvctl/FatLabel.h"

#include <cstring>

#include "tools/udvctl/PrintableText.h"

namespace {

constexpr std::size_t kMaxLabel = 11;
constexpr const char* kForbidden = "\"*+,./:;<=>?[\\]|";

}  // namespace

std::string FatLabelProblem(const std::string& label)
{
    if (label.size() > kMaxLabel)
        return "a FAT label has at most 11 characters";
    if (!label.empty() && label.front() == ' ')
        return "a FAT label does not start with a space";
    for (char c : label) {
        const auto b = static_cast<unsigned char>(c);
        // Non-printable bytes are refused first and shown escaped in the message, so a control
        // byte never reaches the terminal raw.
        if (b < 0x20 || b > 0x7E)
            return "a FAT label has no character like " + PrintableText(std::string(1, c));
        if (b >= 'a' && b <= 'z')
            return "a FAT label is written in capitals";
        // The printable check above runs first, so c is never zero here, where strchr would match
        // the string's own terminator.
        if (std::strchr(kForbidden, c) != nullptr)
            return std::string("a FAT label has no ") + c;
    }
    return {};
}
