// Which desktop windows are asked to close when a drive goes away.
#include "app/MyAppUtil.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/Platform.h"
#include "platform/null/NullPlatform.h"

namespace {

// A host whose drive E: is mounted on a folder and whose windows record the close requests.
class MountedHost final : public platform::NullPlatform {
public:
    class MountDrives final : public platform::NullDrives {
    public:
        std::string mountPath(char letter) override { return letter == 'E' ? "/media/ann/PUBLIC DATA" : ""; }
    };
    class Windows final : public platform::NullDesktop {
    public:
        bool closeWindow(std::uint64_t id) override { return closed.insert(id).second; }
        std::set<std::uint64_t> closed;
    };
    platform::Drives& drives() override { return _mounts; }
    platform::Desktop& desktop() override { return windows; }
    Windows windows;

private:
    MountDrives _mounts;
};

TEST(CloseDriveWindows, ClosesWindowsThatShowTheDriveOnly)
{
    MountedHost host;
    platform::ScopedPlatform scoped(host);
    const struct {
        const char16_t* title;
        bool closed;
    } cases[] = {
        {u"E:\\", true},
        {u"e:\\Photos", true},
        {u"PUBLIC (e:)", true},
        {u"PUBLIC DATA \u2014 /media/ann/PUBLIC DATA", true},
        {u"/media/ann/PUBLIC DATA/Photos - Files", true},
        {u"/media/ann/PUBLIC DATA2 - Files", false},  // another drive's folder
        {u"F:\\", false},
        {u"Editor", false},
        {u"", false},
    };
    std::uint64_t id = 1;
    for (const auto& c : cases) {
        EXPECT_TRUE(CloseDriveWindows({id, c.title}, 'E'));  // the enumeration always goes on
        EXPECT_EQ(host.windows.closed.count(id), c.closed ? 1u : 0u) << "case " << id;
        ++id;
    }
}

}  // namespace
