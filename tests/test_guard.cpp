// A second start while the program runs: the guard's box, and nothing else of the start.
#include <gtest/gtest.h>

#include <grp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/app.h"
#include "test_eventually.h"
#include "test_settings_fixture.h"

namespace tokibako::testing {
namespace {

class Guard : public ClockWindowTest {
protected:
    // The clock started with the real guard, in the fixture's home, shown and then hidden.
    Clock StartHiddenWithTheRealGuard() const
    {
        platform::seams::SetPrevInstance(std::nullopt);
        auto form = Start();
        form->Show();
        form->ToggleVisibility();
        return form;
    }
};

TEST_F(Guard, ASecondStartShowsTheWarningAndEndsWithoutTouchingTheFile)
{
    const Bytes saved = Words({1500, 1500, 0, 0, 0, 0, -1, -1, 7, -1, 0, 0, -1, -1}, 2);
    const struct {
        const char* what;
        bool fileExists;
    } cases[] = {{"a saved record", true}, {"no file yet", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileExists)
            WriteSettings(saved);
        else
            fs::remove(SettingsFile());
        platform::seams::SetPrevInstance(true);
        platform::seams::MessageBoxes().clear();
        Clock form(new Form1);
        EXPECT_THROW(form->Form_Load(), platform::seams::EndCalled);
        ASSERT_EQ(platform::seams::MessageBoxes().size(), 1u);
        EXPECT_EQ(platform::seams::MessageBoxes()[0].text, "すでに起動しています");
        EXPECT_EQ(platform::seams::MessageBoxes()[0].title, "二重起動！");
        EXPECT_EQ(platform::seams::MessageBoxes()[0].style, 48);
        EXPECT_FALSE(form->Visible());
        EXPECT_FALSE(form->Form2Loaded());
        EXPECT_FALSE(platform::seams::ShownNotifyIcon(form->hWnd(), 1));
        if (c.fileExists)
            EXPECT_EQ(ReadSettings(), saved);
        else
            EXPECT_FALSE(fs::exists(SettingsFile()));
        EXPECT_EQ(fs::directory_iterator(folder) == fs::directory_iterator(), !c.fileExists);
    }
}

// The request socket of the running copy, beside its lock in ~/.local/state.
fs::path RequestSocket(const fs::path& home)
{
    for (const auto& entry : fs::directory_iterator(home / ".local" / "state"))
        if (fs::exists(entry.path() / "instance.sock"))
            return entry.path() / "instance.sock";
    return {};
}

// A process of another user (nobody) says the one thing a later copy may say; the pipe
// tells when the running copy has taken the datagram off its socket.
pid_t RequestAsAnotherUser(const fs::path& socketPath, int done)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    // The socket's folder is closed to others: the way in is opened first, as a
    // descriptor handed over would be.
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
        _exit(2);
    static const char request[] = "tokibako:come-back";
    if (send(fd, request, sizeof request - 1, 0) != ssize_t(sizeof request - 1))
        _exit(3);
    // A datagram counts against its sender until the receiver has read it.
    for (int queued = 1; queued > 0;)
        if (ioctl(fd, SIOCOUTQ, &queued) != 0)
            _exit(4);
        else if (queued > 0)
            poll(nullptr, 0, 1);
    _exit(write(done, "x", 1) == 1 ? 0 : 5);
}

bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// With no notification area, a later copy may ask the running one to show its hidden
// windows again; a process of another user may not.
TEST_F(Guard, OnlyTheSameUsersRequestBringsAHiddenClockBack)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    auto form = StartHiddenWithTheRealGuard();
    ASSERT_FALSE(form->Visible());
    const fs::path socketPath = RequestSocket(home);
    ASSERT_FALSE(socketPath.empty());

    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t other = RequestAsAnotherUser(socketPath, done[1]);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(PollUntil([&] { return Readable(done[0]); }, std::chrono::seconds(30))) << "the request was never read";
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(done[0]);
    close(done[1]);
    platform::DoEvents();  // what the request set going runs now
    EXPECT_FALSE(form->Visible());

    // The same request of this user's own does bring it back.
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    static const char request[] = "tokibako:come-back";
    ASSERT_EQ(sendto(fd, request, sizeof request - 1, 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
              ssize_t(sizeof request - 1));
    close(fd);
    EXPECT_TRUE(PollUntil([&] { return form->Visible(); }, std::chrono::seconds(30)));
}

// A socket of this user's that speaks to the running copy's request socket.
class RequestSender {
public:
    explicit RequestSender(const fs::path& socketPath) : m_fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        m_connected = m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RequestSender()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RequestSender(const RequestSender&) = delete;
    RequestSender& operator=(const RequestSender&) = delete;

    // Sends one datagram and lets the running copy's events run until it has read it (a
    // datagram counts against its sender until then).
    bool SendAndWaitUntilRead(const std::string& bytes)
    {
        if (!m_connected || send(m_fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
            return false;
        return PollUntil([&] {
            int queued = 1;
            return ioctl(m_fd, SIOCOUTQ, &queued) == 0 && queued == 0;
        });
    }

private:
    int m_fd;
    bool m_connected = false;
};

// Only the whole message, nothing more and nothing less, is the request to come back.
TEST_F(Guard, ADatagramThatIsNotExactlyTheRequestIsIgnored)
{
    auto form = StartHiddenWithTheRealGuard();
    ASSERT_FALSE(form->Visible());
    const fs::path socketPath = RequestSocket(home);
    ASSERT_FALSE(socketPath.empty());
    RequestSender sender(socketPath);

    const std::string request = "tokibako:come-back";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the request and its terminating zero", request + '\0'},
        {"the request and a line's end", request + "\n"},
        {"the request twice", request + request},
        {"the request and a page more", request + std::string(4096, 'x')},
        {"all of the request but its last byte", request.substr(0, request.size() - 1)},
        {"the request's first byte", request.substr(0, 1)},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sender.SendAndWaitUntilRead(c.bytes)) << "the datagram was never read";
        platform::DoEvents();  // what it might have set going runs now
        EXPECT_FALSE(form->Visible());
        if (form->Visible())
            form->ToggleVisibility();  // hidden again for the next case
    }
    ASSERT_TRUE(sender.SendAndWaitUntilRead(request));
    EXPECT_TRUE(PollUntil([&] { return form->Visible(); }));
}

}  // namespace
}  // namespace tokibako::testing
