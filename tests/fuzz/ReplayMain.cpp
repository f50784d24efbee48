// Runs a fuzz target without libFuzzer, as a test: every input of the seed corpus, then a
// fixed number of mutations of each (bit flips, byte changes, cuts, insertions, repeats)
// drawn from a fixed seed, so a run is the same every time and a failure can be replayed.
//
//   fuzz_<target> [-runs=N] FOLDER|FILE...
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present when the program is built with a sanitizer.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// Which input is running, for the report of a run that dies: the seed and the mutation
// number are enough to replay it, since the mutations are drawn from a fixed seed.
char g_current[512] = "";

void sayWhere()
{
    const char prefix[] = "fuzz replay: failed on ";
    (void)!::write(2, prefix, sizeof prefix - 1);
    (void)!::write(2, g_current, std::strlen(g_current));
    (void)!::write(2, "\n", 1);
}

void onSignal(int signal)
{
    sayWhere();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void mutate(Bytes& b, std::mt19937& rng)
{
    const auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::uint8_t value = static_cast<std::uint8_t>(rng());
    switch (pick(6)) {
    case 0:
        if (!b.empty())
            b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
        break;
    case 1:
        if (!b.empty())
            b[pick(b.size())] = value;
        break;
    case 2:
        b.resize(pick(b.size() + 1));
        break;
    case 3:
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), 1 + pick(16), value);
        break;
    case 4:
        if (!b.empty()) {
            const std::size_t at = pick(b.size()), n = 1 + pick(std::min<std::size_t>(b.size() - at, 64));
            const Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), chunk.begin(), chunk.end());
        }
        break;
    default:
        if (!b.empty())
            b[pick(b.size())] = std::array<std::uint8_t, 6>{0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE}[pick(6)];
        break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t runs = 200;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            runs = std::stoul(argv[i] + 6);
            continue;
        }
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs: give a corpus folder or files\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());

    for (int signal : {SIGSEGV, SIGILL, SIGABRT, SIGBUS, SIGFPE})
        std::signal(signal, onSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(sayWhere);

    std::size_t executions = 0;
    for (const auto& path : inputs) {
        const Bytes seed = readFile(path);
        std::snprintf(g_current, sizeof g_current, "%s, as it is", path.c_str());
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++executions;
        std::mt19937 rng(static_cast<std::uint32_t>(std::hash<std::string>{}(path.filename().string())));
        Bytes input = seed;
        for (std::size_t n = 0; n < runs; ++n) {
            if (n % 8 == 0)
                input = seed;  // mutations pile up for a while, then start again from the seed
            mutate(input, rng);
            std::snprintf(g_current, sizeof g_current, "%s, mutation %zu", path.c_str(), n);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++executions;
        }
    }
    std::printf("%zu inputs, %zu executions, no failure\n", inputs.size(), executions);
    return 0;
}
