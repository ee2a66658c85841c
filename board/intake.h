// The way in for runs: a bounded queue of proofs worked by a pool of threads, and the one
// writer that commits the proven entries that arrive together in one transaction.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "board/store.h"

// Proofs wait here; never on the threads that read connections.
class ProofPool {
public:
    ProofPool(int threads, std::size_t capacity);
    ~ProofPool();  // finishes the jobs already taken
    // False, and the job dropped, when `capacity` jobs already wait.
    bool offer(std::function<void()> job);

private:
    void work();
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Group commit: every entry waiting when a writer is free goes into its next transaction,
// and each is answered only once that transaction is on disk. The writers' threads (as many
// as the store's writers()) do nothing but the transactions: one more thread makes the
// committed batches durable (one flush for all that wait) and answers, while the writers
// commit the next batches, each begun once the writer's last one is being flushed.
// While entries are on their way (their proofs under way), a writer waits for them, at most
// `gather`, before it begins: proofs that end one after another share one commit rather
// than each paying for a commit and a flush of its own.
// A second transaction is begun beside one under way only once `spread` entries wait for
// it: one writer keeps up with a steady load in fewer, larger commits, and the others join
// in when entries pile up behind it.
class EntryWriter {
public:
    // `result` is null and `error` set when the batch's transaction failed or could not be
    // flushed.
    using Done = std::function<void(const AddResult* result, const StoreError* error)>;

    static constexpr std::chrono::microseconds GATHER{2000};
    static constexpr std::size_t SPREAD = 64;

    explicit EntryWriter(Store& store, std::size_t max_batch = 512, std::chrono::microseconds gather = GATHER,
                         std::size_t spread = SPREAD);
    ~EntryWriter();  // commits and answers what waits, then stops
    // An entry is on its way. Each expect() is ended by add() or, when no entry comes (its
    // proof refused the run, or was never begun), by forget().
    void expect();
    void forget();
    // Takes the entry (ending an expect(), if one is open); `done` is called on the answering
    // thread. created_us is set here, rising through the batch, so that a tie goes to the
    // entry that came first.
    void add(NewEntry entry, Done done);

private:
    // A committed batch (or its error), waiting to be flushed and answered.
    struct Committed {
        std::vector<Done> done;
        std::vector<AddResult> results;
        std::optional<StoreError> error;
    };
    void work();
    void answer();
    // Under mutex_: an expected entry came or will not come; whether the writer that gathers
    // may begin now.
    bool settled();
    bool gathered_enough() const;  // under mutex_: nothing more on its way, or a full batch
    bool may_begin() const;        // under mutex_: whether a free writer may gather a batch now
    Store& store_;
    std::size_t max_batch_;
    std::chrono::microseconds gather_;
    std::size_t spread_;
    std::mutex mutex_;
    std::condition_variable ready_;    // for a writer free to gather a batch
    std::condition_variable arrived_;  // for the writer gathering one
    std::vector<std::pair<NewEntry, Done>> waiting_;
    std::size_t expected_ = 0;  // entries on their way
    bool gathering_ = false;    // a writer waits for them; the others wait for the next batch
    int busy_ = 0;              // writers in a transaction
    bool stopping_ = false;
    std::int64_t last_us_ = 0;
    std::mutex answer_mutex_;
    std::condition_variable answer_ready_;
    std::condition_variable flushing_;  // the answering thread took the committed batches
    std::deque<Committed> committed_;
    bool writer_done_ = false;
    std::vector<std::thread> writers_;
    std::thread answering_;
};
