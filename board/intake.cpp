// The proof pool and the group-commit writer.
#include "board/intake.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

EntryWriter::EntryWriter(Store& store, std::size_t max_batch, std::chrono::microseconds gather, std::size_t spread)
    : store_(store), max_batch_(max_batch), gather_(gather), spread_(spread), answering_([this] { answer(); }) {
    for (int i = 0; i < std::max(1, store.writers()); ++i) writers_.emplace_back([this] { work(); });
}

EntryWriter::~EntryWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    arrived_.notify_all();
    for (std::thread& t : writers_) t.join();
    {
        std::lock_guard lock(answer_mutex_);
        writer_done_ = true;
    }
    answer_ready_.notify_all();
    answering_.join();
}

void EntryWriter::expect() {
    std::lock_guard lock(mutex_);
    ++expected_;
}

void EntryWriter::forget() {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        wake = settled();
    }
    if (wake) arrived_.notify_one();
}

void EntryWriter::add(NewEntry entry, Done done) {
    bool wake = false;
    bool begin = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(std::move(entry), std::move(done));
        wake = settled();
        begin = may_begin();
    }
    if (wake) {
        arrived_.notify_one();
    } else if (begin) {
        ready_.notify_one();
    }
}

bool EntryWriter::settled() {
    if (expected_ > 0) --expected_;
    // The writer that gathers is woken only when it may begin: each wake costs a switch of
    // threads, taken from the proofs.
    return gathering_ && gathered_enough();
}

bool EntryWriter::gathered_enough() const { return expected_ == 0 || waiting_.size() >= max_batch_; }

bool EntryWriter::may_begin() const {
    return !waiting_.empty() && !gathering_ && (busy_ == 0 || waiting_.size() >= spread_);
}

void EntryWriter::work() {
    for (;;) {
        std::vector<std::pair<NewEntry, Done>> batch;
        std::vector<NewEntry> entries;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || may_begin(); });
            if (!stopping_) {
                gathering_ = true;
                arrived_.wait_for(lock, gather_, [this] { return stopping_ || gathered_enough(); });
                gathering_ = false;
            }
            if (waiting_.empty()) {
                if (stopping_) return;
                continue;
            }
            if (waiting_.size() <= max_batch_) {
                batch.swap(waiting_);
            } else {
                batch.assign(std::make_move_iterator(waiting_.begin()),
                             std::make_move_iterator(waiting_.begin() + static_cast<std::ptrdiff_t>(max_batch_)));
                waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(max_batch_));
            }
            // Under the lock, so that created_us rises from one writer's batch to the next's.
            entries.reserve(batch.size());
            const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
            for (auto& [entry, done] : batch) {
                last_us_ = now > last_us_ ? now : last_us_ + 1;
                entry.created_us = last_us_;
                entries.push_back(std::move(entry));
            }
            ++busy_;
            if (may_begin()) ready_.notify_one();  // what is left may make another batch
        }
        Committed committed;
        try {
            committed.results = store_.add_entries(entries);
        } catch (const StoreError& error) {
            committed.error = error;
        }
        {
            std::lock_guard lock(mutex_);
            --busy_;
            if (may_begin()) ready_.notify_one();
        }
        for (auto& item : batch) committed.done.push_back(std::move(item.second));
        {
            std::unique_lock lock(answer_mutex_);
            committed_.push_back(std::move(committed));
            answer_ready_.notify_one();
            // The next batch is begun once this one is being flushed, not before: what
            // arrives meanwhile joins it, so that a commit's own cost is shared by many.
            flushing_.wait(lock, [this] { return committed_.empty(); });
        }
    }
}

void EntryWriter::answer() {
    for (;;) {
        std::deque<Committed> batches;
        {
            std::unique_lock lock(answer_mutex_);
            answer_ready_.wait(lock, [this] { return writer_done_ || !committed_.empty(); });
            if (committed_.empty()) return;
            batches.swap(committed_);
            flushing_.notify_all();
        }
        // Every batch committed so far made durable at once, while the writer goes on.
        std::optional<StoreError> unflushed;
        try {
            store_.make_durable();
        } catch (const StoreError& error) {
            unflushed = error;
        }
        for (Committed& batch : batches) {
            if (!batch.error && unflushed) batch.error = unflushed;
            for (std::size_t i = 0; i < batch.done.size(); ++i) {
                if (batch.error) {
                    batch.done[i](nullptr, &*batch.error);
                } else {
                    batch.done[i](&batch.results[i], nullptr);
                }
            }
        }
    }
}
