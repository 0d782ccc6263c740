/*
 * Runs posted jobs on threads in two ways, both from a mutex-guarded deque that is emptied from
 * the front. ThreadPool starts its workers in the constructor, and they sleep on a condition
 * variable until a job or the stop flag comes. LooseThreads starts a detached thread on a post
 * while under its limit, and a thread leaves when it finds the queue empty.
 */
#include "util/thread_pool.h"

namespace util {

ThreadPool::ThreadPool(unsigned threads) {
    if (threads == 0) threads = 1;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void ThreadPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_);
        jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
}

void ThreadPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_);
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tests the queue and not stopping_, so jobs queued before the destructor ran are
            // still done before a worker leaves.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

struct LooseThreads::State {
    std::mutex m;
    std::deque<std::function<void()>> jobs;
    unsigned running = 0;
    unsigned limit = 1;

    // While a job is queued at least one thread runs.
    static void work(const std::shared_ptr<State>& state) {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(state->m);
                if (state->jobs.empty()) {
                    // Counted down under the same lock that saw the queue empty, so post() cannot
                    // rely on a thread that is already leaving.
                    --state->running;
                    return;
                }
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
            }
            job();
        }
    }
};

LooseThreads::LooseThreads(unsigned limit) : state_(std::make_shared<State>()) { state_->limit = limit ? limit : 1; }

void LooseThreads::post(std::function<void()> job) {
    std::unique_lock lock(state_->m);
    state_->jobs.push_back(std::move(job));
    if (state_->running >= state_->limit) return;
    ++state_->running;
    lock.unlock();
    try {
        // The thread holds its own shared_ptr, so the state outlives the LooseThreads object.
        std::thread([state = state_] { State::work(state); }).detach();
    } catch (const std::system_error&) {
        lock.lock();
        // A thread still running takes the job in its turn.
        if (--state_->running > 0) return;
        state_->jobs.pop_back();
        throw;
    }
}

}  // namespace util
