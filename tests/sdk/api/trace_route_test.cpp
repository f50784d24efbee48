// The embedding program decides where the trace goes: the SDK's own (ScanTrace) and the
// application's (DebugLog) follow the same route.
#include <gtest/gtest.h>

#include <string>

#include "sdk/core/DebugLog.h"
#include "sdk/discovery/ScanTrace.h"
#include "sdk/udv.h"

namespace {

// What one pass of traceBoth saw on each of the three outlets.
struct Written {
    std::string out, err, callback;
};

// The trace callback: context is the std::string the test passed to UDV_SetTrace, and each
// delivered text is appended to it.
void collect(const char* text, void* context)
{
    static_cast<std::string*>(context)->append(text);
}

// Both traces once, with what reached standard output, standard error and the callback.
Written traceBoth(std::string& callbackText)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Each trace source fires once with a number, so every route must carry exactly "scan 1\nlog
    // 2\n" in this order.
    ScanTrace("scan %d\n", 1);
    DebugLog("log %d\n", 2);
    Written w;
    w.out = ::testing::internal::GetCapturedStdout();
    w.err = ::testing::internal::GetCapturedStderr();
    w.callback = callbackText;
    // The text is copied into the result and then cleared, so the next call starts from empty.
    callbackText.clear();
    return w;
}

class TraceRoute : public ::testing::Test {
protected:
    // The route outlasts a single test, so it is put back to standard output; without this, a
    // route set here would leak into the next test's default check.
    void TearDown() override { UDV_SetTrace(UDV_TRACE_STDOUT, nullptr, nullptr); }
    std::string callbackText;
};

TEST_F(TraceRoute, EachRouteTakesBothTracesAndNothingElseDoes)
{
    const std::string both = "scan 1\nlog 2\n";
    struct Case {
        const char* name;
        std::uint32_t route;
        std::string out, err, callback;
    };
    const Case cases[] = {
        {"standard output", UDV_TRACE_STDOUT, both, "", ""},
        {"standard error", UDV_TRACE_STDERR, "", both, ""},
        {"callback", UDV_TRACE_CALLBACK, "", "", both},
        {"off", UDV_TRACE_OFF, "", "", ""},
    };
    // Before UDV_SetTrace is called in this test, output goes to standard output.
    EXPECT_EQ(traceBoth(callbackText).out, both) << "standard output until told otherwise";
    for (const auto& c : cases) {
        // The callback and context are passed with every route, so the stream and off routes are
        // shown to ignore a registered callback.
        ASSERT_EQ(UDV_SetTrace(c.route, collect, &callbackText), UDV_OK) << c.name;
        const Written w = traceBoth(callbackText);
        EXPECT_EQ(w.out, c.out) << c.name;
        EXPECT_EQ(w.err, c.err) << c.name;
        EXPECT_EQ(w.callback, c.callback) << c.name;
    }
}

TEST_F(TraceRoute, RefusedRoutesLeaveTheRouteAlone)
{
    ASSERT_EQ(UDV_SetTrace(UDV_TRACE_OFF, nullptr, nullptr), UDV_OK);
    // A callback route without a callback, and the unknown route value 4, are both refused with
    // UDV_ERR_PARAMETER. Because the off route set just before must remain, nothing may appear on
    // any outlet.
    EXPECT_EQ(UDV_SetTrace(UDV_TRACE_CALLBACK, nullptr, nullptr), UDV_ERR_PARAMETER);
    EXPECT_EQ(UDV_SetTrace(4, collect, &callbackText), UDV_ERR_PARAMETER);
    const Written w = traceBoth(callbackText);
    EXPECT_EQ(w.out + w.err + w.callback, "");
}

}  // namespace
