#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

// Another process that runs one SDK operation on a signal, as a second program on the same
// machine would. Forked while the test holds nothing, so it starts with the test's listing;
// it waits for go(), runs the operation and ends with its result as exit status.
class Intruder {
public:
    explicit Intruder(const std::function<int()>& operation)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        _pid = ::fork();
        if (_pid < 0)
            throw std::runtime_error("fork");
        if (_pid == 0) {
            ::close(fds[1]);
            char go = 0;
            const bool started = ::read(fds[0], &go, 1) == 1;
            ::_exit(started ? operation() & 0xFF : kNeverStarted);
        }
        ::close(fds[0]);
        _signal = fds[1];
    }
    ~Intruder()
    {
        if (_signal >= 0)
            ::close(_signal);
        if (_pid > 0 && !_ended) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    Intruder(const Intruder&) = delete;
    Intruder& operator=(const Intruder&) = delete;

    // Lets it run its operation.
    void go()
    {
        const char go = 1;
        if (::write(_signal, &go, 1) != 1)
            throw std::runtime_error("signal");
    }

    // Gives it up to `ms` of real time to end; true when it did.
    bool endsWithin(std::chrono::milliseconds ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + ms;
        while (!_ended && std::chrono::steady_clock::now() < deadline) {
            collect(WNOHANG);
            if (!_ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return _ended;
    }

    // Its operation's result, once it has ended (waits for it); kNeverStarted without go().
    int result()
    {
        if (_signal >= 0) {
            ::close(_signal);
            _signal = -1;
        }
        collect(0);
        return _result;
    }

    static constexpr int kNeverStarted = 255;

private:
    void collect(int options)
    {
        if (_ended)
            return;
        int status = 0;
        if (::waitpid(_pid, &status, options) == _pid) {
            _ended = true;
            _result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }

    pid_t _pid = -1;
    int _signal = -1;
    bool _ended = false;
    int _result = -1;
};
