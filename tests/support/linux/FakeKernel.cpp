/*
 * Provides an in-memory file tree and descriptor table in place of the kernel calls the Linux
 * backend makes. Entries are keyed by normalized absolute path and are files, symbolic links or
 * device nodes whose factory creates a `FakeNode` on open; folders exist only as prefixes of
 * entries. Path queries take the mutex, run the optional refresher, then resolve links through
 * `resolveLocked`. Descriptors map to shared `FakeNode` pointers, so node calls run after the lock
 * is released. `unmount` and `run` go to hooks a test sets.
 */
#include "tests/support/linux/FakeKernel.h"

#include <cerrno>
#include <set>

namespace testsupport {
namespace {

// Empty components are dropped, so "//dev///sdb/" gives {dev, sdb}. "." and ".." are kept for the
// caller to handle.
std::vector<std::string> split(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// Joins parts into an absolute path, folding "." and "..".
std::string join(const std::vector<std::string>& parts)
{
    std::vector<std::string> kept;
    for (const auto& p : parts) {
        if (p == ".")
            continue;
        if (p == "..") {
            // ".." at the root stays at the root, so "/../a" gives "/a".
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(p);
    }
    std::string out;
    for (const auto& p : kept)
        out += "/" + p;
    // No parts at all gives "/".
    return out.empty() ? "/" : out;
}

}  // namespace

// Defaults for nodes that do not override them: `read` and `write` fail with EINVAL, `poll`
// reports no events and returns 0, and `ioctl` answers ENOTTY.
long FakeNode::read(std::span<std::uint8_t>, int& err)
{
    err = EINVAL;
    return -1;
}
long FakeNode::write(std::span<const std::uint8_t>, int& err)
{
    err = EINVAL;
    return -1;
}
int FakeNode::poll(short, int, short& revents, int& err)
{
    revents = 0;
    err = 0;
    return 0;
}
int FakeNode::ioctl(unsigned long, void*, int& err)
{
    err = ENOTTY;
    return -1;
}

void FakeKernel::addFile(const std::string& path, std::string content)
{
    std::lock_guard guard(_mutex);
    Entry e;
    e.content = std::move(content);
    // Keys are normalized but not link-resolved, so "/a/./b" is stored as "/a/b". An existing
    // entry at that path is replaced whatever its kind.
    _entries[join(split(path))] = std::move(e);
}

void FakeKernel::addLink(const std::string& path, const std::string& target)
{
    std::lock_guard guard(_mutex);
    Entry e;
    e.kind = Entry::Kind::Link;
    // The target is stored as written; a relative one is resolved later against the link's folder
    // by `resolveLocked`.
    e.content = target;
    _entries[join(split(path))] = std::move(e);
}

void FakeKernel::addDevice(const std::string& path, platform::linuxhost::DeviceNode id, NodeFactory open)
{
    std::lock_guard guard(_mutex);
    Entry e;
    e.kind = Entry::Kind::Device;
    e.id = id;
    e.open = std::move(open);
    _entries[join(split(path))] = std::move(e);
}

void FakeKernel::removeTree(const std::string& path)
{
    std::lock_guard guard(_mutex);
    const std::string root = join(split(path));
    for (auto it = _entries.begin(); it != _entries.end();) {
        // The trailing "/" keeps removing "/dev/sd" from also taking "/dev/sdb".
        if (it->first == root || it->first.rfind(root + "/", 0) == 0)
            it = _entries.erase(it);
        else
            ++it;
    }
}

void FakeKernel::clear()
{
    std::lock_guard guard(_mutex);
    // Only entries are dropped; open descriptors, file-system sizes and the refresher remain.
    _entries.clear();
}

void FakeKernel::setRefresh(std::function<void(FakeKernel&)> refresh)
{
    std::lock_guard guard(_mutex);
    _refresh = std::move(refresh);
}

void FakeKernel::setFileSystemSize(const std::string& path, const struct statvfs& size)
{
    std::lock_guard guard(_mutex);
    _sizes[join(split(path))] = size;
}

std::size_t FakeKernel::openDescriptors() const
{
    std::lock_guard guard(_mutex);
    return _open.size();
}

void FakeKernel::refreshTree()
{
    // Called with the mutex held; the refresher adds entries through the public calls.
    if (_refresh && !_refreshing) {
        // The flag keeps a refresh from starting another one while it runs.
        _refreshing = true;
        _refresh(*this);
        _refreshing = false;
    }
}

std::string FakeKernel::resolveLocked(const std::string& path, int depth) const
{
    // More than 40 link hops gives an empty string, which `canonical` returns as not found and
    // which matches no entry in the other lookups.
    if (depth > 40)
        return {};
    const auto parts = split(path);
    std::string done;  // the part resolved so far, "" for the root
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "..") {
            // ".." removes the last component of the part already resolved, so it applies after
            // any links followed; at the root it leaves "".
            done.erase(done.empty() ? 0 : done.rfind('/'));
            continue;
        }
        if (parts[i] == ".")
            continue;
        const std::size_t parent = done.size();
        done += "/" + parts[i];
        auto it = _entries.find(done);
        if (it != _entries.end() && it->second.kind == Entry::Kind::Link) {
            const std::string& target = it->second.content;
            // A relative target is placed under the link's parent folder and an absolute one
            // starts afresh. For example, the link "/dev/disk/by-id/x" with target "../../sdb"
            // becomes "/dev/disk/by-id/../../sdb", which resolves to "/dev/sdb".
            std::string next = (target.empty() || target[0] != '/') ? done.substr(0, parent) : std::string();
            for (const auto& p : split(target))
                next += "/" + p;
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                next += "/" + parts[j];
            // The remaining parts are appended and the whole path resolved again, so links in the
            // target and in later parts are followed too.
            return resolveLocked(next.empty() ? "/" : next, depth + 1);
        }
    }
    // Components that match no entry pass through unchanged, so the result may name something that
    // does not exist.
    return done.empty() ? "/" : done;
}

std::string FakeKernel::canonical(const std::string& path)
{
    std::lock_guard guard(_mutex);
    refreshTree();
    const std::string resolved = resolveLocked(path);
    if (resolved.empty())
        return {};
    if (_entries.count(resolved))
        return resolved;
    // A folder exists when something lies below it.
    auto it = _entries.lower_bound(resolved + "/");
    if (it != _entries.end() && it->first.rfind(resolved + "/", 0) == 0)
        return resolved;
    // The root counts as existing even when the tree is empty.
    return resolved == "/" ? resolved : std::string();
}

bool FakeKernel::readFile(const std::string& path, std::string& out)
{
    std::lock_guard guard(_mutex);
    refreshTree();
    auto it = _entries.find(resolveLocked(path));
    // Links are followed first; folders and device nodes are not readable as files.
    if (it == _entries.end() || it->second.kind != Entry::Kind::File)
        return false;
    out = it->second.content;
    return true;
}

std::vector<std::string> FakeKernel::listFolder(const std::string& path)
{
    std::lock_guard guard(_mutex);
    refreshTree();
    const std::string root = resolveLocked(path);
    // The root's prefix stays "/" so names are not read after a doubled slash.
    const std::string prefix = root == "/" ? "/" : root + "/";
    std::set<std::string> names;
    for (auto it = _entries.lower_bound(prefix); it != _entries.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::string rest = it->first.substr(prefix.size());
        // Only the first component below the folder is kept, and the set removes repeats. For
        // example, "/sys/block/sdb/size" and "/sys/block/sdb/dev" list "sdb" once, in sorted
        // order.
        names.insert(rest.substr(0, rest.find('/')));
    }
    return {names.begin(), names.end()};
}

int FakeKernel::open(const std::string& path, int flags, int& err)
{
    std::lock_guard guard(_mutex);
    refreshTree();
    auto it = _entries.find(resolveLocked(path));
    if (it == _entries.end()) {
        err = ENOENT;
        return -1;
    }
    if (it->second.kind != Entry::Kind::Device) {
        err = EACCES;  // the double opens device nodes only
        return -1;
    }
    std::unique_ptr<FakeNode> node = it->second.open(flags, err);
    if (!node) {
        // A factory that fails without setting an error is reported as ENXIO.
        if (err == 0)
            err = ENXIO;
        return -1;
    }
    // Descriptors count up from `_nextFd` and are not handed out again after `close`.
    const int fd = _nextFd++;
    _open.emplace(fd, Open{std::shared_ptr<FakeNode>(std::move(node)), it->second.id});
    err = 0;
    return fd;
}

void FakeKernel::close(int fd)
{
    // Declared before the guard, so it is destroyed after the lock is released and the node's
    // destructor, such as a claim release, runs outside the mutex.
    std::shared_ptr<FakeNode> last;
    std::lock_guard guard(_mutex);
    auto it = _open.find(fd);
    if (it == _open.end())
        return;
    last = std::move(it->second.node);
    _open.erase(it);
}

std::shared_ptr<FakeNode> FakeKernel::nodeOf(int fd, platform::linuxhost::DeviceNode* id)
{
    std::lock_guard guard(_mutex);
    auto it = _open.find(fd);
    if (it == _open.end())
        return nullptr;
    if (id)
        *id = it->second.id;
    // Returns a shared copy, so the node stays alive for a call in progress even if the descriptor
    // is closed meanwhile.
    return it->second.node;
}

// Node calls run without the kernel's lock, so a blocking read does not hold up others.
long FakeKernel::read(int fd, std::span<std::uint8_t> buffer, int& err)
{
    auto node = nodeOf(fd);
    if (!node) {
        err = EBADF;
        return -1;
    }
    return node->read(buffer, err);
}

long FakeKernel::write(int fd, std::span<const std::uint8_t> bytes, int& err)
{
    auto node = nodeOf(fd);
    if (!node) {
        err = EBADF;
        return -1;
    }
    return node->write(bytes, err);
}

int FakeKernel::poll(int fd, short events, int timeoutMs, short& revents, int& err)
{
    auto node = nodeOf(fd);
    if (!node) {
        err = EBADF;
        return -1;
    }
    return node->poll(events, timeoutMs, revents, err);
}

int FakeKernel::ioctl(int fd, unsigned long request, void* argument, int& err)
{
    auto node = nodeOf(fd);
    if (!node) {
        err = EBADF;
        return -1;
    }
    return node->ioctl(request, argument, err);
}

bool FakeKernel::deviceOf(const std::string& path, platform::linuxhost::DeviceNode& out, int& err)
{
    std::lock_guard guard(_mutex);
    refreshTree();
    auto it = _entries.find(resolveLocked(path));
    if (it == _entries.end() || it->second.kind != Entry::Kind::Device) {
        // ENOENT when nothing is there, EINVAL when the path names a file rather than a device.
        err = it == _entries.end() ? ENOENT : EINVAL;
        return false;
    }
    out = it->second.id;
    err = 0;
    return true;
}

bool FakeKernel::deviceOf(int fd, platform::linuxhost::DeviceNode& out, int& err)
{
    if (!nodeOf(fd, &out)) {
        err = EBADF;
        return false;
    }
    err = 0;
    return true;
}

bool FakeKernel::fileSystemSize(const std::string& path, struct statvfs& out, int& err)
{
    std::lock_guard guard(_mutex);
    // Sizes are looked up by normalized path with no refresh or link resolution, so the path must
    // match the one given to `setFileSystemSize`.
    auto it = _sizes.find(join(split(path)));
    if (it == _sizes.end()) {
        err = ENOENT;
        return false;
    }
    out = it->second;
    err = 0;
    return true;
}

int FakeKernel::unmount(const std::string& target, int flags, int& err)
{
    if (onUnmount)
        return onUnmount(target, flags, err);
    // With no hook set, every unmount fails with EINVAL.
    err = EINVAL;  // not mounted
    return -1;
}

int FakeKernel::run(const std::vector<std::string>& argv, int& err)
{
    if (onRun)
        return onRun(argv, err);
    // With no hook set, every run fails with ENOENT.
    err = ENOENT;
    return -1;
}

}  // namespace testsupport
