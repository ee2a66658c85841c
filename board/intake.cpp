// The proof pool and the group-commit writer.
#include "board/intake.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr int PROOF_NICENESS = 10;

}  // namespace

ProofPool::ProofPool(int threads, std::size_t capacity) : capacity_(capacity) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

ProofPool::~ProofPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool ProofPool::offer(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (jobs_.size() >= capacity_ || stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void ProofPool::work() {
    // Proofs are the long work; the writer, the database and the threads that read and answer
    // connections each do a little at a time and wait on one another, so a proof gives way
    // to them at once rather than at the end of its time slice.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), PROOF_NICENESS);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

EntryWriter::EntryWriter(Store& store, std::size_t max_batch)
    : store_(store), max_batch_(max_batch), thread_([this] { work(); }) {}

EntryWriter::~EntryWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    thread_.join();
}

void EntryWriter::add(NewEntry entry, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(std::move(entry), std::move(done));
    }
    ready_.notify_one();
}

void EntryWriter::work() {
    for (;;) {
        std::vector<std::pair<NewEntry, Done>> batch;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            if (waiting_.size() <= max_batch_) {
                batch.swap(waiting_);
            } else {
                batch.assign(std::make_move_iterator(waiting_.begin()),
                             std::make_move_iterator(waiting_.begin() + static_cast<std::ptrdiff_t>(max_batch_)));
                waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(max_batch_));
            }
        }
        std::vector<NewEntry> entries;
        entries.reserve(batch.size());
        const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        for (auto& [entry, done] : batch) {
            last_us_ = now > last_us_ ? now : last_us_ + 1;
            entry.created_us = last_us_;
            entries.push_back(entry);
        }
        try {
            const std::vector<AddResult> results = store_.add_entries(entries);
            for (std::size_t i = 0; i < batch.size(); ++i) batch[i].second(&results[i], nullptr);
        } catch (const StoreError& error) {
            for (auto& item : batch) item.second(nullptr, &error);
        }
    }
}
