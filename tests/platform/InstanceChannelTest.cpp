/*
 * Exercises the Unix-domain socket through which a newly opened instance asks the one before it to
 * close. The tests redirect the environment variables that the runtime folder is chosen from, so
 * the sockets land in temporary folders and plain socket calls can reach them by path. Channels
 * opened under one name then stand for successive program instances within a single process. Their
 * close callbacks count in atomics, because the test thread only polls and sleeps in WaitFor while
 * they run elsewhere.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/instance/InstanceChannel.h"
#include "support/TempDir.h"

using platform::InstanceChannel;

namespace {

// Points the runtime folder at a private temporary one for the test's length.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // The value is copied at once because setenv may invalidate the pointer getenv gave, and a
        // std::string must not be assigned from null.
        if (old)
            m_old = old;
        // Kept apart from the text so that a variable set to an empty string is restored as empty,
        // not unset.
        m_hadOld = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::string Socket(const std::string& name) const { return m_dir.File(name + ".socket"); }

private:
    testsupport::TempDir m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

// Polls every 5 ms for at most two seconds and returns as soon as the count is reached. A higher
// count passes as well, so a test that needs an exact number compares the counter itself
// afterwards.
bool WaitFor(const std::atomic<int>& counter, int value)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (counter.load() < value && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return counter.load() >= value;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test goes on.
void Send(const std::string& path, const std::string& text)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    close(fd);
}

} // namespace

TEST(InstanceChannel, TheNewestInstanceClosesOnlyTheOneBeforeIt)
{
    // Declared before the channels and so destroyed after them: the redirected variable and the
    // folder last until they have closed.
    RuntimeFolder folder;
    EXPECT_EQ(InstanceChannel::RuntimeFolder(), std::getenv("XDG_RUNTIME_DIR"));
    std::atomic<int> firstClosed{0}, secondClosed{0};
    auto first = std::make_unique<InstanceChannel>();
    ASSERT_TRUE(first->Open("Mixer", [&] { ++firstClosed; }));
    EXPECT_FALSE(first->AskedOlderInstance());
    struct stat st;
    ASSERT_EQ(stat(folder.Socket("Mixer").c_str(), &st), 0);
    // The mask 077 picks the group and other bits: 0600 leaves 0, while 0660 would leave 060.
    EXPECT_EQ(st.st_mode & 077, 0u);

    InstanceChannel second;
    ASSERT_TRUE(second.Open("Mixer", [&] { ++secondClosed; }));
    EXPECT_TRUE(second.AskedOlderInstance());
    EXPECT_TRUE(WaitFor(firstClosed, 1));

    // The older one going away must leave the newer one's socket in place.
    first.reset();
    ASSERT_EQ(access(folder.Socket("Mixer").c_str(), F_OK), 0);

    std::atomic<int> thirdClosed{0};
    InstanceChannel third;
    ASSERT_TRUE(third.Open("Mixer", [&] { ++thirdClosed; }));
    EXPECT_TRUE(third.AskedOlderInstance());
    EXPECT_TRUE(WaitFor(secondClosed, 1));
    // The third instance's request went to the second alone: the first still counts one close, and
    // the newest has received none.
    EXPECT_EQ(firstClosed.load(), 1);
    EXPECT_EQ(thirdClosed.load(), 0);
}

TEST(InstanceChannel, AnythingButTheCloseRequestIsIgnored)
{
    RuntimeFolder folder;
    std::atomic<int> closed{0};
    InstanceChannel channel;
    ASSERT_TRUE(channel.Open("Mixer", [&] { ++closed; }));
    // Near misses of the request: nothing at all, a prefix, the word without its newline, other
    // capitals, the request twice over one connection, and another word.
    for (const char* text : {"", "clos", "close", "CLOSE\n", "close\nclose\n", "quit\n"})
        Send(folder.Socket("Mixer"), text);
    Send(folder.Socket("Mixer"), "close\n");
    EXPECT_TRUE(WaitFor(closed, 1));
    // Leaves time for a late callback, so that a total of 1 proves the valid request alone was
    // counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(closed.load(), 1);
}

TEST(InstanceChannel, SomethingElseAtTheNameIsLeftAlone)
{
    RuntimeFolder folder;
    { std::ofstream(folder.Socket("Mixer")) << "not a socket"; }
    InstanceChannel channel;
    EXPECT_FALSE(channel.Open("Mixer", [] {}));
    std::ifstream in(folder.Socket("Mixer"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a socket");
}

TEST(InstanceChannel, ARuntimeFolderOthersCanReachIsNotUsed)
{
    RuntimeFolder folder;
    chmod(std::getenv("XDG_RUNTIME_DIR"), 0777);
    std::string used = InstanceChannel::RuntimeFolder();
    EXPECT_NE(used, std::getenv("XDG_RUNTIME_DIR"));
    if (!used.empty()) {
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link would not pass on the strength of
        // its target's owner and mode.
        ASSERT_EQ(lstat(used.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
}

namespace {

// Returns a connected descriptor that the caller must close, or -1. Being non-blocking, connect
// fails at once when the backlog is full instead of waiting, which lets the caller try again.
int ConnectNonBlocking(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends one byte of a request that never ends, again and again, reconnecting when cut off.
class Dribbler {
public:
    explicit Dribbler(const std::string& path)
        : m_thread([this, path] {
              int fd = -1;
              while (!m_stop) {
                  if (fd < 0)
                      fd = ConnectNonBlocking(path);
                  // MSG_NOSIGNAL turns a send to a closed peer into an error return; otherwise
                  // SIGPIPE would end the whole test program.
                  if (fd >= 0 && send(fd, "c", 1, MSG_NOSIGNAL) != 1) {
                      close(fd);
                      fd = -1;
                      ++m_cut;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
              if (fd >= 0)
                  close(fd);
          })
    {
    }
    // The flag has to be set before the join, or the loop would never end. The join can last as
    // long as one 200 ms sleep.
    ~Dribbler()
    {
        m_stop = true;
        m_thread.join();
    }
    int Cut() const { return m_cut; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cut{0};
    // Declared last because members are initialised in order: the thread reads m_stop and m_cut as
    // soon as it starts.
    std::thread m_thread;
};

} // namespace

TEST(InstanceChannel, SlowAndSilentPeersHoldUpNeitherTheHandOverNorEachOther)
{
    RuntimeFolder folder;
    std::atomic<int> firstClosed{0};
    auto first = std::make_unique<InstanceChannel>();
    ASSERT_TRUE(first->Open("Mixer", [&] { ++firstClosed; }));
    const std::string path = folder.Socket("Mixer");
    std::vector<std::unique_ptr<Dribbler>> dribblers;
    for (int i = 0; i < 3; ++i)
        dribblers.push_back(std::make_unique<Dribbler>(path));
    // More silent peers than the backlog and the served peers together hold: each is taken off
    // the backlog as soon as it arrives.
    std::vector<int> silent;
    // Failed attempts pause for 2 ms each, so the loop gives up after some four seconds if no
    // connection is ever accepted.
    for (int attempt = 0; attempt < 2000 && silent.size() < 60; ++attempt) {
        int fd = ConnectNonBlocking(path);
        if (fd >= 0)
            silent.push_back(fd);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));   // backlog full for now
    }
    EXPECT_EQ(silent.size(), 60u);

    InstanceChannel second;
    ASSERT_TRUE(second.Open("Mixer", [] {}));
    EXPECT_TRUE(second.AskedOlderInstance());
    EXPECT_TRUE(WaitFor(firstClosed, 1));
    // A peer that never finishes its request is cut off at its deadline.
    for (int i = 0; i < 500 && dribblers[0]->Cut() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(dribblers[0]->Cut(), 0);
    dribblers.clear();
    first.reset();   // with peers still connected, the exit does not wait for them
    for (int fd : silent)
        close(fd);
    EXPECT_EQ(firstClosed.load(), 1);
}

TEST(InstanceChannel, AFolderSomeoneElseMadeInTheSharedTempFolderGivesWayToOneOfOurOwn)
{
    testsupport::TempDir shared, cache;
    const std::string squatted = shared.File("kestralume-" + std::to_string(geteuid()));
    ASSERT_EQ(mkdir(squatted.c_str(), 0777), 0);
    // mkdir's mode is cut down by the umask, for example 0777 to 0755 under 022; chmod's is not.
    chmod(squatted.c_str(), 0777);
    // As root the folder can be given to another user; otherwise a folder open to all stands for it.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(squatted.c_str(), 65534, 65534), 0);
    }
    // An empty value means that the variable is unset for the test; old and had hold what to put
    // back.
    struct Env {
        const char* name;
        std::string value;
        std::string old;
        bool had;
    } env[] = {{"XDG_RUNTIME_DIR", "", "", false}, {"TMPDIR", shared.Path(), "", false}, {"XDG_CACHE_HOME", cache.File("cache"), "", false}};
    for (Env& e : env) {
        const char* v = std::getenv(e.name);
        e.had = v != nullptr;
        e.old = v ? v : "";
        if (e.value.empty())
            unsetenv(e.name);
        else
            setenv(e.name, e.value.c_str(), 1);
    }
    const std::string used = InstanceChannel::RuntimeFolder();
    std::atomic<int> closed{0};
    {
        // Both channels close at the end of this block, before the variables are restored. The
        // checks up to there are EXPECTs, since an ASSERT would return early and leave the
        // environment changed for later tests.
        InstanceChannel first, second;
        EXPECT_TRUE(first.Open("Mixer", [&] { ++closed; }));
        EXPECT_TRUE(second.Open("Mixer", [] {}));
        EXPECT_TRUE(second.AskedOlderInstance());
        EXPECT_TRUE(WaitFor(closed, 1));
    }
    for (const Env& e : env)
        e.had ? setenv(e.name, e.old.c_str(), 1) : unsetenv(e.name);

    EXPECT_EQ(used, cache.File("cache") + "/kestralume-" + std::to_string(geteuid()));
    struct stat st;
    ASSERT_EQ(lstat(used.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}
