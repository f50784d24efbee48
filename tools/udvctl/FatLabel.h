#pragma once
#include <string>

// Whether FAT allows `label` as a volume label: at most 11 characters of upper-case ASCII,
// digits, spaces (not the first) and the punctuation FAT names may carry; no lower case,
// no control bytes and none of " * + , . / : ; < = > ? [ \ ] |. An empty label means none.
// Empty when allowed, else why not.
std::string FatLabelProblem(const std::string& label);
