// A named pipe fed from a thread, so that a source can be a pipe in tests:
// what a shell gives with `cat a.bmp | gp32conv -i /dev/stdin ...`.
#pragma once

#if !defined(_WIN32)

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class FifoWriter {
public:
    // Makes the pipe at `path` and writes `bytes` into it once a reader
    // opens it; a reader that stops early ends the writing.
    FifoWriter(std::string path, std::vector<std::uint8_t> bytes) : path_(std::move(path)), bytes_(std::move(bytes))
    {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        if (made_)
            thread_ = std::thread([this] { feed(); });
    }
    ~FifoWriter()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (made_)
            unlink(path_.c_str());
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool made() const { return made_; }

private:
    void feed()
    {
        // A reader that closes early must not kill the test program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Waits for a reader without blocking, so that a test whose reader
        // never comes still ends.
        int fd = -1;
        while (fd < 0 && !stop_) {
            fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (std::size_t done = 0; done < bytes_.size();) {
            const ssize_t wrote = write(fd, bytes_.data() + done, bytes_.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                break;
            done += std::size_t(wrote);
        }
        close(fd);
    }

    std::string path_;
    std::vector<std::uint8_t> bytes_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

#endif
