// A fixed set of worker threads running posted jobs in order of arrival,
// and a bounded set for jobs that wait long on something outside.
// Thread safety: post() may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace util {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> job);

    // Runs fn on the pool and waits for its result; an exception inside is
    // rethrown here.
    template <class F>
    auto run_and_wait(F&& fn) -> decltype(fn()) {
        using R = decltype(fn());
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
        auto fut = task->get_future();
        post([task] { (*task)(); });
        return fut.get();
    }

private:
    void work();
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// At most `limit` threads for jobs that wait on the network or on another
// program: a thread starts as a job comes while fewer run, and ends once no
// job is left; past the limit a job waits its turn, in order of arrival. The
// threads are never joined: the set can be let go with jobs still running or
// queued, and they run to their end on their own.
class LooseThreads {
public:
    explicit LooseThreads(unsigned limit);
    LooseThreads(const LooseThreads&) = delete;
    LooseThreads& operator=(const LooseThreads&) = delete;

    // Throws std::system_error, the job not taken, when no thread runs and
    // none can be started.
    void post(std::function<void()> job);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace util
